/*
 * Carries out the line commands of an open sales document: adding and picking items, checking
 * stock, applying pick list choices and digit pad entries, and adding, deleting and finding rows.
 * Products and stock are read from the database, while results go into the lines through doc. The
 * commands that add, insert or delete rows share currentRow and leave it on the line they ended
 * at. Code that writes a quantity or price also writes Extention, so that the amount keeps step
 * with them. Deletions switch doc.reacting off first and must switch it on again on each way out.
 */
#include "sales/SalesLineCommands.h"

#include "core/DocumentKind.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "items/LineStockCut.h"
#include "items/SerialStock.h"
#include "items/StockQuantities.h"
#include "platform/Dialogs.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "sales/SalesValues.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace Sales {

namespace {

// Reads the record the recordset stands on and does not move it. It relies on the column names in
// itemColumns, so a price added to one belongs in the other too.
ItemPrices pricesFrom(ado::Recordset &r)
{
    ItemPrices p;
    p.row.productKey = int(number(r.value(u"ProductKey")));
    p.row.fullName = text(r.value(u"FullName"));
    p.row.invDescription = text(r.value(u"InvDescription"));
    p.row.prodType = int(number(r.value(u"ProdType")));
    p.row.taxInv = Module1::NzBool(r.value(u"TaxInv"));
    p.row.salesPrice = number(r.value(u"SalesPrice"));
    p.row.printItemsGroup = Module1::NzBool(r.value(u"PrintItemsGroup"));
    p.salesPrice2 = number(r.value(u"SalesPrice2"));
    p.salesPrice3 = number(r.value(u"SalesPrice3"));
    p.salesPrice4 = number(r.value(u"SalesPrice4"));
    p.holdSales = Module1::NzBool(r.value(u"HoldSales"));
    return p;
}

// Shared by readItem and readComponents so that pricesFrom can read either result. The table
// prefix is needed because the second query joins ProductSet.
const QString itemColumns = QStringLiteral(
    "Product.ProductKey, Product.FullName, Product.InvDescription, Product.ProdType, Product.TaxInv, Product.SalesPrice, "
    "Product.SalesPrice2, Product.SalesPrice3, Product.SalesPrice4, Product.HoldSales, Product.PrintItemsGroup");

// The classic Str() of a number: a leading blank unless negative.
QString strNumber(double v)
{
    const QString plain = plainNumber(v);
    return v < 0 ? plain : QStringLiteral(" ") + plain;
}

}

// The price comes from one of two selectors. With priceInd below 1 the name in price decides, and
// from 1 up only the index does. So index 0 with "Sales Price 3" gives salesPrice3, and index 5
// gives it whatever the name says. A name or index without a case of its own falls back to the
// base sales price.
double priceByIndex(const ItemPrices &item, const QString &price, int priceInd, double selPrice)
{
    if (priceInd < 1) {
        if (price == QLatin1String("Sales Price 2"))
            return item.salesPrice2;
        if (price == QLatin1String("Sales Price 3"))
            return item.salesPrice3;
        if (price == QLatin1String("Sales Price 4"))
            return item.salesPrice4;
        return item.row.salesPrice;
    }
    switch (priceInd) {
    case 4: return item.salesPrice2;
    case 5: return item.salesPrice3;
    case 6: return item.salesPrice4;
    // These two indexes ignore the item's stored prices and take the price the caller passed in.
    case 7:
    case 8: return selPrice;
    default: return item.row.salesPrice;
    }
}

// Each of the three alternative prices answers to two column numbers that lie 20 apart, such as 9
// and 29. Column 12 takes lastPrice, and a column not listed gives the base sales price.
double priceByPickerColumn(const ItemPrices &item, int column, double lastPrice)
{
    switch (column) {
    case 9:
    case 29: return item.salesPrice2;
    case 10:
    case 30: return item.salesPrice3;
    case 11:
    case 31: return item.salesPrice4;
    case 12: return lastPrice;
    default: return item.row.salesPrice;
    }
}

QVariant warrantyFromEntry(const QString &entry)
{
    // A variant made with a type but no value is null yet valid, so it passes the isValid test in
    // chooseWarranty and clears the date.
    if (entry.startsWith(QLatin1String("<none>")))
        return QVariant(QMetaType(QMetaType::QDateTime));
    if (entry.isEmpty() || !entry.at(0).isDigit())
        return {};
    // The pattern is 16 characters long, so whatever follows the date and time in the entry is cut
    // off. An entry with a date but no time does not parse.
    const QDateTime d = QDateTime::fromString(entry.left(16), QStringLiteral("MM/dd/yyyy HH:mm"));
    return d.isValid() ? QVariant(d) : QVariant();
}

QString absentMessage(double available)
{
    return QStringLiteral("We have only  ") + strNumber(available) + QStringLiteral(" units of this product");
}

// Keeps the typed text beside the value, because "1." must survive until the next digit. Keys 0 to
// 9 are digits, 10 is the point and 11 flips the sign. Pressing 1, 2, 10, 5, 11 builds "-12.5".
// Other keys leave the text alone.
double DigitPad::press(int key)
{
    if (key >= 0 && key <= 9) {
        typed += QString::number(key);
    } else if (key == 10) {
        typed += QLatin1Char('.');
    } else if (key == 11) {
        if (typed.startsWith(QLatin1Char('-')))
            typed.remove(0, 1);
        else
            typed.prepend(QLatin1Char('-'));
    }
    bool ok = false;
    const double v = typed.toDouble(&ok);
    // Text that is not a number yet, such as a lone minus sign, counts as 0 while the typed text
    // stays.
    value = ok ? v : 0;
    return value;
}

// ---- items ------------------------------------------------------------------

bool LineCommands::readItem(int productKey, ItemPrices &item)
{
    ado::Recordset r;
    r.Open(QStringLiteral("select ") + itemColumns + QStringLiteral(" from Product where ProductKey = ?"), Module1::mConn,
           ado::adOpenForwardOnly, ado::adLockReadOnly, {productKey});
    // On an unknown key item is left as it was, so callers must test the result before using it.
    if (r.EOF_())
        return false;
    item = pricesFrom(r);
    return true;
}

QList<ItemPrices> LineCommands::readComponents(int groupKey)
{
    ado::Recordset r;
    // The LEFT JOIN keeps a set row even when its Component matches no product. SetQuantity is an
    // alias read below, apart from the columns pricesFrom knows.
    r.Open(QStringLiteral("SELECT ProductSet.Quantity AS SetQuantity, ") + itemColumns
               + QStringLiteral(" FROM ProductSet LEFT JOIN Product ON ProductSet.Component = Product.ProductKey "
                                "where ProductGroup = ? ORDER BY ProductSet.PKey"),
           Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, {groupKey});
    QList<ItemPrices> rows;
    for (; !r.EOF_(); r.MoveNext()) {
        ItemPrices p = pricesFrom(r);
        p.row.componentQuantity = number(r.value(u"SetQuantity"));
        rows << p;
    }
    return rows;
}

// A line counts as empty when it has no product key, even if it holds text. AddItem fills such a
// line instead of appending another.
bool LineCommands::lineEmpty(int row) const
{
    return number(doc.lineValue(row, QStringLiteral("ProductKey"))) <= 0;
}

void LineCommands::fillWithPrice(int row, const ItemPrices &item, double quantity, double price)
{
    ItemRow r = item.row;
    // A group filled as one line here (its members are not expanded).
    const bool group = r.prodType == LineKind::GroupLine;
    // fillLine is given type 0 and so sees a plain item. The real type is written back once the
    // line is filled.
    if (group)
        r.prodType = 0;
    doc.fillLine(row, r, quantity, price);
    if (group)
        doc.setLineValue(row, QStringLiteral("ItemType"), LineKind::GroupLine);
    // Uses the UnitPrice read back from the line rather than the price argument, so the amount
    // agrees with what fillLine stored.
    doc.setLineValue(row, QStringLiteral("Extention"),
                     quantity * number(doc.lineValue(row, QStringLiteral("UnitPrice"))));
}

// Prefers the recalculation hook when one is set, and otherwise has the document recalculate its
// lines.
void LineCommands::recalculate()
{
    if (doc.recalculate)
        doc.recalculate();
    else
        doc.recalculateLines();
}

// Adds a product at currentRow: an empty line is filled, a line with the same product may grow,
// and otherwise a line is appended. It returns false for a key that is not positive, an unknown
// product or an exception, which is shown in a message box and goes no further.
bool LineCommands::AddItem(int prodKey, bool withoutFind, double qty, const QString &price, int priceInd,
                           double selPrice)
{
    if (prodKey <= 0)
        return false;
    try {
        ItemPrices item;
        if (!readItem(prodKey, item))
            return false;
        // currentRow may stand past the last line, where there is nothing to read or fill. A real
        // line must be appended before lineEmpty looks at it.
        const bool placeholder = currentRow >= doc.lineCount();
        if (item.row.prodType == LineKind::GroupLine) {
            // The components only, each with the quantity asked for.
            if (doc.lineCount() == 0 || placeholder)
                currentRow = doc.addLine();
            for (const ItemPrices &c : readComponents(prodKey)) {
                // The first component takes the current line if that is empty. Each later one
                // finds the line just filled and appends, so the components follow one another.
                if (!lineEmpty(currentRow))
                    currentRow = doc.addLine();
                fillWithPrice(currentRow, c, qty, priceByIndex(c, price, priceInd, selPrice));
            }
        } else {
            if (doc.lineCount() == 0 || placeholder)
                currentRow = doc.addLine();
            const double p = priceByIndex(item, price, priceInd, selPrice);
            if (lineEmpty(currentRow)) {
                fillWithPrice(currentRow, item, qty, p);
            } else {
                // The search starts at currentRow and runs down, so the same product higher up is
                // not merged. With the item on rows 1 and 4 and currentRow 2, row 4 grows.
                // withoutFind skips the search and forces a new line.
                int found = -1;
                if (!withoutFind) {
                    for (int r = currentRow; r < doc.lineCount() && found < 0; ++r)
                        if (int(number(doc.lineValue(r, QStringLiteral("ProductKey")))) == prodKey)
                            found = r;
                }
                if (found >= 0) {
                    currentRow = found;
                    // The merged line keeps its own UnitPrice and the price worked out above goes
                    // unused. A line of 3 at 10 that gets 2 more becomes 5, with an amount of 50.
                    const double q = number(doc.lineValue(found, QStringLiteral("Quantity"))) + qty;
                    doc.setLineValue(found, QStringLiteral("Quantity"), q);
                    doc.setLineValue(found, QStringLiteral("Extention"),
                                     q * number(doc.lineValue(found, QStringLiteral("UnitPrice"))));
                } else {
                    currentRow = doc.addLine();
                    fillWithPrice(currentRow, item, qty, p);
                }
            }
        }
        doc.setLineValue(currentRow, QStringLiteral("InvNomer"), doc.header(QStringLiteral("InvNomer")));
        recalculate();
        doc.SetChanged(true);
        return true;
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice AddItem"));
        return false;
    }
}

// Replaces the item on the current line with the product chosen in the picker, then sets location,
// expiration date and document number. False means that no product was filled in.
bool LineCommands::fillFromPicker(int prodKey, int pickerColumn, double lastPrice)
{
    if (currentRow >= doc.lineCount() || doc.lineCount() == 0)
        currentRow = doc.addLine();
    const int row = currentRow;
    if (prodKey <= 0)
        return false;
    // The row heads a group, so its member lines must go before another item takes its place. No
    // is the default button, and any answer but Yes leaves the group alone.
    if (doc.isGroupLine(row)) {
        const int answer = Dialogs::MsgBox(QStringLiteral("Delete this group and all of its member items from the transaction?"),
                                           Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2,
                                           QStringLiteral("Delete"));
        if (answer != Dialogs::Yes)
            return false;
        doc.reacting = false;
        const int close = doc.groupCloseBelow(row);
        // A group without a closing line is taken to run to the end of the document.
        const int last = close < 0 ? doc.lineCount() - 1 : close;
        // Runs from the bottom up so that the remaining row numbers stay right. The head stays to
        // be refilled: with head 2 and close 5, rows 5, 4 and 3 go.
        for (int r = last; r > row; --r)
            doc.deleteLine(r);
        doc.reacting = true;
    }
    ItemPrices item;
    if (!readItem(prodKey, item))
        return false;
    // This is only a notice; the product is filled in all the same.
    if (item.holdSales)
        Dialogs::MsgBox(QStringLiteral("This Product is placed on inactivite status!"));
    // With pbRMAInv set the line starts at -1 instead of 1. A group line is put back to 1 below in
    // either case.
    const double quantity = doc.pbRMAInv ? -1 : 1;
    doc.fillLine(row, item.row, quantity, priceByPickerColumn(item, pickerColumn, lastPrice));
    if (item.row.prodType == LineKind::GroupLine)
        doc.setLineValue(row, QStringLiteral("Quantity"), 1);
    // Only documents with ItemLocation on pick a location here. If no location is found, the line
    // keeps the one it has.
    if (Module1::NzBool(doc.header(QStringLiteral("ItemLocation")))) {
        QString name;
        const int w = Module1::FirstLocationWithStock(prodKey, name);
        if (w > 0) {
            doc.setLineValue(row, QStringLiteral("Warehouse"), w);
            doc.setLineValue(row, QStringLiteral("Location"), name);
        }
    }
    // The earliest expiration date still in stock at the line's location.
    const int warehouse = int(number(doc.lineValue(row, QStringLiteral("Warehouse"))));
    // A line without a warehouse is looked up at location 1. If the lot has no quantity, the
    // line's Warranty is left unchanged.
    const Module1::WarrantyBatch lot = Module1::EarliestWarrantyLot(prodKey, warehouse == 0 ? 1 : warehouse, doc.rsD, doc.pbInvKey);
    if (lot.Quantity > 0)
        doc.setLineValue(row, QStringLiteral("Warranty"), lot.Warranty);
    doc.setLineValue(row, QStringLiteral("InvNomer"), doc.header(QStringLiteral("InvNomer")));
    return true;
}

// ---- stock check --------------------------------------------------------------

bool LineCommands::ProductAbsent(int row, int column, int location)
{
    // Compares the quantity asked for on a line with what is left for it, and returns true when it
    // asks for too much. False covers enough stock, a line that needs no check and a check that
    // failed with an exception. A location of 0 or less means stock as a whole.
    const std::optional<DocumentKind> documentKind = documentKindFromName(doc.pbRegim);
    // A check of the line whose check waits is that check.
    if (row == doc.stockCheckWaiting)
        doc.stockCheckWaiting = -1;
    // The line wants no more than there is (or moves no stock): what the
    // check told of it before is withdrawn.
    const auto enough = [&] {
        if (doc.lineNotices)
            doc.lineNotices->withdraw(row, LineNotices::Check::Stock);
        return false;
    };
    try {
        // The product is looked up by the code shown on the line, not by its ProductKey. The
        // single blank that addRow writes is trimmed away and ends the check here.
        const QString code = text(doc.lineValue(row, QStringLiteral("ProductCode"))).trimmed();
        if (code.isEmpty())
            return enough();
        ado::Recordset item;
        item.Open(QStringLiteral("select ProductKey, NonStock, NonDepleting, ProdType from Product WHERE FullName = ?"),
                  Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, {code});
        if (item.EOF_())
            return enough();
        const int type = int(number(item.value(u"ProdType")));
        // Only product types 0, 2, 4 and 12 are checked against stock, and of these not the ones
        // marked NonStock or NonDepleting.
        if (Module1::NzBool(item.value(u"NonStock")) || Module1::NzBool(item.value(u"NonDepleting"))
            || (type != 0 && type != 2 && type != 4 && type != 12))
            return enough();
        const int key = int(number(item.value(u"ProductKey")));

        double onHand = 0;
        if (location <= 0) {
            onHand = Module1::StockOnHand(key);
        } else {
            // Receipt and sale lines at the location whose status is below 2 or none.
            onHand = number(Module1::mConn->scalar(
                         QStringLiteral("select Sum(ToDayReceiv) from ReceiverDetail where ProductKey = ? "
                                        "and Warehouse = ? and (Status < 2 or Status is null)"),
                         {key, location}))
                - number(Module1::mConn->scalar(
                    QStringLiteral("select Sum(Quantity) from InvoiceDetail where ProductKey = ? "
                                   "and Warehouse = ? and (Status < 2 or Status is null)"),
                    {key, location}));
        }

        // The quantity comes from the column the caller names, which lets the check run on that
        // cell. A cell that is not numeric counts as 1.
        const QVariant shown = doc.lineValue(row, column);
        const double asked = modFunctions::IsNumeric(shown) ? modFunctions::NumericValue(shown) : 1;

        // Every other line of the item in the open document, saved or not.
        double others = 0;
        for (int r = 0; r < doc.lineCount(); ++r)
            if (r != row && int(number(doc.lineValue(r, QStringLiteral("ProductKey")))) == key)
                others += number(doc.lineValue(r, QStringLiteral("Quantity")));

        // With 10 on hand and 4 on another line, 6 are left, so asking for 7 is too many.
        double available = onHand - others;
        // A stored invoice or sales receipt already took its own quantity out of stock.
        const bool issuing = documentKind == DocumentKind::Invoice || documentKind == DocumentKind::SaleReceipt;
        // Without this a saved document would compete with itself. If the 7 asked for follow a
        // stored 5 in the example above, 6 + 5 = 11 are available and the check passes. Orders and
        // estimates keep their lines outside InvoiceDetail, so nothing is added back for them.
        if (doc.pbInvKey > 0 && issuing)
            available += Module1::InvoiceProductQuantity(doc.pbInvKey, key);

        // Asking for exactly what is left is allowed.
        if (asked <= available)
            return enough();
        if (doc.lineNotices)
            doc.lineNotices->tell(row, LineNotices::Check::Stock, code, absentMessage(available), Dialogs::Information,
                                  QStringLiteral("Product is absent!"));
        else
            Dialogs::MsgBox(absentMessage(available), Dialogs::Information, QStringLiteral("Product is absent!"));
        // "Don't allow negative stocks": the line keeps what it may take, never below 0.
        if (LineStockCut::active()) {
            // The message above still tells the uncut figure. The result stays true after the cut,
            // so the caller learns that the line fell short.
            const double kept = LineStockCut::kept(asked, available, true);
            doc.setLineValue(row, QStringLiteral("Quantity"), kept);
            doc.setLineValue(row, QStringLiteral("Extention"),
                             kept * number(doc.lineValue(row, QStringLiteral("UnitPrice"))));
        }
        return true;
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice ProductAbsent"));
        return false;
    }
}

// ---- pick lists -------------------------------------------------------------------

int LineCommands::serialLocation(int row) const
{
    // Finds the location whose serials apply to a line. With ItemLocation on, the line's own
    // warehouse wins, then the header's, then 1: a line at 0 under header 3 gives 3. With it off,
    // only types 2, 4 and 12 get the header's location or 1, and 0 means no particular location.
    const int header = int(doc.headerNumber(QStringLiteral("Warehouse")));
    if (Module1::NzBool(doc.header(QStringLiteral("ItemLocation")))) {
        const int line = int(number(doc.lineValue(row, QStringLiteral("Warehouse"))));
        if (line != 0)
            return line;
        return header != 0 ? header : 1;
    }
    const int type = int(number(doc.lineValue(row, QStringLiteral("ItemType"))));
    if (type == 2 || type == 4 || type == 12)
        return header != 0 ? header : 1;
    return 0;
}

// Entry 1 means not taxable and every other entry means taxable. The choice affects the tax, so
// the document is recalculated at once.
void LineCommands::chooseTaxable(int row, int entry)
{
    doc.setLineValue(row, QStringLiteral("Taxable"), entry == 1 ? QStringLiteral("N") : QStringLiteral("Y"));
    doc.SetChanged(true);
    recalculate();
}

void LineCommands::chooseSerial(int row, const QString &serial)
{
    doc.setLineValue(row, QStringLiteral("Serial"), serial);
}

void LineCommands::chooseWarranty(int row, const QString &entry)
{
    const QVariant v = warrantyFromEntry(entry);
    if (v.isValid())
        doc.setLineValue(row, QStringLiteral("Warranty"), v);
}

// Key and name are stored side by side on the line, so both must change together.
void LineCommands::chooseWarehouse(int row, int warehouseKey)
{
    doc.setLineValue(row, QStringLiteral("Warehouse"), warehouseKey);
    doc.setLineValue(row, QStringLiteral("Location"), Module1::GetWarehouseName(warehouseKey));
    doc.SetChanged(true);
}

void LineCommands::chooseVendor(int row, int entry, int vendorKey)
{
    // The first entry of the list stands for no vendor. Key and name are cleared together so that
    // no old name stays beside key 0.
    if (entry == 0 || vendorKey <= 0) {
        doc.setLineValue(row, QStringLiteral("VendorK"), 0);
        doc.setLineValue(row, QStringLiteral("Vendor"), QString());
    } else {
        doc.setLineValue(row, QStringLiteral("VendorK"), vendorKey);
        doc.setLineValue(row, QStringLiteral("Vendor"), Module1::GetVendorName(vendorKey));
    }
    doc.SetChanged(true);
}

// Sets the allocation status of an order line and, for the two shipped statuses, links the line to
// an invoice line of the same product. The link only waits in doc.allocationLinks; nothing is
// written to the database here. The status stays set even if no link comes about.
void LineCommands::chooseAllocated(int row, const QString &entry, const std::function<QString()> &askNumber)
{
    doc.setLineValue(row, QStringLiteral("AllocStatus"), entry);
    doc.SetChanged(true);
    const int key = int(number(doc.lineValue(row, QStringLiteral("ProductKey"))));
    // Bookmark belongs to the record the recordset stands on, so the move must come first. Links
    // hold the bookmark rather than a row number, which would shift when lines are inserted or
    // deleted.
    doc.moveTo(row);
    const QVariant bookmark = doc.rsD->Bookmark();
    if (entry != QLatin1String("Shipped") && entry != QLatin1String("Part.Shipped")) {
        // A line no longer shipped keeps no link waiting for the save.
        doc.allocationLinks.removeIf([&](const SalesDocument::AllocationLink &l) { return l.orderLine == bookmark; });
        return;
    }
    // Without a product or a way to ask for the invoice number there is nothing to link.
    if (key <= 0 || !askNumber)
        return;
    const QString answer = askNumber();
    if (answer.isEmpty())
        return;
    // An invoice line of this item that fills no order line yet, and that
    // is not already promised to another line of this order.
    ado::Recordset r;
    r.Open(QStringLiteral("Select InvDetKey from InvoiceDetail where (OrdDetKey=0 or OrdDetKey is Null) "
                          "AND ProductKey = ? AND InvNomer = ? ORDER BY InvDetKey"),
           Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, {key, answer});
    for (; !r.EOF_(); r.MoveNext()) {
        const int invoiceLine = int(number(r.value(0)));
        bool taken = false;
        for (const SalesDocument::AllocationLink &l : std::as_const(doc.allocationLinks))
            taken = taken || (l.invoiceLineKey == invoiceLine && l.orderLine != bookmark);
        if (taken)
            continue;
        // One link per order line: a new choice replaces the former one.
        doc.allocationLinks.removeIf([&](const SalesDocument::AllocationLink &l) { return l.orderLine == bookmark; });
        doc.allocationLinks.append({bookmark, invoiceLine});
        return;
    }
    // Reached when the invoice has no matching line or when all of them are filled or promised. An
    // earlier link of this order line stays as it was.
    Dialogs::MsgBox(QStringLiteral("The invoice #") + answer + QStringLiteral(" doesn't have the product ")
                    + text(doc.lineValue(row, QStringLiteral("ProductCode"))));
}

// ---- digit pad ------------------------------------------------------------------------

void LineCommands::padWrite(int row, int column, double value, int location)
{
    // Writes a digit pad value into the quantity or price of a line and brings the amount up to
    // date. Rows outside the document and other columns are ignored.
    if (row < 0 || row >= doc.lineCount())
        return;
    if (column == LineCol::Quantity) {
        doc.setLineValue(row, QStringLiteral("Quantity"), value);
        doc.setLineValue(row, QStringLiteral("Extention"), number(doc.lineValue(row, QStringLiteral("UnitPrice"))) * value);
        doc.SetChanged(true);
        // The check must follow the write, because it reads the quantity from the line. It may
        // lower both quantity and amount again.
        ProductAbsent(row, LineCol::Quantity, location);
        return;
    }
    if (column != LineCol::Price)
        return;
    const double q = number(doc.lineValue(row, QStringLiteral("Quantity")));
    // When prices include tax, the typed value is the gross price and the net price is derived
    // from it. Otherwise it is the unit price itself.
    if (!doc.pricesIncTax()) {
        doc.setLineValue(row, QStringLiteral("UnitPrice"), value);
        doc.setLineValue(row, QStringLiteral("Extention"), value * q);
    } else {
        doc.setLineValue(row, QStringLiteral("PriceWithTax"), value);
        doc.setLineValue(row, QStringLiteral("AmountWithTax"), value * q);
        // Both rates count here, whether or not they are calculated.
        const double rates = doc.headerNumber(QStringLiteral("TaxRate")) + doc.headerNumber(QStringLiteral("TaxRate2"));
        const bool taxable =
            text(doc.lineValue(row, QStringLiteral("Taxable"))).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
        // The two rates are added, not compounded. With rates of 6 and 4, a typed 110 gives 110 *
        // 100 / 110 = 100 net; for quantity 2 the amounts are 220 with tax and 200 without.
        const double net = rates != 0 && taxable ? value * 100 / (100 + rates) : value;
        doc.setLineValue(row, QStringLiteral("UnitPrice"), net);
        doc.setLineValue(row, QStringLiteral("Extention"), net * q);
    }
    doc.SetChanged(true);
}

// ---- add, insert, delete, find ------------------------------------------------------------

int LineCommands::addRow()
{
    const int row = doc.addLine();
    // Code and description start as one blank, so code that tests them for text has to trim first,
    // as ProductAbsent does.
    doc.setLineValue(row, QStringLiteral("ProductCode"), QStringLiteral(" "));
    doc.setLineValue(row, QStringLiteral("Description"), QStringLiteral(" "));
    doc.setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("Y"));
    doc.setLineValue(row, QStringLiteral("InvNomer"), doc.header(QStringLiteral("InvNomer")));
    doc.SetChanged(true);
    currentRow = row;
    return row;
}

// Puts a new line at row and pushes the old one down. A row outside the document appends instead,
// which also covers an empty document.
int LineCommands::insertRow(int row)
{
    if (row < 0 || row >= doc.lineCount()) {
        currentRow = doc.addLine();
    } else {
        // The record goes in through the recordset rather than doc.addLine. So the position is set
        // first, and linesInserted then tells the document that its rows have shifted.
        doc.moveTo(row);
        Module1::InsertRecord(*doc.rsD, 1, false, LineCol::ProductCode);
        doc.linesInserted(row, 1);
        currentRow = row;
    }
    doc.setLineValue(currentRow, QStringLiteral("InvNomer"), doc.header(QStringLiteral("InvNomer")));
    doc.SetChanged(true);
    return currentRow;
}

// Deletes a line, or a whole group when the row is its head or its close, after asking. Returns
// the row to stand on next, or -1 when row is not a line of the document.
int LineCommands::deleteRow(int row)
{
    if (doc.lineCount() == 0 || row < 0 || row >= doc.lineCount())
        return -1;
    doc.reacting = false;
    int target = 0; // the first line unless a position is noted
    try {
        if (doc.isGroupLine(row) || doc.isGroupClose(row)) {
            const int answer = Dialogs::MsgBox(
                QStringLiteral("Delete this group and all of its member items from the transaction?"),
                Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Delete"));
            if (answer != Dialogs::Yes) {
                // This early return skips the common ending, so it has to restore reacting and the
                // current row itself.
                doc.reacting = true;
                currentRow = row;
                return row;
            }
            int head = row;
            // From a closing line, walk up to the head, so that either end of a group deletes the
            // same range.
            if (doc.isGroupClose(row)) {
                while (head > 0 && !doc.isGroupLine(head))
                    --head;
            }
            const int close = doc.groupCloseBelow(head);
            // If no close is found below the head, the range ends at the clicked closing line, or
            // at the last line when the head was clicked. With head 2 and close 5, rows 5 down to
            // 2 go, this time including the head.
            const int last = doc.isGroupClose(row) && close < 0 ? row : (close < 0 ? doc.lineCount() - 1 : close);
            for (int r = last; r >= head; --r)
                doc.deleteLine(r);
        } else if (Module1::AskYesNo(QStringLiteral("Are you sure you want to delete this row?"), QStringLiteral("Delete row"))) {
            doc.deleteLine(row);
            // Stays at the same position, or moves up when the last line went: deleting row 3 of
            // four lines leaves three and gives row 2.
            target = std::min(row, doc.lineCount() - 1);
        }
        recalculate();
    } catch (...) {
        // An exception must not leave the document with its reactions switched off; the error
        // itself is passed on to the caller.
        doc.reacting = true;
        throw;
    }
    doc.reacting = true;
    // Once the last remaining line is gone, target is -1 and the result becomes 0, a row that does
    // not exist yet. AddItem and fillFromPicker handle that by appending.
    currentRow = std::clamp(target, 0, std::max(0, doc.lineCount() - 1));
    return currentRow;
}

// Returns the first later row with a field that matches, ignoring case, or -1. The current row is
// skipped, so repeating the search from each hit steps through the matches.
int LineCommands::findRow(const QString &search, bool exact, int row) const
{
    const QString wanted = search.trimmed();
    const int n = doc.lineCount();
    if (wanted.isEmpty() || n == 0)
        return -1;
    // From the line after the current one (the first after the last line) to the end.
    const int start = row < 0 || row + 1 >= n ? 0 : row + 1;
    const QLocale c = QLocale::c();
    for (int r = start; r < n; ++r) {
        // Field 0 is left out of the search.
        for (int f = 1; f < doc.rsD->fieldCount(); ++f) {
            const int type = doc.rsD->fieldType(f);
            const QVariant v = doc.lineValue(r, f);
            QString shown;
            if (type == ado::adSmallInt || type == ado::adInteger || type == ado::adSingle || type == ado::adDouble) {
                if (v.isNull() || !v.isValid())
                    continue;
                // Numbers are compared as text with two decimals and a point, whatever the user's
                // locale. So "5" matches 5 or 15 as a part, but an exact search needs "5.00". Null
                // numbers were skipped above and cannot match "0.00".
                shown = c.toString(v.toDouble(), 'f', 2);
            } else {
                shown = text(v);
            }
            const bool hit = exact ? shown.compare(wanted, Qt::CaseInsensitive) == 0
                                   : shown.contains(wanted, Qt::CaseInsensitive);
            if (hit)
                return r;
        }
    }
    return -1;
}

}
