/*
 * Works out a receipt's money in two passes over the same lines. The first rounds prices, fills
 * the subtotal, group-close and percentage rows in row order, and gathers the line and taxable
 * sums from which the header figures follow. The second needs the finished header, because it
 * spreads discount, shipping and tax back over the lines as unit cost. Rescaling changes only the
 * input amounts, so the totals have to be calculated again after it.
 */
#include "purchasing/ReceivingTotals.h"

#include "items/PriceMethods.h"

namespace Purchasing {

namespace {

double roundEven(double v, int decimals)
{
    return modFunctions::RoundHalfEven(v, decimals);
}

bool isTaxable(const ReceivingLine &l)
{
    return l.Taxable == QLatin1String("Y");
}

}

void CalculateReceivingTotals(std::vector<ReceivingLine> &lines, ReceivingHeader &h, int priceDecimals,
                              int amountDecimals)
{
    double lineSum = 0, taxableSum = 0, sinceSubtotal = 0, sinceGroup = 0, groupSum = 0, previous = 0;
    bool inGroup = false;
    for (ReceivingLine &l : lines) {
        l.ReceivPrice = roundEven(l.ReceivPrice, priceDecimals);
        double amount = l.ReceivPrice * l.ToDayReceiv;
        // These rows carry a percent in ReceivPrice and apply it to the row just above: -10 below
        // an amount of 200 gives -20.
        if (l.ItemType == RecvKind::Discount || l.ItemType == RecvKind::Percentage)
            amount = previous * l.ReceivPrice / 100;
        if (l.ItemType != RecvKind::Subtotal && l.ItemType != RecvKind::GroupClose) {
            if (isTaxable(l))
                taxableSum += amount;
            lineSum += amount;
            sinceSubtotal += amount;
            sinceGroup += amount;
            groupSum += amount;
        }
        if (l.ItemType == RecvKind::GroupLine) {
            // The group row's own amount is already in the line sum; clearing here keeps it out of
            // the group's sums.
            sinceGroup = 0;
            groupSum = 0;
            inGroup = true;
        } else if (l.ItemType == RecvKind::Subtotal) {
            // Inside a group, groupSum keeps running past a subtotal: rows of 10 and 20 give a
            // subtotal of 30, and a further 5 closes the group at 35.
            l.Extention = inGroup ? sinceGroup : sinceSubtotal;
            l.Quantity = 0;
            l.UnitPrice = 0;
            l.Taxable = QStringLiteral("N");
            sinceSubtotal = 0;
            sinceGroup = 0;
        } else if (l.ItemType == RecvKind::GroupClose) {
            l.Extention = groupSum;
            l.Quantity = 0;
            l.ToDayReceiv = 0;
            l.ReceivPrice = 0;
            l.UnitPrice = 0;
            l.Taxable = QStringLiteral("N");
            inGroup = false;
            sinceGroup = 0;
            groupSum = 0;
        } else if (l.ItemType == RecvKind::Discount || l.ItemType == RecvKind::Percentage) {
            l.Extention = amount;
        }
        previous = l.ItemType == RecvKind::Subtotal || l.ItemType == RecvKind::GroupClose ? l.Extention : amount;
    }
    // A discount is kept as a negative amount: 10 percent of 200 gives -20. With no percent, the
    // typed amount stands.
    if (h.DiscountProc != 0)
        h.Discount = roundEven(-lineSum * h.DiscountProc / 100, amountDecimals);
    const double discountFactor = lineSum != 0 ? 1 + h.Discount / lineSum : 0;
    const double subTotal = lineSum + h.Discount;
    // The taxable part bears its proportion of the discount: 100 taxable out of 200 with a
    // discount of -20 leaves 90.
    if (subTotal != 0)
        taxableSum = lineSum != 0 ? taxableSum + h.Discount * (taxableSum / lineSum) : taxableSum + h.Discount;
    h.SubTotal = roundEven(subTotal, amountDecimals);
    if (h.CalcTax)
        h.Tax = roundEven((h.TaxShipping ? taxableSum + h.Shipping : taxableSum) * h.TaxRate / 100, amountDecimals);
    h.Total = h.SubTotal + h.Shipping + h.Tax;
    h.BalanceDue = h.Total - h.Paid;
    // With a sub-total of 180, shipping of 18 and lines of 200 the factor is 0.99, so a price of
    // 10 lands at 9.90.
    const double landed = lineSum != 0 ? (h.SubTotal + h.Shipping) / lineSum : 0;
    const double taxFactor = taxableSum != 0 && h.IncludeTaxInCost ? h.Tax / taxableSum : 0;
    for (ReceivingLine &l : lines) {
        if (l.ItemType == RecvKind::Subtotal || l.ItemType == RecvKind::GroupClose)
            continue;
        double cost = l.ToDayReceiv != 0 ? l.ReceivPrice * landed : 0;
        if (isTaxable(l))
            cost += l.ReceivPrice * discountFactor * taxFactor;
        l.Costs = roundEven(cost, priceDecimals + 1);
        // Discount and percentage lines keep the amount of the first pass.
        if (l.ItemType != RecvKind::Discount && l.ItemType != RecvKind::Percentage)
            l.Extention = l.ReceivPrice * l.ToDayReceiv;
    }
}

void RescaleReceiving(std::vector<ReceivingLine> &lines, ReceivingHeader &h, double factor, int priceDecimals,
                      int amountDecimals)
{
    if (lines.empty())
        return;
    for (ReceivingLine &l : lines)
        l.ReceivPrice = roundEven(l.ReceivPrice * factor, priceDecimals);
    // A discount set by percent is skipped, since the next calculation derives it from the
    // rescaled lines.
    if (h.DiscountProc == 0)
        h.Discount = roundEven(h.Discount * factor, amountDecimals);
    h.Shipping = roundEven(h.Shipping * factor, amountDecimals);
    if (!h.CalcTax)
        h.Tax = roundEven(h.Tax * factor, amountDecimals);
}

}
