#include "platform/Fonts.h"
#include "rendering/TextMeasure.h"
#include "testsupport/TestMain.h"

#include <QtTest>

// The layouts' Windows font names are drawn with the metric-compatible
// Liberation faces, chosen by the program: a text is as wide as the layout
// measured it in the named face.
class tst_FontFaces : public QObject
{
    Q_OBJECT

private slots:
    void mappedFamily_data();
    void mappedFamily();
    void knownWidths_data();
    void knownWidths();
};

void tst_FontFaces::mappedFamily_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::newRow("Arial") << "Arial" << "Liberation Sans";
    QTest::newRow("any case") << " times new roman " << "Liberation Serif";
    QTest::newRow("Courier New") << "Courier New" << "Liberation Mono";
    QTest::newRow("other names stay") << "DejaVu Sans" << "DejaVu Sans";
}

void tst_FontFaces::mappedFamily()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QCOMPARE(Fonts::family(name), family);
}

void tst_FontFaces::knownWidths_data()
{
    // Widths from the Adobe metrics of Helvetica, Times-Roman and Courier
    // (thousandths of an em), whose widths Arial, Times New Roman and Courier
    // New share: at 10 points an em is 200 twips.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("twips");
    QTest::newRow("Arial") << "Arial" << "Invoice" << (278 + 556 + 500 + 556 + 222 + 500 + 556) * 0.2;
    QTest::newRow("Arial digits") << "Arial" << "1,234.50" << (556 * 6 + 278 * 2) * 0.2;
    QTest::newRow("Times New Roman") << "Times New Roman" << "Invoice" << (333 + 500 + 500 + 500 + 278 + 444 + 444) * 0.2;
    QTest::newRow("Courier New") << "Courier New" << "Total" << 5 * 600 * 0.2;
}

void tst_FontFaces::knownWidths()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(double, twips);
    Rendering::TextMeasure measure;
    measure.setFont(name, 10, false, false);
    // Within half a dot a letter (glyph advances may be rounded).
    const double measured = measure.width(text);
    QVERIFY2(qAbs(measured - twips) <= 0.5 * text.size(),
             qPrintable(QStringLiteral("%1 twips, expected %2").arg(measured).arg(twips)));
}

TRO_TEST_MAIN(tst_FontFaces)
#include "tst_fontfaces.moc"
