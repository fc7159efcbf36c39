#pragma once

#include "run/Tallies.h"

#include <QDateTime>
#include <QtGlobal>
#include <array>

struct WindowContext;
struct modChakra;
struct ChakraCatalogue;

// What the result view, its frame and the result document read: the finished run, the texts
// of the catalogue and the tallies (which the frame clears when it unloads), and when the
// result was taken: the moment today's run was shown, or a stored run's recorded moment.
struct ResultContext
{
    const WindowContext &window;
    const modChakra &chakra;
    ChakraCatalogue &catalogue;
    Tallies &intChakraScores;
    QDateTime takenAt = {};
    bool stored = false; // a run opened from the history
};
