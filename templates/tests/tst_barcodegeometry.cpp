/*
 * Builds barcode elements in memory, passes them to DrawBarcode and compares the returned bars and
 * glyphs with exact numbers. Where a bit pattern is passed in, the layout is tested apart from the
 * encoding; barLengths and zbarimgReads let DrawBarcode encode the code itself. Tests with a _data
 * partner run once for each of its rows. The last test paints the geometry into an image and is
 * skipped when the outside reader is not installed.
 */
#include "templates/drawing/BarcodeGeometry.h"

#include "encoders/barcode/clsBarCode.h"
#include "testsupport/TestMain.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Barcode elements of the layout designer: the dialog choice of a symbology
// name, where the bars and characters stand in the element, and the drawn
// element read back by zbarimg.

using Designer::BarcodeGeometry;

namespace {

Layout::LayoutBarcode barcodeElement(const QString &symbology, const QString &code, double fontSize, bool hide,
                              int width, int height, int orientation = 50)
{
    Layout::LayoutBarcode b;
    b.symbology = symbology;
    b.code = code;
    b.fontSize = fontSize;
    b.hideText = hide;
    b.width = width;
    b.height = height;
    b.orientation = orientation;
    return b;
}

// A bar's length is its height when the bars stand upright and its width when they lie, so the
// thickness does not enter the result. Without bars the result is 0.
int tallestBar(const BarcodeGeometry &g)
{
    int h = 0;
    for (const QRect &r : g.bars)
        h = std::max(h, g.vertical ? r.height() : r.width());
    return h;
}

int shortestBar(const BarcodeGeometry &g)
{
    int h = INT_MAX;
    for (const QRect &r : g.bars)
        h = std::min(h, g.vertical ? r.height() : r.width());
    return g.bars.isEmpty() ? 0 : h;
}

}

class tst_BarcodeGeometry : public QObject
{
    Q_OBJECT
private slots:
    void numberBarCode_data();
    void numberBarCode();
    void barLengths_data();
    void barLengths();
    void modulesAndText();
    void horizontal();
    void zbarimgReads_data();
    void zbarimgReads();
};

void tst_BarcodeGeometry::numberBarCode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("choice");
    QTest::newRow("code39s, small letters") << "code39s" << 11;
    QTest::newRow("QR") << "QR" << 6;
    QTest::newRow("empty") << "" << 6;
    QTest::newRow("EAN13") << "EAN13" << 0;
    QTest::newRow("postnet") << "postnet" << 10;
    QTest::newRow("Code93") << "Code93" << 12;
    // The leading blank is not trimmed by NumberBarCode, so this otherwise known name counts as
    // unknown.
    QTest::newRow("blank around") << " EAN8" << 6;
}

void tst_BarcodeGeometry::numberBarCode()
{
    QFETCH(QString, name);
    QFETCH(int, choice);
    QCOMPARE(Designer::NumberBarCode(name), choice);
    // 6 is also the fallback, so an unknown name such as QR would come back as Code39; the round
    // trip is therefore tested for the other choices.
    if (choice != 6 || name.compare(QLatin1String("Code39"), Qt::CaseInsensitive) == 0)
        QCOMPARE(Designer::barcodeNameOfChoice(choice).compare(name.trimmed(), Qt::CaseInsensitive), 0);
    QCOMPARE(Designer::barcodeNameOfChoice(Designer::NumberBarCode(QString())), QStringLiteral("Code39"));
    QCOMPARE(Designer::barcodeChoiceCaptions().at(6), QStringLiteral("CODE 39 Standart"));
}

// One table, vertical bars, inner height 2000.
void tst_BarcodeGeometry::barLengths_data()
{
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("drawable");
    QTest::addColumn<int>("bars");   // ordinary bar length (0: no bars at all)
    QTest::addColumn<int>("guards"); // the longest bar
    // The text room is 2 × 32 = 64, below the least room of 200, so the bars are 2000 − 200 = 1800
    // long.
    QTest::newRow("2-point font: room 64 < 200") << "Code128" << "AB12" << 2.0 << false << 4000 << true << 1800 << 1800;
    // 8 × 32 = 256 exceeds 200, which leaves 2000 − 256 = 1744.
    QTest::newRow("8-point font: room 256") << "Code128" << "AB12" << 8.0 << false << 4000 << true << 1744 << 1744;
    // Guard bars are a tenth longer: 1800 × 1.1 = 1980. The room of 200 is kept here even without
    // text.
    QTest::newRow("EAN-13, text hidden") << "EAN13" << "590123412345" << 8.0 << true << 4000 << true << 1800 << 1980;
    // 1744 × 1.1 = 1918.4, cut to 1918.
    QTest::newRow("EAN-13 with text") << "EAN13" << "590123412345" << 8.0 << false << 4000 << true << 1744 << 1918;
    QTest::newRow("Code 39, text hidden") << "Code39" << "ABC" << 8.0 << true << 4000 << true << 2000 << 2000;
    // A width of 30 is less than the number of modules, so no module gets a whole unit: the
    // element counts as drawable but has no bars.
    QTest::newRow("narrower than the pattern") << "Code39" << "ABC" << 8.0 << false << 30 << true << 0 << 0;
    QTest::newRow("POSTNET refused") << "PostNet" << "ABC" << 8.0 << false << 4000 << false << 0 << 0;
    QTest::newRow("no element width") << "Code39" << "ABC" << 8.0 << false << 0 << false << 0 << 0;
}

void tst_BarcodeGeometry::barLengths()
{
    QFETCH(QString, symbology);
    QFETCH(QString, code);
    QFETCH(double, fontSize);
    QFETCH(bool, hide);
    QFETCH(int, width);
    QFETCH(bool, drawable);
    QFETCH(int, bars);
    QFETCH(int, guards);
    const Layout::LayoutBarcode b = barcodeElement(symbology, code, fontSize, hide, width, 2000);
    const BarcodeGeometry g = Designer::DrawBarcode(b, width, 2000);
    QCOMPARE(g.drawable, drawable);
    // The shortest and the longest bar together bound all the others; where bars equals guards,
    // the bars all have one length.
    QCOMPARE(shortestBar(g), bars);
    QCOMPARE(tallestBar(g), guards);
    if (bars == 0)
        QVERIFY(g.glyphs.isEmpty());
    if (hide)
        QVERIFY(g.glyphs.isEmpty());
}

void tst_BarcodeGeometry::modulesAndText()
{
    // A fixed pattern: 2 quiet modules, bars of 1, 2 and 1 modules.
    const Layout::LayoutBarcode b = barcodeElement(QStringLiteral("Code39"), QString(), 8, false, 1000, 1000);
    const BarcodeGeometry g = Designer::DrawBarcode(b, 1000, 1000, QStringLiteral("0010110100"), QStringLiteral("AB"));
    QCOMPARE(g.module, 100);
    // The ones at places 2, 4, 5 and 7 give bars at 200, 400 and 700; the neighbours 4 and 5 merge
    // into one bar 200 wide. The length is 1000 − 8 × 32 = 744.
    QCOMPARE(g.bars, (QList<QRect>{QRect(200, 0, 100, 744), QRect(400, 0, 200, 744), QRect(700, 0, 100, 744)}));
    // Other symbologies: pitch = width / (characters + 2), character c at pitch × c, under the bars.
    QCOMPARE(g.glyphs.size(), 2);
    // The pitch is 1000 / (2 + 2) = 250 and counting starts at 1, so A stands at 250 and B at 500.
    QCOMPARE(g.glyphs.at(0).x, 250.0);
    QCOMPARE(g.glyphs.at(1).x, 500.0);
    QCOMPARE(g.glyphs.at(1).y, 744.0);

    // EAN-13: the first digit before the bars, the others over the two halves.
    clsBarCode enc;
    // Must run before pbDataCode is read below: the 12 digits given become 13 with the check
    // digit.
    const QString pattern = enc.BarEncode(QStringLiteral("590123412345"), clsBarCode::Ean13, true, false);
    const Layout::LayoutBarcode e = barcodeElement(QStringLiteral("EAN13"), QString(), 8, false, pattern.size() * 20, 1440);
    const BarcodeGeometry eg = Designer::DrawBarcode(e, e.width, 1440, pattern, enc.pbDataCode);
    QCOMPARE(eg.glyphs.size(), 13);
    QCOMPARE(eg.glyphs.at(0).x, 0.0);
    // Digits 2 to 7 lie between the start guard and the centre guard.
    const QRect startGuard = eg.bars.at(1), centreGuard = eg.bars.at(14);
    // Bars 0 and 1 are the start guard, the six left digits take two bars each (2 to 13), and bar
    // 14 opens the centre guard.
    QVERIFY(eg.glyphs.at(1).x >= startGuard.right() && eg.glyphs.at(6).x < centreGuard.left());
    QVERIFY(eg.glyphs.at(7).x >= centreGuard.right());
    for (int c = 2; c < 13; ++c)
        QVERIFY(eg.glyphs.at(c).x > eg.glyphs.at(c - 1).x);
}

void tst_BarcodeGeometry::horizontal()
{
    // Orientation 0 (neither 50 nor 51) draws horizontal bars: the first
    // module at the bottom, bars along x.
    const Layout::LayoutBarcode b = barcodeElement(QStringLiteral("Code39"), QString(), 8, false, 1000, 1000, 0);
    const BarcodeGeometry g = Designer::DrawBarcode(b, 1000, 1000, QStringLiteral("1000000000"), QStringLiteral("A"));
    QVERIFY(!g.vertical);
    // Ten modules share the height of 1000, so the first one covers y 900 to 1000; the length of
    // 744 now runs along x.
    QCOMPARE(g.bars, QList<QRect>{QRect(0, 900, 744, 100)});
    QCOMPARE(g.glyphs.size(), 1);
    QCOMPARE(g.glyphs.at(0).x, 784.0);
    // The pitch is 1000 / (1 + 2), measured upwards from the bottom edge.
    QCOMPARE(g.glyphs.at(0).y, 1000.0 - 1000.0 / 3);
}

void tst_BarcodeGeometry::zbarimgReads_data()
{
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<int>("orientation");
    // The encoder adds the check digit: 17 + 3 × 22 = 83, and 7 brings the sum to 90.
    QTest::newRow("EAN-13") << "EAN13" << "590123412345" << "5901234123457" << 50;
    QTest::newRow("Code 128") << "Code128" << "Shop-42 a" << "Shop-42 a" << 50;
    QTest::newRow("Code 39 extended") << "Code39s" << "AB-12" << "AB-12" << 50;
    QTest::newRow("Code 128, horizontal bars") << "Code128" << "ROT 90" << "ROT 90" << 51;
}

void tst_BarcodeGeometry::zbarimgReads()
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        QSKIP("zbarimg is not installed (Debian package zbar-tools)");
    QFETCH(QString, symbology);
    QFETCH(QString, code);
    QFETCH(QString, decoded);
    QFETCH(int, orientation);
    // A 2.5 × 1 inch element drawn at 300 dpi (0.208 pixels a twip).
    const bool vertical = orientation == 50;
    const int along = 3600, across = 1440;
    const Layout::LayoutBarcode b = barcodeElement(symbology, code, 8, false, vertical ? along : across,
                                            vertical ? across : along, orientation);
    const BarcodeGeometry g = Designer::DrawBarcode(b, b.width, b.height);
    QVERIFY(g.drawable);
    QVERIFY(!g.bars.isEmpty());
    const double scale = 300.0 / 1440.0;
    // The extra 80 pixels leave a white margin of 40 on all four sides, the quiet zone a reader
    // needs around the bars.
    QImage img(int(b.width * scale) + 80, int(b.height * scale) + 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&img);
        Designer::paintBarcode(p, b, g, QRectF(40, 40, b.width * scale, b.height * scale), scale);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("element.png"));
    QVERIFY(img.save(file));
    QProcess proc;
    proc.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    // Also false when the program does not start or runs past 30 seconds. The wait keeps dir,
    // which deletes the picture when it goes, alive during the reading.
    QVERIFY(proc.waitForFinished(30000));
    const QString out = QString::fromUtf8(proc.readAllStandardOutput()).trimmed();
    QVERIFY2(out == decoded, qPrintable(out + QStringLiteral(" | ") + QString::fromUtf8(proc.readAllStandardError())));
}

TRO_TEST_MAIN(tst_BarcodeGeometry)
#include "tst_barcodegeometry.moc"
