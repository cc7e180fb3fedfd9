/*
 * Writes a set of default price methods onto the items of a department and, if the user agrees,
 * works their prices out anew. Run leads the dialogue and turns an ado::Error into a message.
 * StampMethods stores the methods first, because Recalculate reads them back from the Product
 * rows. Recalculate computes the whole department in memory and opens its transaction only
 * afterwards, so a price that cannot be computed stops it before the first write.
 */
#include "items/PriceRecalculation.h"
#include "platform/ado/Transaction.h"

#include "core/Module1.h"
#include "core/modFunctions.h"
#include "items/Departments.h"

#include <QElapsedTimer>
#include <cmath>
#include <vector>

namespace PriceRecalculation {

namespace {

// StampMethods and Recalculate both ask this, so the two statements cover the same items.
bool allDepartments(const QString &department)
{
    return department.isEmpty() || Departments::isRoot(department);
}

double percentValue(const QString &text)
{
    // A bad text throws instead of counting as 0. StampMethods converts all five texts before its
    // UPDATE runs, so no item is touched then.
    if (!modFunctions::IsNumeric(text))
        throw ado::Error(QStringLiteral("The percentage '%1' is not a number.").arg(text));
    return modFunctions::NumericValue(text);
}

}

QString ProgressText(int position, int count, qint64 elapsedMs)
{
    // Rounds to the nearest second: 2499 ms shows 2 and 2500 ms shows 3.
    return QStringLiteral("Recalculating of prices - %1 item from %2 time:%3sec")
        .arg(position)
        .arg(count)
        .arg(qint64(std::llround(double(elapsedMs) / 1000.0)));
}

void StampMethods(const Defaults &d, const QString &department)
{
    // The placeholders are filled by position, so the order 1, 2, 3, 4, 0 has to match the column
    // list of the UPDATE, which ends with MethodList and PercentList.
    QVariantList params;
    // Levels 1 to 4, then the vendor price, as the company window lists them.
    for (int i : {1, 2, 3, 4, 0}) {
        params << d.method[i];
        params << percentValue(d.percentText[i]);
    }
    QString sql = QStringLiteral(
        "Update Product Set MethodSales=?, PercentSales=?,MethodSales2=?, PercentSales2=?,MethodSales3=?, "
        "PercentSales3=?,MethodSales4=?, PercentSales4=?,MethodList=?, PercentList=?");
    if (!allDepartments(department)) {
        sql += QStringLiteral(" Where KeyCode=?");
        params << department;
    }
    Module1::RequireConnection()->Execute(sql, params);
}

int Recalculate(const QString &department, const modFunctions::Rounding &rounding,
                const std::function<void(int, int)> &progress)
{
    using namespace modFunctions;
    ado::ConnectionPtr conn = Module1::RequireConnection();
    // The loop reads these columns by number: 0 key, 1 cost, 2 vendor price, 3-6 sales prices, 7
    // vendor method, 8-11 level methods, 12 vendor percentage, 13-16 level percentages. A column
    // added in the middle shifts them all.
    QString sql = QStringLiteral(
        "select ProductKey, YourCost, ListPrice, SalesPrice, SalesPrice2, SalesPrice3, SalesPrice4, MethodList, "
        "MethodSales, MethodSales2, MethodSales3, MethodSales4, PercentList, PercentSales, PercentSales2, "
        "PercentSales3, PercentSales4 from Product");
    QVariantList params;
    if (!allDepartments(department)) {
        sql += QStringLiteral(" Where KeyCode=?");
        params << department;
    }
    sql += QStringLiteral(" order by ProductKey");
    const ado::QueryResult r = conn->query(sql, params);

    struct Changed
    {
        QVariant key;
        ItemPrices prices;
    };
    std::vector<Changed> changed;
    const int count = int(r.rows);
    for (qsizetype row = 0; row < r.rows; ++row) {
        if (progress)
            progress(int(row) + 1, count);
        ItemPrices p;
        p.cost = r.value(row, 1);
        p.vendor = r.value(row, 2);
        for (int i = 0; i < 4; ++i) {
            p.sales[i] = r.value(row, 3 + i);
            p.salesMethod[i] = r.value(row, 8 + i).toString();
            p.salesPercent[i] = r.value(row, 13 + i);
        }
        p.vendorMethod = r.value(row, 7).toString();
        p.vendorPercent = r.value(row, 12);
        // The calculation changes p in place, so the old prices are kept for the comparison.
        const ItemPrices before = p;
        const QString error = CalculateItemPrices(p, true, true, rounding, OnFailure::Stop);
        if (!error.isEmpty())
            throw ado::Error(error);
        const auto same = [](const QVariant &a, const QVariant &b) {
            if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
                return (!a.isValid() || a.isNull()) == (!b.isValid() || b.isNull());
            return a.toDouble() == b.toDouble();
        };
        bool differs = !same(before.cost, p.cost) || !same(before.vendor, p.vendor);
        for (int i = 0; i < 4; ++i)
            differs = differs || !same(before.sales[i], p.sales[i]);
        if (differs)
            changed.push_back({r.value(row, 0), p});
    }

    // The commit is reached only when every UPDATE went through.
    ado::Transaction transaction(conn);
    const QString update = QStringLiteral(
        "UPDATE Product SET YourCost=?, ListPrice=?, SalesPrice=?, SalesPrice2=?, SalesPrice3=?, SalesPrice4=? "
        "WHERE ProductKey=?");
    for (const Changed &c : changed)
        conn->Execute(update, {c.prices.cost, c.prices.vendor, c.prices.sales[0], c.prices.sales[1],
                               c.prices.sales[2], c.prices.sales[3], c.key});
    transaction.commit();
    return int(changed.size());
}

bool Run(const Defaults &defaults, int priceDecimals, const Host &host)
{
    // The status line is optional. askYesNo and chooseDepartment are called without a check, so
    // the caller must set them.
    const auto status = [&host](const QString &text, bool bold) {
        if (host.status)
            host.status(text, bold);
    };
    const auto done = [&status] { status(QStringLiteral("Price is changed"), false); };

    if (!host.askYesNo(QStringLiteral("Program will set these Default calculated methods for all your items. Do "
                                      "you want to do that? You have to select a range of your items"),
                       QString())) {
        done();
        return true;
    }
    const std::optional<QString> department = host.chooseDepartment();
    if (!department)
        return true;

    // The seconds shown count from here, so they include the stamping and the wait for the second
    // answer.
    QElapsedTimer clock;
    clock.start();
    status(QStringLiteral("Changing of calculation methods"), true);
    try {
        StampMethods(defaults, *department);
        // The rule is handed over once the stamping succeeded, even if the user then declines the
        // recalculation.
        if (host.setRoundSales)
            host.setRoundSales(defaults.roundRule);
        status(QStringLiteral("Calculation methods is changed"), true);
        if (host.askYesNo(QStringLiteral("Do you want to recalculate all prices using  these Default calculated methods?"),
                          QStringLiteral("Yes or not"))) {
            status(QStringLiteral("Recalculating of prices"), true);
            Recalculate(*department, {defaults.roundRule, priceDecimals}, [&](int position, int count) {
                status(ProgressText(position, count, clock.elapsed()), true);
                if (host.processEvents)
                    host.processEvents();
            });
        }
    } catch (const ado::Error &e) {
        if (host.fail)
            host.fail(e.description());
        return false;
    }
    done();
    return true;
}

}
