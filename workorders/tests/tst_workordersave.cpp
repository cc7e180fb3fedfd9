// Saving a work order or a transfer: the rows written read back with the
// engines' own clients, stock read from the views, refusals and failures
// that leave the database as it was, the bill of materials on request, and
// saves killed in the middle. This executable is also its own worker for the
// kill test: started with TRO_WO_WORKER set it saves in a loop.
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "platform/Ini.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/StatementFailures.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/Workers.h"
#include "workorders/tests/WorkOrderFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QtTest>

#include <cstdio>

using namespace WorkOrders;
using namespace WorkOrderTests;

namespace {

QStringList snapshot(const SharedConnectionFixture &fx)
{
    QStringList all;
    for (const char *t : {"Invoice", "InvoiceDetail", "ReceiverDetail", "LastNum", "LogEvent", "Product", "ProductSet"})
        all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
    return all;
}

double onHand(const SharedConnectionFixture &fx, int product)
{
    return fx.scalar(QStringLiteral("select On_Hand from Stock where CustomerKey = %1").arg(product)).toDouble();
}

// Stock of an item at a location as the per-location figures count it.
double atLocation(const SharedConnectionFixture &fx, int product, int location)
{
    const QString live = QStringLiteral(" and (Status < 2 or Status is null)");
    return fx.scalar(QStringLiteral("select sum(ToDayReceiv) from ReceiverDetail where ProductKey = %1 and Warehouse = %2")
                         .arg(product)
                         .arg(location)
                     + live)
               .toDouble()
        - fx.scalar(QStringLiteral("select sum(Quantity) from InvoiceDetail where ProductKey = %1 and Warehouse = %2")
                        .arg(product)
                        .arg(location)
                    + live)
              .toDouble();
}

// New documents of a kind (TRO_WO_KIND) under the numbers the program
// proposes, untouched: prints how many were saved and how many took another
// number than their proposal.
int runProposedWorker(const QString &regim)
{
    QTextStream out(stdout);
    int saved = 0, renumbered = 0;
    for (int n = 0; n < 15; ++n) {
        Doc doc(regim);
        if (!doc.d.Form_Load())
            return 2;
        if (regim == QLatin1String("Transfer"))
            doc.d.destinationChosen(2);
        else
            doc.assembly(1, 10);
        doc.setLine(0, QStringLiteral("A"), 1, 9, 1);
        const QString proposed = doc.d.proposedNumber;
        if (doc.save() != WorkOrderSave::Outcome::Saved) {
            std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
            return 3;
        }
        ++saved;
        if (doc.d.pbInvNomer != proposed)
            ++renumbered;
    }
    out << saved << ' ' << renumbered << Qt::endl;
    return 0;
}

// The saved work order W-K alternates between two lines of 1 A (build 1 at
// price 10) and three lines of 1 B (build 3 at price 30).
int runWorkOrderWorker(const QString &kind, const QString &connString, const QString &dir)
{
    qputenv("TRO_PROGRAM_DIR", dir.toLocal8Bit());
    QTextStream out(stdout);
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    Module1::mConn = ado::Connection::create();
    Module1::mConn->Open(connString);
    if (kind == QLatin1String("proposed"))
        return runProposedWorker(qEnvironmentVariable("TRO_WO_KIND"));
    for (int i = 0;; ++i) {
        const int key = Module1::mConn->scalar(QStringLiteral("select InvKey from Invoice where InvNomer = 'W-K'")).toInt();
        Doc doc(QStringLiteral("WorkOrder"), key > 0 ? key : -1);
        if (!doc.d.Form_Load())
            return 2;
        const bool three = i % 2 == 0;
        const int lines = three ? 3 : 2;
        while (doc.d.lineCount() > lines)
            doc.d.deleteLine(doc.d.lineCount() - 1);
        for (int r = 0; r < lines; ++r)
            doc.setLine(r, three ? QStringLiteral("B") : QStringLiteral("A"), 1, three ? 18 : 9, three ? 2 : 1);
        doc.assembly(three ? 3 : 1, three ? 30 : 10);
        if (doc.save(QStringLiteral("W-K")) != WorkOrderSave::Outcome::Saved) {
            std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
            return 3;
        }
        out << "saved " << i << Qt::endl;
    }
}

}

class TestWorkOrderSave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void workOrderRows();
    void refusals_data();
    void refusals();
    void overtakenDocumentIsRefused_data();
    void overtakenDocumentIsRefused();
    void transferRows();
    void sourceOfTheComponents_data();
    void sourceOfTheComponents();
    void compositionOnRequest();
    void ordKeyNamesOnlyItsMRow();
    void rightsCheckedBySave();
    void priceBoxInPriceFormat();
    void failedSaveLeavesDatabaseAsItWas_data();
    void failedSaveLeavesDatabaseAsItWas();
    void refusedLogRowKeepsTheSave_data();
    void refusedLogRowKeepsTheSave();
    void killedSaveLeavesWholeWorkOrder();
    void takenProposal_data();
    void takenProposal();
    void failureOfEveryStatement();
    void writersOnProposedNumbers_data();
    void writersOnProposedNumbers();
    void stockAtSave_data();
    void stockAtSave();
};

void TestWorkOrderSave::workOrderRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    const double a = onHand(fx, 1), b = onHand(fx, 2), asm0 = onHand(fx, 6);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.assembly(2, 99.5);
    doc.d.destinationChosen(2);
    // Two components and the empty last line the user left.
    doc.setLine(0, QStringLiteral("A"), 2, 9, 1);
    doc.setLine(1, QStringLiteral("B"), 1, 18.34, 2);
    doc.d.addLine();
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QVERIFY2(doc.messages.isEmpty(), qPrintable(doc.messages.join('|')));
    QVERIFY(doc.d.pbNeedSave);
    QVERIFY(!doc.d.pbNew);
    const int key = doc.d.pbInvKey;
    QVERIFY(key > 0);
    QCOMPARE(cli(fx, QStringLiteral("select InvNomer, TxnType, Warehouse, TermPkey from Invoice where InvKey = %1").arg(key)),
             QStringList{"000001wo|2|1|2"});
    QCOMPARE(cli(fx, "select ProductCode, cast(round(Quantity*100) as integer), cast(round(Extention*100) as integer), "
                     "Warehouse, InvKey from InvoiceDetail order by InvDetKey"),
             (QStringList{"A|200|1800|1|%1", "B|100|1834|1|%1"}).replaceInStrings("%1", QString::number(key)));
    // One 'm' row: the assembly at the receiving location, found by OrdKey.
    const QString mRow = QStringLiteral("select RecDetKey, ProductKey, ProductCode, cast(round(ToDayReceiv*100) as integer), "
                                        "cast(round(UnitPrice*100) as integer), cast(round(Costs*100) as integer), "
                                        "cast(round(ReceivPrice*100) as integer), ItemType, Warehouse from ReceiverDetail "
                                        "where ReceiverNomer = 'm'");
    const QStringList m = cli(fx, mRow);
    QCOMPARE(m.size(), 1);
    const QString ordKey = cli(fx, QStringLiteral("select OrdKey from Invoice where InvKey = %1").arg(key)).value(0);
    QVERIFY(m[0].startsWith(ordKey + QLatin1Char('|')));
    // The built units enter stock at their cost: the components' own costs
    // (2 A at 9, 1 B at 18) for 2 built, whatever price the lines show.
    QCOMPARE(m[0].section('|', 1), QStringLiteral("6|ASM|200|9950|1800|1800|12|2"));
    // The assembly's cost is that cost; the price typed is its sales price.
    QCOMPARE(cli(fx, "select cast(round(YourCost*100) as integer), cast(round(ListPrice*100) as integer), "
                     "cast(round(SalesPrice*100) as integer) from Product where ProductKey = 6"),
             QStringList{"1800|1800|9950"});
    // Stock from the view: the components fall, the assembly rises.
    QCOMPARE(onHand(fx, 1), a - 2);
    QCOMPARE(onHand(fx, 2), b - 1);
    QCOMPARE(onHand(fx, 6), asm0 + 2);
    QCOMPARE(atLocation(fx, 6, 2), 2.0);
    QCOMPARE(atLocation(fx, 1, 1), 2.0);
    QCOMPARE(cli(fx, "select WorkOrder from LastNum"), QStringList{"000001wo"});
    QCOMPARE(cli(fx, "select DocType, DocNumber, UserAction from LogEvent"), QStringList{"WorkOrder|000001wo|created "});
    // The reloaded document shows what was stored.
    QCOMPARE(doc.d.lineCount(), 2);
    QCOMPARE(doc.d.pbProductKey, 6);
    QCOMPARE(doc.d.txtQuantity, QStringLiteral("2"));
    QCOMPARE(doc.d.pbWarehouseD, 2);

    // Saved again: the same 'm' row, updated.
    doc.d.txtQuantity = QStringLiteral("3");
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 3);
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QCOMPARE(cli(fx, mRow).value(0).section('|', 0, 3), m[0].section('|', 0, 2) + QStringLiteral("|300"));
    QCOMPARE(fx.scalar("select count(*) from ReceiverDetail where ReceiverNomer = 'm'").toInt(), 1);
    QCOMPARE(cli(fx, "select UserAction from LogEvent order by 1").value(1),
             QStringLiteral("updated  item:A qty:2 price:9 changed on A qty:3 price:9;"));
    QCOMPARE(onHand(fx, 6), asm0 + 3);
}

void TestWorkOrderSave::refusals_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("assembly");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("sourceBlank");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const QString tryAnother = QStringLiteral("\r Try to use a different Number.");
    QTest::newRow("no number") << "WorkOrder" << " " << true << "1" << 2 << false << "You must enter a Work Order Number" << "";
    QTest::newRow("no transfer number") << "Transfer" << "" << false << "1" << 2 << false
                                        << "You must enter a Transfer Order Number" << "";
    QTest::newRow("no assembly") << "WorkOrder" << "W-9" << false << "1" << 2 << false
                                 << "You must enter the Inventory Assembly name" << "";
    QTest::newRow("build 0") << "WorkOrder" << "W-9" << true << "0" << 2 << false
                             << "The Quantity of the Inventory Assembly must be more than 0" << "";
    QTest::newRow("build below 0") << "WorkOrder" << "W-9" << true << "-2" << 2 << false
                                   << "The Quantity of the Inventory Assembly must be more than 0" << "";
    QTest::newRow("no source") << "Transfer" << "T-9" << false << "1" << 2 << true << "You must enter the Source Location" << "";
    QTest::newRow("no destination") << "Transfer" << "T-9" << false << "1" << 0 << false
                                    << "You must enter the Destination Location" << "";
    QTest::newRow("number in use") << "WorkOrder" << "R-USED" << true << "1" << 2 << false
                                   << "Sorry, but this Number in use." + tryAnother << "Invoice Number";
}

void TestWorkOrderSave::refusals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, number);
    QFETCH(bool, assembly);
    QFETCH(QString, quantity);
    QFETCH(int, destination);
    QFETCH(bool, sourceBlank);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    fx.exec("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, CurrKey, ExchangeRate) VALUES (90,'R-USED',0,0,1,1)");
    const QStringList before = snapshot(fx);
    Doc doc(regim);
    QVERIFY(doc.d.Form_Load());
    doc.setLine(0, QStringLiteral("A"), 1, 9, 1);
    if (assembly)
        doc.assembly(1, 10);
    doc.d.txtQuantity = quantity;
    doc.d.pbWarehouseD = destination;
    QCOMPARE(doc.save(number, sourceBlank), WorkOrderSave::Outcome::Refused);
    QCOMPARE(doc.messages.size(), 1);
    QTEST(doc.messages.value(0), "message");
    QTEST(doc.titles.value(0), "title");
    QCOMPARE(snapshot(fx), before);
    QVERIFY(doc.d.pbNew);
}

void TestWorkOrderSave::overtakenDocumentIsRefused_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("other"); // %1 the document's key, %2 its number
    QTest::addColumn<QString>("message");
    const QString changed = QStringLiteral(" was changed on another workstation after you opened it. Nothing was saved, "
                                           "so that the other workstation's changes stay as they are. Close it, open it "
                                           "again and enter your changes again.");
    const QString deleted = QStringLiteral(" was deleted on another workstation after you opened it. Nothing was saved. "
                                           "Close it; if it is still needed, enter it again as a new document.");
    QTest::newRow("work order, a component") << "WorkOrder"
                                             << "UPDATE InvoiceDetail SET Quantity = 5 WHERE InvNomer = '%2' AND ProductCode = 'B'"
                                             << "Work order 000001wo" + changed;
    QTest::newRow("work order, deleted") << "WorkOrder"
                                         << "DELETE FROM Invoice WHERE InvKey = %1; DELETE FROM InvoiceDetail WHERE InvNomer = '%2'"
                                         << "Work order 000001wo" + deleted;
    QTest::newRow("transfer, an arrival") << "Transfer"
                                          << "UPDATE ReceiverDetail SET ToDayReceiv = 2 WHERE ReceiverNomer = 't' AND Transfer = %1"
                                          << "Transfer 000001tr" + changed;
    QTest::newRow("transfer, deleted") << "Transfer"
                                       << "DELETE FROM Invoice WHERE InvKey = %1; DELETE FROM InvoiceDetail WHERE InvNomer = "
                                          "'%2'; DELETE FROM ReceiverDetail WHERE Transfer = %1"
                                       << "Transfer 000001tr" + deleted;
    QTest::newRow("work order, deleted, its number taken by a new one")
        << "WorkOrder"
        << "DELETE FROM Invoice WHERE InvKey = %1; DELETE FROM InvoiceDetail WHERE InvNomer = '%2'; INSERT INTO Invoice "
           "(InvKey, InvNomer, TxnType, Status) VALUES (777, '%2', 0, 0)"
        << "Work order 000001wo" + deleted;
}

// A stored work order or transfer open, its first line's quantity typed as
// 3; another workstation (the engine's own client) stores a change of it
// meanwhile; Save is refused: no line, built assembly, arrival, item cost or
// log row is written, and the typed quantity stays.
void TestWorkOrderSave::overtakenDocumentIsRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, other);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    DocumentTriggers triggers(fx);
    loadWorkOrderRows(fx);
    int key = 0;
    {
        Doc made(regim);
        QVERIFY(made.d.Form_Load());
        if (regim == QLatin1String("WorkOrder"))
            made.assembly(2, 99.5);
        made.d.destinationChosen(2);
        made.setLine(0, QStringLiteral("A"), 2, 9, 1);
        made.setLine(1, QStringLiteral("B"), 1, 18, 2);
        QCOMPARE(made.save(), WorkOrderSave::Outcome::Saved);
        key = made.d.pbInvKey;
    }
    Doc doc(regim, key);
    QVERIFY(doc.d.Form_Load());
    if (regim == QLatin1String("WorkOrder"))
        doc.assembly(2, 99.5);
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 3.0);
    const QString number = doc.d.headerText(QStringLiteral("InvNomer"));
    const QStringList written =
        cli(fx, QString(other).replace(QStringLiteral("%1"), QString::number(key)).replace(QStringLiteral("%2"), number));
    QVERIFY2(written.isEmpty() || !written[0].startsWith(QLatin1String("error")), qPrintable(written.join(u' ')));
    const auto snapshot = [&] {
        QStringList all;
        for (const char *t : {"Invoice", "InvoiceDetail", "ReceiverDetail", "LogEvent", "LastNum", "Product", "ProductSet"})
            all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
        return all;
    };
    const QStringList before = snapshot();
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Refused);
    QCOMPARE(doc.messages, QStringList{message});
    QCOMPARE(doc.titles, QStringList{QStringLiteral("WorkOrder Update")});
    QCOMPARE(snapshot(), before);
    QCOMPARE(doc.d.lineNumber(0, QStringLiteral("Quantity")), 3.0);
}

void TestWorkOrderSave::transferRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    const double total[3] = {onHand(fx, 1), onHand(fx, 2), onHand(fx, 3)};
    Doc doc(QStringLiteral("Transfer"));
    QVERIFY(doc.d.Form_Load());
    doc.d.destinationChosen(2);
    doc.setLine(0, QStringLiteral("A"), 1, 9, 1);
    doc.setLine(1, QStringLiteral("B"), 4, 18, 2);
    doc.setLine(2, QStringLiteral("C"), 5, 4, 3);
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QVERIFY2(doc.messages.isEmpty(), qPrintable(doc.messages.join('|')));
    const int key = doc.d.pbInvKey;
    QCOMPARE(cli(fx, QStringLiteral("select ProductCode, cast(ToDayReceiv as integer), Warehouse, Transfer from ReceiverDetail "
                                    "where ReceiverNomer = 't' order by RecDetKey")),
             (QStringList{"A|1|2|%1", "B|4|2|%1", "C|5|2|%1"}).replaceInStrings("%1", QString::number(key)));
    QCOMPARE(cli(fx, "select TxnType, TermPkey from Invoice"), QStringList{"3|2"});
    QCOMPARE(cli(fx, "select Transfer from LastNum"), QStringList{"000001tr"});
    // Total on hand unchanged; both locations move.
    QCOMPARE(onHand(fx, 1), total[0]);
    QCOMPARE(onHand(fx, 2), total[1]);
    QCOMPARE(onHand(fx, 3), total[2]);
    QCOMPARE(atLocation(fx, 2, 1), 6.0);
    QCOMPARE(atLocation(fx, 2, 2), 4.0);
    QCOMPARE(atLocation(fx, 1, 2), 4.0);
    // The reload finds the destination again.
    QCOMPARE(doc.d.pbWarehouseD, 2);
    QCOMPARE(doc.d.lineCount(), 3);
    // A line removed: the surplus 't' row goes.
    doc.d.deleteLine(1);
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QCOMPARE(cli(fx, "select ProductCode, cast(ToDayReceiv as integer) from ReceiverDetail where ReceiverNomer = 't' "
                     "order by RecDetKey"),
             (QStringList{"A|1", "C|5"}));
    QCOMPARE(atLocation(fx, 2, 2), 0.0);
    QCOMPARE(atLocation(fx, 2, 1), 10.0);
    QCOMPARE(onHand(fx, 2), total[1]);
}

void TestWorkOrderSave::sourceOfTheComponents_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("stored");  // "source|receiving" saved first with the combo shown; "" new
    QTest::addColumn<bool>("shown");      // the location combo shown while edited
    QTest::addColumn<int>("source");      // chosen in the combo (0 none)
    QTest::addColumn<int>("receiving");   // chosen after (0 none)
    QTest::addColumn<int>("leftFrom");    // the header's and the lines' Warehouse as saved
    QTest::newRow("new, hidden: the receiving location") << "WorkOrder" << "" << false << 0 << 2 << 2;
    QTest::newRow("new, hidden, none chosen") << "WorkOrder" << "" << false << 0 << 0 << 1;
    QTest::newRow("new, shown: location 1 as shown") << "WorkOrder" << "" << true << 0 << 2 << 1;
    QTest::newRow("new, source chosen, then hidden") << "WorkOrder" << "" << false << 1 << 2 << 1;
    QTest::newRow("stored alike, hidden: follows") << "WorkOrder" << "2|2" << false << 0 << 1 << 1;
    QTest::newRow("stored apart, hidden: kept") << "WorkOrder" << "1|2" << false << 0 << 2 << 1;
    QTest::newRow("stored apart, untouched: kept") << "WorkOrder" << "1|2" << false << 0 << 0 << 1;
    QTest::newRow("transfer, hidden: its own source") << "Transfer" << "" << false << 0 << 2 << 1;
}

// Where a work order's components leave from: the receiving location while
// the user cannot see the work order's own location and has chosen none; a
// stored work order whose components left elsewhere than its assembly went
// keeps that location; transfers keep both of theirs.
void TestWorkOrderSave::sourceOfTheComponents()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    QFETCH(int, source);
    QFETCH(int, receiving);
    QFETCH(int, leftFrom);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    const bool transfer = regim == QLatin1String("Transfer");
    int key = -1;
    if (!stored.isEmpty()) {
        Doc first(regim);
        QVERIFY(first.d.Form_Load());
        first.assembly(1, 10);
        first.d.sourceChosen(stored.section(u'|', 0, 0).toInt());
        first.d.destinationChosen(stored.section(u'|', 1, 1).toInt());
        first.setLine(0, QStringLiteral("A"), 1, 9, 1);
        QCOMPARE(first.save(), WorkOrderSave::Outcome::Saved);
        key = first.d.pbInvKey;
        QCOMPARE(cli(fx, QStringLiteral("select Warehouse, TermPkey from Invoice where InvKey = %1").arg(key)),
                 QStringList{stored});
    }
    Doc doc(regim, key);
    QVERIFY(doc.d.Form_Load());
    doc.d.sourceShown = true;
    if (source > 0)
        doc.d.sourceChosen(source);
    doc.d.sourceShown = shown;
    if (receiving > 0)
        doc.d.destinationChosen(receiving);
    if (key < 0) {
        if (!transfer)
            doc.assembly(1, 10);
        doc.setLine(0, QStringLiteral("A"), 1, 9, 1);
    }
    // What the stock checks of the lines look at is where the save takes from.
    QCOMPARE(doc.d.headerWarehouse(), leftFrom);
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QVERIFY2(doc.messages.isEmpty(), qPrintable(doc.messages.join('|')));
    key = doc.d.pbInvKey;
    QCOMPARE(cli(fx, QStringLiteral("select Warehouse from Invoice where InvKey = %1").arg(key)),
             QStringList{QString::number(leftFrom)});
    QCOMPARE(cli(fx, QStringLiteral("select distinct Warehouse from InvoiceDetail where InvKey = %1").arg(key)),
             QStringList{QString::number(leftFrom)});
    if (!transfer && receiving > 0)
        QCOMPARE(cli(fx, "select Warehouse from ReceiverDetail where ReceiverNomer = 'm'"),
                 QStringList{QString::number(receiving)});
}

void TestWorkOrderSave::compositionOnRequest()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    const QString bom = QStringLiteral("select Component, cast(round(Quantity*100) as integer) from ProductSet "
                                       "where ProductGroup = 6 order by PKey");
    const QStringList stored = cli(fx, bom);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.assembly(2, 10);
    doc.answers << true;
    QCOMPARE(doc.d.SostavAssembly(6, 2), 3);
    // Lines equal to the composition times the build quantity: no question.
    doc.questions.clear();
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QVERIFY(doc.questions.isEmpty());
    QCOMPARE(cli(fx, bom), stored);
    // A changed quantity, a group and a line without an item: asked; No keeps
    // the bill of materials, Yes writes one row per item line.
    doc.d.setLineValue(1, QStringLiteral("Quantity"), 4);
    QVERIFY(doc.d.itemPicked(doc.d.addLine(), 5));
    const int typed = doc.d.addLine();
    doc.d.itemTyped(typed, QStringLiteral("not an item"));
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QCOMPARE(doc.questions, QStringList{WorkOrderSave::compositionQuestion});
    QCOMPARE(cli(fx, bom), stored);
    doc.questions.clear();
    doc.answers << true;
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QCOMPARE(doc.questions, QStringList{WorkOrderSave::compositionQuestion});
    // A 2 (4 ÷ 2), B 2 (4 ÷ 2), C 0.5 (1 ÷ 2), and the group's members A and B.
    QCOMPARE(cli(fx, bom), (QStringList{"1|200", "2|200", "3|50", "1|50", "2|50"}));
    QCOMPARE(fx.scalar("select count(*) from ProductSet where ProductGroup = 6 and Component in (5, -1, 0)").toInt(), 0);
}

void TestWorkOrderSave::ordKeyNamesOnlyItsMRow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    // A stored work order whose OrdKey names a receipt line, not an 'm' row.
    fx.exec("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Warehouse, Status, CurrKey, ExchangeRate, OrdKey) "
            "VALUES (30,'W-1',2,1,0,1,1,20)");
    const QStringList receipt = cli(fx, "select * from ReceiverDetail where RecDetKey = 20");
    Doc doc(QStringLiteral("WorkOrder"), 30);
    QVERIFY(doc.d.Form_Load());
    doc.assembly(1, 10);
    doc.setLine(0, QStringLiteral("C"), 1, 4, 3);
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QCOMPARE(cli(fx, "select * from ReceiverDetail where RecDetKey = 20"), receipt);
    QCOMPARE(cli(fx, "select count(*) from ReceiverDetail where ReceiverNomer = 'm'"), QStringList{"1"});
    QCOMPARE(cli(fx, "select i.OrdKey = r.RecDetKey from Invoice i, ReceiverDetail r where i.InvKey = 30 and r.ReceiverNomer = 'm'"),
             QStringList{fx.isServer() ? "t" : "1"});
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QCOMPARE(cli(fx, "select count(*) from ReceiverDetail where ReceiverNomer = 'm'"), QStringList{"1"});
}

void TestWorkOrderSave::rightsCheckedBySave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    fx.exec("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Warehouse, Status, CurrKey, ExchangeRate) "
            "VALUES (31,'T-1',3,1,0,1,1)");
    const QStringList before = snapshot(fx);
    Module1::UserRights rights;
    rights.granted[Module1::Right::index(Module1::Right::TransferNew)] = true;
    Module1::CurrentSession.loginUser(5, QStringLiteral("clerk"), QString(), rights);
    // A stored transfer in status 0 without TransferEdit: Save refuses, even from F9.
    Doc doc(QStringLiteral("Transfer"), 31);
    QVERIFY(doc.d.Form_Load());
    QVERIFY(!doc.d.saveAllowed);
    doc.d.pbWarehouseD = 2;
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Refused);
    QCOMPARE(doc.messages, QStringList{"You do not have the right to save this transfer."});
    QCOMPARE(snapshot(fx), before);
    // Waiting (status 1) may be edited; a new one needs TransferNew.
    fx.exec("UPDATE Invoice SET Status = 1 WHERE InvKey = 31");
    Doc waiting(QStringLiteral("Transfer"), 31);
    QVERIFY(waiting.d.Form_Load());
    QVERIFY(waiting.d.saveAllowed);
    Doc fresh(QStringLiteral("Transfer"));
    QVERIFY(fresh.d.Form_Load());
    QVERIFY(fresh.d.saveAllowed);
    Doc work;
    QVERIFY(work.d.Form_Load());
    QVERIFY(!work.d.saveAllowed);
}

// The assembly's price box shows the price format with its group
// separators, and the save reads such a text as the price it shows.
void TestWorkOrderSave::priceBoxInPriceFormat()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    fx.exec("UPDATE Product SET YourCost = 1234.5 WHERE ProductKey = 6");
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(doc.d.assemblyLookup(QStringLiteral("ASM")));
    QCOMPARE(doc.d.txtPrice, QStringLiteral("1,234.50"));
    doc.d.txtQuantity = QStringLiteral("2");
    doc.setLine(0, QStringLiteral("A"), 2, 9, 1);
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QCOMPARE(cli(fx, "select cast(round(UnitPrice*100) as integer) from ReceiverDetail where ReceiverNomer = 'm'"),
             QStringList{"123450"});
    // The reloaded document shows it the same way.
    QCOMPARE(doc.d.txtPrice, QStringLiteral("1,234.50"));
}

void TestWorkOrderSave::failedSaveLeavesDatabaseAsItWas_data()
{
    QTest::addColumn<QString>("table");
    // The last writes of a work order are the assembly's prices and its
    // composition, then its log row: refusing the composition must undo the
    // lines, 'm' row, header and log (a refused log row alone leaves the save
    // standing: refusedLogRowKeepsTheSave).
    QTest::newRow("composition refused") << "ProductSet";
}

// A log row that cannot be written (a user name longer than the log holds,
// a row the database refuses) never undoes the save of a work order or a
// transfer: the document stands, and the "Writelog" box says what failed.
void TestWorkOrderSave::refusedLogRowKeepsTheSave_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<bool>("refuseRows");
    QTest::newRow("work order, the row refused") << "WorkOrder" << "Mary" << true;
    QTest::newRow("transfer, a long user name") << "Transfer" << QString(150, u'M') << false;
}

void TestWorkOrderSave::refusedLogRowKeepsTheSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, userName);
    QFETCH(bool, refuseRows);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    if (refuseRows && fx.isServer())
        fx.script(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                 "'refused by the test'; END $$ LANGUAGE plpgsql;\n"
                                 "CREATE TRIGGER refuse BEFORE INSERT ON LogEvent FOR EACH ROW EXECUTE FUNCTION refuse_row();"));
    else if (refuseRows)
        fx.script(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LogEvent BEGIN "
                                 "SELECT RAISE(ABORT, 'refused by the test'); END;"));
    Module1::CurrentUserName = userName;
    TestSupport::DialogRecorder boxes;
    Doc doc(regim);
    QVERIFY(doc.d.Form_Load());
    if (regim == QLatin1String("Transfer"))
        doc.d.destinationChosen(2);
    else
        doc.assembly(1, 10);
    doc.setLine(0, QStringLiteral("A"), 1, 9, 1);
    const QString number = doc.d.proposedNumber;
    const WorkOrderSave::Outcome outcome = doc.save();
    if (refuseRows)
        fx.script(fx.isServer() ? QStringLiteral("DROP TRIGGER refuse ON LogEvent") : QStringLiteral("DROP TRIGGER refuse"));
    QCOMPARE(outcome, WorkOrderSave::Outcome::Saved);
    QCOMPARE(doc.messages, QStringList());
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Writelog"));
    QCOMPARE(fx.scalar("select count(*) from Invoice where InvNomer = ?", {number}).toInt(), 1);
    QCOMPARE(fx.scalar("select count(*) from InvoiceDetail where InvNomer = ?", {number}).toInt(), 1);
    QCOMPARE(fx.count("LogEvent"), 0);
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

void TestWorkOrderSave::failedSaveLeavesDatabaseAsItWas()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, table);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    struct DropTrigger
    {
        const SharedConnectionFixture &fx;
        QString table;
        ~DropTrigger()
        {
            try {
                fx.script(fx.isServer() ? QStringLiteral("DROP TRIGGER IF EXISTS refuse ON %1").arg(table)
                                        : QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
            } catch (const std::exception &e) {
                qWarning("%s", e.what());
            }
        }
    } dropTrigger{fx, table};
    if (fx.isServer())
        fx.script(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                 "'refused by the test'; END $$ LANGUAGE plpgsql;\n"
                                 "CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION refuse_row();").arg(table));
    else
        fx.script(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN "
                                 "SELECT RAISE(ABORT, 'refused by the test'); END;").arg(table));
    const QStringList before = snapshot(fx);
    TestSupport::DialogRecorder boxes;
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    doc.assembly(1, 10);
    doc.setLine(0, QStringLiteral("A"), 1, 9, 1);
    doc.setLine(1, QStringLiteral("B"), 1, 18, 2);
    doc.setLine(2, QStringLiteral("C"), 1, 4, 3);
    doc.setLine(3, QStringLiteral("SRV"), 1, 40, 4, 1);
    doc.answers << true; // write the composition: 4 rows where 3 are stored
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Failed);
    QVERIFY(doc.messages.value(0).contains(QLatin1String("refused by the test")));
    QCOMPARE(doc.titles.value(0), QStringLiteral("WorkOrder Update"));
    QCOMPARE(doc.messages.size(), 1);
    QCOMPARE(boxes.requests().size(), 0);
    QCOMPARE(snapshot(fx), before);
    QVERIFY(doc.d.pbNew);
    QCOMPARE(doc.d.pbInvKey, -1);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("OrdKey")), 0.0);
    QCOMPARE(fx.connection()->transactionDepth(), 0);
    // The same document saves once the refusal is gone.
    fx.script(fx.isServer() ? QStringLiteral("DROP TRIGGER refuse ON %1").arg(table) : QStringLiteral("DROP TRIGGER refuse"));
    doc.answers << true;
    doc.messages.clear();
    QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved);
    QCOMPARE(fx.count("ProductSet where ProductGroup = 6"), 4);
}

void TestWorkOrderSave::killedSaveLeavesWholeWorkOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    QRandomGenerator random(56);
    for (int round = 0; round < 5; ++round) {
        QProcess worker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TRO_WO_WORKER", "kill");
        env.insert("TRO_WO_CONN", fx.db.connectionString());
        env.insert("TRO_WO_DIR", dir.path());
        worker.setProcessEnvironment(env);
        worker.start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
        QVERIFY(worker.waitForStarted(10000));
        QVERIFY2(worker.waitForReadyRead(60000), worker.readAllStandardError().constData());
        QElapsedTimer t;
        t.start();
        const int wait = int(random.bounded(5, 120));
        while (t.elapsed() < wait && worker.state() == QProcess::Running)
            worker.waitForReadyRead(wait - int(t.elapsed()));
        QVERIFY2(worker.state() == QProcess::Running, worker.readAllStandardError().constData());
        worker.kill();
        QVERIFY(worker.waitForFinished(10000));
        // Either state, whole: the lines, the 'm' row and the assembly's prices agree.
        const QStringList lines = cli(fx, "select ProductCode from InvoiceDetail where InvNomer = 'W-K'");
        const QStringList m = cli(fx, "select cast(ToDayReceiv as integer), cast(UnitPrice as integer) from ReceiverDetail "
                                      "where ReceiverNomer = 'm'");
        const QStringList cost = cli(fx, "select cast(round(YourCost) as integer), cast(round(SalesPrice) as integer) "
                                         "from Product where ProductKey = 6");
        QCOMPARE(m.size(), 1);
        QCOMPARE(cli(fx, "select count(*) from Invoice where InvNomer = 'W-K'"), QStringList{"1"});
        if (lines == QStringList({"B", "B", "B"})) {
            QCOMPARE(m[0], QStringLiteral("3|30"));
            QCOMPARE(cost, QStringList{"18|30"});
        } else {
            QCOMPARE(lines, QStringList({"A", "A"}));
            QCOMPARE(m[0], QStringLiteral("1|10"));
            QCOMPARE(cost, QStringList{"18|10"});
        }
    }
}

// Each statement of a new work order's save fails in turn, as one does when
// the user cancels it on a server that stopped answering: the save never lets
// the error out. Up to the commit it fails in its own message and stores
// nothing; after it the work order stands, stored once, and the message says so.
void TestWorkOrderSave::failureOfEveryStatement()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    TestSupport::failEachStatement([&](const TestSupport::StatementFailure *failure) -> QStringList {
        SharedConnectionFixture fx(engine, workOrderViews());
        loadWorkOrderRows(fx);
        Doc doc(QStringLiteral("WorkOrder"));
        [&] { QVERIFY(doc.d.Form_Load()); }();
        doc.assembly(1, 10);
        doc.setLine(0, QStringLiteral("A"), 1, 9, 1);
        if (!failure)
            return TestSupport::statementsOf(*fx.connection(),
                                             [&] { QCOMPARE(doc.save(), WorkOrderSave::Outcome::Saved); });
        const QString number = doc.d.proposedNumber;
        WorkOrderSave::Outcome outcome = WorkOrderSave::Outcome::Refused;
        const QString escaped = failure->run(*fx.connection(), [&] { outcome = doc.save(); });
        failure->check(escaped, outcome == WorkOrderSave::Outcome::Saved, outcome == WorkOrderSave::Outcome::Failed,
                       fx.scalar("select count(*) from Invoice where InvNomer = ?", {number}).toInt(), doc.messages);
        [&] {
            if (failure->afterCommit && !QTest::currentTestFailed())
                QCOMPARE(doc.d.headerText("InvNomer"), number);
        }();
        return {};
    });
}

// Another workstation stores the number the program proposed while the
// document is open: the untouched proposal gives way to the next free
// number (and the user is told); a number the user typed is refused.
void TestWorkOrderSave::takenProposal_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<bool>("typed");
    QTest::newRow("work order, proposal") << QStringLiteral("WorkOrder") << false;
    QTest::newRow("transfer, proposal") << QStringLiteral("Transfer") << false;
    QTest::newRow("work order, typed") << QStringLiteral("WorkOrder") << true;
}

void TestWorkOrderSave::takenProposal()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(bool, typed);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    Doc doc(regim);
    QVERIFY(doc.d.Form_Load());
    const QString proposed = doc.d.proposedNumber;
    QVERIFY(!proposed.isEmpty());
    if (regim == QLatin1String("Transfer"))
        doc.d.destinationChosen(2);
    else
        doc.assembly(1, 10);
    doc.setLine(0, QStringLiteral("A"), 1, 9, 1);
    doc.d.numberTyped = typed;
    const int before = fx.scalar("select count(*) from Invoice").toInt() + 1;
    fx.exec("INSERT INTO Invoice (InvNomer, TxnType, Date, Customer, Status) VALUES (?,2,'2024-03-01 00:00:00',0,0)",
            {proposed});
    const WorkOrderSave::Outcome o = doc.save();
    QCOMPARE(fx.scalar("select count(*) from Invoice where InvNomer = ?", {proposed}).toInt(), 1);
    if (typed) {
        QCOMPARE(o, WorkOrderSave::Outcome::Refused);
        QCOMPARE(doc.titles, QStringList{"Invoice Number"});
        QCOMPARE(fx.scalar("select count(*) from Invoice").toInt(), before);
        return;
    }
    QCOMPARE(o, WorkOrderSave::Outcome::Saved);
    const QString saved = doc.d.pbInvNomer;
    QVERIFY(saved != proposed);
    QCOMPARE(doc.messages, QStringList{Module1::TakenProposalNote(proposed, doc.d.caption(), saved)});
    QCOMPARE(fx.rows(QStringLiteral("select distinct InvNomer from InvoiceDetail where InvKey = %1").arg(doc.d.pbInvKey)),
             QStringList{saved});
}

// Several workstations (TRO_SAVE_WRITERS, at least 3) saving new documents
// under the proposed numbers at once: none is refused, no number is used twice.
void TestWorkOrderSave::writersOnProposedNumbers_data()
{
    QTest::addColumn<QString>("regim");
    QTest::newRow("work orders") << QStringLiteral("WorkOrder");
    QTest::newRow("transfers") << QStringLiteral("Transfer");
}

void TestWorkOrderSave::writersOnProposedNumbers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    const int before = fx.scalar("select count(*) from Invoice").toInt();
    const TestSupport::ProposedNumbersRun run = TestSupport::runProposedNumberWriters(
        3,
        {{"TRO_WO_WORKER", "proposed"},
         {"TRO_WO_KIND", regim},
         {"TRO_WO_CONN", fx.db.connectionString()},
         {"TRO_WO_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    const int writers = run.writers, saved = run.saved;
    QCOMPARE(saved, 15 * writers);
    QCOMPARE(fx.scalar("select count(*) from Invoice").toInt(), before + 15 * writers);
    QCOMPARE(cli(fx, "select count(*) - count(distinct InvNomer) from Invoice"), QStringList{"0"});
    QCOMPARE(fx.scalar("select count(*) from InvoiceDetail d join Invoice i on i.InvKey = d.InvKey "
                       "where d.InvNomer <> i.InvNomer").toInt(),
             0);
}

void TestWorkOrderSave::stockAtSave_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<double>("quantity"); // of A, at Main (4 there)
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QString>("refusal"); // "" saved
    const QString tail = QStringLiteral("\nNothing was saved. Another workstation may have taken these units since "
                                        "they were entered: lower the quantity and save again.");
    QTest::newRow("transfer of what the source holds") << "Transfer" << 4.0 << "1" << "";
    QTest::newRow("transfer of one more than the source holds")
        << "Transfer" << 5.0 << "1"
        << "There is not enough stock to save this transfer:\nLine 1, A at Main: 4 left, the transfer takes 5." + tail;
    QTest::newRow("work order of one component more than held")
        << "WorkOrder" << 5.0 << "1"
        << "There is not enough stock to save this work order:\nLine 1, A at Main: 4 left, the work order takes 5."
               + tail;
    QTest::newRow("negative stock allowed") << "Transfer" << 5.0 << "0" << "";
}

// With "Don't allow negative stocks" on, a transfer's source lines and a
// work order's components are checked against the stock of their location
// when saved: a short line refuses the save, names the line, the item, the
// location and what is left, and nothing is written.
void TestWorkOrderSave::stockAtSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(double, quantity);
    QFETCH(QString, negativeStock);
    QFETCH(QString, refusal);
    TestSupport::ProgramDir dir;
    QVERIFY(modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                                  QStringLiteral("NegativeStock"), negativeStock));
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    const QStringList before = snapshot(fx);
    Doc doc(regim);
    QVERIFY(doc.d.Form_Load());
    if (regim == QLatin1String("Transfer"))
        doc.d.destinationChosen(2);
    else
        doc.assembly(1, 10);
    doc.setLine(0, QStringLiteral("A"), quantity, 9, 1);
    const WorkOrderSave::Outcome o = doc.save();
    if (refusal.isEmpty()) {
        QCOMPARE(o, WorkOrderSave::Outcome::Saved);
        QCOMPARE(atLocation(fx, 1, 1), 4 - quantity);
        return;
    }
    QCOMPARE(o, WorkOrderSave::Outcome::Refused);
    QCOMPARE(doc.messages, QStringList{refusal});
    QCOMPARE(snapshot(fx), before);
    QVERIFY(doc.d.pbNew);
    QCOMPARE(doc.d.lineNumber(0, QStringLiteral("Quantity")), quantity);
}

namespace {

int workOrderSaveMain(int argc, char **argv)
{
    const QString worker = qEnvironmentVariable("TRO_WO_WORKER");
    QCoreApplication app(argc, argv);
    if (!worker.isEmpty()) {
        try {
            return runWorkOrderWorker(worker, qEnvironmentVariable("TRO_WO_CONN"), qEnvironmentVariable("TRO_WO_DIR"));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            return 4;
        }
    }
    TestWorkOrderSave t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(workOrderSaveMain)

#include "tst_workordersave.moc"
