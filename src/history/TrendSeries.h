#pragma once

// Each chakra's tallies over time, thinned to what a chart of a given width can show: one
// point per run where the runs stand apart, else one per week or month with the mean and the
// range of that stretch. Pure: the chart draws what these return, so that its cost grows with
// the pixels it draws, not with the runs.

#include <QDate>
#include <QList>
#include <QtGlobal>

namespace TrendSeries {

enum class Grain { Runs, Weeks, Months };

// Points closer than this many pixels on the time axis are no longer told apart.
inline constexpr double MinimumGap = 6;

// One result of one chakra.
struct Sample
{
    int run = 0;      // the caller's index of the run
    qint64 msecs = 0; // its moment: UTC, since the epoch
    QDate day;        // its day where it was taken
    int tally = 0;
};

// One point of a line: one run, or the mean of the runs of a week or a month.
struct Point
{
    int run = -1;       // the caller's index of the run of a single result; -1 for a mean
    qint64 stretch = 0; // the number of its week or month (see stretchOf); 0 for a run
    qint64 msecs = 0;   // where it stands in time: the run's moment, or the mean moment
    double mean = 0;    // the tally, or the mean of the tallies
    int lowest = 0;     // the range of the tallies
    int highest = 0;
    int count = 0;       // the results it stands for
    bool joined = false; // a line leads to it from the point before
};

// The median gap between successive moments, given oldest first; 0 with fewer than two.
qint64 usualSpacing(const QList<qint64> &msecs);
// Single runs where runs the usual spacing apart stand at least MinimumGap pixels apart, or
// where they are four weeks or more apart anyway; else weeks if weeks stand that far apart,
// else months.
Grain grainFor(qint64 usualSpacingMsecs, double pixelsPerMsec);
// The number of the week (from Monday) or month a day lies in.
qint64 stretchOf(const QDate &day, Grain grain);
// The first and the last day of a week or month.
QDate firstDayOf(qint64 stretch, Grain grain);
QDate lastDayOf(qint64 stretch, Grain grain);
// The points of one line from its samples, given oldest first. A point is not joined to the
// one before when the gap between them is more than twice the line's usual gap.
QList<Point> pointsOf(const QList<Sample> &samples, Grain grain);

} // namespace TrendSeries
