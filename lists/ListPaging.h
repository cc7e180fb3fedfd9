#pragma once

#include "core/SqlCondition.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>

#include <algorithm>

// Paging and sorting of the document lists: the row count and page fetch
// (rows numbered by the server), the navigator's page arithmetic, and the
// sort texts kept in the list's section of Kestrova.ini.
namespace ListPaging {

// The page size: PageSize of section CompanyForm of Kestrova.ini, 200 when
// missing or below 5.
int PageSize();

// "SELECT Count(*) AS C  FROM " table, then " WHERE " filter or a blank.
QString countStatement(const QString &table, const QString &filterSql);
// The page statement: rows first to end - 1 of the table in the order.
QString pageStatement(const QString &table, const QString &fields, const QString &order, const QString &filterSql,
                      qint64 first, qint64 end);

// The sort text read backwards ("Total Desc,Date" gives "Total,Date Desc").
QString reversedOrder(const QString &order);
// The last rows of the table in the order: the page statement on the
// reversed order, its rows put back in the order (the same rows the page
// statement gives for the last page, without numbering every row before them).
QString lastPageStatement(const QString &table, const QString &order, const QString &filterSql, qint64 rows);

// The number of rows of the table meeting the filter; 0 on any error.
qint64 CountRows(const QString &table, const SqlCondition &filter);
// The page's rows (with the extra column RowNum), or none after a message
// titled "OpenRSpage". The order must be a checked sort text (checkedSort).
ado::RecordsetPtr OpenRSpage(const QString &table, const QString &fields, const QString &order,
                             const SqlCondition &filter, qint64 first, qint64 end);

// The last rows (lastPageStatement), or none after a message titled "OpenRSpage".
ado::RecordsetPtr OpenRSlastPage(const QString &table, const QString &order, const SqlCondition &filter, qint64 rows);

// Page state and the navigator's commands.
struct PageState
{
    qint64 first = 0, end = 50, total = 0;
    void First(qint64 count, int P) { total = count; first = 1; end = P + 1; }
    // On the page that holds the last row Next steps back one page and then
    // forward again: the last page stays, and the page that Last shows (P + 2
    // rows) becomes the page from end − P; never a page before row 1.
    void Next(qint64 count, int P)
    {
        total = count;
        if (total < end)
            end = std::max<qint64>(end - P, 1);
        first = end;
        end += P;
    }
    void Previous(int P)
    {
        if (end - 2 * P > 0) {
            first = end - 2 * P;
            end -= P;
        }
    }
    void Last(qint64 count, int P)
    {
        total = count;
        first = std::max<qint64>(total - P - 1, 1);
        end = total + 1;
    }
    // "first to last /total".
    QString label(qint64 rowsShown) const
    {
        return QStringLiteral("%1 to %2 /%3").arg(first).arg(first + rowsShown - 1).arg(total);
    }
};

// A sort text read from the settings file, kept only when it names the
// list's fields ("Field", "Field Desc", "Field Asc", comma-separated, a table
// prefix allowed); otherwise the default.
QString checkedSort(const QString &text, const QStringList &fields, const QString &defaultSort);

// The sort text of a load from the saved column position (InvoiceList1.ApplySortKey):
// previousFields are the grid's fields before the reload (empty at the first load).
QString sortForKey(const QString &regim, int position, const QStringList &previousFields, bool descending,
                   const QString &current);
// The key column of a kind's query (what ties of the sort are ordered by).
QString keyColumn(const QString &regim);
// The ORDER BY part a non-paged load adds: the sort text, then the key; the
// key alone (descending when asked) when the sort text is empty.
QString orderByClause(const QString &regim, const QString &sortText, bool descending = false);
// The order of a paged list's pages: the sort text, then InvKey unless it
// names it ("InvKey" for an empty sort).
QString pageOrder(const QString &sortText);

// A click on a column head: the new sort text from the field's name and the
// current sort text.
QString headClickSort(const QString &field, const QString &current);

// The settings of a list's section.
struct SortSettings
{
    QString iniFile, section;
    int sortKey() const;
    void setSortKey(int position) const;
    QString sortOrder() const;
    void setSortOrder(const QString &order) const;
    QString sortString(const QStringList &fields) const;
    void setSortString(const QString &text) const;

    // The three values of the section from one reading of the file (a list
    // load reads them once); a missing value gives the default the single
    // readers give, and storedSortKey is empty when SortKey is missing.
    struct Values
    {
        QString storedSortKey;
        QString sortOrder;
        QString sortStringText;
        int sortKey() const;
        QString sortString(const QStringList &fields) const;
    };
    Values read() const;
};

}
