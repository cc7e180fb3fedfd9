// A transfer carried between installations as an exchange file: written from
// the stored transfer, read into a new transfer (locations by name, items by
// full name, the sender's code kept), refused when it is not a transfer, and
// recognised when it was loaded before; on both engines.
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/ado/AdoTypes.h"
#include "rendering/DocumentXml.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/TransferXmlLoad.h"
#include "workorders/TransferXmlParts.h"
#include "workorders/tests/WorkOrderFixture.h"
#include "workorders/ui/InvoiceO.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTableView>

#include <QtTest>

using namespace WorkOrderTests;
using WorkOrders::TransferXmlLoader;
using WorkOrders::WorkOrderSave;

namespace {

// Flattens each line to "ProductCode|ProductKey|Quantity|UnitPrice|TxnLineID", so one compare
// covers the number of lines, their order and their values. An item A with key 1, one piece at 9,
// whose sender code came in as nbrA, reads "A|1|1|9|nbrA". The code is trimmed, so a line whose
// code is a single blank reads "|0|0|0|". The five values go into one arg() call, which fills them
// in a single pass: a percent sign inside an item name is not taken for a place marker.
QStringList transferLines(const WorkOrders::WorkOrderDocument &d)
{
    QStringList out;
    for (int i = 0; i < d.lineCount(); ++i)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(d.lineText(i, QStringLiteral("ProductCode")).trimmed(),
                        QString::number(d.lineNumber(i, QStringLiteral("ProductKey"))),
                        QString::number(d.lineNumber(i, QStringLiteral("Quantity"))),
                        QString::number(d.lineNumber(i, QStringLiteral("UnitPrice"))),
                        d.lineText(i, QStringLiteral("TxnLineID")));
    return out;
}

// Saves a transfer Main → Back of 1 A and 4 B and writes its exchange file.
QString sentTransferFile(const TestSupport::ProgramDir &dir, int &key)
{
    // Only the destination is chosen below. The source stays at what a new document starts with,
    // location 1, which is Main.
    Doc sent(QStringLiteral("Transfer"));
    // Failure is told by an empty path, because QVERIFY returns without a value and cannot stand
    // in a function that returns one. Callers must test the path before they use it or the key.
    if (!sent.d.Form_Load())
        return {};
    sent.d.destinationChosen(2);
    // After the code come quantity, price and item key, so this is one A at 9 with key 1 and the
    // next line four B at 18 with key 2.
    sent.setLine(0, QStringLiteral("A"), 1, 9, 1);
    sent.setLine(1, QStringLiteral("B"), 4, 18, 2);
    // The apostrophe in the number goes along through the store, the file, the question and the
    // memo, where an unescaped one would end an SQL text early.
    if (sent.save(QStringLiteral("O'Neil-1")) != WorkOrderSave::Outcome::Saved)
        return {};
    // Set only once the save has succeeded; on an earlier return the caller's key stays as it was.
    key = sent.d.pbInvKey;
    const QString path = dir.path() + QStringLiteral("/sent.xml");
    if (Module1::WriteDocumentXml(QStringLiteral("Transfer"), key, path).isEmpty())
        return {};
    return path;
}

// Runs one load with prepared answers and keeps what the loader asked and told. Use a fresh one
// per load: the lists are not cleared by run(), so a second run would add to the first one's
// questions.
struct Loaded
{
    QStringList questions, messages;
    // Taken from the front, one per question. Once the list is empty the answer is No, so a
    // question the test did not foresee does not go through unnoticed: it stands in questions and
    // was declined.
    QList<bool> answers;
    // Starts as Failed, so a load that was never run cannot pass for a loaded one.
    TransferXmlLoader::Outcome outcome = TransferXmlLoader::Outcome::Failed;
    void run(WorkOrders::WorkOrderDocument &d, const QString &path)
    {
        // The loader lives only for this call, and its two callbacks point back into this struct,
        // so neither can be called after the struct is gone.
        TransferXmlLoader loader(d);
        loader.ask = [this](const QString &t) {
            questions << t;
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        loader.message = [this](const QString &t) { messages << t; };
        outcome = loader.loadFile(path);
    }
};

}

// One database plays both installations: a test writes the file from it, then, where the case
// needs it, renames locations or items to make it a different receiver, and loads the file into a
// new document. Qt Test runs init() before each test and data row, so the tests do not depend on
// their order.
class TestTransferXml : public QObject
{
    Q_OBJECT
private slots:
    // Global data: each test function runs once per engine row, and its own rows are multiplied by
    // that. The six rows of itemsByFullName run once on each engine. Tests that never fetch the
    // engine are repeated as well.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // These are program-wide settings, and init() does not touch them, so setting them once
        // holds for the whole run.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        // The session is one global object. It is reset first and logged in after; the other way
        // round the reset would throw the login away.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void savedTransferLoadsIntoANewOne();
    void blankFileLineTakesTheNext();
    void missingLocations();
    // Qt Test pairs the two by name: a slot ending in _data supplies the rows of the slot without
    // the ending, so both must be renamed together.
    void itemsByFullName_data();
    void itemsByFullName();
    void itemNamesAsJson();
    void refusedFiles_data();
    void refusedFiles();
    void proposedFileName();
    void editorCommands();
};

// Follows one file through its whole life: loaded, saved as T-2, then offered a second time. The
// locations and items are unchanged here, so names lead back to the keys they were sent with.
void TestTransferXml::savedTransferLoadsIntoANewOne()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    int sentKey = 0;
    const QString path = sentTransferFile(dir, sentKey);
    QVERIFY(!path.isEmpty());

    Doc doc(QStringLiteral("Transfer"));
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.lineCount(), 1); // the new transfer's one empty line
    Loaded load;
    // One Yes is enough: both locations are known and no earlier transfer came from this file, so
    // the question whether to create the transfer is the only one.
    load.answers = {true};
    load.run(doc.d, path);
    QCOMPARE(load.outcome, TransferXmlLoader::Outcome::Loaded);
    QCOMPARE(load.messages, QStringList());
    QCOMPARE(load.questions, QStringList{"You have Transfer #O'Neil-1 from Main to Back. Do you want to create a "
                                         "Transfer using this XML document?"});
    // The source is kept in the header's Warehouse field, the destination in a member of the
    // document. Both were found by name: Main is 1, Back is 2.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Warehouse")), 1.0);
    QCOMPARE(doc.d.pbWarehouseD, 2);
    QCOMPARE(doc.d.headerText(QStringLiteral("Statement")), QStringLiteral("Created from Transfer #O'Neil-1"));
    // The empty line took the first file line; the sender's item code is kept.
    QCOMPARE(transferLines(doc.d), (QStringList{"A|1|1|9|nbrA", "B|2|4|18|nbrB"}));
    QVERIFY(doc.d.changed);
    // Nothing is written by the load.
    QCOMPARE(cli(fx, "select count(*) from Invoice"), QStringList{"1"});

    // Saved, then the same file again: the earlier transfer is named and No stops.
    QCOMPARE(doc.save(QStringLiteral("T-2")), WorkOrderSave::Outcome::Saved);
    Doc again(QStringLiteral("Transfer"));
    QVERIFY(again.d.Form_Load());
    Loaded second;
    // Yes to creating the transfer, then No to going on although T-2 was already made from this
    // file.
    second.answers = {true, false};
    second.run(again.d, path);
    // A No from the user ends as Cancelled; Refused is the outcome for a file that is not a
    // transfer, as refusedFiles checks.
    QCOMPARE(second.outcome, TransferXmlLoader::Outcome::Cancelled);
    QCOMPARE(second.questions.size(), 2);
    QCOMPARE(second.questions.at(1), QStringLiteral("You have already the Transfer Order #T-2 for this Transfer "
                                                    "#O'Neil-1. Do you want to continue loading the xml file?"));
    // The memo is set, no line was copied.
    QCOMPARE(again.d.headerText(QStringLiteral("Statement")), QStringLiteral("Created from Transfer #O'Neil-1"));
    QCOMPARE(transferLines(again.d), QStringList{"|0|0|0|"});
}

// A file line without code and description leaves its line to the next
// file line, whose item the line then holds.
void TestTransferXml::blankFileLineTakesTheNext()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    int sentKey = 0;
    const QString path = sentTransferFile(dir, sentKey);
    QVERIFY(!path.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(f.readAll());
    f.close();
    // A blank line between A and B.
    const qsizetype lines = xml.indexOf(QStringLiteral("<InvoiceDetail>"));
    QVERIFY(lines > 0);
    // The inner search finds A's row, the first after the section's opening tag, and the outer one
    // starts a character further on and so lands on B's row. Starting at the section keeps a z:row
    // that stands before it from matching.
    const qsizetype second = xml.indexOf(QStringLiteral("<z:row"), xml.indexOf(QStringLiteral("<z:row"), lines) + 1);
    QVERIFY(second > 0);
    // Quantity 3 and price 7 occur nowhere else in this transfer. If the blank line were kept, or
    // left its values behind on the line B takes over, one of them would show in the final
    // compare.
    xml.insert(second, QStringLiteral("<z:row Quantity=\"3\" UnitPrice=\"7\"/>"));
    // Same file, so it must be cut to nothing first. Text is written back as UTF-8, the way it was
    // read.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml.toUtf8());
    f.close();

    Doc doc(QStringLiteral("Transfer"));
    QVERIFY(doc.d.Form_Load());
    Loaded load;
    load.answers = {true};
    load.run(doc.d, path);
    QCOMPARE(load.outcome, TransferXmlLoader::Outcome::Loaded);
    QCOMPARE(load.messages, QStringList());
    QCOMPARE(transferLines(doc.d), (QStringList{"A|1|1|9|nbrA", "B|2|4|18|nbrB"}));
}

// The receiver knows neither location by the file's names. One is added on Yes and one declined,
// which shows both ends of the question in a single load.
void TestTransferXml::missingLocations()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    int sentKey = 0;
    // Written before the renames below, so the file still says Main, Back and A.
    const QString path = sentTransferFile(dir, sentKey);
    QVERIFY(!path.isEmpty());
    // This installation calls its locations otherwise and has no item A.
    fx.script(QStringLiteral("UPDATE Warehouse SET FullName = 'Head', WarehouseName = 'Head' WHERE PKey = 1;"
                             "UPDATE Warehouse SET FullName = 'Rear', WarehouseName = 'Rear' WHERE PKey = 2;"
                             "UPDATE Product SET FullName = 'A-old' WHERE ProductKey = 1;"));
    // In PostgreSQL a row inserted with its own key does not advance the key sequence, so the next
    // location added could be given a key already in use. With the sequence set to 100 the next
    // key is 101.
    if (fx.isServer()) // the fixture's rows were inserted with their keys
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('warehouse', 'pkey'), 100)"));

    Doc doc(QStringLiteral("Transfer"));
    QVERIFY(doc.d.Form_Load());
    Loaded load;
    // Yes to creating the transfer, Yes to adding Main, No to adding Back.
    load.answers = {true, true, false};
    load.run(doc.d, path);
    QVERIFY2(load.outcome == TransferXmlLoader::Outcome::Loaded, qPrintable(load.messages.join('|')));
    // The first question, whether to create the transfer, is skipped; an exact compare of the rest
    // also proves that nothing was asked twice.
    QCOMPARE(load.questions.mid(1), (QStringList{
                                        "You have transfer from Location Main. Do you want to add this Location to database?",
                                        "You have transfer to Location Back. Do you want to add this Location to database?"}));
    // "Main" was added on Yes and is the source; "Back" was declined, and the
    // file's header naming it again adds nothing and asks nothing more.
    const QStringList rows = cli(fx, "select PKey, FullName from Warehouse order by PKey");
    // Head and Rear, which are the two renamed locations, and the Main just added.
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows.at(2).endsWith(QLatin1String("|Main")));
    // The new key depends on the engine, so it is not written down here but read from the row: the
    // text before the first bar is PKey.
    QCOMPARE(QString::number(doc.d.headerNumber(QStringLiteral("Warehouse"))), rows.at(2).section(QLatin1Char('|'), 0, 0));
    // A declined location leaves the transfer without a destination, shown as key 0, and the load
    // still counts as Loaded.
    QCOMPARE(doc.d.pbWarehouseD, 0);
    // The unknown item keeps its code with no key; the sender's code is kept.
    QCOMPARE(transferLines(doc.d), (QStringList{"A|0|1|9|nbrA", "B|2|4|18|nbrB"}));
}

void TestTransferXml::itemsByFullName_data()
{
    // The sender's first line names its item `sent` (the item's code, kept in
    // TxnLineID, is O'A); then this installation's items are changed by `here`.
    QTest::addColumn<QString>("sent");
    // An SQL statement run after the file is written. It must be runnable in every row, so a case
    // that needs no change uses a condition that is never true.
    QTest::addColumn<QString>("here");
    QTest::addColumn<QStringList>("lines");
    // The name matches whatever its case, and the line keeps the file's spelling, A, not this
    // installation's a.
    QTest::newRow("spelt in other case") << "A" << "UPDATE Product SET FullName = 'a' WHERE ProductKey = 1"
                                         << QStringList{"A|1|1|9|nbrO'A", "B|2|4|18|nbrB"};
    // In SQL a doubled apostrophe stands for one, so item 3 is now called Bob's 'A'. The line was
    // sent with key 1 and comes in with key 3, which proves that the name decides and not the
    // sender's key.
    QTest::newRow("apostrophes") << "Bob's 'A'" << "UPDATE Product SET FullName = 'Bob''s ''A''' WHERE ProductKey = 3"
                                 << QStringList{"Bob's 'A'|3|1|9|nbrO'A", "B|2|4|18|nbrB"};
    QTest::newRow("quotes and a backslash")
        << "Pipe 1/2\" \\ \"S\"" << "UPDATE Product SET FullName = 'Pipe 1/2\" \\ \"S\"' WHERE ProductKey = 3"
        << QStringList{"Pipe 1/2\" \\ \"S\"|3|1|9|nbrO'A", "B|2|4|18|nbrB"};
    QTest::newRow("unknown, with an apostrophe") << "O'Neil" << "UPDATE Product SET FullName = 'X' WHERE 1 = 0"
                                                 << QStringList{"O'Neil|0|1|9|nbrO'A", "B|2|4|18|nbrB"};
    // Items 1 and 3 are both renamed to B, which item 2 already is: line B takes the lowest key,
    // 1. No item is called A any more, so the first line is left with key 0.
    QTest::newRow("two items of one name: the lower key")
        << "A" << "UPDATE Product SET FullName = 'B' WHERE ProductKey IN (1, 3)"
        << QStringList{"A|0|1|9|nbrO'A", "B|1|4|18|nbrB"};
    // Item 3 has the same blank name, yet the line gets key 0: a blank name is not looked up. The
    // line still comes in with its quantity, price and sender's code.
    QTest::newRow("blank name") << " " << "UPDATE Product SET FullName = ' ' WHERE ProductKey = 3"
                                << QStringList{"|0|1|9|nbrO'A", "B|2|4|18|nbrB"};
}

// The file lines' item names travel to the engine as one JSON array: every
// distinct name once, in the order of its first line, escaped so that a
// JSON reader gives it back exactly; blank and Null names are not sent.
void TestTransferXml::itemNamesAsJson()
{
    // Eight lines: two repeats, a Null, a blank, and names with quotes, a backslash, control
    // characters and letters outside ASCII.
    const QStringList names{"A", "Pipe 1/2\" \\ \"S\"", QString(), "  ", "A", QStringLiteral("Tab\there\x01\nnext"),
                            "Ünïcödé €", "Pipe 1/2\" \\ \"S\""};
    // Built in memory without a connection, so no engine takes part in this test.
    ado::RecordsetPtr lines = ado::Recordset::create();
    lines->appendField(QStringLiteral("ProductCode"), ado::adBSTR);
    lines->Open();
    for (const QString &n : names) {
        lines->AddNew();
        // A null string is stored as Null and not as empty text; the two can reach the function as
        // different values.
        lines->setValue(u"ProductCode", n.isNull() ? QVariant() : QVariant(n));
        lines->Update();
    }
    const WorkOrders::LineItemNames got = WorkOrders::lineItemNames(lines);
    // For each line the place of its name in the array, or -1 for none. A gets 0 and the pipe 1,
    // the Null and the blank get -1, the second A gets 0 again, the tabbed name 2, the accented
    // one 3, and the second pipe 1. That makes four distinct names for eight lines.
    QCOMPARE(QList<int>(got.nameOfLine.begin(), got.nameOfLine.end()), (QList<int>{0, 1, -1, -1, 0, 2, 3, 1}));
    QCOMPARE(got.count, 4);
    // Read back with Qt's own parser rather than compared as text, so the way of escaping may
    // change as long as the names survive. A raw control character such as the one after "here"
    // would be an error in JSON.
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(got.json.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(json.array().toVariantList(),
             (QVariantList{"A", "Pipe 1/2\" \\ \"S\"", QStringLiteral("Tab\there\x01\nnext"), "Ünïcödé €"}));
}

// The order of the steps makes the case: save the transfer, change the stored line's name and the
// item's code, write the file again over the first one, and only then change the items, so that
// the file holds the sender's state and the database the receiver's.
void TestTransferXml::itemsByFullName()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, sent);
    QFETCH(QString, here);
    QFETCH(QStringList, lines);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    int sentKey = 0;
    const QString path = sentTransferFile(dir, sentKey);
    QVERIFY(!path.isEmpty());
    // The name is passed as a parameter, so its quotes and backslash arrive as they are on both
    // engines. The line is found by the sent number and item key 1, which is A.
    Module1::RequireConnection()->Execute(
        QStringLiteral("UPDATE InvoiceDetail SET ProductCode = ? WHERE InvNomer = 'O''Neil-1' AND ProductKey = 1"), {sent});
    // The item's code differs from its name from here on. It is expected back in TxnLineID as
    // nbrO'A, while ProductCode on the line holds the name.
    fx.script(QStringLiteral("UPDATE Product SET ProductCode = 'O''A' WHERE ProductKey = 1"));
    QVERIFY(!Module1::WriteDocumentXml(QStringLiteral("Transfer"), sentKey, path).isEmpty());
    fx.script(here);

    Doc doc(QStringLiteral("Transfer"));
    QVERIFY(doc.d.Form_Load());
    Loaded load;
    load.answers = {true};
    load.run(doc.d, path);
    QVERIFY2(load.outcome == TransferXmlLoader::Outcome::Loaded, qPrintable(load.messages.join('|')));
    QCOMPARE(transferLines(doc.d), lines);
}

void TestTransferXml::refusedFiles_data()
{
    // Selects how the file is made: empty for plain text, "doctype" for the hand-written XML, and
    // anything else is the document kind given to the writer.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("an invoice") << "Invoice" << "It is not appropriate file";
    QTest::newRow("not xml") << "" << "Wrong invoice file!";
    QTest::newRow("document type") << "doctype"
                                   << "This file declares a document type. Document files never do, and such a file "
                                      "may make the program read other files, so it is not read.";
}

// A refusal must leave no trace: nothing asked, the one empty line and the memo untouched, and no
// location added.
void TestTransferXml::refusedFiles()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    const QString path = dir.path() + QStringLiteral("/other.xml");
    if (kind.isEmpty() || kind == QLatin1String("doctype")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Apart from its document type the second text looks like a transfer to Back. Its sender
        // is an entity that refers to another file, and the file has to be refused before any
        // question could show that name.
        f.write(kind.isEmpty() ? QByteArray("not a document")
                               : QByteArray("<?xml version=\"1.0\"?><!DOCTYPE TarvikInventory [<!ENTITY x SYSTEM "
                                            "\"file:///etc/passwd\">]><TarvikInventory><Time Document=\"Transfer\" "
                                            "FromCompany=\"&x;\" ToCompany=\"Back\"/></TarvikInventory>"));
    } else {
        // A properly written document of another kind, to tell a wrong kind from a file that
        // cannot be read.
        fx.script(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status) VALUES (5, 'I-5', 0, 0);"
                                 "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity) "
                                 "VALUES (50, 'I-5', 1, 'A', 1);"));
        QVERIFY(!Module1::WriteDocumentXml(kind, 5, path).isEmpty());
    }
    Doc doc(QStringLiteral("Transfer"));
    QVERIFY(doc.d.Form_Load());
    Loaded load;
    // Yes to whatever might be asked, so the load cannot have stopped because of a No. The empty
    // list of questions below shows that none was used.
    load.answers = {true, true, true};
    load.run(doc.d, path);
    QCOMPARE(load.outcome, TransferXmlLoader::Outcome::Refused);
    QCOMPARE(load.messages, QStringList{message});
    QCOMPARE(load.questions, QStringList());
    QCOMPARE(transferLines(doc.d), QStringList{"|0|0|0|"});
    QVERIFY(doc.d.headerText(QStringLiteral("Statement")).isEmpty());
    QCOMPARE(cli(fx, "select count(*) from Warehouse"), QStringList{"2"});
}

// Characters that are neither letters nor digits are dropped from the company's name: "Blue Hill &
// Sons" becomes BlueHillSons. An underscore, the kind and the number follow.
void TestTransferXml::proposedFileName()
{
    QCOMPARE(WorkOrders::transferXmlFileName(QStringLiteral("/p/XML"), QStringLiteral("Blue Hill & Sons"),
                                             QStringLiteral("Transfer"), QStringLiteral("000012tr")),
             QStringLiteral("/p/XML/BlueHillSons_Transfer000012tr.xml"));
}

// The editor's two buttons: Load fills the window (locations selected, two
// lines), Save XML waits for the save and then writes the chosen file.
void TestTransferXml::editorCommands()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    int sentKey = 0;
    const QString path = sentTransferFile(dir, sentKey);
    QVERIFY(!path.isEmpty());

    TestSupport::DialogRecorder boxes;
    InvoiceO w;
    // Set before Form_Load, so that the window is loaded as a transfer.
    w.pbRegim = QStringLiteral("Transfer");
    QVERIFY(w.Form_Load());
    w.resize(1100, 700);
    w.show();
    QVERIFY(w.cmdLoadXML->isVisible() && w.cmdLoadXML->isEnabled());
    // Nothing is saved yet, so there is no stored transfer to write to a file.
    QVERIFY(w.cmdSaveXML->isVisible() && !w.cmdSaveXML->isEnabled());
    // Both answers are queued before the click, because click() returns only when its handler has
    // finished: first the file to open, then Yes to creating the transfer.
    boxes.answer(Dialogs::Ok, path);
    boxes.answer(Dialogs::Yes);
    w.cmdLoadXML->click();
    QCOMPARE(boxes.requests().size(), 2);
    QCOMPARE(boxes.requests().at(0).kind, Dialogs::Request::OpenFile);
    QCOMPARE(boxes.requests().at(0).title, QStringLiteral("Load Transfer from  XML file"));
    QCOMPARE(w.cmbWarehouse->currentText(), QStringLiteral("Main"));
    QCOMPARE(w.cmbWarehouseD->currentText(), QStringLiteral("Back"));
    QCOMPARE(w.grdDataGrid->model()->rowCount(), 2);
    QVERIFY(w.cmdUpdate->isEnabled());
    // The loaded lines are not saved, so Update is open and Save XML still waits.
    QVERIFY(!w.cmdSaveXML->isEnabled());
    // A picture for looking at the window by eye, taken only when the variable is set; the test
    // does not depend on it.
    if (qEnvironmentVariableIsSet("TRO_SHOTS"))
        w.grab().save(QStringLiteral("/tmp/transferxml_loaded.png"));

    // Forgets the load's dialogs, so that the texts printed on a failed save are the save's own.
    boxes.clear();
    w.cmdUpdate->click();
    QVERIFY2(!w.doc.changed, qPrintable(boxes.texts().join('|')));
    QVERIFY(w.cmdSaveXML->isEnabled());
    const QString out = dir.file(QStringLiteral("again.xml"));
    boxes.answer(Dialogs::Ok, out);
    w.cmdSaveXML->click();
    QCOMPARE(boxes.requests().last().kind, Dialogs::Request::SaveFile);
    QCOMPARE(boxes.requests().last().title, QStringLiteral("Save Transfer order as XML file"));
    // The proposal goes to the XML folder under the program's directory. The company's part is
    // empty here, so the name starts with the underscore.
    QCOMPARE(boxes.requests().last().defaultText,
             dir.file(QStringLiteral("XML/_Transfer")
                      + Module1::KeepAlphanumeric(w.doc.headerText(QStringLiteral("InvNomer"))) + QStringLiteral(".xml")));
    // The file is read back with the exchange reader, which shows that what the window wrote is a
    // transfer from Main to Back with both lines.
    Exchange::DocumentFile file;
    QCOMPARE(Exchange::readDocumentFile(out, file), Exchange::ReadOutcome::Read);
    QCOMPARE(file.document, QStringLiteral("Transfer"));
    QCOMPARE(file.fromCompany, QStringLiteral("Main"));
    QCOMPARE(file.toCompany, QStringLiteral("Back"));
    QCOMPARE(file.rowset(QStringLiteral("InvoiceDetail"))->RecordCount(), 2);
    w.close();
}

// The include of the moc file after this line is needed because a class with Q_OBJECT is declared
// in a .cpp; without it the class's meta-object is missing at link time.
TRO_TEST_MAIN(TestTransferXml)
#include "tst_transferxml.moc"
