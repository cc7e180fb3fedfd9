/*
 * Runs DocumentDelete::run against real databases and compares what is stored before and after. A
 * test builds its own fixture, loads rows by SQL script, answers the questions through
 * DeleteScript, and then checks the outcome, the texts shown, the tables and the log. Several
 * results are read again through the engine's command-line client, which sees only what was
 * committed. The engines are global data rows, so each test body is repeated for each of them.
 */
#include "core/Session.h"
#include "lists/DocumentDelete.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QLocale>
#include <QProcess>
#include <QtTest>

// Deleting a document from its list: the kind's checks, the cascades that
// take exactly what they name, one transaction, one log row.
class tst_DocumentDelete : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global: Qt Test runs every test function once per row, and
    // TRO_FETCH_GLOBAL_ENGINE picks up the current one.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // The expected texts hold dates such as 3/5/24 and amounts such as 10.00, so the locale must
    // not depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Called before each test function and each data row, so no session carries over from one to
    // the next.
    void init() { Module1::CurrentSession.reset(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void invoiceWithPaymentsAndWorkOrder();
    void failureLeavesEverything_data();
    void failureLeavesEverything();
    void refusedLogRowKeepsTheDeletion();
    void invoiceWithWaitingPayment();
    void workOrderWithPayment();
    void refusals_data();
    void refusals();
    void deletes_data();
    void deletes();
};

namespace {

// Handed to every fixture in these tests; the first view is also queried directly, to check the
// paid sum of an invoice.
const QStringList kDeleteViews = {QStringLiteral("PaymentDetaili"), QStringLiteral("PaymentDetailO"),
                            QStringLiteral("PaymentDetailVenO"), QStringLiteral("PaymentDetailVenR")};

// Invoice 1 "INV1" paid by P1 (10.00) and P2 (5.00) and partly by P3, which
// also pays invoice 2 "INV2"; work order W1 was made for INV1 and built
// receipt line 5.
const char *const kInvoice = R"SQL(
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Total, Notes, OrdKey) VALUES
  (1,'INV1',0,0,40,'',0),(2,'INV2',0,0,30,'',0),(3,'W1',0,0,0,'Invoice:INV1',5);
INSERT INTO InvoiceDetail (InvNomer, ProductCode, Quantity) VALUES
  ('INV1','A',1),('INV1','B',2),('INV2','A',1),('W1','K',1);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductCode, ToDayReceiv) VALUES (5,'m','K',1),(6,'R1','A',1);
INSERT INTO Payment (PaymentKey, PaymentNomer, Date, PaidAmount, Customer, Status) VALUES
  (1,'P1','2024-03-05',10,1,0),(2,'P2','2024-03-06',5,1,0),(3,'P3','2024-03-07',10,1,0);
INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer, Status, Date) VALUES
  ('P1',1,'Invoice',10,'INV1',0,'2024-03-05'),('P2',1,'Invoice',5,'INV1',0,'2024-03-06'),
  ('P3',1,'Invoice',3,'INV1',0,'2024-03-07'),('P3',2,'Invoice',7,'INV2',0,'2024-03-07');
)SQL";

// Plays the user: it gives prepared answers and records what was asked and told. The callbacks
// made by dialog() hold a pointer to this object, so it must stay alive and in place while run is
// working.
struct DeleteScript
{
    // Taken from the front, one for each question, so their order must be the order of the
    // questions.
    QList<bool> answers;
    QStringList questions;
    QStringList messages;
    DocumentDelete::Dialog dialog()
    {
        DocumentDelete::Dialog d;
        d.askYesNo = [this](const QString &q) {
            questions << q;
            // Once the answers run out, each further question gets No, so an unexpected question
            // cannot agree to a deletion.
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        d.inform = [this](const QString &m) { messages << m; };
        return d;
    }
};

// Without ordKey the variant is null, which is a different input from 0; the work order cases in
// deletes_data use both.
DocumentDelete::Row row(const QString &regim, int key, const QString &number, const QVariant &ordKey = {})
{
    DocumentDelete::Row r;
    r.regim = regim;
    r.key = key;
    r.number = number;
    r.ordKey = ordKey;
    return r;
}

// Joins the results of nine queries into one list, so a single comparison shows whether a run
// changed these tables. LogEvent is among them, so a stray log row would show up too. Queries on
// tables that hold several rows are sorted, to keep the order stable between two calls.
QStringList storedRows(const SharedConnectionFixture &fx)
{
    QStringList all;
    for (const char *q : {"select InvKey,InvNomer from Invoice order by InvKey", "select InvNomer,ProductCode from InvoiceDetail order by 1,2",
                          "select RecDetKey from ReceiverDetail order by 1", "select PaymentNomer,PaidAmount from Payment order by 1",
                          "select PaymentNomer,InvKey,PaidAmount from PaymentDetail order by 1,2", "select DocNumber from LogEvent",
                          "select InvKey from SOrder", "select InvKey from CustomerRMA", "select ReceiverKey from Receiver"})
        all << fx.rows(QString::fromLatin1(q));
    return all;
}

// Rows as the engine's own client prints them ("a|b"), one per line: the
// stored outcome read by a program other than ours.
QStringList cli(const SharedConnectionFixture &fx, const QString &sql)
{
    QProcess p;
    // The connection string names the database postgres, which is swapped for the fixture's own.
    // The -At switches make psql print bare rows joined by "|", the form sqlite3 uses by default.
    if (fx.isServer())
        p.start(QStringLiteral("psql"), {QString::fromUtf8(qgetenv("TRO_PG_CONNINFO"))
                                             .replace(QStringLiteral("dbname=postgres"),
                                                      QStringLiteral("dbname=") + fx.db.databaseName()),
                                         QStringLiteral("-Atc"), sql});
    else
        p.start(QStringLiteral("sqlite3"), {fx.db.filePath(), sql});
    // A client that is missing, hangs for 30 seconds or fails gives one row starting with "error:
    // ", so the comparison in the test fails and shows the reason.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("error: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}

// Three runs over the same script, each on a fresh fixture: payments yes and work order no, both
// yes, and payments no.
void tst_DocumentDelete::invoiceWithPaymentsAndWorkOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kDeleteViews);
    fx.script(QString::fromLatin1(kInvoice));
    // Taken before the run, because removing P3's line for invoice 1 must not alter what the view
    // reports for invoice 2.
    const QStringList invoice2Paid = fx.rows(QStringLiteral("select sum(PaidAmount) from PaymentDetaili where InvKey=2"));
    DeleteScript s;
    // Yes to deleting the payments, No to deleting the work order.
    s.answers = {true, false};
    QCOMPARE(DocumentDelete::run(*fx.connection(), row(QStringLiteral("Invoice"), 1, QStringLiteral("INV1")), s.dialog()),
             DocumentDelete::Outcome::Deleted);
    QCOMPARE(s.questions.size(), 2);
    const QString &q = s.questions[0];
    QVERIFY2(q.startsWith(QStringLiteral("You can not delete this invoice. You should at first delete appropriate Payments:\r\n")), qPrintable(q));
    // The script stores 2024-03-05 and 10; the question shows both in the locale set by
    // initTestCase.
    QVERIFY2(q.contains(QStringLiteral(" Payment # P1 from: 3/5/24 Amount: 10.00\r\n")), qPrintable(q));
    QVERIFY2(q.contains(QStringLiteral(" Payment # P2 from: 3/6/24 Amount: 5.00\r\n")), qPrintable(q));
    QVERIFY(q.endsWith(QStringLiteral("\r\n\r\n Do you want delete all payments associated  with this invoice?")));
    // In the script W1 is tied to the invoice by its Notes, "Invoice:INV1".
    QCOMPARE(s.questions[1], QStringLiteral("You have the work order #W1 associated with this invoice. Do you want to delete it?"));
    // P1 and P2 are gone whole; P3 keeps its header and its line for invoice 2.
    QCOMPARE(fx.rows(QStringLiteral("select PaymentNomer from Payment order by 1")), QStringList{QStringLiteral("P3")});
    // P3 was split 3 to invoice 1 and 7 to invoice 2, and only the first part goes.
    QCOMPARE(fx.rows(QStringLiteral("select PaymentNomer,InvKey from PaymentDetail")), QStringList{QStringLiteral("P3|2")});
    QCOMPARE(fx.rows(QStringLiteral("select sum(PaidAmount) from PaymentDetaili where InvKey=2")), invoice2Paid);
    // The work order stays with its lines and its receipt line.
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer from Invoice order by InvKey")), (QStringList{QStringLiteral("INV2"), QStringLiteral("W1")}));
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer from InvoiceDetail order by 1")), (QStringList{QStringLiteral("INV2"), QStringLiteral("W1")}));
    QCOMPARE(fx.count(QStringLiteral("ReceiverDetail")), 2);
    // One log row stands for the whole deletion, although two payments went with the invoice.
    QCOMPARE(fx.rows(QStringLiteral("select DocType,DocNumber,UserAction from LogEvent")), QStringList{QStringLiteral("Invoice|INV1|Deleted")});
    // The same rows as the engine's own client reads them.
    QCOMPARE(cli(fx, QStringLiteral("select PaymentNomer from Payment order by 1")), QStringList{QStringLiteral("P3")});
    // Each check is made on both sides: the fixture shows what the program's connection sees, the
    // client what has reached the database.
    QCOMPARE(cli(fx, QStringLiteral("select PaymentNomer, InvKey from PaymentDetail")), QStringList{QStringLiteral("P3|2")});
    QCOMPARE(cli(fx, QStringLiteral("select InvNomer from Invoice order by InvKey")), (QStringList{QStringLiteral("INV2"), QStringLiteral("W1")}));
    QCOMPARE(cli(fx, QStringLiteral("select InvNomer from InvoiceDetail order by 1")), (QStringList{QStringLiteral("INV2"), QStringLiteral("W1")}));
    QCOMPARE(cli(fx, QStringLiteral("select DocType, DocNumber, UserAction from LogEvent")), QStringList{QStringLiteral("Invoice|INV1|Deleted")});

    // Yes to the work order takes its header, lines and built receipt line, nothing else.
    SharedConnectionFixture fx2(engine, kDeleteViews);
    fx2.script(QString::fromLatin1(kInvoice));
    DeleteScript s2;
    s2.answers = {true, true};
    QCOMPARE(DocumentDelete::run(*fx2.connection(), row(QStringLiteral("Invoice"), 1, QStringLiteral("INV1")), s2.dialog()),
             DocumentDelete::Outcome::Deleted);
    QCOMPARE(fx2.rows(QStringLiteral("select InvNomer from Invoice")), QStringList{QStringLiteral("INV2")});
    QCOMPARE(fx2.rows(QStringLiteral("select InvNomer from InvoiceDetail")), QStringList{QStringLiteral("INV2")});
    QCOMPARE(fx2.rows(QStringLiteral("select RecDetKey from ReceiverDetail")), QStringList{QStringLiteral("6")});

    // No to the payments deletes nothing.
    SharedConnectionFixture fx3(engine, kDeleteViews);
    fx3.script(QString::fromLatin1(kInvoice));
    const QStringList before = storedRows(fx3);
    DeleteScript s3;
    // A single No is enough: the run ends as cancelled, and the snapshot shows that neither the
    // rows nor the log were touched.
    s3.answers = {false};
    QCOMPARE(DocumentDelete::run(*fx3.connection(), row(QStringLiteral("Invoice"), 1, QStringLiteral("INV1")), s3.dialog()),
             DocumentDelete::Outcome::Cancelled);
    QCOMPARE(storedRows(fx3), before);
}

// An invoice paid by a waiting payment: Yes to deleting its payments takes
// that payment's line too, so no line is left applying the deleted invoice.
void tst_DocumentDelete::invoiceWithWaitingPayment()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kDeleteViews);
    // The payment and its line both carry Status 1, unlike the payments in kInvoice, which have 0.
    fx.script(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Total) VALUES (1,'INV1',0,0,40);"
                             "INSERT INTO Payment (PaymentKey, PaymentNomer, Date, PaidAmount, Customer, Status) VALUES "
                             "(4,'P4','2024-03-08',6,1,1);"
                             "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer, Status, Date) "
                             "VALUES ('P4',1,'Invoice',6,'INV1',1,'2024-03-08');"));
    DeleteScript s;
    s.answers = {true};
    QCOMPARE(DocumentDelete::run(*fx.connection(), row(QStringLiteral("Invoice"), 1, QStringLiteral("INV1")), s.dialog()),
             DocumentDelete::Outcome::Deleted);
    // No work order refers to this invoice, so the question about payments is the only one.
    QCOMPARE(s.questions.size(), 1);
    QVERIFY2(s.questions[0].contains(QStringLiteral(" Payment # P4 from: 3/8/24 Amount: 6.00\r\n")), qPrintable(s.questions[0]));
    // The payment's header goes as well, since its only line applied the deleted invoice.
    QCOMPARE(cli(fx, QStringLiteral("select count(*) from Invoice")), QStringList{QStringLiteral("0")});
    QCOMPARE(cli(fx, QStringLiteral("select count(*) from PaymentDetail")), QStringList{QStringLiteral("0")});
    QCOMPARE(cli(fx, QStringLiteral("select count(*) from Payment")), QStringList{QStringLiteral("0")});
}

// Yes to deleting invoice 1 with its payments and its work order W1, which
// a payment applies too: nothing is deleted, and the message names W1's
// payment.
void tst_DocumentDelete::workOrderWithPayment()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kDeleteViews);
    // P5 applies key 3, which is W1 itself, so the obstacle sits on the work order and not on the
    // invoice being deleted.
    fx.script(QString::fromLatin1(kInvoice)
              + QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Date, PaidAmount, Customer, Status) VALUES "
                               "(5,'P5','2024-03-09',2,1,0);"
                               "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer, Status, Date) "
                               "VALUES ('P5',3,'Invoice',2,'W1',0,'2024-03-09');"));
    const QStringList before = storedRows(fx);
    DeleteScript s;
    // Both questions are answered Yes, so the refusal comes from the work order's payment and not
    // from an answer.
    s.answers = {true, true};
    QCOMPARE(DocumentDelete::run(*fx.connection(), row(QStringLiteral("Invoice"), 1, QStringLiteral("INV1")), s.dialog()),
             DocumentDelete::Outcome::Refused);
    QCOMPARE(s.messages.size(), 1);
    QVERIFY2(s.messages[0].startsWith(QStringLiteral("You can not delete the work order W1. You should at first delete "
                                                     "appropriate Payments:\r\n Payment # P5 from: 3/9/24 Amount: 2.00")),
             qPrintable(s.messages[0]));
    // The Yes to the invoice's own payments must have no effect either: P1, P2 and P3 are still
    // stored with their lines.
    QCOMPARE(storedRows(fx), before);
}

void tst_DocumentDelete::failureLeavesEverything_data()
{
    // The part of the CREATE TRIGGER statement that both engines share; the test adds the name and
    // the engine's own body.
    QTest::addColumn<QString>("trigger");
    // Needed for the clean-up, as PostgreSQL drops a trigger by name and table.
    QTest::addColumn<QString>("table");
    // The last statement (the invoice's lines) fails.
    QTest::newRow("lines refused") << "BEFORE DELETE ON InvoiceDetail FOR EACH ROW WHEN (OLD.InvNomer = 'INV1')" << "InvoiceDetail";
}

// Makes one delete statement fail in the database and checks that the steps before it are undone
// as well.
void tst_DocumentDelete::failureLeavesEverything()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, trigger);
    QFETCH(QString, table);
    SharedConnectionFixture fx(engine, kDeleteViews);
    fx.script(QString::fromLatin1(kInvoice));
    // QVERIFY and QCOMPARE leave the function at once when they fail, so dropping the trigger is
    // left to a destructor. Declared after fx, it runs while the fixture still exists.
    struct DropTrigger
    {
        SharedConnectionFixture &fx;
        QString table;
        ~DropTrigger()
        {
            // An exception that leaves a destructor ends the program, so a failed drop is only
            // reported as a warning.
            try {
                // IF EXISTS covers the case where the script that creates the trigger failed.
                fx.script(fx.isServer() ? QStringLiteral("DROP TRIGGER IF EXISTS refuse ON %1").arg(table)
                                        : QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
            } catch (const std::exception &e) {
                qWarning("%s", e.what());
            }
        }
    } dropTrigger{fx, table};
    // PostgreSQL needs a function for the trigger to call, while SQLite takes the body inside the
    // statement.
    if (fx.isServer())
        fx.script(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                 "'refused by the test'; END $$ LANGUAGE plpgsql;\n"
                                 "CREATE TRIGGER refuse %1 EXECUTE FUNCTION refuse_row();").arg(trigger));
    else
        fx.script(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;").arg(trigger));
    // Taken once the trigger is in place and just before the run, so any difference comes from the
    // run.
    const QStringList before = storedRows(fx);
    DeleteScript s;
    // Yes to everything, so the payments and the work order are dealt with too. The trigger fires
    // only for lines of INV1, so W1's own lines do not set it off.
    s.answers = {true, true};
    // A database error leaves run as an exception, not as an Outcome.
    bool thrown = false;
    try {
        DocumentDelete::run(*fx.connection(), row(QStringLiteral("Invoice"), 1, QStringLiteral("INV1")), s.dialog());
    } catch (const std::exception &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(storedRows(fx), before);
    // A depth of 0 shows that the failed run did not leave its transaction open on the connection.
    QCOMPARE(fx.connection()->transactionDepth(), 0);
    // The client reads through a connection of its own, so these payments are really stored and
    // not just visible inside the program.
    QCOMPARE(cli(fx, QStringLiteral("select PaymentNomer from Payment order by 1")),
             (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}));
    QCOMPARE(cli(fx, QStringLiteral("select count(*) from LogEvent")), QStringList{QStringLiteral("0")});
}

// The log row of the deletion cannot be written: the deletion stands all
// the same, and the "Writelog" box says why once it is committed.
void tst_DocumentDelete::refusedLogRowKeepsTheDeletion()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kDeleteViews);
    fx.script(QString::fromLatin1(kInvoice));
    // The trigger acts on inserts into LogEvent only, so the delete statements themselves go
    // through.
    if (fx.isServer())
        fx.script(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                 "'refused by the test'; END $$ LANGUAGE plpgsql;\n"
                                 "CREATE TRIGGER refuse BEFORE INSERT ON LogEvent FOR EACH ROW EXECUTE FUNCTION refuse_row();"));
    else
        fx.script(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LogEvent BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;"));
    // Must exist before the run: the box about the log does not go through the dialog callbacks,
    // so DeleteScript would not see it.
    TestSupport::DialogRecorder boxes;
    DeleteScript s;
    s.answers = {true, true};
    // The outcome is kept and the trigger dropped before the first comparison, because a failing
    // QCOMPARE returns at once and would leave the trigger behind.
    const DocumentDelete::Outcome outcome =
        DocumentDelete::run(*fx.connection(), row(QStringLiteral("Invoice"), 1, QStringLiteral("INV1")), s.dialog());
    fx.script(fx.isServer() ? QStringLiteral("DROP TRIGGER refuse ON LogEvent") : QStringLiteral("DROP TRIGGER refuse"));
    QCOMPARE(outcome, DocumentDelete::Outcome::Deleted);
    // Read from outside the program, so the deletion is seen to be committed in spite of the log
    // error.
    QCOMPARE(cli(fx, QStringLiteral("select count(*) from Invoice where InvNomer = 'INV1'")), QStringList{QStringLiteral("0")});
    QCOMPARE(cli(fx, QStringLiteral("select count(*) from InvoiceDetail where InvNomer = 'INV1'")), QStringList{QStringLiteral("0")});
    QCOMPARE(cli(fx, QStringLiteral("select count(*) from LogEvent")), QStringList{QStringLiteral("0")});
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Writelog"));
    // The box passes on the database's own message, here the text raised by the trigger.
    QVERIFY(boxes.requests().first().text.contains(QLatin1String("refused by the test")));
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

// Each row gives the stored documents, the row picked in the list and the start of the expected
// message. The cases cover payments in different states, a ticket with transactions and two
// reserved numbers.
void tst_DocumentDelete::refusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("number");
    // Only the beginning is compared, so what follows the payment's number is left open.
    QTest::addColumn<QString>("message");
    // The payment line points at the order by its key 7 together with the word 'Order', not by the
    // number SO7.
    QTest::newRow("paid order")
        << "INSERT INTO SOrder (InvKey, InvNomer, Status) VALUES (7,'SO7',0);"
           "INSERT INTO OrderDetail (InvNomer, ProductCode) VALUES ('SO7','A');"
           "INSERT INTO Payment (PaymentKey, PaymentNomer, PaidAmount, Status) VALUES (1,'P9',4,0);"
           "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES ('P9',7,'Order',4,0);"
        << "Order" << 7 << "SO7" << "You can not delete this order. You should at first delete appropriate Payments:\r\n Payment # P9";
    // A waiting payment's line applies the order too: the order would leave
    // it applying a document that is gone.
    QTest::newRow("order of a waiting payment")
        << "INSERT INTO SOrder (InvKey, InvNomer, Status) VALUES (7,'SO7',0);"
           "INSERT INTO Payment (PaymentKey, PaymentNomer, PaidAmount, Status) VALUES (1,'P9',4,1);"
           "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES ('P9',7,'Order',4,1);"
        << "Order" << 7 << "SO7" << "You can not delete this order. You should at first delete appropriate Payments:\r\n Payment # P9";
    // Even a cancelled payment, Status 2 here, blocks the deletion. The vendor side has its own
    // tables, PaymentVen and PaymentDetailVen.
    QTest::newRow("purchase order of a cancelled payment")
        << "INSERT INTO POrder (POrdKey, POrdNomer, Status) VALUES (5,'PO5',0);"
           "INSERT INTO PaymentVen (PaymentKey, PaymentNomer, PaidAmount, Status) VALUES (1,'V9',4,2);"
           "INSERT INTO PaymentDetailVen (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES ('V9',5,'POrder',4,2);"
        << "POrder" << 5 << "PO5"
        << "You can not delete this Purchase order. You should at first delete appropriate Payments:\r\n Payment # V9";
    // A sales receipt is stored in Invoice with TxnType 1, and its payment line says 'Invoice',
    // although the list's kind is SaleReceipt.
    QTest::newRow("sales receipt with a payment")
        << "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status) VALUES (6,'SR6',1,0);"
           "INSERT INTO Payment (PaymentKey, PaymentNomer, PaidAmount, Status) VALUES (1,'P9',4,0);"
           "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES ('P9',6,'Invoice',4,0);"
        << "SaleReceipt" << 6 << "SR6"
        << "You can not delete this document. You should at first delete appropriate Payments:\r\n Payment # P9";
    // One linked document, invoice 12, is enough to refuse; the other keys of the row are 0.
    QTest::newRow("RMA ticket with transactions")
        << "INSERT INTO CustomerRMA (InvKey, InvNomer, StatusRMA, Customer) VALUES (4,'R4',0,1);"
           "INSERT INTO CustomerRMAdocs (RMAkey, DocName, InvKey, SOrdKey, RecKey, POrdKey, EstKey, TraKey, WorKey, PayKey, PayVKey) "
           "VALUES (4,'Invoice 12',12,0,0,0,0,0,0,0,0);"
        << "CustomerRMA" << 4 << "R4"
        << "You can not delete this RMA ticket. You should at first open this ticket and delete or remove all transactions.";
    // The other scripts here store the lines built by work orders under the number m, so it is not
    // an ordinary receipt.
    QTest::newRow("receipt numbered m")
        << "INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Status) VALUES (3,'m',0);"
           "INSERT INTO ReceiverDetail (ReceiverNomer, ProductCode, ToDayReceiv) VALUES ('m','K',1);"
        << "Receiver" << 3 << "m" << "This document can not be deleted";
    // The number is passed with blanks around it while the table holds a bare t, so the check has
    // to hold in spite of them.
    QTest::newRow("adjustment numbered t")
        << "INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Status) VALUES (3,'t',0);"
           "INSERT INTO ReceiverDetail (ReceiverNomer, ProductCode, ToDayReceiv) VALUES ('t','K',1);"
        << "Adjustment" << 3 << " t " << "This document can not be deleted";
}

void tst_DocumentDelete::refusals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, setup);
    QFETCH(QString, regim);
    QFETCH(int, key);
    QFETCH(QString, number);
    QFETCH(QString, message);
    SharedConnectionFixture fx(engine, kDeleteViews);
    fx.script(setup);
    // Adds the lines of receipts and orders, which storedRows does not read in this form, to the
    // snapshot.
    const QStringList before = storedRows(fx) << fx.rows(QStringLiteral("select ReceiverNomer from ReceiverDetail"))
                                              << fx.rows(QStringLiteral("select InvNomer from OrderDetail"));
    // No answers are prepared, as a refusal arrives as a message.
    DeleteScript s;
    QCOMPARE(DocumentDelete::run(*fx.connection(), row(regim, key, number), s.dialog()), DocumentDelete::Outcome::Refused);
    QCOMPARE(s.messages.size(), 1);
    QVERIFY2(s.messages[0].startsWith(message), qPrintable(s.messages[0]));
    // Built in the same order as the first snapshot, since the lists are compared entry by entry.
    QCOMPARE(storedRows(fx) << fx.rows(QStringLiteral("select ReceiverNomer from ReceiverDetail"))
                            << fx.rows(QStringLiteral("select InvNomer from OrderDetail")),
             before);
}

// Every case stores a second document beside the one deleted, or a line of one, and the query in
// "left" shows that it survives.
void tst_DocumentDelete::deletes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QVariant>("ordKey");
    QTest::addColumn<QString>("left"); // a query over what must remain
    QTest::addColumn<QStringList>("expected");
    // The number of rows expected in LogEvent after the run: 1 for a real deletion, 0 when nothing
    // stored is removed.
    QTest::addColumn<int>("logRows");
    // The doubled apostrophe is SQL's way of writing O'Brien-1, and the number reaches run with a
    // single one. X must remain in both tables, hence two entries in the expected list.
    const QString twoInvoices = "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, OrdKey) VALUES (1,'O''Brien-1',0,0,0),(2,'X',0,0,0);"
                                "INSERT INTO InvoiceDetail (InvNomer, ProductCode) VALUES ('O''Brien-1','A'),('X','B');";
    QTest::newRow("number with an apostrophe") << twoInvoices << "Invoice" << 1 << "O'Brien-1" << QVariant()
                                               << "select InvNomer from InvoiceDetail union all select InvNomer from Invoice"
                                               << QStringList{"X", "X"} << 1;
    const QString workOrder = "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, OrdKey) VALUES (1,'W1',0,0,0),(2,'X',0,0,0);"
                              "INSERT INTO InvoiceDetail (InvNomer, ProductCode) VALUES ('W1','A'),('X','B');"
                              "INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductCode) VALUES (1,'m','K'),(2,'m','L');";
    const QString workLeft = "select InvNomer from InvoiceDetail union all select InvNomer from Invoice union all "
                             "select ReceiverNomer from ReceiverDetail";
    // An OrdKey of 0 means that no line was built, so both m lines remain.
    QTest::newRow("work order without built line") << workOrder << "WorkOrder" << 1 << "W1" << QVariant(0) << workLeft
                                                   << QStringList{"X", "X", "m", "m"} << 1;
    // A null OrdKey has to behave like 0.
    QTest::newRow("work order, empty built line") << workOrder << "WorkOrder" << 1 << "W1" << QVariant() << workLeft
                                                  << QStringList{"X", "X", "m", "m"} << 1;
    // OrdKey 2 names one receipt line, and a single m is left of the two.
    QTest::newRow("work order with built line") << workOrder << "WorkOrder" << 1 << "W1" << QVariant(2) << workLeft
                                                << QStringList{"X", "X", "m"} << 1;
    // The receipt lines belong to a transfer through their Transfer column, which holds its key:
    // the line with 4 goes and the line with 5 stays. The cast to text lets that number share a
    // column with the document numbers in the union.
    QTest::newRow("transfer") << "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status) VALUES (4,'T4',0,0);"
                                 "INSERT INTO InvoiceDetail (InvNomer, ProductCode) VALUES ('T4','A');"
                                 "INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductCode, Transfer) VALUES (1,'t','A',4),(2,'t','B',5);"
                              << "Transfer" << 4 << "T4" << QVariant()
                              << "select InvNomer from InvoiceDetail union all select InvNomer from Invoice union all "
                                 "select CAST(Transfer AS varchar(10)) from ReceiverDetail"
                              << QStringList{"5"} << 1;
    // Both payments apply the same purchase order, key 3, so the lines must be removed by payment
    // number and not by that key.
    QTest::newRow("vendor payment") << "INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Status) VALUES (1,'V1',0),(2,'V2',0);"
                                       "INSERT INTO PaymentDetailVen (PaymentNomer, InvKey, Payment) VALUES ('V1',3,'POrder'),('V2',3,'POrder');"
                                    << "PaymentVen" << 1 << "V1" << QVariant()
                                    << "select PaymentNomer from PaymentVen union all select PaymentNomer from PaymentDetailVen"
                                    << QStringList{"V2", "V2"} << 1;
    // Key 1 and the number also belong to a stored invoice, which must not be touched. The run
    // ends as GridOnly and writes no log row.
    QTest::newRow("vendor RMA stays stored") << twoInvoices << "VendorRMA" << 1 << "O'Brien-1" << QVariant()
                                             << "select InvNomer from Invoice order by InvKey" << QStringList{"O'Brien-1", "X"} << 0;
}

void tst_DocumentDelete::deletes()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, setup);
    QFETCH(QString, regim);
    QFETCH(int, key);
    QFETCH(QString, number);
    QFETCH(QVariant, ordKey);
    QFETCH(QString, left);
    QFETCH(QStringList, expected);
    QFETCH(int, logRows);
    SharedConnectionFixture fx(engine, kDeleteViews);
    fx.script(setup);
    DeleteScript s;
    const auto outcome = DocumentDelete::run(*fx.connection(), row(regim, key, number, ordKey), s.dialog());
    QCOMPARE(outcome, regim == QLatin1String("VendorRMA") ? DocumentDelete::Outcome::GridOnly : DocumentDelete::Outcome::Deleted);
    // None of these cases has payments or work orders attached to the deleted document, so nothing
    // may be asked.
    QVERIFY(s.questions.isEmpty());
    QStringList rows = fx.rows(left);
    // The union has no guaranteed order, so both lists are sorted before they are compared.
    rows.sort();
    expected.sort();
    QCOMPARE(rows, expected);
    QCOMPARE(fx.count(QStringLiteral("LogEvent")), logRows);
}

// The test class has Q_OBJECT and is declared in a source file, which is why the generated moc
// code is included below it.
TRO_TEST_MAIN(tst_DocumentDelete)
#include "tst_documentdelete.moc"
