/*
 * Computes an item's vendor price and its four sales prices from cost, percentages and named
 * calculation methods, then rounds them. The calculation works on an ItemPrices value in a fixed
 * order, since later steps read prices that earlier steps have just replaced. The Recordset
 * overload wraps it: it reads the row into such a value, calculates, and writes back the prices
 * that changed. Method and rule names are matched as text, so the lists offered here and the
 * comparisons in the calculation must stay in step.
 */
#include "items/PriceMethods.h"

#include "core/modFunctions.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Recordset.h"

#include <cfenv>
#include <cmath>
#include <optional>

namespace modFunctions {

// "Manual " ends in a blank here, so method names are trimmed before they are compared.
QStringList VendorPriceMethods()
{
    return {QStringLiteral("Manual "), MethodMarkupFromCost, MethodMarginFromCost};
}

// The discount from list and the markup from level 2 are offered for level 1 only, because the
// calculation honours them for that level alone.
QStringList SalesLevel1Methods()
{
    return {MethodManual, MethodMarkupFromCost, MethodFromVendorPrice, MethodMarginFromCost,
            MethodDiscountFromList, MethodMarkupFromSales2};
}

QStringList SalesLevelMethods()
{
    return {MethodManual, MethodMarkupFromCost, MethodFromVendorPrice, MethodMarginFromCost, MethodMarkupFromSales};
}

// RoundPrice compares these texts exactly; the empty entry selects plain rounding to the price
// decimals.
QStringList RoundingRules()
{
    return {QString(), QStringLiteral("0 or 5"), QStringLiteral("0.0 or 0.5"), QStringLiteral("0.00 or 0.05"),
            QStringLiteral("9"), QStringLiteral("0.9"), QStringLiteral("0.99"), QStringLiteral("9.99")};
}


namespace {

// The last digit of a whole number, its sign following the number (as the
// remainder of a division truncated toward zero).
double lastDigit(double whole)
{
    return std::fmod(whole, 10.0);
}

// "0 or 5" on a number already scaled to a whole number.
double toFive(double r)
{
    const double d = lastDigit(r);
    // Digits 1 to 5 become 5 and 6 to 9 move up to the next ten: 12 gives 15, 17 gives 20.
    if (d >= 1 && d <= 5)
        return r - d + 5;
    if (d >= 6 && d <= 9)
        return r - d + 10;
    // A last digit of 0 stays, and so does a negative number, whose last digit is 0 or below and
    // fits neither range.
    return r;
}

}

double RoundPrice(double price, const QString &rule, int priceDecimals)
{
    if (rule == QLatin1String("0 or 5"))
        return toFive(RoundHalfEven(price, 0));
    // The price is scaled so that its last kept decimal becomes the last digit: 2.34 gives 2.3,
    // then 23, 25 and finally 2.5. std::round removes the binary residue of the multiplication,
    // which would otherwise disturb the digit test.
    if (rule == QLatin1String("0.0 or 0.5"))
        return toFive(std::round(RoundHalfEven(price, 1) * 10)) / 10;
    if (rule == QLatin1String("0.00 or 0.05"))
        return toFive(std::round(RoundHalfEven(price, 2) * 100)) / 100;
    if (rule == QLatin1String("9")) {
        // Only the last digit is replaced, so 123.4 becomes 129 here and 129.99 under "9.99".
        const double r = RoundHalfEven(price, 0);
        return r - lastDigit(r) + 9;
    }
    if (rule == QLatin1String("9.99")) {
        const double r = RoundHalfEven(price, 0);
        return r - lastDigit(r) + 9.99;
    }
    // The decimals are cut off rather than rounded, so this rule can lower a price: 12.95 gives
    // 12.9.
    if (rule == QLatin1String("0.9"))
        return std::trunc(price) + 0.9;
    if (rule == QLatin1String("0.99"))
        return std::trunc(price) + 0.99;
    return RoundHalfEven(price, priceDecimals);
}

namespace {

// An empty value counts as 0, so a markup on an empty cost yields a price of 0, not an empty
// price.
double nz(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? 0.0 : v.toDouble();
}

const QString kDivisionByZero = QStringLiteral("Division by zero");

// x / y, or nothing when y is 0 (the step cannot be computed). Divisions by
// (100 ± p) / 100 are written as x × 100 / (100 ± p): the same value with one
// rounding fewer, so 110 back from 10 % gives 100, not 99.99999999999999.
std::optional<double> divide(double x, double y)
{
    if (y == 0)
        return std::nullopt;
    return x / y;
}

// The state of one run. It refers to the caller's prices, so each step sees the results of the
// steps before it.
struct Calculation
{
    ItemPrices &p;
    OnFailure onFailure;
    QString error;

    // Applies one step's result; false when the calculation must stop.
    bool apply(QVariant &target, std::optional<double> value)
    {
        // A missing or non-finite result leaves the target at its former value.
        if (value && std::isfinite(*value)) {
            target = *value;
            return true;
        }
        // The first error is kept; later ones don't replace it.
        if (error.isEmpty())
            error = kDivisionByZero;
        return onFailure == OnFailure::SkipStep;
    }

    // A sales level by its method; level1 is the value "% Markup from Sales" reads.
    bool level(int i, bool useVendorPrice, bool allowFromSales)
    {
        // A method that no branch below accepts, such as the manual one, leaves the price as it
        // stands and counts as success.
        const QString m = p.salesMethod[i].trimmed();
        const double pct = nz(p.salesPercent[i]);
        const double cost = nz(p.cost);
        const double vendor = nz(p.vendor);
        if (m == MethodMarkupFromCost)
            return apply(p.sales[i], cost * (100 + pct) / 100);
        if (m == MethodFromVendorPrice) {
            if (!useVendorPrice)
                return true;
            return apply(p.sales[i], vendor * (100 + pct) / 100);
        }
        // The percentage is a share of the selling price: cost 80 at 20 % gives 80 × 100 / 80 =
        // 100. At 100 % the divisor is 0 and the step fails.
        if (m == MethodMarginFromCost)
            return apply(p.sales[i], divide(cost * 100, 100 - pct));
        if (i == 0 && m == MethodDiscountFromList)
            return apply(p.sales[i], vendor * (100 - pct) / 100);
        if (i > 0 && allowFromSales && m == MethodMarkupFromSales)
            return apply(p.sales[i], nz(p.sales[0]) * (100 + pct) / 100);
        return true;
    }
};

}

QString CalculateItemPrices(ItemPrices &prices, bool useVendorPrice, bool backCompute, const Rounding &rounding,
                            OnFailure onFailure)
{
    Calculation c{prices, onFailure, {}};
    const auto stopped = [&c] { return c.error; };

    // 1. The vendor price, or with backCompute and no cost, the cost from it.
    const QString vm = prices.vendorMethod.trimmed();
    const double pl = nz(prices.vendorPercent);
    const bool markup = vm == MethodMarkupFromCost;
    const bool margin = vm == MethodMarginFromCost;
    // Back-computing applies only while the cost is 0 or empty. A vendor price of 110 with 10 %
    // markup gives cost 100; a vendor price of 100 with 20 % margin gives cost 80. The vendor
    // price itself is then not recalculated.
    if (backCompute && (markup || margin) && nz(prices.cost) == 0) {
        const double vendor = nz(prices.vendor);
        if (!c.apply(prices.cost, markup ? divide(vendor * 100, 100 + pl)
                                         : std::optional<double>(vendor * (100 - pl) / 100)))
            return stopped();
    } else if (markup) {
        if (!c.apply(prices.vendor, nz(prices.cost) * (100 + pl) / 100))
            return stopped();
    } else if (margin) {
        if (!c.apply(prices.vendor, divide(nz(prices.cost) * 100, 100 - pl)))
            return stopped();
    }

    // 2. Level 1 ("Markup from Sales 2" waits for level 2).
    if (!c.level(0, useVendorPrice, false))
        return stopped();
    // 3. Level 2, from level 1 as it stands now.
    if (!c.level(1, useVendorPrice, true))
        return stopped();
    // 4. Level 1 from the new level 2.
    if (prices.salesMethod[0].trimmed() == MethodMarkupFromSales2) {
        // Uses level 2 before rounding: 50 with 10 % gives 55. Rounding comes last so that no
        // level builds on an already rounded one.
        if (!c.apply(prices.sales[0], nz(prices.sales[1]) * (100 + nz(prices.salesPercent[0])) / 100))
            return stopped();
    }
    // 5. Levels 3 and 4.
    if (!c.level(2, useVendorPrice, true) || !c.level(3, useVendorPrice, true))
        return stopped();

    // 6. Rounding; an empty price stays empty.
    if (!prices.vendor.isNull() && prices.vendor.isValid())
        prices.vendor = RoundHalfEven(prices.vendor.toDouble(), rounding.priceDecimals);
    // The rounding rule applies to sales levels only; the vendor price is rounded just to the
    // price decimals, and the cost is not rounded at all.
    for (QVariant &s : prices.sales)
        if (!s.isNull() && s.isValid())
            s = RoundPrice(s.toDouble(), rounding.rule, rounding.priceDecimals);
    // With SkipStep this can be an error text although the remaining steps and the rounding were
    // carried out.
    return c.error;
}

ItemPrices ReadItemPrices(const ado::Recordset &row)
{
    ItemPrices p;
    p.cost = row.value(u"YourCost");
    p.vendor = row.value(u"ListPrice");
    p.vendorMethod = row.value(u"MethodList").toString();
    p.vendorPercent = row.value(u"PercentList");
    // The column arrays are shifted by one against the sales levels, so sales[0] takes its columns
    // from index 1.
    for (int i = 0; i < 4; ++i) {
        p.sales[i] = row.value(QString::fromLatin1(PriceColumns[i + 1]));
        p.salesMethod[i] = row.value(QString::fromLatin1(MethodColumns[i + 1])).toString();
        p.salesPercent[i] = row.value(QString::fromLatin1(PercentColumns[i + 1]));
    }
    return p;
}

namespace {
void writeIfChanged(ado::Recordset &row, const char *column, const QVariant &value)
{
    const QString name = QString::fromLatin1(column);
    const QVariant old = row.value(name);
    const bool oldNull = old.isNull() || !old.isValid();
    const bool newNull = value.isNull() || !value.isValid();
    // Empty and 0 count as different, so a change between them is written, while equal numbers
    // leave the field untouched.
    if (oldNull && newNull)
        return;
    if (!oldNull && !newNull && old.toDouble() == value.toDouble())
        return;
    row.setValue(name, value);
}
}

// Sets prices only, never methods or percentages, and makes no call here to save the row.
void WriteItemPrices(ado::Recordset &row, const ItemPrices &p)
{
    writeIfChanged(row, "YourCost", p.cost);
    writeIfChanged(row, "ListPrice", p.vendor);
    for (int i = 0; i < 4; ++i)
        writeIfChanged(row, PriceColumns[i + 1], p.sales[i]);
}

QString CalculateItemPrices(ado::Recordset &row, bool useVendorPrice, bool backCompute, const Rounding &rounding,
                            OnFailure onFailure)
{
    ItemPrices p = ReadItemPrices(row);
    const QString error = CalculateItemPrices(p, useVendorPrice, backCompute, rounding, onFailure);
    // A calculation that stopped early leaves half-computed, unrounded prices in p; they are
    // dropped and the row keeps its values.
    if (error.isEmpty() || onFailure == OnFailure::SkipStep)
        WriteItemPrices(row, p);
    return error;
}

// Reads the keys CalcMethod0 to CalcMethod4 and Perc0 to Perc4, using the built-in value of the
// same index as the default for each.
PriceDefaults ReadPriceDefaults()
{
    static const char *const methodDefaults[5] = {"Manual", "% Markup from Cost", "% Markup from Cost",
                                                  "% Markup from Cost", "% Markup from Cost"};
    static const char *const percentDefaults[5] = {"0", "10", "15", "20", "30"};
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    const QString section = QStringLiteral("CompanyForm");
    PriceDefaults d;
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i);
        d.method[i] = modINI::ReadIniValue(ini, section, QStringLiteral("CalcMethod") + n,
                                           QString::fromLatin1(methodDefaults[i]));
        d.percent[i] = ToDoubleOrZero(modINI::ReadIniValue(ini, section, QStringLiteral("Perc") + n,
                                                           QString::fromLatin1(percentDefaults[i])));
    }
    return d;
}

}
