#pragma once

#include <QColor>
#include <cmath>

// Sizes in settings files and layouts are in twips (1/1440 inch); widgets are
// laid out in device-independent pixels of 1/96 inch, so a pixel is 15 twips.
namespace Twips {

inline constexpr int perPixel = 15;

inline int fromPixels(double pixels)
{
    return int(std::lround(pixels * perPixel));
}

inline int toPixels(double twips)
{
    return int(std::lround(twips / perPixel));
}

}

// Colours stored as 32-bit numbers keep red in the low byte: 0x00BBGGRR.
inline QColor colorFromStored(qint32 value)
{
    const quint32 v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
