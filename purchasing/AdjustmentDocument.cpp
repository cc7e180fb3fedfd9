/*
 * Turns a stock count into a saved document. loadOnHand lists what the records say is in stock,
 * CalculateDifferences compares it with the typed counts, and save repeats that calculation before
 * it stores a Receiver header and a ReceiverDetail line for each row that differs. On hand is the
 * sum of live received lines less live invoiced lines, so a saved difference moves it to the
 * count. The rows are shared by all these steps, and messages to the user go through the message
 * callback.
 */
#include "purchasing/AdjustmentDocument.h"

#include "core/DocumentChanges.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "core/modFunctions.h"
#include "items/SaveStockCheck.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "purchasing/PurchaseShared.h"
#include "purchasing/ReceiverDocument.h"

#include <QDateTime>
#include <QHash>
#include <cmath>

namespace Purchasing {

namespace {

// Stock-keeping kinds: Inventory Part, Fixed Asset, Inventory Assembly and
// the unset kind 0.
const QString stockKinds = QStringLiteral("Product.ProdType IN (0,2,4,12)");

// Reads a date column in whichever form the engine returns it. Null, empty or unreadable values
// give an invalid QDate, meaning no date. Two invalid dates compare equal, and loadOnHand relies
// on this to match undated issues with undated stock.
QDate dateOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString) { // a database file keeps dates as ISO text
        const QString t = v.toString();
        if (t.isEmpty())
            return {};
        // If the text does not parse as date and time, its first ten characters are tried alone,
        // so "2024-03-05" followed by an unreadable time still gives 5 March 2024.
        const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
        return dt.isValid() ? dt.date() : QDate::fromString(t.left(10), Qt::ISODate);
    }
    return v.toDateTime().date();
}

// A difference as the list shows it: a leading blank before a number that
// is not negative, the minus sign before one that is.
QString differenceText(double v)
{
    // Adding 0.0 turns a negative zero into plain zero. With two decimals, 2.5 goes through "2.50"
    // to " 2.5", and -3 through "-3.00" to "-3".
    const QString t = QString::number(v + 0.0, 'f', std::max(0, Module1::QtyDecimals));
    QString plain = t;
    // Zeros are cut only behind a decimal point; without this test a 10 shown with no decimals
    // would shrink to 1.
    if (plain.contains(QLatin1Char('.'))) {
        while (plain.endsWith(QLatin1Char('0')))
            plain.chop(1);
        if (plain.endsWith(QLatin1Char('.')))
            plain.chop(1);
    }
    // A tiny negative such as -0.001 prints as "-0.00" at two decimals and is cut to "-0"; it ends
    // up as " 0".
    if (plain == QLatin1String("-0"))
        plain = QStringLiteral("0");
    return v >= 0 || plain == QLatin1String("0") ? QStringLiteral(" ") + plain : plain;
}

}

// Builds the stock list's query in one of two forms. Both return the same six columns in the same
// order, which loadOnHand reads by position, and both take the same parameters: with a location,
// its key twice, then the department if there is one. A change to one form therefore has to be
// made in the other. Missing sums count as 0, so an item that never moved is listed too.
QString AdjustmentDocument::onHandQuery(bool atLocation, bool withDepartment, ado::Engine engine)
{
    const QString department = withDepartment ? QStringLiteral(" AND Product.KeyCode = ?") : QString();
    if (engine == ado::Engine::SQLite) {
        // A database file seeks each item's live lines (at the location)
        // through the item-and-location indexes, which carry the quantities:
        // cheaper there than grouping every line and joining the groups.
        const auto at = [atLocation](const QString &table) {
            return atLocation ? QStringLiteral(" AND %1.Warehouse = ?").arg(table) : QString();
        };
        // A line is live when its Status is 0 or null; other lines stay out of both sums. Live
        // receipts of 12 and issues of 5 give 7 on hand.
        return QStringLiteral(
                   "SELECT Product.ProductKey, Product.FullName, Product.InvDescription,"
                   " COALESCE((SELECT Sum(ReceiverDetail.ToDayReceiv) FROM ReceiverDetail"
                   " WHERE ReceiverDetail.ProductKey = Product.ProductKey%1"
                   " AND (ReceiverDetail.Status = 0 OR ReceiverDetail.Status IS NULL)), 0)"
                   " - COALESCE((SELECT Sum(InvoiceDetail.Quantity) FROM InvoiceDetail"
                   " WHERE InvoiceDetail.ProductKey = Product.ProductKey%2"
                   " AND (InvoiceDetail.Status = 0 OR InvoiceDetail.Status IS NULL)), 0) AS On_Hand,"
                   " Product.YourCost, Product.ProdType"
                   " FROM Product WHERE %3%4 ORDER BY Product.FullName, Product.ProductKey")
            .arg(at(QStringLiteral("ReceiverDetail")), at(QStringLiteral("InvoiceDetail")), stockKinds, department);
    }
    // The list is sorted by the lower-case text of the full names, which
    // orders the rows as the case-insensitive names do: each name is lowered
    // once, not at every comparison of the sort.
    const QString at = atLocation ? QStringLiteral(" AND Warehouse = ?") : QString();
    // Receipts and issues are each summed to one row per item before the joins. Joined line by
    // line they would multiply: two receipts of 5 and three issues of 1 would give 30 and 6 in
    // place of 10 and 3. The location text fills %1 in both subqueries, hence the two location
    // parameters.
    return QStringLiteral(
               "SELECT Product.ProductKey, Product.FullName, Product.InvDescription,"
               " COALESCE(Receive.Sum_ToDayReceiv, 0) - COALESCE(Outcome.Sum_Invoice, 0) AS On_Hand,"
               " Product.YourCost, Product.ProdType"
               " FROM (Product LEFT JOIN (SELECT ProductKey, Sum(ToDayReceiv) AS Sum_ToDayReceiv FROM ReceiverDetail"
               " WHERE (Status = 0 OR Status IS NULL)%1 GROUP BY ProductKey) Receive ON Receive.ProductKey = Product.ProductKey)"
               " LEFT JOIN (SELECT ProductKey, Sum(Quantity) AS Sum_Invoice FROM InvoiceDetail"
               " WHERE (Status = 0 OR Status IS NULL)%1 GROUP BY ProductKey) Outcome ON Outcome.ProductKey = Product.ProductKey"
               " WHERE %2%3 ORDER BY lower(CAST(Product.FullName AS text)), Product.ProductKey")
        .arg(at, stockKinds, department);
}

// Gives a row per item and warranty date received at the location, the undated row first, and one
// row with quantity 0 for an item never received there. Issues are not taken off here; loadOnHand
// does that and depends on the sort, which keeps the rows of an item together.
QString AdjustmentDocument::expirationQuery(bool withDepartment)
{
    return QStringLiteral(
               "SELECT Product.ProductKey, Product.FullName, Product.InvDescription, COALESCE(Receive.Sum_ToDayReceiv, 0),"
               " Product.YourCost, Product.ProdType, Receive.Warranty"
               " FROM Product LEFT JOIN (SELECT ProductKey, Sum(ToDayReceiv) AS Sum_ToDayReceiv, Warranty FROM ReceiverDetail"
               " WHERE (Status = 0 OR Status IS NULL) AND Warehouse = ? GROUP BY ProductKey, Warranty) Receive"
               " ON Receive.ProductKey = Product.ProductKey"
               " WHERE %1%2 ORDER BY Product.FullName, Product.ProductKey,"
               " CASE WHEN Receive.Warranty IS NULL THEN 0 ELSE 1 END, Receive.Warranty")
        .arg(stockKinds, withDepartment ? QStringLiteral(" AND Product.KeyCode = ?") : QString());
}

// Starts a new adjustment with key -1, a proposed number and today's date. Customer, location,
// department and expiration have to be set before the call, because the customer's name and the
// list are taken from them. When the connection is lost it returns false and changes nothing.
bool AdjustmentDocument::Form_Load()
{
    if (!Module1::CheckmConn()) {
        if (message)
            message(QStringLiteral("Database connection is lost"), QStringLiteral("Adjustment"));
        return false;
    }
    pbNew = true;
    pbReceiverKey = -1;
    number = Module1::NextReceiverNumber();
    date = QDate::currentDate();
    customerName = customer > 0 ? Module1::GetCustomerName(customer) : QString();
    loadOnHand();
    return true;
}

// Reads the stock afresh and replaces the rows, so counts typed earlier are dropped and the total
// goes back to 0. The new list is built aside and put in place at the end; a query that throws
// leaves the old rows standing.
void AdjustmentDocument::loadOnHand()
{
    const ado::ConnectionPtr conn = Module1::RequireConnection();
    const bool withDepartment = !department.trimmed().isEmpty();
    QList<AdjustmentRow> list;
    if (!expiration) {
        QVariantList params;
        // The location is bound twice, once for the receipts and once for the issues. Without a
        // location the quantities cover all of them.
        if (warehouse > 0)
            params << warehouse << warehouse;
        if (withDepartment)
            params << department;
        const ado::QueryResult r = conn->query(onHandQuery(warehouse > 0, withDepartment, conn->engine()), params);
        list.reserve(r.rows);
        for (qsizetype i = 0; i < r.rows; ++i) {
            AdjustmentRow row;
            row.productKey = int(poNumber(r.value(i, 0)));
            row.fullName = poText(r.value(i, 1));
            row.description = poText(r.value(i, 2));
            row.onHand = poNumber(r.value(i, 3));
            row.cost = poNumber(r.value(i, 4));
            row.prodType = int(poNumber(r.value(i, 5)));
            list << row;
        }
    } else {
        // Per expiration date the stock is a location's.
        if (warehouse <= 0)
            warehouse = 1;
        // The default location set above stays in the document, so save writes to the same
        // location that is listed here.
        QVariantList params{warehouse};
        if (withDepartment)
            params << department;
        const ado::QueryResult r = conn->query(expirationQuery(withDepartment), params);
        list.reserve(r.rows);
        // Holds the index at which each item's rows begin, where the search for an issue's date
        // starts.
        QHash<int, int> firstRow;
        for (qsizetype i = 0; i < r.rows; ++i) {
            AdjustmentRow row;
            row.productKey = int(poNumber(r.value(i, 0)));
            row.fullName = poText(r.value(i, 1));
            row.description = poText(r.value(i, 2));
            row.onHand = poNumber(r.value(i, 3));
            row.cost = poNumber(r.value(i, 4));
            row.prodType = int(poNumber(r.value(i, 5)));
            row.warranty = dateOf(r.value(i, 6));
            if (!firstRow.contains(row.productKey))
                firstRow.insert(row.productKey, int(list.size()));
            list << row;
        }
        // Issues at the location come off the row of their date, or the
        // item's first row when no row has that date.
        const ado::QueryResult issued = conn->query(
            QStringLiteral("SELECT ProductKey, Sum(Quantity), Warranty FROM InvoiceDetail WHERE (Status = 0 OR Status IS NULL)"
                           " AND Warehouse = ? GROUP BY ProductKey, Warranty"),
            {warehouse});
        for (qsizetype i = 0; i < issued.rows; ++i) {
            const int key = int(poNumber(issued.value(i, 0)));
            const double quantity = poNumber(issued.value(i, 1));
            // The issues are read for the whole location, so they can include items that the list
            // leaves out, such as those of another department. These have no first row and are
            // passed over.
            if (key <= 0 || quantity == 0 || !firstRow.contains(key))
                continue;
            const QDate when = dateOf(issued.value(i, 2));
            const int first = firstRow.value(key);
            int target = first;
            // Goes through the rows of this item only. With 5 undated and 10 dated 1 June, an
            // issue of 3 dated 1 June leaves 7 in the second row, while an issue of 2 dated 1 July
            // finds no row and leaves 3 in the first.
            for (int j = first; j < list.size() && list[j].productKey == key; ++j)
                if (list[j].warranty == when) {
                    target = j;
                    break;
                }
            list[target].onHand -= quantity;
        }
    }
    rows = list;
    CalculateDifferences();
}

// Compares each typed count with the stock on hand and adds up the value of the differences. An
// empty or non-numeric count means not counted and clears the difference, whereas a typed 0 is a
// count and takes the whole stock off.
void AdjustmentDocument::CalculateDifferences()
{
    double sum = 0;
    for (AdjustmentRow &row : rows) {
        const QString typed = row.newQuantity.trimmed();
        if (typed.isEmpty() || !modFunctions::IsNumeric(typed)) {
            row.difference.clear();
            continue;
        }
        const double d = modFunctions::RoundHalfEven(typed.toDouble() - row.onHand, std::max(0, Module1::QtyDecimals));
        row.difference = differenceText(d);
        // A count of 8 against 10 on hand at a cost of 2.50 gives -2 and adds -5.00. The value is
        // rounded per row, as save rounds each line's extension, so the total agrees with the
        // stored lines.
        sum += modFunctions::RoundHalfEven(d * row.cost, Module1::AmountDecimals);
    }
    // Adding 0.0 keeps a negative zero out of the total.
    total = modFunctions::RoundHalfEven(sum, Module1::AmountDecimals) + 0.0;
}

// Adds one item at the end of the list, outside its sort order and without an expiration date. A
// key that has no Product record adds nothing. The total needs no new calculation, because the row
// has no count yet.
void AdjustmentDocument::appendItem(int productKey)
{
    AdjustmentRow row;
    row.productKey = productKey;
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("select FullName, InvDescription, YourCost, ProdType from Product where ProductKey = ?"), {productKey});
    if (r.rows == 0)
        return;
    row.fullName = poText(r.value(0, 0));
    row.description = poText(r.value(0, 1));
    row.cost = poNumber(r.value(0, 2));
    row.prodType = int(poNumber(r.value(0, 3)));
    row.warranty = QDate();
    rows << row;
}

// Looks for a text in the fields of each row without regard to case, either as a part or, with
// exact, as the whole field. It starts after the row given, wraps round at the end and returns the
// index found or -1. The starting row is tested last, so repeating a search with a single match
// finds it again.
int AdjustmentDocument::findRow(const QString &text, bool exact, int from) const
{
    const QString wanted = text.trimmed().toUpper();
    if (wanted.isEmpty() || rows.size() < 2)
        return -1;
    const auto matches = [&](const AdjustmentRow &r) {
        // Numbers are matched as text in their short form, so a search for 12.50 does not find a
        // cost of 12.5. The leading blank of those that are not negative is trimmed off in an
        // exact search.
        const auto num = [](double v) { return (v >= 0 ? QStringLiteral(" ") : QString()) + QString::number(v, 'g', 15); };
        const QStringList fields = {r.fullName,   r.description, num(r.onHand),       r.newQuantity,
                                    r.difference, num(r.cost),   num(r.prodType), r.warranty.isValid() ? r.warranty.toString(Qt::ISODate) : QString()};
        for (const QString &f : fields) {
            const QString u = f.toUpper();
            if (exact ? u.trimmed() == wanted : u.contains(wanted))
                return true;
        }
        return false;
    };
    // With five rows and from 3, the order is 4, 0, 1, 2, 3; from -1, or from the last row, it
    // begins at 0.
    const int start = from + 1 >= rows.size() ? 0 : std::max(0, from + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const int row = (start + i) % int(rows.size());
        if (matches(rows[row]))
            return row;
    }
    return -1;
}

// Records the box to correct before the callback runs, and does so even when no callback is set.
// In save, 1 goes with the number, 2 with the location, and -1 with no box.
void AdjustmentDocument::refuse(const QString &text, const QString &title, int box)
{
    focusBox = box;
    if (message)
        message(text, title);
}

// Runs its checks, then writes the header and lines in one transaction, so that they are stored
// together or not at all. Refused covers a missing right, a number or location to correct, or too
// little stock; Failed covers a lost connection or an error. The document's key and flags change
// only after the commit.
AdjustmentDocument::Outcome AdjustmentDocument::save()
{
    focusBox = -1;
    if (!Module1::CheckmConn()) {
        refuse(QStringLiteral("Database connection is lost"), QStringLiteral("Adjustment"), -1);
        return Outcome::Failed;
    }
    if (!Module1::CurrentSession.rights.allowed(Module1::Right::AdjustingNew)) {
        refuse(QStringLiteral("You do not have the right to save this adjustment."), QString(), -1);
        return Outcome::Refused;
    }
    const QString nomer = number.trimmed();
    if (nomer.isEmpty()) {
        refuse(QStringLiteral("You must enter a Adjustment Number"), QString(), 1);
        return Outcome::Refused;
    }
    const QString tryAnother = QString(QLatin1Char('\r')) + QStringLiteral(" Try to use a different Number.");
    const QString numberTitle = QStringLiteral("Adjustment Number");
    if (isReservedReceiverNumber(nomer)) {
        refuse(QStringLiteral("Sorry, but this Item Adjustment Number is reserved.") + tryAnother, numberTitle, 1);
        return Outcome::Refused;
    }
    const QString exists = QStringLiteral("Sorry, but this Item Adjustment Number already exists.") + tryAnother;
    const ado::ConnectionPtr conn = Module1::mConn;
    // Catches the usual duplicate before anything is written. The unique violation handled further
    // down covers a number taken between this look and the insert.
    if (conn->query(QStringLiteral("select ReceiverKey from Receiver where ReceiverNomer = ?"), {nomer}).rows > 0) {
        refuse(exists, numberTitle, 1);
        return Outcome::Refused;
    }
    // Counts may have changed since the last calculation, so the differences are worked out again.
    // Rows not counted or without a difference get no line; if that is all of them, the header is
    // still stored.
    CalculateDifferences();
    QList<int> changed;
    for (int i = 0; i < rows.size(); ++i)
        if (modFunctions::ToDoubleOrZero(rows[i].difference) != 0)
            changed << i;
    // The list over all locations totals every location's stock: the
    // difference has no location to go to.
    if (warehouse <= 0 && !changed.isEmpty()) {
        refuse(QStringLiteral("Please choose the location whose stock you counted before saving the adjustment."),
               QStringLiteral("Adjustment"), 2);
        return Outcome::Refused;
    }

    // Without a location this point is reached only when no row differs, so the 1 then goes into a
    // header that has no lines.
    const int location = warehouse > 0 ? warehouse : 1;
    try {
        ado::Transaction transaction(*conn);
        const QDateTime day(date.isValid() ? date : QDate::currentDate(), QTime(0, 0));
        // Names and values are paired by position, so both lists have to change together. The
        // customer's key goes into the TermsKey column, and Vendor is 0.
        const int key = insertReturningKey(
            conn, QStringLiteral("Receiver"), QStringLiteral("ReceiverKey"),
            {QStringLiteral("ReceiverNomer"), QStringLiteral("TxnType"), QStringLiteral("Date"), QStringLiteral("DateReceived"),
             QStringLiteral("Statement"), QStringLiteral("SubTotal"), QStringLiteral("Total"), QStringLiteral("Warehouse"),
             QStringLiteral("TermsKey"), QStringLiteral("UserKey"), QStringLiteral("DateEdit"), QStringLiteral("Status"),
             QStringLiteral("CurrKey"), QStringLiteral("ExchangeRate"), QStringLiteral("Vendor")},
            {nomer, 4, day, day, memo, total, total, location, customer, Module1::CurrentUserKey,
             QDateTime::currentDateTime(), 0, 1, 1.0, 0});
        const QString insert = QStringLiteral(
            "INSERT INTO ReceiverDetail (ProductKey, ReceiverNomer, ProductCode, Description, Taxable, ToDayReceiv,"
            " ReceivPrice, UnitPrice, Costs, Quantity, Received, POrdKey, POrdDetKey, Extention, ItemType, Warehouse,"
            " Customer, Warranty, Status) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int i : std::as_const(changed)) {
            const AdjustmentRow &r = rows[i];
            // Read back from the text that CalculateDifferences made, so the line stores the
            // difference as it was shown.
            const double q = modFunctions::RoundHalfEven(modFunctions::ToDoubleOrZero(r.difference),
                                                         std::max(0, Module1::QtyDecimals));
            const double extension = modFunctions::RoundHalfEven(q * r.cost, Module1::AmountDecimals) + 0.0;
            // ToDayReceiv takes the signed difference, which brings the stock sum to the count: 10
            // on hand and a line of -2 give 8. Received keeps the on-hand quantity that the count
            // was compared with, and the cost fills all three price columns. Status 0 makes the
            // line count in the stock queries.
            conn->Execute(insert, {r.productKey, nomer, r.fullName, r.description, QStringLiteral("N"), q, r.cost, r.cost,
                                   r.cost, 0, r.onHand, 0, 0, extension, r.prodType, location, customer,
                                   expiration && r.warranty.isValid() ? QVariant(QDateTime(r.warranty, QTime(0, 0)))
                                                                      : QVariant(),
                                   0});
        }
        // With negative stock refused, a count below what the location
        // holds now (another workstation may have sold since the list was
        // read) must not leave it below nothing.
        SaveStockCheck::Check stock(SaveStockCheck::negativeStockRefused(), QStringLiteral("adjustment"));
        // Gives an item's place in the list, counted from 1, or 0 when it is not there. With
        // expiration dates an item can have several rows, and the first one is given.
        stock.lineOf = [this](int item, int) {
            for (int i = 0; i < rows.size(); ++i)
                if (rows[i].productKey == item)
                    return i + 1;
            return 0;
        };
        // Runs after the inserts and before the commit on the same connection, so it sees the new
        // lines. An empty text means that the stock suffices.
        const QString shortStock =
            stock.verify(*conn, {SaveStockCheck::receipts(QStringLiteral("ReceiverNomer = ?"), QVariantList{nomer})});
        if (!shortStock.isEmpty()) {
            // The rollback comes before the message, so no transaction stays open while a message
            // box waits for the user.
            transaction.rollback();
            refuse(shortStock, SaveStockCheck::title(), -1);
            return Outcome::Refused;
        }
        transaction.commit();
        pbReceiverKey = key;
    } catch (const ado::Error &e) {
        // A taken number is told apart from other errors because the user can correct it: it ends
        // as Refused with the number box marked, the others as Failed.
        if (ado::Connection::isUniqueViolation(e.item())) {
            // Another workstation stored the number first.
            conn->clearErrors();
            refuse(exists, numberTitle, 1);
            return Outcome::Refused;
        }
        refuse(e.description(), QStringLiteral("Adjustment"), -1);
        return Outcome::Failed;
    } catch (const std::exception &e) {
        refuse(QString::fromUtf8(e.what()), QStringLiteral("Adjustment"), -1);
        return Outcome::Failed;
    }
    // Reached only after the commit. The notice goes out last, so whoever reloads on it finds the
    // adjustment stored and this document's number and flags up to date.
    pbReceiverNomer = nomer;
    pbNew = false;
    pbNeedSave = true;
    DocumentChanges::notify(pbRegim);
    return Outcome::Saved;
}

}
