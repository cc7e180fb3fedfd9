// The stock check of a save ("Don't allow negative stocks"): what it refuses
// and what it lets stand, and that it reads the stock of every place a save
// takes more of with a few statements, however many lines the save has, on
// the save's own connection after its writes or, on a server, on a second
// connection before them.

#include "items/SaveStockCheck.h"
#include "items/tests/StockTestDb.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QtTest>

class tst_SaveStockCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void readsEveryPlaceAtOnce_data();
    void readsEveryPlaceAtOnce();
};

void tst_SaveStockCheck::readsEveryPlaceAtOnce_data()
{
    QTest::addColumn<int>("items");
    // How the stock is read: after the writes on the save's own connection,
    // or sent ahead on another connection before the writes (on a server
    // with that connection refused, never opened, or lost before the read is
    // sent). The server's second connection is opened once per process, so
    // the refused row comes first and the lost one last.
    QTest::addColumn<QString>("read");
    QTest::newRow("one item") << 1 << "after";
    QTest::newRow("40 items") << 40 << "after";
    // More places than one statement reads.
    QTest::newRow("1,200 items") << 1200 << "after";
    QTest::newRow("40 items, second connection refused") << 40 << "refused";
    QTest::newRow("40 items, read ahead") << 40 << "ahead";
    QTest::newRow("1,200 items, read ahead") << 1200 << "ahead";
    QTest::newRow("40 items, second connection lost") << 40 << "lost";
}

// Items 1 to n received 5 each at North; an invoice takes 2 of each there,
// 7 of every tenth item, 2 of item 1 at South (nothing received there) and 3
// of a non-stock item (nothing received): the refusal names the tenth items
// and item 1 at South, in item order, with what is left of each.
void tst_SaveStockCheck::readsEveryPlaceAtOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, items);
    QFETCH(QString, read);
    StockTestDb::Db db(engine);
    const QString series = QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                          "SELECT i FROM n) AS s")
                               .arg(items);
    const int nonStock = items + 1;
    db.exec(QStringLiteral("INSERT INTO Product (ProductKey, ProductName, FullName, ProdType, NonStock, NonDepleting) "
                           "SELECT i, 'P' || i, 'Item ' || i, 2, 0, 0 FROM %1;\n"
                           "INSERT INTO Product (ProductKey, ProductName, FullName, ProdType, NonStock, NonDepleting) "
                           "VALUES (%2, 'NS', 'Labour', 2, 1, 0);\n"
                           "INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status) "
                           "VALUES (1, 'R-1', 0, '2024-01-05 00:00:00', 1, 0);\n"
                           "INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status, Transfer) "
                           "SELECT 'R-1', i, 5, 2, 0, 0 FROM %1;\n"
                           "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) "
                           "VALUES (1, 'INV-1', 0, '2024-02-01 00:00:00', 0);")
                .arg(series)
                .arg(nonStock));
    ado::ConnectionPtr c = Module1::mConn;
    const QList<SaveStockCheck::Rows> rows{SaveStockCheck::issues(QStringLiteral("InvNomer = ?"), {QStringLiteral("INV-1")})};
    SaveStockCheck::Check check(true, QStringLiteral("invoice"));
    // What the lines written below take out, for a read sent ahead.
    SaveStockCheck::Check::Taken now;
    for (int i = 1; i <= items; ++i)
        now[{i, 2}] = i % 10 == 0 ? 7 : 2;
    now[{1, 3}] = 2;
    now[{nonStock, 2}] = 3;
    // The statements that read the document's rows or the stock, or lock
    // the items, on the save's own connection (not the test's own writes).
    int statements = 0;
    bool counting = true;
    c->setStatementLog([&statements, &counting](const QString &sql) {
        if (counting
            && (sql.contains(QLatin1String("InvoiceDetail")) || sql.contains(QLatin1String("ReceiverDetail"))
                || sql.contains(QLatin1String("pg_advisory_xact_lock"))))
            ++statements;
    });
    const bool refused = read == QLatin1String("refused") && db.isServer();
    const QString database = refused ? c->scalar(QStringLiteral("SELECT current_database()")).toString() : QString();
    // New sessions of the database are refused for the case, and allowed
    // again however it ends.
    struct Allow
    {
        ado::ConnectionPtr c;
        QString database;
        ~Allow()
        {
            if (database.isEmpty())
                return;
            if (c->transactionDepth() > 0)
                c->RollbackTrans();
            c->setStatementLog({});
            TestSupport::TestDatabase::runOnServer(
                QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(database));
        }
    } allow{c, database};
    if (refused)
        TestSupport::TestDatabase::runOnServer(
            QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(database));
    if (read == QLatin1String("lost") && db.isServer()) {
        // Every other session of the database ends (the second connection,
        // opened by the rows before), and is gone before the check sends.
        const QString others = QStringLiteral("FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                                              "pg_backend_pid()");
        QVERIFY(c->scalar(QStringLiteral("SELECT count(pg_terminate_backend(pid)) ") + others).toInt() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(c->scalar(QStringLiteral("SELECT count(*) ") + others).toInt(), 0, 5000);
    }
    c->BeginTrans();
    check.readStored(*c, rows);
    if (read != QLatin1String("after"))
        check.sendAhead(*c, now);
    counting = false;
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, Warehouse, Status, OrdDetKey) "
                              "SELECT 'INV-1', 1, i, CASE WHEN i % 10 = 0 THEN 7 ELSE 2 END, 2, 0, 0 FROM ")
               + series);
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, Warehouse, Status, OrdDetKey) "
                              "VALUES ('INV-1', 1, 1, 2, 3, 0, 0), ('INV-1', 1, ?, 3, 2, 0, 0)"),
               {nonStock});
    counting = true;
    const QString refusal = read == QLatin1String("after") ? check.verify(*c, rows) : check.verifyTaken(*c, now);
    c->setStatementLog({});
    c->RollbackTrans();

    QString expected = QStringLiteral("There is not enough stock to save this invoice:\nItem 1 at South: 0 left, the "
                                      "invoice takes 2.");
    for (int i = 10; i <= items; i += 10)
        expected += QStringLiteral("\nItem %1 at North: 5 left, the invoice takes 7.").arg(i);
    expected += QStringLiteral("\nNothing was saved. Another workstation may have taken these units since they were "
                               "entered: lower the quantity and save again.");
    QCOMPARE(refusal, expected);
    // The save's own rows, then on a server the locks and the stock of every
    // place (the stock on the second connection when read ahead), on a
    // database file the stock per thousand places.
    const int pieces = (items + 1 + 999) / 1000;
    // The stored rows, read again after the writes unless the save hands
    // them over. Read ahead, a database file's stock is read on a connection
    // of its own (up to a thousand places; beyond, after the writes).
    const bool after = read == QLatin1String("after");
    const int storedReads = after ? 2 : 1;
    if (db.isServer())
        QCOMPARE(statements, storedReads + (read == QLatin1String("ahead") ? 1 : 2));
    else
        QCOMPARE(statements, storedReads + (after || items + 1 > 1000 ? pieces : 0));
}

TRO_TEST_GUILESS_MAIN(tst_SaveStockCheck)
#include "tst_savestockcheck.moc"
