#pragma once

#include "common/RandomSource.h"

#include <QList>
#include <QQueue>

// Gives the scripted values first, then a fixed pseudo-random sequence.
class ScriptedRandom final : public RandomSource
{
public:
    QQueue<float> draws;
    int seeds = 0;
    int drawn = 0; // calls of next(), scripted or not
    quint32 state = 12345;

    void seedFromClock() override { ++seeds; }
    float next() override
    {
        ++drawn;
        if (!draws.isEmpty())
            return draws.dequeue();
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) * (1.0f / 16777216.0f);
    }
    // A draw that gives r (1..n) for a run of n questions.
    static float drawFor(int r, int n) { return (float(r) - 0.5f) / float(n); }
    // Draws that give the values r (1..n) in turn.
    void script(const QList<int> &values, int n)
    {
        for (int r : values)
            draws.enqueue(drawFor(r, n));
    }
};
