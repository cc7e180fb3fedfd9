// The multi-entry item editor's rules on both engines: the save's checks and
// what a refusal leaves, sub-items and components of pending rows, the
// opening receipt, the row commands and range rows, and a save whose process
// is killed half-way. This executable is also its own worker for that case:
// started with TRO_MULTI_WORKER set it saves a batch and stops mid-save.

#include "core/Module1.h"
#include "core/Numbering.h"
#include "items/ItemKinds.h"
#include "items/MissingItems.h"
#include "items/MultiEntry.h"
#include "items/ProductEditor.h"
#include "items/tests/ItemEditorTestDb.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>

using ItemEditorTestDb::Fixture;

namespace {

MultiEntryBatch newBatch()
{
    MultiEntryBatch b;
    b.Load();
    return b;
}

void setReplicate(std::initializer_list<int> checks)
{
    ReplicateOptions o;
    for (int c : checks)
        o.check[size_t(c)] = true;
    o.write();
}

constexpr int kWorkerRows = 400;

// Worker: a batch of rows with stock and components, saved; after half of
// the items are written it tells the parent and waits to be killed.
int runWorker(const QString &connString)
{
    Module1::mConn = ado::Connection::create();
    Module1::mConn->Open(connString);
    Module1::DbKind = Module1::mConn->engine() == ado::Engine::PostgreSQL ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    MultiEntryBatch b;
    b.Load();
    for (int i = 0; i < kWorkerRows; ++i) {
        if (i > 0)
            b.Next();
        b.setValue(QStringLiteral("ProductName"), QStringLiteral("W%1").arg(i, 4, 10, QChar(u'0')));
        b.itemCodeLeft();
        b.setValue(QStringLiteral("Stock"), 3);
    }
    b.afterItemWritten = [](int written) {
        if (written == kWorkerRows / 2) {
            std::fputs("mid\n", stdout);
            std::fflush(stdout);
            // Waits here until the parent kills the process.
            char buffer[16];
            while (std::fgets(buffer, sizeof buffer, stdin)) {
            }
        }
    };
    const MultiEntryBatch::SaveOutcome out = b.SaveAllItems({});
    std::fprintf(stderr, "saved %d %s\n", int(out.saved), qPrintable(out.message));
    return out.saved ? 0 : 1;
}

}

class tst_MultiEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { ItemEditorTestDb::engineRows(); }
    void init() { m_dir = std::make_unique<TestSupport::ProgramDir>(); }
    void cleanup()
    {
        m_dir.reset();
        Module1::setYesNoQuestion({});
    }
    void cleanupTestCase() { Fixture::releaseAll(); }

    void firstRow();
    void refusals_data();
    void refusals();
    void barCodeGivenAwayMeanwhile();
    void subItemOfPendingRow();
    void components();
    void initialReceiving();
    void nextAndSub();
    void deleteRowKeepsAttachments();
    void rangeRows();
    void killedSave();

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

void tst_MultiEntry::firstRow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    db.item(QStringLiteral("ITEM-007"));
    MultiEntryBatch b = newBatch();
    QCOMPARE(b.rowCount(), 1);
    QCOMPARE(b.value(QStringLiteral("ProductName")).toString(), QStringLiteral("ITEM-008"));
    QCOMPARE(b.fullNameAt(0), QStringLiteral("ITEM-008"));
    QCOMPARE(b.value(QStringLiteral("MethodList")).toString(), QStringLiteral("Manual"));
    QCOMPARE(b.value(QStringLiteral("MethodSales")).toString(), QStringLiteral("% Markup from Cost"));
    QCOMPARE(b.value(QStringLiteral("ProdType")).toInt(), 2);
    QCOMPARE(b.value(QStringLiteral("Stock")).toInt(), 0);

    MultiEntryBatch typed;
    typed.pbType = ItemKinds::InventoryAssembly;
    typed.Load();
    QCOMPARE(typed.value(QStringLiteral("ProdType")).toInt(), 12);
}

void tst_MultiEntry::refusals_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("barCodes");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");
    QTest::newRow("one code twice") << QStringList{"A1", "B1", "A1"} << QStringList{"", "", ""} << 2
                                    << ProductEditorTexts::NameExists << "Item name" << "ProductName";
    QTest::newRow("code in the table") << QStringList{"A1", "STORED"} << QStringList{"", ""} << 1
                                       << ProductEditorTexts::NameExists << "Item name" << "ProductName";
    QTest::newRow("one bar code twice") << QStringList{"A1", "B1"} << QStringList{"111", " 111 "} << 1
                                        << ProductEditorTexts::BarCodeExists << "Item Bar code" << "ProductCode";
    QTest::newRow("bar code in the table") << QStringList{"A1", "B1"} << QStringList{"", "999"} << 1
                                           << ProductEditorTexts::BarCodeExists << "Item name" << "ProductCode";
    QTest::newRow("blank code") << QStringList{"A1", "  "} << QStringList{"", ""} << 1
                                << ProductEditorTexts::NoItemName << "" << "ProductName";
}

void tst_MultiEntry::refusals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, barCodes);
    QFETCH(int, row);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    Fixture db(engine);
    db.item(QStringLiteral("STORED"), 2, {}, QStringLiteral("999"));
    MultiEntryBatch b = newBatch();
    for (int i = 0; i < codes.size(); ++i) {
        if (i > 0)
            b.Next();
        b.setValue(QStringLiteral("ProductName"), codes[i]);
        b.setValue(QStringLiteral("ProductCode"), barCodes[i]);
        b.setValue(QStringLiteral("Stock"), 2);
        b.itemCodeLeft();
    }
    b.setCurrent(0);
    const MultiEntryBatch::SaveOutcome out = b.SaveAllItems({});
    QVERIFY(!out.saved);
    QCOMPARE(out.message, message);
    QCOMPARE(out.title, title);
    QCOMPARE(out.focus, focus);
    QCOMPARE(out.row, row);
    QCOMPARE(b.current(), row);
    QVERIFY(!b.pbNeedSave);
    // Nothing at all is written, and the batch stays as it was.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Receiver")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ReceiverDetail")).toInt(), 0);
    QCOMPARE(b.rowCount(), codes.size());
}

// Another workstation gives a row's bar code to an item between the checks
// and the writes: the save is refused on that row as its check refuses,
// and nothing is written.
void tst_MultiEntry::barCodeGivenAwayMeanwhile()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    db.item(QStringLiteral("STORED"));
    ado::ConnectionPtr other = db.db.openAnother();
    MultiEntryBatch b = newBatch();
    const QStringList codes{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("C1")};
    const QStringList bars{QString(), QStringLiteral("555"), QStringLiteral("556")};
    for (int i = 0; i < codes.size(); ++i) {
        if (i > 0)
            b.Next();
        b.setValue(QStringLiteral("ProductName"), codes[i]);
        b.setValue(QStringLiteral("ProductCode"), bars[i]);
        b.itemCodeLeft();
    }
    b.setCurrent(0);
    bool given = false;
    db.db.connection()->setStatementLog([&](const QString &sql) {
        if (!given && sql.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive)) {
            given = true;
            other->Execute(QStringLiteral("UPDATE Product SET ProductCode='555' WHERE FullName='STORED'"));
        }
    });
    const MultiEntryBatch::SaveOutcome out = b.SaveAllItems({});
    db.db.connection()->setStatementLog({});
    QVERIFY(given);
    QVERIFY(!out.saved);
    QCOMPARE(out.message, ProductEditorTexts::BarCodeExists);
    QCOMPARE(out.title, QStringLiteral("Item name"));
    QCOMPARE(out.focus, QStringLiteral("ProductCode"));
    QVERIFY(!out.critical);
    QCOMPARE(out.row, 1);
    QCOMPARE(b.current(), 1);
    QVERIFY(!b.pbNeedSave);
    QCOMPARE(db.rows(QStringLiteral("select FullName, ProductCode from Product")), QStringList{QStringLiteral("STORED|555")});
}

void tst_MultiEntry::subItemOfPendingRow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    const int stored = db.item(QStringLiteral("Shelf"));
    MultiEntryBatch b = newBatch();
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("Box"));
    b.itemCodeLeft();
    QVERIFY(b.Sub());
    QCOMPARE(b.value(QStringLiteral("Sublevel")).toInt(), -1);
    QCOMPARE(b.value(QStringLiteral("Parent")).toInt(), 1);
    QCOMPARE(b.parentTextAt(1), QStringLiteral("Box"));
    QCOMPARE(b.fullNameAt(1), QStringLiteral("Box:Box 0001"));
    // A sub-item of the pending sub-item carries both levels.
    QVERIFY(b.Sub());
    QCOMPARE(b.fullNameAt(2), QStringLiteral("Box:Box 0001:Box 0002"));
    // A sub-item of a stored item.
    b.Next();
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("Lid"));
    b.setParentKey(stored);
    QCOMPARE(b.fullNameAt(3), QStringLiteral("Shelf:Lid"));

    const MultiEntryBatch::SaveOutcome out = b.SaveAllItems({});
    QVERIFY2(out.saved, qPrintable(out.message));
    QCOMPARE(b.savedKeys.size(), 4);
    const QString sql = QStringLiteral("select FullName, Sublevel, Parent from Product where ProductKey=?");
    QCOMPARE(db.rows(sql, {b.savedKeys[0]}), QStringList{"Box|0|0"});
    QCOMPARE(db.rows(sql, {b.savedKeys[1]}), QStringList{QStringLiteral("Box:Box 0001|1|%1").arg(b.savedKeys[0])});
    QCOMPARE(db.rows(sql, {b.savedKeys[2]}),
             QStringList{QStringLiteral("Box:Box 0001:Box 0002|1|%1").arg(b.savedKeys[1])});
    QCOMPARE(db.rows(sql, {b.savedKeys[3]}), QStringList{QStringLiteral("Shelf:Lid|1|%1").arg(stored)});
    QVERIFY(b.pbNeedSave);
}

void tst_MultiEntry::components()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    const int screw = db.item(QStringLiteral("Screw"));
    int asked = 0;
    Module1::setYesNoQuestion([&asked](const QString &) {
        ++asked;
        return Module1::YesNoAnswer{false, 0};
    });
    MultiEntryBatch b = newBatch();
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("Plank"));
    b.itemCodeLeft();
    b.Next();
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("Kit"));
    b.setValue(QStringLiteral("ProdType"), int(ItemKinds::InventoryAssembly));
    b.itemCodeLeft();
    b.setComponent(1, 0, screw);
    b.components(1)[0].quantity = 4;
    // Typed names: one naming no item (declined), one naming a row of the batch.
    b.components(1).append(ComponentRow{0, 0, {}, QStringLiteral("Ghost"), {}, 2});
    b.components(1).append(ComponentRow{0, 0, {}, QStringLiteral("Plank"), {}, 3});
    QCOMPARE(b.componentCount(), 3);

    const MultiEntryBatch::SaveOutcome out = b.SaveAllItems({});
    QVERIFY2(out.saved, qPrintable(out.message));
    QCOMPARE(asked, 1);
    QCOMPARE(db.rows(QStringLiteral("select Component, Quantity from ProductSet where ProductGroup=? order by PKey"),
                     {b.savedKeys[1]}),
             (QStringList{QStringLiteral("%1|4").arg(screw), "0|2", QStringLiteral("%1|3").arg(b.savedKeys[0])}));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product where FullName='Ghost'")).toInt(), 0);
}

void tst_MultiEntry::initialReceiving()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    {
        // No row with an opening quantity: no receipt.
        MultiEntryBatch b = newBatch();
        b.setValue(QStringLiteral("ProductName"), QStringLiteral("Plain"));
        b.itemCodeLeft();
        QVERIFY(b.SaveAllItems({}).saved);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from Receiver")).toInt(), 0);
        QVERIFY(b.receiptNumber.isEmpty());
    }
    const QString expected = Module1::NextReceiverNumber();
    struct R { const char *code; int kind; double stock; double price; };
    const R rows[] = {{"Part", 2, 5, 2.5}, {"Labour", 1, 3, 10}, {"Group", 7, 4, 1}, {"Kit", 12, 2, 7},
                      {"Empty", 2, 0, 1}, {"Tax", 10, 9, 1}};
    MultiEntryBatch b = newBatch();
    bool first = true;
    for (const R &r : rows) {
        if (!first)
            b.Next();
        first = false;
        b.setValue(QStringLiteral("ProductName"), QString::fromLatin1(r.code));
        b.setValue(QStringLiteral("ProdType"), r.kind);
        b.setValue(QStringLiteral("Stock"), r.stock);
        b.setValue(QStringLiteral("ListPrice"), r.price);
        b.setValue(QStringLiteral("YourCost"), r.price / 2);
        b.setValue(QStringLiteral("InvDescription"), QString::fromLatin1(r.code) + QStringLiteral(" sold"));
        b.itemCodeLeft();
    }
    QVERIFY(b.SaveAllItems({}).saved);
    QCOMPARE(b.receiptNumber, expected);
    QCOMPARE(db.rows(QStringLiteral("select ReceiverNomer, KeyCode, Total, SubTotal from Receiver")),
             QStringList{expected + QStringLiteral("|Initial receiving|56.5|56.5")});
    QCOMPARE(db.rows(QStringLiteral("select ProductCode, Description, ToDayReceiv, ReceivPrice, Costs, Extention, "
                                    "Warehouse, Taxable, ReceiverNomer from ReceiverDetail order by RecDetKey")),
             (QStringList{"Part|Part sold|5|2.5|1.25|12.5|1|Y|" + expected, "Labour|Labour sold|3|10|5|30|1|Y|" + expected,
                          "Kit|Kit sold|2|7|3.5|14|1|Y|" + expected}));
    // The stock routines show the quantities.
    const int part = db.scalar(QStringLiteral("select ProductKey from Product where FullName='Part'")).toInt();
    const int kit = db.scalar(QStringLiteral("select ProductKey from Product where FullName='Kit'")).toInt();
    QCOMPARE(StockFigures::load(part, false, false).onHand, 5.0);
    QCOMPARE(StockFigures::load(kit, false, false).onHand, 2.0);
}

void tst_MultiEntry::nextAndSub()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    MultiEntryBatch b = newBatch();
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("BOLT-10"));
    b.setValue(QStringLiteral("YourCost"), 4);
    b.setValue(QStringLiteral("SalesPrice"), 9);
    b.setValue(QStringLiteral("ProductCode"), QStringLiteral("777"));
    b.setValue(QStringLiteral("KeyCode"), QStringLiteral("Tools"));
    b.itemCodeLeft();

    // Nothing ticked: an empty code, nothing copied.
    setReplicate({});
    b.Next();
    QCOMPARE(b.value(QStringLiteral("ProductName")).toString(), QString());
    QCOMPARE(b.value(QStringLiteral("SalesPrice")).toInt(), 0);
    QCOMPARE(b.value(QStringLiteral("KeyCode")), QVariant());

    // The code continues the last row's, the values come from the current row;
    // "Prices" copies no cost for "&Next".
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("NUT-3"));
    b.setCurrent(0);
    setReplicate({ReplicateOptions::ItemCode, ReplicateOptions::Prices, ReplicateOptions::Department});
    b.Next();
    QCOMPARE(b.current(), 2);
    QCOMPARE(b.value(QStringLiteral("ProductName")).toString(), QStringLiteral("NUT-0004"));
    QCOMPARE(b.fullNameAt(2), QStringLiteral("NUT-0004"));
    QCOMPARE(b.value(QStringLiteral("SalesPrice")).toInt(), 9);
    QCOMPARE(b.value(QStringLiteral("YourCost")).toInt(), 0);
    QCOMPARE(b.value(QStringLiteral("KeyCode")).toString(), QStringLiteral("Tools"));
    b.setCurrent(0);
    setReplicate({ReplicateOptions::Cost});
    b.Next();
    QCOMPARE(b.value(QStringLiteral("YourCost")).toInt(), 4);
    QCOMPARE(b.value(QStringLiteral("SalesPrice")).toInt(), 0);
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("CAP-1"));
    b.itemCodeLeft();

    // "S&ub" copies the cost under "Prices", and the bar code when ticked: the
    // save then refuses the second bar code.
    b.setCurrent(0);
    setReplicate({ReplicateOptions::Prices, ReplicateOptions::BarCode});
    QVERIFY(b.Sub());
    QCOMPARE(b.value(QStringLiteral("ProductName")).toString(), QStringLiteral("BOLT-11"));
    QCOMPARE(b.value(QStringLiteral("YourCost")).toInt(), 4);
    QCOMPARE(b.value(QStringLiteral("ProductCode")).toString(), QStringLiteral("777"));
    // "Subitem of" on "&Next": the new row is a sub-item of the same parent.
    setReplicate({ReplicateOptions::SubitemOf});
    b.Next();
    QCOMPARE(b.value(QStringLiteral("Sublevel")).toInt(), -1);
    QCOMPARE(b.value(QStringLiteral("Parent")).toInt(), 1);
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("WASHER"));
    b.itemCodeLeft();
    QCOMPARE(b.fullNameAt(b.current()), QStringLiteral("BOLT-10:WASHER"));

    b.setCurrent(1);
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("X1"));
    b.itemCodeLeft();
    const MultiEntryBatch::SaveOutcome out = b.SaveAllItems({});
    QCOMPARE(out.title, QStringLiteral("Item Bar code"));
    QCOMPARE(out.row, 4);
}

void tst_MultiEntry::deleteRowKeepsAttachments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    MultiEntryBatch b = newBatch();
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("Gone"));
    b.itemCodeLeft();
    b.Next();
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("Frame"));
    b.itemCodeLeft();
    b.setPicture(1, QByteArray("picture bytes"));
    QVERIFY(b.Sub());
    b.setCurrent(0);
    b.DeleteRow();
    QCOMPARE(b.rowCount(), 2);
    QCOMPARE(b.picture(0), QByteArray("picture bytes"));
    QCOMPARE(b.valueAt(1, QStringLiteral("Parent")).toInt(), 1);
    QCOMPARE(b.parentTextAt(1), QStringLiteral("Frame"));
    // Deleting a parent turns its pending sub-items into plain rows.
    b.setCurrent(0);
    b.DeleteRow();
    QCOMPARE(b.valueAt(0, QStringLiteral("Sublevel")).toInt(), 0);
    QCOMPARE(b.fullNameAt(0), QStringLiteral("Frame 0001"));

    MultiEntryBatch c = newBatch();
    c.setValue(QStringLiteral("ProductName"), QStringLiteral("Pictured"));
    c.itemCodeLeft();
    c.setPicture(0, QByteArray("\x89PNG bytes", 10));
    QVERIFY(c.SaveAllItems({}).saved);
    QCOMPARE(db.scalar(QStringLiteral("select ImageI from ImageP where ProductKey=?"), {c.savedKeys[0]}).toByteArray(),
             QByteArray("\x89PNG bytes", 10));
}

void tst_MultiEntry::rangeRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    db.item(QStringLiteral("Stored"), 2, {}, QStringLiteral("AB00007"));
    db.item(QStringLiteral("Bolt 0002"));
    MultiEntryBatch b = newBatch();
    b.setValue(QStringLiteral("ProductName"), QStringLiteral("FIRST"));
    b.itemCodeLeft();
    b.setValue(QStringLiteral("ProductCode"), QStringLiteral("AB00009"));
    const MultiEntryBatch::RangeOutcome out = b.AddRange(QStringLiteral("AB00010"), QStringLiteral("AB00005"),
                                                         QStringLiteral("Bolt"));
    QCOMPARE(out.added, 4);
    QCOMPARE(out.message, QStringLiteral("The AB00007, AB00009 bar codes already exist in the item table"));
    QStringList got;
    for (int r = 1; r < b.rowCount(); ++r)
        got << b.valueAt(r, QStringLiteral("FullName")).toString() + u'|' + b.valueAt(r, QStringLiteral("ProductCode")).toString();
    QCOMPARE(got, (QStringList{"Bolt 0001|AB00005", "Bolt 0003|AB00006", "Bolt 0004|AB00008", "Bolt 0005|AB00010"}));
    QCOMPARE(b.current(), b.rowCount() - 1);
    QCOMPARE(b.valueAt(1, QStringLiteral("InvDescription")).toString(), QStringLiteral("Bolt 0001"));

    MultiEntryBatch clean = newBatch();
    QCOMPARE(clean.AddRange(QStringLiteral("EF00010"), QStringLiteral("EF00005"), QStringLiteral("Nut")).added, 6);
    QCOMPARE(clean.valueAt(1, QStringLiteral("ProductName")).toString(), QStringLiteral("Nut 0001"));
    QCOMPARE(clean.valueAt(6, QStringLiteral("ProductName")).toString(), QStringLiteral("Nut 0006"));
    QCOMPARE(clean.valueAt(6, QStringLiteral("ProductCode")).toString(), QStringLiteral("EF00010"));
    QVERIFY(clean.AddRange(QStringLiteral("CD00001"), QStringLiteral("CD00002"), QStringLiteral("Hex Bolt 5")).message.isEmpty());
    QCOMPARE(clean.valueAt(7, QStringLiteral("ProductName")).toString(), QStringLiteral("Hex 0005"));
    QCOMPARE(clean.valueAt(8, QStringLiteral("ProductName")).toString(), QStringLiteral("Hex 0006"));
    // Short codes have no prefix.
    clean.AddRange(QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("Pin"));
    QCOMPARE(clean.valueAt(9, QStringLiteral("ProductCode")).toString(), QStringLiteral("00012"));
    QVERIFY2(clean.SaveAllItems({}).saved, "range rows save");
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), 2 + 11);
}

void tst_MultiEntry::killedSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    for (bool kill : {true, false}) {
        QProcess worker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TRO_MULTI_WORKER"), db.db.connectionString());
        worker.setProcessEnvironment(env);
        worker.start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
        QVERIFY(worker.waitForStarted(10000));
        QByteArray said;
        while (!said.contains("mid\n") && worker.state() == QProcess::Running)
            if (worker.waitForReadyRead(60000))
                said += worker.readAllStandardOutput();
        QVERIFY2(said.contains("mid\n"), worker.readAllStandardError().constData());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), 0);
        if (kill) {
            worker.kill();
            QVERIFY(worker.waitForFinished(30000));
            // Nothing of the batch, once the killed writer's lock is gone.
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), 0);
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from ReceiverDetail")).toInt(), 0);
        } else {
            worker.closeWriteChannel();
            QVERIFY(worker.waitForFinished(60000));
            QCOMPARE(worker.exitCode(), 0);
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), kWorkerRows);
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from ReceiverDetail")).toInt(), kWorkerRows);
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from Receiver")).toInt(), 1);
        }
    }
}

namespace {

int multiEntryMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString worker = qEnvironmentVariable("TRO_MULTI_WORKER");
    if (!worker.isEmpty())
        return runWorker(worker);
    tst_MultiEntry t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(multiEntryMain)

#include "tst_multientry.moc"
