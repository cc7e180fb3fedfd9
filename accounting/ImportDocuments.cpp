/*
 * Turns parsed sales documents, purchase orders and bills or adjustments into local header and
 * line rows. The three import functions follow one path: look up the header, return -1 if it is
 * unchanged, settle the number, save the header, read the old line rows, overwrite them line by
 * line, delete the rest, return 1. The Header read at the start is a snapshot from before the
 * save, and later steps depend on its old number and stored values. The lines come from the shared
 * collections the parser filled, through an index in the current ItemCache when a walk is running.
 */
#include "accounting/ImportDb.h"
#include "accounting/QbImport.h"
#include "accounting/modQuickBooks.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Money.h"

// The package's documents into the local document tables, one document at a
// time: the header matched by TxnID (a document unchanged since its last
// import is left alone), a number free in its table, then the lines written
// over the document's line rows in order, surplus rows deleted. The caller
// runs each document in a savepoint, so a document is never left with its
// header written and its lines old or missing.
namespace modQuickBooks {

using QbImportDb::Row;
using QbImportDb::Values;
using QbImportDb::cut;
using QbImportDb::number;

// Places the city line directly after the last filled address line. With addr2 to addr4 blank it
// becomes line[1]; with addr3 filled and addr4 blank it becomes line[3], even if addr2 is blank;
// with addr4 filled it becomes line[4]. Blank means empty after trimming.
AddressLines AddressLayout(const QString &addr1, const QString &addr2, const QString &addr3, const QString &addr4,
                           const QString &city, const QString &state, const QString &postalCode,
                           const QString &country)
{
    AddressLines a;
    a.line[0] = addr1;
    a.line[1] = addr2;
    // A part holding just spaces is not copied, so the slot is free for the city line below.
    if (!addr3.trimmed().isEmpty())
        a.line[2] = addr3;
    if (!addr4.trimmed().isEmpty())
        a.line[3] = addr4;
    // The separating spaces are put in even when a part is empty, so a missing state leaves two
    // spaces between city and postal code.
    const QString cityLine = city + u' ' + state + u' ' + postalCode + u' ' + country;
    const bool blank2 = addr2.trimmed().isEmpty();
    const bool blank3 = addr3.trimmed().isEmpty();
    const bool blank4 = addr4.trimmed().isEmpty();
    if (blank2 && blank3 && blank4)
        a.line[1] = cityLine;
    else if (blank3 && blank4)
        a.line[2] = cityLine;
    else if (blank4)
        a.line[3] = cityLine;
    else
        a.line[4] = cityLine;
    return a;
}

// Tries candidates until the callback reports one as not taken. Reference "123" gives "123", then
// "000002-123", then "000003-000002-123", since each counter goes before the previous candidate.
// An empty reference gives "000001", "000002" and so on. For sales receipts the counter carries
// "sr", as in "000002sr-123", but a given reference is first tried as it is.
QString FreeDocumentNumber(const QString &refNumber, bool salesReceipt,
                           const std::function<bool(const QString &)> &taken)
{
    const QString ref = refNumber.trimmed();
    const QString sr = salesReceipt ? QStringLiteral("sr") : QString();
    QString candidate = ref.isEmpty() ? QStringLiteral("000001") + sr : ref;
    // The counter is raised in the body, so the first retry already carries 2; the bound ends the
    // search after 9999 tests.
    for (int i = 1; i < 10000;) {
        if (!taken(candidate))
            return candidate;
        ++i;
        const QString counter = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')) + sr;
        candidate = ref.isEmpty() ? counter : counter + u'-' + candidate;
    }
    return candidate;
}

namespace {

// What differs between the three header tables.
struct DocTable
{
    // These names are placed into statement text with arg(), not bound, so they must remain fixed
    // identifiers and never come from package data.
    QString header;
    QString key;
    QString numberColumn;
    QString lines;
    QString lineKey;
};

// A kind other than SOrder or Estimate falls through to the Invoice tables. Sales receipts
// therefore share the table and the number range of invoices and are told apart by TxnType.
DocTable salesTable(const QString &kind)
{
    if (kind == QLatin1String("SOrder"))
        return {QStringLiteral("SOrder"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"), QStringLiteral("OrderDetail"),
                QStringLiteral("InvDetKey")};
    if (kind == QLatin1String("Estimate"))
        return {QStringLiteral("Estimate"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"),
                QStringLiteral("EstimateDetail"), QStringLiteral("InvDetKey")};
    return {QStringLiteral("Invoice"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"), QStringLiteral("InvoiceDetail"),
            QStringLiteral("InvDetKey")};
}

const DocTable &purchaseOrderTable()
{
    // Built once and returned by reference, so callers may hold the reference for as long as they
    // like.
    static const DocTable t{QStringLiteral("POrder"), QStringLiteral("POrdKey"), QStringLiteral("POrdNomer"),
                            QStringLiteral("POrderDetail"), QStringLiteral("POrdDetKey")};
    return t;
}

const DocTable &receiverTable()
{
    static const DocTable t{QStringLiteral("Receiver"), QStringLiteral("ReceiverKey"), QStringLiteral("ReceiverNomer"),
                            QStringLiteral("ReceiverDetail"), QStringLiteral("RecDetKey")};
    return t;
}

// The header row of a document, by its TxnID.
struct Header
{
    // Holds the whole row as it was before this import wrote to it; warehouseOf and the second tax
    // read their stored values from here.
    Row row;
    bool exists = false;
    QVariant key;
    QString oldNumber;
};

// An empty TxnID skips the query and leaves the header as not existing, so such a document is
// inserted as new instead of matching a row whose TxnID is also empty.
Header findHeader(const DocTable &t, const cInvoice &r)
{
    Header h;
    if (!r.TxnID.isEmpty())
        h.row = Row::first(QStringLiteral("SELECT * FROM %1 WHERE TxnID=?").arg(t.header), {r.TxnID});
    h.exists = h.row.found();
    if (h.exists) {
        h.key = h.row.value(t.key);
        // Kept because saveHeader may change the number, while the line rows still stand under the
        // old one.
        h.oldNumber = h.row.text(t.numberColumn);
    }
    return h;
}

bool unchanged(const Header &h, const cInvoice &r, const QVariant &time)
{
    return h.exists && QbImportDb::unchangedSince(h.row.text(QStringLiteral("TxnID")), h.row.value(QStringLiteral("DateEdit")),
                                                  r.TxnID, time);
}

// A number free in the header table; the document's own row never counts.
QString numberFor(const DocTable &t, const Header &h, const cInvoice &r, bool salesReceipt)
{
    // The key column appears twice through %1: as the column read and in the condition that leaves
    // out the document's own row. Without that condition a changed document would find its own
    // number taken and be renumbered at each import.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %1<>?").arg(t.key, t.header, t.numberColumn);
    // 0 stands for a document that has no row yet.
    const int ownKey = h.exists ? h.row.whole(t.key) : 0;
    const QString number = FreeDocumentNumber(r.RefNumber, salesReceipt, [&](const QString &candidate) {
        // The candidate is cut before the test, so the text compared is the one that would be
        // stored. Two long numbers that differ just beyond the column size thus count as the same.
        return Row::first(sql, {cut(t.header, t.numberColumn, candidate), ownKey}).found();
    });
    return cut(t.header, t.numberColumn, number);
}

// Writes the header and gives its key.
QVariant saveHeader(const DocTable &t, const Header &h, const Values &values)
{
    // Both branches give the key of the written row, which callers need when they update the
    // header again after the lines.
    if (h.exists) {
        QbImportDb::updateRow(t.header, t.key, h.key, values);
        return h.key;
    }
    return QbImportDb::insertRow(t.header, t.key, values);
}

void setDate(Values &v, const QString &column, const QString &text)
{
    // Text that holds no date leaves the column out of the statement altogether: an existing row
    // keeps its date instead of having it overwritten with Null.
    const QVariant d = QbImportDb::dateOf(text);
    if (!d.isNull())
        v.append({column, d});
}

// The line rows a document's lines are written over: those of the number
// it had, when it is renumbered, so that they move to the new number.
struct LineRows
{
    // keys and quantities run in parallel, one entry for each row. used is the index of the next
    // row to overwrite and the count of rows already taken; it does not pass keys.size().
    std::vector<QVariant> keys;
    std::vector<QVariant> quantities;
    size_t used = 0;
};

LineRows lineRows(const DocTable &t, const Header &h, const QString &savedNumber)
{
    // The old number wins when it differs. If a document stored as "000002-15" is now saved as
    // "15", its rows are found under "000002-15", and writeLine then puts "15" into them. For a
    // new document the rows already standing under the saved number are used.
    const QString number = !h.oldNumber.isEmpty() && h.oldNumber != savedNumber ? h.oldNumber : savedNumber;
    // Ordering by key pairs the first line of the document with the lowest key, so the line order
    // survives repeated imports.
    const QbImportDb::Rows rows(QStringLiteral("SELECT %1, Quantity FROM %2 WHERE %3=? ORDER BY %1")
                                    .arg(t.lineKey, t.lines, t.numberColumn),
                                {number});
    LineRows l;
    const int k = rows.column(t.lineKey);
    const int q = rows.column(QStringLiteral("Quantity"));
    for (qsizetype i = 0; i < rows.count(); ++i) {
        l.keys.push_back(rows.value(i, k));
        l.quantities.push_back(rows.value(i, q));
    }
    return l;
}

// The quantity of a line: its own, or the amount over the rate, or what the
// row held.
QVariant lineQuantity(const QString &quantity, const QString &rate, const QString &amount, const QVariant &stored)
{
    // The test is on the text, so a given "0" is taken as a quantity of zero and does not lead to
    // the division below.
    if (!quantity.isEmpty())
        return number(quantity);
    // With amount 50 and rate 12.5 the quantity becomes 4. The test for zero keeps the division
    // defined.
    if (number(rate) != 0)
        return number(amount) / number(rate);
    // For a line that has no old row this is a Null value, and Null is then written as the
    // quantity.
    return stored;
}

// Takes the next old row while one is left and inserts after that. Because it advances used, a
// caller must read the stored quantity of the row before calling it.
void writeLine(const DocTable &t, LineRows &rows, const Values &values)
{
    if (rows.used < rows.keys.size())
        QbImportDb::updateRow(t.lines, t.lineKey, rows.keys[rows.used++], values);
    else
        QbImportDb::insertRow(t.lines, t.lineKey, values);
}

// Has to run after the last writeLine. With five old rows and three lines, used is 3 and the
// fourth and fifth rows are deleted; a document with no lines loses all its rows.
void deleteSurplus(const DocTable &t, LineRows &rows)
{
    for (; rows.used < rows.keys.size(); ++rows.used)
        QbImportDb::connection().Execute(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(t.lines, t.lineKey),
                                         {rows.keys[rows.used]});
}

// An item name of nothing but spaces counts as missing, and the product's own name is used; a
// given name is returned untrimmed.
QString productCode(const QString &itemName, int productKey)
{
    return itemName.trimmed().isEmpty() ? Module1::GetProductName(productKey) : itemName;
}

// Lines of these types are still written with their amounts; they are just left out of the sum
// that purchase orders and receivers store as SubTotal.
bool countsInSubtotal(int itemType)
{
    return itemType != 6 && itemType != 7 && itemType != 77;
}

// The lines of the collection whose document field holds the identifier, in
// their order. Within a walk the positions are looked up in an index built
// once; otherwise the collection is read through.
template <class T, class Id>
QList<std::shared_ptr<T>> linesFor(const KeyedCollection<T> &lines, Id id, const QString &txnId)
{
    QList<std::shared_ptr<T>> out;
    QbImportDb::ItemCache *cache = QbImportDb::ItemCache::current();
    // Besides the case without a walk, this keeps an empty collection away from the dereference of
    // begin() below.
    if (!cache || lines.isEmpty()) {
        for (const auto &line : lines)
            if ((*line).*id == txnId)
                out.append(line);
        return out;
    }
    // The address of the first element identifies the collection, and the count guards against a
    // changed size. Going over to another collection rebuilds the index, so it pays off while one
    // collection is read for document after document.
    const void *storage = &*lines.begin();
    if (cache->linesOf != storage || cache->linesCount != lines.count()) {
        cache->lineIndex.clear();
        // Positions are appended in ascending order, which keeps a document's lines in package
        // order.
        for (qsizetype i = 0; i < lines.count(); ++i)
            cache->lineIndex[(*lines.at(i)).*id].append(i);
        cache->linesOf = storage;
        cache->linesCount = lines.count();
    }
    // constFind does not add an entry for a document without lines, as operator[] would.
    const auto it = cache->lineIndex.constFind(txnId);
    if (it != cache->lineIndex.constEnd())
        for (qsizetype i : *it)
            out.append(lines.at(i));
    return out;
}

// A stored warehouse is kept across imports; a new document, or one stored with 0 or Null, gets
// warehouse 1.
int warehouseOf(const Header &h)
{
    const int w = h.exists ? h.row.whole(QStringLiteral("Warehouse")) : 0;
    return w == 0 ? 1 : w;
}

}

// Imports one sales order, estimate, invoice or sales receipt. Returns -1 when the stored header
// is already up to date, in which case nothing is written, and 1 after a write.
int ImportSalesDocument(const cInvoice &r, const QString &kind)
{
    const DocTable t = salesTable(kind);
    const Header h = findHeader(t, r);
    const QVariant time = QbImportDb::timeOf(r.TimeModified);
    if (unchanged(h, r, time))
        return -1;
    const bool salesReceipt = kind == QLatin1String("SalesReceipt");
    // Settled before the first write because the header and each of its lines carry this same
    // number.
    const QString savedNumber = numberFor(t, h, r, salesReceipt);

    using namespace Module1;
    const double taxRate = number(r.SalesTaxPercentage);
    // Just the exact name "Tax" turns the first tax on; another name, or none, gives 0.
    const int calcTax = r.CustomerSalesTaxCodeRef_FullName == QLatin1String("Tax") ? 1 : 0;
    const int warehouse = warehouseOf(h);
    double total = number(r.TotalAmount);
    // A document without its own total gets subtotal plus tax, for example 100 + 8 = 108.
    if (total == 0)
        total = number(r.Subtotal) + number(r.SalesTaxTotal);
    Values v{{QStringLiteral("TxnType"), salesReceipt ? 1 : 0}, {t.numberColumn, savedNumber}};
    setDate(v, QStringLiteral("Date"), r.TxnDate);
    setDate(v, QStringLiteral("DateRequired"), r.DueDate);
    v.append({QStringLiteral("Customer"), CustomerKeyByListID(r.CustomerRef_ListID, r.CustomerRef_FullName)});
    v.append({QStringLiteral("SubTotal"), number(r.Subtotal)});
    v.append({QStringLiteral("Total"), total});
    v.append({QStringLiteral("Tax"), number(r.SalesTaxTotal)});
    v.append({QStringLiteral("TxnID"), r.TxnID});
    v.append({QStringLiteral("TaxRate"), taxRate});
    v.append({QStringLiteral("TaxCode"), ProductKeyByListID(r.ItemSalesTaxRef_ListID, r.ItemSalesTaxRef_FullName)});
    v.append({QStringLiteral("KeyCode"), cut(t.header, QStringLiteral("KeyCode"), r.ClassRef_FullName)});
    v.append({QStringLiteral("Comments"), r.CustomerMsgRef_FullName});
    v.append({QStringLiteral("CalcTax"), calcTax});
    const AddressLines bill = AddressLayout(r.BillAddress_Addr1, r.BillAddress_Addr2, r.BillAddress_Addr3,
                                            r.BillAddress_Addr4, r.BillAddress_City, r.BillAddress_State,
                                            r.BillAddress_PostalCode, r.BillAddress_Country);
    const AddressLines ship = AddressLayout(r.ShipAddress_Addr1, r.ShipAddress_Addr2, r.ShipAddress_Addr3,
                                            r.ShipAddress_Addr4, r.ShipAddress_City, r.ShipAddress_State,
                                            r.ShipAddress_PostalCode, r.ShipAddress_Country);
    // All five pairs are written, including empty lines, so a shorter address clears what an
    // earlier, longer one left in the row.
    for (int i = 0; i < 5; ++i) {
        const QString b = QStringLiteral("BillAddress%1").arg(i + 1);
        const QString s = QStringLiteral("ShipTo%1").arg(i + 1);
        v.append({b, cut(t.header, b, bill.line[i])});
        v.append({s, cut(t.header, s, ship.line[i])});
    }
    v.append({QStringLiteral("Tobeprinted"), r.IsToBePrinted.toUpper() == QLatin1String("TRUE") ? 1 : 0});
    v.append({QStringLiteral("TaxCodeCust"),
              TaxCodeKeyByListID(r.CustomerSalesTaxCodeRef_ListID, r.CustomerSalesTaxCodeRef_FullName)});
    // The package's modification time is stored, not the time of the import, because the next run
    // compares this column with the package in unchanged().
    v.append({QStringLiteral("DateEdit"), time});
    v.append({QStringLiteral("Warehouse"), warehouse});
    // The key is not needed here: the sales header is complete before the lines are written,
    // unlike in the other two imports.
    saveHeader(t, h, v);

    // The second tax of the header keeps its stored values.
    const double rate2 = h.exists && Module1::NzBool(h.row.value(QStringLiteral("CalcTax2")))
        ? h.row.number(QStringLiteral("TaxRate2"))
        : 0;
    // Combined percentage for taxable lines: 8 with a second rate of 2 gives 10, and with calcTax
    // at 0 the second rate remains alone.
    const double rate = (calcTax ? taxRate : 0) + rate2;

    LineRows rows = lineRows(t, h, savedNumber);
    for (const auto &line : linesFor(colSalesDocLines, &InvoiceItem::InvoiceID, r.TxnID)) {
        double unitPrice = number(line->Rate);
        int itemType = QbImportDb::whole(line->ItemType);
        // Looks for a capital N anywhere in the code name: "Non" gives N, "Tax" gives Y, and so
        // does an empty name.
        const QString taxable = line->SalesTaxCodeRef_FullName.contains(u'N') ? QStringLiteral("N") : QStringLiteral("Y");
        // The type lookup runs when the package sends no type; a type sent as "0" is kept.
        if (line->ItemType.isEmpty())
            itemType = ItemTypeByListID(line->ItemID);
        // The quantity of the row this line is about to overwrite, paired by position and not by
        // TxnLineID; Null once the old rows are used up.
        const QVariant stored = rows.used < rows.quantities.size() ? rows.quantities[rows.used] : QVariant();
        QVariant quantity = lineQuantity(line->Quantity, line->Rate, line->Amount, stored);
        const double extension = number(line->Amount);
        // A percentage line is stored as type 100 with quantity 0 and the percentage in the unit
        // price, while its extension stays the amount of the package.
        if (!line->RatePercent.isEmpty()) {
            itemType = 100;
            quantity = 0.0;
            unitPrice = number(line->RatePercent);
        }
        // A Null quantity counts as 0 in the arithmetic but is still stored as Null.
        const double qty = quantity.isNull() ? 0 : quantity.toDouble();
        // For these types the price stays as sent. 100 must be in the list because percentage
        // lines were given that type just above.
        static const QList<int> fixedPrice = {100, 6, 7, 8, 77};
        // The amount is taken as right and the price is made to fit it: quantity 3 at 3.33 gives
        // 9.99, so with an amount of 10 the price becomes 10 / 3, rounded to PriceDecimals. The
        // test for zero comes before the division.
        if (!fixedPrice.contains(itemType) && qty != 0 && qty * unitPrice != extension)
            unitPrice = Money::roundHalfEven(extension / qty, PriceDecimals);
        // These starting values are final for a line that is not taxable: no tax, and both prices
        // with tax equal to those without.
        double tax = 0;
        double priceWithTax = unitPrice;
        double amountWithTax = extension;
        if (taxable.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0) {
            // With quantity 2, price 10 and rate 8 the tax is 1.6, the price with tax 10.8 and the
            // amount with tax 21.6. The last is built from the already rounded price with tax, so
            // it can differ slightly from extension plus tax.
            tax = Money::roundHalfEven(qty * unitPrice * rate / 100, PriceDecimals);
            priceWithTax = Money::roundHalfEven(unitPrice * rate / 100 + unitPrice, PriceDecimals);
            amountWithTax = Money::roundHalfEven(qty * priceWithTax, AmountDecimals);
        }
        const int productKey = ProductKeyByListID(line->ItemID, line->ItemName);
        // Writing savedNumber into an old row is what moves it to the new number when the document
        // is renumbered.
        writeLine(t, rows,
                  {{t.numberColumn, savedNumber},
                   {QStringLiteral("TxnLineID"), cut(t.lines, QStringLiteral("TxnLineID"), line->TxnLineID)},
                   {QStringLiteral("Description"), line->Desc},
                   {QStringLiteral("UnitPrice"), unitPrice},
                   {QStringLiteral("ItemType"), itemType},
                   {QStringLiteral("Taxable"), taxable},
                   {QStringLiteral("Quantity"), quantity},
                   {QStringLiteral("Extention"), extension},
                   {QStringLiteral("Tax"), tax},
                   {QStringLiteral("PriceWithTax"), priceWithTax},
                   {QStringLiteral("AmountWithTax"), amountWithTax},
                   {QStringLiteral("Warehouse"), warehouse},
                   {QStringLiteral("ProductKey"), productKey},
                   {QStringLiteral("ProductCode"), cut(t.lines, QStringLiteral("ProductCode"), productCode(line->ItemName, productKey))}});
    }
    deleteSurplus(t, rows);
    return 1;
}

// Imports one purchase order, with the same return values as the sales import. The vendor arrives
// in the CustomerRef fields and the total in AppliedAmount. SubTotal and Tax are not taken from
// the package but worked out from the lines, so the header is written twice.
int ImportPurchaseOrder(const cInvoice &r)
{
    const DocTable &t = purchaseOrderTable();
    const Header h = findHeader(t, r);
    const QVariant time = QbImportDb::timeOf(r.TimeModified);
    if (unchanged(h, r, time))
        return -1;
    const QString savedNumber = numberFor(t, h, r, false);
    using namespace Module1;
    const int warehouse = warehouseOf(h);
    const double total = number(r.AppliedAmount);
    Values v{{t.numberColumn, savedNumber}};
    setDate(v, QStringLiteral("Date"), r.TxnDate);
    setDate(v, QStringLiteral("DateRequired"), r.DueDate);
    setDate(v, QStringLiteral("DateReceived"), r.ShipDate);
    v.append({QStringLiteral("Vendor"), VendorKeyByListID(r.CustomerRef_ListID, r.CustomerRef_FullName)});
    v.append({QStringLiteral("Total"), total});
    v.append({QStringLiteral("TxnId"), r.TxnID});
    v.append({QStringLiteral("DateEdit"), time});
    v.append({QStringLiteral("Warehouse"), warehouse});
    // The key is kept for the second header write, which also has to reach a row inserted just
    // now.
    const QVariant key = saveHeader(t, h, v);

    // A renumbered order takes its line rows along to the new number.
    LineRows rows = lineRows(t, h, savedNumber);
    double subtotal = 0;
    for (const auto &line : linesFor(colPurchaseOrderLines, &InvoiceItem::InvoiceID, r.TxnID)) {
        int itemType = QbImportDb::whole(line->ItemType);
        if (line->ItemType.isEmpty())
            itemType = ItemTypeByListID(line->ItemID);
        const QVariant stored = rows.used < rows.quantities.size() ? rows.quantities[rows.used] : QVariant();
        const QVariant quantity = lineQuantity(line->Quantity, line->Rate, line->Amount, stored);
        const double extension = number(line->Amount);
        // Summed unrounded; rounding waits until the last line so that small differences do not
        // add up.
        if (countsInSubtotal(itemType))
            subtotal += extension;
        const int productKey = ProductKeyByListID(line->ItemID, line->ItemName);
        writeLine(t, rows,
                  {{t.numberColumn, savedNumber},
                   {QStringLiteral("TxnLineID"), cut(t.lines, QStringLiteral("TxnLineID"), line->TxnLineID)},
                   {QStringLiteral("Description"), line->Desc},
                   {QStringLiteral("UnitPrice"), number(line->Rate)},
                   {QStringLiteral("ItemType"), itemType},
                   {QStringLiteral("Taxable"), line->SalesTaxCodeRef_FullName.contains(u'N') ? QStringLiteral("N") : QStringLiteral("Y")},
                   {QStringLiteral("Quantity"), quantity},
                   {QStringLiteral("Extention"), extension},
                   {QStringLiteral("Warehouse"), warehouse},
                   {QStringLiteral("ProductKey"), productKey},
                   {QStringLiteral("ProductCode"), cut(t.lines, QStringLiteral("ProductCode"), productCode(line->ItemName, productKey))}});
    }
    deleteSurplus(t, rows);
    // Rounded before the tax is derived, so that the stored subtotal and tax add up to the total
    // at AmountDecimals. A total of 108 over lines summing to 100 gives a tax of 8.
    subtotal = Money::roundHalfEven(subtotal, AmountDecimals);
    QbImportDb::updateRow(t.header, t.key, key,
                          {{QStringLiteral("SubTotal"), subtotal},
                           {QStringLiteral("Tax"), Money::roundHalfEven(total - subtotal, AmountDecimals)}});
    return 1;
}

// Imports a bill, or an adjustment stored as TxnType 4, into the receiver tables. Its lines come
// from colBillLines and are matched by BillID. As with purchase orders, the header is updated a
// second time once the lines have given the subtotal.
int ImportReceiverDocument(const cInvoice &r, bool adjustment)
{
    const DocTable &t = receiverTable();
    const Header h = findHeader(t, r);
    const QVariant time = QbImportDb::timeOf(r.TimeModified);
    if (unchanged(h, r, time))
        return -1;
    const QString savedNumber = numberFor(t, h, r, false);
    using namespace Module1;
    const int warehouse = warehouseOf(h);
    double total = number(r.AppliedAmount);
    // TotalAmount takes precedence when it is not zero; otherwise AppliedAmount stands.
    if (number(r.TotalAmount) != 0)
        total = number(r.TotalAmount);
    const double tax = Money::roundHalfEven(number(r.SalesTaxTotal) + number(r.SalesTaxPercentage), AmountDecimals);
    Values v{{QStringLiteral("TxnType"), adjustment ? 4 : 0}, {t.numberColumn, savedNumber}};
    setDate(v, QStringLiteral("Date"), r.TxnDate);
    setDate(v, QStringLiteral("DateRequired"), r.DueDate);
    v.append({QStringLiteral("Vendor"), VendorKeyByListID(r.CustomerRef_ListID, r.CustomerRef_FullName)});
    v.append({QStringLiteral("Total"), total});
    v.append({QStringLiteral("Tax"), tax});
    v.append({QStringLiteral("TxnID"), r.TxnID});
    v.append({QStringLiteral("Statement"), cut(t.header, QStringLiteral("Statement"), r.Invoice_Memo)});
    v.append({QStringLiteral("DateEdit"), time});
    v.append({QStringLiteral("Warehouse"), warehouse});
    const QVariant key = saveHeader(t, h, v);

    LineRows rows = lineRows(t, h, savedNumber);
    double subtotal = 0;
    for (const auto &line : linesFor(colBillLines, &BillItem::BillID, r.TxnID)) {
        int itemType = QbImportDb::whole(line->ItemType);
        if (line->ItemType.isEmpty())
            itemType = ItemTypeByListID(line->ItemID);
        const QVariant stored = rows.used < rows.quantities.size() ? rows.quantities[rows.used] : QVariant();
        const QVariant quantity = lineQuantity(line->Quantity, line->Rate, line->Amount, stored);
        const double extension = number(line->Amount);
        if (countsInSubtotal(itemType))
            subtotal += extension;
        const int productKey = ProductKeyByListID(line->ItemID, line->ItemName);
        QString description = line->Desc;
        // A line without a description takes the product's, provided the lookup gave a product key
        // above 0.
        if (description.trimmed().isEmpty() && productKey > 0)
            description = GetProductDescription(productKey);
        writeLine(t, rows,
                  {{t.numberColumn, savedNumber},
                   {QStringLiteral("TxnLineID"), cut(t.lines, QStringLiteral("TxnLineID"), line->TxnLineID)},
                   {QStringLiteral("Description"), description},
                   {QStringLiteral("ReceivPrice"), number(line->Rate)},
                   {QStringLiteral("ItemType"), itemType},
                   {QStringLiteral("Quantity"), quantity},
                   {QStringLiteral("ToDayReceiv"), quantity},
                   {QStringLiteral("Extention"), extension},
                   {QStringLiteral("Customer"), CustomerKeyByListID(line->CustomerRef_ListID, line->CustomerRef_FullName)},
                   {QStringLiteral("Warehouse"), warehouse},
                   {QStringLiteral("ProductKey"), productKey},
                   {QStringLiteral("ProductCode"), cut(t.lines, QStringLiteral("ProductCode"), productCode(line->ItemName, productKey))}});
    }
    deleteSurplus(t, rows);
    subtotal = Money::roundHalfEven(subtotal, AmountDecimals);
    Values totals{{QStringLiteral("SubTotal"), subtotal}};
    // The first header write stored 0 as the total, so the line sum has to be written again as
    // Total, not just used in the calculation below.
    if (total == 0) {
        total = subtotal;
        totals.append({QStringLiteral("Total"), total});
    }
    // Shipping is what remains of the total: 118 with tax 8 and subtotal 100 gives 10. Without tax
    // the column is left out of the update and keeps its stored value.
    if (tax != 0)
        totals.append({QStringLiteral("Shipping"), Money::roundHalfEven(total - tax - subtotal, AmountDecimals)});
    QbImportDb::updateRow(t.header, t.key, key, totals);
    return 1;
}

}
