#pragma once

#include "run/Tallies.h"

#include <QtGlobal>
#include <array>

struct WindowContext;
struct modChakra;
struct ChakraCatalogue;

// What the result view, its frame and the result document read: the finished run, the texts
// of the catalogue and the tallies (which the frame clears when it unloads).
struct ResultContext
{
    const WindowContext &window;
    const modChakra &chakra;
    ChakraCatalogue &catalogue;
    Tallies &intChakraScores;
};
