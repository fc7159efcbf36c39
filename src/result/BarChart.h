#pragma once

#include <QColor>
#include <QtGlobal>
#include <array>
#include <optional>

// The bar chart of the result view: its fixed layout in twips, and the height of a bar for a
// tally. A full bar stands for 8 matching answers out of 8.
namespace BarChart {
struct Rgb
{
    int red;
    int green;
    int blue;
};

inline QColor toColor(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

struct Point
{
    double x;
    double y;
};

// One bar and the short name under it, by chakra index.
struct Bar
{
    Rgb colour;
    double left;
    const char *caption;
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
    {{255, 0, 0}, barLeft(0), "Root", 480, 390},
    {{255, 128, 0}, barLeft(1), "Sacral", 1350, 540},
    {{255, 255, 0}, barLeft(2), "Navel", 2220, 480},
    {{0, 128, 0}, barLeft(3), "Heart", 3090, 465},
    {{0, 0, 255}, barLeft(4), "Throat", 3930, 555},
    {{68, 51, 164}, barLeft(5), "Third Eye", 4800, 810},
    {{154, 100, 236}, barLeft(6), "Crown", 5700, 555},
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
