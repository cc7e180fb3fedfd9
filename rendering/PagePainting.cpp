/*
 * Paints the page model through a QPainter and saves page images as JPEG. The render functions
 * make a white image and set its resolution, which the page painter reads back in its constructor
 * to turn zoomed twips into pixels, so the resolution has to be set first. A page is painted list
 * by list, each over the one before: texts, shapes, pictures, barcodes. The fixed layout goes
 * through simpler routines of its own and leaves barcodes out. A barcode is first worked out as
 * plain numbers, in twips or points, and then drawn module by module with its digits placed
 * against the bars.
 */
#include "rendering/PagePainting.h"

#include "platform/Fonts.h"

#include "core/Twips.h"
#include "encoders/barcode/clsBarCode.h"
#include "rendering/TextMeasure.h"
#include "core/FileRoutines.h"
#include "encoders/jpeg/JpegSurface.h"
#include "encoders/jpeg/cJpeg.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace Rendering {

namespace {

// Rounding half to even, as the layout's stored numbers were rounded.
double roundEven(double v)
{
    // Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4, where
    // std::lround would give 3 and 4.
    return std::nearbyint(v);
}

// Text colour of a colour number; negative values (system colours) paint black.
QColor paintColor(qint32 value)
{
    return value < 0 ? QColor(Qt::black) : colorFromStored(value);
}

QFont targetFont(const QString &name, double points, bool bold, bool italic, bool underline, bool strike)
{
    QFont f;
    const QString family = name.trimmed();
    // A blank name keeps the default family of QFont.
    if (!family.isEmpty())
        f.setFamily(Fonts::family(family));
    // Qt accepts only point sizes above zero, so a zero or negative size becomes a tiny one
    // instead of leaving the default size in place.
    f.setPointSizeF(points > 0 ? points : 0.1);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    return f;
}

// Width in page twips of a text in a font of the given points at 100 %,
// measured at 1440 dots per inch as the layout measured it.
double twipWidth(TextMeasure &measure, const QFont &f, double points, const QString &text)
{
    // Underline and strikeout are not passed on, as they do not change the advance of a text. The
    // result is for 100 %, so the caller multiplies it by the zoom.
    measure.setFont(f.family(), float(points), f.bold(), f.italic());
    return measure.width(text);
}

TextMeasure &sharedMeasure()
{
    // Built at the first call and kept afterwards. It carries the font of the last measurement,
    // which is why twipWidth sets the font before each reading.
    static TextMeasure measure;
    return measure;
}

}

// The painter must already be active on its device and must outlive this object, which keeps only
// a reference. The resolution is read once here: 96 dots per inch give 1440 / 96 = 15 twips per
// pixel, also the value used without a device.
PagePainter::PagePainter(QPainter &painter, double zoom)
    : m_p(painter), m_zoom(zoom)
{
    const QPaintDevice *device = painter.device();
    m_twipsPerPixelX = device ? 1440.0 / std::max(1, device->logicalDpiX()) : 15.0;
    m_twipsPerPixelY = device ? 1440.0 / std::max(1, device->logicalDpiY()) : 15.0;
    m_p.setRenderHint(QPainter::Antialiasing, false);
    m_p.setRenderHint(QPainter::TextAntialiasing, true);
    m_p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

int PagePainter::PenWidth(float lineWidth, double zoom)
{
    // A line of width 1 at zoom 0.5 gives floor(0.5) = 0 and is raised to 1; width 3 gives
    // floor(1.5) = 1.
    const int w = int(std::floor(double(lineWidth) * zoom));
    return w == 0 ? 1 : w;
}

void PagePainter::PaintPage(const PageLists &model, qint32 page)
{
    // Must live as long as the reference below, which points to it when the model has a page
    // source.
    PageLists scratch;
    const PageLists &lists = model.ElementsOf(page, scratch);
    for (qsizetype i : PageLists::OnPage(lists.PageTexts, page))
        PaintTextElement(lists.PageTexts[i]);
    for (qsizetype i : PageLists::OnPage(lists.PageShapes, page))
        PaintShapeElement(lists.PageShapes[i]);
    for (qsizetype i : PageLists::OnPage(lists.PagePictures, page))
        PaintPictureElement(lists.PagePictures[i]);
    for (qsizetype i : PageLists::OnPage(lists.PageBarcodes, page))
        PaintBarcodeElement(lists.PageBarcodes[i]);
}

// The index must have been built from these same lists after their last change, because its
// positions are used on them directly.
void PagePainter::PaintPage(const PageLists &lists, const PageIndexes &index, qint32 page)
{
    // A page source lays each page out by itself: nothing to index.
    if (lists.Source) {
        PaintPage(lists, page);
        return;
    }
    for (qsizetype i : index.texts.onPage(page))
        PaintTextElement(lists.PageTexts[i]);
    for (qsizetype i : index.shapes.onPage(page))
        PaintShapeElement(lists.PageShapes[i]);
    for (qsizetype i : index.pictures.onPage(page))
        PaintPictureElement(lists.PagePictures[i]);
    for (qsizetype i : index.barcodes.onPage(page))
        PaintBarcodeElement(lists.PageBarcodes[i]);
}

void PagePainter::fill(double x1, double y1, double x2, double y2, const QColor &color)
{
    // Normalizing lets the two corners come in any order.
    const QRectF r = QRectF(QPointF(px(x1), py(y1)), QPointF(px(x2), py(y2))).normalized();
    m_p.fillRect(r, color);
}

void PagePainter::fillModule(double x1, double y1, double x2, double y2, const QColor &color)
{
    // Corners snap to whole pixels and both are filled, so modules that
    // follow each other leave no gap: the next module covers the shared column.
    const int ax = int(std::lround(px(x1))), bx = int(std::lround(px(x2)));
    // Horizontal bars pass the lower edge first, hence the min and max below. At 15 twips per
    // pixel, modules of 30 twips starting at 0 fill columns 0 to 2 and then 2 to 4: the second
    // repaints column 2, so modules must be drawn in pattern order.
    const int ay = int(std::lround(py(y1))), by = int(std::lround(py(y2)));
    const QRect r(QPoint(std::min(ax, bx), std::min(ay, by)), QPoint(std::max(ax, bx), std::max(ay, by)));
    m_p.fillRect(r, color);
}

void PagePainter::line(double x1, double y1, double x2, double y2)
{
    m_p.drawLine(QPointF(px(x1), py(y1)), QPointF(px(x2), py(y2)));
}

void PagePainter::textAt(const QString &text, double x, double y)
{
    // drawText wants the baseline, so the ascent is added to turn a top edge into one. The font is
    // the painter's current one and must be set before the call.
    const QFontMetricsF fm(m_p.font(), m_p.device());
    m_p.drawText(QPointF(px(x), py(y) + fm.ascent()), text);
}

void PagePainter::PaintTextElement(const PageText &t)
{
    const double z = m_zoom;
    // The back box comes before the test for empty text, so a record without text can still paint
    // a coloured area.
    if (t.BackColor > 0 && t.BackColor != 0xFFFFFF)
        fill(t.Left * z, t.Top * z, (t.Left + t.Width) * z, (t.Top + t.Height) * z, colorFromStored(t.BackColor));

    const QString text = t.Text.trimmed();
    if (text.isEmpty())
        return;
    QFont f = targetFont(t.FontName, double(t.FontSize) * z, t.Bold, t.Italic, t.Underline, t.Strikethrough);
    m_p.setFont(f);
    m_p.setPen(paintColor(t.ForeColor));

    double x = t.Left * z;
    if (t.Alignment == 1 || t.Alignment == 2) {
        // The width the text takes as drawn on this device (hinted glyphs can
        // be wider than their outlines at a small size), so that a right edge
        // stays where the layout put it and no letter falls off the box.
        const double w = QFontMetricsF(f, m_p.device()).horizontalAdvance(text) * m_twipsPerPixelX;
        // With Left 1000, Width 2000, zoom 1 and a text 600 wide, right alignment starts at 3000 -
        // 600 = 2400 and centring at 2000 - 300 = 1700. With Width 0 the text ends at Left or is
        // centred on it.
        x = t.Alignment == 1 ? (t.Left + t.Width) * z - w : (t.Left + t.Width / 2) * z - w / 2;
    }
    // Without a width there is no box to cut at, so the text is drawn whole.
    if (t.Width <= 0) {
        textAt(text, x, t.Top * z);
        return;
    }
    // A text stays inside its element's box: what does not fit is cut at the
    // box's edges rather than printed over its neighbours. A slanted face
    // leans past its advance, so its box keeps a quarter of an em more on the
    // right, or a text aligned to the right edge would lose half a letter.
    const double bottom = t.Top + std::max<double>(t.Height, double(t.FontSize) * 30);
    // An em is 20 twips per point, so a 10-point italic gets 200 / 4 = 50 twips more.
    const double lean = t.Italic ? double(t.FontSize) * 20 / 4 : 0;
    // The clip is at least 30 twips per point high, 300 for 10 points, so a box with no or too
    // little height still shows its line. Saving and restoring keeps this clip from cutting the
    // elements painted next.
    m_p.save();
    m_p.setClipRect(QRectF(QPointF(px(t.Left * z), py(t.Top * z)), QPointF(px((t.Left + t.Width + lean) * z), py(bottom * z))),
                    Qt::IntersectClip);
    textAt(text, x, t.Top * z);
    m_p.restore();
}

void PagePainter::PaintShapeElement(const PageShape &s)
{
    // Other kinds leave here, so the default branch of the switch below meets rounded rectangles
    // only.
    if (s.Kind != PageShape::Line && s.Kind != PageShape::Rectangle && s.Kind != PageShape::RoundedRectangle)
        return;
    const double z = m_zoom;
    QPen pen(paintColor(s.Color));
    pen.setWidth(PenWidth(s.LineWidth, z));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    m_p.setPen(pen);
    // Rectangles are outlines: what was painted inside them stays visible.
    m_p.setBrush(Qt::NoBrush);
    const double x1 = s.X1 * z, y1 = s.Y1 * z, x2 = s.X2 * z, y2 = s.Y2 * z;
    switch (s.Kind) {
    case PageShape::Line:
        line(x1, y1, x2, y2);
        break;
    case PageShape::Rectangle:
        m_p.drawRect(QRectF(QPointF(px(x1), py(y1)), QPointF(px(x2), py(y2))).normalized());
        break;
    default: {
        // Radius one eighth of the height in page twips, scaled with the rest.
        const double r = std::abs(double(s.Y2) - s.Y1) / 8 * z;
        // A shape 800 twips high has a radius of 100 at zoom 1, so each side stops 100 short of
        // its corners. Nothing reorders the points here, unlike the plain rectangle: the first
        // must be the top-left one.
        line(x1 + r, y1, x2 - r, y1);
        line(x1 + r, y2, x2 - r, y2);
        line(x1, y1 + r, x1, y2 - r);
        line(x2, y1 + r, x2, y2 - r);
        // Quarter arcs counted counter-clockwise from the positive x axis.
        auto arc = [&](double cx, double cy, int startDegrees) {
            const QRectF box(QPointF(px(cx - r), py(cy - r)), QPointF(px(cx + r), py(cy + r)));
            // drawArc counts in sixteenths of a degree.
            m_p.drawArc(box, startDegrees * 16, 90 * 16);
        };
        // Each arc spans 90 degrees from its start angle: the top-left corner runs from 90 to 180,
        // the bottom-left from 180 to 270, the top-right from 0 to 90 and the bottom-right from
        // 270 to 360.
        arc(x1 + r, y1 + r, 90);
        arc(x1 + r, y2 - r, 180);
        arc(x2 - r, y1 + r, 0);
        arc(x2 - r, y2 - r, 270);
        break;
    }
    }
}

void PagePainter::PaintFixedTextElement(PageText &t, qint32 userCharset)
{
    Q_UNUSED(userCharset); // fonts are chosen by family on this platform
    // Written back to the record, so later readers see size 8 too; this happens even when the text
    // turns out empty.
    if (t.FontSize < 3)
        t.FontSize = 8;
    const QString text = t.Text.trimmed();
    if (text.isEmpty())
        return;
    const double z = m_zoom;
    m_p.setFont(targetFont(t.FontName, double(t.FontSize) * z, t.Bold, t.Italic, t.Underline, t.Strikethrough));
    m_p.setPen(paintColor(t.ForeColor));
    double x = t.Left * z;
    // The width is measured at 100 % and then scaled, not measured on the device. With Left 5000,
    // a width of 1200 and zoom 0.5 the text starts at 2500 - 600 = 1900.
    if (t.Alignment == 1)
        x -= twipWidth(sharedMeasure(), FontOf(t), t.FontSize, text) * z;
    textAt(text, x, t.Top * z);
}

void PagePainter::PaintLineElement(const PageShape &s)
{
    // Neither Color nor Kind is read: each record becomes a straight black line between its two
    // points.
    QPen pen(Qt::black);
    pen.setWidth(PenWidth(s.LineWidth, m_zoom));
    pen.setCapStyle(Qt::SquareCap);
    m_p.setPen(pen);
    line(s.X1 * m_zoom, s.Y1 * m_zoom, s.X2 * m_zoom, s.Y2 * m_zoom);
}

// Reads the lists directly and never asks a page source, so the elements must already be in them.
void PagePainter::PaintFixedPage(PageLists &lists, qint32 page, qint32 userCharset)
{
    for (qsizetype i : PageLists::OnPage(lists.PageTexts, page))
        PaintFixedTextElement(lists.PageTexts[i], userCharset);
    for (qsizetype i : PageLists::OnPage(lists.PageShapes, page))
        PaintLineElement(lists.PageShapes[i]);
    for (qsizetype i : PageLists::OnPage(lists.PagePictures, page))
        PaintPictureElement(lists.PagePictures[i]);
}

void PagePainter::PaintPictureElement(const PagePicture &p)
{
    if (!p.Holder || p.Holder->isNull())
        return;
    const double z = m_zoom;
    const QRectF target(QPointF(px(p.Left * z), py(p.Top * z)),
                        QPointF(px((p.Left + p.Width) * z), py((p.Top + p.Height) * z)));
    if (target.width() <= 0 || target.height() <= 0)
        return;
    // The picture is stretched to fill the box; its own proportions are not kept.
    m_p.drawImage(target, *p.Holder);
}

// ---- barcodes ----------------------------------------------------------------

BarcodeGeometry BarcodeGeometry::of(const PageBarcode &b, bool pdf)
{
    BarcodeGeometry g;
    qint32 type = 0;
    clsBarCode::typeForName(QStringView(b.Symbology).trimmed(), &type, nullptr);
    g.type = type;
    // Only CODE39S, in upper or lower case, switches this argument of the encoder off.
    const bool check = b.Symbology.toUpper() != QLatin1String("CODE39S");
    clsBarCode encoder;
    g.pattern = encoder.BarEncode(b.Data.trimmed(), type, check, false);
    // Read after BarEncode, the only call that hands this encoder the data.
    g.digits = encoder.pbDataCode.trimmed();
    g.noText = b.CaptionFlag.trimmed() == QLatin1String("R1");
    g.vertical = b.Direction == 50;

    const double unit = pdf ? 20.0 : 1.0;
    const double w = b.Width / unit, h = b.Height / unit;
    const double patternSize = g.vertical ? w : h;
    const double S = g.vertical ? h : w;
    const qsizetype n = g.pattern.size();
    // For painting, the module is a whole number of twips: 2000 twips over 95 modules give 21, and
    // the last 5 stay unused. For the PDF the division is exact. An empty pattern gives 0 instead
    // of a division by zero.
    if (pdf)
        g.m = n > 0 ? patternSize / double(n) : 0;
    else
        g.m = n > 0 ? double(qint64(roundEven(patternSize)) / n) : 0;
    g.v = g.noText ? 0 : (pdf ? double(b.FontSize) : 32.0 * double(b.FontSize));
    // With a bar side of 1000 and a 10-point font, the painter's text band is 320 and the bars are
    // 680 long; a band of 80 fits in the spare tenth, so they are 900. Without text, EAN and UPC
    // codes still keep that tenth, into which their guard bars reach: 900 + 90 = 990.
    if (g.noText && !g.isEanUpc())
        g.L = roundEven(S);
    else if (0.1 * S < g.v)
        g.L = roundEven(S - g.v);
    else
        g.L = roundEven(0.9 * S);
    g.g = roundEven(0.1 * g.L);

    // These are bar numbers as barNumbers counts them, not modules. All are below 40, the size of
    // the arrays they index.
    static const std::initializer_list<int> ean13 = {1, 2, 15, 16, 29, 30};
    static const std::initializer_list<int> ean8 = {1, 2, 11, 12, 21, 22};
    static const std::initializer_list<int> upca = {1, 2, 3, 4, 15, 16, 27, 28, 29, 30};
    static const std::initializer_list<int> upce = {1, 2, 15, 16, 17};
    const std::initializer_list<int> *guards = type == 5 ? &ean13 : type == 4 ? &ean8 : type == 9 ? &upca
                                              : type == 10 ? &upce : nullptr;
    if (guards)
        for (int k : *guards)
            g.guard[size_t(k)] = true;

    // A space carries the number of the bar before it, so later modules overwrite E until the next
    // bar starts. For the pattern 101, E[1] is 2 modules and E[2] is 3. Longer codes can have 40
    // bars or more; those get no entry.
    const QList<int> numbers = g.barNumbers();
    for (qsizetype i = 0; i < numbers.size(); ++i)
        if (numbers[i] < 40)
            g.E[size_t(numbers[i])] = double(i + 1) * g.m;
    return g;
}

QList<int> BarcodeGeometry::barNumbers() const
{
    QList<int> out;
    out.reserve(pattern.size());
    int bar = 0;
    QChar previous = QLatin1Char('0');
    // The pattern 0110100 gives 0, 1, 1, 1, 2, 2, 2: the number rises at the start of a bar, and
    // spaces before the first bar get 0.
    for (QChar c : pattern) {
        if (c == QLatin1Char('1') && previous != QLatin1Char('1'))
            ++bar;
        out.append(bar);
        previous = c;
    }
    return out;
}

double BarcodeGeometry::charOffset(int k, double boxSpan, double leftShift, double extra) const
{
    const BarcodeGeometry &g = *this;
    const int chars = int(digits.size());
    // The distance between digits is cut to a whole unit: a span of 880 over 6 digits gives 146.
    auto pitch = [](double a, double b, int d) { return double(qint64(roundEven(a - b)) / d); };
    switch (g.type) {
    // Characters 2 to 7 start from the end of the opening guard, 8 to 13 from the end of the
    // centre guard. Character 1 stands outside the bars and is placed by the caller.
    case 5: {
        const double p1 = pitch(E[15], E[3], 6), p2 = pitch(E[29], E[17], 6);
        if (k <= 7)
            return E[2] + p1 * (k - 2) - leftShift;
        if (k <= 13)
            return E[16] + p2 * (k - 8);
        return E[31] + p2 * (k - 14);
    }
    // No digit stands apart here: the first four characters start after the opening guard, the
    // next four after the centre guard.
    case 4: {
        const double p1 = pitch(E[11], E[3], 4), p2 = pitch(E[21], E[13], 4);
        if (k <= 4)
            return E[2] + p1 * (k - 1);
        if (k <= 8)
            return E[12] + p2 * (k - 5);
        return E[23] + p2 * (k - 9);
    }
    // Five digits stand under each half. Character 1 is left to the caller, and character 12 is
    // set beyond the bars by the extra gap.
    case 9: {
        const double p1 = pitch(E[15], E[5], 5), p2 = pitch(E[27], E[17], 5);
        if (k <= 6)
            return E[4] + p1 * (k - 2);
        if (k <= 11)
            return E[16] + p2 * (k - 7);
        if (k == 12)
            return E[29] + extra;
        return E[31] + p2 * (k - 13);
    }
    case 10: {
        const double p1 = pitch(E[15], E[3], 6);
        if (k <= 7)
            return E[2] + p1 * (k - 2);
        if (k == 8)
            return E[16] + extra;
        return E[18] + p1 * (k - 9);
    }
    default:
        // Leaves one cell free at the start and one at the end: 10 characters in 2400 twips get
        // cells of 200, the first at 200 and the last at 2000.
        return boxSpan / double(chars + 2) * k;
    }
}

void PagePainter::PaintBarcodeElement(const PageBarcode &b)
{
    const double z = m_zoom;
    // Done before encoding, so data that yields no pattern leaves a white box.
    fill(b.Left * z, b.Top * z, (b.Left + b.Width) * z, (b.Top + b.Height) * z, Qt::white);
    const BarcodeGeometry g = BarcodeGeometry::of(b, false);
    if (g.pattern.isEmpty())
        return;

    const QList<int> numbers = g.barNumbers();
    const double left = b.Left, top = b.Top, height = b.Height;
    // White modules are painted as well, since they take back the pixel column or row that the
    // black module before them shares. Horizontal bars run from the bottom of the box upwards.
    for (qsizetype idx = 0; idx < g.pattern.size(); ++idx) {
        const double i = double(idx + 1);
        const int n = numbers[idx];
        const double extra = n < 40 && g.guard[size_t(n)] ? g.g : 0;
        const QColor color = g.pattern[idx] == QLatin1Char('1') ? Qt::black : Qt::white;
        if (g.vertical)
            fillModule((left + (i - 1) * g.m + 1) * z, top * z, (left + i * g.m) * z, (top + g.L + extra) * z, color);
        else
            fillModule(left * z, (top + height - (i - 1) * g.m + 1) * z, (left + g.L + extra) * z,
                 (top + height - i * g.m) * z, color);
    }
    if (g.noText || g.digits.isEmpty())
        return;

    m_p.setFont(targetFont(b.FontName, double(b.FontSize) * z, b.Bold, b.Italic, b.Underline, b.Strikethrough));
    m_p.setPen(paintColor(b.ForeColor));
    const double s = b.FontSize;
    const bool firstApart = g.type == 5 || g.type == 9 || g.type == 10;
    const int chars = int(g.digits.size());
    for (int k = 1; k <= chars; ++k) {
        const QString ch = g.digits.mid(k - 1, 1);
        if (g.vertical) {
            // At zoom 1 and 10 points, a first digit standing apart starts 70 twips left of the
            // box; the others follow the bars.
            const double x = firstApart && k == 1
                ? left * z - 7 * s
                : (g.charOffset(k, b.Width, 20, 5 * s) + left) * z;
            textAt(ch, x, (top + g.L) * z);
        } else {
            // Offsets are subtracted because the code reads upwards; a first digit standing apart
            // begins below the box.
            const double y = firstApart && k == 1
                ? (top + height) * z + 10 * s
                : (top + height - g.charOffset(k, b.Height, 20, 5 * s)) * z;
            const double x = (left + g.L + 40) * z;
            // Turned a quarter counter-clockwise: the cell lies right of x and above y.
            const QFontMetricsF fm(m_p.font(), m_p.device());
            // Moving and turning the painter add up, so each character starts again from the saved
            // state.
            m_p.save();
            m_p.translate(px(x), py(y));
            m_p.rotate(-90);
            m_p.drawText(QPointF(0, fm.ascent()), ch);
            m_p.restore();
        }
    }
}

namespace {

// A white image of the page's size at a zoom and resolution.
QImage blankPageImage(const PageState &state, double zoom, double twipsPerPixel)
{
    // At least one pixel each way, because a painter cannot work on an empty image. A width of
    // 10800 twips at zoom 1 and 15 twips per pixel gives 720 pixels.
    const int w = std::max(1, int(std::lround(state.PageWidth * zoom / twipsPerPixel)));
    const int h = std::max(1, int(std::lround(state.PageHeight * zoom / twipsPerPixel)));
    QImage image(w, h, QImage::Format_RGB32);
    // 15 twips per pixel are 96 dots per inch, or 3780 per metre. PagePainter derives its scale
    // from this, so a mismatch would make the elements too large or small for the image.
    const int dotsPerMetre = int(std::lround(1440.0 / twipsPerPixel / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    return image;
}

}

QImage RenderFixedPageImage(PageLists &lists, const PageState &state, qint32 page, double zoom, qint32 userCharset,
                            double twipsPerPixel)
{
    QImage image = blankPageImage(state, zoom, twipsPerPixel);
    QPainter painter(&image);
    PagePainter(painter, zoom).PaintFixedPage(lists, page, userCharset);
    // Painting has to end before the image is handed back, as a painter must not stay active on an
    // image that is moved away.
    painter.end();
    return image;
}

QImage RenderPageImage(const PageLists &lists, const PageState &state, qint32 page, double zoom,
                       double twipsPerPixel)
{
    QImage image = blankPageImage(state, zoom, twipsPerPixel);
    QPainter painter(&image);
    PagePainter(painter, zoom).PaintPage(lists, page);
    painter.end();
    return image;
}

bool SaveImageAsJpeg(const QImage &image, const QString &path, QString *error)
{
    // Gives the encoder the one pixel layout named below. This copy must stay alive while the page
    // is sampled, because the surface is given a pointer to its pixels.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    try {
        cJpeg jpeg;
        jpeg.setQuality(90);
        jpeg.SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
        const cJpegMemorySurface surface(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(),
                                         cJpegMemorySurface::Format::Xrgb32);
        if (jpeg.SampleHDC(&surface, rgb.width(), rgb.height(), 0, 0) != 0) {
            *error = QStringLiteral("The page cannot be encoded.");
            return false;
        }
        // Comes after the sampling, so a page that cannot be encoded leaves an existing file
        // untouched.
        Module::DeleteFileIfExists(path);
        if (jpeg.SaveFile(path) != 0) {
            *error = QStringLiteral("The file %1 cannot be written.").arg(path);
            return false;
        }
    } catch (const cJpegError &e) {
        *error = e.description();
        return false;
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

}
