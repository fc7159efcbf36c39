#pragma once

#include "ChakraState.h"
#include "Tallies.h"

#include <QString>
#include <QtGlobal>

struct modChakra;

// 0 to 2 is UnderActive, 3 to 5 Open, everything else OverActive (negative tallies included).
ChakraState StateOfTally(qint16 s);

// " is UnderActive", " is Open" or " is OverActive", as it follows a chakra name in the texts.
QString statePhrase(ChakraState state);

// Adds one to a chakra's tally for every position 0 to N - 1 of the run whose answer equals its
// keyed answer exactly. The tallies are not cleared first: a run starts from zeroed tallies.
void ScoreTestRun(const modChakra &run, Tallies &intChakraScores);
