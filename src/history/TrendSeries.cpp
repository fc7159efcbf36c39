/*
 * Turns one chakra's results into the points of a line. The grain comes from grainFor: one point
 * per run where runs stand far enough apart on screen, else one per week or month holding the
 * mean, the range and the count of that stretch. stretchOf numbers weeks and months, and
 * firstDayOf and lastDayOf turn a number back into days. markJoins then breaks the line wherever a
 * gap is more than twice the median gap.
 */
#include "TrendSeries.h"

#include <algorithm>

namespace TrendSeries {

namespace {
// A week in milliseconds, the step grainFor tries before falling back to months.
constexpr qint64 WeekMsecs = 7 * 24 * 3600 * 1000LL;
// Four weeks, the shortest a month can be; spacings this long or longer always stay as single
// runs.
constexpr qint64 MonthMsecs = 28 * 24 * 3600 * 1000LL;

// The median of the gaps between successive keys, given in order.
qint64 medianGap(const QList<qint64> &keys)
{
    if (keys.size() < 2)
        return 0;
    QList<qint64> gaps;
    gaps.reserve(keys.size() - 1);
    for (qsizetype i = 1; i < keys.size(); ++i)
        gaps.append(keys[i] - keys[i - 1]);
    // With an even count this takes the upper of the two middle gaps: gaps {1, 3, 5, 9} give 5.
    // nth_element only reorders the local copy.
    const auto middle = gaps.begin() + gaps.size() / 2;
    std::nth_element(gaps.begin(), middle, gaps.end());
    return *middle;
}

// Joins each point to the one before unless more than twice the usual gap lies between them.
void markJoins(QList<Point> &points, const QList<qint64> &keys)
{
    const qint64 usual = medianGap(keys);
    // Days 0, 1, 2 and 10 give gaps 1, 1 and 8 with a median of 1, so the point at day 10 is left
    // unjoined. The first point keeps the false it was built with.
    for (qsizetype i = 1; i < points.size(); ++i)
        points[i].joined = keys[i] - keys[i - 1] <= 2 * usual;
}
} // namespace

qint64 usualSpacing(const QList<qint64> &msecs)
{
    return medianGap(msecs);
}

Grain grainFor(qint64 usualSpacingMsecs, double pixelsPerMsec)
{
    // Runs a month or more apart are never gathered: a month of means would hold one run.
    if (usualSpacingMsecs <= 0 || usualSpacingMsecs >= MonthMsecs ||
        double(usualSpacingMsecs) * pixelsPerMsec >= MinimumGap)
        return Grain::Runs;
    // With a one-day spacing at 3 pixels, a week spans 21 pixels, which is at least MinimumGap, so
    // weeks are chosen.
    if (double(WeekMsecs) * pixelsPerMsec >= MinimumGap)
        return Grain::Weeks;
    return Grain::Months;
}

qint64 stretchOf(const QDate &day, Grain grain)
{
    switch (grain) {
    case Grain::Runs:
        break;
    case Grain::Weeks:
        // Julian day 0 was a Monday.
        return day.toJulianDay() / 7;
    case Grain::Months:
        // March 2026 gives 2026 * 12 + 2 = 24314; firstDayOf turns it back with 24314 / 12 = 2026
        // and 24314 % 12 + 1 = 3.
        return qint64(day.year()) * 12 + day.month() - 1;
    }
    // Under Runs each day is its own stretch, numbered by its Julian day.
    return day.toJulianDay();
}

QDate firstDayOf(qint64 stretch, Grain grain)
{
    switch (grain) {
    case Grain::Runs:
        break;
    case Grain::Weeks:
        return QDate::fromJulianDay(stretch * 7);
    case Grain::Months:
        return QDate(int(stretch / 12), int(stretch % 12) + 1, 1);
    }
    return QDate::fromJulianDay(stretch);
}

QDate lastDayOf(qint64 stretch, Grain grain)
{
    switch (grain) {
    case Grain::Runs:
        break;
    case Grain::Weeks:
        return firstDayOf(stretch, grain).addDays(6);
    case Grain::Months:
        // February 2028 runs from 1 February to 1 March minus one day, which is 29 February.
        return firstDayOf(stretch, grain).addMonths(1).addDays(-1);
    }
    return firstDayOf(stretch, grain);
}

QList<Point> pointsOf(const QList<Sample> &samples, Grain grain)
{
    QList<Point> points;
    QList<qint64> keys;
    // Each sample becomes its own point, with its range equal to its tally and a count of 1.
    if (grain == Grain::Runs) {
        points.reserve(samples.size());
        for (const Sample &sample : samples) {
            points.append({sample.run, 0, sample.msecs, double(sample.tally), sample.tally,
                           sample.tally, 1, false});
            keys.append(sample.msecs);
        }
        markJoins(points, keys);
        return points;
    }
    // The moments of a stretch are summed as distances from its first, far from overflowing.
    qint64 first = 0;
    qint64 sumMsecs = 0;
    int sumTally = 0;
    const auto close = [&] {
        Point &point = points.last();
        // Three samples at first, first + 2 h and first + 4 h sum to 6 h of offsets, so the mean
        // moment is first + 2 h; integer division drops any fraction of a millisecond.
        point.msecs = first + sumMsecs / point.count;
        point.mean = double(sumTally) / point.count;
    };
    for (const Sample &sample : samples) {
        const qint64 stretch = stretchOf(sample.day, grain);
        // The samples must come oldest first so that each stretch's samples are next to each
        // other; a stretch met again later would open a second point.
        if (points.isEmpty() || points.constLast().stretch != stretch) {
            if (!points.isEmpty())
                close();
            // A run of -1 marks a mean. The range starts at this first tally, and the count starts
            // at 0 because the shared step below adds this sample too.
            points.append({-1, stretch, 0, 0, sample.tally, sample.tally, 0, false});
            // Keys are stretch numbers, so joins compare gaps in weeks or months: one missing week
            // (a gap of 2) stays joined, two missing weeks do not.
            keys.append(stretch);
            first = sample.msecs;
            sumMsecs = 0;
            sumTally = 0;
        }
        Point &point = points.last();
        sumMsecs += sample.msecs - first;
        sumTally += sample.tally;
        ++point.count;
        point.lowest = qMin(point.lowest, sample.tally);
        point.highest = qMax(point.highest, sample.tally);
    }
    if (!points.isEmpty())
        close();
    markJoins(points, keys);
    return points;
}

} // namespace TrendSeries
