#pragma once

#include <QRect>
#include <cmath>

// Layout lengths are kept in twips (1/1440 inch) and turned into device-independent
// pixels here, and nowhere else: 15 twips make one pixel at 96 dpi.
namespace Twips {
inline constexpr double perPixel = 15.0;

inline int toPixels(double twips)
{
    // Half a pixel away from zero, as std::lround does, without a call into the maths
    // library: every form's layout goes through here before its first window is shown.
    const double pixels = twips / perPixel;
    return int(pixels < 0 ? pixels - 0.5 : pixels + 0.5);
}
inline double fromPixels(int pixels)
{
    return pixels * perPixel;
}

inline QRect rect(double left, double top, double width, double height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}
} // namespace Twips
