#pragma once

#include "core/DocumentKind.h"
#include "core/Session.h"

#include "lists/DocumentDelete.h"
#include "lists/ListPaging.h"
#include "core/SqlCondition.h"
#include "database/RecordsetModel.h"
#include "platform/ado/Recordset.h"

#include <QList>
#include <QString>
#include <optional>
#include <QStringList>

// The document picker without its window: the five kinds an editor takes a
// source document from ("Invoice", "Estimate", "Order", "POrder",
// "Receiver"), their statement (party and filter condition, the saved sort
// column), the two column rule sets and the sorting kept in the kind's
// list section of Kestrova.ini.
namespace DocumentPicker {

struct Kind
{
    QString regim;
    QString listName;       // settings section, registry prefix, filter page
    QString caption;        // the window's
    int helpContext = 0;
    QString partyCaption;   // "Customer" or "Vendor"
    QString menuCaption;    // the top menu
    QString viewEntry, printEntry;
    QString balanceEntry, balanceTip;
    QString query;
    QString kindCondition;  // joined to the filter's condition; empty for none
    std::optional<Module1::Right::Id> listRight, newRight, editRight;
    // The editor of the kind (the command registry's name); empty: none.
    QString editor;
    // The Balance lookup (Module1::GetDocumentCustomerKey) and popup mode.
    QString balanceTable, balanceMode;
    // The sorting menu: the column index of each entry, -1 where it has none.
    QList<int> sortEntries;
    DocumentKind documentKind = DocumentKind::Invoice;
};

// The kinds in the order above.
const QStringList &regims();
bool isKind(const QString &regim);
// The kind's settings; throws ado::Error for a kind the picker does not list.
Kind kind(const QString &regim);

// The sort menu's entries, in menu order (object name, caption).
struct SortEntry
{
    const char *name;
    const char *caption;
};
const QList<SortEntry> &sortMenu();

// The statement of a load: its text form (the condition's values written in,
// for display and comparison) and the SQL that runs with its bound values.
struct Statement
{
    QString text;
    QString sql;
    QVariantList params;
};
// party below 1 lists the documents of every party.
Statement statement(const QString &regim, int party, const SqlCondition &filter, const QString &sortText);

// The columns for the statement's fields: the load rules, or the refresh
// rules that New and Edit apply after a save.
QList<RecordsetModel::Column> columns(const QString &regim, const QStringList &fields, bool refresh);

// Deleting a document from the picker. The payments check comes first: a
// document with payments applied to it is refused, and the refusal names
// them (no payment is ever deleted from here). Otherwise the document lists'
// deletion runs: header, lines and the "Deleted" log row in one transaction.
struct DeleteResult
{
    bool deleted = false;
    QString refusal;  // the payment list, when payments exist
};
// The payment list of a document ("" when it has none); kinds without a
// payments check give "".
QString paymentsRefusal(const QString &regim, int key);
DeleteResult deleteDocument(const QString &regim, int key, const QString &number, const DocumentDelete::Dialog &dialog);

// The picker's list: filter, sort and rows of one kind.
class List
{
public:
    explicit List(const QString &regim);

    const Kind &kind() const { return m_kind; }
    int party = -1;
    // A condition of the caller's, always applied beside the filter and not
    // shown in the filter dialog (the receipt's picker leaves out purchase
    // orders with nothing left to receive).
    SqlCondition standing;

    // The filter dialog's saved choices of the list's page, rebuilt silently.
    void loadSavedFilter();
    void setFilter(const SqlCondition &c) { m_filter = c; }
    const SqlCondition &filter() const { return m_filter; }

    ListPaging::SortSettings sortSettings() const;
    bool descending() const;
    // Stores the index and takes the sort text from the grid's fields as they
    // stand before the reload (none in a new picker: its rows come unsorted,
    // except item receipts with index 5, sorted by Total).
    void ApplySortKey(int index, const QStringList &gridFields);
    QString sortText() const { return m_sort; }
    // A click on a column head: the stored column flips the direction,
    // another column is stored. The caller reloads.
    void headClick(int column);

    // Runs the statement (party, filter, sort); throws on a failed query.
    void open();
    const Statement &lastStatement() const { return m_statement; }
    ado::RecordsetPtr recordset() const { return m_rs; }

private:
    Kind m_kind;
    SqlCondition m_filter;
    QString m_sortField, m_sort;
    Statement m_statement;
    ado::RecordsetPtr m_rs;
};

}
