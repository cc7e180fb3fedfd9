/*
 * Turns a document kind, a saved filter and a quick keyword into one SQL condition, and holds the
 * rows it fetches, either a page at a time or as a whole list. buildBaseCondition() has to run
 * before open(), because open() takes the filter as it finds it. open() then composes condition
 * and order and fills the recordset. Later page moves reuse the same condition and sort text, and
 * sales order rows go through correctShipped() after each fetch.
 */
#include "lists/DocumentList.h"

#include "core/Module1.h"
#include "core/modFunctions.h"
#include "lists/FilterSettings.h"

#include <algorithm>

DocumentList::DocumentList(const QString &regim)
{
    setRegim(regim);
}

void DocumentList::setRegim(const QString &regim)
{
    // Only the kind changes here. The filter, the keyword and the fetched rows stay, so
    // resetFilter() has to come before the next buildBaseCondition() if the filter is to be
    // rebuilt for the new list.
    m_kind = DocumentListKinds::kind(regim);
}

ListPaging::SortSettings DocumentList::sortSettings() const
{
    return {FilterSettings::iniFile(), m_kind.listName};
}

bool DocumentList::IsPagedKind() const
{
    return m_kind.documentKind == DocumentKind::Order || m_kind.documentKind == DocumentKind::Invoice;
}

bool DocumentList::pages() const
{
    return IsPagedKind() && Module1::DbKind == ado::Engine::PostgreSQL;
}

bool DocumentList::buildBaseCondition()
{
    // A flag is tested instead of the filter's text because an empty filter is a valid result and
    // must not cause a rebuild on each load.
    if (!m_filterBuilt) {
        m_filter = FilterSettings::rebuild(m_kind.listName);
        m_filterBuilt = true;
    }
    return !m_filter.isEmpty();
}

QStringList DocumentList::fields() const
{
    QStringList f;
    // Without an open recordset the result is an empty list, which is what the first load sees.
    if (m_rs && m_rs->State() != 0)
        for (int i = 0; i < m_rs->fieldCount(); ++i)
            f << m_rs->fieldName(i);
    return f;
}

void DocumentList::open(bool *descendingOut)
{
    if (m_kind.query.isEmpty())
        throw ado::Error(QStringLiteral("The list of this kind has no documents."));
    // The list's section is read once per load.
    const ListPaging::SortSettings settings = sortSettings();
    const ListPaging::SortSettings::Values stored = settings.read();
    // Anything but a stored "Asc" means descending, a missing value included.
    const bool descending = stored.sortOrder != QLatin1String("Asc");
    if (descendingOut)
        *descendingOut = descending;

    m_condition = DocumentListKinds::loadCondition(m_kind.regim, m_filter,
                                                  DocumentListKinds::quickCondition(m_kind.regim, m_keyword));
    // Kept apart because setPageCondition() overwrites m_condition during a search;
    // restoreLoadCondition() copies this one back.
    m_loaded = m_condition;
    if (IsPagedKind()) {
        m_page = {};
        m_page.first = 0;
        m_page.end = 50;
    }
    // Cleared first so that values of the previous load are not bound to the new statement.
    m_params.clear();
    const QString where = m_condition.sql(&m_params);
    m_sql = m_kind.query + (m_condition.isEmpty() ? QString() : QStringLiteral(" Where ") + where);

    // The saved column position, read against the grid as it stands before the reload.
    m_previousFields = fields();
    const int key = stored.sortKey();
    // The position is stored back as a number (a missing or unreadable one as 0).
    if (stored.storedSortKey != QString::number(key))
        settings.setSortKey(key);
    m_sort = ListPaging::sortForKey(m_kind.regim, key, m_previousFields, descending, QString());
    m_sql += ListPaging::orderByClause(m_kind.regim, m_sort, descending);

    // Page fetches are made from the page table, m_condition and m_sort, not from m_sql, which
    // here only serves sqlText(). The sort text has to be replaced before the first page is read,
    // since the one worked out above comes from the column position.
    if (pages()) {
        // The first page is the load's fetch: the columns are set up on it.
        m_sort = stored.sortString(DocumentListKinds::sourceFields(m_kind.regim));
        if (!showFirstPage())
            throw ado::Error(QStringLiteral("ShowDataGrid problem"));
        return;
    }
    auto rs = ado::Recordset::create();
    if (m_kind.documentKind != DocumentKind::Order)
        rs->setInitialFetchSize(firstRows);
    rs->Open(m_sql, Module1::RequireConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic, m_params);
    m_rs = rs;
    // The sales orders show the shipped amount whether or not the list pages.
    if (m_kind.documentKind == DocumentKind::Order)
        correctShipped();
}

SqlCondition DocumentList::searchCondition(const SqlCondition &search) const
{
    SqlCondition c;
    // Sales orders have no kind condition, so for them the search condition stands alone.
    if (!m_kind.kindCondition.isEmpty())
        c.addSql(m_kind.kindCondition);
    c.append(search);
    return c;
}

bool DocumentList::showFirstPage()
{
    // The first page is read before the rows are counted: a page that is not
    // full holds every row, and the count is the page's own.
    m_page.First(0, pageSize);
    if (!ShowDataGrid(m_page.first, m_page.end))
        return false;
    const qint64 onPage = m_rs->RecordCount();
    // With a page of 200 rows, 37 fetched rows give a total of 37 without a count query; 200
    // fetched rows may have more behind them and are counted on the server.
    m_page.total = onPage < m_page.end - m_page.first ? onPage : ListPaging::CountRows(m_kind.pageTable, m_condition);
    return true;
}

void DocumentList::First()
{
    showFirstPage();
}

void DocumentList::Next()
{
    // Counted again at each step, so that rows added or deleted since the last fetch are taken
    // into account.
    m_page.Next(ListPaging::CountRows(m_kind.pageTable, m_condition), pageSize);
    ShowDataGrid(m_page.first, m_page.end);
}

void DocumentList::Previous()
{
    m_page.Previous(pageSize);
    ShowDataGrid(m_page.first, m_page.end);
}

void DocumentList::Last()
{
    // The last rows are read from the end of the order, so that the server
    // does not number every row before them.
    m_page.Last(ListPaging::CountRows(m_kind.pageTable, m_condition), pageSize);
    const QString order = ListPaging::pageOrder(m_sort);
    // This fetch takes a number of rows, not the page's bounds, because it works backwards from
    // the end.
    ado::RecordsetPtr rs = ListPaging::OpenRSlastPage(m_kind.pageTable, order, m_condition, m_page.end - m_page.first);
    if (!rs)
        return;
    m_rs = rs;
    if (m_kind.documentKind == DocumentKind::Order)
        correctShipped();
}

bool DocumentList::ShowDataGrid(qint64 first, qint64 end)
{
    // A list that does not page keeps no sort text of its own: the default page order.
    const QString order = ListPaging::pageOrder(m_sort);
    ado::RecordsetPtr rs = ListPaging::OpenRSpage(m_kind.pageTable, QString(), order, m_condition, first, end);
    // On failure the rows fetched before stay in m_rs.
    if (!rs)
        return false;
    m_rs = rs;
    if (m_kind.documentKind == DocumentKind::Order)
        correctShipped();
    return true;
}

QString DocumentList::pageLabel() const
{
    return m_page.label(m_rs ? m_rs->RecordCount() : 0);
}

QString DocumentList::rowLabel(int row, int rowsShown) const
{
    if (rowsShown <= 0 || row < 0)
        return QStringLiteral("0 of 0");
    // Grid rows count from 0, so row 2 of 120 reads "3 of 120".
    if (!pages())
        return QStringLiteral("%1 of %2").arg(row + 1).arg(rowsShown);
    // The page's first is already a one-based position, so nothing is added to row: first 201 and
    // row 4 give 205. The maximum keeps the total from falling below the last row shown: with 50
    // rows from 201 and a total of 240 it reads 250.
    return QStringLiteral("%1 of %2").arg(m_page.first + row).arg(std::max<qint64>(m_page.total, m_page.first + rowsShown - 1));
}

void DocumentList::correctShipped(const ado::RecordsetPtr &m_rs, CombinedInvoices which)
{
    // Both columns are needed; a recordset without them is left untouched.
    if (!m_rs || m_rs->fieldIndex(u"Shipped") < 0 || m_rs->fieldIndex(u"Shipped0") < 0)
        return;
    const int shipped = m_rs->fieldIndex(u"Shipped");
    // Detached from the connection before the first setValue(), so that the corrected amounts stay
    // in memory and are not written to the database.
    m_rs->setActiveConnection(nullptr);
    m_rs->setLockType(ado::adLockBatchOptimistic);
    if (m_rs->RecordCount() == 0)
        return;
    for (m_rs->MoveFirst(); !m_rs->EOF_(); m_rs->MoveNext()) {
        const double s0 = Module1::NzDouble(m_rs->value(u"Shipped0"));
        const double total = Module1::NzDouble(m_rs->value(u"Total"));
        // Shipped0 of 120 against a Total of 100 gives 100; Shipped0 of 60 gives 60. The field's
        // own value is copied, not the double used for the comparison.
        m_rs->setValue(shipped, s0 > total ? m_rs->value(u"Total") : m_rs->value(u"Shipped0"));
    }
    const ado::RecordsetPtr inv = Module1::OpenRS(
        which == CombinedInvoices::Any ? QStringLiteral("Select * from Invoice Where OrdNomer Like '%,%'")
                                       : QStringLiteral("Select * from Invoice Where Status=0 And TxnType=0 And OrdNomer Like '%,%'"));
    if (inv) {
        // This second pass must follow the capping above, since it overrides its result. The rows
        // are searched from the start for each invoice and the search stops at the first match.
        for (; !inv->EOF_(); inv->MoveNext()) {
            const QStringList parts = Module1::NzText(inv->value(u"OrdNomer")).toString().split(QLatin1Char(','));
            if (parts.size() < 2)
                continue;
            for (m_rs->MoveFirst(); !m_rs->EOF_(); m_rs->MoveNext()) {
                if (Module1::NzText(m_rs->value(u"InvNomer")).toString() == parts.at(1)) {
                    const double t = modFunctions::ToDoubleOrZero(inv->value(u"Total"));
                    const double rowTotal = modFunctions::ToDoubleOrZero(m_rs->value(u"Total"));
                    // An invoice total of 80 on a row total of 100 shows 80, and one of 150 shows
                    // 100.
                    m_rs->setValue(shipped, std::min(t, rowTotal));
                    break;
                }
            }
        }
    }
    // Both passes leave the cursor away from the start, so it is put back for the reader of the
    // rows.
    m_rs->MoveFirst();
}

bool DocumentList::DataGrid1_HeadClick(int column)
{
    const ListPaging::SortSettings settings = sortSettings();
    const QStringList f = fields();
    if (column >= 0 && column < f.size()) {
        m_sort = ListPaging::headClickSort(f.at(column), m_sort);
        settings.setSortString(m_sort);
        // A paged list is sorted by the server, so the new order needs only its first page; the
        // sort text is stored before that for the next load.
        if (pages()) {
            First();
            return false;
        }
    }
    // A different column becomes the sort key and keeps the stored direction; a second click on
    // the same column turns the direction round.
    if (column != settings.sortKey())
        settings.setSortKey(column);
    else
        settings.setSortOrder(settings.sortOrder() == QLatin1String("Desc") ? QStringLiteral("Asc") : QStringLiteral("Desc"));
    return true;
}
