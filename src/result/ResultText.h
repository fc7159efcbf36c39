#pragma once

#include "StyledRun.h"
#include "run/Scoring.h"

#include <QList>
#include <QtGlobal>
#include <array>

struct ChakraCatalogue;
struct modChakra;

// The result view's text: a section for every ticked chakra in chakra-index order (whatever
// its tally), with how to open it when it is UnderActive or OverActive, then every question of
// the run in asked order with its answer. Every run sets the weight; a run that names no
// colour goes on in the colour of the one before.
QList<StyledRun> resultTextRuns(const modChakra &run, const Tallies &scores,
                                const ChakraCatalogue &cat);

// The runs both result texts share: a chakra's heading, description, state line and state
// text; and the closing section, its heading then the first count questions of the run in
// asked order, each bold with its answer regular below it.
QList<StyledRun> chakraSectionRuns(int chakra, ChakraState state, const ChakraCatalogue &cat);
QList<StyledRun> questionsAnswersRuns(const modChakra &run, int count);
