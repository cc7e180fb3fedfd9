#pragma once

#include <QString>

#include <functional>

namespace Rendering {

// The rules of printing and of the print options panel, without windows.
namespace PrintRules {

// Whole millimetres a margin box shows for a margin in twips.
int MarginMillimetres(double twips);
// The margin in twips that a box's text gives: a number rounded to whole
// millimetres (half to even), at least 2, times 56.7 and cut to whole twips;
// a text that is not a number keeps the previous margin.
int MarginTwips(const QString &text, int previousTwips);

// The pages a print run puts out: all (1 .. pageCount, at least page 1) or,
// when a range was chosen, from the smaller to the larger number, the last
// lowered to pageCount.
struct PageRange
{
    int first = 1;
    int last = 1;
};
PageRange PagesToPrint(int pageCount, bool rangeChosen, int from, int to);

}

// Switches the stored default orientation of the current printer between
// portrait and landscape (always one-sided), remembering the last choice.
class PrinterControl
{
public:
    // Writes duplex and orientation into the current printer's stored
    // defaults; does nothing when no printer is current. Replaceable for the
    // program's printer layer and for tests.
    static std::function<void(int duplex, int orientation)> &SetPrinterOrientation();

    void ChngOrientationLandscape();
    void ReSetOrientation();
    void ChngOrientationPortrait();

    qint16 orientation() const { return m_orientation; }

private:
    qint16 m_orientation = 0; // 0 new, 1 portrait, 2 landscape
};

}
