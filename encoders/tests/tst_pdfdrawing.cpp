// The PDF writer's drawing, colours and JPEG pictures.
#include "PdfTestTools.h"

#include "encoders/pdf/PdfJpeg.h"
#include "testsupport/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

using PdfTest::Writer;

// Checks what the writer puts into a page for colours, lines, shapes and JPEG pictures, and how
// PdfJpeg reads or refuses picture data. Drawing tests build a one-page document and compare the
// operators in its content stream, with coordinates counted from the bottom of the page. Picture
// tests make their JPEG files with QImage in the temporary folder, damage the bytes where a
// refusal is wanted, and pass the path to the writer. Data functions supply the rows for the test
// of the same name. Tools such as pdfimages give a second opinion when they are found.
class TestPdfDrawing : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests, and rows of one test may write the same picture name again; the later
    // file replaces the earlier one.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A JPEG file of the given size: colour or grey.
    QString jpeg(const QString &name, int w, int h, bool grey = false)
    {
        QImage image(w, h, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        image.fill(grey ? QColor(128, 128, 128) : QColor(200, 40, 40));
        // A stripe in each seventh row keeps the picture from being one flat colour, so there is
        // real image data to compress.
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; ++x)
                image.setPixelColor(x, y, QColor(20, 90, 200));
        const QString file = path(name);
        // An empty path tells the caller that saving failed, for instance without a JPEG plugin;
        // callers check it before they use the picture.
        if (!image.save(file, "JPG", 80))
            return QString();
        return file;
    }
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns nothing because QVERIFY may only be used in a void function. A failure is recorded
    // but ends just this helper, not the calling test. The file is closed on return, so the writer
    // then sees the complete bytes.
    static void writeAll(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void colours_data()
    {
        QTest::addColumn<QVariant>("colour");
        QTest::addColumn<QByteArray>("lineOperator");
        QTest::addColumn<int>("messages");
        // As a number the colour has blue in the high byte, so 0xFF0000 is blue; as HTML text the
        // red part comes first.
        QTest::newRow("number: red in the low byte") << QVariant(0xFF0000) << QByteArray("0.000 0.000 1.000 RG") << 0;
        QTest::newRow("number white") << QVariant(0xFFFFFF) << QByteArray("1.000 1.000 1.000 RG") << 0;
        // Parts are divided by 255 and written with three decimals: 192 / 255 = 0.753 and 203 /
        // 255 = 0.796.
        QTest::newRow("array") << QVariant(QVariantList{255, 192, 203}) << QByteArray("1.000 0.753 0.796 RG") << 0;
        QTest::newRow("html") << QVariant(QStringLiteral("#00FF00")) << QByteArray("0.000 1.000 0.000 RG") << 0;
        QTest::newRow("html short") << QVariant(QStringLiteral("#FFC0CB")) << QByteArray("1.000 0.753 0.796 RG") << 0;
        // Text that can't be read as a colour gives black and one message.
        QTest::newRow("text without #") << QVariant(QStringLiteral("red")) << QByteArray("0.000 0.000 0.000 RG") << 1;
        QTest::newRow("not hexadecimal") << QVariant(QStringLiteral("#GG0000")) << QByteArray("0.000 0.000 0.000 RG") << 1;
        // Numbers out of range are limited without a message: 300 counts as 255, -5 as 0, and 128
        // / 255 gives 0.502.
        QTest::newRow("array out of range") << QVariant(QVariantList{300, -5, 128}) << QByteArray("1.000 0.000 0.502 RG") << 0;
    }

    void colours()
    {
        QFETCH(QVariant, colour);
        QFETCH(QByteArray, lineOperator);
        QFETCH(int, messages);
        Writer w;
        w.pdf.PDFSetLineColor(colour);
        QCOMPARE(w.pdf.PDFGetLineColor().toLatin1(), lineOperator);
        // Counted before the draw colour is set below, because that call gets the same bad value
        // again.
        QCOMPARE(w.messages.size(), messages);
        if (messages) {
            QCOMPARE(w.messages[0].text, QStringLiteral("Code couleur HTMl invalide %1.\r\nLa couleur utilisée sera le noir.").arg(colour.toString()));
            QCOMPARE(w.messages[0].title, QStringLiteral("Couleur HTMl - PDFPrinter"));
        }
        w.pdf.PDFSetDrawColor(colour);
        // Line and fill colours differ only in the operator: the capital RG is cut off and
        // replaced by rg.
        QCOMPARE(w.pdf.PDFGetDrawColor().toLatin1(), lineOperator.chopped(2) + "rg");
    }

    void lineStyles_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("style");
        QTest::addColumn<QByteArray>("dash");
        QTest::newRow("solid") << 0 << 0 << QByteArray("[] 0 d");
        QTest::newRow("dash in points") << 0 << 1 << QByteArray("[16 8 ] 0 d");
        // Dash lengths are scaled with the unit and cut to whole numbers: 16 * 2.835 = 45.35 gives
        // 45, and 8 * 2.835 = 22.68 gives 22, not 23.
        QTest::newRow("dash in millimetres") << 1 << 1 << QByteArray("[45 22 ] 0 d");
        QTest::newRow("dash dot") << 0 << 2 << QByteArray("[8 7 2 7 ] 0 d");
        QTest::newRow("dash dot dot") << 0 << 3 << QByteArray("[8 4 2 4 2 4 ] 0 d");
        // An unknown style draws a solid line and reports it once.
        QTest::newRow("invalid") << 0 << 9 << QByteArray("[] 0 d");
    }

    void lineStyles()
    {
        QFETCH(int, unit);
        QFETCH(int, style);
        QFETCH(QByteArray, dash);
        Writer w;
        w.pdf.PDFSetUnit(unit);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetLineStyle(style);
        w.pdf.PDFDrawLine(1, 1, 5, 5);
        QVERIFY(w.pdf.PDFEndDoc());
        // The dash pattern has to be the first thing after the marker, ahead of the path it
        // applies to.
        QVERIFY(PdfTest::pageContent(w.pdf.fileText(), 1).startsWith("%DEBUT_LN/%\r\n" + dash + "\r\n"));
        QCOMPARE(w.messages.size(), style == 9 ? 1 : 0);
        if (style == 9)
            QCOMPARE(w.messages[0].text, QStringLiteral("Code style de ligne incorrect : 9.\r\nLe style de ligne utilisé sera pSolid."));
    }

    void rectangle()
    {
        Writer w;
        // Portrait makes the page height a whole 842, which keeps the expected coordinates simple.
        w.pdf.PDFOrientation(1);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetDrawMode(2);
        w.pdf.PDFDrawRectangle(10, 10, 100, 50);
        QVERIFY(w.pdf.PDFEndDoc());
        // The top edge is 842 - 10 = 832, and the height is negative because the rectangle is
        // drawn downwards from there. Comparing the whole content also fixes the order of colours,
        // path and width.
        QCOMPARE(PdfTest::pageContent(w.pdf.fileText(), 1),
                 QByteArray("%DEBUT_RECT/%\r\n0 g\r\n0 G\r\n\r\n10.00 832.00 100.00 -50.00 re B\r\n0.57 w S\r\n%FIN_RECT/%\r\n"));
        // The position moves to the lower edge, 10 + 50 = 60 in input coordinates.
        QCOMPARE(w.pdf.currentY(), 60.0);
    }

    void drawModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("rectPaint");
        QTest::addColumn<QByteArray>("curvePaint");
        // Curves set the width before they are painted, rectangles paint first, so each kind needs
        // its own search text. The search is case-sensitive: the "w S" that follows a rectangle
        // isn't counted as the "w s" of a curve.
        QTest::newRow("outline") << 0 << QByteArray(" re s\r\n") << QByteArray(" w s\r\n");
        QTest::newRow("fill") << 1 << QByteArray(" re f\r\n") << QByteArray(" w h f\r\n");
        QTest::newRow("both") << 2 << QByteArray(" re B\r\n") << QByteArray(" w B\r\n");
        // An unknown mode draws like mode 2 and adds a message.
        QTest::newRow("invalid: both") << 7 << QByteArray(" re B\r\n") << QByteArray(" w B\r\n");
    }

    void drawModes()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, rectPaint);
        QFETCH(QByteArray, curvePaint);
        Writer w;
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetDrawMode(mode);
        w.pdf.PDFDrawRectangle(10, 10, 100, 50);
        w.pdf.PDFDrawCurve4(10, 10, 20, 30, 40, 50, 60, 10);
        // The last value is 0, and the ellipse still has to be painted to reach the count of three
        // below.
        w.pdf.PDFDrawEllipse(100, 100, 50, 0);
        w.pdf.PDFDrawPolygon({10, 10, 50, 10, 30, 40});
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray content = PdfTest::pageContent(w.pdf.fileText(), 1);
        QCOMPARE(content.count(rectPaint), 1);
        // Curve, ellipse and polygon share one paint ending, hence three hits against one for the
        // rectangle.
        QCOMPARE(content.count(curvePaint), 3);
        // One message for the wrong mode, though four shapes are drawn with it.
        QCOMPARE(w.messages.size(), mode == 7 ? 1 : 0);
        if (mode == 7)
            QCOMPARE(w.messages[0].title, QStringLiteral("Objet Rectangle - PDFPrinter"));
    }

    void curveWidthAndOperator()
    {
        Writer w;
        w.pdf.PDFOrientation(1);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetDrawMode(2);
        w.pdf.PDFSetLineWidth(0.57);
        w.pdf.PDFDrawCurve4(0, 0, 10, 0, 20, 10, 30, 30);
        QVERIFY(w.pdf.PDFEndDoc());
        // Start point, two control points and end point, each with y turned over: 842 - 0, 842 -
        // 10 and 842 - 30. The width has to come before the operator that paints.
        QCOMPARE(PdfTest::pageContent(w.pdf.fileText(), 1),
                 QByteArray("0 g\r\n0 G\r\n\r\n0.00 842.00 m\r\n10.00 842.00 20.00 832.00 30.00 812.00 c\r\n0.57 w B\r\n"));
    }

    // A filled shape leaves the colour of later text alone.
    void shapeKeepsTextColour()
    {
        Writer w;
        w.pdf.PDFBeginDoc();
        // Text and shapes get different colours, blue and yellow, so a mix-up would show in the
        // text block.
        w.pdf.PDFSetTextColor(QStringLiteral("#0000FF"));
        w.pdf.PDFSetDrawColor(QStringLiteral("#FFFF00"));
        w.pdf.PDFSetDrawMode(1);
        w.pdf.PDFDrawRectangle(10, 10, 100, 50);
        w.pdf.PDFDrawEllipse(10, 100, 40, 40);
        w.pdf.PDFTextOut(QStringLiteral("after"), 20, 200);
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray content = PdfTest::pageContent(w.pdf.fileText(), 1);
        // The text block sets its own blue after both filled shapes, inside a saved graphics state
        // opened by q.
        QVERIFY(content.contains("q 0.000 0.000 1.000 rg \r\n%DEBUT_TEXT/%\r\nBT\r\n"));
        QVERIFY(!content.contains("1.000 1.000 1.000 rg"));
    }

    void horizontalLineSetsFillColour()
    {
        Writer w;
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetLineColor(QStringLiteral("#FF0000"));
        w.pdf.PDFDrawLineHor(10, 10, 100);
        // A horizontal line also changes the draw colour to the line colour. Shapes filled after
        // it are affected unless PDFSetDrawColor is called again.
        QCOMPARE(w.pdf.PDFGetDrawColor(), QStringLiteral("1.000 0.000 0.000 rg"));
        // The horizontal line moves x to its end, 10 + 100; the vertical one below moves y, 10 +
        // 30.
        QCOMPARE(w.pdf.currentX(), 110.0);
        w.pdf.PDFDrawLineVer(10, 10, 30);
        QCOMPARE(w.pdf.currentY(), 40.0);
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray content = PdfTest::pageContent(w.pdf.fileText(), 1);
        QVERIFY(content.startsWith("%DEBUT_LNH/%\r\n\r\n"));
        QVERIFY(content.contains("%FIN_LNH/%\r\n%DEBUT_LNV/%\r\n"));
        // The vertical line is stroked: it sets the stroke colour and the width 0.57, which this
        // test never sets and so is the default.
        QVERIFY(content.contains("1.000 0.000 0.000 RG\r\n0.57 w S\r\n%FIN_LNV/%"));
    }

    // Every shape and picture together: a valid file that an independent
    // reader draws without complaint.
    void allShapesPassTheTools()
    {
        const QString picture = jpeg("all.jpg", 64, 48);
        QVERIFY(!picture.isEmpty());
        Writer w;
        const QString file = path("shapes.pdf");
        w.pdf.PDFFileName(file);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(0, 10, 0);
        // The counter serves as draw mode and line style together, and shifts rectangle and
        // ellipse down by 60: y is 20, 80 and 140. The other shapes are drawn over themselves.
        for (int mode = 0; mode < 3; ++mode) {
            w.pdf.PDFSetDrawMode(mode);
            w.pdf.PDFSetLineStyle(mode);
            w.pdf.PDFDrawRectangle(20, 20 + mode * 60, 100, 50);
            w.pdf.PDFDrawEllipse(150, 20 + mode * 60, 60, 40);
            w.pdf.PDFDrawCurve(250, 20, 300, 80, 350, 20);
            w.pdf.PDFDrawPolygon({400, 20, 450, 20, 425, 60});
            w.pdf.PDFDrawLine(20, 300, 500, 310);
        }
        w.pdf.PDFImage(picture, 20, 400, 0, 0);
        w.pdf.PDFTextOut(QStringLiteral("Shapes"), 20, 500);
        QVERIFY(w.pdf.PDFEndDoc());
        PDF_QPDF_CHECK(file);
        bool found = false;
        QByteArray errors;
        const QString text = PdfTest::pdfToText(file, &found, &errors);
        if (found) {
            // trimmed() also removes the form feed after the page. Equality shows that neither
            // shapes nor picture leave stray text.
            QCOMPARE(text.trimmed(), QStringLiteral("Shapes"));
            // The reader can return the right text and still complain, so its error output is
            // checked separately.
            QVERIFY2(errors.isEmpty(), errors.constData());
        }
        // A low resolution is enough, since the image itself isn't looked at, just the exit code
        // and the error output.
        const PdfTest::ToolResult render = PdfTest::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), file, path("shapes")});
        if (render.found) {
            QCOMPARE(render.exitCode, 0);
            QVERIFY2(render.err.isEmpty(), render.err.constData());
        }
    }

    void pictureSizes_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<QByteArray>("placement");
        // Zero for both sides takes one point per pixel. The lower edge is 842 - 10 - 200 = 632.
        QTest::newRow("pixel size") << 0.0 << 0.0 << QByteArray("q 300.00 0 0 200.00 10.00 632.00 cm /ImgJPEG1 Do Q\r\n");
        // One side given keeps the proportions: 150 is half of 300, so the height is 100 and the
        // lower edge 842 - 10 - 100 = 732.
        QTest::newRow("width given") << 150.0 << 0.0 << QByteArray("q 150.00 0 0 100.00 10.00 732.00 cm /ImgJPEG1 Do Q\r\n");
        QTest::newRow("height given") << 0.0 << 50.0 << QByteArray("q 75.00 0 0 50.00 10.00 782.00 cm /ImgJPEG1 Do Q\r\n");
        // With both sides given the proportions aren't kept: a picture of 300 by 200 becomes a
        // square.
        QTest::newRow("both given") << 30.0 << 30.0 << QByteArray("q 30.00 0 0 30.00 10.00 802.00 cm /ImgJPEG1 Do Q\r\n");
    }

    void pictureSizes()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(QByteArray, placement);
        const QString picture = jpeg("p300.jpg", 300, 200);
        QVERIFY(!picture.isEmpty());
        // Named wr because w is already the fetched width.
        Writer wr;
        wr.pdf.PDFOrientation(1);
        const QString file = path(QStringLiteral("pic-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '_'));
        wr.pdf.PDFFileName(file);
        wr.pdf.PDFBeginDoc();
        // Asking for the size gives pixels and draws nothing; the comparison of the whole page
        // content below would show any trace of it.
        QCOMPARE(wr.pdf.PDFImageWidth(picture), 300.0);
        QCOMPARE(wr.pdf.PDFImageHeight(picture), 200.0);
        wr.pdf.PDFImage(picture, 10, 10, w, h);
        QVERIFY(wr.pdf.PDFEndDoc());
        QCOMPARE(PdfTest::pageContent(wr.pdf.fileText(), 1), placement);
        const QByteArray &f = wr.pdf.fileText();
        QVERIFY(f.contains("/Filter [/DCTDecode ]\r\n/Width 300\r\n/Height 200\r\n/ColorSpace /DeviceRGB\r\n/BitsPerComponent 8\r\n"));
        // The picture takes number 20, which belongs to the page in a document without pictures,
        // so the page and the catalog move up.
        QVERIFY(f.contains("/ImgJPEG1 20 0 R\r\n"));  // after 14 fonts, tree and resources
        // The picture's bytes are in the file unchanged.
        QVERIFY(f.contains("stream\r\n" + readAll(picture) + "\r\nendstream"));
        PDF_QPDF_CHECK(file);
        const PdfTest::ToolResult list = PdfTest::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        // Placed after the checks on the file itself, so they have run even when the tool is
        // missing.
        PDF_TOOL_OR_SKIP(list, "pdfimages");
        // pdfimages prints a heading, a dashed line and one row per picture, so three rows mean
        // exactly one picture.
        const QList<QByteArray> rows = list.out.trimmed().split('\n');
        QCOMPARE(rows.size(), 3);
        // Columns are padded with spaces; after simplified() one space separates them and the
        // index is the column number, counted from 0.
        const QList<QByteArray> cols = rows[2].simplified().split(' ');
        QCOMPARE(cols.value(3), QByteArray("300"));  // width
        QCOMPARE(cols.value(4), QByteArray("200"));  // height
        QCOMPARE(cols.value(5), QByteArray("rgb"));
        QCOMPARE(cols.value(8), QByteArray("jpeg"));
    }

    void greyPicture()
    {
        const QString picture = jpeg("grey.jpg", 40, 30, true);
        QVERIFY(!picture.isEmpty());
        Writer w;
        const QString file = path("grey.pdf");
        w.pdf.PDFFileName(file);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFImage(picture, 10, 10, 0, 0);
        w.pdf.PDFImage(picture, 100, 10, 20, 0);  // the same file twice: two pictures
        QVERIFY(w.pdf.PDFEndDoc());
        QCOMPARE(w.pdf.fileText().count("/ColorSpace /DeviceGray\r\n/BitsPerComponent 8\r\n"), 2);
        PDF_QPDF_CHECK(file);
        const PdfTest::ToolResult list = PdfTest::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        PDF_TOOL_OR_SKIP(list, "pdfimages");
        // The spaces on both sides make this match the colour column as a whole word.
        QCOMPARE(list.out.count(" gray "), 2);
    }

    void refusedPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("damage");  // 0 none, 1 short file, 2 no end marker, 3 density unit 3
        QTest::addColumn<QString>("text");
        const QString cannot = QStringLiteral("\r\nImpossible d'inclure l'image dans le fichier PDF.");
        // The %1 stays in the row and is replaced by the full path in the test, because the
        // temporary folder is known only there.
        QTest::newRow("no extension") << "photo" << 0
                                      << "Le fichier image %1 ne possède pas d'extension." + cannot;
        // A dot in a folder name must not pass for an extension: only the last part of the path
        // counts.
        QTest::newRow("no extension, folder with a dot") << "shop.pictures/photo" << 0
                                                         << "Le fichier image %1 ne possède pas d'extension." + cannot;
        // The extension is compared case-sensitively, so JPG in capitals is refused although the
        // bytes are a sound JPEG.
        QTest::newRow("capital extension") << "PHOTO.JPG" << 0
                                           << "Format d'image non supportée.\r\nSeule les images de types JPG sont supportées." + cannot;
        QTest::newRow("png") << "logo.png" << 0
                             << "Format d'image non supportée.\r\nSeule les images de types JPG sont supportées." + cannot;
        // Damage -1 means that no file is written at all.
        QTest::newRow("missing file") << "missing.jpg" << -1 << "Fichier image non JPEG." + cannot;
        QTest::newRow("249 bytes") << "short.jpg" << 1 << "Fichier image non JPEG." + cannot;
        // The extension jpeg is accepted: the refusal comes from the end marker, a later check
        // than the one on the name.
        QTest::newRow("no end marker") << "cut.jpeg" << 2
                                       << "Marqueur de début JPEG ou marqueur de fin JPEG non valide." + cannot;
        QTest::newRow("density unit 3") << "density.jpg" << 3
                                        << "Erreur de résolution d'image , l'Opcode est 3Les Opcodes valides sont  0, 1, 2." + cannot;
    }

    void refusedPictures()
    {
        QFETCH(QString, name);
        QFETCH(int, damage);
        QFETCH(QString, text);
        QString file = path(name);
        // Creates shop.pictures for the row that needs it; for the others the folder is already
        // there and mkpath simply succeeds.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        if (damage >= 0) {
            // Each row starts from an intact JPEG, so the rows with damage 0 can be refused for
            // their name only.
            QByteArray bytes = readAll(jpeg("source.jpg", 50, 50));
            QVERIFY(bytes.size() > 300);
            // 247 bytes and a proper end marker make 249, so the length is what gets the file
            // refused, not a missing end. Cutting one byte in the next case leaves half an end
            // marker.
            if (damage == 1)
                bytes = bytes.left(247) + "\xFF\xD9";
            else if (damage == 2)
                bytes.chop(1);
            else if (damage == 3) {
                // Makes sure that the APP0 segment follows the start marker, since the offset
                // below counts on it: 2 bytes start, 2 marker, 2 length, 5 for JFIF with its zero
                // and 2 version put the density unit at 13.
                QCOMPARE(bytes.mid(2, 2), QByteArray("\xFF\xE0"));
                bytes[13] = 3;
            }
            writeAll(file, bytes);
        }
        Writer w;
        w.pdf.PDFBeginDoc();
        w.pdf.PDFImage(file, 10, 10);
        QVERIFY(w.pdf.PDFEndDoc());
        // The document is finished without the picture; a refused file must leave no name behind
        // in the resources.
        QVERIFY(!w.pdf.fileText().contains("/ImgJPEG"));
        QCOMPARE(w.messages.size(), 1);
        // QString::arg prints a warning when there is no %1 to replace, so it's called just for
        // the texts that have one.
        QCOMPARE(w.messages[0].text, text.contains("%1") ? text.arg(file) : text);
        QCOMPARE(w.messages[0].title, QStringLiteral("Fichier Image - PDFPrinter"));
    }

    // The reader looks only inside the file's bytes, whatever its lengths say.
    void jpegReadStaysInside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Filler that takes the rows past 300 bytes. They are then longer than the 249 bytes
        // refused for their length above, and the segment lengths come into play.
        QByteArray pad(300, '\0');
        // The length FF FF claims 65535 bytes in an array of 308. Arrays with zero bytes inside,
        // as in the next row, need the explicit size, because otherwise they would end at the
        // first zero.
        QTest::newRow("segment longer than the file") << QByteArray("\xFF\xD8\xFF\xC0\xFF\xFF", 6) + pad + "\xFF\xD9";
        // A length of 4 includes its own two bytes and leaves two: the precision and half of the
        // height. Width and components would have to be read beyond the segment.
        QTest::newRow("frame cut short") << QByteArray("\xFF\xD8\xFF\xC0\x00\x04\x08\x00", 8) + pad + "\xFF\xD9";
        QTest::newRow("fill bytes to the end") << QByteArray("\xFF\xD8", 2) + QByteArray(300, '\xFF') + "\xD9";
        // The segment claims 16 bytes, but after its length field only the two bytes of the end
        // marker are left.
        QTest::newRow("APP0 at the end") << QByteArray("\xFF\xD8", 2) + pad + QByteArray("\xFF\xE0\x00\x10\xFF\xD9", 6);
        // A frame of 16 by 16 with five components. Its length 17 is 8 + 3 * 3, which fits three
        // components; five would need 23.
        QTest::newRow("five components") << QByteArray("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x05", 12) + pad + "\xFF\xD9";
    }

    void jpegReadStaysInside()
    {
        QFETCH(QByteArray, bytes);
        PdfJpegInfo info;
        QString reason;
        // A copy that ends where the data ends, so that a read past it is caught.
        const QByteArray exact(bytes.constData(), bytes.size());
        // The caller needs both answers: false, and a reason that can be shown.
        QVERIFY(!PdfJpeg::read(exact, info, reason));
        QVERIFY(!reason.isEmpty());
    }

    // Marker-like bytes inside the compressed data do not change the picture.
    void entropyDataIsNotParsed()
    {
        QByteArray bytes = readAll(jpeg("entropy.jpg", 64, 64));
        // The first FF DA is taken as the start of the scan; the compressed data comes after its
        // header.
        const qsizetype sos = bytes.indexOf("\xFF\xDA");
        QVERIFY(sos > 0);
        // The length is stored high byte first. The casts keep bytes from 0x80 up from turning
        // negative where char is signed.
        const qsizetype length = (uchar(bytes[sos + 2]) << 8) | uchar(bytes[sos + 3]);
        // Right after the scan header: an APP0 lookalike with a bad unit and a
        // frame lookalike of another size.
        static const char fakeBytes[] = "\xFF\xE0\x00\x10JFIF\x00\x01\x01\x07\x00\x01\x00\x01\x00\x00"
                                        "\xFF\xC0\x00\x11\x08\x09\x99\x09\x99\x01";
        // The size is given because the bytes contain zeros; the 1 taken off is the terminator
        // that the compiler adds to the literal.
        const QByteArray fake(fakeBytes, sizeof fakeBytes - 1);
        // The length counts its own two bytes but not the marker, so sos + 2 + length is the first
        // byte of compressed data.
        bytes.insert(sos + 2 + length, fake);
        PdfJpegInfo info;
        QString reason;
        QVERIFY2(PdfJpeg::read(bytes, info, reason), qPrintable(reason));
        // The false frame claims 0x0999, or 2457, for both sides and a single component. Reading
        // on past the scan header would show up as a wrong size or a grey colour space.
        QCOMPARE(info.width, 64);
        QCOMPARE(info.height, 64);
        QCOMPARE(info.colorSpace, QStringLiteral("DeviceRGB"));
    }

    void imageSizeMessagesInEnglish()
    {
        Writer w;
        // No such file exists here. The answer is 0 with a message about the name, so callers
        // can't tell the cause from the number alone.
        QCOMPARE(w.pdf.PDFImageWidth(QStringLiteral("noext")), 0.0);
        QCOMPARE(w.pdf.PDFImageHeight(QStringLiteral("noext")), 0.0);
        QCOMPARE(w.pdf.PDFImageWidth(QStringLiteral("a.gif")), 0.0);
        QCOMPARE(w.messages.size(), 3);
        // The width message has two spaces before "extension", the height message below has one.
        // The texts are compared exactly, so the two can't be merged without changing this test.
        QCOMPARE(w.messages[0].text, QStringLiteral("The image noext has not  extension.\r\nUnimpossible include the image in PDF."));
        QCOMPARE(w.messages[1].text, QStringLiteral("The image noext has not extension.\r\nUnimpossible include the image in PDF."));
        QCOMPARE(w.messages[2].text, QStringLiteral("Format of image is not support.\r\nUse the JPG images.\r\nUnimpossible include the image in PDF."));
        QCOMPARE(w.messages[2].title, QStringLiteral("Image - PDFPrinter"));
    }
};

TRO_TEST_GUILESS_MAIN(TestPdfDrawing)
#include "tst_pdfdrawing.moc"
