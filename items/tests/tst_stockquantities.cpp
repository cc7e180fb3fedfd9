// Stock quantities over all locations, per location, for reports, per
// vendor and allocated, on both engines.

#include "items/StockQuantities.h"
#include "items/tests/StockTestDb.h"
#include "testsupport/TestMain.h"

#include <QtTest>

namespace {

// Item 1 a stocked part, 2 a non-stock part, 3 a service, 4 non-depleting.
// Item 1: 10 received at _Company, 3 invoiced there, 1 on a cancelled
// invoice there.
const char *const kItems = R"SQL(
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType, NonStock, NonDepleting) VALUES
 (1,'W','Widget',2,0,0),(2,'N','Nonstock',2,1,0),(3,'S','Service',1,0,0),(4,'D','Download',2,0,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status) VALUES
 (1,'R-1',0,'2024-01-05 00:00:00',1,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Costs, Warehouse, Status, Transfer) VALUES
 (1,'R-1',1,10,2,1,0,0),(2,'R-1',2,4,1,1,0,0),(3,'R-1',4,6,1,1,0,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) VALUES
 (1,'INV-1',0,'2024-02-01 00:00:00',0),(2,'INV-C',0,'2024-02-02 00:00:00',2);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warehouse, Status, OrdDetKey, InvKey) VALUES
 (1,'INV-1',1,3,1,0,0,1),(2,'INV-C',1,1,1,2,0,2),(3,'INV-1',4,2,1,0,0,1);
)SQL";

// A transfer of 5 of item 1 from _Company (1) to North (2).
const char *const kTransfer = R"SQL(
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) VALUES (9,'TR-1',3,'2024-03-01 00:00:00',0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warehouse, Status, OrdDetKey, InvKey) VALUES
 (9,'TR-1',1,5,1,0,0,9);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Costs, Warehouse, Status, Transfer) VALUES
 (9,'t',1,5,2,2,0,9);
)SQL";

QMap<int, double> locations(int item)
{
    QMap<int, double> m;
    for (const Module1::LocationQuantity &q : Module1::LocationQuantities(item))
        m.insert(q.PKey, q.Quantity);
    return m;
}

QMap<int, double> reportFigures(int location)
{
    QMap<int, double> m;
    ado::RecordsetPtr rs = Module1::OpenStockOnLocation(location);
    for (; !rs->EOF_(); rs->MoveNext())
        m.insert(rs->Fields(QStringLiteral("ProductKey")).Value().toInt(),
                 rs->Fields(QStringLiteral("On_Location")).Value().toDouble());
    return m;
}

}

class tst_StockQuantities : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void figures();
    void locationLists();
    void nonStock();
    void allocatedAndDocuments();
    void vendorList();
    void vendorListNullAndZeroVendor();
};

// Which lines count where: the cancelled invoice lowers the per-location
// figure only; a transfer moves 5 from one location to the other and leaves
// the overall figure alone.
void tst_StockQuantities::figures()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    StockTestDb::Db db(engine);
    db.exec(QString::fromUtf8(kItems));

    QCOMPARE(Module1::StockOnHand(1), 7.0);
    QMap<int, double> before = locations(1);
    QCOMPARE(before.value(1), 6.0);  // 10 - 3 - 1 (cancelled still counts here)
    QCOMPARE(before.value(2), 0.0);
    QCOMPARE(reportFigures(1).value(1), 7.0); // cancelled does not count for reports

    db.exec(QString::fromUtf8(kTransfer));
    const QMap<int, double> after = locations(1);
    QCOMPARE(after.value(1) - before.value(1), -5.0);
    QCOMPARE(after.value(2) - before.value(2), 5.0);
    QCOMPARE(after.value(3), 0.0);
    QCOMPARE(Module1::StockOnHand(1), 7.0);
    QCOMPARE(reportFigures(1).value(1), 2.0);
    QCOMPARE(reportFigures(2).value(1), 5.0);
    // A non-depleting item: issues never lower the report figure.
    QCOMPARE(reportFigures(1).value(4), 6.0);
    QCOMPARE(reportFigures(3).value(1), 0.0);
    QCOMPARE(reportFigures(1).size(), 4);

    // Every figure equals the lines summed independently.
    const double received = db.scalar(QStringLiteral("SELECT SUM(ToDayReceiv) FROM ReceiverDetail WHERE ProductKey=1 AND Warehouse=1")).toDouble();
    const double issued = db.scalar(QStringLiteral("SELECT SUM(Quantity) FROM InvoiceDetail WHERE ProductKey=1 AND Warehouse=1")).toDouble();
    QCOMPARE(after.value(1), received - issued);

    QString name = QStringLiteral("untouched");
    QCOMPARE(Module1::FirstLocationWithStock(1, name), 1);
    QCOMPARE(name, QStringLiteral("_Company"));
    name = QStringLiteral("untouched");
    QCOMPARE(Module1::FirstLocationWithStock(3, name), 0);
    QCOMPARE(name, QStringLiteral("untouched"));
}

void tst_StockQuantities::locationLists()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    StockTestDb::Db db(engine);
    db.exec(QString::fromUtf8(kItems));
    db.exec(QString::fromUtf8(kTransfer));
    db.exec(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status) VALUES (20,'R-1',1,2.5,3,0);"
                           "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warehouse, Status, InvKey) VALUES (20,'INV-1',1,5,3,0,1);"));

    PickList list;
    Module1::FillLocationStockList(list, 1, true);
    QCOMPARE(list.texts(), (QStringList{QStringLiteral("<Item on locations>"), QStringLiteral("______________________"),
                                        QStringLiteral("1    _Company"), QStringLiteral("5    North"),
                                        QStringLiteral("-2.5    South")}));
    QCOMPARE(list.at(2).data.toInt(), 1);
    QCOMPARE(list.at(4).data.toInt(), 3);

    Module1::FillLocationStockList(list, 3, false);
    QCOMPARE(list.texts(), (QStringList{QStringLiteral("<Add new>"), QStringLiteral("______________________"),
                                        QStringLiteral("0    _Company"), QStringLiteral("0    North"),
                                        QStringLiteral("0    South")}));
    Module1::FillLocationStockList(list, 3, true);
    QCOMPARE(list.count(), 2);
}

void tst_StockQuantities::nonStock()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    StockTestDb::Db db(engine);
    db.exec(QString::fromUtf8(kItems));
    QCOMPARE(Module1::StockOnHand(2), 0.0);
    QCOMPARE(Module1::StockOnHand(99), 0.0);
    QVERIFY(!Module1::IsNonStockProduct(1));
    QVERIFY(Module1::IsNonStockProduct(2));
    QVERIFY(Module1::IsNonStockProduct(3));
    QVERIFY(Module1::IsNonStockProduct(4));
    QVERIFY(Module1::IsNonStockProduct(99));
}

void tst_StockQuantities::allocatedAndDocuments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    StockTestDb::Db db(engine);
    db.exec(QString::fromUtf8(kItems));
    db.exec(QStringLiteral(R"SQL(
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Status) VALUES (1,'SO-1',0,'2024-01-01 00:00:00',0);
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, Quantity, Status, AllocStatus) VALUES
 (1,'SO-1',1,10,0,''),(2,'SO-1',1,4,0,'Cancelled'),(3,'SO-1',1,7,0,NULL),(4,'SO-1',1,2,2,''),(5,'SO-1',1,1,NULL,'Part.Shipped');
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warehouse, Status, OrdDetKey, InvKey) VALUES
 (30,'INV-1',1,4,1,0,1,1),(31,'INV-C',1,9,1,2,1,2);
INSERT INTO POrder (POrdKey, POrdNomer, Date, Vendor, Status) VALUES (1,'P''1','2024-01-01 00:00:00',1,0);
INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, ProductKey, Quantity) VALUES (7,'P''1',1,3,1),(8,'P''1',1,1,5),(9,'P''1',1,1,6);
)SQL"));
    // 10 + 1 ordered (cancelled, Null state and cancelled line left out), 4 delivered.
    QCOMPARE(Module1::AllocatedQuantity(1), 7.0);
    QCOMPARE(Module1::AllocatedQuantity(3), 0.0);

    QCOMPARE(Module1::InvoiceProductQuantity(1, 1), 7.0);
    QCOMPARE(Module1::InvoiceProductQuantity(0, 1), 0.0);
    QCOMPARE(Module1::InvoiceProductQuantity(1, 3), 0.0);

    QCOMPARE(Module1::POrderLineKey(QStringLiteral("P'1"), 1), 8);
    QCOMPARE(Module1::POrderLineKey(QStringLiteral("P'1"), 2), 0);
    QCOMPARE(Module1::POrderLineKey(QString(), 1), 0);
    QCOMPARE(Module1::POrderLineKey(QStringLiteral("P'1"), 0), 0);
}

// Issues recorded against a vendor come from that vendor's receipts first,
// oldest first; the rest from the oldest receipts of any vendor.
void tst_StockQuantities::vendorList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    StockTestDb::Db db(engine);
    db.exec(QStringLiteral(R"SQL(
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType) VALUES (1,'W','Widget',2);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status) VALUES
 (1,'RA1',0,'2024-01-01 00:00:00',1,0),(2,'RB',0,'2024-02-01 00:00:00',2,0),(3,'RA2',0,'2024-03-01 00:00:00',1,0),
 (4,'RX',0,'2024-04-01 00:00:00',2,2);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, Quantity, ToDayReceiv, Warehouse, Status) VALUES
 (1,'RA2',1,5,5,1,0),(2,'RB',1,5,5,1,0),(3,'RA1',1,5,5,1,0),(4,'RX',1,9,9,1,2);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) VALUES (1,'INV-1',0,'2024-05-01 00:00:00',0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warehouse, Status, VendorK, InvKey) VALUES
 (1,'INV-1',1,7,1,0,1,1),(2,'INV-1',1,3,1,0,0,1);
)SQL"));
    PickList list;
    Module1::FillVendorStockList(list, 1);
    QCOMPARE(list.texts(), (QStringList{QString(), QStringLiteral("3    Alder Supply"), QStringLiteral("2    Birch Parts")}));
    QCOMPARE(list.at(1).data.toInt(), 1);
    QCOMPARE(list.at(2).data.toInt(), 2);

    // Built assemblies have no header: their units stand under no vendor.
    db.exec(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, Quantity, ToDayReceiv, Warehouse, Status) VALUES (5,'m',1,4,4,1,0)"));
    Module1::FillVendorStockList(list, 1);
    // The 3 taken from any receipt now come from the header-less row, which is first.
    QCOMPARE(list.texts(), (QStringList{QString(), QStringLiteral("1    "), QStringLiteral("3    Alder Supply"),
                                        QStringLiteral("5    Birch Parts")}));
}

// Issue lines recorded against no vendor may hold a Null or a 0 vendor, and
// a credit line lowers what was issued. Both kinds take from any receipt, the
// Null group first, so the list is the same on both engines.
void tst_StockQuantities::vendorListNullAndZeroVendor()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    StockTestDb::Db db(engine);
    db.exec(QStringLiteral(R"SQL(
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType) VALUES (1,'W','Widget',2);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status) VALUES
 (1,'RA1',0,'2024-01-01 00:00:00',1,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, Quantity, ToDayReceiv, Warehouse, Status) VALUES
 (1,'m',1,2,2,1,0),(2,'RA1',1,3,3,1,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) VALUES (1,'INV-1',0,'2024-05-01 00:00:00',0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warehouse, Status, VendorK, InvKey) VALUES
 (1,'INV-1',1,-2,1,0,NULL,1),(2,'INV-1',1,3,1,0,0,1);
)SQL"));
    PickList list;
    Module1::FillVendorStockList(list, 1);
    // The credit of 2 (Null vendor) goes back to the header-less row, then
    // the 3 (vendor 0) come from it, leaving 1 there and 3 from Alder.
    QCOMPARE(list.texts(), (QStringList{QString(), QStringLiteral("1    "), QStringLiteral("3    Alder Supply")}));
    QCOMPARE(list.at(1).data.toInt(), 0);
    QCOMPARE(list.at(2).data.toInt(), 1);
}

TRO_TEST_GUILESS_MAIN(tst_StockQuantities)
#include "tst_stockquantities.moc"
