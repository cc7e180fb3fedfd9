/*
 * Lays out a barcode as rectangles and character positions in twips, then paints that layout at a
 * given scale. The shorter DrawBarcode encodes the element's code and passes the '1'/'0' pattern
 * and the text to the longer one, whose BarcodeGeometry paintBarcode later draws.
 * readableBarcodeSize encodes the code by itself, since it needs just the module count to propose
 * a size. The symbology's place in the choice table and the encoder's type code are separate
 * numbers: the lookups use the first, the drawing uses the second.
 */
#include "templates/drawing/BarcodeGeometry.h"

#include "templates/drawing/LayoutDrawing.h"

#include "core/Twips.h"
#include "encoders/barcode/clsBarCode.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace Designer {

namespace {

struct Choice
{
    const char *caption;
    const char *name;
};
// The position in this table is the choice number that NumberBarCode returns and
// barcodeNameOfChoice takes. Both fall back to a literal 6, the place of Code39, so reordering the
// entries changes the fallback as well as the numbering.
constexpr std::array<Choice, 13> Choices = {{
    {"EAN 13", "EAN13"},
    {"EAN 8", "EAN8"},
    {"UPC A", "UPCA"},
    {"UPC E", "UPCE"},
    {"Code 25 Interleaved", "ITF"},
    {"CODE 25 Industrial", "Code25"},
    {"CODE 39 Standart", "Code39"},
    {"CODE 128", "Code128"},
    {"CODABAR", "CodaBar"},
    {"MSI", "MSI"},
    {"POSTNET", "PostNet"},
    {"CODE 39 extended", "Code39s"},
    {"CODE 93", "Code93"},
}};

int roundEven(double v) { return int(std::nearbyint(v)); }

// The bar numbers whose bars reach further down (the guard bars).
bool isGuard(int type, int bar)
{
    // Bars are counted from 1, dark bars only. EAN 13 has two start bars, twelve for six digits (3
    // to 14), the middle pair 15 and 16, twelve more, then 29 and 30. UPC A also lengthens the
    // bars of its first and last digits.
    switch (type) {
    case clsBarCode::Ean13:
        return bar == 1 || bar == 2 || bar == 15 || bar == 16 || bar == 29 || bar == 30;
    case clsBarCode::Ean8:
        return bar == 1 || bar == 2 || bar == 11 || bar == 12 || bar == 21 || bar == 22;
    case clsBarCode::UpcA:
        return (bar >= 1 && bar <= 4) || bar == 15 || bar == 16 || (bar >= 27 && bar <= 30);
    case clsBarCode::UpcE:
        return bar == 1 || bar == 2 || bar == 15 || bar == 16 || bar == 17;
    default:
        return false;
    }
}

bool isEanUpc(int type)
{
    return type == clsBarCode::Ean8 || type == clsBarCode::Ean13 || type == clsBarCode::UpcA
        || type == clsBarCode::UpcE;
}

QColor colourOf(qint32 n)
{
    if (n < 0)
        return Qt::black; // system colours: the text colour
    // Red sits in the lowest byte, so 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
}

}

int NumberBarCode(const QString &symbology)
{
    for (int i = 0; i < int(Choices.size()); ++i)
        if (symbology.compare(QLatin1String(Choices[size_t(i)].name), Qt::CaseInsensitive) == 0)
            return i;
    return 6;
}

QString barcodeNameOfChoice(int choice)
{
    if (choice < 0 || choice >= int(Choices.size()))
        choice = 6;
    return QString::fromLatin1(Choices[size_t(choice)].name);
}

QStringList barcodeChoiceCaptions()
{
    QStringList out;
    for (const Choice &c : Choices)
        out << QString::fromLatin1(c.caption);
    return out;
}

BarcodeGeometry DrawBarcode(const Layout::LayoutBarcode &barcode, int innerWidth, int innerHeight,
                            const QString &pattern, const QString &text)
{
    BarcodeGeometry g;
    const int type = modFunctions::BarcodeTypeCode(barcode.symbology);
    const bool hidden = barcode.hideText;
    g.vertical = barcode.orientation == 50;
    const double fontSize = barcode.fontSize;

    // A point is 20 twips, so 32 twips per point reserves 1.6 times the font size: 320 twips at 10
    // points.
    const double textRoom = hidden ? 0.0 : 32.0 * fontSize;
    const int across = g.vertical ? innerHeight : innerWidth; // S
    // The bars give up the text room or a tenth of the space, whichever is larger. With 320 twips
    // of text, 2000 across leaves 1680, and 4000 leaves 3600. A guard bar adds a tenth of the bar
    // length, so it still ends within 0.99 of the space. Other symbologies have no guards and take
    // the full space when the text is hidden.
    int length = textRoom > 0.1 * across ? roundEven(across - textRoom) : roundEven(0.9 * across);
    if (hidden && !isEanUpc(type))
        length = across;
    g.barLength = std::max(0, length);

    const qsizetype n = pattern.size();
    const int extent = g.vertical ? barcode.width : barcode.height;
    // An empty pattern (a refused POSTNET code) cannot be drawn: the
    // element keeps what it showed.
    if (n == 0 || extent <= 0)
        return g;
    // Whole twips keep the modules equally wide. 95 modules in 3000 twips get 31 each, using 2945
    // and leaving 55 blank at the end of the code.
    g.module = int(extent / n);
    // Set before the module test, so an element that is too narrow comes back drawable without
    // bars, while an empty pattern comes back not drawable.
    g.drawable = true;
    if (g.module <= 0)
        return g; // narrower than the pattern: an empty element

    const int m = g.module;
    const int guard = roundEven(0.1 * g.barLength);
    // B[k] ends up as the place where bar k and the light gap after it end, which is where bar k +
    // 1 starts. With 10 twips a module, "1011" gives B[1] = 20 and B[2] = 40. Entries beyond the
    // last bar stay 0.
    std::array<double, 41> B{};
    int bar = 0;
    int runStart = -1;
    auto closeRun = [&](int endModule) {
        // Called for every light module, so it must do nothing when no bar is open.
        if (runStart < 0)
            return;
        const int reach = g.barLength + (isGuard(type, bar) ? guard : 0);
        const int from = m * runStart;
        const int to = m * endModule;
        // Vertical bars run from the left edge. Horizontal ones are measured up from the bottom,
        // so the code reads upwards: with an inner height of 3000, a bar from 0 to 31 gets y =
        // 2969.
        if (g.vertical)
            g.bars << QRect(from, 0, to - from, reach);
        else
            g.bars << QRect(0, innerHeight - to, reach, to - from);
        runStart = -1;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const bool dark = pattern.at(i) == QLatin1Char('1');
        // A dark module opens a new bar only after a light one or at the start; further dark
        // modules widen the open bar.
        if (dark && (i == 0 || pattern.at(i - 1) != QLatin1Char('1'))) {
            ++bar;
            runStart = int(i);
        } else if (!dark) {
            closeRun(int(i));
        }
        if (bar < 40)
            B[size_t(bar)] = double(m) * double(i + 1);
    }
    // A pattern that ends dark has no light module to close its last bar.
    closeRun(int(n));

    const QString shown = text.trimmed();
    if (hidden || shown.isEmpty())
        return g;
    const int count = int(shown.size());
    // Gives the place of character c, counted from 1, along the code. The EAN and UPC cases read
    // B, so the module loop has to be finished first.
    auto along = [&](int c) -> double {
        switch (type) {
        case clsBarCode::Ean13: {
            // The digit pitch in each half is averaged over twelve bars, two per digit. Digit 1
            // stands at the edge, digits 2 to 7 start from bar 3 and digits 8 to 13 from bar 17.
            const double p1 = (B[15] - B[3]) / 6, p2 = (B[29] - B[17]) / 6;
            if (c == 1)
                return 0;
            if (c <= 7)
                return B[2] + p1 * (c - 2);
            if (c <= 13)
                return B[16] + p2 * (c - 8);
            return B[31] + p2 * (c - 14);
        }
        case clsBarCode::Ean8: {
            const double p1 = (B[11] - B[3]) / 4, p2 = (B[21] - B[13]) / 4;
            if (c <= 4)
                return B[2] + p1 * (c - 1);
            if (c <= 8)
                return B[12] + p2 * (c - 5);
            return B[23] + p2 * (c - 9);
        }
        case clsBarCode::UpcA: {
            // Five digits stand under each half, because the first and last digits have lengthened
            // bars and move outside. Digit 12 goes just past the start of the final bar, by a
            // quarter of the font size: 50 twips at 10 points.
            const double p1 = (B[15] - B[5]) / 5, p2 = (B[27] - B[17]) / 5;
            if (c == 1)
                return 0;
            if (c <= 6)
                return B[4] + p1 * (c - 2);
            if (c <= 11)
                return B[16] + p2 * (c - 7);
            if (c == 12)
                return B[29] + 5 * fontSize;
            return B[31] + p2 * (c - 13);
        }
        case clsBarCode::UpcE: {
            const double p1 = (B[15] - B[3]) / 6;
            if (c == 1)
                return 0;
            if (c <= 7)
                return B[2] + p1 * (c - 2);
            if (c == 8)
                return B[16] + 5 * fontSize;
            return B[18] + p1 * (c - 9);
        }
        default:
            // Dividing by two more than the count leaves a margin at both ends: 8 characters in
            // 2000 twips stand 200 apart, from 200 to 1600.
            return double(extent) / (count + 2) * c;
        }
    };
    const bool firstAtEdge = type == clsBarCode::Ean13 || type == clsBarCode::UpcA || type == clsBarCode::UpcE;
    for (int c = 1; c <= count; ++c) {
        BarcodeGeometry::Glyph glyph;
        glyph.ch = shown.at(c - 1);
        glyph.along = along(c);
        if (g.vertical) {
            glyph.x = glyph.along;
            glyph.y = g.barLength;
        } else {
            glyph.x = g.barLength + 40;
            // The leading outside digit starts from the element's own height rather than from the
            // inner height.
            glyph.y = (c == 1 && firstAtEdge) ? double(barcode.height) : innerHeight - glyph.along;
        }
        g.glyphs << glyph;
    }
    return g;
}

BarcodeGeometry DrawBarcode(const Layout::LayoutBarcode &barcode, int innerWidth, int innerHeight)
{
    clsBarCode encoder;
    const int type = modFunctions::BarcodeTypeCode(barcode.symbology);
    const bool checkDigit = barcode.symbology.compare(QLatin1String("Code39s"), Qt::CaseInsensitive) != 0;
    // The encoder is local to this call, and its pbDataCode is read after the encoding, so text
    // and pattern come from the same code.
    const QString pattern = encoder.BarEncode(barcode.code.trimmed(), type, checkDigit, false);
    return DrawBarcode(barcode, innerWidth, innerHeight, pattern, encoder.pbDataCode);
}

QSize readableBarcodeSize(const Layout::LayoutBarcode &barcode)
{
    constexpr int Module = Twips::perPixel;
    constexpr int ShortCodeLength = 1920;
    constexpr int LeastBars = 480;
    clsBarCode encoder;
    // A barcode without a symbology is measured for Code 39, the choice its
    // properties dialog offers first.
    const QString symbology = barcode.symbology.trimmed().isEmpty() ? QStringLiteral("Code39") : barcode.symbology;
    const int type = modFunctions::BarcodeTypeCode(symbology);
    const bool checkDigit = symbology.compare(QLatin1String("Code39s"), Qt::CaseInsensitive) != 0;
    const QString pattern = encoder.BarEncode(barcode.code.trimmed(), type, checkDigit, false);
    // A code the symbology refuses gives no dark module.
    const qsizetype modules = pattern.contains(QLatin1Char('1')) ? pattern.size() : 0;
    const bool vertical = barcode.orientation == 50;
    const int given = vertical ? barcode.width : barcode.height;
    const int along = given > 0 ? given : modules > 0 ? int(modules) * Module : ShortCodeLength;
    // The text room the drawing keeps below the bars (DrawBarcode).
    const int textRoom = barcode.hideText ? 0 : int(std::ceil(32.0 * std::max(0.0, barcode.fontSize)));
    // For 95 modules of 15 twips, along is 1425 and a quarter of it is below 480, so 480 is used.
    // With 320 of text that makes 800, raised to 810 to fill whole pixels.
    const int across = std::max(LeastBars, along / 4) + textRoom;
    // Whole pixels across, as the length along is.
    const int acrossOnPixels = (across + Module - 1) / Module * Module;
    return vertical ? QSize(along, acrossOnPixels) : QSize(acrossOnPixels, along);
}

void paintBarcode(QPainter &painter, const Layout::LayoutBarcode &barcode, const BarcodeGeometry &g,
                  const QRectF &target, double pixelsPerTwip)
{
    painter.save();
    // The ground is filled even when there are no bars, and drawable is not looked at here. A
    // caller that wants to keep its previous picture must test it before calling.
    painter.fillRect(target, Qt::white);
    const auto px = [&](double twips) { return twips * pixelsPerTwip; };
    for (const QRect &r : g.bars)
        painter.fillRect(QRectF(target.left() + px(r.x()), target.top() + px(r.y()), px(r.width()), px(r.height())),
                         Qt::black);
    if (!g.glyphs.isEmpty()) {
        QFont font(barcode.fontName);
        // Points become twips, then pixels: 10 points at 1/15 pixel per twip is 13. The minimum of
        // 1 is needed because Qt rejects a pixel size of zero.
        font.setPixelSize(std::max(1, int(std::lround(px(barcode.fontSize * 20)))));
        font.setBold(barcode.bold);
        font.setItalic(barcode.italic);
        font.setUnderline(barcode.underline);
        font.setStrikeOut(barcode.strikethru);
        painter.setFont(font);
        painter.setPen(colourOf(barcode.foreColor));
        const QFontMetricsF metrics(font);
        for (const BarcodeGeometry::Glyph &glyph : g.glyphs) {
            const QPointF at(target.left() + px(glyph.x), target.top() + px(glyph.y));
            if (g.vertical) {
                // drawText expects the baseline, so the ascent is added to turn the stored
                // top-left corner into it.
                painter.drawText(at + QPointF(0, metrics.ascent()), QString(glyph.ch));
            } else {
                // Translation and rotation accumulate, so each character needs its own save and
                // restore. The quarter turn counter-clockwise makes the text read upwards like the
                // bars.
                painter.save();
                painter.translate(at);
                painter.rotate(-90);
                painter.drawText(QPointF(0, metrics.ascent()), QString(glyph.ch));
                painter.restore();
            }
        }
    }
    painter.restore();
}

}
