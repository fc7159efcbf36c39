#pragma once

#include <random>

// Uniform single-precision numbers on [0, 1), injected so that tests can script the draws.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual void seedFromClock() = 0;
    // Always at least 0 and strictly below 1.
    virtual float next() = 0;
};

class ClockSeededRandom final : public RandomSource
{
public:
    void seedFromClock() override;
    float next() override;

private:
    std::mt19937 m_engine;
};
