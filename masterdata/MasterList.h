#pragma once

#include "masterdata/CustomerList.h"
#include "platform/ado/Recordset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The rules of the master record list without its window: the fourteen list
// kinds with their queries, the column rules, the screen template, the saved
// sort and filter, the count before a large load, the reference checks of a
// delete and the merges of customers and of items.
//
// The sort text read from the settings file is taken only when it names one
// of the list's own columns; the filter reaches SQL as a condition with
// bound values.
namespace MasterData {

struct MasterKind
{
    QString regim;
    QString listName;
    QString caption;
    int helpContext = 1021;
    QString table; // the table a reference list reads and deletes from
};

// The kinds in the order of the list kinds; regim outside them: nullptr.
const MasterKind *masterKind(const QString &regim);
const QList<MasterKind> &masterKinds();

// One column as the grid shows it after the column rules and the screen template.
struct MasterColumn
{
    QString field;
    ColumnRule rule;
};

class MasterList
{
public:
    QString regim;
    int pbInvKey = -1;
    int pbCustomer = -1;
    int tekzap = 0;
    QString pbInvNomer;
    bool mbNeedSave = false;

    QString listName() const;
    QString caption() const;
    int helpContext() const;
    bool isParty() const { return regim == QLatin1String("Customer") || regim == QLatin1String("Vendor"); }
    bool isItem() const { return regim == QLatin1String("Product"); }
    bool isReference() const { return !isParty() && !isItem(); }

    // The kind's query text without filter and sort, in the dialect of the engine.
    // whole: every row is read (the item list then reads its whole-list select).
    QString queryText(bool server, bool whole = false) const;
    // The item list read item by item from the items (rows and columns of
    // queryText("Product")), without filter and order: its first rows come
    // before the other items are summed.
    static QString itemsByItemSelect(bool server);
    // The saved sort ("Field" or "Field Desc"); empty when the kind ignores it
    // or the stored field is not one of fields.
    QString sortText(const QStringList &fields) const;
    // The filter of the list: rebuilt from the saved choices of its section.
    ListFilter filter;
    void readSavedFilter();

    // Rows the load would show (customer and vendor lists ask above 2,000).
    qsizetype countRows() const;
    // The name of the derived table a filtered load reads its rows from.
    QString derivedName() const;
    static constexpr int bigListRows = 2000;
    QString bigListQuestion(qsizetype rows) const;

    // Opens `rs` with the query, the filter and the sort. An empty location
    // list first gets its "_Company" row.
    void load(const QStringList &fields);
    ado::RecordsetPtr rs;
    // Rows the load reads before it returns; the rest are read while the
    // grid shows them (0: every row at once, the item list through its
    // grouped whole-list select). A thousand rows give the columns of
    // expressions the types a whole read gives them.
    qsizetype firstRows = 1000;
    // The whole item list on a server comes in pages in key order: a small
    // first page, then bigger ones (the server's column types need no rows).
    qsizetype firstServerPage = 200;
    qsizetype serverPage = 2000;
    QStringList fields() const;

private:
    // The screen template as the last load read it.
    std::optional<std::optional<QString>> m_loadedScreen;
    // The unfiltered item list read item by item: on a database file streamed
    // in the list's order, on a server in key pages. False when the order
    // would sum every item first (or, on a server, is not the key's): the
    // load then reads the whole-list select.
    bool loadItemsByItem(bool server, const QString &sort, const QStringList &names, ado::Recordset &r) const;

public:

    // The column rules, in order, a later rule overriding an earlier one.
    ColumnRule columnRule(const QString &field) const;
    // Columns after the rules and the screen template of the kind (read from
    // table Template) with the rights of the user logged in.
    QList<MasterColumn> columns() const;
    // The same for a given screen template text (absent: no template row).
    QList<MasterColumn> columns(const QStringList &fieldNames, const std::optional<QString> &screenTemplate) const;
    std::optional<QString> screenTemplate() const;
    // Reads the screen template again (after the user changed it) for columns().
    void rereadScreenTemplate() { m_loadedScreen = screenTemplate(); }
    // A field the user may not see (costs, prices, quantities of the item
    // list, by the "Show for Items" rights): hidden on the screen whatever the
    // screen template shows, and left out of the printed list and the files
    // the list exports.
    static bool hiddenByRights(const QString &field);

    // A column-head click at grid position column (field its name).
    void headClick(int column, const QString &field) const;

    // The saved row position to restore (1-based), or 0.
    int savedPosition(qsizetype rowCount) const;
    void savePosition(int position) const;

    // Search over the loaded rows: the row to make current, or -1.
    int find(const QString &text, bool exact, int currentRow, const std::function<bool(int field)> &shownField) const;
    int rowOfKey(int key) const;
    int keyOfRow(int row) const;

    // Delete. silentlyKept: location 1 (before the question) and currency 1
    // (after it) are never deleted and say nothing.
    bool neverDeletedBeforeAsking(int key) const;
    bool neverDeletedAfterAsking(int key) const;
    // The refusal (message and entries), or an empty text when nothing uses the record.
    QString deleteBlocker(int key, const QString &name) const;
    void deleteRecord(int key) const;

    // Writes the statement captions of section regim once.
    void writeStatementCaptions() const;
};

// The reference checks of a kind ("Customer", "Vendor", "Product",
// "Warehouse", … ): the refusal text, or empty when nothing uses the record.
QString referenceBlocker(const QString &regim, int key, const QString &name = {});

// Merges, each in one transaction; a failure leaves both records as they
// were (the error is thrown). Refused (false, *message set) when a key is
// missing or both keys are the same record.
bool mergeCustomers(int first, int second, QString *message);
bool mergeProducts(int first, int second, const QString &firstName, QString *message);

}
