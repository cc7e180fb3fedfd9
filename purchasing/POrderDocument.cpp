/*
 * Holds one purchase order as two recordsets, rs for the header row and rsD for the lines, and
 * applies to them what the user does to the order. Form_Load opens both, so it has to succeed
 * before the methods that read or write the header. Line edits go through moveTo, which shifts the
 * shared cursor of rsD, and lineOrigin is kept in step with the rows. CalculateTotals copies lines
 * and header into plain structures, has them calculated, and writes the differences back. It does
 * nothing while GridReady is false, which is how loading keeps it quiet.
 */
#include "purchasing/POrderDocument.h"

#include "core/DocumentRevision.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/PaidStatus.h"
#include "core/Session.h"
#include "items/PriceMethods.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"
#include "purchasing/PurchaseShared.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace Purchasing {

namespace porder_doc {

// Stands in where an order has no number: Form_Load puts it in pbPOrdNomer for a new order opened
// without one and for a stored order whose POrdNomer is null. The lines of a new order are also
// queried under it.
const QString poKPlaceholder = QStringLiteral("novayanakladnaya");
// ItemType of the line that opens a group; the same value in an item's ProdType marks the item as
// a group. In the list a group is a run of lines: the opening line, its components, then a closing
// line with type 77. isGroupLine and isGroupEnd recognise the two ends by these values alone.
constexpr int poKGroupLine = 7;
constexpr int poKGroupEndLine = 77;
const QString poKGroupLineDescription = QStringLiteral("  *****");
const QString poKGroupEndCode = QStringLiteral("* Subtotal *");

QString poYesNo(bool flag)
{
    return flag ? QStringLiteral("Y") : QStringLiteral("N");
}

int poWholeSetting(const QString &t)
{
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? int(v) : 0;
}

double poRealSetting(const QString &t)
{
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Fifteen significant digits without trailing zeros: 7.25 becomes "7.25", a key of 12 becomes
// "12", and the binary noise of 0.1 + 0.2 is rounded away to "0.3". SaveTaxDefaults writes its
// numbers this way and poRealSetting reads them back.
QString poPlain(double v)
{
    return QString::number(v, 'g', 15);
}

// Reads the row the recordset stands on, so the caller checks EOF_ first. componentQuantity is not
// filled here; groupComponents sets it afterwards from its own column.
POItem poItemFrom(ado::Recordset &r)
{
    POItem i;
    i.productKey = int(poNumber(r.value(u"ProductKey")));
    i.fullName = poText(r.value(u"FullName"));
    i.productName = poText(r.value(u"ProductName"));
    i.poDescription = poText(r.value(u"PODescription"));
    i.invDescription = poText(r.value(u"InvDescription"));
    i.prodType = int(poNumber(r.value(u"ProdType")));
    i.taxPo = Module1::NzBool(r.value(u"TaxPo"));
    i.listPrice = poNumber(r.value(u"ListPrice"));
    i.yourCost = poNumber(r.value(u"YourCost"));
    i.holdSales = Module1::NzBool(r.value(u"HoldSales"));
    i.printItemsGroup = Module1::NzBool(r.value(u"PrintItemsGroup"));
    return i;
}

QString poSettingsFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

}

using namespace porder_doc;

// The code reads and writes these columns by their POLineCol positions, so the order of the select
// list and that enumeration must change together. The left joins keep lines that name no warehouse
// or customer. ToDayReceiv is not a stored column of the line but the expression from
// receivedSumSql put in for %1. The single parameter is the order number.
QString porderLineQuery()
{
    return QStringLiteral(
               "SELECT POrderDetail.POrdDetKey,POrderDetail.POrdKey,  POrderDetail.ProductCode, "
               " POrderDetail.Description, POrderDetail.Taxable,POrderDetail.Quantity, POrderDetail.UnitPrice, "
               "POrderDetail.Extention,POrderDetail.Serial, POrderDetail.ProductKey,POrderDetail.POrdNomer, "
               "Warehouse.FullName AS WarehouseName, Customer.FullName,POrderDetail.ItemType,POrderDetail.PrintItemsGroup,"
               "POrderDetail.Warehouse,POrderDetail.Customer,POrderDetail.TxnLineID,%1 AS ToDayReceiv"
               " FROM (POrderDetail LEFT JOIN Warehouse ON POrderDetail.Warehouse = Warehouse.PKey) LEFT JOIN Customer "
               "ON POrderDetail.Customer = Customer.CustomerKey where POrderDetail.POrdNomer = ? Order by POrderDetail.POrdDetKey")
        .arg(receivedSumSql());
}

// ---- loading ------------------------------------------------------------------

// What live payments applied to the stored order, in the order's currency.
void POrderDocument::refreshPaid()
{
    // A new order has no stored key that a payment could refer to, so paidAmount stays as it is.
    if (pbNew || pbPOrdKey <= 0)
        return;
    // Each payment line is multiplied by its payment's exchange rate and the sum is divided by the
    // order's rate. For example 100 paid at rate 1.2 is 120, and for an order at rate 1.5 that is
    // 80. A rate of 0 counts as 1, so the division is always defined.
    const double rate = headerNumber(QStringLiteral("ExchangeRate"));
    const double divisor = rate == 0 ? 1 : rate;
    paidAmount = poNumber(Module1::RequireConnection()->scalar(
                     QStringLiteral("SELECT Sum(PaymentDetailVen.PaidAmount*PaymentVen.ExchangeRate) FROM PaymentDetailVen "
                                    "LEFT JOIN PaymentVen ON PaymentDetailVen.PaymentNomer=PaymentVen.PaymentNomer "
                                    "WHERE PaymentDetailVen.Payment='POrder' AND PaymentDetailVen.InvKey = ? "
                                    "AND (PaymentDetailVen.Status=0 OR PaymentDetailVen.Status IS NULL) "
                                    "AND (PaymentVen.Status=0 OR PaymentVen.Status IS NULL)"),
                     {pbPOrdKey}))
        / divisor;
    // The payments now shown are the stored ones: a save no longer counts
    // them as another workstation's.
    if (rs)
        DocumentRevision::takeStoredPaid(*Module1::RequireConnection(), DocumentKind::POrder, pbPOrdKey, *rs);
    // This only raises the lock. When nothing is paid, a lock set because of receipts stays in
    // place; Form_Load is where the flag is cleared.
    if (paidAmount != 0)
        vendorLocked = true;
}

// With nothing paid the status line is left alone, so the text Form_Load sets about receipts
// remains. Otherwise the paid status takes its place. BalanceDue has to be up to date in the
// header before this runs.
void POrderDocument::updatePaidStatus()
{
    if (paidAmount != 0)
        statusLine = PaidStatus::statusLine(QStringLiteral("POrder"), headerNumber(QStringLiteral("Total")),
                                            headerNumber(QStringLiteral("BalanceDue")));
}

// Loads in a fixed order: flags down, header row, vendor and addresses, number, lines, receipts
// and payments, flags up, and last the lines handed over by another window. A lost connection
// gives false, while a stored order that can't be found raises ado::Error. On success the changed
// state is settled by the last call, since several steps before it raise that state.
bool POrderDocument::Form_Load()
{
    // The caller's pbRegim is kept here before it is reset to "POrder" below. LoadTaxDefaults and
    // SaveTaxDefaults use CurrentForm as their settings section, so swapping the two assignments
    // would make them read and write another section.
    CurrentForm = pbRegim;
    FormReady = false;
    if (!Module1::CheckmConn()) {
        if (message)
            message(QStringLiteral("Database connection is lost"), QStringLiteral("POrder Load"));
        return false;
    }
    pbRegim = QStringLiteral("POrder");
    const ado::ConnectionPtr conn = Module1::mConn;
    // While this is false CalculateTotals returns at once, so a half loaded order is neither
    // recalculated nor marked as changed.
    GridReady = false;
    EditsTracked = false;

    rs = ado::Recordset::create();
    rs->Open(QStringLiteral("select * from POrder where POrdKey = ?"), conn, ado::adOpenStatic, ado::adLockBatchOptimistic,
             {pbPOrdKey});
    if (pbNew) {
        rs->AddNew();
        // Numeric columns start at 0 instead of null; column 0 is left as AddNew made it. The loop
        // has to come before the assignments below, or it would wipe the currency, the exchange
        // rate and the vendor.
        for (int f = 1; f < rs->fieldCount(); ++f)
            if (ado::isNumericType(rs->fieldType(f)))
                rs->setValue(f, 0);
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        rs->setValue(u"CurrKey", 1);
        rs->setValue(u"ExchangeRate", 1);
        rs->setValue(u"Date", today);
        rs->setValue(u"DateRequired", today);
        rs->setValue(u"KeyCode", pbGroup);
        if (pbVendor > 0)
            rs->setValue(u"Vendor", pbVendor);
        // Runs after the numeric columns were zeroed, because the header's present values serve as
        // the fallback for settings that are absent.
        LoadTaxDefaults();
    } else if (rs->RecordCount() == 0) {
        // The order is gone (deleted on another workstation): nothing to show.
        throw ado::Error(QStringLiteral("The purchase order was not found."));
    }

    numberLocked = poWholeSetting(modINI::ReadIniValue(poSettingsFile(), QStringLiteral("CompanyForm"),
                                                     QStringLiteral("LockNumber"), QStringLiteral("0")))
        == 1;

    // Rights: a new order needs POrderNew, a stored one POrderEdit unless it waits.
    const Module1::UserRights &rights = Module1::CurrentSession.rights;
    if (pbNew)
        saveAllowed = rights.allowed(Module1::Right::POrderNew);
    else
        saveAllowed = int(headerNumber(QStringLiteral("Status"))) == 1 || rights.allowed(Module1::Right::POrderEdit);

    loadVendorBoxes();
    // A new order split off another takes its bill-to lines; once saved, the
    // order reloads its own.
    if (pbNew && pbSeparate)
        for (int i = 0; i < 5; ++i)
            setHeader(QStringLiteral("BillAddress%1").arg(i + 1), pbBillAddress[size_t(i)]);

    // The delivery address of a new order starts as the company's own, ShippAddress1 to 4 going to
    // ShipTo1 to 4. Choosing a warehouse later can replace it.
    if (pbNew) {
        ado::Recordset company;
        company.Open(QStringLiteral("select CompanyName, ShippAddress1,ShippAddress2,ShippAddress3,ShippAddress4,Salesperson "
                                    "from Company "),
                     conn, ado::adOpenStatic, ado::adLockReadOnly);
        if (!company.EOF_())
            for (int i = 1; i <= 4; ++i)
                setHeader(QStringLiteral("ShipTo%1").arg(i), poText(company.value(QStringLiteral("ShippAddress%1").arg(i))));
    }

    // proposedNumber keeps the number offered by the program and stays empty when the caller
    // brought one or the order is already stored. For an offered number the header shows it, while
    // pbPOrdNomer still holds the placeholder.
    proposedNumber.clear();
    numberTyped = false;
    if (pbNew) {
        if (pbPOrdNomer.isEmpty()) {
            pbPOrdNomer = poKPlaceholder;
            proposedNumber = Module1::NextPOrderNumber();
            setHeader(QStringLiteral("POrdNomer"), proposedNumber);
        } else {
            setHeader(QStringLiteral("POrdNomer"), pbPOrdNomer);
        }
    } else {
        const QVariant n = header(QStringLiteral("POrdNomer"));
        pbPOrdNomer = n.isNull() ? poKPlaceholder : poText(n);
    }
    // A new order looks for its lines under the placeholder even when the caller supplied a
    // number, so lines already stored under that number are not drawn into it.
    const QString storedNumber = pbNew ? poKPlaceholder : pbPOrdNomer;

    rsD = ado::Recordset::create();
    rsD->Open(porderLineQuery(), conn, ado::adOpenStatic, ado::adLockBatchOptimistic, {storedNumber});
    // One entry per row of rsD, in the same order: the stored key of the line, or 0 for a line
    // added since. addLine, the two insert methods and deleteLine change the list together with
    // the rows, and any new way of adding or removing rows must do the same.
    lineOrigin.clear();
    for (rsD->MoveFirst(); !rsD->EOF_(); rsD->MoveNext())
        lineOrigin << int(poNumber(rsD->value(POLineCol::POrdDetKey)));
    if (rsD->RecordCount() > 0)
        rsD->MoveFirst();

    // Remembers that lines came from the order being split. Their totals can't be calculated yet,
    // because GridReady is still down, so this is done near the end.
    bool copied = false;
    if (pbNew && pbAutoRs2) {
        copyOutstandingLines();
        copied = lineCount() > 0;
    }
    // Gives the user a first line to type in. The two fill methods further down write from row 0,
    // so lines handed over take this blank line first instead of leaving it above them.
    if (pbNew && !pbAutoRs2) {
        const int row = addLine();
        setLineValue(row, QStringLiteral("ProductCode"), QStringLiteral(" "));
        setLineValue(row, QStringLiteral("Description"), QStringLiteral(" "));
        setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("Y"));
        setLineValue(row, QStringLiteral("POrdNomer"), header(QStringLiteral("POrdNomer")));
    }

    // Received and paid amounts of a stored order: either keeps the vendor.
    receivedAmount = 0;
    paidAmount = 0;
    statusLine.clear();
    vendorLocked = false;
    if (!pbNew) {
        // What was received and paid, as the order list shows them: live
        // receipts and payments only, in the order's currency. Read by the
        // order's key (the receipts' POrdKey index, the payment lines' InvKey)
        // rather than through the list's view, which totals every order.
        const double rate = headerNumber(QStringLiteral("ExchangeRate"));
        const double divisor = rate == 0 ? 1 : rate;
        ado::Recordset received;
        received.Open(QStringLiteral("SELECT Sum(Total*ExchangeRate), Min(DateReceived), Count(*) FROM Receiver "
                                     "WHERE POrdKey = ? AND (Status=0 OR Status IS NULL)"),
                      conn, ado::adOpenForwardOnly, ado::adLockReadOnly, {pbPOrdKey});
        // Stays invalid when there are no live receipts, and DateReceived is then emptied.
        // Otherwise it is the earliest receipt date. The count is tested first because the sum and
        // the minimum over no rows are null.
        QVariant first;
        if (!received.EOF_() && poNumber(received.value(2)) > 0) {
            receivedAmount = poNumber(received.value(0)) / divisor;
            first = received.value(1);
        }
        if (first.typeId() == QMetaType::QString) // a database file keeps dates as ISO text
            first = QDateTime::fromString(first.toString(), Qt::ISODate);
        setHeader(QStringLiteral("DateReceived"), first.isValid() && !first.isNull() ? first : QVariant());
        if (receivedAmount != 0) {
            vendorLocked = true;
            statusLine += QStringLiteral("You already have received under this POrder");
        }
        refreshPaid();
        // The stored balance due is the one of the order's last save, and
        // payments applied since leave it behind. Loading recalculates
        // nothing else, so the balance is brought to what the totals give
        // (the total less what is paid) before the status line reads it.
        const double balance = headerNumber(QStringLiteral("Total")) - paidAmount;
        // The field is written only when it is null or differs. With a Total of 500 and 120 paid,
        // a stored 500 becomes 380, while a stored 380 is not touched.
        if (header(QStringLiteral("BalanceDue")).isNull() || headerNumber(QStringLiteral("BalanceDue")) != balance)
            setHeader(QStringLiteral("BalanceDue"), balance);
        updatePaidStatus();
    }
    SetChanged(false);
    // The flags go up before the lines handed over are filled in, because both fill methods end in
    // CalculateTotals, which would otherwise return without doing anything.
    FormReady = true;
    GridReady = true;
    EditsTracked = true;

    bool filled = false;
    // The line count alone doesn't show whether anything was filled: a single item goes into the
    // blank first line, and the count stays at 1. So the code of row 0 is compared as well.
    if (pbNew && pbAutoRs1) {
        const int before = lineCount();
        const QString firstCode = poText(lineValue(0, POLineCol::ProductCode));
        fillFromReorderRows();
        filled = lineCount() > before || poText(lineValue(0, POLineCol::ProductCode)) != firstCode;
    }
    // The same test by the item key of row 0. An earlier true result is kept, so either source of
    // lines is enough to turn Save on.
    if (pbNew && pbSelectedItems) {
        const int before = lineCount();
        const double firstKey = lineNumber(0, QStringLiteral("ProductKey"));
        fillFromSelectedItems();
        filled = filled || lineCount() > before || lineNumber(0, QStringLiteral("ProductKey")) != firstKey;
    }
    // copyOutstandingLines does not calculate totals itself, and this is the first point after it
    // where GridReady allows it. CalculateTotals marks the order as changed, so the SetChanged
    // call below must stay last.
    if (copied)
        CalculateTotals();
    // A poPlain new order opens with Save off; lines handed over turn it on.
    SetChanged(pbNew && (pbSeparate || filled || copied));
    return true;
}

// Fills the two display texts from the vendor key in the header. When no such vendor exists the
// number becomes a single space and the company name is emptied; the key in the header is left
// alone.
void POrderDocument::loadVendorBoxes()
{
    const ado::ConnectionPtr conn = Module1::mConn;
    ado::Recordset v;
    v.Open(QStringLiteral("select VendorNomer,CompanyName from Vendor where VendorKey=?"), conn, ado::adOpenStatic,
           ado::adLockReadOnly, {int(headerNumber(QStringLiteral("Vendor")))});
    if (v.EOF_()) {
        vendorNumber = QStringLiteral(" ");
        companyName.clear();
    } else {
        vendorNumber = poText(v.value(u"VendorNomer"));
        companyName = poText(v.value(u"CompanyName"));
    }
}

// Takes the preferred vendor of the row the reorder list stands on and fills in the list's rows
// for that vendor. A row without a vendor is taken alone. Lines are written from row 0 on, over
// what is there, and added when the order runs out of them.
void POrderDocument::fillFromReorderRows()
{
    ado::RecordsetPtr r = reorderRows;
    if (!r || r->EOF_() || r->RecordCount() == 0)
        return;
    // Read before the loop below moves the cursor, because the current row decides which vendor's
    // rows are taken.
    const QString vendorName = poText(r->value(u"PrefVendor")).trimmed();
    int row = 0;
    // One look-up per row gives the item's key, kind and purchase tax flag.
    ado::Recordset item;
    const ado::ConnectionPtr conn = Module1::RequireConnection();
    // Writes one reorder row into the line at `row` and then advances that shared counter, so
    // successive calls fill successive lines.
    auto put = [&](ado::Recordset &src, bool setTaxable) {
        if (row >= lineCount())
            addLine();
        const QString name = poText(src.value(u"ItemName"));
        int key = 0;
        int kind = 0;
        bool taxPo = false;
        // The item is looked up by its full name. When none is found the key stays 0, and the line
        // still gets the name, price, quantity and description, while its ItemType is not written.
        if (!name.trimmed().isEmpty()) {
            item.Open(QStringLiteral("select ProductKey, ProdType, TaxPO from Product where FullName = ?"), conn,
                      ado::adOpenForwardOnly, ado::adLockReadOnly, {name});
            if (!item.EOF_()) {
                key = int(poNumber(item.value(0)));
                kind = int(poNumber(item.value(1)));
                taxPo = Module1::NzBool(item.value(2));
            }
            item.Close();
        }
        // The writes below go to whatever line rsD stands on, so the cursor has to be placed
        // first.
        moveTo(row);
        rsD->setValue(POLineCol::ProductKey, key);
        rsD->setValue(POLineCol::ProductCode, name);
        rsD->setValue(POLineCol::UnitPrice, poNumber(src.value(u"ListPrice")));
        rsD->setValue(POLineCol::Quantity, poNumber(src.value(u"Reord")));
        rsD->setValue(POLineCol::Description, poText(src.value(u"PODescription")));
        if (key > 0)
            rsD->setValue(POLineCol::ItemType, kind);
        // A name no item has leaves the line not taxable (no purchase tax flag).
        if (setTaxable)
            rsD->setValue(POLineCol::Taxable, key > 0 ? poYesNo(taxPo) : QString());
        ++row;
    };
    if (vendorName.isEmpty()) {
        put(*r, false);
    } else {
        for (r->MoveFirst(); !r->EOF_(); r->MoveNext())
            if (poText(r->value(u"PrefVendor")).trimmed() == vendorName)
                put(*r, true);
    }
    CalculateTotals();
    // The loop over a vendor's rows already ends past the last row, while the single row case has
    // not moved. These steps bring the second case to the same place, so a repeated call finds
    // EOF_ and adds nothing.
    if (!r->EOF_())
        r->MoveLast();
    if (!r->EOF_())
        r->MoveNext();
}

// printKeys and printQuantities are parallel lists. A missing quantity yields a default value from
// value(i) and not an access out of range. `row` advances only for items that were found: with
// keys 5, 6 and 7 where 6 is deleted, items 5 and 7 land in rows 0 and 1, with no gap.
void POrderDocument::fillFromSelectedItems()
{
    int row = 0;
    for (qsizetype i = 0; i < printKeys.size(); ++i) {
        POItem item;
        if (!readItem(printKeys[i], item))
            continue; // an item deleted since it was chosen
        if (row >= lineCount())
            addLine();
        setLineValue(row, QStringLiteral("ProductKey"), item.productKey);
        setLineValue(row, QStringLiteral("ProductCode"), item.fullName);
        setLineValue(row, QStringLiteral("Description"), item.poDescription);
        setLineValue(row, QStringLiteral("Quantity"), printQuantities.value(i));
        setLineValue(row, QStringLiteral("UnitPrice"), item.listPrice);
        setLineValue(row, QStringLiteral("Taxable"), poYesNo(item.taxPo));
        setLineValue(row, QStringLiteral("ItemType"), item.prodType);
        ++row;
    }
    CalculateTotals();
}

void POrderDocument::copyOutstandingLines()
{
    // The lines of the order being split with what is still to come: each
    // item line moves its outstanding quantity here and keeps what was
    // received. Free-text lines and lines received in full (or beyond) stay.
    ado::RecordsetPtr src = pbRsD;
    if (!src || src->RecordCount() == 0)
        return;
    // The source recordset belongs to the order being split, so its cursor is put back afterwards.
    // At EOF_ there is no row to mark, and the cursor then stays where the loop left it.
    const QVariant mark = src->EOF_() ? QVariant() : src->Bookmark();
    for (src->MoveFirst(); !src->EOF_(); src->MoveNext()) {
        const double ordered = poNumber(src->value(POLineCol::Quantity));
        const double received = poNumber(src->value(POLineCol::ToDayReceiv));
        // With 10 ordered and 4 received, 6 go to the new line and the source line is cut to 4.
        // With 10 or more received nothing is outstanding, and the line is skipped.
        const double outstanding = ordered - received;
        if (poNumber(src->value(POLineCol::ProductKey)) <= 0 || ordered <= 0 || outstanding <= 0)
            continue;
        const double price = poNumber(src->value(POLineCol::UnitPrice));
        const int row = addLine();
        moveTo(row);
        // Columns are copied by position, so the source must have the same column layout as rsD.
        // ToDayReceiv is not among them, because what was received stays with the source order.
        for (int c : {int(POLineCol::ProductKey), int(POLineCol::ProductCode), int(POLineCol::Description),
                      int(POLineCol::Taxable), int(POLineCol::UnitPrice), int(POLineCol::Serial), int(POLineCol::ItemType),
                      int(POLineCol::Warehouse), int(POLineCol::WarehouseName), int(POLineCol::Customer),
                      int(POLineCol::FullName)})
            rsD->setValue(c, src->value(c));
        rsD->setValue(POLineCol::Quantity, outstanding);
        rsD->setValue(POLineCol::Extention, outstanding * price);
        rsD->setValue(POLineCol::POrdNomer, header(QStringLiteral("POrdNomer")));
        // After this the source line has nothing outstanding, so a second run over the same
        // recordset would move nothing.
        src->setValue(POLineCol::Quantity, received);
    }
    if (mark.isValid())
        src->setBookmark(mark);
}

// A line can count on both sides: 10 ordered with 4 received adds one to received and one to
// outstanding. A line received in full adds to received only.
POrderDocument::SplitCounts POrderDocument::splitCounts() const
{
    SplitCounts counts;
    // Reading the lines moves the cursor of rsD even though the method is const. The position
    // counts from 1 and moveTo from 0, hence the subtraction when it is restored.
    const qint64 position = rsD ? rsD->AbsolutePosition() : -1;
    for (int row = 0; row < lineCount(); ++row) {
        const double ordered = lineNumber(row, QStringLiteral("Quantity"));
        const double received = lineNumber(row, QStringLiteral("ToDayReceiv"));
        if (received > 0)
            ++counts.received;
        if (ordered > 0 && ordered - received > 0)
            ++counts.outstanding;
    }
    if (position > 0)
        moveTo(int(position) - 1);
    return counts;
}

// Order "1001" gives "1001-2". Whether that number is free is not checked here; orderNumberExists
// answers that.
QString POrderDocument::splitNumber() const
{
    return headerText(QStringLiteral("POrdNomer")).trimmed() + QStringLiteral("-2");
}

bool POrderDocument::orderNumberExists(const QString &number)
{
    return Module1::RequireConnection()
               ->query(QStringLiteral("select POrdKey from POrder where POrdNomer = ?"), {number})
               .rows
        > 0;
}

// The callback runs on every call, also when the value is the same as before, so a listener must
// cope with repeated calls.
void POrderDocument::SetChanged(bool value)
{
    changed = value;
    if (changedState)
        changedState(value);
}

// ---- header -------------------------------------------------------------------------

QVariant POrderDocument::header(const QString &column) const
{
    // The header accessors go through rs without testing it, so they may be used only once
    // Form_Load has opened it.
    return rs->value(column);
}

// Does not mark the order as changed. Callers follow it with SetChanged or CalculateTotals when
// the edit should count as one.
void POrderDocument::setHeader(const QString &column, const QVariant &value)
{
    rs->setValue(column, value);
}

double POrderDocument::headerNumber(const QString &column) const
{
    return poNumber(rs->value(column));
}

QString POrderDocument::headerText(const QString &column) const
{
    return poText(rs->value(column));
}

// A blank or unchanged entry leaves the order as it is, including its changed state. Unknown
// numbers are offered to quickAddVendor when that callback is set.
void POrderDocument::vendorNumberLeft(const QString &typed, const QString &previous)
{
    const QString t = typed.trimmed();
    if (typed == previous || t.isEmpty())
        return;
    ado::Recordset v;
    v.Open(QStringLiteral("select VendorKey from Vendor where VendorNomer = ?"), Module1::mConn, ado::adOpenStatic,
           ado::adLockReadOnly, {t});
    // A vendor found by its number, or added for it, is taken as the picker
    // takes it: an order sent to its vendor needs the vendor's address and
    // terms whichever way the vendor was named.
    const int key = !v.EOF_() ? int(poNumber(v.value(u"VendorKey"))) : quickAddVendor ? quickAddVendor(t) : 0;
    // A key of 0 means that the number was not found and no vendor was added for it. The header
    // then gets -1 as its vendor and both texts become a single space.
    if (key > 0) {
        vendorChosen(key);
    } else {
        setHeader(QStringLiteral("Vendor"), -1);
        vendorNumber = QStringLiteral(" ");
        companyName = QStringLiteral(" ");
    }
    SetChanged(true);
}

// Takes the address from the vendor record and the salesperson, terms, comments and currency from
// a second read of the same vendor. If that second read finds nothing the method stops there,
// without recalculating.
void POrderDocument::vendorChosen(int key)
{
    if (key <= 0)
        return;
    setHeader(QStringLiteral("Vendor"), key);
    if (const std::optional<vendor> v = Module1::GetVendorRecord(key)) {
        setHeader(QStringLiteral("BillAddress1"), v->BillAddress_Addr1);
        setHeader(QStringLiteral("BillAddress2"), v->BillAddress_Addr2);
        setHeader(QStringLiteral("BillAddress3"), v->BillAddress_Addr3);
        // City joins the fourth address line, with a comma only when both parts have text: "Suite
        // 5" and "Austin" give "Suite 5, Austin", while an empty fourth line gives just "Austin".
        QString line4 = v->BillAddress_Addr4;
        if (!v->BillAddress_Addr4.trimmed().isEmpty() && !v->BillAddress_City.trimmed().isEmpty())
            line4 += QStringLiteral(", ");
        line4 += v->BillAddress_City;
        setHeader(QStringLiteral("BillAddress4"), line4);
        setHeader(QStringLiteral("BillAddress5"), v->BillAddress_State + QLatin1Char(' ') + v->BillAddress_Country
                                                      + QLatin1Char(' ') + v->BillAddress_PostalCode);
    }
    ado::Recordset r;
    r.Open(QStringLiteral("select * from Vendor where VendorKey = ?"), Module1::mConn, ado::adOpenStatic,
           ado::adLockReadOnly, {key});
    if (r.EOF_())
        return;
    setHeader(QStringLiteral("DiscountProc"), poNumber(r.value(u"CurrBalance")));
    if (Module1::NzBool(r.value(u"Hold")) && message)
        message(QStringLiteral("This Vendor is placed on inactivite status!"), QString());
    setHeader(QStringLiteral("Salesperson"), poText(r.value(u"Salesperson")));
    termChosen(int(poNumber(r.value(u"Terms"))));
    if (Module1::NzBool(r.value(u"PrintNotesSt")))
        setHeader(QStringLiteral("Comments"), r.value(u"Comments"));
    vendorNumber = poText(r.value(u"VendorNomer"));
    companyName = poText(r.value(u"CompanyName"));
    // The currency is switched only when the vendor has one and it differs from the order's.
    // currencyChosen ends in CalculateTotals itself, so the totals are worked out once on either
    // path.
    const int currency = int(poNumber(r.value(u"CurrKey")));
    if (currency > 0 && currency != int(headerNumber(QStringLiteral("CurrKey"))))
        currencyChosen(currency);
    else
        CalculateTotals();
}

// The rate of a tax is the sales price of its tax item, and a key of 0 or less sets the rate to 0.
// A `which` of 2 means the second tax and anything else the first. The change is marked
// separately, because CalculateTotals marks it only when GridReady lets it run.
void POrderDocument::taxChosen(int which, int itemKey)
{
    const QString code = which == 2 ? QStringLiteral("TaxCode2") : QStringLiteral("TaxCode");
    const QString rate = which == 2 ? QStringLiteral("TaxRate2") : QStringLiteral("TaxRate");
    setHeader(code, itemKey);
    setHeader(rate, itemKey > 0 ? Module1::GetProductSalesPrice(itemKey) : 0.0);
    SetChanged(true);
    CalculateTotals();
}

// The payment term by its key, with its text: the terms box shows the key,
// the printed pages print the text, so both name the same term. A key that
// names no stored term gives no text.
void POrderDocument::termChosen(int termKey)
{
    const ado::QueryResult term =
        termKey > 0 ? Module1::mConn->query(QStringLiteral("select PaymentTerm from PaymentTerms where PKey = ?"), {termKey})
                    : ado::QueryResult{};
    setHeader(QStringLiteral("TermPkey"), termKey);
    setHeader(QStringLiteral("Terms"), term.rows > 0 ? poText(term.value(0, 0)) : QString());
}

// The old rate has to be read before the header gets the new one. Going from rate 1 to 1.25 passes
// the factor 0.8 to RescaleAmounts. A new rate of 0 is stored, but the amounts are not rescaled,
// as the factor would divide by zero.
void POrderDocument::currencyChosen(int currencyKey)
{
    const double old = headerNumber(QStringLiteral("ExchangeRate"));
    const double rate = Module1::GetExchangeRate(currencyKey);
    setHeader(QStringLiteral("ExchangeRate"), rate);
    setHeader(QStringLiteral("CurrKey"), currencyKey);
    if (rate != 0)
        RescaleAmounts(old / rate);
    CalculateTotals();
}

// By now the header already holds the new rate, so the caller has to pass the previous one. Going
// from 1.25 to 1 gives the factor 1.25. With an unchanged rate the totals alone are worked out.
void POrderDocument::exchangeRateLeft(double oldRate)
{
    const double rate = headerNumber(QStringLiteral("ExchangeRate"));
    if (rate != 0 && rate != oldRate)
        RescaleAmounts(oldRate / rate);
    CalculateTotals();
}

// The delivery address changes only for a key above 1 whose record has a first address line. All
// four lines are then replaced together, so no line of the previous address is left among them.
void POrderDocument::warehouseChosen(int warehouseKey)
{
    setHeader(QStringLiteral("Warehouse"), warehouseKey);
    if (warehouseKey > 1) {
        const std::optional<Customer> w = Module1::GetWarehouseRecord(warehouseKey);
        if (w && !w->ShipAddress_Addr1.isEmpty()) {
            setHeader(QStringLiteral("ShipTo1"), w->ShipAddress_Addr1);
            setHeader(QStringLiteral("ShipTo2"), w->ShipAddress_Addr2);
            setHeader(QStringLiteral("ShipTo3"), w->ShipAddress_Addr3);
            setHeader(QStringLiteral("ShipTo4"), w->ShipAddress_Addr4);
        }
    }
    SetChanged(true);
}

// ---- totals ---------------------------------------------------------------------------

POTotalsHeader POrderDocument::totalsHeader() const
{
    // A snapshot for the calculation. Paid comes from paidAmount and not from a header column, so
    // refreshPaid must have run for later payments to count.
    POTotalsHeader h;
    h.DiscountProc = headerNumber(QStringLiteral("DiscountProc"));
    h.Discount = headerNumber(QStringLiteral("Discount"));
    h.Shipping = headerNumber(QStringLiteral("Shipping"));
    h.TaxRate = headerNumber(QStringLiteral("TaxRate"));
    h.TaxRate2 = headerNumber(QStringLiteral("TaxRate2"));
    h.Tax = headerNumber(QStringLiteral("Tax"));
    h.Tax2 = headerNumber(QStringLiteral("Tax2"));
    h.CalcTax = Module1::NzBool(header(QStringLiteral("CalcTax")));
    h.CalcTax2 = Module1::NzBool(header(QStringLiteral("CalcTax2")));
    h.TaxShipping = Module1::NzBool(header(QStringLiteral("TaxShipping")));
    h.TaxShipping2 = Module1::NzBool(header(QStringLiteral("TaxShipping2")));
    h.SubTotal = headerNumber(QStringLiteral("SubTotal"));
    h.Total = headerNumber(QStringLiteral("Total"));
    h.BalanceDue = headerNumber(QStringLiteral("BalanceDue"));
    h.Paid = paidAmount;
    return h;
}

// Writes back the seven amounts only; rates, percentages and switches are input to the calculation
// and stay as they are. Equal values are skipped, but a null column is written even when the
// result is 0, so no amount stays null.
void POrderDocument::writeTotalsHeader(const POTotalsHeader &h)
{
    auto put = [this](const char *c, double v) {
        const QString col = QLatin1String(c);
        if (header(col).isNull() || headerNumber(col) != v)
            setHeader(col, v);
    };
    put("Discount", h.Discount);
    put("SubTotal", h.SubTotal);
    put("Shipping", h.Shipping);
    put("Tax", h.Tax);
    put("Tax2", h.Tax2);
    put("Total", h.Total);
    put("BalanceDue", h.BalanceDue);
}

// Copies the lines, lets calculatePOrderTotals work on the copy, and writes back what changed. It
// marks the order as changed even when no amount moved, which is why Form_Load sets the changed
// state after its last call.
void POrderDocument::CalculateTotals()
{
    if (!GridReady)
        return;
    // Also keeps the method from running inside itself: anything that answers the writes below by
    // asking for totals returns at once until the flag is up again.
    GridReady = false;
    const int n = lineCount();
    // The loops below run the cursor to the end. The bookmark puts it back on the line where the
    // user was.
    const QVariant mark = n > 0 && !rsD->EOF_() ? rsD->Bookmark() : QVariant();
    std::vector<POTotalsLine> lines;
    lines.reserve(size_t(n));
    const int fQ = POLineCol::Quantity, fP = POLineCol::UnitPrice, fE = POLineCol::Extention, fT = POLineCol::Taxable,
              fI = POLineCol::ItemType;
    if (n > 0)
        for (rsD->MoveFirst(); !rsD->EOF_(); rsD->MoveNext())
            lines.push_back({poNumber(rsD->value(fQ)), poNumber(rsD->value(fP)), poNumber(rsD->value(fE)),
                             int(poNumber(rsD->value(fI))), poText(rsD->value(fT))});
    // An untouched copy to compare with. Without it every line would be written on each
    // recalculation, not only those the calculation altered.
    const std::vector<POTotalsLine> before = lines;
    POTotalsHeader h = totalsHeader();
    calculatePOrderTotals(lines, h, Module1::PriceDecimals);
    if (n > 0) {
        // Lines and rows are matched by position alone, so calculatePOrderTotals must neither
        // reorder the vector nor change its length.
        size_t i = 0;
        for (rsD->MoveFirst(); !rsD->EOF_(); rsD->MoveNext(), ++i) {
            const POTotalsLine &a = lines[i];
            const POTotalsLine &b = before[i];
            if (a.UnitPrice != b.UnitPrice || rsD->value(fP).isNull())
                rsD->setValue(fP, a.UnitPrice);
            if (a.Quantity != b.Quantity || rsD->value(fQ).isNull())
                rsD->setValue(fQ, a.Quantity);
            if (a.Extention != b.Extention || rsD->value(fE).isNull())
                rsD->setValue(fE, a.Extention);
            if (a.Taxable != b.Taxable)
                rsD->setValue(fT, a.Taxable);
        }
        if (mark.isValid())
            rsD->setBookmark(mark);
    }
    writeTotalsHeader(h);
    GridReady = true;
    SetChanged(true);
}

// Every setting is read with the header's present value as the fallback, so an absent setting
// leaves the header as it was. The section is CurrentForm, or pbRegim when that is empty.
void POrderDocument::LoadTaxDefaults()
{
    const QString file = poSettingsFile();
    auto read = [&](const QString &key, const QString &current) {
        return modINI::ReadIniValue(file, CurrentForm.isEmpty() ? pbRegim : CurrentForm, key, current);
    };
    for (int n : {1, 2}) {
        const QString codeKey = n == 1 ? QStringLiteral("TaxCode") : QStringLiteral("TaxCode2");
        const QString rateKey = n == 1 ? QStringLiteral("TaxRate") : QStringLiteral("TaxRate2");
        const int code = poWholeSetting(read(codeKey, poPlain(headerNumber(codeKey))));
        setHeader(codeKey, code);
        // A typed rate applies only without a tax item. With one, the stored rate is ignored in
        // favour of the item's present price.
        if (code <= 0)
            setHeader(rateKey, poRealSetting(read(rateKey, poPlain(headerNumber(rateKey)))));
        else
            setHeader(rateKey, Module1::GetProductSalesPrice(code)); // the tax item gives the rate
    }
    for (const char *sw : {"CalcTax", "CalcTax2", "TaxShipping", "TaxShipping2"}) {
        const QString key = QLatin1String(sw);
        const QString current = Module1::NzBool(header(key)) ? QStringLiteral("1") : QStringLiteral("0");
        // Any whole number other than 0 counts as on, so "2" is stored as 1, while "0.5" is cut to
        // 0 and counts as off.
        setHeader(key, poWholeSetting(read(key, current)) != 0 ? 1 : 0);
    }
}

// Writes the keys that LoadTaxDefaults reads, in the same section and text form, so the next new
// order starts with these taxes. TaxRate is written even when a tax code is set, although loading
// then takes the rate from the tax item.
void POrderDocument::SaveTaxDefaults() const
{
    if (!rs || rs->RecordCount() == 0)
        return;
    const QString file = poSettingsFile();
    const QString section = CurrentForm.isEmpty() ? pbRegim : CurrentForm;
    for (const char *c : {"TaxRate", "TaxRate2", "TaxCode", "TaxCode2"})
        modINI::WriteIniValue(file, section, QLatin1String(c), poPlain(headerNumber(QLatin1String(c))));
    for (const char *c : {"CalcTax", "CalcTax2", "TaxShipping", "TaxShipping2"})
        modINI::WriteIniValue(file, section, QLatin1String(c),
                              Module1::NzBool(header(QLatin1String(c))) ? QStringLiteral("1") : QStringLiteral("0"));
}

// Carries prices and header amounts over to another exchange rate. Quantity, price and type go in,
// and the new price and extension come back by position. SubTotal, Total and BalanceDue are not
// written here, so callers run CalculateTotals afterwards.
void POrderDocument::RescaleAmounts(double factor)
{
    const int n = lineCount();
    if (n == 0)
        return;
    const QVariant mark = !rsD->EOF_() ? rsD->Bookmark() : QVariant();
    std::vector<POTotalsLine> lines;
    for (rsD->MoveFirst(); !rsD->EOF_(); rsD->MoveNext())
        lines.push_back({poNumber(rsD->value(POLineCol::Quantity)), poNumber(rsD->value(POLineCol::UnitPrice)), 0,
                         int(poNumber(rsD->value(POLineCol::ItemType))), {}});
    POTotalsHeader h = totalsHeader();
    rescalePOrderAmounts(lines, h, factor, Module1::PriceDecimals, Module1::AmountDecimals);
    size_t i = 0;
    for (rsD->MoveFirst(); !rsD->EOF_(); rsD->MoveNext(), ++i) {
        rsD->setValue(POLineCol::UnitPrice, lines[i].UnitPrice);
        rsD->setValue(POLineCol::Extention, lines[i].Extention);
    }
    if (mark.isValid())
        rsD->setBookmark(mark);
    setHeader(QStringLiteral("Discount"), h.Discount);
    setHeader(QStringLiteral("Shipping"), h.Shipping);
    setHeader(QStringLiteral("Tax"), h.Tax);
    setHeader(QStringLiteral("Tax2"), h.Tax2);
}

// ---- lines -----------------------------------------------------------------------------

int POrderDocument::lineCount() const
{
    return rsD ? int(rsD->RecordCount()) : 0;
}

// Rows count from 0 here and from 1 in the recordset. Although const, it moves the cursor that all
// line methods share, so code that loops over rsD itself must not call a line method for another
// row in between. For a row out of range it returns false and the cursor stays.
bool POrderDocument::moveTo(int row) const
{
    if (row < 0 || row >= lineCount())
        return false;
    if (rsD->AbsolutePosition() != row + 1)
        rsD->setAbsolutePosition(row + 1);
    return true;
}

QVariant POrderDocument::lineValue(int row, int column) const
{
    return moveTo(row) ? rsD->value(column) : QVariant();
}

QVariant POrderDocument::lineValue(int row, const QString &column) const
{
    return moveTo(row) ? rsD->value(column) : QVariant();
}

double POrderDocument::lineNumber(int row, const QString &column) const
{
    return poNumber(lineValue(row, column));
}

// A row out of range is ignored without notice. The changed state is not raised here either; that
// is left to the caller.
void POrderDocument::setLineValue(int row, const QString &column, const QVariant &value)
{
    if (moveTo(row))
        rsD->setValue(column, value);
}

// Update ends the adding of the new row. The 0 in lineOrigin says that the line has no stored key
// yet. The result is the index of the last row.
int POrderDocument::addLine()
{
    rsD->AddNew();
    rsD->Update();
    lineOrigin << 0;
    return lineCount() - 1;
}

// From the last row on the new lines are simply appended; an empty list takes this way too. The
// new lines are blank, and the caller fills them.
void POrderDocument::insertLinesAfter(int row, int count)
{
    if (row >= lineCount() - 1) {
        for (int i = 0; i < count; ++i)
            addLine();
        return;
    }
    moveTo(row);
    // Keys stay in their positions; the values from POrdKey on move down.
    Module1::InsertRecord(*rsD, count, true, POLineCol::POrdKey);
    // With origins 11 and 12, inserting two lines after row 0 gives 11, 0, 0, 12. The position is
    // limited to the length of the list, so the insert can't go past its end.
    lineOrigin.insert(std::min<qsizetype>(row + 1, lineOrigin.size()), count, 0);
}

// A row past the end appends one line instead. Otherwise the blank line takes the index `row` and
// the former line moves down by one.
void POrderDocument::insertLineBefore(int row)
{
    if (row >= lineCount()) {
        addLine();
        return;
    }
    moveTo(row);
    Module1::InsertRecord(*rsD, 1, false, POLineCol::POrdKey);
    lineOrigin.insert(std::min<qsizetype>(row, lineOrigin.size()), 1, 0);
}

void POrderDocument::deleteLine(int row)
{
    if (!moveTo(row))
        return;
    rsD->Delete();
    if (row < lineOrigin.size())
        lineOrigin.removeAt(row);
    // The cursor goes to the line that moved up into the gap, or to the new last line: deleting
    // row 2 of three leaves it on row 1. An emptied list has no position to set.
    if (lineCount() > 0)
        rsD->setAbsolutePosition(std::min(row, lineCount() - 1) + 1);
}

bool POrderDocument::isGroupLine(int row) const
{
    return int(lineNumber(row, QStringLiteral("ItemType"))) == poKGroupLine;
}

bool POrderDocument::isGroupEnd(int row) const
{
    return int(lineNumber(row, QStringLiteral("ItemType"))) == poKGroupEndLine;
}

// When the key is not found `item` keeps its former contents, so the result must be tested before
// it is used.
bool POrderDocument::readItem(int productKey, POItem &item)
{
    ado::Recordset r;
    r.Open(QStringLiteral("select * from Product where ProductKey = ?"), Module1::RequireConnection(), ado::adOpenStatic,
           ado::adLockReadOnly, {productKey});
    if (r.EOF_())
        return false;
    item = poItemFrom(r);
    return true;
}

// The text is compared with both the code and the name, hence the parameter given twice. When
// several items match, the one with the lowest ProductKey wins.
bool POrderDocument::findItemByCode(const QString &code, POItem &item)
{
    ado::Recordset r;
    r.Open(QStringLiteral("select * from Product WHERE ProductCode = ? OR ProductName = ? ORDER BY ProductKey"),
           Module1::RequireConnection(), ado::adOpenStatic, ado::adLockReadOnly, {code, code});
    if (r.EOF_())
        return false;
    item = poItemFrom(r);
    return true;
}

// Components come in the order of their ProductSet keys, which becomes their order in the
// document. The set's quantity has an alias of its own to keep it apart from the columns that
// Product.* brings in.
QList<POItem> POrderDocument::groupComponents(int groupKey)
{
    ado::Recordset r;
    r.Open(QStringLiteral("SELECT ProductSet.Quantity AS SetQuantity, Product.* FROM ProductSet LEFT JOIN Product ON "
                          "ProductSet.Component = Product.ProductKey where ProductSet.ProductGroup = ? ORDER BY ProductSet.PKey"),
           Module1::RequireConnection(), ado::adOpenStatic, ado::adLockReadOnly, {groupKey});
    QList<POItem> out;
    for (; !r.EOF_(); r.MoveNext()) {
        POItem i = poItemFrom(r);
        i.componentQuantity = poNumber(r.value(u"SetQuantity"));
        out << i;
    }
    return out;
}

// Uses the order's currency and rate at the moment of the call. Lines entered before a currency
// change are brought along by RescaleAmounts instead.
double POrderDocument::itemPrice(const POItem &item, const QString &priceKind) const
{
    return documentPrice(priceByKind(priceKind, item.listPrice, item.yourCost), int(headerNumber(QStringLiteral("CurrKey"))),
                         headerNumber(QStringLiteral("ExchangeRate")));
}

void POrderDocument::writeItemLine(int row, const POItem &item, double quantity, double price)
{
    // A purchase order line is taxed by the item's "Tax PO", however the
    // item was entered (typed, picked, added from a scan or a list).
    setLineValue(row, QStringLiteral("ProductKey"), item.productKey);
    setLineValue(row, QStringLiteral("ProductCode"), item.fullName);
    setLineValue(row, QStringLiteral("Description"), item.poDescription);
    setLineValue(row, QStringLiteral("Taxable"), poYesNo(item.taxPo));
    setLineValue(row, QStringLiteral("ItemType"), item.prodType);
    setLineValue(row, QStringLiteral("UnitPrice"), price);
    setLineValue(row, QStringLiteral("Quantity"), quantity);
    setLineValue(row, QStringLiteral("Extention"), quantity * price);
    setLineValue(row, QStringLiteral("POrdNomer"), header(QStringLiteral("POrdNomer")));
}

// Turns one line into a whole group. With two components at row 3, row 3 is the opening line, rows
// 4 and 5 the components, and row 6 the closing line. The opening line has price 0 and the closing
// line the sum: components of 2 at 5 and 1 at 3 give 13.
void POrderDocument::expandGroup(int row, const POItem &group)
{
    setLineValue(row, QStringLiteral("ProductKey"), group.productKey);
    setLineValue(row, QStringLiteral("ProductCode"), group.fullName);
    setLineValue(row, QStringLiteral("Description"), poKGroupLineDescription);
    setLineValue(row, QStringLiteral("ItemType"), poKGroupLine);
    setLineValue(row, QStringLiteral("Taxable"), poYesNo(group.taxPo));
    setLineValue(row, QStringLiteral("Quantity"), 1);
    setLineValue(row, QStringLiteral("UnitPrice"), 0);
    setLineValue(row, QStringLiteral("Extention"), 0);
    setLineValue(row, QStringLiteral("PrintItemsGroup"), group.printItemsGroup ? 1 : 0);
    const QList<POItem> parts = groupComponents(group.productKey);
    // One line for each component and one for the closing line. They are inserted before anything
    // is written, so that the lines already below the group move down and are not overwritten.
    insertLinesAfter(row, int(parts.size()) + 1);
    double sum = 0;
    int r = row;
    for (const POItem &c : parts) {
        ++r;
        const double price = itemPrice(c);
        writeItemLine(r, c, c.componentQuantity, price);
        sum += c.componentQuantity * price;
    }
    ++r;
    setLineValue(r, QStringLiteral("ProductKey"), group.productKey);
    setLineValue(r, QStringLiteral("ProductCode"), poKGroupEndCode);
    setLineValue(r, QStringLiteral("Description"), group.poDescription);
    setLineValue(r, QStringLiteral("ItemType"), poKGroupEndLine);
    setLineValue(r, QStringLiteral("Taxable"), poYesNo(group.taxPo));
    setLineValue(r, QStringLiteral("Quantity"), 1);
    setLineValue(r, QStringLiteral("UnitPrice"), sum);
    setLineValue(r, QStringLiteral("Extention"), sum);
    setLineValue(r, QStringLiteral("POrdNomer"), header(QStringLiteral("POrdNomer")));
    moveTo(row);
}

// Turns the line into free text. ProductCode is not touched, so what the user typed stays visible.
// The key -1 keeps the line out of copyOutstandingLines, which takes lines with a key above 0.
void POrderDocument::unmatchedLine(int row)
{
    setLineValue(row, QStringLiteral("ProductKey"), -1);
    setLineValue(row, QStringLiteral("Description"), QString());
    setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("Y"));
    setLineValue(row, QStringLiteral("UnitPrice"), 0);
    setLineValue(row, QStringLiteral("Quantity"), 0);
    setLineValue(row, QStringLiteral("Extention"), 0);
    setLineValue(row, QStringLiteral("ItemType"), 0);
}

// Deletes the components and the closing line and keeps the opening line, which the caller then
// overwrites. Each deletion moves the next line up to row + 1, so the index stays the same. The
// group must have its closing line, because that line is what stops the loop before the end of the
// list.
void POrderDocument::removeGroup(int row)
{
    const bool ready = FormReady;
    FormReady = false;
    while (row + 1 < lineCount()) {
        // Has to be read before the deletion, since afterwards another line stands at this index.
        const bool end = isGroupEnd(row + 1);
        deleteLine(row + 1);
        if (end)
            break;
    }
    moveTo(row);
    FormReady = ready;
}

// Fills a line from a typed code or name. Kept means that the user declined to give up a group,
// Unmatched that no item was found, and Filled that the item or the whole group was written. A row
// past the end first gets a new line.
POrderDocument::EntryOutcome POrderDocument::itemEdited(int row, const QString &typed)
{
    if (row >= lineCount()) {
        addLine();
        row = lineCount() - 1;
    }
    if (isGroupLine(row)) {
        // Without a callback the question counts as declined, so a group is never dropped unasked.
        // The typed text is then replaced by the stored item's name.
        if (!(askDeleteGroup && askDeleteGroup())) {
            setLineValue(row, QStringLiteral("ProductCode"),
                         Module1::GetProductName(int(lineNumber(row, QStringLiteral("ProductKey")))));
            return EntryOutcome::Kept;
        }
        removeGroup(row);
    }
    const QString t = typed.trimmed();
    // Stored before the search so that an unmatched entry keeps its text. When an item is found,
    // its full name replaces it.
    setLineValue(row, QStringLiteral("ProductCode"), typed);
    POItem item;
    if (t.isEmpty() || !findItemByCode(t, item)) {
        unmatchedLine(row);
        CalculateTotals();
        return EntryOutcome::Unmatched;
    }
    if (item.prodType == poKGroupLine)
        expandGroup(row, item);
    else
        writeItemLine(row, item, 1, itemPrice(item));
    CalculateTotals();
    return EntryOutcome::Filled;
}

// False means that no item was given or the user kept the group. A key that no item has raises
// ado::Error here, whereas AddItem returns false for it. An inactive item gives a message but is
// entered all the same.
bool POrderDocument::fillFromPicker(int row, int productKey)
{
    if (productKey <= 0)
        return false;
    if (row < lineCount() && isGroupLine(row)) {
        if (!(askDeleteGroup && askDeleteGroup()))
            return false;
        removeGroup(row);
    }
    POItem item;
    if (!readItem(productKey, item))
        throw ado::Error(QStringLiteral("The item was not found."));
    if (row >= lineCount())
        row = addLine();
    if (item.holdSales && message)
        message(QStringLiteral("This Product is placed on inactivite status!"), QString());
    if (item.prodType == poKGroupLine)
        expandGroup(row, item);
    else
        writeItemLine(row, item, 1, itemPrice(item));
    CalculateTotals();
    return true;
}

// Adds an item from outside the grid. currentRow goes in as the preferred line and comes out as
// the line that was written, so repeated calls can continue from it. Unlike typing or picking, it
// doesn't ask about groups.
bool POrderDocument::AddItem(int productKey, bool withoutFind, double quantity, const QString &priceKind, int &currentRow)
{
    if (productKey <= 0)
        return false;
    POItem item;
    if (!readItem(productKey, item))
        return false;
    // Works on a copy, so the item itself keeps its description. Items without a purchase
    // description show their inventory description on the line.
    auto describe = [](POItem i) {
        if (i.poDescription.trimmed().isEmpty())
            i.poDescription = i.invDescription;
        return i;
    };
    if (lineCount() == 0 || currentRow >= lineCount() || currentRow < 0)
        currentRow = addLine();
    // The components go in as ordinary lines, without an opening or closing line. The first one
    // uses the current line if its ProductKey is 0. A free-text line with key -1 counts as taken.
    if (item.prodType == poKGroupLine) {
        for (const POItem &c : groupComponents(productKey)) {
            if (lineNumber(currentRow, QStringLiteral("ProductKey")) != 0)
                currentRow = addLine();
            writeItemLine(currentRow, describe(c), quantity, itemPrice(c, priceKind));
        }
        CalculateTotals();
        return true;
    }
    const POItem line = describe(item);
    const double price = itemPrice(item, priceKind);
    if (lineNumber(currentRow, QStringLiteral("ProductKey")) == 0) {
        writeItemLine(currentRow, line, quantity, price);
    } else {
        // The search starts at the current line and goes down, so the same item further up is not
        // found. With withoutFind set the item always gets a line of its own.
        int found = -1;
        if (!withoutFind)
            for (int r = currentRow; r < lineCount() && found < 0; ++r)
                if (int(lineNumber(r, QStringLiteral("ProductKey"))) == productKey)
                    found = r;
        if (found >= 0) {
            // An existing line keeps its own price: 2 on the line and 3 added give 5, and the
            // extension is 5 times the line's price, not the price worked out above.
            const double q = lineNumber(found, QStringLiteral("Quantity")) + quantity;
            setLineValue(found, QStringLiteral("Quantity"), q);
            setLineValue(found, QStringLiteral("Extention"), q * lineNumber(found, QStringLiteral("UnitPrice")));
            currentRow = found;
        } else {
            currentRow = addLine();
            writeItemLine(currentRow, line, quantity, price);
        }
    }
    CalculateTotals();
    return true;
}

// Scales a group after its quantity was edited. Going from 1 to 3 turns a component of 2 at 5 into
// 6 with an extension of 30. The caller passes the quantity from before the edit, as the line
// already holds the new one. The order's totals are not calculated here.
void POrderDocument::groupQuantityEdited(int row, double oldQuantity)
{
    double q = lineNumber(row, QStringLiteral("Quantity"));
    if (q == oldQuantity)
        return;
    // A group quantity of 0 is turned into 1. Scaling by 0 would clear the component quantities,
    // and no later factor could bring them back.
    if (q == 0) {
        q = 1;
        setLineValue(row, QStringLiteral("Quantity"), 1);
    }
    if (oldQuantity == 0)
        oldQuantity = 1;
    const double factor = q / oldQuantity;
    const bool ready = FormReady;
    FormReady = false;
    double sum = 0;
    for (int r = row + 1; r < lineCount(); ++r) {
        // The closing line keeps quantity 1 and takes the new sum as its price. It also ends the
        // loop, so the lines after the group are not scaled.
        if (isGroupEnd(r)) {
            setLineValue(r, QStringLiteral("Quantity"), 1);
            setLineValue(r, QStringLiteral("UnitPrice"), sum);
            setLineValue(r, QStringLiteral("Extention"), sum);
            break;
        }
        const double lq = lineNumber(r, QStringLiteral("Quantity")) * factor;
        const double e = lq * lineNumber(r, QStringLiteral("UnitPrice"));
        setLineValue(r, QStringLiteral("Quantity"), lq);
        setLineValue(r, QStringLiteral("Extention"), e);
        sum += e;
    }
    moveTo(row);
    FormReady = ready;
}

// ---- line commands ------------------------------------------------------------------

int POrderDocument::addRow()
{
    // The blank line gets the key -1 of a free-text line, not the 0 that AddItem regards as free.
    // The order is not marked as changed by this.
    const int row = addLine();
    setLineValue(row, QStringLiteral("ProductKey"), -1);
    setLineValue(row, QStringLiteral("ProductCode"), QStringLiteral(" "));
    setLineValue(row, QStringLiteral("Description"), QStringLiteral(" "));
    setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("Y"));
    setLineValue(row, QStringLiteral("POrdNomer"), header(QStringLiteral("POrdNomer")));
    return row;
}

// Looks for a line with neither item nor code before adding one. From a row inside the list it
// searches downwards from there; from a row past the end it looks at the last line only, so
// repeated requests don't pile up blank lines.
int POrderDocument::addRowReusingEmpty(int current)
{
    const int n = lineCount();
    auto empty = [this](int r) {
        return lineNumber(r, QStringLiteral("ProductKey")) <= 0
            && poText(lineValue(r, POLineCol::ProductCode)).trimmed().isEmpty();
    };
    if (n > 0) {
        if (current >= n) {
            if (empty(n - 1))
                return n - 1;
        } else {
            for (int r = std::max(current, 0); r < n; ++r)
                if (empty(r))
                    return r;
        }
    }
    return addRow();
}

// A row outside the list is refused with -1, whereas insertLineBefore by itself would append.
int POrderDocument::insertRow(int row)
{
    if (row < 0 || row >= lineCount())
        return -1;
    insertLineBefore(row);
    SetChanged(true);
    return row;
}

// The result is the row to select next: the same index, or the last line when the end was deleted.
// An emptied list gives -1, the same value as a refused row.
int POrderDocument::deleteRow(int row)
{
    if (row < 0 || row >= lineCount())
        return -1;
    deleteLine(row);
    CalculateTotals();
    return std::min(row, lineCount() - 1);
}

// Starts on the line after `row`, or at the top when that is past the end. A search begun in the
// middle does not wrap round, so -1 can mean that the match lies above. Column 0, the line's key,
// is not searched. The cursor is left on the matching line.
int POrderDocument::findRow(const QString &search, bool exact, int row) const
{
    if (search.trimmed().isEmpty())
        return -1;
    const int n = lineCount();
    int start = row + 1;
    if (start >= n)
        start = 0;
    for (int r = std::max(start, 0); r < n; ++r) {
        moveTo(r);
        for (int f = 1; f < rsD->fieldCount(); ++f) {
            const QVariant v = rsD->value(f);
            const int type = rsD->fieldType(f);
            QString s;
            // Numbers of these types are compared as text with two decimals, so an exact search
            // for a quantity of 5 needs "5.00", while a search by part also finds it with "5".
            if (type == ado::adSmallInt || type == ado::adInteger || type == ado::adSingle || type == ado::adDouble)
                s = QString::number(poNumber(v), 'f', 2);
            else
                s = poText(v);
            if (exact ? s.compare(search, Qt::CaseInsensitive) == 0 : s.contains(search, Qt::CaseInsensitive))
                return r;
        }
    }
    return -1;
}

// Only "n" or "N" means not taxable; any other text, including none, is stored as "Y".
void POrderDocument::taxEdited(int row, const QString &t)
{
    setLineValue(row, QStringLiteral("Taxable"), t.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0
                                                     ? QStringLiteral("N")
                                                     : QStringLiteral("Y"));
    CalculateTotals();
}

// Anything but "N" counts as taxable, so an empty cell turns to "N" on the first flip.
void POrderDocument::taxFlipped(int row)
{
    const QString t = poText(lineValue(row, POLineCol::Taxable)).toUpper();
    setLineValue(row, QStringLiteral("Taxable"), t == QLatin1String("N") ? QStringLiteral("Y") : QStringLiteral("N"));
    CalculateTotals();
}

void POrderDocument::taxChosenFromList(int row, int entry)
{
    setLineValue(row, QStringLiteral("Taxable"), entry == 0 ? QStringLiteral("Y") : QStringLiteral("N"));
    SetChanged(true);
    CalculateTotals();
}

// Takes quantity and unit price only; for another column nothing is written and the order is not
// marked. The line's extension follows at once, but the order's totals are left to the caller.
void POrderDocument::padWrite(int row, int column, double value)
{
    if (column == POLineCol::Quantity)
        setLineValue(row, QStringLiteral("Quantity"), value);
    else if (column == POLineCol::UnitPrice)
        setLineValue(row, QStringLiteral("UnitPrice"), value);
    else
        return;
    setLineValue(row, QStringLiteral("Extention"),
                 lineNumber(row, QStringLiteral("UnitPrice")) * lineNumber(row, QStringLiteral("Quantity")));
    SetChanged(true);
}

// The name is shown from a joined column, so it is written beside the key; otherwise the old name
// would stay on screen until the lines are read again.
void POrderDocument::chooseLineWarehouse(int row, int key, const QString &name)
{
    if (key > 0) {
        setLineValue(row, QStringLiteral("Warehouse"), key);
        setLineValue(row, QStringLiteral("WarehouseName"), name);
    }
    SetChanged(true);
}

// A key of 0 or less changes nothing. As with the warehouse, the joined name is written along with
// the key so that both agree.
void POrderDocument::chooseLineCustomer(int row, int key)
{
    if (key <= 0)
        return;
    setLineValue(row, QStringLiteral("Customer"), key);
    setLineValue(row, QStringLiteral("FullName"), Module1::GetCustomerName(key));
    SetChanged(true);
}

// The warehouse name, customer name and received quantity are joined or computed columns and can't
// be typed in any row. On a group's closing line the code, tax, quantity and amounts are locked as
// well, because they come from the components; its description stays open.
bool POrderDocument::cellLocked(int row, int column) const
{
    if (column == POLineCol::WarehouseName || column == POLineCol::FullName || column == POLineCol::ToDayReceiv)
        return true;
    if (row < lineCount() && isGroupEnd(row))
        return column == POLineCol::ProductCode || column == POLineCol::Taxable || column == POLineCol::Quantity
            || column == POLineCol::UnitPrice || column == POLineCol::Extention;
    return false;
}

// Buttons belong to the columns with something to choose from or open. On a group's closing line
// only the customer keeps its button. A row past the end gets the buttons of an ordinary line.
bool POrderDocument::cellHasButton(int row, int column) const
{
    const bool buttoned = column == POLineCol::ProductCode || column == POLineCol::Description
        || column == POLineCol::Taxable || column == POLineCol::WarehouseName || column == POLineCol::FullName;
    if (!buttoned)
        return false;
    if (row < lineCount() && isGroupEnd(row))
        return column == POLineCol::FullName;
    return true;
}

}
