// Painting of the page model on an image, the barcode elements, the PDF
// export checked with independent tools, and the rules of printing.
#include "encoders/pdf/PDFPrinter.h"
#include "encoders/tests/PdfTestTools.h"
#include "rendering/PagePainting.h"
#include "rendering/PdfExport.h"
#include "rendering/PrintOptions.h"
#include "testsupport/TestMain.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Rendering;

namespace {

// Positions and sizes are twips. The box is 3000 wide, so right-aligned text from a left edge of
// 1500 should end at 4500.
PageText textAt(float left, float top, const QString &text, qint32 page = 1)
{
    PageText t;
    t.FontName = QStringLiteral("DejaVu Sans");
    t.FontSize = 10;
    t.Left = left;
    t.Top = top;
    t.Width = 3000;
    t.Height = 300;
    t.Text = text;
    t.Page = page;
    return t;
}

// The box starts one inch (1440 twips) from the left and top. Direction and caption flag keep
// their defaults, and tests that need others set them afterwards.
PageBarcode barcodeAt(const QString &symbology, const QString &data, float width, float height)
{
    PageBarcode b;
    b.Left = 1440;
    b.Top = 1440;
    b.Width = width;
    b.Height = height;
    b.FontName = QStringLiteral("DejaVu Sans");
    b.FontSize = 8;
    b.Symbology = symbology;
    b.Data = data;
    b.Page = 1;
    return b;
}

// At zoom 1 a pixel is 15 twips, so the default width of 12000 gives an image 800 pixels wide.
PageState pageOf(qint32 width = 12000, qint32 height = 16000, qint32 count = 1)
{
    PageState s;
    s.PageWidth = width;
    s.PageHeight = height;
    s.PageCount = count;
    return s;
}

// Pixels that are not white inside a rectangle of the image.
int darkPixels(const QImage &img, const QRect &r)
{
    // The rectangle is cut to the image, so a test area that reaches over the edge is counted as
    // far as it exists. A single step away from white is enough to count, so faint edge pixels are
    // included.
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                ++n;
    return n;
}

// The bounds of every pixel that is not pure white, or a null rectangle for a blank page. right()
// and bottom() are the last inked pixels, not one past them.
QRect inkBounds(const QImage &img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

}

// Most tests build a PageLists, paint it with RenderPageImage and look at single pixels or at the
// bounds of the ink. The later ones export the same kind of lists to PDF, and the last group
// checks the printing rules without painting.
class tst_pagepainting : public QObject
{
    Q_OBJECT

private slots:
    void backgroundBox_data()
    {
        QTest::addColumn<qint32>("backColor");
        QTest::addColumn<bool>("painted");
        // Colours hold red in the lowest byte, so 0x0000FF is red, the reverse of the order in
        // qRgb.
        QTest::newRow("red") << qint32(0x0000FF) << true;
        // Black is the value 0 and stands for no back colour, so a black box cannot be asked for
        // this way.
        QTest::newRow("black") << qint32(0) << false;
        QTest::newRow("white") << qint32(0xFFFFFF) << false;
        // System colours have the top bit set, which makes them negative as a qint32. They paint
        // nothing.
        QTest::newRow("system colour") << qint32(0x80000005) << false;
    }
    // A back colour paints exactly the element's box: 1500..3000 by 1500..2250
    // twips are pixels 100..199 by 100..149 at 15 twips per pixel.
    void backgroundBox()
    {
        QFETCH(qint32, backColor);
        QFETCH(bool, painted);
        PageLists lists;
        // The text is empty, so any ink on the page comes from the back colour.
        PageText t = textAt(1500, 1500, QString());
        t.Width = 1500;
        t.Height = 750;
        t.BackColor = backColor;
        lists.PageTexts.append(t);
        const QImage img = RenderPageImage(lists, pageOf(), 1, 1.0);
        if (!painted) {
            QCOMPARE(darkPixels(img, img.rect()), 0);
            return;
        }
        QCOMPARE(inkBounds(img), QRect(QPoint(100, 100), QPoint(199, 149)));
        QCOMPARE(img.pixel(150, 120), qRgb(255, 0, 0));
        // Bounds alone would also fit a hollow frame; 5000 pixels prove that the box is filled.
        QCOMPARE(darkPixels(img, img.rect()), 100 * 50);
    }

    void textAlignment_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("zoom");
        QTest::newRow("right") << 1 << 1.0;
        QTest::newRow("right at 200 %") << 1 << 2.0;
        QTest::newRow("centre") << 2 << 1.0;
        QTest::newRow("3 is left") << 3 << 1.0;
        QTest::newRow("left at 50 %") << 0 << 0.5;
    }
    // Right text ends at Left + Width, centred text is centred on the box,
    // every other alignment starts at Left; at any zoom.
    void textAlignment()
    {
        QFETCH(int, alignment);
        QFETCH(double, zoom);
        PageLists lists;
        // The blanks on both sides must not shift the visible text. Had they been drawn, the ink
        // would start or end several pixels inside the box. H is used for its straight sides,
        // which lie close to the ends of the text.
        PageText t = textAt(1500, 1500, QStringLiteral("  HHHH  "));
        t.Alignment = qint16(alignment);
        lists.PageTexts.append(t);
        const QImage img = RenderPageImage(lists, pageOf(), 1, zoom);
        const QRect ink = inkBounds(img);
        QVERIFY(!ink.isEmpty());
        // Pixels per twip: at zoom 2 the left edge of 1500 twips lies at pixel 200 and the right
        // edge of 4500 at pixel 600.
        const double k = zoom / 15;
        if (alignment == 1)
            QVERIFY2(std::abs(ink.right() - 4500 * k) <= 3, qPrintable(QString::number(ink.right())));
        else if (alignment == 2)
            QVERIFY2(std::abs(ink.center().x() - 3000 * k) <= 3, qPrintable(QString::number(ink.center().x())));
        else
            QVERIFY2(std::abs(ink.left() - 1500 * k) <= 3, qPrintable(QString::number(ink.left())));
        // The top of the text line is at Top: capitals start a little below it.
        QVERIFY(ink.top() >= 1500 * k && ink.top() <= 1500 * k + 10 * zoom);
    }

    void penWidth_data()
    {
        QTest::addColumn<float>("lineWidth");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("pixels");
        // 3 * 0.25 is 0.75, which cuts to 0 and is then raised to 1, so a line stays visible at
        // any zoom.
        QTest::newRow("quarter zoom raised to 1") << 3.f << 0.25 << 1;
        QTest::newRow("double zoom") << 3.f << 2.0 << 6;
        QTest::newRow("width 0") << 0.f << 1.0 << 1;
        // 3 * 0.5 is 1.5; rounding would give 2, cutting gives 1.
        QTest::newRow("cut, not rounded") << 3.f << 0.5 << 1;
    }
    // The pen width is device pixels: a horizontal line is that many rows thick.
    void penWidth()
    {
        QFETCH(float, lineWidth);
        QFETCH(double, zoom);
        QFETCH(int, pixels);
        // The rule is checked on its own first and then on a painted line, so a failure shows
        // whether the calculation or the drawing is wrong.
        QCOMPARE(PagePainter::PenWidth(lineWidth, zoom), pixels);
        PageLists lists;
        PageShape s;
        s.X1 = 1500;
        s.Y1 = 3000;
        s.X2 = 9000;
        s.Y2 = 3000;
        s.LineWidth = lineWidth;
        s.Page = 1;
        lists.PageShapes.append(s);
        const QImage img = RenderPageImage(lists, pageOf(), 1, zoom);
        // The height of the ink counts the rows touched, so a line smeared over neighbouring rows
        // by antialiasing would be too thick here.
        QCOMPARE(inkBounds(img).height(), pixels);
    }

    // A rounded rectangle 800 twips high has corners of radius 100 twips; Kind
    // 4 draws nothing; a page without elements stays white.
    void shapes()
    {
        PageLists lists;
        PageShape s;
        s.X1 = 1500;
        s.Y1 = 1500;
        s.X2 = 4500;
        s.Y2 = 2300;
        s.Kind = PageShape::RoundedRectangle;
        s.Page = 1;
        lists.PageShapes.append(s);
        // The copy has the same box as the first shape and differs in kind and page, so a blank
        // page 2 is due to the kind alone.
        PageShape other = s;
        other.Kind = 4;
        other.Page = 2;
        lists.PageShapes.append(other);
        // At 150 %, 10 twips per pixel: the box is 150..450 by 150..230 and
        // the radius 10 pixels.
        const QImage img = RenderPageImage(lists, pageOf(), 1, 1.5);
        // The outline is drawn on the far edges too, so the ink reaches pixels 450 and 230 and is
        // 301 pixels wide.
        QCOMPARE(inkBounds(img), QRect(QPoint(150, 150), QPoint(450, 230)));
        QCOMPARE(darkPixels(img, QRect(150, 150, 3, 3)), 0);   // the corner itself is cut off
        QVERIFY(darkPixels(img, QRect(161, 150, 279, 1)) > 270);  // the straight top edge
        QCOMPARE(darkPixels(img, QRect(150, 150, 3, 1)), 0);
        // The arc has its centre at (160, 160) and a radius of 10, so its middle passes near pixel
        // 153 in both directions, inside this square.
        QVERIFY(darkPixels(img, QRect(152, 152, 6, 6)) > 0);     // the arc passes the corner's inside
        QCOMPARE(darkPixels(img, QRect(152, 162, 70, 60)), 0);    // not filled
        // Page 2 holds just the shape of unknown kind, and page 7 holds no element at all; both
        // must come out white without an error.
        const QImage none = RenderPageImage(lists, pageOf(), 2, 1.5);
        QCOMPARE(darkPixels(none, none.rect()), 0);
        const QImage empty = RenderPageImage(lists, pageOf(), 7, 1.0);
        QCOMPARE(darkPixels(empty, empty.rect()), 0);
    }

    // Later elements cover earlier ones; a picture without a holder is skipped.
    void picturesAndOrder()
    {
        PageLists lists;
        PageText t = textAt(1500, 1500, QString());
        t.Width = 1500;
        t.Height = 1500;
        t.BackColor = 0x0000FF;
        lists.PageTexts.append(t);
        // Its box covers pixels 0 to 599, so if it were painted in any way the ink bounds at the
        // end would show it.
        PagePicture empty;
        empty.Left = 0;
        empty.Top = 0;
        empty.Width = 9000;
        empty.Height = 9000;
        empty.Page = 1;
        lists.PagePictures.append(empty);
        // Four pixels square, stretched to 1500 twips, which is pixels 150 to 249. It overlaps the
        // red box from 150 to 199.
        QImage green(4, 4, QImage::Format_RGB32);
        green.fill(qRgb(0, 255, 0));
        PagePicture pic;
        pic.Holder = std::make_shared<const QImage>(green);
        pic.Left = 2250;
        pic.Top = 2250;
        pic.Width = 1500;
        pic.Height = 1500;
        pic.Page = 1;
        lists.PagePictures.append(pic);
        const QImage img = RenderPageImage(lists, pageOf(), 1, 1.0);
        // Pixel 120 lies in the red box alone, and 180 in the overlap, where the picture must win
        // because it is painted after the texts.
        QCOMPARE(img.pixel(120, 120), qRgb(255, 0, 0));
        QCOMPARE(img.pixel(180, 180), qRgb(0, 255, 0));  // the picture covers the box
        QCOMPARE(inkBounds(img), QRect(QPoint(100, 100), QPoint(249, 249)));
    }

    // The fixed layout: Alignment 1 ends the text at Left, 2 draws from Left;
    // a size below 3 becomes 8 in the record; lines are black whatever Color.
    void fixedLayoutElements()
    {
        PageLists lists;
        PageText right = textAt(6000, 1500, QStringLiteral("HHHH"));
        right.Alignment = 1;
        // The size is below the smallest one accepted, so painting has to replace it.
        right.FontSize = 0;
        lists.PageTexts.append(right);
        PageText centre = textAt(6000, 3000, QStringLiteral("HHHH"));
        centre.Alignment = 2;
        lists.PageTexts.append(centre);
        PageShape line;
        line.X1 = 1500;
        line.Y1 = 4500;
        line.X2 = 9000;
        line.Y2 = 4500;
        line.Color = 0x0000FF;
        line.Page = 1;
        lists.PageShapes.append(line);
        // The page of 12000 by 16000 twips at 15 twips per pixel. PagePainter is called directly
        // here, so the test provides the image itself, and it must be filled with white because a
        // new QImage has undefined pixels.
        QImage img(800, 1067, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The painter lives in its own block so that it has ended before the image is read.
            QPainter painter(&img);
            PagePainter(painter, 1.0).PaintFixedPage(lists, 1, 1);
        }
        // Painting writes the corrected size back into the list it was given, so the lists cannot
        // be passed as constant data.
        QCOMPARE(lists.PageTexts[1].FontSize, 8.f);
        // Rows 90 to 109 hold just the first text, whose top is at 1500 / 15 = 100. The strip
        // starts at x 0, so its columns are those of the page, and 6000 twips are column 400.
        const QRect first = inkBounds(img.copy(0, 90, 800, 20));
        QVERIFY2(std::abs(first.right() - 400) <= 3, qPrintable(QString::number(first.right())));
        const QRect second = inkBounds(img.copy(0, 190, 800, 20));
        QVERIFY2(std::abs(second.left() - 400) <= 3, qPrintable(QString::number(second.left())));
        // The line at 4500 twips is row 300. Its colour is set to red, yet the pixel has to be
        // black.
        QCOMPARE(img.pixel(300, 300), qRgb(0, 0, 0));
    }

    void barcodeGeometry_data()
    {
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<float>("height");
        QTest::addColumn<float>("fontSize");
        QTest::addColumn<double>("length");
        // EAN-13 with this flag has no text band taken off, but the bars still stop at 90 % of the
        // box: 1440 * 0.9 = 1296. Code 128 in the next row uses the full height.
        QTest::newRow("EAN-13 R1: 90 %") << "EAN13" << "R1" << 1440.f << 8.f << 1296.0;
        QTest::newRow("Code 128 R1 fills") << "Code128" << "R1" << 1440.f << 8.f << 1440.0;
        // The text band takes 32 twips per point of font size, so size 8 leaves 1440 - 256 = 1184.
        QTest::newRow("Code 128 text band") << "Code128" << "" << 1440.f << 8.f << 1184.0;
        // At size 10 the band takes 320 of the 400 twips, and the bars keep the remaining 80.
        QTest::newRow("low box") << "Code128" << "" << 400.f << 10.f << 80.0;
        // Less the band there would be 3744 twips, more than 90 % of the box, so the smaller value
        // of 3600 applies.
        QTest::newRow("tall box") << "Code128" << "" << 4000.f << 8.f << 3600.0;
    }
    void barcodeGeometry()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, caption);
        QFETCH(float, height);
        QFETCH(float, fontSize);
        QFETCH(double, length);
        PageBarcode b = barcodeAt(symbology, QStringLiteral("590123412345"), 2880, height);
        b.CaptionFlag = caption;
        b.FontSize = fontSize;
        const BarcodeGeometry g = BarcodeGeometry::of(b, false);
        QCOMPARE(g.L, length);
        // The guard extension is a tenth of the bar length, rounded to whole twips: 1296 gives 130
        // and 1184 gives 118.
        QCOMPARE(g.g, std::nearbyint(0.1 * length));
    }

    // EAN-13 in a box 2880 twips wide: 105 modules of 27 twips; 45 twips at
    // the far side stay white; guard bars are longer by a tenth; the digits
    // stand under the bars.
    void ean13Element()
    {
        PageBarcode b = barcodeAt(QStringLiteral("EAN13"), QStringLiteral("590123412345"), 2880, 1440);
        const BarcodeGeometry g = BarcodeGeometry::of(b, false);
        // The 95 modules of an EAN-13 plus five light ones on each side. The module width is cut
        // to whole twips: 2880 / 105 is 27.4, so 27 is used, and 105 * 27 = 2835 leaves the 45
        // twips checked below.
        QCOMPARE(g.pattern.size(), 105);
        QCOMPARE(g.m, 27.0);
        QCOMPARE(g.digits, QStringLiteral("5901234123457"));
        // At 1440 dpi one pixel is one twip.
        PageLists lists;
        lists.PageBarcodes.append(b);
        // The last argument is the number of twips per pixel. With 1.0 the image is as many pixels
        // wide as the page has twips, and coordinates can be used without conversion.
        const QImage img = RenderPageImage(lists, pageOf(6000, 4000), 1, 1.0, 1.0);
        QCOMPARE(darkPixels(img, QRect(1440 + 2835, 1440, 45, 1440)), 0);
        // Module 6, the first dark one after the quiet zone, is guard bar 1;
        // module 10 is the first bar of the first digit. Both start at the top;
        // the guard reaches g further down.
        auto barEnd = [&](int module) {
            const int x = 1440 + (module - 1) * 27 + 14;
            int y = 1440;
            while (y < 2880 && img.pixel(x, y + 1) == qRgb(0, 0, 0))
                ++y;
            return y;
        };
        // The five light modules end at index 4, so the left guard 101 stands at indices 5 to 7,
        // followed by the light start of the first coded digit.
        QCOMPARE(g.pattern.mid(5, 5), QStringLiteral("10100"));
        // With L 1184 and g 118 the guard reaches about 1302 twips down; one pixel is allowed for
        // the inclusive end.
        QVERIFY(std::abs(barEnd(6) - 1440 - int(g.L + g.g)) <= 1);
        // The search starts behind the guard. The first coded digit is 9, whose pattern 0001011
        // begins with three light modules, so the bar is found at index 11. Adding 1 turns the
        // index into the module number barEnd expects.
        const int firstDataBar = int(g.pattern.indexOf(QLatin1Char('1'), 10)) + 1;
        QCOMPARE(barEnd(6) - barEnd(firstDataBar), int(g.g));
        QCOMPARE(g.L, std::nearbyint(1440 - 256.0));
        // The digits: ink below the plain bars.
        QVERIFY(darkPixels(img, QRect(1440 + 700, 1440 + int(g.L) + 20, 1500, 200)) > 0);
        // The first digit stands left of the box.
        QVERIFY(darkPixels(img, QRect(1440 - 160, 1440 + int(g.L) + 10, 150, 200)) > 0);
    }

    // Horizontal bars: the first module at the bottom, digits to the right.
    void horizontalBarcode()
    {
        PageBarcode b = barcodeAt(QStringLiteral("Code128"), QStringLiteral("AB12"), 1440, 2880);
        // With Direction 0 the modules are stacked along the height of the box, so the bars'
        // length L now runs along x.
        b.Direction = 0;
        const BarcodeGeometry g = BarcodeGeometry::of(b, false);
        QVERIFY(!g.vertical);
        PageLists lists;
        lists.PageBarcodes.append(b);
        const QImage img = RenderPageImage(lists, pageOf(6000, 6000), 1, 1.0, 1.0);
        const int mod = int(g.m);
        // Module 6 (the first dark one after the quiet zone), counted from the bottom.
        QCOMPARE(img.pixel(1440 + 50, 1440 + 2880 - 5 * mod - mod / 2), qRgb(0, 0, 0));
        // Two and a half modules from the bottom lies inside the five light modules of the quiet
        // zone. Together with the dark module above, this shows that the code starts at the bottom
        // and not at the top.
        QCOMPARE(img.pixel(1440 + 50, 1440 + 2880 - 2 * mod - mod / 2), qRgb(255, 255, 255));
        // The digits are looked for from 40 twips past the end of the bars, so that the bars
        // themselves cannot satisfy the check.
        QVERIFY(darkPixels(img, QRect(1440 + int(g.L) + 40, 1440, 400, 2880)) > 0);
    }

    void barcodesDecode_data()
    {
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("direction");
        QTest::newRow("EAN-13") << "EAN13" << "590123412345" << "EAN-13:5901234123457" << 50;
        QTest::newRow("EAN-8") << "EAN8" << "9638507" << "EAN-8:96385074" << 50;
        QTest::newRow("UPC-A") << "UPCA" << "03600029145" << "UPC-A:036000291452" << 50;
        QTest::newRow("Code 128") << "Code128" << "INV-1045" << "CODE-128:INV-1045" << 50;
        QTest::newRow("Code 39") << "Code39" << "ITEM42" << "CODE-39:ITEM42" << 50;
        QTest::newRow("Code 128 horizontal") << "Code128" << "INV-1045" << "CODE-128:INV-1045" << 0;
    }
    // A label printed at 300 dpi: zbarimg reads every barcode back.
    void barcodesDecode()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, data);
        QFETCH(QString, expected);
        QFETCH(int, direction);
        // The box has its long side along the direction of the modules, three inches by one, so
        // its sides are swapped for horizontal bars.
        PageBarcode b = barcodeAt(symbology, data, direction == 50 ? 4320 : 1440, direction == 50 ? 1440 : 4320);
        b.Direction = direction;
        PageLists lists;
        lists.PageBarcodes.append(b);
        // 1440 twips per inch divided by 300 dpi is 4.8 twips per pixel.
        const QImage img = RenderPageImage(lists, pageOf(8000, 8000), 1, 1.0, 4.8);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("label.png"));
        // With this variable set to a folder, each label is also kept there under the name of its
        // data row, because the temporary folder is removed at the end of the test.
        if (qEnvironmentVariableIsSet("TRO_KEEP_LABEL"))
            img.save(qEnvironmentVariable("TRO_KEEP_LABEL") + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
        QVERIFY(img.save(path));
        const PdfTest::ToolResult r = PdfTest::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), path});
        PDF_TOOL_OR_SKIP(r, "zbarimg");
        QString out = QString::fromUtf8(r.out).trimmed();
        // zbarimg may report a UPC-A code as EAN-13 with a zero in front. Dropping the eight
        // characters "EAN-13:0" turns EAN-13:0036000291452 into the expected 036000291452.
        if (expected.startsWith(QLatin1String("UPC-A")) && out.startsWith(QLatin1String("EAN-13:0")))
            out = QStringLiteral("UPC-A:") + out.mid(8);
        QCOMPARE(out, expected);
    }

    // ---- PDF export ------------------------------------------------------------

    void pdfFontFamily_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("family");
        QTest::newRow("Times New Roman") << "Times New Roman" << 2;
        QTest::newRow("Courier New") << "Courier New" << 1;
        QTest::newRow("Arial") << "Arial" << 0;
        // A font without a family of its own falls into the same family as Arial.
        QTest::newRow("Tahoma") << "Tahoma" << 0;
        // The name is given in lower case on purpose: it must be recognised in that spelling.
        QTest::newRow("Symbol") << "symbol" << 3;
    }
    void pdfFontFamily()
    {
        QFETCH(QString, name);
        QFETCH(int, family);
        QCOMPARE(PdfExport::FontFamily(name), family);
        // Each of the three style flags adds its own bit, so all of them together give 7.
        QCOMPARE(PdfExport::FontStyle(true, true, true), 7);
    }

    // A landscape layout of three pages becomes three A4 portrait pages; the
    // texts come back from pdftotext; qpdf finds nothing wrong; the work file
    // equals the chosen file.
    void pdfExport()
    {
        QTemporaryDir dir;
        PageLists lists;
        lists.PageTexts.append(textAt(1440, 2880, QStringLiteral("Invoice 1045")));
        lists.PageTexts.append(textAt(1440, 2880, QStringLiteral("Second page"), 2));
        PageText times = textAt(1440, 4000, QStringLiteral("Total due"), 3);
        times.FontName = QStringLiteral("Times New Roman");
        times.FontSize = 10.5f;
        lists.PageTexts.append(times);
        PageShape thin;
        thin.X1 = 1440;
        thin.Y1 = 3500;
        thin.X2 = 9000;
        thin.Y2 = 3500;
        thin.Page = 1;
        lists.PageShapes.append(thin);
        // The copy keeps the thin line's page and left end. Width 3 and the new lower edge make it
        // a rounded rectangle, so the content must hold two different pen widths.
        PageShape thick = thin;
        thick.LineWidth = 3;
        thick.Kind = PageShape::RoundedRectangle;
        thick.Y2 = 4700;
        lists.PageShapes.append(thick);
        lists.PageBarcodes.append(barcodeAt(QStringLiteral("EAN13"), QStringLiteral("590123412345"), 2880, 1440));
        PdfExport pdf;
        // The work file Defaut.pdf is written to this folder as well, which is why the test can
        // compare it with the chosen file.
        pdf.workFolder = dir.path();
        QString error;
        bool written = false;
        // The name has no extension; Export is expected to add .pdf.
        const QString target = dir.filePath(QStringLiteral("Invoice1045"));
        QVERIFY2(pdf.Export(lists, 3, [&] { return target; }, &error, &written), qPrintable(error));
        QVERIFY(written);
        const QString file = target + QStringLiteral(".pdf");
        QVERIFY(QFile::exists(file));
        QFile a(file), b(dir.filePath(QStringLiteral("Defaut.pdf")));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray bytes = a.readAll();
        QCOMPARE(bytes, b.readAll());
        PDF_QPDF_CHECK(file);
        const PdfTest::ToolResult info = PdfTest::run(QStringLiteral("pdfinfo"), {file});
        PDF_TOOL_OR_SKIP(info, "pdfinfo");
        QVERIFY2(QString::fromLatin1(info.out).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))),
                 info.out.constData());
        // The height of 842 points also fixes the text position checked below: 2880 twips are 144
        // points, the baseline is 10 points further down, and 842 - 154 = 688.
        QVERIFY2(info.out.contains("595 x 842 pts (A4)"), info.out.constData());
        const QString text = PdfTest::pdfToText(file);
        QVERIFY(text.contains(QLatin1String("Invoice 1045")));
        QVERIFY(text.contains(QLatin1String("Second page")));
        QVERIFY(text.contains(QLatin1String("Total due")));
        // The barcode's digits, one by one under its two halves.
        const QString packed = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(packed.contains(QLatin1String("901234")) && packed.contains(QLatin1String("123457")), qPrintable(text));
        // Uncompressed content: x 72 (plus the writer's left margin of one
        // point), baseline 144 + 10 points below the top.
        QVERIFY2(bytes.contains("73.00 688.00 Td"), bytes.left(3000).constData());
        QVERIFY(bytes.contains("/Times-Roman"));
        // The default line width comes out as half a point and width 3 as one and a half, so a
        // unit of LineWidth is half a point in the PDF.
        QVERIFY(bytes.contains("0.50 w"));
        QVERIFY(bytes.contains("1.50 w"));
    }

    // Cancelling the save dialog writes no file at all, not the work file either.
    void pdfCancelled()
    {
        QTemporaryDir dir;
        PageLists lists;
        lists.PageTexts.append(textAt(1440, 2880, QStringLiteral("Invoice 1045")));
        PdfExport pdf;
        pdf.workFolder = dir.path();
        QString error;
        // Starts as true so that the check below proves that Export itself cleared it.
        bool written = true;
        // Cancelling is not an error: Export returns true, and written alone tells that there is
        // no file.
        QVERIFY(pdf.Export(lists, 1, [] { return QString(); }, &error, &written));
        QVERIFY(!written);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // A picture file that cannot be read ends the export without a file.
    void pdfUnreadablePicture()
    {
        QTemporaryDir dir;
        PageLists lists;
        PagePicture p;
        p.FilePath = dir.filePath(QStringLiteral("missing.bmp"));
        p.Width = 1440;
        p.Height = 1440;
        p.Page = 1;
        lists.PagePictures.append(p);
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(qRgb(20, 120, 200));
        const QString good = dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(img.save(good));
        // The same box and page with a readable file, so the two exports differ in nothing but the
        // path.
        PagePicture q = p;
        q.FilePath = good;
        PageLists fine;
        fine.PagePictures.append(q);
        PdfExport pdf;
        pdf.workFolder = dir.path();
        QString error;
        bool written = true;
        bool asked = false;
        // The pictures are checked before the save dialog, so a user is not asked for a name when
        // the export cannot succeed. The callback records whether it was called.
        QVERIFY(!pdf.Export(lists, 1, [&] { asked = true; return dir.filePath(QStringLiteral("x.pdf")); }, &error,
                            &written));
        QVERIFY(!asked && !written && !error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Defaut.pdf"))));
        // The same PdfExport object is used again, so nothing left over from the failed export may
        // disturb the next one.
        QVERIFY2(pdf.Export(fine, 1, [&] { return dir.filePath(QStringLiteral("x.pdf")); }, &error, &written),
                 qPrintable(error));
        PDF_QPDF_CHECK(dir.filePath(QStringLiteral("x.pdf")));
        const PdfTest::ToolResult images = PdfTest::run(QStringLiteral("pdfimages"),
                                                        {QStringLiteral("-list"), dir.filePath(QStringLiteral("x.pdf"))});
        PDF_TOOL_OR_SKIP(images, "pdfimages");
        // The picture keeps its own 40 by 30 pixels and is stored as JPEG although the source is a
        // PNG; the box of 1440 twips affects how it is shown, not the data.
        QVERIFY2(QString::fromLatin1(images.out).contains(QRegularExpression(QStringLiteral("image\\s+40\\s+30\\s+rgb.*jpeg"))),
                 images.out.constData());
    }

    // ---- printing rules -------------------------------------------------------

    void margins_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("twips");
        // 700 twips are 12.35 mm and are shown as 12. Reading that 12 back gives 680, not the 700
        // it came from.
        QTest::newRow("unchanged 12") << "12" << 680;
        QTest::newRow("15") << "15" << 850;
        // The smallest margin is 2 mm, or 113 twips, and smaller entries are raised to it.
        QTest::newRow("0 raised") << "0" << 113;
        QTest::newRow("1 raised") << "1" << 113;
        QTest::newRow("12.5 to even") << "12.5" << 680;
        // A half goes to the even neighbour, so 13.5 becomes 14 while 12.5 becomes 12. 14 mm are
        // 793.7 twips, and the fraction is cut, not rounded.
        QTest::newRow("13.5 to even") << "13.5" << 793;
        // Text that is not a number leaves the current margin, passed as the second argument, as
        // it was.
        QTest::newRow("letters keep") << "abc" << 700;
        QTest::newRow("empty keeps") << "" << 700;
    }
    void margins()
    {
        QFETCH(QString, text);
        QFETCH(int, twips);
        QCOMPARE(PrintRules::MarginMillimetres(700), 12);
        QCOMPARE(PrintRules::MarginTwips(text, 700), twips);
    }

    void pageRange_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // Without a chosen range the two limits are ignored, so their zeros do no harm.
        QTest::newRow("all") << 5 << false << 0 << 0 << 1 << 5;
        // Limits in the wrong order are swapped, and a limit beyond the last page is cut to it, as
        // in the row after this one.
        QTest::newRow("3..2") << 5 << true << 3 << 2 << 2 << 3;
        QTest::newRow("2..9 of 5") << 5 << true << 2 << 9 << 2 << 5;
        // Even without pages the result is 1 to 1 and not an empty range, so callers cannot take
        // it as a sign that there is nothing to print.
        QTest::newRow("no pages") << 0 << false << 0 << 0 << 1 << 1;
    }
    void pageRange()
    {
        QFETCH(int, count);
        QFETCH(bool, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, first);
        QFETCH(int, last);
        const PrintRules::PageRange r = PrintRules::PagesToPrint(count, range, from, to);
        QCOMPARE(r.first, first);
        QCOMPARE(r.last, last);
    }

    // The orientation switch remembers the last choice and always sets
    // one-sided printing.
    void printerControl()
    {
        QList<QPair<int, int>> calls;
        // The handler is shared by all PrinterControl objects, so the old one is kept and put back
        // before the comparisons. A failing QCOMPARE leaves the function at once, and the lambda
        // refers to the local list.
        auto saved = PrinterControl::SetPrinterOrientation();
        PrinterControl::SetPrinterOrientation() = [&](int duplex, int o) { calls.append({duplex, o}); };
        PrinterControl fresh;
        fresh.ReSetOrientation();
        PrinterControl afterPortrait;
        afterPortrait.ChngOrientationPortrait();
        afterPortrait.ReSetOrientation();
        PrinterControl afterLandscape;
        afterLandscape.ChngOrientationLandscape();
        afterLandscape.ReSetOrientation();
        PrinterControl::SetPrinterOrientation() = saved;
        // In order: the fresh reset, the portrait choice, its reset, the landscape choice, its
        // reset. A reset after portrait thus sets 2 and one after landscape sets 1; the first
        // number is the duplex mode.
        const QList<QPair<int, int>> expected = {{1, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 1}};
        QCOMPARE(calls, expected);
        QCOMPARE(afterLandscape.orientation(), qint16(1));
    }
};

TRO_TEST_MAIN(tst_pagepainting)
#include "tst_pagepainting.moc"
