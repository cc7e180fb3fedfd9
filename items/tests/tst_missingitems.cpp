// Creation of missing items from document lines and component lines, with
// the user's answers given through the question seam.

#include "items/MissingItems.h"
#include "items/tests/StockTestDb.h"
#include "platform/ado/Connection.h"
#include "platform/Ini.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QtTest>

namespace {

// One row of a test document. There is no member for the item's key, because docLines() starts
// every row with key 0, meaning no item yet.
struct DocLine
{
    // Goes into the ProductCode column, yet the tests expect it to be matched against, or stored
    // as, the item's FullName.
    QString itemText;
    QString description;
    QString taxable;
    double price;
    // May carry the item's code after the letters "nbr", with or without a space: "nbr G-7" ends
    // up as ProductCode G-7. A null string means the line brings no such code.
    QString txnLineId;
};

// Builds the lines in memory, with no connection: the fields are appended first, then the
// recordset is opened and filled row by row. The column names matter, since AddMissingProducts()
// is told by name which one holds the price and the tests read the found keys back from
// ProductKey.
ado::RecordsetPtr docLines(const QList<DocLine> &lines)
{
    auto rs = ado::Recordset::create();
    rs->appendField(QStringLiteral("ProductCode"), ado::adVarWChar, 100);
    rs->appendField(QStringLiteral("ProductKey"), ado::adInteger);
    rs->appendField(QStringLiteral("Description"), ado::adLongVarWChar);
    rs->appendField(QStringLiteral("Taxable"), ado::adVarWChar, 1);
    rs->appendField(QStringLiteral("UnitPrice"), ado::adDouble);
    rs->appendField(QStringLiteral("TxnLineID"), ado::adVarWChar, 50);
    rs->setLockType(ado::adLockBatchOptimistic);
    rs->Open();
    for (const DocLine &l : lines) {
        rs->AddNew();
        rs->setValue(u"ProductCode", l.itemText);
        rs->setValue(u"ProductKey", 0);
        rs->setValue(u"Description", l.description);
        rs->setValue(u"Taxable", l.taxable);
        rs->setValue(u"UnitPrice", l.price);
        rs->setValue(u"TxnLineID", l.txnLineId);
        rs->Update();
    }
    // Puts the first row back as current. That decides a result: a new item takes its tax flag
    // from the row that is current when AddMissingProducts() starts, so a test that wants another
    // starting row has to move there itself.
    rs->MoveFirst();
    return rs;
}

// Collects one key per row from the first row on, whatever row was current. The recordset is left
// past its last row, so a caller must move again before reading a single value. A null key comes
// out as 0, the same as a line without an item.
QList<int> keys(const ado::RecordsetPtr &rs, const QString &field = QStringLiteral("ProductKey"))
{
    QList<int> k;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        k << rs->value(field).toInt();
    return k;
}

// Run right after the database is set up, this row gets ProductKey 1, and the expected key lists
// rely on that. Its code 111 also serves as the code already taken.
const char *const kExisting =
    "INSERT INTO Product (ProductCode, ProductName, FullName, ProdType, InvDescription) VALUES ('111','Bolt','Bolt',2,'Steel bolt');";

}

class tst_MissingItems : public QObject
{
    Q_OBJECT
private slots:
    // Global data in Qt Test: each test function runs once for every engine row added here, and
    // picks up its engine with TRO_FETCH_GLOBAL_ENGINE.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Runs after each test, also after a failed one. The question callbacks capture local
    // variables of their test by reference, so one left installed would write to dead objects in
    // the next test.
    void cleanup() { Module1::setYesNoQuestion({}); }
    void oneQuestionPerItem();
    void declined();
    void dontAskAgain();
    void components();
    void addNewProduct();
    void codeOfAnotherItem_data();
    void codeOfAnotherItem();
};

// Two lines naming one missing item: one question, one new item, both lines
// point to it; an existing item is found without a question.
void tst_MissingItems::oneQuestionPerItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    // A percentage that is not a number: PercentSales2 of the new item is expected to be 0, while
    // PercentSales and PercentSales4, which are not written here, come out as 10 and 30.
    modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"), QStringLiteral("Perc2"), QStringLiteral("x"));
    StockTestDb::Db db(engine);
    db.exec(QString::fromUtf8(kExisting));
    TestSupport::DialogRecorder boxes;
    boxes.answer(Dialogs::Yes);

    const QString tape = QStringLiteral("O'Brien tape");
    // Each row has its own case: a missing name with an apostrophe, an existing item typed in
    // other letters, the missing name again with another price and description, and a blank text.
    // The third row must not change the item made from the first, and the blank one must neither
    // ask nor add.
    ado::RecordsetPtr lines = docLines({{tape, QStringLiteral("Duct tape"), QStringLiteral("Y"), 4.5, QStringLiteral("nbr 111")},
                                        {QStringLiteral("bolt"), QStringLiteral("typed"), QStringLiteral("N"), 1, QString()},
                                        {tape, QStringLiteral("again"), QStringLiteral("N"), 9, QString()},
                                        {QStringLiteral("   "), QString(), QStringLiteral("N"), 1, QString()}});
    Module1::AddMissingProducts(lines, QStringLiteral("SalesPrice"), QStringLiteral("UnitPrice"), true);

    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().text,
             QStringLiteral("The Item:   O'Brien tape\rDescription - Duct tape;\r  is absent in the Item list\r"
                            "Are you sure you want to add this record to the Item list?"));
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Yes or No"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toInt(), 2);
    // The name is bound as a parameter because its apostrophe would end a quoted SQL string. Key 1
    // is Bolt's, hence the check for a greater one.
    const int newKey = db.scalar(QStringLiteral("SELECT ProductKey FROM Product WHERE FullName=?"), {tape}).toInt();
    QVERIFY(newKey > 1);
    QCOMPARE(keys(lines), (QList<int>{newKey, 1, newKey, 0}));
    // keys() left the recordset at its end. The second row is the "bolt" line, whose typed
    // description has to be replaced by the existing item's InvDescription.
    lines->MoveFirst();
    lines->MoveNext();
    QCOMPARE(lines->value(u"Description").toString(), QStringLiteral("Steel bolt"));

    // The new item: a part with the line's price and description, the
    // company's methods, the tax flag of the row current at the start, and
    // no code because "111" is taken.
    QCOMPARE(db.rows(QStringLiteral("SELECT ProdType, ProductName, ProductCode, InvDescription, PODescription, SalesPrice,"
                                    " MethodSales, MethodSales4, PercentSales, PercentSales2, PercentSales4, TaxPO, TaxInv"
                                    " FROM Product WHERE ProductKey=%1").arg(newKey)),
             QStringList{QStringLiteral("2|O'Brien tape|NULL|Duct tape|Duct tape|4.5|% Markup from Cost|% Markup from Cost|10|0|30|1|1")});
}

// "No" leaves the line without an item; the routine returns normally so the
// save goes on, and nothing is shown but the question.
void tst_MissingItems::declined()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    StockTestDb::Db db(engine);
    TestSupport::DialogRecorder boxes;
    // Answers are used in the order of the questions: No for Gizmo, Yes for Gear.
    boxes.answer(Dialogs::No);
    boxes.answer(Dialogs::Yes);
    // Both lines bring code G-7. The declined Gizmo must not use it up, so Gear still gets it.
    ado::RecordsetPtr lines = docLines({{QStringLiteral("Gizmo"), QStringLiteral("g"), QStringLiteral("N"), 2, QStringLiteral("nbr G-7")},
                                        {QStringLiteral("Gear"), QStringLiteral("h"), QStringLiteral("N"), 3, QStringLiteral("nbr G-7")}});
    // Starts the call on the last row. Gizmo must still be asked about first, which shows that the
    // routine goes to the first row itself and does not carry on from the current one.
    lines->MoveLast();
    Module1::AddMissingProducts(lines, QStringLiteral("YourCost"), QStringLiteral("UnitPrice"), true);
    QCOMPARE(boxes.requests().size(), 2);
    const int gear = db.scalar(QStringLiteral("SELECT ProductKey FROM Product WHERE FullName='Gear'")).toInt();
    QCOMPARE(keys(lines), (QList<int>{0, gear}));
    QCOMPARE(db.rows(QStringLiteral("SELECT FullName, ProductCode, YourCost FROM Product")),
             QStringList{QStringLiteral("Gear|G-7|3")});

    // A price column that is no price of the item is refused with a message, and nothing is added.
    boxes.clear();
    // A Yes is ready, so the unchanged count of one product comes from the refusal and not from a
    // declined question. The recorder was cleared, so the single request counted below is the
    // message with only an OK button.
    boxes.answer(Dialogs::Yes);
    ado::RecordsetPtr bad = docLines({{QStringLiteral("Other"), QString(), QStringLiteral("N"), 1, QString()}});
    Module1::AddMissingProducts(bad, QStringLiteral("YourCost=0,FullName"), QStringLiteral("UnitPrice"), false);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toInt(), 1);
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().buttons, int(Dialogs::OkOnly));
}

// "Add records without question" ticked with Yes adds the rest of that
// save's missing items without asking.
void tst_MissingItems::dontAskAgain()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    StockTestDb::Db db(engine);
    TestSupport::DialogRecorder boxes;
    QStringList asked;
    // Takes the place of the question box and answers Yes with the tick set. Counting the calls
    // shows how far one tick reaches: A1 is asked about, A2 and A3 are added silently.
    Module1::setYesNoQuestion([&](const QString &msg) {
        asked << msg;
        return Module1::YesNoAnswer{true, 1};
    });
    ado::RecordsetPtr lines = docLines({{QStringLiteral("A1"), QString(), QStringLiteral("N"), 1, QString()},
                                        {QStringLiteral("A2"), QString(), QStringLiteral("N"), 1, QString()},
                                        {QStringLiteral("A3"), QString(), QStringLiteral("N"), 1, QString()}});
    Module1::AddMissingProducts(lines, QStringLiteral("UnitPrice"), QStringLiteral("UnitPrice"), false);
    // "UnitPrice" is no column of the item: refused before anything is asked.
    QCOMPARE(asked.size(), 0);
    // Uses the same recordset again. The refused call added nothing, so all three lines are still
    // missing here and three products are expected afterwards.
    Module1::AddMissingProducts(lines, QStringLiteral("YourCost"), QStringLiteral("UnitPrice"), false);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toInt(), 3);
    QVERIFY(!keys(lines).contains(0));
}

// Component lines have another shape than document lines: the name is in FullName, the key goes to
// COMPONENT, and there is no price or tax column. The new part is therefore expected with price 0
// and a null sales method, and with the line's description for both sales and purchasing.
void tst_MissingItems::components()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    StockTestDb::Db db(engine);
    db.exec(QString::fromUtf8(kExisting));
    TestSupport::DialogRecorder boxes;
    boxes.answer(Dialogs::Yes);
    auto rs = ado::Recordset::create();
    rs->appendField(QStringLiteral("FullName"), ado::adVarWChar, 100);
    rs->appendField(QStringLiteral("COMPONENT"), ado::adInteger);
    rs->appendField(QStringLiteral("InvDescription"), ado::adLongVarWChar);
    rs->setLockType(ado::adLockBatchOptimistic);
    rs->Open();
    for (const char *name : {"Nut", "BOLT", "Nut"}) {
        rs->AddNew();
        rs->setValue(u"FullName", QString::fromLatin1(name));
        // A component without an item starts as null here, not as 0 as in docLines().
        rs->setValue(u"COMPONENT", QVariant());
        rs->setValue(u"InvDescription", QStringLiteral("hex"));
        rs->Update();
    }
    // The row added last is still current, yet all three rows must be filled: both Nut rows with
    // the one new key, and BOLT with key 1 despite its capitals.
    Module1::AddMissingComponents(rs);
    QCOMPARE(boxes.requests().size(), 1);
    const int nut = db.scalar(QStringLiteral("SELECT ProductKey FROM Product WHERE FullName='Nut'")).toInt();
    QCOMPARE(keys(rs, QStringLiteral("COMPONENT")), (QList<int>{nut, 1, nut}));
    QCOMPARE(db.rows(QStringLiteral("SELECT ProdType, InvDescription, PODescription, SalesPrice, MethodSales FROM Product WHERE ProductKey=%1").arg(nut)),
             QStringList{QStringLiteral("2|hex|hex|0|NULL")});
}

void tst_MissingItems::addNewProduct()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    StockTestDb::Db db(engine);
    // Both names are taken on purpose. The description passed below is cut to its first 25
    // characters, "A very long description t", which exists, and so does the same text with "-1";
    // the new item must become "-2". The two Product templates check that one is chosen, and the
    // Invoice row that other forms are ignored.
    db.exec(QStringLiteral("INSERT INTO Product (ProductName, FullName, ProdType) VALUES ('x','A very long description t',2),('y','A very long description t-1',2);"
                           "INSERT INTO Template (FormName, TemplateName) VALUES ('Invoice','i'),('Product','p1'),('Product','p2');"));
    TestSupport::DialogRecorder boxes;
    QString name;
    // The name is passed empty and by reference, so the routine makes one from the description and
    // hands it back. The flags "Y" and "N" arrive as TaxInv 1 and TaxPo 0, the 10 as ListPrice and
    // the 7 as YourCost.
    const int key = Module1::AddNewProduct(name, QStringLiteral("A very long description that goes on"), 12, QStringLiteral("Y"), 10,
                                           QStringLiteral("N"), 7, 12, QStringLiteral("SN-1"));
    QVERIFY(key > 2);
    QCOMPARE(name, QStringLiteral("A very long description t-2"));
    // The template with the lowest key among those for Product is the one expected on the new
    // item.
    const int template1 = db.scalar(QStringLiteral("SELECT MIN(PKey) FROM Template WHERE FormName='Product'")).toInt();
    QCOMPARE(db.rows(QStringLiteral("SELECT ProdType, ProductName, SalesPrice, ListPrice, YourCost, TaxInv, TaxPo, Serial, TemplateKey, PercentSales3"
                                    " FROM Product WHERE ProductKey=%1").arg(key)),
             QStringList{QStringLiteral("12|A very long description t-2|12|10|7|1|0|SN-1|%1|20").arg(template1)});
    // An existing name gives its key and changes nothing.
    QString again = QStringLiteral("a very long description t");
    // Differs from the first seeded name only in its capital letter, so key 1 comes back. The
    // count stays at 3, the two seeded items and the one added above.
    QCOMPARE(Module1::AddNewProduct(again, QStringLiteral("other"), 1, QStringLiteral("N"), 1, QStringLiteral("N"), 1, 2, QString()), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toInt(), 3);
    QVERIFY(boxes.requests().isEmpty());
}

// The column "when" says at what moment Gasket gets the code SEAL-4: before the call, during the
// question, or at the start of the insert. In the "Seal kit" row the typed text is no code at all,
// so the clash can come only from TxnLineID.
void tst_MissingItems::codeOfAnotherItem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("txnLineId");
    QTest::addColumn<QString>("when");
    QTest::newRow("typed text held") << QStringLiteral("SEAL-4") << QString() << QStringLiteral("before");
    QTest::newRow("typed text held in other letters") << QStringLiteral("seal-4") << QString() << QStringLiteral("before");
    QTest::newRow("document file's code held") << QStringLiteral("Seal kit") << QStringLiteral("nbrSEAL-4") << QStringLiteral("before");
    QTest::newRow("given away while the question waits") << QStringLiteral("SEAL-4") << QString() << QStringLiteral("question");
    QTest::newRow("given away just before the insert") << QStringLiteral("SEAL-4") << QString() << QStringLiteral("insert");
}

// A bar code belongs to one item only: the item added for a line whose code
// (the typed text, or a document file's code) another item holds gets no
// code, also when another workstation gives the code to an item while the
// question waits or between the check and the insert. The item is added,
// the line points to it, the other item keeps its code, and nothing but the
// question is shown.
void tst_MissingItems::codeOfAnotherItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, typed);
    QFETCH(QString, txnLineId);
    QFETCH(QString, when);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, StockTestDb::stockViews());
    fx.script(StockTestDb::referenceRows());
    // Gasket holds the code from the start only in the "before" rows. In the others it starts with
    // null, so a check made early in the call finds SEAL-4 free.
    fx.exec(QStringLiteral("INSERT INTO Product (ProductCode, ProductName, FullName, ProdType) VALUES (?,'Gasket','Gasket',2)"),
            {when == QLatin1String("before") ? QVariant(QStringLiteral("SEAL-4")) : QVariant()});
    // A second connection plays the other workstation, so its update is not part of any
    // transaction on the connection under test.
    ado::ConnectionPtr other = fx.db.openAnother();
    const auto giveAway = [&] { other->Execute(QStringLiteral("UPDATE Product SET ProductCode='SEAL-4' WHERE FullName='Gasket'")); };

    QStringList asked;
    Module1::setYesNoQuestion([&](const QString &msg) {
        asked << msg;
        // The routine is waiting for this callback to return, so the code is given away after any
        // check made before asking and ahead of the insert.
        if (when == QLatin1String("question"))
            giveAway();
        Module1::YesNoAnswer a;
        a.answ = true;
        return a;
    });
    // Lets the update run at the first BEGIN only. It is compared at the end too, since without a
    // BEGIN the "insert" row would pass without having tested the late change.
    bool given = false;
    if (when == QLatin1String("insert"))
        fx.connection()->setStatementLog([&](const QString &sql) {
            // The insert's own transaction begins (a database file takes its
            // write lock there): the other workstation writes just before.
            if (!given && sql.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive)) {
                given = true;
                giveAway();
            }
        });
    TestSupport::DialogRecorder boxes;
    ado::RecordsetPtr lines = docLines({{typed, QStringLiteral("Seal"), QStringLiteral("N"), 2, txnLineId}});
    Module1::AddMissingProducts(lines, QStringLiteral("YourCost"), QStringLiteral("UnitPrice"), true);
    // Taken off before the first check, because a failing check returns from the test at once and
    // the callback refers to local variables. It also keeps the queries below out of the log.
    fx.connection()->setStatementLog({});

    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(given, when == QLatin1String("insert"));
    // Ordered by key, so Gasket, inserted first, leads. It must own SEAL-4 in every row, whichever
    // moment it got it, and the new item must exist with a null code.
    QCOMPARE(fx.rows(QStringLiteral("SELECT FullName, ProductCode FROM Product ORDER BY ProductKey")),
             (QStringList{QStringLiteral("Gasket|SEAL-4"), typed + QStringLiteral("|NULL")}));
    // Losing the code must not cost the line its item: the new product is looked up by the typed
    // name and its key compared with the one in the line.
    QCOMPARE(keys(lines), QList<int>{fx.scalar(QStringLiteral("SELECT ProductKey FROM Product WHERE FullName=?"), {typed}).toInt()});
}

TRO_TEST_GUILESS_MAIN(tst_MissingItems)
#include "tst_missingitems.moc"
