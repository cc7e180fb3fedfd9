/*
 * Drives the screen options editor through a ScreenOptions object and the Template table behind
 * it. A test gets the object from opened(), changes rows or the name, calls ok(), writeDts() or
 * importDts(), and then compares the object, the table and the written files with what it expects.
 * The database fixture and the program folder are set up before opened(), because loading reads
 * stored templates as well as the settings file. The whole set runs once for each engine row that
 * initTestCase_data() adds.
 */
#include "templates/screen/ScreenOptions.h"
#include "templates/layout/ScreenTemplate.h"

#include "core/FileRoutines.h"
#include "core/Module1.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QtTest>

// The screen options editor's rules: a new template's rows, the rows of each
// kind, the name checks over the whole table, what OK stores and writes, the
// location rows that exclude each other, and the .dts export and import.

namespace {

// The indexes come out in rising order, so one comparison covers the whole table: a row checked by
// mistake fails as surely as one left out. Visibility plays no part, so a hidden row that is
// checked is listed too.
QList<int> checkedRows(const ScreenOptions &o)
{
    QList<int> out;
    for (int i = 0; i < ScreenOptions::RowCount; ++i)
        if (o.rows[size_t(i)].checked)
            out << i;
    return out;
}

// Both ends count: range(0, 31, {8, 23}) gives 30 numbers, 0 to 31 without 8 and 23. The result
// must rise like that of checkedRows(), since the two lists are compared in order.
QList<int> range(int from, int to, std::initializer_list<int> except = {})
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        if (std::find(except.begin(), except.end(), i) == except.end())
            out << i;
    return out;
}

// The three inputs are set before load() and activate() run, in that order. Tests pass key -1 with
// isNew true for a new template, and the key of a stored one with isNew false.
ScreenOptions opened(const QString &kind, qint32 key, bool isNew)
{
    ScreenOptions o;
    o.pbRegim = kind;
    o.pbKey = key;
    o.pbNew = isNew;
    o.load();
    o.activate();
    return o;
}

// The key is read back as the highest PKey, which belongs to the new row only while keys rise and
// nothing else inserts in between. Screen and print may be left out where a test looks at names
// only.
qint32 insertTemplate(const SharedConnectionFixture &fx, const QString &kind, const QString &name,
                      const QString &screen = {}, const QString &print = {})
{
    fx.exec("insert into Template (FormName, TemplateName, TemplateScreen, TemplatePrint, Inactive) values (?, ?, ?, ?, 0)",
            {kind, name, screen, print});
    return fx.scalar("select max(PKey) from Template").toInt();
}

}

class tst_ScreenOptions : public QObject
{
    Q_OBJECT
private slots:
    // These rows are global data: Qt Test repeats a test function for each of them on top of its
    // own data rows, so three kinds on two engines would make six runs.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // Qt Test calls this once after the last test function, when the fixtures, all of them locals
    // of the tests, are gone.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void newTemplateRows_data();
    void newTemplateRows();
    void newTemplateCopiesFirst();
    void kindRows();
    void nameChecks_data();
    void nameChecks();
    void okStoresEverything();
    void locationRows_data();
    void locationRows();
    void dtsRoundTrip();
    void importStartsNewTemplate();
    void importRefusesOtherFiles();
};

// Row 45 is left out of these lists because newTemplateRows() adds it. Of rows 0 to 31, Invoice
// expects 31 checked, Order 30 and Estimate 28.
void tst_ScreenOptions::newTemplateRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("checked");
    QTest::newRow("Invoice") << "Invoice" << range(0, 31, {23});
    QTest::newRow("Order") << "Order" << range(0, 31, {8, 23});
    QTest::newRow("Estimate") << "Estimate" << range(0, 31, {8, 19, 23, 25});
}

void tst_ScreenOptions::newTemplateRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QList<int>, checked);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    // This has to be written before opened(), because row 45 takes its check from the entry when
    // the object loads. The key of the entry is the kind itself.
    modINI::WriteIniValue(ProgramFolder::file("Kestrova.ini"), "PrintWithoutPreview", kind, "1");
    // A template of another kind does not count.
    insertTemplate(fx, "POrder", "Purchase", "scrHead,check,40,1,x\r\n");

    ScreenOptions o = opened(kind, -1, true);
    QCOMPARE(o.nameLabel, QStringLiteral("New Template Name"));
    QVERIFY(o.templateName.isEmpty());
    // Rows 32 to 54 stay unchecked, except row 45, which follows the settings file.
    QCOMPARE(checkedRows(o), checked + QList<int>{45});
}

// When the kind already has a stored template, a new one starts from its rows and captions and not
// from the kind's defaults.
void tst_ScreenOptions::newTemplateCopiesFirst()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    insertTemplate(fx, "Invoice", "First", "scrHead,check,12,1,Via\r\nscrHead,check,3,0,Ship\r\n", "document,");
    insertTemplate(fx, "Invoice", "Second", "scrHead,check,13,1,x\r\n", "other");
    ScreenOptions o = opened("Invoice", -1, true);
    // Row 3 is stored as 0 and row 13 belongs to the second template. Rows absent from the copied
    // text end up unchecked, although an invoice with nothing to copy starts with 31 of them on.
    QCOMPARE(checkedRows(o), QList<int>{12});
    QCOMPARE(o.rows[12].caption, QStringLiteral("Via"));
    o.templateName = "Third";
    QVERIFY(o.ok().ok);
    // After ok() the object's pbKey is the key of the inserted row. The print text comes along
    // from the template that supplied the rows.
    QCOMPARE(fx.scalar("select TemplatePrint from Template where PKey=?", {o.pbKey}).toString(),
             QStringLiteral("document,"));
}

// The same row index carries another name, or is hidden, depending on the kind: row 1 is the
// customer on a sale receipt and the vendor on a vendor payment. A table shifted by one row would
// show up here as a wrong name.
void tst_ScreenOptions::kindRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    ScreenOptions receipt = opened("SaleReceipt", -1, true);
    QCOMPARE(receipt.kindCaption, QStringLiteral("Sale Receipt"));
    QCOMPARE(receipt.rows[0].checkName, QStringLiteral("Receipt"));
    QCOMPARE(receipt.rows[4].checkName, QStringLiteral("Receipt #"));
    QCOMPARE(receipt.rows[42].checkName, QStringLiteral("Expiration"));
    // A row and its caption are shown independently: row 42 shows both, row 40 only the row, and
    // row 49 neither the one nor the other is expected to matter, as the row itself is hidden.
    QVERIFY(receipt.rows[42].visible && receipt.rows[42].captionVisible);
    QVERIFY(!receipt.rows[49].visible); // "(Amount with Tax)"
    QVERIFY(receipt.rows[40].visible && !receipt.rows[40].captionVisible); // "... Quantity *"
    QCOMPARE(receipt.rows[40].checkName, QStringLiteral("Calculate Price as Amount / Quantity"));
    QCOMPARE(receipt.rows[1].caption, QStringLiteral("Customer")); // empty captions take the row's name

    ScreenOptions vendor = opened("PaymentVen", -1, true);
    QCOMPARE(vendor.kindCaption, QStringLiteral("Payment"));
    QCOMPARE(vendor.rows[1].checkName, QStringLiteral("Vendor"));
    QCOMPARE(vendor.rows[21].checkName, QStringLiteral("Credit"));
    QVERIFY(!vendor.rows[9].visible);

    ScreenOptions label = opened("Product", -1, true);
    QCOMPARE(label.kindCaption, QStringLiteral("Product Label"));
    for (int i = 0; i < ScreenOptions::RowCount; ++i)
        QCOMPARE(label.rows[size_t(i)].visible, i == 45 || i == 46);
}

// An empty message means that OK should succeed. Messages are compared character for character,
// including the double blanks and the bare carriage return.
void tst_ScreenOptions::nameChecks_data()
{
    QTest::addColumn<bool>("editExisting");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString inUse = QStringLiteral("This  Name is already in use.\r Please use another Name.");
    QTest::newRow("empty") << false << "" << "You should enter a  Template name";
    QTest::newRow("blanks") << false << "   " << "You should enter a  Template name";
    // The stored Big Order is an Order while the edited template is an Invoice, so a name has to
    // be unique across kinds and not just within one.
    QTest::newRow("another kind's name") << false << "Big Order" << inUse;
    QTest::newRow("same name other case") << false << "big ORDER" << inUse;
    QTest::newRow("renamed to another's") << true << "Big Order" << inUse;
    QTest::newRow("kept its own name") << true << "Mine" << "";
    // A template's own row does not count as a clash, and the new spelling is stored: MINE
    // replaces Mine.
    QTest::newRow("own name, other case") << true << "MINE" << "";
    // Apostrophes must pass as plain text through both the search for the name and the insert.
    QTest::newRow("apostrophe") << false << "O'Brien's" << "";
}

void tst_ScreenOptions::nameChecks()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, editExisting);
    QFETCH(QString, name);
    QFETCH(QString, message);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    insertTemplate(fx, "Order", "Big Order");
    const qint32 mine = insertTemplate(fx, "Invoice", "Mine");
    const QStringList before = fx.rows("select PKey, FormName, TemplateName, TemplateScreen from Template order by PKey");

    ScreenOptions o = opened("Invoice", editExisting ? mine : -1, !editExisting);
    o.templateName = name;
    const ScreenOptions::Outcome out = o.ok();
    QCOMPARE(out.message, message);
    QCOMPARE(out.ok, message.isEmpty());
    QCOMPARE(o.pbNeedSave, message.isEmpty());
    // A refusal must come before anything is written: the table equals the snapshot taken before
    // opened(), and templ.txt does not exist.
    if (!message.isEmpty()) {
        QVERIFY(out.focusName);
        QCOMPARE(fx.rows("select PKey, FormName, TemplateName, TemplateScreen from Template order by PKey"), before);
        QVERIFY(!QFile::exists(ProgramFolder::file("templ.txt")));
        return;
    }
    QCOMPARE(fx.scalar("select TemplateName from Template where PKey=?", {o.pbKey}).toString(), name.trimmed());
    // Two templates were inserted above, so a new one makes three, while an edit leaves two and
    // keeps its key.
    QCOMPARE(fx.count("Template"), editExisting ? 2 : 3);
    if (editExisting)
        QCOMPARE(o.pbKey, mine);
}

void tst_ScreenOptions::okStoresEverything()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    // Row 1 is stored checked but hidden for adjustments; row 12 is missing.
    const qint32 key = insertTemplate(fx, "Adjustment", "Adj", "scrHead,check,1,1,Vendor\r\nscrHead,check,8,1,Ref, no\r\n", "keep");
    ScreenOptions o = opened("Adjustment", key, false);
    QVERIFY(o.rows[1].checked); // as stored, until OK
    QCOMPARE(o.rows[8].caption, QStringLiteral("Ref")); // cut at the comma
    QCOMPARE(o.rows[12].caption, QStringLiteral("Check1"));
    // Row 45 ends up in two places on OK: in the template text like other rows, and in the
    // settings file as 1 under the kind's name.
    o.setChecked(45, true);
    o.rows[13].caption = "Two, parts";
    QVERIFY(o.ok().ok);

    const QString screen = fx.scalar("select TemplateScreen from Template where PKey=?", {key}).toString();
    const QStringList lines = screen.split("\r\n");
    // Each of the 55 rows ends in CRLF, so the split gives 55 lines and one empty piece after the
    // last line end.
    QCOMPARE(lines.size(), 56);
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i < 55; ++i)
        QVERIFY2(lines[i].startsWith(QStringLiteral("scrHead,check,%1,").arg(i)), qPrintable(lines[i]));
    // The row was loaded as checked and is written as 0, because OK clears a row hidden for the
    // kind. Its caption stays.
    QCOMPARE(lines[1], QStringLiteral("scrHead,check,1,0,Vendor"));
    QCOMPARE(lines[13], QStringLiteral("scrHead,check,13,0,Two, parts")); // stored as typed
    QCOMPARE(fx.scalar("select TemplatePrint from Template where PKey=?", {key}).toString(), QStringLiteral("keep"));
    QCOMPARE(modINI::ReadIniValue(ProgramFolder::file("Kestrova.ini"), "PrintWithoutPreview", "Adjustment", ""),
             QStringLiteral("1"));
    // templ.txt holds the same rows as quoted strings joined in Basic style, with one vbCrLf for
    // each of the 55 rows.
    const QString templ = Module1::ReadTextFile(ProgramFolder::file("templ.txt"));
    QVERIFY(templ.startsWith("\"scrHead,check,0,0,Adjustment\" & vbCrLf & _\r\n"));
    QCOMPARE(templ.count("vbCrLf"), 55);
}

void tst_ScreenOptions::locationRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("exclusive");
    QTest::newRow("Invoice") << "Invoice" << true;
    QTest::newRow("WorkOrder") << "WorkOrder" << true;
    QTest::newRow("Estimate") << "Estimate" << false;
    QTest::newRow("Adjustment") << "Adjustment" << false;
}

// The order of calls shows the exclusion both ways: checking 17 clears 33, then checking 33 clears
// 17. For Estimate and Adjustment both rows stay checked throughout.
void tst_ScreenOptions::locationRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(bool, exclusive);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    ScreenOptions o = opened(kind, -1, true);
    o.setChecked(33, true);
    o.setChecked(17, true);
    QCOMPARE(o.rows[33].checked, !exclusive);
    o.setChecked(33, true);
    QCOMPARE(o.rows[17].checked, !exclusive);
    // The caption of a row can be edited just while the row is checked.
    QVERIFY(o.captionEnabled(33));
    o.setChecked(33, false);
    QVERIFY(!o.captionEnabled(33));
}

void tst_ScreenOptions::dtsRoundTrip()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    ScreenOptions o = opened("POrder", -1, true);
    o.setChecked(7, true); // hidden for purchase orders: written unchecked
    o.rows[5].caption = "When";
    const QString path = dir.file("po.dts");
    QVERIFY(o.writeDts(path, nullptr));
    const QString file = Module1::ReadTextFile(path);
    QCOMPARE(file.count("\r\n"), 55);
    QVERIFY(file.contains("\"scrHead,check,5,1,When\"\r\n"));
    QVERIFY(file.contains("\"scrHead,check,7,0,"));
    // An export stores nothing in the table, and it works while the template still has no name.
    QCOMPARE(fx.count("Template"), 0);

    ScreenOptions other = opened("POrder", -1, true);
    // Row 5 is turned off first, so the check seen after the import can only have come from the
    // file.
    other.setChecked(5, false);
    QVERIFY(other.importDts(path).ok);
    QVERIFY(other.rows[5].checked);
    QCOMPARE(other.rows[5].caption, QStringLiteral("When"));
}

// An import detaches the object from the template it was opened with: the name is emptied and the
// next OK inserts a row, so the stored template cannot be overwritten by the imported rows.
void tst_ScreenOptions::importStartsNewTemplate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    const qint32 key = insertTemplate(fx, "Invoice", "Stored", "scrHead,check,3,1,Ship\r\n", "print");
    // The last line has no line end and must still be read, as row 4.
    Module1::WriteTextFile(dir.file("in.dts"), "\"scrHead,check,3,0,Ship\"\r\n\"scrHead,check,4,1,No\"");
    ScreenOptions o = opened("Invoice", key, false);
    QVERIFY(o.importDts(dir.file("in.dts")).ok);
    QVERIFY(o.isNewRow());
    QVERIFY(o.templateName.isEmpty());
    QVERIFY(!o.rows[3].checked && o.rows[4].checked);
    QCOMPARE(o.ok().message, QStringLiteral("You should enter a  Template name"));
    o.templateName = "Imported";
    QVERIFY(o.ok().ok);
    QVERIFY(o.pbKey != key);
    QCOMPARE(fx.rows("select TemplateName, TemplateScreen from Template where PKey=" + QString::number(key)),
             QStringList{"Stored|scrHead,check,3,1,Ship\r\n"});
    QCOMPARE(fx.count("Template"), 2);
}

// A refused file must leave the object as it was, with its name, its stored state and its rows.
void tst_ScreenOptions::importRefusesOtherFiles()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    const qint32 key = insertTemplate(fx, "Invoice", "Stored", "scrHead,check,3,1,Ship\r\n");
    // The content holds the word scrHead and some commas but no proper row line, so finding the
    // word alone must not be enough to accept a file.
    QFile bin(dir.file("picture.dts"));
    QVERIFY(bin.open(QIODevice::WriteOnly));
    bin.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR,,,scrHead", 29));
    bin.close();
    ScreenOptions o = opened("Invoice", key, false);
    const ScreenOptions::Outcome out = o.importDts(bin.fileName());
    QVERIFY(!out.ok);
    QCOMPARE(out.message, QStringLiteral("The file is not a screen template file."));
    QVERIFY(!o.isNewRow());
    QCOMPARE(o.templateName, QStringLiteral("Stored"));
    QVERIFY(o.rows[3].checked);
    // A missing file changes nothing either.
    QVERIFY(!o.importDts(dir.file("missing.dts")).ok);
    QVERIFY(!o.isNewRow());
}

TRO_TEST_MAIN(tst_ScreenOptions)
#include "tst_screenoptions.moc"
