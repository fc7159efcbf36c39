#include "BarChart.h"

#include <cmath>

namespace BarChart {
int percentOfTally(qint16 tally)
{
    // Halves to even by an explicit rule rather than std::nearbyint, whose result would depend
    // on the floating-point rounding mode in force.
    const double exact = tally * 100.0 / 8.0;
    const double lower = std::floor(exact);
    const double fraction = exact - lower;
    const bool lowerIsOdd = std::fmod(lower, 2.0) != 0.0;
    if (fraction > 0.5 || (fraction == 0.5 && lowerIsOdd))
        return int(lower) + 1;
    return int(lower);
}

std::optional<BarGeometry> barForTally(qint16 tally, double currentHeight)
{
    if (tally == 0)
        return std::nullopt;
    const double height = percentOfTally(tally) * currentHeight / 100.0;
    return BarGeometry{height, FullHeight - height + BarTop};
}
} // namespace BarChart
