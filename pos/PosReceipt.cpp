/*
 * Runs a till receipt from the item list to the stored sale. loadItems reads the list and rebuilds
 * the two lookups that GetItem and AddItem use to find rows, and currentItem is the row that
 * searching, jumping and adding share. AddItem and changeQuantity pass the wanted quantity through
 * checkStock and then call TotalSum, which recomputes every line and the receipt's figures. save
 * stores those figures as they stand, so totals must be current before it is called. NewReceipt
 * then empties the receipt for the next sale.
 */
#include "pos/PosReceipt.h"

#include "core/DocumentChanges.h"
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "core/modFunctions.h"
#include "core/Money.h"
#include "items/LineStockCut.h"
#include "items/SaveStockCheck.h"
#include "items/StockQuantities.h"
#include "lists/FilterConditions.h"
#include "lists/FilterSettings.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/Sound.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "purchasing/PurchaseShared.h"
#include "templates/store/TemplateStore.h"

#include <QDateTime>

namespace Pos {

namespace {

QString text(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Goes through NzDouble so that keys, types and prices are all read from a query in the same way;
// callers cast to int where they need one.
double number(const QVariant &v)
{
    return Module1::NzDouble(v);
}

double roundAmount(double v)
{
    return Money::roundHalfEven(v, Module1::AmountDecimals);
}

double roundPrice(double v)
{
    return Money::roundHalfEven(v, Module1::PriceDecimals);
}

// Both the index and the lookup use this key, so " ab1 " typed at the till finds the product
// stored as "AB1". Changing it for one side alone would break the match.
QString codeKey(const QString &code)
{
    return code.trimmed().toCaseFolded();
}

// Both lists give their columns in the same order, because loadItems reads them by ItemCol
// position whichever table was queried. A column added to one needs its counterpart at the same
// place in the other; the aliases also let itemOrder's names work for both tables.
const QString ItemColumns = QStringLiteral("ProductKey,KeyCode,FullName,InvDescription,SalesPrice,ProductCode,ProdType,TaxInv");
const QString StockColumns = QStringLiteral("CustomerKey as ProductKey,KeyCode,FullName,CompanyName As InvDescription,"
                                            "SalesPrice,ProductCode,ProdType,Taxable");

}

// Returns one of a fixed set of texts, since the result is put straight into the SQL rather than
// bound. Any order but exactly "desc" sorts ascending, and a column outside 1 to 5 gives the
// department order. Sorting by department descending still lists the names within each department
// ascending.
QString itemOrder(int column, const QString &order)
{
    const bool desc = order == QLatin1String("desc");
    switch (column) {
    case 1: return desc ? QStringLiteral("KeyCode desc,FullName") : QStringLiteral("KeyCode,FullName");
    case 2: return desc ? QStringLiteral("FullName desc") : QStringLiteral("FullName");
    case 3: return desc ? QStringLiteral("InvDescription desc") : QStringLiteral("InvDescription");
    case 4: return desc ? QStringLiteral("SalesPrice desc") : QStringLiteral("SalesPrice");
    case 5: return desc ? QStringLiteral("ProductCode desc") : QStringLiteral("ProductCode");
    default: return QStringLiteral("KeyCode,FullName");
    }
}

QString PosReceipt::addSound()
{
    return ProgramFolder::path() + QStringLiteral("/add.wav");
}

QString PosReceipt::notFoundSound()
{
    return ProgramFolder::path() + QStringLiteral("/notfound.wav");
}

// Clears the tax flags and rates before setting them, so that nothing of the previous settings
// stays in force. Only the first tax can be switched on here. The receipt's figures are not
// recomputed; that waits for the next TotalSum.
void PosReceipt::applySettings(const PosSettings &s)
{
    settings = s;
    mPricesIncTax = mCalcTax = mCalcTax2 = false;
    mTaxRate = mTaxRate2 = 0;
    if (s.InclTax == 1) {
        mPricesIncTax = true;
        mCalcTax = true;
        mTaxRate = s.Tax;
    }
    mCustomerKey = s.Customer > 0 ? s.Customer : 0;
}

// ---- the item list ------------------------------------------------------------

QString PosReceipt::itemQuery(QVariantList *params) const
{
    // The sorted column of the last header click, else the department order.
    const QString order = itemOrder(mSortColumn >= 1 && mSortColumn <= 5 ? mSortColumn : 0, mSortOrder);
    // Without a filter no parameters are added, so params stays as the caller passed it. With one,
    // the filter appends its values to params in the order of its placeholders.
    if (mFilter.isEmpty())
        return QStringLiteral("Select %1 from Product Order by %2").arg(ItemColumns, order);
    return QStringLiteral("Select %1 from Stock Where %2 Order by %3").arg(StockColumns, mFilter.sql(params), order);
}

// Reads the whole list again and selects the first row, or -1 when it is empty. Row numbers held
// from before the call no longer mean the same items.
void PosReceipt::loadItems()
{
    QVariantList params;
    const QString sql = itemQuery(&params);
    const ado::QueryResult r = Module1::RequireConnection()->query(sql, params);
    const bool filtered = !mFilter.isEmpty();
    std::vector<PosItem> read;
    read.reserve(size_t(r.rows));
    for (qsizetype i = 0; i < r.rows; ++i) {
        PosItem it;
        it.ProductKey = int(number(r.value(i, ItemCol::ProductKey)));
        it.KeyCode = text(r.value(i, ItemCol::KeyCode));
        it.FullName = text(r.value(i, ItemCol::FullName));
        it.InvDescription = text(r.value(i, ItemCol::InvDescription));
        it.SalesPrice = number(r.value(i, ItemCol::SalesPrice));
        it.ProductCode = text(r.value(i, ItemCol::ProductCode));
        it.ProdType = int(number(r.value(i, ItemCol::ProdType)));
        // The last column differs between the two queries: the filtered one gives a text where
        // only "Y" counts as taxable, the other a yes/no value. Both become "Y" or "N" here, so
        // the rest of the code sees one form.
        const QVariant tax = r.value(i, ItemCol::Taxable);
        if (filtered)
            it.Taxable = text(tax).trimmed().toUpper() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
        else
            it.Taxable = Module1::NzBool(tax) ? QStringLiteral("Y") : QStringLiteral("N");
        read.push_back(std::move(it));
    }
    items = std::move(read);
    currentItem = items.empty() ? -1 : 0;
    // The lookups hold row numbers, so they are rebuilt before itemsReset tells listeners, who may
    // already look items up.
    indexItems();
    if (itemsReset)
        itemsReset();
}

// Has to run after every change to the order or content of items. If a product key occurs twice,
// the later row wins; a code keeps all its rows, in ascending order, which GetItem relies on.
void PosReceipt::indexItems()
{
    m_rowOfKey.clear();
    m_rowsOfCode.clear();
    m_rowOfKey.reserve(qsizetype(items.size()));
    m_rowsOfCode.reserve(qsizetype(items.size()));
    for (int i = 0; i < int(items.size()); ++i) {
        m_rowOfKey.insert(items[size_t(i)].ProductKey, i);
        m_rowsOfCode[codeKey(items[size_t(i)].ProductCode)].append(i);
    }
}

// Gives -1 for a product that is not in the loaded list, for example one the filter leaves out;
// AddItem then adds nothing.
int PosReceipt::rowOfKey(int key) const
{
    return m_rowOfKey.value(key, -1);
}

// Builds the condition from the choices saved for the list page. The status is saved as a
// position, so its name is looked up before the condition is built. The list itself does not
// change here.
SqlCondition PosReceipt::savedFilter()
{
    const QString page = QStringLiteral("ProductListPOS");
    FilterChoices choices = FilterChoices::load(FilterSettings::iniFile(), page);
    choices.statusName = FilterSettings::statusNameAt(page, choices.cmbStatus);
    return FilterConditions::build(page, choices);
}

QStringList PosReceipt::departments()
{
    const ado::QueryResult r = Module1::RequireConnection()->query(QStringLiteral(
        "select distinct KeyCode from Product where KeyCode is not null and KeyCode <> '' order by KeyCode"));
    QStringList out;
    for (qsizetype i = 0; i < r.rows; ++i) {
        // Names made only of blanks are dropped, but the others are kept untrimmed, because
        // jumpToDepartment compares them with KeyCode as it is stored.
        const QString k = text(r.value(i, 0));
        if (!k.trimmed().isEmpty())
            out << k;
    }
    return out;
}

// A first click on a column sorts ascending, a second descending, a third ascending again;
// clicking another column starts over at ascending. Other column numbers leave the direction alone
// and load the list in department order.
void PosReceipt::sortBy(int column)
{
    if (column >= 1 && column <= 5) {
        const bool desc = column == mSortColumn && mSortOrder == QLatin1String("asc");
        mSortOrder = desc ? QStringLiteral("desc") : QStringLiteral("asc");
    }
    mSortColumn = column;
    loadItems();
}

// Selects the nearest row of the department from the current row on, wrapping to the top. The
// current row counts, so asking again for the same department stays where it is. With resort, a
// list sorted by another column is first reloaded in department order, which also puts the search
// back at row 0. When nothing matches it returns false and the selection is not moved by the
// search.
bool PosReceipt::jumpToDepartment(const QString &department, bool resort)
{
    if (resort && mSortColumn > 1) {
        // The department column always sorts ascending here.
        mSortOrder.clear();
        sortBy(1);
    }
    const int n = int(items.size());
    if (n == 0)
        return false;
    const int start = currentItem < 0 || currentItem >= n ? 0 : currentItem;
    auto matches = [&](int i) { return items[size_t(i)].KeyCode.compare(department, Qt::CaseInsensitive) == 0; };
    for (int i = start; i < n; ++i)
        if (matches(i)) {
            currentItem = i;
            return true;
        }
    for (int i = 0; i < start; ++i)
        if (matches(i)) {
            currentItem = i;
            return true;
        }
    return false;
}

// Numbers are searched as text with two decimals: a price of 5 is "5.00", so an exact search for
// "5" misses it while a partial one finds it.
QString PosReceipt::findText(const PosItem &item, int column)
{
    switch (column) {
    case ItemCol::KeyCode: return item.KeyCode;
    case ItemCol::FullName: return item.FullName;
    case ItemCol::InvDescription: return item.InvDescription;
    case ItemCol::SalesPrice: return QString::number(item.SalesPrice, 'f', 2);
    case ItemCol::ProductCode: return item.ProductCode;
    case ItemCol::ProdType: return QString::number(double(item.ProdType), 'f', 2);
    case ItemCol::Taxable: return item.Taxable;
    default: return {};
    }
}

// Finds the next row with the text in one of its columns and selects it, or returns -1 and leaves
// the selection alone. A list of fewer than two rows is not searched.
int PosReceipt::find(const QString &search, bool exact)
{
    const QString what = search.trimmed();
    const int n = int(items.size());
    if (what.isEmpty() || n < 2)
        return -1;
    // Starting after the current row lets a repeated search step through the matches. The second
    // pass below covers the whole list, so the current row is found again if it is the only match.
    int start = currentItem + 1;
    if (start >= n || start < 0)
        start = 0;
    auto matches = [&](int row) {
        for (int c = ItemCol::KeyCode; c < ItemCol::Count; ++c) {
            const QString t = findText(items[size_t(row)], c);
            if (exact ? t.compare(what, Qt::CaseInsensitive) == 0 : t.contains(what, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    for (int i = start; i < n; ++i)
        if (matches(i))
            return currentItem = i;
    for (int i = 0; i < n; ++i)
        if (matches(i))
            return currentItem = i;
    return -1;
}

// Adds one of each product whose code lies between the two, both ends included, in code order.
// Products missing from the loaded list are passed over by AddItem, and one already on the receipt
// gets one more.
void PosReceipt::rangeEntry(const QString &from, const QString &to)
{
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("Select ProductKey from Product where ProductCode between ? and ? order by ProductCode"), {from, to});
    for (qsizetype i = 0; i < r.rows; ++i) {
        // AddItem takes both by reference and may write to them, so each product gets fresh
        // variables.
        double quantity = 1;
        int key = int(number(r.value(i, 0)));
        AddItem(quantity, key);
    }
    TotalSum();
}

// ---- item entry ------------------------------------------------------------------

QString PosReceipt::GetItem(const QString &code, int &key, QString &description)
{
    // An empty list returns before key and description are touched; an unknown code sets key to 0
    // and clears the description. A hit also selects the row found and returns its FullName.
    if (items.empty())
        return {};
    const auto it = m_rowsOfCode.constFind(codeKey(code));
    if (it == m_rowsOfCode.constEnd() || it->isEmpty()) {
        key = 0;
        description.clear();
        return {};
    }
    // The first match at or after the current row, else the first one.
    const int from = currentItem < 0 ? 0 : currentItem;
    // With the code on rows 2 and 7, a current row of 5 gives row 7, and a current row of 8 falls
    // back to row 2.
    int row = it->first();
    for (int r : *it)
        if (r >= from) {
            row = r;
            break;
        }
    currentItem = row;
    const PosItem &item = items[size_t(row)];
    key = item.ProductKey;
    description = item.InvDescription;
    return item.FullName;
}

// Returns the quantity the line may have and leaves it to the caller to store it. The line must
// already be in the list with its product key set, since both the stock lookup and the notice go
// by it. Wanting exactly what is on hand passes.
double PosReceipt::checkStock(int row, double quantity)
{
    const PosLine &line = lines[row];
    // Enough of it (or it moves no stock): what the check told of the line
    // before is withdrawn.
    const auto enough = [&] {
        if (lineNotices)
            lineNotices->withdraw(row, LineNotices::Check::Stock);
        return quantity;
    };
    if (Module1::IsNonStockProduct(line.ProductKey))
        return enough();
    const double onHand = Module1::StockOnLocation(line.ProductKey, settings.Warehouse);
    if (quantity <= onHand)
        return enough();
    const QString absent = QStringLiteral("We have only  ") + QString::number(onHand, 'g', 15)
                           + QStringLiteral(" units of this product");
    // With line notices in use the message is attached to the row and entry goes on; otherwise a
    // message box interrupts it.
    if (lineNotices)
        lineNotices->tell(row, LineNotices::Check::Stock, line.ProductCode, absent, Dialogs::Information,
                          QStringLiteral("Product is absent!"));
    else
        Dialogs::MsgBox(absent, Dialogs::Information, QStringLiteral("Product is absent!"));
    // "Don't allow negative stocks": what the location holds, never below 0.
    return LineStockCut::kept(quantity, onHand);
}

// Adds an item to the receipt, joining it to the line that already holds the product. A key of 0
// means the selected row, and a quantity of 0 means mQty; both are written back to the caller's
// variables. With an empty list or an unknown key nothing is added and no sound is played.
void PosReceipt::AddItem(double &quantity, int &key)
{
    if (items.empty())
        return;
    int row;
    if (key != 0) {
        row = rowOfKey(key);
        if (row < 0)
            return;
        currentItem = row;
    } else {
        if (currentItem < 0 || currentItem >= int(items.size()))
            return;
        row = currentItem;
        key = items[size_t(row)].ProductKey;
        if (key == 0)
            return;
    }
    if (quantity == 0)
        quantity = mQty;
    const PosItem &item = items[size_t(row)];

    int line = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].ProductKey == key) {
            line = i;
            break;
        }
    // The stock check has to see the line's whole quantity: with 2 on the line and 3 added, 5 is
    // checked, not 3.
    double newQuantity = quantity;
    if (line >= 0) {
        newQuantity += lines[line].Quantity;
    } else {
        // The new line is appended before the check because checkStock reads it by row.
        lines.append(PosLine{});
        line = int(lines.size()) - 1;
    }
    PosLine &l = lines[line];
    l.ProductKey = key;
    l.Description = item.InvDescription;
    // The line's ProductCode takes the item's FullName, the same text GetItem returns, and not the
    // item's own ProductCode.
    l.ProductCode = item.FullName;
    l.ItemType = item.ProdType;
    l.Taxable = item.Taxable;
    // The list price is set even on an existing line, so 2 units at 10 joined by 1 at a list price
    // of 12 become 3 at 12.
    l.UnitPrice = item.SalesPrice;
    l.Warehouse = settings.Warehouse;

    newQuantity = checkStock(line, newQuantity);
    lines[line].Quantity = newQuantity;
    lines[line].Extention = newQuantity * lines[line].UnitPrice;
    TotalSum();
    Sound::Play(addSound());
}

// Sets the quantity instead of adding to it. A line set to 0 stays on the receipt until
// dropZeroLines removes it; save skips it in any case.
void PosReceipt::changeQuantity(int row, double quantity)
{
    if (row < 0 || row >= lines.size())
        return;
    quantity = checkStock(row, quantity);
    lines[row].Quantity = quantity;
    TotalSum();
    Sound::Play(addSound());
}

// ---- totals ------------------------------------------------------------------------

void PosReceipt::TotalSum()
{
    // Recomputes each line's amounts and the receipt's figures from quantities, prices and
    // settings, then tells the listeners through emitLines. Run it after each change to a line.
    mLineSum = 0;
    mTaxableSum = 0;
    mTotal = 0;
    if (lines.isEmpty()) {
        emitLines();
        return;
    }
    double withTax = 0;
    double lineTaxes = 0;
    const double rate = (mCalcTax ? mTaxRate : 0) + (mCalcTax2 ? mTaxRate2 : 0);
    for (PosLine &l : lines) {
        // The line's amount is kept as it counts in the sums, so that the
        // grid, the stored line and the printed receipt agree with the total.
        l.Extention = roundAmount(l.Quantity * l.UnitPrice);
        const double rounded = l.Extention;
        mLineSum += rounded;
        if (l.taxable())
            mTaxableSum += rounded;
        if (mPricesIncTax && l.taxable()) {
            // Tax is rounded once for the line, the price with tax once per unit, so the two can
            // differ slightly. At two decimals, 3 units at 0.33 with 10 percent give a tax of
            // 0.10, but a unit price of 0.36 and an amount of 1.08.
            l.Tax = roundPrice(l.UnitPrice * l.Quantity * rate / 100);
            l.PriceWithTax = l.UnitPrice + roundPrice(l.UnitPrice * rate / 100);
        } else {
            l.PriceWithTax = l.UnitPrice;
            l.Tax = 0;
        }
        l.AmountWithTax = roundAmount(l.PriceWithTax * l.Quantity);
        withTax += l.AmountWithTax;
        lineTaxes += l.Tax;
    }
    const double discount = settings.Discount;
    mSubtotal = mLineSum;
    mDiscountProc = discount;
    // A sum equal to the limit gets no discount; it has to be above it.
    const bool discounted = mLineSum > settings.AmountDiscount;
    // The discount is kept as a negative amount, so it is added to the subtotal. With 100 of
    // taxable lines, a 10 percent discount and 20 percent tax, the discount is -10, the taxable
    // sum 90, the tax 18 and the total 108.
    mDiscountAmount = discounted ? roundAmount(mLineSum * (-discount / 100)) : 0;
    // A receipt that gets no discount is taxed on its whole taxable amount.
    if (discounted)
        mTaxableSum = mTaxableSum * (1 - discount / 100);
    mTaxRate = settings.Tax;
    if (settings.InclTax != 0) {
        // Here the discount comes off the amounts with tax, and the tax shrinks in proportion.
        // Lines of 60 that contain 10 of tax, at 10 percent, give a discount of 6, a total of 54
        // and a tax of 10 * (1 - 6/60) = 9. The check for a zero sum avoids a division by zero.
        const double d = roundAmount(withTax * discount / 100);
        mTotal = withTax - d;
        mDiscountAmount = -d;
        if (withTax != 0)
            lineTaxes = lineTaxes * (1 + mDiscountAmount / withTax);
        mTaxAmount = roundAmount(lineTaxes);
        mComments = QStringLiteral("Tax include: ") + Money::amountText(mTaxAmount);
    } else {
        mTaxAmount = roundAmount(mTaxableSum * settings.Tax / 100);
        mTotal = mSubtotal + mDiscountAmount + mTaxAmount;
    }
    mTotal = roundAmount(mTotal);
    emitLines();
}

// ---- the receipt --------------------------------------------------------------------

bool PosReceipt::dropZeroLines()
{
    // Going from the end keeps the rows still to be visited in place when one is removed. The
    // notices are told of each removal because they are kept by row number. The result is false
    // when no line is left to sell.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].Quantity == 0) {
            lines.removeAt(i);
            if (lineNotices)
                lineNotices->linesRemoved(i, 1);
        }
    emitLines();
    return !lines.isEmpty();
}

// Writes the header and lines in one transaction and reports how it ended. A receipt number
// already taken starts a new attempt with the next number, up to 100 times. Database errors come
// back as an outcome, with the text in error when the caller passed one.
PosReceipt::SaveOutcome PosReceipt::save(double payment, double change, QString *error)
{
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    // Taken once, in whole seconds, so Date and DateEdit are equal and do not change between
    // attempts.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    const bool withSalesperson = Module1::RightAssignSalesPerson;
    for (int attempt = 0; attempt < 100; ++attempt) {
        try {
            ado::Transaction transaction(*conn);
            // The number is taken inside the transaction: on a database file
            // the transaction holds the write lock, on a server a number
            // another till stores meanwhile fails the insert below and the
            // next one is taken.
            const QString number = Module1::NextSaleReceiptNumber();
            QStringList columns{QStringLiteral("PricesIncTax"), QStringLiteral("CalcTax"), QStringLiteral("CalcTax2"),
                                QStringLiteral("TaxRate"),      QStringLiteral("TaxRate2"), QStringLiteral("Total"),
                                QStringLiteral("Tax"),          QStringLiteral("Discount"), QStringLiteral("DiscountProc"),
                                QStringLiteral("SubTotal"),     QStringLiteral("Comments"), QStringLiteral("InvNomer"),
                                QStringLiteral("TxnType"),      QStringLiteral("Warehouse"), QStringLiteral("Customer"),
                                QStringLiteral("KeyCode"),      QStringLiteral("Status"),   QStringLiteral("TemplateKey"),
                                QStringLiteral("Date"),         QStringLiteral("DateEdit"), QStringLiteral("UserKey"),
                                QStringLiteral("BalanceDue"),   QStringLiteral("PaidAmount")};
            const QString headerComments = settings.ShowCustomer == QLatin1String("1") ? comments : mComments;
            // The values are matched to the columns by position, so the two lists must be changed
            // together. BalanceDue receives the change and PaidAmount the payment.
            QVariantList values{int(mPricesIncTax), int(mCalcTax), int(mCalcTax2), mTaxRate, mTaxRate2, mTotal,
                                mTaxAmount, mDiscountAmount, mDiscountProc, mSubtotal, headerComments, number, 1,
                                settings.Warehouse, mCustomerKey, settings.Group, 0, settings.Template, now, now,
                                Module1::CurrentUserKey, change, payment};
            if (withSalesperson) {
                columns << QStringLiteral("Salesperson");
                values << Module1::CurrentSalesperson;
            }
            const int key = Purchasing::insertReturningKey(conn, QStringLiteral("Invoice"), QStringLiteral("InvKey"),
                                                           columns, values);
            // Without a key the lines could not be tied to their header; the throw goes through
            // the same handler as a database error.
            if (key <= 0)
                throw ado::Error(QStringLiteral("Receipt is not saved"));
            if (afterHeaderWritten)
                afterHeaderWritten(attempt);
            const QString lineSql = QStringLiteral(
                "INSERT INTO InvoiceDetail (InvNomer,InvKey,ProductKey,ProductCode,Description,ItemType,Quantity,UnitPrice,"
                "Extention,Taxable,Tax,PriceWithTax,AmountWithTax,Warehouse) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            for (const PosLine &l : std::as_const(lines)) {
                if (l.Quantity == 0)
                    continue;
                conn->Execute(lineSql, {number, key, l.ProductKey, l.ProductCode, l.Description, l.ItemType, l.Quantity,
                                        l.UnitPrice, l.Extention, l.Taxable, l.Tax, l.PriceWithTax, l.AmountWithTax,
                                        settings.Warehouse});
            }
            // With negative stock refused, the lines are checked against the
            // stock once written: another till may have sold the last units
            // since they were rung up.
            SaveStockCheck::Check stock(SaveStockCheck::negativeStockRefused(), QStringLiteral("sales receipt"));
            stock.lineOf = [this](int item, int) {
                int shown = 0;
                for (const PosLine &l : std::as_const(lines)) {
                    if (l.Quantity == 0)
                        continue;
                    ++shown;
                    if (l.ProductKey == item)
                        return shown;
                }
                return 0;
            };
            const QString shortStock =
                stock.verify(*conn, {SaveStockCheck::issues(QStringLiteral("InvNomer = ?"), QVariantList{number})});
            if (!shortStock.isEmpty()) {
                transaction.rollback();
                if (error)
                    *error = shortStock;
                return SaveOutcome::StockShort;
            }
            // A receipt prints on a template of its kind; the first one is the default.
            Templates::ensurePosReceiptTemplate();
            transaction.commit();
            // Set only after the commit, so a failed attempt leaves the receipt's earlier key and
            // number. The notification also comes after it, when the receipt can be read from the
            // database.
            pbInvKey = key;
            pbInvNomer = number;
            DocumentChanges::notify(QStringLiteral("SaleReceipt"));
            return SaveOutcome::Saved;
        } catch (const ado::Error &e) {
            // The transaction is local to the try block, so it has already been destroyed here and
            // the next attempt opens its own.
            if (ado::Connection::isUniqueViolation(e.item())) {
                // Another till stored the number first; the connection is sound.
                conn->clearErrors();
                continue;
            }
            if (error)
                *error = e.description();
            return SaveOutcome::Failed;
        }
    }
    return SaveOutcome::NumberTaken;
}

// Returns to an unsaved receipt with a placeholder key and number. The sums are cleared here
// because TotalSum, on an empty receipt, resets only the line sum, the taxable sum and the total.
void PosReceipt::NewReceipt()
{
    pbInvKey = -5;
    pbNew = true;
    pbInvNomer = PlaceholderNumber;
    lines.clear();
    if (lineNotices)
        lineNotices->withdrawAll();
    mLineSum = mTaxableSum = mSubtotal = mDiscountAmount = mTaxAmount = mTotal = 0;
    mComments.clear();
    comments.clear();
    // The default customer is read from the settings file again for each receipt, so one chosen
    // for the last sale does not carry over. A text that is not a number, or a number below 1,
    // gives 0.
    const QString customer = modINI::ReadIniValue(PosSettings::iniFile(), Section, QStringLiteral("Customer"),
                                                  QStringLiteral("0"));
    const int key = modFunctions::IsNumeric(customer) ? int(modFunctions::NumericValue(customer)) : 0;
    mCustomerKey = key > 0 ? key : 0;
    emitLines();
}

}
