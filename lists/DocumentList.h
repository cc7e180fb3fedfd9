#pragma once

#include "lists/DocumentListKinds.h"
#include "lists/ListPaging.h"
#include "core/SqlCondition.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>

// The rules of the document list window without its widgets: the condition
// of a load (saved filter, quick keyword, kind condition), the query and its
// order, the fetch (a page numbered by the server for the invoice and sales
// order lists on a server database, the whole list otherwise), the
// navigator and the sorting kept in the list's section of Kestrova.ini.
class DocumentList
{
public:
    explicit DocumentList(const QString &regim = QStringLiteral("Invoice"));

    void setRegim(const QString &regim);
    const DocumentListKinds::Kind &kind() const { return m_kind; }
    QString regim() const { return m_kind.regim; }
    QString listName() const { return m_kind.listName; }
    ListPaging::SortSettings sortSettings() const;

    // True for the invoice and sales order lists; they page on a server database.
    bool IsPagedKind() const;
    bool pages() const;

    // The filter's condition of a load (rebuilt silently from the saved
    // choices unless it was built already or handed by the filter dialog) and
    // the quick condition. Returns true when the filter itself holds a condition.
    bool buildBaseCondition();
    // The next load rebuilds the filter's condition from the saved choices.
    void resetFilter() { m_filterBuilt = false; }
    bool filterBuilt() const { return m_filterBuilt; }
    // The quick keyword ("" clears it).
    void setQuickKeyword(const QString &keyword) { m_keyword = keyword; }
    QString quickKeyword() const { return m_keyword; }
    // Takes the filter dialog's condition (Filter button); the next load keeps it.
    void setFilterCondition(const SqlCondition &c)
    {
        m_filter = c;
        m_filterBuilt = true;
    }
    const SqlCondition &filterCondition() const { return m_filter; }

    // Builds the statement (columns, condition, order) and opens it. descending is the
    // main window's sort check, which the load sets from SortOrder first
    // (returned through *descendingOut). Throws on a failed query.
    void open(bool *descendingOut = nullptr);

    // The statement of the last load and its bound values.
    QString sqlText() const { return m_sql; }
    QVariantList params() const { return m_params; }
    // The condition of the last load (filter, quick and kind condition).
    const SqlCondition &loadCondition() const { return m_condition; }
    // The condition of every page fetch of a paged list (the load's
    // condition until a search replaces it; empty shows the whole table).
    void setPageCondition(const SqlCondition &c) { m_condition = c; }
    // The page condition of a search: the kind's own condition (an invoice
    // list never shows sales receipts, work orders or transfers) joined to
    // the search's condition. The filter and the quick keyword do not apply.
    SqlCondition searchCondition(const SqlCondition &search) const;
    // Back to the condition of the last load (a blank search, the search
    // results window closed).
    void restoreLoadCondition() { m_condition = m_loaded; }
    QString sortText() const { return m_sort; }
    ado::RecordsetPtr recordset() const { return m_rs; }
    // Lets go of the list's rows (a failed load after the old read was ended).
    void dropRecordset() { m_rs.reset(); }
    QStringList fields() const;

    // Navigator (paged lists: page by page; the caller moves row by row otherwise).
    ListPaging::PageState &pageState() { return m_page; }
    void First();
    void Next();
    void Previous();
    void Last();
    // Fetches the page first to end - 1 (ShowDataGrid); false when it failed.
    bool ShowDataGrid(qint64 first, qint64 end);
    // The first page and the row count (First); false when the page failed.
    bool showFirstPage();
    QString pageLabel() const;
    // The navigator's label: the current row's position among all the rows
    // and their number ("3 of 120"; on a paged list counted from the page's
    // first row); "0 of 0" without rows. row is the grid's row (-1: none).
    QString rowLabel(int row, int rowsShown) const;

    // A click on a column head: returns true when the whole list must be
    // reloaded (false: a paged list fetched its first page already).
    bool DataGrid1_HeadClick(int column);

    int pageSize = 200;
    // Rows a list that does not page reads before it shows them; the rest
    // follow while the list is on screen (0: every row first). The sales
    // order list reads every row, since its shipped amounts are worked out
    // over all of them.
    qsizetype firstRows = 1000;

    // The shipped amount of each fetched sales order row: Shipped0 but never
    // above the row's total, and for an order taken over by an invoice that
    // names several orders the invoice's total (at most the row's total).
    // The rows are changed in the fetched copy only. The list counts the
    // open invoices of that kind; the search results window counts every
    // invoice whose order numbers hold a comma, whatever its status or
    // transaction type, so an order whose invoice was closed since still
    // shows what it shipped.
    enum class CombinedInvoices { OpenOnly, Any };
    static void correctShipped(const ado::RecordsetPtr &rs, CombinedInvoices which = CombinedInvoices::OpenOnly);

private:
    void correctShipped() { correctShipped(m_rs); }

    DocumentListKinds::Kind m_kind;
    SqlCondition m_filter, m_condition, m_loaded;
    bool m_filterBuilt = false;
    QString m_keyword;
    QString m_sort, m_sql;
    QVariantList m_params;
    QStringList m_previousFields;
    ado::RecordsetPtr m_rs;
    ListPaging::PageState m_page;
};
