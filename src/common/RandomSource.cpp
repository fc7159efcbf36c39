#include "RandomSource.h"

#include <chrono>

void ClockSeededRandom::seedFromClock()
{
    m_engine.seed(
        std::mt19937::result_type(std::chrono::system_clock::now().time_since_epoch().count()));
}

float ClockSeededRandom::next()
{
    // 24 random bits scaled by 2^-24 are exact in a float, so the largest value is
    // 1 - 2^-24 and never rounds up to 1 (as std::generate_canonical<float> can).
    return float(m_engine() >> 8) * (1.0f / 16777216.0f);
}
