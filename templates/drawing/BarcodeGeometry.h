#pragma once

#include "templates/layout/LayoutText.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// Where the bars and the human-readable characters of a barcode element of a
// layout stand inside the element, in twips from its top-left corner. The
// designer paints from it; nothing here draws.
namespace Designer {

struct BarcodeGeometry
{
    // False when nothing can be drawn (a pattern without modules, or an
    // element too small for one module per twip): the caller keeps its
    // previous drawing.
    bool drawable = false;
    bool vertical = true;     // vertical bars, read left to right
    int barLength = 0;        // L: the length of the ordinary bars
    int module = 0;           // m: twips per module
    QList<QRect> bars;        // one rectangle per dark bar, guard extensions included
    struct Glyph
    {
        QChar ch;
        double along = 0;     // position along the code
        // Vertical bars: top-left corner of the character. Horizontal bars: the
        // point where the character, turned by 90 degrees, starts.
        double x = 0, y = 0;
    };
    QList<Glyph> glyphs;
};

// The barcode element's symbology (in any letter case) as the number of its
// choice in the properties dialog: "EAN13" 0, "EAN8" 1, "UPCA" 2, "UPCE" 3,
// "ITF" 4, "Code25" 5, "Code39" 6, "Code128" 7, "CodaBar" 8, "MSI" 9,
// "PostNet" 10, "Code39s" 11, "Code93" 12; any other name gives 6.
int NumberBarCode(const QString &symbology);
// The stored symbology name of a dialog choice (0 to 12); "Code39" for others.
QString barcodeNameOfChoice(int choice);
// The captions of the thirteen choices, in order.
QStringList barcodeChoiceCaptions();

// The geometry of a bar pattern ("1" dark, "0" light modules) and its
// human-readable text in an element of the given inner size (twips).
BarcodeGeometry DrawBarcode(const Layout::LayoutBarcode &barcode, int innerWidth, int innerHeight,
                            const QString &pattern, const QString &text);
// The same for the element's constant code, encoded as the layout's
// symbology asks (a check digit for every symbology but "Code39s").
BarcodeGeometry DrawBarcode(const Layout::LayoutBarcode &barcode, int innerWidth, int innerHeight);

// The size (twips) at which an element shows its constant code readably in
// its symbology (Code 39 when it has none), font and orientation. Along the
// code: the element's own length when it has one, else one designer pixel
// (15 twips, 0.26 mm on paper) a module, or the length of a short code when
// the symbology refuses the code. Across: bars a quarter of that length and
// at least a third of an inch, with the text's room beside them, in whole
// pixels.
QSize readableBarcodeSize(const Layout::LayoutBarcode &barcode);

// Paints the geometry into target (the element's inner area on the device):
// a white ground, the bars in black and the characters in the element's font
// and fore colour. pixelsPerTwip scales lengths.
void paintBarcode(QPainter &painter, const Layout::LayoutBarcode &barcode, const BarcodeGeometry &g,
                  const QRectF &target, double pixelsPerTwip);

}
