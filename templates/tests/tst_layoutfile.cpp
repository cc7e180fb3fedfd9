/*
 * Sends layout designs through template files on disk, checking the written bytes on one side and
 * the design read back on the other. A test starts from default layout text or a small hand-built
 * LayoutDesign, writes it with LayoutFile::write and hands the path to LayoutFile::read, whose
 * result holds ok, a message and the design. The last tests cover the remembered file name and the
 * Save As and Import commands, driven by answers queued in advance instead of real dialogs. Each
 * test creates its ProgramDir first, and only then asks for paths in it or from ProgramFolder.
 */
#include "templates/defaults/DefaultLayouts.h"
#include "templates/files/LayoutFile.h"
#include "templates/ui/LayoutFileCommands.h"

#include "core/FileRoutines.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"
#include "templates/tests/LayoutBuilder.h"

#include <QtTest>

// Layout template files: what Save As writes, what the import reads back,
// the pictures a file cannot carry, and the files that are refused.

using namespace Layout;


class tst_LayoutFile : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void quotedForm();
    void databaseFormReadsTheSame();
    void pictures();
    void refused_data();
    void refused();
    void rememberedFile();
    void saveAsAndImportCommands();
};

// The rows carry the functions that build the text, not the text itself, so each layout is built
// inside roundTrip, once its ProgramDir exists.
void tst_LayoutFile::roundTrip_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("kind");
    QTest::newRow("invoice") << Builder(ModuleSQL::DefaultInvoiceLayout) << QString();
    QTest::newRow("sales order (escaped comma)") << Builder(ModuleSQL::DefaultOrderLayout) << QString();
    QTest::newRow("item label (barcode)") << Builder(ModuleSQL::DefaultItemLabelLayout) << QStringLiteral("Product");
    QTest::newRow("RMA ticket") << Builder(ModuleSQL::DefaultRMALayout) << QString();
}

void tst_LayoutFile::roundTrip()
{
    QFETCH(Builder, build);
    QFETCH(QString, kind);
    TestSupport::ProgramDir dir;
    const QString text = build();
    // The logo named by the defaults exists, so the reference survives.
    QFile logo(ProgramFolder::file("3DLRSIGN.wmf"));
    // Opening for writing creates the file, and an empty one is enough: what counts is that the
    // picture exists, not what it holds.
    QVERIFY(logo.open(QIODevice::WriteOnly));
    logo.close();

    // The design comes from the default text, so the last comparison closes the circle: text,
    // design, file, design, text. It also demands that the defaults are already in the writer's
    // own form, down to record order and number format.
    const LayoutDesign design = readLayoutText(text).design;
    const QString path = dir.file("layout.dtm");
    QString error;
    QVERIFY2(LayoutFile::write(path, design, &error), qPrintable(error));
    const LayoutFile::ReadResult r = LayoutFile::read(path, kind);
    QVERIFY(r.ok);
    QVERIFY(r.message.isEmpty());
    QCOMPARE(writeLayoutText(r.design).text, text);
}

void tst_LayoutFile::quotedForm()
{
    TestSupport::ProgramDir dir;
    LayoutDesign d;
    LayoutLabel l;
    l.band = Band::Head;
    l.index = 1;
    l.top = 1792;
    l.left = 392;
    l.height = 288;
    l.width = 972;
    l.text = QStringLiteral("Name");
    d.labels << l;
    const QString path = dir.file("one.dtm");
    QVERIFY(LayoutFile::write(path, d));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the carriage return on each line, so the expected values
    // below end in \r and prove the CR LF ending.
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.value(0), QByteArray("\"document\",\"\"\r"));
    QCOMPARE(lines.value(1), QByteArray("\"main\",\"head\",972,8652,-2147483634,\"\"\r"));
    QCOMPARE(lines.value(5), QByteArray("\"picHead\",\"label\",1,1792,392,288,972,-2147483643,0,\"norm\",\"norm\","
                                        "\"Arial\",\"8\",\"Name\",\"\",0,\"data\",\"norm\",0\r"));
    // The broken bar of an escaped line break is one byte of the code page.
    const QByteArray order = [] {
        // The bytes are read out before this second folder goes out of scope, and the outer one
        // stays alive meanwhile.
        TestSupport::ProgramDir inner;
        const QString p = inner.file("o.dtm");
        LayoutFile::write(p, readLayoutText(ModuleSQL::DefaultInvoiceLayout()).design);
        QFile g(p);
        g.open(QIODevice::ReadOnly);
        return g.readAll();
    }();
    // In UTF-8 the broken bar would be the two bytes C2 A6, and the C2 between the word and A6
    // would make this search fail.
    QVERIFY(order.contains("\"Invoice\xA6\""));
}

void tst_LayoutFile::databaseFormReadsTheSame()
{
    TestSupport::ProgramDir dir;
    const QString text = ModuleSQL::DefaultEstimateLayout();
    // The unquoted text goes straight to disk, past LayoutFile::write, so the reader has to take
    // records without quotes from a file as well.
    Module1::WriteTextFile(dir.file("bare.dtm"), text);
    const LayoutFile::ReadResult r = LayoutFile::read(dir.file("bare.dtm"), QString());
    QVERIFY(r.ok);
    QCOMPARE(r.design.elementCount(), readLayoutText(text).design.elementCount());
}

void tst_LayoutFile::pictures()
{
    TestSupport::ProgramDir dir;
    QFile picture(dir.file("mine.jpg"));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.close();
    LayoutDesign d;
    // One reference for each case the reader tells apart: an existing file is kept, an image key
    // and a missing file are both replaced by the logo.jpg path, and an empty reference stays
    // empty.
    for (const QString &ref : {dir.file("mine.jpg"), QStringLiteral("-120001"), dir.file("gone.jpg"), QString()}) {
        LayoutImage i;
        i.index = int(d.images.size()) + 1;
        i.reference = ref;
        d.images << i;
    }
    QVERIFY(LayoutFile::write(dir.file("p.dtm"), d));
    const LayoutFile::ReadResult r = LayoutFile::read(dir.file("p.dtm"), QString());
    QVERIFY(r.ok);
    const QString logo = ProgramFolder::file("logo.jpg");
    QCOMPARE(r.design.images.size(), 4);
    QCOMPARE(r.design.images[0].reference, dir.file("mine.jpg"));
    QCOMPARE(r.design.images[1].reference, logo); // an image key names no file
    QCOMPARE(r.design.images[2].reference, logo);
    QCOMPARE(r.design.images[3].reference, QString());
}

void tst_LayoutFile::refused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("elementsKept");
    // The explicit length matters: a QByteArray made from the bare literal would end at the first
    // zero byte.
    QTest::newRow("a picture") << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0,,,,\r\n\x01\x02,picHead", 26) << QString()
                               << "The file is not a layout template." << 0;
    QTest::newRow("a settings file") << QByteArray("[Invoice]\r\nTemplate=C:\\a.dtm\r\n") << QString()
                                     << "The file is not a layout template." << 0;
    QTest::newRow("a screen template") << QByteArray("\"scrHead,check,5,1,Date\"\r\n") << QString()
                                       << "The file is not a layout template." << 0;
    QTest::newRow("document layout into a label designer")
        << QByteArray("\"document\",\"Invoice\"\r\n") << QStringLiteral("CustomerLabel") << "It is not label template" << 0;
    // The element stands before the kind record, so it has been read by the time the kind proves
    // wrong, and the design keeps it: 1 element, not 0.
    QTest::newRow("another label kind after elements")
        << QByteArray("\"picFooter\",\"label\",1,1,1,288,900,0,0,\"norm\",\"norm\",\"Arial\",\"8\",\"A\",\"\",0,\"data\",\"norm\",0\r\n"
                      "\"document\",\"VendorLabel\"\r\n")
        << QStringLiteral("CustomerLabel") << "It is not label template" << 1;
}

void tst_LayoutFile::refused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(int, elementsKept);
    TestSupport::ProgramDir dir;
    QFile f(dir.file("x.dtm"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the bytes to disk before LayoutFile::read goes to the file by its name.
    f.close();
    const LayoutFile::ReadResult r = LayoutFile::read(f.fileName(), kind);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, message);
    QCOMPARE(int(r.design.elementCount()), elementsKept);

    // A file that does not exist: no message, an empty design.
    const LayoutFile::ReadResult missing = LayoutFile::read(dir.file("none.dtm"), kind);
    // The empty message is how a caller tells a missing file from a refused one, as ok is false
    // for both.
    QVERIFY(!missing.ok && missing.message.isEmpty() && missing.design.elementCount() == 0);
}

void tst_LayoutFile::rememberedFile()
{
    TestSupport::ProgramDir dir;
    const QString def = LayoutFile::defaultFile("Invoice");
    QCOMPARE(def, ProgramFolder::file("Invoice.dtm"));
    // Nothing is remembered yet, so the second argument comes back. Once a value is stored it wins
    // over that default, even when it is empty, as the last check shows.
    QCOMPARE(LayoutFile::rememberedFile("Invoice", def), def);
    LayoutFile::rememberFile("Invoice", dir.file("mine.dtm"));
    QCOMPARE(LayoutFile::rememberedFile("Invoice", def), dir.file("mine.dtm"));
    // Closing without a file in use leaves an empty value: callers then offer none.
    LayoutFile::rememberFile("Invoice", QString());
    QCOMPARE(LayoutFile::rememberedFile("Invoice", def), QString());
}

void tst_LayoutFile::saveAsAndImportCommands()
{
    TestSupport::ProgramDir dir;
    // Answers are used in the order they are queued, so the file choice must come before the
    // answer to the replace question. The recorded requests follow the same order: 0 is the file
    // dialog, 1 the box after it. Clearing between steps starts the numbering again at 0.
    TestSupport::DialogRecorder boxes;
    const LayoutDesign design = readLayoutText(ModuleSQL::DefaultWorkOrderLayout()).design;
    const QString path = dir.file("wo.dtm");
    Module1::WriteTextFile(path, "old");

    // Replacing an existing file: No keeps it, Yes writes the design.
    boxes.answer(Dialogs::Ok, path);
    boxes.answer(Dialogs::No);
    QCOMPARE(LayoutFileCommands::saveAs(design, "WorkOrder"), QString());
    QCOMPARE(boxes.requests().value(0).title, QStringLiteral("Save Template"));
    QCOMPARE(boxes.requests().value(0).defaultText, ProgramFolder::file("WorkOrder"));
    QCOMPARE(boxes.requests().value(1).text, QStringLiteral("Are you sure you want to replace existing file?"));
    QCOMPARE(boxes.requests().value(1).defaultButton, int(Dialogs::DefaultButton2));
    QCOMPARE(Module1::ReadTextFile(path), QStringLiteral("old\r\n"));
    boxes.clear();
    // No wo2.dtm exists yet, so no replace question comes up and one answer is enough.
    boxes.answer(Dialogs::Ok, dir.file("wo2")); // the extension is added
    QCOMPARE(LayoutFileCommands::saveAs(design, "WorkOrder"), dir.file("wo2.dtm"));
    boxes.clear();
    boxes.answer(Dialogs::Ok, path);
    boxes.answer(Dialogs::Yes);
    QCOMPARE(LayoutFileCommands::saveAs(design, "WorkOrder"), path);

    // Import: the design read, or the refusal shown.
    boxes.clear();
    // This import relies on the Yes above having put the work order design into wo.dtm. The path
    // that counts is the one answered in the dialog, not the x.dtm passed in.
    boxes.answer(Dialogs::Ok, path);
    QString chosen;
    LayoutFile::ReadResult r = LayoutFileCommands::import(dir.file("x.dtm"), QString(), &chosen);
    QCOMPARE(boxes.requests().value(0).title, QStringLiteral("Open Template File"));
    QCOMPARE(chosen, path);
    QVERIFY(r.ok);
    QCOMPARE(writeLayoutText(r.design).text, ModuleSQL::DefaultWorkOrderLayout());
    boxes.clear();
    // Queuing the answer does not need the file; it only has to be written before import runs.
    boxes.answer(Dialogs::Ok, dir.file("Kestrova.ini"));
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "Invoice", "Template", "x");
    r = LayoutFileCommands::import(QString(), QString(), &chosen);
    QVERIFY(!r.ok);
    QCOMPARE(boxes.texts().value(1), QStringLiteral("The file is not a layout template."));
    boxes.clear();
    boxes.answer(Dialogs::Cancel, QString());
    r = LayoutFileCommands::import(QString(), QString(), &chosen);
    // Cancel leaves chosen empty and shows no further box, whereas a refusal adds a second one
    // with the message.
    QVERIFY(!r.ok && chosen.isEmpty() && boxes.requests().size() == 1);
}

TRO_TEST_MAIN(tst_LayoutFile)
#include "tst_layoutfile.moc"
