/*
 * Writes parsed QuickBooks records into table rows, one record per call. Each importer finds the
 * existing row by ListID or name, leaves early when that row is already current, gathers column
 * values in a Writer, and then updates or inserts. References to other records are turned into
 * keys on the way. The list-wide functions at the end first import the small lists that records
 * refer to, then query, copy the parsed collection, run the importer over it with one savepoint
 * per record, and reset the shared Collections. Groups and assemblies read their component lines
 * from that shared state, so it must stay filled until the last item is done.
 */
#include "accounting/ImportDb.h"
#include "accounting/QbImport.h"
#include "accounting/modQuickBooks.h"
#include "platform/Dialogs.h"
#include "platform/ado/Transaction.h"
#include "templates/store/TemplateStore.h"

#include <QHash>

// Customers, vendors and items of the package into Customer, Vendor and
// Product (with the components of groups and assemblies in ProductSet).
namespace modQuickBooks {

using QbImportDb::Row;
using QbImportDb::Values;
using QbImportDb::cut;

namespace {

// Gives 1 for the exact lower-case text "false" and 0 for everything else, so a record that comes
// without the flag counts as active.
int inactiveRule(const QString &isActive)
{
    return isActive == QLatin1String("false") ? 1 : 0;
}

// The row a record is written into: the one linked to the record's ListID,
// else the one found by name, else none (a new row).
struct MasterRow
{
    // Besides the key it carries just ListID, DateEdit and the columns the caller asked for
    // through more, so a column needed later must be requested there.
    Row row;
    bool exists = false;
};

// The row linked to the ListID, else the row carrying the name, reading only
// the columns the import uses; of several, the lowest key. One statement
// finds it, each search on its own index.
// On a database file each search gives its lowest key from the index alone
// (equal entries come in key order) and the row is read by that key: no
// sorting, where a union of both searches under one ORDER BY made the engine
// build and fill two temporary trees per record, most of a record's time.
// On a server the rows of both searches are read and sorted (a handful at
// most): with a limit the server would rather walk the key's index in order,
// which is much slower. The texts are built once for each table.
MasterRow findMaster(const QString &table, const QString &keyColumn, const QString &nameColumn, const QString &listId,
                     const QString &name, const QString &more = QString())
{
    const bool file = QbImportDb::connection().engine() == ado::Engine::SQLite;
    static QHash<QString, QString> texts;
    // The key column is not part of this id, so a table must be searched with the same key column
    // each time. Customers on a database file give "file:Customer.FullName".
    const QString id = (file ? QStringLiteral("file:") : QStringLiteral("server:")) + table + u'.' + nameColumn + more;
    auto it = texts.constFind(id);
    if (it == texts.constEnd()) {
        // The extra columns go straight in after DateEdit, so more has to bring its own leading
        // comma, as in ", TemplateKey, ProdType".
        const QString columns = QStringLiteral("%1, ListID, DateEdit%2 FROM %3 WHERE ").arg(keyColumn, more, table);
        QString text;
        if (file) {
            const QString lowest = QStringLiteral("(SELECT %1 FROM %2 WHERE %3=? ORDER BY %1 LIMIT 1)");
            // coalesce turns to the name search only when the ListID search gives null. When both
            // give null, the comparison with the key matches nothing and the result is empty,
            // which means a new row.
            text = QStringLiteral("SELECT ") + columns + keyColumn + QStringLiteral(" = coalesce(")
                + lowest.arg(keyColumn, table, QStringLiteral("ListID")) + QStringLiteral(", ")
                + lowest.arg(keyColumn, table, nameColumn) + u')';
        } else {
            // The constant in front ranks a ListID match (0) before a name match (1), and the key
            // breaks ties. With key 57 linked to the ListID and key 12 carrying the name, row 57
            // is taken although its key is higher.
            text = QStringLiteral("SELECT 0 AS FoundBy, ") + columns + QStringLiteral("ListID=? UNION ALL SELECT 1, ") + columns
                + nameColumn + QStringLiteral("=? ORDER BY 1, 2");
        }
        it = texts.insert(id, text);
    }
    MasterRow m;
    // Both texts have the ListID placeholder before the name, so one list of values serves either
    // engine. Keep that order when changing a text.
    m.row = Row::first(*it, {listId, name});
    m.exists = m.row.found();
    return m;
}

// Cut text values of a table's sized columns.
class Writer
{
public:
    explicit Writer(QString table) : m_table(std::move(table)) {}
    // text and whole append without looking for an earlier entry, so a column given twice would be
    // listed twice. Use set for a column that may already have a value.
    void text(const QString &column, const QString &value) { m_values.append({column, cut(m_table, column, value)}); }
    void whole(const QString &column, const QString &value) { m_values.append({column, value}); }
    // Replaces an earlier value in its place, else appends. ImportItem depends on this: its later
    // steps overwrite what its earlier ones stored.
    void set(const QString &column, const QVariant &value)
    {
        for (auto &[name, v] : m_values)
            if (sameName(name, column)) {
                v = value;
                return;
            }
        m_values.append({column, value});
    }
    // An absent column gives an invalid QVariant, which reads as 0 or as an empty text, so callers
    // can test the result without asking has first.
    QVariant get(const QString &column) const
    {
        for (const auto &[name, v] : m_values)
            if (sameName(name, column))
                return v;
        return {};
    }
    // Tells a column that was never given from one given with a null value, which get cannot do.
    bool has(const QString &column) const
    {
        for (const auto &[name, v] : m_values)
            if (sameName(name, column))
                return true;
        return false;
    }
    // Writes the row and gives its key.
    int save(const MasterRow &m, const QString &keyColumn) const
    {
        // The search result alone decides between update and insert. It must therefore be fresh:
        // if a lookup added the row after the search, saving with the old result would insert a
        // second one.
        if (m.exists) {
            const int key = m.row.whole(keyColumn);
            QbImportDb::updateRow(m_table, keyColumn, key, m_values);
            return key;
        }
        return QbImportDb::insertRow(m_table, keyColumn, m_values);
    }

private:
    // Column names compare without letter case; names of other lengths
    // differ without a look at their letters.
    static bool sameName(const QString &a, const QString &b)
    {
        return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
    }
    QString m_table;
    Values m_values;
};

QVariant jobDate(const QString &text)
{
    return QbImportDb::dateOf(text);
}

}

// Gives 0 for a record without a name, -1 when the row is already current and 1 once it is
// written. It opens no transaction of its own, so an error goes up to the caller, whose savepoint
// undoes the record.
int ImportCustomer(const Customer &r)
{
    if (r.Name.isEmpty())
        return 0;
    // The search goes by FullName rather than Name, because jobs under different customers may
    // share the same short name.
    const MasterRow m = findMaster(QStringLiteral("Customer"), QStringLiteral("CustomerKey"), QStringLiteral("FullName"), r.ListID, r.FullName);
    const QVariant time = QbImportDb::timeOf(r.TimeModified);
    // Leaving before the references are resolved spares an unchanged record all the lookups below.
    if (m.exists && QbImportDb::unchangedSince(m.row.text(QStringLiteral("ListID")), m.row.value(QStringLiteral("DateEdit")),
                                               r.ListID, time))
        return -1;
    using namespace Module1;
    Writer w(QStringLiteral("Customer"));
    w.text(QStringLiteral("CompanyName"), r.CompanyName);
    w.text(QStringLiteral("CustomNomer"), r.Name);
    // Stored uncut, unlike the text columns around it, because findMaster compares this column
    // with the whole name. A shortened value would not be found again by name.
    w.set(QStringLiteral("FullName"), r.FullName);
    w.text(QStringLiteral("FirstName"), r.FirstName);
    w.text(QStringLiteral("LastName"), r.LastName);
    w.text(QStringLiteral("BillingAddress1"), r.BillAddress_Addr1);
    w.text(QStringLiteral("BillingAddress2"), r.BillAddress_Addr2);
    w.text(QStringLiteral("BillingAddress3"), r.BillAddress_Addr3);
    w.text(QStringLiteral("BillingAddress4"), r.BillAddress_Addr4);
    w.text(QStringLiteral("BillingCity"), r.BillAddress_City);
    w.text(QStringLiteral("BillingState"), r.BillAddress_State);
    w.text(QStringLiteral("BillingCountry"), r.BillAddress_Country);
    w.text(QStringLiteral("BillingPostalCode"), r.BillAddress_PostalCode);
    w.text(QStringLiteral("ShippAddress1"), r.ShipAddress_Addr1);
    w.text(QStringLiteral("ShippAddress2"), r.ShipAddress_Addr2);
    w.text(QStringLiteral("ShippAddress3"), r.ShipAddress_Addr3);
    w.text(QStringLiteral("ShippAddress4"), r.ShipAddress_Addr4);
    w.text(QStringLiteral("ShippCity"), r.ShipAddress_City);
    w.text(QStringLiteral("ShippState"), r.ShipAddress_State);
    w.text(QStringLiteral("ShippCountry"), r.ShipAddress_Country);
    w.text(QStringLiteral("ShippPostalCode"), r.ShipAddress_PostalCode);
    w.set(QStringLiteral("ListID"), r.ListID);
    w.text(QStringLiteral("Phone1"), r.Phone);
    w.text(QStringLiteral("Phone2"), r.AltPhone);
    w.set(QStringLiteral("Hold"), inactiveRule(r.IsActive));
    w.text(QStringLiteral("Fax"), r.Fax);
    w.text(QStringLiteral("Contact"), r.Contact);
    w.text(QStringLiteral("AltContact"), r.AltContact);
    w.text(QStringLiteral("Email"), r.Email);
    // The status comes as plain text without a ListID, so the text itself is what gets looked up.
    w.set(QStringLiteral("JobStatus"), FindOrAddJobStatusKey(r.JobStatus));
    w.text(QStringLiteral("AccountNumber"), r.AccountNumber);
    w.set(QStringLiteral("CreditLimit"), QbImportDb::number(r.CreditLimit));
    w.set(QStringLiteral("ItemSalesTax"), ProductKeyByListID(r.ItemSalesTaxRef_ListID, r.ItemSalesTaxRef_FullName));
    w.set(QStringLiteral("Sublevel"), QbImportDb::whole(r.Sublevel));
    w.set(QStringLiteral("JobDesc"), r.JobDesc);
    w.set(QStringLiteral("JobStartDate"), jobDate(r.JobStartDate));
    w.set(QStringLiteral("JobEndDate"), jobDate(r.JobEndDate));
    w.set(QStringLiteral("JobProjectedEndDate"), jobDate(r.JobProjectedEndDate));
    w.set(QStringLiteral("SalesTaxCode"), TaxCodeKeyByListID(r.SalesTaxCodeRef_ListID, r.SalesTaxCodeRef_FullName));
    w.set(QStringLiteral("Parent"), CustomerKeyByListID(r.ParentRef_ListID, r.ParentRef_FullName));
    w.set(QStringLiteral("Terms"), TermsKeyByListID(r.TermsRef_ListID, r.TermsRef_FullName));
    w.set(QStringLiteral("CustomerType"), CustomerTypeKeyByListID(r.CustomerTypeRef_ListID, r.CustomerTypeRef_FullName));
    w.set(QStringLiteral("JobType"), JobTypeKeyByListID(r.JobTypeRef_ListID, r.JobTypeRef_FullName));
    w.set(QStringLiteral("Comments"), r.Notes);
    // This is the record's own modification time, not the time of the import. The next run hands
    // it to unchangedSince to decide whether the record can be skipped.
    w.set(QStringLiteral("DateEdit"), time);
    // The parent's lookup may have added the row being imported (a parent
    // named like the customer): find it again before writing.
    const MasterRow target = m.exists || r.ParentRef_ListID.trimmed().isEmpty()
        ? m
        : findMaster(QStringLiteral("Customer"), QStringLiteral("CustomerKey"), QStringLiteral("FullName"), r.ListID, r.FullName);
    w.save(target, QStringLiteral("CustomerKey"));
    return 1;
}

// Gives the same results as ImportCustomer, but keeps its errors to itself: a failure is shown and
// returned as 0, so the caller's loop moves on to the next vendor.
int ImportVendor(const vendor &record)
{
    // Leaving the try block destroys the savepoint before the handler runs, so the record is
    // already undone while the message box waits. The early returns skip the commit too, which
    // loses nothing because they come before any write.
    try {
        // A vendor that fails leaves nothing behind, and the run goes on.
        ado::Transaction one(QbImportDb::connection());
        // A working copy, because FullName may be filled in below and the parameter is const.
        vendor r = record;
        if (r.Name.isEmpty())
            return 0;
        // FullName is what the search compares with VendorNomer. Without this fallback a vendor
        // that has only a Name would be searched by an empty text.
        if (r.FullName.isEmpty())
            r.FullName = r.Name;
        const MasterRow m = findMaster(QStringLiteral("Vendor"), QStringLiteral("VendorKey"), QStringLiteral("VendorNomer"), r.ListID, r.FullName);
        const QVariant time = QbImportDb::timeOf(r.TimeModified);
        if (m.exists
            && QbImportDb::unchangedSince(m.row.text(QStringLiteral("ListID")), m.row.value(QStringLiteral("DateEdit")),
                                          r.ListID, time))
            return -1;
        using namespace Module1;
        Writer w(QStringLiteral("Vendor"));
        w.text(QStringLiteral("CompanyName"), r.CompanyName);
        w.text(QStringLiteral("VendorNomer"), r.Name);
        w.set(QStringLiteral("FullName"), r.Name);
        w.text(QStringLiteral("FirstName"), r.FirstName);
        w.text(QStringLiteral("LastName"), r.LastName);
        w.text(QStringLiteral("BillingAddress1"), r.BillAddress_Addr1);
        w.text(QStringLiteral("BillingAddress2"), r.BillAddress_Addr2);
        w.text(QStringLiteral("BillingAddress3"), r.BillAddress_Addr3);
        w.text(QStringLiteral("BillingAddress4"), r.BillAddress_Addr4);
        w.text(QStringLiteral("BillingCity"), r.BillAddress_City);
        w.text(QStringLiteral("BillingState"), r.BillAddress_State);
        w.text(QStringLiteral("BillingCountry"), r.BillAddress_Country);
        w.text(QStringLiteral("BillingPostalCode"), r.BillAddress_PostalCode);
        w.set(QStringLiteral("ListID"), r.ListID);
        w.text(QStringLiteral("Phone1"), r.Phone);
        w.text(QStringLiteral("Phone2"), r.AltPhone);
        w.set(QStringLiteral("Hold"), inactiveRule(r.IsActive));
        w.text(QStringLiteral("Fax"), r.Fax);
        w.text(QStringLiteral("Contact"), r.Contact);
        w.text(QStringLiteral("AltContact"), r.AltContact);
        w.text(QStringLiteral("Email"), r.Email);
        w.text(QStringLiteral("AccountNumber"), r.AccountNumber);
        w.set(QStringLiteral("CreditLimit"), QbImportDb::number(r.CreditLimit));
        w.set(QStringLiteral("Terms"), TermsKeyByListID(r.TermsRef_ListID, r.TermsRef_FullName));
        // The column is called CustomerType here too, but in this table it holds a key from the
        // vendor type lookup, not from the customer types.
        w.set(QStringLiteral("CustomerType"), VendorTypeKeyByListID(r.VendorTypeRef_ListID, r.VendorTypeRef_FullName));
        // An absent flag counts as eligible: 1 is stored unless the text is exactly "false".
        w.set(QStringLiteral("Eligible1099"), r.IsVendorEligibleFor1099 == QLatin1String("false") ? 0 : 1);
        w.set(QStringLiteral("DateEdit"), time);
        // The first search result is still good here, as no parent is looked up that could have
        // added this vendor in the meantime.
        w.save(m, QStringLiteral("VendorKey"));
        one.commit();
        return 1;
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        return 0;
    }
}

// The numbered steps run in order and later ones overwrite values of earlier ones, so moving a
// step changes the stored row. The results are those of ImportCustomer, and errors go up to the
// caller likewise.
int ImportItem(const Item &r)
{
    // Needed near the end, to keep a template that is already assigned and to know the type of a
    // row whose ItemType is not in the table of kinds.
    static const QString kItemColumns = QStringLiteral(", TemplateKey, ProdType");
    if (r.Name.isEmpty())
        return 0;
    const MasterRow m = findMaster(QStringLiteral("Product"), QStringLiteral("ProductKey"), QStringLiteral("FullName"), r.ListID, r.FullName, kItemColumns);
    const QVariant time = QbImportDb::timeOf(r.TimeModified);
    if (m.exists && QbImportDb::unchangedSince(m.row.text(QStringLiteral("ListID")), m.row.value(QStringLiteral("DateEdit")),
                                               r.ListID, time))
        return -1;
    using namespace Module1;
    using QbImportDb::number;
    const QString P = QStringLiteral("Product");
    Writer w(P);
    // 1-2
    w.text(QStringLiteral("ProductName"), r.Name);
    w.set(QStringLiteral("FullName"), r.FullName.trimmed().isEmpty() ? r.Name : r.FullName);
    w.set(QStringLiteral("ListID"), r.ListID);
    w.set(QStringLiteral("HoldSales"), inactiveRule(r.IsActive));
    w.set(QStringLiteral("InvDescription"), r.SalesDesc);
    w.set(QStringLiteral("PODescription"), r.PurchaseDesc);
    w.set(QStringLiteral("SalesPrice"), number(r.SalesPrice));
    w.set(QStringLiteral("YourCost"), number(r.PurchaseCost));
    // 3
    if (!r.PricePercent.isEmpty())
        w.set(QStringLiteral("UpdatePrice"), cut(P, QStringLiteral("UpdatePrice"), QString::number(number(r.PricePercent), 'g', 15)));
    // 4
    if (r.SalesAndPurchase != QLatin1String("1")) {
        // An item not marked "1" has one description for both sides, so a filled Desc replaces the
        // sales text and the purchase text alike. An empty one leaves both as they were.
        if (!r.Desc.isEmpty()) {
            w.set(QStringLiteral("InvDescription"), r.Desc);
            w.set(QStringLiteral("PODescription"), r.Desc);
        }
        // A zero or empty Price does not wipe out the sales price. With SalesPrice "10" and Price
        // "12.5" the row gets 12.5; with Price "0" it keeps 10. Step 5 then covers items marked
        // "1", but only if their sales price is 0.
        if (number(r.Price) > 0)
            w.set(QStringLiteral("SalesPrice"), number(r.Price));
    }
    // 5
    if (w.get(QStringLiteral("SalesPrice")).toDouble() == 0 && number(r.Price) > 0)
        w.set(QStringLiteral("SalesPrice"), number(r.Price));
    // 6
    w.set(QStringLiteral("PrefVendorKey"), VendorKeyByListID(r.PrefVendorID, r.PrefVendor));
    w.set(QStringLiteral("Sublevel"), QbImportDb::whole(r.Sublevel));
    w.set(QStringLiteral("Parent"), ProductKeyByListID(r.ParentRef_ListID, r.ParentRef_FullName));
    // 7
    w.set(QStringLiteral("IncomeAccount"), AccountKeyByListID(r.IncomeAccountRef_FullName, r.IncomeAccountRef_ListID));
    // The account lookup takes the name first and the ListID second, the reverse of the other
    // lookups here. Both are texts, so a swap would go unnoticed.
    w.set(QStringLiteral("AssetAccount"), AccountKeyByListID(r.AssetAccountRef_FullName, r.AssetAccountRef_ListID));
    w.set(QStringLiteral("COGSAccount"), AccountKeyByListID(r.COGSAccountRef_FullName, r.COGSAccountRef_ListID));
    // 8
    const int taxed = r.SalesTaxCodeRef_FullName.toUpper() == QLatin1String("TAX") ? 1 : 0;
    // One flag serves sales and purchases. It is 1 for the code "Tax" in any letter case and 0 for
    // every other code, including an empty one.
    w.set(QStringLiteral("TaxInv"), taxed);
    w.set(QStringLiteral("TaxPo"), taxed);
    w.set(QStringLiteral("TaxCode"), TaxCodeKeyByListID(r.SalesTaxCodeRef_ListID, r.SalesTaxCodeRef_FullName));
    // 9
    if (r.SalesAndPurchase == QLatin1String("0"))
        w.set(QStringLiteral("IncomeAccount"), AccountKeyByListID(r.AccountRef_FullName, r.AccountRef_ListID));
    // 10
    struct Kind { const char *element; int prodType; bool nonStock; };
    // Pairs each element name with the number stored in ProdType. A name that is not listed leaves
    // ProdType out of the Writer, so step 14 takes it from the existing row. NonStock is likewise
    // written as 1 or left out, not set to 0.
    static const Kind kinds[] = {
        {"ItemServiceRet", 1, true},        {"ItemInventoryRet", 2, false},   {"ItemNonInventoryRet", 3, true},
        {"ItemFixedAssetRet", 4, false},    {"ItemOtherChargeRet", 5, false}, {"ItemSubtotalRet", 6, true},
        {"ItemGroupRet", 7, false},         {"ItemDiscountRet", 8, true},     {"ItemPaymentRet", 9, false},
        {"ItemSalesTaxRet", 10, true},      {"ItemSalesTaxGroupRet", 11, true},
        {"ItemInventoryAssemblyRet", 12, false},
    };
    for (const Kind &k : kinds) {
        if (r.ItemType != QLatin1String(k.element))
            continue;
        w.set(QStringLiteral("ProdType"), k.prodType);
        if (k.nonStock)
            w.set(QStringLiteral("NonStock"), 1);
        // For a sales tax item this takes back what steps 4 and 5 may have put in: description and
        // price return to SalesDesc and SalesPrice. The purchase text from step 4 stays.
        if (k.prodType == 10) {
            w.set(QStringLiteral("InvDescription"), r.SalesDesc);
            w.set(QStringLiteral("SalesPrice"), number(r.SalesPrice));
        }
        break;
    }
    // 11
    w.set(QStringLiteral("PrintItemsGroup"), r.IsPrintItemsInGroup.toUpper() == QLatin1String("TRUE") ? -1 : 0);
    // 12
    if (w.get(QStringLiteral("InvDescription")).toString().trimmed().isEmpty())
        w.set(QStringLiteral("InvDescription"), w.get(QStringLiteral("ProductName")));
    // 13
    w.set(QStringLiteral("DateEdit"), time);
    // Searches again for the same reason as ImportCustomer: looking up the parent may have added
    // this very item. The extra columns are asked for again because they are read from target
    // below.
    const MasterRow target = m.exists || r.ParentRef_ListID.trimmed().isEmpty()
        ? m
        : findMaster(P, QStringLiteral("ProductKey"), QStringLiteral("FullName"), r.ListID, r.FullName, kItemColumns);
    // Only a new row, or one whose template key is 0, gets the default template; a template chosen
    // earlier survives the import.
    if (!target.exists || target.row.whole(QStringLiteral("TemplateKey")) == 0)
        w.set(QStringLiteral("TemplateKey"), Module1::FindTemplateKeyByFormName(QStringLiteral("Product")));
    // 14
    w.save(target, QStringLiteral("ProductKey"));
    // Types 7 and 12 are the group and the assembly of the table above. Their components come
    // after the save, because ImportItemComponents finds the group's key by ListID and needs the
    // row to exist.
    const int prodType = w.has(QStringLiteral("ProdType")) ? w.get(QStringLiteral("ProdType")).toInt()
                                                             : target.row.whole(QStringLiteral("ProdType"));
    if (prodType == 7 || prodType == 12)
        ImportItemComponents(r.ListID);
    return 1;
}

// Brings the ProductSet rows of one group in line with its parsed lines, reusing rows instead of
// deleting them all first. With 3 stored rows and 2 lines, two rows are updated and one is
// deleted; with 5 lines, three are updated and two inserted. No lines at all deletes every row of
// the group.
void ImportItemComponents(const QString &listId)
{
    QList<std::shared_ptr<InvoiceItem>> lines;
    // In a component line InvoiceID carries the ListID of the owning group, while ItemID is that
    // of the component. The shared pointers keep the lines alive even if a lookup below refills
    // the collection.
    for (const auto &line : colItemComponents)
        if (line->InvoiceID == listId)
            lines.append(line);
    const int group = Module1::ProductKeyByListID(listId, QString());
    // The keys are read before anything is written, and in key order, so the first line goes to
    // the oldest key and the order of the lines is kept.
    const QbImportDb::Rows rows(QStringLiteral("SELECT PKey FROM ProductSet WHERE ProductGroup=? ORDER BY PKey"), {group});
    const int keyColumn = rows.column(QStringLiteral("PKey"));
    const QString P = QStringLiteral("Product");
    qsizetype used = 0;
    for (const auto &line : lines) {
        int component = 0;
        if (!line->ItemName.trimmed().isEmpty()) {
            // The ListID goes first so that a component renamed in QuickBooks still finds its
            // product; ProductCode is tried only after that.
            Row found = Row::first(QStringLiteral("SELECT ProductKey FROM Product WHERE ListID=?"), {line->ItemID});
            if (!found.found())
                found = Row::first(QStringLiteral("SELECT ProductKey FROM Product WHERE ProductCode=?"), {line->ItemName});
            if (found.found()) {
                component = found.whole(QStringLiteral("ProductKey"));
            } else {
                // An unknown component gets a bare product so that the set has a key to point to.
                // It carries the ListID, so a later import of the item itself finds this row
                // instead of adding another.
                Values v{{QStringLiteral("ProductCode"), cut(P, QStringLiteral("ProductCode"), line->ItemName)},
                         {QStringLiteral("InvDescription"), line->Desc},
                         {QStringLiteral("PODescription"), line->Desc},
                         {QStringLiteral("ListID"), line->ItemID}};
                // A zero or empty rate leaves the price out of the new row altogether.
                if (QbImportDb::number(line->Rate) != 0)
                    v.append({QStringLiteral("SalesPrice"), QbImportDb::number(line->Rate)});
                component = QbImportDb::insertRow(P, QStringLiteral("ProductKey"), v);
            }
        } else {
            // A line without a name has nothing to fall back on or to build a product from, so it
            // goes by ListID alone.
            component = Module1::ProductKeyByListID(line->ItemID, QString());
        }
        // An empty quantity means one piece, while an explicit "0" is stored as 0.
        const Values v{{QStringLiteral("ProductGroup"), group},
                       {QStringLiteral("Quantity"), line->Quantity.isEmpty() ? 1.0 : QbImportDb::number(line->Quantity)},
                       {QStringLiteral("Component"), component}};
        if (used < rows.count())
            QbImportDb::updateRow(QStringLiteral("ProductSet"), QStringLiteral("PKey"), rows.value(used++, keyColumn), v);
        else
            QbImportDb::insertRow(QStringLiteral("ProductSet"), QStringLiteral("PKey"), v);
    }
    // used now stands at the first row that no line took over; the rows from there on belong to
    // components no longer in the group.
    for (; used < rows.count(); ++used)
        QbImportDb::connection().Execute(QStringLiteral("DELETE FROM ProductSet WHERE PKey=?"), {rows.value(used, keyColumn)});
}

namespace {

// Runs a record import on every record of a collection, each in a savepoint.
template <class R, class F>
void importEvery(const KeyedCollection<R> &records, F importOne)
{
    for (const auto &record : records) {
        // If importOne throws, the commit is skipped: this record is undone, the loop ends, and
        // the records after it are not run.
        ado::Transaction one(QbImportDb::connection());
        importOne(*record);
        one.commit();
    }
}

}

// The lists a customer refers to are imported first, so that the key lookups in ImportCustomer
// find them.
void ImportAllCustomers()
{
    ImportTerms(false);
    ImportTaxCodeList(false);
    ImportCustomerTypes(false);
    ImportJobTypes(false);
    if (!QueryAndParse(0))
        return;
    // A copy, because a lookup made while a customer is imported may query and refill the shared
    // collection under the loop.
    const auto records = colCustomers;
    importEvery(records, [](const Customer &c) { ImportCustomer(c); });
    Collections = QbCollections();
}

void ImportAllVendors()
{
    ImportTerms(false);
    ImportTaxCodeList(false);
    ImportVendorTypes(false);
    ImportJobTypes(false);
    if (!QueryAndParse(2))
        return;
    const auto records = colVendors;
    importEvery(records, [](const vendor &v) { ImportVendor(v); });
    Collections = QbCollections();
}

void ImportAllItems()
{
    ImportTaxCodeList(false);
    if (!QueryAndParse(4))
        return;
    // Only the items are copied. Their component lines are still read from colItemComponents, so
    // the reset below has to wait for the last item.
    const auto records = colItems;
    importEvery(records, [](const Item &i) { ImportItem(i); });
    Collections = QbCollections();
}

}
