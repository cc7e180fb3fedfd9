/*
 * Keeps one work order or location transfer in memory as two recordsets, rs for the header row and
 * rsD for the lines, and works out amounts, stock checks, groups and assemblies while the user
 * edits. Form_Load has to succeed first, since it opens both recordsets and settles kind,
 * locations, number and rights. Edits write line values, may check stock, and end in
 * CalculateTotals, which writes back only what changed. Zero-based row numbers tie currentRow,
 * stockCheckWaiting, stockMarks and lineNotices to the lines, so inserting or deleting a line has
 * to move them too.
 */
#include "workorders/WorkOrderDocument.h"

#include "core/DocumentRevision.h"
#include "core/DocumentKind.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/PaidStatus.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "core/modFunctions.h"
#include "items/LineStockCut.h"
#include "items/SerialStock.h"
#include "items/StockQuantities.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace WorkOrders {

namespace {

QString woText(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

double woNumber(const QVariant &v)
{
    return Module1::NzDouble(v);
}

// Up to 15 significant digits with no trailing zeros and no group separators, so 2.50 becomes
// "2.5". The same text form serves messages, boxes and ini values.
QString woPlain(double v)
{
    return QString::number(v, 'g', 15);
}

// A number typed into a box or shown there (with group separators); 0 when
// it is none.
double boxNumber(const QString &text)
{
    return modFunctions::ToDoubleOrZero(text.trimmed());
}

// Reads the current row of a Product query, so the caller has to make sure that the recordset is
// not at its end. NonStock and NonDepleting are folded into one flag, because either of them keeps
// the item out of stock counting.
WorkOrderItem itemFrom(const ado::Recordset &r)
{
    WorkOrderItem i;
    i.productKey = int(woNumber(r.value(u"ProductKey")));
    i.fullName = woText(r.value(u"FullName"));
    i.invDescription = woText(r.value(u"InvDescription"));
    i.prodType = int(woNumber(r.value(u"ProdType")));
    i.taxInv = Module1::NzBool(r.value(u"TaxInv"));
    i.salesPrice[0] = woNumber(r.value(u"SalesPrice"));
    i.salesPrice[1] = woNumber(r.value(u"SalesPrice2"));
    i.salesPrice[2] = woNumber(r.value(u"SalesPrice3"));
    i.salesPrice[3] = woNumber(r.value(u"SalesPrice4"));
    i.listPrice = woNumber(r.value(u"ListPrice"));
    i.yourCost = woNumber(r.value(u"YourCost"));
    i.holdSales = Module1::NzBool(r.value(u"HoldSales"));
    i.printItemsGroup = Module1::NzBool(r.value(u"PrintItemsGroup"));
    i.nonStock = Module1::NzBool(r.value(u"NonStock")) || Module1::NzBool(r.value(u"NonDepleting"));
    return i;
}

QString kestrova()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

// A missing key reads as "0" and so counts as off; a value that is a number other than 0 counts as
// on.
bool companyFlag(const char *key)
{
    const QString v = modINI::ReadIniValue(kestrova(), QStringLiteral("CompanyForm"), QLatin1String(key),
                                           QStringLiteral("0"));
    return boxNumber(v) != 0;
}

const QString deleteGroupQuestion = QStringLiteral("Delete this group and all of its member items from the transaction?");

// The product kinds whose quantities are checked against stock. Both checkLineStock and
// ConfirmExistingAtLocation pass over an item of another kind.
bool stockKind(int kind)
{
    return kind == 0 || kind == 2 || kind == 4 || kind == 12;
}

}

// A name that matches none of the others, an empty one included, gives the first sales price, so a
// caller without a price level still gets a price.
double WorkOrderItem::priceByName(const QString &name) const
{
    if (name == QLatin1String("Sales Price 2"))
        return salesPrice[1];
    if (name == QLatin1String("Sales Price 3"))
        return salesPrice[2];
    if (name == QLatin1String("Sales Price 4"))
        return salesPrice[3];
    if (name == QLatin1String("Vendor Price"))
        return listPrice;
    if (name == QLatin1String("Cost"))
        return yourCost;
    return salesPrice[0];
}

// When this is on, checkLineStock lowers a line to what the stock allows; when it is off, the
// shortage is only told and the quantity stays.
bool isNegativeStockOn()
{
    return LineStockCut::active();
}

bool isExistedProductOn()
{
    return companyFlag("ExistedProduct");
}

// Lines belong to their document by InvNomer, not by InvKey, so each new line has to carry the
// header's number to be found again. The WoCol constants serve as positions in this column list,
// so a column moved or added in the middle has to be matched there.
QString workOrderLineQuery()
{
    return QStringLiteral(
        "SELECT InvKey, InvDetKey, ProductCode, Description, Taxable, Quantity, UnitPrice, Extention, ProductKey, InvNomer,"
        " Serial, Warehouse.FullName As Location, Vendor.FullName As Vendor, OrdDetKey, Warehouse, VendorK, ItemType,"
        " PrintItemsGroup, Warranty, TxnLineID"
        " FROM (InvoiceDetail LEFT JOIN Warehouse ON InvoiceDetail.Warehouse = Warehouse.PKey)"
        " LEFT JOIN Vendor ON InvoiceDetail.VendorK = Vendor.VendorKey where InvNomer = ? ORDER BY InvDetKey");
}

// ---- totals ---------------------------------------------------------------------

void CalculateWorkOrderTotals(std::vector<WoTotalsLine> &lines, WoTotalsHeader &h, int priceDecimals,
                              int amountDecimals)
{
    // One pass from top to bottom keeps several running sums at once: the whole document, the
    // stretch since the last subtotal, the same stretch inside a group, and the group itself. Line
    // order therefore decides the result. Each amount is rounded as it is made, so the sums add up
    // the figures shown on the lines.
    auto amount = [amountDecimals](double v) { return Money::roundHalfEven(v, amountDecimals); };
    double subtotal = 0, taxable = 0, sinceSubtotal = 0, inGroupSinceSubtotal = 0, groupSum = 0, previous = 0;
    bool inGroup = false;
    for (WoTotalsLine &l : lines) {
        // With PriceFromAmount the amount leads and the price follows: 100 for 8 units gives 12.5.
        // A quantity of 0 gives price 0 instead of a division by zero. Otherwise quantity times
        // price makes the amount.
        if (h.PriceFromAmount)
            l.UnitPrice = l.Quantity != 0 ? Money::roundHalfEven(l.Extention / l.Quantity, priceDecimals) : 0.0;
        else
            l.Extention = amount(l.Quantity * l.UnitPrice);
        // A discount line holds a percentage in UnitPrice and takes it from the amount of the line
        // just above: 200 above and -10 here give -20. Below a subtotal line it works on that
        // subtotal. As the first line it gives 0, because previous starts at 0.
        if (l.ItemType == WoKind::Discount || l.ItemType == WoKind::DiscountPercent)
            l.Extention = amount(previous * l.UnitPrice / 100);
        // Subtotal and closing lines repeat amounts that are already counted, so they stay out of
        // the sums. Lines of 100 and 50 followed by a subtotal of 150 leave the document at 150,
        // not 300.
        const bool closing = l.ItemType == WoKind::Subtotal || l.ItemType == WoKind::GroupClose;
        if (!closing) {
            subtotal += l.Extention;
            sinceSubtotal += l.Extention;
            inGroupSinceSubtotal += l.Extention;
            groupSum += l.Extention;
            if (l.Taxable.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
                taxable += l.Extention;
        }
        // The opening line's own amount has already gone into the document's sum; the group's sums
        // start again from 0 here, so the closing line shows the members alone.
        if (l.ItemType == WoKind::GroupLine) {
            inGroupSinceSubtotal = 0;
            inGroup = true;
            groupSum = 0;
        } else if (l.ItemType == WoKind::Subtotal) {
            // Inside a group a subtotal covers only the group's lines since its opening or its
            // last subtotal; outside it covers all lines since the last subtotal. With 100, then a
            // group of 30 and 20, a subtotal after the closing line shows 150.
            l.Extention = amount(inGroup ? inGroupSinceSubtotal : sinceSubtotal);
            l.Quantity = 0;
            l.UnitPrice = 0;
            l.Taxable = QStringLiteral("N");
            sinceSubtotal = 0;
            inGroupSinceSubtotal = 0;
        } else if (l.ItemType == WoKind::GroupClose) {
            l.Extention = amount(groupSum);
            l.Quantity = 0;
            l.UnitPrice = 0;
            l.Taxable = QStringLiteral("N");
            inGroup = false;
            inGroupSinceSubtotal = 0;
            groupSum = 0;
        }
        // Taken after subtotal and closing lines got their sums, so that a discount below one of
        // them sees the finished amount.
        previous = l.Extention;
    }
    auto number = [](const QString &t) { return boxNumber(t); };
    double discount = number(h.DiscountText);
    h.discountSet = false;
    const double proc = number(h.DiscountProcText);
    // A percentage wins over a typed discount amount. The discount is kept as a negative number
    // and added: a subtotal of 200 at 10 percent gives -20 and a SubTotal of 180. Without a
    // percentage the typed amount is used as it stands and discountSet stays false, so the
    // header's own value is not written over.
    if (proc != 0) {
        discount = amount(-subtotal * proc / 100);
        h.Discount = discount;
        h.discountSet = true;
    }
    h.SubTotal = amount(subtotal + discount);
    // The discount lowers the taxable part in proportion: with 200 in all, 100 of it taxable and a
    // discount of -20, the tax base becomes 100 - 20 × 100 / 200 = 90. An empty or zero document
    // skips this, as the share cannot be divided out.
    if (subtotal != 0)
        taxable = taxable + discount * taxable / subtotal;
    const double shipping = number(h.ShippingText);
    double tax = number(h.TaxText);
    h.taxSet = false;
    // With CalcTax off the tax in the header is taken as typed and is left alone. With it on, a
    // base of 90 at 8 percent gives 7.20, or 8.00 when shipping of 10 is taxed as well.
    if (h.CalcTax) {
        tax = amount((h.TaxShipping ? taxable + shipping : taxable) * number(h.TaxRateText) / 100);
        h.Tax = tax;
        h.taxSet = true;
    }
    double tax2 = number(h.Tax2Text);
    h.tax2Set = false;
    if (h.CalcTax2) {
        // The second tax works on the same base as the first and does not include it, so the order
        // of the two taxes makes no difference.
        tax2 = amount((h.TaxShipping2 ? taxable + shipping : taxable) * number(h.TaxRate2Text) / 100);
        h.Tax2 = tax2;
        h.tax2Set = true;
    }
    // Continuing the example, 10 shipping, 180 after discount and 7.20 tax make 197.20; with 50
    // paid, 147.20 is due. A payment above the total leaves a negative balance.
    h.Total = amount(shipping + h.SubTotal + tax + tax2);
    h.BalanceDue = amount(h.Total - h.Paid);
}

// ---- loading ----------------------------------------------------------------------

bool WorkOrderDocument::Form_Load()
{
    // All three flags stay off until the document stands, so that what is set during the load does
    // not pass for the user's edits. When the connection is lost the load stops here and returns
    // false with the flags still off.
    FormReady = false;
    EditsTracked = false;
    GridReady = false;
    stockCheckWaiting = -1;
    if (!Module1::CheckmConn()) {
        if (message)
            message(QStringLiteral("Database connection is lost"), QStringLiteral("WorkOrder Load"));
        return false;
    }
    const ado::ConnectionPtr conn = Module1::mConn;
    rs = ado::Recordset::create();
    // The recordset is opened for batch updating: changes to the header collect in it until a
    // batch update sends them to the database.
    rs->Open(QStringLiteral("select * from Invoice where InvKey = ?"), conn, ado::adOpenStatic, ado::adLockBatchOptimistic,
             {pbInvKey});
    // A key whose row no longer exists opens as a new document, and pbNew is corrected so that the
    // steps below treat it as one.
    if (pbNew || rs->RecordCount() == 0) {
        pbNew = true;
        rs->AddNew();
        // Numeric and boolean columns start at 0 instead of null. The first column is passed over
        // and gets no value here. The settings below come after this loop, which would otherwise
        // wipe them.
        for (int f = 1; f < rs->fieldCount(); ++f)
            if (ado::isNumericType(rs->fieldType(f)) || rs->fieldType(f) == ado::adBoolean)
                rs->setValue(f, 0);
        rs->setValue(u"Date", QDateTime(QDate::currentDate(), QTime(0, 0)));
        rs->setValue(u"CurrKey", 1);
        rs->setValue(u"ExchangeRate", 1);
        rs->setValue(u"KeyCode", pbGroup);
        rs->setValue(u"Warehouse", 1);
        // Needs the zeros set above, because the header's present values serve as the defaults for
        // keys the ini file lacks.
        LoadTaxDefaults();
    }
    numberLocked = modINI::ReadIniValue(kestrova(), QStringLiteral("CompanyForm"), QStringLiteral("LockNumber"),
                                        QStringLiteral("0"))
                       .trimmed()
                       .toDouble()
        == 1;
    // A stored row decides its kind.
    const int txnType = int(headerNumber(QStringLiteral("TxnType")));
    if (!pbNew && txnType == 3)
        pbRegim = QStringLiteral("Transfer");
    if (documentKindFromName(pbRegim) == DocumentKind::WorkOrder || (!pbNew && txnType == 2))
        pbManufacture = true;
    // Comes after the kind is settled, so a transfer ends with pbManufacture off even if the lines
    // above switched it on. The steps below rely on the two not being on together.
    if (transfer())
        pbManufacture = false;

    customerName = Module1::GetCustomerName(int(headerNumber(QStringLiteral("Customer"))));
    pbWarehouseD = 0;
    pbProductKey = 0;
    txtProductNomer.clear();
    txtProductName.clear();
    txtQuantity = QStringLiteral("1");
    txtPrice = Money::text(0.0, Module1::PriceDecimals);
    txtSerial.clear();
    txtExpiration.clear();
    // The assembled item of a stored work order is not in the Invoice row: it is the
    // ReceiverDetail row marked 'm' that the header's OrdKey points to. When that row is missing,
    // the defaults set just above stay: no product, quantity 1 and price 0.
    if (pbManufacture && !pbNew) {
        const ado::QueryResult m = conn->query(
            QStringLiteral("select ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Serial, Warranty, Warehouse,"
                           " Customer from ReceiverDetail where RecDetKey = ? and ReceiverNomer = 'm'"),
            {int(headerNumber(QStringLiteral("OrdKey")))});
        if (m.rows > 0) {
            pbProductKey = int(woNumber(m.value(0, 0)));
            txtProductNomer = woText(m.value(0, 1));
            txtProductName = woText(m.value(0, 2));
            txtQuantity = woPlain(woNumber(m.value(0, 3)));
            txtPrice = Money::text(woNumber(m.value(0, 4)), Module1::PriceDecimals);
            txtSerial = woText(m.value(0, 5));
            const QVariant w = m.value(0, 6);
            if (!w.isNull() && w.isValid())
                txtExpiration = w.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm"));
            pbWarehouseD = int(woNumber(m.value(0, 7)));
            pbCustomer = int(woNumber(m.value(0, 8)));
        }
    }
    // A transfer's destination is read from the first arrival row, the one with the lowest
    // RecDetKey, and stands for the whole document.
    if (transfer() && !pbNew) {
        const ado::QueryResult t = conn->query(
            QStringLiteral("select Warehouse, Customer from ReceiverDetail where Transfer = ? order by RecDetKey"), {pbInvKey});
        if (t.rows > 0) {
            pbWarehouseD = int(woNumber(t.value(0, 0)));
            pbCustomer = int(woNumber(t.value(0, 1)));
        }
    }
    // Without a stored arrival the header still names the destination.
    if (pbWarehouseD <= 0 && !pbNew)
        pbWarehouseD = int(headerNumber(QStringLiteral("TermPkey")));
    // Whether the source was ever picked is not stored, so it is worked out: a header warehouse
    // equal to the receiving one counts as not chosen. Warehouse 3 with destination 3 is unchosen,
    // 3 with destination 5 is chosen. A destination of 0 counts as location 1, as headerWarehouse
    // does for the source.
    sourceUnchosen = pbNew || headerWarehouse() == (pbWarehouseD > 0 ? pbWarehouseD : 1);

    proposedNumber.clear();
    numberTyped = false;
    // The lines are read further down by pbInvNomer. A new document uses a placeholder there, so
    // lines already stored under the proposed number are not drawn in. A stored document with a
    // blank number gets its own placeholder, as a blank would match the blank-numbered lines of
    // other documents too.
    if (pbNew) {
        pbInvNomer = WoPlaceholderNew;
        proposedNumber = transfer() ? Module1::NextTransferNumber() : Module1::NextWorkOrderNumber();
        rs->setValue(u"InvNomer", proposedNumber);
    } else {
        const QString stored = headerText(QStringLiteral("InvNomer"));
        pbInvNomer = stored.trimmed().isEmpty() ? WoPlaceholderStored : stored;
    }

    // Rights: a new document needs the "new" right of its kind, a stored one
    // the "edit" right unless it waits (status 1).
    using R = Module1::Right::Id;
    const Module1::UserRights &rights = Module1::CurrentSession.rights;
    if (pbNew) {
        saveAllowed = rights.allowed(transfer() ? R::TransferNew : R::WorkOrderNew);
        if (pbManufacture) {
            txtProductNomer = pbAssName;
            txtProductName = pbAssDescription;
            // An assembly handed over without a quantity is built once.
            const double q = pbAssQuantity == 0 ? 1 : pbAssQuantity;
            txtQuantity = woPlain(q);
            txtPrice = Money::text(pbAssPrice, Module1::PriceDecimals);
        }
    } else {
        saveAllowed = rights.allowed(transfer() ? R::TransferEdit : R::WorkOrderEdit)
            || int(headerNumber(QStringLiteral("Status"))) == 1;
    }
    // The price as the program put it there; priceTyped compares against it to tell whether the
    // user changed it.
    priceShown = txtPrice;

    rsD = ado::Recordset::create();
    rsD->Open(workOrderLineQuery(), conn, ado::adOpenStatic, ado::adLockBatchOptimistic, {pbInvNomer});
    stockMarks.clear();
    // The lines are read again: what their checks told is no longer theirs.
    if (lineNotices)
        lineNotices->withdrawAll();
    // A new document starts with one line to type into. Its texts are single spaces, which
    // isEmptyLine trims away, so the line still counts as blank.
    if (pbNew) {
        rsD->AddNew();
        rsD->setValue(WoCol::ProductCode, QStringLiteral(" "));
        rsD->setValue(WoCol::Description, QStringLiteral(" "));
        rsD->setValue(WoCol::Taxable, QStringLiteral(" "));
        rsD->setValue(WoCol::InvNomer, header(QStringLiteral("InvNomer")));
        rsD->Update();
    }
    currentRow = lineCount() > 0 ? 0 : -1;
    if (lineCount() > 0)
        rsD->MoveFirst();
    // Has to come before the totals, which take paidAmount from here for the balance due.
    refreshPaid();
    setHeader(QStringLiteral("TxnType"), transfer() ? 3 : 2);
    // CalculateTotals does nothing while GridReady is off, so it is switched on before the call
    // and not with the other flags.
    GridReady = true;
    if (!pbNew)
        CalculateTotals();
    // Read after the totals, which set the balance due.
    updatePaidStatus();
    // CalculateTotals marks the document as changed; a document just opened must not be, so the
    // mark is taken off after it.
    SetChanged(false);
    FormReady = true;
    EditsTracked = true;
    return true;
}

// Each kind of document keeps its own tax defaults in the ini section named by pbRegim. A key that
// is missing there leaves the header's value as it is.
void WorkOrderDocument::LoadTaxDefaults()
{
    const QString file = kestrova();
    for (const char *r : {"TaxRate", "TaxRate2"}) {
        const QString key = QLatin1String(r);
        setHeader(key, boxNumber(modINI::ReadIniValue(file, pbRegim, key, woPlain(headerNumber(key)))));
    }
    for (const char *sw : {"CalcTax", "CalcTax2", "TaxShipping", "TaxShipping2"}) {
        const QString key = QLatin1String(sw);
        const QString v = modINI::ReadIniValue(file, pbRegim, key,
                                               Module1::NzBool(header(key)) ? QStringLiteral("1") : QStringLiteral("0"));
        const QString t = v.trimmed();
        // Switches are accepted as the word True in any case or as a number: "true", "1" and "-1"
        // switch on, while "0" and text that is no number switch off.
        setHeader(key, t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || boxNumber(t) != 0 ? 1 : 0);
    }
}

// Writes the six tax values to the same section and keys that LoadTaxDefaults reads, so the next
// new document of this kind starts with them. Does nothing before a header has been opened.
void WorkOrderDocument::SaveFormSettings() const
{
    if (!rs)
        return;
    const QString file = kestrova();
    for (const char *r : {"TaxRate", "TaxRate2"})
        modINI::WriteIniValue(file, pbRegim, QLatin1String(r), woPlain(headerNumber(QLatin1String(r))));
    for (const char *sw : {"CalcTax", "CalcTax2", "TaxShipping", "TaxShipping2"})
        modINI::WriteIniValue(file, pbRegim, QLatin1String(sw),
                              Module1::NzBool(header(QLatin1String(sw))) ? QStringLiteral("1") : QStringLiteral("0"));
}

// Leaves a new document at 0 paid, as no payment can point to it yet. Any paid amount other than 0
// locks the customer; CalculateTotals uses paidAmount for the balance due, so the totals have to
// be worked out again after a change here.
void WorkOrderDocument::refreshPaid()
{
    // What the customer payments applied to this document paid; cancelled
    // payment lines do not count.
    paidAmount = pbInvKey > 0 ? woNumber(Module1::RequireConnection()->scalar(
                                    QStringLiteral("select sum(PaidAmount) from PaymentDetail where Payment = 'Invoice' and "
                                                   "InvKey = ? and (Status = 0 or Status is null)"),
                                    {pbInvKey}))
                              : 0.0;
    // The payments now shown are the stored ones: a save no longer counts
    // them as another workstation's.
    if (rs && pbInvKey > 0)
        DocumentRevision::takeStoredPaid(*Module1::RequireConnection(),
                                         transfer() ? DocumentKind::Transfer : DocumentKind::WorkOrder, pbInvKey, *rs);
    customerLocked = paidAmount != 0;
    // Only clears the line. Its text for a paid document comes from updatePaidStatus, which needs
    // the totals and so has to run later.
    if (!customerLocked)
        statusLine.clear();
}

// Reads Total and BalanceDue from the header, so a call before CalculateTotals would show the
// figures of the last calculation.
void WorkOrderDocument::updatePaidStatus()
{
    statusLine = customerLocked ? PaidStatus::statusLine(QStringLiteral("Invoice"), headerNumber(QStringLiteral("Total")),
                                                         headerNumber(QStringLiteral("BalanceDue")))
                                : QString();
}

// The callback runs on each call, also when the value stays the same, so a listener must put up
// with repeats.
void WorkOrderDocument::SetChanged(bool value)
{
    changed = value;
    if (changedState)
        changedState(value);
}

// ---- header -----------------------------------------------------------------------

QVariant WorkOrderDocument::header(const QString &column) const
{
    // The header accessors read and write the current row of rs without testing that rs exists, so
    // they may be called only once Form_Load has opened it.
    return rs->value(column);
}

void WorkOrderDocument::setHeader(const QString &column, const QVariant &value)
{
    rs->setValue(column, value);
}

double WorkOrderDocument::headerNumber(const QString &column) const
{
    return woNumber(rs->value(column));
}

QString WorkOrderDocument::headerText(const QString &column) const
{
    return woText(rs->value(column));
}

// A header without a warehouse stands for location 1, so the result is at least 1 and can go
// straight into a stock query.
int WorkOrderDocument::headerWarehouse() const
{
    const int w = int(headerNumber(QStringLiteral("Warehouse")));
    return w > 0 ? w : 1;
}

// The source location is noted before anything is written, because changing the destination may
// move the source with it. Comparing it afterwards shows whether the lines now draw on other stock
// and have to be checked again.
void WorkOrderDocument::destinationChosen(int warehouseKey, bool copyAddress)
{
    const int sourceBefore = sourceLocation();
    pbWarehouseD = warehouseKey;
    if (copyAddress && warehouseKey > 0) {
        const ado::QueryResult w = Module1::RequireConnection()->query(
            QStringLiteral("select Address1, Address2, Address3, Address4 from Warehouse where PKey = ?"), {warehouseKey});
        // A warehouse that is not found leaves the ship-to address as it was; one that is found
        // replaces all four lines, with empty texts for nulls.
        if (w.rows > 0)
            for (int i = 0; i < 4; ++i)
                setHeader(QStringLiteral("ShipTo%1").arg(i + 1), woText(w.value(0, i)));
    }
    setHeader(QStringLiteral("TermPkey"), pbWarehouseD);
    // While the user has not picked a source, the header's warehouse moves along: going from
    // destination 2 to 5 makes 5 the source as well.
    if (warehouseKey > 0 && sourceFollowsReceiving())
        setHeader(QStringLiteral("Warehouse"), warehouseKey);
    // The components follow the receiving location: they leave it now.
    if (sourceLocation() != sourceBefore)
        stockSourceChanged();
    SetChanged(true);
}

// True for a work order whose source location was neither shown nor chosen: its components are
// taken from where the finished item is received. A transfer is excluded, since its source and
// destination are separate choices.
bool WorkOrderDocument::sourceFollowsReceiving() const
{
    return pbManufacture && !transfer() && !sourceShown && sourceUnchosen;
}

// An explicit choice ends the following of the destination for good, so sourceUnchosen is cleared
// before the new source is compared with the old. A repeated choice of the same location causes no
// new stock check.
void WorkOrderDocument::sourceChosen(int warehouseKey)
{
    const int sourceBefore = sourceLocation();
    setHeader(QStringLiteral("Warehouse"), warehouseKey);
    sourceUnchosen = false;
    if (sourceLocation() != sourceBefore)
        stockSourceChanged();
    SetChanged(true);
}

// The one place that decides where components leave from; the stock checks reach it through
// stockLocation. While the source follows an unset destination, the header's warehouse still
// applies.
int WorkOrderDocument::sourceLocation() const
{
    if (sourceFollowsReceiving() && pbWarehouseD > 0)
        return pbWarehouseD;
    return headerWarehouse();
}

// With ItemLocation on, a line's own warehouse comes first; a line without one falls back to the
// document's source.
int WorkOrderDocument::stockLocation(int row) const
{
    if (Module1::NzBool(header(QStringLiteral("ItemLocation")))) {
        const int own = int(lineNumber(row, QStringLiteral("Warehouse")));
        if (own > 0)
            return own;
    }
    return sourceLocation();
}

// Currency 1 is the base and is not converted. For other currencies the price is divided by the
// rate, so 100 at a rate of 1.25 becomes 80. A rate of 0 leaves the price alone rather than
// dividing by it.
double WorkOrderDocument::converted(double price) const
{
    const double rate = headerNumber(QStringLiteral("ExchangeRate"));
    if (headerNumber(QStringLiteral("CurrKey")) > 1 && rate != 0)
        return Money::roundHalfEven(price / rate, Module1::PriceDecimals);
    return price;
}

// ---- lines --------------------------------------------------------------------------

int WorkOrderDocument::lineCount() const
{
    return rsD ? int(rsD->RecordCount()) : 0;
}

// Rows count from 0 here and from 1 in the recordset. Though const, this moves the cursor that all
// line access shares, so a loop that walks rsD with MoveNext must not call lineValue or
// setLineValue on another row in between.
bool WorkOrderDocument::moveTo(int row) const
{
    if (row < 0 || row >= lineCount())
        return false;
    if (rsD->AbsolutePosition() != row + 1)
        rsD->setAbsolutePosition(row + 1);
    return true;
}

// A row out of range gives an invalid value, which lineNumber turns into 0 and lineText into an
// empty text. Callers can therefore ask about a row that does not exist without testing it first.
QVariant WorkOrderDocument::lineValue(int row, int column) const
{
    return moveTo(row) ? rsD->value(column) : QVariant();
}

QVariant WorkOrderDocument::lineValue(int row, const QString &column) const
{
    return moveTo(row) ? rsD->value(column) : QVariant();
}

double WorkOrderDocument::lineNumber(int row, const QString &column) const
{
    return woNumber(lineValue(row, column));
}

QString WorkOrderDocument::lineText(int row, const QString &column) const
{
    return woText(lineValue(row, column));
}

// A row out of range is passed over silently, so a caller that must know whether the value was
// stored has to test the row itself.
void WorkOrderDocument::setLineValue(int row, const QString &column, const QVariant &value)
{
    if (moveTo(row))
        rsD->setValue(column, value);
}

void WorkOrderDocument::setLineValue(int row, int column, const QVariant &value)
{
    if (moveTo(row))
        rsD->setValue(column, value);
}

int WorkOrderDocument::addLine()
{
    return addLine(LineValues{});
}

// Moves to the row once and then writes the values in the order given, so a column named twice
// keeps the last one.
void WorkOrderDocument::setLineValues(int row, const LineValues &values)
{
    if (!moveTo(row))
        return;
    for (const auto &[column, value] : values)
        rsD->setValue(column, value);
}

// Returns the new line's index, which is the last one. currentRow, stock marks and notices stay as
// they are, because no line moves.
int WorkOrderDocument::addLine(const LineValues &values)
{
    // A new line's own values, where the given ones do not replace them; the
    // row is added whole, so a value its column refuses adds no line.
    std::vector<QVariant> row(size_t(rsD->fieldCount()));
    row[WoCol::ProductCode] = QStringLiteral(" ");
    row[WoCol::Description] = QStringLiteral(" ");
    row[WoCol::Taxable] = QStringLiteral("Y");
    row[WoCol::InvNomer] = header(QStringLiteral("InvNomer"));
    // The columns are tested before the row is added, so a wrong position throws the recordset's
    // usual error 3265 and leaves the lines unchanged.
    for (const auto &[column, value] : values) {
        if (column < 0 || size_t(column) >= row.size())
            throw ado::Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                            "name or ordinal."),
                             QStringLiteral("ADODB.Recordset"), 3265);
        row[size_t(column)] = value;
    }
    rsD->appendRow(std::move(row));
    return lineCount() - 1;
}

// A row that is out of range, as in an empty document, gets a line at the end instead. Otherwise
// the line at row and those below move down by one, and their marks and notices go with them.
void WorkOrderDocument::insertLineBefore(int row)
{
    if (row < 0 || row >= lineCount()) {
        addLine();
        return;
    }
    moveTo(row);
    Module1::InsertRecord(*rsD, 1, false, WoCol::InvDetKey);
    // The line whose stock check waits keeps it where it moved.
    if (stockCheckWaiting >= row)
        ++stockCheckWaiting;
    shiftStockMarks(row, 1);
    if (lineNotices)
        lineNotices->linesInserted(row, 1);
}

void WorkOrderDocument::insertLinesAfter(int row, int count)
{
    // Behind the last line no row changes its number, so the lines are simply added and there is
    // nothing to shift. These come without values, not even the document's number; fillLine and
    // expandGroup put that in.
    if (row >= lineCount() - 1) {
        for (int i = 0; i < count; ++i) {
            rsD->AddNew();
            rsD->Update();
        }
        return;
    }
    moveTo(row);
    Module1::InsertRecord(*rsD, count, true, WoCol::InvDetKey);
    if (stockCheckWaiting > row)
        stockCheckWaiting += count;
    // The line at row itself stays put, so shifting starts one below it: with 2 lines inserted
    // after row 4, a mark on row 5 moves to 7.
    shiftStockMarks(row + 1, count);
    if (lineNotices)
        lineNotices->linesInserted(row + 1, count);
}

// Everything tied to row numbers is brought in line before the record goes. A waiting stock check
// on this very line is dropped, and one on a later line moves up with it. Totals are left to the
// caller, so several lines can be deleted with one calculation.
void WorkOrderDocument::deleteLine(int row)
{
    if (!moveTo(row))
        return;
    if (stockCheckWaiting == row)
        stockCheckWaiting = -1;
    else if (stockCheckWaiting > row)
        --stockCheckWaiting;
    // Removed before the shift, as the line moving up into this row would otherwise inherit the
    // deleted line's mark.
    stockMarks.remove(row);
    shiftStockMarks(row + 1, -1);
    if (lineNotices)
        lineNotices->linesRemoved(row, 1);
    rsD->Delete();
    // Puts the cursor on the line that moved into the gap, or on the new last line when the last
    // one was deleted. In an emptied document currentRow becomes -1 below.
    if (lineCount() > 0)
        rsD->setAbsolutePosition(std::min(row, lineCount() - 1) + 1);
    if (currentRow >= lineCount())
        currentRow = lineCount() - 1;
}

// Texts of spaces alone count as blank, since new lines are given single spaces. A line with only
// a quantity or a price is not empty.
bool WorkOrderDocument::isEmptyLine(int row) const
{
    return lineText(row, QStringLiteral("ProductCode")).trimmed().isEmpty()
        && lineText(row, QStringLiteral("Description")).trimmed().isEmpty()
        && lineNumber(row, QStringLiteral("Quantity")) == 0 && lineNumber(row, QStringLiteral("UnitPrice")) == 0;
}

// True for the first and the last line of a group, not for its members. Neither stands for goods
// of its own, so stock counts and compositions pass them over.
bool WorkOrderDocument::isGroupEnd(int row) const
{
    const int type = int(lineNumber(row, QStringLiteral("ItemType")));
    return type == WoKind::GroupLine || type == WoKind::GroupClose;
}

// Gives the first and last row of the group, both included, when asked at either end; other lines
// give only themselves. With a group opening at 2 and closing at 5, rows 2 and 5 both give 2 to 5,
// while row 3 gives 3 to 3.
QPair<int, int> WorkOrderDocument::groupBlock(int row) const
{
    const int type = int(lineNumber(row, QStringLiteral("ItemType")));
    if (type == WoKind::GroupLine) {
        for (int r = row + 1; r < lineCount(); ++r)
            if (int(lineNumber(r, QStringLiteral("ItemType"))) == WoKind::GroupClose)
                return {row, r};
        // A group without a closing line reaches to the end of the document, and below a closing
        // line without an opening one reaches back to the first line.
        return {row, lineCount() - 1};
    }
    if (type == WoKind::GroupClose) {
        for (int r = row - 1; r >= 0; --r)
            if (int(lineNumber(r, QStringLiteral("ItemType"))) == WoKind::GroupLine)
                return {r, row};
        return {0, row};
    }
    return {row, row};
}

int WorkOrderDocument::deleteLineOrGroup(int row)
{
    const QPair<int, int> block = groupBlock(row);
    FormReady = false;
    // Goes from the bottom up, so the rows still to be deleted keep their numbers.
    for (int r = block.second; r >= block.first; --r)
        deleteLine(r);
    FormReady = true;
    CalculateTotals();
    // The inner maximum keeps the upper bound from falling below 0 in an emptied document, which
    // clamp does not allow.
    const int stand = std::clamp(block.first, 0, std::max(0, lineCount() - 1));
    currentRow = lineCount() > 0 ? stand : -1;
    return currentRow;
}

// Gives false for a row that does not exist. The item code has its own lock, itemCodeLocked, which
// applies to all lines alike.
bool WorkOrderDocument::cellEditable(int row, int column) const
{
    if (row < 0 || row >= lineCount())
        return false;
    if (column == WoCol::ProductCode && itemCodeLocked)
        return false;
    const int type = int(lineNumber(row, QStringLiteral("ItemType")));
    // A group's closing line is the group's sum: its code, quantity and price stay.
    if (type == WoKind::GroupClose
        && (column == WoCol::ProductCode || column == WoCol::Quantity || column == WoCol::UnitPrice))
        return false;
    // Relies on tax, quantity, price and amount standing side by side in the line query. They open
    // only once the line has an item code.
    if (column >= WoCol::Taxable && column <= WoCol::Extention)
        return !lineText(row, QStringLiteral("ProductCode")).trimmed().isEmpty();
    return true;
}

// The column holds only Y or N after an edit: N in either case gives N, and other text, a blank
// included, gives Y.
void WorkOrderDocument::taxEdited(int row, const QString &text)
{
    setLineValue(row, QStringLiteral("Taxable"),
                 text.trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 ? QStringLiteral("N")
                                                                                    : QStringLiteral("Y"));
    CalculateTotals();
}

// Scales the members of a group when the quantity on its opening line changes; for other lines it
// does nothing. Totals and stock checks are left to quantityEdited, which calls it.
void WorkOrderDocument::groupQuantityEdited(int row, double before)
{
    if (int(lineNumber(row, QStringLiteral("ItemType"))) != WoKind::GroupLine)
        return;
    double now = lineNumber(row, QStringLiteral("Quantity"));
    if (now == before)
        return;
    // A group cannot stand at 0, because the members would all become 0 and could not be scaled
    // back up. It is put back to 1.
    if (now == 0) {
        now = 1;
        setLineValue(row, QStringLiteral("Quantity"), 1);
    }
    // From 2 groups to 6 the factor is 3, so a member with quantity 4 goes to 12. A former
    // quantity of 0 is taken as 1.
    const double factor = now / (before == 0 ? 1 : before);
    FormReady = false;
    double sum = 0;
    for (int r = row + 1; r < lineCount(); ++r) {
        if (int(lineNumber(r, QStringLiteral("ItemType"))) == WoKind::GroupClose) {
            setLineValue(r, QStringLiteral("Quantity"), 1);
            setLineValue(r, QStringLiteral("UnitPrice"), sum);
            setLineValue(r, QStringLiteral("Extention"), sum);
            break;
        }
        const double q = lineNumber(r, QStringLiteral("Quantity")) * factor;
        // The quantity a member was cut from grows by the same factor, so that putting it back
        // later gives the amount for the new number of groups.
        if (const auto mark = stockMarks.find(r); mark != stockMarks.end() && mark->cutFrom)
            *mark->cutFrom *= factor;
        const double e = Money::roundHalfEven(q * lineNumber(r, QStringLiteral("UnitPrice")), Module1::AmountDecimals);
        setLineValue(r, QStringLiteral("Quantity"), q);
        setLineValue(r, QStringLiteral("Extention"), e);
        sum += e;
    }
    FormReady = true;
    currentRow = row;
}

// Takes the quantity from before the edit, which the caller has to note before the cell is stored.
// The members of a group are scaled first, then the line's stock and lot are checked, and the
// totals come last because the check may have lowered the quantity.
void WorkOrderDocument::quantityEdited(int row, double before)
{
    if (row < 0 || row >= lineCount())
        return;
    groupQuantityEdited(row, before);
    // The cell's editor stored again the quantity the stock check cut the
    // line to (a command, a click elsewhere): the user changed nothing, the
    // cut stands and stays told.
    if (const auto mark = stockMarks.constFind(row); mark != stockMarks.cend() && mark->cutFrom
        && stockCheckWaiting != row && lineNumber(row, QStringLiteral("Quantity")) == before) {
        CalculateTotals();
        currentRow = row;
        return;
    }
    // The check that was put off until a quantity came is run right here, so it must not run again
    // later.
    if (stockCheckWaiting == row)
        stockCheckWaiting = -1;
    // The quantity typed is the user's: no cut of the stock check stands.
    if (const auto mark = stockMarks.find(row); mark != stockMarks.end())
        mark->cutFrom.reset();
    CheckLineStock(row, stockLocation(row));
    // Runs after the stock check on purpose: it reads the quantity as that check left it.
    CheckExpirationLot(row);
    CalculateTotals();
    currentRow = row;
}

// Compares the line with the stock of its own expiration date, or with the undated stock when it
// has none. It only tells of a shortage and does not change the quantity, and a shortage that is
// over has its notice withdrawn.
void WorkOrderDocument::CheckExpirationLot(int row)
{
    const int key = int(lineNumber(row, QStringLiteral("ProductKey")));
    // Items that move no stock have no lots to run short of.
    if (key <= 0 || isGroupEnd(row) || Module1::IsNonStockProduct(key)) {
        lineFine(row, LineNotices::Check::Lot);
        return;
    }
    int location = int(lineNumber(row, QStringLiteral("Warehouse")));
    if (location <= 0)
        location = 1;
    const QVariant w = lineValue(row, QStringLiteral("Warranty"));
    const bool dated = w.isValid() && !w.isNull();
    const double r = Module1::WarrantyLotQuantity(key, location, rsD, std::max(0, pbInvKey),
                                                  dated ? w.toDateTime() : QDateTime());
    if (r >= 0) {
        lineFine(row, LineNotices::Check::Lot);
        return;
    }
    // A negative r is the shortfall, so adding the line's quantity gives what there is: a quantity
    // of 10 with r at -3 reads as only 7 units.
    const QString have = woPlain(r + lineNumber(row, QStringLiteral("Quantity")));
    const QString code = lineText(row, QStringLiteral("ProductCode"));
    tellAboutLine(row, LineNotices::Check::Lot, dated ? QStringLiteral("You have only ") + have + QStringLiteral(" units of the item '") + code
                              + QStringLiteral("' with expiration date- ")
                              + w.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm"))
                        : QStringLiteral("You have only ") + have + QStringLiteral(" units of the item '") + code
                              + QStringLiteral("' without expiration date."),
                  QString());
}

// Searches forward from the line after from and returns the first match, or -1. It does not wrap
// round to the lines above; only when from is the last line does it start again at the top. The
// cursor moves along, but currentRow does not.
int WorkOrderDocument::findLine(int from, const QString &text, bool exact) const
{
    const QString needle = text.trimmed();
    const int n = lineCount();
    if (needle.isEmpty() || n == 0)
        return -1;
    int start = from + 1;
    if (start >= n || start < 0)
        start = 0;
    for (int r = start; r < n; ++r) {
        moveTo(r);
        // The first column is left out, so a record key does not turn up as a match.
        for (int f = 1; f < rsD->fieldCount(); ++f) {
            const QVariant v = rsD->value(f);
            const int type = rsD->fieldType(f);
            QString t;
            // Numbers are compared as text with two decimals: a quantity of 5 is 5.00, so a
            // partial search finds it with 5, while an exact one needs 5.00 typed.
            if (type == ado::adSmallInt || type == ado::adInteger || type == ado::adSingle || type == ado::adDouble
                || type == ado::adCurrency || type == ado::adNumeric || type == ado::adBigInt)
                t = QLocale::c().toString(woNumber(v), 'f', 2);
            else
                t = woText(v);
            if (exact ? t.compare(needle, Qt::CaseInsensitive) == 0 : t.contains(needle, Qt::CaseInsensitive))
                return r;
        }
    }
    return -1;
}

// ---- totals ---------------------------------------------------------------------------

void WorkOrderDocument::CalculateTotals()
{
    // GridReady also guards against a second entry: setting values below could lead back here, and
    // a nested run would move the cursor the loops depend on.
    if (!GridReady || !rsD || !rs)
        return;
    GridReady = false;
    const int keep = currentRow;
    try {
        // The lines are copied twice, one copy to be calculated and one to compare with. Values
        // that came out the same are not written, so the recordset does not take untouched lines
        // for edited ones.
        std::vector<WoTotalsLine> before;
        const int n = lineCount();
        before.reserve(size_t(n));
        if (n > 0) {
            rsD->MoveFirst();
            // Reads by column position while stepping through rsD, without the row accessors, so
            // that the cursor is moved by this loop alone.
            for (int i = 0; i < n; ++i, rsD->MoveNext()) {
                WoTotalsLine l;
                l.Quantity = woNumber(rsD->value(WoCol::Quantity));
                l.UnitPrice = woNumber(rsD->value(WoCol::UnitPrice));
                l.Extention = woNumber(rsD->value(WoCol::Extention));
                l.ItemType = int(woNumber(rsD->value(WoCol::ItemType)));
                l.Taxable = woText(rsD->value(WoCol::Taxable));
                before.push_back(std::move(l));
            }
        }
        std::vector<WoTotalsLine> after = before;
        WoTotalsHeader h;
        auto text = [this](const char *c) { return woPlain(headerNumber(QLatin1String(c))); };
        h.DiscountProcText = text("DiscountProc");
        h.DiscountText = text("Discount");
        h.ShippingText = text("Shipping");
        h.TaxRateText = text("TaxRate");
        h.TaxRate2Text = text("TaxRate2");
        h.TaxText = text("Tax");
        h.Tax2Text = text("Tax2");
        h.CalcTax = Module1::NzBool(header(QStringLiteral("CalcTax")));
        h.TaxShipping = Module1::NzBool(header(QStringLiteral("TaxShipping")));
        h.CalcTax2 = Module1::NzBool(header(QStringLiteral("CalcTax2")));
        h.TaxShipping2 = Module1::NzBool(header(QStringLiteral("TaxShipping2")));
        h.PriceFromAmount = PriceFromAmount;
        h.Paid = paidAmount;
        CalculateWorkOrderTotals(after, h, Module1::PriceDecimals, Module1::AmountDecimals);
        if (n > 0) {
            rsD->MoveFirst();
            for (int i = 0; i < n; ++i, rsD->MoveNext()) {
                const WoTotalsLine &a = after[size_t(i)];
                const WoTotalsLine &b = before[size_t(i)];
                if (a == b)
                    continue;
                if (a.Quantity != b.Quantity)
                    rsD->setValue(WoCol::Quantity, a.Quantity);
                if (a.UnitPrice != b.UnitPrice)
                    rsD->setValue(WoCol::UnitPrice, a.UnitPrice);
                if (a.Extention != b.Extention)
                    rsD->setValue(WoCol::Extention, a.Extention);
                if (a.Taxable != b.Taxable)
                    rsD->setValue(WoCol::Taxable, a.Taxable);
            }
        }
        // Discount and taxes go back only when they were calculated; amounts typed by the user
        // stay as entered. SubTotal, Total and BalanceDue are derived each time.
        if (h.discountSet)
            setHeader(QStringLiteral("Discount"), h.Discount);
        if (h.taxSet)
            setHeader(QStringLiteral("Tax"), h.Tax);
        if (h.tax2Set)
            setHeader(QStringLiteral("Tax2"), h.Tax2);
        setHeader(QStringLiteral("SubTotal"), h.SubTotal);
        setHeader(QStringLiteral("Total"), h.Total);
        setHeader(QStringLiteral("BalanceDue"), h.BalanceDue);
    } catch (...) {
        // Without this an error halfway would leave GridReady off, and each later call would
        // return at once with stale totals.
        GridReady = true;
        throw;
    }
    // The loops leave the cursor behind the last line, so it is taken back to the current one.
    if (keep >= 0 && keep < lineCount())
        moveTo(keep);
    GridReady = true;
    SetChanged(true);
}

// ---- item entry -------------------------------------------------------------------------

bool WorkOrderDocument::findItem(const QString &codeOrName, WorkOrderItem &item)
{
    // Matches the trimmed text against code or name. When several products match, the one with the
    // lowest ProductKey wins, so the same text finds the same item each time. On false the item
    // passed in is left untouched.
    ado::Recordset r;
    const QString t = codeOrName.trimmed();
    r.Open(QStringLiteral("select * from Product WHERE ProductCode = ? OR ProductName = ? ORDER BY ProductKey"),
           Module1::RequireConnection(), ado::adOpenForwardOnly, ado::adLockReadOnly, {t, t});
    if (r.EOF_())
        return false;
    item = itemFrom(r);
    return true;
}

bool WorkOrderDocument::readItem(int productKey, WorkOrderItem &item)
{
    ado::Recordset r;
    r.Open(QStringLiteral("select * from Product where ProductKey = ?"), Module1::RequireConnection(),
           ado::adOpenForwardOnly, ado::adLockReadOnly, {productKey});
    if (r.EOF_())
        return false;
    item = itemFrom(r);
    return true;
}

// Lists the parts of a group or assembly in the order of their ProductSet keys. The set's quantity
// is read under the name SetQuantity to keep it apart from the columns of Product.*. The left join
// also returns a part whose product is gone, with nulls in the product's columns.
QList<WorkOrderItem> WorkOrderDocument::components(int groupKey)
{
    ado::Recordset r;
    r.Open(QStringLiteral("SELECT ProductSet.Quantity AS SetQuantity, Product.* FROM ProductSet LEFT JOIN Product ON "
                          "ProductSet.Component = Product.ProductKey where ProductGroup = ? ORDER BY ProductSet.PKey"),
           Module1::RequireConnection(), ado::adOpenForwardOnly, ado::adLockReadOnly, {groupKey});
    QList<WorkOrderItem> list;
    for (; !r.EOF_(); r.MoveNext()) {
        WorkOrderItem i = itemFrom(r);
        i.componentQuantity = woNumber(r.value(u"SetQuantity"));
        list << i;
    }
    return list;
}

// Writes a whole item onto a line that exists already, replacing quantity and price with the given
// ones. It does not check stock or work out totals; callers do that once they have finished their
// lines.
void WorkOrderDocument::fillLine(int row, const WorkOrderItem &item, double price, double quantity)
{
    // A new item on the line: what the checks told of the one before goes.
    stockMarks.remove(row);
    if (lineNotices)
        lineNotices->withdrawLine(row);
    setLineValue(row, QStringLiteral("ProductKey"), item.productKey);
    setLineValue(row, QStringLiteral("ProductCode"), item.fullName);
    setLineValue(row, QStringLiteral("Description"), item.invDescription);
    setLineValue(row, QStringLiteral("ItemType"), item.prodType);
    setLineValue(row, QStringLiteral("Taxable"), item.taxInv ? QStringLiteral("Y") : QStringLiteral("N"));
    setLineValue(row, QStringLiteral("UnitPrice"), price);
    setLineValue(row, QStringLiteral("Quantity"), quantity);
    setLineValue(row, QStringLiteral("Extention"), Money::roundHalfEven(quantity * price, Module1::AmountDecimals));
    // Lines inserted behind another may carry no document number yet. Without one the line query
    // would not find them again.
    if (lineText(row, QStringLiteral("InvNomer")).isEmpty())
        setLineValue(row, QStringLiteral("InvNomer"), header(QStringLiteral("InvNomer")));
}

// Takes the item off a line but keeps its code and description, so that text typed without a match
// can stay. The key of -1 makes the line count as free in AddItem and leaves it out where a key
// above 0 is asked for.
void WorkOrderDocument::clearLine(int row)
{
    stockMarks.remove(row);
    if (lineNotices)
        lineNotices->withdrawLine(row);
    setLineValue(row, QStringLiteral("ProductKey"), -1);
    setLineValue(row, QStringLiteral("Taxable"), QString());
    setLineValue(row, QStringLiteral("UnitPrice"), 0);
    setLineValue(row, QStringLiteral("Quantity"), 0);
    setLineValue(row, QStringLiteral("Extention"), 0);
    setLineValue(row, QStringLiteral("ItemType"), 0);
}

// Turns the line at row into the group's opening line and adds its parts and a closing line below.
// With 3 parts at row 2 the parts take rows 3 to 5 and the closing line row 6. From the picker the
// parts are priced at cost, otherwise at the first sales price.
void WorkOrderDocument::expandGroup(int row, const WorkOrderItem &group, bool picker)
{
    setLineValue(row, QStringLiteral("PrintItemsGroup"), group.printItemsGroup ? 1 : 0);
    setLineValue(row, QStringLiteral("Description"), WoGroupLineDescription);
    setLineValue(row, QStringLiteral("UnitPrice"), 0);
    setLineValue(row, QStringLiteral("Quantity"), 1);
    setLineValue(row, QStringLiteral("Extention"), 0);
    setLineValue(row, QStringLiteral("ItemType"), WoKind::GroupLine);
    const QList<WorkOrderItem> parts = components(group.productKey);
    // Room for all parts plus the closing line is made in one step, so marks and notices below are
    // shifted once.
    insertLinesAfter(row, int(parts.size()) + 1);
    double sum = 0;
    int r = row;
    for (const WorkOrderItem &c : parts) {
        ++r;
        const double price = picker ? c.yourCost : c.salesPrice[0];
        fillLine(r, c, price, c.componentQuantity);
        // The three leading spaces set the parts in under their group. The stock check trims the
        // code before it looks the item up, so they do no harm there.
        if (picker)
            setLineValue(r, QStringLiteral("ProductCode"), QStringLiteral("   ") + c.fullName);
        // Parts leave from the same location as the group's line; otherwise they would be checked
        // at the document's source.
        setLineValue(r, QStringLiteral("Warehouse"), lineValue(row, QStringLiteral("Warehouse")));
        sum += lineNumber(r, QStringLiteral("Extention"));
    }
    ++r;
    setLineValue(r, QStringLiteral("ProductKey"), group.productKey);
    setLineValue(r, QStringLiteral("Description"), group.invDescription);
    setLineValue(r, QStringLiteral("ProductCode"), WoGroupCloseCode);
    setLineValue(r, QStringLiteral("ItemType"), WoKind::GroupClose);
    setLineValue(r, QStringLiteral("Taxable"), group.taxInv ? QStringLiteral("Y") : QStringLiteral("N"));
    setLineValue(r, QStringLiteral("UnitPrice"), sum);
    setLineValue(r, QStringLiteral("Quantity"), 1);
    setLineValue(r, QStringLiteral("Extention"), sum);
    setLineValue(r, QStringLiteral("InvNomer"), header(QStringLiteral("InvNomer")));
}

// Clears the way for another item on a group's opening line. True means that the caller may go on,
// also when there was no group; false means that the user said No or no question could be asked,
// and nothing has changed.
bool WorkOrderDocument::replaceGroupAt(int row)
{
    if (int(lineNumber(row, QStringLiteral("ItemType"))) != WoKind::GroupLine)
        return true;
    if (!(ask && ask(deleteGroupQuestion, QStringLiteral("Delete"))))
        return false;
    FormReady = false;
    // The line just below is deleted again and again until the closing line has gone too. The
    // opening line stays as the place for the new item, with its kind set back to 0.
    while (row + 1 < lineCount()) {
        const bool last = int(lineNumber(row + 1, QStringLiteral("ItemType"))) == WoKind::GroupClose;
        deleteLine(row + 1);
        if (last)
            break;
    }
    setLineValue(row, QStringLiteral("ItemType"), 0);
    FormReady = true;
    return true;
}

// Handles a code or name typed into a line. Kept means that the user refused to give up a group,
// Cleared that the text was blank, Unmatched that no product fits and the text stays, and Filled
// that the item was put in. A row out of range gets a new line.
WorkOrderDocument::ItemOutcome WorkOrderDocument::itemTyped(int row, const QString &typed)
{
    if (row >= 0 && row < lineCount() && !replaceGroupAt(row)) {
        // The typed text is already in the cell, so the code of the group that stays is put back.
        setLineValue(row, QStringLiteral("ProductCode"),
                     Module1::GetProductName(int(lineNumber(row, QStringLiteral("ProductKey")))));
        return ItemOutcome::Kept;
    }
    WorkOrderItem item;
    const bool found = !typed.trimmed().isEmpty() && findItem(typed, item);
    if (row < 0 || row >= lineCount())
        row = addLine();
    currentRow = row;
    if (stockCheckWaiting == row)
        stockCheckWaiting = -1;
    ItemOutcome outcome;
    if (!found) {
        clearLine(row);
        setLineValue(row, QStringLiteral("ProductCode"), typed);
        outcome = typed.trimmed().isEmpty() ? ItemOutcome::Cleared : ItemOutcome::Unmatched;
    } else {
        // Only one line can wait for its stock check. A check still open for another line is run
        // now, before this line takes its place.
        runStockCheckWaitingElsewhere(row);
        fillLine(row, item, item.salesPrice[0], 1);
        if (item.prodType == WoKind::GroupLine)
            expandGroup(row, item, false);
        // The stock check waits for the quantity the user types next.
        stockCheckWaiting = row;
        outcome = ItemOutcome::Filled;
    }
    CalculateTotals();
    moveTo(row);
    currentRow = row;
    return outcome;
}

// Puts an item chosen in the picker on the line, at cost and with quantity 1. False is returned
// for a bad key, a refused group or a product not found, before the line is filled. An item on
// hold is only warned about and still goes in.
bool WorkOrderDocument::itemPicked(int row, int productKey)
{
    if (productKey <= 0)
        return false;
    if (row >= 0 && row < lineCount() && !replaceGroupAt(row))
        return false;
    WorkOrderItem item;
    if (!readItem(productKey, item))
        return false;
    SetChanged(true);
    // A row out of range falls to the nearest existing line, below 0 to the first and beyond the
    // end to the last; an empty document gets a new one.
    if (row < 0 || row >= lineCount())
        row = lineCount() == 0 ? addLine() : std::clamp(row, 0, lineCount() - 1);
    currentRow = row;
    if (item.holdSales && message)
        message(QStringLiteral("This Product is placed on inactivite status!"), QString());
    runStockCheckWaitingElsewhere(row);
    FormReady = false;
    fillLine(row, item, item.yourCost, 1);
    if (item.prodType == WoKind::GroupLine)
        expandGroup(row, item, true);
    if (Module1::NzBool(header(QStringLiteral("ItemLocation")))) {
        QString name;
        // With locations per line, the line is pointed to a place that has the item. This comes
        // before the lot lookup, which reads the line's warehouse.
        const int where = Module1::FirstLocationWithStock(productKey, name);
        setLineValue(row, QStringLiteral("Warehouse"), where);
        setLineValue(row, QStringLiteral("Location"), where > 0 ? name : QString());
    }
    {
        int location = int(lineNumber(row, QStringLiteral("Warehouse")));
        if (location <= 0)
            location = 1;
        // Proposes the earliest expiration lot that still has a quantity at the line's location,
        // or at location 1 when the line names none. Without such a lot Warranty is left as it
        // was.
        const Module1::WarrantyBatch lot =
            Module1::EarliestWarrantyLot(productKey, location, rsD, int(std::max(0, pbInvKey)));
        if (lot.Quantity > 0)
            setLineValue(row, QStringLiteral("Warranty"), lot.Warranty);
    }
    // The stock check waits for the quantity the user types next.
    stockCheckWaiting = row;
    // Asks only when a destination is known and the ExistedProduct setting is on. After a No the
    // line is emptied and nothing is left waiting for a stock check, yet the function still
    // returns true, as the pick was dealt with.
    if (pbWarehouseD > 0 && isExistedProductOn() && !ConfirmExistingAtLocation(row, pbWarehouseD)) {
        setLineValue(row, QStringLiteral("ProductKey"), 0);
        setLineValue(row, QStringLiteral("ProductCode"), QString());
        setLineValue(row, QStringLiteral("Description"), QString());
        setLineValue(row, QStringLiteral("Quantity"), 0);
        setLineValue(row, QStringLiteral("UnitPrice"), 0);
        stockCheckWaiting = -1;
    }
    FormReady = true;
    CalculateTotals();
    moveTo(row);
    currentRow = row;
    return true;
}

// Adds an item without the user standing on a line: it takes the current line when that is free,
// else raises the quantity of a line with the same item, else adds a line. Errors are shown and
// come back as false.
bool WorkOrderDocument::AddItem(int productKey, bool withoutFind, double quantity, const QString &priceName)
{
    try {
        if (productKey <= 0)
            return false;
        WorkOrderItem item;
        if (!readItem(productKey, item))
            return false;
        auto currentFree = [&]() {
            return currentRow >= 0 && currentRow < lineCount() && lineNumber(currentRow, QStringLiteral("ProductKey")) <= 0;
        };
        // A group is added here as its separate components, without an opening or closing line.
        // Each takes the current line if that is still free and a new one otherwise.
        if (item.prodType == WoKind::GroupLine) {
            for (const WorkOrderItem &c : components(productKey)) {
                if (!currentFree())
                    currentRow = addLine();
                fillLine(currentRow, c, converted(c.priceByName(priceName)), quantity);
            }
            CalculateTotals();
            SetChanged(true);
            return true;
        }
        if (lineCount() == 0 || currentRow < 0 || currentRow >= lineCount())
            currentRow = lineCount() == 0 ? addLine() : lineCount() - 1;
        const double price = converted(item.priceByName(priceName));
        if (currentFree()) {
            fillLine(currentRow, item, price, quantity);
        } else {
            int found = -1;
            // With withoutFind set, the item gets a line of its own even if it is there already.
            // Otherwise the first line with it is used: 2 on the line and 3 added make 5 at the
            // price the line already has.
            if (!withoutFind)
                for (int r = 0; r < lineCount(); ++r)
                    if (int(lineNumber(r, QStringLiteral("ProductKey"))) == productKey && !isGroupEnd(r)) {
                        found = r;
                        break;
                    }
            if (found >= 0) {
                const double q = lineNumber(found, QStringLiteral("Quantity")) + quantity;
                // The sum is a new quantity, so an earlier cut and what was told about it no
                // longer apply.
                stockMarks.remove(found);
                setLineValue(found, QStringLiteral("Quantity"), q);
                setLineValue(found, QStringLiteral("Extention"),
                             Money::roundHalfEven(q * lineNumber(found, QStringLiteral("UnitPrice")), Module1::AmountDecimals));
                currentRow = found;
            } else {
                currentRow = addLine();
                fillLine(currentRow, item, price, quantity);
            }
        }
        CalculateTotals();
        return true;
    } catch (const std::exception &e) {
        if (message)
            message(QString::fromUtf8(e.what()), QStringLiteral("WorkOrder AddItem"));
        return false;
    }
}

// ---- stock checks ------------------------------------------------------------------------

double WorkOrderDocument::onHandAt(int productKey, int location) const
{
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    // No location means the stock of all locations together.
    if (location <= 0)
        return Module1::StockOnHand(productKey);
    // Approved and waiting rows count, cancelled ones do not; both sums seek
    // the (ProductKey, Warehouse) indexes and read the quantities from them.
    const QString live = QStringLiteral(" and (Status < 2 or Status is null)");
    const double in = woNumber(conn->scalar(
        QStringLiteral("select sum(ToDayReceiv) from ReceiverDetail where ProductKey = ? and Warehouse = ?") + live,
        {productKey, location}));
    const double out = woNumber(conn->scalar(
        QStringLiteral("select sum(Quantity) from InvoiceDetail where ProductKey = ? and Warehouse = ?") + live,
        {productKey, location}));
    // Receipts less issues: 10 received and 4 issued leave 6. Rows already stored for the open
    // document are part of both sums, which is why checkLineStock adds its own quantity back.
    return in - out;
}

double WorkOrderDocument::othersQuantity(int row, int productKey) const
{
    // Every other line of the same item counts, saved or not: two new lines
    // of one item take from the same stock.
    double others = 0;
    for (int r = 0; r < lineCount(); ++r)
        if (r != row && int(lineNumber(r, QStringLiteral("ProductKey"))) == productKey && !isGroupEnd(r))
            others += lineNumber(r, QStringLiteral("Quantity"));
    return others;
}

// Called before another line is filled, so that moving on without typing a quantity does not skip
// the first line's check.
void WorkOrderDocument::runStockCheckWaitingElsewhere(int row)
{
    if (stockCheckWaiting >= 0 && stockCheckWaiting != row)
        runWaitingStockCheck();
}

// Returns true only when the check changed the line's quantity, and has then worked out the
// totals. The waiting row is cleared before the check runs, so a call from within it finds nothing
// to do.
bool WorkOrderDocument::runWaitingStockCheck()
{
    const int row = std::exchange(stockCheckWaiting, -1);
    if (row < 0 || row >= lineCount())
        return false;
    const double before = lineNumber(row, QStringLiteral("Quantity"));
    CheckLineStock(row, stockLocation(row));
    if (lineNumber(row, QStringLiteral("Quantity")) == before)
        return false;
    CalculateTotals();
    return true;
}

// The form for a single line the user has just edited: a shortage is told even if the same words
// were shown before.
void WorkOrderDocument::CheckLineStock(int row, int location)
{
    checkLineStock(row, location, false);
}

// Compares the line with what its location can give, tells of a shortage and, where cutting is on,
// lowers the quantity. With quietRepeat a notice already given for the same location in the same
// words is not shown again. Totals are not worked out here. Errors end in a message, and the line
// stays as it then is.
void WorkOrderDocument::checkLineStock(int row, int location, bool quietRepeat)
{
    if (row == stockCheckWaiting)
        stockCheckWaiting = -1;
    try {
        if (row < 0 || row >= lineCount())
            return;
        const QString item = lineText(row, QStringLiteral("ProductCode")).trimmed();
        const ado::QueryResult p = Module1::RequireConnection()->query(
            QStringLiteral("select NonStock, NonDepleting, ProductKey, ProdType from Product WHERE FullName = ?"), {item});
        // An item that is unknown, keeps no stock or is of another kind has nothing to run short
        // of, so an old notice is withdrawn as well.
        if (p.rows == 0 || Module1::NzBool(p.value(0, 0)) || Module1::NzBool(p.value(0, 1))
            || !stockKind(int(woNumber(p.value(0, 3))))) {
            lineFine(row, LineNotices::Check::Stock);
            return;
        }
        const int key = int(woNumber(p.value(0, 2)));
        const double onHand = onHandAt(key, location);
        const QVariant q = lineValue(row, QStringLiteral("Quantity"));
        // A line without any quantity is checked as if it asked for 1; a stored 0 stays 0.
        const double wanted = q.isNull() || !q.isValid() ? 1.0 : woNumber(q);
        // What the other lines of this document take is not available here. The document's stored
        // quantity is already missing from the stock on hand and is given back: 6 on hand, 4
        // stored by this document and 3 on another line leave 6 - 3 + 4 = 7.
        double available = onHand - othersQuantity(row, key);
        if (pbInvKey > 0)
            available += Module1::InvoiceProductQuantity(pbInvKey, key);
        if (wanted <= available) {
            // Enough here: a shortage found later is news again.
            if (const auto mark = stockMarks.find(row); mark != stockMarks.end())
                mark->told.clear();
            lineFine(row, LineNotices::Check::Stock);
            return;
        }
        const QString n = (available >= 0 ? QStringLiteral(" ") : QString()) + woPlain(available);
        const QString notice = QStringLiteral("We have only  ") + n + QStringLiteral(" units of this product");
        StockMark before = stockMarks.value(row);
        const bool told = before.toldAt == location && before.told == notice;
        before.toldAt = location;
        before.told = notice;
        const bool cut = isNegativeStockOn();
        // Only the first cut notes the wanted quantity. A line cut from 10 to 7 and then to 5
        // still remembers 10, so a better source can bring back all of it.
        if (cut && !before.cutFrom)
            before.cutFrom = wanted;
        stockMarks.insert(row, before);
        if (!(quietRepeat && told))
            tellAboutLine(row, LineNotices::Check::Stock, notice, QStringLiteral("Product is absent!"));
        if (cut) {
            // What the line may take, never below 0.
            const double kept = LineStockCut::kept(wanted, available, true);
            setLineValue(row, QStringLiteral("Quantity"), kept);
            setLineValue(row, QStringLiteral("Extention"),
                         Money::roundHalfEven(kept * lineNumber(row, QStringLiteral("UnitPrice")), Module1::AmountDecimals));
        }
    } catch (const std::exception &e) {
        if (message)
            message(QString::fromUtf8(e.what()), QString());
    }
}

// Goes from top to bottom, and each line is measured against the others as they stand at that
// moment. Where two lines compete for the same stock, a cut made on the upper one already counts
// for the lower. Callers work out the totals afterwards.
void WorkOrderDocument::checkLinesStock()
{
    for (int r = 0; r < lineCount(); ++r)
        if (lineNumber(r, QStringLiteral("ProductKey")) > 0 && !isGroupEnd(r))
            checkLineStock(r, stockLocation(r), true);
}

// Starts over for a new source: lines that were cut get back the quantity first wanted, and then
// all are checked against the new location. The two passes are needed because each check counts
// the other lines, which must have their full quantities by then.
void WorkOrderDocument::stockSourceChanged()
{
    if (lineCount() == 0)
        return;
    FormReady = false;
    for (auto mark = stockMarks.begin(); mark != stockMarks.end(); ++mark) {
        if (!mark->cutFrom || mark.key() >= lineCount())
            continue;
        const double q = *mark->cutFrom;
        // The cut is forgotten but what was told stays in the mark, so the check that follows can
        // leave out a notice that would only repeat it.
        mark->cutFrom.reset();
        setLineValue(mark.key(), QStringLiteral("Quantity"), q);
        setLineValue(mark.key(), QStringLiteral("Extention"),
                     Money::roundHalfEven(q * lineNumber(mark.key(), QStringLiteral("UnitPrice")), Module1::AmountDecimals));
    }
    FormReady = true;
    checkLinesStock();
    CalculateTotals();
}

// What the user wanted on the line, before a cut by the stock check. Scaling and comparing
// compositions go by this, so a shortage does not pass for a change of the recipe.
double WorkOrderDocument::compositionQuantity(int row) const
{
    const auto mark = stockMarks.constFind(row);
    return mark != stockMarks.cend() && mark->cutFrom ? *mark->cutFrom : lineNumber(row, QStringLiteral("Quantity"));
}

// Moves the marks from row from onwards by the given number, up or down. A new map is built
// because moving keys within the old one could overwrite a mark not yet moved: from 4 by -1, marks
// on 4 and 5 become 3 and 4.
void WorkOrderDocument::shiftStockMarks(int from, int by)
{
    QMap<int, StockMark> moved;
    for (auto mark = stockMarks.cbegin(); mark != stockMarks.cend(); ++mark)
        moved.insert(mark.key() >= from ? mark.key() + by : mark.key(), mark.value());
    stockMarks = moved;
}

// With a notice list set, the text goes there, tied to its line and check so that it can be
// withdrawn later; otherwise it is a plain message box. With neither set, nothing is shown.
void WorkOrderDocument::tellAboutLine(int row, LineNotices::Check check, const QString &text, const QString &title)
{
    // A lot's words name the item already.
    const QString item = check == LineNotices::Check::Stock ? lineText(row, QStringLiteral("ProductCode")) : QString();
    if (lineNotices)
        lineNotices->tell(row, check, item, text, Dialogs::OkOnly, title);
    else if (message)
        message(text, title);
}

// Withdraws only the notice of the given check, so a good stock result does not remove a warning
// about the lot.
void WorkOrderDocument::lineFine(int row, LineNotices::Check check)
{
    if (lineNotices)
        lineNotices->withdraw(row, check);
}

// True means that the pick may stand. That is also the answer for items without stock, for a
// location that holds none of the item, and after an error, which is shown first. When there is
// something to ask but no ask is set, the answer is false.
bool WorkOrderDocument::ConfirmExistingAtLocation(int row, int location)
{
    try {
        const ado::ConnectionPtr conn = Module1::RequireConnection();
        const QString item = lineText(row, QStringLiteral("ProductCode")).trimmed();
        const ado::QueryResult p = conn->query(
            QStringLiteral("select NonStock, NonDepleting, ProductKey, FullName, InvDescription, ProdType from Product "
                           "WHERE FullName = ?"),
            {item});
        if (p.rows == 0 || Module1::NzBool(p.value(0, 0)) || Module1::NzBool(p.value(0, 1))
            || !stockKind(int(woNumber(p.value(0, 5)))))
            return true;
        const int key = int(woNumber(p.value(0, 2)));
        const double onHand = onHandAt(key, location);
        if (onHand <= 0)
            return true;
        // The other lines of this document are added as goods still to come, and what it has
        // stored already is taken off again: 5 on hand, 3 on other lines and 2 stored give 6. A
        // count of 0 or less needs no question.
        double count = onHand + othersQuantity(row, key);
        if (pbInvKey > 0)
            count -= Module1::InvoiceProductQuantity(pbInvKey, key);
        if (count <= 0)
            return true;
        const QString question = woPlain(count) + QStringLiteral(" items of the product ID  ") + woText(p.value(0, 3))
            + QLatin1Char(' ') + woText(p.value(0, 4)) + QStringLiteral(" exist in this location. Do you want to overwrite?");
        return ask ? ask(question, QStringLiteral("Yes or not")) : false;
    } catch (const std::exception &e) {
        if (message)
            message(QString::fromUtf8(e.what()), QString());
        return true;
    }
}

// False means that the line has no product and location was not touched. Without ItemLocation,
// kinds 2, 4 and 12 get the header's warehouse and other kinds 0. With it, the line's own
// warehouse is used for each kind, and the header's when there is none.
bool WorkOrderDocument::lineLocation(int row, int &location) const
{
    if (lineNumber(row, QStringLiteral("ProductKey")) <= 0)
        return false;
    if (!Module1::NzBool(header(QStringLiteral("ItemLocation")))) {
        const int type = int(lineNumber(row, QStringLiteral("ItemType")));
        location = type == 2 || type == 4 || type == 12 ? headerWarehouse() : 0;
    } else {
        location = int(lineNumber(row, QStringLiteral("Warehouse")));
        if (location <= 0)
            location = headerWarehouse();
    }
    return true;
}

// ---- the assembly -----------------------------------------------------------------------

bool WorkOrderDocument::takeAssembly(int productKey)
{
    // Puts the product into the assembly fields with quantity 1 and its cost as price. An unknown
    // key returns false and leaves the fields as they were. The component lines are not touched;
    // SostavAssembly fills those.
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("select ProductKey, FullName, InvDescription, YourCost, HoldSales, ProdType from Product "
                       "where ProductKey = ?"),
        {productKey});
    if (r.rows == 0)
        return false;
    if (Module1::NzBool(r.value(0, 4)) && message)
        message(QStringLiteral("This Product is placed on inactivite status!"), QString());
    pbProductKey = productKey;
    txtProductNomer = woText(r.value(0, 1));
    txtProductName = woText(r.value(0, 2));
    txtQuantity = QStringLiteral("1");
    txtPrice = Money::text(woNumber(r.value(0, 3)), Module1::PriceDecimals);
    priceShown = txtPrice;
    SetChanged(true);
    return true;
}

// Only products of kind 12 are found, by full name or code, and the lowest key wins. Without a
// match pbProductKey is set to 0, so the former assembly is not kept under a text that no longer
// names it.
bool WorkOrderDocument::assemblyLookup(const QString &text)
{
    const QString t = text.trimmed();
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("select ProductKey from Product where (FullName = ? or ProductCode = ?) and ProdType = 12 "
                       "order by ProductKey"),
        {t, t});
    if (r.rows == 0) {
        pbProductKey = 0;
        return false;
    }
    takeAssembly(int(woNumber(r.value(0, 0))));
    return true;
}

// Replaces all lines by the components of the assembly, after asking, and returns how many lines
// were made. It returns 0 and leaves the lines alone when there are no components or the user
// declines. An error also gives 0, though lines may then have been deleted already.
int WorkOrderDocument::SostavAssembly(int assemblyKey, double quantity)
{
    try {
        const QList<WorkOrderItem> parts = components(assemblyKey);
        if (parts.isEmpty())
            return 0;
        const double q = quantity == 0 ? 1 : quantity;
        if (!(ask && ask(QStringLiteral("Do you want to use composition of the inventory assembly from product properties?"),
                         QStringLiteral("Composition of the product"))))
            return 0;
        FormReady = false;
        while (lineCount() > 0)
            deleteLine(lineCount() - 1);
        const bool perLine = Module1::NzBool(header(QStringLiteral("ItemLocation")));
        for (const WorkOrderItem &c : parts) {
            const int row = addLine();
            // The set's quantity is for one assembly: 5 assemblies with 2 of a part each need 10.
            // The price is the part's cost, and the lines are set to untaxed.
            fillLine(row, c, c.yourCost, q * c.componentQuantity);
            setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("N"));
            int location = sourceLocation();
            if (perLine) {
                QString name;
                // With locations per line each part goes to a place that has it in stock;
                // otherwise all leave from the document's source. The location is settled first
                // because the lot is looked up there.
                location = Module1::FirstLocationWithStock(c.productKey, name);
                setLineValue(row, QStringLiteral("Location"), location > 0 ? name : QString());
            }
            setLineValue(row, QStringLiteral("Warehouse"), location);
            const Module1::WarrantyBatch lot = Module1::EarliestWarrantyLot(c.productKey, location > 0 ? location : 1, rsD,
                                                                            std::max(0, pbInvKey));
            if (lot.Quantity > 0)
                setLineValue(row, QStringLiteral("Warranty"), lot.Warranty);
        }
        const int made = lineCount();
        if (made == 0)
            addLine();
        FormReady = true;
        currentRow = 0;
        // Waits until all parts are on their lines, so that a part listed twice is checked against
        // both quantities.
        checkLinesStock();
        CalculateTotals();
        return made;
    } catch (const std::exception &e) {
        // An error can come while FormReady is off, so it is switched on again before the message
        // is shown.
        FormReady = true;
        if (message)
            message(QString::fromUtf8(e.what()), QStringLiteral("WorkOrder SostavAssembly"));
        return 0;
    }
}

// Follows a change of the number to build by scaling each line. A former quantity of 0 gives no
// ratio, so the lines then stay as they are; a new quantity of 0 sets them all to 0.
void WorkOrderDocument::scaleLines(const QString &beforeText, const QString &afterText)
{
    const double before = boxNumber(beforeText);
    const double after = boxNumber(afterText);
    if (before == 0 || lineCount() == 0)
        return;
    // Going up multiplies: from 2 to 6, a is 3 and a line of 4 becomes 12. Going down divides:
    // from 3 to 1, b is 3 and a line of 6 becomes 2.
    const double a = after / before;
    const double b = a < 1 ? (after == 0 ? 0 : before / after) : 0;
    FormReady = false;
    for (int r = 0; r < lineCount(); ++r) {
        // A line the stock check cut follows the quantity it was cut from,
        // and is checked again for the new one below.
        const double q = compositionQuantity(r);
        if (const auto mark = stockMarks.find(r); mark != stockMarks.end())
            mark->cutFrom.reset();
        // Dividing by a whole divisor keeps 6 / 3 exactly 2 where 6 × (1/3) is not.
        setLineValue(r, QStringLiteral("Quantity"), a < 1 && b != 0 ? q / b : q * a);
    }
    FormReady = true;
    checkLinesStock();
    CalculateTotals();
}

// Compares the numbers and not the texts, so a price merely shown with other decimals or
// separators does not count as typed.
bool WorkOrderDocument::priceTyped() const
{
    return boxNumber(txtPrice) != boxNumber(priceShown);
}

// Text that is no number gives 0. compositionLines and compositionDiffers take a quantity of 0 as
// 1.
double WorkOrderDocument::buildQuantity() const
{
    return boxNumber(txtQuantity);
}

// The recipe for one unit as the lines now have it, in line order: a line of 10 for 5 assemblies
// gives 2. Lines without a product and the ends of groups are left out.
QList<QPair<int, double>> WorkOrderDocument::compositionLines(double quantity) const
{
    const double q = quantity == 0 ? 1 : quantity;
    QList<QPair<int, double>> out;
    for (int r = 0; r < lineCount(); ++r) {
        const int key = int(lineNumber(r, QStringLiteral("ProductKey")));
        if (key <= 0 || isGroupEnd(r))
            continue;
        out << qMakePair(key, compositionQuantity(r) / q);
    }
    return out;
}

// Compares the lines with the stored set one by one in order, so the same parts in another order
// count as a difference. A document without component lines gives false, and so does not count as
// an emptied composition.
bool WorkOrderDocument::compositionDiffers(int assemblyKey, double quantity) const
{
    const QList<QPair<int, double>> lines = compositionLines(quantity);
    if (lines.isEmpty())
        return false;
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("select Component, Quantity from ProductSet where ProductGroup = ? order by PKey"), {assemblyKey});
    if (r.rows != lines.size())
        return true;
    for (qsizetype i = 0; i < r.rows; ++i) {
        if (int(woNumber(r.value(i, 0))) != lines[i].first)
            return true;
        // Compared at twelve significant digits: 0.1 × 3 ÷ 3 is the 0.1 stored.
        if (std::abs(woNumber(r.value(i, 1)) - lines[i].second) > 1e-12 * std::max(1.0, std::abs(lines[i].second)))
            return true;
    }
    return false;
}

}
