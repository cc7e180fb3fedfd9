/*
 * Tests the item search from its price entries and filter texts up to the picker window, over
 * databases filled with fixed rows or with random stock from a fixed seed. The query tests pass
 * filters through buildQuery and compare what readRows, readCount, RowReader or a direct query
 * returns with known rows, with the Stock view or with an older joined form of the same query. The
 * plan tests read the query plan of a database file and fail on sorts and full scans that would
 * delay the first row. The window tests drive ProductListN through its widgets, with a recording
 * editor and prepared answers in place of a user. Each database test builds its own fixture, so
 * the seeding has to come before the query or the window that reads it.
 */
#include "core/Module1.h"
#include "core/SqlCondition.h"
#include "items/ItemListModel.h"
#include "items/ItemSearch.h"
#include "database/views/ViewCatalogue.h"
#include "items/tests/ViewsFixture.h"
#include "items/ui/ProductListN.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QtTest>
#include <cmath>

namespace {

// Enough for the tests that seed with itemRows or insertItems. randomStock also writes OrderDetail
// and POrderDetail, so its callers pass stockTables instead.
const QStringList tables = {"Product", "ReceiverDetail", "Receiver", "InvoiceDetail", "Invoice", "Warehouse", "Customer"};

// Items whose names test the filters, one item with stock at two locations
// and sales to two customers.
const char *const itemRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company'),(3,'South','South');
INSERT INTO Customer (CustomerKey, FullName) VALUES (12,'Ann'),(13,'Bob');
INSERT INTO Product (ProductKey, ProductName, FullName, InvDescription, PODescription, KeyCode, ProdType,
  SalesPrice, SalesPrice2, SalesPrice3, SalesPrice4, ListPrice, YourCost) VALUES
 (1,'A1','ABC-1','First widget','Bought widget','Tools:Drills',2,10.456,11,12,13,7.5,6.25),
 (2,'X','XABCY','Middle one','','Tools',2,1,1,1,1,1,1),
 (3,'Z','ZZABC','Ends here','','Paint',2,1,1,1,1,1,1),
 (4,'O','O''Brien bolt','Irish bolt','','Hardware',2,1,1,1,1,1,1),
 (5,'F','50%_off','Sale tag 100%','','Signs_old',2,1,1,1,1,1,1),
 (6,'G','500 off','Sale tag','','Signs',2,1,1,1,1,1,1),
 (7,'H','50x_off','Sale tag','','Signs',2,1,1,1,1,1,1),
 (8,'L','abc lower','Lower case','','Tools',2,1,1,1,1,1,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status) VALUES (1,'R-1',0,'2024-01-01 00:00:00',1,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Costs, Warehouse, Status) VALUES
 (1,'R-1',1,7,5,3,0),(2,'R-1',1,5,5,1,0),(3,'R-1',2,4,1,3,NULL);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status) VALUES
 (1,'INV-1',0,'2024-02-01 00:00:00',12,0),(2,'INV-2',0,'2024-03-01 00:00:00',13,0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, UnitPrice, Warehouse, Status, InvKey) VALUES
 (1,'INV-1',1,2,9.5,3,0,1),(2,'INV-2',1,1,8.25,1,0,2);
)SQL";

// Keeps the order of the rows, so a caller that compares the result directly also checks the
// sorting.
QStringList names(const std::vector<ItemSearch::Row> &rows)
{
    QStringList n;
    for (const auto &r : rows)
        n << r.fullName;
    return n;
}

// Inserts count items named "Item 00001" … (numbered on from `from`).
void insertItems(const ViewsFixture &db, int count, int from = 1)
{
    QStringList values;
    // The number is padded to five digits so that text order equals number order: "Item 00150"
    // comes before "Item 02500". %1 stands twice in the pattern and one arg(i) fills both places.
    // The key column is left out, so the database numbers the items itself.
    for (int i = from; i < from + count; ++i)
        values << QStringLiteral("('P%1','Item %2','Generated',2,%1)").arg(i).arg(i, 5, 10, QLatin1Char('0'));
    db.exec(QStringLiteral("INSERT INTO Product (ProductName, FullName, InvDescription, ProdType, SalesPrice) VALUES ")
            + values.join(QLatin1Char(',')));
}

// ---- the joined form of the picker at a location --------------------------------
// The rows query as it was written before it read each item's own lines: the
// Stock view joined to the grouped location sums of every item and, for the
// last prices, the server's views or, on a database file, the grouped latest
// lines of every item. The new form must give the same rows.
QString joinedLocationRows(bool server, bool customer, const QString &where)
{
    // Each left join keeps items that have no line at the location. Both subselects take the
    // location as a parameter, so it is bound twice, ahead of everything else. The item key is
    // called CustomerKey in the Stock view, hence the join of CustomerKey to ProductKey.
    const QString joins = QStringLiteral(
        "(Stock left Join (SELECT ProductKey, Sum(ToDayReceiv) AS SumReceiv from ReceiverDetail Where (Status = 0 Or Status is null) And Warehouse =? GROUP BY ProductKey) As LocReceiv ON Stock.CustomerKey = LocReceiv.ProductKey) "
        " left Join (SELECT ProductKey, Sum(Quantity) AS SumInvoice from InvoiceDetail Where (Status = 0 Or Status is null) And Warehouse =? GROUP BY ProductKey) As LocInvoice ON Stock.CustomerKey = LocInvoice.ProductKey");
    // An item without lines at the location has null sums; coalesce turns them into 0, so that on
    // hand becomes a number and not null.
    const QString onLocation = QStringLiteral("coalesce(LocReceiv.SumReceiv,0)-coalesce(LocInvoice.SumInvoice,0)");
    // Relies on an SQLite rule: beside a single Max(), a plain column takes its value from the row
    // that holds the maximum. UnitPrice is therefore the price of the line with the highest
    // InvDetKey. The condition on Invoice also drops lines whose document does not exist, in spite
    // of the left join.
    const QString fileLast = QStringLiteral(
        "(SELECT InvoiceDetail.ProductKey, InvoiceDetail.UnitPrice AS %1, Max(InvoiceDetail.InvDetKey) AS LastLine FROM InvoiceDetail LEFT JOIN Invoice ON InvoiceDetail.InvNomer = Invoice.InvNomer WHERE %2 GROUP BY InvoiceDetail.ProductKey)");
    QString sql;
    // The customer forms hold one more parameter after the two locations, so the binding order is
    // location, location, customer, then whatever the where text needs. Without a customer there
    // is no LastPrice column, only LastPrice2.
    if (customer && server)
        sql = "select Stock.*," + onLocation + " As On_Location, LSale.LastPrice,LastSalePrice2.LastPrice As LastPrice2 from ((" + joins
            + ") left join (SELECT ProductKey,LastPrice FROM LastCustomerSalePrice2 WHERE Customer=?) As LSale ON Stock.CustomerKey=LSale.ProductKey)"
              " left join LastSalePrice2 ON Stock.CustomerKey=LastSalePrice2.ProductKey";
    else if (customer)
        sql = "select Stock.*," + onLocation + " As On_Location, LSale.LastPrice,LSale2.LastPrice2 from ((" + joins + ") left join "
            + fileLast.arg("LastPrice", "Invoice.Customer=?") + " As LSale ON Stock.CustomerKey=LSale.ProductKey) left join "
            + fileLast.arg("LastPrice2", "Invoice.TxnType=0") + " As LSale2 ON Stock.CustomerKey=LSale2.ProductKey";
    else if (server)
        sql = "select Stock.*," + onLocation + " As On_Location, LastSalePrice2.LastPrice As LastPrice2 from (" + joins
            + ") left join LastSalePrice2 ON Stock.CustomerKey=LastSalePrice2.ProductKey";
    else
        sql = "select Stock.*," + onLocation + " As On_Location, LSale.LastPrice As LastPrice2 from (" + joins + ") left join "
            + fileLast.arg("LastPrice", "Invoice.TxnType=0") + " As LSale ON Stock.CustomerKey=LSale.ProductKey";
    // The outer select is needed because the where text filters on On_Location, an alias that a
    // WHERE at the inner level could not name.
    return "select * from (" + sql + ") J" + where + " Order by FullName";
}

// Rows of a query as text lines, the named columns in order; numbers to a
// millionth (the server's binary sums differ in their last bits with the
// order they are added in).
QStringList rowTexts(const ado::QueryResult &r, const QStringList &columns)
{
    // The columns are looked up by name, since the two queries being compared may return them in
    // different positions.
    QList<int> at;
    for (const QString &c : columns) {
        int found = -1;
        // Case is ignored because PostgreSQL folds unquoted names to lower case. If a name occurs
        // twice the later column is used, as the loop runs to the end.
        for (size_t i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].name.compare(c, Qt::CaseInsensitive) == 0)
                found = int(i);
        // A missing column ends the whole test program; going on would index the row with -1.
        if (found < 0)
            qFatal("no column %s", qPrintable(c));
        at << found;
    }
    QStringList lines;
    for (qsizetype row = 0; row < r.rows; ++row) {
        QStringList cells;
        for (int c : at) {
            const QVariant v = r.value(row, c);
            bool isNumber = false;
            const double d = v.toDouble(&isNumber);
            // Null is tested before numbers, so a missing price reads "<null>" and not 0.000000.
            // Text that looks like a number stays text: a string "500" is kept as it is, while the
            // number 500 becomes "500.000000".
            if (v.isNull())
                cells << QStringLiteral("<null>");
            else if (isNumber && v.typeId() != QMetaType::QString)
                cells << QString::number(std::round(d * 1e6) / 1e6, 'f', 6);
            else
                cells << v.toString();
        }
        lines << cells.join(u'|');
    }
    return lines;
}

// Items with mixed-case unique names; receipts and issues at four locations
// with every status (0, none, 1 approved, 2 cancelled), adjustments below 0,
// transfer destinations; invoices, sales receipts, work orders and transfers
// of five customers, lines without a document, lines of items that do not
// exist; sales-order lines (allocated) and purchase-order lines (on order).
void randomStock(const ViewsFixture &db, quint32 seed, int items)
{
    // The same seed gives the same stock on each run and on both engines. The draws share one
    // sequence, so adding, removing or moving one changes all the data drawn after it.
    QRandomGenerator rnd(seed);
    // Draws 0 to 4: none, 1 and 2 come up one time in five each, 0 two times in five. Three lines
    // in five therefore count as live, that is with status 0 or none.
    const auto status = [&]() -> QString {
        switch (rnd.bounded(5)) {
        case 0: return QStringLiteral("NULL");
        case 1: return QStringLiteral("1");
        case 2: return QStringLiteral("2");
        default: return QStringLiteral("0");
        }
    };
    // Gives -5 to 49.75 in steps of a quarter. Quarters are exact in binary, so sums of quantities
    // carry no rounding error.
    const auto qty = [&]() { return QString::number(rnd.bounded(-20, 200) / 4.0); };
    db.exec("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Shop','_Company'),(2,'North','North'),(3,'South','South'),(4,'Van','Van')");
    db.exec("INSERT INTO Customer (CustomerKey, FullName) VALUES (1,'C1'),(2,'C2'),(3,'C3'),(4,'C4'),(5,'C5')");
    QStringList products;
    // The name ends in seed * 100000 + i written in base 36, which makes it unique within the
    // table: seed 1 and item 1 give 100001, or "255t". Unique names matter where a query is
    // ordered by FullName alone, because equal names could come back in either order.
    for (int i = 1; i <= items; ++i)
        products << QStringLiteral("(%1,'P%1','%2 item %3','Desc %4','%5','%6',2,%7,%8,%9,%10,%11,%12)")
                        .arg(i)
                        .arg(rnd.bounded(2) ? QStringLiteral("Bolt") : QStringLiteral("bolt"))
                        .arg(QString::number(quint64(seed) * 100000 + quint64(i), 36))
                        .arg(rnd.bounded(50))
                        .arg(rnd.bounded(3) ? QString() : QStringLiteral("Bought %1").arg(i))
                        .arg(rnd.bounded(2) ? QStringLiteral("Tools") : QStringLiteral("Paint"))
                        .arg(rnd.bounded(10000) / 100.0)
                        .arg(rnd.bounded(10000) / 100.0)
                        .arg(rnd.bounded(10000) / 100.0)
                        .arg(rnd.bounded(10000) / 100.0)
                        .arg(rnd.bounded(10000) / 100.0)
                        .arg(rnd.bounded(10000) / 1000.0);
    db.exec("INSERT INTO Product (ProductKey, ProductName, FullName, InvDescription, PODescription, KeyCode, ProdType, "
            "SalesPrice, SalesPrice2, SalesPrice3, SalesPrice4, ListPrice, YourCost) VALUES " + products.join(','));
    QStringList receipts;
    // Three receipts for each item on average. The upper bound is exclusive, so product keys run
    // up to items + 19 and the last 19 belong to no item. Warehouses run from 1 to 4, which leaves
    // any other location without stock.
    for (int i = 1; i <= items * 3; ++i)
        receipts << QStringLiteral("(%1,'R-%2',%3,%4,1,%5,%6,%7)")
                        .arg(i).arg(rnd.bounded(40)).arg(rnd.bounded(1, items + 20)).arg(qty()).arg(rnd.bounded(1, 5))
                        .arg(status()).arg(rnd.bounded(6) ? QStringLiteral("0") : QStringLiteral("7"));
    db.exec("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Costs, Warehouse, Status, Transfer) VALUES "
            + receipts.join(','));
    QStringList invoices;
    // Sixty documents of transaction types 0 to 3 for customers 1 to 5. The last-price queries
    // filter on type 0 or on one customer, so both must occur among documents that do not qualify.
    for (int i = 1; i <= 60; ++i)
        invoices << QStringLiteral("(%1,'D-%1',%2,'2024-01-01 00:00:00',%3,0)").arg(i).arg(rnd.bounded(4)).arg(rnd.bounded(1, 6));
    db.exec("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status) VALUES " + invoices.join(','));
    QStringList lines;
    for (int i = 1; i <= items * 4; ++i) {
        const int doc = rnd.bounded(1, 66); // 61 to 65: a line without its document
        lines << QStringLiteral("(%1,'D-%2',%3,%4,%5,%6,%7,%2)")
                     .arg(i).arg(doc).arg(rnd.bounded(1, items + 20)).arg(qty()).arg(rnd.bounded(1, 10000) / 100.0)
                     .arg(rnd.bounded(1, 5)).arg(status());
    }
    db.exec("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, UnitPrice, Warehouse, Status, InvKey) VALUES "
            + lines.join(','));
    QStringList orders;
    QStringList ordered;
    // One sales-order line and one purchase-order line for each item on average, with keys from 1
    // to items - 1. About a third of the sales-order lines are "Cancelled" instead of "Allocated",
    // so a sum that overlooks AllocStatus gives a different figure.
    for (int i = 1; i <= items; ++i) {
        orders << QStringLiteral("(%1,'SO-1',%2,%3,%4,'%5')").arg(i).arg(rnd.bounded(1, items)).arg(qty()).arg(status())
                      .arg(rnd.bounded(3) ? QStringLiteral("Allocated") : QStringLiteral("Cancelled"));
        ordered << QStringLiteral("(%1,'PO-1',%2,%3,%4)").arg(i).arg(rnd.bounded(1, items)).arg(qty()).arg(status());
    }
    db.exec("INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, Quantity, Status, AllocStatus) VALUES " + orders.join(','));
    db.exec("INSERT INTO POrderDetail (POrdDetKey, POrdNomer, ProductKey, Quantity, Status) VALUES " + ordered.join(','));
}

// What randomStock writes to, and Receiver, which it leaves empty: its receipt lines name
// documents that have no header row.
const QStringList stockTables = {"Product", "ReceiverDetail", "Receiver", "InvoiceDetail", "Invoice", "Warehouse",
                                 "Customer", "OrderDetail", "POrderDetail"};

// Stands in for the editor that takes the picked items. A call is recorded before the answer is
// given, so a refused item counts in the list too.
struct Recording : ItemReceiver
{
    QList<AddItemRequest> calls;
    bool accept = true;
    bool AddItem(const AddItemRequest &r) override
    {
        calls << r;
        return accept;
    }
};

}

// The engine comes from global data, so each test function runs once per engine. Functions that do
// not fetch it, such as likeLiteral, simply repeat the same checks.
class TestItemSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data();
    void cleanupTestCase() { ViewsFixture::releaseAll(); }

    void priceEntries_data();
    void priceEntries();
    void likeLiteral();
    void labels();

    void filters_data();
    void filters();
    void locationQuantitiesAndLastPrices();
    void pricesShownRounded();
    void locationRowsAsJoined_data();
    void locationRowsAsJoined();
    void locationRowsReadInNameOrder();
    void wholeStockAsView_data();
    void wholeStockAsView();
    void stockSumPlans_data();
    void stockSumPlans();
    void stockByItemPlans();

    void openingListsSmallTables();
    void reopeningRestoresFiltersPerKind();
    void tooManyAsksAndNoKeepsList();
    void tickedRowsAddedWithQuantityOne();
    void noTickAsksForQuantity();
    void firstScreenfulBeforeTheRest();
};

void TestItemSearch::initTestCase_data()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : TestSupport::engines())
        QTest::newRow(qPrintable(e)) << e;
}

// The codes are compared as an ordered list, so a row also fixes the order of the entries. Code 8
// needs a customer. Switching off price 4 on an invoice removes 7 and 8 along with 6, leaving 3, 4
// and 5, while switching off price 2 on an estimate removes only 4.
void TestItemSearch::priceEntries_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("switchedOff");
    QTest::addColumn<int>("customer");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("invoice, all") << "Invoice" << "" << 0 << QList<int>{3, 4, 5, 6, 7};
    QTest::newRow("invoice, customer") << "Invoice" << "" << 12 << QList<int>{3, 4, 5, 6, 7, 8};
    QTest::newRow("invoice, no price 4") << "Invoice" << "ShowSalesPrice4" << 12 << QList<int>{3, 4, 5};
    QTest::newRow("estimate, no price 2") << "Estimate" << "ShowSalesPrice2" << 0 << QList<int>{3, 5, 6, 7};
    QTest::newRow("purchase order") << "POrder" << "" << 0 << QList<int>{1, 2};
    QTest::newRow("receiver, no PO price") << "Receiver" << "ShowSalesPricePO" << 0 << QList<int>{2};
    QTest::newRow("work order") << "WorkOrder" << "" << 0 << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("transfer, no vendor") << "Transfer" << "ShowVendorPrice" << 0 << QList<int>{2, 3, 4, 5, 6};
}

void TestItemSearch::priceEntries()
{
    QFETCH(QString, regim);
    QFETCH(QString, switchedOff);
    QFETCH(int, customer);
    QFETCH(QList<int>, codes);
    TestSupport::ProgramDir dir;
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    // One price gets a name of its own, to show that a stored name reaches the caption; the
    // captions for code 4 and the last prices are checked with no name stored. The ini has to be
    // written before PriceSettings::read() runs further down.
    modINI::WriteIniValue(ini, QStringLiteral("CompanyForm"), QStringLiteral("PriceName0"), QStringLiteral("List"));
    // An empty name means that the row switches nothing off; a stored "0" is what hides a price.
    if (!switchedOff.isEmpty())
        modINI::WriteIniValue(ini, QStringLiteral("CompanyForm"), switchedOff, QStringLiteral("0"));
    const auto entries = ItemSearch::priceEntries(regim, ItemSearch::PriceSettings::read(), customer);
    QList<int> got;
    for (const auto &e : entries)
        got << e.code;
    QCOMPARE(got, codes);
    for (const auto &e : entries) {
        // The condition is true for "WorkOrder" only, among the kinds that offer code 1. A
        // purchase order shows the stored name "List", a work order the fixed "Vendor Price".
        if (e.code == 1)
            QCOMPARE(e.caption, regim.contains("Order") && regim != "POrder" ? QString("Vendor Price") : QString("List"));
        if (e.code == 7)
            QCOMPARE(e.caption, QString("Last Price"));
        if (e.code == 8)
            QCOMPARE(e.caption, QString("Cust.Last Price"));
        if (e.code == 4)
            QCOMPARE(e.caption, QString("Sales price 2"));
    }
}

// A backslash goes before %, _ and the backslash itself, so that LIKE takes all three literally.
// An apostrophe stays single, because the text is bound as a parameter and not written into the
// SQL.
void TestItemSearch::likeLiteral()
{
    QCOMPARE(SqlCondition::likeLiteral("50%_off"), QString("50\\%\\_off"));
    QCOMPARE(SqlCondition::likeLiteral("a\\b"), QString("a\\\\b"));
    QCOMPARE(SqlCondition::likeLiteral("O'Brien"), QString("O'Brien"));
}

// The time comes in milliseconds and is shown in seconds with one decimal: 320 gives 0.3 and 1960
// gives 2.0. With nothing ticked the button caption keeps its trailing space, which the window
// test compares as well.
void TestItemSearch::labels()
{
    QCOMPARE(ItemSearch::recordLabel(125, 320), QString("125 records - 0.3sec."));
    QCOMPARE(ItemSearch::recordLabel(0, 0), QString("0 records - 0.0sec."));
    QCOMPARE(ItemSearch::recordLabel(3, 1960), QString("3 records - 2.0sec."));
    QCOMPARE(ItemSearch::tooManyQuestion(2500),
             QString("Do you really want to see 2500 items in this list? Try to use another filter."));
    QCOMPARE(ItemSearch::enterCaption(0), QString("&Enter "));
    QCOMPARE(ItemSearch::enterCaption(1), QString("&Enter 1 item"));
    QCOMPARE(ItemSearch::enterCaption(3), QString("&Enter 3 items"));
    // The key has to survive the way into the text form and back.
    QCOMPARE(ItemSearch::keyOfRow(ItemSearch::rowKey(4711)), 4711);
}

// Option 0 matches the beginning of the name, 1 any part and 2 the end. "abc lower" among the
// expected names shows that case is ignored.
void TestItemSearch::filters_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("begin") << "ABC" << 0 << "" << "" << QStringList{"abc lower", "ABC-1"};
    QTest::newRow("any") << "ABC" << 1 << "" << "" << QStringList{"abc lower", "ABC-1", "XABCY", "ZZABC"};
    QTest::newRow("end") << "ABC" << 2 << "" << "" << QStringList{"ZZABC"};
    QTest::newRow("apostrophe") << "O'Brien" << 1 << "" << "" << QStringList{"O'Brien bolt"};
    // "500 off" and "50x_off" are there to catch a missing escape: with % and _ as wildcards both
    // would match "50%_off" too.
    QTest::newRow("percent and underscore literal") << "50%_off" << 1 << "" << "" << QStringList{"50%_off"};
    QTest::newRow("underscore literal in department") << "" << 0 << "" << "s_o" << QStringList{"50%_off"};
    QTest::newRow("percent literal in description") << "" << 0 << "100%" << "" << QStringList{"50%_off"};
    // Both filters must hold. Three items lie in a Tools department, but only ABC-1 also has
    // "widget" in its description.
    QTest::newRow("description and department") << "" << 0 << "widget" << "tools" << QStringList{"ABC-1"};
    // Two blanks must not be searched for as text. The department matches any part, so "Signs"
    // also finds the item under "Signs_old".
    QTest::newRow("blank text is no filter") << "  " << 1 << "" << "Signs" << QStringList{"500 off", "50%_off", "50x_off"};
}

void TestItemSearch::filters()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    QFETCH(QString, item);
    QFETCH(int, option);
    QFETCH(QString, description);
    QFETCH(QString, department);
    QFETCH(QStringList, expected);
    ViewsFixture db(engine, tables);
    db.exec(itemRows);
    ItemSearch::Filters f;
    f.item = item;
    f.option = option;
    f.description = description;
    f.department = department;
    const ItemSearch::Query q = ItemSearch::buildQuery(f, 0, 0, Module1::DbKind);
    QVERIFY(!q.rows.contains("Brien"));   // typed text goes in as a bound value
    // Location 0 stands for all locations, 3 is the price code and 2 the number of decimals.
    const auto rows = ItemSearch::readRows(q, "Invoice", 0, 3, 2);
    QStringList got = names(rows);
    QStringList sorted = expected;
    // The engines need not sort mixed case and punctuation alike, so both lists are sorted here by
    // one rule. This test fixes which items are found, not their order.
    std::sort(got.begin(), got.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(got, sorted);
    // The count comes from a query of its own and must agree with the rows, as the window decides
    // by it whether to ask before listing.
    QCOMPARE(ItemSearch::readCount(q), qint64(expected.size()));
}

void TestItemSearch::locationQuantitiesAndLastPrices()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    ViewsFixture db(engine, tables);
    db.exec(itemRows);
    ItemSearch::Filters f;
    f.item = "ABC-1";
    // at location 3 for customer 12: 7 received, 2 sold there
    for (int code : {7, 8}) {
        const ItemSearch::Query q = ItemSearch::buildQuery(f, 3, 12, Module1::DbKind);
        QCOMPARE(ItemSearch::readCount(q), 1);
        const auto rows = ItemSearch::readRows(q, "Invoice", 3, code, 2);
        QCOMPARE(rows.size(), size_t(1));
        // 7 received less 2 sold at location 3. The 5 received and 1 sold at location 1 must stay
        // out.
        QCOMPARE(rows[0].onHand, 5.0);
        // Code 7 is the last price to anybody, 8.25 on Bob's later invoice line; code 8 is the
        // last price to customer 12, Ann's 9.5, shown with two decimals.
        QCOMPARE(rows[0].price, code == 7 ? QString("8.25") : QString("9.50"));
    }
    // without a customer: the last price of all invoices
    const auto q = ItemSearch::buildQuery(f, 3, 0, Module1::DbKind);
    QCOMPARE(ItemSearch::readRows(q, "Invoice", 3, 7, 2)[0].price, QString("8.25"));
    // on hand at the location, and over all locations
    f.item.clear();
    f.onHand = true;
    const auto atSouth = ItemSearch::readRows(ItemSearch::buildQuery(f, 3, 0, Module1::DbKind), "Invoice", 3, 3, 2);
    // The other items have no stock and drop out. XABCY stays although its one receipt has no
    // status, because a null status counts as live.
    QCOMPARE(names(atSouth), (QStringList{"ABC-1", "XABCY"}));
    QCOMPARE(atSouth[1].onHand, 4.0);
    const auto all = ItemSearch::readRows(ItemSearch::buildQuery(f, 0, 0, Module1::DbKind), "Invoice", 0, 3, 2);
    QCOMPARE(names(all), (QStringList{"ABC-1", "XABCY"}));
    // Over all locations: 7 + 5 received less 2 + 1 sold.
    QCOMPARE(all[0].onHand, 9.0);
}

void TestItemSearch::locationRowsAsJoined_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("customer");
    QTest::addColumn<bool>("onHand");
    QTest::addColumn<QString>("item");
    // QtTest stops on a value whose type differs from the column's, hence the u suffix for
    // quint32. The four rows cover the query with and without a customer and the on-hand filter,
    // and the last adds a name filter to both.
    QTest::newRow("seed 1") << 1u << false << false << QString();
    QTest::newRow("seed 2, customer") << 2u << true << false << QString();
    QTest::newRow("seed 3, on hand") << 3u << false << true << QString();
    QTest::newRow("seed 4, customer, on hand, name") << 4u << true << true << QString("bolt");
}

// The picker at a location reads each item's own lines: every row and every
// column it shows are those of the Stock view joined to the grouped sums of
// every item, in the same order, with the same count.
void TestItemSearch::locationRowsAsJoined()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    QFETCH(quint32, seed);
    QFETCH(bool, customer);
    QFETCH(bool, onHand);
    QFETCH(QString, item);
    ViewsFixture db(engine, stockTables);
    randomStock(db, seed, 300);
    const bool server = db.isServer();
    // The comparison is limited to these columns, in this order. LastPrice is added only with a
    // customer, since the joined form has no such column otherwise and rowTexts would abort.
    QStringList shown = {"CustomerKey", "FullName", "CompanyName", "PODescription", "KeyCode", "SalesPrice",
                         "SalesPrice2", "SalesPrice3", "SalesPrice4", "ListPrice", "YourCost", "On_Location",
                         "LastPrice2"};
    if (customer)
        shown << "LastPrice";
    // Location 9 gets no lines from randomStock, so each item is at 0 there, and with the on-hand
    // filter both sides must be empty.
    for (int location : {1, 2, 3, 9}) {
        ItemSearch::Filters f;
        f.onHand = onHand;
        f.item = item;
        f.option = ItemSearch::AnyPart;
        // Keeps the customer within the seeded keys 1 to 5: locations 1, 2, 3 and 9 give customers
        // 2, 3, 4 and 5.
        const int customerKey = customer ? 1 + location % 5 : 0;
        const ItemSearch::Query q = ItemSearch::buildQuery(f, location, customerKey, Module1::DbKind);
        QStringList conditions;
        // The values follow the question marks of the joined form: the two location sums, the
        // customer, then the name pattern. The on-hand condition takes no value, so it adds
        // nothing here.
        QVariantList params{location, location};
        if (customer)
            params << customerKey;
        if (onHand)
            conditions << "On_Location <> 0";
        if (!item.isEmpty()) {
            conditions << "FullName Like ?";
            params << "%" + item + "%";
        }
        const QString where = conditions.isEmpty() ? QString() : " Where " + conditions.join(" And ");
        const QStringList expected = rowTexts(db.db.connection()->query(joinedLocationRows(server, customer, where), params), shown);
        const QStringList got = rowTexts(db.db.connection()->query(q.rows, q.rowsParams), shown);
        // Two empty results would also be equal, so at the stocked locations the expected side
        // must hold more than 20 rows.
        if (location != 9)
            QVERIFY2(expected.size() > 20, qPrintable(QString::number(expected.size())));
        QCOMPARE(got.size(), expected.size());
        // Rows are compared one at a time so that a failure shows the first differing line and not
        // just two hashes.
        for (qsizetype i = 0; i < got.size(); ++i)
            QCOMPARE(got.at(i), expected.at(i));
        QCOMPARE(QCryptographicHash::hash(got.join(u'\n').toUtf8(), QCryptographicHash::Sha1),
                 QCryptographicHash::hash(expected.join(u'\n').toUtf8(), QCryptographicHash::Sha1));
        QCOMPARE(ItemSearch::readCount(q), qint64(expected.size()));
    }
}

// On a database file the rows come in name order through the item name
// index, each item's lines seeked through the line tables' item indexes: no
// sort of every row and no pass over every line before the first row.
void TestItemSearch::locationRowsReadInNameOrder()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres")
        QSKIP("the query plan is the database file's");
    ViewsFixture db(engine, stockTables);
    randomStock(db, 5, 50);
    // Gathers the table statistics that SQLite's planner uses, so the plan is chosen with figures
    // for the seeded rows.
    db.exec("ANALYZE");
    for (bool customer : {false, true}) {
        for (bool onHand : {false, true}) {
            ItemSearch::Filters f;
            f.onHand = onHand;
            const ItemSearch::Query q = ItemSearch::buildQuery(f, 2, customer ? 3 : 0, Module1::DbKind);
            const ado::QueryResult plan = db.db.connection()->query("EXPLAIN QUERY PLAN " + q.rows, q.rowsParams);
            QStringList steps;
            // The readable description of a plan step is in the last column.
            for (qsizetype i = 0; i < plan.rows; ++i)
                steps << plan.value(i, int(plan.columns.size()) - 1).toString();
            const QString text = steps.join('\n');
            // SQLite reports a sort as a temporary B-tree. One for ORDER BY would mean that all
            // rows are read before the first can be shown.
            QVERIFY2(!text.contains("TEMP B-TREE"), qPrintable(text));
            // The scan may appear under the table's name or the view's, and the index may or may
            // not cover the columns; what matters is that the items are walked through an index.
            QVERIFY2(text.contains(QRegularExpression("SCAN (Product|Stock) USING (COVERING )?INDEX")), qPrintable(text));
            // A SEARCH on these tables is fine, as it seeks the lines of one item. A SCAN reads
            // the whole table or index, even when it uses an index.
            QVERIFY2(!text.contains(QRegularExpression("SCAN (ReceiverDetail|InvoiceDetail|Invoice)\\b")), qPrintable(text));
        }
    }
}

// The select that reads every item at once gives the Stock view's rows,
// every column, over random stock (receipts, issues of every document kind
// and status, allocated and on-order lines, lines of items that do not
// exist). Both engines.
void TestItemSearch::wholeStockAsView_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 11") << 11u;
    QTest::newRow("seed 12") << 12u;
}

void TestItemSearch::wholeStockAsView()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    QFETCH(quint32, seed);
    ViewsFixture db(engine, stockTables);
    randomStock(db, seed, 300);
    const ModuleSQL::StockByItem byItem = ModuleSQL::stockByItem(db.isServer());
    const QString byItemSelect = "SELECT " + byItem.columns + " FROM " + byItem.from;
    // Every item in the picker without a location, in name order: the rows
    // of the view in name and key order.
    const ItemSearch::Query picker = ItemSearch::buildQuery(ItemSearch::Filters{}, 0, 0, Module1::DbKind);
    // Three ways to read the stock, each paired with the order in which the view must be read to
    // line up with it. The picker sorts by name and then key, the other two by key.
    const struct
    {
        QString form;
        QString viewOrder;
        QString sql;
    } forms[] = {
        {"whole", "CustomerKey", "SELECT Stock.* FROM " + ModuleSQL::wholeStockSource(db.isServer()) + " ORDER BY Stock.CustomerKey"},
        {"by item", "CustomerKey", byItemSelect + " ORDER BY Product.ProductKey"},
        {"picker", "FullName, CustomerKey", picker.rows},
    };
    for (const auto &form : forms) {
        const ado::QueryResult view = db.db.connection()->query("SELECT * FROM Stock ORDER BY " + form.viewOrder);
        const ado::QueryResult read = db.db.connection()->query(form.sql);
        QStringList columns;
        for (const auto &c : view.columns)
            columns << c.name;
        QStringList readColumns;
        for (const auto &c : read.columns)
            readColumns << c.name;
        // Names, their order and, below, the column types must equal the view's, so that code
        // reading the view by position or type can take these selects instead.
        QCOMPARE(readColumns, columns);
        for (size_t c = 0; c < view.columns.size(); ++c)
            QVERIFY2(read.columns[c].type == view.columns[c].type, qPrintable(form.form + ": " + columns.at(int(c))));
        const QStringList expected = rowTexts(view, columns);
        const QStringList got = rowTexts(read, columns);
        // All 300 items must appear, including those without any line; an inner join would lose
        // them.
        QCOMPARE(got.size(), qsizetype(300));
        for (qsizetype i = 0; i < got.size(); ++i)
            QCOMPARE(got.at(i), expected.at(i));
        QCOMPARE(QCryptographicHash::hash(got.join(u'\n').toUtf8(), QCryptographicHash::Sha1),
                 QCryptographicHash::hash(expected.join(u'\n').toUtf8(), QCryptographicHash::Sha1));
        // Only the picker's query can be handed to RowReader, so the other two forms end here.
        if (form.form != QLatin1String("picker"))
            continue;
        // The picker's reader (on a server a small first page, then pages
        // after the last name and key) gives the same rows.
        ItemSearch::RowReader reader(picker, QStringLiteral("Invoice"), 0, 0, 2, 7);
        QStringList keys;
        // The rows are asked for five at a time until the reader reports its end. The joined keys
        // must show no gap, repeat or change of order where one batch meets the next.
        while (!reader.atEnd())
            for (const ItemSearch::Row &row : reader.next(5))
                keys << QString::number(row.productKey);
        // Takes the item key from the first column of the view. rowTexts wrote it as "12.000000",
        // so it goes through a double and is rounded back to 12.
        QStringList expectedKeys;
        for (const QString &line : expected)
            expectedKeys << QString::number(qRound(line.section(u'|', 0, 0).toDouble()));
        QCOMPARE(keys, expectedKeys);
    }
}

// The grouped stock sums of a database file walk the line tables' item
// indexes in item order: no sort of every line for the groups, and no plan
// that seeks the live rows through two indexes and sorts them (the planner
// has picked that for the live filter, many times slower); the whole stock
// and one item's row seek each item's lines, never scanning a line table.
// The whole stock's issued sums alone are taken invoice by invoice, each
// invoice's lines read from the number index, and grouped by one sort.
void TestItemSearch::stockSumPlans_data()
{
    // "grouped" marks the sums that must walk one index, and "sorts" is the exact number of sorts
    // for grouping that the plan may hold.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<int>("sorts");
    QTest::newRow("received sums") << "SELECT * FROM PurchasePr" << true << 0;
    QTest::newRow("issued sums") << "SELECT * FROM SalePr" << true << 0;
    QTest::newRow("whole stock") << "SELECT Stock.* FROM " + ModuleSQL::wholeStockSource(false) << false << 1;
    QTest::newRow("one item") << "SELECT * FROM Stock WHERE CustomerKey=7" << false << 0;
}

// The items read one by one from the items: in key order and in name order
// no sort of every item and no line table scanned (each item's lines are
// sought); the first rows need no other item summed.
void TestItemSearch::stockByItemPlans()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres")
        QSKIP("the query plan is the database file's");
    ViewsFixture db(engine, stockTables);
    randomStock(db, 14, 200);
    db.exec("ANALYZE");
    const ModuleSQL::StockByItem byItem = ModuleSQL::stockByItem(false);
    const QString select = "SELECT " + byItem.columns + " FROM " + byItem.from;
    const ItemSearch::Query picker = ItemSearch::buildQuery(ItemSearch::Filters{}, 0, 0, Module1::DbKind);
    // The sort columns are given by position, so the order of the columns in byItem.columns
    // matters here. Descending order must also do without a sort, by walking backwards.
    for (const QString &sql : {select + " ORDER BY 1", select + " ORDER BY 1 DESC", select + " ORDER BY 2, 1", picker.rows}) {
        const ado::QueryResult plan = db.db.connection()->query("EXPLAIN QUERY PLAN " + sql);
        QStringList steps;
        for (qsizetype i = 0; i < plan.rows; ++i)
            steps << plan.value(i, int(plan.columns.size()) - 1).toString();
        const QString text = steps.join('\n');
        QVERIFY2(!text.contains("TEMP B-TREE"), qPrintable(text));
        // With the multiline option ^ matches at each step, so the plan must have a step that
        // begins by scanning Product. That one scan is wanted: it supplies the items in order.
        QVERIFY2(text.contains(QRegularExpression("^SCAN Product\\b", QRegularExpression::MultilineOption)), qPrintable(text));
        QVERIFY2(!text.contains(QRegularExpression("SCAN (ReceiverDetail|InvoiceDetail|Invoice|OrderDetail|POrderDetail)\\b")),
                 qPrintable(text));
    }
}

void TestItemSearch::stockSumPlans()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres")
        QSKIP("the query plan is the database file's");
    QFETCH(QString, sql);
    QFETCH(bool, grouped);
    QFETCH(int, sorts);
    ViewsFixture db(engine, stockTables);
    randomStock(db, 13, 200);
    db.exec("ANALYZE");
    const ado::QueryResult plan = db.db.connection()->query("EXPLAIN QUERY PLAN " + sql);
    QStringList steps;
    for (qsizetype i = 0; i < plan.rows; ++i)
        steps << plan.value(i, int(plan.columns.size()) - 1).toString();
    const QString text = steps.join('\n');
    // Per item, the live lines of an order line may be sought twice (status
    // 0, status none); a grouped sum must walk the item index once.
    if (grouped)
        QVERIFY2(!text.contains("MULTI-INDEX OR"), qPrintable(text));
    // The count must match exactly, so a sort that disappears fails the test just as an extra one
    // does.
    QVERIFY2(text.count("TEMP B-TREE FOR GROUP BY") == sorts, qPrintable(text));
    // Checks three steps in a row as one text: the invoices from their index, the lines of each by
    // number, then the sort for grouping. Renaming one of these indexes or changing its columns
    // breaks the match.
    if (sorts > 0)
        QVERIFY2(text.contains("SCAN Invoice USING COVERING INDEX Ind_Invoice_InvNomer_TxnType\n"
                               "SEARCH InvoiceDetail USING COVERING INDEX Ind_InvoiceDetail_InvNomer (InvNomer=?)\n"
                               "USE TEMP B-TREE FOR GROUP BY"),
                 qPrintable(text));
    // The $ makes this match only a scan with nothing after the table name, that is one without an
    // index. Walking a line table through an index is allowed here, unlike in stockByItemPlans.
    QVERIFY2(!text.contains(QRegularExpression("SCAN (ReceiverDetail|InvoiceDetail)$", QRegularExpression::MultilineOption)),
             qPrintable(text));
}

void TestItemSearch::pricesShownRounded()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    ViewsFixture db(engine, tables);
    db.exec(itemRows);
    ItemSearch::Filters f;
    f.item = "ABC-1";
    const auto q = ItemSearch::buildQuery(f, 0, 0, Module1::DbKind);
    // Code 3 rounds the stored 10.456 to the two decimals asked for; code 0 on the next line gives
    // the same price as stored.
    QCOMPARE(ItemSearch::readRows(q, "Invoice", 0, 3, 2)[0].price, QString("10.46"));
    QCOMPARE(ItemSearch::readRows(q, "Invoice", 0, 0, 2)[0].price, QString("10.456"));
    QCOMPARE(ItemSearch::readRows(q, "POrder", 0, 1, 2)[0].price, QString("7.50"));
    // 6.25 is exact in binary, so this is a true half and shows that halves go up: 6.3, where
    // rounding to even would give 6.2.
    QCOMPARE(ItemSearch::readRows(q, "POrder", 0, 2, 1)[0].price, QString("6.3"));
    // The description follows the kind of document and not the price code: with code 2 in both
    // cases, a purchase order shows the purchase text and an invoice the sales text.
    QCOMPARE(ItemSearch::readRows(q, "POrder", 0, 2, 2)[0].description, QString("Bought widget"));
    QCOMPARE(ItemSearch::readRows(q, "Invoice", 0, 2, 2)[0].description, QString("First widget"));
}

void TestItemSearch::openingListsSmallTables()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    insertItems(db, 150);
    {
        // The first window lives in a block of its own, so it is closed and destroyed before the
        // second one opens and reads the saved settings.
        ProductListN w;
        w.pbRegim = "Invoice";
        w.Form_Load();
        // A table of 150 items is listed at once on opening, while the 250 further down are not.
        // The limit lies somewhere between and is not fixed by this test.
        QCOMPARE(w.model()->rowCount(), 150);
        // The time differs from run to run, so only its form is checked.
        QVERIFY(QRegularExpression("^150 records - \\d+(\\.\\d)?sec\\.$").match(w.lblRecords->text()).hasMatch());
        QCOMPARE(w.model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Sales price"));
        w.reject();
    }
    insertItems(db, 100, 151);   // 250 items now
    // the first opening wrote an empty item filter: still no saved text
    ProductListN w;
    w.pbRegim = "Invoice";
    w.Form_Load();
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(w.lblRecords->text(), QString("0 records"));
}

void TestItemSearch::reopeningRestoresFiltersPerKind()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    db.exec(itemRows);
    // With the 8 fixed items this makes 258, too many to be listed on opening without a filter.
    // The rows in the reopened window can therefore only come from the restored search.
    insertItems(db, 250);
    {
        ProductListN w;
        w.pbRegim = "Order";
        w.Form_Load();
        QCOMPARE(w.model()->rowCount(), 0);
        w.txtItem->setText("ABC");
        w.optMatch[1]->setChecked(true);
        // For this kind the third entry is "Sales price 3", which the column heading of the
        // reopened window must show.
        w.cboPrices->setCurrentIndex(2);
        w.cmdSearch_Click();
        QCOMPARE(w.model()->rowCount(), 4);
        w.reject();
    }
    ProductListN again;
    again.pbRegim = "Order";
    again.Form_Load();
    QCOMPARE(again.txtItem->text(), QString("ABC"));
    QVERIFY(again.optMatch[1]->isChecked());
    QCOMPARE(again.cboPrices->currentIndex(), 2);
    // Restoring the texts is not enough: the saved search must also have run during Form_Load.
    QCOMPARE(again.model()->rowCount(), 4);
    QCOMPARE(again.model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Sales price 3"));

    // Same program folder and same database, but another kind: the filter saved for "Order" must
    // not turn up here.
    ProductListN other;
    other.pbRegim = "POrder";
    other.Form_Load();
    QVERIFY(other.txtItem->text().isEmpty());
    QCOMPARE(other.model()->rowCount(), 0);
}

void TestItemSearch::tooManyAsksAndNoKeepsList()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    insertItems(db, 2500);
    TestSupport::DialogRecorder boxes;
    ProductListN w;
    w.pbRegim = "Invoice";
    w.Form_Load();
    QCOMPARE(w.model()->rowCount(), 0);
    // The padded names make this exact: "Item 0001" begins the ten names from 00010 to 00019, few
    // enough to be listed without a question.
    w.txtItem->setText("Item 0001");
    w.cmdSearch_Click();
    QCOMPARE(w.model()->rowCount(), 10);
    const QString label = w.lblRecords->text();
    w.txtItem->clear();
    // The answer has to be set before the search, because the question comes up inside
    // cmdSearch_Click.
    boxes.answer(Dialogs::No);
    w.cmdSearch_Click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().text,
             QString("Do you really want to see 2500 items in this list? Try to use another filter."));
    QCOMPARE(boxes.requests().first().title, QString("Item list"));
    QCOMPARE(boxes.requests().first().buttons, int(Dialogs::YesNo));
    // After "No" both the rows and the label must be those of the earlier search, as if it had not
    // been started.
    QCOMPARE(w.model()->rowCount(), 10);
    QCOMPARE(w.lblRecords->text(), label);
    boxes.answer(Dialogs::Yes);
    w.cmdSearch_Click();
    // "No" to a search while the rows are still coming in keeps the list,
    // and its rows keep coming.
    boxes.answer(Dialogs::No);
    w.cmdSearch_Click();
    // One question for each of the three large searches, answered No, Yes and No.
    QCOMPARE(boxes.requests().size(), 3);
    // The remaining rows arrive through the event loop, which runs only while the QTRY macros
    // wait.
    QTRY_COMPARE(w.model()->rowCount(), 2500);
    QTRY_VERIFY(!w.isReadingRows());
    QCOMPARE(w.model()->row(2499).fullName, QString("Item 02500"));
}

void TestItemSearch::tickedRowsAddedWithQuantityOne()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    db.exec(itemRows);
    Recording editor;
    ProductListN w;
    w.pbRegim = "SaleReceipt";
    // Only the window's own kind gets an editor, so the test also fails if the picker asks for a
    // receiver under another name.
    w.receiverFor = [&](const QString &regim) -> ItemReceiver * { return regim == "SaleReceipt" ? &editor : nullptr; };
    // Ticked rows go in with quantity 1 and no question; if the picker asks after all, the program
    // stops with this message.
    w.askQuantity = [](const QString &) -> std::optional<double> { qFatal("no quantity asked when rows are ticked"); };
    w.Form_Load();
    QCOMPARE(w.model()->rowCount(), 8);
    // The ticks are set through the model as a click on a check box would do, with gaps between
    // the rows so that a mix-up of positions shows.
    for (int r : {0, 2, 5})
        w.model()->setData(w.model()->index(r, 0), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(w.cmdEnter->text(), QString("&Enter 3 items"));
    w.ListView1->setFocus();
    QTest::keyClick(w.ListView1, Qt::Key_Return);
    QCOMPARE(editor.calls.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const int r = QList<int>{0, 2, 5}.at(i);
        QCOMPARE(editor.calls[i].productKey, w.model()->row(r).productKey);
        QCOMPARE(editor.calls[i].quantity, 1.0);
        QVERIFY(editor.calls[i].withPrice);
        QVERIFY(editor.calls[i].withoutFind);
        QCOMPARE(editor.calls[i].priceCode, 3);
        QCOMPARE(editor.calls[i].priceCaption, QString("Sales price"));
        QVERIFY(w.model()->isAdded(r));
        QVERIFY(!w.model()->isTicked(r));
        // A row that was added loses its tick and turns red, so pressing Enter again does not add
        // it a second time.
        QCOMPARE(w.model()->data(w.model()->index(r, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    }
    QCOMPARE(w.cmdEnter->text(), QString("&Enter "));

    // F4 ticks and moves down; a refusing editor leaves the row ticked and black
    editor.accept = false;
    w.chkWithFind->setChecked(true);
    w.ListView1->setCurrentIndex(w.model()->index(6, 0));
    // Row 6 is the last but one of the 8 rows, so there is still a row for F4 to move down to.
    QTest::keyClick(w.ListView1, Qt::Key_F4);
    QCOMPARE(w.ListView1->currentIndex().row(), 7);
    QCOMPARE(w.cmdEnter->text(), QString("&Enter 1 item"));
    w.cmdEnter_Click();
    // The refused item was offered, hence the fourth call, and with the box ticked withoutFind
    // turns false.
    QCOMPARE(editor.calls.size(), 4);
    QVERIFY(!editor.calls.last().withoutFind);
    QVERIFY(w.model()->isTicked(6));
    QVERIFY(!w.model()->isAdded(6));
}

void TestItemSearch::noTickAsksForQuantity()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, tables);
    db.exec(itemRows);
    Recording editor;
    QStringList asked;
    // One answer for each press of Enter: zero, cancelled, 2.5. takeFirst needs an entry in the
    // list, so a fourth question would have nothing to take.
    QList<std::optional<double>> answers{0.0, std::nullopt, 2.5};
    ProductListN w;
    w.pbRegim = "POrder";
    w.receiverFor = [&](const QString &) -> ItemReceiver * { return &editor; };
    w.askQuantity = [&](const QString &caption) {
        asked << caption;
        return answers.takeFirst();
    };
    w.Form_Load();
    w.ListView1->setCurrentIndex(w.model()->index(1, 0));
    const QString name = w.model()->row(1).fullName;
    w.cmdEnter_Click();   // quantity 0: nothing added
    w.cmdEnter_Click();   // cancelled
    QVERIFY(editor.calls.isEmpty());
    w.cmdEnter_Click();
    // All three presses must have asked, with the same caption each time, although only the last
    // one added something.
    QCOMPARE(asked, QStringList(3, "Add item -" + name));
    QCOMPARE(editor.calls.size(), 1);
    QCOMPARE(editor.calls[0].quantity, 2.5);
    QVERIFY(!editor.calls[0].withPrice);   // purchase orders take four arguments
    // The caption of the chosen price is passed on even when the price itself is not.
    QCOMPARE(editor.calls[0].priceCaption, w.cboPrices->currentText());
    QVERIFY(w.model()->isAdded(1));
}

// A search shows its first screenful before the rest of the rows are read
// (streamed from a database file, in pages from a server); the rest follow in
// the background, in the same order and with the same values as a whole read
// (also across a run of equal names that spans the first page), and the
// label counts them all. A new search while the rest is read starts over
// with its own rows.
void TestItemSearch::firstScreenfulBeforeTheRest()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == "postgres" && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestSupport::ProgramDir dir;
    ViewsFixture db(engine, stockTables);
    randomStock(db, 7, 1700);
    QStringList same;
    // 250 items whose names differ only in case, so the key alone decides their order. 7919 has no
    // common factor with 250, so each key from 5000 to 5249 occurs once but in scattered order: i
    // = 1 gives 5169. Rows that merely came back in insertion order would fail the checks below.
    for (int i = 0; i < 250; ++i)
        same << QStringLiteral("(%1,'S%1','%2','Same',2,1)").arg(5000 + (i * 7919) % 250).arg(i % 2 ? "Bolt a" : "bolt A");
    db.exec("INSERT INTO Product (ProductKey, ProductName, FullName, InvDescription, ProdType, SalesPrice) VALUES " + same.join(','));
    // Stock near both ends of the run of equal names, once with status 0 and once with none. The
    // line keys lie above the 5100 that randomStock used.
    db.exec("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Costs, Warehouse, Status) "
            "VALUES (90001,'R-1',5003,4,1,2,0),(90002,'R-1',5249,2,1,2,NULL)");
    ProductListN w;
    w.pbRegim = "Invoice";
    w.pbLocation = 2;
    w.Form_Load();
    w.txtItem->setText("Bolt");
    w.cmdSearch_Click();
    // No event loop has run since the click, so exactly the first screenful may be in the model.
    QCOMPARE(w.model()->rowCount(), int(ProductListN::firstRows));
    QVERIFY(w.isReadingRows());
    QTRY_VERIFY(!w.isReadingRows());
    ItemSearch::Filters f;
    f.item = "Bolt";
    const int code = w.priceEntries().first().code;
    // The reference is read in one go with the window's own location and first price, so each row
    // can be compared in place.
    const auto whole = ItemSearch::readRows(ItemSearch::buildQuery(f, 2, 0, Module1::DbKind), "Invoice", 2, code,
                                            Module1::PriceDecimals);
    // Makes sure that there is far more than one page to read; otherwise the comparison would say
    // little about the background reading.
    QVERIFY(whole.size() > 1000);
    QCOMPARE(w.model()->rowCount(), int(whole.size()));
    for (int r = 0; r < w.model()->rowCount(); ++r) {
        QCOMPARE(w.model()->row(r).productKey, whole[size_t(r)].productKey);
        QCOMPARE(w.model()->row(r).fullName, whole[size_t(r)].fullName);
        QCOMPARE(w.model()->row(r).onHand, whole[size_t(r)].onHand);
        QCOMPARE(w.model()->row(r).price, whole[size_t(r)].price);
    }
    // The run of equal names comes first, since "bolt a" sorts before "bolt item", and within it
    // the keys rise without a gap from row 0 to row 249.
    QCOMPARE(w.model()->row(0).productKey, 5000);
    QCOMPARE(w.model()->row(249).productKey, 5249);
    // Row 3 holds item 5003, whose only receipt is the one of 4 added above.
    QCOMPARE(w.model()->row(3).onHand, 4.0);
    QVERIFY2(w.lblRecords->text().startsWith(QString::number(whole.size()) + " records - "), qPrintable(w.lblRecords->text()));
    // A second search while the first one still reads its rows.
    w.cmdSearch_Click();
    // The search that follows is only a real test if this one still has rows to come.
    QVERIFY(w.isReadingRows());
    w.txtItem->setText("item");
    w.optMatch[1]->setChecked(true);
    w.cmdSearch_Click();
    QTRY_VERIFY(!w.isReadingRows());
    f.item = "item";
    f.option = ItemSearch::AnyPart;
    const auto narrowed = ItemSearch::readRows(ItemSearch::buildQuery(f, 2, 0, Module1::DbKind), "Invoice", 2, code,
                                               Module1::PriceDecimals);
    // Only the 1700 random items have "item" in their names; the 250 equal names do not.
    QCOMPARE(narrowed.size(), size_t(1700));
    QCOMPARE(w.model()->rowCount(), int(narrowed.size()));
    // A single row left over from the interrupted search would shift the keys and show up here.
    for (int r = 0; r < w.model()->rowCount(); ++r)
        QCOMPARE(w.model()->row(r).productKey, narrowed[size_t(r)].productKey);
}

// As the Q_OBJECT class stands in this .cpp file, its moc output has to be included after it.
TRO_TEST_MAIN(TestItemSearch)
#include "tst_itemsearch.moc"
