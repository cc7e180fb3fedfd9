/*
 * Holds one sales document while it is edited: a recordset with the header row and one with the
 * lines, both opened for batch updates, plus the flags a form needs. Form_Load must run first,
 * because it opens both recordsets and decides the number, location, rights and locks. After that,
 * edits come in through methods such as itemEdited, quantityEdited and customerChosen, which write
 * the values, keep groups and notices in step and recalculate where amounts change. Lines are
 * addressed by a zero-based row, and reaching one moves the shared cursor of the line recordset.
 * Questions, messages and a custom recalculation go through optional callbacks.
 */
#include "sales/SalesDocument.h"

#include "core/DocumentRevision.h"
#include "core/DocumentKind.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/PaidStatus.h"
#include "core/Session.h"
#include "items/OrderAllocation.h"
#include "core/modFunctions.h"
#include "items/SerialStock.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "sales/SalesTaxDefaults.h"
#include "sales/SalesValues.h"
#include "platform/ado/AdoTypes.h"

#include <QDate>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <utility>

namespace Sales {

namespace {

// Used in place of a document number when the lines are read: the first for a stored document
// whose number is blank, the second for a new one. The line recordset then opens without rows but
// with all its columns.
const QString placeholderStored = QStringLiteral("novayanakladnay");
const QString placeholderNew = QStringLiteral("novayanakladnaya");

// The query behind r must return all of these columns. componentQuantity is not set here;
// groupComponents adds it.
ItemRow itemFrom(ado::Recordset &r)
{
    ItemRow i;
    i.productKey = int(number(r.value(u"ProductKey")));
    i.fullName = text(r.value(u"FullName"));
    i.invDescription = text(r.value(u"InvDescription"));
    i.prodType = int(number(r.value(u"ProdType")));
    i.taxInv = Module1::NzBool(r.value(u"TaxInv"));
    i.salesPrice = number(r.value(u"SalesPrice"));
    i.printItemsGroup = Module1::NzBool(r.value(u"PrintItemsGroup"));
    return i;
}

}

// ---- free rules -------------------------------------------------------------

QString lineQuery(const QString &regim, bool pricesIncTax)
{
    // LineCol addresses columns by position, so both variants must keep the same count and order.
    // They differ by swapping UnitPrice with PriceWithTax and Extention with AmountWithTax:
    // positions 6 and 7, counted from 0, hold the pair the user edits, and the other pair moves to
    // the end.
    const KindInfo &k = kindInfo(regim);
    QString sql = QStringLiteral("SELECT InvKey,  InvDetKey, ProductCode, ");
    sql += pricesIncTax
        ? QStringLiteral(" Description, Taxable,Quantity, PriceWithTax, AmountWithTax, ProductKey,InvNomer,Serial,"
                         "Warehouse.FullName As Location,Vendor.FullName As Vendor,OrdDetKey,Warehouse,VendorK,ItemType,"
                         "PrintItemsGroup,Warranty,TxnLineID,UnitPrice, Tax,Extention ")
        : QStringLiteral(" Description, Taxable,Quantity, UnitPrice, Extention, ProductKey,InvNomer,Serial,"
                         "Warehouse.FullName As Location,Vendor.FullName As Vendor,OrdDetKey,Warehouse,VendorK,ItemType,"
                         "PrintItemsGroup,Warranty,TxnLineID,PriceWithTax, Tax, AmountWithTax ");
    const QString t = k.lineTable;
    // Added after all other columns, so no position shifts for the kinds without it.
    if (k.kind == DocumentKind::Order)
        sql += QStringLiteral(",AllocStatus");
    sql += QStringLiteral(" FROM (%1 LEFT JOIN Warehouse ON %1.Warehouse = Warehouse.PKey) "
                          "LEFT JOIN Vendor ON %1.VendorK = Vendor.VendorKey where InvNomer = ? ORDER BY InvDetKey")
               .arg(t);
    return sql;
}

QStringList splitPastedAddress(const QString &text)
{
    // CR LF is tried first, so that it counts as one break and not as two with an empty line
    // between them.
    QStringList parts = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // An address has five fields. Six pasted lines A to F become A, B, C, D and "E, F"; anything
    // after the sixth is dropped.
    if (parts.size() > 5) {
        parts[4] += QStringLiteral(", ") + parts[5];
        parts = parts.mid(0, 5);
    }
    return parts;
}

QString plainNumber(double value)
{
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as 0.3, and whole
    // numbers appear without a decimal point.
    return QString::number(value, 'g', 15);
}

bool isOpenableWebLink(const QString &text, QString *url)
{
    // The pattern is not anchored, so a link in the middle of a text is found too; it ends at the
    // first white space.
    static const QRegularExpression link(QStringLiteral("https?://\\S+"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = link.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    // Strict parsing refuses text that merely begins like a link. url may be null when the caller
    // just wants the answer, and it is written only on success.
    const QUrl u(m.captured(0), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || u.host().isEmpty())
        return false;
    if (url)
        *url = u.toString();
    return true;
}

// ---- loading ----------------------------------------------------------------

bool SalesDocument::Form_Load()
{
    // Loads the document in a fixed order: header row, defaults, location, customer, number,
    // rights, lines, sold and paid amounts, then the recalculation. With no connection it returns
    // false before changing anything.
    if (!Module1::CheckmConn()) {
        if (message)
            message(QStringLiteral("Database connection is lost"), QStringLiteral("Invoice load"));
        return false;
    }
    // Switched off while values are set from code and back on as the last step of loading.
    reacting = false;
    stockCheckWaiting = -1;
    // The lines are read again: what their checks told is no longer theirs.
    if (lineNotices)
        lineNotices->withdrawAll();
    const KindInfo &k = kind();
    const ado::ConnectionPtr conn = Module1::mConn;

    // Done before the header is selected, so that any change it makes to the stored order is
    // already in the row read next.
    if (k.kind == DocumentKind::Order && !pbNew)
        Module1::RefreshOrderShipStatus(pbInvKey);

    rs = ado::Recordset::create();
    rs->Open(QStringLiteral("select * from %1 where InvKey = ?").arg(k.headerTable), conn, ado::adOpenStatic,
             ado::adLockBatchOptimistic, {pbInvKey});
    loaded = false;
    locationChosen = false;
    // A key that finds no row is treated like a new document as far as the default values are
    // concerned.
    const bool fresh = pbNew || rs->RecordCount() == 0;
    if (fresh) {
        rs->AddNew();
        // Numeric columns start at 0 instead of Null. The loop has to run before the defaults
        // below, or it would wipe out the date, currency, rate and tax set there.
        for (int f = 0; f < rs->fieldCount(); ++f) {
            // The key is the engine's to assign.
            if (rs->fieldName(f).compare(QLatin1String("InvKey"), Qt::CaseInsensitive) == 0)
                continue;
            if (ado::isNumericType(rs->fieldType(f)))
                rs->setValue(f, 0);
        }
        rs->setValue(u"Date", QDateTime(QDate::currentDate(), QTime(0, 0)));
        rs->setValue(u"CurrKey", 1);
        rs->setValue(u"ExchangeRate", 1);
        rs->setValue(u"KeyCode", pbGroup);
        if (Module1::RightAssignSalesPerson)
            rs->setValue(u"Salesperson", Module1::CurrentSalesperson);
        LoadTaxDefaults(*this);
    }

    // A missing entry or a text that is no number reads as 0 and leaves the number open for
    // editing.
    const QString lock = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")),
                                              QStringLiteral("CompanyForm"), QStringLiteral("LockNumber"),
                                              QStringLiteral("0"));
    numberLocked = lock.trimmed().toInt() == 1;

    // Written only where it differs: opening a stored document changes
    // nothing of it.
    if (k.txnType >= 0 && (rs->value(u"TxnType").isNull() || number(rs->value(u"TxnType")) != k.txnType))
        rs->setValue(u"TxnType", k.txnType);
    // The caller's location counts as chosen: a document taken in keeps it.
    if (fresh && presetLocation > 0) {
        rs->setValue(u"Warehouse", presetLocation);
        locationChosen = true;
    }
    // Runs after the preset location, so 1 is just the last resort, and only for a document that
    // has one location for all its lines.
    if (!Module1::NzBool(rs->value(u"ItemLocation")) && headerNumber(QStringLiteral("Warehouse")) == 0)
        rs->setValue(u"Warehouse", 1);

    // A customer handed over by the caller (a return-merchandise ticket's)
    // gives the new document what choosing that customer gives; the box that
    // would choose another is locked.
    if (pbCustomer > 0 && pbNew) {
        // Comes after LoadTaxDefaults, so a default sales tax of the customer replaces the one
        // last used. The inactive warning is left out because the caller chose the customer.
        takeCustomer(pbCustomer, false);
        customerLocked = true;
    }
    // Read again from the header for new and stored documents alike; a negative key, as
    // customerNumberLeft stores for a refused customer, leaves the box empty.
    customerNumber.clear();
    const QVariant customer = rs->value(u"Customer");
    if (!customer.isNull() && number(customer) >= 0) {
        const QVariant nomer = conn->scalar(QStringLiteral("select CustomNomer from Customer where CustomerKey = ?"),
                                            {int(number(customer))});
        customerNumber = text(nomer);
    }

    // The number under which the stored lines are read; the placeholders find none.
    proposedNumber.clear();
    numberTyped = false;
    if (pbNew) {
        // The lines are looked up under the placeholder, while the header already shows the
        // proposed number.
        pbInvNomer = placeholderNew;
        proposedNumber = k.nextNumber();
        rs->setValue(u"InvNomer", proposedNumber);
    } else {
        const QString stored = headerText(QStringLiteral("InvNomer"));
        pbInvNomer = stored.trimmed().isEmpty() ? placeholderStored : stored;
    }

    // Rights: a new document needs the kind's "new" right, a stored one the
    // "edit" right unless it waits (status 1).
    const Module1::UserRights &rights = Module1::CurrentSession.rights;
    if (pbNew)
        saveAllowed = rights.allowed(k.newRight);
    else
        saveAllowed = int(headerNumber(QStringLiteral("Status"))) == 1 || rights.allowed(k.editRight);

    rsD = ado::Recordset::create();
    rsD->Open(lineQuery(k.regim, pricesIncTax()), conn, ado::adOpenStatic, ado::adLockBatchOptimistic, {pbInvNomer});
    // lineOrigin runs parallel to the rows: the stored detail key for a line read here, 0 for one
    // added later. Methods that add or remove rows must change both together.
    lineOrigin.clear();
    for (rsD->MoveFirst(); !rsD->EOF_(); rsD->MoveNext())
        lineOrigin << int(number(rsD->value(LineCol::InvDetKey)));
    if (rsD->RecordCount() > 0)
        rsD->MoveFirst();
    // A new document starts with one line of single spaces. isBlankLine trims them, so the first
    // line taken in from another document can fill this row.
    if (pbNew) {
        const int row = addLine();
        setLineValue(row, QStringLiteral("ProductCode"), QStringLiteral(" "));
        setLineValue(row, QStringLiteral("Description"), QStringLiteral(" "));
        setLineValue(row, QStringLiteral("Taxable"), QStringLiteral(" "));
        setLineValue(row, QStringLiteral("InvNomer"), header(QStringLiteral("InvNomer")));
    }

    // Stored sales order: what was already sold under it.
    soldAmount = 0;
    soldShown = soldButtonShown = false;
    if (k.kind == DocumentKind::Order && !pbNew) {
        soldAmount = number(conn->scalar(QStringLiteral("SELECT Shipped0 AS Received From OrderSale0 Where InvKey = ?"),
                                         {pbInvKey}));
        if (soldAmount != 0) {
            soldShown = soldButtonShown = true;
        } else {
            ado::Recordset inv;
            inv.Open(QStringLiteral("Select Total from Invoice Where OrdNomer Like ?"), conn, ado::adOpenForwardOnly,
                     ado::adLockReadOnly, {QStringLiteral("%,") + pbInvNomer + QStringLiteral("%")});
            if (!inv.EOF_()) {
                // An invoice may cover more than one order, so the amount is capped at this
                // order's total: an invoice of 500 for an order of 300 shows 300.
                soldAmount = std::min(number(inv.value(0)), headerNumber(QStringLiteral("Total")));
                soldShown = true;
            }
        }
        if (soldButtonShown) {
            customerLocked = true;
            statusLine = QStringLiteral("You already have sold under this Order ");
        }
    }

    refreshPaid();
    // refreshPaid looks up the key for any kind of document, so a result is used just for orders
    // and invoices, where it is really a payment of this document.
    const bool paid = paidAmount != 0 && (k.kind == DocumentKind::Order || k.kind == DocumentKind::Invoice);
    if (paid)
        customerLocked = true;

    // loaded is still false here, so recalculateLines does not mark the freshly opened document as
    // changed.
    if (!pbNew)
        runRecalculate();
    // Read after the recalculation, which sets the balance due.
    if (paid)
        statusLine = paidStatusLine();
    // From here on a recalculation counts as a change. The flag is then cleared once, to discard
    // marks left by the loading steps.
    loaded = true;
    reacting = true;
    SetChanged(false);
    return true;
}

// Reads the paid amount by key, from OrderSale0 for an order and from InvPay for every other kind.
// Being separate from Form_Load, it can be repeated without reloading the lines.
void SalesDocument::refreshPaid()
{
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    paidAmount = number(conn->scalar(
        QStringLiteral("select Paid from %1 Where InvKey = ?")
            .arg(kind().kind == DocumentKind::Order ? QStringLiteral("OrderSale0") : QStringLiteral("InvPay")),
        {pbInvKey}));
    // The payments now shown are the stored ones: a save no longer counts
    // them as another workstation's.
    if (rs && pbInvKey > 0)
        DocumentRevision::takeStoredPaid(*conn, kind().kind, pbInvKey, *rs);
}

QString SalesDocument::paidStatusLine() const
{
    return PaidStatus::statusLine(kind().kind == DocumentKind::Order ? QStringLiteral("Order") : QStringLiteral("Invoice"),
                                  headerNumber(QStringLiteral("Total")), headerNumber(QStringLiteral("BalanceDue")));
}

// The callback runs on each call, even when the value stays the same, so a listener must cope with
// repeats.
void SalesDocument::SetChanged(bool value)
{
    changed = value;
    if (changedState)
        changedState(value);
}

// Gives the header's values followed by those of each line in one flat list, so two snapshots can
// be compared to find out whether anything differs. Reading the lines leaves the cursor on the
// last one.
QVariantList SalesDocument::contents() const
{
    QVariantList out;
    if (rs && !rs->EOF_())
        for (int f = 0; f < rs->fieldCount(); ++f)
            out << rs->value(f);
    for (int r = 0; r < lineCount(); ++r)
        for (int f = 0; f < rsD->fieldCount(); ++f)
            out << lineValue(r, f);
    return out;
}

// ---- header -----------------------------------------------------------------

QVariant SalesDocument::header(const QString &column) const
{
    // The header accessors use rs directly and therefore need a Form_Load that got past its
    // connection check.
    return rs->value(column);
}

// Writes the value and nothing else: marking the document as changed and recalculating is up to
// the caller.
void SalesDocument::setHeader(const QString &column, const QVariant &value)
{
    rs->setValue(column, value);
}

double SalesDocument::headerNumber(const QString &column) const
{
    return number(rs->value(column));
}

QString SalesDocument::headerText(const QString &column) const
{
    return text(rs->value(column));
}

int SalesDocument::stockLocation() const
{
    // An invoice or a sales receipt takes its lines out of its location,
    // shown or not, and its save checks the stock there: the warning while
    // a line is entered reads the same place.
    const std::optional<DocumentKind> k = documentKindFromName(pbRegim);
    const bool takesStock = k == DocumentKind::Invoice || k == DocumentKind::SaleReceipt;
    // An estimate with a hidden location 3 gives 0, while an invoice with the same hidden location
    // gives 3.
    return locationShown || takesStock ? int(headerNumber(QStringLiteral("Warehouse"))) : 0;
}

// Before the header is opened the answer is false, which means prices without tax.
bool SalesDocument::pricesIncTax() const
{
    return rs && Module1::NzBool(rs->value(u"PricesIncTax"));
}

void SalesDocument::FillAddresses(const Customer &r)
{
    fillAddressLines(r);
    // Two fields of the customer record are used here for something other than their names say:
    // TotalBalance feeds the discount percentage and Balance the key of the currency.
    setHeader(QStringLiteral("DiscountProc"), Module1::ValDouble(r.TotalBalance));
    // The customer's currency is taken as the user's choice of it is: with
    // its exchange rate, the amounts already entered converted to it.
    const int currency = int(Module1::ValDouble(r.Balance));
    // Skipped when the currency is already the same, so that amounts are not converted a second
    // time, and when the customer has none.
    if (currency > 0 && currency != int(headerNumber(QStringLiteral("CurrKey"))))
        Sales::currencyChosen(*this, currency);
}

void SalesDocument::fillAddressLines(const Customer &r)
{
    auto block = [this](const QStringList &columns, const std::array<QString, 8> &parts) {
        // All five old lines are read before the first one is overwritten, because packAddress
        // receives them along with the new parts.
        std::array<QString, 5> previous;
        for (int i = 0; i < 5; ++i)
            previous[size_t(i)] = headerText(columns[i]);
        const std::array<QString, 5> lines = packAddress(parts, previous);
        for (int i = 0; i < 5; ++i)
            setHeader(columns[i], lines[size_t(i)]);
    };
    block({QStringLiteral("BillAddress1"), QStringLiteral("BillAddress2"), QStringLiteral("BillAddress3"),
           QStringLiteral("BillAddress4"), QStringLiteral("BillAddress5")},
          {r.BillAddress_Addr1, r.BillAddress_Addr2, r.BillAddress_Addr3, r.BillAddress_Addr4, r.BillAddress_City,
           r.BillAddress_State, r.BillAddress_PostalCode, r.BillAddress_Country});
    block({QStringLiteral("ShipTo1"), QStringLiteral("ShipTo2"), QStringLiteral("ShipTo3"), QStringLiteral("ShipTo4"),
           QStringLiteral("ShipTo5")},
          {r.ShipAddress_Addr1, r.ShipAddress_Addr2, r.ShipAddress_Addr3, r.ShipAddress_Addr4, r.ShipAddress_City,
           r.ShipAddress_State, r.ShipAddress_PostalCode, r.ShipAddress_Country});
}

void SalesDocument::pasteAddress(bool billTo, const QString &pasted)
{
    static const QStringList bill = {QStringLiteral("BillAddress1"), QStringLiteral("BillAddress2"),
                                     QStringLiteral("BillAddress3"), QStringLiteral("BillAddress4"),
                                     QStringLiteral("BillAddress5")};
    static const QStringList ship = {QStringLiteral("ShipTo1"), QStringLiteral("ShipTo2"), QStringLiteral("ShipTo3"),
                                     QStringLiteral("ShipTo4"), QStringLiteral("ShipTo5")};
    const QStringList parts = splitPastedAddress(pasted);
    const QStringList &columns = billTo ? bill : ship;
    // splitPastedAddress returns at most five parts, so the index stays in range. Pasting three
    // lines replaces the first three fields and leaves the other two as they were.
    for (int i = 0; i < parts.size(); ++i)
        setHeader(columns[i], parts[i]);
}

int SalesDocument::findCustomer(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return 0;
    // An @ counts only after at least one character; a text that starts with it is looked up as a
    // customer number. When several customers match, the lowest key is taken.
    const bool byEmail = t.indexOf(QLatin1Char('@')) >= 1;
    const QVariant key = Module1::mConn->scalar(
        byEmail ? QStringLiteral("select CustomerKey from Customer where Email = ? order by CustomerKey")
                : QStringLiteral("select CustomerKey from Customer where CustomNomer = ? order by CustomerKey"),
        {t});
    return int(number(key));
}

QList<QPair<int, QString>> SalesDocument::customersHolding(const QString &typed)
{
    QList<QPair<int, QString>> out;
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return out;
    // The backslash must be doubled first, or it would double the ones added for % and _. Typing
    // 5% searches for the text %5\%%, so the typed sign is matched literally.
    QString literal = t;
    literal.replace(u'\\', QStringLiteral("\\\\"));
    literal.replace(u'%', QStringLiteral("\\%"));
    literal.replace(u'_', QStringLiteral("\\_"));
    const QString pattern = QLatin1Char('%') + literal + QLatin1Char('%');
    ado::Recordset r;
    r.Open(QStringLiteral("select CustomerKey, CustomNomer, FullName, CompanyName from Customer where "
                          "CustomNomer Like ? ESCAPE '\\' or FullName Like ? ESCAPE '\\' or CompanyName Like ? "
                          "ESCAPE '\\' order by FullName, CustomerKey"),
           Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, {pattern, pattern, pattern});
    // The list stops at 500 entries, however many customers contain the text.
    for (; !r.EOF_() && out.size() < 500; r.MoveNext()) {
        QString shown = text(r.value(u"FullName")).trimmed();
        const QString company = text(r.value(u"CompanyName")).trimmed();
        const QString nomer = text(r.value(u"CustomNomer")).trimmed();
        // Company and number are added only when they differ from the full name. Name A, company B
        // and number 7 give "A (B) - 7"; with all three equal just the name is shown.
        if (!company.isEmpty() && company != shown)
            shown += QStringLiteral(" (") + company + QLatin1Char(')');
        if (!nomer.isEmpty() && nomer != text(r.value(u"FullName")).trimmed())
            shown += QStringLiteral(" - ") + nomer;
        out.append({int(number(r.value(u"CustomerKey"))), shown});
    }
    return out;
}

// Takes everything that comes from the customer record itself, including discount and currency. A
// tax code of 0 becomes 1, so the document never gets an empty one from here.
void SalesDocument::afterCustomer(int key, const Customer &record)
{
    setHeader(QStringLiteral("Customer"), key);
    FillAddresses(record);
    setHeader(QStringLiteral("TaxCodeCust"), record.SalesTaxCode == 0 ? 1 : record.SalesTaxCode);
}

// Tries three ways in turn: an exact number or e-mail address, a choice among customers containing
// the text, and adding a new customer. Returns false when the text is unchanged or blank, and then
// nothing has been touched.
bool SalesDocument::customerNumberLeft(const QString &typed, const QString &previous)
{
    if (typed == previous || typed.trimmed().isEmpty())
        return false;
    int key = findCustomer(typed);
    // A text that is no customer's number may be part of a name: the
    // customers holding it are offered before a new customer is added.
    if (key <= 0 && pickMatchingCustomer) {
        const QList<QPair<int, QString>> matches = customersHolding(typed);
        // A result of 0 or less means that none of the offered customers was picked, and the text
        // goes on to the quick add.
        if (!matches.isEmpty())
            key = pickMatchingCustomer(typed.trimmed(), matches);
    }
    if (key > 0) {
        takeCustomer(key, true);
    } else {
        // Without a callback, adding counts as refused: the customer becomes -1 and the box shows
        // a single space.
        const int added = quickAddCustomer ? quickAddCustomer(typed.trimmed()) : -1;
        if (added > 0) {
            setHeader(QStringLiteral("Customer"), added);
            customerNumber = typed;
        } else {
            setHeader(QStringLiteral("Customer"), -1);
            customerNumber = QStringLiteral(" ");
        }
        for (const char *c : {"BillAddress1", "BillAddress2", "BillAddress4", "BillAddress5"})
            setHeader(QLatin1String(c), QString());
        for (const char *c : {"ShipTo1", "ShipTo2", "ShipTo3", "ShipTo4"})
            setHeader(QLatin1String(c), QStringLiteral(" "));
    }
    SetChanged(true);
    return true;
}

// The reduced form of afterCustomer for documents taken in from another one: addresses and tax
// code, but no discount or currency. It overwrites all address lines, so mergeHeader saves and
// restores those it wants to keep.
void SalesDocument::customerTakenIn(int key)
{
    if (key <= 0)
        return;
    const Customer record = Module1::GetCustomerRecord(key).value_or(Customer{});
    setHeader(QStringLiteral("Customer"), key);
    fillAddressLines(record);
    setHeader(QStringLiteral("TaxCodeCust"), record.SalesTaxCode == 0 ? 1 : record.SalesTaxCode);
}

void SalesDocument::customerChosen(int key)
{
    if (key <= 0)
        return;
    takeCustomer(key, true);
    SetChanged(true);
}

// A customer typed into the box and one picked from the list give the
// document the same: the addresses, discount, currency and customer tax code
// (afterCustomer), the customer's number for the box, its payment terms, the
// comments its print flag asks for on an invoice or a sales order and, on a
// new document, its default sales tax. An inactive customer is warned about
// and taken all the same.
void SalesDocument::takeCustomer(int key, bool warnInactive)
{
    // Goes first and works with an empty record when the customer is not found; the query below
    // then ends the method before number, comments, terms and tax are touched.
    afterCustomer(key, Module1::GetCustomerRecord(key).value_or(Customer{}));
    ado::Recordset c;
    c.Open(QStringLiteral("select CustomNomer,Hold,Terms,PaymentTerm,ItemSalesTax,PrintNotesInv,PrintNotesSt,Comments "
                          "from Customer where CustomerKey = ?"),
           Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, {key});
    if (c.EOF_())
        return;
    if (warnInactive && Module1::NzBool(c.value(u"Hold")) && message)
        message(QStringLiteral("This Customer have inactivite status!"), QString());
    customerNumber = text(c.value(u"CustomNomer"));
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    const bool notes = (documentKind == DocumentKind::Invoice && Module1::NzBool(c.value(u"PrintNotesInv")))
        || (documentKind == DocumentKind::Order && Module1::NzBool(c.value(u"PrintNotesSt")));
    // Replaces comments already in the document, and empties them when the customer has none.
    if (notes)
        setHeader(QStringLiteral("Comments"), text(c.value(u"Comments")));
    takeCustomerTerms(int(number(c.value(u"Terms"))), text(c.value(u"PaymentTerm")).trimmed());
    // A stored document keeps the tax it was calculated with, even if its customer is changed.
    if (pbNew)
        takeCustomerSalesTax(int(number(c.value(u"ItemSalesTax"))));
}

// The customer's payment terms: the term its editor keeps (a key of
// PaymentTerms), else the term its terms text names (as an import leaves
// it). Key and text are taken together, so that the terms box and every
// page (the fixed page prints the text, a layout may join the key) show the
// same term. A customer without a known term leaves the document's terms as
// they are. A sales receipt's box holds its payment method, which stays.
void SalesDocument::takeCustomerTerms(int termKey, const QString &termText)
{
    if (kind().kind == DocumentKind::SaleReceipt)
        return;
    const ado::ConnectionPtr conn = Module1::mConn;
    ado::QueryResult term;
    // The lookup by name runs when there is no key, and also when the key no longer finds a term.
    if (termKey > 0)
        term = conn->query(QStringLiteral("select PKey, PaymentTerm from PaymentTerms where PKey = ?"), {termKey});
    if (term.rows == 0 && !termText.isEmpty())
        term = conn->query(QStringLiteral("select PKey, PaymentTerm from PaymentTerms where PaymentTerm = ? order by PKey"),
                           {termText});
    if (term.rows == 0)
        return;
    // Both values come from the term that was found, not from the customer, so key and text always
    // belong to the same row.
    setHeader(QStringLiteral("TermPkey"), int(number(term.value(0, 0))));
    setHeader(QStringLiteral("Terms"), text(term.value(0, 1)));
}

// A customer who names a default sales tax item gives a new document that
// item as its first tax, with the item's rate; the user may choose another.
// Without one (or with an item that is no sales tax item any more) the
// document keeps the tax it started with, the one last used for its kind.
void SalesDocument::takeCustomerSalesTax(int taxItem)
{
    if (taxItem <= 0)
        return;
    // For a tax item the SalesPrice column holds the rate. Item and rate are set together, because
    // the tax is calculated from the rate.
    const ado::QueryResult item = Module1::mConn->query(
        QStringLiteral("select SalesPrice from Product where ProductKey = ? and ProdType = 10"), {taxItem});
    if (item.rows == 0)
        return;
    setHeader(QStringLiteral("TaxCode"), taxItem);
    setHeader(QStringLiteral("TaxRate"), number(item.value(0, 0)));
}

// ---- lines ------------------------------------------------------------------

int SalesDocument::lineCount() const
{
    return rsD ? int(rsD->RecordCount()) : 0;
}

// Rows count from 0 and AbsolutePosition from 1, so row 0 is position 1. The method is const, yet
// it moves the cursor the whole class shares; code that works with rsD directly must call it
// first.
bool SalesDocument::moveTo(int row) const
{
    if (row < 0 || row >= lineCount())
        return false;
    if (rsD->AbsolutePosition() != row + 1)
        rsD->setAbsolutePosition(row + 1);
    return true;
}

// A row out of range gives an invalid value instead of an error, and setLineValue ignores such a
// row without a word.
QVariant SalesDocument::lineValue(int row, int column) const
{
    return moveTo(row) ? rsD->value(column) : QVariant();
}

QVariant SalesDocument::lineValue(int row, const QString &column) const
{
    return moveTo(row) ? rsD->value(column) : QVariant();
}

double SalesDocument::lineNumber(int row, const QString &column) const
{
    return number(lineValue(row, column));
}

void SalesDocument::setLineValue(int row, const QString &column, const QVariant &value)
{
    if (moveTo(row))
        rsD->setValue(column, value);
}

int SalesDocument::addLine()
{
    // Update completes the new row, so it is counted at once and its index can be returned. The 0
    // in lineOrigin marks a line that no stored row stands behind.
    rsD->AddNew();
    rsD->Update();
    lineOrigin << 0;
    return lineCount() - 1;
}

void SalesDocument::insertLinesAfter(int row, int count)
{
    // After the last row nothing needs to move down, so empty lines are simply appended.
    if (row >= lineCount() - 1) {
        for (int i = 0; i < count; ++i)
            addLine();
        return;
    }
    moveTo(row);
    // Keys stay in their positions; the values from ProductCode on move down.
    Module1::InsertRecord(*rsD, count, true, LineCol::ProductCode);
    // Here the origins move with the contents. With origins 11, 12 and 13, inserting two lines
    // after row 0 gives 11, 0, 0, 12, 13, although the key column still reads 11, 12, 13 from the
    // top.
    if (row + 1 <= lineOrigin.size())
        lineOrigin.insert(row + 1, count, 0);
    linesInserted(row + 1, count);
}

void SalesDocument::linesInserted(int row, int count)
{
    // The waiting row follows its line: with row 4 waiting, two lines inserted at row 3 make it
    // row 6.
    if (stockCheckWaiting >= row)
        stockCheckWaiting += count;
    if (lineNotices)
        lineNotices->linesInserted(row, count);
}

void SalesDocument::lineDeleted(int row)
{
    // A check waiting for the deleted line is dropped; one waiting further down moves up by one.
    if (stockCheckWaiting == row)
        stockCheckWaiting = -1;
    else if (stockCheckWaiting > row)
        --stockCheckWaiting;
    if (lineNotices)
        lineNotices->linesRemoved(row, 1);
}

void SalesDocument::deleteLine(int row)
{
    if (moveTo(row)) {
        // The waiting check and the notices are adjusted while the row numbers still include the
        // deleted line.
        lineDeleted(row);
        rsD->Delete();
        if (row < lineOrigin.size())
            lineOrigin.removeAt(row);
        // The deleted row is no current row: stand on the next one (or the last).
        if (lineCount() > 0)
            rsD->setAbsolutePosition(std::min(row, lineCount() - 1) + 1);
    }
}

// Returns -1 when no closing line follows. The search does not stop at another group's head line
// on the way.
int SalesDocument::groupCloseBelow(int row) const
{
    for (int r = row + 1; r < lineCount(); ++r)
        if (isGroupClose(r))
            return r;
    return -1;
}

bool SalesDocument::findItem(const QString &code, ItemRow &item)
{
    ado::Recordset r;
    // The same text is compared with both the code and the name of a product, and the first row
    // returned is taken.
    r.Open(QStringLiteral("select ProductKey, FullName, InvDescription, ProdType, TaxInv, SalesPrice, PrintItemsGroup "
                          "from Product WHERE ProductCode = ? OR ProductName = ?"),
           Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, {code, code});
    if (r.EOF_())
        return false;
    item = itemFrom(r);
    return true;
}

QList<ItemRow> SalesDocument::groupComponents(int groupKey)
{
    ado::Recordset r;
    // The alias keeps the component's quantity apart from any column of that name in Product.*.
    // Sorting by PKey gives the components in the order they were stored.
    r.Open(QStringLiteral("SELECT ProductSet.Quantity AS SetQuantity, Product.* FROM ProductSet LEFT JOIN Product "
                          "ON ProductSet.Component = Product.ProductKey where ProductGroup = ? ORDER BY ProductSet.PKey"),
           Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, {groupKey});
    QList<ItemRow> rows;
    for (; !r.EOF_(); r.MoveNext()) {
        ItemRow i = itemFrom(r);
        i.componentQuantity = number(r.value(u"SetQuantity"));
        rows << i;
    }
    return rows;
}

// A negative price means "use the item's sales price", so a price of 0 can be passed on purpose.
void SalesDocument::fillLine(int row, const ItemRow &item, double quantity, double price)
{
    if (!moveTo(row))
        return;
    // A new item on the line: what the checks told of the one before goes.
    if (lineNotices)
        lineNotices->withdrawLine(row);
    rsD->setValue(u"ProductKey", item.productKey);
    // The line shows the item's full name in its ProductCode column, so what was typed there is
    // replaced once an item is found.
    rsD->setValue(u"ProductCode", item.fullName);
    rsD->setValue(u"Description", item.invDescription);
    rsD->setValue(u"ItemType", item.prodType);
    rsD->setValue(u"Taxable", item.taxInv ? QStringLiteral("Y") : QStringLiteral("N"));
    double p = price < 0 ? item.salesPrice : price;
    // Currency key 1 is the one new documents start with at rate 1, and its prices are not
    // converted. For others the price is divided by the rate: 120 at a rate of 1.2 gives 100. A
    // rate of 0 is skipped to avoid dividing by it.
    const double rate = headerNumber(QStringLiteral("ExchangeRate"));
    if (headerNumber(QStringLiteral("CurrKey")) > 1 && rate != 0)
        p = modFunctions::RoundHalfEven(p / rate, Module1::PriceDecimals);
    rsD->setValue(u"UnitPrice", p);
    rsD->setValue(u"Quantity", quantity);
    // Not rounded here; the recalculation that follows an edit rounds the amount.
    rsD->setValue(u"Extention", quantity * p);
    if (item.prodType == LineKind::GroupLine)
        expandGroup(row, item);
}

void SalesDocument::expandGroup(int row, const ItemRow &group)
{
    // Builds a group as one block: head line, one line per component, closing line. For a group
    // with three components at row 2, four lines are inserted, rows 3 to 5 take the components and
    // row 6 closes the group.
    moveTo(row);
    rsD->setValue(u"PrintItemsGroup", group.printItemsGroup ? 1 : 0);
    rsD->setValue(u"Description", LineKind::GroupLineDescription);
    // The head line carries no amount; the sum of the members appears on the closing line when the
    // lines are recalculated.
    rsD->setValue(u"UnitPrice", 0);
    rsD->setValue(u"Quantity", 1);
    rsD->setValue(u"Extention", 0);
    const QList<ItemRow> components = groupComponents(group.productKey);
    insertLinesAfter(row, int(components.size()) + 1);
    int r = row;
    for (const ItemRow &c : components) {
        // The copy gets type 0 because fillLine would otherwise expand the inner group as well,
        // without end if a group contained itself. The real type is put back right after.
        ItemRow member = c;
        // A component that is itself a group fills one line here.
        member.prodType = c.prodType == LineKind::GroupLine ? 0 : c.prodType;
        fillLine(++r, member, c.componentQuantity);
        if (c.prodType == LineKind::GroupLine)
            setLineValue(r, QStringLiteral("ItemType"), c.prodType);
    }
    ++r;
    // The closing line repeats the group's product key and shows its description, which the head
    // line has given up for a fixed text.
    setLineValue(r, QStringLiteral("ProductKey"), group.productKey);
    setLineValue(r, QStringLiteral("Description"), group.invDescription);
    setLineValue(r, QStringLiteral("ProductCode"), LineKind::GroupCloseCode);
    setLineValue(r, QStringLiteral("ItemType"), LineKind::GroupClose);
    moveTo(row);
}

void SalesDocument::clearLine(int row, const QString &code)
{
    if (!moveTo(row))
        return;
    if (lineNotices)
        lineNotices->withdrawLine(row);
    // The key -1 means no item, so the lot and serial checks, which need a key above 0, skip the
    // line.
    rsD->setValue(u"ProductKey", -1);
    rsD->setValue(u"Taxable", QString());
    rsD->setValue(u"UnitPrice", 0);
    rsD->setValue(u"Quantity", 0);
    rsD->setValue(u"Extention", 0);
    rsD->setValue(u"ItemType", 0);
    // A null code leaves the column as it stands. For an unknown item the caller passes the typed
    // text, so the user can see and correct it.
    if (!code.isNull())
        rsD->setValue(u"ProductCode", code);
}

// Handles a new text in the item cell: first it dissolves a group if the line was its head, then
// it clears or fills the line, and last it recalculates. The result tells the caller which of
// these happened.
SalesDocument::ItemOutcome SalesDocument::itemEdited(int row, const QString &typed)
{
    if (row >= lineCount())
        return ItemOutcome::Kept;
    if (isGroupLine(row)) {
        // Without a callback the answer is no, so a group is never removed unasked. The cell then
        // gets its item name back.
        const bool yes = askDeleteGroup ? askDeleteGroup() : false;
        if (!yes) {
            setLineValue(row, QStringLiteral("ProductCode"),
                         Module1::GetProductName(int(lineNumber(row, QStringLiteral("ProductKey")))));
            return ItemOutcome::Kept;
        }
        reacting = false;
        const int close = groupCloseBelow(row);
        // A group without a closing line is taken to reach the last line of the document.
        const int last = close < 0 ? lineCount() - 1 : close;
        // Deleting from the bottom up keeps the numbers of the rows still to be deleted valid.
        for (int r = last; r > row; --r)
            deleteLine(r);
        reacting = true;
    }
    ItemOutcome outcome;
    const QString t = typed.trimmed();
    // A check still waiting for this row belonged to the previous item.
    if (stockCheckWaiting == row)
        stockCheckWaiting = -1;
    if (t.isEmpty()) {
        clearLine(row);
        outcome = ItemOutcome::Cleared;
    } else {
        ItemRow item;
        if (!findItem(t, item)) {
            clearLine(row, typed);
            outcome = ItemOutcome::Unmatched;
        } else {
            // Just one line can wait for its stock check, so one waiting on another line is run
            // before this line takes its place.
            runStockCheckWaitingElsewhere(row);
            fillLine(row, item, 1);
            // The stock check waits for the quantity the user types next.
            stockCheckWaiting = row;
            outcome = ItemOutcome::Filled;
        }
    }
    runRecalculate();
    // The recalculation walks through the lines, so the cursor is brought back to the edited one.
    moveTo(row);
    return outcome;
}

void SalesDocument::taxEdited(int row, const QString &cell)
{
    // Anything other than n or N is stored as Y, an empty cell included.
    setLineValue(row, QStringLiteral("Taxable"),
                 cell == QLatin1String("n") || cell == QLatin1String("N") ? QStringLiteral("N") : QStringLiteral("Y"));
    runRecalculate();
}

void SalesDocument::priceEdited(int row)
{
    if (pricesIncTax()) {
        const double withTax = lineNumber(row, QStringLiteral("PriceWithTax"));
        if (lineValue(row, QStringLiteral("Taxable")).toString().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0) {
            // A tax that is switched off adds nothing. The rates are added, not compounded: a
            // price of 110 with rates of 7 and 3 gives 110 * 100 / 110 = 100 before tax.
            const double r1 = Module1::NzBool(header(QStringLiteral("CalcTax"))) ? headerNumber(QStringLiteral("TaxRate")) : 0;
            const double r2 = Module1::NzBool(header(QStringLiteral("CalcTax2"))) ? headerNumber(QStringLiteral("TaxRate2")) : 0;
            setLineValue(row, QStringLiteral("UnitPrice"),
                         modFunctions::RoundHalfEven(withTax * 100 / (100 + r1 + r2), Module1::PriceDecimals));
        } else {
            setLineValue(row, QStringLiteral("UnitPrice"), withTax);
        }
    }
    runRecalculate();
}

// Runs the steps that follow a new quantity: scale a group's members, check the stock, set the
// location, check lot and serial number, then recalculate. previous is the quantity before the
// edit.
void SalesDocument::quantityEdited(int row, double previous)
{
    double q = lineNumber(row, QStringLiteral("Quantity"));
    if (isGroupLine(row) && q != previous) {
        // A quantity of 0 would set all members to 0, and no later factor could bring them back,
        // so 1 is used instead.
        if (q == 0) {
            q = 1;
            setLineValue(row, QStringLiteral("Quantity"), 1);
        }
        // Changing a group from 2 to 6 gives the factor 3, so a member with 4 gets 12. A previous
        // quantity of 0 is treated as 1 to keep the division possible.
        const double f = q / (previous == 0 ? 1 : previous);
        reacting = false;
        for (int r = row + 1; r < lineCount() && !isGroupClose(r); ++r) {
            const double scaled = lineNumber(r, QStringLiteral("Quantity")) * f;
            setLineValue(r, QStringLiteral("Quantity"), scaled);
            setLineValue(r, QStringLiteral("Extention"), lineNumber(r, QStringLiteral("UnitPrice")) * scaled);
        }
        reacting = true;
    }
    // The cell's editor stored again the quantity the line holds (a
    // command, a click elsewhere): the user changed nothing, and what the
    // stock check told of it (a cut to the stock above all) stands.
    const bool unchanged = q == previous && stockCheckWaiting != row;
    if (stockCheckWaiting == row)
        stockCheckWaiting = -1;
    if (productAbsent && !unchanged)
        productAbsent(row, LineCol::Quantity);
    // Set before the checks below, which read the location from the line.
    if (!Module1::NzBool(header(QStringLiteral("ItemLocation"))))
        setLineValue(row, QStringLiteral("Warehouse"), headerNumber(QStringLiteral("Warehouse")));

    // Expiration and serial checks only inform; a check that finds the line
    // fine withdraws what it told of it before. Their words name the item.
    const QString code = lineValue(row, QStringLiteral("ProductCode")).toString();
    // Without a notice list the text goes to the message callback; the condition further down
    // makes sure that one of the two is set.
    const auto tell = [this, row](LineNotices::Check check, const QString &text) {
        if (lineNotices)
            lineNotices->tell(row, check, QString(), text, Dialogs::OkOnly, QString());
        else
            message(text, QString());
    };
    const auto fine = [this, row](LineNotices::Check check) {
        if (lineNotices)
            lineNotices->withdraw(row, check);
    };
    const int productKey = int(lineNumber(row, QStringLiteral("ProductKey")));
    if (productKey > 0 && (message || lineNotices)) {
        const double quantity = lineNumber(row, QStringLiteral("Quantity"));
        const int warehouse = int(lineNumber(row, QStringLiteral("Warehouse")));
        // A line without a location is checked against location 1.
        const int location = warehouse == 0 ? 1 : warehouse;
        const QVariant warranty = lineValue(row, QStringLiteral("Warranty"));
        const QDateTime date = warranty.isNull() ? QDateTime() : warranty.toDateTime();
        const double l = Module1::WarrantyLotQuantity(productKey, location, rsD, pbInvKey, date);
        if (l < 0) {
            // l is what remains after this line, so adding the quantity gives what was available:
            // with a quantity of 5 and l at -2, the text says only 3.
            QString m = QStringLiteral("You have only ") + plainNumber(l + quantity) + QStringLiteral(" units of the item '")
                + code + QStringLiteral("'");
            m += date.isValid() ? QStringLiteral(" with expiration date- ") + date.toString(QStringLiteral("MM/dd/yyyy hh:mm"))
                                : QStringLiteral(" without expiration date.");
            tell(LineNotices::Check::Lot, m);
        } else {
            fine(LineNotices::Check::Lot);
        }
        const QString serial = lineValue(row, QStringLiteral("Serial")).toString();
        // A line without a serial number is not looked up; the 0 leads to the branch that
        // withdraws an older notice.
        const double u = serial.isEmpty() ? 0 : Module1::SerialStockQuantity(productKey, location, rsD, pbInvKey, serial);
        if (u < 0)
            tell(LineNotices::Check::Serial, QStringLiteral("You have only ") + plainNumber(u + quantity)
                                                 + QStringLiteral(" units of the item '") + code
                                                 + QStringLiteral("' with Serial number- ") + serial);
        else
            fine(LineNotices::Check::Serial);
    } else {
        // A line that no longer has an item cannot be short of stock, so both notices go.
        fine(LineNotices::Check::Lot);
        fine(LineNotices::Check::Serial);
    }
    runRecalculate();
    moveTo(row);
}

void SalesDocument::runStockCheckWaitingElsewhere(int row)
{
    if (stockCheckWaiting >= 0 && stockCheckWaiting != row)
        runWaitingStockCheck();
}

bool SalesDocument::runWaitingStockCheck()
{
    // The waiting row is cleared before the check runs, so a call made from within the check finds
    // nothing left to do.
    const int row = std::exchange(stockCheckWaiting, -1);
    if (row < 0 || row >= lineCount() || !productAbsent)
        return false;
    const double before = lineNumber(row, QStringLiteral("Quantity"));
    productAbsent(row, LineCol::Quantity);
    // Returns true only when the check changed the quantity, for example by cutting it to the
    // stock; otherwise the amounts still hold and no recalculation is needed.
    if (lineNumber(row, QStringLiteral("Quantity")) == before)
        return false;
    runRecalculate();
    return true;
}

bool SalesDocument::cellLocked(int row, int column) const
{
    // On a closing line these values are set by the code: recalculateLines rewrites quantity,
    // price, tax mark and amount each time, so typed values would be lost.
    if (isGroupClose(row))
        return column == LineCol::ProductCode || column == LineCol::Taxable || column == LineCol::Quantity
            || column == LineCol::Price || column == LineCol::Amount;
    return column == LineCol::Location || lockedColumns.contains(column);
}

// A closing line offers no buttons for item, description and tax; the remaining buttons do not
// depend on the type of line.
bool SalesDocument::cellHasButton(int row, int column) const
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    const bool itemButtons = column == LineCol::ProductCode || column == LineCol::Description || column == LineCol::Taxable;
    if (itemButtons)
        return !isGroupClose(row);
    return column == LineCol::Serial || column == LineCol::Location || column == LineCol::Vendor
        || column == LineCol::Warranty || (column == LineCol::AllocStatus && documentKind == DocumentKind::Order);
}

// ---- recalculation ----------------------------------------------------------

void SalesDocument::runRecalculate()
{
    // The callback replaces the built-in calculation entirely, so whoever sets it has to update
    // the totals as well.
    if (recalculate)
        recalculate();
    else
        recalculateDocument(*this, totals);
}

// Walks the lines once from top to bottom and sums each group on the way. Members of 2 x 10 and 1
// x 5 put 25 on the closing line; a closing line without a head before it gets 0.
void SalesDocument::recalculateLines()
{
    double groupSum = 0;
    bool inGroup = false;
    for (int r = 0; r < lineCount(); ++r) {
        const int type = int(lineNumber(r, QStringLiteral("ItemType")));
        if (type == LineKind::GroupLine) {
            inGroup = true;
            groupSum = 0;
            continue;
        }
        if (type == LineKind::GroupClose) {
            setLineValue(r, QStringLiteral("Quantity"), 0);
            setLineValue(r, QStringLiteral("UnitPrice"), 0);
            setLineValue(r, QStringLiteral("Taxable"), QStringLiteral("N"));
            setLineValue(r, QStringLiteral("Extention"), inGroup ? groupSum : 0);
            inGroup = false;
            continue;
        }
        // Each amount is rounded before it is added, so a group's sum equals the sum of the
        // amounts shown. With two decimals, 3 x 0.333 counts as 1.00.
        const double amount = modFunctions::RoundHalfEven(
            lineNumber(r, QStringLiteral("Quantity")) * lineNumber(r, QStringLiteral("UnitPrice")), Module1::AmountDecimals);
        // Written only when it differs, so lines whose amount is already right are not modified.
        if (lineNumber(r, QStringLiteral("Extention")) != amount)
            setLineValue(r, QStringLiteral("Extention"), amount);
        groupSum += amount;
    }
    if (loaded)
        SetChanged(true);
}

}
