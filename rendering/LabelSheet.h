#pragma once

#include "encoders/labels/LabelDesign.h"

#include <QList>
#include <QRect>
#include <QString>

#include <array>
#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace Rendering {

// What a label sheet is drawn from: the label wizard's values, read anew at
// every page drawn, so a page drawn after the wizard changed shows the change.
struct LabelSheetSource
{
    QString quantity;          // text of the quantity box
    bool twoColumns = false;
    QString pattern;           // bar pattern of the code
    QString digits;            // human-readable code
    qint32 LW = 0, LH = 0;     // label width and height, twips
    double marginMm = 3;       // gap between labels and inner margin, mm
    qint32 BH = 0, BW = 0;     // bar height (0: no bars) and barcode width, twips
    qint32 type = 3;           // symbology type number
    QString description, price;
    LabelFont descriptionFont, priceFont, codeFont;
    bool noDescription = false, noPrice = false, noBars = false, noCode = false, noShape = false;

    // The wizard's current values.
    static LabelSheetSource from(const LabelDesign &design);
};

// Where the labels go on the sheets, in twips from the paper's top-left corner.
struct LabelSheetGeometry
{
    qint32 quantity = 0;       // labels asked for
    qint32 rows = 0;           // rows of one or two labels
    qint32 gap = 0;            // margin in twips
    qint32 rowHeight = 0;      // label height + gap
    qint32 usable = 0;         // paper height less the top and bottom margins
    qint32 rowsPerPage = 0;
    qint32 pageCount = 0;
    qint32 top = 700, left = 700, bottom = 700;
    qint32 columnWidth = 0;    // label width + gap
    qint32 columns = 1;
    // Why no page can be drawn ("" when the sheet has pages).
    QString problem;

    qint32 rowsOnPage(qint32 page) const;
    // Labels on a page (the last row of an odd count in two columns holds one).
    qint32 labelsOnPage(qint32 page) const;
    QPoint labelAt(qint32 row, qint32 column) const
    {
        return {left + column * columnWidth, top + row * rowHeight};
    }
};

// The sheet of labels on paper pageHeight twips high, with margins of 700.
LabelSheetGeometry labelSheetGeometry(const LabelSheetSource &source, qint32 pageHeight);

// One page of labels as it is drawn: positions and font sizes in target
// twips (page twips times the zoom), the pen in device pixels.
struct LabelPageLayout
{
    struct Text
    {
        QString text;
        qint32 x = 0, y = 0;   // top-left corner
        LabelFont font;        // size already zoomed
    };
    struct Bar
    {
        qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // a dark bar, right and bottom edges excluded
        bool extended = false;                   // a guard bar, reaching lower
    };
    struct Label
    {
        QPoint origin;                            // top-left corner, target twips
        bool outline = true;
        QRect outlineRect;
        QList<Text> texts;                        // description lines, price, code characters
        QList<Bar> bars;
    };
    qint32 page = 0;
    int penWidth = 1;
    QList<Label> labels;
};

// Measures a text in a label font at 100 %, in twips.
using LabelTextWidth = std::function<double(const LabelFont &, const QString &)>;
// Text widths measured at 1440 dots per inch, as the sheet's layout uses them.
LabelTextWidth labelTextWidth();

// One label laid out at its top-left corner (page twips, 100 %).
LabelPageLayout::Label layoutLabel(const LabelSheetSource &source, QPoint origin, const LabelTextWidth &width);
// Page n (from 1) of the sheet; no labels for a page the sheet does not have.
LabelPageLayout layoutLabelPage(const LabelSheetSource &source, const LabelSheetGeometry &geometry, qint32 page,
                                double zoom, int lineWidth, const LabelTextWidth &width);
// The same from the label laid out once at (0, 0) (every label of a sheet is alike).
LabelPageLayout layoutLabelPage(const LabelPageLayout::Label &model, const LabelSheetGeometry &geometry, qint32 page,
                                double zoom, int lineWidth);

// Draws page n of the sheet onto the painter's device at the zoom: the
// preview's surface (cleared by the caller) or a printer page. Returns the
// sheet's geometry (its page count).
LabelSheetGeometry DrawLabelPage(QPainter &painter, const LabelSheetSource &source, qint32 pageHeight, int lineWidth,
                                 qint32 page, double zoom);

// Prints pages first to last of the sheet on the device (a printer or a PDF
// writer), portrait, from the paper's edge, without a blank page after the
// last. Copies are made in the one job, page range after page range, so a
// PDF printer holds them all. Throws with the sheet's problem when it has no
// page, and when the device cannot be opened.
void PrintLabelSheet(QPagedPaintDevice &device, const LabelSheetSource &source, qint32 first, qint32 last,
                     int copies = 1);

// The paper height of a device's page in twips.
qint32 paperHeightTwips(const QPagedPaintDevice &device);

}
