#pragma once

#include <QString>
#include <vector>

// The totals of a sales document: the line amounts, taxes and the header
// totals (discount, subtotal, the two taxes, shipping, fee, total, balance
// due). Plain values in, plain values out; SalesDocument applies them to its
// header row and line set.
namespace Sales {

class SalesDocument;

// One line as the totals see it. `Taxable` is "Y" for a taxable line.
struct TotalsLine
{
    double Quantity = 0;
    double UnitPrice = 0;
    double Extention = 0;
    double PriceWithTax = 0;
    double AmountWithTax = 0;
    double Tax = 0;
    int ItemType = 0;
    QString Taxable;

    bool taxable() const { return Taxable.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; }
    bool operator==(const TotalsLine &) const = default;
};

// The header values the totals read and write.
struct TotalsHeader
{
    double TaxRate = 0, TaxRate2 = 0;
    bool CalcTax = false, TaxShipping = false, CalcTax2 = false, TaxShipping2 = false;
    bool ShippingIncTax = false, PricesIncTax = false;
    double DiscountProc = 0, Discount = 0, SubTotal = 0, Shipping = 0, Tax = 0, Total = 0, BalanceDue = 0, Tax2 = 0,
           Fee = 0;
    double Paid = 0;              // what was paid on the document (not a header column)
    bool PriceFromAmount = false; // "Price=Amnt./ Qty" ticked
    bool SaleReceipt = false;     // a sales receipt owes nothing

    // R' of the lines: the rates whose "Calc" switch is ticked.
    double lineRate() const { return (CalcTax ? TaxRate : 0) + (CalcTax2 ? TaxRate2 : 0); }
};

class SalesTotals
{
public:
    int priceDecimals = 2;
    int amountDecimals = 2;

    // The sums of the last full recalculation: lines' amount E, gross amount
    // G, tax LT and taxable amount TE.
    double E = 0, G = 0, LT = 0, TE = 0;

    // Both passes over the lines (rounded line values, discount, percentage,
    // subtotal and group closing lines), the sums, then CalculateTotals.
    void Recalculate(std::vector<TotalsLine> &lines, TotalsHeader &h);
    // The header totals from the sums of the last full recalculation.
    void CalculateTotals(TotalsHeader &h) const;
    // Prices and amounts multiplied by a factor (a change of currency or
    // rate); a document without lines keeps every amount.
    void ConvertAmounts(std::vector<TotalsLine> &lines, TotalsHeader &h, double factor) const;
    // Line taxes after a typed rate.
    void RecalcLineTaxes(std::vector<TotalsLine> &lines, const TotalsHeader &h) const;

    // The discount's share of the taxable amount: the percent of it, or for a
    // typed discount amount the same share of the taxable amount as of the
    // lines' amount.
    double taxableDiscount(const TotalsHeader &h) const;

private:
    double round(double v, int decimals) const;
    // A line's tax, price and amount with tax at rate R (the conversion's and
    // the typed rate's rounding).
    void lineTaxes(TotalsLine &l, double R) const;
};

// The totals of an open document: reads its lines and header, recalculates
// and writes back only the values that changed. The header's totals are
// stored unrounded.
void recalculateDocument(SalesDocument &doc, SalesTotals &totals);
// CalculateTotals on the document's header with the last sums.
void calculateDocumentTotals(SalesDocument &doc, const SalesTotals &totals);
// ConvertAmounts on the document (old rate / new rate).
void convertDocumentAmounts(SalesDocument &doc, const SalesTotals &totals, double factor);
void recalcDocumentLineTaxes(SalesDocument &doc, const SalesTotals &totals);

// The header values of a document as the totals read them, and back.
TotalsHeader readTotalsHeader(const SalesDocument &doc);
void writeTotalsHeader(SalesDocument &doc, const TotalsHeader &h);
std::vector<TotalsLine> readTotalsLines(const SalesDocument &doc);
void writeTotalsLines(SalesDocument &doc, const std::vector<TotalsLine> &before, const std::vector<TotalsLine> &after);

}
