/*
 * Carries tax settings between the ini file and a document's header, applies tax, customer and
 * currency choices to that header, and reprices the products on the document's lines. The ini
 * section is the document's pbRegim, so documents with different values there keep separate
 * defaults. Rate changes convert the amounts first and recalculate the totals after. The product
 * repricing only reads the document; its results go to the Product table.
 */
#include "sales/SalesTaxDefaults.h"
#include "platform/ado/Transaction.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "items/ItemCosts.h"
#include "items/PriceMethods.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "sales/SalesDocument.h"
#include "sales/SalesTotals.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace Sales {

namespace {

// A whole number as the settings are read: not a number gives 0.
int wholeNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The fraction is cut off, not rounded: "2.7" gives 2.
    return ok ? int(v) : 0;
}

double realNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

QString plain(double v)
{
    // Fifteen significant digits keep a rate such as 0.1 from being written with binary noise, and
    // the decimal point is a dot whatever the locale, as the readers above expect.
    return QString::number(v, 'g', 15);
}

}

QString taxDefaultsFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

void LoadTaxDefaults(SalesDocument &doc)
{
    const QString file = taxDefaultsFile();
    const QString section = doc.pbRegim;
    // The header's present value goes along as the default for a key.
    auto read = [&](const QString &key, const QString &current) {
        return modINI::ReadIniValue(file, section, key, current);
    };
    for (int n : {1, 2}) {
        const QString codeKey = n == 1 ? QStringLiteral("TaxCode") : QStringLiteral("TaxCode2");
        const QString rateKey = n == 1 ? QStringLiteral("TaxRate") : QStringLiteral("TaxRate2");
        // The code is settled before the rate because it decides where the rate comes from: above
        // 0 the tax item's sales price is used and the rate stored in the file is not read.
        const int code = wholeNumber(read(codeKey, plain(doc.headerNumber(codeKey))));
        doc.setHeader(codeKey, code);
        if (code <= 0)
            doc.setHeader(rateKey, realNumber(read(rateKey, plain(doc.headerNumber(rateKey)))));
        else
            doc.setHeader(rateKey, Module1::GetProductSalesPrice(code)); // the tax item gives the rate
    }
    for (const char *sw : {"CalcTax", "CalcTax2", "TaxShipping", "TaxShipping2"}) {
        const QString key = QLatin1String(sw);
        const QString current = Module1::NzBool(doc.header(key)) ? QStringLiteral("1") : QStringLiteral("0");
        // Any whole number but 0 turns the switch on and is stored as 1; text that is not a
        // number, such as "True", counts as 0 and turns it off.
        doc.setHeader(key, wholeNumber(read(key, current)) != 0 ? 1 : 0);
    }
}

void SaveTaxDefaults(const SalesDocument &doc, const QMap<int, QString> &labelCaptions)
{
    if (!doc.rs)
        return;
    const QString file = taxDefaultsFile();
    const QString section = doc.pbRegim;
    // The map's key becomes part of the ini key, so key 3 is written as Label3.
    for (auto it = labelCaptions.begin(); it != labelCaptions.end(); ++it)
        modINI::WriteIniValue(file, section, QStringLiteral("Label%1").arg(it.key()), it.value());
    for (const char *c : {"TaxRate", "TaxRate2", "TaxCode", "TaxCode2"})
        modINI::WriteIniValue(file, section, QLatin1String(c), plain(doc.headerNumber(QLatin1String(c))));
    for (const char *c : {"CalcTax", "CalcTax2", "TaxShipping", "TaxShipping2"})
        modINI::WriteIniValue(file, section, QLatin1String(c),
                              Module1::NzBool(doc.header(QLatin1String(c))) ? QStringLiteral("1") : QStringLiteral("0"));
}

void taxItemChosen(SalesDocument &doc, int index, int itemKey)
{
    // A negative key means no item and is stored as 0, which also sets the rate to 0. Any index
    // other than 2 addresses the first tax.
    const int key = std::max(0, itemKey);
    doc.setHeader(index == 2 ? QStringLiteral("TaxCode2") : QStringLiteral("TaxCode"), key);
    doc.setHeader(index == 2 ? QStringLiteral("TaxRate2") : QStringLiteral("TaxRate"),
                  key > 0 ? Module1::GetProductSalesPrice(key) : 0.0);
    doc.SetChanged(true);
}

void customerTaxCodeChosen(SalesDocument &doc, int codeKey, const QString &codeText, bool calcTax2Shown)
{
    doc.setHeader(QStringLiteral("TaxCodeCust"), std::max(0, codeKey));
    // The match is exact, so even a blank text turns CalcTax on. CalcTax2 is turned on only while
    // its box is shown and otherwise keeps its value, but "Non" clears both regardless.
    if (codeText != QLatin1String("Non")) {
        doc.setHeader(QStringLiteral("CalcTax"), 1);
        if (calcTax2Shown)
            doc.setHeader(QStringLiteral("CalcTax2"), 1);
    } else {
        doc.setHeader(QStringLiteral("CalcTax"), 0);
        doc.setHeader(QStringLiteral("CalcTax2"), 0);
    }
    doc.SetChanged(true);
}

void currencyChosen(SalesDocument &doc, int currencyKey)
{
    // Read before the header is overwritten below, since the conversion needs both rates.
    const double oldRate = doc.headerNumber(QStringLiteral("ExchangeRate"));
    const double newRate = Module1::GetExchangeRate(currencyKey);
    doc.setHeader(QStringLiteral("ExchangeRate"), newRate);
    doc.setHeader(QStringLiteral("CurrKey"), currencyKey);
    // Going from rate 1 to rate 2 gives the factor 0.5. If either rate is 0 the amounts stay as
    // they are, which also avoids a division by zero, but the new rate is kept and the totals are
    // recalculated.
    if (newRate != 0 && oldRate != 0)
        convertDocumentAmounts(doc, doc.totals, oldRate / newRate);
    recalculateDocument(doc, doc.totals);
}

void exchangeRateChanged(SalesDocument &doc, double oldRate)
{
    // The header must already hold the new rate when this is called; the previous one can then
    // come only from the caller.
    const double newRate = doc.headerNumber(QStringLiteral("ExchangeRate"));
    if (newRate != 0 && oldRate != 0 && newRate != oldRate)
        convertDocumentAmounts(doc, doc.totals, oldRate / newRate);
    recalculateDocument(doc, doc.totals);
}

void UpdateYourCost(const SalesDocument &doc, const QString &roundRule)
{
    const ado::ConnectionPtr conn = Module1::mConn;
    ado::Recordset company;
    // Nothing is repriced unless the company row has a tax rate above 0 and taxInv on, and the
    // document has at least one line.
    company.Open(QStringLiteral("SELECT TaxRate, taxInv from Company"), conn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    if (company.EOF_() || Module1::NzDouble(company.value(u"TaxRate")) <= 0 || !Module1::NzBool(company.value(u"taxInv"))
        || doc.lineCount() == 0)
        return;

    struct Prices
    {
        int key;
        double cost;
        double sales[4];
    };
    QList<Prices> updates;
    // A product found on several lines is priced and updated once.
    QSet<int> seen;
    for (int row = 0; row < doc.lineCount(); ++row) {
        const int key = int(Module1::NzDouble(doc.lineValue(row, QStringLiteral("ProductKey"))));
        if (key <= 0 || seen.contains(key))
            continue;
        seen.insert(key);
        const double cost = Module1::FifoCostOfQuantity(key, 0);
        ado::Recordset p;
        p.Open(QStringLiteral("select * from Product where ProductKey = ?"), conn, ado::adOpenForwardOnly,
               ado::adLockReadOnly, {key});
        if (p.EOF_())
            continue;
        auto n = [&p](const QString &c) { return Module1::NzDouble(p.value(c)); };
        auto method = [&p](int level) {
            return p.value(level == 1 ? QStringLiteral("MethodSales") : QStringLiteral("MethodSales%1").arg(level))
                .toString()
                .trimmed();
        };
        auto percent = [&n](int level) {
            return n(level == 1 ? QStringLiteral("PercentSales") : QStringLiteral("PercentSales%1").arg(level));
        };
        // Starts from the stored prices, so a level whose method matches none of those below keeps
        // its price, apart from the rounding.
        Prices u{key, cost, {n(QStringLiteral("SalesPrice")), n(QStringLiteral("SalesPrice2")),
                             n(QStringLiteral("SalesPrice3")), n(QStringLiteral("SalesPrice4"))}};
        // The percentage is a share of the selling price, not of the cost: cost 60 at 40 percent
        // gives 60 / 0.6 = 100. At 100 percent no price exists, so the run stops with an error.
        auto margin = [&](double pct) {
            if (100 - pct == 0)
                throw ado::Error(QStringLiteral("Division by zero"), QStringLiteral("Invoice UpdateYourCost"), 11);
            return cost / ((100 - pct) / 100);
        };
        // Level 1 alone can be a discount from the list price or build on level 2.
        const QString m1 = method(1);
        if (m1 == modFunctions::MethodMarkupFromCost)
            u.sales[0] = cost * (100 + percent(1)) / 100;
        else if (m1 == modFunctions::MethodMarginFromCost)
            u.sales[0] = margin(percent(1));
        else if (m1 == modFunctions::MethodDiscountFromList)
            u.sales[0] = n(QStringLiteral("ListPrice")) * (100 - percent(1)) / 100;
        for (int level = 2; level <= 4; ++level) {
            const QString m = method(level);
            if (m == modFunctions::MethodMarkupFromCost)
                u.sales[level - 1] = cost * (100 + percent(level)) / 100;
            else if (m == modFunctions::MethodMarginFromCost)
                u.sales[level - 1] = margin(percent(level));
            // Has to wait until level 2 is worked out, and uses that price before rounding. With
            // cost 50, a level 2 markup of 20 percent gives 60, and a level 1 markup of 10 percent
            // on it gives 66.
            if (level == 2 && m1 == modFunctions::MethodMarkupFromSales2)
                u.sales[0] = u.sales[1] * (100 + percent(1)) / 100;
        }
        // Rounding comes last so that no level is computed from a rounded one. An infinite or
        // undefined result raises an error instead of reaching the table.
        for (double &s : u.sales) {
            s = modFunctions::RoundPrice(s, roundRule, Module1::PriceDecimals);
            if (!std::isfinite(s))
                throw ado::Error(QStringLiteral("Overflow"), QStringLiteral("Invoice UpdateYourCost"), 6);
        }
        updates << u;
    }
    {
        // The writes start only after every product has been computed, so a pricing error in the
        // loop above leaves the Product table untouched. The commit follows the last update,
        // keeping the new prices together as one change.
        ado::Transaction transaction(*conn);
        for (const Prices &u : updates)
            conn->Execute(QStringLiteral("UPDATE Product SET YourCost = ?, SalesPrice = ?, SalesPrice2 = ?, SalesPrice3 = ?, "
                                         "SalesPrice4 = ? WHERE ProductKey = ?"),
                          {u.cost, u.sales[0], u.sales[1], u.sales[2], u.sales[3], u.key});
        transaction.commit();
    }
}

}
