// The triggers of the document tables, driven by the engines' own
// command-line clients (sqlite3, psql) as another program writing to the
// database would: a line whose document is not stored is refused, lines
// stored before stay usable, and the counters of a document follow every
// writer (its header, its lines, the payments applied to it) but not the
// output marks.
#include "database/schema/Schema.h"
#include "database/schema/TriggersAside.h"
#include "platform/ado/Transaction.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QProcess>
#include <QtTest>

namespace documentcounters {

// Schema takes an engine value while the test database only tells server from file, so whatever is
// not a server counts as SQLite.
ado::Engine counterEngine(const TestSupport::TestDatabase &db)
{
    return db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
}

// Creates the tables without their triggers, so that a case can store lines whose document is
// missing before it calls createCounterTriggers. The join puts semicolons between the statements,
// and the last one gets its own.
void createCounterTables(const TestSupport::TestDatabase &db)
{
    db.exec(Schema::createStatements(counterEngine(db)).join(QStringLiteral(";\n")) + QLatin1Char(';'));
}

// Runs after createCounterTables, since a trigger needs its table. Rows stored between the two
// calls have not been checked by any trigger.
void createCounterTriggers(const TestSupport::TestDatabase &db)
{
    db.exec(Schema::triggerScript(counterEngine(db)));
}

// The engine's own client run on the test's database.
struct CounterClient
{
    // Stays false until the client has ended normally with exit code 0, so a timeout or a crash
    // counts as a failure as well.
    bool ok = false;
    // One entry per output line, with the columns separated by '|', as in "GONE|3". psql also
    // prints command tags such as "UPDATE 1", so the cases read rows after a SELECT and look at ok
    // after a write.
    QStringList rows;
    QString error;
};

// The client is a separate process with its own connection, so it sees committed data only and
// must not be run while a test transaction holds the database. The SQL travels as one argument
// without a shell, so its quotes need no escaping.
CounterClient runClient(const TestSupport::TestDatabase &db, const QString &sql)
{
    QProcess p;
    // The server's connection settings come from TRO_PG_CONNINFO and have to contain the text
    // "dbname=postgres", which is replaced by the name of the test's database. ON_ERROR_STOP and
    // -bail make a script end at its first error, and -At gives bare rows in the form sqlite3
    // prints.
    if (db.isServer())
        p.start(QStringLiteral("psql"), {QString::fromUtf8(qgetenv("TRO_PG_CONNINFO"))
                                             .replace(QStringLiteral("dbname=postgres"),
                                                      QStringLiteral("dbname=") + db.databaseName()),
                                         QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                         QStringLiteral("-Atc"), sql});
    else
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), db.filePath(), sql});
    CounterClient c;
    // Waits up to 30 seconds. A client that could not be started also ends here, with the same
    // message, because waitForFinished returns false for it too.
    if (!p.waitForFinished(30000)) {
        c.error = QStringLiteral("the client did not finish");
        return c;
    }
    c.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Skipping empty parts removes the one after the final newline; a row that is an empty text
    // would be dropped with it.
    c.rows = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    c.error = QString::fromUtf8(p.readAllStandardError());
    return c;
}

// The refusals are searched for inside the error text, since each client puts its own words around
// the message. The first one is also expected from TriggersAside::settle, so the two have to use
// the same wording.
const QString kNoDocumentRefusal = QStringLiteral("The document of this line is not in the database");
const QString kNoAppliedRefusal = QStringLiteral("The document this payment line applies is not in the database");

// The documents the counting cases start from: invoice 000001 (three lines)
// linked by return ticket RMA-9, sales order SO-5 (lines 5011 and 5012),
// purchase order PO-7 (line 21) and item receipt R-8.
const char *const kLinkedDocuments =
    "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Total) VALUES (1, '000001', 0, 0, 20);"
    "INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, UnitPrice) VALUES ('000001', 1, 2, 10), "
    "('000001', 1, 1, 5), ('000001', 1, 4, 1);"
    "INSERT INTO SOrder (InvKey, InvNomer) VALUES (5, 'SO-5');"
    "INSERT INTO OrderDetail (InvDetKey, InvNomer, InvKey, Quantity) VALUES (5011, 'SO-5', 5, 10), (5012, 'SO-5', 5, 3);"
    "INSERT INTO POrder (POrdKey, POrdNomer) VALUES (7, 'PO-7');"
    "INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, Quantity) VALUES (21, 'PO-7', 7, 40);"
    "INSERT INTO Receiver (ReceiverKey, ReceiverNomer) VALUES (8, 'R-8');"
    "INSERT INTO CustomerRMA (InvKey, InvNomer, StatusRMA, Customer) VALUES (9, 'RMA-9', 0, 1);"
    "INSERT INTO CustomerRMAdocs (RMAkey, InvKey, SOrdKey, RecKey, POrdKey, EstKey, TraKey, WorKey, PayKey, PayVKey) "
    "VALUES (9, 1, 0, 0, 0, 0, 0, 0, 0, 0);";

// A header table whose raises are counted, with the key column that identifies its documents.
struct Counted
{
    const char *table;
    const char *key;
};
// Both countRaises and uncountRaises walk this list, so a table added here gets its trigger and
// loses it again. Payments and estimates are not in it: a raise of theirs does not show up in the
// expected lists.
const Counted kCounted[] = {{"Invoice", "InvKey"}, {"SOrder", "InvKey"}, {"POrder", "POrdKey"},
                            {"Receiver", "ReceiverKey"}, {"CustomerRMA", "InvKey"}};

// The test's own count of the raises of every document's Revision: one row
// of RaiseCount per update of a header row that raised it.
void countRaises(const TestSupport::TestDatabase &db)
{
    // HeaderTable gets the lower-case name from PostgreSQL's TG_TABLE_NAME but the spelling of
    // kCounted on SQLite, which is why raises applies lower() to it.
    QString s = QStringLiteral("CREATE TABLE RaiseCount (HeaderTable VARCHAR(20), DocKey INTEGER);");
    if (db.isServer())
        s += QStringLiteral("CREATE OR REPLACE FUNCTION test_count_raise() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                            "INSERT INTO RaiseCount VALUES (TG_TABLE_NAME, (to_jsonb(NEW) ->> TG_ARGV[0])::integer); "
                            "RETURN NULL; END $$;");
    // The condition compares the new Revision with the old one, so an update that leaves it alone
    // adds no row, and neither does an insert. On PostgreSQL the key column is passed in lower
    // case: unquoted names are folded, and to_jsonb(NEW) has a field "invkey" but none called
    // "InvKey". SQLite has no trigger arguments, so there the table and key are written into the
    // trigger body.
    for (const Counted &c : kCounted)
        s += db.isServer()
            ? QStringLiteral("CREATE TRIGGER test_count_%1 AFTER UPDATE ON %1 FOR EACH ROW WHEN (NEW.Revision <> "
                             "OLD.Revision) EXECUTE FUNCTION test_count_raise('%2');")
                  .arg(QLatin1String(c.table), QString::fromLatin1(c.key).toLower())
            : QStringLiteral("CREATE TRIGGER test_count_%1 AFTER UPDATE OF Revision ON %1 FOR EACH ROW WHEN NEW.Revision "
                             "<> OLD.Revision BEGIN INSERT INTO RaiseCount VALUES ('%1', NEW.%2); END;")
                  .arg(QLatin1String(c.table), QLatin1String(c.key));
    db.exec(s);
}

// The database is shared by the cases, so a trigger left behind would make the next countRaises
// fail on its name. The triggers go before the table they write to. The server's function stays,
// and CREATE OR REPLACE takes care of it next time.
void uncountRaises(const TestSupport::TestDatabase &db)
{
    QString s;
    for (const Counted &c : kCounted)
        s += db.isServer() ? QStringLiteral("DROP TRIGGER IF EXISTS test_count_%1 ON %1;").arg(QLatin1String(c.table))
                           : QStringLiteral("DROP TRIGGER IF EXISTS test_count_%1;").arg(QLatin1String(c.table));
    db.exec(s + QStringLiteral("DROP TABLE IF EXISTS RaiseCount;"));
}

// On a server, each counted table's sequence moved past the keys the cases
// stored by hand, as the keys a program stores come from it.
void numberFromStored(const TestSupport::TestDatabase &db)
{
    // SQLite picks a new key after the largest one stored, so it needs no adjustment.
    if (!db.isServer())
        return;
    // Tables that kLinkedDocuments fills, with their key columns. OrderDetail, for example, holds
    // 5011 and 5012 stored by hand; after setval to 5012 its next key is 5013.
    const char *const keyed[][2] = {{"Invoice", "InvKey"},         {"InvoiceDetail", "InvDetKey"}, {"SOrder", "InvKey"},
                                    {"OrderDetail", "InvDetKey"},  {"POrder", "POrdKey"},        {"POrderDetail", "POrdDetKey"},
                                    {"Receiver", "ReceiverKey"},   {"CustomerRMA", "InvKey"},    {"CustomerRMAdocs", "PKey"}};
    QString s;
    // The EXISTS condition skips an empty table, where MAX would give null. The column name has to
    // be in lower case because pg_get_serial_sequence takes it literally instead of folding it.
    for (const auto &k : keyed)
        s += QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), (SELECT MAX(%2) FROM %1)) WHERE EXISTS "
                            "(SELECT 1 FROM %1);")
                 .arg(QString::fromLatin1(k[0]).toLower(), QString::fromLatin1(k[1]).toLower());
    db.exec(s);
}

// The raises counted, "table:key=times" in order.
QStringList raises(const SharedConnectionFixture &fx)
{
    // Two raises of invoice 1 give "invoice:1=2", and a document that was not raised has no entry,
    // so an empty list means no raise at all. The rows are sorted as text, and expected lists have
    // to follow that order: customerrma, invoice, porder, receiver, sorder.
    return fx.rows(QStringLiteral("SELECT lower(HeaderTable) || ':' || CAST(DocKey AS VARCHAR(12)) || '=' || "
                                  "CAST(count(*) AS VARCHAR(12)) FROM RaiseCount GROUP BY lower(HeaderTable), DocKey "
                                  "ORDER BY 1"));
}

}

using namespace documentcounters;

// Most cases take the shared database of SharedConnectionFixture and add the triggers with
// DocumentTriggers. The two that need lines stored before the triggers exist build a TestDatabase
// of their own instead.
class tst_DocumentCounters : public QObject
{
    Q_OBJECT
private slots:
    // These are global data rows: each case runs once per engine, multiplied by the rows of its
    // own data function, and fetches the engine with TRO_FETCH_GLOBAL_ENGINE.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // The shared fixtures outlive the single cases, so they are released once, after the last one.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void lineWithoutItsDocumentIsRefused_data();
    void lineWithoutItsDocumentIsRefused();
    void linesStoredBeforeStayUsable();
    void paymentLineAppliesOnlyStoredDocuments_data();
    void paymentLineAppliesOnlyStoredDocuments();
    void countersFollowEveryWriter_data();
    void countersFollowEveryWriter();
    void raisedOncePerTransaction_data();
    void raisedOncePerTransaction();
    void raisedOnceWithTriggersAside_data();
    void raisedOnceWithTriggersAside();
    void triggersAsideCheckAndComeBack();
};

// Each row pairs a line with the one document that has to make it acceptable. A line has to start
// with "INSERT INTO <table> ", because the test takes the table's name from it.
void tst_DocumentCounters::lineWithoutItsDocumentIsRefused_data()
{
    QTest::addColumn<QString>("line");     // a line naming a document that is not stored
    QTest::addColumn<QString>("document"); // the document that makes it welcome
    // The line gives the number and no InvKey, so the document has to be found by its number
    // alone.
    QTest::newRow("invoice") << "INSERT INTO InvoiceDetail (InvNomer, Quantity) VALUES ('000006', 1)"
                             << "INSERT INTO Invoice (InvNomer, TxnType) VALUES ('000006', 0)";
    QTest::newRow("sales order") << "INSERT INTO OrderDetail (InvNomer, Quantity) VALUES ('SO-1', 1)"
                                 << "INSERT INTO SOrder (InvNomer) VALUES ('SO-1')";
    QTest::newRow("estimate") << "INSERT INTO EstimateDetail (InvNomer, Quantity) VALUES ('E-1', 1)"
                              << "INSERT INTO Estimate (InvNomer) VALUES ('E-1')";
    QTest::newRow("purchase order") << "INSERT INTO POrderDetail (POrdNomer, Quantity) VALUES ('PO-1', 1)"
                                    << "INSERT INTO POrder (POrdNomer) VALUES ('PO-1')";
    QTest::newRow("item receipt") << "INSERT INTO ReceiverDetail (ReceiverNomer, ToDayReceiv) VALUES ('R-1', 2)"
                                  << "INSERT INTO Receiver (ReceiverNomer) VALUES ('R-1')";
    // Here the Transfer key leads to the document, an invoice row with key 7 and TxnType 3. No
    // receipt numbered 't' is stored, and the line still has to be accepted.
    QTest::newRow("transfer arrival") << "INSERT INTO ReceiverDetail (ReceiverNomer, Transfer, ToDayReceiv) VALUES ('t', 7, 2)"
                                      << "INSERT INTO Invoice (InvKey, InvNomer, TxnType) VALUES (7, 'T-1', 3)";
    QTest::newRow("customer payment") << "INSERT INTO PaymentDetail (PaymentNomer, PaidAmount) VALUES ('P-1', 5)"
                                      << "INSERT INTO Payment (PaymentNomer) VALUES ('P-1')";
    QTest::newRow("vendor payment") << "INSERT INTO PaymentDetailVen (PaymentNomer, PaidAmount) VALUES ('V-1', 5)"
                                    << "INSERT INTO PaymentVen (PaymentNomer) VALUES ('V-1')";
    // RMAkey 3 is what has to match the ticket's InvKey. The line also links invoice 1, which the
    // accepting script does not store.
    QTest::newRow("return ticket") << "INSERT INTO CustomerRMAdocs (RMAkey, InvKey, SOrdKey, RecKey, POrdKey, EstKey, "
                                      "TraKey, WorKey, PayKey, PayVKey) VALUES (3, 1, 0, 0, 0, 0, 0, 0, 0, 0)"
                                   << "INSERT INTO CustomerRMA (InvKey, InvNomer, StatusRMA, Customer) VALUES (3, 'RMA-1', 0, 1)";
}

// The database refuses the line whatever writes it, and takes it once its
// document is stored.
void tst_DocumentCounters::lineWithoutItsDocumentIsRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, line);
    QFETCH(QString, document);
    SharedConnectionFixture fx(engine);
    DocumentTriggers triggers(fx);
    const TestSupport::TestDatabase &db = fx.db;
    // The third word of the statement: "INSERT INTO InvoiceDetail (InvNomer, ..." gives
    // "InvoiceDetail".
    const QString table = line.section(QLatin1Char(' '), 2, 2);

    const CounterClient refused = runClient(db, line);
    QVERIFY2(!refused.ok, "a line without its document was stored");
    QVERIFY2(refused.error.contains(kNoDocumentRefusal), qPrintable(refused.error));
    // Counted by a fresh client run, so this shows that nothing of the refused line was committed,
    // not just that an error was printed.
    QCOMPARE(runClient(db, QStringLiteral("SELECT count(*) FROM ") + table).rows, QStringList{QStringLiteral("0")});

    // The document comes first in the script, because the line is checked at the moment it is
    // inserted.
    const CounterClient taken = runClient(db, document + QStringLiteral(";\n") + line);
    QVERIFY2(taken.ok, qPrintable(taken.error));
    QCOMPARE(runClient(db, QStringLiteral("SELECT count(*) FROM ") + table).rows, QStringList{QStringLiteral("1")});
}

// A database file of an older version may hold lines whose document is gone:
// once it has the triggers they are still read and changed, and only moving
// one to another missing document is refused. A built assembly's row names
// no document of its own and is always taken.
void tst_DocumentCounters::linesStoredBeforeStayUsable()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // Not the shared fixture: the orphan line has to be stored while the tables have no triggers
    // yet.
    TestSupport::TestDatabase db(engine);
    createCounterTables(db);
    // Would be refused once the triggers exist, so it has to stay before createCounterTriggers.
    db.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, Quantity) VALUES (1, 'GONE', 2)"));
    createCounterTriggers(db);

    // The update leaves InvNomer alone, so the missing document 'GONE' must not matter.
    CounterClient c = runClient(db, QStringLiteral("UPDATE InvoiceDetail SET Quantity = 3 WHERE InvDetKey = 1"));
    QVERIFY2(c.ok, qPrintable(c.error));
    c = runClient(db, QStringLiteral("UPDATE InvoiceDetail SET InvNomer = 'ALSO-GONE' WHERE InvDetKey = 1"));
    QVERIFY(!c.ok);
    QVERIFY2(c.error.contains(kNoDocumentRefusal), qPrintable(c.error));
    // The quantity 3 comes from the accepted update, and 'GONE' shows that the refused one changed
    // nothing.
    QCOMPARE(runClient(db, QStringLiteral("SELECT InvNomer, CAST(Quantity AS INTEGER) FROM InvoiceDetail")).rows,
             QStringList{QStringLiteral("GONE|3")});
    c = runClient(db, QStringLiteral("DELETE FROM InvoiceDetail WHERE InvDetKey = 1"));
    QVERIFY2(c.ok, qPrintable(c.error));

    // 'm' matches no stored receipt and the line still passes, whereas the 'R-1' line of the
    // refusal test does not.
    c = runClient(db, QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ToDayReceiv) VALUES ('m', 3)"));
    QVERIFY2(c.ok, qPrintable(c.error));
}

void tst_DocumentCounters::paymentLineAppliesOnlyStoredDocuments_data()
{
    QTest::addColumn<QString>("lines");    // the payment line table
    QTest::addColumn<QString>("kind");     // the line's Payment
    // The kind selects the table in which the line's InvKey is looked up, so the same key 7 means
    // an invoice, an order or a receipt depending on this text.
    QTest::addColumn<QString>("document"); // the document with key 7
    QTest::newRow("invoice") << "PaymentDetail" << "Invoice" << "INSERT INTO Invoice (InvKey, InvNomer, TxnType) VALUES (7, 'I-7', 0)";
    QTest::newRow("sales order") << "PaymentDetail" << "Order" << "INSERT INTO SOrder (InvKey, InvNomer) VALUES (7, 'SO-7')";
    QTest::newRow("item receipt") << "PaymentDetailVen" << "Receive"
                                  << "INSERT INTO Receiver (ReceiverKey, ReceiverNomer) VALUES (7, 'R-7')";
    QTest::newRow("purchase order") << "PaymentDetailVen" << "POrder" << "INSERT INTO POrder (POrdKey, POrdNomer) VALUES (7, 'PO-7')";
}

// Whatever writes it, a payment line applies only a stored document: refused
// on insert and when moved to a document that is not stored; a line without
// a document is taken, and a line stored before (its document gone since)
// can still be changed and deleted.
void tst_DocumentCounters::paymentLineAppliesOnlyStoredDocuments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, lines);
    QFETCH(QString, kind);
    QFETCH(QString, document);
    TestSupport::TestDatabase db(engine);
    createCounterTables(db);
    // The header table that belongs to the line table; without its row 'P-1' the lines would be
    // refused for lack of their own payment, which is the other refusal.
    const QString payment = lines == QLatin1String("PaymentDetail") ? QStringLiteral("Payment") : QStringLiteral("PaymentVen");
    db.exec(QStringLiteral("INSERT INTO %1 (PaymentNomer) VALUES ('P-1'); INSERT INTO %2 (PayDetKey, PaymentNomer, InvKey, "
                           "Payment, PaidAmount) VALUES (1, 'P-1', 9, '%3', 4)")
                .arg(payment, lines, kind));
    createCounterTriggers(db);
    const QString insert = QStringLiteral("INSERT INTO %1 (PayDetKey, PaymentNomer, InvKey, Payment, PaidAmount) VALUES (2, "
                                          "'P-1', 7, '%2', 5)")
                               .arg(lines, kind);

    CounterClient c = runClient(db, insert);
    QVERIFY2(!c.ok, "a line applying a document that is not stored was stored");
    QVERIFY2(c.error.contains(kNoAppliedRefusal), qPrintable(c.error));
    c = runClient(db, QStringLiteral("INSERT INTO %1 (PayDetKey, PaymentNomer, PaidAmount) VALUES (3, 'P-1', 3)").arg(lines));
    QVERIFY2(c.ok, qPrintable(c.error));
    c = runClient(db, document + QStringLiteral(";\n") + insert);
    QVERIFY2(c.ok, qPrintable(c.error));
    c = runClient(db, QStringLiteral("UPDATE %1 SET InvKey = 8 WHERE PayDetKey = 2").arg(lines));
    QVERIFY(!c.ok);
    QVERIFY2(c.error.contains(kNoAppliedRefusal), qPrintable(c.error));
    // The line stored before its document went.
    c = runClient(db, QStringLiteral("UPDATE %1 SET PaidAmount = 6 WHERE PayDetKey = 1").arg(lines));
    QVERIFY2(c.ok, qPrintable(c.error));
    // The old line may leave its missing document 9 for the stored 7, since the check concerns the
    // document it moves to.
    c = runClient(db, QStringLiteral("UPDATE %1 SET InvKey = 7 WHERE PayDetKey = 1").arg(lines));
    QVERIFY2(c.ok, qPrintable(c.error));
    QCOMPARE(runClient(db, QStringLiteral("SELECT PayDetKey, coalesce(InvKey, 0), CAST(PaidAmount AS INTEGER) FROM %1 ORDER BY 1")
                               .arg(lines))
                 .rows,
             (QStringList{QStringLiteral("1|7|6"), QStringLiteral("2|7|5"), QStringLiteral("3|0|3")}));
}

void tst_DocumentCounters::countersFollowEveryWriter_data()
{
    QTest::addColumn<QString>("statements");
    QTest::addColumn<int>("revision");     // what invoice 000001's Revision grew by
    QTest::addColumn<int>("paidRevision"); // and its PaidRevision
    QTest::addColumn<int>("payment");      // and payment P-1's Revision
    QTest::newRow("status set by another document") << "UPDATE Invoice SET Status = 2 WHERE InvKey = 1" << 1 << 0 << 0;
    // Naming a column in SET is not enough: the values stay the same, so the counter has to stay
    // too.
    QTest::newRow("header written unchanged") << "UPDATE Invoice SET Status = Status, Total = Total WHERE InvKey = 1"
                                              << 0 << 0 << 0;
    QTest::newRow("print mark") << "UPDATE Invoice SET Tobeprinted = 1 WHERE InvKey = 1" << 0 << 0 << 0;
    QTest::newRow("mail mark") << "UPDATE Invoice SET Tobeemailed = 1 WHERE InvKey = 1" << 0 << 0 << 0;
    // The writer already adds 1 and also changes Status. The expected growth is 1 and not 2, so
    // the trigger must not add its own raise on top.
    QTest::newRow("counter raised by the writer") << "UPDATE Invoice SET Status = 1, Revision = Revision + 1 WHERE InvKey = 1"
                                                  << 1 << 0 << 0;
    QTest::newRow("line changed") << "UPDATE InvoiceDetail SET Quantity = 5 WHERE InvDetKey = 1" << 1 << 0 << 0;
    QTest::newRow("line deleted") << "DELETE FROM InvoiceDetail WHERE InvDetKey = 1" << 1 << 0 << 0;
    QTest::newRow("line added") << "INSERT INTO InvoiceDetail (InvNomer, Quantity) VALUES ('000001', 1)" << 1 << 0 << 0;
    // The invoice that loses the line is the one measured; 000002 just has to exist so that the
    // move is accepted.
    QTest::newRow("line moved to another invoice") << "UPDATE InvoiceDetail SET InvNomer = '000002' WHERE InvDetKey = 1"
                                                   << 1 << 0 << 0;
    // A payment leaves the invoice's Revision alone and raises its PaidRevision, together with the
    // Revision of the payment that owns the line.
    QTest::newRow("payment applied") << "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount) "
                                        "VALUES ('P-1', 1, 'Invoice', 10)"
                                     << 0 << 1 << 1;
    QTest::newRow("payment amount changed") << "UPDATE PaymentDetail SET PaidAmount = 3 WHERE PayDetKey = 1" << 0 << 1 << 1;
    // A note changes nothing about what was paid, so the payment is raised but the invoice's
    // PaidRevision is not.
    QTest::newRow("payment note changed") << "UPDATE PaymentDetail SET Notes = 'cheque' WHERE PayDetKey = 1" << 0 << 0 << 1;
    // The invoice loses the 5 that was applied to it, so its PaidRevision grows although the line
    // now points to order 5.
    QTest::newRow("payment moved to the order") << "UPDATE PaymentDetail SET Payment = 'Order', InvKey = 5 WHERE PayDetKey = 1"
                                                << 0 << 1 << 1;
    QTest::newRow("payment removed") << "DELETE FROM PaymentDetail WHERE PayDetKey = 1" << 0 << 1 << 1;
    // Shows that a payment line raises the document it names and no other: invoice 1 stays as it
    // was while P-1 grows.
    QTest::newRow("another invoice paid") << "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount) "
                                             "VALUES ('P-1', 2, 'Invoice', 10)"
                                          << 0 << 0 << 1;
}

// Invoice 000001 (a line, a payment line of P-1 applied to it) and its
// counters after another program's statement.
void tst_DocumentCounters::countersFollowEveryWriter()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, statements);
    QFETCH(int, revision);
    QFETCH(int, paidRevision);
    QFETCH(int, payment);
    SharedConnectionFixture fx(engine);
    DocumentTriggers triggers(fx);
    const TestSupport::TestDatabase &db = fx.db;
    // The triggers are already active here, so each header is inserted before the lines that refer
    // to it.
    db.exec(QStringLiteral(
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Total) VALUES (1, '000001', 0, 0, 20), (2, '000002', 0, 0, 9);"
        "INSERT INTO SOrder (InvKey, InvNomer) VALUES (5, 'SO-5');"
        "INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, UnitPrice) VALUES ('000001', 1, 2, 10);"
        "INSERT INTO Payment (PaymentKey, PaymentNomer, Customer) VALUES (1, 'P-1', 1);"
        "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount) VALUES ('P-1', 1, 'Invoice', 5);"));
    // Both tables are limited to one key, so the unjoined pair gives exactly one row of three
    // counters.
    const QString counters = QStringLiteral(
        "SELECT i.Revision, i.PaidRevision, p.Revision FROM Invoice i, Payment p WHERE i.InvKey = 1 AND p.PaymentKey = 1");
    // Storing the documents may itself have moved the counters, so the test compares with this
    // reading and not with 0.
    const CounterClient before = runClient(db, counters);
    QVERIFY2(before.ok && before.rows.size() == 1, qPrintable(before.error));
    const QStringList b = before.rows.first().split(QLatin1Char('|'));

    const CounterClient written = runClient(db, statements);
    QVERIFY2(written.ok, qPrintable(written.error));
    // If the query gave no row, value(0) is an empty string that splits into one part, and the
    // size check fails before the indexes below are used.
    const QStringList a = runClient(db, counters).rows.value(0).split(QLatin1Char('|'));
    QCOMPARE(a.size(), 3);
    QCOMPARE(a[0].toInt() - b[0].toInt(), revision);
    QCOMPARE(a[1].toInt() - b[1].toInt(), paidRevision);
    QCOMPARE(a[2].toInt() - b[2].toInt(), payment);
}

void tst_DocumentCounters::raisedOncePerTransaction_data()
{
    QTest::addColumn<QStringList>("statements"); // "*N " before one: run N times
    QTest::addColumn<QStringList>("raised");     // the raises counted
    // The ticket RMA-9 links invoice 1, so a change to this invoice also has to raise the ticket.
    // 200 lines still give one raise of each.
    QTest::newRow("lines added") << QStringList{
        "*200 INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, UnitPrice) VALUES ('000001', 1, 1, 2)"}
                                 << QStringList{"customerrma:9=1", "invoice:1=1"};
    // Two single-row updates and one that touches three rows at once: neither the number of
    // statements nor the number of rows may add raises.
    QTest::newRow("lines changed one by one and together")
        << QStringList{"UPDATE InvoiceDetail SET Quantity = 7 WHERE InvDetKey = 1",
                       "UPDATE InvoiceDetail SET Quantity = 8 WHERE InvDetKey = 2",
                       "UPDATE InvoiceDetail SET UnitPrice = UnitPrice + 1 WHERE InvNomer = '000001'"}
        << QStringList{"customerrma:9=1", "invoice:1=1"};
    QTest::newRow("lines deleted") << QStringList{"DELETE FROM InvoiceDetail WHERE InvDetKey = 3",
                                                  "DELETE FROM InvoiceDetail WHERE InvNomer = '000001'"}
                                   << QStringList{"customerrma:9=1", "invoice:1=1"};
    // The writer's own raise, the header update and 53 line statements have to add up to a single
    // raise, so the triggers must recognise a raise they did not make.
    QTest::newRow("saved as an editor saves") << QStringList{
        "UPDATE Invoice SET Revision = Revision + 1 WHERE InvKey = 1 AND Revision = 0",
        "UPDATE Invoice SET Total = 30, Status = 1 WHERE InvKey = 1",
        "*3 UPDATE InvoiceDetail SET Quantity = Quantity + 1 WHERE InvDetKey = 2",
        "*50 INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, UnitPrice) VALUES ('000001', 1, 1, 2)"}
                                              << QStringList{"customerrma:9=1", "invoice:1=1"};
    // Both orders are stored in this same transaction, so neither their 200 lines nor the later
    // header update may raise them.
    QTest::newRow("new documents imported") << QStringList{
        "INSERT INTO SOrder (InvKey, InvNomer) VALUES (30, 'SO-30')",
        "*100 INSERT INTO OrderDetail (InvNomer, InvKey, Quantity) VALUES ('SO-30', 30, 1)",
        "INSERT INTO SOrder (InvKey, InvNomer) VALUES (31, 'SO-31')",
        "*100 INSERT INTO OrderDetail (InvNomer, InvKey, Quantity) VALUES ('SO-31', 31, 1)",
        "UPDATE SOrder SET Total = 100 WHERE InvKey = 31"} << QStringList{};
    QTest::newRow("order taken into a new invoice") << QStringList{
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, OrdKey) VALUES (40, '000040', 0, 0, 5)",
        "*20 INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, OrdDetKey) VALUES ('000040', 40, 1, 5011)",
        "*20 INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, OrdDetKey) VALUES ('000040', 40, 1, 5012)"}
                                                    << QStringList{"sorder:5=1"};
    // Linking a stored invoice line to an order line touches three documents: the invoice, its
    // ticket and the order it now takes from.
    QTest::newRow("invoiced line changed") << QStringList{
        "UPDATE InvoiceDetail SET OrdDetKey = 5011 WHERE InvDetKey = 1"}
                                           << QStringList{"customerrma:9=1", "invoice:1=1", "sorder:5=1"};
    // The invoice is gone at the end but still counted, because it was raised by the earlier
    // statements while its row existed.
    QTest::newRow("invoice of an order deleted") << QStringList{
        "UPDATE Invoice SET OrdKey = 5 WHERE InvKey = 1", "UPDATE InvoiceDetail SET OrdDetKey = 5012",
        "DELETE FROM InvoiceDetail WHERE InvNomer = '000001'", "DELETE FROM Invoice WHERE InvKey = 1"}
                                                 << QStringList{"customerrma:9=1", "invoice:1=1", "sorder:5=1"};
    QTest::newRow("work order from the order") << QStringList{
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, OrdKey) VALUES (41, 'W-41', 2, 0, 5)",
        "*5 INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, OrdDetKey) VALUES ('W-41', 41, 1, 5011)"}
                                               << QStringList{"sorder:5=1"};
    QTest::newRow("purchase order received") << QStringList{
        "INSERT INTO Receiver (ReceiverKey, ReceiverNomer, POrdKey) VALUES (50, 'R-50', 7)",
        "*30 INSERT INTO ReceiverDetail (ReceiverNomer, ToDayReceiv, POrdDetKey) VALUES ('R-50', 1, 21)",
        "UPDATE ReceiverDetail SET ToDayReceiv = 2 WHERE ReceiverNomer = 'R-50'"}
                                             << QStringList{"porder:7=1"};
    // Unlike the new receipt above, R-8 was stored before the transaction, so it is raised along
    // with the order it receives.
    QTest::newRow("stored receipt receives") << QStringList{
        "*10 INSERT INTO ReceiverDetail (ReceiverNomer, ToDayReceiv, POrdDetKey) VALUES ('R-8', 1, 21)",
        "UPDATE Receiver SET POrdKey = 7 WHERE ReceiverKey = 8"}
                                             << QStringList{"porder:7=1", "receiver:8=1"};
}

// Runs the statements of a case ("*N " before one: run N times).
void runStatements(ado::Connection &c, const QStringList &statements)
{
    for (const QString &statement : statements) {
        int times = 1;
        QString sql = statement;
        if (sql.startsWith(QLatin1Char('*'))) {
            // "*200 INSERT ..." splits at the first space: "*200" without its star gives 200, and
            // the rest is the SQL. Without a number right behind the star toInt gives 0, and the
            // statement would not run at all.
            times = sql.section(QLatin1Char(' '), 0, 0).mid(1).toInt();
            sql = sql.section(QLatin1Char(' '), 1);
        }
        for (int i = 0; i < times; ++i)
            c.Execute(sql);
    }
}

// The statements in one of the program's transactions: each document's
// Revision is raised once at most, also the one of a document another
// document's lines or header take from, and a new document's not at all.
void tst_DocumentCounters::raisedOncePerTransaction()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QStringList, statements);
    QFETCH(QStringList, raised);
    SharedConnectionFixture fx(engine);
    DocumentTriggers triggers(fx);
    const TestSupport::TestDatabase &db = fx.db;
    // Stored before countRaises, so that raises caused by storing the documents are not counted.
    // The invoice lines get no explicit keys, and the cases rely on them being 1, 2 and 3.
    db.exec(QString::fromLatin1(kLinkedDocuments));
    countRaises(db);
    // Runs when a failed comparison returns early as well. It is declared after the fixture and
    // the triggers, so it is destroyed before them, while the database is still usable.
    const auto counted = qScopeGuard([&db] { uncountRaises(db); });

    // The statements need one connection and one transaction, which separate client runs could not
    // give them.
    ado::Connection &c = *fx.connection();
    {
        ado::Transaction transaction(c);
        runStatements(c, statements);
        transaction.commit();
    }
    QCOMPARE(raises(fx), raised);

    // The next transaction raises again: the marks do not outlive the commit.
    db.exec(QStringLiteral("DELETE FROM RaiseCount"));
    {
        // Two updates of the same order line and one expected raise: 0 would mean that old marks
        // were still in force, 2 that no mark was made in this transaction.
        ado::Transaction transaction(c);
        c.Execute(QStringLiteral("UPDATE OrderDetail SET Quantity = Quantity + 1 WHERE InvDetKey = 5011"));
        c.Execute(QStringLiteral("UPDATE OrderDetail SET Quantity = Quantity + 1 WHERE InvDetKey = 5011"));
        transaction.commit();
    }
    QCOMPARE(raises(fx), QStringList{QStringLiteral("sorder:5=1")});
    // On SQLite the marks are rows of RevisionRaised, which has to be empty again after the
    // commit.
    if (!db.isServer())
        QCOMPARE(fx.scalar(QStringLiteral("SELECT count(*) FROM RevisionRaised")).toInt(), 0);
}

void tst_DocumentCounters::raisedOnceWithTriggersAside_data()
{
    QTest::addColumn<QStringList>("tables");     // set aside (empty: all)
    QTest::addColumn<QStringList>("statements"); // "*N " before one: run N times
    // Documents whose change the writer reports itself through TriggersAside::changed, before it
    // settles.
    QTest::addColumn<QStringList>("changed");    // "table:key" the writer names
    QTest::addColumn<QStringList>("raised");     // the raises counted
    const QStringList all;
    // The invoice is not named by the writer, so the settle has to find it, and the ticket linked
    // to it, from the added lines.
    QTest::newRow("lines added to a stored invoice")
        << all << QStringList{"*200 INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, UnitPrice) VALUES ('000001', 1, 1, 2)"}
        << QStringList{} << QStringList{"customerrma:9=1", "invoice:1=1"};
    // The header update concerns an order from the same transaction, so nothing needs to be named
    // and nothing may be raised.
    QTest::newRow("new documents imported")
        << QStringList{"SOrder", "OrderDetail"}
        << QStringList{"INSERT INTO SOrder (InvKey, InvNomer) VALUES (30, 'SO-30')",
                       "*100 INSERT INTO OrderDetail (InvNomer, InvKey, Quantity) VALUES ('SO-30', 30, 1)",
                       "UPDATE SOrder SET Total = 100 WHERE InvKey = 30"}
        << QStringList{} << QStringList{};
    // Only a header update and a delete touch the stored order here, and the writer names it as
    // changed.
    QTest::newRow("stored order replaced")
        << QStringList{"SOrder", "OrderDetail"}
        << QStringList{"UPDATE SOrder SET Total = 9 WHERE InvKey = 5", "DELETE FROM OrderDetail WHERE InvNomer = 'SO-5'"}
        << QStringList{"SOrder:5"} << QStringList{"sorder:5=1"};
    QTest::newRow("order taken into a new invoice")
        << all
        << QStringList{"INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, OrdKey) VALUES (40, '000040', 0, 0, 5)",
                       "*20 INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, OrdDetKey) VALUES ('000040', 40, 1, 5011)"}
        << QStringList{} << QStringList{"sorder:5=1"};
    QTest::newRow("work order from the order")
        << all
        << QStringList{"INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, OrdKey) VALUES (41, 'W-41', 2, 0, 5)",
                       "*5 INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, OrdDetKey) VALUES ('W-41', 41, 1, 5011)"}
        << QStringList{} << QStringList{"sorder:5=1"};
    QTest::newRow("stored receipt receives an order")
        << all << QStringList{"*10 INSERT INTO ReceiverDetail (ReceiverNomer, ToDayReceiv, POrdDetKey) VALUES ('R-8', 1, 21)"}
        << QStringList{} << QStringList{"porder:7=1", "receiver:8=1"};
    // A header alone is enough: its POrdKey 7 has to raise the purchase order even though the
    // receipt has no lines.
    QTest::newRow("new receipt of an order")
        << all
        << QStringList{"INSERT INTO Receiver (ReceiverKey, ReceiverNomer, POrdKey) VALUES (50, 'R-50', 7)"}
        << QStringList{} << QStringList{"porder:7=1"};
    // The invoice is raised by its trigger before the set-aside, then gets lines, and is named as
    // changed too. These three reasons together must still give one raise. The test recognises
    // this row by its tag, so the two texts have to stay equal.
    QTest::newRow("raised before the set-aside")
        << all
        << QStringList{"*3 INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, UnitPrice) VALUES ('000001', 1, 1, 2)"}
        << QStringList{"Invoice:1"} << QStringList{"customerrma:9=1", "invoice:1=1"};
    // The invoice tables are not in the list, so their triggers stay active and do the counting
    // during the write.
    QTest::newRow("tables not set aside count as ever")
        << QStringList{"SOrder", "OrderDetail"}
        << QStringList{"*4 INSERT INTO InvoiceDetail (InvNomer, InvKey, Quantity, UnitPrice) VALUES ('000001', 1, 1, 2)"}
        << QStringList{} << QStringList{"customerrma:9=1", "invoice:1=1"};
}

// The same counting with the triggers set aside for the write and settled
// before the commit: each document stored before is raised once, a new one
// not at all, and the triggers are there again after the commit.
void tst_DocumentCounters::raisedOnceWithTriggersAside()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QStringList, tables);
    QFETCH(QStringList, statements);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, raised);
    SharedConnectionFixture fx(engine);
    DocumentTriggers triggers(fx);
    const TestSupport::TestDatabase &db = fx.db;
    db.exec(QString::fromLatin1(kLinkedDocuments));
    // The cases insert lines without keys; on a server these would otherwise get numbers from
    // below the keys stored by hand and could collide with them.
    numberFromStored(db);
    countRaises(db);
    const auto counted = qScopeGuard([&db] { uncountRaises(db); });

    ado::Connection &c = *fx.connection();
    {
        ado::Transaction transaction(c);
        // Has to come before the TriggersAside is constructed, so that the trigger itself makes
        // the raise. The comparison with a QLatin1String compares the text, not the pointer.
        if (QTest::currentDataTag() == QLatin1String("raised before the set-aside"))
            c.Execute(QStringLiteral("UPDATE Invoice SET Total = 21 WHERE InvKey = 1")); // raised and marked
        // Declared after the transaction, so it is destroyed first, while the transaction is still
        // open.
        Schema::TriggersAside aside(c, tables, Schema::TriggersAside::Lines::MustHaveDocument);
        // Without this check a set-aside that did nothing would go unnoticed, because the ordinary
        // triggers would produce the same counts.
        QVERIFY(aside.count() > 0);
        runStatements(c, statements);
        // "SOrder:5" is split into the table "SOrder" and the key 5. The calls have to precede
        // settle, which does the raising.
        for (const QString &d : changed)
            aside.changed(d.section(QLatin1Char(':'), 0, 0), d.section(QLatin1Char(':'), 1).toLongLong());
        // Settling inside the transaction makes the lines, the raises and the returned triggers
        // become visible to other connections together, at the commit.
        aside.settle();
        transaction.commit();
    }
    QCOMPARE(raises(fx), raised);

    // The triggers count again in the next transaction, as they did.
    db.exec(QStringLiteral("DELETE FROM RaiseCount"));
    {
        // Two inserts and one raise of order 5 show that the returned triggers both count and mark
        // as before.
        ado::Transaction transaction(c);
        c.Execute(QStringLiteral("INSERT INTO OrderDetail (InvNomer, InvKey, Quantity) VALUES ('SO-5', 5, 1)"));
        c.Execute(QStringLiteral("INSERT INTO OrderDetail (InvNomer, InvKey, Quantity) VALUES ('SO-5', 5, 1)"));
        transaction.commit();
    }
    QCOMPARE(raises(fx), QStringList{QStringLiteral("sorder:5=1")});
}

// A line written without its document while the triggers are set aside
// fails the settle (the caller's transaction then rolls back) unless the
// lines are taken as they come; a payment line raises the PaidRevision of
// the stored document it applies; the triggers come back after a commit,
// a failed settle and a rollback, and refuse a line without its document
// from another writer.
void tst_DocumentCounters::triggersAsideCheckAndComeBack()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    DocumentTriggers triggers(fx);
    const TestSupport::TestDatabase &db = fx.db;
    db.exec(QString::fromLatin1(kLinkedDocuments));
    numberFromStored(db);
    ado::Connection &c = *fx.connection();
    // Asks another process, so the triggers have to be back in the database itself and not just
    // for this connection. It is called after the transaction blocks have closed, and its refused
    // insert leaves no row behind.
    const auto refusedByTriggers = [&] {
        const CounterClient refused = runClient(db, QStringLiteral("INSERT INTO OrderDetail (InvNomer, Quantity) VALUES "
                                                                   "('SO-404', 1)"));
        return !refused.ok && refused.error.contains(kNoDocumentRefusal);
    };
    const QString orphan = QStringLiteral("INSERT INTO OrderDetail (InvNomer, Quantity) VALUES ('SO-404', 1)");
    const QString count = QStringLiteral("SELECT count(*) FROM OrderDetail WHERE InvNomer = 'SO-404'");

    // Refused at the settle; nothing stays.
    {
        // The block is left without a commit, so the rollback happens at its closing brace, before
        // the count is read.
        ado::Transaction transaction(c);
        Schema::TriggersAside aside(c, {}, Schema::TriggersAside::Lines::MustHaveDocument);
        c.Execute(orphan);
        QString refusal;
        // The error is caught here so that the case can go on after the rollback. If settle did
        // not throw, refusal stays empty and the check below fails.
        try {
            aside.settle();
        } catch (const ado::Error &e) {
            refusal = e.description();
        }
        QVERIFY2(refusal.contains(kNoDocumentRefusal), qPrintable(refusal));
    }
    QCOMPARE(fx.scalar(count).toInt(), 0);
    QVERIFY(refusedByTriggers());

    // Rolled back without a settle.
    {
        ado::Transaction transaction(c);
        // Just one table is set aside this time, and neither settle nor commit is called: leaving
        // the block has to undo the orphan and bring back the triggers.
        Schema::TriggersAside aside(c, {QStringLiteral("OrderDetail")}, Schema::TriggersAside::Lines::MustHaveDocument);
        c.Execute(orphan);
    }
    QCOMPARE(fx.scalar(count).toInt(), 0);
    QVERIFY(refusedByTriggers());

    // Taken as they come; a payment of the stored invoice raises what it paid.
    const int paidBefore = fx.scalar(QStringLiteral("SELECT PaidRevision FROM Invoice WHERE InvKey = 1")).toInt();
    {
        ado::Transaction transaction(c);
        // With AsTheyCome the same orphan line passes the settle, so it is stored by the commit.
        Schema::TriggersAside aside(c, {}, Schema::TriggersAside::Lines::AsTheyCome);
        c.Execute(orphan);
        // The payment header is stored before its line, and both are new in this transaction; the
        // invoice they pay was stored before.
        c.Execute(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer) VALUES (60, 'P-60')"));
        c.Execute(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES "
                                 "('P-60', 1, 'Invoice', 5, 0)"));
        aside.settle();
        transaction.commit();
    }
    QCOMPARE(fx.scalar(count).toInt(), 1);
    // The payment line was written while no trigger could count it, so this single step has to
    // come from the settle.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT PaidRevision FROM Invoice WHERE InvKey = 1")).toInt(), paidBefore + 1);
    QVERIFY(refusedByTriggers());
    // Still the one orphan taken above: the refused client insert used the same number and must
    // not have added a second row.
    QCOMPARE(fx.scalar(count).toInt(), 1);
}

// The test class is declared in this source file, so its moc output has to be included at the end
// for Q_OBJECT to link.
TRO_TEST_MAIN(tst_DocumentCounters)

#include "tst_documentcounters.moc"
