#pragma once

struct WindowContext;
struct modChakra;
class RandomSource;

// What the selection form and the wizard work on: the run tables and the draws of the shuffle.
struct QuizContext
{
    const WindowContext &window;
    modChakra &chakra;
    RandomSource &random;
};
