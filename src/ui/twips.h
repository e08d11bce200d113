// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <cmath>

namespace rq517 {

// The window is designed in twips; the screen is 96 dpi, so 15 twips make one pixel.
constexpr int TwipsPerPixel = 15;

inline int twipsToPixels(double twips)
{
    return int(std::lround(twips / TwipsPerPixel));
}
inline int pixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

// A rectangle given in twips, as a pixel rectangle.
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

} // namespace rq517
