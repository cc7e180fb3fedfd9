#pragma once

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QString>

#include <algorithm>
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

// The least distance from a printed page's text to the edge of the sheet, as
// the documents' pages keep it: what a desktop printer prints whole.
inline constexpr double sheetMargin = 700;

// The margins to add inside a printer's printable area so that a page keeps
// `wanted` from every edge of the sheet: on each side what the printer's own
// margin lacks. The rectangles and `wanted` are in one unit.
inline QMarginsF marginsBeyondPrinter(const QRectF &sheet, const QRectF &printable, double wanted)
{
    const auto beyond = [wanted](double printerMargin) { return std::max(0.0, wanted - printerMargin); };
    return QMarginsF(beyond(printable.left() - sheet.left()), beyond(printable.top() - sheet.top()),
                     beyond(sheet.right() - printable.right()), beyond(sheet.bottom() - printable.bottom()));
}

}

// Colours stored as 32-bit numbers keep red in the low byte: 0x00BBGGRR.
inline QColor colorFromStored(qint32 value)
{
    const quint32 v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

namespace modMain {

// A length in twips in another unit, by the unit's name in any case: "TWIP"
// unchanged, "INCH" /1440, "CM" /567, "MM" /56.7; any other unit gives 0.
inline float TwipsToUnit(const QString &unit, double twips)
{
    const QString u = unit.toUpper();
    if (u == QLatin1String("TWIP"))
        return float(twips);
    if (u == QLatin1String("INCH"))
        return float(twips / 1440.0);
    if (u == QLatin1String("CM"))
        return float(twips / 567.0);
    if (u == QLatin1String("MM"))
        return float(twips / 56.7);
    return 0;
}

}
