#pragma once

#include <QString>
#include <vector>

// The totals of an item receipt: line amounts, group and subtotal lines, the
// receipt's discount, sub-total, tax, total and balance due, and each line's
// landed unit cost (the vendor price with its share of discount, shipping
// and, when the company counts tax into cost, tax). Plain values in and out;
// ReceiverDocument reads its rows into these and writes back what changed.
namespace Purchasing {

// Line kinds by ItemType besides the item kinds.
namespace RecvKind {
enum : int { Subtotal = 6, GroupLine = 7, Discount = 8, GroupClose = 77, Percentage = 100 };
}

struct ReceivingLine
{
    double ReceivPrice = 0;
    double ToDayReceiv = 0;
    double Extention = 0;
    double Costs = 0;
    double Quantity = 0;
    double UnitPrice = 0;
    int ItemType = 0;
    QString Taxable;

    bool operator==(const ReceivingLine &) const = default;
};

struct ReceivingHeader
{
    double DiscountProc = 0;
    double Discount = 0;
    double Shipping = 0;
    double TaxRate = 0;
    double Tax = 0;
    double Paid = 0;
    bool CalcTax = false;
    bool TaxShipping = false;
    bool IncludeTaxInCost = false;
    // written
    double SubTotal = 0;
    double Total = 0;
    double BalanceDue = 0;
};

// Both passes over the lines and the header sums. Prices round half to even
// to priceDecimals, landed costs to one decimal more; the discount, sub-total
// and tax round to amountDecimals, and the total and balance are the sums of
// the rounded figures, so that what a receipt shows adds up to the cent.
void CalculateReceivingTotals(std::vector<ReceivingLine> &lines, ReceivingHeader &h, int priceDecimals,
                              int amountDecimals);

// Prices, shipping, a typed discount (no percent set) and a typed tax ("Calc
// Tax" off) multiplied by factor (old rate / new rate). A receipt without
// lines keeps every amount.
void RescaleReceiving(std::vector<ReceivingLine> &lines, ReceivingHeader &h, double factor, int priceDecimals,
                      int amountDecimals);

}
