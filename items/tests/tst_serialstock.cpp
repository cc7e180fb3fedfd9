// Serial numbers and warranty lots still in stock, counted from receipts,
// saved issues (returns first) and the open document's unsaved lines.

#include "items/SerialStock.h"
#include "items/tests/StockTestDb.h"
#include "testsupport/TestMain.h"

#include <QtTest>

namespace {

// The open document's line set: (item, quantity, serial, warranty).
struct Line
{
    int item;
    double quantity;
    QString serial;
    QVariant warranty;
};

ado::RecordsetPtr lineSet(const QList<Line> &lines)
{
    auto rs = ado::Recordset::create();
    rs->appendField(QStringLiteral("ProductKey"), ado::adInteger);
    rs->appendField(QStringLiteral("Quantity"), ado::adDouble);
    rs->appendField(QStringLiteral("Serial"), ado::adVarWChar, 50);
    rs->appendField(QStringLiteral("Warranty"), ado::adDate);
    rs->setLockType(ado::adLockBatchOptimistic);
    rs->Open();
    for (const Line &l : lines) {
        rs->AddNew();
        rs->setValue(u"ProductKey", l.item);
        rs->setValue(u"Quantity", l.quantity);
        rs->setValue(u"Serial", l.serial);
        rs->setValue(u"Warranty", l.warranty);
        rs->Update();
    }
    if (rs->RecordCount() > 0)
        rs->MoveFirst();
    return rs;
}

// S1 received at _Company and sold once on INV-1; S2 received at North.
const char *const kSerials = R"SQL(
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType) VALUES (1,'W','Widget',2);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status) VALUES (1,'R-1',0,'2024-01-01 00:00:00',1,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Serial, Warehouse, Status) VALUES
 (1,'R-1',1,1,'S1',1,0),(2,'R-1',1,1,'S2',2,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) VALUES
 (1,'INV-1',0,'2024-02-01 00:00:00',0),(2,'INV-2',0,'2024-02-02 00:00:00',0),(3,'CR-1',0,'2024-02-03 00:00:00',0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Serial, Warehouse, Status, InvKey) VALUES
 (1,'INV-1',1,1,'S1',1,0,1);
)SQL";

}

class tst_SerialStock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void serials();
    void checkSerial_data();
    void checkSerial();
    void warrantyLots();
    void undatedReceipts();
    void stockWithoutDate_data();
    void stockWithoutDate();
};

void tst_SerialStock::serials()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    StockTestDb::Db db(engine);
    db.exec(QString::fromUtf8(kSerials));
    PickList list;
    const ado::RecordsetPtr none = lineSet({});

    // Received once and sold once: absent.
    Module1::FillSerialList(list, 1, 0, none, 0);
    QCOMPARE(list.texts(), QStringList{QStringLiteral("S2")});
    QCOMPARE(Module1::SerialStockQuantity(1, 0, none, 0, QStringLiteral("S1")), 0.0);
    // Per location: S2 is at North only.
    Module1::FillSerialList(list, 1, 1, none, 0);
    QVERIFY(list.texts().isEmpty());
    QCOMPARE(Module1::SerialStockQuantity(1, 2, none, 0, QStringLiteral("s2 ")), 1.0);

    // Returned on a credit line: back. A serial returned but never received
    // forms a batch of its own.
    db.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Serial, Warehouse, Status, InvKey) VALUES"
                           " (2,'CR-1',1,-1,'S1',1,0,3),(3,'CR-1',1,-1,'S9',1,0,3)"));
    Module1::FillSerialList(list, 1, 0, none, 0);
    QCOMPARE(list.texts(), (QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S9")}));
    QCOMPARE(Module1::SerialStockQuantity(1, 0, none, 0, QStringLiteral("S1")), 1.0);

    // The open invoice's unsaved line lowers S1; its own saved line (INV-2)
    // is left out so it does not count twice.
    db.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Serial, Warehouse, Status, InvKey) VALUES"
                           " (4,'INV-2',1,1,'S2',2,0,2)"));
    const ado::RecordsetPtr open = lineSet({{1, 1, QStringLiteral("S1"), {}}, {1, 1, QStringLiteral("S2"), {}},
                                            {7, 1, QStringLiteral("S9"), {}}});
    Module1::FillSerialList(list, 1, 0, open, 2);
    QCOMPARE(list.texts(), QStringList{QStringLiteral("S9")});
    QCOMPARE(Module1::SerialStockQuantity(1, 0, open, 2, QStringLiteral("S2")), 0.0);
    QCOMPARE(Module1::SerialStockQuantity(1, 0, none, 2, QStringLiteral("S2")), 1.0);
    QCOMPARE(Module1::SerialStockQuantity(1, 0, none, 0, QStringLiteral("S2")), 0.0);
    // The caller's line set is not moved.
    QCOMPARE(open->AbsolutePosition(), qsizetype(1));
}

void tst_SerialStock::checkSerial_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("invKey");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("expected");
    const QString other = QStringLiteral(" with serial number X is locate on other warehouse. Check the field serial number");
    auto row = [&](const char *name, int w, int k, const char *s, const QString &x) {
        QTest::newRow(name) << w << k << QString::fromLatin1(s) << x;
    };
    row("sold out at this location", 2, 0, "X", other);
    row("still at this location", 1, 0, "X", QString());
    row("never received here", 3, 0, "X", QString());
    row("re-saving the selling invoice", 2, 5, "X", QString());
    row("never received", 1, 0, "Y", QString());
    row("apostrophe", 1, 0, "O'X", QString());
}

// X received once at _Company and once at North, sold once at North.
void tst_SerialStock::checkSerial()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, location);
    QFETCH(int, invKey);
    QFETCH(QString, serial);
    QFETCH(QString, expected);
    StockTestDb::Db db(engine);
    db.exec(QStringLiteral(R"SQL(
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType) VALUES (1,'W','Widget',2);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Serial, Warehouse, Status) VALUES
 (1,'R-1',1,1,'X',1,0),(2,'R-2',1,1,'X',2,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) VALUES (5,'INV-5',0,'2024-02-01 00:00:00',0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Serial, Warehouse, Status, InvKey) VALUES
 (1,'INV-5',1,1,'X',2,0,5),(2,'GONE',1,5,'X',2,0,NULL);
)SQL"));
    QCOMPARE(Module1::CheckSerialStock(1, serial, location, invKey, 1), expected);

    // Sold at both locations: sold and absent everywhere.
    db.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Serial, Warehouse, Status, InvKey)"
                           " VALUES (3,'INV-5',1,1,'X',1,0,5)"));
    if (serial == QLatin1String("X") && invKey == 0)
        QCOMPARE(Module1::CheckSerialStock(1, serial, location, 0, 1),
                 QStringLiteral(" with serial number X is sold and absent. "));
}

// Lots of January 10 (5) and March 1 (3) with 6 sold under January.
void tst_SerialStock::warrantyLots()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    StockTestDb::Db db(engine);
    db.exec(QStringLiteral(R"SQL(
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType) VALUES (1,'W','Widget',2);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warranty, Warehouse, Status) VALUES
 (1,'R-1',1,3,'2024-03-01 00:00:00',1,0),(2,'R-1',1,5,'2024-01-10 00:00:00',1,0),(3,'R-2',1,4,'2024-05-01 00:00:00',2,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) VALUES (1,'INV-1',0,'2024-02-01 00:00:00',0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warranty, Warehouse, Status, InvKey) VALUES
 (1,'INV-1',1,6,'2024-01-10 00:00:00',1,0,1);
)SQL"));
    const ado::RecordsetPtr none = lineSet({});
    PickList list;
    Module1::FillWarrantyList(list, 1, 1, none, 0);
    QCOMPARE(list.texts(), (QStringList{QStringLiteral("01/10/2024 00:00 |   -1"), QStringLiteral("03/01/2024 00:00 |   3")}));
    Module1::FillWarrantyList(list, 1, 0, none, 0);
    QCOMPARE(list.count(), 3);

    const QDateTime march(QDate(2024, 3, 1), QTime(0, 0));
    Module1::WarrantyBatch lot = Module1::EarliestWarrantyLot(1, 1, none, 0);
    QCOMPARE(lot.Quantity, 3.0);
    QCOMPARE(lot.Warranty.date(), march.date());
    QCOMPARE(lot.ProductKey, 1);
    QCOMPARE(lot.Warehouse, 1);
    QCOMPARE(Module1::WarrantyLotQuantity(1, 1, none, 0, march), 3.0);
    QCOMPARE(Module1::WarrantyLotQuantity(1, 1, none, 0, QDateTime(QDate(2024, 1, 10), QTime(0, 0))), -1.0);
    QCOMPARE(Module1::WarrantyLotQuantity(1, 1, none, 0, QDateTime(QDate(2024, 1, 11), QTime(0, 0))), 0.0);

    // Unsaved lines of the open document: two from March leave one; a line
    // without a date counts against no dated lot.
    const ado::RecordsetPtr open = lineSet({{1, 2, QString(), march}, {1, 9, QString(), {}}});
    QCOMPARE(Module1::WarrantyLotQuantity(1, 1, open, 0, march), 1.0);
    lot = Module1::EarliestWarrantyLot(1, 1, open, 0);
    QCOMPARE(lot.Quantity, 1.0);
    // Everything at _Company used up: the lot at North is the earliest over all locations.
    const ado::RecordsetPtr all = lineSet({{1, 3, QString(), march}});
    QCOMPARE(Module1::EarliestWarrantyLot(1, 1, all, 0).Quantity, 0.0);
    QVERIFY(!Module1::EarliestWarrantyLot(1, 1, all, 0).Warranty.isValid());
    QCOMPARE(Module1::EarliestWarrantyLot(1, 0, all, 0).Warranty.date(), QDate(2024, 5, 1));
}

// Receipts without any date give an empty list (the caller opens the date
// picker); undated batches beside dated ones are listed as "<none>".
void tst_SerialStock::undatedReceipts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    StockTestDb::Db db(engine);
    db.exec(QStringLiteral(R"SQL(
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType) VALUES (1,'W','Widget',2);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warranty, Warehouse, Status) VALUES (1,'R-1',1,3,NULL,1,0);
)SQL"));
    const ado::RecordsetPtr none = lineSet({});
    PickList list;
    Module1::FillWarrantyList(list, 1, 0, none, 0);
    QVERIFY(list.texts().isEmpty());
    QCOMPARE(Module1::EarliestWarrantyLot(1, 0, none, 0).Quantity, 0.0);

    db.exec(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warranty, Warehouse, Status)"
                           " VALUES (2,'R-1',1,2,'2025-06-30 00:00:00',1,0)"));
    Module1::FillWarrantyList(list, 1, 0, none, 0);
    QCOMPARE(list.texts(), (QStringList{QStringLiteral("<none>") + QString(14, u' ') + QStringLiteral(" |   3"), QStringLiteral("06/30/2025 00:00 |   2")}));
}

void tst_SerialStock::stockWithoutDate_data()
{
    QTest::addColumn<QString>("receipts"); // extra ReceiverDetail rows beside 4 dated units at _Company
    QTest::addColumn<QString>("sold");     // InvoiceDetail rows of another document
    QTest::addColumn<double>("open");      // units on the open document's lines without a date
    QTest::addColumn<double>("left");
    const QString none;
    QTest::newRow("dated lots only") << none << none << 2.0 << -2.0;
    QTest::newRow("dated lots only, no line") << none << none << 0.0 << 0.0;
    QTest::newRow("undated lot short") << "(2,'R-1',1,3,NULL,1,0)" << none << 5.0 << -2.0;
    QTest::newRow("undated lot, part sold") << "(2,'R-1',1,3,NULL,1,0)" << "(1,'INV-1',1,1,NULL,1,0,1)" << 1.0 << 1.0;
    QTest::newRow("undated lot elsewhere") << "(2,'R-1',1,3,NULL,2,0)" << none << 1.0 << -1.0;
    QTest::newRow("zero-dated lot") << "(2,'R-1',1,3,'1899-12-30 00:00:00',1,0)" << none << 2.0 << 1.0;
}

// What is left without an expiration date, at _Company, of an item that
// also has dated lots: the undated lot less what other documents and the
// open document's lines without a date take; nothing received without a
// date leaves the open lines short by all they take.
void tst_SerialStock::stockWithoutDate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, receipts);
    QFETCH(QString, sold);
    QFETCH(double, open);
    QFETCH(double, left);
    StockTestDb::Db db(engine);
    db.exec(QStringLiteral(R"SQL(
INSERT INTO Product (ProductKey, ProductName, FullName, ProdType) VALUES (1,'W','Widget',2);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) VALUES (1,'INV-1',0,'2024-02-01 00:00:00',0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warranty, Warehouse, Status) VALUES
 (1,'R-1',1,4,'2025-06-30 00:00:00',1,0);
)SQL"));
    if (!receipts.isEmpty())
        db.exec(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warranty, "
                               "Warehouse, Status) VALUES ") + receipts);
    if (!sold.isEmpty())
        db.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warranty, Warehouse, "
                               "Status, InvKey) VALUES ") + sold);
    // The open document holds a dated line too, which takes nothing undated.
    QList<Line> lines{{1, 1, QString(), QDateTime(QDate(2025, 6, 30), QTime(0, 0))}};
    if (open > 0)
        lines << Line{1, open, QString(), {}};
    QCOMPARE(Module1::WarrantyLotQuantity(1, 1, lineSet(lines), 0, QDateTime()), left);
    // The dated lot keeps its own count.
    QCOMPARE(Module1::WarrantyLotQuantity(1, 1, lineSet(lines), 0, QDateTime(QDate(2025, 6, 30), QTime(0, 0))), 3.0);
}

TRO_TEST_GUILESS_MAIN(tst_SerialStock)
#include "tst_serialstock.moc"
