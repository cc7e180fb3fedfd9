#pragma once

#include <QString>
#include <vector>

// The totals of a purchase order as plain values: every line's extension,
// the subtotal and group-end lines, the discount, the two taxes, the total
// and the balance due; and the rescaling of prices and amounts when the
// order's currency or rate changes. POrderDocument applies them to its rows.
namespace Purchasing {

struct POTotalsLine
{
    double Quantity = 0;
    double UnitPrice = 0;
    double Extention = 0;
    int ItemType = 0;
    QString Taxable;
    bool operator==(const POTotalsLine &) const = default;
};

struct POTotalsHeader
{
    double DiscountProc = 0, Discount = 0, SubTotal = 0, Shipping = 0;
    double TaxRate = 0, TaxRate2 = 0, Tax = 0, Tax2 = 0, Total = 0, BalanceDue = 0;
    bool CalcTax = false, TaxShipping = false, CalcTax2 = false, TaxShipping2 = false;
    double Paid = 0; // what was paid on the order (not a header column)
};

// The walk over the lines, then the header totals. The line subtotal S and
// the taxable sum T (after the discount's share) are returned for tests.
struct POTotalsSums
{
    double S = 0;
    double T = 0;
};
POTotalsSums calculatePOrderTotals(std::vector<POTotalsLine> &lines, POTotalsHeader &h, int priceDecimals);

// Prices and amounts times `factor`; a typed discount and typed taxes
// follow, a percent discount and calculated taxes are left to the totals.
// An order without lines keeps every amount.
void rescalePOrderAmounts(std::vector<POTotalsLine> &lines, POTotalsHeader &h, double factor, int priceDecimals,
                          int amountDecimals);

}
