/*
 * Computes the amounts of a purchase order from its lines and header, changing both in place.
 * calculatePOrderTotals walks the lines once in order, since subtotal, group and percent lines
 * depend on what came before, then derives discount, taxes and balance. rescalePOrderAmounts
 * multiplies prices and entered amounts by a factor but leaves subtotal, total and balance alone,
 * so the calculation must follow it.
 */
#include "purchasing/POrderTotals.h"

#include "items/PriceMethods.h"

#include <cmath>

namespace Purchasing {

namespace {

constexpr int totSubtotalLine = 6;
constexpr int totGroupLine = 7;
constexpr int totDiscountLine = 8;
constexpr int totGroupEndLine = 77;
constexpr int totPercentLine = 100;

bool totTaxableFlag(const QString &t)
{
    return t == QLatin1String("Y") || t == QLatin1String("y");
}

}

POTotalsSums calculatePOrderTotals(std::vector<POTotalsLine> &lines, POTotalsHeader &h, int priceDecimals)
{
    // S sums the order, T its taxable part, U and G the lines since a subtotal, H the whole group,
    // and P holds the previous line's amount.
    double S = 0, T = 0, U = 0, G = 0, H = 0, P = 0;
    bool inGroup = false;
    for (POTotalsLine &l : lines) {
        l.UnitPrice = modFunctions::RoundHalfEven(l.UnitPrice, priceDecimals);
        l.Extention = l.UnitPrice * l.Quantity;
        // The price is a percentage of the line before: -10 after a subtotal of 30 gives -3.
        if (l.ItemType == totDiscountLine || l.ItemType == totPercentLine)
            l.Extention = l.UnitPrice * P / 100 + 0.0; // never a negative zero
        if (l.ItemType != totGroupEndLine && l.ItemType != totSubtotalLine) {
            S += l.Extention;
            if (totTaxableFlag(l.Taxable))
                T += l.Extention;
            U += l.Extention;
            G += l.Extention;
            H += l.Extention;
        }
        if (l.ItemType == totGroupLine) {
            G = 0;
            H = 0;
            inGroup = true;
        }
        if (l.ItemType == totSubtotalLine) {
            l.Extention = inGroup ? G : U;
            l.Quantity = 0;
            l.UnitPrice = 0;
            l.Taxable = QStringLiteral("N");
            U = 0;
            G = 0;
        }
        if (l.ItemType == totGroupEndLine) {
            l.Extention = H;
            l.Quantity = 0;
            l.UnitPrice = 0;
            l.Taxable = QStringLiteral("N");
            inGroup = false;
            G = 0;
            H = 0;
        }
        P = l.Extention;
    }
    // A percent discount is an amount of the line subtotal, to the cent.
    if (h.DiscountProc != 0)
        h.Discount = modFunctions::RoundHalfEven(-S * h.DiscountProc / 100, 2) + 0.0;
    const double D = h.Discount;
    h.SubTotal = S + D;
    // Spreads the discount over the taxable part: with S 200, T 100 and D -20, T becomes 90. The
    // test avoids dividing by zero.
    if (S != 0)
        T = T + D * T / S;
    if (h.CalcTax)
        h.Tax = (h.TaxShipping ? T + h.Shipping : T) * h.TaxRate / 100;
    if (h.CalcTax2)
        h.Tax2 = (h.TaxShipping2 ? T + h.Shipping : T) * h.TaxRate2 / 100;
    h.Total = h.Shipping + h.SubTotal + h.Tax + h.Tax2;
    h.BalanceDue = h.Total - h.Paid;
    return {S, T};
}

void rescalePOrderAmounts(std::vector<POTotalsLine> &lines, POTotalsHeader &h, double factor, int priceDecimals,
                          int amountDecimals)
{
    if (lines.empty())
        return;
    for (POTotalsLine &l : lines) {
        l.UnitPrice = modFunctions::RoundHalfEven(factor * l.UnitPrice, priceDecimals);
        l.Extention = l.UnitPrice * l.Quantity;
    }
    // A percent discount and calculated taxes are skipped, as the next calculation derives them
    // from the new prices.
    if (h.DiscountProc == 0)
        h.Discount = modFunctions::RoundHalfEven(factor * h.Discount, amountDecimals);
    h.Shipping = modFunctions::RoundHalfEven(factor * h.Shipping, amountDecimals);
    if (!h.CalcTax)
        h.Tax = modFunctions::RoundHalfEven(factor * h.Tax, amountDecimals);
    if (!h.CalcTax2)
        h.Tax2 = modFunctions::RoundHalfEven(factor * h.Tax2, amountDecimals);
}

}
