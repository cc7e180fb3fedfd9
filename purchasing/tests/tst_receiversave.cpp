// Saving an item receipt: refusals that write nothing, the stored rows read
// back with the engines' own clients, the log text and the last number, the
// purchase order's payments, the item costs and prices that follow from the
// layers, and saves that are killed or race. This executable is also its own
// worker for the process tests: started with TRO_RECV_WORKER set it saves in
// a loop.
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "platform/Ini.h"
#include "purchasing/ReceiverDocument.h"
#include "purchasing/ReceiverSave.h"
#include "purchasing/ReceivePOrder.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/StatementFailures.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/Workers.h"
#include "purchasing/tests/ReceiverFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QtTest>

#include <cstdio>

using namespace Purchasing;
using namespace ReceiverTests;

namespace {

// Purchase order PO-50 of vendor 7: one line of 17 A at 10.
void addOrder(const SharedConnectionFixture &fx)
{
    // The keys are fixed because callers use them directly: receivePurchaseOrder is given order
    // 50, and the received quantities are summed over POrdDetKey 60. The order total of 170 is 17
    // x 10.
    fx.script(QStringLiteral(
        "INSERT INTO POrder (POrdKey, POrdNomer, Vendor, Status, Total, Date) VALUES (50,'PO-50',7,0,170,'2024-03-02 00:00:00');\n"
        "INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
        "ItemType, Warehouse, Status) VALUES (60,'PO-50',50,1,'A','Part A',17,10,2,1,0);\n"));
}

// Reads six tables in full as text, so comparing two snapshots shows a row that was added, removed
// or changed in any column. Product and PaymentDetailVen are included because a save can also
// change prices and payments.
QStringList receiptSnapshot(const SharedConnectionFixture &fx)
{
    QStringList all;
    for (const char *t : {"Receiver", "ReceiverDetail", "LastNum", "LogEvent", "Product", "PaymentDetailVen"})
        all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
    return all;
}

// Returns 0 when the work is done, 2 when a document cannot be opened or filled, 3 when a save
// ends in an outcome the test does not allow for, and 5 when standard input ends before the start
// signal. A kind other than "kill", "receive" or "proposed" runs the race loop at the end. Results
// go to standard output for the parent to read, and errors go to standard error.
int runReceiverWorker(const QString &kind, const QString &connString, const QString &dir)
{
    qputenv("TRO_PROGRAM_DIR", dir.toLocal8Bit());
    QTextStream out(stdout);
    // A worker is a separate process, so nothing that initTestCase and init set in the parent
    // reaches it. It sets the decimals, logs in and opens its own connection before it touches a
    // document.
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    Module1::mConn = ado::Connection::create();
    Module1::mConn->Open(connString);
    // This loop has no normal end: the parent kills the process, or a failed load or save returns
    // a code.
    if (kind == QLatin1String("kill")) {
        // R-1 switches between two lines of 2 and three lines of 3.
        for (int i = 0;; ++i) {
            // R-1 is loaded again on each pass, so lineCount reflects what the previous save
            // stored, including a save from a worker that was killed in an earlier round.
            Doc doc(QStringLiteral("Receiver"), 10);
            if (!doc.d.Form_Load())
                return 2;
            // Even passes store three lines of 3, a total of 3 x 3 x 10 = 90. Odd passes store two
            // lines of 2, a total of 2 x 2 x 10 = 40. Quantity and line count are the same number,
            // so a mixture of two saves can be told from either whole one.
            const int lines = i % 2 == 0 ? 3 : 2;
            while (doc.d.lineCount() > lines)
                doc.d.deleteLine(doc.d.lineCount() - 1);
            for (int r = 0; r < lines; ++r)
                doc.setLine(r, QStringLiteral("A"), lines, 10, 1);
            if (doc.save() != ReceiverSave::Outcome::Saved) {
                std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
                return 3;
            }
            // Qt::endl flushes the stream. Without that the line would stay in the buffer, and the
            // parent, which waits for it before it starts timing the kill, would not know that a
            // save has completed.
            out << "saved " << i << Qt::endl;
        }
    }
    if (kind == QLatin1String("receive")) {
        // A receipt of purchase order PO-50 with what is still to receive,
        // under a typed number, saved when the test says "go".
        Doc doc;
        // The order is read into the receipt before "ready" is printed. Each worker therefore
        // holds the full 17 still to receive before either one saves, which is the conflict the
        // test needs.
        if (!doc.d.Form_Load() || !receivePurchaseOrder(doc.d, 50))
            return 2;
        out << "ready" << Qt::endl;
        // fgets blocks here until the parent sends a line. The text itself is not checked, so any
        // line starts the save, and a closed input ends the worker with 5.
        char line[16] = {};
        if (!std::fgets(line, sizeof line, stdin))
            return 5;
        // The process id gives each worker its own receipt number. A refusal can then only come
        // from the order line and not from a duplicate number, and the title "Receiver" checked
        // below confirms it.
        const ReceiverSave::Outcome o = doc.save(QStringLiteral("W-%1").arg(QCoreApplication::applicationPid()));
        if (o == ReceiverSave::Outcome::Saved)
            out << "saved" << Qt::endl;
        else if (o == ReceiverSave::Outcome::Refused && doc.titles.value(0) == QLatin1String("Receiver"))
            out << "refused" << Qt::endl;
        else {
            std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
            return 3;
        }
        return 0;
    }
    // Each worker saves 15 receipts, the figure the parent multiplies by the number of writers.
    if (kind == QLatin1String("proposed")) {
        // New receipts under the numbers the program proposes, untouched.
        int saved = 0, renumbered = 0;
        for (int n = 0; n < 15; ++n) {
            Doc doc;
            if (!doc.d.Form_Load())
                return 2;
            doc.setLine(0, QStringLiteral("A"), 1, 10, 1);
            // The proposal is copied before the save, because the save may replace a number that
            // has been taken meanwhile and the comparison below needs the old one.
            const QString proposed = doc.d.proposedNumber;
            // A refusal ends the worker as an error here, unlike in the other loops: an untouched
            // proposal that is taken has to give way to another number, not stop the save.
            if (doc.save() != ReceiverSave::Outcome::Saved) {
                std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
                return 3;
            }
            ++saved;
            if (doc.d.pbReceiverNomer != proposed)
                ++renumbered;
        }
        out << saved << ' ' << renumbered << Qt::endl;
        return 0;
    }
    int saved = 0, refused = 0;
    // Both workers go through RACE-1 to RACE-30 in the same order, so they compete for every
    // number. For each one the first to store it counts a save and the other counts a refusal.
    for (int n = 1; n <= 30; ++n) {
        Doc doc;
        if (!doc.d.Form_Load())
            return 2;
        doc.setLine(0, QStringLiteral("A"), 1, 10, 1);
        // Without this flag a taken number could be treated as an untouched proposal and replaced
        // by the next free one, and the refusals counted below would not occur.
        doc.d.numberTyped = true; // as the window marks a number the user typed
        const ReceiverSave::Outcome o = doc.save(QStringLiteral("RACE-%1").arg(n));
        if (o == ReceiverSave::Outcome::Saved)
            ++saved;
        else if (o == ReceiverSave::Outcome::Refused && doc.titles.value(0) == QLatin1String("Item Receipt Number"))
            ++refused;
        else {
            std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
            return 3;
        }
    }
    out << saved << ' ' << refused << Qt::endl;
    return 0;
}

}

class TestReceiverSave : public QObject
{
    Q_OBJECT
private slots:
    // The engine rows are global test data, so each test function runs once for every engine added
    // here, and once more for each of its own data rows.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Qt Test calls this before every data row, not just once per function. The session is shared
    // by the whole process, and refusedLogRowKeepsTheSave changes the user name, so each run
    // starts from a fresh Admin login.
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void refusals_data();
    void refusals();
    void overtakenReceiptIsRefused_data();
    void overtakenReceiptIsRefused();
    void newReceiptRows();
    void refusedLogRowKeepsTheSave_data();
    void refusedLogRowKeepsTheSave();
    void existingReceiptRows();
    void orderPaymentsMove();
    void costs_data();
    void costs();
    void marginOfHundredKeepsPrice();
    void killedSaveLeavesOneReceipt();
    void twoProcessesNeverShareANumber();
    void takenProposal_data();
    void takenProposal();
    void failureOfEveryStatement();
    void writersOnProposedNumbers();
    void overtakenOrderLine_data();
    void overtakenOrderLine();
    void twoWorkstationsReceiveOneOrder();
};

void TestReceiverSave::refusals_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const QString tryAnother = QStringLiteral("\r Try to use a different Number.");
    // The number is a single space rather than an empty text, so the check has to treat white
    // space as blank. This message comes with an empty title, unlike the two refusals below.
    QTest::newRow("blank") << " " << "You must enter a Item Receipt Number" << "";
    QTest::newRow("used") << "R-1" << "Sorry, but this Item Receipt Number already exists." + tryAnother << "Item Receipt Number";
    // Both "t" and "T" are listed, so a reserved number is refused in either case. These words are
    // refused even when no receipt uses them.
    for (const char *reserved : {"m", "t", "T", "novayanakladnaya", "novayanakladnay", "novyireceiverdlja"})
        QTest::newRow(reserved) << reserved << "Sorry, but this Item Receipt Number is reserved." + tryAnother
                                << "Item Receipt Number";
}

void TestReceiverSave::refusals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, number);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    // Rows a work order and a transfer stored under their own numbers.
    fx.exec("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ToDayReceiv, ItemType) VALUES ('m',1,4,12),('t',1,2,2)");
    // The snapshot is taken before the document is loaded, so the comparison at the end also
    // proves that opening a new receipt writes nothing.
    const QStringList before = receiptSnapshot(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.setLine(0, "A", 1, 10, 1);
    QCOMPARE(doc.save(number), ReceiverSave::Outcome::Refused);
    QTEST(doc.messages.value(0), "message");
    QTEST(doc.titles.value(0), "title");
    QCOMPARE(receiptSnapshot(fx), before);
    // After a refusal the document is still new and keeps its line, so the user can correct the
    // number and save again without typing the receipt a second time.
    QVERIFY(doc.d.pbNew);
    QCOMPARE(doc.d.lineCount(), 1);
}

// The log row is written in the receipt's transaction, but a row that
// cannot be written (a user name longer than the log holds, a row the
// database refuses) never undoes the save: the receipt and its lines stand,
// and the "Writelog" box says what failed once the save is committed.
void TestReceiverSave::refusedLogRowKeepsTheSave_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<bool>("refuseRows");
    // This user name fits the log, so the trigger is the only thing that can make the row fail. In
    // the row below it is the other way round: no trigger, and a name of 150 characters.
    QTest::newRow("the database refuses the row") << "Mary" << true;
    QTest::newRow("a user name longer than the log holds") << QString(150, u'M') << false;
}

void TestReceiverSave::refusedLogRowKeepsTheSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, userName);
    QFETCH(bool, refuseRows);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    // The trigger raises an error on every insert into LogEvent. The server engine needs a
    // separate trigger function for this, while the other engine can raise the error inside the
    // trigger body.
    if (refuseRows && fx.isServer())
        fx.script(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                 "'refused by the test'; END $$ LANGUAGE plpgsql;\n"
                                 "CREATE TRIGGER refuse BEFORE INSERT ON LogEvent FOR EACH ROW EXECUTE FUNCTION refuse_row();"));
    else if (refuseRows)
        fx.script(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LogEvent BEGIN "
                                 "SELECT RAISE(ABORT, 'refused by the test'); END;"));
    Module1::CurrentUserName = userName;
    // The recorder has to exist before the save, because the log failure is shown in a box and not
    // through the document's own messages. The checks below expect one box and an empty
    // doc.messages.
    TestSupport::DialogRecorder boxes;
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.d.setHeader("Warehouse", 2);
    doc.d.setHeader("Vendor", 7);
    doc.setLine(0, "B", 4, 20, 2);
    const ReceiverSave::Outcome outcome = doc.save("N-6");
    // The trigger is dropped before the first check. A failing QCOMPARE returns from the test at
    // once, so a drop placed further down would be skipped and the trigger would stay in the
    // database. The two engines need different DROP statements.
    if (refuseRows)
        fx.script(fx.isServer() ? QStringLiteral("DROP TRIGGER refuse ON LogEvent") : QStringLiteral("DROP TRIGGER refuse"));
    QCOMPARE(outcome, ReceiverSave::Outcome::Saved);
    QCOMPARE(doc.messages, QStringList());
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Writelog"));
    QCOMPARE(fx.scalar("select count(*) from Receiver where ReceiverNomer = 'N-6'").toInt(), 1);
    QCOMPARE(fx.scalar("select sum(ToDayReceiv) from ReceiverDetail where ReceiverNomer = 'N-6'").toDouble(), 4.0);
    QCOMPARE(fx.scalar("select count(*) from LogEvent").toInt(), 0);
    QVERIFY(!doc.d.pbNew);
    // A depth of 0 shows that the failed log row left no transaction open, which would otherwise
    // hold back the saves that follow on this connection.
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

void TestReceiverSave::newReceiptRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    // The stock is read before the save so that the check can ask for a rise of exactly 4,
    // whatever the fixture rows hold.
    const double before = fx.scalar("select On_Hand from Stock where CustomerKey = 2").toDouble();
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.d.setHeader("Warehouse", 2);
    doc.d.setHeader("Vendor", 7);
    doc.setLine(0, "B", 4, 20, 2);
    doc.setLine(1, "Note", 0, 0, 0, 0); // a description line: no stock
    // The code becomes a single blank, and the rows read back below show it stored as that blank,
    // not as an empty text.
    doc.d.setLineValue(1, "ProductCode", " ");
    // This differs on purpose from the header's location 2. The stored rows show that the stock
    // line takes the header's 2 while the description line keeps its own 1.
    doc.d.setLineValue(1, "Warehouse", 1);
    doc.d.addLine();                    // empty: not written
    QCOMPARE(doc.save("N-5"), ReceiverSave::Outcome::Saved);
    QVERIFY(!doc.d.pbNew);
    QVERIFY(doc.d.pbNeedSave);
    QVERIFY(doc.d.pbReceiverKey > 0);
    QCOMPARE(cli(fx, QStringLiteral("select ReceiverNomer, Warehouse from Receiver where ReceiverKey = %1").arg(doc.d.pbReceiverKey)),
             QStringList{"N-5|2"});
    // Location off: the stock line stands at the header's location.
    QCOMPARE(cli(fx, "select ProductCode, cast(ToDayReceiv as integer), Warehouse, ItemType from ReceiverDetail "
                     "where ReceiverNomer = 'N-5' order by RecDetKey"),
             QStringList({"B|4|2|2", " |0|1|0"}));
    // LastNum takes the number just saved, although it was typed and not proposed.
    QCOMPARE(cli(fx, "select ReceiverNomer from LastNum"), QStringList{"N-5"});
    QCOMPARE(cli(fx, "select UserAction from LogEvent where DocType = 'Receiving'"), QStringList{"created "});
    QCOMPARE(fx.scalar("select On_Hand from Stock where CustomerKey = 2").toDouble(), before + 4);
    // Saving also makes the header's vendor 7 the preferred vendor of the product received.
    QCOMPARE(fx.scalar("select PrefVendorKey from Product where ProductKey = 2").toInt(), 7);
    // The reload shows what was stored.
    QCOMPARE(doc.d.pbReceiverNomer, QStringLiteral("N-5"));
    // Three lines were on screen but two come back, because the empty one was left out of the
    // save. The reloaded document also counts as unchanged.
    QCOMPARE(doc.d.lineCount(), 2);
    QVERIFY(!doc.d.changed);
}

// Edits a stored receipt in four ways at once, a changed quantity, a deleted line, lines with
// their own locations and one moved line, then saves it a second time under another number.
void TestReceiverSave::existingReceiptRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    // LastNum gets a value that no save here would write. Finding R-0 afterwards proves that
    // saving an existing receipt leaves the last number alone.
    fx.exec("INSERT INTO LastNum (ReceiverNomer) VALUES ('R-0')");
    fx.exec("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, ItemType, Warehouse) "
            "VALUES ('R-1',2,'B',1,20,2,1),('R-1',4,'C',1,5,2,1)");
    Doc doc("Receiver", 10);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.lineCount(), 3);
    doc.d.setLineValue(0, "ToDayReceiv", 6);
    doc.d.deleteLine(2);
    // With ItemLocation on, each line is stored at its own location: A stays at 1 and B goes to 2.
    // In newReceiptRows the setting is off and the header's location wins.
    doc.d.setHeader("ItemLocation", 1);
    doc.d.setLineValue(1, "Warehouse", 2);
    QCOMPARE(doc.save(), ReceiverSave::Outcome::Saved);
    QCOMPARE(cli(fx, "select ProductCode, cast(ToDayReceiv as integer), Warehouse from ReceiverDetail where ReceiverNomer = 'R-1' "
                     "order by RecDetKey"),
             QStringList({"A|6|1", "B|1|2"}));
    // The count covers the whole table, so the deleted line C has to be gone and may not remain
    // under another number.
    QCOMPARE(fx.count("ReceiverDetail"), 2);
    QCOMPARE(cli(fx, "select ReceiverNomer from LastNum"), QStringList{"R-0"});
    // The log text gives the old and new values of the line whose quantity changed. B's new
    // location and the deletion of C do not appear in it.
    QCOMPARE(cli(fx, "select UserAction from LogEvent"), QStringList{"updated  item:A qty:5 price:10 changed on A qty:6 price:10;"});
    // Saved under a new number, the lines move with it.
    QCOMPARE(doc.save("R-9"), ReceiverSave::Outcome::Saved);
    QCOMPARE(fx.scalar("select count(*) from ReceiverDetail where ReceiverNomer = 'R-9'").toInt(), 2);
    QCOMPARE(fx.scalar("select count(*) from ReceiverDetail where ReceiverNomer = 'R-1'").toInt(), 0);
}

void TestReceiverSave::orderPaymentsMove()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    // Two payments of 30 and 50 are booked against the order, with Payment 'POrder' and InvKey 40.
    // These are the columns the save has to turn towards the receipt.
    fx.script("INSERT INTO POrder (POrdKey, POrdNomer, Vendor, Total, Status) VALUES (40,'PO-40',7,100,0);"
              "INSERT INTO POrderDetail (POrdDetKey, POrdNomer, ProductKey, Quantity, UnitPrice) VALUES (41,'PO-40',1,10,10);"
              "INSERT INTO PaymentDetailVen (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer) "
              "VALUES ('P-1',40,'POrder',30,'PO-40'),('P-2',40,'POrder',50,'PO-40');");
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.d.setHeader("POrdKey", 40);
    doc.d.setHeader("POrdNomer", "PO-40");
    doc.d.setHeader("Vendor", 7);
    doc.setLine(0, "A", 10, 10, 1);
    // The answer is queued before the save because the question is asked while save runs. True
    // agrees to the transfer.
    doc.answers << true;
    QCOMPARE(doc.save("N-7"), ReceiverSave::Outcome::Saved);
    QCOMPARE(doc.questions, QStringList{"You have Payment # P-1;P-2; to Purchase Order number PO-40\r Want to transfer it on "
                                        "Receiving List numberN-7 ?"});
    QCOMPARE(doc.questionTitles, QStringList{"Edit Payment  "});
    // BalanceDue runs down from one payment to the next. The receipt is worth 10 x 10 = 100, so
    // the first payment sees 100 due and the second sees 100 - 30 = 70.
    QCOMPARE(cli(fx, QStringLiteral("select Payment, InvKey, InvNomer, cast(BalanceDue as integer) from PaymentDetailVen "
                                    "order by PayDetKey")),
             QStringList({QStringLiteral("Receive|%1|N-7|100").arg(doc.d.pbReceiverKey),
                          QStringLiteral("Receive|%1|N-7|70").arg(doc.d.pbReceiverKey)}));
    // The order line's key was filled from the order.
    QCOMPARE(cli(fx, "select POrdDetKey from ReceiverDetail where ReceiverNomer = 'N-7'"), QStringList{"41"});
}

void TestReceiverSave::costs_data()
{
    QTest::addColumn<int>("method");          // Company.TaxRate: 1 FIFO, 0 Average
    QTest::addColumn<double>("sold");
    QTest::addColumn<int>("status");          // of the new receipt
    QTest::addColumn<double>("rate");         // exchange rate of currency 2 (1: home currency)
    QTest::addColumn<double>("price");        // the new receipt's vendor price, in its currency
    QTest::addColumn<QString>("salesMethod");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("cost");
    QTest::addColumn<double>("salesPrice");
    QTest::addColumn<double>("listPrice");
    // Layers: 10 at 5 (stored), then 10 at the new receipt's price.
    QTest::newRow("FIFO, 12 sold") << 1 << 12.0 << 0 << 1.0 << 6.0 << "Manual" << 0.0 << 6.0 << 30.0 << 6.0;
    // Selling 12 uses up the 10 at 5 and 2 of the units at 6. Only units at 6 are left, so Average
    // gives the same cost of 6 as FIFO.
    QTest::newRow("Average, 12 sold") << 0 << 12.0 << 0 << 1.0 << 6.0 << "Manual" << 0.0 << 6.0 << 30.0 << 6.0;
    // With 5 sold, FIFO still takes the next unit from the first layer, so the cost stays 5. The
    // list price follows the new receipt's price of 6 all the same.
    QTest::newRow("FIFO, 5 sold") << 1 << 5.0 << 0 << 1.0 << 6.0 << "Manual" << 0.0 << 5.0 << 30.0 << 6.0;
    // What is left is 5 at 5 and 10 at 6, worth 25 + 60 = 85 over 15 units, so the average cost is
    // about 5.67.
    QTest::newRow("Average, 5 sold") << 0 << 5.0 << 0 << 1.0 << 6.0 << "Manual" << 0.0 << 85.0 / 15 << 30.0 << 6.0;
    // Status 1 keeps the new receipt out of the layers. Although 12 are sold and only 10 were
    // received, the cost remains 5, the price of the only layer there is. The list price still
    // becomes 6.
    QTest::newRow("waiting receipt") << 1 << 12.0 << 1 << 1.0 << 6.0 << "Manual" << 0.0 << 5.0 << 30.0 << 6.0;
    // Markup is added to the cost: 8 x 1.25 = 10.
    QTest::newRow("markup 25 on 8") << 1 << 12.0 << 0 << 1.0 << 8.0 << "% Markup from Cost" << 25.0 << 8.0 << 10.0 << 8.0;
    // Margin is a share of the sales price and not of the cost: 8 / (1 - 0.20) = 10. A markup of
    // 20 would give 9.60 instead.
    QTest::newRow("margin 20 on 8") << 1 << 12.0 << 0 << 1.0 << 8.0 << "Margin from Cost" << 20.0 << 8.0 << 10.0 << 8.0;
    // The discount starts from the new list price: 12.5 x (1 - 0.20) = 10.
    QTest::newRow("discount from list") << 1 << 12.0 << 0 << 1.0 << 12.5 << "Discount from List" << 20.0 << 12.5 << 10.0 << 12.5;
    // The vendor price of 8 is converted to 8 x 1.25 = 10 for the list price, and the discount
    // makes the sales price 8. With nothing sold, FIFO still points at the first layer, so the
    // cost is 5.
    QTest::newRow("foreign, nothing sold") << 1 << 0.0 << 0 << 1.25 << 8.0 << "Discount from List" << 20.0 << 5.0 << 8.0 << 10.0;
    // The first layer is used up, so the cost comes from the foreign one at its home value, 8 x
    // 1.25 = 10, and not at 8. The markup then gives 10 x 1.25 = 12.5.
    QTest::newRow("foreign layer at home cost") << 1 << 12.0 << 0 << 1.25 << 8.0 << "% Markup from Cost" << 25.0 << 10.0 << 12.5 << 10.0;
}

void TestReceiverSave::costs()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, method);
    QFETCH(double, sold);
    QFETCH(int, status);
    QFETCH(double, rate);
    QFETCH(double, price);
    QFETCH(QString, salesMethod);
    QFETCH(double, percent);
    QFETCH(double, cost);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    fx.exec("INSERT INTO Company (CompanyName, TaxPO, TaxInv, TaxRate) VALUES ('Shop',1,1,?)", {method});
    // SalesPrice2 is set to 3.333 under the "Manual" method. With PriceDecimals at 2, the save has
    // to leave 3.33, whatever method the first price uses.
    fx.exec("UPDATE Product SET MethodSales = ?, PercentSales = ?, MethodSales2 = 'Manual', SalesPrice2 = 3.333 "
            "WHERE ProductKey = 2", {salesMethod, percent});
    // This is the older layer. Its date in January lies before the invoice in February, so the
    // units sold have stock to come from.
    fx.exec("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse, CurrKey, ExchangeRate) "
            "VALUES (11,'R-2',0,'2024-01-01 00:00:00',0,1,1,1)");
    fx.exec("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, Costs, ItemType, "
            "Warehouse, Status) VALUES ('R-2',2,'B',10,5,5,2,1,0)");
    if (sold > 0) {
        fx.exec("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status, Warehouse, CurrKey, ExchangeRate) "
                "VALUES (30,'I-1',0,'2024-02-01 00:00:00',0,1,1,1)");
        fx.exec("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Quantity, UnitPrice, ItemType, Warehouse, "
                "Status) VALUES ('I-1',30,2,'B',?,15,2,1,0)",
                {sold});
    }
    // The rate is stored before the document is opened and the currency chosen, so the receipt can
    // pick it up. Rows with a rate of 1 skip the choice and stay in the home currency.
    fx.exec("UPDATE Currencies SET ExchangeRate = ? WHERE PKey = 2", {rate});
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    if (rate != 1)
        doc.d.currencyChosen(2);
    doc.d.setHeader("Status", status);
    // The item is typed first, as a user would do it, and quantity and price are set after it, so
    // that the values under test stand in place of what the item filled in.
    QCOMPARE(doc.d.itemTyped(0, "B"), ReceiverDocument::ItemOutcome::Filled);
    doc.d.setLineValue(0, "ToDayReceiv", 10);
    doc.d.setLineValue(0, "ReceivPrice", price);
    QCOMPARE(doc.save("N-1"), ReceiverSave::Outcome::Saved);
    QVERIFY2(doc.messages.isEmpty(), qPrintable(doc.messages.join('\n')));
    const QStringList v = fx.rows("select YourCost, SalesPrice, ListPrice, SalesPrice2 from Product where ProductKey = 2")
                              .value(0)
                              .split('|');
    // A cost such as 85 / 15 has no exact decimal form, so it is compared within a small
    // tolerance.
    QVERIFY2(qAbs(v.value(0).toDouble() - cost) < 1e-9, qPrintable(v.join(',')));
    QTEST(v.value(1).toDouble(), "salesPrice");
    QTEST(v.value(2).toDouble(), "listPrice");
    // "Manual" prices are only rounded.
    QCOMPARE(v.value(3).toDouble(), 3.33);
}

// A margin of 100 percent would mean dividing the cost by 1 - 1 = 0. The save still succeeds: the
// sales price stays at 15, the list price moves to 12, and one message names the item whose price
// was kept.
void TestReceiverSave::marginOfHundredKeepsPrice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    fx.exec("INSERT INTO Company (CompanyName, TaxPO, TaxInv, TaxRate) VALUES ('Shop',1,1,1)");
    fx.exec("UPDATE Product SET MethodSales = 'Margin from Cost', PercentSales = 100 WHERE ProductKey = 1");
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.setLine(0, "A", 1, 12, 1);
    QCOMPARE(doc.save("N-2"), ReceiverSave::Outcome::Saved);
    QCOMPARE(fx.scalar("select SalesPrice from Product where ProductKey = 1").toDouble(), 15.0);
    QCOMPARE(fx.scalar("select ListPrice from Product where ProductKey = 1").toDouble(), 12.0);
    QCOMPARE(doc.messages.size(), 1);
    QVERIFY2(doc.messages[0].startsWith("A: ") && doc.messages[0].contains("keeps its value"), qPrintable(doc.messages[0]));
}

void TestReceiverSave::killedSaveLeavesOneReceipt()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    // The fixed seed repeats the same series of waits in every run, although the point the worker
    // has reached at each kill still depends on the machine.
    QRandomGenerator random(52);
    // The rounds share one database, so each new worker starts from whatever the one killed before
    // it left behind.
    for (int round = 0; round < 5; ++round) {
        QProcess worker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable makes the new process, which runs the same executable, take the worker
        // branch in receiverSaveMain instead of running the tests.
        env.insert("TRO_RECV_WORKER", "kill");
        env.insert("TRO_RECV_CONN", fx.db.connectionString());
        env.insert("TRO_RECV_DIR", dir.path());
        worker.setProcessEnvironment(env);
        worker.start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
        QVERIFY(worker.waitForStarted(10000));
        // The first "saved" line has to arrive before the clock starts. Otherwise the kill could
        // hit the start-up, and R-1 would still have the fixture's single line, which matches
        // neither expected state.
        QVERIFY2(worker.waitForReadyRead(60000), worker.readAllStandardError().constData());
        QElapsedTimer t;
        t.start();
        // The wait is 5 to 119 ms, as the upper bound is excluded, so the kills fall at different
        // points of the save loop.
        const int wait = int(random.bounded(5, 120));
        // waitForReadyRead returns as soon as the worker prints something, often long before the
        // time is up, so the loop goes on with the time remaining.
        while (t.elapsed() < wait && worker.state() == QProcess::Running)
            worker.waitForReadyRead(wait - int(t.elapsed()));
        // A worker that has already stopped ended on an error of its own and was not interrupted,
        // so the round would prove nothing. Its error text becomes the failure message.
        QVERIFY2(worker.state() == QProcess::Running, worker.readAllStandardError().constData());
        worker.kill();
        QVERIFY(worker.waitForFinished(10000));
        const QStringList lines = cli(fx, "select cast(ToDayReceiv as integer) from ReceiverDetail where ReceiverNomer = 'R-1'");
        // Only the two complete states are allowed. A result such as 3,3 or 2,2,3 would mean that
        // part of a save was stored.
        QVERIFY2(lines == QStringList({"2", "2"}) || lines == QStringList({"3", "3", "3"}), qPrintable(lines.join(',')));
        // The header has to belong to the same save as the lines: two lines go with 2 x 2 x 10 =
        // 40, three lines with 3 x 3 x 10 = 90.
        QCOMPARE(fx.scalar("select Total from Receiver where ReceiverKey = 10").toDouble(), lines.size() * lines.size() * 10.0);
    }
}

void TestReceiverSave::twoProcessesNeverShareANumber()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    const TestSupport::WorkerRun run = TestSupport::runWorkers(
        2,
        {{"TRO_RECV_WORKER", "race"},
         {"TRO_RECV_CONN", fx.db.connectionString()},
         {"TRO_RECV_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    const QList<int> counts = TestSupport::addCounts(run.outputs);
    const int saved = counts.value(0), refused = counts.value(1);
    // The two workers make 60 attempts on 30 numbers, so each number has one winner and one loser.
    // Which worker wins is left open, and only the sums are checked.
    QCOMPARE(saved, 30);
    QCOMPARE(refused, 30);
    QCOMPARE(cli(fx, "select count(*), count(distinct ReceiverNomer) from Receiver where ReceiverNomer like 'RACE-%'"),
             QStringList{"30|30"});
    // One line for each stored receipt shows that the refused saves left no lines behind under the
    // number they lost.
    QCOMPARE(fx.scalar("select count(*) from ReceiverDetail where ReceiverNomer like 'RACE-%'").toInt(), 30);
}

// Each statement of a new item receipt's save fails in turn, as one does when
// the user cancels it on a server that stopped answering: the save never lets
// the error out. Up to the commit it fails in its own message and stores
// nothing; after it the receipt stands, stored once, and the message says so.
void TestReceiverSave::failureOfEveryStatement()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    // The callback has two uses. Without a failure it returns the statements that a successful
    // save runs; with one, it repeats the save with that failure in place. The fixture is built
    // inside it, so every run starts from the same rows.
    TestSupport::failEachStatement([&](const TestSupport::StatementFailure *failure) -> QStringList {
        SharedConnectionFixture fx(engine, receiverViews());
        loadReceiverRows(fx);
        Doc doc;
        // QVERIFY leaves its function with a plain return, which does not compile in a lambda that
        // returns QStringList, so it sits in a small void lambda of its own. A failed check is
        // recorded but does not stop the outer callback.
        [&] { QVERIFY(doc.d.Form_Load()); }();
        doc.setLine(0, QStringLiteral("A"), 1, 10, 1);
        if (!failure)
            return TestSupport::statementsOf(*fx.connection(),
                                             [&] { QCOMPARE(doc.save(), ReceiverSave::Outcome::Saved); });
        // The number is noted before the save, as the count below needs it whether or not the save
        // gets through.
        const QString number = doc.d.proposedNumber;
        // Refused is neither of the two outcomes tested below. If an error escapes and nothing is
        // assigned, the run counts as neither saved nor failed.
        ReceiverSave::Outcome outcome = ReceiverSave::Outcome::Refused;
        const QString escaped = failure->run(*fx.connection(), [&] { outcome = doc.save(); });
        failure->check(escaped, outcome == ReceiverSave::Outcome::Saved, outcome == ReceiverSave::Outcome::Failed,
                       fx.scalar("select count(*) from Receiver where ReceiverNomer = ?", {number}).toInt(),
                       doc.messages);
        [&] {
            if (failure->afterCommit && !QTest::currentTestFailed())
                QCOMPARE(doc.d.headerText("ReceiverNomer"), number);
        }();
        return {};
    });
}

// Another workstation stores the number the program proposed while the
// receipt is open: the untouched proposal gives way to the next free number
// (and the user is told); a number the user typed is refused.
void TestReceiverSave::takenProposal_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("proposal") << false;
    QTest::newRow("typed") << true;
}

void TestReceiverSave::takenProposal()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, typed);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    const QString proposed = doc.d.proposedNumber;
    QVERIFY(!proposed.isEmpty());
    doc.setLine(0, QStringLiteral("A"), 1, 10, 1);
    doc.d.numberTyped = typed;
    // The row goes in after Form_Load, so the document already holds this number as its proposal.
    // Inserted earlier, it could have changed the proposal and there would be no conflict.
    fx.exec("INSERT INTO Receiver (ReceiverNomer, Vendor, Status) VALUES (?,7,0)", {proposed});
    const int before = fx.scalar("select count(*) from Receiver").toInt();
    const ReceiverSave::Outcome o = doc.save();
    QCOMPARE(fx.scalar("select count(*) from Receiver where ReceiverNomer = ?", {proposed}).toInt(), 1);
    if (typed) {
        QCOMPARE(o, ReceiverSave::Outcome::Refused);
        QCOMPARE(doc.titles, QStringList{"Item Receipt Number"});
        QCOMPARE(fx.scalar("select count(*) from Receiver").toInt(), before);
        return;
    }
    QCOMPARE(o, ReceiverSave::Outcome::Saved);
    const QString saved = doc.d.pbReceiverNomer;
    // With only the proposed number taken, the next one is free, so the receipt has to be saved
    // under exactly the proposal plus one step.
    QCOMPARE(saved, Module1::IncrementNumber(proposed));
    QCOMPARE(doc.messages, QStringList{Module1::TakenProposalNote(proposed, QStringLiteral("Item Receipt"), saved)});
    QCOMPARE(fx.scalar("select count(*) from ReceiverDetail where ReceiverNomer = ?", {saved}).toInt(), 1);
}

// Several workstations (TRO_SAVE_WRITERS, at least 3) saving new receipts
// under the proposed numbers at once: none is refused, no number is used twice.
void TestReceiverSave::writersOnProposedNumbers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    const int before = fx.scalar("select count(*) from Receiver").toInt();
    const TestSupport::ProposedNumbersRun run = TestSupport::runProposedNumberWriters(
        3,
        {{"TRO_RECV_WORKER", "proposed"},
         {"TRO_RECV_CONN", fx.db.connectionString()},
         {"TRO_RECV_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    const int writers = run.writers, saved = run.saved;
    QCOMPARE(saved, 15 * writers);
    QCOMPARE(fx.scalar("select count(*) from Receiver").toInt(), before + 15 * writers);
    // The difference between all numbers and distinct numbers covers the whole table, so a clash
    // with a receipt from the fixture would show up too.
    QCOMPARE(cli(fx, "select count(*) - count(distinct ReceiverNomer) from Receiver"), QStringList{"0"});
    // The left join finds lines whose number has no receipt, as a save would leave them if it
    // changed the number on the header only.
    QCOMPARE(fx.scalar("select count(*) from ReceiverDetail d left join Receiver r on r.ReceiverNomer = d.ReceiverNomer "
                       "where r.ReceiverKey is null").toInt(),
             0);
}

// Purchase order PO-50 (17 A) is received into a new receipt while another
// receipt of it is saved: a quantity that fitted what was still to receive
// but no longer fits is refused and nothing is written; a quantity that
// still fits, or one typed above the order, is saved.
void TestReceiverSave::overtakenOrderLine_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("other");
    QTest::addColumn<bool>("saved");
    QTest::newRow("nobody else") << 17.0 << 0.0 << true;
    QTest::newRow("whole rest, other received") << 17.0 << 17.0 << false;
    // 10 + 5 = 15 is within the 17 ordered, so the save goes through although the order changed
    // after this receipt was opened.
    QTest::newRow("part still fits") << 5.0 << 10.0 << true;
    // 10 fitted when the receipt was opened, but 10 + 10 = 20 is more than 17, so it is refused.
    QTest::newRow("part no longer fits") << 10.0 << 10.0 << false;
    // 20 was already above the 17 on offer when it was typed, so the user meant to exceed the
    // order. It is saved, although 25 are then received.
    QTest::newRow("typed above the order") << 20.0 << 5.0 << true;
}

void TestReceiverSave::overtakenOrderLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(double, quantity);
    QFETCH(double, other);
    QFETCH(bool, saved);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    addOrder(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(receivePurchaseOrder(doc.d, 50));
    QCOMPARE(doc.d.lineNumber(0, "ToDayReceiv"), 17.0);
    doc.d.setLineValue(0, "ToDayReceiv", quantity);
    // The second receipt is opened and saved after the first one has read the order, which leaves
    // the first with an outdated remainder of 17.
    if (other > 0) {
        // The other workstation's receipt.
        Doc second;
        QVERIFY(second.d.Form_Load());
        QVERIFY(receivePurchaseOrder(second.d, 50));
        second.d.setLineValue(0, "ToDayReceiv", other);
        QCOMPARE(second.save("B-1"), ReceiverSave::Outcome::Saved);
    }
    // The snapshot follows the other receipt's save, so the comparison at the end shows that the
    // refused save changed nothing of that receipt either.
    const QStringList before = receiptSnapshot(fx);
    const ReceiverSave::Outcome o = doc.save("A-1");
    if (saved) {
        QCOMPARE(o, ReceiverSave::Outcome::Saved);
        QCOMPARE(fx.scalar("select sum(ToDayReceiv) from ReceiverDetail where POrdDetKey = 60").toDouble(), other + quantity);
        return;
    }
    QCOMPARE(o, ReceiverSave::Outcome::Refused);
    QCOMPARE(doc.titles, QStringList{"Receiver"});
    QCOMPARE(doc.messages,
             QStringList{QStringLiteral("Purchase order PO-50 was received on another workstation while this receipt was "
                                        "open: of item A, %1 of the 17 ordered are received now. The receipt was not saved; "
                                        "receive the purchase order again to see what is still to receive.")
                             .arg(other)});
    QCOMPARE(receiptSnapshot(fx), before);
    QVERIFY(doc.d.pbNew);
}

// Two workstations receive purchase order PO-50 (17 A) at the same moment
// under numbers the users typed: one receipt is saved, the other refused,
// and 17 are received, not 34.
void TestReceiverSave::overtakenReceiptIsRefused_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("message");
    QTest::newRow("more received") << "UPDATE ReceiverDetail SET ToDayReceiv = 7, Extention = 70 WHERE RecDetKey = 20"
                                   << "Item receipt R-1 was changed on another workstation after you opened it. Nothing was "
                                      "saved, so that the other workstation's changes stay as they are. Close it, open it "
                                      "again and enter your changes again.";
    QTest::newRow("deleted") << "DELETE FROM Receiver WHERE ReceiverKey = 10; DELETE FROM ReceiverDetail WHERE ReceiverNomer = 'R-1'"
                             << "Item receipt R-1 was deleted on another workstation after you opened it. Nothing was saved. "
                                "Close it; if it is still needed, enter it again as a new document.";
    // The number R-1 exists again but under key 77. The open receipt has key 10, so it still
    // counts as deleted and must not overwrite the new one.
    QTest::newRow("deleted, its number taken by a new receipt")
        << "DELETE FROM Receiver WHERE ReceiverKey = 10; DELETE FROM ReceiverDetail WHERE ReceiverNomer = 'R-1'; INSERT INTO "
           "Receiver (ReceiverKey, ReceiverNomer, Status, Vendor) VALUES (77, 'R-1', 0, 7)"
                             << "Item receipt R-1 was deleted on another workstation after you opened it. Nothing was saved. "
                                "Close it; if it is still needed, enter it again as a new document.";
    // The payment leaves the receipt and its lines as they were, yet the save is refused with a
    // message of its own.
    QTest::newRow("paid") << "INSERT INTO PaymentVen (PaymentNomer, Customer, PaidAmount) VALUES ('PV-9', 7, 5); INSERT INTO "
                             "PaymentDetailVen (PaymentNomer, InvKey, Payment, PaidAmount) VALUES ('PV-9', 10, 'Receive', 5)"
                          << "Payments to Item receipt R-1 were entered, changed or deleted on another workstation after you "
                             "opened it. Nothing was saved. Close it, open it again and enter your changes again.";
}

// Receipt R-1 open, its line's price typed as 12; another workstation (the
// engine's own client) stores a change meanwhile, as raising the quantity
// received 5 to 7: Save is refused, the units the other workstation
// received stay in stock, and the typed price stays on screen.
void TestReceiverSave::overtakenReceiptIsRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, other);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    DocumentTriggers triggers(fx);
    loadReceiverRows(fx);
    Doc doc(QStringLiteral("Receiver"), 10);
    QVERIFY(doc.d.Form_Load());
    doc.d.setLineValue(0, QStringLiteral("ReceivPrice"), 12.0);
    const QStringList written = cli(fx, other);
    // If the other workstation's statements failed, nothing would have changed and the refusal
    // could not be tested, so an error from the client stops the test here.
    QVERIFY2(written.isEmpty() || !written[0].startsWith(QLatin1String("error")), qPrintable(written.join(u' ')));
    const auto snapshot = [&] {
        QStringList all;
        for (const char *t : {"Receiver", "ReceiverDetail", "LogEvent", "LastNum", "Product"})
            all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
        return all;
    };
    const QStringList before = snapshot();
    QCOMPARE(doc.save(), Purchasing::ReceiverSave::Outcome::Refused);
    QCOMPARE(doc.messages, QStringList{message});
    QCOMPARE(doc.titles, QStringList{QStringLiteral("Receiver")});
    QCOMPARE(snapshot(), before);
    // In the rows that delete the receipt, a save that went on to write lines would leave them
    // without a header. This check looks for such lines.
    QCOMPARE(cli(fx, "select count(*) from ReceiverDetail d where not exists (select 1 from Receiver r where "
                     "r.ReceiverNomer = d.ReceiverNomer)"),
             QStringList{"0"});
    QCOMPARE(doc.d.lineNumber(0, QStringLiteral("ReceivPrice")), 12.0);
}

void TestReceiverSave::twoWorkstationsReceiveOneOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverViews());
    loadReceiverRows(fx);
    addOrder(fx);
    const TestSupport::WorkerRun run = TestSupport::runWorkersTogether(
        2,
        {{"TRO_RECV_WORKER", "receive"},
         {"TRO_RECV_CONN", fx.db.connectionString()},
         {"TRO_RECV_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QStringList outcomes;
    for (const QString &out : run.outputs)
        outcomes << out.trimmed();
    // Either worker may win, so the outcomes are sorted before they are compared.
    outcomes.sort();
    QCOMPARE(outcomes, (QStringList{"refused", "saved"}));
    QCOMPARE(fx.scalar("select sum(ToDayReceiv) from ReceiverDetail where POrdDetKey = 60").toDouble(), 17.0);
}

namespace {

// The same executable serves as test and as worker, and TRO_RECV_WORKER decides which. The
// application object is created first, since both branches run on it.
int receiverSaveMain(int argc, char **argv)
{
    const QString worker = qEnvironmentVariable("TRO_RECV_WORKER");
    QCoreApplication app(argc, argv);
    if (!worker.isEmpty()) {
        // An exception, for example from opening the connection, becomes text on standard error
        // and exit code 4, so the parent can report the reason instead of seeing a crash.
        try {
            return runReceiverWorker(worker, qEnvironmentVariable("TRO_RECV_CONN"), qEnvironmentVariable("TRO_RECV_DIR"));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            return 4;
        }
    }
    TestReceiverSave t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(receiverSaveMain)

#include "tst_receiversave.moc"
