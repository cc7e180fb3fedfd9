// Allocation status of sales-order lines and the repair of invoice-line links.

#include "items/OrderAllocation.h"
#include "items/tests/StockTestDb.h"
#include "testsupport/TestMain.h"

#include <QtTest>

// Fills a small database with an order, its invoice lines and a second order, runs
// Module1::RefreshOrderShipStatus and compares the stored states and links with the expected
// lists. The rows of refresh_data are combined with the engine rows from initTestCase_data, so
// refresh runs for each pair of engine and row. The lines under test have keys below 50, while key
// 50 belongs to the other order and has to stay untouched. A second call then checks that the
// repaired data is stable.
class tst_OrderAllocation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void refresh_data();
    void refresh();
};

void tst_OrderAllocation::refresh_data()
{
    QTest::addColumn<QString>("orderLines");   // (InvDetKey, ProductKey, Quantity, AllocStatus) values
    QTest::addColumn<QString>("invoiceLines"); // (InvDetKey, ProductKey, Quantity, OrdDetKey) values, or ""
    QTest::addColumn<QStringList>("states");   // AllocStatus by order line
    QTest::addColumn<QStringList>("links");    // "InvDetKey|OrdDetKey" by invoice line
    // ord and inv go into the INSERT statements as SQL text, so they must be complete VALUES lists
    // in the column order given above.
    auto row = [&](const char *name, const char *ord, const char *inv, QStringList states, QStringList links) {
        QTest::newRow(name) << QString::fromLatin1(ord) << QString::fromLatin1(inv) << states << links;
    };
    row("filled by one line of 10", "(1,1,10,'')", "(1,1,10,1)", {"Shipped"}, {"1|1"});
    row("filled by two lines of 5", "(1,1,10,'')", "(1,1,5,1),(2,1,5,1)", {"Shipped"}, {"1|1", "2|1"});
    row("part filled", "(1,1,10,'')", "(1,1,4,1)", {"Part.Shipped"}, {"1|1"});
    row("invoice lowered below the order", "(1,1,10,'Shipped')", "(1,1,4,1)", {"Part.Shipped"}, {"1|1"});
    row("invoice line gone", "(1,1,10,'Shipped')", "", {""}, {});
    row("Null state is never changed", "(1,1,10,NULL)", "(1,1,10,1)", {"NULL"}, {"1|1"});
    row("item changed, another line has the old item", "(1,2,10,'Shipped'),(2,1,10,'')", "(1,1,10,1)",
        {"", "Shipped"}, {"1|2"});
    // The matching order line comes before the one linked so far. Moving the link leaves 6 of 10
    // invoiced there, hence Part.Shipped.
    row("item changed, old item on a later line", "(1,1,10,''),(2,2,10,'Part.Shipped')", "(1,1,6,2)",
        {"Part.Shipped", ""}, {"1|1"});
    // Without an order line for item 1 the link becomes 0 instead of staying on a line of another
    // item.
    row("item changed, no line of the old item", "(1,2,10,'Shipped')", "(1,1,10,1)", {""}, {"1|0"});
    row("two order lines of one item", "(1,1,10,''),(2,1,5,'')", "(1,1,10,1)", {"Shipped", ""}, {"1|1"});
}

void tst_OrderAllocation::refresh()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, orderLines);
    QFETCH(QString, invoiceLines);
    QFETCH(QStringList, states);
    QFETCH(QStringList, links);
    StockTestDb::Db db(engine);
    // SO-1 is assigned before key 50 is inserted, so that line keeps SO-2. It is invoiced in full
    // (3 of 3) with an empty state, so a refresh that reached it would show as Shipped.
    db.exec(QStringLiteral(
        "INSERT INTO Product (ProductKey, ProductName, FullName, ProdType) VALUES (1,'W','Widget',2),(2,'G','Gadget',2);"
        "INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Status) VALUES (1,'SO-1',0,'2024-01-01 00:00:00',0),(2,'SO-2',0,'2024-01-01 00:00:00',0);"
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) VALUES (1,'INV-1',0,'2024-02-01 00:00:00',0);"
        "INSERT INTO OrderDetail (InvDetKey, ProductKey, Quantity, AllocStatus) VALUES %1;"
        "UPDATE OrderDetail SET InvNomer='SO-1';"
        // A line of another order that must stay as it is.
        "INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, Quantity, AllocStatus) VALUES (50,'SO-2',1,3,'');"
        "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, OrdDetKey) VALUES (50,'INV-1',1,3,50);")
                .arg(orderLines));
    // An empty VALUES list is a syntax error, so the row without invoice lines skips this insert.
    if (!invoiceLines.isEmpty())
        db.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, ProductKey, Quantity, OrdDetKey) VALUES %1;"
                               "UPDATE InvoiceDetail SET InvNomer='INV-1'").arg(invoiceLines));

    const QString stateQuery = QStringLiteral("SELECT AllocStatus FROM OrderDetail WHERE InvDetKey < 50 ORDER BY InvDetKey");
    const QString linkQuery = QStringLiteral("SELECT InvDetKey, OrdDetKey FROM InvoiceDetail WHERE InvDetKey < 50 ORDER BY InvDetKey");
    const QString otherQuery = QStringLiteral("SELECT o.AllocStatus, i.OrdDetKey FROM OrderDetail o, InvoiceDetail i WHERE o.InvDetKey = 50 AND i.InvDetKey = 50");
    // Read before the refresh, because the check afterwards compares against this snapshot.
    const QStringList other = db.rows(otherQuery);

    Module1::RefreshOrderShipStatus(1);
    QCOMPARE(db.rows(stateQuery), states);
    QCOMPARE(db.rows(linkQuery), links);
    QCOMPARE(db.rows(otherQuery), other);

    // Running it again changes nothing.
    const QStringList everything = db.rows(QStringLiteral("SELECT InvDetKey, AllocStatus FROM OrderDetail ORDER BY InvDetKey"))
        + db.rows(QStringLiteral("SELECT InvDetKey, OrdDetKey FROM InvoiceDetail ORDER BY InvDetKey"));
    Module1::RefreshOrderShipStatus(1);
    QCOMPARE(db.rows(QStringLiteral("SELECT InvDetKey, AllocStatus FROM OrderDetail ORDER BY InvDetKey"))
                 + db.rows(QStringLiteral("SELECT InvDetKey, OrdDetKey FROM InvoiceDetail ORDER BY InvDetKey")),
             everything);
}

TRO_TEST_GUILESS_MAIN(tst_OrderAllocation)
#include "tst_orderallocation.moc"
