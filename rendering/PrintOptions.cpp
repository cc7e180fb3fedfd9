/*
 * Converts print margins between twips and millimetres, works out the page range of a print run
 * and switches the printer's default orientation. The margin and range rules are plain functions
 * without state. PrinterControl keeps its last orientation per object, but its setter is shared by
 * all objects.
 */
#include "rendering/PrintOptions.h"

#include <algorithm>
#include <cmath>

namespace Rendering {

namespace PrintRules {

int MarginMillimetres(double twips)
{
    // 700 twips / 56.7 = 12.35, shown as 12.
    return int(std::lround(twips / 56.7));
}

int MarginTwips(const QString &text, int previousTwips)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return previousTwips;
    double mm = std::nearbyint(value);
    if (mm < 2)
        mm = 2;
    // Far beyond any sheet: kept within a whole number of twips.
    mm = std::min(mm, 100000.0);
    // "12.5" rounds to 12 and gives 680; "0" is raised to 2 and gives 113.
    return int(mm * 56.7);
}

PageRange PagesToPrint(int pageCount, bool rangeChosen, int from, int to)
{
    PageRange r;
    if (rangeChosen) {
        // From 7 to 3 in a document of 5 pages gives 3 to 5.
        r.first = std::min(from, to);
        r.last = std::max(from, to);
    } else {
        r.first = 1;
        r.last = std::max(1, pageCount);
    }
    r.first = std::max(1, r.first);
    if (r.last > pageCount)
        r.last = std::max(1, pageCount);
    return r;
}

}

std::function<void(int, int)> &PrinterControl::SetPrinterOrientation()
{
    // The reference lets a caller replace the setter for the whole program; until then it does
    // nothing.
    static std::function<void(int, int)> setter = [](int, int) {};
    return setter;
}

void PrinterControl::ChngOrientationLandscape()
{
    m_orientation = 2;
    // An emptied setter is skipped, since calling an empty std::function throws.
    if (SetPrinterOrientation())
        SetPrinterOrientation()(1, 2);
}

void PrinterControl::ReSetOrientation()
{
    // A new object, still at 0, goes to portrait first.
    m_orientation = m_orientation == 1 ? 2 : 1;
    if (SetPrinterOrientation())
        SetPrinterOrientation()(1, m_orientation);
}

void PrinterControl::ChngOrientationPortrait()
{
    m_orientation = 1;
    if (SetPrinterOrientation())
        SetPrinterOrientation()(1, 1);
}

}
