// The totals of a purchase order as plain values: line extensions with the
// subtotal, group-end, discount and percent lines, the discount's share of
// the taxable sum, the two taxes with and without shipping, typed taxes, the
// price rounding, and the rescaling of a currency change.
#include "purchasing/POrderTotals.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using namespace Purchasing;

namespace {

// "quantity x price type taxable" per line, separated by ";", e.g.
// "1x100 2 Y; 0x0 6 N".
std::vector<POTotalsLine> parseLines(const QString &spec)
{
    // The string is split first on ";", then on blanks, then on "x". "1x-10 8 N" becomes quantity
    // 1, price -10, type 8, not taxable.
    std::vector<POTotalsLine> out;
    for (const QString &part : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Trimming matters because the specs write "; " between lines: the leading blank would
        // otherwise give an empty first field, and qp[1] below would be out of range.
        const QStringList f = part.trimmed().split(QLatin1Char(' '));
        const QStringList qp = f[0].split(QLatin1Char('x'));
        POTotalsLine l;
        l.Quantity = qp[0].toDouble();
        l.UnitPrice = qp[1].toDouble();
        // value() yields an empty string for a missing field, so a line without a type gets 0.
        // Quantity and price have no such fallback and must be in the spec.
        l.ItemType = f.value(1).toInt();
        l.Taxable = f.value(2);
        out.push_back(l);
    }
    return out;
}

QList<double> extensions(const std::vector<POTotalsLine> &lines)
{
    // Keeps the order of the lines, so the list can be compared with the "ext" column as a whole.
    QList<double> e;
    for (const POTotalsLine &l : lines)
        e << l.Extention;
    return e;
}

}

class TestPOrderTotals : public QObject
{
    Q_OBJECT
private slots:
    void totals_data();
    void totals();
    void subtotalLineClearsItsValues();
    void typedTaxKeptUntilCalculated();
    void priceRoundsHalfToEven_data();
    void priceRoundsHalfToEven();
    void rescaleHalvesTypedAmounts();
    void rescaleLeavesAnOrderWithoutLines();
};

void TestPOrderTotals::totals_data()
{
    // The names here must match the QFETCH and QTEST strings in totals(), and the << values of a
    // row follow the order of these columns.
    QTest::addColumn<QString>("lines");
    QTest::addColumn<double>("discountProc");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("shipping");
    QTest::addColumn<QString>("tax1"); // "rate calc ship" e.g. "10 1 1"
    QTest::addColumn<QString>("tax2");
    QTest::addColumn<QList<double>>("ext");
    QTest::addColumn<double>("subTotal");
    QTest::addColumn<double>("taxable");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("tax2Amount");
    QTest::addColumn<double>("total");

    // The type 6 line shows 100 + 50 = 150 and ignores its own 5x9. It adds nothing to the
    // subtotal (100 + 50 + 30 = 180) or, although marked Y, to the taxable 150.
    QTest::newRow("subtotal line sums the lines above")
        << "1x100 2 Y; 1x50 2 Y; 5x9 6 Y; 1x30 2 N" << 0.0 << 0.0 << 0.0 << "0 0 0" << "0 0 0"
        << QList<double>{100, 50, 150, 30} << 180.0 << 150.0 << 0.0 << 0.0 << 180.0;
    // 10% of 200 is 20. The taxable line is half of the order, so it carries half of the discount:
    // 100 - 10 = 90.
    QTest::newRow("percent discount shared over the taxable part")
        << "1x100 2 Y; 1x100 2 N" << 10.0 << 0.0 << 0.0 << "0 0 0" << "0 0 0"
        << QList<double>{100, 100} << 180.0 << 90.0 << 0.0 << 0.0 << 180.0;
    // The price of a type 8 line is read as a percentage: -10% of 200 is -20.
    QTest::newRow("discount line is a percent of the line above")
        << "1x200 2 N; 1x-10 8 N" << 0.0 << 0.0 << 0.0 << "0 0 0" << "0 0 0"
        << QList<double>{200, -20} << 180.0 << 0.0 << 0.0 << 0.0 << 180.0;
    // With no line above there is nothing to take the percentage of, so the extension is 0.
    QTest::newRow("discount line first gives 0")
        << "1x-10 8 N; 1x200 2 N" << 0.0 << 0.0 << 0.0 << "0 0 0" << "0 0 0"
        << QList<double>{0, 200} << 200.0 << 0.0 << 0.0 << 0.0 << 200.0;
    // 5% of the 100 above gives 5. Both lines are taxable, hence 105.
    QTest::newRow("percent line (100) like a discount line")
        << "2x50 2 Y; 1x5 100 Y" << 0.0 << 0.0 << 0.0 << "0 0 0" << "0 0 0"
        << QList<double>{100, 5} << 105.0 << 105.0 << 0.0 << 0.0 << 105.0;
    // Shipping joins the tax base: 10% of 100 + 1500 is 160, and 100 + 1500 + 160 = 1760.
    QTest::newRow("tax with shipping")
        << "1x100 2 Y" << 0.0 << 0.0 << 1500.0 << "10 1 1" << "0 0 0"
        << QList<double>{100} << 100.0 << 100.0 << 160.0 << 0.0 << 1760.0;
    // The same order taxed on the goods alone: 10% of 100 is 10.
    QTest::newRow("tax without shipping")
        << "1x100 2 Y" << 0.0 << 0.0 << 1500.0 << "10 1 0" << "0 0 0"
        << QList<double>{100} << 100.0 << 100.0 << 10.0 << 0.0 << 1610.0;
    QTest::newRow("second tax with shipping")
        << "1x100 2 Y" << 0.0 << 0.0 << 1500.0 << "0 0 0" << "10 1 1"
        << QList<double>{100} << 100.0 << 100.0 << 0.0 << 160.0 << 1760.0;
    // Without a percentage the typed -20 stands. The taxable line is 150 of 200, so it bears 15 of
    // it: 135, and 10% of that is 13.5.
    QTest::newRow("typed discount amount")
        << "1x150 2 Y; 1x50 2 N" << 0.0 << -20.0 << 0.0 << "10 1 0" << "0 0 0"
        << QList<double>{150, 50} << 180.0 << 135.0 << 13.5 << 0.0 << 193.5;
    // Both the subtotal and the group end give 10 + 20 = 30. The group end doesn't count the
    // subtotal line again, and the 5 after it stays outside the group.
    QTest::newRow("group end sums the group, subtotal inside sums since the header")
        << "1x0 7 Y; 1x10 2 Y; 1x20 2 Y; 1x0 6 N; 1x0 77 N; 1x5 2 Y" << 0.0 << 0.0 << 0.0 << "0 0 0" << "0 0 0"
        << QList<double>{0, 10, 20, 30, 30, 5} << 35.0 << 35.0 << 0.0 << 0.0 << 35.0;
}

void TestPOrderTotals::totals()
{
    QFETCH(QString, lines);
    QFETCH(double, discountProc);
    QFETCH(double, discount);
    QFETCH(double, shipping);
    QFETCH(QString, tax1);
    QFETCH(QString, tax2);
    std::vector<POTotalsLine> l = parseLines(lines);
    POTotalsHeader h;
    h.DiscountProc = discountProc;
    h.Discount = discount;
    h.Shipping = shipping;
    const QStringList t1 = tax1.split(QLatin1Char(' ')), t2 = tax2.split(QLatin1Char(' '));
    h.TaxRate = t1[0].toDouble();
    h.CalcTax = t1[1] == QLatin1String("1");
    h.TaxShipping = t1[2] == QLatin1String("1");
    h.TaxRate2 = t2[0].toDouble();
    h.CalcTax2 = t2[1] == QLatin1String("1");
    h.TaxShipping2 = t2[2] == QLatin1String("1");
    // A non-zero payment makes the BalanceDue check below differ from Total.
    h.Paid = 5;
    const POTotalsSums s = calculatePOrderTotals(l, h, 2);
    QTEST(extensions(l), "ext");
    QTEST(h.SubTotal, "subTotal");
    QTEST(s.T, "taxable");
    QTEST(h.Tax, "tax");
    QTEST(h.Tax2, "tax2Amount");
    QTEST(h.Total, "total");
    QCOMPARE(h.BalanceDue, h.Total - 5);
    // The fixed -20 fits the one percent row in the table, 10% of 200. Another percent row with a
    // different result would need its own expected value.
    if (discountProc != 0)
        QCOMPARE(h.Discount, -20.0);
}

void TestPOrderTotals::subtotalLineClearsItsValues()
{
    // Index 2 is a subtotal and index 6 a group end. Both start with a quantity, a price and "Y"
    // so that the clearing can be seen.
    std::vector<POTotalsLine> l = parseLines(QStringLiteral("1x100 2 Y; 1x50 2 Y; 3x7 6 Y; 1x30 2 N; 1x0 7 Y; 2x4 2 Y; 1x99 77 Y"));
    POTotalsHeader h;
    calculatePOrderTotals(l, h, 2);
    for (size_t i : {size_t(2), size_t(6)}) {
        QCOMPARE(l[i].Quantity, 0.0);
        QCOMPARE(l[i].UnitPrice, 0.0);
        QCOMPARE(l[i].Taxable, QStringLiteral("N"));
    }
    QCOMPARE(l[2].Extention, 150.0);
    // 2 x 4 since the header at index 4; the lines before the header stay out of the group's sum.
    QCOMPARE(l[6].Extention, 8.0);
}

void TestPOrderTotals::typedTaxKeptUntilCalculated()
{
    std::vector<POTotalsLine> l = parseLines(QStringLiteral("1x100 2 Y"));
    POTotalsHeader h;
    h.TaxRate = 10;
    h.Tax = 7.77;
    h.Tax2 = 1.11;
    // Run twice, because a typed tax must be neither overwritten nor added up by repeated
    // calculation. Total is 100 + 7.77 + 1.11 = 108.88 although a rate of 10 is set.
    calculatePOrderTotals(l, h, 2);
    calculatePOrderTotals(l, h, 2);
    QCOMPARE(h.Tax, 7.77);
    QCOMPARE(h.Tax2, 1.11);
    QCOMPARE(h.Total, 108.88);
    // Once the tax is calculated, the typed 7.77 gives way to 10% of 100.
    h.CalcTax = true;
    calculatePOrderTotals(l, h, 2);
    QCOMPARE(h.Tax, 10.0);
}

void TestPOrderTotals::priceRoundsHalfToEven_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("rounded");
    // 0.125 and 0.375 are exact in binary, so they are true ties at two decimals: one goes down to
    // the even 2, the other up to the even 8.
    QTest::newRow("0.125") << 0.125 << 0.12;
    QTest::newRow("0.375") << 0.375 << 0.38;
    QTest::newRow("2.5 whole") << 2.5 << 2.5;
}

void TestPOrderTotals::priceRoundsHalfToEven()
{
    QFETCH(double, price);
    std::vector<POTotalsLine> l = {{4, price, 0, 2, QStringLiteral("Y")}};
    POTotalsHeader h;
    calculatePOrderTotals(l, h, 2);
    QTEST(l[0].UnitPrice, "rounded");
    // The extension follows the rounded price: 0.125 gives 4 x 0.12 = 0.48, not 0.50.
    QCOMPARE(l[0].Extention, l[0].UnitPrice * 4);
}

void TestPOrderTotals::rescaleHalvesTypedAmounts()
{
    // At a rate of one half, 3x10 becomes 3x5 = 15 and 5.5 becomes 2.75. Quantities stay as they
    // are.
    std::vector<POTotalsLine> l = parseLines(QStringLiteral("3x10 2 Y; 1x5.5 2 N"));
    POTotalsHeader h;
    h.Discount = -4;
    h.Shipping = 12;
    h.Tax = 3;
    h.Tax2 = 2;
    // The two taxes take different paths: Tax counts as typed and is halved to 1.5, while Tax2
    // keeps its 2.
    h.CalcTax2 = true; // calculated: left to the totals
    rescalePOrderAmounts(l, h, 1.0 / 2.0, 2, 2);
    QCOMPARE(l[0].UnitPrice, 5.0);
    QCOMPARE(l[0].Extention, 15.0);
    QCOMPARE(l[1].UnitPrice, 2.75);
    QCOMPARE(h.Discount, -2.0);
    QCOMPARE(h.Shipping, 6.0);
    QCOMPARE(h.Tax, 1.5);
    QCOMPARE(h.Tax2, 2.0);
    // A percent discount is the totals' to recompute.
    h.DiscountProc = 10;
    h.Discount = -4;
    rescalePOrderAmounts(l, h, 0.5, 2, 2);
    QCOMPARE(h.Discount, -4.0);
}

void TestPOrderTotals::rescaleLeavesAnOrderWithoutLines()
{
    // With no lines the rescaling leaves the header alone too, so the shipping stays 12 instead of
    // becoming 6.
    std::vector<POTotalsLine> l;
    POTotalsHeader h;
    h.Shipping = 12;
    rescalePOrderAmounts(l, h, 0.5, 2, 2);
    QCOMPARE(h.Shipping, 12.0);
}

TRO_TEST_GUILESS_MAIN(TestPOrderTotals)
#include "tst_pordertotals.moc"
