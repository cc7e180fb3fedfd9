/*
 * Lays out a sheet of identical labels in twips and paints it on a preview surface or a printer
 * page. The geometry turns quantity, label size and paper height into rows and pages; one label is
 * laid out at (0, 0), then copied to each cell with the zoom applied, and turned into device
 * pixels only while painting. DrawLabelPage runs this chain anew on each call, whereas
 * PrintLabelSheet works out geometry and label once for all its pages and copies. A geometry with
 * a problem has a page count of 0: drawing then paints nothing, and printing throws.
 */
#include "rendering/LabelSheet.h"

#include "core/TextRoutines.h"
#include "platform/Fonts.h"
#include "rendering/TextMeasure.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Rendering {

namespace {

constexpr qint32 sheetMargin = 700;

// The quantity box's whole number; a text that is no number asks for 2.
qint32 quantityOf(const QString &text)
{
    double v = 0;
    if (!LabelDesign::numeric(text, &v))
        return 2;
    // A fraction such as 0.4 passes this test and rounds to 0 below, which the geometry reports
    // like a plain 0. From there halves round up, so 2.5 asks for 3.
    if (v <= 0)
        return 0;
    // The cap keeps the later rounding up to whole rows within 32 bits.
    return qint32(std::min<double>(std::llround(v), 1e8));
}

// Counter values of the bars that reach lower, by symbology.
bool extendedBar(qint32 type, int bar)
{
    auto in = [bar](std::initializer_list<int> list) { return std::find(list.begin(), list.end(), bar) != list.end(); };
    // The numbers count dark runs from the left, two for each digit. In EAN-13, bars 1 and 2 are
    // the start guard, 3 to 14 the left six digits, 15 and 16 the centre, 17 to 28 the right six,
    // 29 and 30 the end guard.
    switch (type) {
    case 5: return in({1, 2, 15, 16, 29, 30});                        // EAN-13
    case 4: return in({1, 2, 11, 12, 21, 22});                        // EAN-8
    // UPC-A also lengthens the bars of its first digit (3, 4) and last digit (27, 28), because
    // those two digits are printed beside the bars and not under them.
    case 9: return in({1, 2, 3, 4, 15, 16, 27, 28, 29, 30});          // UPC-A
    case 10: return in({1, 2, 15, 16, 17});                           // UPC-E
    default: return false;
    }
}

// Where character k (from 1) of the human-readable code goes. P holds the
// right edge of the last module before each bar (by bar counter), s the
// code font's size in points.
qint32 digitX(qint32 type, int k, int length, const std::array<qint32, 40> &P, qint32 Xb, qint32 BW, qint32 s)
{
    switch (type) {
    case 5: {   // EAN-13: first digit before the bars, then two groups of six
        // From P[3] to P[15] is twelve bars, at two bars a digit six digits, so a sixth of it is
        // the step from one character to the next. The other types take their steps in the same
        // way.
        const qint32 d1 = (P[15] - P[3]) / 6, d2 = (P[29] - P[17]) / 6;
        // A point is 20 twips, so 5 * s is a quarter of the font size: at 10 points the character
        // starts 50 twips left of the bars.
        if (k == 1) return Xb - 5 * s;
        if (k <= 7) return P[2] + d1 * (k - 2);
        if (k <= 13) return P[16] + d2 * (k - 8);
        return P[31] + d2 * (k - 14);
    }
    case 4: {   // EAN-8: two groups of four
        const qint32 d1 = (P[11] - P[3]) / 4, d2 = (P[21] - P[13]) / 4;
        if (k <= 4) return P[2] + d1 * (k - 1);
        if (k <= 8) return P[12] + d2 * (k - 5);
        return P[23] + d2 * (k - 9);
    }
    case 9: {   // UPC-A: system digit, two groups of five, check digit
        const qint32 d1 = (P[15] - P[5]) / 5, d2 = (P[27] - P[17]) / 5;
        if (k == 1) return Xb - 5 * s;
        if (k <= 6) return P[4] + d1 * (k - 2);
        if (k <= 11) return P[16] + d2 * (k - 7);
        if (k == 12) return P[29] + 5 * s;
        return P[31] + d2 * (k - 13);
    }
    case 10: {  // UPC-E: system digit, six digits, check digit
        const qint32 d1 = (P[15] - P[3]) / 6;
        if (k == 1) return Xb - 5 * s;
        if (k <= 7) return P[2] + d1 * (k - 2);
        if (k == 8) return P[16] + 5 * s;
        return P[18] + d1 * (k - 9);
    }
    default:
        // Spreads the characters evenly over the barcode's width: 8 characters over 2000 twips
        // step by 200, from Xb + 200 to Xb + 1600. The product is taken in 64 bits because k * BW
        // may outgrow 32.
        return Xb + qint32(qint64(k) * BW / (length + 2));
    }
}

QFont painterFont(const LabelFont &f)
{
    QFont font;
    if (!f.name.trimmed().isEmpty())
        font.setFamily(Fonts::family(f.name.trimmed()));
    // Qt refuses a point size of 0 or less, so such a size becomes a tiny one instead.
    font.setPointSizeF(f.size > 0 ? f.size : 0.1);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikethrough);
    return font;
}

LabelFont zoomed(LabelFont f, double zoom)
{
    f.size *= zoom;
    return f;
}

qint32 z(qint32 v, double zoom)
{
    return qint32(std::lround(double(v) * zoom));
}

}

LabelSheetSource LabelSheetSource::from(const LabelDesign &d)
{
    LabelSheetSource s;
    s.quantity = d.txtQuantity;
    s.twoColumns = d.chkTwoCol;
    s.pattern = d.strDataToEncode;
    s.digits = d.pbDataCodeN;
    s.LW = d.mbLWidth;
    s.LH = d.mbLHeight;
    s.marginMm = d.mbMargin;
    s.BH = d.mbBHeight;
    s.BW = d.mbBWidth;
    s.type = d.TypeOfBarCode;
    s.description = d.txtDescription;
    s.price = d.txtSalesPrice;
    s.descriptionFont = d.descriptionFont;
    s.priceFont = d.priceFont;
    s.codeFont = d.codeFont;
    // A true chkW value leaves its part off the label, hence the negative names on this side.
    s.noDescription = d.chkWdescription;
    s.noPrice = d.chkWPrice;
    s.noBars = d.chkWBarCode;
    s.noCode = d.chkWCode;
    s.noShape = d.chkWShape;
    return s;
}

qint32 LabelSheetGeometry::rowsOnPage(qint32 page) const
{
    if (page < 1 || page > pageCount)
        return 0;
    // The last page takes what is left: 23 rows at 10 a page give 10, 10 and 3.
    return page < pageCount ? rowsPerPage : rows - rowsPerPage * (pageCount - 1);
}

qint32 LabelSheetGeometry::labelsOnPage(qint32 page) const
{
    // Five labels in two columns with two rows a page: page 1 has room for 4 and gets 4; page 2
    // has 4 before it and one row of room for 2, so it gets 1.
    const qint32 before = page > 1 ? rowsPerPage * (page - 1) * columns : 0;
    return std::clamp(quantity - before, 0, rowsOnPage(page) * columns);
}

LabelSheetGeometry labelSheetGeometry(const LabelSheetSource &source, qint32 pageHeight)
{
    LabelSheetGeometry g;
    g.top = g.left = g.bottom = sheetMargin;
    g.quantity = quantityOf(source.quantity);
    g.columns = source.twoColumns ? 2 : 1;
    // An odd count in two columns ends with a row of one label.
    g.rows = (g.quantity + g.columns - 1) / g.columns;
    g.gap = LabelUnits::mmToTwips(source.marginMm);
    g.rowHeight = source.LH + g.gap;
    g.columnWidth = source.LW + g.gap;
    g.usable = pageHeight - g.bottom - g.top;
    // A row counts with its gap, so the gap under the last row must fit too. Paper 15840 high
    // leaves 14440 usable, and rows of 2170 go in 6 times. The tests also keep a zero row height
    // out of the division.
    g.rowsPerPage = g.rowHeight > 0 && g.usable > 0 ? g.usable / g.rowHeight : 0;
    // The first problem found is the one reported. An empty pattern matters only while the bars
    // are wanted.
    if (g.quantity == 0) {
        g.problem = QStringLiteral("There are no labels to print: the quantity is 0.");
    } else if (g.rowsPerPage == 0) {
        g.problem = QStringLiteral("The label is too high for the page: not even one row of labels fits.");
    } else if (!source.noBars && source.pattern.isEmpty()) {
        g.problem = QStringLiteral("The code cannot be printed as a bar code of this type.");
    }
    // Rounds up, so 15 rows at 7 a page need 3 pages. With a problem the count stays 0, which
    // rowsOnPage and PrintLabelSheet rely on.
    if (g.problem.isEmpty())
        g.pageCount = (g.rows + g.rowsPerPage - 1) / g.rowsPerPage;
    return g;
}

LabelTextWidth labelTextWidth()
{
    // Copies of the returned function share this one measurer. Its font is set before each text is
    // measured, so two calls must not overlap.
    auto measure = std::make_shared<TextMeasure>();
    return [measure](const LabelFont &f, const QString &text) {
        measure->setFont(f.name, float(f.size), f.bold, f.italic);
        return measure->width(text);
    };
}

LabelPageLayout::Label layoutLabel(const LabelSheetSource &source, QPoint origin, const LabelTextWidth &width)
{
    LabelPageLayout::Label label;
    const qint32 x = origin.x(), y = origin.y();
    const qint32 g = LabelUnits::mmToTwips(source.marginMm);
    label.origin = origin;
    label.outline = !source.noShape;
    label.outlineRect = QRect(x, y, source.LW, source.LH);

    // Description lines, as wide as the label less the margins.
    const qint32 L = qint32(std::lround(source.descriptionFont.size * 32));
    // Counts the description lines, each L high, which is 1.6 times the font size: 320 twips at 10
    // points. The price and the bars start below n lines, so a longer description pushes them
    // down.
    qint32 n = 0;
    if (!source.noDescription) {
        QString rest = source.description.trimmed();
        const double room = std::max(1, source.LW - 2 * g);
        // Ends only if CutTextToWidth takes something off rest on every pass, even when not one
        // character fits into room.
        while (!rest.isEmpty()) {
            const QString line =
                Module1::CutTextToWidth([&](const QString &t) { return width(source.descriptionFont, t); }, rest, room);
            label.texts.append({line.trimmed(), x + g, y + g + n * L, source.descriptionFont});
            ++n;
            rest = rest.trimmed();
        }
    }
    if (!source.noPrice)
        label.texts.append({source.price.trimmed(), x + g, y + g + n * L, source.priceFont});

    // The price line keeps its height above the bars even when it is off.
    const qint32 Yb = y + g + n * L + qint32(std::lround(source.priceFont.size * 32));
    const qint32 Xb = x + g + 200;
    const qint32 length = qint32(source.pattern.size());
    // Whole twips for each module: a width of 2000 over 95 modules gives 21, so the bars span
    // 1995. When the width is smaller than the number of modules this is 0, and no bars are added.
    const qint32 m = length > 0 ? source.BW / length : 0;
    const qint32 extension = qint32(std::lround(source.BH * 0.1));

    std::array<qint32, 40> P;
    // Bars the pattern does not have keep Xb, so digitX reads a defined position even from a short
    // pattern.
    P.fill(Xb);
    int counter = 0;
    qint32 runStart = -1;
    bool runExtended = false;
    for (qint32 k = 1; k <= length; ++k) {
        const bool dark = source.pattern.at(k - 1) == QLatin1Char('1');
        // Neighbouring dark modules form one bar. "11011" gives two: the first from Xb to Xb + 2m,
        // the second from Xb + 3m to Xb + 5m.
        if (dark && (k == 1 || source.pattern.at(k - 2) != QLatin1Char('1'))) {
            ++counter;
            runStart = k;
            runExtended = extendedBar(source.type, counter);
        }
        // Overwritten at each module until the next bar starts, so entry n ends at the left edge
        // of bar n + 1. Types with more bars than entries are placed by digitX without P.
        if (counter < 40)
            P[counter] = Xb + k * m;
        const bool runEnds = dark && (k == length || source.pattern.at(k) != QLatin1Char('1'));
        // Only the bar is left out here. P is filled in either case, since the code characters
        // take their places from it with the bars switched off too.
        if (runEnds && !source.noBars && source.BH > 0 && m > 0) {
            label.bars.append({Xb + (runStart - 1) * m, Yb, Xb + k * m, Yb + source.BH + (runExtended ? extension : 0),
                               runExtended});
        }
    }

    if (!source.noCode) {
        const QString digits = source.digits.trimmed();
        const qint32 s = qint32(std::lround(source.codeFont.size));
        for (int k = 1; k <= digits.size(); ++k)
            label.texts.append({QString(digits.at(k - 1)),
                                digitX(source.type, k, int(digits.size()), P, Xb, source.BW, s), Yb + source.BH,
                                source.codeFont});
    }
    return label;
}

LabelPageLayout layoutLabelPage(const LabelSheetSource &source, const LabelSheetGeometry &geometry, qint32 page,
                                double zoom, int lineWidth, const LabelTextWidth &width)
{
    // Every label of the sheet is the same: lay one out and move it.
    if (geometry.labelsOnPage(page) <= 0)
        return layoutLabelPage(LabelPageLayout::Label(), geometry, page, zoom, lineWidth);
    return layoutLabelPage(layoutLabel(source, QPoint(0, 0), width), geometry, page, zoom, lineWidth);
}

LabelPageLayout layoutLabelPage(const LabelPageLayout::Label &model, const LabelSheetGeometry &geometry, qint32 page,
                                double zoom, int lineWidth)
{
    LabelPageLayout layout;
    layout.page = page;
    // The width is in device pixels and never falls to 0: a line of 2 at zoom 0.4 gives 0.8,
    // floored to 0 and raised to 1.
    const int pen = int(std::floor(lineWidth * zoom));
    layout.penWidth = pen == 0 ? 1 : pen;
    const qint32 count = geometry.labelsOnPage(page);
    if (count <= 0)
        return layout;
    for (qint32 i = 0; i < count; ++i) {
        // Fills row by row: in two columns, label 3 (from 0) goes to row 1, column 1.
        const QPoint at = geometry.labelAt(i / geometry.columns, i % geometry.columns);
        LabelPageLayout::Label label = model;
        const QPoint o(z(at.x(), zoom), z(at.y(), zoom));
        label.origin = o;
        label.outlineRect = QRect(o.x(), o.y(), z(model.outlineRect.width(), zoom), z(model.outlineRect.height(), zoom));
        // The cell's offset is added before the zoom, so each position is rounded once. The model
        // must have been laid out at (0, 0), or its own origin would be counted twice.
        for (auto &t : label.texts) {
            t.x = z(t.x + at.x(), zoom);
            t.y = z(t.y + at.y(), zoom);
            t.font = zoomed(t.font, zoom);
        }
        for (auto &b : label.bars) {
            b.x1 = z(b.x1 + at.x(), zoom);
            b.x2 = z(b.x2 + at.x(), zoom);
            b.y1 = z(b.y1 + at.y(), zoom);
            b.y2 = z(b.y2 + at.y(), zoom);
        }
        layout.labels.append(std::move(label));
    }
    return layout;
}

namespace {

void paintLayout(QPainter &p, const LabelPageLayout &layout)
{
    const QPaintDevice *device = p.device();
    // Twips to device pixels: at 96 dots per inch a pixel is 15 twips, which is also the scale
    // used without a device.
    const double sx = device ? std::max(1, device->logicalDpiX()) / 1440.0 : 1 / 15.0;
    const double sy = device ? std::max(1, device->logicalDpiY()) / 1440.0 : 1 / 15.0;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QPen pen(Qt::black);
    pen.setWidth(layout.penWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    QFont current;
    double ascent = 0;
    bool haveFont = false;
    LabelFont last;
    // One pen and no brush for the whole page: the outlines take its width,
    // the texts its colour, and the device sees no change of state per label.
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const LabelPageLayout::Label &label : layout.labels) {
        if (label.outline) {
            const QRectF r = label.outlineRect;
            p.drawRect(QRectF(r.left() * sx, r.top() * sy, r.width() * sx, r.height() * sy));
        }
        for (const LabelPageLayout::Bar &b : label.bars) {
            // Edges on whole device pixels: neighbouring bars keep the
            // spaces between them as wide as the pattern says.
            const int x1 = int(std::lround(b.x1 * sx)), x2 = int(std::lround(b.x2 * sx));
            const int y1 = int(std::lround(b.y1 * sy)), y2 = int(std::lround(b.y2 * sy));
            // At least one pixel each way, so a thin bar does not vanish at a small zoom.
            p.fillRect(QRect(x1, y1, std::max(1, x2 - x1), std::max(1, y2 - y1)), Qt::black);
        }
        for (const LabelPageLayout::Text &t : label.texts) {
            if (t.text.isEmpty())
                continue;
            // Font and metrics are set again only when the font differs from the last one used,
            // since the texts of a label mostly follow in runs of one font.
            if (!haveFont || t.font.name != last.name || t.font.size != last.size || t.font.bold != last.bold
                || t.font.italic != last.italic || t.font.underline != last.underline
                || t.font.strikethrough != last.strikethrough) {
                current = painterFont(t.font);
                p.setFont(current);
                // The layout gives the top of a text but drawText wants its baseline, so the
                // ascent is added, measured for this device's resolution.
                ascent = QFontMetricsF(current, p.device()).ascent();
                last = t.font;
                haveFont = true;
            }
            p.drawText(QPointF(t.x * sx, t.y * sy + ascent), t.text);
        }
    }
}

}

LabelSheetGeometry DrawLabelPage(QPainter &painter, const LabelSheetSource &source, qint32 pageHeight, int lineWidth,
                                 qint32 page, double zoom)
{
    const LabelSheetGeometry geometry = labelSheetGeometry(source, pageHeight);
    // Kept between calls, so a redraw does not build a new measurer. All calls share it and must
    // not run at the same time.
    static const LabelTextWidth width = labelTextWidth();
    paintLayout(painter, layoutLabelPage(source, geometry, page, zoom, lineWidth, width));
    return geometry;
}

qint32 paperHeightTwips(const QPagedPaintDevice &device)
{
    // The full sheet, whatever margins are set: 11 inches give 15840.
    return qint32(std::lround(device.pageLayout().fullRect(QPageLayout::Inch).height() * 1440));
}

void PrintLabelSheet(QPagedPaintDevice &device, const LabelSheetSource &source, qint32 first, qint32 last,
                     int copies)
{
    // Labels are placed from the paper's edge, as pre-cut sheets are measured.
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Read after the orientation is set, as a landscape page would give its shorter side.
    const qint32 pageHeight = paperHeightTwips(device);
    const LabelSheetGeometry geometry = labelSheetGeometry(source, pageHeight);
    if (geometry.pageCount == 0)
        throw std::runtime_error(geometry.problem.toStdString());
    // A range from 0 to 99 on a sheet of three pages prints 1 to 3. The range is checked before
    // the painter begins, so a refused one starts no print job.
    first = std::max(1, first);
    last = std::min(last, geometry.pageCount);
    if (first > last)
        throw std::runtime_error("The sheet has no such page.");
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The printer cannot be opened.");
    const LabelPageLayout::Label model = layoutLabel(source, QPoint(0, 0), labelTextWidth());
    bool firstPage = true;
    for (int copy = 0; copy < std::max(1, copies); ++copy) {
        for (qint32 page = first; page <= last; ++page) {
            // A new page is asked for before each page but the first, across copies too, so none
            // follows the last.
            if (!firstPage)
                device.newPage();
            firstPage = false;
            // The outline is 2 device pixels wide, so it gets finer on paper as the resolution
            // rises.
            paintLayout(painter, layoutLabelPage(model, geometry, page, 1.0, 2));
        }
    }
    painter.end();
}

}
