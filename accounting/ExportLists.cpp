/*
 * Sends local items, customers, vendors and reference lists to the accounting package, one qbXML
 * request at a time, and stores each returned ListID in the local row. ExportItems drives the item
 * run: it reads the selection into a cache, loads the package's items into colItems, then walks
 * the rows and hands each to ModifyItem or AddItem. A record refers to others by full name, so a
 * missing parent or tax agency is exported while the request that needs it is still being
 * composed. Records accepted on the way become placeholders in the shared collections, which later
 * rows search. The cache pointer and the in-progress key sets are static state, so the code
 * expects one run at a time.
 */
#include "accounting/ImportDb.h"
#include "accounting/QbExport.h"
#include "accounting/modQuickBooks.h"
#include "accounting/qbxml/RequestWriter.h"
#include "core/AppState.h"
#include "core/Lookups.h"
#include "core/Money.h"
#include "core/modFunctions.h"
#include "platform/Dialogs.h"

#include <QSet>
#include <optional>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

// Items, customers, vendors and the reference lists into the package: one
// add (or change) request per record, the package's answer read at once and
// its identifier stored in the local row.
namespace modQuickBooks {

using QbImportDb::Row;

namespace {

// Separates the entries of the text that ExportItems collects in report mode.
const QString Lf = QStringLiteral("\n");

// Holder of the callback that asks the user for a vendor. setVendorPicker fills it and
// taxAgencyName calls it. While it is empty, a sales-tax item without an agency is treated as if
// no vendor had been chosen.
std::function<int()> &vendorPicker()
{
    static std::function<int()> picker;
    return picker;
}

// Text columns as the exports read them: Null or blank is the empty text,
// anything else the value unchanged.
template <class R>
QString textOf(const R &row, const QString &column)
{
    // The trim only decides whether the text counts as blank. A value such as " Bolt " comes back
    // with its outer spaces, because the exported name has to match the stored one exactly.
    const QString t = row.text(column);
    return t.trimmed().isEmpty() ? QString() : t;
}

// An amount as the package reads it: two decimals and a point, no grouping,
// whatever the user's locale.
QString amount(double value)
{
    // Rounding comes first so that halves go away from zero; QString::number then only formats and
    // uses a point in any locale. For example 8.875 gives "8.88" and 20 gives "20.00".
    QString t = QString::number(Money::roundHalfAway(value, 2), 'f', 2);
    // A small negative such as -0.004 can round to negative zero, which prints with its sign.
    // Without this step it would be sent as "-0.00" and would count as different from "0.00" when
    // texts are compared.
    if (t == QLatin1String("-0.00"))
        t = QStringLiteral("0.00");
    return t;
}

// True when the two amounts are written differently by amount(). Amounts of
// ordinary size compare as whole cents without writing them; others, and
// values that are no numbers, as their texts.
bool amountsDiffer(double a, double b)
{
    // Below this bound the amount in cents stays under 1e14, which fits a 64-bit integer and which
    // a double still holds exactly. Raising it much further would make the cent comparison
    // unreliable.
    constexpr double ordinary = 1e12;
    // Both sides are rounded as amount() rounds them, so 19.989 and 19.99 both become 1999 cents
    // and are equal, while 19.98 becomes 1998 and differs. A change to the rounding in amount()
    // has to be repeated here, or unchanged items would be sent again.
    if (std::isfinite(a) && std::isfinite(b) && std::fabs(a) < ordinary && std::fabs(b) < ordinary)
        return std::llround(Money::roundHalfAway(a, 2) * 100.0) != std::llround(Money::roundHalfAway(b, 2) * 100.0);
    return amount(a) != amount(b);
}

// The package's version for this session ("" after a message when it cannot tell).
QString hostVersion()
{
    return GetHostQbxmlVersion(QbRequestProcessor.get(), QbTicket);
}

// The state element of an address by the package's version text.
QString stateElement(const QString &version)
{
    // Looks at the first two characters, case-sensitively. Any other text, the empty one included,
    // ends at State. The result is an element name, which writeAddress puts in the sixth place of
    // an address.
    if (version.startsWith(QLatin1String("OZ")))
        return QStringLiteral("County");
    if (version.startsWith(QLatin1String("CA")))
        return QStringLiteral("Province");
    return QStringLiteral("State");
}

// The package's answer to an add or change request.
struct Answer
{
    // Stays false on each early return of readAnswer, so a failure needs no assignment of its own.
    bool accepted = false;
    // May be empty although the request was accepted. storeListId then leaves the row alone, and
    // ModifyItem reports the case as -1.
    QString listId;
};

// Reads the first `requestName`Rs element of the answer: a refusal is shown
// ("Error from QuickBooks") and not accepted, a warning is shown and
// accepted; an answer that cannot be read is shown under `errorTitle`.
Answer readAnswer(const QString &response, const QString &requestName, const QString &errorTitle)
{
    Answer a;
    // The field asked for here is the one that comes back in fieldValue, so for these requests
    // that value is the ListID.
    const AddResponseResult r = readAddResponse(response, requestName, QStringLiteral("ListID"), Limits);
    switch (r.outcome) {
    case AddResponseResult::LoadFailed:
        Dialogs::MsgBox(QStringLiteral("loadXML failed, reason: ") + r.reason, Dialogs::Exclamation, errorTitle);
        return a;
    case AddResponseResult::NoResponseElement:
        Dialogs::MsgBox(r.reason, Dialogs::Exclamation, errorTitle);
        return a;
    case AddResponseResult::Read:
        break;
    }
    // Only the severity Error refuses the record. A warning is shown and the record still counts
    // as accepted; a nonzero status of another severity passes without a message.
    if (r.status.code != QLatin1String("0")) {
        if (r.status.severity == QLatin1String("Warning")) {
            Dialogs::MsgBox(r.status.message, Dialogs::Exclamation, QStringLiteral("Warning from QuickBooks"));
        } else if (r.status.severity == QLatin1String("Error")) {
            Dialogs::MsgBox(r.status.message.isEmpty()
                                ? QStringLiteral("The accounting package refused the request (status %1).")
                                      .arg(r.status.code)
                                : r.status.message,
                            Dialogs::Exclamation, QStringLiteral("Error from QuickBooks"));
            return a;
        }
    }
    a.accepted = true;
    a.listId = r.fieldValue;
    return a;
}

// Sends the body with its prolog; false (shown by SendRequest) when the
// transport fails.
bool send(const QString &version, const QString &body, QString &response)
{
    // The prolog depends on the version, so callers pass the one they asked for. The customer and
    // vendor exports use that same text to pick the state element, which keeps the two in
    // agreement.
    return SendRequest(AddQbxmlProlog(version, body), response);
}

// Writes the package's identifier into the local row. An empty identifier writes nothing, so an
// answer without one does not wipe an identifier stored earlier.
void storeListId(const QString &table, const QString &keyColumn, int key, const QString &listId)
{
    if (listId.isEmpty())
        return;
    QbImportDb::updateRow(table, keyColumn, key, {{QStringLiteral("ListID"), QbImportDb::cut(table, QStringLiteral("ListID"), listId)}});
}

// Sends one query and reads it into its collections (the kind's collection
// emptied first). True when read; an answer that found nothing counts.
template <class T>
bool queryInto(int kind, KeyedCollection<T> &collection)
{
    // Emptied before sending, so after a transport failure the collection is empty and not filled
    // with the records of an earlier query.
    collection.clear();
    QString from, to;
    QString response;
    if (!SendRequest(BuildQueryRequest(kind, from, to), response))
        return false;
    // This status is shared with other queries. It is reset before parsing because the test below
    // reads it: a 1 left over from an earlier query would turn a failed parse into "found
    // nothing".
    QbLastStatusCode = 0;
    if (ParseQueryResponse(response, kind))
        return true;
    // Status 1 means the query matched no record. That is a valid, empty list, and callers must be
    // able to tell it from a failure: with an empty list everything local is new, with a failure
    // nothing may be sent.
    if (QbLastStatusCode == 1) {
        collection.clear();
        return true;
    }
    return false;
}

// A record put into a collection for what this run added: the package's own
// records always carry an edit sequence.
template <class T>
bool isPlaceholder(const T &record)
{
    // Relies on the way addPlaceholder fills a record: the name goes into ListID too, and
    // EditSequence stays empty. The two functions have to change together, or ExportItems would
    // try to modify records that have no edit sequence to send.
    return record.EditSequence.isEmpty() && record.ListID == record.Name;
}

// Records in the collection that the package now holds this name, so later searches in the same
// run find it and the record is not sent twice. The compile-time checks let one template serve
// record types with and without FullName or ItemType.
template <class T>
void addPlaceholder(KeyedCollection<T> &collection, const QString &fullName, const QString &itemType = {})
{
    if (fullName.isEmpty())
        return;
    auto record = std::make_shared<T>();
    record->Name = fullName;
    if constexpr (requires { record->FullName; })
        record->FullName = fullName;
    record->ListID = fullName;
    if constexpr (requires { record->ItemType; })
        record->ItemType = itemType;
    // The collection is keyed, and the name may already serve as a key in it, so the key is
    // derived through UniqueCollectionKey instead of using the name directly.
    collection.add(std::move(record), UniqueCollectionKey(collection, fullName));
}

// The customer's full name as ParentRef needs it. A key of 0 or less means no customer and costs
// no query; a missing row or a blank name gives the empty text as well.
QString customerFullName(int key)
{
    if (key <= 0)
        return {};
    const Row r = Row::first(QStringLiteral("SELECT FullName FROM Customer WHERE CustomerKey=?"), {key});
    return r.found() ? textOf(r, QStringLiteral("FullName")) : QString();
}

// Vendor counterpart of customerFullName, with the same result for a missing key, row or name.
// taxAgencyName searches colVendors with this text, and ExportVendor sends the same column as the
// vendor's name.
QString vendorFullName(int key)
{
    if (key <= 0)
        return {};
    const Row r = Row::first(QStringLiteral("SELECT FullName FROM Vendor WHERE VendorKey=?"), {key});
    return r.found() ? textOf(r, QStringLiteral("FullName")) : QString();
}

// ----- items ---------------------------------------------------------------------------------------------------

// The columns of an item the export reads, with the full names of its
// accounts, from Product joined with its accounts ("WHERE" and what follows
// are the caller's).
QString itemSelect()
{
    // The left joins keep items that have no account; their account names come back as Null and
    // are read as empty texts. The column names and the three aliases are looked up by name in
    // ItemRow::readAll, so a renamed column has to be changed in both places.
    return QStringLiteral(
        "SELECT Product.ProductKey, Product.ProductName, Product.FullName, Product.ProdType, Product.Parent, "
        "Product.TaxCode, Product.InvDescription, Product.PODescription, Product.SalesPrice, Product.YourCost, "
        "Product.PrintItemsGroup, Product.TaxAgency, Product.PaymentMethod, Product.ListID, "
        "a1.FullName AS COGSAccountName, a2.FullName AS IncomeAccountName, a3.FullName AS AssetAccountName "
        "FROM ((Product LEFT JOIN Account a1 ON Product.COGSAccount=a1.PKey) LEFT JOIN Account a2 ON "
        "Product.IncomeAccount=a2.PKey) LEFT JOIN Account a3 ON Product.AssetAccount=a3.PKey");
}

// Null or blank as the empty text, anything else the value unchanged (as
// textOf reads a column).
QString blankAsEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? QString() : text;
}

// One item's row, its values converted once when it is read: texts with Null
// as "", numbers with Null or no number as 0, whole numbers cut to an int.
struct ItemRow
{
    // False in a default-constructed row, which is how read() reports that no item has the key.
    // AddItem and ModifyItem test it before using the other fields.
    bool found = false;
    int productKey = 0;
    int prodType = 0;
    int parent = 0;
    int taxCode = 0;
    int printItemsGroup = 0;
    int taxAgency = 0;
    int paymentMethod = 0;
    double salesPrice = 0;
    double yourCost = 0;
    QString productName;
    QString fullName;
    QString invDescription;
    QString poDescription;
    QString listId;
    QString cogsAccountName;
    QString incomeAccountName;
    QString assetAccountName;
    // The key and kind as the walk over the selection reads them (rounded).
    int walkKey = 0;
    int walkKind = 0;

    // Reads the rows of a query of itemSelect(), in their order.
    static QList<ItemRow> readAll(const QString &sql, const QVariantList &params)
    {
        const QbImportDb::Rows rows(sql, params);
        // Each constant is the position of its column name in the array below, so both lists must
        // keep the same order. Count sizes the two arrays. A new column needs an entry here, a
        // name below and a place in itemSelect().
        enum { Key, Name, Full, Kind, Parent, Tax, InvDesc, PoDesc, Price, Cost, PrintGroup, Agency, Method, Id,
               Cogs, Income, Asset, Count };
        static const char *const names[Count] = {
            "ProductKey", "ProductName", "FullName", "ProdType", "Parent", "TaxCode", "InvDescription",
            "PODescription", "SalesPrice", "YourCost", "PrintItemsGroup", "TaxAgency", "PaymentMethod", "ListID",
            "COGSAccountName", "IncomeAccountName", "AssetAccountName"};
        // Column positions are resolved once for the whole result, so reading a large selection
        // does not search the names again for every row.
        int at[Count];
        for (int c = 0; c < Count; ++c)
            at[c] = rows.column(QString::fromLatin1(names[c]));
        QList<ItemRow> out;
        out.reserve(rows.count());
        for (qsizetype r = 0; r < rows.count(); ++r) {
            auto text = [&](int c) {
                const QVariant v = rows.value(r, at[c]);
                return v.isNull() ? QString() : v.toString();
            };
            auto number = [&](int c) { return modFunctions::ToDoubleOrZero(rows.value(r, at[c])); };
            // The cast cuts toward zero, so 2.7 reads as 2. The walk values further down are
            // converted separately, straight from the column value.
            auto whole = [&](int c) { return int(number(c)); };
            ItemRow &row = out.emplace_back();
            row.found = true;
            row.productKey = whole(Key);
            row.prodType = whole(Kind);
            row.parent = whole(Parent);
            row.taxCode = whole(Tax);
            row.printItemsGroup = whole(PrintGroup);
            row.taxAgency = whole(Agency);
            row.paymentMethod = whole(Method);
            row.salesPrice = number(Price);
            row.yourCost = number(Cost);
            row.productName = text(Name);
            row.fullName = text(Full);
            row.invDescription = text(InvDesc);
            row.poDescription = text(PoDesc);
            row.listId = text(Id);
            row.cogsAccountName = text(Cogs);
            row.incomeAccountName = text(Income);
            row.assetAccountName = text(Asset);
            row.walkKey = modFunctions::ToLongOrZero(rows.value(r, at[Key]));
            row.walkKind = modFunctions::ToLongOrZero(rows.value(r, at[Kind]));
        }
        return out;
    }
    // Reads a single item outside the run's selection, for instance a parent the filter left out.
    // Without such a row the result is a default ItemRow with found false.
    static ItemRow read(int productKey)
    {
        QList<ItemRow> rows = readAll(itemSelect() + QStringLiteral(" WHERE Product.ProductKey=?"), {productKey});
        return rows.isEmpty() ? ItemRow() : rows.takeFirst();
    }
};

// What a run of the item export has read already: the rows of its items and
// the names looked up, so that each item costs no query of its own.
struct ItemRunCache
{
    // Must not change once byKey is built and pointers have been handed out: byKey holds positions
    // in this list, and itemRow returns references into it that AddItem keeps across its recursive
    // calls.
    QList<ItemRow> rows;                 // the selection, in the walk's order
    QHash<int, qsizetype> byKey;         // position in rows by ProductKey
    QHash<int, QString> taxCodeNames;

    // Null for an item outside the selection; callers then go to the database.
    const ItemRow *find(int productKey) const
    {
        const auto it = byKey.constFind(productKey);
        return it == byKey.constEnd() ? nullptr : &rows.at(*it);
    }
};
// Null except while ExportItems runs. It points to a cache on that function's stack and owns
// nothing, so it has to be reset before the function returns.
ItemRunCache *&runCache()
{
    static ItemRunCache *cache = nullptr;
    return cache;
}

// The item's row from the run's cache, or read into `storage`.
const ItemRow &itemRow(int productKey, ItemRow &storage)
{
    // The returned reference points either into the cache or at the caller's storage, so storage
    // has to live as long as the reference is used. Each recursive AddItem brings its own, which
    // keeps a parent's row from overwriting the child's.
    if (ItemRunCache *cache = runCache())
        if (const ItemRow *row = cache->find(productKey))
            return *row;
    storage = ItemRow::read(productKey);
    return storage;
}

// A number the package wrote: plain decimal text is read directly, anything
// else as the imports read numbers.
double packageNumber(const QString &text)
{
    // Digits, with a minus before them and digits after one point.
    const qsizetype n = text.size();
    qsizetype i = n > 0 && text.at(0) == u'-' ? 1 : 0;
    // Moves i past a run of digits and tells whether there was at least one. It is called once
    // before the point and once after it, so "12." and ".5" both fail the plain form.
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9')
            ++i;
        return i > from;
    };
    // The length test stands first because the text is copied into a buffer of 24 characters
    // below. Longer texts take the general route.
    bool plain = n <= 24 && digits();
    if (plain && i < n && text.at(i) == u'.') {
        ++i;
        plain = digits();
    }
    // Reaching the end means nothing else was in the text. "-19.99" passes; "1,250.00" stops at
    // the comma and goes to QbImportDb::number. Every character is now known to be ASCII, so the
    // narrowing copy loses nothing.
    if (plain && i == n) {
        char ascii[24];
        for (qsizetype k = 0; k < n; ++k)
            ascii[k] = char(text.at(k).unicode());
        double value = 0;
        // from_chars ignores the locale and needs no terminating zero. The result counts only when
        // the whole text was consumed without an error; otherwise the general reader decides.
        const auto [end, error] = std::from_chars(ascii, ascii + n, value);
        if (error == std::errc() && end == ascii + n)
            return value;
    }
    return QbImportDb::number(text);
}

// Takes the name from the run's cache when the item is part of the selection and asks the database
// otherwise, so parents outside the filter still resolve.
QString productFullName(int productKey)
{
    if (ItemRunCache *cache = runCache())
        if (const ItemRow *row = cache->find(productKey))
            return row->fullName;
    return Module1::GetProductFullName(productKey);
}

// Works like productFullName, for the item's kind. AddItem uses it to give a parent's placeholder
// the right type.
int productType(int productKey)
{
    if (ItemRunCache *cache = runCache())
        if (const ItemRow *row = cache->find(productKey))
            return row->prodType;
    return Module1::GetProductType(productKey);
}

QString taxCodeName(int taxCode)
{
    if (taxCode <= 0)
        return {};
    if (ItemRunCache *cache = runCache()) {
        const auto it = cache->taxCodeNames.constFind(taxCode);
        if (it != cache->taxCodeNames.constEnd())
            return *it;
        // The looked-up name is stored even when it is empty, so a code without a name is queried
        // once per run and not once per item.
        return cache->taxCodeNames[taxCode] = Module1::GetTaxCodeName(taxCode);
    }
    return Module1::GetTaxCodeName(taxCode);
}

// One line of a group or an assembly, as componentLines writes it.
struct Component
{
    QString fullName;
    double quantity = 0;
};

// Reads the members of a group or assembly in the order of their keys, which becomes the order of
// the request's lines. The left join yields a Null name for a member whose product row is gone;
// such lines, and those with a blank name, are left out because a reference needs a name.
QList<Component> components(int productKey)
{
    QbImportDb::Rows rows(QStringLiteral("SELECT Product.FullName, ProductSet.Quantity FROM ProductSet LEFT JOIN "
                                         "Product ON ProductSet.Component=Product.ProductKey WHERE "
                                         "ProductSet.ProductGroup=? ORDER BY ProductSet.PKey"),
                          {productKey});
    QList<Component> out;
    const int name = rows.column(QStringLiteral("FullName"));
    const int qty = rows.column(QStringLiteral("Quantity"));
    for (qsizetype i = 0; i < rows.count(); ++i) {
        const QVariant n = rows.value(i, name);
        const QString fullName = n.isNull() ? QString() : n.toString();
        if (fullName.trimmed().isEmpty())
            continue;
        out.append({fullName, QbImportDb::number(rows.value(i, qty).toString())});
    }
    return out;
}

// The items being added, so that a parent chain that loops ends.
QSet<int> &itemsInProgress()
{
    // One set shared by all levels of the recursion. AddItem inserts its key on entry and removes
    // it through a guard, so the set is empty again once the outermost call ends.
    static QSet<int> keys;
    return keys;
}

// Leaves the whole element out when there is no code or the code has no name, so no empty
// reference is sent.
void writeTaxCode(RequestWriter &w, int taxCode)
{
    if (taxCode <= 0)
        return;
    const QString name = taxCodeName(taxCode);
    if (name.isEmpty())
        return;
    w.start(QStringLiteral("SalesTaxCodeRef"));
    w.text(QStringLiteral("FullName"), name);
    w.end();
}

// Writes the reference even when the name is empty. Whether an empty reference may be sent is for
// the caller to decide, and most call sites test the name first.
void writeRef(RequestWriter &w, const QString &element, const QString &fullName)
{
    w.start(element);
    w.text(QStringLiteral("FullName"), fullName);
    w.end();
}

// The tax agency of a sales-tax item: its vendor, asked for when it has none,
// and added to the package when the package lacks it. "" when none is chosen.
QString taxAgencyName(const ItemRow &row, int productKey)
{
    // This copy is what the rest of the function must use: row is read-only and keeps its old
    // agency even after the user picks a vendor.
    int vendorKey = row.taxAgency;
    if (vendorKey <= 0) {
        Dialogs::MsgBox(QStringLiteral("You have to define a Tax agency for ") + blankAsEmpty(row.productName),
                        Dialogs::OkOnly, Module1::AppTitle);
        vendorKey = vendorPicker() ? vendorPicker()() : 0;
        if (vendorKey <= 0)
            return {};
        // The choice is saved at once, before the item's own request is sent, so a later run does
        // not ask again even if the package refuses the item now.
        QbImportDb::updateRow(QStringLiteral("Product"), QStringLiteral("ProductKey"), productKey,
                              {{QStringLiteral("TaxAgency"), vendorKey}});
    }
    const QString agency = vendorFullName(vendorKey);
    if (agency.isEmpty())
        return {};
    // FindByName counts from 1 and gives 0 for no match, hence the subtraction below. The searches
    // on the collections themselves count from 0 and give a negative value.
    const qsizetype at = Module1::FindByName(colVendors, agency);
    if (at > 0)
        return colVendors.at(at - 1)->Name;
    // The placeholder lets the next tax item with the same agency find it above instead of
    // exporting the vendor a second time.
    if (ExportVendor(vendorKey))
        addPlaceholder(colVendors, agency);
    return agency;
}

}

// Call this before an export that may meet sales-tax items without an agency. The picker returns a
// vendor key, or 0 or less when the user chooses none.
void setVendorPicker(std::function<int()> picker)
{
    vendorPicker() = std::move(picker);
}

// Maps the local kind, 0 to 12, to the stem of the package's element names, to which callers
// append "Add", "Mod" or "Ret". Kinds 0 and 1 both give ItemService. A kind outside the range
// gives the empty text, which ItemKindWord turns into ItemService.
QString ItemTypeName(int prodType)
{
    static const QString words[] = {
        QStringLiteral("ItemService"),  QStringLiteral("ItemService"),    QStringLiteral("ItemInventory"),
        QStringLiteral("ItemNonInventory"), QStringLiteral("ItemFixedAsset"), QStringLiteral("ItemOtherCharge"),
        QStringLiteral("ItemSubtotal"), QStringLiteral("ItemGroup"),      QStringLiteral("ItemDiscount"),
        QStringLiteral("ItemPayment"),  QStringLiteral("ItemSalesTax"),   QStringLiteral("ItemSalesTaxGroup"),
        QStringLiteral("ItemInventoryAssembly")};
    if (prodType < 0 || prodType > 12)
        return {};
    return words[prodType];
}

// Replaces kinds that the given edition is not sent. Kind 2 goes as ItemOtherCharge for
// EditionSimpleStart and as ItemInventory otherwise; kind 12 goes as ItemInventory for EditionPro.
// Requests, answers and the comparison with the package's type all have to use this word, or an
// exported item would look like one of a different kind on the next run.
QString ItemKindWord(int prodType, int edition)
{
    QString word = ItemTypeName(prodType);
    if (word.isEmpty())
        return QStringLiteral("ItemService");
    if (edition == EditionSimpleStart && (prodType <= 3 || prodType == 12))
        return QStringLiteral("ItemOtherCharge");
    if (edition == EditionPro && prodType == 12)
        return QStringLiteral("ItemInventory");
    return word;
}

// Returns the name as the package's record has it, or the empty text when the account is unknown.
// colAccounts must be loaded first, as ExportItems does.
QString FindAccountFullName(const QString &accountName)
{
    if (accountName.trimmed().isEmpty())
        return {};
    qsizetype at = colAccounts.firstWithFullName(accountName);
    // A second try for local names that carry a leading part: "Assets:Inventory" is searched again
    // as "Inventory". Only the second segment is taken, so "A:B:C" is searched as "B".
    if (at < 0 && accountName.contains(QLatin1Char(':'))) {
        const QString second = accountName.section(QLatin1Char(':'), 1, 1);
        at = colAccounts.firstWithFullName(second);
    }
    return at < 0 ? QString() : colAccounts.at(at)->FullName;
}

// Adds one item, its missing parent first, and returns true only when the package accepted it. The
// account arguments are read and written: if the caller passes "Sales", an item without a known
// income account uses "Sales", while one whose own account "Repairs" is known uses that and leaves
// it for the items that follow. The order of calls therefore affects which accounts are sent.
bool AddItem(int productKey, QString &incomeAccount, QString &cogsAccount, QString &assetAccount, int edition)
{
    ItemRow storage;
    // Stays valid through the recursive call below, since adding a parent does not alter the
    // cached rows.
    const ItemRow &row = itemRow(productKey, storage);
    if (!row.found)
        return false;
    // Reached when a parent chain comes back to an item that is still being added. Without this
    // stop, two items that name each other as parent would recurse without end.
    if (itemsInProgress().contains(productKey))
        return false;
    itemsInProgress().insert(productKey);
    // Takes the key out again on whichever return is used, and on an exception. A key left behind
    // would make every later attempt to add the item fail.
    struct Leave
    {
        int key;
        ~Leave() { itemsInProgress().remove(key); }
    } leave{productKey};

    const int prodType = row.prodType;
    // The parent first.
    const int parentKey = row.parent;
    const QString parentName = parentKey > 0 ? productFullName(parentKey) : QString();
    // FindByFullName gives 0 when the package lacks the parent. After a successful add, the
    // placeholder keeps siblings from sending the parent again, and the parent's own row in
    // ExportItems is then passed over.
    if (!parentName.isEmpty() && Module1::FindByFullName(colItems, parentName) == 0
        && !itemsInProgress().contains(parentKey)) {
        if (AddItem(parentKey, incomeAccount, cogsAccount, assetAccount, edition))
            addPlaceholder(colItems, parentName,
                           ItemKindWord(productType(parentKey), edition) + QStringLiteral("Ret"));
    }

    const QString word = ItemKindWord(prodType, edition);
    // Fixed assets are not sent; the false makes ExportItems treat the item as a problem. The test
    // comes after the parent step, so a missing parent has been added by then.
    if (word == QLatin1String("ItemFixedAsset"))
        return false;

    // The item's own accounts, when the package knows them, serve it and the items after it.
    if (!FindAccountFullName(blankAsEmpty(row.incomeAccountName)).isEmpty())
        incomeAccount = blankAsEmpty(row.incomeAccountName);
    if (!FindAccountFullName(blankAsEmpty(row.cogsAccountName)).isEmpty())
        cogsAccount = blankAsEmpty(row.cogsAccountName);
    if (!FindAccountFullName(blankAsEmpty(row.assetAccountName)).isEmpty())
        assetAccount = blankAsEmpty(row.assetAccountName);

    // Two forms are kept: the raw text decides whether an optional description element is written,
    // and the cleaned text is what goes into it.
    const QString description = blankAsEmpty(row.invDescription);
    const QString cleanDescription = Module1::CleanExportText(description);
    const double price = row.salesPrice;
    const double cost = row.yourCost;
    const int taxCode = row.taxCode;

    // The two outer elements are opened here and are still open when finish() is called. qbXML
    // expects child elements in a fixed order, so the sequence of writes below is part of the
    // format and must not be rearranged.
    RequestWriter w;
    w.start(word + QStringLiteral("AddRq"));
    w.attribute(QStringLiteral("requestID"), QStringLiteral("101"));
    w.start(word + QStringLiteral("Add"));
    w.text(QStringLiteral("Name"), blankAsEmpty(row.productName));
    if (!parentName.isEmpty())
        writeRef(w, QStringLiteral("ParentRef"), parentName);

    // Body shared by services, non-inventory parts and other charges. For a service the account
    // reference is left out when no income account is known; for the other two accountAlways
    // writes it in any case.
    auto salesOrPurchase = [&](bool accountAlways) {
        writeTaxCode(w, taxCode);
        w.start(QStringLiteral("SalesOrPurchase"));
        w.text(QStringLiteral("Desc"), cleanDescription);
        w.text(QStringLiteral("Price"), amount(price));
        if (accountAlways || !incomeAccount.isEmpty())
            writeRef(w, QStringLiteral("AccountRef"), incomeAccount);
        w.end();
    };
    // Body shared by stock parts and assemblies. A price or cost of 0 is left out. A negative one
    // is sent as 0.00 for a part but unchanged for an assembly: -5 becomes "0.00" or "-5.00".
    // ModifyItem limits parts the same way, so the two must stay in step.
    auto inventory = [&](bool assembly) {
        writeTaxCode(w, taxCode);
        if (!description.isEmpty())
            w.text(QStringLiteral("SalesDesc"), cleanDescription);
        if (price != 0)
            w.text(QStringLiteral("SalesPrice"), amount(assembly ? price : std::max(price, 0.0)));
        if (!incomeAccount.isEmpty())
            writeRef(w, QStringLiteral("IncomeAccountRef"), incomeAccount);
        const QString poDescription = blankAsEmpty(row.poDescription);
        if (!poDescription.isEmpty())
            w.text(QStringLiteral("PurchaseDesc"), Module1::CleanExportText(poDescription));
        if (cost != 0)
            w.text(QStringLiteral("PurchaseCost"), amount(assembly ? cost : std::max(cost, 0.0)));
        // An assembly goes without this reference when no account is known, whereas a part falls
        // back to the account name "Cost Of Goods Sold".
        if (assembly) {
            if (!cogsAccount.isEmpty())
                writeRef(w, QStringLiteral("COGSAccountRef"), cogsAccount);
        } else {
            writeRef(w, QStringLiteral("COGSAccountRef"),
                     cogsAccount.isEmpty() ? QStringLiteral("Cost Of Goods Sold") : cogsAccount);
        }
        if (!assetAccount.isEmpty())
            writeRef(w, QStringLiteral("AssetAccountRef"), assetAccount);
    };
    // Writes one line element per component. Groups and assemblies differ only in the names of the
    // line and of the reference, which the caller supplies.
    auto componentLines = [&](const QString &lineElement, const QString &refElement) {
        for (const Component &c : components(productKey)) {
            w.start(lineElement);
            writeRef(w, refElement, c.fullName);
            w.text(QStringLiteral("Quantity"), RequestWriter::numberText(c.quantity));
            w.end();
        }
    };

    // The branches test the word and not prodType, so an item that ItemKindWord renamed also gets
    // the layout of its new kind. A kind 12 item sent as ItemInventory, for example, is written as
    // a part without component lines.
    if (word == QLatin1String("ItemService")) {
        salesOrPurchase(false);
    } else if (word == QLatin1String("ItemNonInventory") || word == QLatin1String("ItemOtherCharge")) {
        salesOrPurchase(true);
    } else if (word == QLatin1String("ItemInventory")) {
        inventory(false);
    } else if (word == QLatin1String("ItemInventoryAssembly")) {
        inventory(true);
        componentLines(QStringLiteral("ItemInventoryAssemblyLine"), QStringLiteral("ItemInventoryRef"));
    } else if (word == QLatin1String("ItemGroup")) {
        w.text(QStringLiteral("ItemDesc"), cleanDescription);
        w.text(QStringLiteral("IsPrintItemsInGroup"),
               row.printItemsGroup != 0 ? QStringLiteral("true") : QStringLiteral("false"));
        componentLines(QStringLiteral("ItemGroupLine"), QStringLiteral("ItemRef"));
    } else if (word == QLatin1String("ItemSalesTax")) {
        w.text(QStringLiteral("ItemDesc"),
               description.isEmpty() ? blankAsEmpty(row.productName) : cleanDescription);
        // For a sales-tax item the sales price column holds the rate. It does not go through
        // amount(), which would round a rate of 8.875 to 8.88.
        w.text(QStringLiteral("TaxRate"), RequestWriter::numberText(price));
        // May ask the user for a vendor and send a vendor request of its own. That is possible
        // here because this item's request exists only in the local writer until finish() is
        // called.
        const QString agency = taxAgencyName(row, productKey);
        if (!agency.isEmpty())
            writeRef(w, QStringLiteral("TaxVendorRef"), agency);
    } else if (word == QLatin1String("ItemDiscount")) {
        w.text(QStringLiteral("ItemDesc"), cleanDescription);
        writeTaxCode(w, taxCode);
        // For a discount the sales price column is a percentage: 10 is sent as "10.00".
        w.text(QStringLiteral("DiscountRatePercent"), amount(price));
        writeRef(w, QStringLiteral("AccountRef"), incomeAccount);
    } else if (word == QLatin1String("ItemPayment")) {
        if (!description.isEmpty())
            w.text(QStringLiteral("ItemDesc"), cleanDescription);
        const int method = row.paymentMethod;
        if (method > 0)
            writeRef(w, QStringLiteral("PaymentMethodRef"), Module1::GetPaymentMethodName(method));
    } else if (word == QLatin1String("ItemSubtotal")) {
        w.text(QStringLiteral("ItemDesc"), cleanDescription);
    }
    const QString body = w.finish();

    const QString version = hostVersion();
    QString response;
    if (!send(version, body, response))
        return false;
    // readAnswer looks for the name given here followed by "Rs", so it has to be built from the
    // same word as the request.
    const Answer a = readAnswer(response, word + QStringLiteral("Add"), QStringLiteral("QBaddItem Error"));
    if (!a.accepted)
        return false;
    storeListId(QStringLiteral("Product"), QStringLiteral("ProductKey"), productKey, a.listId);
    return true;
}

// Compares the local item with the package's record and sends only what differs. Returns 1 when
// changed, 2 when nothing differs, 0 when the row is missing, the sending fails or the package
// refuses, and -1 when the change was accepted without an id. ExportItems counts 1, asks the user
// on 0 and passes over the other two.
int ModifyItem(const Item &record, int productKey, int edition)
{
    ItemRow storage;
    const ItemRow &row = itemRow(productKey, storage);
    if (!row.found)
        return 0;
    const int prodType = row.prodType;
    const QString word = ItemKindWord(prodType, edition);

    // What differs, as the children of the change in their order; the request
    // is written only when something does.
    QList<std::pair<QString, QString>> leaves;     // element, value ("" element: a reference's FullName follows)
    std::optional<QList<std::pair<QString, QString>>> group;
    QString groupName;

    const QString name = blankAsEmpty(row.productName);
    if (name != record.Name)
        leaves.append({QStringLiteral("Name"), name});
    // Here service covers non-inventory parts as well, since both carry their texts and prices in
    // a group element. For words outside these two flags only the name is compared.
    const bool service = word == QLatin1String("ItemService") || word == QLatin1String("ItemNonInventory");
    const bool inventory = word == QLatin1String("ItemInventory");
    if (service || inventory) {
        const int parentKey = row.parent;
        const QString parentName = parentKey > 0 ? productFullName(parentKey) : QString();
        // An empty local parent is not a difference, so the package keeps the parent it has. The
        // tax code below follows the same rule.
        if (!parentName.isEmpty() && parentName != record.ParentRef_FullName)
            leaves.append({QStringLiteral("ParentRef"), parentName});
        const QString taxName = taxCodeName(row.taxCode);
        if (!taxName.isEmpty() && taxName != record.SalesTaxCodeRef_FullName)
            leaves.append({QStringLiteral("SalesTaxCodeRef"), taxName});
    }
    if (service || inventory) {
        // The cleaned text is compared because that is what the package received. With the raw
        // text, "Men's" would differ from the stored "Mens" on every run and the item would be
        // changed each time.
        const QString description = Module1::CleanExportText(blankAsEmpty(row.invDescription));
        const QString poDescription = Module1::CleanExportText(blankAsEmpty(row.poDescription));
        const double price = row.salesPrice;
        const double cost = row.yourCost;
        // Amounts compare as the request writes them, to the cent.
        auto differs = [](double local, const QString &package) { return amountsDiffer(local, packageNumber(package)); };
        if (service) {
            // The flag tells whether the package's item has separate sales and purchase sides,
            // which decides both the fields to compare and the group element to send. The group
            // goes whole: if the local price is 20 and the package has "19.99", the unchanged
            // description is sent along with "20.00".
            if (record.SalesAndPurchase != QLatin1String("1")) {
                if (description != record.Desc || differs(price, record.Price)) {
                    groupName = QStringLiteral("SalesOrPurchaseMod");
                    group = QList<std::pair<QString, QString>>{{QStringLiteral("Desc"), description},
                                                               {QStringLiteral("Price"), amount(price)}};
                }
            } else if (description != record.SalesDesc || differs(price, record.SalesPrice)
                       || poDescription != record.PurchaseDesc || differs(cost, record.PurchaseCost)) {
                groupName = QStringLiteral("SalesAndPurchaseMod");
                group = QList<std::pair<QString, QString>>{{QStringLiteral("SalesDesc"), description},
                                                           {QStringLiteral("SalesPrice"), amount(price)},
                                                           {QStringLiteral("PurchaseDesc"), poDescription},
                                                           {QStringLiteral("PurchaseCost"), amount(cost)}};
            }
        } else {
            if (description != record.SalesDesc)
                leaves.append({QStringLiteral("SalesDesc"), description});
            // A negative price or cost goes as 0, and compares as what goes.
            if (differs(std::max(price, 0.0), record.SalesPrice))
                leaves.append({QStringLiteral("SalesPrice"), amount(std::max(price, 0.0))});
            if (poDescription != record.PurchaseDesc)
                leaves.append({QStringLiteral("PurchaseDesc"), poDescription});
            if (differs(std::max(cost, 0.0), record.PurchaseCost))
                leaves.append({QStringLiteral("PurchaseCost"), amount(std::max(cost, 0.0))});
        }
    }
    // Group is optional for this test: it is set only when one of its values differs, so an empty
    // list and an unset group together mean the item is up to date.
    if (leaves.isEmpty() && !group)
        return 2;

    RequestWriter w;
    w.start(word + QStringLiteral("ModRq"));
    w.attribute(QStringLiteral("requestID"), QStringLiteral("101"));
    w.start(word + QStringLiteral("Mod"));
    // The package finds the record by its ListID and uses EditSequence to check that the change is
    // based on its current revision. Both come from the record read at the start of the run.
    w.text(QStringLiteral("ListID"), record.ListID);
    w.text(QStringLiteral("EditSequence"), record.EditSequence);
    for (const auto &[element, value] : leaves) {
        // The ending of the element name decides the form: ParentRef and SalesTaxCodeRef get a
        // nested FullName, the others are plain values. A plain element whose name ends in "Ref"
        // would be written wrongly.
        if (element.endsWith(QLatin1String("Ref")))
            writeRef(w, element, value);
        else
            w.text(element, value);
    }
    if (group) {
        w.start(groupName);
        for (const auto &[element, value] : *group)
            w.text(element, value);
        w.end();
    }
    QString response;
    if (!send(hostVersion(), w.finish(), response))
        return 0;
    const Answer a = readAnswer(response, word + QStringLiteral("Mod"), QStringLiteral("QBmodItem"));
    if (!a.accepted)
        return 0;
    if (a.listId.isEmpty())
        return -1;
    // The package keeps an item's id when it changes it: write only a new one.
    if (a.listId != row.listId)
        storeListId(QStringLiteral("Product"), QStringLiteral("ProductKey"), productKey, a.listId);
    return 1;
}

// Exports the items the filter selects. With report set, messages and totals are returned as text;
// otherwise they are shown and the result is empty, quiet holding back only the totals. An
// exception is shown and gives "Error". stoppedByUser may be null, and is set when the user
// answers a question with anything but yes.
QString ExportItems(const SqlCondition &filter, bool report, QString &incomeAccount, QString &cogsAccount,
                    QString &assetAccount, int edition, bool quiet, bool *stoppedByUser)
{
    if (stoppedByUser)
        *stoppedByUser = false;
    QString result;
    // Declared outside the try block so that the handler can add the query to its message.
    QString rowQuery;
    try {
        // Payment methods go first because a payment item refers to its method by name. If their
        // list cannot be read, the exception ends the run before an item is sent.
        ExportPaymentMethods();
        if (colAccounts.isEmpty())
            LoadAccounts();

        // The selected items with every column the export reads, in one
        // query. The list's condition is on the columns of view Stock (one
        // row per item); without one, Product alone gives the same rows.
        QVariantList params;
        rowQuery = itemSelect();
        if (!filter.isEmpty())
            rowQuery += QStringLiteral(" WHERE Product.ProductKey IN (SELECT CustomerKey FROM Stock WHERE")
                + filter.sql(&params) + QStringLiteral(")");
        // By kind, so that parts and services go before the groups and
        // assemblies that list them; by key within a kind, the same each time.
        rowQuery += QStringLiteral(" ORDER BY Product.ProdType, Product.ProductKey");
        ItemRunCache cache;
        cache.rows = ItemRow::readAll(rowQuery, params);
        // An empty selection ends the run before the package's items are queried, and without a
        // totals message.
        if (cache.rows.isEmpty())
            return {};

        // Without the package's items every item would be sent as new.
        if (!queryInto(4, colItems))
            throw std::runtime_error("The accounting package's items could not be read.");
        if (colVendors.isEmpty())
            queryInto(2, colVendors);

        // The index is built before the cache is published through runCache(), because lookups go
        // through it from the first AddItem on.
        cache.byKey.reserve(cache.rows.size());
        for (qsizetype r = 0; r < cache.rows.size(); ++r)
            cache.byKey.insert(cache.rows.at(r).productKey, r);
        runCache() = &cache;
        // Declared after the cache and so destroyed before it: the static pointer is cleared while
        // the cache still exists, also when an exception leaves the block.
        struct Release
        {
            ~Release() { runCache() = nullptr; }
        } release;

        // Every item the package accepts in this run (a parent added ahead of
        // its own row too) leaves a placeholder record: their number is the count.
        const qsizetype before = colItems.count();
        int updated = 0;
        // Asks whether to go on after a failure. No is the default button, so pressing Enter by
        // habit stops the run.
        auto ask = [&](const QString &question) {
            const bool go = Dialogs::MsgBox(question, Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2,
                                            QStringLiteral("Export"))
                == Dialogs::Yes;
            if (!go && stoppedByUser)
                *stoppedByUser = true;
            return go;
        };
        for (const ItemRow &row : std::as_const(cache.rows)) {
            const int key = row.walkKey;
            const QString &fullName = row.fullName;
            const QString &listId = row.listId;
            const int prodType = row.walkKind;

            // The first package record with the row's name or its id.
            qsizetype at = -1;
            if (!fullName.trimmed().isEmpty())
                at = colItems.firstWith(KeyedCollection<Item>::FullNameOrName, fullName);
            if (!listId.trimmed().isEmpty()) {
                const qsizetype byId = colItems.firstWith(KeyedCollection<Item>::ListID, listId);
                // When both searches succeed the earlier record wins: a match by name at 7 and by
                // id at 3 gives 3. An id match alone finds an item that was renamed locally, and
                // ModifyItem then sends the new name.
                if (byId >= 0 && (at < 0 || byId < at))
                    at = byId;
            }

            const QString word = ItemKindWord(prodType, edition);
            if (at >= 0) {
                const auto &record = colItems.at(at);
                const QString &type = record->ItemType;
                // Checks that type is exactly word plus "Ret" without building that text. The
                // length is needed: "ItemInventoryAssemblyRet" starts with "ItemInventory" and
                // ends with "Ret", but has 24 characters and not 16.
                const bool sameKind = type.size() == word.size() + 3 && type.startsWith(word)
                    && type.endsWith(QLatin1String("Ret"));
                if (!sameKind) {
                    // Cuts the kind out of both names for the message: "ItemService" loses its
                    // first 4 characters, "ItemServiceRet" those and the last 3, and both read
                    // "Service".
                    const QString ours = word.size() < 6 ? QStringLiteral("<Empty>") : word.mid(4);
                    const QString theirs = record->ItemType.size() <= 8 ? QStringLiteral("<Empty>")
                                                                        : record->ItemType.mid(4, record->ItemType.size() - 7);
                    const QString message = QStringLiteral("Type of the item '") + fullName + QStringLiteral("'  '") + ours
                        + QStringLiteral("' differs from type '") + theirs
                        + QStringLiteral("' in the QuickBooks. You should set such type or change item name and repeat "
                                         "export procedure.");
                    if (report)
                        result += message + Lf;
                    else
                        Dialogs::MsgBox(message, Dialogs::OkOnly, Module1::AppTitle);
                    continue;
                }
                // Added in this run (a parent ahead of its own row): nothing to change.
                if (isPlaceholder(*record) || prodType >= 5)
                    continue;
                // Reached for records that came from the package and kinds below 5; existing items
                // of higher kinds are left as they are.
                const int changed = ModifyItem(*record, key, edition);
                if (changed == 1) {
                    ++updated;
                } else if (changed == 0) {
                    if (!ask(QStringLiteral("You have problem with export of the item ") + fullName
                             + QStringLiteral(".Do you want to continue export process?")))
                        break;
                }
                continue;
            }

            if (AddItem(key, incomeAccount, cogsAccount, assetAccount, edition)) {
                // The placeholder does two jobs: a later item naming this one as its parent finds
                // it, and it adds one to the count of new items.
                addPlaceholder(colItems, productFullName(key), word + QStringLiteral("Ret"));
            } else if (report) {
                result += QStringLiteral("Problem with exporting of the item: ") + fullName + Lf;
            } else if (!ask(QStringLiteral("You have problem with exporting of the item ") + fullName
                            + QStringLiteral(".Do you want to continue export process?"))) {
                break;
            }
        }

        // If colItems held 40 records before the walk and holds 43 now, 3 items were added. This
        // works because the walk only adds placeholders and removes nothing.
        const QString totals =
            QStringLiteral("Added new %1 items and updated %2 items.").arg(colItems.count() - before).arg(updated);
        if (report)
            return result + totals;
        if (!quiet)
            Dialogs::MsgBox(totals, Dialogs::OkOnly, Module1::AppTitle);
        return {};
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()) + QStringLiteral(" ") + rowQuery, Dialogs::OkOnly, Module1::AppTitle);
        return QStringLiteral("Error");
    }
}

// ----- customers and vendors -----------------------------------------------------------------------------------

namespace {

// The address element with the children whose columns are not empty; none
// when all are empty.
void writeAddress(RequestWriter &w, const QString &element, const Row &row, const QStringList &columns,
                  const QString &state)
{
    // The empty sixth name is the place of the state, whose element name depends on the package's
    // version and is passed in.
    static const QString names[] = {QStringLiteral("Addr1"), QStringLiteral("Addr2"), QStringLiteral("Addr3"),
                                    QStringLiteral("Addr4"), QStringLiteral("City"), QString(),
                                    QStringLiteral("PostalCode"), QStringLiteral("Country")};
    bool open = false;
    for (int i = 0; i < 8; ++i) {
        const QString value = textOf(row, columns.at(i));
        if (value.isEmpty())
            continue;
        // The parent element is opened at the first value found, so an address with only a city
        // still gets its element and a blank one leaves no empty element behind.
        if (!open) {
            w.start(element);
            open = true;
        }
        w.text(i == 5 ? state : names[i], value);
    }
    if (open)
        w.end();
}

// Builds the eight column names in the order writeAddress expects. "Billing" with "BillingAddress"
// gives BillingAddress1 to BillingAddress4, then BillingCity, BillingState, BillingPostalCode and
// BillingCountry.
QStringList addressColumns(const QString &prefix, const QString &addressPrefix)
{
    return {addressPrefix + QStringLiteral("1"), addressPrefix + QStringLiteral("2"), addressPrefix + QStringLiteral("3"),
            addressPrefix + QStringLiteral("4"), prefix + QStringLiteral("City"), prefix + QStringLiteral("State"),
            prefix + QStringLiteral("PostalCode"), prefix + QStringLiteral("Country")};
}

// Does for customers what itemsInProgress does for items: it ends a chain of parents that loops.
QSet<int> &customersInProgress()
{
    static QSet<int> keys;
    return keys;
}

}

// Adds one customer, a missing parent first, and stores the returned id. False means no such row,
// a customer already being added, a transport failure or a refusal. colCustomers is searched for
// the parent as it stands, so it should be loaded before the call; otherwise the parent is sent as
// new.
bool ExportCustomer(int customerKey)
{
    const QString version = hostVersion();
    const Row row = Row::first(QStringLiteral("SELECT * FROM Customer WHERE CustomerKey=?"), {customerKey});
    if (!row.found() || customersInProgress().contains(customerKey))
        return false;
    customersInProgress().insert(customerKey);
    // Removes the key on each way out, so a refused customer can be tried again later.
    struct Leave
    {
        int key;
        ~Leave() { customersInProgress().remove(key); }
    } leave{customerKey};

    const int parentKey = row.whole(QStringLiteral("Parent"));
    const QString parentName = parentKey > 0 ? customerFullName(parentKey) : QString();
    if (!parentName.isEmpty() && Module1::FindByFullName(colCustomers, parentName) == 0
        && !customersInProgress().contains(parentKey)) {
        // The placeholder spares the parent's other children from exporting it again.
        if (ExportCustomer(parentKey))
            addPlaceholder(colCustomers, parentName);
    }

    const QString state = stateElement(version);
    RequestWriter w;
    w.start(QStringLiteral("CustomerAddRq"));
    w.attribute(QStringLiteral("requestID"), QStringLiteral("101"));
    w.start(QStringLiteral("CustomerAdd"));
    // The name sent is the customer's own column, not FullName; the place in the hierarchy is
    // given by ParentRef.
    w.text(QStringLiteral("Name"), textOf(row, QStringLiteral("CustomNomer")));
    if (!parentName.isEmpty())
        writeRef(w, QStringLiteral("ParentRef"), parentName);
    // A blank company is left out, while the first and last name below are written even when
    // empty.
    const QString company = textOf(row, QStringLiteral("CompanyName"));
    if (!company.isEmpty())
        w.text(QStringLiteral("CompanyName"), company);
    w.text(QStringLiteral("FirstName"), textOf(row, QStringLiteral("FirstName")));
    w.text(QStringLiteral("LastName"), textOf(row, QStringLiteral("LastName")));
    writeAddress(w, QStringLiteral("BillAddress"), row, addressColumns(QStringLiteral("Billing"), QStringLiteral("BillingAddress")), state);
    writeAddress(w, QStringLiteral("ShipAddress"), row, addressColumns(QStringLiteral("Shipp"), QStringLiteral("ShippAddress")), state);
    for (const auto &[element, column] : {std::pair{"Phone", "Phone1"}, std::pair{"AltPhone", "Phone2"}, std::pair{"Email", "Email"}}) {
        const QString value = textOf(row, QString::fromLatin1(column));
        if (!value.isEmpty())
            w.text(QString::fromLatin1(element), value);
    }
    const int type = row.whole(QStringLiteral("CustomerType"));
    const QString typeName = type > 0 ? Module1::GetCustomerTypeName(type) : QString();
    if (!typeName.isEmpty())
        writeRef(w, QStringLiteral("CustomerTypeRef"), typeName);

    QString response;
    if (!send(version, w.finish(), response))
        return false;
    const Answer a = readAnswer(response, QStringLiteral("CustomerAdd"), QStringLiteral("Error"));
    if (!a.accepted)
        return false;
    storeListId(QStringLiteral("Customer"), QStringLiteral("CustomerKey"), customerKey, a.listId);
    return true;
}

// Adds one vendor and stores its id. Vendors have no parent here, so there is no recursion and no
// guard. taxAgencyName calls this in the middle of an item's export.
bool ExportVendor(int vendorKey)
{
    const QString version = hostVersion();
    const Row row = Row::first(QStringLiteral("SELECT * FROM Vendor WHERE VendorKey=?"), {vendorKey});
    if (!row.found())
        return false;
    const QString state = stateElement(version);
    RequestWriter w;
    w.start(QStringLiteral("VendorAddRq"));
    w.attribute(QStringLiteral("requestID"), QStringLiteral("101"));
    w.start(QStringLiteral("VendorAdd"));
    w.text(QStringLiteral("Name"), textOf(row, QStringLiteral("FullName")));
    w.text(QStringLiteral("CompanyName"), textOf(row, QStringLiteral("CompanyName")));
    w.text(QStringLiteral("FirstName"), textOf(row, QStringLiteral("FirstName")));
    w.text(QStringLiteral("LastName"), textOf(row, QStringLiteral("LastName")));
    writeAddress(w, QStringLiteral("VendorAddress"), row, addressColumns(QStringLiteral("Billing"), QStringLiteral("BillingAddress")), state);
    for (const auto &[element, column] :
         {std::pair{"Phone", "Phone1"}, std::pair{"AltPhone", "Phone2"}, std::pair{"Email", "Email"}, std::pair{"Fax", "Fax"}}) {
        const QString value = textOf(row, QString::fromLatin1(column));
        if (!value.isEmpty())
            w.text(QString::fromLatin1(element), value);
    }
    // In the vendor table this column holds the key of a vendor type, despite its name, and is
    // looked up in VendorType.
    const int type = row.whole(QStringLiteral("CustomerType"));
    const QString typeName = type > 0 ? Module1::GetVendorTypeName(type) : QString();
    if (!typeName.isEmpty())
        writeRef(w, QStringLiteral("VendorTypeRef"), typeName);

    QString response;
    if (!send(version, w.finish(), response))
        return false;
    const Answer a = readAnswer(response, QStringLiteral("VendorAdd"), QStringLiteral("Error"));
    if (!a.accepted)
        return false;
    storeListId(QStringLiteral("Vendor"), QStringLiteral("VendorKey"), vendorKey, a.listId);
    return true;
}

// ----- reference lists -----------------------------------------------------------------------------------------

bool AddListEntry(const QString &listKind, const QString &name)
{
    // Adds a name to a simple list. listKind is the stem of the element names: "PaymentMethod"
    // gives PaymentMethodAddRq, PaymentMethodAdd and, in the answer, PaymentMethodAddRs. No id is
    // stored, so the entry is recognised by its name on later runs.
    RequestWriter w(NewMessageSetId());
    w.start(listKind + QStringLiteral("AddRq"));
    w.attribute(QStringLiteral("requestID"), QStringLiteral("101"));
    w.start(listKind + QStringLiteral("Add"));
    w.text(QStringLiteral("Name"), name);
    QString response;
    if (!send(hostVersion(), w.finish(), response))
        return false;
    return readAnswer(response, listKind + QStringLiteral("Add"), QStringLiteral("Error")).accepted;
}

// Adds one entry of the payment terms. The row's DateDriven flag chooses between two request types
// with different children; the name is common to both.
bool ExportTerms(int termsKey)
{
    const Row row = Row::first(QStringLiteral("SELECT * FROM PaymentTerms WHERE PKey=?"), {termsKey});
    if (!row.found())
        return false;
    const bool dateDriven = row.whole(QStringLiteral("DateDriven")) != 0;
    const QString word = dateDriven ? QStringLiteral("DateDrivenTerms") : QStringLiteral("StandardTerms");
    RequestWriter w(NewMessageSetId());
    w.start(word + QStringLiteral("AddRq"));
    w.attribute(QStringLiteral("requestID"), QStringLiteral("101"));
    w.start(word + QStringLiteral("Add"));
    w.text(QStringLiteral("Name"), textOf(row, QStringLiteral("PaymentTerm")));
    // Pairs an element with the local column that supplies it. A column name that is not in
    // PaymentTerms would show only at run time.
    auto number = [&](const char *element, const char *column) {
        w.text(QString::fromLatin1(element), RequestWriter::numberText(row.number(QString::fromLatin1(column))));
    };
    // The two kinds of terms use separate discount columns: those ending in 2 belong to the
    // date-driven kind, the plain ones to the standard kind.
    if (dateDriven) {
        number("DayOfMonthDue", "NetDueBefore");
        number("DueNextMonthDays", "DueThenext");
        number("DiscountDayOfMonth", "DiscountIsPaid2");
        number("DiscountPct", "DiscountPercent2");
    } else {
        number("StdDueDays", "NetDue");
        number("StdDiscountDays", "DiscountIsPaid");
        number("DiscountPct", "DiscountPercent");
    }
    QString response;
    if (!send(hostVersion(), w.finish(), response))
        return false;
    return readAnswer(response, word + QStringLiteral("Add"), QStringLiteral("Error")).accepted;
}

namespace {

// One synchronisation: every active local entry the package's list lacks is added.
template <class T>
void synchronise(const QString &table, const QString &column, int kind, KeyedCollection<T> &packageList,
                 bool byFullName, const QString &listKind, const QString &what)
{
    const QbImportDb::Rows rows(QStringLiteral("SELECT %1 FROM %2 WHERE Inactive=0").arg(column, table));
    // With no active local entry there is nothing to add, so the package is not asked at all.
    if (rows.count() == 0)
        return;
    // Stops here because an unread list looks empty, and then every local entry would be sent as
    // new.
    if (!queryInto(kind, packageList))
        throw std::runtime_error(QStringLiteral("The accounting package's list of %1 could not be read.")
                                     .arg(what)
                                     .toStdString());
    const int c = rows.column(column);
    for (qsizetype r = 0; r < rows.count(); ++r) {
        const QVariant v = rows.value(r, c);
        const QString value = v.isNull() ? QString() : v.toString();
        if (value.trimmed().isEmpty())
            continue;
        // The comparison field depends on the list: the customer and vendor types are compared by
        // full name, payment methods by their plain name.
        const qsizetype at = packageList.firstWith(
            byFullName ? KeyedCollection<T>::FullName : KeyedCollection<T>::Name, value);
        // The result is not used: readAnswer has already shown a refusal, and one refused entry
        // should not keep the others from being sent.
        if (at < 0)
            AddListEntry(listKind, value);
    }
    // Emptied because the entries added above are not in it, so the collection no longer matches
    // the package's list.
    packageList.clear();
}

}

void ExportCustomerTypes()
{
    synchronise(QStringLiteral("CustomerType"), QStringLiteral("FullName"), 13, colCustomerTypes, true,
                QStringLiteral("CustomerType"), QStringLiteral("customer types"));
}

void ExportVendorTypes()
{
    synchronise(QStringLiteral("VendorType"), QStringLiteral("FullName"), 15, colVendorTypes, true,
                QStringLiteral("VendorType"), QStringLiteral("vendor types"));
}

// Also called at the start of ExportItems, where a list that cannot be read ends the item export
// as well.
void ExportPaymentMethods()
{
    synchronise(QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMethod"), 17, colPaymentMethods, false,
                QStringLiteral("PaymentMethod"), QStringLiteral("payment methods"));
}

}

namespace Module1 {

namespace {

// Windows-1252 codes 128 to 159 by their characters.
int windows1252Code(char16_t c)
{
    // Below 0x80 and from 0xA0 to 0xFF the Windows-1252 code equals the Unicode value, so the
    // table is needed only for the 32 codes between.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // The position gives the code, 0x80 plus the index, so the order must not change. A zero marks
    // a code that has no character.
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (high[i] == c && c != 0)
            return 0x80 + i;
    // Stands for "no such code". CleanExportText compares the result with the original character
    // to tell this case from a real question mark.
    return '?';
}

// The query must name its result column Name and take the key as its single parameter. A key of 0
// or less, or a missing row, gives the empty text.
QString nameByKey(const QString &sql, int key)
{
    if (key <= 0)
        return {};
    const QbImportDb::Row r = QbImportDb::Row::first(sql, {key});
    return r.found() ? r.text(QStringLiteral("Name")) : QString();
}

}

// Leaves out control characters below 14, the apostrophe and the codes 128 to 191, and keeps
// accented letters. The export sends this text and ModifyItem compares it, so a change to the
// rules makes affected items differ from what the package holds.
QString CleanExportText(const QString &text)
{
    // Plain text without the apostrophe, as most names and descriptions
    // are, is kept whole.
    bool plain = true;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 14 || c > 127 || c == 39) {
            plain = false;
            break;
        }
    }
    // Returns the same text without building a new one. The test above must not accept a character
    // that the loop below would drop or replace.
    if (plain)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A character outside the basic plane has no code: one "?" for its pair.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += QLatin1Char('?');
            // Steps over the second half of the pair, which would otherwise produce a question
            // mark of its own.
            ++i;
            continue;
        }
        const int code = windows1252Code(ch.unicode());
        // Codes from 192 up are the accented letters, so "é" (233) stays. A curly apostrophe (146)
        // and the euro sign (128) fall between the two ranges and are dropped: "Café’s 5€" becomes
        // "Cafés 5".
        const bool keep = (code >= 14 && code <= 127 && code != 39) || code >= 192;
        if (!keep)
            continue;
        // A character without a code came back as "?", which passes the test above, so it is
        // replaced and not dropped: "λ-12" becomes "?-12". A kept character is copied as it was,
        // in Unicode.
        out += code == '?' && ch != QLatin1Char('?') ? QChar(u'?') : ch;
    }
    return out;
}

// Called through taxCodeName, which keeps the result for the length of an item run; here each call
// is a query.
QString GetTaxCodeName(int pkey)
{
    return nameByKey(QStringLiteral("SELECT TaxCode AS Name FROM SalesTaxCode WHERE PKey=?"), pkey);
}

QString GetPaymentMethodName(int pkey)
{
    return nameByKey(QStringLiteral("SELECT PaymentMethod AS Name FROM PaymentMethod WHERE PKey=?"), pkey);
}

QString GetCustomerTypeName(int pkey)
{
    return nameByKey(QStringLiteral("SELECT CustomerType AS Name FROM CustomerType WHERE PKey=?"), pkey);
}

QString GetVendorTypeName(int pkey)
{
    return nameByKey(QStringLiteral("SELECT VendorType AS Name FROM VendorType WHERE PKey=?"), pkey);
}

}
