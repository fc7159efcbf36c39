#pragma once

// The statistics and the table rows every in-process benchmark prints: measure, median, spread,
// anchor, anchor median, ratio, goal, verdict, tab-separated, for scripts/bench to line up.

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <vector>

using Series = std::vector<double>;

inline double ms(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

inline double quantile(Series values, double q)
{
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const auto low = size_t(at);
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - double(low));
}

// One row; a goal of 0 means the measure has none.
inline void row(const QString &measure, const Series &values, const QString &anchor,
                const Series &anchorValues, double goalMs)
{
    const double median = quantile(values, 0.5);
    const double anchorMedian = quantile(anchorValues, 0.5);
    const double spread = 50.0 * (quantile(values, 0.75) - quantile(values, 0.25)) / median;
    const QString goal = goalMs > 0 ? QStringLiteral("< %1 ms").arg(goalMs) : QStringLiteral("-");
    const QString verdict = goalMs > 0 ? (median < goalMs ? QStringLiteral("met")
                                                          : QStringLiteral("MISSED"))
                                       : QString();
    std::printf("%s\t%.2f ms\t+-%.0f%%\t%s\t%.3f ms\t%.1f\t%s\t%s\n", qPrintable(measure), median,
                spread, qPrintable(anchor), anchorMedian, median / anchorMedian, qPrintable(goal),
                qPrintable(verdict));
    std::fflush(stdout);
}
