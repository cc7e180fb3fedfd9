#pragma once

#include "lists/ListPaging.h"
#include "core/SqlCondition.h"
#include "platform/ado/Recordset.h"

#include <QString>

// The pages of the search results window: the rows of a paged list's page
// table that meet a search's condition, 30 at a time, with the navigator's
// page arithmetic of the document lists.
class SearchResultPages
{
public:
    static constexpr int P = 30;

    QString regim;          // "Invoice" or "Order"
    QString TableName;      // the page table
    QString FieldsName;     // the page fields; empty: every column
    QString OrderField;     // the list's default page order (kept, not used)
    SqlCondition sFilter;   // the search's condition
    QString mbSort_String;  // the list's sort text: the page order

    // Each fetches its page; false when the fetch failed (after its message).
    bool First();
    bool Next();
    bool Previous();
    bool Last();

    const ListPaging::PageState &page() const { return m_page; }
    ado::RecordsetPtr recordset() const { return m_rs; }
    // "first to last /total".
    QString label() const;

private:
    bool show();

    ListPaging::PageState m_page;
    ado::RecordsetPtr m_rs;
};
