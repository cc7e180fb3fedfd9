/*
 * Builds and runs the statements behind the document lists and works out the sort texts that order
 * them. The statement builders only join text; CountRows, OpenRSpage and OpenRSlastPage turn the
 * filter into a condition with bound parameters and open the result. Table, field and order texts
 * go into the SQL as they stand, so a sort read from the settings file must pass checkedSort
 * first. pageOrder and orderByClause then add the key that settles ties. SortSettings reads and
 * writes the saved sort on each call and caches nothing.
 */
#include "lists/ListPaging.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/IniValues.h"
#include "platform/ProgramFolder.h"

#include <QRegularExpression>

namespace ListPaging {

int PageSize()
{
    const QString v = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                                           QStringLiteral("PageSize"), QStringLiteral("200"));
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    // Text that is not a whole number falls back to 200 just as 4 does; there is no upper limit.
    return ok && n >= 5 ? n : 200;
}

QString countStatement(const QString &table, const QString &filterSql)
{
    return QStringLiteral("SELECT Count(*) AS C  FROM ") + table
        + (filterSql.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" WHERE ") + filterSql);
}

QString pageStatement(const QString &table, const QString &fields, const QString &order, const QString &filterSql,
                      qint64 first, qint64 end)
{
    // first is included and end is not: 51 and 101 give the 50 rows numbered 51 to 100. The inner
    // order only assigns the numbers, so the outer ORDER BY is needed to return the rows in that
    // order. Each page is a separate query, so the order must settle ties or a row could appear on
    // two pages or on none.
    return QStringLiteral("Select R.") + (fields.isEmpty() ? QStringLiteral("*") : fields)
        + QStringLiteral(" from ( SELECT  *,   ROW_NUMBER() OVER ( ORDER BY ") + order + QStringLiteral(") AS RowNum ")
        + QStringLiteral(" from ") + table
        + (filterSql.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" WHERE ") + filterSql)
        + QStringLiteral(" ) AS R Where R.RowNum >=") + QString::number(first) + QStringLiteral(" AND R.RowNum < ")
        + QString::number(end) + QStringLiteral(" ORDER BY R.RowNum");
}

QString reversedOrder(const QString &order)
{
    // Each comma starts a new item, so an item must not contain one itself. An item without a
    // direction counts as ascending and gains " Desc"; the lengths 5 and 4 cut off " Desc" and "
    // Asc" with their blank.
    QStringList items;
    for (QString item : order.split(QLatin1Char(','))) {
        item = item.trimmed();
        if (item.endsWith(QLatin1String(" Desc"), Qt::CaseInsensitive))
            items << item.left(item.size() - 5).trimmed();
        else if (item.endsWith(QLatin1String(" Asc"), Qt::CaseInsensitive))
            items << item.left(item.size() - 4).trimmed() + QStringLiteral(" Desc");
        else
            items << item + QStringLiteral(" Desc");
    }
    return items.join(QLatin1Char(','));
}

QString lastPageStatement(const QString &table, const QString &order, const QString &filterSql, qint64 rows)
{
    // With 120 rows in the table and rows = 20, the reversed order numbers row 120 as 1 and row
    // 101 as 20; sorting those numbers downwards returns rows 101 to 120. RowNum therefore counts
    // from the end here, not from the start as on other pages.
    return QStringLiteral("Select L.* from (") + pageStatement(table, QString(), reversedOrder(order), filterSql, 1, rows + 1)
        + QStringLiteral(") AS L ORDER BY L.RowNum DESC");
}

ado::RecordsetPtr OpenRSlastPage(const QString &table, const QString &order, const SqlCondition &filter, qint64 rows)
{
    try {
        QVariantList params;
        // sql() must run before Open, since it fills params with the values bound to the
        // condition's text.
        const QString where = filter.sql(&params);
        auto rs = ado::Recordset::create();
        rs->Open(lastPageStatement(table, order, where, rows), Module1::RequireConnection(), ado::adOpenStatic,
                 ado::adLockBatchOptimistic, params);
        return rs;
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Information, QStringLiteral("OpenRSpage"));
        return {};
    }
}

qint64 CountRows(const QString &table, const SqlCondition &filter)
{
    try {
        // Having no connection counts as zero rows here, while the page functions go through
        // RequireConnection. As errors also end in 0, a caller cannot tell a failure from an empty
        // list.
        if (!Module1::mConn)
            return 0;
        QVariantList params;
        const QString where = filter.sql(&params);
        auto rs = ado::Recordset::create();
        rs->Open(countStatement(table, where), Module1::mConn, ado::adOpenStatic, ado::adLockBatchOptimistic, params);
        if (rs->EOF_())
            return 0;
        return modFunctions::ToLongOrZero(rs->value(QStringLiteral("C")));
    } catch (...) {
        return 0;
    }
}

ado::RecordsetPtr OpenRSpage(const QString &table, const QString &fields, const QString &order,
                             const SqlCondition &filter, qint64 first, qint64 end)
{
    try {
        QVariantList params;
        const QString where = filter.sql(&params);
        auto rs = ado::Recordset::create();
        rs->Open(pageStatement(table, fields, order, where, first, end), Module1::RequireConnection(), ado::adOpenStatic,
                 ado::adLockBatchOptimistic, params);
        return rs;
    } catch (const std::exception &e) {
        // A failure ends in this message and a null recordset, so callers must test the result
        // before using it.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Information, QStringLiteral("OpenRSpage"));
        return {};
    }
}

QString checkedSort(const QString &text, const QStringList &fields, const QString &defaultSort)
{
    // Capture 2 is the field name without its table prefix. Only that name is looked up, so
    // "Invoice.Total Desc" passes when fields holds Total.
    static const QRegularExpression item(
        QStringLiteral(R"(^\s*(?:([A-Za-z_][A-Za-z0-9_]*)\.)?([A-Za-z_][A-Za-z0-9_]*)(?:\s+(Asc|Desc))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (text.trimmed().isEmpty())
        return defaultSort;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = item.match(part);
        // One bad item discards the whole text, not just itself: "Total,,Date" has an empty middle
        // item and gives the default.
        if (!m.hasMatch() || !fields.contains(m.captured(2), Qt::CaseInsensitive))
            return defaultSort;
    }
    return text;
}

QString sortForKey(const QString &regim, int position, const QStringList &previousFields, bool descending,
                   const QString &current)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    QString sort = current;
    // Position 0, which is also what a missing SortKey reads as, keeps the current sort, and so
    // does a position past the last field.
    if (position > 0 && position < previousFields.size())
        sort = previousFields.at(position);
    // For these two kinds some grid field names are exchanged for the names to sort by. The
    // comparison is exact, so a text that already carries " Desc" passes through unchanged.
    if (documentKind == DocumentKind::Adjustment) {
        if (sort == QLatin1String("InvKey")) sort = QStringLiteral("ReceiverKey");
        else if (sort == QLatin1String("InvNomer")) sort = QStringLiteral("ReceiverNomer");
        else if (sort == QLatin1String("Location")) sort = QStringLiteral("Warehouse.FullName");
    } else if (documentKind == DocumentKind::Transfer) {
        if (sort == QLatin1String("Destination")) sort = QStringLiteral("WarehouseN.FullName");
        else if (sort == QLatin1String("Source")) sort = QStringLiteral("Warehouse.FullName");
    }
    if (sort == QLatin1String("KeyCode")) {
        if (documentKind && isInvoiceTableKind(*documentKind))
            sort = QStringLiteral("Invoice.KeyCode");
        else if (documentKind == DocumentKind::Estimate)
            sort = QStringLiteral("Estimate.KeyCode");
        else if (documentKind == DocumentKind::CustomerRMA)
            sort = QStringLiteral("CustomerRMA.KeyCode");
    }
    // This comes after the name rules and overrides them: position 5 sorts a Receiver list by
    // Total whatever field stood there, even at the first load, when previousFields is empty.
    if (documentKind == DocumentKind::Receiver && position == 5)
        sort = QStringLiteral("Total");
    if (descending && !sort.isEmpty())
        sort += QStringLiteral(" Desc");
    return sort;
}

QString keyColumn(const QString &regim)
{
    return documentKindFromName(regim) == DocumentKind::Adjustment ? QStringLiteral("ReceiverKey") : QStringLiteral("InvKey");
}

QString orderByClause(const QString &regim, const QString &sortText, bool descending)
{
    // Without a sort the list runs in key order; with one, rows of equal
    // sort values follow their keys: the same order on both engines.
    const QString key = keyColumn(regim);
    // descending counts only in this branch; with a sort text, the direction comes from the text
    // itself.
    if (sortText.isEmpty())
        return QStringLiteral(" Order by ") + key + (descending ? QStringLiteral(" Desc") : QString());
    QString sort = sortText;
    // Sort texts use the prefix "Invoice.", as sortForKey writes it for KeyCode; for the Invoice
    // kind it becomes "InvPay2.", so "Invoice.KeyCode" sorts by InvPay2.KeyCode.
    if (documentKindFromName(regim) == DocumentKind::Invoice)
        sort.replace(QStringLiteral("Invoice."), QStringLiteral("InvPay2."));
    QString out = QStringLiteral(" Order by ") + sort;
    // The key is left out when the sort already starts with it. Otherwise it follows the sort's
    // direction: "Total Desc" gives " Order by Total Desc,InvKey Desc", and "Total" gives " Order
    // by Total,InvKey".
    if (sort.section(QLatin1Char(' '), 0, 0).compare(key, Qt::CaseInsensitive) != 0)
        out += sort.indexOf(QLatin1String("Desc")) >= 1 ? QStringLiteral(",") + key + QStringLiteral(" Desc")
                                                        : QStringLiteral(",") + key;
    return out;
}

QString pageOrder(const QString &sortText)
{
    // The paged lists' pages: the sort, then the key to keep ties apart.
    if (sortText.trimmed().isEmpty())
        return QStringLiteral("InvKey");
    // Every item is checked, not just the first, so "Date,InvKey Desc" stays as it is while "Date
    // Desc" becomes "Date Desc,InvKey".
    for (const QString &part : sortText.split(QLatin1Char(',')))
        if (part.trimmed().section(QLatin1Char(' '), 0, 0).compare(QLatin1String("InvKey"), Qt::CaseInsensitive) == 0)
            return sortText;
    return sortText + QStringLiteral(",InvKey");
}

QString headClickSort(const QString &field, const QString &current)
{
    // Ascending is chosen only when nothing is sorted or this field is already descending.
    // Clicking Date while the list is sorted by Total therefore starts with "Date Desc", and a
    // second click gives "Date".
    if (current == field + QStringLiteral(" Desc") || current.isEmpty())
        return field;
    return field + QStringLiteral(" Desc");
}

int SortSettings::sortKey() const
{
    return modFunctions::ToLongOrZero(modINI::ReadIniValue(iniFile, section, QStringLiteral("SortKey"), QStringLiteral("0")));
}

void SortSettings::setSortKey(int position) const
{
    modINI::WriteIniValue(iniFile, section, QStringLiteral("SortKey"), QString::number(position));
}

QString SortSettings::sortOrder() const
{
    return modINI::ReadIniValue(iniFile, section, QStringLiteral("SortOrder"), QStringLiteral("Asc"));
}

void SortSettings::setSortOrder(const QString &order) const
{
    modINI::WriteIniValue(iniFile, section, QStringLiteral("SortOrder"), order);
}

QString SortSettings::sortString(const QStringList &fields) const
{
    // The check is made on reading because setSortString stores any text as given, and the file
    // can also be edited outside the program.
    return checkedSort(modINI::ReadIniValue(iniFile, section, QStringLiteral("Sort_String"), QStringLiteral("InvKey")),
                       fields, QStringLiteral("InvKey"));
}

void SortSettings::setSortString(const QString &text) const
{
    modINI::WriteIniValue(iniFile, section, QStringLiteral("Sort_String"), text);
}

SortSettings::Values SortSettings::read() const
{
    // The values come back in the order of the names, which the at() calls below rely on. SortKey
    // gets an empty default, not "0", so that a caller can tell a missing entry from a stored 0.
    const QStringList v = modINI::ReadIniValues(iniFile, section,
                                                {QStringLiteral("SortKey"), QStringLiteral("SortOrder"), QStringLiteral("Sort_String")},
                                                {QString(), QStringLiteral("Asc"), QStringLiteral("InvKey")});
    return {v.at(0), v.at(1), v.at(2)};
}

int SortSettings::Values::sortKey() const
{
    // Turns the empty mark of a missing entry back into 0, the result SortSettings::sortKey gives.
    return modFunctions::ToLongOrZero(storedSortKey.isEmpty() ? QStringLiteral("0") : storedSortKey);
}

QString SortSettings::Values::sortString(const QStringList &fields) const
{
    // read() keeps the text unchecked because it is not given the list's fields; use this method,
    // not sortStringText, when building SQL.
    return checkedSort(sortStringText, fields, QStringLiteral("InvKey"));
}

}
