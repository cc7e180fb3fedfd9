/*
 * Runs the pick list of customers, vendors or items, with the regim string choosing the table, the
 * columns, the captions and the rights. load reads the price settings and the saved filter from
 * the ini file, has buildQuery turn them into SQL with bound parameters, and keeps the opened rows
 * in rs. columnRule then decides how a column of those rows looks, while choose, find, rowOfKey
 * and keyOfRow work on the same rs by zero-based row. headClick and setDepartment write to the ini
 * file and leave rs as it is, so their effect shows after the next load.
 */
#include "masterdata/CustomerList.h"
#include "masterdata/MasterList.h"

#include "core/DocumentKind.h"
#include "core/CommandRights.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/TextRoutines.h"
#include "core/modFunctions.h"
#include "database/views/ViewCatalogue.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QRegularExpression>

namespace MasterData {

namespace Right = Module1::Right;

namespace {

QString iniFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

QString readIni(const QString &section, const QString &key, const QString &def)
{
    return modINI::ReadIniValue(iniFile(), section, key, def);
}

// A missing key reads as 1, so a price column counts as shown until the ini file says otherwise.
// The cast drops a fraction.
int iniNumber(const QString &key)
{
    return int(modFunctions::NumericValue(readIni(QStringLiteral("CompanyForm"), key, QStringLiteral("1"))));
}

// The function-local static is built on first use, so a reader can be set at any point of
// start-up. Until one is set the slot is empty, which savedFilter tests for.
CustomerList::SavedFilterReader &readerSlot()
{
    static CustomerList::SavedFilterReader reader;
    return reader;
}

bool allowed(Right::Id id)
{
    return Module1::CurrentSession.rights.allowed(id);
}

// Escapes the LIKE wildcards of a typed text (the condition says ESCAPE '\').
QString likeEscaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // The backslash is escaped along with the wildcards, since a typed one would otherwise act
        // on the character after it. The text 5%_A becomes 5\%\_A and matches just those
        // characters.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

bool isIdentifier(const QString &name)
{
    // A column name cannot be bound as a parameter, so buildQuery puts it into the ORDER BY as
    // text and relies on this test. On_Hand passes; a name with a space, a bracket or a leading
    // digit does not. The expression is compiled once.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// findInRows compares columns of these types as numbers; a type left out of this list is searched
// as text there.
bool isNumericType(int type)
{
    return type == ado::adSmallInt || type == ado::adInteger || type == ado::adSingle || type == ado::adDouble
        || type == ado::adBigInt || type == ado::adNumeric;
}

QString text(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// The item query with the quantity at a location and the last sale prices.
// Each figure is read per item through the line tables' item indexes: the
// quantity received less the quantity issued there (live lines), the last
// price of a live invoice or sales-receipt line (overall, and of the
// customer when one is given).
QString locationQuery(bool withCustomer)
{
    // The %1 takes an extra condition, such as the customer test, or nothing. An item without a
    // matching line gives NULL, not 0. Lines must have Status 0 here, whereas the quantity sums
    // also accept a NULL status.
    const QString lastPrice = QStringLiteral(
        "(SELECT D.UnitPrice FROM InvoiceDetail D INNER JOIN Invoice I ON D.InvNomer = I.InvNomer "
        "WHERE D.ProductKey = Stock.CustomerKey AND I.TxnType <= 1 AND D.Status = 0%1 "
        "ORDER BY D.InvDetKey DESC LIMIT 1)");
    // The question marks stand in the order receiving warehouse, issuing warehouse, customer, and
    // buildQuery binds its values in that order. Each coalesce turns the missing sum of an item
    // without lines into 0; otherwise the subtraction would give NULL. With 10 received and 4
    // issued On_Location is 6.
    QString inner = QStringLiteral(
        "SELECT Stock.CustomerKey, Stock.FullName, Stock.CompanyName, "
        "coalesce((SELECT Sum(R.ToDayReceiv) FROM ReceiverDetail R WHERE R.ProductKey = Stock.CustomerKey "
        "AND R.Warehouse = ? AND (R.Status = 0 OR R.Status IS NULL)),0) - "
        "coalesce((SELECT Sum(D.Quantity) FROM InvoiceDetail D WHERE D.ProductKey = Stock.CustomerKey "
        "AND D.Warehouse = ? AND (D.Status = 0 OR D.Status IS NULL)),0) AS On_Location, "
        "Stock.ListPrice, Stock.YourCost, Stock.SalesPrice, Stock.On_Hand, Stock.KeyCode, Stock.SalesPrice2, "
        "Stock.SalesPrice3, Stock.SalesPrice4, ");
    if (withCustomer)
        inner += lastPrice.arg(QStringLiteral(" AND I.Customer = ?")) + QStringLiteral(" AS LastPrice, ");
    inner += lastPrice.arg(QString()) + QStringLiteral(" AS LastPrice2, Stock.ProdType FROM Stock");
    // The outer select lets the conditions and the sort added later name computed columns such as
    // On_Location. ProdType stays in the inner query alone: the type condition can use it without
    // it becoming a column of the list. The column order matters as well, because adjustedColumn
    // and choose go by position: SalesPrice2 to SalesPrice4 are 9 to 11 and LastPrice, when
    // present, is 12.
    QString outer = QStringLiteral("SELECT CustomerKey, FullName, CompanyName, On_Location, ListPrice, YourCost, "
                                   "SalesPrice, On_Hand, KeyCode, SalesPrice2, SalesPrice3, SalesPrice4, ");
    if (withCustomer)
        outer += QStringLiteral("LastPrice, ");
    outer += QStringLiteral("LastPrice2 FROM (") + inner + QStringLiteral(") Q ");
    return outer;
}

// The server form: the quantity at the location and the overall last price
// are read per item through the line tables' item indexes, as on a database
// file (the overall last price walks the item's newest lines on
// Ind_InvoiceDetail_ProductKey_InvDetKey and stops at the first live sale).
// The customer's last prices come from the customer's own invoices, grouped
// once: a customer has few lines, while walking every item's lines for them
// would read the whole line table.
QString serverLocationQuery(bool withCustomer)
{
    // Must give the same columns in the same order as locationQuery and take its parameters in the
    // same order, since buildQuery swaps one for the other and binds the same values.
    QString sql = QStringLiteral(
        "SELECT Stock.CustomerKey, Stock.FullName, Stock.CompanyName, "
        "coalesce((SELECT Sum(R.ToDayReceiv) FROM ReceiverDetail R WHERE R.ProductKey = Stock.CustomerKey "
        "AND R.Warehouse = ? AND (R.Status = 0 OR R.Status IS NULL)),0) - "
        "coalesce((SELECT Sum(D.Quantity) FROM InvoiceDetail D WHERE D.ProductKey = Stock.CustomerKey "
        "AND D.Warehouse = ? AND (D.Status = 0 OR D.Status IS NULL)),0) AS On_Location, "
        "Stock.ListPrice, Stock.YourCost, Stock.SalesPrice, Stock.On_Hand, Stock.KeyCode, Stock.SalesPrice2, "
        "Stock.SalesPrice3, Stock.SalesPrice4, ");
    if (withCustomer)
        sql += QStringLiteral("LSale.LastPrice, ");
    sql += QStringLiteral(
        "(SELECT D.UnitPrice FROM InvoiceDetail D INNER JOIN Invoice I ON D.InvNomer = I.InvNomer "
        "WHERE D.ProductKey = Stock.CustomerKey AND I.TxnType <= 1 AND D.Status = 0 "
        "ORDER BY D.InvDetKey DESC LIMIT 1) AS LastPrice2, Stock.ProdType FROM Stock ");
    // DISTINCT ON keeps the first row of each item, and the descending InvDetKey makes that the
    // line with the highest key. The left join keeps items this customer never bought, with an
    // empty LastPrice. Its question mark comes after the two warehouse ones, as the join follows
    // the select list.
    if (withCustomer)
        sql += QStringLiteral(
            "LEFT JOIN (SELECT DISTINCT ON (D.ProductKey) D.ProductKey, D.UnitPrice AS LastPrice "
            "FROM InvoiceDetail D INNER JOIN Invoice I ON D.InvNomer = I.InvNomer "
            "WHERE I.Customer = ? AND I.TxnType <= 1 AND D.Status = 0 ORDER BY D.ProductKey, D.InvDetKey DESC) LSale "
            "ON Stock.CustomerKey = LSale.ProductKey ");
    QString outer = QStringLiteral("SELECT CustomerKey, FullName, CompanyName, On_Location, ListPrice, YourCost, "
                                   "SalesPrice, On_Hand, KeyCode, SalesPrice2, SalesPrice3, SalesPrice4, ");
    if (withCustomer)
        outer += QStringLiteral("LastPrice, ");
    return outer + QStringLiteral("LastPrice2 FROM (") + sql + QStringLiteral(") Q ");
}

}

// load calls this each time, so changed settings take effect with the next load and not before.
PriceVisibility PriceVisibility::read()
{
    PriceVisibility p;
    p.ShowVendorPrice = iniNumber(QStringLiteral("ShowVendorPrice"));
    p.ShowSalesPrice = iniNumber(QStringLiteral("ShowSalesPrice"));
    p.ShowSalesPrice2 = iniNumber(QStringLiteral("ShowSalesPrice2"));
    p.ShowSalesPrice3 = iniNumber(QStringLiteral("ShowSalesPrice3"));
    p.ShowSalesPrice4 = iniNumber(QStringLiteral("ShowSalesPrice4"));
    p.ShowSalesPricePO = iniNumber(QStringLiteral("ShowSalesPricePO"));
    return p;
}

bool CustomerList::isItemMode() const
{
    return regim == QLatin1String("Product") || regim == QLatin1String("ProductW");
}

// A regim that is none of the three tested names counts as the customer list, here as in caption
// and buildQuery.
QString CustomerList::listName() const
{
    if (regim == QLatin1String("Vendor"))
        return QStringLiteral("VendorList");
    if (regim == QLatin1String("Product"))
        return QStringLiteral("ProductList");
    if (regim == QLatin1String("ProductW"))
        return QStringLiteral("ProductWList");
    return QStringLiteral("CustomerList");
}

// The location caption needs both ProductW and a location; with location 0 that mode falls through
// to the plain item caption.
QString CustomerList::caption(const QString &locationName) const
{
    if (regim == QLatin1String("Vendor"))
        return QStringLiteral("Vendors");
    if (regim == QLatin1String("ProductW") && pbLocation != 0)
        return QStringLiteral("Items on the Location: ") + locationName;
    if (isItemMode())
        return QStringLiteral("Item list");
    return QStringLiteral("Customers");
}

int CustomerList::helpContext() const
{
    if (regim == QLatin1String("Vendor"))
        return 1005;
    if (isItemMode())
        return 1021;
    return 1010;
}

// ---- filter ---------------------------------------------------------------------

void CustomerList::setSavedFilterReader(SavedFilterReader reader)
{
    // The slot is shared by all lists, so a new reader replaces the one set before. An empty
    // reader brings savedFilter back to departmentFilter.
    readerSlot() = std::move(reader);
}

ListFilter CustomerList::departmentFilter(const QString &section)
{
    ListFilter f;
    const QString group = readIni(section, QStringLiteral("txtGroup"), {}).trimmed();
    // The filter needs both the tick and a group text that is not blank; otherwise it goes back
    // without a condition or parameters.
    if (readIni(section, QStringLiteral("chkGroup"), QStringLiteral("0")) != QLatin1String("1") || group.isEmpty())
        return f;
    // Like means "starts with": group AB is bound as AB% and finds AB and ABC. Other values of
    // cmbGroup, a missing one included, ask for the exact code, where the text needs no escaping
    // because = knows no wildcards.
    if (readIni(section, QStringLiteral("cmbGroup"), {}).compare(QLatin1String("Like"), Qt::CaseInsensitive) == 0) {
        f.condition = QStringLiteral("KeyCode LIKE ? ESCAPE '\\'");
        f.params << likeEscaped(group) + QLatin1Char('%');
    } else {
        f.condition = QStringLiteral("KeyCode = ?");
        f.params << group;
    }
    return f;
}

// The section is passed in, so the saved filter of another list can be read without touching this
// list's own filter member.
ListFilter CustomerList::savedFilter(const QString &section)
{
    return readerSlot() ? readerSlot()(section) : departmentFilter(section);
}

void CustomerList::readSavedFilter()
{
    filter = savedFilter(section());
}

// Looks at txtGroup alone, which setDepartment empties when all departments are chosen.
QString CustomerList::departmentText() const
{
    const QString group = readIni(section(), QStringLiteral("txtGroup"), {});
    return group.trimmed().isEmpty() ? QStringLiteral("All Departments") : group;
}

// Writes the three keys that departmentFilter reads. A chosen department is stored with Like, so
// it also brings in the codes that begin with it. The filter member is not changed here;
// readSavedFilter or load picks up the new values.
void CustomerList::setDepartment(const QString &keyCode) const
{
    const bool all = keyCode == QLatin1String("All_Department") || keyCode == QLatin1String("AllDepartment");
    modINI::WriteIniValue(iniFile(), section(), QStringLiteral("chkGroup"), all ? QStringLiteral("0") : QStringLiteral("1"));
    modINI::WriteIniValue(iniFile(), section(), QStringLiteral("txtGroup"), all ? QString() : keyCode);
    modINI::WriteIniValue(iniFile(), section(), QStringLiteral("cmbGroup"), all ? QString() : QStringLiteral("Like"));
}

// ---- query --------------------------------------------------------------------------

CustomerList::Query CustomerList::buildQuery(bool server, const QStringList &previousColumns) const
{
    Query q;
    const bool item = isItemMode();
    // A location matters to the item modes alone, and 0 means none. It decides between the short
    // Stock select and the query with quantities and last prices.
    const bool located = item && pbLocation != 0;
    if (regim == QLatin1String("Vendor")) {
        q.sql = QStringLiteral("select * from VendorBalance0");
    } else if (!item) {
        q.sql = QStringLiteral("select * from CustomerBalance0");
    } else if (!located) {
        q.sql = QStringLiteral("select CustomerKey,FullName,CompanyName,SalesPrice,On_Hand,IType,KeyCode from Stock ");
    } else {
        // The test on pbInvoiceCustomer must be the same for the query text and for the parameters
        // below; if they differed, the number of question marks and of values would no longer
        // agree.
        q.sql = server ? serverLocationQuery(pbInvoiceCustomer > 0) : locationQuery(pbInvoiceCustomer > 0);
        // The location is bound twice, once for the received and once for the issued quantity.
        q.params << pbLocation << pbLocation;
        if (pbInvoiceCustomer > 0)
            q.params << pbInvoiceCustomer;
    }

    // Rows.
    QString where;
    // Kept apart from q.params because the condition is appended after the base query, so its
    // values must follow those of the location and the customer.
    QVariantList whereParams;
    // One of the three conditions applies at most: a given customer wins, then a given item type,
    // then the saved filter. load sets filterFixed by the same two first tests, so a change here
    // belongs there too.
    if (!item && pbCustomer >= 1) {
        where = QStringLiteral("BalanceDue>0 and CustomerKey=?");
        whereParams << pbCustomer;
    } else if (item && pbType >= 1) {
        where = QStringLiteral("ProdType=?");
        whereParams << pbType;
    } else if (!filter.isEmpty()) {
        where = QStringLiteral("(") + filter.condition + QStringLiteral(")");
        whereParams = filter.params;
    }
    // Items whose receipts and issues cancel out are dropped, while a negative quantity stays: 5
    // received and 5 issued gives 0 and goes, 5 received and 8 issued gives -3 and is listed. The
    // saved condition already stands in brackets, so an OR inside it cannot get round this AND.
    if (regim == QLatin1String("ProductW") && located)
        where = where.isEmpty() ? QStringLiteral("On_Location <> 0") : where + QStringLiteral(" AND On_Location <> 0");
    if (!where.isEmpty()) {
        q.sql += QStringLiteral(" Where ") + where;
        q.params += whereParams;
    } else if (item && !located) {
        // Every item: read through the select made for reading every item.
        q.sql = QStringLiteral("select CustomerKey,FullName,CompanyName,SalesPrice,On_Hand,IType,KeyCode from ")
            + ModuleSQL::wholeStockSource(server) + QLatin1Char(' ');
    }

    // Sort: the column the saved index names in the list shown before, and
    // only a plain column name of that list.
    bool ok = false;
    // Text that is not a number, 0 and negative values all mean no sort, so the first column can
    // never be the sort column.
    const int sortKey = readIni(section(), QStringLiteral("SortKey"), QStringLiteral("0")).trimmed().toInt(&ok);
    // The index counts in previousColumns, not in the columns of the new query. With CustomerKey,
    // FullName, CompanyName, SalesPrice a stored 3 sorts by SalesPrice. An empty list, as when
    // nothing was shown before, or an index past its end leaves the rows unsorted.
    if (ok && sortKey > 0 && sortKey < previousColumns.size() && isIdentifier(previousColumns.at(sortKey))) {
        q.sortField = previousColumns.at(sortKey);
        // A missing SortOrder sorts upwards; a stored value other than exactly Asc sorts
        // downwards.
        q.descending = readIni(section(), QStringLiteral("SortOrder"), QStringLiteral("Asc")) != QLatin1String("Asc");
        q.sql += QStringLiteral(" Order by ") + q.sortField + (q.descending ? QStringLiteral(" Desc") : QString());
    }
    return q;
}

// The filter has to be read before buildQuery, which takes it from the member.
void CustomerList::load(const QStringList &previousColumns)
{
    prices = PriceVisibility::read();
    readSavedFilter();
    filterFixed = (!isItemMode() && pbCustomer >= 1) || (isItemMode() && pbType >= 1);
    // Without a connection object the engine is not asked and the file form of the query is built.
    const Query q = buildQuery(Module1::mConn && Module1::mConn->engine() == ado::Engine::PostgreSQL, previousColumns);
    auto r = ado::Recordset::create();
    // Read-only: the picker changes records through their editors and its delete statement.
    r->Open(q.sql, Module1::mConn, ado::adOpenStatic, ado::adLockReadOnly, q.params);
    // The member is replaced after Open has returned, so if Open throws, the rows of the earlier
    // load remain, though prices and filter have already been read anew.
    rs = r;
}

// ---- columns ----------------------------------------------------------------------

ColumnRule CustomerList::columnRule(const QString &f) const
{
    // The rules below run from top to bottom on one ColumnRule and a later one overrides an
    // earlier one, so their order is part of the result. SalesPrice2 in Product mode is first
    // hidden, gets the price format from rule 11, is opened if ShowSalesPrice2 is 1, and is hidden
    // again for a purchase document or a missing right.
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbParent);
    ColumnRule c;
    const bool item = isItemMode();
    const bool product = regim == QLatin1String("Product");
    const bool productW = regim == QLatin1String("ProductW");
    // If pbParent names no known document, the optional is empty, both comparisons are false and
    // the sales side rules apply.
    const bool forPurchase = documentKind == DocumentKind::Receiver || documentKind == DocumentKind::POrder;
    const bool admin = Module1::CurrentSession.rights.isAdmin;
    // This is a case-sensitive search for a part of the name, so one rule can catch several
    // columns: Price matches ListPrice and LastPrice2 alike. Where a single column is meant, the
    // exact test below is used.
    auto has = [&](const char *s) { return f.contains(QLatin1String(s)); };
    auto is = [&](const char *s) { return f == QLatin1String(s); };
    // Sets the look of a price column and leaves hidden alone, so it can be called before or after
    // the visibility tests.
    auto price = [&](const QString &caption) {
        c.widthTwips = 1000;
        c.right = true;
        c.format = ColumnRule::Price;
        c.caption = caption;
    };

    // In Product mode a column stays hidden unless a later rule opens it, so a new query column
    // needs a rule of its own to appear there.
    if (product) // 1
        c.hidden = true;
    // KeyCode contains Key too but is the department or group column, which rule 18 shows.
    if (has("Key") && !is("KeyCode")) { // 3
        c.widthTwips = 0;
        c.caption = QStringLiteral("Key");
        c.hidden = true;
    }
    if (has("Nomer")) { // 4
        c.widthTwips = 1100;
        c.caption = regim + QStringLiteral(" #");
    }
    if (has("Descrip")) { // 5
        c.widthTwips = 1700;
        c.caption = QStringLiteral("Description");
    }
    if (has("CompanyName")) { // 6
        c.widthTwips = 1700;
        if (item) {
            c.caption = QStringLiteral("Description");
            c.hidden = false;
        } else {
            c.caption = QStringLiteral("Company Name");
        }
    }
    if (has("FullName")) { // 7
        c.widthTwips = 1500;
        if (regim == QLatin1String("Customer")) {
            c.caption = QStringLiteral("Customer");
        } else if (regim == QLatin1String("Vendor")) {
            c.caption = QStringLiteral("Vendor");
        } else {
            c.caption = QStringLiteral("Item");
            c.hidden = false;
        }
    }
    if (has("Phon")) { // 8
        c.widthTwips = 1000;
        c.caption = QStringLiteral("Phone");
    }
    if (has("Addres")) { // 9
        c.widthTwips = 2000;
        c.caption = QStringLiteral("Address");
    }
    if (has("Balan")) { // 10
        c.widthTwips = 1000;
        c.right = true;
        c.format = ColumnRule::Amount;
    }
    if (has("Price") || has("Cost")) { // 11
        c.widthTwips = 1000;
        c.right = true;
        c.format = ColumnRule::Price;
    }
    if (is("SalesPrice")) { // 12
        if (product) {
            // Either setting opens the column, then the purchase test and the right can close it
            // again. With ShowSalesPrice 1 and ShowSalesPricePO 0 the price is shown for an
            // invoice and hidden for a receiver.
            if (prices.ShowSalesPrice == 1 || prices.ShowSalesPricePO == 1)
                c.hidden = false;
            if (forPurchase && prices.ShowSalesPricePO == 0)
                c.hidden = true;
            if (!admin && !allowed(Right::SalesPrice))
                c.hidden = true;
        }
        price(QStringLiteral("Sales Price"));
        if (productW)
            c.hidden = false;
    }
    // Works like the SalesPrice rule, except that a purchase document hides these columns without
    // asking a setting. The captured rule c is changed in place.
    auto levelRule = [&](int show, const QString &caption) { // 13, 14, 15
        if (product) {
            if (show == 1)
                c.hidden = false;
            if (forPurchase)
                c.hidden = true;
            if (!admin && !allowed(Right::SalesPrice))
                c.hidden = true;
        }
        price(caption);
        if (productW)
            c.hidden = false;
    };
    if (is("SalesPrice2"))
        levelRule(prices.ShowSalesPrice2, QStringLiteral("Price 2"));
    if (is("SalesPrice3"))
        levelRule(prices.ShowSalesPrice3, QStringLiteral("Price 3"));
    if (is("SalesPrice4"))
        levelRule(prices.ShowSalesPrice4, QStringLiteral("Price 4"));
    if (is("LastPrice"))
        levelRule(prices.ShowSalesPrice4, QStringLiteral("Cust.Last Price"));
    if (is("LastPrice2"))
        levelRule(prices.ShowSalesPrice4, QStringLiteral("Last Price"));
    // With another value of ShowVendorPrice the whole block is skipped and the column stays as the
    // earlier rules left it, hidden in Product mode. Inside the block the tests that hide come
    // after the one that opens, so they win.
    if (is("ListPrice") && prices.ShowVendorPrice == 1) { // 16
        if (forPurchase)
            c.hidden = false;
        if (documentKind == DocumentKind::Invoice || productW)
            c.hidden = true;
        if (!CommandRights::priceShown(CommandRights::Price::Purchase))
            c.hidden = true;
        price(QStringLiteral("Vendor Price"));
    }
    if (has("Sum") || is("On_Hand")) { // 17
        c.widthTwips = 1000;
        c.right = true;
        c.format = ColumnRule::Quantity;
        // This also hides On_Hand for items, but rule 31 opens it again; the Sum columns stay
        // hidden.
        if (item)
            c.hidden = true;
    }
    if (has("KeyCode")) { // 18
        c.hidden = false;
        c.widthTwips = 1200;
        c.caption = item ? QStringLiteral("Department") : QStringLiteral("Group");
    }
    if (has("IType")) { // 19
        c.widthTwips = 1000;
        c.caption = QStringLiteral("Type");
        c.hidden = false;
    }
    if (has("ProdType") || has("PrintItemsGroup")) // 20
        c.hidden = true;
    if (has("Total")) { // 21
        c.caption = QStringLiteral("Total");
        c.widthTwips = 1000;
        c.right = true;
        c.format = ColumnRule::Amount;
    }
    if (has("Paid")) { // 22
        c.caption = QStringLiteral("Paid");
        c.widthTwips = 1000;
        c.right = true;
        c.format = ColumnRule::Amount;
    }
    if (has("Balan")) // 23
        c.caption = QStringLiteral("Balance");
    if (has("Receiv") || has("Quant")) // 24
        c.hidden = true;
    if (is("Sum_Paid")) // 25
        c.hidden = true;
    if (is("Sum_Sale")) { // 26
        c.format = ColumnRule::Amount;
        c.hidden = true;
    }
    if (is("TaxInv")) // 27
        c.hidden = true;
    if (is("YourCost")) { // 28
        // An assignment, not just a hiding test: it also opens the column that rule 1 closed in
        // Product mode. A receiver therefore shows the cost while a purchase order and an invoice
        // do not, and the right below can still hide it.
        c.hidden = documentKind == DocumentKind::POrder || documentKind == DocumentKind::Invoice;
        price(QStringLiteral("Cost"));
        if (!CommandRights::priceShown(CommandRights::Price::Cost))
            c.hidden = true;
    }
    if (has("On_Location")) { // 29
        c.hidden = false;
        c.caption = QStringLiteral("On Location");
        c.widthTwips = 1000;
        c.right = true;
        c.format = ColumnRule::Quantity;
    }
    if (is("ListID")) // 30
        c.hidden = true;
    if (is("On_Hand")) { // 31
        // Undoes the hiding by rules 1 and 17, so in the end the right alone decides about this
        // column.
        c.hidden = false;
        c.caption = QStringLiteral("On Hand");
        if (!admin && !allowed(Right::OnHand))
            c.hidden = true;
    }
    return c;
}

// Judges by the field name and the user's rights, without the list mode or the ini settings that
// columnRule also weighs. The part match on SalesPrice covers the numbered price levels as well.
bool CustomerList::hiddenByRights(const QString &field)
{
    if (Module1::CurrentSession.rights.isAdmin)
        return false;
    if (field == QLatin1String("YourCost"))
        return !CommandRights::priceShown(CommandRights::Price::Cost);
    if (field == QLatin1String("ListPrice"))
        return !CommandRights::priceShown(CommandRights::Price::Purchase);
    if (field.contains(QLatin1String("SalesPrice")))
        return !allowed(Right::SalesPrice);
    if (field == QLatin1String("On_Hand") || field == QLatin1String("On_Location"))
        return !allowed(Right::OnHand);
    return false;
}

CustomerList::ButtonRights CustomerList::buttonRights() const
{
    ButtonRights b;
    // Administrators and the ProductW list get the ButtonRights as constructed; no single right is
    // asked.
    if (Module1::CurrentSession.rights.isAdmin || regim == QLatin1String("ProductW"))
        return b;
    if (regim == QLatin1String("Customer")) {
        // The delete button goes by the edit right, in this mode and in the two below.
        b.deleteShown = allowed(Right::CustomerEdit);
        b.newShown = allowed(Right::CustomerNew);
        b.listShown = allowed(Right::CustomerList);
    } else if (regim == QLatin1String("Vendor")) {
        b.deleteShown = allowed(Right::VendorEdit);
        b.newShown = allowed(Right::VendorNew);
        b.listShown = allowed(Right::VendorList);
    } else if (regim == QLatin1String("Product")) {
        b.deleteShown = allowed(Right::ProductEdit);
        b.newShown = allowed(Right::ProductNew);
        b.listShown = allowed(Right::ProductList);
    }
    return b;
}

// ---- choosing ----------------------------------------------------------------------

int CustomerList::adjustedColumn(int column) const
{
    // The numbers are column positions of the location query: 9 to 11 are SalesPrice2 to
    // SalesPrice4 and 12 is the last price. A click on 12 is kept whatever the settings say.
    if (column == 12)
        return column;
    // With the sales price switched off, a click outside the price levels is moved to the first
    // level that is shown. With ShowSalesPrice 0, ShowSalesPrice2 0 and ShowSalesPrice3 1, a click
    // on column 1 gives 10. If no level is shown either, the clicked column is returned.
    if (prices.ShowSalesPrice == 0 && column != 9 && column != 10 && column != 11) {
        if (prices.ShowSalesPrice2 == 1)
            return 9;
        if (prices.ShowSalesPrice3 == 1)
            return 10;
        if (prices.ShowSalesPrice4 == 1)
            return 11;
    }
    return column;
}

bool CustomerList::choose(int row, int column)
{
    // A row outside the list resets the key and pbOK, but pbFullName, pbColumn and pbLastPrice
    // keep their earlier values, so callers must test pbOK or the result first.
    if (!rs || row < 0 || row >= rs->RecordCount()) {
        pbInvKey = -1;
        pbOK = false;
        return false;
    }
    // Rows count from 0 here and record positions from 1. This moves rs itself, and the values
    // below are read from that position.
    rs->setAbsolutePosition(row + 1);
    pbInvKey = modFunctions::ToLongOrZero(rs->value(u"CustomerKey"));
    pbFullName = text(rs->value(u"FullName"));
    pbOK = true;
    if (!pbSelect)
        return true;
    pbColumn = adjustedColumn(column);
    // Position 12 holds the customer's own last price only if an invoice customer was given;
    // without one the overall LastPrice2 stands there. The field test covers the lists that have
    // no such column.
    if (pbColumn == 12 && pbInvoiceCustomer > 0 && rs->fieldIndex(u"LastPrice") >= 0)
        pbLastPrice = Module1::NzDouble(rs->value(u"LastPrice"));
    return true;
}

// ---- sorting -------------------------------------------------------------------------

void CustomerList::headClick(int column) const
{
    // A click on a new column stores its index and leaves the direction alone; a second click on
    // the same column turns the direction. From column 2 Asc, clicking 2 gives Desc, and clicking
    // 4 then sorts by 4, still Desc.
    const QString stored = readIni(section(), QStringLiteral("SortKey"), QStringLiteral("0"));
    if (stored.trimmed() != QString::number(column)) {
        modINI::WriteIniValue(iniFile(), section(), QStringLiteral("SortKey"), QString::number(column));
    } else {
        const QString order = readIni(section(), QStringLiteral("SortOrder"), QStringLiteral("Asc"));
        modINI::WriteIniValue(iniFile(), section(), QStringLiteral("SortOrder"),
                              order == QLatin1String("Asc") ? QStringLiteral("Desc") : QStringLiteral("Asc"));
    }
}

// ---- search -------------------------------------------------------------------------

int findInRows(const ado::RecordsetPtr &rs, const QString &search, bool exact, int currentRow,
               const std::function<bool(int field)> &shownColumn)
{
    // Returns -1 for a blank search or an empty list, which also keeps MoveFirst away from a
    // recordset without rows.
    if (!rs || search.trimmed().isEmpty() || rs->RecordCount() < 1)
        return -1;
    const bool numeric = modFunctions::IsNumeric(search);
    const double wanted = numeric ? modFunctions::NumericValue(search) : 0;
    QList<int> fields;
    // Starts at 1, so the first column is not searched. Without a shownColumn function the
    // remaining columns count as shown, apart from the boolean ones, which are left out.
    for (int f = 1; f < rs->fieldCount(); ++f)
        if (rs->fieldType(f) != ado::adBoolean && (!shownColumn || shownColumn(f)))
            fields << f;
    // The walk runs on a clone so that the current record of rs stays where it is.
    auto clone = rs->Clone();
    QList<int> matches;
    int row = 0;
    for (clone->MoveFirst(); !clone->EOF_(); clone->MoveNext(), ++row) {
        for (int f : fields) {
            const QVariant v = clone->value(f);
            if (v.isNull())
                continue;
            bool hit = false;
            if (isNumericType(rs->fieldType(f))) {
                // Numbers must be equal, not just contain the digits: 12 finds 12 but not 120 in a
                // numeric column, while in a text column it also finds A-120 unless exact is set.
                // A search text that is not a number never hits here.
                hit = numeric && v.toDouble() == wanted;
            } else {
                QString shown = v.toString();
                // Dates are compared as text in the program's date format, so the user can search
                // for them in that form.
                if (v.typeId() == QMetaType::QDateTime)
                    shown = v.toDateTime().toString(Module1::DateFormat(true));
                hit = exact ? shown.compare(search, Qt::CaseInsensitive) == 0 : shown.contains(search, Qt::CaseInsensitive);
            }
            if (hit) {
                matches << row;
                // One hit is enough, so a row is entered once even if several of its columns
                // match; the step to the next match relies on that.
                break;
            }
        }
    }
    if (matches.isEmpty())
        return -1;
    // With matches in rows 2, 5 and 9, a search from row 5 gives 9 and from row 9 wraps round to
    // 2. From a row that is not a match, such as 3, it starts again at 2 instead of going on to 5.
    const int at = int(matches.indexOf(currentRow));
    if (at >= 0 && at < matches.size() - 1)
        return matches.at(at + 1);
    return matches.first();
}

// Walks the rows in list order and returns the first one with the key, counted from 0. Keys below
// 1 are not looked up, so the -1 of a failed choice gives -1 again.
int rowOfKeyIn(const ado::RecordsetPtr &rs, int key)
{
    if (!rs || key < 1)
        return -1;
    auto clone = rs->Clone();
    int row = 0;
    for (clone->MoveFirst(); !clone->EOF_(); clone->MoveNext(), ++row)
        if (modFunctions::ToLongOrZero(clone->value(u"CustomerKey")) == key)
            return row;
    return -1;
}

// The reverse of rowOfKeyIn; it positions a clone, so looking up a key does not change the current
// record.
int keyOfRowIn(const ado::RecordsetPtr &rs, int row)
{
    if (!rs || row < 0 || row >= rs->RecordCount())
        return -1;
    auto clone = rs->Clone();
    clone->setAbsolutePosition(row + 1);
    return modFunctions::ToLongOrZero(clone->value(u"CustomerKey"));
}

int CustomerList::find(const QString &search, int currentRow, const std::function<bool(int field)> &shownColumn) const
{
    return findInRows(rs, search, false, currentRow, shownColumn);
}

int CustomerList::rowOfKey(int key) const
{
    return rowOfKeyIn(rs, key);
}

int CustomerList::keyOfRow(int row) const
{
    return keyOfRowIn(rs, row);
}

// ---- delete ---------------------------------------------------------------------------

QString CustomerList::deleteBlocker(int key) const
{
    // Both item modes stand for the same kind of record, so ProductW is passed on as Product.
    return referenceBlocker(isItemMode() ? QStringLiteral("Product") : regim, key);
}

// Deletes from the base table, not from the view or Stock source the list was read from; for items
// the list's CustomerKey holds the ProductKey. It does not ask deleteBlocker, so the caller has to
// do that first, and rs still holds the row until the next load.
void CustomerList::deleteRecord(int key) const
{
    if (regim == QLatin1String("Vendor"))
        Module1::mConn->Execute(QStringLiteral("delete from Vendor where VendorKey = ?"), {key});
    else if (isItemMode())
        Module1::mConn->Execute(QStringLiteral("delete from Product where ProductKey = ?"), {key});
    else
        Module1::mConn->Execute(QStringLiteral("delete from Customer where CustomerKey = ?"), {key});
}

}
