// The bulk item tools on both engines: the title file's reader, assemblies
// from titles, range entry and repricing.

#include "core/Module1.h"
#include "items/BulkItemTools.h"
#include "items/ItemKinds.h"
#include "items/tests/ItemEditorTestDb.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QtTest>

using ItemEditorTestDb::Fixture;

// Runs the bulk tools against a database that each test fills for itself and then reads back by
// query. The engine rows are global data, so every test function is repeated for each engine;
// those that need no database skip all but the SQLite pass. A fresh program directory is made for
// each data row, and the databases stay open until cleanupTestCase.
class tst_BulkItemTools : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { ItemEditorTestDb::engineRows(); }
    void init() { m_dir = std::make_unique<TestSupport::ProgramDir>(); }
    void cleanup() { m_dir.reset(); }
    void cleanupTestCase() { Fixture::releaseAll(); }

    void csv_data();
    void csv();
    void csvFile();
    void unusedProductName();
    void bulkAssemblies_data();
    void bulkAssemblies();
    void bulkAssembliesRefused();
    void rangeChecks_data();
    void rangeChecks();
    void rangeEntry();
    void rangeEntryCodeGivenAwayMeanwhile();
    void repricing();

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

// Each row gives a text and the records expected from it. A line ends at CR LF, LF or a lone CR,
// and a line end at the close of the text adds no further record.
void tst_BulkItemTools::csv_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    using L = QList<QStringList>;
    QTest::newRow("plain") << "a,b\r\nc" << L{{"a", "b"}, {"c"}};
    QTest::newRow("quoted comma") << "\"Red bicycle, large\",x\n" << L{{"Red bicycle, large", "x"}};
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"" << L{{"say \"hi\""}};
    QTest::newRow("line break in quotes") << "\"two\r\nlines\",z" << L{{"two\r\nlines", "z"}};
    // A blank line is kept as a record of one empty field, so record numbers still match the lines
    // of the file; bulkAssemblies meets such a record as an empty title.
    QTest::newRow("blank line") << "a\n\nb\n" << L{{"a"}, {""}, {"b"}};
    // Two commas part three fields, all empty, and the lone CR ends the record.
    QTest::newRow("empty fields") << ",,\r" << L{{"", "", ""}};
    // A quote opens a quoted field only at the field's start; here it follows the 5 and is plain
    // text.
    QTest::newRow("quote inside a field") << "5\" nail,y" << L{{"5\" nail", "y"}};
}

void tst_BulkItemTools::csv()
{
    // Parsing does not depend on the engine, so one pass is enough.
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no database");
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(Csv::parse(text), rows);
}

void tst_BulkItemTools::csvFile()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no database");
    // A byte order mark is dropped; bytes that are not UTF-8 are Windows-1252.
    QCOMPARE(Csv::parseBytes(QByteArray("\xEF\xBB\xBF\"Caf\xC3\xA9, bar\"\n")), QList<QStringList>{{QStringLiteral("Café, bar")}});
    // E9 followed by a space is not valid UTF-8, so the bytes are read as Windows-1252, where E9
    // is é and 80 is the euro sign.
    QCOMPARE(Csv::parseBytes(QByteArray("Caf\xE9 \x80\n")), QList<QStringList>{{QStringLiteral("Café €")}});
    QList<QStringList> rows;
    QString error;
    // A missing file gives false and fills in the error text.
    QVERIFY(!Csv::readFile(m_dir->file(QStringLiteral("missing.csv")), &rows, &error));
    QVERIFY(!error.isEmpty());
}

void tst_BulkItemTools::unusedProductName()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    // The entity becomes a plain &, and spaces, comma and full stop are dropped.
    QCOMPARE(Module::UnusedProductName(QStringLiteral("  Big &amp; Small, Inc.  ")), QStringLiteral("Big&SmallInc"));
    db.item(QStringLiteral("Mountainbicycle"));
    // The title shrinks to "Mountainbicyclered". Its first fifteen characters are already an
    // item's name, so one more character is taken, which gives "Mountainbicycler".
    QCOMPARE(Module::UnusedProductName(QStringLiteral("Mountain bicycle: red")), QStringLiteral("Mountainbicycler"));
    db.item(QStringLiteral("Shorttitle"));
    // "Shorttitle" is taken and the title has no further characters to add, so the result is
    // empty; a caller has to expect that.
    QCOMPARE(Module::UnusedProductName(QStringLiteral("Short title")), QString());
}

void tst_BulkItemTools::bulkAssemblies_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("message");
    QTest::newRow("Yes") << true << "1 assemblies have been added and changed 1 assemblies.";
    QTest::newRow("No") << false << "1 assemblies have been added.";
}

// Three titles take three paths: the first is new and is added, the blank one is passed over, and
// the third equals the description of an existing item, so the callback is asked whether to change
// that item.
void tst_BulkItemTools::bulkAssemblies()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, yes);
    QFETCH(QString, message);
    Fixture db(engine);
    const int screw = db.item(QStringLiteral("Screw"));
    const int old = db.item(QStringLiteral("Old"));  // description "Old description"
    // The existing item starts with two component lines of quantity 1, so a replaced list of one
    // line can be told from an untouched one.
    db.exec(QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?,?,1),(?,?,1)"),
            {old, screw, old, screw});

    QFile f(m_dir->file(QStringLiteral("AssemblyList.csv")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\"Red bicycle, large\"\r\n\r\nOld description\r\n");
    // Closing writes out the buffered bytes before readFile opens the same path.
    f.close();
    QList<QStringList> rows;
    QString error;
    QVERIFY(Csv::readFile(f.fileName(), &rows, &error));

    BulkAssemblies::Input in;
    in.titles = BulkAssemblies::TitlesOf(rows);
    QCOMPARE(in.titles, (QStringList{"Red bicycle, large", "", "Old description"}));
    // The second row is blank, as an unfilled grid line would be; the queries below show that it
    // adds no component.
    in.components = {ComponentRow{0, screw, {}, QStringLiteral("Screw"), {}, 4}, ComponentRow{}};
    in.cost = 10;
    in.vendorPrice = 12;
    in.salesPrice = 25;
    QStringList asked;
    const BulkAssemblies::Outcome out = BulkAssemblies::Create(in, [&](const QString &q) {
        asked << q;
        return yes;
    });
    QVERIFY(out.done);
    QCOMPARE(out.message, message);
    // One question for three titles: neither the new title nor the blank one asks anything.
    QCOMPARE(asked, QStringList{BulkAssemblies::UpdateQuestion});
    const int added = db.scalar(QStringLiteral("select ProductKey from Product where InvDescription=?"),
                                {QStringLiteral("Red bicycle, large")}).toInt();
    // Type 12 marks the assembly. The vendor price of 12 lands in ListPrice and the cost of 10 in
    // YourCost, which is easy to mix up.
    QCOMPARE(db.rows(QStringLiteral("select FullName, ProdType, SalesPrice, ListPrice, YourCost, TaxInv from Product "
                                    "where ProductKey=?"), {added}),
             QStringList{"Redbicyclelarge|12|25|12|10|1"});
    const QString components = QStringLiteral("select Component, Quantity from ProductSet where ProductGroup=? order by PKey");
    QCOMPARE(db.rows(components, {added}), QStringList{QStringLiteral("%1|4").arg(screw)});
    // On yes the old item turns into an assembly with the new price, and its two component lines
    // give way to the single new one. On no its type and both lines stay as they were, while the
    // new title is added in either case.
    if (yes) {
        QCOMPARE(db.rows(QStringLiteral("select ProdType, SalesPrice from Product where ProductKey=?"), {old}),
                 QStringList{"12|25"});
        QCOMPARE(db.rows(components, {old}), QStringList{QStringLiteral("%1|4").arg(screw)});
    } else {
        QCOMPARE(db.rows(QStringLiteral("select ProdType from Product where ProductKey=?"), {old}), QStringList{"2"});
        QCOMPARE(db.rows(components, {old}).size(), 2);
    }
}

// Neither an empty component list nor one holding just a blank row is enough to create assemblies,
// and the refusal comes before anything is written: the Product table is still empty at the end.
void tst_BulkItemTools::bulkAssembliesRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    BulkAssemblies::Input in;
    in.titles = {QStringLiteral("Anything")};
    QVERIFY(!BulkAssemblies::Create(in, {}).done);
    in.components = {ComponentRow{}};
    const BulkAssemblies::Outcome out = BulkAssemblies::Create(in, {});
    QVERIFY(!out.done);
    QCOMPARE(out.message, BulkAssemblies::NoComponents);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), 0);
}

// An empty message means that the input is accepted. Regim "POS" lifts both the need for a name
// and the demand for numeric codes, as its two rows show.
void tst_BulkItemTools::rangeChecks_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    // A name made of a space counts as no name.
    QTest::newRow("no name") << "" << " " << "A00001" << "A00002" << "Enter a name";
    QTest::newRow("POS needs no name") << "POS" << "" << "A00001" << "A00002" << "";
    QTest::newRow("no from") << "Multi" << "Bolt" << "" << "A00002" << "Enter a bar code From";
    QTest::newRow("no to") << "" << "Bolt" << "A00001" << "" << "Enter a bar code To";
    // A letter in front is allowed, as in A00001; the X among the digits is what makes this code
    // fail.
    QTest::newRow("from not numeric") << "" << "Bolt" << "A000X1" << "A00002" << "Enter a numeric bar code From";
    QTest::newRow("to not numeric") << "" << "Bolt" << "A00001" << "ABCDEF" << "Enter a numeric bar code To";
    QTest::newRow("POS takes any codes") << "POS" << "" << "ABCDEF" << "GHIJKL" << "";
    QTest::newRow("short codes") << "Multi" << "Pin" << "12" << "15" << "";
}

void tst_BulkItemTools::rangeChecks()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no database");
    QFETCH(QString, regim);
    QFETCH(QString, name);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QCOMPARE(RangeEntry::Validate(regim, name, from, to).message, message);
}

// Three runs on one table: a free range, a range with a taken code given from high to low, and a
// single code after the first numbers of the name are used up.
void tst_BulkItemTools::rangeEntry()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    RangeEntry::Outcome out = RangeEntry::CreateItems(QStringLiteral("Bolt"), QStringLiteral("A00010"), QStringLiteral("A00012"));
    QCOMPARE(out.added, 3);
    QCOMPARE(out.reportLine, QStringLiteral("It is added 3 items."));
    QCOMPARE(db.rows(QStringLiteral("select FullName, ProductCode, InvDescription from Product order by ProductKey")),
             (QStringList{"Bolt 1|A00010|Bolt 1", "Bolt 2|A00011|Bolt 2", "Bolt 3|A00012|Bolt 3"}));

    // High to low, one code taken: the report says so and the name is used next.
    db.exec(QStringLiteral("delete from Product"));
    // The fourth argument is the bar code, here the middle one of the range.
    db.item(QStringLiteral("Stored"), 2, {}, QStringLiteral("A00011"));
    out = RangeEntry::CreateItems(QStringLiteral("Bolt"), QStringLiteral("A00012"), QStringLiteral("A00010"));
    QCOMPARE(out.added, 2);
    // The codes are worked through upwards although the range was given downwards. The taken code
    // uses up no number, so A00012 gets "Bolt 2" and not "Bolt 3".
    QCOMPARE(out.report, QStringLiteral("Them item Bolt 1 with bar code A00010 is added.\r\n"
                                        "Them bar code A00011 is not added.\r\n"
                                        "Them item Bolt 2 with bar code A00012 is added.\r\n"));
    QCOMPARE(out.reportLine, QStringLiteral("It is added 2 items."));
    // Names in use are passed over.
    out = RangeEntry::CreateItems(QStringLiteral("Bolt"), QStringLiteral("B00001"), QStringLiteral("B00001"));
    // Bolt 1 and Bolt 2 remain from the run before, so the numbering goes on at 3.
    QCOMPARE(db.scalar(QStringLiteral("select FullName from Product where ProductCode='B00001'")).toString(),
             QStringLiteral("Bolt 3"));
}

// Another workstation gives a code of the range to an item after the
// range's check of it: that code is reported as not added, as a code taken
// before, and the others are added. (A database file's writer holds the
// file for the whole range, so only a server meets this.)
void tst_BulkItemTools::rangeEntryCodeGivenAwayMeanwhile()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("postgres"))
        QSKIP("a database file admits no other writer while the range is written");
    Fixture db(engine);
    db.item(QStringLiteral("Stored"));
    // A second connection is needed to play the other workstation, since the first is busy with
    // the range.
    ado::ConnectionPtr other = db.db.openAnother();
    bool given = false;
    // The log callback is used as a hook into the run: at the first insert into Product the other
    // connection takes A00010. The flag is set before that statement is run, so the second insert
    // does not repeat it.
    db.db.connection()->setStatementLog([&](const QString &sql) {
        if (!given && sql.contains(QLatin1String("INSERT INTO Product"))) {
            given = true;
            other->Execute(QStringLiteral("UPDATE Product SET ProductCode='A00010' WHERE FullName='Stored'"));
        }
    });
    const RangeEntry::Outcome out =
        RangeEntry::CreateItems(QStringLiteral("Bolt"), QStringLiteral("A00010"), QStringLiteral("A00011"));
    // The callback refers to local variables of this test, so it must be removed before they go
    // out of scope.
    db.db.connection()->setStatementLog({});
    // Proves that the hook fired; otherwise the result would say nothing about the clash.
    QVERIFY(given);
    QCOMPARE(out.added, 1);
    // The failed insert does not stop the range, and its name is free again: "Bolt 1" goes to the
    // next code.
    QCOMPARE(out.report, QStringLiteral("Them bar code A00010 is not added.\r\n"
                                        "Them item Bolt 1 with bar code A00011 is added.\r\n"));
    QCOMPARE(db.rows(QStringLiteral("select FullName, ProductCode from Product order by ProductKey")),
             (QStringList{"Stored|A00010", "Bolt 1|A00011"}));
}

// The four factors belong to the four sales prices in order: the first changes SalesPrice and the
// last SalesPrice4. A factor of 1 leaves its price alone, which the constant 5 in SalesPrice2
// checks.
void tst_BulkItemTools::repricing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Fixture db(engine);
    struct I { const char *name; const char *department; double price; };
    // "Toolbox" begins with the same letters as "Tools" without being below it, and the price of 0
    // shows how an unpriced item is treated.
    const I items[] = {{"Hammer", "Tools", 12.34}, {"Drill", "Tools:Drills", 20}, {"Crate", "Toolbox", 30},
                       {"Rake", "Garden", 40}, {"Free", "Tools", 0}};
    for (const I &i : items) {
        const int key = db.item(QString::fromLatin1(i.name));
        db.exec(QStringLiteral("update Product set KeyCode=?, SalesPrice=?, SalesPrice2=5 where ProductKey=?"),
                {QString::fromLatin1(i.department), i.price, key});
    }
    // The text is a percentage to add: 10 gives 1.1 and -10 gives 0.9. Text that is no number
    // gives 1, so it changes nothing.
    QCOMPARE(Repricing::Factor(QStringLiteral("10")), 1.1);
    QCOMPARE(Repricing::Factor(QStringLiteral("-10")), 0.9);
    QCOMPARE(Repricing::Factor(QStringLiteral("x")), 1.0);
    const double none[4] = {1, 1, 1, 1};
    QVERIFY(Repricing::AllUnchanged(none));

    const double tenPercent[4] = {1.1, 1, 1, 1};
    // The spaces around the department are ignored. Hammer, Free and the sub-department's Drill
    // match, which makes three; Free is counted although its price stays 0. Hammer goes from 12.34
    // to 13.574, rounded to 13.57.
    QCOMPARE(Repricing::Run(tenPercent, QStringLiteral(" Tools "), {QString(), 2}), 3);
    const QString prices = QStringLiteral("select FullName, SalesPrice, SalesPrice2 from Product order by ProductKey");
    QCOMPARE(db.rows(prices), (QStringList{"Hammer|13.57|5", "Drill|22|5", "Crate|30|5", "Rake|40|5", "Free|0|5"}));
    // Every item, with the company's rule.
    QCOMPARE(Repricing::Run(tenPercent, Repricing::AllDepartments, {QStringLiteral("0.99"), 2}), 5);
    QCOMPARE(db.rows(prices), (QStringList{"Hammer|14.99|5", "Drill|24.99|5", "Crate|33.99|5", "Rake|44.99|5", "Free|0|5"}));
    const double down[4] = {1, 1, 1, 0.9};
    db.exec(QStringLiteral("update Product set SalesPrice4=10"));
    // An empty department selects every item, as AllDepartments does. Five prices of 10 become 9
    // each, hence the sum of 45.
    QCOMPARE(Repricing::Run(down, QString(), {QString(), 2}), 5);
    QCOMPARE(db.scalar(QStringLiteral("select sum(SalesPrice4) from Product")).toDouble(), 45.0);
    QCOMPARE(Repricing::DoneMessage(5), QStringLiteral("Sales prices for  5 items were changed"));
}

TRO_TEST_GUILESS_MAIN(tst_BulkItemTools)
#include "tst_bulkitemtools.moc"
