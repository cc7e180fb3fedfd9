// The master lists' files on both engines: the CSV export read back by
// Python's csv module and by the table import into an empty database, the
// renaming of items from such a file, and the XML rowset files of tables and
// assemblies with the initial receiving of the imported stock.
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "masterdata/ListFiles.h"
#include "exchange/TableImport.h"
#include "items/BarCodes.h"
#include "items/InitialReceiving.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RecordsetXml.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// No keys are given, so in an empty table TV5 becomes item 1 and Tools item 2. TV5 carries a
// double quote and a comma to exercise the CSV quoting, and Tools has Nulls in its bar code,
// serial and location. The code C-2 is the one a later test tries to give to a second item.
const char *const itemRows =
    "INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Main','Main'),(4,'Shop','Shop');\n"
    "INSERT INTO Product (ProductName, FullName, InvDescription, PODescription, ProductCode, BarCode, ListPrice, SalesPrice,\n"
    "                     YourCost, TaxInv, TaxPo, ProdType, Serial, StorageLoc)\n"
    "  VALUES ('TV5','TV5','5\" screen','a, b','C-1','4006381333931',10.5,19.99,8.25,1,0,2,'M-7','Shelf 2'),\n"
    "         ('Tools','Tools','Tool box','Box','C-2',NULL,0,0,0,0,0,2,NULL,NULL);\n";

// Fills the table with four items whose keys follow from the order of insertion: TV5 1, Tools 2,
// Pen 3, Saw 4. The tests address items by these numbers, so a new item belongs at the end.
void addItems(const SharedConnectionFixture &fx)
{
    fx.script(QString::fromLatin1(itemRows));
    // The values are bound as parameters, so the line break inside the description reaches both
    // engines unchanged, with no escape in the SQL text.
    fx.exec("INSERT INTO Product (ProductName, FullName, InvDescription, PODescription, ProductCode, ListPrice, SalesPrice, "
            "YourCost, TaxInv, TaxPo, ProdType) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
            {"Pen", "Pen", "line one\r\nline two", "Pen", "C-3", 0.1, 0.25, 0.05, 1, 1, 2});
    // Parent 2 is Tools, and the full name repeats that as Tools:Saw. The renaming test needs such
    // a sub-item.
    fx.exec("INSERT INTO Product (ProductName, FullName, Parent, InvDescription, PODescription, ProdType) "
            "VALUES (?,?,?,?,?,?)",
            {"Saw", "Tools:Saw", 2, "Saw", "Saw", 2});
}

// The rows of a CSV file as Python's csv module reads them.
QList<QStringList> pythonRows(const QString &path)
{
    // The path travels as an argument and not inside the script, so no character in it needs
    // quoting. Opening with newline='' keeps Python from changing CR LF inside a cell, and JSON
    // brings such cells back whole.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv,json,sys\n"
                            "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                            "    print(json.dumps(list(csv.reader(f))))\n"),
             path});
    // A Python that does not start, takes over 30 seconds or ends with an error gives an empty
    // list, which the row count checks of the item exports turn into a failure.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<QStringList> rows;
    for (const QJsonValue &r : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &c : r.toArray())
            cells << c.toString();
        rows << cells;
    }
    return rows;
}

// Builds a rowset in memory and writes it as an XML file, so a test can hold rows that no database
// has. Names and types run in parallel, and each row lists its values in the same order. Without
// rows the file still describes its fields, which is the case of an empty list.
void writeRowset(const QString &path, const QStringList &names, const QList<int> &types, const QList<QVariantList> &rows)
{
    ado::Recordset rs;
    // Text fields are declared 255 long; for the numeric types the size is given as 0.
    for (int i = 0; i < names.size(); ++i)
        rs.appendField(names.at(i), types.at(i), types.at(i) == ado::adVarWChar ? 255 : 0);
    rs.Open();
    for (const QVariantList &r : rows) {
        rs.AddNew();
        for (int i = 0; i < r.size(); ++i)
            rs.setValue(i, r.at(i));
        rs.Update();
    }
    // Adding rows leaves the rowset standing on the last one, so it is moved back before being
    // written.
    rs.MoveFirst();
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QXmlStreamWriter out(&f);
    out.writeStartDocument();
    ado::writeRowsetXml(out, rs);
    out.writeEndDocument();
}

// Turns each outcome other than Read into a null pointer, which callers check before using the
// rows. Tests that must tell Wrong from Empty call readRowsetFile themselves.
ado::RecordsetPtr readRowset(const QString &path)
{
    ado::RecordsetPtr rows;
    if (ListFiles::readRowsetFile(path, rows) != ListFiles::ReadOutcome::Read)
        return {};
    return rows;
}

}

// Each slot runs once per engine row, and those that need a database make their own fixture, so no
// rows pass from one test to the next. The one thing carried between engines is the stored file in
// xmlLengthsAreTheSchemas.
class TestListFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // Set once for the whole run, so that the amounts do not hang on whatever value the module
    // starts with.
    void initTestCase() { Module1::AmountDecimals = 2; }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void csvExport();
    void recordsetToCsv();
    void exportedItemsImportBack();
    void formulaTextImportsBack();
    void renaming();
    void tableXml();
    void itemXmlWithStock();
    void itemXmlBarCodeOfAnotherItem();
    void assemblyXml();
    void unusableNumbersRefused_data();
    void unusableNumbersRefused();
    void xmlLengthsAreTheSchemas_data();
    void xmlLengthsAreTheSchemas();
};

// Looks at the raw bytes first, since a CSV reader hides quotes and line ends, and then at the
// cells as an independent reader sees them.
void TestListFiles::csvExport()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    addItems(fx);
    QTemporaryDir dir;
    const QString path = dir.filePath("ListProduct.csv");
    QString error;
    QVERIFY2(ListFiles::writeExportCsv("Product", path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\"ProductName\",\"InvDescription\",\"PODescription\",\"BarCode\",\"VendorPrice\""));
    // A quote inside a cell is doubled: 5" screen is written as "5"" screen".
    QVERIFY(bytes.contains("\"5\"\" screen\""));
    // The title line ends with ProductKey and a single CR LF, and the first item follows directly.
    QVERIFY(bytes.contains("\"ProductKey\"\r\n\"TV5\""));
    QVERIFY(bytes.contains(",\"\",")); // Null as two quotes
    // The last line is Saw with key 4. Together with the next check this proves exactly one line
    // end at the close of the file.
    QVERIFY(bytes.endsWith("\"4\"\r\n"));
    QVERIFY(!bytes.endsWith("\r\n\r\n"));

    const QList<QStringList> rows = pythonRows(path);
    // One title line and four items. The line break inside Pen's description must not produce a
    // sixth row.
    QCOMPARE(rows.size(), 5);
    const QStringList head = rows.first();
    QCOMPARE(head.first(), QString("ProductName"));
    QCOMPARE(head.last(), QString("ProductKey"));
    QCOMPARE(head.indexOf("BarCode"), 3);
    QCOMPARE(head.indexOf("Manufacturer"), 19);
    const QStringList tv = rows.at(1);
    QCOMPARE(tv.at(head.indexOf("InvDescription")), QString("5\" screen"));
    QCOMPARE(tv.at(head.indexOf("PODescription")), QString("a, b"));
    // The titles are not the column names. BarCode is filled from ProductCode while Manufacturer
    // is filled from the BarCode column, so matching by name alone would put the codes in the
    // wrong places.
    QCOMPARE(tv.at(head.indexOf("BarCode")), QString("C-1"));            // from ProductCode
    QCOMPARE(tv.at(head.indexOf("Manufacturer")), QString("4006381333931")); // from BarCode
    QCOMPARE(tv.at(head.indexOf("VendorPrice")), QString("10.5"));
    QCOMPARE(tv.at(head.indexOf("SalesPrice")), QString("19.99"));
    QCOMPARE(tv.at(head.indexOf("TaxInv")), QString("1"));
    QCOMPARE(tv.at(head.indexOf("TaxPo")), QString("0"));
    // Likewise Model holds the Serial column and Color the StorageLoc column.
    QCOMPARE(tv.at(head.indexOf("Model")), QString("M-7"));
    QCOMPARE(tv.at(head.indexOf("Color")), QString("Shelf 2"));
    // Row 3 is Pen; its CR LF is still there after the trip through Python.
    QCOMPARE(rows.at(3).at(head.indexOf("InvDescription")), QString("line one\r\nline two"));
    QCOMPARE(tv.at(head.indexOf("Department")), QString("")); // Null

    // Customers: the number first, then the 27 address columns.
    // An empty list gives its header line alone.
    QCOMPARE(ListFiles::exportCsv("Customer").count("\r\n"), 1);
    QVERIFY(ListFiles::exportCsv("Vendor").startsWith("\"VendorNomer\",\"CompanyName\""));
    fx.exec("INSERT INTO Customer (CustomNomer, CompanyName, FullName) VALUES (?,?,?)", {"C1", "O'Brien, Sons", "OB"});
    QVERIFY(ListFiles::writeExportCsv("Customer", dir.filePath("c.csv"), &error));
    const QList<QStringList> customers = pythonRows(dir.filePath("c.csv"));
    // Checked on the title line: 1 number and 27 address columns.
    QCOMPARE(customers.first().size(), 28);
    QCOMPARE(customers.first().first(), QString("CustomNomer"));
    QCOMPARE(customers.at(1).mid(0, 2), (QStringList{"C1", "O'Brien, Sons"}));
}

// Needs no database: the rowset is built in memory. It checks the converter alone, whose flag
// switches the title line and whose last argument is the text written for Null.
void TestListFiles::recordsetToCsv()
{
    ado::Recordset rs;
    rs.appendField("Name", ado::adVarWChar, 50);
    rs.appendField("Qty", ado::adDouble);
    rs.Open();
    rs.AddNew();
    rs.setValue(0, QString("say \"hi\""));
    rs.setValue(1, 2.5);
    rs.Update();
    rs.AddNew();
    rs.setValue(0, QVariant());
    rs.setValue(1, 3.0);
    rs.Update();
    rs.MoveFirst();
    // There is no line end after the last row here, unlike in an exported file. The Null name
    // becomes two quotes, and 3.0 is written as 3.
    QCOMPARE(Module1::RecordsetToCsv(rs, true, QString()),
             QString("\"Name\",\"Qty\"\r\n\"say \"\"hi\"\"\",\"2.5\"\r\n\"\",\"3\""));
    // Back to the first row, both to read its value and to give the second conversion all the
    // rows. The single quotes in the value show that the doubling happened in the output only.
    rs.MoveFirst();
    QCOMPARE(rs.value(0).toString(), QString("say \"hi\"")); // the rowset itself unchanged
    QCOMPARE(Module1::RecordsetToCsv(rs, false, "NULL"), QString("\"say \"\"hi\"\"\",\"2.5\"\r\n\"NULL\",\"3\""));
}

// Exports from one database, imports into an empty one of the same engine and compares the items.
// The titles of the export have to be understood by the import's own first pairs, because nobody
// corrects them here.
void TestListFiles::exportedItemsImportBack()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QTemporaryDir dir;
    const QString path = dir.filePath("ListProduct.csv");
    // ProductKey is not compared and only gives the order, since the import hands out keys of its
    // own.
    const QString columns =
        "ProductName, InvDescription, PODescription, ProductCode, ListPrice, YourCost, SalesPrice, Weight, KeyCode, "
        "TaxInv, TaxPo, Serial, Adjust, BarCode, StorageLoc, ProdType, FullName";
    QStringList before;
    {
        // The inner block ends this fixture before the next one asks for a database on the same
        // engine.
        SharedConnectionFixture fx(engine);
        addItems(fx);
        QString error;
        QVERIFY(ListFiles::writeExportCsv("Product", path, &error));
        before = fx.rows("select " + columns + " from Product order by ProductKey");
    }
    SharedConnectionFixture empty(engine);
    TestSupport::ProgramDir program;
    // Makes sure that the items compared later come from the import and were not left over from
    // the first half.
    QCOMPARE(empty.count("Product"), 0);
    Exchange::TableImport imp;
    imp.pbRegim = "Product";
    imp.pbKeyField = "ProductName";
    imp.pbFileName = path;
    imp.pbSQLstring = "Select ProductKey,ProductName,InvDescription,PODescription,ProductCode,ListPrice,YourCost,"
                      "SalesPrice,SalesPrice2,SalesPrice3,SalesPrice4,Weight,KeyCode,TaxInv,TaxPo,MaxQuantity,MinQuantity,"
                      "TargetQuantity,Serial ,Adjust ,BarCode , StorageLoc ,ProdType,FullName,TemplateKey from Product";
    // The order matters: the destination fields are opened from the select text, then the file is
    // loaded, and only then can initialPairs match the two.
    imp.openDestination();
    QString error;
    QVERIFY2(imp.loadCsv("2", &error), qPrintable(error));
    const Exchange::TableImport::Result r = imp.runImport(imp.initialPairs());
    // TV5, Tools, Pen and Saw; the sub-item comes in like the others.
    QCOMPARE(r.added, 4);
    QVERIFY(r.rejected.isEmpty());
    // A Null text and an empty one read alike in a CSV file (and on screen).
    QStringList after = empty.rows("select " + columns + " from Product order by ProductKey");
    // Both lists are treated alike, so a Null on one side and an empty text on the other compare
    // as equal.
    for (QStringList *rows : {&before, &after})
        for (QString &r : *rows) {
            QStringList cells = r.split(u'|');
            // The pattern is anchored at both ends: only a cell that is exactly NULL is emptied,
            // and a text that merely contains the word stays.
            cells.replaceInStrings(QRegularExpression("^NULL$"), QString());
            r = cells.join(u'|');
        }
    QCOMPARE(after, before);
}

// Names a spreadsheet would run as formulas: no cell of the export begins
// with a formula character (read by Python's csv module) unless it is a
// plain number, and the program's own import gives back each name exactly.
void TestListFiles::formulaTextImportsBack()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QTemporaryDir dir;
    const QString path = dir.filePath("ListProduct.csv");
    // The first six names begin with the characters =, +, -, @, tab and carriage return. The next
    // two already start with apostrophes before such a character, so the import must tell the
    // export's apostrophe from the item's own. The last three must leave the program unchanged: a
    // number, and apostrophes before or inside ordinary text.
    const QStringList names = {"=cmd|' /C calc'!A0", "+1+2",  "-2+3",      "@SUM(A1:A2)", "\tTab",
                               "\rReturn",          "'=x",   "''+y",      "-5",          "O'Brien",
                               "'plain"};
    {
        SharedConnectionFixture fx(engine);
        // The text goes into both name and description, so two columns are tested. FullName gets a
        // neutral F0, F1 and so on.
        for (qsizetype i = 0; i < names.size(); ++i)
            fx.exec("INSERT INTO Product (ProductName, FullName, InvDescription, ProdType) VALUES (?,?,?,2)",
                    {names[i], QStringLiteral("F%1").arg(i), names[i]});
        QString error;
        QVERIFY2(ListFiles::writeExportCsv("Product", path, &error), qPrintable(error));
    }
    const QList<QStringList> rows = pythonRows(path);
    QCOMPARE(rows.size(), names.size() + 1);
    // Accepts a sign only before one complete number: -5 and +1.5e3 match, while +1+2 and -2+3 do
    // not and so need the apostrophe.
    const QRegularExpression number("^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$");
    // The title line is checked together with the items.
    for (const QStringList &row : rows)
        for (const QString &cell : row)
            QVERIFY2(cell.isEmpty() || !QString("=+-@\t\r").contains(cell[0]) || number.match(cell).hasMatch(),
                     qPrintable(cell));
    const int nameAt = int(rows.first().indexOf("ProductName"));
    // Row 0 holds the titles, so row 1 is the first name, row 9 is -5 and row 10 is O'Brien. Only
    // the first of these gains an apostrophe.
    QCOMPARE(rows.at(1).at(nameAt), QString("'=cmd|' /C calc'!A0"));
    QCOMPARE(rows.at(9).at(nameAt), QString("-5"));
    QCOMPARE(rows.at(10).at(nameAt), QString("O'Brien"));

    SharedConnectionFixture empty(engine);
    TestSupport::ProgramDir program;
    Exchange::TableImport imp;
    imp.pbRegim = "Product";
    imp.pbKeyField = "ProductName";
    imp.pbFileName = path;
    imp.pbSQLstring = "Select ProductKey,ProductName,InvDescription,PODescription,ProductCode,ListPrice,YourCost,"
                      "SalesPrice,SalesPrice2,SalesPrice3,SalesPrice4,Weight,KeyCode,TaxInv,TaxPo,MaxQuantity,MinQuantity,"
                      "TargetQuantity,Serial ,Adjust ,BarCode , StorageLoc ,ProdType,FullName,TemplateKey from Product";
    imp.openDestination();
    QString error;
    QVERIFY2(imp.loadCsv("2", &error), qPrintable(error));
    const Exchange::TableImport::Result r = imp.runImport(imp.initialPairs());
    // All eleven names count as different items, so '=x, for one, was not taken for a repeat of
    // another name.
    QCOMPARE(r.added, int(names.size()));
    QVERIFY(r.rejected.isEmpty());
    // The first name contains the separator character itself. That does no harm here, because
    // whole lines are compared and never split.
    QStringList expected;
    for (const QString &n : names)
        expected << n + u'|' + n;
    QCOMPARE(empty.rows("select ProductName, InvDescription from Product order by ProductKey"), expected);
}

// Renaming goes by the key in the last column and takes the new name from the first. The steps
// build on each other: a refused file, an unchanged export, a mixed file and finally the renaming
// of a parent.
void TestListFiles::renaming()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    addItems(fx);
    QTemporaryDir dir;
    // Each call overwrites the same file. The QFile closes as the lambda returns, so the text is
    // on disk before renameItems opens it.
    auto file = [&](const QByteArray &text) {
        const QString path = dir.filePath("rename.csv");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    };
    // The last column must be ProductKey.
    const ListFiles::RenameResult wrong = ListFiles::renameItems(file("ProductName,ProductKey,Other\r\nX,1,2\r\n"));
    // ProductKey is present but stands second, and that is enough to refuse the file. TV5 keeps
    // its name although the line names key 1.
    QVERIFY(!wrong.correctFile);
    QCOMPARE(fx.scalar("select ProductName from Product where ProductKey=1").toString(), QString("TV5"));
    QCOMPARE(ListFiles::NotCorrectCsv, QString("It's not a correct csv file"));

    // An unchanged export renames nothing, sub-items included.
    QString error;
    QVERIFY(ListFiles::writeExportCsv("Product", dir.filePath("all.csv"), &error));
    // Saw is exported under its short name while its full name is Tools:Saw. The zero shows that
    // this difference is not taken for a renaming.
    QCOMPARE(ListFiles::renameItems(dir.filePath("all.csv")).updated, 0);

    // Five lines, of which two count. Pen is refused for item 1 because item 3 still bears that
    // name when the first line is read, even though the second line renames item 3.
    const ListFiles::RenameResult r = ListFiles::renameItems(file(
        "\"ProductName\",\"InvDescription\",\"ProductKey\"\r\n"
        "\"Pen\",\"x\",\"1\"\r\n"          // already an item's full name: skipped
        "\"O'Brien pen\",\"x\",\"3\"\r\n"  // apostrophe kept
        "\"Hacksaw\",\"x\",\"4\"\r\n"      // sub-item of Tools
        "\"\",\"x\",\"2\"\r\n"             // blank: skipped
        "\"Ghost\",\"x\",\"abc\"\r\n"));   // no key
    QVERIFY(r.correctFile);
    QCOMPARE(r.updated, 2);
    QCOMPARE(ListFiles::renameMessage(r.updated), QString("It was updated 2 item codes"));
    // The full name follows the new name, and for a sub-item only the last part changes: Tools:Saw
    // becomes Tools:Hacksaw.
    QCOMPARE(fx.rows("select ProductName, FullName from Product order by ProductKey"),
             (QStringList{"TV5|TV5", "Tools|Tools", "O'Brien pen|O'Brien pen", "Hacksaw|Tools:Hacksaw"}));
    // Renaming the parent carries its sub-items along.
    QCOMPARE(ListFiles::renameItems(file("ProductName,ProductKey\r\nToolbox,2\r\n")).updated, 1);
    // The renaming above counted 1, the parent itself, although the full name of its sub-item was
    // rewritten too.
    QCOMPARE(fx.scalar("select FullName from Product where ProductKey=4").toString(), QString("Toolbox:Hacksaw"));
}

// Follows the customer list out to an XML file and back, then gives the reader files it has to
// turn away.
void TestListFiles::tableXml()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    QTemporaryDir dir;
    // An empty table writes no file.
    const QString none = dir.filePath("none.xml");
    QVERIFY(!ListFiles::writeRowsetFile(ListFiles::tableExportQuery("Customer"), none));
    QVERIFY(!QFile::exists(none));

    // The ampersand and the angle brackets must be escaped in the file and come back as they were.
    // The second customer leaves most columns Null.
    fx.exec("INSERT INTO Customer (CustomNomer, CompanyName, FullName, CreditLimit) VALUES (?,?,?,?)",
            {"C1", "O'Brien & Sons <Ltd>", "OB", 150.5});
    fx.exec("INSERT INTO Customer (CustomNomer, FullName) VALUES (?,?)", {"C2", "Two"});
    const QString path = dir.filePath("ListCustomer.xml");
    QVERIFY(ListFiles::writeRowsetFile(ListFiles::tableExportQuery("Customer"), path));
    // An independent parser confirms that the file is well-formed. With --noout it prints no
    // document, and exit code 0 means that no error was found.
    QProcess lint;
    lint.start("xmllint", {"--noout", path});
    QVERIFY(lint.waitForFinished(30000));
    QCOMPARE(lint.exitCode(), 0);

    ado::RecordsetPtr rows = readRowset(path);
    QVERIFY(rows);
    // The kind is judged from the rowset itself, so a customer file offered to the vendor list is
    // recognised before anything is imported.
    QVERIFY(!ListFiles::suitsKind(*rows, "Vendor"));
    QVERIFY(ListFiles::suitsKind(*rows, "Customer"));
    // The same file again adds nothing; into an empty table it adds both rows.
    QCOMPARE(ListFiles::importTable("Customer", *rows).added, 0);
    // With C1 deleted and C2 still stored, the next import adds exactly one row. The same rowset
    // serves all three calls, so an import has to read it from the start wherever the previous one
    // stopped.
    fx.exec("DELETE FROM Customer WHERE CustomNomer='C1'");
    QCOMPARE(ListFiles::importTable("Customer", *rows).added, 1);
    QCOMPARE(ListFiles::importTable("Customer", *rows).added, 0);
    QCOMPARE(fx.rows("select CustomNomer, CompanyName, FullName, CreditLimit from Customer where CustomNomer='C1'"),
             QStringList{"C1|O'Brien & Sons <Ltd>|OB|150.5"});
    QCOMPARE(ListFiles::importQuestion(2), QString("Do you want to import 2 records?"));

    // Refused files.
    auto write = [&](const QByteArray &text) {
        QFile f(dir.filePath("bad.xml"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        f.close();
        return dir.filePath("bad.xml");
    };
    ado::RecordsetPtr bad;
    // Not XML at all: the tag is never closed.
    QCOMPARE(ListFiles::readRowsetFile(write("<not xml"), bad), ListFiles::ReadOutcome::Wrong);
    // This text is well-formed, unlike the one before, but has a document type with an external
    // entity. The outcome is Wrong as well.
    QCOMPARE(ListFiles::readRowsetFile(write("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                             "<xml>&e;</xml>"),
                                       bad),
             ListFiles::ReadOutcome::Wrong);
    // Fields without rows give Empty, an outcome of its own beside Wrong.
    writeRowset(dir.filePath("empty.xml"), {"CustomerKey", "CustomNomer"}, {ado::adInteger, ado::adVarWChar}, {});
    QCOMPARE(ListFiles::readRowsetFile(dir.filePath("empty.xml"), bad), ListFiles::ReadOutcome::Empty);
}

// Follows the stock of imported items: the import stages it on the item, and receiveStaged then
// turns it into a receiving document.
void TestListFiles::itemXmlWithStock()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // The Stock view and what it is built on are requested because the item export at the end
    // takes its On_Hand from there.
    SharedConnectionFixture fx(engine, viewsWithTheirSources({"Stock"}));
    // Old is stored with a stock of 3 and must still have it at the end, although the file offers
    // 9.
    fx.script("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Main','Main'),(4,'Shop','Shop');"
              "INSERT INTO Product (ProductName, FullName, ListPrice, Stock, Batch) VALUES ('Old','Old',1,3,0);");
    QTemporaryDir dir;
    const QStringList names{"ProductKey", "ProductName", "FullName", "ListPrice", "SalesPrice", "ListId", "Stock", "On_Hand"};
    const QList<int> types{ado::adInteger, ado::adVarWChar, ado::adVarWChar, ado::adDouble, ado::adDouble,
                           ado::adVarWChar, ado::adDouble, ado::adDouble};
    // Three rows for three cases: Lamp is new, Old is already stored, and the last has no name.
    // Only Lamp is added. Its Stock of 99 and On_Hand of 5 differ on purpose, to show which of the
    // two is used.
    writeRowset(dir.filePath("a.xml"), names, types,
                {{7, "Lamp", "Lamp", 2.5, 4.0, "Shop", 99.0, 5.0}, {8, "Old", "Old", 1.0, 1.0, QVariant(), 0.0, 9.0},
                 {9, "", "", 1.0, 1.0, QVariant(), 0.0, 1.0}});
    ado::RecordsetPtr a = readRowset(dir.filePath("a.xml"));
    QVERIFY(a);
    const ListFiles::ImportResult r = ListFiles::importTable("Product", *a);
    QCOMPARE(r.added, 1);
    QVERIFY(r.stockColumn);
    // Staged state: Stock holds the 5 from On_Hand, and Batch is -99 until the receiving is made.
    QCOMPARE(fx.rows("select ProductName, Stock, Batch, ListId from Product where ProductName='Lamp'"),
             QStringList{"Lamp|5|-99|Shop"});
    // Only what this import brought is received, at its location; Old's stock stays.
    QCOMPARE(InitialReceiving::stagedCount(), 1);
    const QString first = InitialReceiving::receiveStaged();
    // The amount is 5 x 2.5 = 12.5, from On_Hand and ListPrice. The location Shop has become
    // warehouse key 4.
    QCOMPARE(fx.rows("select d.ProductCode, d.ToDayReceiv, d.Extention, d.Warehouse, r.KeyCode from ReceiverDetail d "
                     "join Receiver r on r.ReceiverNomer = d.ReceiverNomer"),
             QStringList{"Lamp|5|12.5|4|Initial receiving"});
    // Receiving sets the staged Stock and Batch of Lamp back to 0, so a later call does not
    // receive it again.
    QCOMPARE(fx.rows("select ProductName, Stock, Batch from Product order by ProductKey"),
             (QStringList{"Old|3|0", "Lamp|0|0"}));
    // A second file receives its own item only.
    writeRowset(dir.filePath("b.xml"), names, types, {{3, "Desk", "Desk", 10.0, 20.0, QVariant(), 0.0, 2.0}});
    ado::RecordsetPtr b = readRowset(dir.filePath("b.xml"));
    QCOMPARE(ListFiles::importTable("Product", *b).added, 1);
    const QString second = InitialReceiving::receiveStaged();
    // Each receiving gets its own number, and the query below uses it to look at the second
    // document alone.
    QVERIFY(second != first);
    // Desk came without a location and is received in warehouse 1.
    QCOMPARE(fx.rows("select d.ProductCode, d.ToDayReceiv, d.Warehouse from ReceiverDetail d where d.ReceiverNomer='"
                     + second + "'"),
             QStringList{"Desk|2|1"});

    // The item export carries On_Hand from the stock query.
    QVERIFY(ListFiles::writeRowsetFile(ListFiles::tableExportQuery("Product"), dir.filePath("items.xml")));
    ado::RecordsetPtr back = readRowset(dir.filePath("items.xml"));
    QVERIFY(back);
    QVERIFY(back->fieldIndex(u"On_Hand") >= 0);
    QVERIFY(ListFiles::suitsKind(*back, "Product"));
}

// An item list file that gives a new item the bar code another item holds
// is refused whole, in words that name the code and its row.
void TestListFiles::itemXmlBarCodeOfAnotherItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // Only the first two items are needed; Tools holds the code C-2.
    fx.script(QString::fromLatin1(itemRows));
    QTemporaryDir dir;
    const QStringList names{"ProductKey", "ProductName", "FullName", "ProductCode"};
    const QList<int> types{ado::adInteger, ado::adVarWChar, ado::adVarWChar, ado::adVarWChar};
    // The clashing code is in the middle row and in lower case, so the comparison has to ignore
    // case. The rows on either side are good and would show up if the file were imported in part.
    writeRowset(dir.filePath("a.xml"), names, types,
                {{7, "Lamp", "Lamp", "L-1"}, {8, "Desk", "Desk", "c-2"}, {9, "Chair", "Chair", "H-1"}});
    ado::RecordsetPtr a = readRowset(dir.filePath("a.xml"));
    QVERIFY(a);
    // All columns are taken, so a change to a stored item would be noticed as well as an added
    // one.
    const QStringList before = fx.rows("select * from Product order by ProductKey");
    // Stays empty when nothing is thrown, and then the comparison below fails.
    QString refused;
    try {
        ListFiles::importTable("Product", *a);
    } catch (const ado::Error &e) {
        refused = e.description();
    }
    // The message repeats the code as the file spells it, c-2, and counts the rows from 1.
    QCOMPARE(refused, ItemBarCodes::importRefusedText(QStringLiteral("c-2"), 2));
    QCOMPARE(fx.rows("select * from Product order by ProductKey"), before);
}

// Assemblies travel by name and not by key: the file gives AssemblyName and PartName, and the
// import looks both up among the items.
void TestListFiles::assemblyXml()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    QTemporaryDir dir;
    QVERIFY(!ListFiles::writeRowsetFile(ListFiles::assemblyExportQuery(), dir.filePath("none.xml")));
    // The keys follow from the order: Kit 1, Nut 2, Bolt 3. The set lines use them, as four nuts
    // and two bolts for one kit.
    fx.script("INSERT INTO Product (ProductName, FullName, ProdType) VALUES ('Kit','Kit',12),('Nut','Nut',2),('Bolt','Bolt',2);"
              "INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (1,2,4),(1,3,2);");
    const QString path = dir.filePath("AssembliesList.xml");
    QVERIFY(ListFiles::writeRowsetFile(ListFiles::assemblyExportQuery(), path));
    ado::RecordsetPtr rows = readRowset(path);
    QVERIFY(rows);
    QCOMPARE(rows->RecordCount(), 2);
    QVERIFY(rows->fieldIndex(u"AssemblyName") >= 0);
    // Imported twice: every component line twice more.
    QCOMPARE(ListFiles::importAssemblies(*rows).added, 2);
    QCOMPARE(ListFiles::importAssemblies(*rows).added, 2);
    // Two original lines and two from each import. Lines are neither merged nor replaced, so
    // importing a file again repeats the parts.
    QCOMPARE(fx.rows("select ProductGroup, Component, Quantity from ProductSet order by PKey"),
             (QStringList{"1|2|4", "1|3|2", "1|2|4", "1|3|2", "1|2|4", "1|3|2"}));
    // A line whose part is missing is counted as found but adds nothing.
    writeRowset(dir.filePath("c.xml"), {"PKey", "AssemblyName", "PartName", "Quantity"},
                {ado::adInteger, ado::adVarWChar, ado::adVarWChar, ado::adDouble}, {{1, "Kit", "Washer", 1.0}});
    ado::RecordsetPtr c = readRowset(dir.filePath("c.xml"));
    const ListFiles::AssemblyResult r = ListFiles::importAssemblies(*c);
    QCOMPARE(r.found, 1);
    QCOMPARE(r.added, 0);
}

// The column text is what is put into the file, and shown is how the message must write it. They
// differ for 1e300, which is reported as 1E+300.
void TestListFiles::unusableNumbersRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("price NaN") << "Product" << "ListPrice" << "NaN" << "NaN";
    QTest::newRow("price INF") << "Product" << "ListPrice" << "INF" << "INF";
    QTest::newRow("price -INF") << "Product" << "SalesPrice" << "-INF" << "-INF";
    // A finite number that a double can hold, so this row tests the limit on size and not the
    // check for NaN or infinity.
    QTest::newRow("price too large") << "Product" << "ListPrice" << "1e300" << "1E+300";
    QTest::newRow("stock NaN") << "Product" << "On_Hand" << "NaN" << "NaN";
    QTest::newRow("credit limit INF") << "Customer" << "CreditLimit" << "INF" << "INF";
    QTest::newRow("component quantity NaN") << "Assembly" << "Quantity" << "NaN" << "NaN";
}

// A number no shop holds is refused with its field and row named, and
// nothing of the file is imported, on both engines alike.
void TestListFiles::unusableNumbersRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    SharedConnectionFixture fx(engine);
    fx.script("INSERT INTO Product (ProductName, FullName, ProdType) VALUES ('Kit','Kit',12),('Nut','Nut',2);");
    QTemporaryDir dir;
    const QString path = dir.filePath("file.xml");
    QStringList names;
    QList<int> types;
    QList<QVariantList> rows;
    // In each branch row 1 is good and row 2 holds 4321.5 in the tested field. The good row shows
    // whether a refusal comes before or after the first row is stored, and 4321.5 marks the place
    // for the text.
    if (kind == "Assembly") {
        names = {"PKey", "AssemblyName", "PartName", "Quantity"};
        types = {ado::adInteger, ado::adVarWChar, ado::adVarWChar, ado::adDouble};
        rows = {{1, "Kit", "Nut", 2.0}, {2, "Kit", "Nut", 4321.5}};
    } else if (kind == "Product") {
        names = {"ProductKey", "ProductName", "FullName", "ListPrice", "SalesPrice", "On_Hand"};
        types = {ado::adInteger, ado::adVarWChar, ado::adVarWChar, ado::adDouble, ado::adDouble, ado::adDouble};
        rows = {{7, "Lamp", "Lamp", 2.5, 4.0, 1.0}, {8, "Desk", "Desk", 1.0, 1.0, 1.0}};
        // The tested field differs between the item cases, so its position is looked up by name.
        rows[1][names.indexOf(field)] = 4321.5;
    } else {
        names = {"CustomerKey", "CustomNomer", "FullName", "CreditLimit"};
        types = {ado::adInteger, ado::adVarWChar, ado::adVarWChar, ado::adDouble};
        rows = {{1, "C1", "One", 10.0}, {2, "C2", "Two", 4321.5}};
    }
    // The file is written normally and changed as text afterwards, so each unusable value stands
    // in it exactly as spelled in the data table.
    writeRowset(path, names, types, rows);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const QByteArray placed = field.toLatin1() + "=\"4321.5\"";
    // Guards the replacement: if the number were written in another form, nothing would be
    // replaced and the import would be given a good file.
    QVERIFY2(bytes.contains(placed), bytes.constData());
    bytes.replace(placed, field.toLatin1() + "=\"" + text.toLatin1() + "\"");
    // The new text can be shorter than the old one, so the file is emptied first and no old ending
    // remains behind it.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ado::RecordsetPtr file = readRowset(path);
    // Reading must still succeed. The refusal belongs to the import, which alone knows what a
    // field is used for.
    QVERIFY(file);
    // Taken from all three tables whatever the kind, so a row that landed in another list would
    // show as well.
    const QStringList before = fx.rows("select ProductName, ListPrice, SalesPrice, Stock from Product order by ProductKey")
        + fx.rows("select CustomNomer, CreditLimit from Customer") + fx.rows("select ProductGroup, Quantity from ProductSet");
    QString error;
    try {
        if (kind == "Assembly")
            ListFiles::importAssemblies(*file);
        else
            ListFiles::importTable(kind, *file);
    } catch (const ado::Error &e) {
        error = e.description();
    }
    // Row 2 is counted from 1 among the data rows. An import that throws nothing leaves the text
    // empty and fails here.
    QCOMPARE(error, QStringLiteral("The field %1 of row 2 holds %2, which is not a usable amount or quantity. "
                                   "Nothing was imported.")
                        .arg(field, shown));
    QCOMPARE(fx.rows("select ProductName, ListPrice, SalesPrice, Stock from Product order by ProductKey")
                 + fx.rows("select CustomNomer, CreditLimit from Customer") + fx.rows("select ProductGroup, Quantity from ProductSet"),
             before);
    // A refused import must close its own transaction; one left open would take in the statements
    // that follow on this connection.
    QCOMPARE(fx.connection()->transactionDepth(), 0);
}

void TestListFiles::xmlLengthsAreTheSchemas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("customers") << "Customer";
    QTest::newRow("vendors") << "Vendor";
    QTest::newRow("items") << "Product";
    QTest::newRow("assemblies") << "Assembly";
}

// Every text field of a list's XML file declares the length its column has
// in the schema (a memo: unlimited), and the file is the same byte for byte
// from either engine for the same rows.
void TestListFiles::xmlLengthsAreTheSchemas()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    // Static, so it outlives one run of the test and carries the file from the database file
    // engine to the server. This needs the sqlite row to run first; otherwise the comparison at
    // the end is passed over.
    static QHash<QString, QByteArray> fileOfDatabaseFile;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({"Stock"}));
    // One row for each kind of list, as an empty list writes no file. The comments and the
    // description are there for the long text fields.
    fx.script("INSERT INTO Product (ProductName, FullName, ProdType, InvDescription) VALUES ('Kit','Kit',12,'A kit'),"
              "('Nut','Nut',2,'M6 nut');"
              "INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (1,2,4);"
              "INSERT INTO Customer (CustomNomer, CompanyName, FullName, Comments) VALUES ('C1','Acme','Acme','Note');"
              "INSERT INTO Vendor (VendorNomer, CompanyName, FullName, Comments) VALUES ('V1','Parts Co','Parts Co','Note');");
    QTemporaryDir dir;
    const QString path = dir.filePath("list.xml");
    const QString query = kind == "Assembly" ? ListFiles::assemblyExportQuery() : ListFiles::tableExportQuery(kind);
    QVERIFY(ListFiles::writeRowsetFile(query, path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();

    // The length each text field should declare, from the schema.
    const Schema::Table *table = Schema::table(kind == "Assembly" ? "Product" : kind);
    QVERIFY(table);
    // Gives the expected length of a field: the size of a text column, 2147483647 for a memo, and
    // -1 for other types and for names not in the table. An assembly file has names of its own, so
    // AssemblyName and PartName are both looked up as ProductName.
    auto declared = [&](QString name) {
        if (kind == "Assembly" && name != "PKey" && name != "Quantity")
            name = "ProductName";
        for (const Schema::Column &c : table->columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return c.type == Schema::Type::Text ? c.size : c.type == Schema::Type::Memo ? 2147483647 : -1;
        return -1;
    };
    QXmlStreamReader xml(bytes);
    QString field;
    int strings = 0;
    // The description of a field comes in two parts: AttributeType gives the name and the datatype
    // element inside it the type and length. The name is therefore remembered until its datatype
    // arrives.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"AttributeType")
            field = xml.attributes().value("name").toString();
        // A field without a text or memo column behind it gives -1 and is passed over.
        if (xml.name() == u"datatype" && xml.attributes().value("dt:type") == u"string" && declared(field) > 0) {
            ++strings;
            // Name and length are compared as one text, so a failure says which field is wrong.
            QCOMPARE(QStringLiteral("%1 %2").arg(field, xml.attributes().value("dt:maxLength")),
                     QStringLiteral("%1 %2").arg(field).arg(declared(field)));
        }
        // The field descriptions stand before the rows, so reading can stop here.
        if (xml.name() == u"data")
            break;
    }
    // Without this the test would pass even if the loop had recognised no text field at all.
    QVERIFY(strings >= 2);
    if (engine == "sqlite")
        fileOfDatabaseFile.insert(kind, bytes);
    else if (fileOfDatabaseFile.contains(kind)) {
        // Line by line, so that a difference shows where it is.
        const QList<QByteArray> server = bytes.split('\n'), file = fileOfDatabaseFile.value(kind).split('\n');
        // Goes only as far as the shorter file, to stay within both lists. The size check after
        // the loop catches extra lines.
        for (qsizetype i = 0; i < std::min(server.size(), file.size()); ++i)
            QCOMPARE(QString::fromUtf8(server.at(i)), QString::fromUtf8(file.at(i)));
        QCOMPARE(server.size(), file.size());
    }
}

TRO_TEST_MAIN(TestListFiles)
#include "tst_listfiles.moc"
