// The views on both engines: one fixture loaded into a database file and a
// server database gives the same rows for every view; the worked figures of
// stock, allocation, payments and balances; the differences between the two
// kinds that are intended; creation, replacement and the creation-order lists
// on a server database, where a view cannot be dropped under its readers.

#include "database/tests/ViewTestDb.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "platform/ado/TextChecks.h"
#include "testsupport/TestMain.h"

#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace ModuleSQL;

class tst_ViewsEngines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameRowsOnBothEngines_data();
    void sameRowsOnBothEngines();
    void columnsSpelledAndTypedAlike_data();
    void columnsSpelledAndTypedAlike();
    void fieldSizesAlike_data();
    void fieldSizesAlike();
    void typesAlikeWithoutValues_data();
    void typesAlikeWithoutValues();
    void viewSizesInsideTransaction();
    void workedFigures_data();
    void workedFigures();
    void wholeStockAsView_data();
    void wholeStockAsView();
    void transferLeavesStockUnchanged_data();
    void transferLeavesStockUnchanged();
    void intendedDifferences_data();
    void intendedDifferences();
    void creationListsOnFreshServerDatabase_data();
    void creationListsOnFreshServerDatabase();
    void serverReplaceRecreatesReaders();

private:
    ViewTestDb::Db *engine(const QString &name);

    std::unique_ptr<ViewTestDb::SqliteDb> m_sqlite;
    std::unique_ptr<ViewTestDb::PostgresDb> m_pg;
    // The same views over tables without rows.
    std::unique_ptr<ViewTestDb::SqliteDb> m_emptySqlite;
    std::unique_ptr<ViewTestDb::PostgresDb> m_emptyPg;
};

void tst_ViewsEngines::initTestCase()
{
    QString error;
    m_sqlite = std::make_unique<ViewTestDb::SqliteDb>();
    ViewTestDb::loadFixture(*m_sqlite);
    QVERIFY2(ViewInstaller::installAllViews(m_sqlite->connection(), &error), qPrintable(error));
    if (ViewTestDb::PostgresDb::available()) {
        m_pg = std::make_unique<ViewTestDb::PostgresDb>();
        ViewTestDb::loadFixture(*m_pg);
        QVERIFY2(ViewInstaller::installAllViews(m_pg->connection(), &error), qPrintable(error));
    }
    m_emptySqlite = std::make_unique<ViewTestDb::SqliteDb>();
    ViewTestDb::createTables(*m_emptySqlite);
    QVERIFY2(ViewInstaller::installAllViews(m_emptySqlite->connection(), &error), qPrintable(error));
    if (ViewTestDb::PostgresDb::available()) {
        m_emptyPg = std::make_unique<ViewTestDb::PostgresDb>();
        ViewTestDb::createTables(*m_emptyPg);
        QVERIFY2(ViewInstaller::installAllViews(m_emptyPg->connection(), &error), qPrintable(error));
    }
}

ViewTestDb::Db *tst_ViewsEngines::engine(const QString &name)
{
    if (name == QLatin1String("postgres")) {
        if (!m_pg)
            return nullptr;
        return m_pg.get();
    }
    return m_sqlite.get();
}

void tst_ViewsEngines::sameRowsOnBothEngines_data()
{
    QTest::addColumn<QString>("name");
    for (const ViewInfo &v : views())
        QTest::newRow(qPrintable(v.name)) << v.name;
}

void tst_ViewsEngines::sameRowsOnBothEngines()
{
    if (!m_pg)
        QSKIP("TRO_PG_CONNINFO is not set");
    QFETCH(QString, name);
    QString error;
    QStringList liteColumns, pgColumns;
    const QStringList lite = ViewTestDb::viewRows(*m_sqlite, name, &liteColumns, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList pg = ViewTestDb::viewRows(*m_pg, name, &pgColumns, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The server's columns come back through the connection's spelling of
    // each name (one for all sources: ItemType's "iType" for IType).
    QCOMPARE(liteColumns, view(name)->columns);
    QCOMPARE(pgColumns.join(u',').toLower(), view(name)->columns.join(u',').toLower());
    QCOMPARE(lite, pg);
}

void tst_ViewsEngines::columnsSpelledAndTypedAlike_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("date");
    for (const char *e : {"sqlite", "postgres"}) {
        const QString engine = QString::fromLatin1(e);
        QTest::newRow(qPrintable(engine + " InvPay2 SalesPerson")) << engine << "InvPay2" << "SalesPerson" << false;
        QTest::newRow(qPrintable(engine + " InvPay2 DatePaid")) << engine << "InvPay2" << "DatePaid" << true;
        QTest::newRow(qPrintable(engine + " OrderSale0 Salesperson")) << engine << "OrderSale0" << "Salesperson" << false;
        QTest::newRow(qPrintable(engine + " Expiration OnHand")) << engine << "Expiration" << "OnHand" << false;
        QTest::newRow(qPrintable(engine + " SerialReport OnHand")) << engine << "SerialReport" << "OnHand" << false;
    }
}

// A view's column comes back spelled as the view's column list gives it, and
// a computed date as a date, on both engines: lists built on them carry the
// same heads and values.
void tst_ViewsEngines::columnsSpelledAndTypedAlike()
{
    QFETCH(QString, engine);
    QFETCH(QString, view);
    QFETCH(QString, column);
    QFETCH(bool, date);
    ViewTestDb::Db *db = this->engine(engine);
    if (!db)
        QSKIP("TRO_PG_CONNINFO is not set");
    const ado::QueryResult r = db->connection().query(QStringLiteral("select * from ") + view);
    int at = -1;
    for (int i = 0; i < int(r.columns.size()); ++i)
        if (r.columns[size_t(i)].name.compare(column, Qt::CaseInsensitive) == 0)
            at = i;
    QVERIFY(at >= 0);
    QCOMPARE(r.columns[size_t(at)].name, column);
    if (!date)
        return;
    QCOMPARE(r.columns[size_t(at)].type, int(ado::adDate));
    int dates = 0;
    for (qsizetype row = 0; row < r.rows; ++row) {
        const QVariant v = r.value(row, at);
        if (v.isNull() || !v.isValid())
            continue;
        QCOMPARE(v.typeId(), int(QMetaType::QDateTime));
        ++dates;
    }
    QVERIFY(dates > 0);
}

void tst_ViewsEngines::fieldSizesAlike_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("order");
    for (const ViewInfo &v : views())
        for (const char *order : {"ASC", "DESC"})
            QTest::newRow(qPrintable(v.name + u' ' + QLatin1String(order))) << v.name << QString::fromLatin1(order);
}

// Every column of every view reports the same name, type and size on both
// engines: a text column read from a table has the size the schema declares
// for it (code that cuts or writes by a field's size does the same whatever
// the engine), a memo has none, a computed text has 255.
void tst_ViewsEngines::fieldSizesAlike()
{
    if (!m_pg)
        QSKIP("TRO_PG_CONNINFO is not set");
    QFETCH(QString, name);
    QFETCH(QString, order);
    // In both orders of the first column, so that a computed column's first
    // value is once that of another row.
    const QString sql = QStringLiteral("select * from ") + name + QStringLiteral(" order by 1 ") + order;
    const ado::QueryResult file = m_sqlite->connection().query(sql);
    const ado::QueryResult server = m_pg->connection().query(sql);
    auto described = [](const ado::ColumnInfo &c) {
        return QStringLiteral("%1 %2 %3").arg(c.name).arg(c.type).arg(c.definedSize);
    };
    QStringList differ;
    int declared = 0;
    for (size_t i = 0; i < std::min(file.columns.size(), server.columns.size()); ++i) {
        const ado::ColumnInfo &f = file.columns[i], &p = server.columns[i];
        if (described(f) != described(p))
            differ << described(f) + QStringLiteral(" / ") + described(p);
        const int size = ado::TextChecks::textSize(f.baseTable, f.baseColumn);
        if (size > 0) {
            ++declared;
            if (p.definedSize != size)
                differ << QStringLiteral("%1: %2 where %3.%4 holds %5")
                              .arg(p.name).arg(p.definedSize).arg(f.baseTable, f.baseColumn).arg(size);
        }
    }
    QCOMPARE(differ.join(QStringLiteral("; ")), QString());
    QCOMPARE(server.columns.size(), file.columns.size());
    if (name == QLatin1String("Stock") || name == QLatin1String("SerialAll") || name == QLatin1String("InvPay2"))
        QVERIFY(declared > 0);
}

void tst_ViewsEngines::typesAlikeWithoutValues_data()
{
    QTest::addColumn<QString>("name");
    for (const ViewInfo &v : views())
        QTest::newRow(qPrintable(v.name)) << v.name;
}

// A view read while it has no rows, or while a computed column holds Null in
// every row, reports each column as it does with values: a computed quantity
// or amount is a number with a fraction on both engines, as the server
// declares it, not a text because the database file had no value to go by.
void tst_ViewsEngines::typesAlikeWithoutValues()
{
    QFETCH(QString, name);
    auto described = [](const ado::ColumnInfo &c) {
        return QStringLiteral("%1 %2 %3").arg(c.name).arg(c.type).arg(c.definedSize);
    };
    const QString sql = QStringLiteral("select * from ") + name;
    const ado::QueryResult empty = m_emptySqlite->connection().query(sql);
    QCOMPARE(empty.rows, qsizetype(0));
    // The same query with every row's values: a column the fixture fills
    // everywhere reports the type of its values there.
    const ado::QueryResult filled = m_sqlite->connection().query(sql);
    QStringList differ;
    for (size_t i = 0; i < std::min(empty.columns.size(), filled.columns.size()); ++i) {
        const ado::ColumnInfo &e = empty.columns[i], &f = filled.columns[i];
        if (described(e) == described(f))
            continue;
        bool valued = filled.rows > 0;
        for (qsizetype r = 0; r < filled.rows && valued; ++r)
            valued = filled.cells.kind(r, int(i)) != ado::CellStore::Null;
        if (valued)
            differ << QStringLiteral("file without rows: ") + described(e) + QStringLiteral(" / with rows: ")
                    + described(f);
    }
    if (m_emptyPg) {
        const ado::QueryResult server = m_emptyPg->connection().query(sql);
        QCOMPARE(server.columns.size(), empty.columns.size());
        for (size_t i = 0; i < empty.columns.size(); ++i)
            if (described(empty.columns[i]) != described(server.columns[i]))
                differ << QStringLiteral("file: ") + described(empty.columns[i]) + QStringLiteral(" / server: ")
                        + described(server.columns[i]);
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
}

// A view's columns first read inside a transaction on the server: the sizes
// are found without disturbing the transaction, which still commits.
void tst_ViewsEngines::viewSizesInsideTransaction()
{
    if (!m_pg)
        QSKIP("TRO_PG_CONNINFO is not set");
    ado::Connection &c = m_pg->connection();
    c.BeginTrans();
    c.Execute(QStringLiteral("CREATE VIEW SizeProbe AS SELECT Customer.FullName, Customer.Comments, "
                             "Customer.FullName || 'x' AS Joined FROM Customer UNION ALL "
                             "SELECT Vendor.CompanyName, Vendor.Comments, 'y' FROM Vendor"));
    const ado::QueryResult r = c.query(QStringLiteral("select * from SizeProbe"));
    c.Execute(QStringLiteral("INSERT INTO ItemType (PKey, iType) VALUES (?, ?)"), {987, QStringLiteral("Probe")});
    c.CommitTrans();
    QCOMPARE(r.columns.size(), size_t(3));
    QCOMPARE(r.columns[0].definedSize, ado::TextChecks::textSize(QStringLiteral("Vendor"), QStringLiteral("CompanyName")));
    QCOMPARE(r.columns[1].type, int(ado::adLongVarWChar));
    QCOMPARE(r.columns[2].definedSize, 255);
    QCOMPARE(c.query(QStringLiteral("select iType from ItemType where PKey = 987")).rows, qsizetype(1));
    c.Execute(QStringLiteral("DROP VIEW SizeProbe"));
    c.Execute(QStringLiteral("DELETE FROM ItemType WHERE PKey = 987"));
}

void tst_ViewsEngines::workedFigures_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    struct Figure { const char *name; const char *sql; const char *expected; };
    const Figure figures[] = {
        // Invoice of 100 at rate 2 paid by a home-currency payment of 100.
        {"InvPay paid in invoice currency", "SELECT Paid FROM InvPay WHERE InvNomer='INV-1'", "50"},
        {"InvPay balance", "SELECT BalanceDue FROM InvPay WHERE InvNomer='INV-1'", "50"},
        {"InvPay2 paid", "SELECT Paid FROM InvPay2 WHERE InvNomer='INV-1'", "50"},
        {"InvPay2 balance", "SELECT BalanceDue FROM InvPay2 WHERE InvNomer='INV-1'", "50"},
        {"invoice without payment: Paid Null", "SELECT Paid FROM InvPay WHERE InvNomer='INV-4'", "NULL"},
        {"invoice without payment: balance is total", "SELECT BalanceDue FROM InvPay2 WHERE InvNomer='INV-3'", "40"},
        // A cancelled payment (PAY-3) counts nowhere.
        {"cancelled payment: InvPay", "SELECT Paid FROM InvPay WHERE InvNomer='INV-2'", "20"},
        {"cancelled payment: InvPay0", "SELECT Paid FROM InvPay0 WHERE InvNomer='INV-2'", "20"},
        {"cancelled payment: PaymentDetaili2", "SELECT Paid FROM PaymentDetaili2 WHERE InvKey=2", "20"},
        {"cancelled payment: PaymentDetailO2", "SELECT Paid FROM PaymentDetailO2 WHERE InvKey=1", "10"},
        {"cancelled payment: OrderSale", "SELECT Paid FROM OrderSale WHERE InvNomer='SO-1'", "10"},
        {"cancelled payment: CustomerPaid", "SELECT Sum_PaidAmount FROM CustomerPaid WHERE CustomerKey=1", "130"},
        {"cancelled payment: CustomerBalance", "SELECT BalanceDue FROM CustomerBalance WHERE CustomerKey=1", "120"},
        {"cancelled vendor payment: ReceivPay", "SELECT Paid FROM ReceivPay WHERE InvNomer='R-1'", "60"},
        {"cancelled vendor payment: VendorPaid", "SELECT Sum_PaidAmount FROM VendorPaid WHERE VendorKey=1", "190"},
        // Receipts and vendor payments.
        {"receipt 100 paid 60: balance", "SELECT BalanceDue FROM ReceivListReport WHERE ReceiverNomer='R-1'", "40"},
        {"foreign vendor payment 40 at 1.5", "SELECT Paid FROM ReceivPay WHERE InvNomer='R-6'", "60"},
        {"Null-status receipt counts in ReceivPay", "SELECT Total FROM ReceivPay WHERE InvNomer='R-4'", "20"},
        {"Null-status receipt not in VendorTotal", "SELECT Sum_Total FROM VendorTotal WHERE VendorKey=1", "135"},
        // Several payments and several receipts of one purchase order each count once.
        {"POrderPay paid", "SELECT Paid FROM POrderPay WHERE InvNomer='PO-1'", "70"},
        {"POrderPay received", "SELECT Received FROM POrderPay WHERE InvNomer='PO-1'", "135"},
        {"POrderPay balance", "SELECT BalanceDue FROM POrderPay WHERE InvNomer='PO-1'", "145"},
        {"PO without payments: Paid Null", "SELECT Paid FROM POrderPay WHERE InvNomer='PO-3'", "NULL"},
        {"PO without receipts: Received Null", "SELECT Received FROM POrderPay WHERE InvNomer='PO-3'", "NULL"},
        {"PO without payments: balance is total", "SELECT BalanceDue FROM POrderPay WHERE InvNomer='PO-3'", "10"},
        {"PO row count", "SELECT count(*) FROM POrderPay", "3"},
        // Sales orders.
        {"OrderSale sold counts each invoice once", "SELECT Sold FROM OrderSale WHERE InvNomer='SO-1'", "180"},
        {"SOrderReport sold: invoices only, home currency", "SELECT Sold FROM SOrderReport WHERE InvNomer='SO-1'", "250"},
        {"SOrderReport2 sold: sales receipt too", "SELECT Sold FROM SOrderReport2 WHERE InvNomer='SO-1'", "280"},
        {"order paid in its currency", "SELECT Paid FROM OrderSale0 WHERE InvNomer='SO-2'", "25"},
        {"OrderSale1 shipped capped at total", "SELECT Shipped FROM OrderSale1 WHERE InvNomer='SO-1'", "200"},
        // Allocation: an order line of 10 invoiced 12 adds 0, not -2.
        {"over-invoiced line adds 0", "SELECT sAllocated FROM pAllocated WHERE ProductKey=2", "0"},
        {"open quantity of a partly invoiced line", "SELECT sAllocated FROM pAllocated WHERE ProductKey=1", "4"},
        {"Null-status line counts, cancelled line does not", "SELECT sAllocated FROM pAllocated WHERE ProductKey=6", "3"},
        {"Stock.Allocated", "SELECT Allocated FROM Stock WHERE CustomerKey=1", "4"},
        // Stock.
        {"on hand", "SELECT On_Hand FROM Stock WHERE CustomerKey=1", "11"},
        {"on hand with adjustment and cancelled receipt", "SELECT On_Hand FROM Stock WHERE CustomerKey=2", "9"},
        {"item without movements", "SELECT On_Hand FROM Stock WHERE CustomerKey=6", "0"},
        {"non-depleting item keeps what it received", "SELECT On_Hand FROM Stock WHERE CustomerKey=7", "10"},
        {"received cost", "SELECT Sum_Paid FROM Stock WHERE CustomerKey=1", "74.5"},
        {"issued value", "SELECT Sum_Sale FROM Stock WHERE CustomerKey=1", "108"},
        {"Stock and ProdOnHand agree", "SELECT count(*) FROM Stock LEFT JOIN ProdOnHand ON Stock.CustomerKey=ProdOnHand.ProductKey WHERE Stock.On_Hand<>ProdOnHand.OnHand", "0"},
        {"non-inventory item is a Stock row", "SELECT count(*) FROM Stock WHERE CustomerKey=3", "1"},
        {"non-inventory item not in InvReport", "SELECT count(*) FROM InvReport WHERE ProductKey=3", "0"},
        {"non-inventory item not in ReorderReport", "SELECT count(*) FROM ReorderReport WHERE ItemName='Service'", "0"},
        {"on order: line 25 received 20+5", "SELECT OnOrde FROM OnOrder WHERE ProductKey=2", "0"},
        {"on order", "SELECT OnOrde FROM OnOrder WHERE ProductKey=1", "1"},
        // Serial numbers: S1 received 10, sold 3, returned 1.
        {"returned serial counted back once", "SELECT Onhand FROM SerialReport WHERE ProductKey=1 AND Serial='S1'", "8"},
        {"return adds through SerialAll", "SELECT Sum(SumReceiv) FROM SerialAll WHERE ProductKey=1 AND Serial='S1'", "11"},
        // Report views.
        {"line without location", "SELECT Location FROM SalesReport WHERE Description='Fitting'", "_Company"},
        {"header without customer", "SELECT count(*) FROM SalesReport WHERE CustomerName='unknow'", "0"},
        {"subtotal lines left out", "SELECT count(*) FROM SalesReport WHERE InvNomer='INV-1'", "2"},
        {"SubTotal equal to Discount: SalesReal 0", "SELECT SalesReal FROM Profit WHERE InvNomer='SR-1'", "0"},
        {"SubTotal equal to Discount: DiscProduct 0", "SELECT DiscProduct FROM Profit WHERE InvNomer='SR-1'", "0"},
        {"order line received twice gives two rows", "SELECT count(*) FROM POrderReport WHERE POrdNomer='PO-1' AND ProductCode='100002'", "2"},
        {"transfer destination not in ReceivReport2", "SELECT count(*) FROM ReceivReport2 WHERE ReceiverNomer='t'", "0"},
        {"transfer destination in ReceivReport", "SELECT count(*) FROM ReceivReport WHERE ReceiverNomer='t'", "1"},
        {"transfer destination location", "SELECT LocationD FROM TransferReport WHERE InvNomer='TR-1'", "South"},
        {"work order output", "SELECT Amount FROM WorkOrderReport WHERE InvNomer='WO-1'", "40"},
        {"customer without documents", "SELECT BalanceDue FROM CustomerBalance WHERE CustomerKey=3", "0"},
        {"preview line without serial", "SELECT DescriptionS FROM InvoiceDetailq WHERE InvDetKey=4", "Widget"},
        {"preview line with serial", "SELECT DescriptionS FROM InvoiceDetailq WHERE InvDetKey=1", "Widget; Serial #S1"},
        {"last sale price", "SELECT LastPrice FROM LastSalePrice2 WHERE ProductKey=1", "30"},
    };
    for (const char *e : {"sqlite", "postgres"})
        for (const Figure &f : figures)
            QTest::addRow("%s: %s", e, f.name) << QString::fromLatin1(e) << QString::fromLatin1(f.sql)
                                               << QString::fromLatin1(f.expected);
}

void tst_ViewsEngines::workedFigures()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    ViewTestDb::Db *db = this->engine(engine);
    if (!db)
        QSKIP("TRO_PG_CONNINFO is not set");
    QCOMPARE(db->value(sql), expected);
}

// The select made for reading every item gives the Stock view's rows and
// columns, and an item read through the view alone its row of the whole list.
// Besides the fixture's lines (one without an invoice, one of a transfer,
// cancelled ones), a line whose number is written in other letters than its
// invoice's counts, and a line whose number two invoices hold counts once
// for each (a blank number, which several invoices may hold).
void tst_ViewsEngines::wholeStockAsView_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
}

void tst_ViewsEngines::wholeStockAsView()
{
    QFETCH(QString, engine);
    ViewTestDb::Db *db = this->engine(engine);
    if (!db)
        QSKIP("TRO_PG_CONNINFO is not set");
    const QString source = wholeStockSource(db->server());
    db->exec(QStringLiteral(
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status, Warehouse) VALUES "
        "(30,'',0,'2024-03-08 00:00:00',0,1),(31,'',1,'2024-03-08 00:00:00',0,1),(32,'',3,'2024-03-08 00:00:00',0,1);"
        "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ItemType, Quantity, UnitPrice, Warehouse, Status) VALUES "
        "(30,'inv-4',7,2,2,3,1,0),(31,'',6,2,5,2,1,0)"));
    const auto removeRows = qScopeGuard([db] {
        db->exec(QStringLiteral("DELETE FROM InvoiceDetail WHERE InvDetKey IN (30,31); DELETE FROM Invoice WHERE InvKey IN (30,31,32)"));
    });
    QCOMPARE(db->value(QStringLiteral("SELECT Sum_Quantity FROM Stock WHERE CustomerKey=7")), QStringLiteral("6"));
    QCOMPARE(db->value(QStringLiteral("SELECT Sum_Quantity FROM Stock WHERE CustomerKey=6")), QStringLiteral("10"));
    QStringList viewColumns, wholeColumns;
    QList<QStringList> viewRows, wholeRows;
    QString error;
    QVERIFY2(db->query(QStringLiteral("SELECT * FROM Stock ORDER BY CustomerKey"), &viewColumns, &viewRows, &error), qPrintable(error));
    QVERIFY2(db->query(QStringLiteral("SELECT Stock.* FROM %1 ORDER BY Stock.CustomerKey").arg(source), &wholeColumns, &wholeRows, &error),
             qPrintable(error));
    QCOMPARE(wholeColumns, viewColumns);
    QVERIFY(viewRows.size() >= 7);
    QCOMPARE(wholeRows, viewRows);
    for (const QStringList &row : viewRows) {
        const QList<QStringList> one = db->rows(QStringLiteral("SELECT * FROM Stock WHERE CustomerKey=%1").arg(row.first().mid(2)));
        QCOMPARE(one.size(), qsizetype(1));
        QCOMPARE(one.first(), row);
    }
}

void tst_ViewsEngines::transferLeavesStockUnchanged_data()
{
    TestSupport::addEngineRows();
}

void tst_ViewsEngines::transferLeavesStockUnchanged()
{
    QFETCH(QString, engine);
    std::unique_ptr<ViewTestDb::Db> db;
    if (engine == QLatin1String("postgres")) {
        if (!ViewTestDb::PostgresDb::available())
            QSKIP("TRO_PG_CONNINFO is not set");
        db = std::make_unique<ViewTestDb::PostgresDb>();
    } else {
        db = std::make_unique<ViewTestDb::SqliteDb>();
    }
    ViewTestDb::loadFixture(*db);
    QVERIFY(ViewInstaller::installAllViews(db->connection()));
    const QString before = db->value(QStringLiteral("SELECT On_Hand FROM Stock WHERE CustomerKey=1"));
    // A second transfer of 5 units from location 1 to location 2.
    db->exec(QStringLiteral(
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status, Warehouse, TermPkey) VALUES (20,'TR-2',3,'2024-04-01 00:00:00',0,1,2);"
        "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ItemType, Quantity, Warehouse, Status) VALUES (20,'TR-2',1,2,5,1,0);"
        "INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ItemType, ToDayReceiv, Costs, Warehouse, Status, Transfer) VALUES (20,'t',1,2,5,4,2,0,20)"));
    QCOMPARE(db->value(QStringLiteral("SELECT On_Hand FROM Stock WHERE CustomerKey=1")), before);
    QCOMPARE(db->value(QStringLiteral("SELECT OnHand FROM ProdOnHand WHERE ProductKey=1")), before);
    QCOMPARE(db->value(QStringLiteral("SELECT LocationD FROM TransferReport WHERE InvNomer='TR-2'")), QStringLiteral("North"));
}

void tst_ViewsEngines::intendedDifferences_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sqliteValue");
    QTest::addColumn<QString>("postgresValue");
    // The file text keeps documents whose status is Null; the server text
    // only status 0.
    QTest::newRow("InvPay: invoice with Null status")
        << "UPDATE Invoice SET Status=NULL WHERE InvNomer='INV-2'"
        << "SELECT count(*) FROM InvPay WHERE InvNomer='INV-2'" << "1" << "0";
    QTest::newRow("SrecPay: sales receipt with Null status")
        << "UPDATE Invoice SET Status=NULL WHERE InvNomer='SR-1'"
        << "SELECT count(*) FROM SrecPay WHERE InvNomer='SR-1'" << "1" << "0";
    // A non-stock item: the file text shows 0 on hand, the server text takes
    // its issues from 0.
    QTest::newRow("Stock: non-stock item that was sold")
        << "UPDATE Product SET NonStock=1 WHERE ProductKey=2"
        << "SELECT On_Hand FROM Stock WHERE CustomerKey=2" << "0" << "-14";
    // A flag tested by itself: Null is false in a file, true on the server.
    QTest::newRow("Stock: Null TaxInv")
        << "UPDATE Product SET TaxInv=NULL WHERE ProductKey=1"
        << "SELECT Taxable FROM Stock WHERE CustomerKey=1" << "N" << "Y";
    QTest::newRow("CustomerBalance1: Null Hold")
        << "UPDATE Customer SET Hold=NULL WHERE CustomerKey=1"
        << "SELECT InActive FROM CustomerBalance1 WHERE CustomerKey=1" << "No" << "Yes";
}

void tst_ViewsEngines::intendedDifferences()
{
    QFETCH(QString, setup);
    QFETCH(QString, sql);
    QFETCH(QString, sqliteValue);
    QFETCH(QString, postgresValue);
    ViewTestDb::SqliteDb lite;
    ViewTestDb::loadFixture(lite);
    QVERIFY(ViewInstaller::installAllViews(lite.connection()));
    lite.exec(setup);
    QCOMPARE(lite.value(sql), sqliteValue);
    if (!ViewTestDb::PostgresDb::available())
        QSKIP("TRO_PG_CONNINFO is not set");
    ViewTestDb::PostgresDb pg;
    ViewTestDb::loadFixture(pg);
    QVERIFY(ViewInstaller::installAllViews(pg.connection()));
    pg.exec(setup);
    QCOMPARE(pg.value(sql), postgresValue);
}

void tst_ViewsEngines::creationListsOnFreshServerDatabase_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<bool>("afterNewDatabase");
    QTest::newRow("new server database") << newServerDatabaseViews() << false;
    QTest::newRow("catalogue order") << viewNames() << false;
    QTest::newRow("upgrade below 2.5.5") << upgradeRecreateBelow255Views() << true;
    QTest::newRow("upgrade when missing") << upgradeCreateWhenMissingViews(true) << true;
    QTest::newRow("update old database") << (updateOldDatabaseConnectedViews() + updateOldDatabaseAlwaysViews()) << true;
    // The views a database file takes from the template, with what they read.
    QStringList withReads = templateViews();
    for (int i = 0; i < withReads.size(); ++i)
        for (const QString &r : view(withReads.at(i))->reads)
            if (!withReads.contains(r))
                withReads << r;
    QTest::newRow("template views") << inCreationOrder(withReads) << false;
}

// Every list runs on a fresh server database: the new-database list by
// itself, the upgrade lists as replacements over a new database's views.
void tst_ViewsEngines::creationListsOnFreshServerDatabase()
{
    if (!ViewTestDb::PostgresDb::available())
        QSKIP("TRO_PG_CONNINFO is not set");
    QFETCH(QStringList, list);
    QFETCH(bool, afterNewDatabase);
    ViewTestDb::PostgresDb pg;
    ViewTestDb::createTables(pg);
    QString error;
    if (afterNewDatabase) {
        QVERIFY2(ViewInstaller::createViews(pg.connection(), newServerDatabaseViews(), &error), qPrintable(error));
        QVERIFY2(ViewInstaller::replaceViews(pg.connection(), list, &error), qPrintable(error));
        for (const QString &name : newServerDatabaseViews())
            QVERIFY2(pg.hasView(name), qPrintable(name + " lost"));
        QVERIFY2(ViewInstaller::createMissingViews(pg.connection(), viewNames(), &error), qPrintable(error));
    } else {
        QVERIFY2(ViewInstaller::createViews(pg.connection(), list, &error), qPrintable(error));
    }
    for (const QString &name : list)
        QVERIFY2(pg.hasView(name), qPrintable(name));
}

void tst_ViewsEngines::serverReplaceRecreatesReaders()
{
    if (!ViewTestDb::PostgresDb::available())
        QSKIP("TRO_PG_CONNINFO is not set");
    ViewTestDb::PostgresDb pg;
    ViewTestDb::loadFixture(pg);
    QString error;
    QVERIFY2(ViewInstaller::installAllViews(pg.connection(), &error), qPrintable(error));
    // A plain drop is refused while other views read the view.
    QVERIFY_THROWS_EXCEPTION(ado::Error, pg.connection().executeScript(QStringLiteral("DROP VIEW pAllocated1")));
    QVERIFY2(ViewInstaller::replaceView(pg.connection(), QStringLiteral("pAllocated1"), &error), qPrintable(error));
    for (const QString &name : viewNames())
        QVERIFY2(pg.hasView(name), qPrintable(name));
    QCOMPARE(pg.value(QStringLiteral("SELECT Allocated FROM Stock WHERE CustomerKey=1")), QStringLiteral("4"));
    // Dropping reports which readers went with it; those absent are not named.
    QVERIFY(ViewInstaller::dropView(pg.connection(), QStringLiteral("InvReport")));
    QStringList dropped;
    QVERIFY(ViewInstaller::dropView(pg.connection(), QStringLiteral("PurchasePr"), &dropped, &error));
    QCOMPARE(dropped, (QStringList{"ProdOnHand", "Stock2", "Stock", "ReorderReport"}));
    QVERIFY(!pg.hasView(QStringLiteral("Stock")));
    QVERIFY(ViewInstaller::createViews(pg.connection(), QStringList{"PurchasePr"} + dropped));
    QVERIFY(ViewInstaller::createMissingViews(pg.connection(), viewNames()));
    QVERIFY(pg.hasView(QStringLiteral("InvReport")));
}

TRO_TEST_GUILESS_MAIN(tst_ViewsEngines)
#include "tst_views_engines.moc"
