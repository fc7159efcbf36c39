#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

// The bar chart of the result view: its fixed layout in twips, and the height of a bar for a
// tally. A full bar stands for 8 matching answers out of 8.
namespace BarChart {
struct Point
{
    double x;
    double y;
};

// Where one bar and the short name under it stand, by chakra index; its colour and the name
// come from the chakra table.
struct Bar
{
    double left;
    double captionLeft;
    double captionWidth;
};

inline constexpr double BarTop = 750;
inline constexpr double BarWidth = 345;
inline constexpr double FullHeight = 1995; // the bars' designed height
inline constexpr double BarBottom = BarTop + FullHeight;

inline constexpr double CaptionTop = 2910;
inline constexpr double CaptionHeight = 195;

inline constexpr Point BaselineFrom{180, 2850};
inline constexpr Point BaselineTo{6480, 2850};

inline constexpr double barLeft(int chakra)
{
    return 480 + 870 * chakra;
}

// Some captions start a little left of their bar, as the form was designed.
inline constexpr std::array<Bar, 7> Bars{{
    {barLeft(0), 480, 390},
    {barLeft(1), 1350, 540},
    {barLeft(2), 2220, 480},
    {barLeft(3), 3090, 465},
    {barLeft(4), 3930, 555},
    {barLeft(5), 4800, 810},
    {barLeft(6), 5700, 555},
}};

struct BarGeometry
{
    double height;
    double top;
};

// tally * 100 / 8 rounded to the nearest integer, halves to the even neighbour: 1 to 8 give
// 12, 25, 38, 50, 62, 75, 88, 100.
int percentOfTally(qint16 tally);

// The bar for a tally, scaled from the bar's current height (FullHeight on a fresh form). The
// top is taken from the designed height so that a fresh bar keeps its bottom at BarBottom.
// A tally of 0 gives no bar: it stays hidden at its designed size.
std::optional<BarGeometry> barForTally(qint16 tally, double currentHeight = FullHeight);
} // namespace BarChart
