// One text for an amount wherever it shows: the editor's boxes, the lists,
// the printed page and the HTML page all write a stored amount alike, also
// an unrounded one kept by an older database.
#include "core/Money.h"
#include "core/Module1.h"
#include "mail/html/HtmlBlocks.h"
#include "database/RecordsetModel.h"
#include "rendering/FieldValues.h"
#include "testsupport/TestMain.h"

#include <QLocale>
#include <QtTest>

class TestAmountText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QLocale() copies this default, so the expected commas and points do not depend on the
        // machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Module1::AmountDecimals = 2;
        Module1::PriceDecimals = 2;
    }

    void everyOutputAlike_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("order total of an old database") << 427.635 << QStringLiteral("427.64");
        QTest::newRow("its tax") << 29.835 << QStringLiteral("29.84");
        QTest::newRow("fraction of a cent") << 108.30625 << QStringLiteral("108.31");
        QTest::newRow("half cent shown away from zero") << 0.125 << QStringLiteral("0.13");
        // The nearest double lies just under 2.675, so rounding the bare binary value would give
        // 2.67.
        QTest::newRow("half cent, binary below") << 2.675 << QStringLiteral("2.68");
        QTest::newRow("negative balance") << -1.015575 << QStringLiteral("-1.02");
        // The value rounds to zero, and the minus sign has to go with it.
        QTest::newRow("no negative zero") << -0.004 << QStringLiteral("0.00");
        QTest::newRow("grouped") << 1234567.895 << QStringLiteral("1,234,567.90");
        QTest::newRow("balance of a float sum") << 12.699999999999989 << QStringLiteral("12.70");
    }

    void everyOutputAlike()
    {
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QCOMPARE(Money::amountText(stored), shown);
        QCOMPARE(Money::amountText(QVariant(stored)), shown);
        QCOMPARE(HtmlPage::money(stored), shown);
        QCOMPARE(RecordsetModel::formatValue(stored, RecordsetModel::Amount), shown);
        QCOMPARE(Rendering::FormatNumber(stored, Module1::NumberFormat(2), QLocale()), shown);
        QCOMPARE(Money::amountText(stored, QLocale(QLocale::English)), shown);
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        QTest::newRow("7.55625") << 7.55625 << 2 << 7.56;
        QTest::newRow("0.125") << 0.125 << 2 << 0.12;
        // 13.5 cents lies between 13 and 14, and 14 is the even one; with 12.5 cents in the row
        // above it is 12.
        QTest::newRow("0.135") << 0.135 << 2 << 0.14;
        QTest::newRow("2.5 whole") << 2.5 << 0 << 2.0;
        QTest::newRow("3.5 whole") << 3.5 << 0 << 4.0;
        QTest::newRow("-2.675") << -2.675 << 2 << -2.68;
        QTest::newRow("near a half but not one") << 0.12500001 << 2 << 0.13;
        QTest::newRow("-2.5 whole") << -2.5 << 0 << -2.0;
        QTest::newRow("-3.5 whole") << -3.5 << 0 << -4.0;
        QTest::newRow("-0.5 whole") << -0.5 << 0 << 0.0;
        // Just below 2^52 doubles are 0.5 apart, so this half is held exactly.
        QTest::newRow("half of a large whole") << 4503599627370494.5 << 0 << 4503599627370494.0;
        // 2^53 + 1 has no double of its own. Both literals become the same neighbour, and the row
        // expects it back unchanged.
        QTest::newRow("large whole") << 9007199254740993.0 << 0 << 9007199254740993.0;
        // Scaled by 10000 this is 10000.5, whose even neighbour is 10000.
        QTest::newRow("4 decimals") << 1.00005 << 4 << 1.0;
        // The largest double below 0.5. Adding 0.5 to it gives exactly 1.0, so rounding by floor(x
        // + 0.5) would wrongly return 1.
        QTest::newRow("below 0.5") << 0.49999999999999994 << 0 << 0.0;
    }

    // Every half cent from -20.005 to 20.005 goes to its even neighbour, and
    // every value a hair off a half to its nearest cent.
    void roundHalfEvenCents()
    {
        for (int n = -2001; n <= 2000; ++n) {
            const double half = (2.0 * n + 1) / 200.0;
            // For n = 12 the half is 0.125 and 12 is even, giving 0.12; for n = 13 it is 0.135 and
            // gives 0.14. The test also holds for negative n, where an odd remainder is -1.
            const int even = n % 2 == 0 ? n : n + 1;
            QCOMPARE(Money::roundHalfEven(half, 2), even / 100.0);
            QCOMPARE(Money::roundHalfEven(half + 0.0004, 2), (n + 1) / 100.0);
            QCOMPARE(Money::roundHalfEven(half - 0.0004, 2), n / 100.0);
        }
    }

    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, rounded);
        QCOMPARE(Money::roundHalfEven(value, decimals), rounded);
    }

    void storedTextsAndNull()
    {
        QCOMPARE(Money::amountText(QVariant()), QString());
        // Text that is no number gives an empty text, as Null does, and not 0.00.
        QCOMPARE(Money::amountText(QVariant(QStringLiteral("abc"))), QString());
        QCOMPARE(Money::amountText(QVariant(QStringLiteral("427.635"))), QStringLiteral("427.64"));
        QCOMPARE(Money::text(5, 0), QStringLiteral("5"));
        // The last argument switches grouping off, so the thousands comma is missing.
        QCOMPARE(Money::text(1234.5, 2, QLocale(QLocale::English), false), QStringLiteral("1234.50"));
    }
};

TRO_TEST_MAIN(TestAmountText)

#include "tst_amounttext.moc"
