// Saving a purchase order on both engines: the refusals (which write
// nothing), a new order with its key from the insert, the last number and the
// log, the positional rewrite of the lines (fewer lines, a new number, the
// location rule), empty lines left out, received lines kept whole with their
// receipt links, the rights at the command, and a save that fails halfway
// leaving the database as it was. Stored rows are read back with the
// engines' own command-line clients.
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/POrderSave.h"
#include "purchasing/tests/POrderFixture.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/StatementFailures.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/Workers.h"

#include <QProcess>
#include <QTextStream>
#include <QtTest>

#include <cstdio>

using namespace Purchasing;

namespace {

// Rows as the engine's own client prints them ("a|b"), one per line.
QStringList clientRows(const SharedConnectionFixture &fx, const QString &sql)
{
    // A separate client process has its own connection, so it sees committed rows but nothing from
    // a transaction the program still holds open. Reading back this way therefore also checks that
    // the save was committed.
    QProcess p;
    // The connection text in the environment points at the postgres database; its
    // "dbname=postgres" part is swapped for the fixture's own database, so the variable has to
    // contain exactly that text. The -A and -t switches drop the alignment and headings, which
    // gives the same "a|b" rows as sqlite3.
    if (fx.isServer())
        p.start(QStringLiteral("psql"), {QString::fromUtf8(qgetenv("TRO_PG_CONNINFO"))
                                             .replace(QStringLiteral("dbname=postgres"),
                                                      QStringLiteral("dbname=") + fx.db.databaseName()),
                                         QStringLiteral("-Atc"), sql});
    else
        p.start(QStringLiteral("sqlite3"), {fx.db.filePath(), sql});
    // A client that does not start, runs past 30 seconds or reports an SQL error yields a single
    // row beginning with "error: ". A comparison against expected rows then fails and shows the
    // client's own message.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("error: ") + QString::fromUtf8(p.readAllStandardError())};
    // Each output line ends in a newline, so a plain split would add an empty last entry. Skipping
    // empty parts also drops a row whose one column is empty. Blanks inside a row are kept, which
    // the log checks depend on.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The worker of the writers test: 15 new orders under the numbers the
// program proposes, untouched; prints how many were saved and how many took
// another number than their proposal.
int runProposedWorker(const QString &connString, const QString &dir)
{
    // This is a separate process in which initTestCase() and init() do not run, so the program
    // directory, the decimals, the login and the connection have to be set up here before the
    // first document is loaded.
    qputenv("TRO_PROGRAM_DIR", dir.toLocal8Bit());
    QTextStream out(stdout);
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    Module1::mConn = ado::Connection::create();
    Module1::mConn->Open(connString);
    int saved = 0, renumbered = 0;
    for (int n = 0; n < 15; ++n) {
        POrderFixture::Doc doc;
        // The exit codes tell the failures apart: 2 for a form that did not load, 3 for an order
        // that was not saved, and 4, from porderSaveMain(), for an exception.
        if (!doc.d.Form_Load())
            return 2;
        doc.d.vendorNumberLeft(QStringLiteral("V-7"), QString());
        int current = 0;
        doc.d.AddItem(1, false, 3, QString(), current);
        // Kept before the save, because afterwards pbPOrdNomer holds the number actually stored.
        // The two differ when another writer took the proposal first.
        const QString proposed = doc.d.proposedNumber;
        if (doc.save() != POrderSave::Outcome::Saved) {
            // The messages go to stderr so that stdout carries nothing from this function but the
            // two counts.
            std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
            return 3;
        }
        ++saved;
        if (doc.d.pbPOrdNomer != proposed)
            ++renumbered;
    }
    out << saved << ' ' << renumbered << Qt::endl;
    return 0;
}

// Runs the full contents of five tables together into one list. Comparing a list taken before a
// save with one taken after it reveals a row added, removed or altered in these tables, without
// naming the columns.
QStringList everyRow(const SharedConnectionFixture &fx)
{
    QStringList all;
    for (const char *t : {"POrder", "POrderDetail", "LastNum", "LogEvent", "ReceiverDetail"})
        all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
    return all;
}

}

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot it is named after. Test bodies load the order data themselves, so
// no test relies on what another one stored.
class TestPOrderSave : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here form the global data table: each test runs once per engine row, multiplied
    // by the rows of its own _data slot. TRO_FETCH_GLOBAL_ENGINE in the bodies picks up the
    // current one.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        // init() runs before each test row. Without it, the clerk logged in by
        // rightsAtTheCommand() would still be the user in the tests that follow.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void refusals_data();
    void refusals();
    void overtakenOrderIsRefused_data();
    void overtakenOrderIsRefused();
    void newOrderStored();
    void takenProposal_data();
    void takenProposal();
    void failureOfEveryStatement();
    void writersOnProposedNumbers();
    void ownNumberPasses();
    void fewerLinesLeaveExactlyThoseRows();
    void renumberedOrderKeepsItsLines();
    void lineLocation_data();
    void lineLocation();
    void unchangedOrderLogsUpdated();
    void changeLog();
    void receivedLineStaysOneRow();
    void receiptLinksFollowTheirLine();
    void rightsAtTheCommand_data();
    void rightsAtTheCommand();
    void failedSaveLeavesDatabaseAsItWas_data();
    void failedSaveLeavesDatabaseAsItWas();
    void refusedLogRowKeepsTheSave();
};

void TestPOrderSave::refusals_data()
{
    // Key -1 opens a new order, while 30 opens the stored order PO-30. The same key decides which
    // state pbNew must still have after the refusal.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("discountProc");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const QString exists = QStringLiteral("Sorry, but this POrder  Number already exists.\r Try to use a different Number.");
    QTest::newRow("blank number") << -1 << "  " << "V-7" << "0" << "You must enter a POrder Nomer" << "";
    QTest::newRow("blank vendor") << -1 << "PO-99" << " " << "0" << "You must enter a  Vendor name" << "";
    QTest::newRow("new under a used number") << -1 << "PO-31" << "V-7" << "0" << exists << "POrder Number";
    QTest::newRow("used number ignores case") << -1 << "po-30" << "V-7" << "0" << exists << "POrder Number";
    // Here the number belongs to a different order than the one being saved. Order 30 under its
    // own number has to pass, which ownNumberPasses() covers.
    QTest::newRow("stored under another's number") << 30 << "PO-31" << "V-7" << "0" << exists << "POrder Number";
    QTest::newRow("discount percent not a number") << 30 << "PO-30" << "V-7" << "abc"
                                                   << "The Discount %  must be numeric" << "Discount %";
}

void TestPOrderSave::refusals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, key);
    QFETCH(QString, number);
    QFETCH(QString, vendor);
    QFETCH(QString, discountProc);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    const QStringList before = everyRow(fx);
    POrderFixture::Doc doc(key);
    QVERIFY(doc.d.Form_Load());
    int current = 0;
    // Gives the document an unsaved change, so that the check on changed at the end shows the
    // refusal did not clear it.
    doc.d.AddItem(1, false, 2, QString(), current);
    POrderSaveRequest r = doc.request();
    r.numberText = number;
    r.vendorText = vendor;
    // The Salesperson box holds "abc" in every row. With a bad number or vendor, the expected
    // message shows that those checks come before the boxes. With a bad discount, the single
    // message shows that checking stops at the first bad box.
    r.boxes << POrderSaveRequest::Box{11, QStringLiteral("Discount %"), discountProc, QStringLiteral("DiscountProc")}
            << POrderSaveRequest::Box{2, QStringLiteral("Salesperson:"), QStringLiteral("abc"), QStringLiteral("Salesperson")};
    QCOMPARE(doc.save(r), POrderSave::Outcome::Refused);
    // value(0) gives an empty string when there was no message, so a missing refusal shows up as a
    // failed comparison instead of an index out of range.
    QTEST(doc.messages.value(0), "message");
    QTEST(doc.titles.value(0), "title");
    QCOMPARE(doc.messages.size(), 1);
    QCOMPARE(everyRow(fx), before);
    QVERIFY(doc.d.changed);
    QCOMPARE(doc.d.pbNew, key < 0);
}

void TestPOrderSave::newOrderStored()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.d.vendorNumberLeft(QStringLiteral("V-7"), QString());
    int current = 0;
    doc.d.AddItem(1, false, 3, QString(), current);
    doc.d.addRow();                                   // an empty "Add row" line
    doc.d.addLine();                                  // and a blank one
    doc.d.AddItem(6, true, 2, QString(), current);    // a service
    // The lines are BOLT, the empty added row, the blank line and LABOR. After the save the
    // document is reloaded with two, because the empty ones were not stored.
    QCOMPARE(doc.d.lineCount(), 4);
    QCOMPARE(doc.save(), POrderSave::Outcome::Saved);
    QVERIFY(doc.messages.isEmpty());
    // The document was opened with key -1, so a positive value can only have come from the save.
    QVERIFY(doc.d.pbPOrdKey > 0);
    QVERIFY(!doc.d.pbNew);
    // The two flags are not opposites: after a successful save pbNeedSave is set while changed is
    // cleared.
    QVERIFY(doc.d.pbNeedSave);
    QVERIFY(!doc.d.changed);
    QCOMPARE(doc.d.pbPOrdNomer, QStringLiteral("PO-32"));
    const QString key = QString::number(doc.d.pbPOrdKey);
    // 90.00 of lines in the vendor's currency (rate 2), less its 5 % discount.
    QCOMPARE(clientRows(fx, QStringLiteral("select POrdNomer, Vendor, Total, Warehouse from POrder where POrdKey=") + key),
             QStringList{QStringLiteral("PO-32|7|42.75|1")});
    // Empty lines are not stored; every stored line carries the order's key.
    QCOMPARE(clientRows(fx, QStringLiteral("select ProductCode, POrdKey, POrdNomer, Warehouse from POrderDetail "
                                           "where POrdNomer='PO-32' order by POrdDetKey")),
             (QStringList{QStringLiteral("BOLT|%1|PO-32|1").arg(key), QStringLiteral("LABOR|%1|PO-32|1").arg(key)}));
    // The last number was PO-31 when the order was opened. Storing a new order moves it on,
    // whereas ownNumberPasses() shows that saving an existing one does not.
    QCOMPARE(clientRows(fx, QStringLiteral("select POrdNomer from LastNum")), QStringList{QStringLiteral("PO-32")});
    // The trailing blank is part of the stored text: the details of a change follow the action
    // word, and a new order has none.
    QCOMPARE(clientRows(fx, QStringLiteral("select DocType, DocNumber, UserAction from LogEvent")),
             QStringList{QStringLiteral("POrder|PO-32|created ")});
    // The reload shows what was stored.
    QCOMPARE(doc.d.lineCount(), 2);
    // Worked through: 90.00 divided by the rate of 2 is 45.00, and 5 % of that is 2.25, which
    // leaves 42.75. The reloaded header must show the same total as the stored row.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Total")), 42.75);
}

void TestPOrderSave::ownNumberPasses()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc(30);
    QVERIFY(doc.d.Form_Load());
    // Makes the save a real change to PO-30. The check for used numbers must leave out the order's
    // own row, or no stored order could be saved again under its number.
    doc.d.setLineValue(1, QStringLiteral("Quantity"), 11);
    QCOMPARE(doc.save(), POrderSave::Outcome::Saved);
    // A stored order keeps LastNum as it was.
    QCOMPARE(clientRows(fx, QStringLiteral("select POrdNomer from LastNum")), QStringList{QStringLiteral("PO-31")});
    QCOMPARE(doc.d.pbPOrdKey, 30);
}

void TestPOrderSave::fewerLinesLeaveExactlyThoseRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc(30);
    QVERIFY(doc.d.Form_Load());
    doc.d.deleteRow(4);
    doc.d.deleteRow(3);
    QCOMPARE(doc.save(), POrderSave::Outcome::Saved);
    // The rows of the remaining lines keep their keys 41 to 43, and the two surplus rows at the
    // end are gone.
    QCOMPARE(clientRows(fx, QStringLiteral("select POrdDetKey, ProductCode from POrderDetail where POrdNomer='PO-30' "
                                           "order by POrdDetKey")),
             (QStringList{"41|BOLT", "42|NUT", "43|WASHER"}));
    // Three rows of PO-30 and one of another order. This catches a save that removes too much as
    // well as one that leaves rows behind under a different number.
    QCOMPARE(fx.count(QStringLiteral("POrderDetail")), 4);
}

void TestPOrderSave::renumberedOrderKeepsItsLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc(30);
    QVERIFY(doc.d.Form_Load());
    // The lines carry the order number themselves, so a new number in the header has to reach all
    // five of them. A row left under PO-30 would belong to no order.
    doc.d.setHeader(QStringLiteral("POrdNomer"), QStringLiteral("PO-30B"));
    QCOMPARE(doc.save(), POrderSave::Outcome::Saved);
    QCOMPARE(clientRows(fx, QStringLiteral("select count(*) from POrderDetail where POrdNomer='PO-30B'")),
             QStringList{QStringLiteral("5")});
    QCOMPARE(clientRows(fx, QStringLiteral("select count(*) from POrderDetail where POrdNomer='PO-30'")),
             QStringList{QStringLiteral("0")});
    // The reload has to find the lines under the new number.
    QCOMPARE(doc.d.lineCount(), 5);
    QCOMPARE(doc.d.pbPOrdNomer, QStringLiteral("PO-30B"));
}

void TestPOrderSave::lineLocation_data()
{
    QTest::addColumn<bool>("columnShown");
    QTest::addColumn<QStringList>("stored"); // ProductCode|Warehouse in line order
    // With the column hidden, the header's location 2 replaces the 1 of BOLT, NUT and WASHER.
    // LABOR is not a stock line and keeps 3, and the last line has no kind, so the header's value
    // does not reach it either.
    QTest::newRow("hidden: stock lines take the header's") << false
        << QStringList{"BOLT|2", "NUT|2", "WASHER|2", "LABOR|3", "NUT|1"};
    // The header still says 2, but no line takes it. The last line has no location of its own here
    // either and is stored with 1.
    QTest::newRow("shown: every line keeps its own") << true
        << QStringList{"BOLT|1", "NUT|1", "WASHER|1", "LABOR|3", "NUT|1"};
}

void TestPOrderSave::lineLocation()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, columnShown);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc(30);
    QVERIFY(doc.d.Form_Load());
    // ItemLocation decides whether the lines show a location column, and with it which of the two
    // rules applies when saving.
    doc.d.setHeader(QStringLiteral("ItemLocation"), columnShown ? 1 : 0);
    doc.d.setHeader(QStringLiteral("Warehouse"), 2);
    // The last line: no kind and no location, stored with location 1.
    doc.d.setLineValue(4, QStringLiteral("ItemType"), QVariant());
    doc.d.setLineValue(4, QStringLiteral("Warehouse"), QVariant());
    QCOMPARE(doc.save(), POrderSave::Outcome::Saved);
    QTEST(clientRows(fx, QStringLiteral("select ProductCode, Warehouse from POrderDetail where POrdNomer='PO-30' "
                                        "order by POrdDetKey")),
          "stored");
}

void TestPOrderSave::unchangedOrderLogsUpdated()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc(30);
    QVERIFY(doc.d.Form_Load());
    // Nothing was edited, yet the save goes through and writes one log row, holding the action
    // word and its trailing blank but no line details.
    QCOMPARE(doc.save(), POrderSave::Outcome::Saved);
    QCOMPARE(clientRows(fx, QStringLiteral("select UserAction from LogEvent")), QStringList{QStringLiteral("updated ")});
}

void TestPOrderSave::changeLog()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // Blanks the code of the fifth line in the database before the order is opened. The document
    // then loads a line without a product, and entering one counts as an added line instead of a
    // changed one.
    fx.exec(QStringLiteral("UPDATE POrderDetail SET ProductCode=' ' WHERE POrdDetKey=45"));
    POrderFixture::Doc doc(30);
    QVERIFY(doc.d.Form_Load());
    doc.d.setLineValue(1, QStringLiteral("Quantity"), 12.5);
    doc.d.setLineValue(4, QStringLiteral("ProductCode"), QStringLiteral("NUT"));
    QCOMPARE(doc.save(), POrderSave::Outcome::Saved);
    // The changed line gives its old values and then its new ones: quantity 10 became 12.5 at
    // price 0.5. The line that had no product code is reported as added, with its quantity of 2.
    // The entries follow the order of the lines, each closed by a semicolon.
    QCOMPARE(fx.scalar(QStringLiteral("select UserAction from LogEvent")).toString(),
             QStringLiteral("updated  item:NUT qty:10 price:0.5 changed on NUT qty:12.5 price:0.5; added item:NUT qty:2 price:0.5;"));
}

void TestPOrderSave::receivedLineStaysOneRow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc(30);
    QVERIFY(doc.d.Form_Load());
    // Two receipt lines, 61 and 62, are linked to the BOLT line. It must still load as one line,
    // which gives five lines for the order and not six.
    QCOMPARE(doc.d.lineCount(), 5);
    QCOMPARE(doc.num(0, "ToDayReceiv"), 7.0);
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 12);
    QCOMPARE(doc.save(), POrderSave::Outcome::Saved);
    // The five rows of PO-30 plus one of another order, the same count as before the save.
    // Changing the quantity of a received line must neither split its row nor add one.
    QCOMPARE(fx.count(QStringLiteral("POrderDetail")), 6);
    QCOMPARE(doc.d.lineCount(), 5);
    QCOMPARE(doc.num(0, "Quantity"), 12.0);
    QCOMPARE(doc.num(0, "ToDayReceiv"), 7.0);
}

void TestPOrderSave::receiptLinksFollowTheirLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // A receipt line on the NUT line 42 too.
    fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, POrdDetKey, ToDayReceiv, Status) "
                           "VALUES (63,'R-50',2,42,5,0)"));
    POrderFixture::Doc doc(30);
    QVERIFY(doc.d.Form_Load());
    // The rows are rewritten by position, so this pushes BOLT from key 41 to 42 and NUT from 42 to
    // 43, while the new LABOR line takes over 41. The receipt lines refer to those keys and have
    // to move along with the content.
    doc.d.insertRow(0);                               // a new first line
    doc.d.itemEdited(0, QStringLiteral("LABOR"));
    QCOMPARE(doc.save(), POrderSave::Outcome::Saved);
    // BOLT's content now stands in the second stored row, NUT's in the third.
    QCOMPARE(clientRows(fx, QStringLiteral("select RecDetKey, POrdDetKey from ReceiverDetail order by RecDetKey")),
             (QStringList{"61|42", "62|42", "63|43"}));
    QCOMPARE(doc.code(1), QStringLiteral("BOLT"));
    QCOMPARE(doc.num(1, "ToDayReceiv"), 7.0);
    QCOMPARE(doc.num(2, "ToDayReceiv"), 5.0);
    // The new line now occupies the row with key 41, which used to be BOLT's, and must not inherit
    // its received quantity.
    QCOMPARE(doc.num(0, "ToDayReceiv"), 0.0);

    // Deleting the received BOLT line lets its receipt lines go.
    doc.d.deleteRow(1);
    QCOMPARE(doc.save(), POrderSave::Outcome::Saved);
    QCOMPARE(clientRows(fx, QStringLiteral("select RecDetKey, POrdDetKey from ReceiverDetail order by RecDetKey")),
             (QStringList{"61|0", "62|0", "63|42"}));
    // Still 5, and not 12: the 7 received for BOLT has not been added to the line that now stands
    // in its row.
    QCOMPARE(doc.num(1, "ToDayReceiv"), 5.0);
}

void TestPOrderSave::rightsAtTheCommand_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("saved");
    QTest::newRow("approved order") << 30 << false;
    QTest::newRow("waiting order") << 31 << true;
}

void TestPOrderSave::rightsAtTheCommand()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, key);
    QFETCH(bool, saved);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    Module1::UserRights rights;
    // The other rights keep their defaults, so this user has nothing beyond what a plain
    // UserRights grants.
    rights.isAdmin = false;
    Module1::CurrentSession.loginUser(5, QStringLiteral("clerk"), QString(), rights);
    const QStringList before = everyRow(fx);
    POrderFixture::Doc doc(key);
    // Opening and editing the order work for this user in both rows. The refusal comes from the
    // save itself, so it does not depend on a form having disabled its button.
    QVERIFY(doc.d.Form_Load());
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 9);
    // Compares two truth values, so the one line checks both the refused order and the one that is
    // saved.
    QCOMPARE(doc.save() == POrderSave::Outcome::Saved, saved);
    if (!saved) {
        QCOMPARE(everyRow(fx), before);
        QCOMPARE(doc.messages, QStringList{QStringLiteral("You do not have the right to save this purchase order.")});
    }
}

void TestPOrderSave::failedSaveLeavesDatabaseAsItWas_data()
{
    // Both columns are pasted into the CREATE TRIGGER text, so the condition must be written in
    // SQL that both engines accept.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("when");
    // A NUT line cannot be inserted: the save fails after the header and
    // the lines before it were written.
    QTest::newRow("a line refused") << "POrderDetail" << "NEW.ProductCode = 'NUT'";
    // (A refused log row leaves the order saved: refusedLogRowKeepsTheSave.)
}

// The log row, written last, cannot be inserted: the order stands all the
// same, new or stored, and the "Writelog" box says why once it is saved.
void TestPOrderSave::refusedLogRowKeepsTheSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // A server trigger has to call a function, while SQLite takes the statements inline. On the
    // server a failed statement also blocks the open transaction until it is rolled back, at least
    // to a savepoint, so a refused log row must not be left to spoil the order's own transaction.
    if (fx.isServer())
        fx.script(QStringLiteral("CREATE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS "
                                 "$$BEGIN RAISE EXCEPTION 'row refused'; END$$;"
                                 "CREATE TRIGGER refuse_row BEFORE INSERT ON LogEvent FOR EACH ROW EXECUTE FUNCTION refuse_row();"));
    else
        fx.script(QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON LogEvent BEGIN SELECT RAISE(ABORT,'row refused'); END;"));
    // Both passes use the same database, so the stored order is saved with the new order from the
    // first pass already in place.
    for (int key : {-1, 30}) {
        // The log's complaint goes to a box of its own and not into the document's messages. The
        // recorder catches that box, and doc.messages must stay empty.
        TestSupport::DialogRecorder boxes;
        POrderFixture::Doc doc(key);
        QVERIFY(doc.d.Form_Load());
        doc.d.vendorNumberLeft(QStringLiteral("V-7"), QString());
        int current = 0;
        doc.d.AddItem(1, true, 1, QString(), current);
        doc.d.AddItem(2, true, 4, QString(), current);
        QCOMPARE(doc.save(), POrderSave::Outcome::Saved);
        QCOMPARE(doc.messages, QStringList());
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Writelog"));
        QVERIFY(boxes.requests().first().text.contains(QLatin1String("row refused")));
        const QString number = doc.d.headerText(QStringLiteral("POrdNomer"));
        QCOMPARE(fx.scalar("select count(*) from POrder where POrdNomer = ?", {number}).toInt(), 1);
        // The document was reloaded after the save, so its line count has to match the stored
        // rows.
        QCOMPARE(fx.scalar("select count(*) from POrderDetail where POrdNomer = ?", {number}).toInt(), doc.d.lineCount());
        QVERIFY(!doc.d.pbNew);
        // The failed log insert must not leave a transaction open, or whatever runs next on this
        // connection would become part of it.
        QCOMPARE(fx.connection()->transactionDepth(), 0);
    }
    QCOMPARE(fx.count("LogEvent"), 0);
    // The connection is shared with other tests, so a trigger left behind would refuse their log
    // rows too. On the server the trigger goes first, because a function cannot be dropped while a
    // trigger depends on it.
    if (fx.isServer())
        fx.script(QStringLiteral("DROP TRIGGER refuse_row ON LogEvent; DROP FUNCTION refuse_row();"));
    else
        fx.script(QStringLiteral("DROP TRIGGER refuse_row;"));
}

void TestPOrderSave::failedSaveLeavesDatabaseAsItWas()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, table);
    QFETCH(QString, when);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    if (fx.isServer()) {
        // The server requires parentheses around a WHEN condition and SQLite does not, which is
        // why the two texts differ. Both triggers fire on inserts alone.
        fx.script(QStringLiteral("CREATE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS "
                                 "$$BEGIN RAISE EXCEPTION 'row refused'; END$$;"
                                 "CREATE TRIGGER refuse_row BEFORE INSERT ON %1 FOR EACH ROW WHEN (%2) "
                                 "EXECUTE FUNCTION refuse_row();")
                      .arg(table, when));
    } else {
        fx.script(QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON %1 WHEN %2 "
                                 "BEGIN SELECT RAISE(ABORT,'row refused'); END;")
                      .arg(table, when));
    }
    // Taken once for both passes: each failed save has to leave the tables exactly as they were,
    // so the second pass starts from the same rows.
    const QStringList before = everyRow(fx);
    for (int key : {-1, 30}) {
        TestSupport::DialogRecorder boxes;
        POrderFixture::Doc doc(key);
        QVERIFY(doc.d.Form_Load());
        doc.d.vendorNumberLeft(QStringLiteral("V-7"), QString());
        int current = 0;
        // Product 1 is BOLT and passes the trigger, while product 2 is NUT and is refused. By then
        // part of the order has been written, which is what the rollback has to undo.
        doc.d.AddItem(1, true, 1, QString(), current);
        doc.d.AddItem(2, true, 4, QString(), current);
        QCOMPARE(doc.save(), POrderSave::Outcome::Failed);
        QVERIFY2(doc.messages.value(0).contains(QStringLiteral("row refused")), qPrintable(doc.messages.value(0)));
        QCOMPARE(doc.titles.value(0), QStringLiteral("POrder Update"));
        QCOMPARE(doc.messages.size(), 1);
        // A failed save reports through the document's messages alone, and no "Writelog" box
        // appears.
        QCOMPARE(boxes.requests().size(), 0);
        QCOMPARE(everyRow(fx), before);
        // The open order is still there to be saved again.
        QCOMPARE(doc.d.pbNew, key < 0);
        // For the new order this is still -1, although the header row had been inserted before the
        // line was refused. A key taken from a rolled-back row would make the next save look for
        // an order that does not exist.
        QCOMPARE(doc.d.pbPOrdKey, key);
        QVERIFY(doc.d.changed);
    }
    if (fx.isServer())
        fx.script(QStringLiteral("DROP TRIGGER refuse_row ON %1; DROP FUNCTION refuse_row();").arg(table));
    else
        fx.script(QStringLiteral("DROP TRIGGER refuse_row;"));
}

// Each statement of a new purchase order's save fails in turn, as one does
// when the user cancels it on a server that stopped answering: the save never
// lets the error out. Up to the commit it fails in its own message and stores
// nothing; after it the order stands, stored once, and the message says so.
void TestPOrderSave::failureOfEveryStatement()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    // Called without a failure, the function returns the statements of a successful save. Called
    // with one, it repeats the save with that statement failing. Each call loads its own fixture,
    // so what one attempt stored cannot affect the next.
    TestSupport::failEachStatement([&](const TestSupport::StatementFailure *failure) -> QStringList {
        SharedConnectionFixture fx(engine, POrderFixture::views());
        POrderFixture::load(fx);
        POrderFixture::Doc doc;
        // QVERIFY leaves the enclosing function with a plain return, which does not fit a lambda
        // that returns a QStringList. The inner lambda returning void makes it usable here; a
        // failure ends that inner lambda and is still recorded for the test.
        [&] { QVERIFY(doc.d.Form_Load()); }();
        doc.d.vendorNumberLeft(QStringLiteral("V-7"), QString());
        int current = 0;
        doc.d.AddItem(1, false, 3, QString(), current);
        if (!failure)
            return TestSupport::statementsOf(*fx.connection(),
                                             [&] { QCOMPARE(doc.save(), POrderSave::Outcome::Saved); });
        const QString number = doc.d.proposedNumber;
        // Starts as Refused, which counts as neither Saved nor Failed in the check below. If an
        // error escapes from save(), no assignment takes place and the attempt cannot pass for
        // either.
        POrderSave::Outcome outcome = POrderSave::Outcome::Refused;
        const QString escaped = failure->run(*fx.connection(), [&] { outcome = doc.save(); });
        // The count separates an order that was not stored from one stored once or twice, so the
        // outcome the save reports can be held against what is really in the table.
        failure->check(escaped, outcome == POrderSave::Outcome::Saved, outcome == POrderSave::Outcome::Failed,
                       fx.scalar("select count(*) from POrder where POrdNomer = ?", {number}).toInt(), doc.messages);
        [&] {
            // Once the commit has gone through, the document must still show the number it was
            // stored under. The comparison is skipped if the test has already failed, so that the
            // first failure stays the one to read.
            if (failure->afterCommit && !QTest::currentTestFailed())
                QCOMPARE(doc.d.headerText("POrdNomer"), number);
        }();
        // The statement list is needed from the call without a failure; here there is nothing to
        // report.
        return {};
    });
}

// Another workstation stores the number the program proposed while the
// order is open: the untouched proposal gives way to the next free number
// (and the user is told); a number the user typed is refused.
void TestPOrderSave::takenProposal_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("proposal") << false;
    QTest::newRow("typed") << true;
}

void TestPOrderSave::takenProposal()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, typed);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    // Form_Load() has already fixed the proposal at this point, so the competing order inserted
    // further down cannot influence it.
    const QString proposed = doc.d.proposedNumber;
    QVERIFY(!proposed.isEmpty());
    doc.d.vendorNumberLeft(QStringLiteral("V-7"), QString());
    int current = 0;
    doc.d.AddItem(1, false, 3, QString(), current);
    // The number is the same in both rows; this flag alone decides whether the save may replace it
    // or has to refuse.
    doc.d.numberTyped = typed;
    // Adds the competing order without moving LastNum. The save therefore has to notice the used
    // number in POrder itself, not in the last number.
    fx.exec("INSERT INTO POrder (POrdNomer, Vendor, Status) VALUES (?,7,0)", {proposed});
    // Counted after the competing insert, so an unchanged count in the refused case means that
    // this save added nothing.
    const int before = fx.scalar("select count(*) from POrder").toInt();
    const POrderSave::Outcome o = doc.save();
    QCOMPARE(fx.scalar("select count(*) from POrder where POrdNomer = ?", {proposed}).toInt(), 1);
    if (typed) {
        QCOMPARE(o, POrderSave::Outcome::Refused);
        QCOMPARE(doc.titles, QStringList{"POrder Number"});
        QCOMPARE(fx.scalar("select count(*) from POrder").toInt(), before);
        return;
    }
    QCOMPARE(o, POrderSave::Outcome::Saved);
    const QString saved = doc.d.pbPOrdNomer;
    // If PO-32 was proposed and then taken, the order is stored as PO-33, and the message names
    // both numbers.
    QCOMPARE(saved, Module1::IncrementNumber(proposed));
    QCOMPARE(doc.messages, QStringList{Module1::TakenProposalNote(proposed, QStringLiteral("POrder"), saved)});
    // Exactly one distinct number among the lines, and it is the final one. A line still carrying
    // the proposal would belong to the other workstation's order.
    QCOMPARE(fx.rows(QStringLiteral("select distinct POrdNomer from POrderDetail where POrdKey = %1").arg(doc.d.pbPOrdKey)),
             QStringList{saved});
}

// Several workstations (TRO_SAVE_WRITERS, at least 3) saving new orders
// under the proposed numbers at once: none is refused, no number is used twice.
void TestPOrderSave::writersOnProposedNumbers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    const int before = fx.scalar("select count(*) from POrder").toInt();
    // The workers are told apart by the environment: TRO_PO_WORKER sends porderSaveMain() into
    // runProposedWorker(), and the other two variables pass on this test's database and program
    // directory.
    const TestSupport::ProposedNumbersRun run = TestSupport::runProposedNumberWriters(
        3,
        {{"TRO_PO_WORKER", "proposed"},
         {"TRO_PO_CONN", fx.db.connectionString()},
         {"TRO_PO_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    const int writers = run.writers, saved = run.saved;
    // Each worker saves 15 orders, so three of them have to report 45. A refusal ends its worker
    // early and would leave the sum short.
    QCOMPARE(saved, 15 * writers);
    QCOMPARE(fx.scalar("select count(*) from POrder").toInt(), before + 15 * writers);
    // All numbers minus the distinct ones gives the surplus: two orders sharing one number would
    // make it 1.
    QCOMPARE(clientRows(fx, "select count(*) - count(distinct POrdNomer) from POrder"), QStringList{"0"});
    // An order that had to give up its proposal must have passed the final number on to its lines.
    // This finds lines whose order, matched by key, carries a different number.
    QCOMPARE(fx.scalar("select count(*) from POrderDetail d join POrder o on o.POrdKey = d.POrdKey "
                       "where d.POrdNomer <> o.POrdNomer").toInt(),
             0);
}

void TestPOrderSave::overtakenOrderIsRefused_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("message");
    const QString redo = QStringLiteral(" Nothing was saved, so that the other workstation's changes stay as they are. "
                                        "Close it, open it again and enter your changes again.");
    QTest::newRow("a quantity") << "UPDATE POrderDetail SET Quantity = 12, Extention = 6 WHERE POrdDetKey = 42"
                                << "Purchase order PO-30 was changed on another workstation after you opened it." + redo;
    QTest::newRow("deleted") << "DELETE FROM POrder WHERE POrdKey = 30; DELETE FROM POrderDetail WHERE POrdNomer = 'PO-30'"
                             << "Purchase order PO-30 was deleted on another workstation after you opened it. Nothing was "
                                "saved. Close it; if it is still needed, enter it again as a new document.";
    // The number PO-30 exists again, but under key 77. The message still says deleted: an order is
    // recognised by its key, and going by the number would overwrite someone else's new order.
    QTest::newRow("deleted, its number taken by a new order")
        << "DELETE FROM POrder WHERE POrdKey = 30; DELETE FROM POrderDetail WHERE POrdNomer = 'PO-30'; INSERT INTO POrder "
           "(POrdKey, POrdNomer, Status, Vendor) VALUES (77, 'PO-30', 0, 7)"
                             << "Purchase order PO-30 was deleted on another workstation after you opened it. Nothing was "
                                "saved. Close it; if it is still needed, enter it again as a new document.";
    // The payment leaves the rows of the order and its lines untouched and refers to the order by
    // key 30 and the kind 'POrder'. Comparing the order's own rows alone would miss it.
    QTest::newRow("paid") << "INSERT INTO PaymentVen (PaymentNomer, Customer, PaidAmount) VALUES ('PV-9', 7, 5); INSERT INTO "
                             "PaymentDetailVen (PaymentNomer, InvKey, Payment, PaidAmount) VALUES ('PV-9', 30, 'POrder', 5)"
                          << "Payments to Purchase order PO-30 were entered, changed or deleted on another workstation after "
                             "you opened it. Nothing was saved. Close it, open it again and enter your changes again.";
}

// Order PO-30 open, its first line's price typed as 11; another workstation
// (the engine's own client) stores a change meanwhile; Save is refused,
// writes nothing and keeps the typed price.
void TestPOrderSave::overtakenOrderIsRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, other);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    DocumentTriggers triggers(fx);
    POrderFixture::load(fx);
    POrderFixture::Doc doc(30);
    QVERIFY(doc.d.Form_Load());
    doc.d.setLineValue(0, QStringLiteral("UnitPrice"), 11.0);
    // The client works through its own connection, as another workstation would, and its change is
    // committed before the save begins.
    const QStringList written = clientRows(fx, other);
    // Output alone is no failure, since psql prints a tag such as "DELETE 1" for each command.
    // What matters is the "error" prefix that clientRows() adds.
    QVERIFY2(written.isEmpty() || !written[0].startsWith(QLatin1String("error")), qPrintable(written.join(u' ')));
    const auto snapshot = [&] {
        QStringList all;
        for (const char *t : {"POrder", "POrderDetail", "LogEvent", "LastNum", "Product"})
            all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
        return all;
    };
    // Taken after the other workstation's change, so equality later shows both that this save
    // wrote nothing and that the other change is still there.
    const QStringList before = snapshot();
    QCOMPARE(doc.save(), POrderSave::Outcome::Refused);
    QCOMPARE(doc.messages, QStringList{message});
    QCOMPARE(doc.titles, QStringList{QStringLiteral("POrder Update")});
    QCOMPARE(snapshot(), before);
    // Where the order was deleted, a save that wrote its lines back would leave rows without a
    // header.
    QCOMPARE(clientRows(fx, "select count(*) from POrderDetail d where not exists (select 1 from POrder o where "
                            "o.POrdNomer = d.POrdNomer)"),
             QStringList{"0"});
    // The refusal does not reload the document, so the typed price is still there for the user to
    // read and enter again.
    QCOMPARE(doc.num(0, "UnitPrice"), 11.0);
}

namespace {

// One program serves in two roles: started plainly it runs the tests, and with TRO_PO_WORKER set
// it becomes one of the writers of writersOnProposedNumbers().
int porderSaveMain(int argc, char **argv)
{
    const QString worker = qEnvironmentVariable("TRO_PO_WORKER");
    if (!worker.isEmpty()) {
        QCoreApplication app(argc, argv);
        // An exception leaving main would end the process without a usable reason. Caught here, it
        // becomes a line on stderr and exit code 4.
        try {
            return runProposedWorker(qEnvironmentVariable("TRO_PO_CONN"), qEnvironmentVariable("TRO_PO_DIR"));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            return 4;
        }
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPOrderSave t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(porderSaveMain)
#include "tst_pordersave.moc"
