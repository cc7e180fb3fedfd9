#include "templates/drawing/LayoutDrawing.h"
#include "testsupport/TestMain.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringListModel>
#include <QtTest>

#include <cmath>

// The layout drawing utilities: barcode type numbers, rotated text (checked
// by where the ink falls), the designer's dot grid, the entry search and the
// picture rotation.

namespace {

// The bounding box of every pixel that is not white.
QRect inkBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage whiteImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

QFont testFont(bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(12);
    f.setBold(bold);
    return f;
}

} // namespace

class tst_LayoutDrawing : public QObject
{
    Q_OBJECT

private slots:
    void barcodeTypeCode_data();
    void barcodeTypeCode();
    void findComboItem_data();
    void findComboItem();
    void gridDots_data();
    void gridDots();
    void gridDotsOnHugeBand();
    void printRotatedText_data();
    void printRotatedText();
    void printRotatedTextIgnoresStyle();
    void textOutRotated();
    void rotatePicture_data();
    void rotatePicture();
};

void tst_LayoutDrawing::barcodeTypeCode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("ean13 lower case") << "ean13" << 5;
    QTest::newRow("EAN13") << "EAN13" << 5;
    QTest::newRow("leading blank") << " EAN13" << 0;
    QTest::newRow("trailing blank") << "EAN13 " << 0;
    QTest::newRow("Code39s") << "Code39s" << 3;
    QTest::newRow("Code39") << "Code39" << 3;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("CodaBar") << "CodaBar" << 0;
    QTest::newRow("Code128") << "Code128" << 1;
    QTest::newRow("Code25") << "Code25" << 2;
    QTest::newRow("EAN8") << "EAN8" << 4;
    QTest::newRow("ITF") << "ITF" << 6;
    QTest::newRow("MSI") << "MSI" << 7;
    QTest::newRow("PostNet") << "PostNet" << 8;
    QTest::newRow("UPCA") << "UPCA" << 9;
    QTest::newRow("UpcE") << "UpcE" << 10;
    QTest::newRow("Code93") << "Code93" << 11;
    QTest::newRow("unknown") << "QR" << 0;
}

void tst_LayoutDrawing::barcodeTypeCode()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QCOMPARE(modFunctions::BarcodeTypeCode(name), type);
}

void tst_LayoutDrawing::findComboItem_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    const QStringList entries = {"Alpha", "  beta ", "", "Gamma", "BETA"};
    QTest::newRow("other case and blanks") << entries << "BETA" << 1;
    QTest::newRow("blank around the text") << entries << " alpha " << 0;
    QTest::newRow("empty finds the first blank entry") << entries << "" << 2;
    QTest::newRow("blank text too") << entries << "   " << 2;
    QTest::newRow("no match") << entries << "Delta" << -1;
    QTest::newRow("no entries") << QStringList() << "Alpha" << -1;
    QTest::newRow("no entries, empty text") << QStringList() << "" << -1;
}

void tst_LayoutDrawing::findComboItem()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(modFunctions::FindComboItem(entries, text), index);
    // The same over a list model, as a combo box or list box holds it.
    QStringListModel model(entries);
    QCOMPARE(modFunctions::FindComboItem(&model, text), index);
    QCOMPARE(modFunctions::FindComboItem(static_cast<const QAbstractItemModel *>(nullptr), text), -1);
}

void tst_LayoutDrawing::gridDots_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("dots"); // inside the picture
    // Rows 0, 10, 20, 30, 40; dots at x = 10 ... 90 (100 lies beyond the picture).
    QTest::newRow("width a multiple of the step") << 100 << 50 << 10 << 5 * 9;
    QTest::newRow("width between multiples") << 95 << 45 << 10 << 5 * 9;
    QTest::newRow("step 1") << 20 << 3 << 1 << 3 * 19;
    QTest::newRow("step larger than the picture") << 30 << 30 << 40 << 0;
    QTest::newRow("step 0 draws nothing") << 30 << 30 << 0 << 0;
    QTest::newRow("negative step draws nothing") << 30 << 30 << -5 << 0;
}

void tst_LayoutDrawing::gridDots()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, step);
    QFETCH(int, dots);
    QImage img = whiteImage(width, height);
    img.fill(Qt::red); // the routine clears the picture first
    {
        QPainter p(&img);
        p.setBackground(Qt::white);
        modFunctions::DrawGridDots(&p, QSizeF(width, height), step);
    }
    int black = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = img.pixel(x, y);
            QVERIFY(c == qRgb(255, 255, 255) || c == qRgb(0, 0, 0));
            if (c != qRgb(0, 0, 0))
                continue;
            ++black;
            QVERIFY(step >= 1 && x % step == 0 && y % step == 0 && x >= step);
        }
    }
    QCOMPARE(black, dots);
}

void tst_LayoutDrawing::gridDotsOnHugeBand()
{
    // A band of a layout read from a file may be of any size: only the part
    // that reaches the device is drawn, so this returns at once.
    QImage img = whiteImage(60, 40);
    QPainter p(&img);
    p.setBackground(Qt::white);
    p.scale(1.0 / 15, 1.0 / 15); // twips on a 96 dpi surface
    modFunctions::DrawGridDots(&p, QSizeF(2147483647.0, 2147483647.0), 150); // every 10 pixels
    p.end();
    QCOMPARE(img.pixel(10, 10), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(50, 30), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(0, 10), qRgb(255, 255, 255)); // x = 0 carries no dot
    QCOMPARE(img.pixel(15, 10), qRgb(255, 255, 255));
}

void tst_LayoutDrawing::printRotatedText_data()
{
    QTest::addColumn<int>("angle");
    QTest::newRow("unrotated") << 0;
    QTest::newRow("upwards") << 90;
    QTest::newRow("downwards") << 270;
}

void tst_LayoutDrawing::printRotatedText()
{
    QFETCH(int, angle);
    QImage img = whiteImage(300, 300);
    QPainter p(&img);
    p.setFont(testFont());
    p.setPen(Qt::black);
    modFunctions::PrintRotatedText(&p, QStringLiteral("HHHHHH"), 150, 150, angle);
    QCOMPARE(p.font(), testFont()); // the painter's font is left as it was
    p.end();
    const QRect ink = inkBox(img);
    QVERIFY(!ink.isEmpty());
    // The point is the text's top-left corner, turned with it: unrotated the
    // text runs right and hangs below it; at 90 degrees it runs up with the
    // letters' tops to the left of it; at 270 it runs down, tops to the right.
    if (angle == 0) {
        QVERIFY(ink.width() > 2 * ink.height());
        QVERIFY(ink.left() >= 149 && ink.top() >= 149);
    } else if (angle == 90) {
        QVERIFY(ink.height() > 2 * ink.width());
        QVERIFY(ink.bottom() <= 151 && ink.left() >= 149);
    } else {
        QVERIFY(ink.height() > 2 * ink.width());
        QVERIFY(ink.top() >= 149 && ink.right() <= 151);
    }
    // 12 points at 96 pixels to the inch: capitals some 9 pixels tall.
    const int across = angle == 0 ? ink.height() : ink.width();
    QVERIFY2(across >= 7 && across <= 13, qPrintable(QString::number(across)));
}

void tst_LayoutDrawing::printRotatedTextIgnoresStyle()
{
    // Weight and slant of the picture's font are not carried into the turned font.
    QImage plain = whiteImage(200, 200), bold = whiteImage(200, 200);
    for (QImage *img : {&plain, &bold}) {
        QPainter p(img);
        p.setFont(testFont(img == &bold));
        p.setPen(Qt::black);
        modFunctions::PrintRotatedText(&p, QStringLiteral("Weight"), 100, 100, 45);
    }
    QCOMPARE(bold, plain);
}

void tst_LayoutDrawing::textOutRotated()
{
    QImage img = whiteImage(300, 300);
    QPainter p(&img);
    QFont font = testFont(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(Qt::black);
    QVERIFY(modFunctions::TextOutRotated(&p, QStringLiteral("HHHHHH"), 150, 150, 90.04));
    QCOMPARE(p.font(), font);
    p.end();
    const QRect ink = inkBox(img);
    QVERIFY(ink.height() > 2 * ink.width());
    QVERIFY(ink.bottom() <= 151 && ink.left() >= 149);

    // No drawing surface: nothing drawn, false.
    QVERIFY(!modFunctions::TextOutRotated(nullptr, QStringLiteral("x"), 0, 0, 0));
    QPainter idle;
    QVERIFY(!modFunctions::TextOutRotated(&idle, QStringLiteral("x"), 0, 0, 0));
    modFunctions::PrintRotatedText(&idle, QStringLiteral("x"), 0, 0, 0); // does nothing
}

void tst_LayoutDrawing::rotatePicture_data()
{
    // One red pixel five to the right of the source's centre; where it lands.
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPoint>("landing"); // offset from the target's centre
    QTest::newRow("no turn") << 0.0 << QPoint(5, 0);
    QTest::newRow("minus a quarter") << -M_PI / 2 << QPoint(0, 5);
    QTest::newRow("a quarter") << M_PI / 2 << QPoint(0, -5);
    QTest::newRow("half") << M_PI << QPoint(-5, 0);
}

void tst_LayoutDrawing::rotatePicture()
{
    QFETCH(double, angle);
    QFETCH(QPoint, landing);
    QImage source = whiteImage(21, 21);
    // The centres are halves taken to even: 21 / 2 = 10.5 gives 10.
    source.setPixel(10 + 5, 10, qRgb(255, 0, 0));
    QImage target(31, 31, QImage::Format_Indexed8); // converted to a writable format
    target.setColorCount(1);
    target.setColor(0, qRgb(0, 0, 255));
    target.fill(0);
    modFunctions::RotatePicture(source, target, angle);
    QCOMPARE(target.depth(), 32);
    // Centre of a 31-wide target: 15.5 to even, 16.
    const QPoint centre(16, 16);
    QCOMPARE(target.pixel(centre + landing), qRgb(255, 0, 0));
    // Points outside the source set nothing: the far corners keep their colour.
    QCOMPARE(target.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(target.pixel(30, 30), qRgb(0, 0, 255));
    // The rest of the inscribed area shows the source's white.
    QCOMPARE(target.pixel(centre - landing), qRgb(255, 255, 255));
}

// Fonts need a GUI application; nothing here needs widgets.
namespace {

int layoutDrawingMain(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    tst_LayoutDrawing test;
    return QTest::qExec(&test, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(layoutDrawingMain)
#include "tst_layoutdrawing.moc"
