#pragma once

#include "run/Tallies.h"

#include <QtGlobal>
#include <array>

struct RecordedRun;
struct modChakra;

// Rebuilds the tables a result document is composed from out of a stored run alone, into
// tables of the caller's: the program's own run tables are never touched, so a result on
// screen is never overwritten.
void toRunTables(const RecordedRun &stored, modChakra &run, Tallies &scores);
