// The totals of a sales document on plain values: line amounts and taxes,
// discount, percentage, subtotal and group lines, the header totals, the
// conversion by a factor and the line taxes after a typed rate.
#include "sales/SalesDocument.h"
#include "sales/SalesTotals.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using namespace Sales;

namespace {

// Type 2 is an ordinary line of quantity times price. For types 8 and 100 the price argument is
// read as a percentage, and types 6, 7 and 77 are the subtotal, group and group closing lines.
TotalsLine line(double q, double p, bool taxable, int type = 2)
{
    TotalsLine l;
    l.Quantity = q;
    l.UnitPrice = p;
    l.Taxable = taxable ? QStringLiteral("Y") : QStringLiteral("N");
    l.ItemType = type;
    return l;
}

// Lines of amount 500 of which 300 taxable, 10 % discount, tax 8 % calculated.
std::vector<TotalsLine> base()
{
    // One line is taxable and one is not, so a tax wrongly taken from the whole 500 would show up
    // as a different figure.
    return {line(1, 300, true), line(1, 200, false)};
}

TotalsHeader baseHeader()
{
    TotalsHeader h;
    h.DiscountProc = 10;
    h.TaxRate = 8;
    h.CalcTax = true;
    return h;
}

}

// Qt Test keeps data columns in QVariant, so the header type must be known to the meta-type system
// before it can be a column.
Q_DECLARE_METATYPE(std::vector<Sales::TotalsLine>)
Q_DECLARE_METATYPE(Sales::TotalsHeader)

class TestSalesTotals : public QObject
{
    Q_OBJECT
private slots:
    void headerTotals_data();
    void headerTotals();
    void discountAndPercentageLines_data();
    void discountAndPercentageLines();
    void subtotalsAndGroups();
    void priceFromAmount();
    void headerTotalsToTheCent_data();
    void headerTotalsToTheCent();
    void roundingHalfToEven_data();
    void roundingHalfToEven();
    void pricesIncludeTax();
    void conversion();
    void conversionConvertsTheFee();
    void typedDiscountReducesTaxableAmount();
    void lineTaxesAfterTypedRate();
};

void TestSalesTotals::headerTotals_data()
{
    QTest::addColumn<TotalsHeader>("header");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("subTotal");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("balanceDue");

    // The rows share one header that is changed step by step, and each row stores a copy of its
    // state at that point. Moving a row therefore changes its input; only the assignments from
    // baseHeader() start again.
    TotalsHeader h = baseHeader();
    // The discount is 10 % of 500, which leaves 450. The taxable 300 shrinks in the same
    // proportion to 270, and 8 % of that is 21.6, so the total is 471.6.
    QTest::newRow("discount 10 %, tax 8 %") << h << -50.0 << 450.0 << 21.6 << 471.6 << 471.6;
    h.Shipping = 10;
    QTest::newRow("shipping not taxed") << h << -50.0 << 450.0 << 21.6 << 481.6 << 481.6;
    // Taxed shipping joins the taxable amount without being discounted: (270 + 10) × 8 % = 22.4.
    h.TaxShipping = true;
    QTest::newRow("shipping taxed") << h << -50.0 << 450.0 << 22.4 << 482.4 << 482.4;
    // The 10 now contains its own tax of 10 - 10 / 1.08 = 0.7407, which is added to 21.6 for the
    // tax figure. The total stays at 450 + 10 + 21.6 = 481.6, because that part is already inside
    // the shipping charge.
    h.ShippingIncTax = true;
    // The tax of 22.3407… is charged to the cent.
    QTest::newRow("shipping includes its tax") << h << -50.0 << 450.0 << 22.34 << 481.6 << 481.6;
    h = baseHeader();
    // The fee is taxed even with TaxShipping off: (270 + 20) × 8 % = 23.2, and 450 + 20 + 23.2 =
    // 493.2.
    h.Fee = 20;
    QTest::newRow("fee taxed without shipping tax") << h << -50.0 << 450.0 << 23.2 << 493.2 << 493.2;
    // Overpayment is not cut off at zero: 493.2 - 500 = -6.8. The sales receipt in the next row
    // has the same payment and still ends at 0.
    h.Paid = 500;
    QTest::newRow("paid more than the total") << h << -50.0 << 450.0 << 23.2 << 493.2 << -6.8;
    h.SaleReceipt = true;
    QTest::newRow("sales receipt owes nothing") << h << -50.0 << 450.0 << 23.2 << 493.2 << 0.0;
    h = baseHeader();
    // With CalcTax off the tax is input rather than result, so 7 passes through and 450 + 7 = 457.
    h.CalcTax = false;
    h.Tax = 7;
    QTest::newRow("typed tax kept") << h << -50.0 << 450.0 << 7.0 << 457.0 << 457.0;
}

void TestSalesTotals::headerTotals()
{
    QFETCH(TotalsHeader, header);
    SalesTotals t;
    std::vector<TotalsLine> lines = base();
    // Recalculate writes its results into the lines and the header passed to it, so the checks
    // read the same header that went in.
    t.Recalculate(lines, header);
    QCOMPARE(t.E, 500.0);
    QCOMPARE(t.TE, 300.0);
    QTEST(header.Discount, "discount");
    QTEST(header.SubTotal, "subTotal");
    QTEST(header.Tax, "tax");
    QTEST(header.Total, "total");
    QTEST(header.BalanceDue, "balanceDue");
}

// The header totals are what the customer is charged: kept at the amount
// decimals (halves to even), so a payment of the printed total leaves
// nothing owing.
void TestSalesTotals::headerTotalsToTheCent_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("total");
    // 100.75 × 7.5 % is 7.55625, charged as 7.56, and the total adds the rounded tax: 100.75 +
    // 7.56 = 108.31.
    QTest::newRow("7.55625 of tax") << 1.0 << 100.75 << 7.5 << 7.56 << 108.31;
    // 397.80 × 7.5 % is 29.835, halfway between 29.83 and 29.84, and goes to the even last digit.
    QTest::newRow("a half cent of tax goes to even") << 1.0 << 397.80 << 7.5 << 29.84 << 427.64;
    QTest::newRow("the half below even") << 1.0 << 137.80 << 7.5 << 10.34 << 148.14;
    // 3 × 0.335 is 1.005, which must become 1.00; rounding halves up would charge 1.01.
    QTest::newRow("no tax, the half cent to even") << 3.0 << 0.335 << 0.0 << 0.0 << 1.0;
}

void TestSalesTotals::headerTotalsToTheCent()
{
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, rate);
    QFETCH(double, tax);
    QFETCH(double, total);
    SalesTotals t;
    // Three price decimals keep 0.335 as typed; at two it would be rounded before the
    // multiplication and the half cent would never arise.
    t.priceDecimals = 3;
    TotalsHeader h;
    h.TaxRate = rate;
    h.CalcTax = rate != 0;
    std::vector<TotalsLine> lines = {line(quantity, price, true)};
    t.Recalculate(lines, h);
    QCOMPARE(h.Tax, tax);
    QCOMPARE(h.Total, total);
    QCOMPARE(h.SubTotal + h.Tax, h.Total);
    QCOMPARE(h.BalanceDue, total);
    // Paying the printed total in full leaves a balance of exactly 0.
    h.Paid = total;
    // Only the payment has changed, so the header is recalculated alone, without the lines. The
    // comparison of doubles is relative, so against 0.0 it accepts nothing but an exact zero.
    t.CalculateTotals(h);
    QCOMPARE(h.BalanceDue, 0.0);
}

void TestSalesTotals::discountAndPercentageLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("tax");
    // Both lines take 10 % of the line above, of its amount 200 and also of its tax 16. They
    // differ only in sign.
    QTest::newRow("discount line") << 8 << -20.0 << -1.6;
    QTest::newRow("percentage line") << 100 << 20.0 << 1.6;
}

void TestSalesTotals::discountAndPercentageLines()
{
    QFETCH(int, type);
    SalesTotals t;
    TotalsHeader h;
    h.TaxRate = 8;
    h.CalcTax = true;
    // Line of 200 with tax 16, then the line of percent 10.
    std::vector<TotalsLine> lines = {line(1, 200, true), line(0, 10, false, type)};
    // The second line is marked not taxable and yet receives tax, because it takes its share from
    // the tax of the line above and not from the rate.
    t.Recalculate(lines, h);
    QCOMPARE(lines[0].Tax, 16.0);
    QTEST(lines[1].Extention, "amount");
    QTEST(lines[1].Tax, "tax");
    QCOMPARE(t.E, 200 + lines[1].Extention);
    QCOMPARE(t.LT, 16 + lines[1].Tax);

    // As the first line of the document it takes nothing.
    std::vector<TotalsLine> first = {line(0, 10, false, type), line(1, 200, true)};
    t.Recalculate(first, h);
    QCOMPARE(first[0].Extention, 0.0);
    QCOMPARE(first[0].AmountWithTax, 0.0);
    QCOMPARE(first[0].Tax, 0.0);
}

// A subtotal adds up what came since the previous subtotal, so the second is 5 and not 65. Inside
// the group it gives 4 + 6 = 10, and the closing line adds 4 + 6 + 1 = 11 without counting that 10
// again.
void TestSalesTotals::subtotalsAndGroups()
{
    SalesTotals t;
    TotalsHeader h;
    std::vector<TotalsLine> lines = {
        line(1, 10, false), line(1, 20, false), line(1, 30, false), line(0, 0, false, 6), // subtotal 60
        line(1, 5, false),  line(0, 0, false, 6),                                          // subtotal 5
        line(1, 0, false, 7),                                                              // group line
        line(1, 4, false),  line(1, 6, false),  line(9, 9, true, 6),                       // subtotal in group 10
        line(1, 1, false),  line(0, 0, false, 77),                                         // group closing 11
    };
    t.Recalculate(lines, h);
    QCOMPARE(lines[3].Extention, 60.0);
    QCOMPARE(lines[5].Extention, 5.0);
    QCOMPARE(lines[9].Extention, 10.0);
    // The line went in with quantity 9, price 9 and taxable. A subtotal must lose all three, or it
    // would be charged like goods.
    QCOMPARE(lines[9].Quantity, 0.0);
    QCOMPARE(lines[9].UnitPrice, 0.0);
    QCOMPARE(lines[9].Taxable, QStringLiteral("N"));
    QCOMPARE(lines[11].Extention, 11.0);
    QCOMPARE(lines[11].AmountWithTax, 11.0);
    // Neither subtotal nor closing lines count in the document's sums.
    QCOMPARE(t.E, 60.0 + 5 + 11);
    QCOMPARE(h.Total, 76.0);
}

void TestSalesTotals::priceFromAmount()
{
    SalesTotals t;
    TotalsHeader h;
    h.PriceFromAmount = true;
    std::vector<TotalsLine> lines = {line(3, 0, false), line(0, 7, false)};
    lines[0].Extention = 100;
    lines[1].Extention = 50;
    t.Recalculate(lines, h);
    // Here the amount leads: 100 / 3 gives a price of 33.33, and the amount stays 100 instead of
    // being worked out again as 99.99.
    QCOMPARE(lines[0].UnitPrice, 33.33);
    QCOMPARE(lines[0].Extention, 100.0);
    QCOMPARE(lines[1].UnitPrice, 7.0);   // quantity 0 keeps the price
    QCOMPARE(lines[1].Extention, 50.0);
}

void TestSalesTotals::roundingHalfToEven_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("amount");
    // Both prices are exact in binary, so they are true halves. The pair is needed: rounding up
    // would give 0.13 for the first, rounding down 0.37 for the second.
    QTest::newRow("0.125 down to even") << 0.125 << 0.12;
    QTest::newRow("0.375 up to even") << 0.375 << 0.38;
}

void TestSalesTotals::roundingHalfToEven()
{
    QFETCH(double, price);
    SalesTotals t;
    t.priceDecimals = 3;
    TotalsHeader h;
    std::vector<TotalsLine> lines = {line(1, price, false)};
    t.Recalculate(lines, h);
    QCOMPARE(lines[0].UnitPrice, price);
    QTEST(lines[0].Extention, "amount");
}

void TestSalesTotals::pricesIncludeTax()
{
    SalesTotals t;
    TotalsHeader h;
    h.PricesIncTax = true;
    h.TaxRate = 10;
    h.TaxRate2 = 5;
    h.CalcTax = h.CalcTax2 = true;
    h.DiscountProc = 0;
    h.Discount = -10;
    std::vector<TotalsLine> lines = {line(2, 50, true), line(1, 20, true)};
    t.Recalculate(lines, h);
    // The lines come to 2 × 50 + 20 = 120, and both rates together are 15 %, which makes 18. That
    // is split by rate into 12 and 6; the typed discount of 10 lowers the subtotal but not these
    // taxes.
    const double LT = 120 * 15.0 / 100;
    QCOMPARE(t.LT, LT);
    QCOMPARE(h.Tax, LT * 10 / 15);
    QCOMPARE(h.Tax2, LT * 5 / 15);
    QCOMPARE(h.SubTotal, t.G - LT - 10);
    QCOMPARE(lines[0].PriceWithTax, 57.5);
}

void TestSalesTotals::conversion()
{
    SalesTotals t;
    TotalsHeader h;
    h.Shipping = 10;
    h.Discount = -5;
    h.TaxRate = 8;
    h.CalcTax = true;
    h.Tax = 3;
    h.Tax2 = 2.5;
    std::vector<TotalsLine> lines = {line(2, 10, true), line(1, 9.99, false)};
    // The factor is 0.8. Prices are rounded after conversion, 9.99 to 7.992 and so 7.99, and the
    // line tax is worked out from the new price: 2 × 8 × 8 % = 1.28.
    t.ConvertAmounts(lines, h, 1 / 1.25);
    QCOMPARE(lines[0].UnitPrice, 8.0);
    QCOMPARE(lines[1].UnitPrice, 7.99);
    QCOMPARE(lines[0].Tax, 1.28);
    QCOMPARE(h.Shipping, 8.0);
    QCOMPARE(h.Discount, -4.0);
    QCOMPARE(h.Tax, 3.0);  // calculated: left to the recalculation
    QCOMPARE(h.Tax2, 2.0); // typed: converted

    // A document without lines keeps its amounts.
    std::vector<TotalsLine> none;
    TotalsHeader empty;
    empty.Shipping = 10;
    t.ConvertAmounts(none, empty, 1 / 1.25);
    QCOMPARE(empty.Shipping, 10.0);
}

void TestSalesTotals::conversionConvertsTheFee()
{
    SalesTotals t;
    TotalsHeader h;
    h.Fee = 20;
    std::vector<TotalsLine> lines = {line(1, 10, false)};
    t.ConvertAmounts(lines, h, 1 / 1.25);
    QCOMPARE(h.Fee, 16.0);
}

void TestSalesTotals::typedDiscountReducesTaxableAmount()
{
    SalesTotals t;
    TotalsHeader h = baseHeader();
    // With the percentage at 0 the typed amount counts. 50 of 500 is a tenth, so the taxable 300
    // falls to 270 as in the first row of headerTotals_data.
    h.DiscountProc = 0;
    h.Discount = -50;
    std::vector<TotalsLine> lines = base();
    t.Recalculate(lines, h);
    QCOMPARE(h.SubTotal, 450.0);
    QCOMPARE(h.Tax, 21.6); // the same as a 10 % discount
    QCOMPARE(h.Total, 471.6);
}

void TestSalesTotals::lineTaxesAfterTypedRate()
{
    SalesTotals t;
    TotalsHeader h;
    h.TaxRate = 7.5;
    h.CalcTax = true;
    std::vector<TotalsLine> lines = {line(3, 1.99, true), line(1, 5, false)};
    // The untaxed line's amount is set by hand and must come back unchanged as its amount with
    // tax.
    lines[1].Extention = 5;
    t.RecalcLineTaxes(lines, h);
    QCOMPARE(lines[0].Tax, 0.45);          // 3 × 1.99 × 7.5 % = 0.44775
    QCOMPARE(lines[0].PriceWithTax, 2.14); // 1.99 + 0.15
    // 3 × 2.14 = 6.42, which agrees with the rounded amount 5.97 plus the tax of 0.45.
    QCOMPARE(lines[0].AmountWithTax, 6.42);
    QCOMPARE(lines[1].AmountWithTax, 5.0);
}

// No widget is used, so the test runs without a GUI application.
TRO_TEST_GUILESS_MAIN(TestSalesTotals)
#include "tst_salestotals.moc"
