/*
 * Holds one receipt in memory as two recordsets, the header in rs and the lines in rsD, and
 * carries out the loading, line editing, item entry and totals on them. Form_Load must run first,
 * since it opens both recordsets and raises the flags that let the other methods work. Line
 * methods take a row counted from 0 and go through moveTo, so they share one cursor in rsD. Edits
 * that affect amounts normally end in CalculateTotals, which copies lines and header into plain
 * structures, calculates there and writes the differences back. Questions and messages go out
 * through the ask and message callbacks when these are set.
 */
#include "purchasing/ReceiverDocument.h"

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

#include <QDate>
#include <algorithm>

namespace Purchasing {

namespace {

// Null and invalid values both become an empty string, so callers can test a missing column and a
// blank one in the same way.
QString recvText(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

double recvNumber(const QVariant &v)
{
    return Module1::NzDouble(v);
}

QString recvPlain(double v)
{
    return QString::number(v, 'g', 15);
}

// Copies the product at the recordset's current row, so the caller must have checked EOF_ first.
// componentQuantity is not touched here because it belongs to a group's set, not to the product;
// groupComponents fills it in.
ReceiverItem receiverItemFrom(const ado::Recordset &r)
{
    ReceiverItem i;
    i.productKey = int(recvNumber(r.value(u"ProductKey")));
    i.fullName = recvText(r.value(u"FullName"));
    i.productName = recvText(r.value(u"ProductName"));
    i.poDescription = recvText(r.value(u"PODescription"));
    i.invDescription = recvText(r.value(u"InvDescription"));
    i.prodType = int(recvNumber(r.value(u"ProdType")));
    i.taxInv = Module1::NzBool(r.value(u"TaxInv"));
    i.taxPo = Module1::NzBool(r.value(u"TaxPo"));
    i.salesPrice = recvNumber(r.value(u"SalesPrice"));
    i.listPrice = recvNumber(r.value(u"ListPrice"));
    i.yourCost = recvNumber(r.value(u"YourCost"));
    i.holdSales = Module1::NzBool(r.value(u"HoldSales"));
    i.printItemsGroup = Module1::NzBool(r.value(u"PrintItemsGroup"));
    return i;
}

QString kestrova()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

const QString deleteGroupQuestion = QStringLiteral("Delete this group and all of its member items from the transaction?");

}

// The column order is part of the contract: the RecvCol constants address these columns by
// position, and inserting lines shifts values from RecvCol::ProductKey on. The left joins keep
// lines that have no matching warehouse or customer. Ordering by RecDetKey gives the rows the
// order in which their keys ascend, which keeps a group's header, members and closing line
// together.
QString receiverLineQuery()
{
    return QStringLiteral(
        "SELECT  RecDetKey,ProductKey,ReceiverNomer, ProductCode,  Description, Taxable,ToDayReceiv,ReceivPrice,"
        "Quantity, Received,  POrdKey,POrdDetKey,UnitPrice,Costs, Extention,Serial, Warehouse.FullName As WarehouseName,"
        " Customer.FullName,ItemType,PrintItemsGroup,Warehouse,Customer,Warranty,TxnLineID "
        " FROM  (ReceiverDetail LEFT JOIN Warehouse ON ReceiverDetail.Warehouse = Warehouse.PKey) LEFT JOIN Customer ON"
        " ReceiverDetail.Customer = Customer.CustomerKey where ReceiverNomer = ? Order by RecDetKey");
}

// Compares without regard to case or surrounding blanks, so " T " is reserved just as "t" is.
// Form_Load uses this to keep a stored receipt with such a number from opening lines under it.
bool isReservedReceiverNumber(const QString &number)
{
    const QString n = number.trimmed();
    for (const QString &r : {QStringLiteral("m"), QStringLiteral("t"), ReceiverPlaceholderNew, ReceiverPlaceholderStored,
                             ReceiverPlaceholderCaller})
        if (n.compare(r, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- loading ----------------------------------------------------------------

bool ReceiverDocument::Form_Load()
{
    // With GridReady down, CalculateTotals returns at once, so nothing recalculates a half-loaded
    // receipt. The flags go up again only at the end, after both recordsets are filled.
    FormReady = false;
    EditsTracked = false;
    GridReady = false;
    if (!Module1::CheckmConn()) {
        if (message)
            message(QStringLiteral("Database connection is lost"), QStringLiteral("Receiver load"));
        return false;
    }
    const ado::ConnectionPtr conn = Module1::mConn;
    // Batch locking keeps edits in the recordset until they are sent as a batch, so the changes
    // made below stay in memory.
    rs = ado::Recordset::create();
    rs->Open(QStringLiteral("select * from Receiver where ReceiverKey = ?"), conn, ado::adOpenStatic,
             ado::adLockBatchOptimistic, {pbReceiverKey});
    // A key that finds no row is treated as a new receipt, and pbNew is set so that the rights,
    // the number and the first line further down follow that case too.
    if (pbNew || rs->RecordCount() == 0) {
        pbNew = true;
        rs->AddNew();
        // Starts at 1 to leave the first column alone. Numeric and boolean columns get 0 in place
        // of null before the particular defaults are set, so this loop has to come first or it
        // would wipe them.
        for (int f = 1; f < rs->fieldCount(); ++f)
            if (ado::isNumericType(rs->fieldType(f)) || rs->fieldType(f) == ado::adBoolean)
                rs->setValue(f, 0);
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        rs->setValue(u"CurrKey", 1);
        rs->setValue(u"ExchangeRate", 1);
        rs->setValue(u"Date", today);
        rs->setValue(u"DateReceived", today);
        rs->setValue(u"KeyCode", pbGroup);
        rs->setValue(u"Warehouse", 1);
        // TxnType is 4 for an adjustment and 0 for an ordinary receipt.
        rs->setValue(u"TxnType", adjustment() ? 4 : 0);
        // Comes after the zeroing loop, because the header's present values serve as the fallback
        // for settings missing from the ini file.
        LoadTaxDefaults();
    }
    numberLocked = modINI::ReadIniValue(kestrova(), QStringLiteral("CompanyForm"), QStringLiteral("LockNumber"),
                                        QStringLiteral("0"))
                       .trimmed()
                   == QLatin1String("1");

    // Rights: a new receipt needs the "new" right of its kind, a stored one the
    // "edit" right unless it waits (status 1). Adjustments have rights of their own.
    using R = Module1::Right::Id;
    const Module1::UserRights &rights = Module1::CurrentSession.rights;
    const R newRight = adjustment() ? R::AdjustingNew : R::ReceiveNew;
    const R editRight = adjustment() ? R::AdjustingEdit : R::ReceivingEdit;
    if (pbNew)
        saveAllowed = rights.allowed(newRight);
    else
        saveAllowed = rights.allowed(editRight) || (!adjustment() && int(headerNumber(QStringLiteral("Status"))) == 1);

    vendorNumber.clear();
    // A single blank stands for the name until a vendor is found, so a receipt without a vendor
    // shows a blank name and an empty number.
    vendorName = QStringLiteral(" ");
    {
        const ado::QueryResult v = conn->query(QStringLiteral("select VendorNomer,CompanyName from Vendor where VendorKey=?"),
                                               {int(headerNumber(QStringLiteral("Vendor")))});
        if (v.rows > 0) {
            vendorNumber = recvText(v.value(0, 0));
            vendorName = recvText(v.value(0, 1));
        }
    }
    // Despite the column's name, this value is the switch that readTotalsHeader hands to the
    // totals as IncludeTaxInCost. It is read once per load, so a change in Company takes effect at
    // the next load.
    IncludeTaxInCost = Module1::NzBool(conn->scalar(QStringLiteral("select PrintNotesSt from Company ")));

    proposedNumber.clear();
    numberTyped = false;
    if (pbNew) {
        // A new receipt opens its lines under a placeholder, while the header gets the proposed
        // number. The two differ on purpose: the line query below must not run under a number that
        // is merely proposed.
        pbReceiverNomer = ReceiverPlaceholderNew;
        proposedNumber = Module1::NextReceiverNumber();
        rs->setValue(u"ReceiverNomer", proposedNumber);
    } else {
        // A stored receipt whose number is blank or reserved also gets a placeholder, since such a
        // number does not identify its own lines.
        const QString stored = headerText(QStringLiteral("ReceiverNomer"));
        pbReceiverNomer = stored.trimmed().isEmpty() || isReservedReceiverNumber(stored) ? ReceiverPlaceholderStored
                                                                                       : stored;
    }
    rsD = ado::Recordset::create();
    // Needs pbReceiverNomer settled by the branch above, as it is the parameter that selects the
    // lines.
    rsD->Open(receiverLineQuery(), conn, ado::adOpenStatic, ado::adLockBatchOptimistic, {pbReceiverNomer});
    // A new receipt starts with one blank line; AddItem later finds it free and fills it in place
    // of adding another.
    if (pbNew)
        addLine();
    currentRow = lineCount() > 0 ? 0 : -1;
    if (lineCount() > 0)
        rsD->MoveFirst();
    // Must come before the balance check, which subtracts paidAmount, and before updatePaidStatus,
    // which depends on vendorLocked.
    refreshPaid();
    if (!pbNew && !adjustment()) {
        // The stored balance due is the one of the receipt's last save, and
        // payments applied since leave it behind. Loading recalculates
        // nothing else, so the balance is brought to what the totals give
        // (the total less what is paid) before the status line reads it.
        const double balance = headerNumber(QStringLiteral("Total")) - paidAmount;
        // Null is tested apart from the amount because headerNumber would hide it: with a total of
        // 100 and 100 paid, a null balance read as a number could pass for the right 0 and stay
        // null.
        if (header(QStringLiteral("BalanceDue")).isNull() || headerNumber(QStringLiteral("BalanceDue")) != balance)
            setHeader(QStringLiteral("BalanceDue"), balance);
    }
    updatePaidStatus();
    GridReady = true;
    // Clears the changed mark after the defaults, the first line and the balance have been
    // written, so that loading by itself does not make the receipt count as edited.
    SetChanged(false);
    FormReady = true;
    EditsTracked = true;
    return true;
}

// Takes the tax rate and two switches from the ini section named by pbRegim, with the header's
// current values as defaults. Text that is not a number gives a rate of 0: "7.5" is read as 7.5,
// but "7,5" fails to parse and becomes 0.
void ReceiverDocument::LoadTaxDefaults()
{
    const QString file = kestrova();
    const QString rate = modINI::ReadIniValue(file, pbRegim, QStringLiteral("TaxRate"),
                                              recvPlain(headerNumber(QStringLiteral("TaxRate"))));
    bool ok = false;
    const double r = rate.trimmed().toDouble(&ok);
    setHeader(QStringLiteral("TaxRate"), ok ? r : 0.0);
    for (const char *sw : {"CalcTax", "TaxShipping"}) {
        const QString key = QLatin1String(sw);
        const QString v = modINI::ReadIniValue(file, pbRegim, key,
                                               Module1::NzBool(header(key)) ? QStringLiteral("1") : QStringLiteral("0"));
        // The switches are stored as 1 or 0. Any nonzero integer counts as on, and text that is
        // not an integer counts as off.
        setHeader(key, v.trimmed().toInt() != 0 ? 1 : 0);
    }
}

// Writes the header's present tax rate and switches to the section and keys that LoadTaxDefaults
// reads, so the next new receipt with the same pbRegim starts from them. Does nothing before a
// header has been opened.
void ReceiverDocument::SaveSettings() const
{
    if (!rs)
        return;
    const QString file = kestrova();
    modINI::WriteIniValue(file, pbRegim, QStringLiteral("TaxRate"), recvPlain(headerNumber(QStringLiteral("TaxRate"))));
    for (const char *sw : {"CalcTax", "TaxShipping"})
        modINI::WriteIniValue(file, pbRegim, QLatin1String(sw),
                              Module1::NzBool(header(QLatin1String(sw))) ? QStringLiteral("1") : QStringLiteral("0"));
}

// Runs the callback on every call, even when the value is the same as before, so a listener must
// accept repeated notices.
void ReceiverDocument::SetChanged(bool value)
{
    changed = value;
    if (changedState)
        changedState(value);
}

// Rereads the payments from the database and locks the vendor as soon as the sum is not 0. It
// clears the status line when nothing is paid but does not compose a new one; updatePaidStatus
// does that.
void ReceiverDocument::refreshPaid()
{
    paidAmount = recvNumber(Module1::RequireConnection()->scalar(
        QStringLiteral("select Paid from ReceivPay Where InvKey = ?"), {pbReceiverKey}));
    // The payments now shown are the stored ones: a save no longer counts
    // them as another workstation's.
    if (rs && pbReceiverKey > 0)
        DocumentRevision::takeStoredPaid(*Module1::RequireConnection(), DocumentKind::Receiver, pbReceiverKey, *rs);
    vendorLocked = paidAmount != 0;
    if (!vendorLocked)
        statusLine.clear();
}

// Reads Total and BalanceDue from the header as they stand, so call it after refreshPaid and after
// the balance has been brought up to date. Without payments the line is empty.
void ReceiverDocument::updatePaidStatus()
{
    statusLine = vendorLocked ? PaidStatus::statusLine(QStringLiteral("Receiving List"), headerNumber(QStringLiteral("Total")),
                                                       headerNumber(QStringLiteral("BalanceDue")))
                              : QString();
}

// ---- header -----------------------------------------------------------------

QVariant ReceiverDocument::header(const QString &column) const
{
    return rs->value(column);
}

// Changes the value without marking the receipt changed or recalculating; the caller decides on
// both. This is what lets loading and writeTotals use it freely.
void ReceiverDocument::setHeader(const QString &column, const QVariant &value)
{
    rs->setValue(column, value);
}

double ReceiverDocument::headerNumber(const QString &column) const
{
    return recvNumber(rs->value(column));
}

QString ReceiverDocument::headerText(const QString &column) const
{
    return recvText(rs->value(column));
}

// Currency keys up to 1 count as the base currency and give a rate of 1, as does a stored rate of
// 0, so the result can be used as a divisor.
double ReceiverDocument::exchangeRate() const
{
    const double rate = headerNumber(QStringLiteral("ExchangeRate"));
    return headerNumber(QStringLiteral("CurrKey")) > 1 && rate != 0 ? rate : 1.0;
}

double ReceiverDocument::converted(double price) const
{
    const double rate = headerNumber(QStringLiteral("ExchangeRate"));
    if (headerNumber(QStringLiteral("CurrKey")) > 1 && rate != 0)
        return modFunctions::RoundHalfEven(price / rate, Module1::PriceDecimals);
    return price;
}

// Amounts are held in the receipt's currency, so they move by old rate over new rate. Going from
// rate 1 to rate 2 gives a factor of 0.5, and a price of 10 becomes 5.
void ReceiverDocument::currencyChosen(int currencyKey)
{
    // The old rate must be read before the header is overwritten, or the factor would come out as
    // 1.
    const double oldRate = headerNumber(QStringLiteral("ExchangeRate"));
    const double rate = Module1::GetExchangeRate(currencyKey);
    setHeader(QStringLiteral("ExchangeRate"), rate);
    setHeader(QStringLiteral("CurrKey"), currencyKey);
    // A new rate of 0 cannot be divided by, so the amounts stay as they are and only the totals
    // are recalculated.
    if (rate != 0)
        RescaleAmounts(oldRate / rate);
    CalculateTotals();
}

// Expects the new rate to be in the header already; the caller passes the previous one, which can
// no longer be read from there. From 2 to 4 the factor is 0.5.
void ReceiverDocument::exchangeRateChanged(double oldRate)
{
    const double rate = headerNumber(QStringLiteral("ExchangeRate"));
    if (rate != 0)
        RescaleAmounts(oldRate / rate);
    CalculateTotals();
}

// ---- lines --------------------------------------------------------------------

int ReceiverDocument::lineCount() const
{
    return rsD ? int(rsD->RecordCount()) : 0;
}

// Rows count from 0 and recordset positions from 1, so row 3 is position 4. The method is const
// but moves the shared cursor; code that walks rsD with MoveNext must not call line accessors
// inside the loop. A row out of range returns false and leaves the cursor where it was.
bool ReceiverDocument::moveTo(int row) const
{
    if (row < 0 || row >= lineCount())
        return false;
    if (rsD->AbsolutePosition() != row + 1)
        rsD->setAbsolutePosition(row + 1);
    return true;
}

// A row out of range gives an invalid QVariant, which recvText turns into an empty string.
QVariant ReceiverDocument::lineValue(int row, int column) const
{
    return moveTo(row) ? rsD->value(column) : QVariant();
}

QVariant ReceiverDocument::lineValue(int row, const QString &column) const
{
    return moveTo(row) ? rsD->value(column) : QVariant();
}

// Accepts the quantity and the price columns and ignores others without marking a change. The
// extension is then rebuilt from both stored values, so 3 at 4.50 gives 13.50. The header totals
// are not recalculated here.
void ReceiverDocument::padWrite(int row, int column, double value)
{
    if (column == RecvCol::ToDayReceiv)
        setLineValue(row, QStringLiteral("ToDayReceiv"), value);
    else if (column == RecvCol::ReceivPrice)
        setLineValue(row, QStringLiteral("ReceivPrice"), value);
    else
        return;
    setLineValue(row, QStringLiteral("Extention"),
                 lineNumber(row, QStringLiteral("ReceivPrice")) * lineNumber(row, QStringLiteral("ToDayReceiv")));
    SetChanged(true);
}

// Searches from the line after `row` to the end and leaves the cursor on the match. It starts
// again at the top only when `row` is the last line: with 5 lines, row 4 continues at 0, while row
// 2 looks at 3 and 4 and then gives -1.
int ReceiverDocument::findRow(const QString &search, bool exact, int row) const
{
    if (search.trimmed().isEmpty() || !rsD)
        return -1;
    const int n = lineCount();
    int start = row + 1;
    if (start >= n)
        start = 0;
    for (int r = std::max(start, 0); r < n; ++r) {
        if (!moveTo(r))
            break;
        // The first column, the line's key, is skipped so that a search cannot hit a number the
        // user did not enter.
        for (int f = 1; f < rsD->fieldCount(); ++f) {
            const QVariant v = rsD->value(f);
            const int type = rsD->fieldType(f);
            QString text;
            // Numbers are compared as text with two decimals. An exact search must therefore say
            // "5.00" to find 5, whereas a partial search for "5" also finds 12.50.
            if (type == ado::adSmallInt || type == ado::adInteger || type == ado::adSingle || type == ado::adDouble)
                text = QString::number(recvNumber(v), 'f', 2);
            else
                text = v.isNull() || !v.isValid() ? QString() : v.toString();
            if (exact ? text.compare(search, Qt::CaseInsensitive) == 0 : text.contains(search, Qt::CaseInsensitive))
                return r;
        }
    }
    return -1;
}

double ReceiverDocument::lineNumber(int row, const QString &column) const
{
    return recvNumber(lineValue(row, column));
}

QString ReceiverDocument::lineText(int row, const QString &column) const
{
    return recvText(lineValue(row, column));
}

// A write to a row out of range is dropped silently, so callers that need the line to exist have
// to add it first.
void ReceiverDocument::setLineValue(int row, const QString &column, const QVariant &value)
{
    if (moveTo(row))
        rsD->setValue(column, value);
}

// Appends a line, ties it to the header's number and returns its row. currentRow is left alone;
// callers that want to stand on the new line assign the result themselves.
int ReceiverDocument::addLine()
{
    rsD->AddNew();
    rsD->setValue(RecvCol::ProductCode, QStringLiteral(" "));
    rsD->setValue(RecvCol::Description, QStringLiteral(" "));
    rsD->setValue(RecvCol::Taxable, pbNew && lineCount() == 0 ? QStringLiteral(" ") : QStringLiteral("Y"));
    rsD->setValue(RecvCol::ReceiverNomer, header(QStringLiteral("ReceiverNomer")));
    rsD->Update();
    return lineCount() - 1;
}

// A row outside the lines appends one at the end, since there is nothing to push down.
void ReceiverDocument::insertLineBefore(int row)
{
    if (row < 0 || row >= lineCount()) {
        addLine();
        return;
    }
    moveTo(row);
    // Keys stay in their positions; the values from ProductKey on move down.
    Module1::InsertRecord(*rsD, 1, false, RecvCol::ProductKey);
}

// After the last line there are no values to shift, so plain records are appended: with 5 lines,
// row 4 and count 3 give rows 5 to 7. These lack the defaults that addLine sets, so the caller
// must fill in what it needs, the receipt number included.
void ReceiverDocument::insertLinesAfter(int row, int count)
{
    if (row >= lineCount() - 1) {
        for (int i = 0; i < count; ++i) {
            rsD->AddNew();
            rsD->Update();
        }
        return;
    }
    moveTo(row);
    Module1::InsertRecord(*rsD, count, true, RecvCol::ProductKey);
}

void ReceiverDocument::deleteLine(int row)
{
    if (!moveTo(row))
        return;
    rsD->Delete();
    // The cursor goes to the line that moved into the gap, or to the new last line. Deleting row 4
    // of 5 leaves 4 lines, so min(4, 3) + 1 puts it at position 4.
    if (lineCount() > 0)
        rsD->setAbsolutePosition(std::min(row, lineCount() - 1) + 1);
    // With no lines left this yields -1, the value used for "no current line".
    if (currentRow >= lineCount())
        currentRow = lineCount() - 1;
}

// The key test is "not above 0" because clearLine writes -1 and emptyLine writes 0. Prices are not
// looked at, so a line with nothing but a price still counts as empty.
bool ReceiverDocument::isEmptyLine(int row) const
{
    return lineNumber(row, QStringLiteral("ToDayReceiv")) == 0 && lineText(row, QStringLiteral("Description")).trimmed().isEmpty()
        && lineText(row, QStringLiteral("ProductCode")).trimmed().isEmpty()
        && lineNumber(row, QStringLiteral("ProductKey")) <= 0;
}

// Returns the first and last row of the group that `row` opens or closes, both included. Standing
// on a member or an ordinary line gives just that line. A header without a closing line reaches to
// the last line, and a closing line without a header reaches back to row 0.
QPair<int, int> ReceiverDocument::groupBlock(int row) const
{
    const int type = int(lineNumber(row, QStringLiteral("ItemType")));
    if (type == RecvKind::GroupLine) {
        for (int r = row + 1; r < lineCount(); ++r)
            if (int(lineNumber(r, QStringLiteral("ItemType"))) == RecvKind::GroupClose)
                return {row, r};
        return {row, lineCount() - 1};
    }
    if (type == RecvKind::GroupClose) {
        for (int r = row - 1; r >= 0; --r)
            if (int(lineNumber(r, QStringLiteral("ItemType"))) == RecvKind::GroupLine)
                return {r, row};
        return {0, row};
    }
    return {row, row};
}

int ReceiverDocument::deleteLineOrGroup(int row)
{
    const QPair<int, int> block = groupBlock(row);
    // Goes from the bottom up, because a deletion shifts the rows below it; from the top down the
    // remaining indexes would point at the wrong lines.
    for (int r = block.second; r >= block.first; --r)
        deleteLine(r);
    CalculateTotals();
    // The current line becomes the one that followed the block: removing rows 2 to 5 of 8 leaves 4
    // lines and stands on row 2. If the block was at the end, the clamp falls back to the last
    // line.
    const int stand = std::clamp(block.first, 0, std::max(0, lineCount() - 1));
    currentRow = lineCount() > 0 ? stand : -1;
    return currentRow;
}

// Choosing the sorted column again toggles the direction, since "name desc" no longer equals the
// plain name and so returns to ascending. Row indexes taken before the call refer to the old
// order.
void ReceiverDocument::sortBy(int column)
{
    if (!rsD || column < 0 || column >= rsD->fieldCount())
        return;
    const QString name = rsD->fieldName(column);
    rsD->setSort(rsD->Sort() == name ? name + QStringLiteral(" desc") : name);
    SetChanged(true);
}

// Any entry other than N, in either case, is stored as Y, an empty one included, so the column
// holds one of two values after an edit.
void ReceiverDocument::taxEdited(int row, const QString &text)
{
    setLineValue(row, QStringLiteral("Taxable"),
                 text.trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 ? QStringLiteral("N")
                                                                                    : QStringLiteral("Y"));
    CalculateTotals();
}

// Returns false when the user declined and the line was emptied. The location is written before
// the question, and emptyLine does not undo it.
bool ReceiverDocument::locationChosen(int row, int warehouseKey, const QString &name)
{
    setLineValue(row, QStringLiteral("Warehouse"), warehouseKey);
    setLineValue(row, QStringLiteral("WarehouseName"), name);
    bool kept = true;
    // The cheap tests come first: the stock queries and the question are reached only with the
    // setting on, a real location and a line that has a product.
    if (existingStockQuestionOn() && warehouseKey > 0 && lineNumber(row, QStringLiteral("ProductKey")) > 0
        && !ConfirmExistingStock(row, warehouseKey)) {
        emptyLine(row);
        kept = false;
    }
    SetChanged(true);
    CalculateTotals();
    return kept;
}

// ---- totals -------------------------------------------------------------------

std::vector<ReceivingLine> ReceiverDocument::readTotalsLines() const
{
    std::vector<ReceivingLine> lines;
    const int n = lineCount();
    lines.reserve(size_t(n));
    if (n == 0)
        return lines;
    rsD->MoveFirst();
    for (int i = 0; i < n; ++i, rsD->MoveNext()) {
        ReceivingLine l;
        l.ReceivPrice = recvNumber(rsD->value(RecvCol::ReceivPrice));
        l.ToDayReceiv = recvNumber(rsD->value(RecvCol::ToDayReceiv));
        l.Extention = recvNumber(rsD->value(RecvCol::Extention));
        l.Costs = recvNumber(rsD->value(RecvCol::Costs));
        l.Quantity = recvNumber(rsD->value(RecvCol::Quantity));
        l.UnitPrice = recvNumber(rsD->value(RecvCol::UnitPrice));
        l.ItemType = int(recvNumber(rsD->value(RecvCol::ItemType)));
        l.Taxable = recvText(rsD->value(RecvCol::Taxable));
        lines.push_back(std::move(l));
    }
    return lines;
}

ReceivingHeader ReceiverDocument::readTotalsHeader() const
{
    ReceivingHeader h;
    h.DiscountProc = headerNumber(QStringLiteral("DiscountProc"));
    h.Discount = headerNumber(QStringLiteral("Discount"));
    h.Shipping = headerNumber(QStringLiteral("Shipping"));
    h.TaxRate = headerNumber(QStringLiteral("TaxRate"));
    h.Tax = headerNumber(QStringLiteral("Tax"));
    h.CalcTax = Module1::NzBool(header(QStringLiteral("CalcTax")));
    h.TaxShipping = Module1::NzBool(header(QStringLiteral("TaxShipping")));
    // These two come from members, not from the header recordset: the tax switch was read at load
    // and the paid amount by refreshPaid.
    h.IncludeTaxInCost = IncludeTaxInCost;
    h.Paid = paidAmount;
    return h;
}

// `before` and `after` must have the same length and the current row order, as rows are matched by
// index alone. Only fields that differ are written, so a line the calculation left alone is not
// touched in the recordset.
void ReceiverDocument::writeTotals(const std::vector<ReceivingLine> &before, const std::vector<ReceivingLine> &after,
                                   const ReceivingHeader &h)
{
    if (!after.empty()) {
        rsD->MoveFirst();
        for (size_t i = 0; i < after.size(); ++i, rsD->MoveNext()) {
            const ReceivingLine &a = after[i];
            const ReceivingLine &b = before[i];
            if (a == b)
                continue;
            if (a.ReceivPrice != b.ReceivPrice)
                rsD->setValue(RecvCol::ReceivPrice, a.ReceivPrice);
            if (a.ToDayReceiv != b.ToDayReceiv)
                rsD->setValue(RecvCol::ToDayReceiv, a.ToDayReceiv);
            if (a.Extention != b.Extention)
                rsD->setValue(RecvCol::Extention, a.Extention);
            if (a.Costs != b.Costs)
                rsD->setValue(RecvCol::Costs, a.Costs);
            if (a.Quantity != b.Quantity)
                rsD->setValue(RecvCol::Quantity, a.Quantity);
            if (a.UnitPrice != b.UnitPrice)
                rsD->setValue(RecvCol::UnitPrice, a.UnitPrice);
            if (a.Taxable != b.Taxable)
                rsD->setValue(RecvCol::Taxable, a.Taxable);
        }
    }
    setHeader(QStringLiteral("Discount"), h.Discount);
    setHeader(QStringLiteral("SubTotal"), h.SubTotal);
    setHeader(QStringLiteral("Tax"), h.Tax);
    setHeader(QStringLiteral("Shipping"), h.Shipping);
    setHeader(QStringLiteral("Total"), h.Total);
    setHeader(QStringLiteral("BalanceDue"), h.BalanceDue);
}

// Calculates on copies and writes back afterwards, so an error in the calculation itself leaves
// the recordsets as they were. Ends by marking the receipt changed, which is why Form_Load clears
// that mark last.
void ReceiverDocument::CalculateTotals()
{
    if (!GridReady || !rsD)
        return;
    // Lowering the flag blocks a nested call, which would otherwise move the shared cursor in the
    // middle of the walk.
    GridReady = false;
    const int keep = currentRow;
    try {
        const std::vector<ReceivingLine> before = readTotalsLines();
        std::vector<ReceivingLine> after = before;
        ReceivingHeader h = readTotalsHeader();
        CalculateReceivingTotals(after, h, Module1::PriceDecimals, Module1::AmountDecimals);
        writeTotals(before, after, h);
    } catch (...) {
        // The flag must be restored before the error goes on, or later calls would return without
        // calculating.
        GridReady = true;
        throw;
    }
    // The walks left the cursor past the last line; it goes back to currentRow, not to wherever it
    // stood when the call began. Callers working on another row move there again themselves.
    if (keep >= 0 && keep < lineCount())
        moveTo(keep);
    GridReady = true;
    SetChanged(true);
}

// Writes back the receiving prices, discount, shipping and tax. Extensions, subtotal, total and
// balance are still the old ones afterwards, so CalculateTotals has to follow, as it does in both
// currency methods.
void ReceiverDocument::RescaleAmounts(double factor)
{
    if (lineCount() == 0)
        return;
    const std::vector<ReceivingLine> before = readTotalsLines();
    std::vector<ReceivingLine> after = before;
    ReceivingHeader h = readTotalsHeader();
    RescaleReceiving(after, h, factor, Module1::PriceDecimals, Module1::AmountDecimals);
    if (!after.empty()) {
        rsD->MoveFirst();
        for (size_t i = 0; i < after.size(); ++i, rsD->MoveNext())
            if (after[i].ReceivPrice != before[i].ReceivPrice)
                rsD->setValue(RecvCol::ReceivPrice, after[i].ReceivPrice);
    }
    setHeader(QStringLiteral("Discount"), h.Discount);
    setHeader(QStringLiteral("Shipping"), h.Shipping);
    setHeader(QStringLiteral("Tax"), h.Tax);
}

// ---- item entry ---------------------------------------------------------------

bool ReceiverDocument::findItem(const QString &codeOrName, ReceiverItem &item)
{
    ado::Recordset r;
    const QString t = codeOrName.trimmed();
    r.Open(QStringLiteral("select * from Product WHERE ProductCode = ? OR ProductName = ? ORDER BY ProductKey"),
           Module1::RequireConnection(), ado::adOpenForwardOnly, ado::adLockReadOnly, {t, t});
    if (r.EOF_())
        return false;
    item = receiverItemFrom(r);
    return true;
}

bool ReceiverDocument::readItem(int productKey, ReceiverItem &item)
{
    ado::Recordset r;
    r.Open(QStringLiteral("select * from Product where ProductKey = ?"), Module1::RequireConnection(),
           ado::adOpenForwardOnly, ado::adLockReadOnly, {productKey});
    if (r.EOF_())
        return false;
    item = receiverItemFrom(r);
    return true;
}

// Lists the direct members in the order of the set's own keys; a member that is itself a group is
// not opened further. The left join keeps a set row whose product no longer exists, with null
// product columns.
QList<ReceiverItem> ReceiverDocument::groupComponents(int groupKey)
{
    ado::Recordset r;
    r.Open(QStringLiteral("SELECT ProductSet.Quantity AS SetQuantity, Product.* FROM ProductSet LEFT JOIN Product ON "
                          "ProductSet.Component = Product.ProductKey where ProductGroup = ? ORDER BY ProductSet.PKey"),
           Module1::RequireConnection(), ado::adOpenForwardOnly, ado::adLockReadOnly, {groupKey});
    QList<ReceiverItem> list;
    for (; !r.EOF_(); r.MoveNext()) {
        ReceiverItem i = receiverItemFrom(r);
        i.componentQuantity = recvNumber(r.value(u"SetQuantity"));
        list << i;
    }
    return list;
}

// The road decides two things: a picked item takes its tax mark from TaxPo and a typed one from
// TaxInv, and a picked item on a return starts with quantity -1 in place of 1. ProductCode
// receives the product's FullName, which ConfirmExistingStock relies on for its lookup. Extention
// is not set here, so the callers finish with CalculateTotals.
void ReceiverDocument::fillLine(int row, const ReceiverItem &item, bool picker)
{
    setLineValue(row, QStringLiteral("ProductKey"), item.productKey);
    setLineValue(row, QStringLiteral("ProductCode"), item.fullName);
    setLineValue(row, QStringLiteral("Description"), item.poDescription);
    setLineValue(row, QStringLiteral("Taxable"), (picker ? item.taxPo : item.taxInv) ? QStringLiteral("Y") : QStringLiteral("N"));
    setLineValue(row, QStringLiteral("UnitPrice"), converted(item.salesPrice));
    setLineValue(row, QStringLiteral("ReceivPrice"), converted(item.listPrice));
    setLineValue(row, QStringLiteral("Quantity"), 0);
    setLineValue(row, QStringLiteral("Received"), 0);
    setLineValue(row, QStringLiteral("ToDayReceiv"), picker && pbRMA ? -1 : 1);
    // Every road takes the item's kind: it decides whether the line is stock.
    setLineValue(row, QStringLiteral("ItemType"), item.prodType);
}

// Leaves ProductCode to the caller, which puts the typed text there. The key -1 marks the line as
// having no product, and AddItem may then take it as free.
void ReceiverDocument::clearLine(int row)
{
    setLineValue(row, QStringLiteral("ProductKey"), -1);
    setLineValue(row, QStringLiteral("Description"), QString());
    setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("Y"));
    for (const char *c : {"UnitPrice", "ReceivPrice", "Quantity", "Received", "ToDayReceiv", "Extention"})
        setLineValue(row, QLatin1String(c), 0);
}

// Also blanks the code and sets the key to 0, so that isEmptyLine holds for the line afterwards.
void ReceiverDocument::emptyLine(int row)
{
    setLineValue(row, QStringLiteral("ProductKey"), 0);
    setLineValue(row, QStringLiteral("ProductCode"), QString());
    setLineValue(row, QStringLiteral("Description"), QString());
    setLineValue(row, QStringLiteral("ToDayReceiv"), 0);
    setLineValue(row, QStringLiteral("ReceivPrice"), 0);
}

// Turns the line filled by fillLine into a group header followed by its members and a closing
// line. For a typed group with members 2 at 5 and 3 at 4, the extensions are 10 and 12 and the
// closing line gets the price 22 with quantity 1.
void ReceiverDocument::expandGroup(int row, const ReceiverItem &group, bool picker)
{
    setLineValue(row, QStringLiteral("PrintItemsGroup"), group.printItemsGroup ? 1 : 0);
    setLineValue(row, QStringLiteral("Description"), GroupLineDescription);
    setLineValue(row, QStringLiteral("UnitPrice"), 0);
    setLineValue(row, QStringLiteral("Quantity"), 0);
    setLineValue(row, QStringLiteral("ToDayReceiv"), 1);
    setLineValue(row, QStringLiteral("Extention"), 0);
    setLineValue(row, QStringLiteral("ItemType"), RecvKind::GroupLine);
    // The header carries no price: the members and the closing line hold the
    // group's amount, which would otherwise count twice.
    setLineValue(row, QStringLiteral("ReceivPrice"), 0);
    const QList<ReceiverItem> parts = groupComponents(group.productKey);
    // One line more than there are members, for the closing line. With the header at row 2 and 3
    // members, 4 lines are inserted: members at 3 to 5 and the close at 6.
    insertLinesAfter(row, int(parts.size()) + 1);
    double sum = 0;
    int r = row;
    for (const ReceiverItem &c : parts) {
        ++r;
        setLineValue(r, QStringLiteral("ProductKey"), c.productKey);
        setLineValue(r, QStringLiteral("Description"), picker ? c.invDescription : c.poDescription);
        setLineValue(r, QStringLiteral("ProductCode"), c.fullName);
        setLineValue(r, QStringLiteral("ItemType"), c.prodType);
        setLineValue(r, QStringLiteral("Taxable"), c.taxInv ? QStringLiteral("Y") : QStringLiteral("N"));
        const double unit = converted(picker ? c.salesPrice : c.listPrice);
        setLineValue(r, QStringLiteral("UnitPrice"), unit);
        setLineValue(r, QStringLiteral("ReceivPrice"), converted(c.listPrice));
        setLineValue(r, QStringLiteral("ToDayReceiv"), c.componentQuantity);
        setLineValue(r, QStringLiteral("Quantity"), 0);
        setLineValue(r, QStringLiteral("Received"), 0);
        // Members take over the header line's location, because the inserted lines have none of
        // their own.
        setLineValue(r, QStringLiteral("Warehouse"), lineValue(row, QStringLiteral("Warehouse")));
        setLineValue(r, QStringLiteral("ReceiverNomer"), header(QStringLiteral("ReceiverNomer")));
        setLineValue(r, QStringLiteral("Extention"), c.componentQuantity * unit);
        sum += c.componentQuantity * unit;
    }
    ++r;
    // The closing line keeps the group's product key but shows GroupCloseCode as its code. Its
    // ItemType is what groupBlock and replaceGroupAt look for to find the end of the block.
    setLineValue(r, QStringLiteral("ProductKey"), group.productKey);
    setLineValue(r, QStringLiteral("Description"), picker ? group.invDescription : group.poDescription);
    setLineValue(r, QStringLiteral("ProductCode"), GroupCloseCode);
    setLineValue(r, QStringLiteral("ItemType"), RecvKind::GroupClose);
    setLineValue(r, QStringLiteral("Taxable"), group.taxInv ? QStringLiteral("Y") : QStringLiteral("N"));
    setLineValue(r, QStringLiteral("ReceivPrice"), sum);
    setLineValue(r, QStringLiteral("ToDayReceiv"), 1);
    setLineValue(r, QStringLiteral("ReceiverNomer"), header(QStringLiteral("ReceiverNomer")));
}

// A new entry on a group's header line replaces the whole block, when the
// user agrees; false when the block stays.
bool ReceiverDocument::replaceGroupAt(int row)
{
    if (int(lineNumber(row, QStringLiteral("ItemType"))) != RecvKind::GroupLine)
        return true;
    // Without an ask callback the answer counts as no, so a group is not removed unless someone
    // agreed.
    if (!(ask && ask(deleteGroupQuestion, QStringLiteral("Delete"))))
        return false;
    FormReady = false;
    while (row + 1 < lineCount()) {
        // The kind has to be read before the deletion, since afterwards row + 1 is already the
        // next line. The loop keeps deleting at the same index until the closing line has gone, or
        // until the lines end when there is none.
        const bool last = int(lineNumber(row + 1, QStringLiteral("ItemType"))) == RecvKind::GroupClose;
        deleteLine(row + 1);
        if (last)
            break;
    }
    // The header line itself stays for the new entry; without this reset it would still count as
    // the start of a group.
    setLineValue(row, QStringLiteral("ItemType"), 0);
    FormReady = true;
    return true;
}

ReceiverDocument::ItemOutcome ReceiverDocument::itemTyped(int row, const QString &typed)
{
    if (row >= 0 && row < lineCount() && !replaceGroupAt(row)) {
        // The user kept the group, so the typed text gives way to the name of the product the line
        // still holds.
        setLineValue(row, QStringLiteral("ProductCode"),
                     Module1::GetProductName(int(lineNumber(row, QStringLiteral("ProductKey")))));
        return ItemOutcome::Kept;
    }
    ReceiverItem item;
    const bool found = !typed.trimmed().isEmpty() && findItem(typed, item);
    // A row outside the lines means an entry below the last one, so a line is added for it.
    if (row < 0 || row >= lineCount())
        row = addLine();
    currentRow = row;
    ItemOutcome outcome;
    if (typed.trimmed().isEmpty()) {
        clearLine(row);
        setLineValue(row, QStringLiteral("ProductCode"), typed);
        outcome = ItemOutcome::Cleared;
    } else if (!found) {
        // An unknown code clears the product but keeps the typed text, so the user can see and
        // correct it. The outcome tells the caller that nothing matched.
        clearLine(row);
        setLineValue(row, QStringLiteral("ProductCode"), typed);
        outcome = ItemOutcome::Unmatched;
    } else {
        fillLine(row, item, false);
        if (item.prodType == RecvKind::GroupLine)
            expandGroup(row, item, false);
        outcome = ItemOutcome::Filled;
    }
    CalculateTotals();
    // CalculateTotals may have left the cursor elsewhere, so it is put on the entered line for
    // whoever reads next.
    moveTo(row);
    return outcome;
}

bool ReceiverDocument::itemPicked(int row, int productKey, int headerLocation)
{
    if (productKey <= 0)
        return false;
    if (row >= 0 && row < lineCount() && !replaceGroupAt(row))
        return false;
    ReceiverItem item;
    if (!readItem(productKey, item))
        return false;
    if (row < 0 || row >= lineCount())
        row = addLine();
    currentRow = row;
    // A notice only: a product on hold is still entered.
    if (item.holdSales && message)
        message(QStringLiteral("This Product is placed on inactivite status!"), QString());
    fillLine(row, item, true);
    if (item.prodType == RecvKind::GroupLine)
        expandGroup(row, item, true);
    // A header location of 0 or more takes precedence; a negative one means none was given and the
    // line's own warehouse is used. A result of 0 skips the stock question.
    const int location = headerLocation >= 0 ? headerLocation : int(lineNumber(row, QStringLiteral("Warehouse")));
    if (location > 0 && existingStockQuestionOn() && !ConfirmExistingStock(row, location))
        emptyLine(row);
    CalculateTotals();
    moveTo(row);
    return true;
}

// Adds a product without asking anything. A free current line is filled; otherwise a line with the
// same product is increased, unless withoutFind is set, and failing that a new line is added.
// Errors are reported through message and give false, so the caller sees no exception.
bool ReceiverDocument::AddItem(int productKey, bool withoutFind, double quantity, const QString &priceKind)
{
    try {
        if (productKey <= 0)
            return false;
        ReceiverItem item;
        if (!readItem(productKey, item))
            return false;
        auto fill = [&](int row, const ReceiverItem &i) {
            setLineValue(row, QStringLiteral("ProductKey"), i.productKey);
            setLineValue(row, QStringLiteral("ProductCode"), i.fullName);
            setLineValue(row, QStringLiteral("Description"),
                         i.poDescription.trimmed().isEmpty() ? i.invDescription : i.poDescription);
            setLineValue(row, QStringLiteral("Taxable"), i.taxInv ? QStringLiteral("Y") : QStringLiteral("N"));
            setLineValue(row, QStringLiteral("UnitPrice"), converted(i.salesPrice));
            // Any price kind other than exactly "Cost" takes the list price.
            const double price =
                converted(priceKind == QLatin1String("Cost") ? i.yourCost : i.listPrice);
            setLineValue(row, QStringLiteral("ReceivPrice"), price);
            setLineValue(row, QStringLiteral("ToDayReceiv"), quantity);
            setLineValue(row, QStringLiteral("ItemType"), i.prodType);
            setLineValue(row, QStringLiteral("Extention"), quantity * price);
            if (lineText(row, QStringLiteral("ReceiverNomer")).isEmpty())
                setLineValue(row, QStringLiteral("ReceiverNomer"), header(QStringLiteral("ReceiverNomer")));
        };
        // A line counts as free when it has no product key above 0, even if it carries text.
        auto currentFree = [&]() {
            return currentRow >= 0 && currentRow < lineCount() && lineNumber(currentRow, QStringLiteral("ProductKey")) <= 0;
        };
        if (item.prodType == RecvKind::GroupLine) {
            // A group is added as its member lines, without the header and closing lines that
            // expandGroup builds. The free-line test runs for every member, so the first may use
            // the current line and the next ones are appended.
            for (const ReceiverItem &c : groupComponents(productKey)) {
                if (!currentFree())
                    currentRow = addLine();
                fill(currentRow, c);
            }
            CalculateTotals();
            SetChanged(true);
            return true;
        }
        if (lineCount() == 0 || currentRow < 0 || currentRow >= lineCount())
            currentRow = addLine();
        if (currentFree()) {
            fill(currentRow, item);
        } else {
            int found = -1;
            if (!withoutFind)
                for (int r = currentRow; r < lineCount(); ++r)
                    if (int(lineNumber(r, QStringLiteral("ProductKey"))) == productKey) {
                        found = r;
                        break;
                    }
            if (found >= 0) {
                // The price of the existing line is kept and the quantities are summed: 3 on the
                // line plus 2 added gives 5, and at a price of 4 the extension becomes 20.
                const double q = lineNumber(found, QStringLiteral("ToDayReceiv")) + quantity;
                setLineValue(found, QStringLiteral("ToDayReceiv"), q);
                setLineValue(found, QStringLiteral("Extention"), q * lineNumber(found, QStringLiteral("ReceivPrice")));
                currentRow = found;
            } else {
                currentRow = addLine();
                fill(currentRow, item);
            }
        }
        CalculateTotals();
        return true;
    } catch (const std::exception &e) {
        if (message)
            message(QString::fromUtf8(e.what()), QStringLiteral("Receiver AddItem"));
        return false;
    }
}

// Reads the ini file at every call, so a changed setting works without reloading. Anything but
// "1", a missing entry included, means off.
bool ReceiverDocument::existingStockQuestionOn()
{
    return modINI::ReadIniValue(kestrova(), QStringLiteral("CompanyForm"), QStringLiteral("ExistedProduct"),
                                QStringLiteral("0"))
               .trimmed()
        == QLatin1String("1");
}

// True means the entry may stay. That is also the answer when there is nothing to ask: the product
// is unknown, is marked NonStock or NonDepleting, or has no stock at the location.
bool ReceiverDocument::ConfirmExistingStock(int row, int location)
{
    try {
        const ado::ConnectionPtr conn = Module1::RequireConnection();
        const QString item = lineText(row, QStringLiteral("ProductCode")).trimmed();
        const ado::QueryResult p = conn->query(
            QStringLiteral("select NonStock,NonDepleting,ProductKey,FullName,InvDescription from Product WHERE FullName = ?"),
            {item});
        if (p.rows == 0 || Module1::NzBool(p.value(0, 0)) || Module1::NzBool(p.value(0, 1)))
            return true;
        const int key = int(recvNumber(p.value(0, 2)));
        double onHand = 0;
        if (location > 0) {
            // A line without a status counts as live, hence the null test; in SQL a comparison
            // with null would otherwise leave it out.
            const QString live = QStringLiteral("(Status < 2 Or Status is null)");
            const double in = recvNumber(conn->scalar(
                QStringLiteral("select Sum(ToDayReceiv) from ReceiverDetail where ProductKey = ? and Warehouse = ? and ") + live,
                {key, location}));
            const double out = recvNumber(conn->scalar(
                QStringLiteral("select Sum(Quantity) from InvoiceDetail where ProductKey = ? and Warehouse = ? and ") + live,
                {key, location}));
            // Stock at a location is what was received there less what was invoiced from it: 12 in
            // and 5 out leave 7, and the question is asked.
            onHand = in - out;
        } else {
            onHand = recvNumber(conn->scalar(QStringLiteral("select On_Hand from Stock where FullName = ?"), {item}));
        }
        if (onHand <= 0)
            return true;
        const QString question = recvPlain(onHand) + QStringLiteral(" items of the product ID  ") + recvText(p.value(0, 3))
            + QLatin1Char(' ') + recvText(p.value(0, 4)) + QStringLiteral(" exist in this location. Do you want to overwrite?");
        return ask ? ask(question, QStringLiteral("Yes or not")) : Module1::AskYesNo(question);
    } catch (const std::exception &e) {
        if (message)
            message(QString::fromUtf8(e.what()), QString());
        // A failed stock check is reported but does not block the entry.
        return true;
    }
}

}
