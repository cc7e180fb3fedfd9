/*
 * Works out the amounts of a sales document on plain line and header structs, then carries them to
 * and from the open document. Recalculate makes two passes over the lines, leaves the sums E, G,
 * LT and TE in the object and finishes with CalculateTotals, which turns those sums into the
 * header amounts. The document functions share one pattern: take the decimals from Module1, read a
 * "before" copy, compute on a second copy and write back the values that differ.
 * calculateDocumentTotals relies on sums left by an earlier recalculateDocument on the same
 * SalesTotals object; with a fresh object they are 0.
 */
#include "sales/SalesTotals.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "sales/SalesDocument.h"

#include <array>

namespace Sales {

// Halves go to the even neighbour: at 2 decimals 0.125 gives 0.12 and 0.375 gives 0.38.
double SalesTotals::round(double v, int decimals) const
{
    return modFunctions::RoundHalfEven(v, decimals);
}

void SalesTotals::Recalculate(std::vector<TotalsLine> &lines, TotalsHeader &h)
{
    // The sums are members because CalculateTotals reads them, here and in later calls made
    // without a new pass over the lines.
    E = G = LT = TE = 0;
    const int PD = priceDecimals;
    const int AD = amountDecimals;
    const double R = h.lineRate();

    // First pass: every line's values at the price and amount decimals.
    for (TotalsLine &l : lines) {
        // The price is rounded before anything is derived from it, so amount and tax follow from
        // the price the line keeps.
        l.UnitPrice = round(l.UnitPrice, PD);
        if (!h.PriceFromAmount)
            l.Extention = round(l.Quantity * l.UnitPrice, AD);
        if (l.taxable()) {
            l.Tax = round(l.Quantity * l.UnitPrice * R / 100, PD + 1);
            l.PriceWithTax = round(l.UnitPrice + l.UnitPrice * R / 100, PD);
            l.AmountWithTax = round(l.Quantity * l.PriceWithTax, AD);
        } else {
            l.Tax = 0;
            l.PriceWithTax = l.UnitPrice;
            l.AmountWithTax = l.Extention;
        }
    }

    // Second pass: line kinds and the running sums.
    double subE = 0, subG = 0; // since the last subtotal line
    double inE = 0, inG = 0;   // since the last subtotal or group line
    double grE = 0, grG = 0;   // since the last group line
    bool inGroup = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        TotalsLine &l = lines[i];
        const int type = l.ItemType;
        if (type == LineKind::Discount || type == LineKind::Percentage) {
            if (i == 0) {
                l.Extention = l.AmountWithTax = l.Tax = 0;
            } else {
                // The base is the line directly above, already finished in this pass, so line
                // order matters. A Discount line with UnitPrice 10 under an amount of 200 has f =
                // -0.1 and gets -20; a Percentage line gets +20. The result is not rounded here.
                const TotalsLine &above = lines[i - 1];
                const double f = (type == LineKind::Discount ? -l.UnitPrice : l.UnitPrice) / 100;
                l.Extention = above.Extention * f;
                l.AmountWithTax = above.AmountWithTax * f;
                l.Tax = above.Tax * f;
            }
        } else if (type != LineKind::Subtotal && type != LineKind::GroupClose) {
            // With PriceFromAmount the amount is the given value and the price follows: 100 / 3 at
            // 2 decimals gives 33.33 while the amount stays 100. Quantity 0 keeps the price, since
            // there is nothing to divide by.
            if (h.PriceFromAmount) {
                if (l.Quantity != 0)
                    l.UnitPrice = round(l.Extention / l.Quantity, PD);
            } else {
                l.Extention = round(l.Quantity * l.UnitPrice, AD);
            }
            // Five more decimals than in the first pass keep rounding errors from growing with the
            // quantity. Price 0.99 at 7.25 % becomes 1.061775, so 100 pieces come to 106.1775; a
            // price cut to 1.06 would give 106.00.
            if (l.taxable()) {
                l.Tax = round(l.Quantity * l.UnitPrice * R / 100, PD + 5);
                l.PriceWithTax = round(l.UnitPrice + l.UnitPrice * R / 100, PD + 5);
                l.AmountWithTax = round(l.Quantity * l.PriceWithTax, AD + 5);
            } else {
                l.Tax = 0;
                l.PriceWithTax = l.UnitPrice;
                l.AmountWithTax = l.Extention;
            }
        }

        // Inside a group a subtotal covers the lines since the group line or the last subtotal,
        // elsewhere those since the last subtotal. It shows a sum and stays out of E, G, LT and
        // TE, otherwise its lines would count twice.
        if (type == LineKind::Subtotal) {
            l.Extention = inGroup ? inE : subE;
            l.AmountWithTax = inGroup ? inG : subG;
            l.PriceWithTax = l.Quantity = l.UnitPrice = 0;
            l.Taxable = QStringLiteral("N");
            subE = subG = inE = inG = 0;
        } else if (type == LineKind::GroupClose) {
            // Closing a group clears the group sums but leaves subE and subG alone, so a later
            // subtotal still includes the group's lines.
            l.Extention = grE;
            l.AmountWithTax = grG;
            l.Quantity = l.UnitPrice = l.PriceWithTax = 0;
            l.Taxable = QStringLiteral("N");
            inGroup = false;
            inE = inG = grE = grG = 0;
        } else {
            E += l.Extention;
            G += l.AmountWithTax;
            LT += l.Tax;
            if (l.taxable())
                TE += l.Extention;
            subE += l.Extention;
            subG += l.AmountWithTax;
            inE += l.Extention;
            inG += l.AmountWithTax;
            grE += l.Extention;
            grG += l.AmountWithTax;
            // The group line's own amount is already in E and subE. Clearing after the additions
            // keeps it out of the group's total.
            if (type == LineKind::GroupLine) {
                inE = inG = grE = grG = 0;
                inGroup = true;
            }
        }
    }

    // Here the gross sum leads and the net is what remains: TE 100 at 10 % gives LT 10, and G 110
    // leaves E 100. This must come before CalculateTotals, which reads both.
    if (h.PricesIncTax) {
        LT = round(TE * R / 100, PD + 5);
        E = G - LT;
    }
    CalculateTotals(h);
}

double SalesTotals::taxableDiscount(const TotalsHeader &h) const
{
    // The result is positive when the discount lowers the document. With E 200, TE 100 and a typed
    // Discount of -20 it is 20 * 100 / 200 = 10, so 90 stays taxable.
    if (h.DiscountProc != 0)
        return TE * h.DiscountProc / 100;
    // A typed amount (negative reduces the document) takes the same share
    // off the taxable amount as off the lines' amount.
    if (E != 0)
        return -h.Discount * TE / E;
    return 0;
}

// Every header total is an amount the customer is charged: it is kept at the
// amount decimals (halves to even, as the lines are), so that the stored
// total is the printed one and a payment in full leaves no fraction of a cent.
void SalesTotals::CalculateTotals(TotalsHeader &h) const
{
    const int AD = amountDecimals;
    // A percentage takes precedence and overwrites the Discount amount: 10 % of E 200 stores -20,
    // and SubTotal becomes 180. With percentage 0 the existing amount is used.
    if (h.DiscountProc != 0)
        h.Discount = round(-E * h.DiscountProc / 100, AD);
    h.SubTotal = round(E + h.Discount, AD);
    const double D = taxableDiscount(h);
    const double R1 = h.TaxRate;
    const double R2 = h.TaxRate2;
    double a = 0, b = 0, c = 0;
    // Tax contained in an amount or added to it: 110 at 10 % holds 10 when ShippingIncTax is set,
    // and gets 11 on top when it is not.
    auto onShipping = [&h](double amount, double rate) {
        return h.ShippingIncTax ? amount * rate / (100 + rate) : amount * rate / 100;
    };
    // With CalcTax off, Tax keeps the value it came in with, apart from the rounding below.
    // CalcTax2 and Tax2 work the same way.
    if (h.CalcTax) {
        c = h.TaxShipping ? onShipping(h.Shipping, R1) : 0;
        h.Tax = (TE - D) * R1 / 100 + c;
        // The tax found from the lines is split by rate: LT 15 with rates 10 and 5 gives 10 and 5.
        // The check on the sum of the rates avoids a division by zero.
        if (h.PricesIncTax && !h.TaxShipping && R1 + R2 != 0)
            h.Tax = LT * R1 / (R1 + R2);
    }
    if (h.CalcTax2) {
        b = h.TaxShipping2 ? onShipping(h.Shipping, R2) : 0;
        h.Tax2 = (TE - D) * R2 / 100 + b;
        if (h.PricesIncTax && !h.TaxShipping2 && R1 + R2 != 0)
            h.Tax2 = LT * R2 / (R1 + R2);
    }
    if (h.CalcTax) {
        a = onShipping(h.Fee, R1);
        h.Tax += a;
    }
    h.Tax = round(h.Tax, AD);
    h.Tax2 = round(h.Tax2, AD);
    double total = h.SubTotal + h.Shipping + h.Tax + h.Tax2 + h.Fee;
    // With ShippingIncTax the taxes on shipping and fee are already inside Shipping and Fee, and
    // also inside Tax and Tax2. Taking them off once prevents charging them twice.
    if (h.ShippingIncTax)
        total -= c + b + a;
    h.Total = round(total, AD);
    h.BalanceDue = h.SaleReceipt ? 0 : round(h.Total - h.Paid, AD);
}

void SalesTotals::ConvertAmounts(std::vector<TotalsLine> &lines, TotalsHeader &h, double factor) const
{
    // Leaves the header untouched too, so amounts entered before the first line are not converted.
    if (lines.empty())
        return;
    const int PD = priceDecimals;
    const int AD = amountDecimals;
    const double R = h.lineRate();
    for (TotalsLine &l : lines) {
        l.UnitPrice = round(factor * l.UnitPrice, PD);
        // The amount is left unrounded, and SubTotal, Total and the sums are not touched. A full
        // recalculation has to follow to bring them in line.
        l.Extention = l.Quantity * l.UnitPrice;
        lineTaxes(l, R);
    }
    // A percentage discount is skipped because CalculateTotals derives it again from E. The two
    // taxes below are likewise converted only when their switch is off, as otherwise they are
    // computed afresh.
    if (h.DiscountProc == 0)
        h.Discount = round(factor * h.Discount, AD);
    h.Shipping = round(factor * h.Shipping, AD);
    if (!h.CalcTax)
        h.Tax = round(factor * h.Tax, AD);
    if (!h.CalcTax2)
        h.Tax2 = round(factor * h.Tax2, AD);
    // The fee is an amount of the document's currency like shipping.
    h.Fee = round(factor * h.Fee, AD);
}

void SalesTotals::RecalcLineTaxes(std::vector<TotalsLine> &lines, const TotalsHeader &h) const
{
    const double R = h.lineRate();
    for (TotalsLine &l : lines)
        lineTaxes(l, R);
}

// Rounds the tax per unit at the price decimals, coarser than the second pass of Recalculate. A
// line that is not taxable takes over Extention, which must therefore be up to date.
void SalesTotals::lineTaxes(TotalsLine &l, double R) const
{
    if (l.taxable()) {
        l.Tax = round(l.Quantity * l.UnitPrice * R / 100, priceDecimals);
        l.PriceWithTax = l.UnitPrice + round(l.UnitPrice * R / 100, priceDecimals);
        l.AmountWithTax = round(l.Quantity * l.PriceWithTax, amountDecimals);
    } else {
        l.Tax = 0;
        l.PriceWithTax = l.UnitPrice;
        l.AmountWithTax = l.Extention;
    }
}

// ---- the open document ------------------------------------------------------

namespace {

// The order is a contract: readTotalsLines and writeTotalsLines address these columns by position,
// f[0] to f[7].
const std::array<const char16_t *, 8> kLineColumns = {u"Quantity",      u"UnitPrice", u"Extention", u"PriceWithTax",
                                                      u"AmountWithTax", u"Tax",       u"ItemType",  u"Taxable"};

std::array<int, 8> lineFieldIndexes(const ado::Recordset &r)
{
    std::array<int, 8> f{};
    for (size_t i = 0; i < kLineColumns.size(); ++i)
        f[i] = r.fieldIndex(QStringView(kLineColumns[i]));
    return f;
}

double num(const QVariant &v)
{
    return Module1::NzDouble(v);
}

}

// Paid comes from the document object, not from a header column, and PriceFromAmount is stored as
// "Y" in the column Payment. A pbRegim without a known kind simply does not count as a sales
// receipt.
TotalsHeader readTotalsHeader(const SalesDocument &doc)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(doc.pbRegim);
    TotalsHeader h;
    auto n = [&doc](const char *c) { return doc.headerNumber(QLatin1String(c)); };
    auto f = [&doc](const char *c) { return Module1::NzBool(doc.header(QLatin1String(c))); };
    h.TaxRate = n("TaxRate");
    h.TaxRate2 = n("TaxRate2");
    h.CalcTax = f("CalcTax");
    h.TaxShipping = f("TaxShipping");
    h.CalcTax2 = f("CalcTax2");
    h.TaxShipping2 = f("TaxShipping2");
    h.ShippingIncTax = f("ShippingIncTax");
    h.PricesIncTax = f("PricesIncTax");
    h.DiscountProc = n("DiscountProc");
    h.Discount = n("Discount");
    h.SubTotal = n("SubTotal");
    h.Shipping = n("Shipping");
    h.Tax = n("Tax");
    h.Total = n("Total");
    h.BalanceDue = n("BalanceDue");
    h.Tax2 = n("Tax2");
    h.Fee = n("Fee");
    h.Paid = doc.paidAmount;
    h.PriceFromAmount = doc.headerText(QStringLiteral("Payment")).trimmed() == QLatin1String("Y");
    h.SaleReceipt = documentKind == DocumentKind::SaleReceipt;
    return h;
}

// Compares with a fresh read of the header and writes just the eight amounts; rates, switches and
// the discount percentage are inputs and stay as they are.
void writeTotalsHeader(SalesDocument &doc, const TotalsHeader &h)
{
    const TotalsHeader before = readTotalsHeader(doc);
    auto put = [&doc](const char *c, double now, double was) {
        if (now != was)
            doc.setHeader(QLatin1String(c), now);
    };
    put("Discount", h.Discount, before.Discount);
    put("SubTotal", h.SubTotal, before.SubTotal);
    put("Shipping", h.Shipping, before.Shipping);
    put("Tax", h.Tax, before.Tax);
    put("Tax2", h.Tax2, before.Tax2);
    put("Fee", h.Fee, before.Fee);
    put("Total", h.Total, before.Total);
    put("BalanceDue", h.BalanceDue, before.BalanceDue);
}

// Moves the document's current line while reading and does not move it back. Without a line set
// the result is empty.
std::vector<TotalsLine> readTotalsLines(const SalesDocument &doc)
{
    std::vector<TotalsLine> lines;
    const ado::RecordsetPtr &r = doc.rsD;
    if (!r)
        return lines;
    const int n = doc.lineCount();
    lines.reserve(size_t(n));
    const std::array<int, 8> f = lineFieldIndexes(*r);
    for (int row = 0; row < n; ++row) {
        doc.moveTo(row);
        TotalsLine l;
        l.Quantity = num(r->value(f[0]));
        l.UnitPrice = num(r->value(f[1]));
        l.Extention = num(r->value(f[2]));
        l.PriceWithTax = num(r->value(f[3]));
        l.AmountWithTax = num(r->value(f[4]));
        l.Tax = num(r->value(f[5]));
        l.ItemType = int(num(r->value(f[6])));
        l.Taxable = r->value(f[7]).toString();
        lines.push_back(std::move(l));
    }
    return lines;
}

// Entry i belongs to document line i, so both vectors must keep the order of readTotalsLines and
// no line may be added or removed in between. ItemType is not written back.
void writeTotalsLines(SalesDocument &doc, const std::vector<TotalsLine> &before, const std::vector<TotalsLine> &after)
{
    const ado::RecordsetPtr &r = doc.rsD;
    if (!r)
        return;
    const std::array<int, 8> f = lineFieldIndexes(*r);
    for (size_t i = 0; i < after.size() && i < before.size(); ++i) {
        const TotalsLine &a = after[i];
        const TotalsLine &b = before[i];
        if (a == b)
            continue;
        doc.moveTo(int(i));
        auto put = [&r](int field, double now, double was) {
            if (now != was)
                r->setValue(field, now);
        };
        put(f[0], a.Quantity, b.Quantity);
        put(f[1], a.UnitPrice, b.UnitPrice);
        put(f[2], a.Extention, b.Extention);
        put(f[3], a.PriceWithTax, b.PriceWithTax);
        put(f[4], a.AmountWithTax, b.AmountWithTax);
        put(f[5], a.Tax, b.Tax);
        if (a.Taxable != b.Taxable)
            r->setValue(f[7], a.Taxable);
    }
}

// Takes `totals` by reference so that the new sums stay with the caller for
// calculateDocumentTotals. The document is marked changed even if no value differs.
void recalculateDocument(SalesDocument &doc, SalesTotals &totals)
{
    if (!doc.rsD || !doc.rs)
        return;
    totals.priceDecimals = Module1::PriceDecimals;
    totals.amountDecimals = Module1::AmountDecimals;
    const std::vector<TotalsLine> before = readTotalsLines(doc);
    std::vector<TotalsLine> lines = before;
    TotalsHeader h = readTotalsHeader(doc);
    totals.Recalculate(lines, h);
    writeTotalsLines(doc, before, lines);
    writeTotalsHeader(doc, h);
    doc.SetChanged(true);
}

// Suits a change in the header alone, such as shipping or fee, because the lines are not read. The
// copy brings the earlier sums along and lets the decimals be set on a const argument.
void calculateDocumentTotals(SalesDocument &doc, const SalesTotals &totals)
{
    if (!doc.rs)
        return;
    SalesTotals t = totals;
    t.priceDecimals = Module1::PriceDecimals;
    t.amountDecimals = Module1::AmountDecimals;
    TotalsHeader h = readTotalsHeader(doc);
    t.CalculateTotals(h);
    writeTotalsHeader(doc, h);
    doc.SetChanged(true);
}

// Does not renew the sums in `totals` or mark the document changed itself; the recalculation that
// follows does both.
void convertDocumentAmounts(SalesDocument &doc, const SalesTotals &totals, double factor)
{
    if (!doc.rs || !doc.rsD)
        return;
    SalesTotals t = totals;
    t.priceDecimals = Module1::PriceDecimals;
    t.amountDecimals = Module1::AmountDecimals;
    const std::vector<TotalsLine> before = readTotalsLines(doc);
    std::vector<TotalsLine> lines = before;
    TotalsHeader h = readTotalsHeader(doc);
    t.ConvertAmounts(lines, h, factor);
    writeTotalsLines(doc, before, lines);
    writeTotalsHeader(doc, h);
}

// The header is only read here, so its taxes and total still reflect the old rate until the totals
// are calculated again.
void recalcDocumentLineTaxes(SalesDocument &doc, const SalesTotals &totals)
{
    if (!doc.rs || !doc.rsD)
        return;
    SalesTotals t = totals;
    t.priceDecimals = Module1::PriceDecimals;
    t.amountDecimals = Module1::AmountDecimals;
    const std::vector<TotalsLine> before = readTotalsLines(doc);
    std::vector<TotalsLine> lines = before;
    t.RecalcLineTaxes(lines, readTotalsHeader(doc));
    writeTotalsLines(doc, before, lines);
}

}
