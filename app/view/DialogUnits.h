// The form is laid out in dialog units of a 6 x 13 pixel base: x = du * 6 / 4,
// y = du * 13 / 8, so the 312 x 192 unit display frame is 468 x 312 pixels.
#pragma once

#include <QRect>

namespace DialogUnits
{

constexpr int ToPixelsX(int nUnits)
{
    return nUnits * 6 / 4;
}

constexpr int ToPixelsY(int nUnits)
{
    return nUnits * 13 / 8;
}

inline QRect ToPixels(int x, int y, int nWidth, int nHeight)
{
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(nWidth), ToPixelsY(nHeight));
}

} // namespace DialogUnits
