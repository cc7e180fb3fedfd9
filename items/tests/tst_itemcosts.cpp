// First-in first-out and average item costs from receipt layers, and the
// refresh of item costs after a save as the company's options ask.

#include "items/ItemCosts.h"
#include "items/tests/StockTestDb.h"
#include "testsupport/TestMain.h"

#include <QtTest>

namespace {

// Layers of item 1 in date order: 4 @ 1.00, 10 @ 2.00, 5 @ 3.00 (the
// second split over two lines of one receipt, the third entered first);
// 2 issued. A cancelled receipt, a receipt with an empty status and a built
// assembly form no layer.
const char *const kLayers = R"SQL(
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType, YourCost) VALUES (1,'W','Widget',2,9),(2,'K','Kit',12,0);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status) VALUES
 (1,'R-3',0,'2024-03-01 00:00:00',1,0),(2,'R-1',0,'2024-01-01 00:00:00',1,0),(3,'R-2',0,'2024-02-01 00:00:00',1,0),
 (4,'R-X',0,'2024-01-15 00:00:00',1,2),(5,'R-N',0,'2024-01-16 00:00:00',1,NULL);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Costs, Warehouse, Status) VALUES
 (1,'R-3',1,5,3,1,0),(2,'R-1',1,4,1,1,0),(3,'R-2',1,6,2,1,0),(4,'R-2',1,4,2,2,0),
 (5,'R-X',1,100,50,1,2),(6,'R-N',1,100,60,1,0),(7,'m',1,100,70,1,0),(8,'m',2,3,20,1,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) VALUES
 (1,'INV-1',0,'2024-04-01 00:00:00',0),(2,'TR-1',3,'2024-04-02 00:00:00',0),(3,'INV-C',0,'2024-04-03 00:00:00',2);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warehouse, Status, InvKey) VALUES
 (1,'INV-1',1,2,1,0,1),(2,'TR-1',1,8,1,0,2),(3,'INV-C',1,8,1,2,3);
)SQL";

}

// Feeds receipts and issues into an emptied database and compares the cost functions with sums
// worked out by hand. The engine rows are global, so each test runs on every engine.
class tst_ItemCosts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void fifo_data();
    void fifo();
    void sameDateTwoCosts();
    void refresh_data();
    void refresh();
};

// The layers hold 19 pieces worth 39. Two are issued from the oldest layer, which leaves 17 worth
// 37, hence 37/17 on hand. The transfer TR-1 and the cancelled INV-C do not count as issues.
void tst_ItemCosts::fifo_data()
{
    QTest::addColumn<double>("issuedMore"); // added to the 2 already issued
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("costOfQuantity");
    QTest::addColumn<double>("costOnHand");
    auto row = [&](const char *name, double more, double q, double c, double h) {
        QTest::newRow(name) << more << q << c << h;
    };
    // Two pieces are left at 1.00 and four follow at 2.00: 10 for 6 pieces.
    row("worked example, 6", 0, 6, 10.0 / 6, 37.0 / 17);
    // Quantity 0 asks for the cost of the next piece to go out.
    row("worked example, 0", 0, 0, 1.0, 37.0 / 17);
    row("fits the first layer", 0, 2, 1.0, 37.0 / 17);
    // Only 17 pieces are there, worth 37, yet the sum is divided by the 30 asked for; the missing
    // pieces add no cost.
    row("beyond every layer", 0, 30, 37.0 / 30, 37.0 / 17);
    // With nothing left, the cost of the last layer, 3.00, still answers for a quantity, while the
    // cost on hand is 0.
    row("all issued", 17, 0, 3.0, 0.0);
    row("more than received", 25, 4, 3.0, 0.0);
    // 13 issued leave one piece at 2.00 and five at 3.00. Three pieces cost 2 + 3 + 3 = 8, and all
    // six cost 17.
    row("into the last layer", 11, 3, 8.0 / 3, 17.0 / 6);
}

void tst_ItemCosts::fifo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(double, issuedMore);
    QFETCH(double, quantity);
    QFETCH(double, costOfQuantity);
    QFETCH(double, costOnHand);
    StockTestDb::Db db(engine);
    db.exec(QString::fromUtf8(kLayers));
    // The extra line has a NULL status and still counts as issued, unlike a receipt whose status
    // is NULL, which forms no layer.
    if (issuedMore != 0)
        db.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warehouse, Status, InvKey)"
                               " VALUES (10,'INV-1',1,%1,1,NULL,1)").arg(issuedMore));
    // Both sides are rounded to four decimals, so the order in which an engine adds up fractions
    // does not matter.
    QCOMPARE(qRound64(Module1::FifoCostOfQuantity(1, quantity) * 10000), qRound64(costOfQuantity * 10000));
    QCOMPARE(qRound64(Module1::FifoCostOnHand(1) * 10000), qRound64(costOnHand * 10000));
    // The figures of the worked example to four places.
    if (issuedMore == 0 && quantity == 6) {
        QCOMPARE(QString::number(Module1::FifoCostOfQuantity(1, 6), 'f', 4), QStringLiteral("1.6667"));
        QCOMPARE(QString::number(Module1::FifoCostOnHand(1), 'f', 4), QStringLiteral("2.1765"));
    }
    // A built assembly never forms a layer; nothing received means 0.
    QCOMPARE(Module1::FifoCostOfQuantity(2, 1), 0.0);
    QCOMPARE(Module1::FifoCostOnHand(2), 0.0);
    // Item 99 does not exist; with no last layer to fall back on the answer is 0.
    QCOMPARE(Module1::FifoCostOfQuantity(99, 0), 0.0);
}

// Two receipts of one date at two costs are two layers, in receipt-line order.
void tst_ItemCosts::sameDateTwoCosts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    StockTestDb::Db db(engine);
    db.exec(QStringLiteral(R"SQL(
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType) VALUES (1,'W','Widget',2);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status) VALUES
 (1,'R-1',0,'2024-01-01 00:00:00',1,0),(2,'R-2',0,'2024-01-01 00:00:00',2,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Costs, Warehouse, Status) VALUES
 (1,'R-1',1,2,5,1,0),(2,'R-2',1,2,1,1,0);
)SQL"));
    // This tells two layers from a merged one: the next piece costs 5, where a single layer of
    // both receipts would give 12/4 = 3. For all four pieces the two ways agree.
    QCOMPARE(Module1::FifoCostOfQuantity(1, 0), 5.0);
    QCOMPARE(Module1::FifoCostOfQuantity(1, 4), 3.0);
    QCOMPARE(Module1::FifoCostOnHand(1), 3.0);
}

// After a receipt the cost is refreshed whatever TaxInv says; after a sale it takes both FIFO and
// TaxInv set to 1. FIFO stores the cost of the next piece, 1.00, and the average method the
// average of the pieces on hand, 37/17.
void tst_ItemCosts::refresh_data()
{
    QTest::addColumn<int>("method");       // Company.TaxRate: 0 average, 1 FIFO
    QTest::addColumn<int>("afterSales");   // Company.TaxInv
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<double>("expected");  // -1: nothing written
    auto row = [&](const char *name, int m, int s, bool r, double x) {
        QTest::newRow(name) << m << s << r << x;
    };
    row("receipt, FIFO", 1, 0, true, 1.0);
    row("receipt, average", 0, 0, true, 37.0 / 17);
    row("sale, FIFO, asked", 1, 1, false, 1.0);
    row("sale, FIFO, not asked", 1, 0, false, -1);
    row("sale, average", 0, 1, false, -1);
}

void tst_ItemCosts::refresh()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, method);
    QFETCH(int, afterSales);
    QFETCH(bool, receipt);
    QFETCH(double, expected);
    StockTestDb::Db db(engine);
    db.exec(QString::fromUtf8(kLayers));
    db.exec(QStringLiteral("INSERT INTO Company (CompanyName, TaxRate, TaxInv) VALUES ('Us',%1,%2)").arg(method).arg(afterSales));
    const auto kind = receipt ? Module1::CostRefresh::AfterReceipt : Module1::CostRefresh::AfterSale;
    // The item is passed twice, as two lines of one document would do, and must come back once.
    const QMap<int, double> written = Module1::RefreshItemCosts({1, 1}, kind);
    const double stored = db.scalar(QStringLiteral("SELECT YourCost FROM Product WHERE ProductKey=1")).toDouble();
    if (expected < 0) {
        QVERIFY(written.isEmpty());
        // 9 is the YourCost that the layer script gave the item, so it shows that nothing was
        // written.
        QCOMPARE(stored, 9.0);
    } else {
        QCOMPARE(written.size(), 1);
        QCOMPARE(qRound64(stored * 10000), qRound64(expected * 10000));
    }
}

TRO_TEST_GUILESS_MAIN(tst_ItemCosts)
#include "tst_itemcosts.moc"
