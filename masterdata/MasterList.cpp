/*
 * Runs the master record lists: it builds the query of each list kind, opens it, lays out its
 * columns, keeps its sort and position, and guards deletes and merges. The kind in regim steers
 * nearly every choice, either through the table of kinds or through a chain of comparisons. load
 * reads the screen template, takes the saved sort and opens the rows into rs; columns then works
 * from the fields of rs and that template and hides what the user's rights exclude. A filter has
 * to be in place before load or countRows, since both build it into their SQL. deleteRecord checks
 * nothing itself, so the blocking checks have to be asked first.
 */
#include "masterdata/MasterList.h"
#include "platform/ado/Transaction.h"

#include "templates/ListOptions.h"

#include "core/Lookups.h"
#include "core/CommandRights.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/modFunctions.h"
#include "database/schema/Schema.h"
#include "database/views/ViewCatalogue.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "templates/layout/ScreenTemplate.h"

#include <QDateTime>
#include <QRegularExpression>
#include <iterator>

namespace MasterData {

namespace {

namespace Right = Module1::Right;

// One file serves two sorts of section: the sort settings stand under listName(), the statement
// captions under regim.
QString masterIni()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

QString masterIniValue(const QString &section, const QString &key, const QString &def)
{
    return modINI::ReadIniValue(masterIni(), section, key, def);
}

// Chooses the SQL dialect: true gives the "case" texts, false the "iif" texts. Without a
// connection the answer is false, so a query text can still be built.
bool serverEngine()
{
    return Module1::mConn && Module1::mConn->engine() == ado::Engine::PostgreSQL;
}

// A database NULL turns into an empty text here, so callers that need to tell the two apart must
// look at the variant themselves.
QString masterText(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// "Active" from an Inactive flag ("Yes" when off) in the engine's dialect.
QString activeOf(const QString &flag, bool server)
{
    return server ? QStringLiteral("(case %1 when 0 then 'Yes' else 'No' end) As Active").arg(flag)
                  : QStringLiteral("iif(%1,'No','Yes') As Active").arg(flag);
}

// The FROM part of a kind (what the count and the list read).
QString sourceOf(const QString &regim)
{
    // Customers and vendors are counted through the same views that queryText reads, so that the
    // count and the list agree on their rows.
    if (regim == QLatin1String("Customer"))
        return QStringLiteral("CustomerBalance1");
    if (regim == QLatin1String("Vendor"))
        return QStringLiteral("VendorBalance1");
    if (regim == QLatin1String("Product"))
        return QStringLiteral("Stock LEFT JOIN OnOrder ON Stock.CustomerKey = OnOrder.ProductKey");
    const MasterKind *k = masterKind(regim);
    return k ? k->table : QString();
}

// The quantity still to come on the live purchase order lines of the row's
// item (never below 0 on a line), summed for that item alone through the
// lines' item index: the list's first rows do not wait for every item's sum,
// as a join to the grouped on-order view would make them. The figure is the
// on-order view's, NULL for an item on no live line, and a number with a
// fraction as the view's, also where a database file holds a whole one.
QString onOrderOfItem(const QString &itemKey = QStringLiteral("Stock.CustomerKey"))
{
    // What was received on one order line. Receipts with Status 0 or NULL count as live. The outer
    // coalesce turns "no receipts" into 0; a NULL would otherwise make the whole subtraction NULL
    // and drop the line from the sum.
    static const QString received = QStringLiteral(
        "coalesce((SELECT Sum(ReceiverDetail.ToDayReceiv) FROM ReceiverDetail "
        "WHERE ReceiverDetail.POrdDetKey=POrderDetail.POrdDetKey "
        "AND (ReceiverDetail.Status=0 OR ReceiverDetail.Status IS NULL)),0)");
    // Each line is cut off at 0 before the summing, so an over-delivered line does not eat into
    // another one. With lines of 10 ordered and 4 received, and 5 ordered and 8 received, the
    // result is 6 + 0 = 6, not 3.
    static const QString sum = QStringLiteral(
        "CAST((SELECT Sum(CASE WHEN coalesce(POrderDetail.Quantity,0)-%1<0 THEN 0 "
        "ELSE coalesce(POrderDetail.Quantity,0)-%1 END) "
        "FROM POrderDetail WHERE POrderDetail.ProductKey=%2 "
        "AND (POrderDetail.Status=0 OR POrderDetail.Status IS NULL)) AS double precision)")
                                      .arg(received);
    // The first arg() filled both places of %1 and left %2 as the lowest marker, so this one puts
    // in the item key. The key is an SQL expression of the surrounding select, not a value, and
    // must name a table that select reads.
    return sum.arg(itemKey);
}

// Columns of the item list taken from an index of the items (the item's own
// column under its own name): read in their order, the items come through
// that index with no sort. Any other order sorts every item first, which the
// grouped whole-list select does faster.
bool isIndexedItemColumn(const QString &field)
{
    static const QStringList indexed = {QStringLiteral("FullName"), QStringLiteral("ProductCode"),
                                        QStringLiteral("KeyCode"), QStringLiteral("ListID")};
    return indexed.contains(field, Qt::CaseInsensitive);
}

}

const QList<MasterKind> &masterKinds()
{
    // The kind and its table often differ: Accounts reads Account, CustomerTax reads SalesTaxCode,
    // ShipVia reads ShipMethod. A new kind needs more than a row here: without a branch in
    // queryText the load throws, and without an entry in checksOf its records are deleted with no
    // check for references.
    static const QList<MasterKind> kinds = {
        {QStringLiteral("Customer"), QStringLiteral("CustomerList"), QStringLiteral("Customers"), 1010, QStringLiteral("Customer")},
        {QStringLiteral("Vendor"), QStringLiteral("VendorList"), QStringLiteral("Vendors"), 1005, QStringLiteral("Vendor")},
        {QStringLiteral("Product"), QStringLiteral("ProductList"), QStringLiteral("Products"), 1021, QStringLiteral("Product")},
        {QStringLiteral("PaymentTerms"), QStringLiteral("PaymentTerms"), QStringLiteral("Payment Terms"), 1021, QStringLiteral("PaymentTerms")},
        {QStringLiteral("Accounts"), QStringLiteral("Accounts"), QStringLiteral("Accounts"), 1021, QStringLiteral("Account")},
        {QStringLiteral("Comments"), QStringLiteral("Comments"), QStringLiteral("Comments"), 1021, QStringLiteral("Comments")},
        {QStringLiteral("Warehouse"), QStringLiteral("Warehouse"), QStringLiteral("Warehouse"), 1021, QStringLiteral("Warehouse")},
        {QStringLiteral("CustomerType"), QStringLiteral("CustomerType"), QStringLiteral("CustomerType"), 1021, QStringLiteral("CustomerType")},
        {QStringLiteral("JobType"), QStringLiteral("JobType"), QStringLiteral("JobType"), 1021, QStringLiteral("JobType")},
        {QStringLiteral("VendorType"), QStringLiteral("VendorType"), QStringLiteral("VendorType"), 1021, QStringLiteral("VendorType")},
        {QStringLiteral("CustomerTax"), QStringLiteral("CustomerTax"), QStringLiteral("CustomerTax"), 1021, QStringLiteral("SalesTaxCode")},
        {QStringLiteral("ShipVia"), QStringLiteral("ShipVia"), QStringLiteral("ShipVia"), 1021, QStringLiteral("ShipMethod")},
        {QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMethod"), 1021, QStringLiteral("PaymentMethod")},
        {QStringLiteral("Currencies"), QStringLiteral("Currencies"), QStringLiteral("Currencies"), 1021, QStringLiteral("Currencies")},
    };
    return kinds;
}

const MasterKind *masterKind(const QString &regim)
{
    // The comparison is case-sensitive. The pointer leads into the static list, so it stays valid
    // while the program runs; an unknown kind gives nullptr, which callers have to handle.
    for (const MasterKind &k : masterKinds())
        if (k.regim == regim)
            return &k;
    return nullptr;
}

QString MasterList::listName() const
{
    // Besides naming the list, this text is the ini section of its sort and the start of its
    // position setting. Changing it for a kind loses what users have saved. An unknown kind falls
    // back to its own text.
    const MasterKind *k = masterKind(regim);
    return k ? k->listName : regim;
}

QString MasterList::caption() const
{
    const MasterKind *k = masterKind(regim);
    return k ? k->caption : regim;
}

int MasterList::helpContext() const
{
    const MasterKind *k = masterKind(regim);
    return k ? k->helpContext : 1021;
}

// ---- query --------------------------------------------------------------------------

QString MasterList::queryText(bool server, bool whole) const
{
    // Every branch gives the key the name CustomerKey or reads a source that already does, so that
    // load can order by one name. The reference lists also put it first, because columns() treats
    // column 0 as the key and starts the visible columns at 1.
    const auto r = [&](const char *s) { return regim == QLatin1String(s); };
    if (r("Customer"))
        return QStringLiteral("select * from CustomerBalance1");
    if (r("Vendor"))
        return QStringLiteral("select * from VendorBalance1");
    // Both sources have to answer to the name Stock: the column list takes Stock.* and the
    // on-order sum is tied to Stock.CustomerKey.
    if (r("Product"))
        return QStringLiteral("select Stock.*,") + onOrderOfItem() + QStringLiteral(" AS OnOrde from ")
            + (whole ? ModuleSQL::wholeStockSource(server) : QStringLiteral("Stock"));
    if (r("PaymentTerms"))
        return QStringLiteral("select PKey As CustomerKey,PaymentTerm,") + activeOf(QStringLiteral("Inactive"), server)
            + QStringLiteral(" from PaymentTerms");
    // Accounts store the flag the other way round, as Isactive, so 0 means "No" here, while
    // activeOf turns an Inactive flag of 0 into "Yes".
    if (r("Accounts"))
        return QStringLiteral("select PKey As CustomerKey,AccountNumber,FullName,AccountType,")
            + (server ? QStringLiteral("(case Isactive when 0 then 'No' else 'Yes' end) As Active")
                      : QStringLiteral("iif(Isactive,'Yes','No') As Active"))
            + QStringLiteral(" from Account");
    if (r("Comments"))
        return QStringLiteral("select PKey As CustomerKey,Comments,") + activeOf(QStringLiteral("Inactive"), server)
            + QStringLiteral(" from Comments");
    // Four kinds of the same shape, differing only in their table. masterKind cannot give nullptr
    // here, as all four names stand in the table of kinds; a fifth name added to this line must be
    // entered there too.
    if (r("Warehouse") || r("CustomerType") || r("JobType") || r("VendorType"))
        return QStringLiteral("select PKey As CustomerKey,FullName,") + activeOf(QStringLiteral("Inactive"), server)
            + QStringLiteral(" from ") + masterKind(regim)->table;
    // Two flags with opposite senses meet in this list: Taxable is shown as it is stored, while
    // Inactive is reversed into Active.
    if (r("CustomerTax"))
        return QStringLiteral("select PKey As CustomerKey,TaxCode,Description,")
            + (server ? QStringLiteral("(case Taxable when 0 then 'No' else 'Yes' end) As Taxable,")
                      : QStringLiteral("iif(Taxable,'Yes','No') As Taxable,"))
            + activeOf(QStringLiteral("Inactive"), server) + QStringLiteral(" from SalesTaxCode");
    if (r("ShipVia"))
        return QStringLiteral("select PKey As CustomerKey,ShippingMethod,") + activeOf(QStringLiteral("Inactive"), server)
            + QStringLiteral(" from ShipMethod");
    if (r("PaymentMethod"))
        return QStringLiteral("select PKey As CustomerKey,PaymentMethod,PaymentType,") + activeOf(QStringLiteral("Inactive"), server)
            + QStringLiteral(" from PaymentMethod");
    // This list has no Active column, so inactive currencies cannot be told apart in it.
    if (r("Currencies"))
        return QStringLiteral("select PKey As CustomerKey,CurrName,CurrCode,ExchangeRate,Comments from Currencies");
    // A kind with no branch stops the load with an exception instead of sending an empty statement
    // to the database.
    throw std::runtime_error("Unknown list kind: " + regim.toStdString());
}

QString MasterList::itemsByItemSelect(bool server)
{
    // The same list as the item branch of queryText, but read from Product directly, so the
    // on-order sum is tied to Product.ProductKey. The text ends in its from part, because
    // loadItemsByItem adds "Where" or "Order by" straight after it.
    const ModuleSQL::StockByItem stock = ModuleSQL::stockByItem(server);
    return QStringLiteral("select ") + stock.columns + QStringLiteral(",") + onOrderOfItem(QStringLiteral("Product.ProductKey"))
        + QStringLiteral(" AS OnOrde from ") + stock.from;
}

QString MasterList::sortText(const QStringList &fieldNames) const
{
    // The reference lists other than the accounts keep their table order.
    if (isReference() && regim != QLatin1String("Accounts"))
        return {};
    // The column name as headClick stored it. It comes from a file that can be edited by hand, so
    // it is treated as a wish to be matched against the real columns below.
    const QString field = masterIniValue(listName(), QStringLiteral("SortString"), {}).trimmed();
    if (field.isEmpty())
        return {};
    // A saved sort by Active counts as no sort for the accounts, and load then orders them by key.
    if (regim == QLatin1String("Accounts") && field.compare(QLatin1String("Active"), Qt::CaseInsensitive) == 0)
        return {};
    // Only a column of this list: a stored text never reaches SQL otherwise.
    QString matched;
    // Case is ignored in the match, but the result takes the list's own spelling. loadItemsByItem
    // relies on that when it looks the name up with a case-sensitive indexOf.
    for (const QString &f : fieldNames)
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            matched = f;
    if (matched.isEmpty())
        return {};
    // Any stored order other than "Desc", in whatever case, sorts ascending. With "fullname" and
    // "desc" stored, the result is "FullName Desc"; ascending leaves the bare name. Callers split
    // this text at the blank.
    const QString order = masterIniValue(listName(), QStringLiteral("SortOrder"), QStringLiteral("Asc"));
    return matched + (order.compare(QLatin1String("Desc"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" Desc") : QString());
}

void MasterList::readSavedFilter()
{
    // Only the three main lists have a filter button.
    filter = isReference() ? ListFilter{} : CustomerList::savedFilter(listName());
}

QString MasterList::derivedName() const
{
    // The item list's filter names its columns as those of the stock it
    // reads ("Stock.CompanyName"): the derived table carries that name.
    return isItem() ? QStringLiteral("Stock") : QStringLiteral("Q");
}

qsizetype MasterList::countRows() const
{
    // Every item has one row in the item list: counting the items spares
    // totalling the stock of each.
    QString sql = QStringLiteral("select count(*) from ")
        + (regim == QLatin1String("Product") ? QStringLiteral("Product") : sourceOf(regim));
    // The condition names columns of the list, which the bare table may lack, so a filtered count
    // has to run the list's query as a derived table. The inner table carries the name the filter
    // expects, the outer one just needs some name.
    if (!filter.isEmpty())
        sql = QStringLiteral("select count(*) from (select * from (") + queryText(serverEngine()) + QStringLiteral(") ")
            + derivedName() + QStringLiteral(" Where ") + filter.condition + QStringLiteral(") Q");
    ado::Recordset r;
    r.Open(sql, Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, filter.isEmpty() ? QVariantList{} : filter.params);
    // With no row to read the count is 0, the same answer as for an empty list.
    return r.EOF_() ? 0 : qsizetype(r.value(0).toLongLong());
}

QString MasterList::bigListQuestion(qsizetype rows) const
{
    return QStringLiteral("Do you really want to see %1 records in this list? You can click 'No' and set another filter with fewer entries.")
        .arg(rows);
}

void MasterList::load(const QStringList &previousFields)
{
    // The steps depend on their order: the template first, then a possible first location, then
    // the column names, the sort that needs them, and the opening last. rs changes only after the
    // new recordset is open, so an exception on the way leaves the former rows in place.
    const bool server = serverEngine();
    // The window lays out the columns after the load: their screen template
    // is read first, so that no statement follows the list's opening (one
    // would read every row before the first screenful shows).
    m_loadedScreen = screenTemplate();
    // An empty location list gets the company itself as location 1.
    if (regim == QLatin1String("Warehouse")) {
        // This runs before the list opens, so that the new location is among its rows. It gets key
        // 1, the one that neverDeletedBeforeAsking protects. Only a wholly empty table is filled;
        // a table with other rows but no key 1 stays as it is.
        ado::Recordset count;
        count.Open(QStringLiteral("select count(*) from Warehouse"), Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly);
        if (!count.EOF_() && count.value(0).toLongLong() == 0)
            Module1::mConn->Execute(QStringLiteral("insert into Warehouse (PKey, WarehouseName, FullName, Inactive) values (1, ?, ?, 0)"),
                                    {QStringLiteral("_Company"), QStringLiteral("_Company")});
    }
    // The whole item list is read through the select made for reading every
    // item; a filtered one through the view, which sums the items it shows only.
    QString sql = queryText(server, filter.isEmpty());
    QVariantList params;
    if (!filter.isEmpty()) {
        // The filter names the list's own columns: the query becomes a derived table.
        sql = QStringLiteral("select * from (") + sql + QStringLiteral(") ") + derivedName() + QStringLiteral(" Where ")
            + filter.condition;
        // The values of the condition travel as bound parameters, in the order of its question
        // marks. The list's own query has none, so nothing comes before them.
        params = filter.params;
    }
    QStringList names = previousFields;
    // A caller that already knows the columns from an earlier load spares this extra statement.
    // Names passed in must belong to the same kind, as the saved sort is matched against them.
    if (names.isEmpty()) {
        // The columns of the list decide which sort is taken.
        auto probe = ado::Recordset::create();
        // The condition lets no row through but still yields the field names. It is simply
        // appended, so the text of queryText must not end in a where clause of its own.
        probe->Open(queryText(server) + QStringLiteral(" where 1=0"), Module1::mConn, ado::adOpenStatic, ado::adLockReadOnly);
        for (int f = 0; f < probe->fieldCount(); ++f)
            names << probe->fieldName(f);
    }
    // A defined order on both engines: the saved sort, then the key (every
    // kind names its key CustomerKey); the key alone without a saved sort.
    const QString sort = sortText(names);
    const QString key = QStringLiteral("CustomerKey");
    auto r = ado::Recordset::create();
    // The quick way for the whole item list. False means that nothing was opened, so the same
    // recordset goes on to the general way below. A filter rules it out, because the condition
    // names columns of the derived table Stock.
    if (isItem() && filter.isEmpty() && firstRows > 0 && loadItemsByItem(server, sort, names, *r)) {
        rs = r;
        return;
    }
    // The key as last column settles ties: rows with equal names would otherwise come in an order
    // the engine is free to change. "FullName Desc" becomes "Order by FullName Desc,CustomerKey";
    // a sort by the key itself does not repeat it.
    if (sort.isEmpty())
        sql += QStringLiteral(" Order by ") + key;
    else if (sort.section(QLatin1Char(' '), 0, 0).compare(key, Qt::CaseInsensitive) == 0)
        sql += QStringLiteral(" Order by ") + sort;
    else
        sql += QStringLiteral(" Order by ") + sort + QStringLiteral(",") + key;
    // The grid shows the first rows as soon as they are read; the rest
    // follow while the list is on screen.
    r->setInitialFetchSize(firstRows);
    // Batch-optimistic and never written back: a deleted record's row leaves
    // the loaded rows without a reload.
    r->Open(sql, Module1::mConn, ado::adOpenStatic, ado::adLockBatchOptimistic, params);
    rs = r;
}

bool MasterList::loadItemsByItem(bool server, const QString &sort, const QStringList &names, ado::Recordset &r) const
{
    // Takes apart the text made by sortText: "FullName Desc" gives the field FullName and desc
    // true, "FullName" gives desc false. An empty text gives an empty field, which the next lines
    // treat as ascending key order.
    const QString field = sort.section(QLatin1Char(' '), 0, 0);
    const bool desc = sort.section(QLatin1Char(' '), 1, 1).compare(QLatin1String("Desc"), Qt::CaseInsensitive) == 0;
    const bool byKey = field.isEmpty() || field.compare(QLatin1String("CustomerKey"), Qt::CaseInsensitive) == 0;
    // On a server only the key order is read in pages.
    if (!byKey && (server || !isIndexedItemColumn(field)))
        return false;
    const QString select = itemsByItemSelect(server);
    if (server) {
        // The first page small, so that it shows at once; then pages after
        // the last key read.
        const QString dir = desc ? QStringLiteral(" Desc") : QString();
        // Each page goes on from the last key instead of skipping a number of rows, so later pages
        // cost no more than early ones and rows added or deleted meanwhile do not shift them. This
        // works only because the key is unique and is the sole order.
        ado::KeyPages pages;
        pages.first = select + QStringLiteral(" Order by Product.ProductKey") + dir + QStringLiteral(" Limit ?");
        // The comparison must follow the direction and stay strict. If a page ends at key 500, the
        // next one asks for keys above 500, or below 500 when descending; with "or equal" the last
        // row would come twice.
        pages.next = select + (desc ? QStringLiteral(" Where Product.ProductKey < ?") : QStringLiteral(" Where Product.ProductKey > ?"))
            + QStringLiteral(" Order by Product.ProductKey") + dir + QStringLiteral(" Limit ?");
        // The key the next page starts from is taken from this column, so itemsByItemSelect has to
        // keep the item key in first place.
        pages.keyColumn = 0;
        pages.firstRows = firstServerPage;
        pages.pageRows = serverPage;
        r.OpenPages(pages, select + QStringLiteral(" Order by Product.ProductKey") + dir, Module1::mConn, ado::adOpenStatic,
                    ado::adLockBatchOptimistic);
        return true;
    }
    // The list's own order by column position: the select's column names are
    // those of the list, but a bare name may stand for columns of two of its
    // tables. The item key comes first.
    const int keyPosition = 1;
    // For a sort by key this is the whole order, "1" or "1 Desc". For another column it becomes
    // the tie-breaker at the end; desc is left off then, so equal values still run by ascending
    // key.
    QString order = QString::number(keyPosition) + (byKey && desc ? QStringLiteral(" Desc") : QString());
    if (!byKey) {
        // The position in names is used as the position in the select, so both must list the
        // columns in the same order. SQL counts from 1: a field at index 3, sorted descending,
        // gives "4 Desc,1". A name not found hands over to the general way.
        const qsizetype at = names.indexOf(field);
        if (at < 0)
            return false;
        order = QString::number(at + 1) + (desc ? QStringLiteral(" Desc,") : QStringLiteral(",")) + order;
    }
    // Has to be set before the opening, which reads the first rows. The remaining ones follow
    // while the list is shown, as in the general way.
    r.setInitialFetchSize(firstRows);
    r.Open(select + QStringLiteral(" Order by ") + order, Module1::mConn, ado::adOpenStatic, ado::adLockBatchOptimistic);
    return true;
}

QStringList MasterList::fields() const
{
    // Stays empty until the first load; afterwards it gives the names in the order of the select,
    // which columns() counts on.
    QStringList out;
    if (rs)
        for (int f = 0; f < rs->fieldCount(); ++f)
            out << rs->fieldName(f);
    return out;
}

// ---- columns ----------------------------------------------------------------------

ColumnRule MasterList::columnRule(const QString &f) const
{
    // The numbered rules all run, top to bottom, and a later one overwrites what an earlier one
    // set. Most look for a part of the name, so one field can meet several: Sum_Paid gets the
    // Quantity format from rule 19, "Paid" and Amount from rule 22, and ends as "Sum buying" in
    // rule 26. Moving a rule can change columns that it does not mention.
    ColumnRule c;
    const auto has = [&](const char *s) { return f.contains(QLatin1String(s)); };
    const auto is = [&](const char *s) { return f == QLatin1String(s); };
    const auto kind = [&](const char *s) { return regim == QLatin1String(s); };
    // A null caption means "set the width and keep the caption so far"; an empty but non-null text
    // would replace it. Rule 5 uses this.
    const auto set = [&](int width, const QString &caption) {
        c.widthTwips = width;
        if (!caption.isNull())
            c.caption = caption;
    };
    // KeyCode is an ordinary column despite its name and gets its heading in rule 20. Without the
    // exception it would be hidden as a key.
    if (has("Key") && !has("KeyCode")) { // 1
        set(200, QStringLiteral("Key"));
        c.hidden = true;
    }
    if (has("Nomer")) // 2
        kind("Product") ? set(2000, QStringLiteral("Item")) : set(1100, regim + QStringLiteral(" #"));
    // A broad rule that also catches CompanyName and FullName; rules 4 and 5 come after it to put
    // those right.
    if (has("Name") || has("Descrip")) // 3
        set(2000, kind("Accounts") ? QStringLiteral("Account Name") : QStringLiteral("Description"));
    if (is("CompanyName") && isParty()) // 4
        set(2000, QStringLiteral("Company Name"));
    // The width grows to 7500 while the caption of rule 3 stays, so a job type list keeps
    // "Description" and the accounts keep "Account Name". The main lists then narrow the column to
    // 1800, as they show more beside it.
    if (has("FullName")) { // 5
        set(7500, QString());
        if (kind("Warehouse"))
            c.caption = QStringLiteral("Company/Location name");
        else if (kind("Vendor"))
            set(1800, QStringLiteral("Vendor"));
        else if (kind("Customer"))
            set(1800, QStringLiteral("Customer"));
        else if (kind("Product"))
            set(1800, QStringLiteral("Item"));
    }
    // Hidden only by default: where a screen template exists, columns() sets the flag anew and can
    // show the phone.
    if (has("Phon")) { // 6
        set(1200, QStringLiteral("Phone"));
        c.hidden = true;
    }
    if (has("Addres")) // 7
        set(2000, QStringLiteral("Address"));
    if (has("PaymentTerm")) // 8
        set(4000, QStringLiteral("Payment Term"));
    if (has("AccountType")) // 9
        set(2000, QStringLiteral("Account Type"));
    if (has("AccountNumber")) // 10
        set(1500, QStringLiteral("Number"));
    if (has("PaymentMethod")) // 11
        set(4000, QStringLiteral("Payment Method"));
    if (has("PaymentType")) // 12
        set(4000, QStringLiteral("Payment Type"));
    if (is("Comments")) { // 13
        c.widthTwips = 5000;
        if (!kind("Currencies"))
            c.caption = QStringLiteral("Customer message");
    }
    if (is("ShippingMethod")) // 14
        set(4000, QStringLiteral("Shipping method"));
    if (is("CurrCode")) // 15
        set(1500, QStringLiteral("Currency Code"));
    if (is("ExchangeRate")) { // 16
        set(1500, QStringLiteral("Exchange Rate"));
        c.right = true;
    }
    if (has("Balan")) { // 17
        c.widthTwips = 1000;
        c.right = true;
        c.format = ColumnRule::Amount;
    }
    // Only ListPrice is given a caption here. Other prices leave it to columns(), which fills an
    // empty caption in the main lists from the column options.
    if (has("Price") || has("Cost")) { // 18
        c.widthTwips = 1000;
        c.right = true;
        c.format = ColumnRule::Price;
        if (is("ListPrice"))
            c.caption = QStringLiteral("Vend.Price");
    }
    // Every summed column starts out as a quantity. The ones that hold money are changed to Amount
    // further down: Sum_Paid by rule 22 and Sum_Sale by rule 27.
    if (has("Sum") || is("On_Hand")) { // 19
        c.widthTwips = 1000;
        c.right = true;
        c.format = ColumnRule::Quantity;
    }
    if (has("KeyCode")) // 20
        set(1400, kind("Product") ? QStringLiteral("Department") : QStringLiteral("Type"));
    if (has("Total")) { // 21
        set(1000, QStringLiteral("Total"));
        c.right = true;
        c.format = ColumnRule::Amount;
    }
    if (has("Paid")) { // 22
        set(1000, QStringLiteral("Paid"));
        c.right = true;
        c.format = ColumnRule::Amount;
    }
    // Split from rule 17 and placed after "Total", so that a field whose name holds both words
    // would end with the heading "Balance".
    if (has("Balan")) // 23
        c.caption = QStringLiteral("Balance");
    if (has("Receiv")) // 24
        c.caption = QStringLiteral("Received");
    if (has("Quant")) { // 25
        c.caption = QStringLiteral("Sold");
        c.right = true;
    }
    if (is("Sum_Paid")) // 26
        c.caption = QStringLiteral("Sum buying");
    // Has to come after rule 19, which has just given this field the Quantity format.
    if (is("Sum_Sale")) // 27
        c.format = ColumnRule::Amount;
    if (is("TaxInv")) // 28
        c.hidden = true;
    if (is("TaxCode")) // 29
        set(1000, QStringLiteral("Tax Code"));
    if (is("CustomerType")) // 30
        set(2000, QStringLiteral("Customer Type"));
    if (is("JobType")) // 31
        set(2000, QStringLiteral("Job Type"));
    if (is("Active")) // 32
        set(600, QStringLiteral("Active"));
    if (is("Allocated")) { // 33
        c.right = true;
        c.widthTwips = 1000;
    }
    if (has("IType")) // 34
        set(1000, QStringLiteral("Type"));
    // As with the phone, this is a default that a screen template can lift. Columns that a user
    // must not see belong in hiddenByRights, which columns() applies last.
    if (has("ProdType") || has("PrintItemsGroup") || has("ListID") || has("Email")) // 35
        c.hidden = true;
    return c;
}

bool MasterList::hiddenByRights(const QString &field)
{
    // Tells whether the session's user may not see a field. Names are compared exactly and case
    // counts, so a column renamed in a query or view loses its protection until it is renamed here
    // as well.
    const Module1::UserRights &rights = Module1::CurrentSession.rights;
    if (rights.isAdmin)
        return false;
    const auto lacks = [&](Right::Id id) { return !rights.allowed(id); };
    if (field == QLatin1String("YourCost"))
        return !CommandRights::priceShown(CommandRights::Price::Cost, rights);
    if (field == QLatin1String("ListPrice"))
        return !CommandRights::priceShown(CommandRights::Price::Purchase, rights);
    // A part of the name is enough here, so that several sales price columns fall under the one
    // right.
    if (field.contains(QLatin1String("SalesPrice")))
        return lacks(Right::SalesPrice);
    if (field == QLatin1String("MinQuantity") || field == QLatin1String("MaxQuantity") || field == QLatin1String("TargetQuantity"))
        return lacks(Right::MinMaxqty);
    if (field == QLatin1String("Vendor_Name"))
        return lacks(Right::PrefVendor);
    if (field == QLatin1String("On_Hand"))
        return lacks(Right::OnHand);
    // What the receipts of the item paid is a purchase amount as well.
    if (field == QLatin1String("Sum_Paid") && !CommandRights::priceShown(CommandRights::Price::Purchase, rights))
        return true;
    // Sum_Paid needs two rights: it gets this far only if purchase prices may be shown, and is
    // then tested for the received and sold figures like the others.
    if (field == QLatin1String("Sum_ToDayReceiv") || field == QLatin1String("Sum_Quantity") || field == QLatin1String("Sum_Paid")
        || field == QLatin1String("Sum_Sale") || field == QLatin1String("Allocated"))
        return lacks(Right::ReceivedSold);
    // A field not named above is open to everyone, so a new column with sensitive figures has to
    // be added to this method.
    return false;
}

std::optional<QString> MasterList::screenTemplate() const
{
    ado::Recordset r;
    // The form name is built from regim, not from listName(): the accounts look for
    // "AccountsList", although their list name is "Accounts".
    r.Open(QStringLiteral("Select TemplateScreen from Template Where Template.FormName=?"), Module1::mConn,
           ado::adOpenForwardOnly, ado::adLockReadOnly, {regim + QStringLiteral("List")});
    // No row and an empty text are different answers. Without a row columns() shows the columns up
    // to number 6 as their rules have it; with an empty text it shows exactly the first five after
    // the key, before rights.
    if (r.EOF_())
        return std::nullopt;
    return masterText(r.value(0));
}

QList<MasterColumn> MasterList::columns() const
{
    // The screen template read by the load, before it opened the list: a
    // statement run now would read every row of a list still reading.
    return columns(fields(), m_loadedScreen ? *m_loadedScreen : screenTemplate());
}

QList<MasterColumn> MasterList::columns(const QStringList &fieldNames, const std::optional<QString> &screen) const
{
    // Settles each column in layers, where the later one wins: the rule, the default heading, the
    // screen template, the user's rights. Column 0 is the key; the template does not reach it and
    // only its rule and the rights decide about it.
    QList<MasterColumn> out;
    for (const QString &f : fieldNames)
        out << MasterColumn{f, columnRule(f)};
    // The default headings are counted without the key column, so column 1 asks for heading 0. The
    // reference lists have no such defaults and keep what their rules gave.
    const int n = int(out.size());
    // A column no rule names (SalesPrice, YourCost, On_Hand …) is headed as
    // the list's column options head it, never by its field name.
    if (!isReference())
        for (int c = 1; c < n; ++c)
            if (out[c].rule.caption.isEmpty())
                out[c].rule.caption = ListOptions::defaultHead(listName(), c - 1);
    // Without a template, columns 1 to 6 keep the flag from their rule and those from 7 on are
    // hidden, whatever their rule says.
    if (!screen) {
        for (int c = 7; c < n; ++c)
            out[c].rule.hidden = true;
    } else {
        // With a template everything after the key starts hidden, which also drops the flags set
        // by the rules. A column that the template does not mention therefore stays out of sight.
        for (int c = 1; c < n; ++c)
            out[c].rule.hidden = true;
        if (screen->isEmpty()) {
            for (int c = 1; c <= 5 && c < n; ++c)
                out[c].rule.hidden = false;
        } else {
            // Lines are applied in turn, so if two name the same row the later one decides.
            for (const ScreenTemplateLine &line : readScreenTemplateLines(*screen)) {
                // Template rows count from the first column after the key, so row 0 is column 1.
                // With n = 10 columns the rows 0 to 8 are good; row 9 would reach past the end of
                // the list. Such a line can come from a template made when the list had more
                // columns.
                if (line.row < 0 || line.row > n - 2)
                    continue;
                MasterColumn &col = out[line.row + 1];
                // Only the value 1 shows a column; any other number hides it. A caption in the
                // line replaces the heading in both cases.
                col.rule.hidden = line.value != 1;
                if (line.caption)
                    col.rule.caption = *line.caption;
            }
        }
    }
    // What the user may not see stays hidden, whatever the screen template
    // shows and also where the list has none.
    for (MasterColumn &col : out)
        if (hiddenByRights(col.field))
            col.rule.hidden = true;
    return out;
}

// ---- sort and position -------------------------------------------------------------

void MasterList::headClick(int column, const QString &field) const
{
    // Stores the sort that a click on a heading asks for and loads nothing: the new order takes
    // effect with the next load, through sortText.
    const QString section = listName();
    const QString stored = masterIniValue(section, QStringLiteral("SortKey"), QStringLiteral("0")).trimmed();
    modINI::WriteIniValue(masterIni(), section, QStringLiteral("SortString"), field);
    // A click on a different column keeps the stored direction. From column 3 ascending, a click
    // on 5 sorts by 5 ascending and a second click on 5 turns it to descending; a list sorted
    // descending stays so when the column changes.
    if (stored != QString::number(column)) {
        modINI::WriteIniValue(masterIni(), section, QStringLiteral("SortKey"), QString::number(column));
        return;
    }
    // With no direction stored yet the text counts as "Asc", so the repeated click gives "Desc".
    // Anything but the exact text "Asc" goes back to ascending.
    const QString order = masterIniValue(section, QStringLiteral("SortOrder"), QStringLiteral("Asc"));
    modINI::WriteIniValue(masterIni(), section, QStringLiteral("SortOrder"),
                          order == QLatin1String("Asc") ? QStringLiteral("Desc") : QStringLiteral("Asc"));
}

int MasterList::savedPosition(qsizetype rowCount) const
{
    // A text that is no number becomes 0 in toInt and so counts as no saved position.
    const int saved = UserStore::GetSetting(QStringLiteral("Settings"), listName() + QStringLiteral("AbsPosition"), QStringLiteral("0"))
                          .trimmed()
                          .toInt();
    // The list may have shrunk since the position was saved. With 50 rows, 49 is still accepted
    // and 50 gives 0. A saved 1 also gives 0, so the smallest position restored is 2.
    return saved > 1 && saved < rowCount ? saved : 0;
}

void MasterList::savePosition(int position) const
{
    // Uses the same name as savedPosition, for example "CustomerListAbsPosition"; the two have to
    // change together.
    UserStore::SaveSetting(QStringLiteral("Settings"), listName() + QStringLiteral("AbsPosition"), QString::number(position));
}

int MasterList::find(const QString &text, bool exact, int currentRow, const std::function<bool(int)> &shownField) const
{
    // Searches the recordset of the last load, so a record added to the database since then is not
    // found until the list loads again.
    return findInRows(rs, text, exact, currentRow, shownField);
}

int MasterList::rowOfKey(int key) const
{
    return rowOfKeyIn(rs, key);
}

int MasterList::keyOfRow(int row) const
{
    return keyOfRowIn(rs, row);
}

void MasterList::writeStatementCaptions() const
{
    // Label6 serves as the mark that the captions exist. Once it has a text nothing is written, so
    // captions changed in the file survive. Lists other than customers and vendors have no
    // statement captions.
    if (!isParty() || !masterIniValue(regim, QStringLiteral("Label6"), {}).isEmpty())
        return;
    const QString ini = masterIni();
    modINI::WriteIniValue(ini, regim, QStringLiteral("Label0"), QStringLiteral("Date from:"));
    modINI::WriteIniValue(ini, regim, QStringLiteral("Label1"), QStringLiteral(" to:"));
    modINI::WriteIniValue(ini, regim, QStringLiteral("Label2"), QStringLiteral("Begining balance: "));
    modINI::WriteIniValue(ini, regim, QStringLiteral("Label3"), QStringLiteral("Current balance: "));
    // Written last on purpose of the test above: if the writing breaks off earlier, Label6 is
    // still empty and the next call writes the whole set again.
    modINI::WriteIniValue(ini, regim, QStringLiteral("Label6"), QStringLiteral("Statement"));
}

// ---- delete --------------------------------------------------------------------------

bool MasterList::neverDeletedBeforeAsking(int key) const
{
    // Location 1 is the company itself, which load enters when the table is empty. The other
    // locations go through the reference checks only.
    return regim == QLatin1String("Warehouse") && key == 1;
}

bool MasterList::neverDeletedAfterAsking(int key) const
{
    return regim == QLatin1String("Currencies") && key == 1;
}

QString MasterList::deleteBlocker(int key, const QString &name) const
{
    return referenceBlocker(regim, key, name);
}

void MasterList::deleteRecord(int key) const
{
    // Deletes at once, with no question and no look at references; rs is left alone as well, so
    // the caller has to take the row out of the loaded list.
    QString sql;
    if (regim == QLatin1String("Customer"))
        sql = QStringLiteral("delete from Customer where CustomerKey = ?");
    else if (regim == QLatin1String("Vendor"))
        sql = QStringLiteral("delete from Vendor where VendorKey = ?");
    else if (regim == QLatin1String("Product"))
        sql = QStringLiteral("delete from Product where ProductKey = ?");
    else if (const MasterKind *k = masterKind(regim))
        sql = QStringLiteral("delete from ") + k->table + QStringLiteral(" where PKey = ?");
    else
        return;
    // Only the key is a bound value. The table name is joined into the text, which is acceptable
    // because it comes from the fixed table of kinds and not from input.
    Module1::mConn->Execute(sql, {key});
}

namespace {

// How the entries of a refusal are written.
enum class Entry {
    Dated,     // prefix, number, " from: ", date, line break (one per document)
    Line,      // prefix, number, line break (one per document line)
    Hash,      // "# " value "; "
    Blank,     // " " value "; "
    Receiving, // a location's receipt and transfer lines
};

struct Check
{
    // The entry style decides which columns the query must return: Dated reads a date from the
    // second one and Receiving a transfer key, the others read only the first. rowOrder also
    // searches the text for its first "from", and an "order by" is added at the end, so the query
    // must not bring its own.
    const char *sql; // ? stands for the key (as often as the query needs it)
    const char *message;
    Entry entry;
    // Read only by the Dated and Line styles, so the other checks leave it null.
    const char *prefix = nullptr;
};

// Each kind's checks: first the documented ones in their order, then the
// other tables that name the record, so that no row is left pointing at a
// deleted record.
const QList<Check> &checksOf(const QString &regim)
{
    // The last check takes the key twice. Its second condition leaves out a customer entered as
    // its own parent, which would otherwise block its own deletion for good.
    static const QList<Check> customer = {
        {"select InvNomer,Date from Invoice where Customer=?", "You can not delete this Customer. You should at first delete Invoices:", Entry::Dated, " Invoice # "},
        {"select InvNomer,Date from Sorder where Customer=?", "You can not delete this Customer. You should at first delete Sale Orders:", Entry::Dated, " Sale Order # "},
        {"select InvNomer,Date from Estimate where Customer=?", "You can not delete this Customer. You should at first delete Estimates:", Entry::Dated, " Estimate # "},
        {"select PaymentNomer,Date from Payment where Customer=?", "You can not delete this Customer. You should at first delete Payments:", Entry::Dated, " Payment # "},
        {"select InvNomer,IssuedDate from CustomerRMA where Customer=?", "You can not delete this Customer. You should at first delete RMA tickets:", Entry::Dated, " RMA # "},
        {"select FullName from Customer where Parent=? and CustomerKey<>?", "You can not delete this Customer. It is the parent of such Jobs: ", Entry::Blank},
    };
    // The vendor payments keep the vendor's key in a column called Customer, so the third query is
    // right as it stands.
    static const QList<Check> vendor = {
        {"select POrdNomer,Date from POrder where Vendor=?", "You can not delete this Vendor. You should at first delete Purchase Orders:", Entry::Dated, " POrder # "},
        {"select ReceiverNomer,Date from Receiver where Vendor=?", "You can not delete this Vendor. You should at first delete Receiving Lists:", Entry::Dated, " Receiving List # "},
        {"select PaymentNomer,Date from PaymentVen where Customer=?", "You can not delete this Vendor. You should at first delete Vendor Payments:", Entry::Dated, " Payment # "},
        {"select FullName from Vendor where Parent=? and VendorKey<>?", "You can not delete this Vendor. It is the parent of such Vendors: ", Entry::Blank},
    };
    // The group check joins Product to show the name of the group, since ProductSet holds only
    // keys.
    static const QList<Check> product = {
        {"select InvNomer from InvoiceDetail where ProductKey=?", "You can not delete this Product. This product is used in such Invoices: ", Entry::Hash},
        {"select InvNomer from OrderDetail where ProductKey=?", "You can not delete this Product. This product is used in such Sale Orders: ", Entry::Hash},
        {"select InvNomer from EstimateDetail where ProductKey=?", "You can not delete this Product. This product is used in such Estimates: ", Entry::Hash},
        {"select POrdNomer from POrderDetail where ProductKey=?", "You can not delete this Product. This product is used in such Purchase Orders: ", Entry::Hash},
        {"select ReceiverNomer from ReceiverDetail where ProductKey=?", "You can not delete this Product. This product is used in such Receiving Lists: ", Entry::Hash},
        {"select Product.FullName from ProductSet inner join Product on ProductSet.ProductGroup=Product.ProductKey where ProductSet.Component=?",
         "You can not delete this Product. This product is a component of such Groups: ", Entry::Hash},
    };
    // These queries read document lines, not documents, so an invoice with three lines at the
    // location is listed three times.
    static const QList<Check> warehouse = {
        {"select InvNomer from InvoiceDetail where Warehouse=?", "You can not delete this Location. You should at first delete Invoices:", Entry::Line, " Invoice # "},
        {"select InvNomer from OrderDetail where Warehouse=?", "You can not delete this Location. You should at first delete Sale Orders:", Entry::Line, " Sale Order # "},
        {"select InvNomer from EstimateDetail where Warehouse=?", "You can not delete this Location. You should at first delete Estimates:", Entry::Line, " Estimate # "},
        {"select ReceiverNomer,Transfer from ReceiverDetail where Warehouse=?", "You can not delete this Location. You should at first delete:", Entry::Receiving},
        {"select POrdNomer from POrderDetail where Warehouse=?", "You can not delete this Location. You should at first delete Purchase Orders:", Entry::Line, " Purchase Order # "},
        {"select FullName from Warehouse where Parent=? and PKey<>?", "You can not delete this Location. It is the parent of such Locations: ", Entry::Blank},
    };
    // The receiving lists call their column TermsKey, while the other four tables use TermPKey.
    static const QList<Check> terms = {
        {"select InvNomer from Invoice where TermPKey=?", "You can not delete this term. This term is used in such Invoices: ", Entry::Hash},
        {"select InvNomer from SOrder where TermPKey=?", "You can not delete this term. This term is used in such Sale Orders: ", Entry::Hash},
        {"select POrdNomer from POrder where TermPKey=?", "You can not delete this term. This term is used in such Purchase Orders: ", Entry::Hash},
        {"select ReceiverNomer from Receiver where TermsKey=?", "You can not delete this term. This term is used in such Receiving Lists: ", Entry::Hash},
        {"select InvNomer from Estimate where TermPKey=?", "You can not delete this term. This term is used in such Estimates: ", Entry::Hash},
    };
    static const QList<Check> currencies = {
        {"select InvNomer from Invoice where CurrKey=?", "You can not delete this term. This currency is used in such Invoices: ", Entry::Hash},
        {"select InvNomer from SOrder where CurrKey=?", "You can not delete this term. This currency is used in such Sale Orders: ", Entry::Hash},
        {"select POrdNomer from POrder where CurrKey=?", "You can not delete this term. This currency is used in such Purchase Orders: ", Entry::Hash},
        {"select ReceiverNomer from Receiver where CurrKey=?", "You can not delete this term. This currency is used in such Receiving Lists: ", Entry::Hash},
        {"select InvNomer from Estimate where CurrKey=?", "You can not delete this currency. This currency is used in such Estimates: ", Entry::Hash},
        {"select PaymentNomer from Payment where CurrKey=?", "You can not delete this currency. This currency is used in such Payments: ", Entry::Hash},
        {"select PaymentNomer from PaymentVen where CurrKey=?", "You can not delete this currency. This currency is used in such Vendor Payments: ", Entry::Hash},
        {"select FullName from Customer where CurrKey=?", "You can not delete this currency. This currency is used in such Customers: ", Entry::Blank},
        {"select FullName from Vendor where CurrKey=?", "You can not delete this currency. This currency is used in such Vendors: ", Entry::Blank},
    };
    static const QList<Check> customerType = {
        {"select FullName from Customer where CustomerType=?", "You can not delete this type. This type is used in such Customers: ", Entry::Blank},
        {"select FullName from CustomerType where Parent=? and PKey<>?", "You can not delete this type. This type is the parent of such Types: ", Entry::Blank},
    };
    static const QList<Check> jobType = {
        {"select FullName from Customer where JobType=?", "You can not delete this job type. This job type is used in such Customers: ", Entry::Blank},
        {"select FullName from JobType where Parent=? and PKey<>?", "You can not delete this job type. This job type is the parent of such Job Types: ", Entry::Blank},
    };
    // Vendors keep their type in a column called CustomerType, but its key belongs to the table
    // VendorType.
    static const QList<Check> vendorType = {
        {"select FullName from Vendor where CustomerType=?", "You can not delete this type. This type is used in such Vendors: ", Entry::Blank},
        {"select FullName from VendorType where Parent=? and PKey<>?", "You can not delete this type. This type is the parent of such Types: ", Entry::Blank},
    };
    static const QList<Check> taxCode = {
        {"select FullName from Customer where SalesTaxCode=?", "You can not delete this tax code. This tax code is used in such Customers: ", Entry::Blank},
        {"select FullName from Vendor where SalesTaxCode=?", "You can not delete this tax code. This tax code is used in such Vendors: ", Entry::Blank},
    };
    static const QList<Check> shipVia = {
        {"select InvNomer from Invoice where ShipMethod=?", "You can not delete this shipping method. This method is used in such Invoices: ", Entry::Hash},
        {"select InvNomer from SOrder where ShipMethod=?", "You can not delete this shipping method. This method is used in such Sale Orders: ", Entry::Hash},
        {"select InvNomer from Estimate where ShipMethod=?", "You can not delete this shipping method. This method is used in such Estimates: ", Entry::Hash},
        {"select POrdNomer from POrder where ShipMethod=?", "You can not delete this shipping method. This method is used in such Purchase Orders: ", Entry::Hash},
    };
    static const QList<Check> paymentMethod = {
        {"select FullName from Product where PaymentMethod=?", "You can not delete this Payment method. This method is used in the next Payment Items: ", Entry::Hash},
        {"select PaymentNomer from Payment where PaymentMethod=?", "You can not delete this Payment method. This method is used in such Payments: ", Entry::Hash},
        {"select PaymentNomer from PaymentVen where PaymentMethod=?", "You can not delete this Payment method. This method is used in such Vendor Payments: ", Entry::Hash},
    };
    // An item can name an account in three roles, so one query tests all three columns and needs
    // the key three times. The item is still listed once, even if several roles match.
    static const QList<Check> accounts = {
        {"select FullName from Product where COGSAccount=? or IncomeAccount=? or AssetAccount=?",
         "You can not delete this Account method. This method is used in the next Items: ", Entry::Hash},
    };
    // Kinds without checks, such as Comments, end up with this empty list, so referenceBlocker
    // finds nothing against them. All lists are static because the method returns a reference to
    // one of them.
    static const QList<Check> none;
    // ProductW shares the item checks although the table of kinds does not know it;
    // referenceBlocker is a free function and can be called with such a name.
    static const QHash<QString, const QList<Check> *> byKind = {
        {QStringLiteral("Customer"), &customer},     {QStringLiteral("Vendor"), &vendor},
        {QStringLiteral("Product"), &product},       {QStringLiteral("ProductW"), &product},
        {QStringLiteral("Warehouse"), &warehouse},   {QStringLiteral("PaymentTerms"), &terms},
        {QStringLiteral("Currencies"), &currencies}, {QStringLiteral("CustomerType"), &customerType},
        {QStringLiteral("JobType"), &jobType},       {QStringLiteral("VendorType"), &vendorType},
        {QStringLiteral("CustomerTax"), &taxCode},   {QStringLiteral("ShipVia"), &shipVia},
        {QStringLiteral("PaymentMethod"), &paymentMethod}, {QStringLiteral("Accounts"), &accounts},
    };
    return *byKind.value(regim, &none);
}

// The number of a transfer order (its key stored with a destination line).
QString transferNumber(const QVariant &key)
{
    return Module1::GetInvoiceNumber(int(key.toLongLong()));
}

}

namespace {

// The key column of the table a blocker's query reads first: the order in
// which its rows were written. Queries of a table without a key keep the
// order of their first column.
QString rowOrder(const QString &sql)
{
    // Takes the word after the first "from", in any case: "select InvNomer,Date from Invoice where
    // Customer=?" gives Invoice. In a join this is the left table, so the groups of an item are
    // ordered by ProductSet.
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString table = from.match(sql).captured(1);
    const Schema::Table *t = table.isEmpty() ? nullptr : Schema::table(table);
    const QString key = t ? t->keyColumn() : QString();
    // The key is written with its table in front, because in a join the bare name could belong to
    // both tables. The fallback "1" is a column position, not a value.
    return key.isEmpty() ? QStringLiteral("1") : table + QLatin1Char('.') + key;
}

}

QString referenceBlocker(const QString &regim, int key, const QString &name)
{
    // These two accounts are known by name, not by key, and are refused before any query runs. The
    // comparison is exact, so a renamed account is checked like any other.
    if (regim == QLatin1String("Accounts")
        && (name == QLatin1String("Accounts Receivable") || name == QLatin1String("Accounts Payable")))
        return QStringLiteral("You can not delete ") + name;
    const QString crlf = QStringLiteral("\r\n");
    // The checks run in their listed order and the first one that finds rows ends the search. The
    // message therefore names the documents of one table only; once those are gone, the next
    // attempt may report another table.
    for (const Check &c : checksOf(regim)) {
        const QString sql = QLatin1String(c.sql);
        QVariantList params;
        // Binds the same key once for each question mark: one for most checks, two for those on a
        // parent, three for the accounts. A question mark inside a quoted text would be counted as
        // well, so the queries must not contain one.
        for (int i = int(sql.count(QLatin1Char('?'))); i > 0; --i)
            params << key;
        ado::Recordset r;
        // In the order the rows were written (the queried table's key), as
        // the query lists them, alike on both engines.
        r.Open(sql + QStringLiteral(" order by ") + rowOrder(sql), Module1::mConn, ado::adOpenForwardOnly,
               ado::adLockReadOnly, params);
        if (r.EOF_())
            continue;
        QString m = QLatin1String(c.message) + crlf;
        for (; !r.EOF_(); r.MoveNext()) {
            const QString value = masterText(r.value(0));
            switch (c.entry) {
            case Entry::Dated: {
                const QVariant d = r.value(1);
                // A document without a date is still listed, with nothing after "from:". The time
                // of day is dropped.
                const QString date = d.isNull() ? QString() : d.toDateTime().date().toString(Module1::DateFormat(false));
                m += QLatin1String(c.prefix) + value + QStringLiteral(" from: ") + date + crlf;
                break;
            }
            case Entry::Line: m += QLatin1String(c.prefix) + value + crlf; break;
            case Entry::Hash: m += QStringLiteral("# ") + value + QStringLiteral("; "); break;
            case Entry::Blank: m += QLatin1Char(' ') + value + QStringLiteral("; "); break;
            case Entry::Receiving:
                // A receipt line with the number "t" belongs to a transfer order, whose key stands
                // in the second column. Any other text is the number of an ordinary item receipt.
                // A "t" line with 0 or NULL as its key adds no entry.
                if (value != QLatin1String("t"))
                    m += QStringLiteral(" Item Receipt # ") + value + crlf;
                else if (r.value(1).toLongLong() > 0)
                    m += QStringLiteral(" Transfer Order # ") + transferNumber(r.value(1)) + crlf;
                break;
            }
        }
        return m;
    }
    // An empty text is the answer that nothing speaks against deleting the record.
    return {};
}

// ---- merges --------------------------------------------------------------------------

namespace {

// Runs the statements in one transaction: all or nothing.
void inTransaction(const std::function<void()> &work)
{
    // An exception thrown in work passes the commit by and goes on to the caller, so a merge must
    // not report success before this function has returned.
    ado::Transaction transaction(Module1::RequireConnection());
    work();
    transaction.commit();
}

// Returns true when the merge must not go ahead, and only then writes the message; the callers
// turn that into false. The pointer is written without a test, so it must not be null.
bool mergeRefused(int first, int second, QString *message)
{
    // Keys from 1 up count as a choice, so 0 stands for a record not chosen yet.
    if (first <= 0 || second <= 0) {
        *message = QStringLiteral("You have to define the first and second products");
        return true;
    }
    // This is more than a courtesy: with equal keys the updates would change nothing and the
    // delete at the end would then remove the very record that was to be kept.
    if (first == second) {
        *message = QStringLiteral("The first and the second record are the same. Please choose two different records.");
        return true;
    }
    return false;
}

}

bool mergeCustomers(int first, int second, QString *message)
{
    // The first customer stays and the second one disappears. The refusal comes before the
    // transaction, so nothing has been written when false is returned.
    if (mergeRefused(first, second, message))
        return false;
    inTransaction([&] {
        // The parameters come in the order new key, old key: merging 12 and 40 gives the documents
        // of 40 to 12. Swapped, they would move the documents to the record that is deleted next.
        // The table names are fixed texts, so joining them into the statement is harmless.
        for (const char *table : {"Estimate", "Invoice", "SOrder", "Payment"})
            Module1::mConn->Execute(QStringLiteral("UPDATE %1 SET Customer=? WHERE Customer=?").arg(QLatin1String(table)), {first, second});
        // Comes last, when the documents above no longer point at this customer.
        Module1::mConn->Execute(QStringLiteral("Delete from Customer where CustomerKey = ?"), {second});
    });
    return true;
}

bool mergeProducts(int first, int second, const QString &firstName, QString *message)
{
    if (mergeRefused(first, second, message))
        return false;
    inTransaction([&] {
        // The lines carry the item's code beside its key, so both change together; otherwise a
        // moved line would show the code of the deleted item. Lines that already belonged to the
        // first item are not touched, as the condition asks for the second key.
        for (const char *table : {"EstimateDetail", "InvoiceDetail", "OrderDetail", "POrderDetail", "ReceiverDetail"})
            Module1::mConn->Execute(QStringLiteral("UPDATE %1 SET ProductKey=?,ProductCode=? WHERE ProductKey=?").arg(QLatin1String(table)),
                                    {first, firstName, second});
        // An item can stand in a set in two roles, as a component and as the group itself, so each
        // column needs its own update.
        Module1::mConn->Execute(QStringLiteral("UPDATE ProductSet SET Component=? WHERE Component=?"), {first, second});
        Module1::mConn->Execute(QStringLiteral("UPDATE ProductSet SET ProductGroup=? WHERE ProductGroup=?"), {first, second});
        // Part of the same transaction as the updates, so the second item is gone only if its
        // lines have been moved as well.
        Module1::mConn->Execute(QStringLiteral("DELETE FROM Product WHERE ProductKey=?"), {second});
    });
    return true;
}

}
