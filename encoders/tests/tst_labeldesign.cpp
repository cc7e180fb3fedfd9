// The label wizard's rules without its window: the size limits, the
// corrections of the boxes when they are left, the symbology choices and the
// measures in true millimetres.
#include "encoders/barcode/clsBarCode.h"
#include "encoders/labels/LabelDesign.h"
#include "testsupport/TestMain.h"

#include <QtTest>

namespace {

// An A4 page printable to its edges: 11,906 × 16,838 twips.
LabelDesign a4Design()
{
    // The design is built without a window or a printer: everything it needs is set on a plain
    // object, which goes back to the caller by value.
    LabelDesign d;
    // The page size comes from a function that answers in twips, 1440 to the inch, so 11906 ×
    // 16838 is 210 × 297 mm. The limits expected in boxesWhenLeft_data() are worked out from these
    // two numbers and change with them.
    d.printableSize = [] { return QSizeF(11906, 16838); };
    d.pbProductCode = QStringLiteral("ABC123");
    d.pbInvDescription = QStringLiteral("Hex bolt M8 x 40, zinc plated");
    d.pbSalesPrice = QStringLiteral("12.50");
    // Loading copies the pb values into the boxes, so it has to come after they are set.
    d.Form_Load();
    return d;
}

}

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without the ending. The tests make their own design, so nothing carries
// over from one to the next.
class tst_labeldesign : public QObject
{
    Q_OBJECT

private slots:
    void loadingFillsTheBoxes()
    {
        LabelDesign d = a4Design();
        QCOMPARE(d.txtDataEnCode, QStringLiteral("ABC123"));
        QCOMPARE(d.txtDescription, QStringLiteral("Hex bolt M8 x 40, zinc plated"));
        // The price is shown with one space added on each side; the product code and the
        // description are taken over unchanged.
        QCOMPARE(d.txtSalesPrice, QStringLiteral(" 12.50 "));
        QCOMPARE(d.optBarCode, LabelDesign::Code39Option);
        QCOMPARE(d.TypeOfBarCode, 3);
        QVERIFY(d.IncludeCheckDigit);
        QVERIFY(!d.strDataToEncode.isEmpty());
        QCOMPARE(d.pbDataCodeN.isEmpty(), false);
        // 40 × 60 mm with a 5 mm margin, in true millimetres.
        QCOMPARE(d.mbLHeight, 2268);
        // A millimetre is 1440 / 25.4 = 56.69 twips, rounded to a whole number: 60 mm is 3401.57
        // and becomes 3402. The bars' 1134 and 2268 below are 20 and 40 mm.
        QCOMPARE(d.mbLWidth, 3402);
        QCOMPARE(d.mbBHeight, 1134);
        QCOMPARE(d.mbBWidth, 2268);
        QCOMPARE(d.mbMargin, 5.0);
    }

    void millimetresAreTrue_data()
    {
        QTest::addColumn<double>("mm");
        QTest::addColumn<int>("twips");
        QTest::newRow("one inch") << 25.4 << 1440;
        QTest::newRow("60 mm") << 60.0 << 3402;
        QTest::newRow("40 mm") << 40.0 << 2268;
        // 5 mm is 283.46 twips and rounds down, while 60 mm is 3401.57 and rounds up, so the rows
        // together tell rounding from cutting off the fraction.
        QTest::newRow("5 mm") << 5.0 << 283;
        QTest::newRow("A4 height") << 297.0 << 16838;
    }
    void millimetresAreTrue()
    {
        QFETCH(double, mm);
        QFETCH(int, twips);
        QCOMPARE(LabelUnits::mmToTwips(mm), twips);
    }

    // One row per box and what leaving it does.
    void boxesWhenLeft_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("twoColumns");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");

        QTest::newRow("height 5 becomes 10") << "height" << "5" << false << "10" << "";
        // 16,838 twips printable = 297.00 mm.
        QTest::newRow("height above the page") << "height" << "400" << false << "297.00" << "";
        QTest::newRow("height not a number stays") << "height" << "abc" << false << "abc" << "";
        // One column leaves 1100 twips of the page width free: (11906 - 1100) / 56.693 = 190.61
        // mm. A length that is too large is both corrected and reported, while a height that is
        // too large is corrected without a message.
        QTest::newRow("length 300, one column") << "length" << "300" << false << "190.61" << "The too large label";
        // With two columns the limit is less than half of the one-column limit: 86.48 mm is 4903
        // twips, which is (11906 - 2100) / 2.
        QTest::newRow("length 150, two columns") << "length" << "150" << true << "86.48" << "The too large label";
        QTest::newRow("length 100, one column fits") << "length" << "100" << false << "100" << "";
        QTest::newRow("length 5 becomes 10") << "length" << "5" << false << "10" << "";
        // The replacement is not the typed value cut to the label's 60 mm but 50, the label length
        // less the 5 mm margin on both sides. The height row below works out the same way: 40 - 2
        // × 5 = 30.
        QTest::newRow("bar code length 70 > 60") << "barlength" << "70" << false << "50" << "";
        QTest::newRow("bar code length 50 stays") << "barlength" << "50" << false << "50" << "";
        QTest::newRow("bar code height 45 > 40") << "barheight" << "45" << false << "30" << "";
        QTest::newRow("margin x becomes 1") << "margin" << "x" << false << "1" << "";
        QTest::newRow("margin 0 is kept in the box") << "margin" << "0" << false << "0" << "";
        // Two columns need an even number of labels, so an odd quantity goes up to the next even
        // one.
        QTest::newRow("quantity 3, two columns") << "quantity" << "3" << true << "4" << "";
        QTest::newRow("quantity 3, one column") << "quantity" << "3" << false << "3" << "";
        QTest::newRow("quantity not a number") << "quantity" << "many" << false << "1" << "";
    }
    void boxesWhenLeft()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, twoColumns);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        LabelDesign d = a4Design();
        // The column choice has to be set before the box is left, because the length limit and the
        // rounding of the quantity depend on it.
        d.chkTwoCol = twoColumns;
        // Only leaving the length box returns a message. For the other boxes this stays a null
        // string, which compares equal to the empty one in the rows.
        QString said;
        QString *target = nullptr;
        if (box == QLatin1String("height")) {
            d.txtLabelHeight = typed;
            d.leaveLabelHeight();
            target = &d.txtLabelHeight;
        } else if (box == QLatin1String("length")) {
            d.txtLabelLength = typed;
            said = d.leaveLabelLength();
            target = &d.txtLabelLength;
        } else if (box == QLatin1String("barlength")) {
            d.txtBarCodeLength = typed;
            d.leaveBarCodeLength();
            target = &d.txtBarCodeLength;
        } else if (box == QLatin1String("barheight")) {
            d.txtBarCodeHeight = typed;
            d.leaveBarCodeHeight();
            target = &d.txtBarCodeHeight;
        } else if (box == QLatin1String("margin")) {
            d.txtMargin = typed;
            d.leaveMargin();
            target = &d.txtMargin;
        } else {
            // This branch takes every name not matched above, so a misspelt box name in a row
            // would silently test the quantity.
            d.txtQuantity = typed;
            d.leaveQuantity();
            target = &d.txtQuantity;
        }
        QCOMPARE(*target, shown);
        QCOMPARE(said, message);
    }

    void marginOfZeroMeansThree()
    {
        LabelDesign d = a4Design();
        d.txtMargin = QStringLiteral("0");
        d.leaveMargin();
        QCOMPARE(d.txtMargin, QStringLiteral("0"));
        // The box and the measure differ on purpose here: the text stays 0 while the margin used
        // is 3 mm. A negative margin gives the same 3 mm, also when UpdateLabel() reads the box
        // without it having been left.
        QCOMPARE(d.mbMargin, 3.0);
        d.txtMargin = QStringLiteral("-2");
        d.UpdateLabel();
        QCOMPARE(d.mbMargin, 3.0);
    }

    void quantityOfOneClearsTwoColumns()
    {
        LabelDesign d = a4Design();
        d.chkTwoCol = true;
        d.txtQuantity = QStringLiteral("1");
        d.leaveQuantity();
        // A quantity of 1 is the exception to rounding up: it does not become 2, the two-column
        // choice is dropped instead.
        QVERIFY(!d.chkTwoCol);
        QCOMPARE(d.txtQuantity, QStringLiteral("1"));
    }

    void sizesThatAreNoNumberKeepTheirValues()
    {
        LabelDesign d = a4Design();
        // The sizes are remembered before the boxes are spoiled, since text that is no number, or
        // no text, must leave the last good measures in force and the typed text untouched.
        const qint32 width = d.mbLWidth, height = d.mbLHeight;
        d.txtLabelLength = QStringLiteral("wide");
        d.txtLabelHeight = QString();
        d.UpdateLabel();
        QCOMPARE(d.mbLWidth, width);
        QCOMPARE(d.mbLHeight, height);
        QCOMPARE(d.txtLabelLength, QStringLiteral("wide"));
    }

    void symbologies_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("check");
        // The option is the index of the radio button and the type is the number handed to the
        // encoder. They do not run in parallel: options 6 and 11 share type 3 and differ only in
        // the flag.
        QTest::newRow("EAN 13") << 0 << "EAN 13" << 5 << true;
        QTest::newRow("UPC E") << 3 << "UPC E" << 10 << true;
        QTest::newRow("CODE 39") << 6 << "CODE 39" << 3 << true;
        QTest::newRow("CODE 128") << 7 << "CODE 128" << 1 << true;
        QTest::newRow("POSTNET") << 10 << "POSTNET" << 8 << true;
        QTest::newRow("CODE 39 s") << 11 << "CODE 39 s" << 3 << false;
    }
    void symbologies()
    {
        QFETCH(int, option);
        QFETCH(QString, caption);
        QFETCH(int, type);
        QFETCH(bool, check);
        LabelDesign d = a4Design();
        d.optBarCode = option;
        d.UpdateLabel();
        QCOMPARE(QString::fromLatin1(LabelDesign::symbology(option).caption), caption);
        QCOMPARE(d.TypeOfBarCode, type);
        QCOMPARE(d.IncludeCheckDigit, check);
    }

    // "CODE 39" encodes plain Code 39 (the flag true), "CODE 39 s" full
    // ASCII (the flag false), where a small letter takes two characters.
    void code39FollowsTheChoice()
    {
        LabelDesign d = a4Design();
        d.txtDataEnCode = QStringLiteral("Ab1");
        d.optBarCode = 6;
        d.UpdateLabel();
        // The expected strings come from the encoder itself, so this test checks which type and
        // flag the design passes on, not the encoding.
        clsBarCode plain, full;
        QCOMPARE(d.strDataToEncode, plain.BarEncode(QStringLiteral("Ab1"), 3, true, false));
        d.optBarCode = 11;
        d.UpdateLabel();
        QCOMPARE(d.strDataToEncode, full.BarEncode(QStringLiteral("Ab1"), 3, false, false));
        QVERIFY(d.strDataToEncode.size() > plain.BarEncode(QStringLiteral("Ab1"), 3, true, false).size());
    }

    void switchesZeroTheirHeights()
    {
        LabelDesign d = a4Design();
        // All four heights must start above zero, or the zeros checked below would prove nothing.
        QVERIFY(d.mbDHeight > 0 && d.mbPHeight > 0 && d.mbCHeight > 0 && d.mbBHeight > 0);
        // A ticked box means "without" that part, so setting all four to true hides everything.
        d.chkWdescription = d.chkWPrice = d.chkWCode = d.chkWBarCode = true;
        d.UpdateLabel();
        QCOMPARE(d.mbDHeight, 0);
        QCOMPARE(d.mbPHeight, 0);
        QCOMPARE(d.mbCHeight, 0);
        QCOMPARE(d.mbBHeight, 0);
        QVERIFY(!d.descriptionBox.visible && !d.priceBox.visible && !d.codeBox.visible && !d.barsBox.visible);
    }

    // The sample's boxes stack inside the outline, 58 twips apart.
    void sampleBoxesStack()
    {
        LabelDesign d = a4Design();
        QCOMPARE(d.descriptionBox.left, 283);
        QCOMPARE(d.descriptionBox.top, 283);
        // The margin is taken off on both sides: 3402 - 566 = 2836 twips.
        QCOMPARE(d.descriptionBox.width, 3402 - 2 * 283);
        QCOMPARE(d.priceBox.top, d.descriptionBox.top + d.mbDHeight + 58);
        QCOMPARE(d.barsBox.top, d.priceBox.top + d.mbPHeight + 58);
        QCOMPARE(d.codeBox.top, d.barsBox.top + d.mbBHeight + 58);
        // The outline is taller than the label by the height of the code box, which stands last in
        // the stack.
        QCOMPARE(d.outlineHeight, d.mbLHeight + d.codeBox.height);
        // A description box narrower than its 200-twip allowance still has a line.
        d.txtLabelLength = QStringLiteral("10");
        // 10 mm is 567 twips and the two margins take 566, so the description is left 1 twip wide.
        // The line count must cope with that.
        d.txtMargin = QStringLiteral("5");
        d.UpdateLabel();
        QVERIFY(d.descriptionBox.height > 0);
    }

    // An address of five lines gets (at least) five lines of height.
    void addressLinesCount()
    {
        LabelDesign d = a4Design();
        d.txtDescription = QStringLiteral("Northwind\r\n1 Harbour Rd\r\nSuite 4\r\nPortland\r\nUSA");
        d.UpdateLabel();
        // A line takes 32 twips for each point of font size. The four CR LF pairs make five lines;
        // counting CR and LF separately would give nine.
        QCOMPARE(d.mbDHeight, qint32(d.descriptionFont.size * 32 * 5));
    }

    void unencodableCodeIsReported()
    {
        LabelDesign d = a4Design();
        // The loaded code is ABC123, so its letters are what the encoder has to refuse.
        d.optBarCode = 0;          // EAN 13 takes digits only
        d.UpdateLabel();
        QVERIFY(!d.encoderError.isEmpty());
    }
};

// The test class is declared in this source file, so its moc output has to be included below for
// the Q_OBJECT parts to be defined.
TRO_TEST_MAIN(tst_labeldesign)
#include "tst_labeldesign.moc"
