// The item editor's rules on both engines: new items, the save checks and
// what a refused save leaves, sub-items, components, replication, stock
// figures, labels and the captions of the item list's options.

#include "core/Module1.h"
#include "items/ItemKinds.h"
#include "items/ItemLabels.h"
#include "items/MissingItems.h"
#include "items/ProductEditor.h"
#include "items/tests/ItemEditorTestDb.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using ItemEditorTestDb::Fixture;

// A macro and not a function: QVERIFY2 returns from the function it stands in, so a refused save
// ends the calling test at the calling line. For the same reason it fits only functions that
// return void. The outcome is kept in a local, so the save runs once and its message can be
// printed when it was refused.
#define QVERIFY_SAVED(editor, in)                                                    \
    do {                                                                             \
        const ProductEditor::SaveOutcome saved_ = (editor).SaveItem(in);             \
        QVERIFY2(saved_.saved, qPrintable(saved_.message));                          \
    } while (false)

namespace {

// Stands in for the window's boxes: name and bar code are copied from the editor at the moment of
// the call. A setValue of either one after this call does not reach the returned input, so tests
// set values first and build the input last.
ProductEditor::SaveInput input(ProductEditor &e, int kind = 2)
{
    ProductEditor::SaveInput in;
    in.itemCode = Module1::NzText(e.value(QStringLiteral("ProductName"))).toString();
    in.barCode = Module1::NzText(e.value(QStringLiteral("ProductCode"))).toString();
    in.kind = kind;
    return in;
}

// Key and mode are set before Load, which decides from them what to read. The editor comes back
// with the stored item in it and nothing saved.
ProductEditor opened(int key)
{
    ProductEditor e;
    e.pbInvKey = key;
    e.pbNew = false;
    e.Load();
    return e;
}

// The counterpart of opened() for an item not stored yet. The type has to be in place before Load,
// which turns it into the kind: 0 ends as kind 2, while 10 or 12 is taken as it stands.
ProductEditor fresh(int type = 0)
{
    ProductEditor e;
    e.pbInvKey = -1;
    e.pbNew = true;
    e.pbType = type;
    e.Load();
    return e;
}

}

// Each test takes the engine from the global data and skips PostgreSQL when no server can be
// reached. The tests that need no database run on the SQLite row alone, since a second run would
// show nothing new.
class tst_ProductEditor : public QObject
{
    Q_OBJECT
private slots:
    // Global rows: Qt Test runs each test function once for each of them, and the function reads
    // its row with QFETCH_GLOBAL.
    void initTestCase_data() { ItemEditorTestDb::engineRows(); }
    // Runs before each row of each test, so settings that a test writes to the ini file belong to
    // that run's own ProgramDir.
    void init() { m_dir = std::make_unique<TestSupport::ProgramDir>(); }
    // Qt Test calls this after failed and skipped tests too. The question handler must go here:
    // typedComponentBecomesItem installs one that refers to a local counter, which is gone once
    // that test returns.
    void cleanup() { m_dir.reset(); Module1::setYesNoQuestion({}); }
    void cleanupTestCase() { Fixture::releaseAll(); }

    void newItemDefaults();
    void kindOfNewAndOldItems();
    void duplicatesRefused();
    void barCodeGivenAwayMeanwhile();
    void numericCheck();
    void subItem();
    void groupComponents();
    void typedComponentBecomesItem();
    void failedSaveWritesNothing();
    void replicate();
    void stockFigures();
    void entryRules();
    void calculate();

    void labelCount_data();
    void labelCount();
    void labelJob();
    void captions();
    void kindLayouts();

private:
    // A pointer, so that init() can build the folder and cleanup() can drop it around each run,
    // while the test object itself lives through the whole run.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

// Checks what Load fills in by itself, what the pbNew... presets put in its place, and that a
// second save from the same editor is an update.
void tst_ProductEditor::newItemDefaults()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    // The suggested name counts on from this one: ITEM-007 gives ITEM-008, with the leading zeros
    // kept.
    db.item(QStringLiteral("ITEM-007"));
    // Written before fresh(), because Load picks up the percentages. Only Perc3 is set, so
    // PercentSales3 becomes 22.5 while PercentSales stays at its default of 10.
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("Perc3"), QStringLiteral("22.5"));
    ProductEditor e = fresh();
    QCOMPARE(e.value(QStringLiteral("ProductName")).toString(), QStringLiteral("ITEM-008"));
    QCOMPARE(e.value(QStringLiteral("MethodList")).toString(), QStringLiteral("Manual"));
    QCOMPARE(e.value(QStringLiteral("MethodSales2")).toString(), QStringLiteral("% Markup from Cost"));
    QCOMPARE(e.value(QStringLiteral("PercentSales")).toDouble(), 10.0);
    QCOMPARE(e.value(QStringLiteral("PercentSales3")).toDouble(), 22.5);
    QCOMPARE(e.value(QStringLiteral("YourCost")).toDouble(), 0.0);
    QCOMPARE(e.kind(), 2);

    // The presets replace the suggested name and the price, and like the key they count only when
    // set before Load.
    ProductEditor named;
    named.pbNew = true;
    named.pbNewName = QStringLiteral("Widget");
    named.pbNewDescription = QStringLiteral("Blue widget");
    named.pbNewPrice = 4.5;
    named.Load();
    QCOMPARE(named.value(QStringLiteral("ProductName")).toString(), QStringLiteral("Widget"));
    QCOMPARE(named.value(QStringLiteral("SalesPrice")).toDouble(), 4.5);
    const ProductEditor::SaveOutcome out = named.SaveItem(input(named));
    QVERIFY2(out.saved, qPrintable(out.message));
    // After a save the editor carries the stored name and has pbNeedSave set. A refused save
    // leaves pbNeedSave false, as the tests below check.
    QCOMPARE(named.pbInvNomer, QStringLiteral("Widget"));
    QVERIFY(named.pbNeedSave);
    // rows() gives one string for each record with the columns joined by a bar. The empty place
    // between two bars is KeyCode, and 30 is the default of PercentSales4. Without a parent,
    // FullName equals ProductName, and Sublevel and Parent are 0.
    QCOMPARE(db.rows(QStringLiteral("select ProductName, FullName, PODescription, ProdType, Sublevel, Parent, KeyCode, "
                                    "SalesPrice, PercentSales4 from Product where ProductKey=?"), {named.pbInvKey}),
             QStringList{QStringLiteral("Widget|Widget|Blue widget|2|0|0||4.5|30")});
    // A new assembly preset with a cost keeps it.
    ProductEditor costed;
    costed.pbNew = true;
    costed.pbType = 12;
    costed.pbNewName = QStringLiteral("Frame");
    costed.pbNewCost = 12.5;
    costed.Load();
    QCOMPARE(costed.kind(), 12);
    QCOMPARE(costed.value(QStringLiteral("YourCost")).toDouble(), 12.5);
    // A second save of the same window updates the stored item.
    named.setValue(QStringLiteral("Weight"), 3);
    // The first save has to leave the editor holding the key of its new row. If it still counted
    // as new, this save would either be refused for its own name or add a second Widget.
    QVERIFY_SAVED(named, input(named));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product where FullName='Widget'")).toInt(), 1);
}

void tst_ProductEditor::kindOfNewAndOldItems()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    // A given type is used as the kind, while -1 falls back to 2 just as 0 does.
    QCOMPARE(fresh(10).kind(), 10);
    QCOMPARE(fresh(-1).kind(), 2);
    // A stored ProdType of 0 is shown as kind 2, but opening the item writes nothing: the column
    // still reads 0 afterwards. Only the save, which passes the shown kind on, turns it into 2.
    const int old = db.item(QStringLiteral("Old"), 0);
    ProductEditor e = opened(old);
    QCOMPARE(e.kind(), 2);
    QCOMPARE(db.scalar(QStringLiteral("select ProdType from Product where ProductKey=?"), {old}).toInt(), 0);
    QVERIFY_SAVED(e, input(e, e.kind()));
    QCOMPARE(db.scalar(QStringLiteral("select ProdType from Product where ProductKey=?"), {old}).toInt(), 2);

    // A sales-tax item keeps its rate in SalesPrice.
    ProductEditor tax = fresh(10);
    tax.setValue(QStringLiteral("ProductName"), QStringLiteral("State tax"));
    ProductEditor::SaveInput in = input(tax, 10);
    // boxTexts holds the text of a box as typed, under its field name. The save turns it into a
    // number, so 8.25 reaches the table without a setValue.
    in.boxTexts.insert(QStringLiteral("SalesPrice"), QStringLiteral("8.25"));
    QVERIFY_SAVED(tax, in);
    QCOMPARE(db.rows(QStringLiteral("select ProdType, SalesPrice from Product where FullName='State tax'")),
             QStringList{QStringLiteral("10|8.25")});
}

// The refusals come from the save's own checks, so each case looks at message, title and focus as
// well as at the database.
void tst_ProductEditor::duplicatesRefused()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    const int bolt = db.item(QStringLiteral("Bolt"), 2, {}, QStringLiteral("4006381333931"));
    db.item(QStringLiteral("Nut"), 2, {}, QStringLiteral("123"));

    // Its own name and bar code are allowed.
    ProductEditor own = opened(bolt);
    // Both checks have to leave out the item being saved; otherwise no stored item could be saved
    // again unchanged.
    QVERIFY_SAVED(own, input(own));

    // What is typed into the two boxes, and the message and the box to focus that must come back.
    struct Case { QString code, bar, message, focus; };
    // "bolt" meets the stored "Bolt", so names are compared without regard to case. " 123 " meets
    // "123", so the bar code is trimmed first. Three spaces count as no name at all.
    const QList<Case> cases = {
        {QStringLiteral("bolt"), {}, ProductEditorTexts::NameExists, QStringLiteral("ProductName")},
        {QStringLiteral("Washer"), QStringLiteral(" 123 "), ProductEditorTexts::BarCodeExists, QStringLiteral("ProductCode")},
        {QStringLiteral("   "), {}, ProductEditorTexts::NoItemName, QStringLiteral("ProductName")},
    };
    for (const Case &c : cases) {
        ProductEditor e = fresh();
        // input() brings the suggested name along, which is why both texts are replaced by those
        // of the case.
        ProductEditor::SaveInput in = input(e);
        in.itemCode = c.code;
        in.barCode = c.bar;
        const ProductEditor::SaveOutcome out = e.SaveItem(in);
        QVERIFY(!out.saved);
        QCOMPARE(out.message, c.message);
        QCOMPARE(out.focus, c.focus);
        // A missing name comes without a title. Both duplicates carry "Item name", the one about
        // the bar code too.
        QCOMPARE(out.title, c.message == ProductEditorTexts::NoItemName ? QString() : QStringLiteral("Item name"));
        QVERIFY(!e.pbNeedSave);
    }
    // The wording is fixed here in full, with the carriage return in the middle and the space
    // after it.
    QCOMPARE(ProductEditorTexts::NameExists,
             QStringLiteral("Sorry, but this Item Name already exists.\r Try to use another name."));
    // Only Bolt and Nut are there: none of the three refused saves left a row.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), 2);

    // A blank bar code is never checked.
    db.exec(QStringLiteral("UPDATE Product SET ProductCode=''"));
    ProductEditor blank = fresh();
    blank.setValue(QStringLiteral("ProductName"), QStringLiteral("Washer"));
    QVERIFY_SAVED(blank, input(blank));
}

// Another workstation gives the bar code to an item between the check and
// the write: the database refuses the save, which says so as its check does
// and writes nothing; the code typed stays for the user to change.
void tst_ProductEditor::barCodeGivenAwayMeanwhile()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    db.item(QStringLiteral("Nut"));
    // A connection of its own, so that its update is not part of the transaction the editor's save
    // is about to open.
    ado::ConnectionPtr other = db.db.openAnother();
    ProductEditor e = fresh();
    ProductEditor::SaveInput in = input(e);
    in.itemCode = QStringLiteral("Washer");
    in.barCode = QStringLiteral("4006381");
    // Lets the other write happen once only, and shows afterwards that the moment between check
    // and write was really met.
    bool given = false;
    // The log handler sees the text of each statement on the editor's connection. That makes it
    // the place to slip in a write at one exact point of the save, with no second thread and no
    // waiting.
    db.db.connection()->setStatementLog([&](const QString &sql) {
        // The save's transaction begins (a database file takes its write
        // lock there): the other workstation writes just before.
        if (!given && sql.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive)) {
            given = true;
            other->Execute(QStringLiteral("UPDATE Product SET ProductCode='4006381' WHERE FullName='Nut'"));
        }
    });
    const ProductEditor::SaveOutcome out = e.SaveItem(in);
    // Taken off before the first check, since a failing check returns at once and would leave a
    // handler behind that refers to locals of this function.
    db.db.connection()->setStatementLog({});
    QVERIFY(given);
    QVERIFY(!out.saved);
    QCOMPARE(out.message, ProductEditorTexts::BarCodeExists);
    QCOMPARE(out.title, QStringLiteral("Item name"));
    QCOMPARE(out.focus, QStringLiteral("ProductCode"));
    // The refusal by the database is reported as an ordinary one that the user can put right,
    // unlike the broken save in failedSaveWritesNothing, which is critical.
    QVERIFY(!out.critical);
    QVERIFY(!e.pbNeedSave);
    // Nut has the code from the other connection and Washer is absent, so nothing of the refused
    // save stayed.
    QCOMPARE(db.rows(QStringLiteral("select FullName, ProductCode from Product")), QStringList{QStringLiteral("Nut|4006381")});
}

void tst_ProductEditor::numericCheck()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    ProductEditor e = fresh();
    e.setValue(QStringLiteral("ProductName"), QStringLiteral("Weighed"));
    ProductEditor::SaveInput in = input(e);
    // Two boxes are wrong at once, but the save names one at a time. Weight comes first, and Sales
    // Price is reported only when Weight has been put right.
    in.boxTexts.insert(QStringLiteral("Weight"), QStringLiteral("heavy"));
    in.boxTexts.insert(QStringLiteral("SalesPrice"), QStringLiteral("x"));
    ProductEditor::SaveOutcome out = e.SaveItem(in);
    QCOMPARE(out.message, QStringLiteral("The Weight  must be numeric"));
    QCOMPARE(out.title, QStringLiteral("Weight"));
    QCOMPARE(out.focus, QStringLiteral("Weight"));
    // The same input goes on with one text replaced. "1,250.5" passes as a number with a thousands
    // separator and is stored as 1250.5.
    in.boxTexts.insert(QStringLiteral("Weight"), QStringLiteral("1,250.5"));
    out = e.SaveItem(in);
    QCOMPARE(out.message, QStringLiteral("The Sales Price:  must be numeric"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), 0);
    // An emptied number box is no error: it is saved as 0.
    in.boxTexts.insert(QStringLiteral("SalesPrice"), QString());
    QVERIFY_SAVED(e, in);
    QCOMPARE(db.rows(QStringLiteral("select Weight, SalesPrice from Product")), QStringList{QStringLiteral("1250.5|0")});
}

// B under H saves "H:B" with the parent's level + 1; unticking saves 0/0/"B".
void tst_ProductEditor::subItem()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    const int h = db.item(QStringLiteral("H"));
    // The parent is put at level 2 so that the child's level of 3 can only come from the parent's
    // level plus one, not from a fixed 1.
    db.exec(QStringLiteral("UPDATE Product SET Sublevel=2 WHERE ProductKey=?"), {h});
    ProductEditor e = fresh();
    e.setValue(QStringLiteral("ProductName"), QStringLiteral("B"));
    // Ticked as a sub-item but with no parent chosen, the save is refused. The same editor is then
    // given its parent and saved.
    e.subItem = true;
    ProductEditor::SaveOutcome out = e.SaveItem(input(e));
    QCOMPARE(out.message, ProductEditorTexts::NoParent);
    e.setParent(h);
    QCOMPARE(e.parentText, QStringLiteral("H"));
    QVERIFY_SAVED(e, input(e));
    QCOMPARE(db.rows(QStringLiteral("select FullName, Parent, Sublevel from Product where ProductKey=?"), {e.pbInvKey}),
             QStringList{QStringLiteral("H:B|%1|3").arg(h)});

    // Read back from the table: the tick and the parent's text are not stored as such but follow
    // from the stored Parent.
    ProductEditor again = opened(e.pbInvKey);
    QVERIFY(again.subItem);
    QCOMPARE(again.parentText, QStringLiteral("H"));
    // Both the tick and the parent are taken back. ProductName was "B" all along, so the full name
    // loses its "H:" and level and parent return to 0.
    again.subItem = false;
    again.clearParent();
    QVERIFY_SAVED(again, input(again));
    QCOMPARE(db.rows(QStringLiteral("select FullName, Parent, Sublevel from Product where ProductKey=?"), {e.pbInvKey}),
             QStringList{QStringLiteral("B|0|0")});
}

// A group with three stored components saved with two grid rows keeps two.
void tst_ProductEditor::groupComponents()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    const int group = db.item(QStringLiteral("Kit"), 7);
    const int a = db.item(QStringLiteral("A")), b = db.item(QStringLiteral("B")), c = db.item(QStringLiteral("C"));
    // Stored in the order A, B, C, which is the order the editor lists them in below.
    for (int k : {a, b, c})
        db.exec(QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?,?,2)"), {group, k});
    ProductEditor e = opened(group);
    QVERIFY(e.hasComponentSet());
    QCOMPARE(e.components().size(), 3);
    QCOMPARE(e.components()[1].fullName, QStringLiteral("B"));
    QCOMPARE(e.components()[1].description, QStringLiteral("B description"));
    // Traced: A, B, C becomes A, C, and C, now at index 1, gets quantity 5. Setting index 2, one
    // past the end, adds B with quantity 1. With its name cleared that row is dropped, although it
    // was given a component key, so A with 2 and C with 5 are stored.
    e.components().removeAt(1);
    e.components()[1].quantity = 5;
    e.setComponent(2, b);             // a row added on the new-row line
    QCOMPARE(e.components()[2].quantity, 1.0);
    e.components()[2].fullName.clear();   // a cleared row is not stored
    QVERIFY_SAVED(e, input(e, 7));
    // Ordering by PKey checks the order of the rows as well, not only that two are left.
    QCOMPARE(db.rows(QStringLiteral("select Component, Quantity from ProductSet where ProductGroup=? order by PKey"), {group}),
             (QStringList{QStringLiteral("%1|2").arg(a), QStringLiteral("%1|5").arg(c)}));

    // Another kind opens no component set; a tax group neither loads nor saves.
    e.SelectKind(11);
    QVERIFY(!e.hasComponentSet());
    QVERIFY_SAVED(e, input(e, 11));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ProductSet where ProductGroup=?"), {group}).toInt(), 2);
}

// A component typed by name that is not an item is created when the user agrees.
void tst_ProductEditor::typedComponentBecomesItem()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    int asked = 0;
    // Answers yes to each question and counts them. cleanup() takes the handler away again.
    Module1::setYesNoQuestion([&asked](const QString &) { ++asked; return Module1::YesNoAnswer{true, 0}; });
    ProductEditor e = fresh(12);
    e.setValue(QStringLiteral("ProductName"), QStringLiteral("Bench"));
    // Only the name and the quantity are filled in, with no component key, as when a user types a
    // name into the grid.
    ComponentRow row;
    row.fullName = QStringLiteral("Plank");
    row.quantity = 4;
    e.components().append(row);
    QVERIFY_SAVED(e, input(e, 12));
    // One unknown name, one question.
    QCOMPARE(asked, 1);
    // Plank has to have a row of its own, and its key is what the component row of Bench must
    // hold.
    const int plank = db.scalar(QStringLiteral("select ProductKey from Product where FullName='Plank'")).toInt();
    QVERIFY(plank > 0);
    QCOMPARE(db.rows(QStringLiteral("select Component, Quantity from ProductSet where ProductGroup=?"), {e.pbInvKey}),
             QStringList{QStringLiteral("%1|4").arg(plank)});
}

// A save that fails in the middle leaves the database as it was and the
// editor ready to save again.
void tst_ProductEditor::failedSaveWritesNothing()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    const int part = db.item(QStringLiteral("Part"));
    ProductEditor e = fresh(12);
    e.setValue(QStringLiteral("ProductName"), QStringLiteral("Assembly"));
    e.setComponent(0, part);
    // The component table is gone: the item row is written, then the
    // component write fails and the whole save is rolled back.
    db.exec(QStringLiteral("DROP TABLE ProductSet"));
    const ProductEditor::SaveOutcome out = e.SaveItem(input(e, 12));
    QVERIFY(!out.saved);
    // A save that breaks off is told apart from a refused one by this title and by the critical
    // flag.
    QCOMPARE(out.title, QStringLiteral("Item edit SaveItem"));
    QVERIFY(out.critical);
    QVERIFY(!e.pbNeedSave);
    // Part alone is left, so the row already written for Assembly was taken back with the rest.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), 1);
    // The engines number a key column in different ways. PKey has to number itself, since inserts
    // into this table name only the other columns.
    db.exec(db.isServer() ? QStringLiteral("CREATE TABLE ProductSet (PKey serial primary key, ProductGroup integer, "
                                           "Component integer, Quantity double precision)")
                          : QStringLiteral("CREATE TABLE ProductSet (PKey integer primary key autoincrement, "
                                           "ProductGroup integer, Component integer, Quantity double)"));
    // The editor must still count as new here. Had it kept the key of the row that was rolled
    // back, this save would update a row that does not exist, and the count below would stay at 1.
    QVERIFY_SAVED(e, input(e, 12));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), 2);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ProductSet where ProductGroup=?"), {e.pbInvKey}).toInt(), 1);
}

void tst_ProductEditor::replicate()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    // The name ends in a number and the bar code is filled in, because the two ways of copying
    // tested here treat both differently.
    const int source = db.item(QStringLiteral("KIT-09"), 7, {}, QStringLiteral("999"));
    const int part = db.item(QStringLiteral("Part"));
    db.exec(QStringLiteral("UPDATE Product SET ListID='QB-1', Serial='M2', BarCode='Acme', SalesPrice=12 WHERE ProductKey=?"), {source});
    db.exec(QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?,?,3)"), {source, part});

    // First way: pbReplicate set before Load. The name counts on from KIT-09 to KIT-10, and the
    // bar code is left empty, so the copy can be saved at once.
    ProductEditor e;
    e.pbNew = true;
    e.pbReplicate = source;
    e.Load();
    QCOMPARE(e.value(QStringLiteral("ProductName")).toString(), QStringLiteral("KIT-10"));
    QCOMPARE(e.value(QStringLiteral("ProductCode")).toString(), QString());
    QCOMPARE(e.value(QStringLiteral("ListID")).toString(), QStringLiteral("QB-1"));
    QCOMPARE(e.value(QStringLiteral("SalesPrice")).toDouble(), 12.0);
    QCOMPARE(e.kind(), 7);
    QCOMPARE(e.components().size(), 1);
    QCOMPARE(e.components()[0].component, part);
    QVERIFY_SAVED(e, input(e, 7));
    // The copied component is stored under the key of the new item.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ProductSet where ProductGroup=?"), {e.pbInvKey}).toInt(), 1);

    // With DontReplicate the external code, model and manufacturer stay empty;
    // "&Replicate" appends "_2" and keeps the bar code, which the save refuses.
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("DontReplicate"), QStringLiteral("1"));
    // Second way: Replicate called on a new editor that is already loaded. The name is not counted
    // on but becomes KIT-09_2.
    ProductEditor r = fresh();
    r.Replicate(source);
    QCOMPARE(r.value(QStringLiteral("ProductName")).toString(), QStringLiteral("KIT-09_2"));
    QVERIFY(!r.value(QStringLiteral("ListID")).isValid() || r.value(QStringLiteral("ListID")).toString().isEmpty());
    QVERIFY(r.value(QStringLiteral("Serial")).toString().isEmpty());
    QCOMPARE(r.value(QStringLiteral("ProductCode")).toString(), QStringLiteral("999"));
    QCOMPARE(r.kind(), 7);
    QCOMPARE(r.SaveItem(input(r, 7)).message, ProductEditorTexts::BarCodeExists);
}

// On hand is worked out from receipts and issues, so the test writes both for two locations and
// compares the total, the single locations and a non-stock item.
void tst_ProductEditor::stockFigures()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    db.exec(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Shop','_Company'),(2,'North','North')"));
    const int item = db.item(QStringLiteral("Bolt"));
    // Received are 10 in location 1 and 2 in location 2, and the invoice takes 5 from location 1.
    // That gives 12 - 5 = 7 in all, 10 - 5 = 5 in the first and 2 in the second.
    db.exec(QStringLiteral("INSERT INTO Receiver (ReceiverNomer, TxnType) VALUES ('R1', 0)"));
    db.exec(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status) VALUES "
                           "('R1',?,10,1,0),('R1',?,2,2,0)"), {item, item});
    db.exec(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType) VALUES ('I1', 0)"));
    db.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, Quantity, Warehouse, Status) VALUES ('I1',?,5,1,0)"), {item});
    ProductEditor e = opened(item);
    QCOMPARE(e.stock.onHand, 7.0);
    QCOMPARE(e.stock.available, 7.0);
    QVERIFY(!e.stock.onHandRed);
    // The label job takes its quantity from the stock on hand, here one label for each of the 7.
    QCOMPARE(ItemLabels::JobOf(item, QStringLiteral("Bolt"), e.stock.onHand).PrintQuantities, QList<int>{7});

    auto rs = OpenLocationStock(item);
    // Joined as name=quantity in the order of the recordset, so the comparison covers the order of
    // the locations too.
    QStringList locations;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        locations << rs->value(u"FullName").toString() + u'=' + QString::number(Module1::NzDouble(rs->value(u"On_Hand")));
    QCOMPARE(locations, (QStringList{QStringLiteral("_Company=5"), QStringLiteral("North=2")}));

    // The receipts and the invoice are still there; the NonStock mark alone brings both figures to
    // 0.
    db.exec(QStringLiteral("UPDATE Product SET NonStock=1 WHERE ProductKey=?"), {item});
    ProductEditor nonStock = opened(item);
    QCOMPARE(nonStock.stock.onHand, 0.0);
    QCOMPARE(nonStock.stock.available, 0.0);

    // The figure shown stays at 1, while the colour goes by 1 - 4 = -3 and is red.
    const StockFigures neg = StockFigures::compute(1, 4, 2, -1, false, true);
    QCOMPARE(neg.onHand, 1.0);            // non-depleting: issues do not count
    QVERIFY(neg.onHandRed);               // red is tested without the flags
    QVERIFY(neg.onOrderRed);
    QVERIFY(neg.availableRed);
}

void tst_ProductEditor::entryRules()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    ProductEditor e = fresh();
    bool beep = false;
    // In a number box both a wrong text and a blank become 0, but only the wrong text beeps. The
    // flag is not reset between the calls, so the second one must write false into it itself.
    QCOMPARE(e.leaveTextBox(QStringLiteral("SalesPrice"), QStringLiteral("abc"), &beep), QStringLiteral("0"));
    QVERIFY(beep);
    QCOMPARE(e.leaveTextBox(QStringLiteral("SalesPrice"), QStringLiteral(" "), &beep), QStringLiteral("0"));
    QVERIFY(!beep);
    QCOMPARE(e.leaveTextBox(QStringLiteral("SalesPrice"), QStringLiteral("12.5"), &beep), QStringLiteral("12.5"));
    // A text box follows other rules: nothing but spaces becomes empty, while a leading space
    // before real text is kept.
    QCOMPARE(e.leaveTextBox(QStringLiteral("Adjust"), QStringLiteral("   "), &beep), QString());
    QCOMPARE(e.leaveTextBox(QStringLiteral("Adjust"), QStringLiteral(" XL"), &beep), QStringLiteral(" XL"));
    QVERIFY(e.maxLength(QStringLiteral("ProductName")) > 0);
}

void tst_ProductEditor::calculate()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    Fixture db(engine);
    ProductEditor e = fresh();
    e.setValue(QStringLiteral("ProductName"), QStringLiteral("Priced"));
    // A margin of 100 % divides the cost by 1 - 100/100, which is zero, so the second price cannot
    // be worked out and keeps its 7. The other two go by their defaults: 10 plus 10 % is 11, and
    // 10 plus 20 % is 12.
    e.setValue(QStringLiteral("YourCost"), 10);
    e.setValue(QStringLiteral("MethodSales2"), QStringLiteral("Margin from Cost"));
    e.setValue(QStringLiteral("PercentSales2"), 100);
    e.setValue(QStringLiteral("SalesPrice2"), 7);
    e.Calculate({QString(), 2});
    QCOMPARE(e.value(QStringLiteral("SalesPrice")).toDouble(), 11.0);
    QCOMPARE(e.value(QStringLiteral("SalesPrice2")).toDouble(), 7.0);   // skipped, not infinite
    QCOMPARE(e.value(QStringLiteral("SalesPrice3")).toDouble(), 12.0);
    QVERIFY_SAVED(e, input(e));
    // The save stores what Calculate left in the editor, the skipped price included.
    QCOMPARE(db.rows(QStringLiteral("select SalesPrice, SalesPrice2 from Product")), QStringList{QStringLiteral("11|7")});
}

// At least one label is printed, even for no stock or negative stock. The half shows the rounding:
// 2.5 gives 2, where rounding up would give 3.
void tst_ProductEditor::labelCount_data()
{
    QTest::addColumn<double>("onHand");
    QTest::addColumn<int>("labels");
    QTest::newRow("7") << 7.0 << 7;
    QTest::newRow("0") << 0.0 << 1;
    QTest::newRow("1") << 1.0 << 1;
    QTest::newRow("negative") << -3.0 << 1;
    QTest::newRow("2.5 halves to even") << 2.5 << 2;
}

void tst_ProductEditor::labelCount()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no data");
    QFETCH(double, onHand);
    QFETCH(int, labels);
    QCOMPARE(LabelCount(onHand), labels);
}

void tst_ProductEditor::labelJob()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no data");
    // Without a name there is nothing to print, whatever the quantity.
    QVERIFY(ItemLabels::JobOf(5, QString(), 7).PrintKeys.isEmpty());
    const ItemLabels::PrintJob job = ItemLabels::JobOf(5, QStringLiteral("Bolt"), 7);
    // Keys and quantities are two lists of the same length, where entries at the same index belong
    // together.
    QCOMPARE(job.PrintKeys, QList<int>{5});
    QCOMPARE(job.PrintQuantities, QList<int>{7});
    // Thirty labels to a page, the 31st on the next page in the first place.
    const QSizeF letter(612, 792);
    // Places count from 0, so 0 to 29 fill a page and 30 starts again at the first place. Place
    // 29, the last one, must end above the lower edge, and place 2 is held against the right edge.
    QCOMPARE(ItemLabels::LabelRect(30, letter), ItemLabels::LabelRect(0, letter));
    QVERIFY(ItemLabels::LabelRect(29, letter).bottom() <= letter.height());
    QVERIFY(ItemLabels::LabelRect(2, letter).right() <= letter.width());
}

void tst_ProductEditor::captions()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no data");
    const QString text = QStringLiteral(
        "scrHead,check,13,1,EAN code\r\n"
        "scrHead,check,2,1,Retail\r\n"
        "scrHead,check,6,1,Type\r\n"
        "scrHead,check,24,1,Allocated\r\n"
        "scrHead,check,25,1,Web price\r\n"
        "scrHead,nocheck,3,1,List\r\n"
        "scrHead,check,4,1,   \r\n"
        "short");
    const QHash<QString, QString> c = CaptionsFromScreenTemplate(text, true, true, true);
    QCOMPARE(c.value(QStringLiteral("Bar code")), QStringLiteral("EAN code"));
    QCOMPARE(c.value(QStringLiteral("Sales Price:")), QStringLiteral("Retail"));
    QCOMPARE(c.value(QStringLiteral("Sales Price 2:")), QStringLiteral("Web price"));
    QCOMPARE(c.size(), 3);
    QVERIFY(CaptionsFromScreenTemplate(text, true, true, false).value(QStringLiteral("Sales Price 2:")).isEmpty());
}

// Fixes the table that the window lays itself out by, so a changed entry shows up here without
// opening a window.
void tst_ProductEditor::kindLayouts()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no data");
    using namespace ItemKinds;
    QVERIFY(LayoutOf(2).priceFrame && LayoutOf(2).sizeFrame && !LayoutOf(2).componentFrame);
    QVERIFY(!LayoutOf(5).sizeFrame && LayoutOf(5).amountPercent);
    QVERIFY(!LayoutOf(6).priceFrame && !LayoutOf(6).subItem && !LayoutOf(6).taxCode && !LayoutOf(6).poDescription);
    QVERIFY(LayoutOf(9).paymentMethod && !LayoutOf(6).paymentMethod);
    // Kind 8 uses the tax rate box for its discount, under another caption.
    QCOMPARE(LayoutOf(8).taxRateCaption, QStringLiteral("Discount %"));
    QVERIFY(LayoutOf(8).discountNote && !LayoutOf(8).taxAgency);
    QVERIFY(LayoutOf(10).taxAgency && LayoutOf(10).taxFrame);
    QVERIFY(LayoutOf(11).componentFrame && !LayoutOf(11).priceFrame);
    // Kind 11 shows the component frame like kind 12, yet hasComponents is false for it. That
    // matches groupComponents, where a save as kind 11 leaves the stored components alone.
    QVERIFY(LayoutOf(12).componentFrame && hasComponents(12) && !hasComponents(11));
    QCOMPARE(LayoutOf(6).descriptionCaption, QStringLiteral("Description"));
}

// No window is opened here, so the main without a GUI is enough. The .moc file has to be included
// below because the class with Q_OBJECT is declared in this source file.
TRO_TEST_GUILESS_MAIN(tst_ProductEditor)
#include "tst_producteditor.moc"
