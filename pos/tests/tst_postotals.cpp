// The totals of a point-of-sale receipt: line amounts, discount above an
// amount, tax on top of the prices or included in them, halves to even.
#include "core/Module1.h"
#include "pos/PosReceipt.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using Pos::PosLine;
using Pos::PosReceipt;

// These tests need no database: they fill the lines directly instead of ringing up items, and look
// at the sums that TotalSum leaves in the receipt.
class TestPosTotals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void totals_data();
    void totals();
    void emptyReceiptTotalsZero();
    void zeroLinesAreDropped();
};

namespace {

// "3x1.10Y;1x2.50N": quantity, price and taxable flag of each line.
QList<PosLine> parseLines(const QString &text)
{
    QList<PosLine> out;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        PosLine l;
        // The last character is the flag and the rest splits at the x: "3x1.10Y" gives quantity 3,
        // price 1.1 and Y. A minus sign belongs to the quantity.
        const QStringList qp = part.chopped(1).split(QLatin1Char('x'));
        l.Quantity = qp[0].toDouble();
        l.UnitPrice = qp[1].toDouble();
        l.Taxable = part.right(1);
        // Counts from 1, so each line is a different item.
        l.ProductKey = int(out.size()) + 1;
        out << l;
    }
    return out;
}

}

void TestPosTotals::totals_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("inclTax");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("amountDiscount");
    QTest::addColumn<double>("subtotal");
    QTest::addColumn<double>("discountAmount");
    QTest::addColumn<double>("taxAmount");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("firstPriceAmount"); // the grid's price and amount of line 1
    QTest::addColumn<QString>("comment");

    QTest::newRow("no tax settings") << "3x1.10Y;1x2.50N" << 0 << 0.0 << 0.0 << 0.0 << 5.80 << 0.0 << 0.0 << 5.80
                                     << "1.1|3.3" << "";
    // The discount needs a sum above the amount. 100 is not above 100, so nothing is taken off; in
    // the next row 100.01 is, and 10 % of it, 10.001, rounds to 10.00 and leaves 90.01.
    QTest::newRow("at the discount amount") << "1x100Y" << 0 << 0.0 << 10.0 << 100.0 << 100.0 << 0.0 << 0.0 << 100.0
                                            << "100|100" << "";
    QTest::newRow("a cent above it") << "1x100.01Y" << 0 << 0.0 << 10.0 << 100.0 << 100.01 << -10.0 << 0.0 << 90.01
                                     << "100.01|100.01" << "";
    // The prices on the lines are without tax, and the grid shows them with it: 10 becomes 11 and
    // two make 22. The subtotal stays 20.
    QTest::newRow("prices include tax") << "2x10Y" << 1 << 10.0 << 0.0 << 0.0 << 20.0 << 0.0 << 2.0 << 22.0
                                        << "11|22" << "Tax include: 2.00";
    // The discount is 10 % of the 22 with tax, 2.20, and leaves 19.80. The tax shown is 2.00 less
    // 10 %, 1.80, so subtotal, discount and tax do not add up to the total in this mode.
    QTest::newRow("prices include tax, discount") << "2x10Y" << 1 << 10.0 << 10.0 << 0.0 << 20.0 << -2.20 << 1.80
                                                  << 19.80 << "11|22" << "Tax include: 1.80";
    // Only the 20 of the first line is taxed: 22 + 5 = 27.
    QTest::newRow("included tax only on taxable lines") << "2x10Y;1x5N" << 1 << 10.0 << 0.0 << 0.0 << 25.0 << 0.0
                                                        << 2.0 << 27.0 << "11|22" << "Tax include: 2.00";
    // 0.125 is exact in binary, so this is a true half and goes to the even 0.12, not 0.13. The
    // unit price itself is not rounded.
    QTest::newRow("half rounds to even") << "1x0.125Y" << 0 << 0.0 << 0.0 << 0.0 << 0.12 << 0.0 << 0.0 << 0.12
                                         << "0.125|0.12" << "";
    QTest::newRow("no discount: tax on the whole taxable sum") << "1x50Y" << 0 << 10.0 << 10.0 << 100.0 << 50.0 << 0.0
                                                                << 5.0 << 55.0 << "50|50" << "";
    // The discount is 10 % of 300. The taxable 200 shrinks by the same 10 % to 180, which gives a
    // tax of 18, and 300 - 30 + 18 = 288.
    QTest::newRow("discount lowers the taxed base") << "1x200Y;1x100N" << 0 << 10.0 << 10.0 << 100.0 << 300.0 << -30.0
                                                     << 18.0 << 288.0 << "200|200" << "";
    // A negative line counts against the others: -2.50 + 5.00 = 2.50.
    QTest::newRow("a subtracted item") << "-1x2.50Y;2x2.50Y" << 0 << 0.0 << 0.0 << 0.0 << 2.50 << 0.0 << 0.0 << 2.50
                                       << "2.5|-2.5" << "";
}

void TestPosTotals::totals()
{
    QFETCH(QString, lines);
    QFETCH(int, inclTax);
    QFETCH(double, tax);
    QFETCH(double, discount);
    QFETCH(double, amountDiscount);
    PosReceipt r;
    Pos::PosSettings s;
    s.InclTax = inclTax;
    s.Tax = tax;
    s.Discount = discount;
    s.AmountDiscount = amountDiscount;
    r.applySettings(s);
    r.lines = parseLines(lines);
    r.TotalSum();
    QTEST(r.mSubtotal, "subtotal");
    QTEST(r.mDiscountAmount, "discountAmount");
    QTEST(r.mTaxAmount, "taxAmount");
    QTEST(r.mTotal, "total");
    QTEST(r.mComments, "comment");
    const PosLine &first = r.lines.first();
    // Picks the pair of price and amount that belongs to the tax mode, as the two modes fill
    // different fields of the line.
    const QString shown = inclTax ? QStringLiteral("%1|%2").arg(first.PriceWithTax).arg(first.AmountWithTax)
                                  : QStringLiteral("%1|%2").arg(first.UnitPrice).arg(first.Extention);
    QTEST(shown, "firstPriceAmount");
    // The percentage stays as it was set, even in the rows where the discount is not applied.
    QCOMPARE(r.mDiscountProc, discount);
}

void TestPosTotals::emptyReceiptTotalsZero()
{
    PosReceipt r;
    int changed = 0;
    r.linesChanged = [&] { ++changed; };
    // A leftover total, so that the 0 below must come from TotalSum.
    r.mTotal = 12;
    r.TotalSum();
    QCOMPARE(r.mTotal, 0.0);
    // The listener is told once even when there are no lines, so a view can clear itself.
    QCOMPARE(changed, 1);
}

void TestPosTotals::zeroLinesAreDropped()
{
    PosReceipt r;
    r.lines = parseLines(QStringLiteral("0x1Y;2x3N;0x5Y"));
    // The result tells whether any line is left, not whether one was dropped: true here with one
    // of three remaining, false below where both go.
    QVERIFY(r.dropZeroLines());
    QCOMPARE(r.lines.size(), 1);
    QCOMPARE(r.lines.first().Quantity, 2.0);
    r.lines = parseLines(QStringLiteral("0x1Y;0x5Y"));
    QVERIFY(!r.dropZeroLines());
}

TRO_TEST_GUILESS_MAIN(TestPosTotals)
#include "tst_postotals.moc"
