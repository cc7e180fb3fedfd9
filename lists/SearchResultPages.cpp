/*
 * Moves a window of P rows over the filtered table and fetches the rows it covers. The moves
 * differ only in page arithmetic; Previous alone needs no row count. All end in show(), which
 * reads the window.
 */
#include "lists/SearchResultPages.h"

#include "core/DocumentKind.h"
#include "lists/DocumentList.h"

bool SearchResultPages::First()
{
    m_page.First(ListPaging::CountRows(TableName, sFilter), P);
    return show();
}

bool SearchResultPages::Next()
{
    m_page.Next(ListPaging::CountRows(TableName, sFilter), P);
    return show();
}

bool SearchResultPages::Previous()
{
    m_page.Previous(P);
    return show();
}

bool SearchResultPages::Last()
{
    m_page.Last(ListPaging::CountRows(TableName, sFilter), P);
    return show();
}

QString SearchResultPages::label() const
{
    return m_page.label(m_rs ? m_rs->RecordCount() : 0);
}

bool SearchResultPages::show()
{
    ado::RecordsetPtr rs = ListPaging::OpenRSpage(TableName, FieldsName, ListPaging::pageOrder(mbSort_String), sFilter,
                                                  m_page.first, m_page.end);
    // A failed fetch leaves the rows shown before in place.
    if (!rs)
        return false;
    m_rs = rs;
    if (documentKindFromName(regim) == DocumentKind::Order)
        DocumentList::correctShipped(m_rs, DocumentList::CombinedInvoices::Any);
    return true;
}
