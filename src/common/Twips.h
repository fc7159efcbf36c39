#pragma once

#include <QRect>
#include <cmath>

// Layout lengths are kept in twips (1/1440 inch) and turned into device-independent
// pixels here, and nowhere else: 15 twips make one pixel at 96 dpi.
namespace Twips {
inline constexpr double perPixel = 15.0;

inline int toPixels(double twips)
{
    return int(std::lround(twips / perPixel));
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
