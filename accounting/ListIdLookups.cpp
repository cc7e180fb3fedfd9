/*
 * Turns a package identifier, or a name where that fails, into the key of a local row. Five of the
 * simple lists share one table-driven routine; accounts, job statuses, customers, vendors and
 * products have their own, because their fallbacks and written columns differ. The ListID lookups
 * try the identifier first, then the name, and only then insert. Product lookups also go through
 * QbImportDb::ItemCache when one is current. A result of 0 means no key, so callers have to handle
 * it before using it as a reference.
 */
#include "accounting/ImportDb.h"
#include "accounting/QbImport.h"

// The local keys of the package's references. Each lookup reads the row that
// carries the package's identifier; the reference lookups also follow a name
// changed in the package, and add the row (with identifier and name) when it
// is missing and a name is known.
namespace Module1 {

using QbImportDb::Row;
using QbImportDb::Values;
using QbImportDb::cut;

namespace {

// Describes one list for referenceKeyByListID. The strings go into the SQL text as table and
// column names, which cannot be bound as parameters, so they have to stay fixed literals; the
// pointers are not copied.
struct ReferenceLookup
{
    const char *table;
    const char *nameColumn;   // compared with the name when found by identifier
    const char *searchColumn; // where the name is looked for otherwise
    bool setFullName;         // the added or relinked row gets FullName too
};

// The identifier is tried before the name, so a record already linked keeps its row even when
// another row bears the same name. For example, if ListID "A1" is on the row with PKey 7, the
// result is 7 whatever the name; if no row has "A1" but the name matches PKey 12, that row gets
// "A1" and 12 is returned.
int referenceKeyByListID(const ReferenceLookup &l, const QString &listId, const QString &name)
{
    if (listId.trimmed().isEmpty())
        return 0;
    const QString table = QString::fromLatin1(l.table);
    const QString nameColumn = QString::fromLatin1(l.nameColumn);
    // The name is passed through cut for its column before the comparison below. Comparing the raw
    // name instead would see a difference on each call whenever cut changes it, and would update
    // the row each time.
    const QString stored = cut(table, nameColumn, name);
    const Row byId = Row::first(QStringLiteral("SELECT PKey, %1 FROM %2 WHERE ListID=?").arg(nameColumn, table), {listId});
    if (byId.found()) {
        const int key = byId.whole(QStringLiteral("PKey"));
        // An empty name means the caller knows none, so it must not overwrite the stored one.
        if (!name.isEmpty() && byId.text(nameColumn) != stored)
            QbImportDb::updateRow(table, QStringLiteral("PKey"), key, {{nameColumn, stored}});
        return key;
    }
    // Without a name there is nothing to search by and nothing to put in a new row.
    if (name.isEmpty())
        return 0;
    const QString searchColumn = QString::fromLatin1(l.searchColumn);
    // The same values serve both the relinking and the insert, so either way the row ends with
    // this ListID and the next call finds it by identifier.
    Values values{{QStringLiteral("ListID"), listId}, {nameColumn, stored}};
    if (l.setFullName)
        values.append({QStringLiteral("FullName"), cut(table, QStringLiteral("FullName"), name)});
    const Row byName = Row::first(QStringLiteral("SELECT PKey FROM %1 WHERE %2=?").arg(table, searchColumn),
                                  {cut(table, searchColumn, name)});
    if (byName.found()) {
        const int key = byName.whole(QStringLiteral("PKey"));
        QbImportDb::updateRow(table, QStringLiteral("PKey"), key, values);
        return key;
    }
    return QbImportDb::insertRow(table, QStringLiteral("PKey"), values);
}

}

int TaxCodeKeyByListID(const QString &listId, const QString &name)
{
    return referenceKeyByListID({"SalesTaxCode", "TaxCode", "TaxCode", false}, listId, name);
}

int JobTypeKeyByListID(const QString &listId, const QString &name)
{
    return referenceKeyByListID({"JobType", "JobType", "JobType", false}, listId, name);
}

int TermsKeyByListID(const QString &listId, const QString &name)
{
    return referenceKeyByListID({"PaymentTerms", "PaymentTerm", "PaymentTerm", false}, listId, name);
}

int VendorTypeKeyByListID(const QString &listId, const QString &name)
{
    // The search goes by FullName while the name is also written to VendorType, so FullName has to
    // be filled in too; otherwise a row added here could not be found by name later.
    return referenceKeyByListID({"VendorType", "VendorType", "FullName", true}, listId, name);
}

int CustomerTypeKeyByListID(const QString &listId, const QString &name)
{
    return referenceKeyByListID({"CustomerType", "CustomerType", "FullName", true}, listId, name);
}

// The full name comes first here and the identifier second, the reverse of the other lookups; both
// are QString, so swapped arguments would compile. Either may be blank: its step is then skipped,
// and 0 is returned when neither finds a row.
int AccountKeyByListID(const QString &fullName, const QString &listId)
{
    if (!listId.trimmed().isEmpty()) {
        const Row r = Row::first(QStringLiteral("SELECT PKey FROM Account WHERE ListID=?"), {listId});
        if (r.found())
            return r.whole(QStringLiteral("PKey"));
    }
    if (!fullName.trimmed().isEmpty()) {
        const Row r = Row::first(QStringLiteral("SELECT PKey FROM Account WHERE FullName=?"), {fullName});
        if (r.found())
            return r.whole(QStringLiteral("PKey"));
    }
    return 0;
}

// Job statuses are matched by their text alone, with no ListID involved. The search uses the cut
// text, the same form the insert writes, so a status added once is found again on the next call.
int FindOrAddJobStatusKey(const QString &status)
{
    if (status.isEmpty())
        return 0;
    const QString stored = cut(QStringLiteral("JobStatus"), QStringLiteral("JobStatus"), status);
    const Row r = Row::first(QStringLiteral("SELECT PKey FROM JobStatus WHERE JobStatus=?"), {stored});
    if (r.found()) {
        const int key = r.whole(QStringLiteral("PKey"));
        QbImportDb::updateRow(QStringLiteral("JobStatus"), QStringLiteral("PKey"), key,
                              {{QStringLiteral("JobStatus"), stored}});
        return key;
    }
    return QbImportDb::insertRow(QStringLiteral("JobStatus"), QStringLiteral("PKey"),
                                 {{QStringLiteral("JobStatus"), stored}});
}

// ----- customers, vendors, items ---------------------------------------------------------------------------------

int CustomerKeyByListID(const QString &listId, const QString &name)
{
    if (listId.trimmed().isEmpty())
        return 0;
    // A hit by identifier returns at once without looking at the name, so a customer renamed in
    // the package is not updated here.
    const Row byId = Row::first(QStringLiteral("SELECT CustomerKey FROM Customer WHERE ListID=?"), {listId});
    if (byId.found())
        return byId.whole(QStringLiteral("CustomerKey"));
    if (name.trimmed().isEmpty())
        return 0;
    // A new or relinked customer gets the name in both FullName and CustomNomer, each cut for its
    // own column. Relinking therefore overwrites the CustomNomer the row had.
    const Values values{{QStringLiteral("ListID"), listId},
                        {QStringLiteral("FullName"), cut(QStringLiteral("Customer"), QStringLiteral("FullName"), name)},
                        {QStringLiteral("CustomNomer"), cut(QStringLiteral("Customer"), QStringLiteral("CustomNomer"), name)}};
    const Row byName = Row::first(QStringLiteral("SELECT CustomerKey FROM Customer WHERE FullName=?"), {name});
    if (byName.found()) {
        const int key = byName.whole(QStringLiteral("CustomerKey"));
        QbImportDb::updateRow(QStringLiteral("Customer"), QStringLiteral("CustomerKey"), key, values);
        return key;
    }
    return QbImportDb::insertRow(QStringLiteral("Customer"), QStringLiteral("CustomerKey"), values);
}

// Works like the customer lookup, with VendorNomer as the second column that takes the name.
int VendorKeyByListID(const QString &listId, const QString &name)
{
    if (listId.trimmed().isEmpty())
        return 0;
    const Row byId = Row::first(QStringLiteral("SELECT VendorKey FROM Vendor WHERE ListID=?"), {listId});
    if (byId.found())
        return byId.whole(QStringLiteral("VendorKey"));
    if (name.isEmpty())
        return 0;
    const Values values{{QStringLiteral("ListID"), listId},
                        {QStringLiteral("VendorNomer"), cut(QStringLiteral("Vendor"), QStringLiteral("VendorNomer"), name)},
                        {QStringLiteral("FullName"), cut(QStringLiteral("Vendor"), QStringLiteral("FullName"), name)}};
    const Row byName = Row::first(QStringLiteral("SELECT VendorKey FROM Vendor WHERE FullName=?"), {name});
    if (byName.found()) {
        const int key = byName.whole(QStringLiteral("VendorKey"));
        QbImportDb::updateRow(QStringLiteral("Vendor"), QStringLiteral("VendorKey"), key, values);
        return key;
    }
    return QbImportDb::insertRow(QStringLiteral("Vendor"), QStringLiteral("VendorKey"), values);
}

// Unlike the customer and vendor lookups, this one follows a changed name, so a cached key is used
// only when the name is empty or agrees with the cached one. With "B2" cached as key 5 and "Bolt",
// asking for "Bolt" or for no name gives 5 without a query; asking for "Bolt M8" goes to the
// database, renames the row and replaces the cached name.
int ProductKeyByListID(const QString &listId, const QString &name)
{
    if (listId.trimmed().isEmpty())
        return 0;
    const QString stored = cut(QStringLiteral("Product"), QStringLiteral("FullName"), name);
    QbImportDb::ItemCache *cache = QbImportDb::ItemCache::current();
    if (cache) {
        const auto it = cache->keys.constFind(listId);
        if (it != cache->keys.constEnd() && (name.isEmpty() || it->fullName == stored))
            return it->key;
    }
    // Stores the name the row now holds beside the key, since the check above depends on it.
    // Without a current cache it just passes the key through.
    const auto remember = [&](int key, const QString &fullName) {
        if (QbImportDb::ItemCache *c = QbImportDb::ItemCache::current())
            c->keys.insert(listId, {key, fullName});
        return key;
    };
    const Row byId = Row::first(QStringLiteral("SELECT ProductKey, FullName FROM Product WHERE ListID=?"), {listId});
    if (byId.found()) {
        const int key = byId.whole(QStringLiteral("ProductKey"));
        if (!name.isEmpty() && byId.text(QStringLiteral("FullName")) != stored) {
            QbImportDb::updateRow(QStringLiteral("Product"), QStringLiteral("ProductKey"), key,
                                  {{QStringLiteral("FullName"), stored}});
            return remember(key, stored);
        }
        return remember(key, byId.text(QStringLiteral("FullName")));
    }
    if (name.isEmpty())
        return 0;
    // Keys from the two paths below are not put into the cache; the next call for this ListID
    // reads the row by identifier and remembers it then.
    const Values values{{QStringLiteral("ListID"), listId}, {QStringLiteral("FullName"), stored}};
    const Row byName = Row::first(QStringLiteral("SELECT ProductKey FROM Product WHERE FullName=?"), {name});
    if (byName.found()) {
        const int key = byName.whole(QStringLiteral("ProductKey"));
        QbImportDb::updateRow(QStringLiteral("Product"), QStringLiteral("ProductKey"), key, values);
        return key;
    }
    return QbImportDb::insertRow(QStringLiteral("Product"), QStringLiteral("ProductKey"), values);
}

// Gives 0 both for a missing row and for a row whose ProdType is 0, so the result alone cannot
// tell whether the product exists.
int ItemTypeByListID(const QString &listId)
{
    if (listId.trimmed().isEmpty())
        return 0;
    QbImportDb::ItemCache *cache = QbImportDb::ItemCache::current();
    if (cache) {
        const auto it = cache->kinds.constFind(listId);
        if (it != cache->kinds.constEnd())
            return *it;
    }
    const Row r = Row::first(QStringLiteral("SELECT ProdType FROM Product WHERE ListID=?"), {listId});
    const int kind = r.found() ? r.whole(QStringLiteral("ProdType")) : 0;
    // A missing row is remembered as 0 as well, so repeated questions about the same identifier do
    // not reach the database while the entry stays in the cache.
    if (cache)
        cache->kinds.insert(listId, kind);
    return kind;
}

}
