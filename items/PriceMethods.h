#pragma once

#include "core/modFunctions.h"
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ado {
class Recordset;
}

// Price calculation methods. Every item carries a cost, a vendor price and
// four sales prices (levels 1 to 4); each of the five prices has a method
// text and a percentage of its own. A method derives the price from the cost,
// the vendor price or another level; "Manual" (or any text not listed below,
// an empty one included) leaves it as it stands. Computed sales prices are
// then rounded by the company-wide rounding rule.
//
//   method                  offered for          formula (p = the level's percentage)
//   "% Markup from Cost"    vendor, levels 1-4   cost × (100 + p) / 100
//   "Margin from Cost"      vendor, levels 1-4   cost / ((100 − p) / 100)
//   "% from vendor price"   levels 1-4           vendor × (100 + p) / 100
//   "Discount from List"    level 1              vendor × (100 − p) / 100
//   "% Markup from Sales"   levels 2-4           level 1 × (100 + p) / 100
//   "Markup from Sales 2"   level 1              level 2 × (100 + p) / 100
namespace modFunctions {

inline const QString MethodManual = QStringLiteral("Manual");
inline const QString MethodMarkupFromCost = QStringLiteral("% Markup from Cost");
inline const QString MethodMarginFromCost = QStringLiteral("Margin from Cost");
inline const QString MethodFromVendorPrice = QStringLiteral("% from vendor price");
inline const QString MethodDiscountFromList = QStringLiteral("Discount from List");
inline const QString MethodMarkupFromSales = QStringLiteral("% Markup from Sales");
inline const QString MethodMarkupFromSales2 = QStringLiteral("Markup from Sales 2");

// The method lists the windows offer, in their order (the vendor list's
// "Manual " carries a trailing blank).
QStringList VendorPriceMethods();
QStringList SalesLevel1Methods();
QStringList SalesLevelMethods();   // levels 2, 3 and 4

// The rounding rules, in the order they are offered; "" is no rule.
QStringList RoundingRules();

// The price rounded by a rounding rule; any rule not listed (the empty one
// included) rounds to priceDecimals decimals.
double RoundPrice(double price, const QString &rule, int priceDecimals);

// The prices, methods and percentages of one item. A Null value is an empty
// column: it counts as 0 where it is read.
struct ItemPrices
{
    QVariant cost;            // YourCost
    QVariant vendor;          // ListPrice
    QVariant sales[4];        // SalesPrice … SalesPrice4
    QString vendorMethod;     // MethodList
    QString salesMethod[4];   // MethodSales … MethodSales4
    QVariant vendorPercent;   // PercentList
    QVariant salesPercent[4]; // PercentSales … PercentSales4
};

// How a calculation treats a step that cannot be computed (a "Margin from
// Cost" of 100 %, which divides by zero): the item editors skip that price,
// which keeps its value; the company command stops at the first.
enum class OnFailure { SkipStep, Stop };

struct Rounding
{
    QString rule;             // the company's rounding rule of sales prices
    int priceDecimals = 2;
};

// Recalculates the prices in place, in this order: the vendor price (or,
// with backCompute and a zero cost, the cost from the vendor price), level 1,
// level 2, level 1 again when it is "Markup from Sales 2", levels 3 and 4;
// each step sees the results of the earlier ones. Then the vendor price is
// rounded to the price decimals and the four levels by the rule; the cost is
// never rounded. An empty price that no method computes stays empty.
// useVendorPrice says whether "% from vendor price" is honoured.
// Returns the description of the first step that could not be computed
// ("" when every step could); with OnFailure::Stop the calculation ends there
// and the prices are partly changed.
QString CalculateItemPrices(ItemPrices &prices, bool useVendorPrice, bool backCompute,
                            const Rounding &rounding, OnFailure onFailure = OnFailure::SkipStep);

// The same on the current row of a recordset holding the Product columns;
// only the columns whose value changes are written.
QString CalculateItemPrices(ado::Recordset &row, bool useVendorPrice, bool backCompute,
                            const Rounding &rounding, OnFailure onFailure = OnFailure::SkipStep);
ItemPrices ReadItemPrices(const ado::Recordset &row);
void WriteItemPrices(ado::Recordset &row, const ItemPrices &prices);

// The company's default methods and percentages of new items, section
// CompanyForm of Kestrova.ini: CalcMethod0 … CalcMethod4 and Perc0 … Perc4
// (index 0 the vendor price, 1-4 the sales levels). A percentage that is not
// a number gives 0.
struct PriceDefaults
{
    QString method[5];
    double percent[5] = {0, 0, 0, 0, 0};
};
PriceDefaults ReadPriceDefaults();

// The Product columns of the vendor price and the four levels.
inline const char *const PriceColumns[5] = {"ListPrice", "SalesPrice", "SalesPrice2", "SalesPrice3", "SalesPrice4"};
inline const char *const MethodColumns[5] = {"MethodList", "MethodSales", "MethodSales2", "MethodSales3", "MethodSales4"};
inline const char *const PercentColumns[5] = {"PercentList", "PercentSales", "PercentSales2", "PercentSales3", "PercentSales4"};

}
