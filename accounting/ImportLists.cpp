/*
 * Brings the reference lists of the accounting package into their local tables through one shared
 * routine, runList. Small builder functions fill a ListMember with the query kind, the collection,
 * the table, the matching rule and a function giving the columns, and the public imports pass it
 * on. Data goes from the request through the parser into the global Collections, is copied,
 * matched with a snapshot of the local rows and written. Failures of the query end a list quietly,
 * whereas database errors are thrown, and just the tax-code step catches them here.
 */
#include "accounting/ImportDb.h"
#include "accounting/QbImport.h"
#include "accounting/modQuickBooks.h"
#include "core/Module1.h"
#include "platform/Dialogs.h"
#include "platform/ado/Transaction.h"

#include <optional>

// The reference lists of the package, one family: each list import queries its
// list, matches every record with a local row by ListID and then by name,
// writes the record's columns and (with the report flag) ends with the count
// of new and updated rows. Lists that save at the end write in one savepoint,
// so a failure leaves none of that list's rows; the type lists save row by
// row, so that a parent type earlier in the answer is found by its children.
namespace modQuickBooks {

using QbImportDb::Values;
using QbImportDb::cut;

namespace {

// The query of one kind, read as another (both tax-code steps send the same
// request and read it as kind 18).
bool queryAndParseAs(int kind, int parseKind, QString from, QString to, QString *response)
{
    // Returns false when there is no answer or the answer can't be read, and true for an answer
    // that reports nothing found. Callers can thus tell an empty list from a failed query.
    const QString request = BuildQueryRequest(kind, from, to);
    QString answer;
    // With no answer, Collections keeps what it held, because it is replaced after this point.
    if (!SendRequest(request, answer))
        return false;
    // Handed out before the parse, so the caller has the raw answer even when reading it fails.
    if (response)
        *response = answer;
    // The kind's collections are replaced by the parse; the others are
    // released too, so that no walk ever reads an earlier answer.
    Collections = QbCollections();
    // Reset so that a status of 1 left by an earlier query can't make a failed parse look like an
    // empty result.
    QbLastStatusCode = 0;
    if (ParseQueryResponse(answer, parseKind))
        return true;
    // Status 1 is the nothing-found case. The flag is read first, then whatever a broken parse
    // left in the collections is dropped in both cases.
    const bool nothingFound = QbLastStatusCode == 1;
    Collections = QbCollections();
    return nothingFound;
}

}

// The plain form, in which a kind's answer is read as that same kind.
bool QueryAndParse(int kind, QString from, QString to, QString *response)
{
    return queryAndParseAs(kind, kind, std::move(from), std::move(to), response);
}

namespace {

// The inactive rule and the not-false rule of the package's flags.
int inactiveFlag(const QString &isActive)
{
    // Only the exact lower-case text "false" marks a record inactive; a missing or differently
    // written flag leaves it active.
    return isActive == QLatin1String("false") ? 1 : 0;
}

// The mirror rule: a missing flag gives 1, and just the exact "false" gives 0.
int notFalseFlag(const QString &value)
{
    return value == QLatin1String("false") ? 0 : 1;
}

struct LocalRow
{
    // One local row as the matching sees it. The fields are updated after each write, so later
    // records of the same answer are matched with the new state and not with what was first read.
    QVariant key;
    QString listId;
    QString match;
    QString code; // AccountCode
};

enum class NameMatch { Equal, TrimmedUpper };

template <class R>
struct ListMember
{
    // The kind sent and the kind read are separate because a request may be answered in the form
    // of another kind, as with the sales tax codes.
    int queryKind = 0;
    int parseKind = 0;
    // A pointer to a member of Collections, so runList can read and release the right collection
    // without knowing the list.
    KeyedCollection<R> QbCollections::*collection = nullptr;
    const char *table = nullptr;
    const char *matchColumn = nullptr;
    NameMatch nameMatch = NameMatch::Equal;
    QString (*recordName)(const R &) = nullptr;
    // True puts the whole list in one transaction; false commits each row by itself.
    bool saveAtEnd = true;
    // Follows directly after the number in the message, so the text has to begin with a space.
    const char *closing = nullptr;
    const char *opening = "Reredodid orozev imported new ";
    // The columns written; position is the row's place among the rows (from 1).
    std::function<Values(const R &, const LocalRow &, qsizetype position)> columns;
};

// TrimmedUpper also ignores spaces at the ends, so " Thank you" matches "THANK YOU"; Equal ignores
// case but not spaces.
bool sameName(NameMatch m, const QString &local, const QString &name)
{
    if (m == NameMatch::TrimmedUpper)
        return local.trimmed().toUpper() == name.trimmed().toUpper();
    // The database compares names without regard to case.
    return local.compare(name, Qt::CaseInsensitive) == 0;
}

struct ListCounts
{
    // Stays false when the query got no usable answer, which suppresses the count message; an
    // empty answer sets it and reports 0 and 0.
    bool ran = false;
    int added = 0;
    int updated = 0;
};

// One list of an import: query, read, match, add or update, count; the count
// message is left to the caller. Throws what the database throws: then
// nothing of a list that saves at the end is written.
template <class R>
ListCounts runList(const ListMember<R> &m, bool (*query)(int, int) = nullptr)
{
    const QString table = QString::fromLatin1(m.table);
    const QString matchColumn = QString::fromLatin1(m.matchColumn);
    std::vector<LocalRow> rows;
    {
        // The inner block frees the query result as soon as the needed columns are copied.
        const QbImportDb::Rows local(QStringLiteral("SELECT * FROM %1 ORDER BY PKey").arg(table));
        const int k = local.column(QStringLiteral("PKey"));
        const int l = local.column(QStringLiteral("ListID"));
        const int n = local.column(matchColumn);
        // Tables without an AccountCode column give -1 here; value() then returns an empty
        // QVariant and the code stays empty.
        const int c = local.column(QStringLiteral("AccountCode"));
        for (qsizetype i = 0; i < local.count(); ++i)
            rows.push_back({local.value(i, k), local.value(i, l).toString(), local.value(i, n).toString(),
                            local.value(i, c).toString()});
    }
    ListCounts counts;
    // A list may bring its own query function; otherwise the common one runs without a date range.
    const bool answered = query ? query(m.queryKind, m.parseKind)
                                : queryAndParseAs(m.queryKind, m.parseKind, QString(), QString(), nullptr);
    if (!answered)
        return counts;
    counts.ran = true;
    // The records stay valid while the rows are written, whatever a lookup parses.
    const KeyedCollection<R> records = Collections.*(m.collection);
    // Opened after the answer has arrived, so no transaction is held while waiting for the
    // package. If an exception leaves the function before commit, the list's writes are undone.
    std::optional<ado::Transaction> batch;
    if (m.saveAtEnd)
        batch.emplace(QbImportDb::connection());
    for (const auto &record : records) {
        LocalRow *row = nullptr;
        // ListID goes first and over all rows, so a record renamed in the package still finds its
        // row. An empty ListID is skipped, or it would match the first local row that has no link.
        if (!record->ListID.isEmpty())
            for (LocalRow &r : rows)
                if (r.listId == record->ListID) {
                    row = &r;
                    break;
                }
        // The name is tried only after the ListID has failed; a local row not yet linked gets its
        // ListID this way.
        if (!row) {
            const QString name = m.recordName(*record);
            for (LocalRow &r : rows)
                if (sameName(m.nameMatch, r.match, name)) {
                    row = &r;
                    break;
                }
        }
        const bool isNew = row == nullptr;
        if (isNew) {
            // push_back may move the vector's storage, so the pointer is taken afterwards and no
            // pointer to a row is kept from one record to the next.
            rows.push_back({});
            row = &rows.back();
            ++counts.added;
        } else {
            ++counts.updated;
        }
        // Place in key order, counting from 1. With 12 local rows the first new record gets 13; a
        // matched row keeps its own place.
        const qsizetype position = (row - rows.data()) + 1;
        // A row saved on its own stays saved whatever fails after it.
        std::optional<ado::Transaction> single;
        if (!m.saveAtEnd)
            single.emplace(QbImportDb::connection());
        // Called inside the transaction and after the earlier rows are saved, so that a type's
        // parent lookup can find a parent written a moment ago.
        const Values values = m.columns(*record, *row, position);
        // The new key is stored in the snapshot; if the same record comes again in the answer, it
        // updates this row instead of adding a second one.
        if (isNew)
            row->key = QbImportDb::insertRow(table, QStringLiteral("PKey"), values);
        else
            QbImportDb::updateRow(table, QStringLiteral("PKey"), row->key, values);
        if (single)
            single->commit();
        // Without this refresh a repeated ListID or name would not be recognised, and a duplicate
        // row would be inserted.
        row->listId = record->ListID;
        row->match = m.recordName(*record);
        // Remembers a code just assigned, so that a repeat of the same account in this run is not
        // treated as having none.
        for (const auto &[name, value] : values)
            if (name == QLatin1String("AccountCode"))
                row->code = value.toString();
    }
    if (batch)
        batch->commit();
    // Releases the parsed list; the loop worked on its own copy, so nothing here still refers to
    // it.
    Collections.*(m.collection) = {};
    return counts;
}

template <class R>
void report(const ListMember<R> &m, const ListCounts &c)
{
    Dialogs::MsgBox(QString::fromLatin1(m.opening) + QString::number(c.added) + QStringLiteral(" and updated ")
                    + QString::number(c.updated) + QString::fromLatin1(m.closing));
}

// The usual way to run a list: the counts are shown only when the query was answered and the
// caller asked for the message. Database exceptions pass through to the caller.
template <class R>
void importList(const ListMember<R> &m, bool reportFlag)
{
    const ListCounts c = runList(m);
    if (c.ran && reportFlag)
        report(m, c);
}

// Plain functions, because ListMember keeps the name accessor as a function pointer.
QString nameOf(const ShipMethod &r) { return r.Name; }
QString fullNameOfType(const Customer &r) { return r.FullName; }
QString fullNameOfAccount(const Account &r) { return r.FullName; }
QString nameOfTerms(const Terms &r) { return r.Name; }

// For lists made up of a ListID, one name and the inactive flag. Several lists share the
// ShipMethod record type, so the collection and the table decide which list is meant.
ListMember<ShipMethod> simpleList(int kind, KeyedCollection<ShipMethod> QbCollections::*collection, const char *table,
                                  const char *nameColumn, NameMatch match, const char *closing)
{
    ListMember<ShipMethod> m;
    m.queryKind = m.parseKind = kind;
    m.collection = collection;
    m.table = table;
    m.matchColumn = nameColumn;
    m.nameMatch = match;
    m.recordName = nameOf;
    m.closing = closing;
    const QString t = QString::fromLatin1(table);
    const QString c = QString::fromLatin1(nameColumn);
    // The names are captured as copies, since the function is called long after this builder has
    // returned.
    m.columns = [t, c](const ShipMethod &r, const LocalRow &, qsizetype) {
        return Values{{QStringLiteral("ListID"), r.ListID}, {c, cut(t, c, r.Name)},
                      {QStringLiteral("Inactive"), inactiveFlag(r.IsActive)}};
    };
    return m;
}

using TypeLookup = int (*)(const QString &, const QString &);

// For the type lists, whose rows can refer to a parent in the same table. The parent's key is
// looked up while each row is being written, which works for parents that come earlier in the
// answer.
ListMember<Customer> typeList(int kind, KeyedCollection<Customer> QbCollections::*collection, const char *table,
                              TypeLookup parentLookup, const char *closing)
{
    ListMember<Customer> m;
    m.queryKind = m.parseKind = kind;
    m.collection = collection;
    m.table = table;
    m.matchColumn = "FullName";
    m.recordName = fullNameOfType;
    // Each row is committed before the next one is prepared; an error later in the list leaves the
    // rows before it in place.
    m.saveAtEnd = false;
    m.closing = closing;
    const QString t = QString::fromLatin1(table);
    m.columns = [t, parentLookup](const Customer &r, const LocalRow &, qsizetype) {
        // The table name t serves as a column name too: in these tables the short name stands in a
        // column called like the table.
        return Values{{QStringLiteral("ListID"), r.ListID},
                      {t, cut(t, t, r.Name)},
                      {QStringLiteral("FullName"), cut(t, QStringLiteral("FullName"), r.FullName)},
                      {QStringLiteral("Parent"), parentLookup(r.ParentRef_ListID, QString())},
                      {QStringLiteral("Inactive"), inactiveFlag(r.IsActive)}};
    };
    return m;
}

// Starts from the simple list of kind 18 and changes just the kind sent, so both requests are read
// in the same way and write the same table. The columns are replaced to add Taxable.
ListMember<ShipMethod> taxCodeList(int queryKind)
{
    ListMember<ShipMethod> m = simpleList(18, &QbCollections::colSalesTaxCodes, "SalesTaxCode", "TaxCode",
                                          NameMatch::Equal, " tax codes from QuickBooks.");
    m.queryKind = queryKind;
    m.columns = [](const ShipMethod &r, const LocalRow &, qsizetype) {
        return Values{{QStringLiteral("ListID"), r.ListID},
                      {QStringLiteral("TaxCode"), cut(QStringLiteral("SalesTaxCode"), QStringLiteral("TaxCode"), r.Name)},
                      {QStringLiteral("Inactive"), inactiveFlag(r.IsActive)},
                      {QStringLiteral("Taxable"), notFalseFlag(r.IsTaxable)}};
    };
    return m;
}

// The database's identity for account codes.
QString databaseIdentity()
{
    // Takes the ListID of the company with the lowest key; without a company row the identity is
    // empty and account codes begin with the separator.
    const QbImportDb::Row r = QbImportDb::Row::first(QStringLiteral("SELECT ListID FROM Company ORDER BY CompanyKey"), {});
    return r.found() ? r.text(QStringLiteral("ListID")) : QString();
}

// Serves the two account imports, which differ in two rules. The full import rewrites the code of
// each account it handles, while the item step gives a code just to accounts that have none.
ListMember<Account> accountList(bool itemStep)
{
    ListMember<Account> m;
    m.queryKind = m.parseKind = 28;
    m.collection = &QbCollections::colAccounts;
    m.table = "Account";
    m.matchColumn = "FullName";
    m.recordName = fullNameOfAccount;
    m.closing = " accounts from QuickBooks.";
    m.opening = "Reredodid orozev has imported new ";
    // Read once when the list is set up, so the query does not run again for each account.
    const QString identity = databaseIdentity();
    m.columns = [identity, itemStep](const Account &r, const LocalRow &row, qsizetype position) {
        const QString t = QStringLiteral("Account");
        // The rules differ for a missing flag: the item step requires "true" in either case and
        // stores 0, while the full import stores 1 unless the flag is exactly "false".
        const int active = itemStep ? (r.IsActive.toUpper() == QLatin1String("TRUE") ? 1 : 0) : notFalseFlag(r.IsActive);
        Values v{{QStringLiteral("ListID"), r.ListID},
                 {QStringLiteral("Name"), cut(t, QStringLiteral("Name"), r.Name)},
                 {QStringLiteral("IsActive"), active},
                 {QStringLiteral("FullName"), cut(t, QStringLiteral("FullName"), r.FullName)},
                 {QStringLiteral("ParentRef"), cut(t, QStringLiteral("ParentRef"), r.Parent_FullName)},
                 {QStringLiteral("AccountType"), cut(t, QStringLiteral("AccountType"), r.AccountType)},
                 {QStringLiteral("AccountNumber"), cut(t, QStringLiteral("AccountNumber"), r.AccountNumber)},
                 {QStringLiteral("Description"), cut(t, QStringLiteral("Description"), r.Desc)},
                 {QStringLiteral("OpenBalance"), QbImportDb::number(r.Balance)}};
        // Position 7 gives the identity followed by "-00007" here, and by " -000007" in the item
        // step below. The position comes from the row's place in key order, so the full import can
        // give an account another code when rows before it are deleted.
        if (!itemStep)
            v.append({QStringLiteral("AccountCode"),
                      identity + QStringLiteral("-") + QStringLiteral("%1").arg(position, 5, 10, QLatin1Char('0'))});
        else if (row.code.trimmed().isEmpty())
            v.append({QStringLiteral("AccountCode"),
                      identity + QStringLiteral(" -") + QStringLiteral("%1").arg(position, 6, 10, QLatin1Char('0'))});
        // A NOT NULL text column takes the empty text for a property the answer left out.
        for (auto &[name, value] : v)
            if (value.typeId() == QMetaType::QString && value.toString().isNull())
                value = QStringLiteral("");
        // By now a null QString has been replaced with an empty one, since a null QString would be
        // bound as NULL. Numbers are passed over by the type test.
        return v;
    };
    return m;
}

}

void ImportPaymentMethods(bool reportFlag)
{
    importList(simpleList(17, &QbCollections::colPaymentMethods, "PaymentMethod", "PaymentMethod", NameMatch::Equal,
                          " payment methods from QuickBooks."),
               reportFlag);
}

void ImportShipMethods(bool reportFlag)
{
    importList(simpleList(11, &QbCollections::colShipMethods, "ShipMethod", "ShippingMethod", NameMatch::Equal,
                          " shipping methods from QuickBooks."),
               reportFlag);
}

void ImportCustomerMessages(bool reportFlag)
{
    // The one list compared with TrimmedUpper, so spaces at the ends of a message do not produce a
    // second row.
    importList(simpleList(12, &QbCollections::colCustomerMsgs, "Comments", "Comments", NameMatch::TrimmedUpper,
                          " Customer messages from QuickBooks."),
               reportFlag);
}

void ImportVendorTypes(bool reportFlag)
{
    // The lookup passed in has to belong to the same table, because its result is stored as
    // Parent.
    importList(typeList(15, &QbCollections::colVendorTypes, "VendorType", Module1::VendorTypeKeyByListID,
                        " Vendor Types from QuickBooks."),
               reportFlag);
}

void ImportCustomerTypes(bool reportFlag)
{
    importList(typeList(13, &QbCollections::colCustomerTypes, "CustomerType", Module1::CustomerTypeKeyByListID,
                        " Customer Types from QuickBooks."),
               reportFlag);
}

void ImportJobTypes(bool reportFlag)
{
    importList(typeList(14, &QbCollections::colJobTypes, "JobType", Module1::JobTypeKeyByListID,
                        " Job Types from QuickBooks."),
               reportFlag);
}

namespace {

// Runs one way of fetching the tax codes and tells whether it worked. No answer gives false
// without a message; a database error also gives false, with the failure text if messages are
// wanted. The exception stops here so that the caller can try the other request.
bool taxCodeStep(int queryKind, bool reportFlag, const char *failure)
{
    const ListMember<ShipMethod> m = taxCodeList(queryKind);
    try {
        // Encloses the transaction that runList opens for the list; an exception before commit
        // undoes the step as a whole.
        ado::Transaction step(QbImportDb::connection());
        const ListCounts c = runList(m);
        step.commit();
        if (!c.ran)
            return false;
        if (reportFlag)
            report(m, c);
        return true;
    } catch (const std::exception &) {
        // runList releases the collection only when it gets to its end, so after an exception it
        // is done here.
        Collections.colSalesTaxCodes = {};
        if (reportFlag)
            Dialogs::MsgBox(QString::fromLatin1(failure));
        return false;
    }
}

}

bool ImportSalesTaxCodes(bool reportFlag)
{
    // Sends kind 27, while taxCodeList has the answer read as kind 18.
    return taxCodeStep(27, reportFlag, "Can't make SalesTaxCodeQuery");
}

void ImportTaxCodes(bool reportFlag)
{
    taxCodeStep(18, reportFlag, "Can't make TaxCodeQuery");
}

void ImportTaxCodeList(bool reportFlag)
{
    // The second request is sent only if the first one failed. The first try is silent, so a
    // message can come just from the second.
    if (!ImportSalesTaxCodes(false))
        ImportTaxCodes(reportFlag);
}

void ImportAccounts(bool reportFlag)
{
    importList(accountList(false), reportFlag);
}

void ImportAccountsForItems()
{
    // The kinds passed in are ignored, as this query is fixed to accounts. Just colAccounts is
    // cleared beforehand, whereas the common query releases every collection. The counts are
    // dropped, so this step shows no message.
    runList(accountList(true), [](int, int) {
        // LoadAccounts sends the query and reads the answer; a request that
        // gets no answer leaves the step without writing.
        Collections.colAccounts = {};
        QString from;
        QString to;
        const QString request = BuildQueryRequest(28, from, to);
        QString response;
        if (!SendRequest(request, response))
            return false;
        // The result is not tested: an answer without accounts leaves the collection empty, and
        // the list then ends without writing a row.
        ParseQueryResponse(response, 28);
        return true;
    });
}

// Terms have their own record type, so the ListMember is filled in directly. nameMatch and
// saveAtEnd keep their defaults: names are compared without regard to case, and the list is saved
// as a whole or not at all.
void ImportTerms(bool reportFlag)
{
    ListMember<Terms> m;
    m.queryKind = m.parseKind = 16;
    m.collection = &QbCollections::colTerms;
    m.table = "PaymentTerms";
    m.matchColumn = "PaymentTerm";
    m.recordName = nameOfTerms;
    m.closing = " Payment Terms from QuickBooks.";
    m.columns = [](const Terms &r, const LocalRow &, qsizetype) {
        using QbImportDb::whole;
        // DateDriven is 1 for the exact type name and 0 for other terms; the day columns of both
        // sorts are written in either case, so a term that changes its sort leaves no old values
        // behind.
        return Values{{QStringLiteral("ListID"), r.ListID},
                      {QStringLiteral("PaymentTerm"), cut(QStringLiteral("PaymentTerms"), QStringLiteral("PaymentTerm"), r.Name)},
                      {QStringLiteral("Inactive"), inactiveFlag(r.IsActive)},
                      {QStringLiteral("StdDueDays"), whole(r.StdDueDays)},
                      {QStringLiteral("StdDiscountDays"), whole(r.StdDiscountDays)},
                      {QStringLiteral("DayOfMonthDue"), whole(r.DayOfMonthDue)},
                      {QStringLiteral("DiscountDayOfMonth"), whole(r.DiscountDayOfMonth)},
                      {QStringLiteral("DueNextMonthDays"), whole(r.DueNextMonthDays)},
                      {QStringLiteral("DiscountPct"), QbImportDb::number(r.DiscountPct)},
                      {QStringLiteral("DateDriven"), r.TermsType == QLatin1String("DateDriven") ? 1 : 0}};
    };
    importList(m, reportFlag);
}

}
