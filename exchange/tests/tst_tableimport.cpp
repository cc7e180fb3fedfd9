// Table import on both engines: the CSV reader (header names verbatim, F1 …
// without a header, quoted commas and line breaks), workbooks written by
// libxlsxwriter and by ssconvert read back, the value conversions, an import
// run (updated, added, skipped, rows with values that do not fit), the
// update run with its column map remembered, the add run with numbered keys
// and the initial receiving of the staged items, and a run failing halfway
// leaving the table as it was.
#include "core/Module1.h"
#include "exchange/TableImport.h"
#include "items/BarCodes.h"
#include "items/InitialReceiving.h"
#include "platform/Ini.h"
#include "platform/TableFiles.h"
#include "platform/ado/AdoTypes.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

#include <cmath>

using Exchange::TableImport;

namespace {

// Writes the bytes untouched: the file is not opened in text mode, so the line ends, byte order
// marks and code page bytes that the CSV cases depend on reach the reader as given. The QFile
// closes when the function returns, before a caller uses the path. The path stays valid only while
// the caller's QTemporaryDir lives.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A workbook of one sheet: the first row the names, then the rows; a
// QString cell is written as text, a double as a number, an invalid one not at all.
QString writeXlsx(const QTemporaryDir &dir, const QString &sheet, const QList<QVariantList> &rows)
{
    // The name is fixed, so a second workbook in the same directory replaces the first. A test
    // that needs two must finish reading one before it writes the next, as workbooks() does.
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    // The sheet "Notes" comes first on purpose: a reader that simply took the first sheet would
    // return this one cell instead of the rows the test asked for by name.
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Notes");
    worksheet_write_string(ws, 0, 0, "not this one", nullptr);
    ws = workbook_add_worksheet(wb, sheet.toUtf8().constData());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            if (v.typeId() == QMetaType::Double)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            else if (v.isValid())
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
        }
    // Closing is what writes the file to disk; it also frees the workbook and its sheets, so
    // neither pointer may be used afterwards.
    workbook_close(wb);
    return path;
}

// Four items shared by the update, add and bar code tests. "Widget#1" is already there, so the
// next numbered copy of Widget has to be "Widget#2". Widget#1 has no sales description and Bolt no
// purchase description, which shows whether a run fills in the missing one only on the rows it
// touches. Stock and Batch are 0, so nothing is staged at the start.
const char *const productRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Main','Main'),(4,'Shop','Shop');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, InvDescription, ProdType, ListPrice,
                     SalesPrice, YourCost, Stock, Batch)
  VALUES (1,'111','Widget','Widget','Widget','Widget',2,1,2,0.5,0,0),
         (2,'112','Widget#1','Widget#1','Widget one','',2,1,2,0.5,0,0),
         (3,'113','Bolt','Bolt','','Bolt (sales)',2,0.1,0.2,0.05,0,0),
         (4,'114','Nut','Nut','Nut','Nut',2,0.1,0.2,0.05,0,0);
)SQL";

// Rows inserted with explicit keys do not advance a PostgreSQL sequence, so the next generated key
// could collide with one of them. Setting the sequence to 1000 makes the next key 1001. The column
// name is lowered because pg_get_serial_sequence takes it literally, while the unquoted names in
// the tables were folded to lower case. On the other engine nothing is done.
void serverKeysPast(const SharedConnectionFixture &fx, const char *table, const char *key)
{
    if (fx.isServer())
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 1000)")
                      .arg(QString::fromLatin1(table).toLower(), QString::fromLatin1(key).toLower()));
}

}

// Qt Test runs the private slots in the order declared and repeats each test function for every
// row that initTestCase_data adds, combined with the rows of its own _data function. The database
// tests fetch that global row and build their own ProgramDir and connection fixture from it;
// csvReader, workbooks and conversions use no database and ignore it.
class TestTableImport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // A program-wide setting, so it is set once before the first test. The amounts expected of the
    // initial receiving are at two decimals, for example 3 x 0.333 = 0.999 given as 1.
    void initTestCase() { Module1::AmountDecimals = 2; }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void csvReader_data();
    void csvReader();
    void workbooks();
    void conversions_data();
    void conversions();
    void csvImport();
    void overlongTextCutToDeclaredWidth();
    void itemImportFillsInAndRepeatedKeys();
    void updateRun();
    void addProductsAndInitialReceiving();
    void failureHalfwayLeavesTable();
    void barCodeOfAnotherItem_data();
    void barCodeOfAnotherItem();
};

void TestTableImport::csvReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("rows"); // cells joined by "|", Null shown as "<null>"
    // The blank after "Code" stays part of the name. The third header field is empty, so that
    // column takes its name from its position, F3.
    QTest::newRow("header names verbatim") << QByteArray("Code ,Price,\r\nA,1.5,x\r\n") << true
                                           << QStringList{"Code ", "Price", "F3"} << QStringList{"A|1.5|x"};
    QTest::newRow("no header") << QByteArray("Code,Price\nA,2\n") << false << QStringList{"F1", "F2"}
                               << QStringList{"Code|Price", "A|2"};
    // The line break inside the quotes is kept as CR LF although the rows themselves end in LF, so
    // line ends must not be normalised before the fields are split. A doubled quote inside a
    // quoted field stands for one quote.
    QTest::newRow("quoted comma and line break")
        << QByteArray("Key,Note\n\"K1\",\"one, two\r\nthree\"\nK2,\"say \"\"hi\"\"\"\n") << true
        << QStringList{"Key", "Note"} << QStringList{"K1|one, two\r\nthree", "K2|say \"hi\""};
    QTest::newRow("empty field is null, short row padded") << QByteArray("a,b,c\n1,,\n2\n") << true
                                                           << QStringList{"a", "b", "c"}
                                                           << QStringList{"1|<null>|<null>", "2|<null>|<null>"};
    // If the mark were not removed it would become part of the first column name, and that column
    // would no longer match "Name".
    QTest::newRow("utf-8 with byte order mark") << QByteArray("\xEF\xBB\xBFName\nCaf\xC3\xA9\n") << true
                                                << QStringList{"Name"} << QStringList{QStringLiteral("Café")};
    // Byte E9 followed by a blank is not valid UTF-8, so the reader has to fall back to the
    // Windows code page. Byte 80 is the euro sign there but a control character in Latin-1, so the
    // case tells the two apart.
    QTest::newRow("windows-1252") << QByteArray("Name\nCaf\xE9 \x80\n") << true << QStringList{"Name"}
                                  << QStringList{QStringLiteral("Café €")};
}

void TestTableImport::csvReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, header);
    TableFiles::Table t;
    QVERIFY(TableFiles::readCsvText(bytes, header, t));
    QTEST(t.columns, "columns");
    // The rows are flattened to one string each so that a failure prints readable text. Null gets
    // its own mark because an empty string would look the same once joined.
    QStringList rows;
    for (const QVariantList &r : t.rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        rows << cells.join(QLatin1Char('|'));
    }
    QTEST(rows, "rows");
    // A quote left open is an error, not a silently shortened file.
    QString error;
    QVERIFY(!TableFiles::readCsvText("a\n\"open", true, t, &error));
    QVERIFY(!error.isEmpty());
}

// One Table and one error string serve all the reads here. Because the row count is checked after
// each successful read (2, 2, then 3), a reader that appended to the old rows instead of replacing
// them would fail.
void TestTableImport::workbooks()
{
    QTemporaryDir dir;
    const QString xlsx = writeXlsx(dir, QStringLiteral("Price list"),
                                   {{QStringLiteral("Code"), QStringLiteral("List Price"), QStringLiteral("Note")},
                                    {QStringLiteral("Widget"), 12.5, QVariant()},
                                    {QStringLiteral("Bolt & Nut"), 1234.5, QStringLiteral("Größe")}});
    QCOMPARE(TableFiles::sheetNames(xlsx), (QStringList{"Notes", "Price list"}));
    TableFiles::Table t;
    QString error;
    QVERIFY2(TableFiles::readSheet(xlsx, QStringLiteral("Price list"), t, &error), qPrintable(error));
    QCOMPARE(t.columns, (QStringList{"Code", "List Price", "Note"}));
    QCOMPARE(t.rows.size(), 2);
    QCOMPARE(t.rows[0][0].toString(), QStringLiteral("Widget"));
    QCOMPARE(t.rows[0][1].toDouble(), 12.5);
    // writeXlsx writes no cell for an invalid value, so a gap in the sheet must come back as Null
    // in its place and not shorten the row.
    QVERIFY(t.rows[0][2].isNull());
    // An .xlsx file is XML inside, where the ampersand is stored escaped; the reader has to undo
    // that. The umlaut below checks the text encoding in the same way.
    QCOMPARE(t.rows[1][0].toString(), QStringLiteral("Bolt & Nut"));
    QCOMPARE(t.rows[1][2].toString(), QStringLiteral("Größe"));

    // An .xls written by ssconvert from the same values.
    const QString csv = writeFile(dir, QStringLiteral("in.csv"), "Code,List Price,Qty\nWidget,12.5,3\nBolt,0.25,\n");
    const QString xls = dir.filePath(QStringLiteral("book.xls"));
    QProcess p;
    // ssconvert must be installed and on the search path. If it cannot be started, waitForFinished
    // returns false and the test fails there; a slow start gets up to a minute.
    p.start(QStringLiteral("ssconvert"), {QStringLiteral("--export-type=Gnumeric_Excel:excel_biff8"), csv, xls});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList sheets = TableFiles::sheetNames(xls, &error);
    // The name that ssconvert gives the sheet is not assumed. The test checks only that there is
    // one sheet and then opens it by the name the reader reports.
    QCOMPARE(sheets.size(), 1);
    QVERIFY2(TableFiles::readSheet(xls, sheets[0], t, &error), qPrintable(error));
    QCOMPARE(t.columns, (QStringList{"Code", "List Price", "Qty"}));
    QCOMPARE(t.rows.size(), 2);
    QCOMPARE(t.rows[0][0].toString(), QStringLiteral("Widget"));
    QCOMPARE(t.rows[0][1].toDouble(), 12.5);
    QCOMPARE(t.rows[0][2].toDouble(), 3.0);
    QCOMPARE(t.rows[1][1].toDouble(), 0.25);
    QVERIFY(t.rows[1][2].isNull());

    // Number cells holding NaN and infinities come back as such numbers,
    // which the conversions refuse.
    const QString odd = writeXlsx(dir, QStringLiteral("Odd"),
                                  {{QStringLiteral("Code"), QStringLiteral("Price")},
                                   {QStringLiteral("A"), qQNaN()},
                                   {QStringLiteral("B"), qInf()},
                                   {QStringLiteral("C"), -qInf()}});
    QVERIFY2(TableFiles::readSheet(odd, QStringLiteral("Odd"), t, &error), qPrintable(error));
    QCOMPARE(t.rows.size(), 3);
    for (const QVariantList &row : t.rows) {
        // The type is checked before the value: the cell must still be a Double, so that it is the
        // conversion that refuses it, not a reader that turned it into text or Null.
        QCOMPARE(row.value(1).typeId(), int(QMetaType::Double));
        QVERIFY(!std::isfinite(row.value(1).toDouble()));
        QVariant out;
        QVERIFY2(!TableImport::convert({ado::adDouble, 0}, row.value(1), out),
                 qPrintable(row.value(0).toString() + QStringLiteral(": ") + row.value(1).toString()));
    }

    // Neither a workbook: no sheets and a message.
    const QString junk = writeFile(dir, QStringLiteral("junk.xls"), "not a workbook");
    QVERIFY(TableFiles::sheetNames(junk, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

// Each row gives a column's type and declared size, the incoming value, whether convert() accepts
// it and what it then yields. The output of a refused row is left invalid and is not compared. The
// size matters only in the text rows; the others pass 0.
void TestTableImport::conversions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("out");
    const int dbl = ado::adDouble, integer = ado::adInteger, yesNo = ado::adBoolean, txt = ado::adVarWChar;
    QTest::newRow("12.5") << dbl << 0 << QVariant(QStringLiteral("12.5")) << true << QVariant(12.5);
    QTest::newRow("1,234.50") << dbl << 0 << QVariant(QStringLiteral("1,234.50")) << true << QVariant(1234.5);
    QTest::newRow("-3 with blanks") << dbl << 0 << QVariant(QStringLiteral(" -3 ")) << true << QVariant(-3.0);
    QTest::newRow("spreadsheet number") << dbl << 0 << QVariant(7.25) << true << QVariant(7.25);
    QTest::newRow("abc refused") << dbl << 0 << QVariant(QStringLiteral("abc")) << false << QVariant();
    QTest::newRow("12abc refused") << dbl << 0 << QVariant(QStringLiteral("12abc")) << false << QVariant();
    QTest::newRow("N/A refused") << integer << 0 << QVariant(QStringLiteral("N/A")) << false << QVariant();
    // Commas count only as thousands separators with exactly three digits after each. "1,234.50"
    // and "1,234,567" pass, while "1,23" and "12,3456" are refused, so a decimal comma is reported
    // rather than read as 123.
    QTest::newRow("1,23 refused") << dbl << 0 << QVariant(QStringLiteral("1,23")) << false << QVariant();
    QTest::newRow("1,234,567") << dbl << 0 << QVariant(QStringLiteral("1,234,567")) << true << QVariant(1234567.0);
    QTest::newRow("12,3456 refused") << dbl << 0 << QVariant(QStringLiteral("12,3456")) << false << QVariant();
    QTest::newRow("exponent") << dbl << 0 << QVariant(QStringLiteral("2.5e3")) << true << QVariant(2500.0);
    QTest::newRow("sign and point first") << dbl << 0 << QVariant(QStringLiteral("+.5")) << true << QVariant(0.5);
    QTest::newRow("point last") << dbl << 0 << QVariant(QStringLiteral("5.")) << true << QVariant(5.0);
    // A point and an exponent without any digit before the exponent are not a number, although
    // ".5" and "5." each are.
    QTest::newRow("exponent alone refused") << dbl << 0 << QVariant(QStringLiteral(".e5")) << false << QVariant();
    // A double ends near 1.8e308, so this text has a valid form but no finite value. It is refused
    // instead of being stored as infinity.
    QTest::newRow("out of range refused") << dbl << 0 << QVariant(QStringLiteral("1e400")) << false << QVariant();
    // Blank text and Null are accepted as zero for number columns, so an empty cell does not
    // reject its row; only text that is present and unreadable does. Whole numbers are expected as
    // qint64, hence the cast in the next rows.
    QTest::newRow("blank is 0") << dbl << 0 << QVariant(QStringLiteral("  ")) << true << QVariant(0.0);
    QTest::newRow("null is 0") << integer << 0 << QVariant() << true << QVariant(qint64(0));
    QTest::newRow("whole number") << integer << 0 << QVariant(QStringLiteral("42")) << true << QVariant(qint64(42));
    QTest::newRow("yes/no blank") << yesNo << 0 << QVariant(QStringLiteral("")) << true << QVariant(false);
    // -1 is how Access and ADO represent True, so the text form of it must be read as true as well
    // as the word.
    QTest::newRow("yes/no -1") << yesNo << 0 << QVariant(QStringLiteral("-1")) << true << QVariant(true);
    QTest::newRow("yes/no True") << yesNo << 0 << QVariant(QStringLiteral("True")) << true << QVariant(true);
    QTest::newRow("text cut") << txt << 5 << QVariant(QStringLiteral("abcdefgh")) << true << QVariant(QStringLiteral("abcde"));
    // Only-blank text and Null both end as an empty string. A null QString compares equal to an
    // empty one, so these two rows do not tell those apart.
    QTest::newRow("text blank") << txt << 5 << QVariant(QStringLiteral("   ")) << true << QVariant(QString());
    QTest::newRow("text null") << txt << 5 << QVariant() << true << QVariant(QString());
    // A spreadsheet delivers a code typed as digits as a double. As text it must read "12345",
    // without decimals or an exponent, or it would not match the stored code.
    QTest::newRow("text from number") << txt << 20 << QVariant(12345.0) << true << QVariant(QStringLiteral("12345"));
    // Numbers that are not finite: a spreadsheet's NaN or infinity cell, or
    // their spellings in a text, are refused whatever the column.
    const int date = ado::adDate;
    QTest::newRow("spreadsheet NaN") << dbl << 0 << QVariant(qQNaN()) << false << QVariant();
    QTest::newRow("spreadsheet infinity") << dbl << 0 << QVariant(qInf()) << false << QVariant();
    QTest::newRow("spreadsheet -infinity, whole number") << integer << 0 << QVariant(-qInf()) << false << QVariant();
    QTest::newRow("spreadsheet NaN, yes/no") << yesNo << 0 << QVariant(qQNaN()) << false << QVariant();
    QTest::newRow("spreadsheet NaN, date") << date << 0 << QVariant(qQNaN()) << false << QVariant();
    QTest::newRow("text NaN") << dbl << 0 << QVariant(QStringLiteral("NaN")) << false << QVariant();
    QTest::newRow("text -Infinity") << dbl << 0 << QVariant(QStringLiteral("-Infinity")) << false << QVariant();
    QTest::newRow("text inf, whole number") << integer << 0 << QVariant(QStringLiteral("inf")) << false << QVariant();
    QTest::newRow("text 1e999") << dbl << 0 << QVariant(QStringLiteral("1e999")) << false << QVariant();
}

void TestTableImport::conversions()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QVariant, in);
    QVariant out;
    // QTEST compares the result with the "ok" element of the current row. The output is checked
    // only for accepted values, because nothing is promised about it after a refusal.
    QTEST(TableImport::convert({type, size}, in, out), "ok");
    QFETCH(bool, ok);
    if (ok)
        QTEST(out, "out");
}

void TestTableImport::csvImport()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine);
    fx.script(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, Phone1, CreditLimit) "
                             "VALUES (1,'C-1','First','111',0);"));
    serverKeysPast(fx, "Customer", "CustomerKey");
    QTemporaryDir dir;
    TableImport t;
    t.pbSQLstring = QStringLiteral("select * from Customer");
    t.pbKeyField = QStringLiteral("CustomNomer");
    t.pbRegim = QStringLiteral("Customer");
    // Four records, each with its own fate: C-1 exists and is updated, C-2 is added, the one
    // without a key is skipped, and C-3 is left out altogether because its credit limit is not a
    // number. The first also carries a comma and a line break inside a quoted address and a quoted
    // "1,500.00", which must be stored as 1500.
    t.pbFileName = writeFile(dir, QStringLiteral("c.csv"),
                             "customnomer,Phone1,BillingAddress1,CreditLimit\n"
                             "C-1,222,\"1 High St, Flat 2\nRear\",\"1,500.00\"\n"
                             "C-2,333,,12.5\n"
                             ",444,,\n"
                             "C-3,555,,N/A\n");
    // The order matters in all the runs: the pb fields first, then openDestination, which gives
    // the destination columns, then the source, and only then the pairs or the column map, which
    // join the two.
    t.openDestination();
    QVERIFY(t.loadCsv(QStringLiteral("2"), nullptr));
    QCOMPARE(t.source.rows.size(), 4);

    // Without a source for the key nothing runs.
    QList<TableImport::Pair> none = t.initialPairs();
    for (TableImport::Pair &p : none)
        if (p.destination == QLatin1String("CustomNomer"))
            p.source.clear();
    // ran tells a run that was turned away from one that ran and changed nothing. The same object
    // is used again below, so a refused run must leave it usable.
    QVERIFY(!t.runImport(none).ran);
    QCOMPARE(TableImport::noKeyPairMessage(t.pbKeyField),
             QStringLiteral("You can not import these records.You have to define a source field for the key field "
                            "CustomNomer"));

    const QList<TableImport::Pair> pairs = t.initialPairs();
    // Names match ignoring case; the first pair stands for the second column.
    QCOMPARE(pairs.first().destination, t.destinationColumns.value(1));
    QCOMPARE(TableImport::pairText(pairs.first()), QStringLiteral("customnomer-->CustomNomer"));
    const TableImport::Result r = t.runImport(pairs);
    QVERIFY(r.ran);
    QCOMPARE(r.added, 1);
    QCOMPARE(r.updated, 1);
    QCOMPARE(r.rejected.size(), 1);
    // Rows are counted as records after the header, starting at 1 and including the skipped one.
    // C-3 is therefore row 4, although the line break in the first address puts it further down in
    // the file's lines.
    QCOMPARE(r.rejected[0].row, 4);
    // PostgreSQL folds unquoted column names to lower case, so the reported name may differ in
    // case between the engines. The message is compared without regard to case below for the same
    // reason.
    QCOMPARE(r.rejected[0].column.toLower(), QStringLiteral("creditlimit"));
    QCOMPARE(r.rejected[0].value, QStringLiteral("N/A"));
    const QString message = TableImport::importMessage(r);
    QVERIFY(message.startsWith(QStringLiteral("It was added 1 and updated 1 records.")));
    QVERIFY(message.contains(QStringLiteral("row 4, CreditLimit: \"N/A\""), Qt::CaseInsensitive));
    // C-1 keeps its FullName because the file does not name that column, while the new C-2 gets
    // its key as FullName. Its empty address is stored as empty text, not as Null. C-3 and the
    // record without a key are absent.
    QCOMPARE(fx.rows(QStringLiteral("select CustomNomer, FullName, Phone1, BillingAddress1, CreditLimit from Customer "
                                    "order by CustomNomer")),
             (QStringList{"C-1|First|222|1 High St, Flat 2\nRear|1500", "C-2|C-2|333||12.5"}));
}

// A text longer than its column is cut to the width the table declares, the
// same on both engines; a long text (memo) is kept whole.
void TestTableImport::overlongTextCutToDeclaredWidth()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine);
    QTemporaryDir dir;
    TableImport t;
    t.pbSQLstring = QStringLiteral("select * from Customer");
    t.pbKeyField = QStringLiteral("CustomNomer");
    t.pbRegim = QStringLiteral("Customer");
    // The letters change at 240, so the cut at 250 falls inside the second run: what is kept is
    // 240 n and 10 x. Any other cut, or one that dropped the start, would give a different text.
    const QByteArray name = QByteArray(240, 'n') + QByteArray(60, 'x');
    const QByteArray comment(3000, 'c');
    t.pbFileName = writeFile(dir, QStringLiteral("c.csv"),
                             "CustomNomer,CompanyName,Comments\nC-1," + name + "," + comment + "\n");
    t.openDestination();
    QVERIFY(t.loadCsv(QStringLiteral("2"), nullptr));
    const TableImport::Result r = t.runImport(t.initialPairs());
    QVERIFY(r.ran);
    QCOMPARE(r.added, 1);
    // Cutting a text is not a rejection: the row is added and nothing is reported about it.
    QCOMPARE(r.rejected.size(), 0);
    QCOMPARE(fx.rows(QStringLiteral("select CustomNomer, CompanyName, Comments from Customer")),
             QStringList{"C-1|" + QString::fromLatin1(name.left(250)) + "|" + QString::fromLatin1(comment)});
}

// An item import fills in what an item needs (the other description, the
// full name, the item type) on added and updated rows alike; a key that
// comes again in the file updates the row its first appearance added; a
// key matches by its exact text; columns the file does not name keep their
// values.
void TestTableImport::itemImportFillsInAndRepeatedKeys()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine);
    fx.script(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, "
                             "InvDescription, ProdType, ListPrice, TemplateKey) "
                             "VALUES (1,'111','Bolt','','Bolt PO','',0,7,5),(2,'112','Nut','Nut','Nut','Nut',2,3,5);"));
    serverKeysPast(fx, "Product", "ProductKey");
    QTemporaryDir dir;
    TableImport t;
    t.pbSQLstring = QStringLiteral("select * from Product");
    t.pbKeyField = QStringLiteral("ProductName");
    t.pbRegim = QStringLiteral("Product");
    // Added are Washer and "Bolt ", which differs from Bolt by its trailing blank: 2. Updated are
    // Bolt, the second Washer and Nut: 3. The second Washer has to find a row that this same run
    // inserted, so looking only at the keys stored beforehand would add it twice.
    t.pbFileName = writeFile(dir, QStringLiteral("p.csv"),
                             "ProductName,PODescription,InvDescription\n"
                             "Bolt,,Bolt inv\n"
                             "Washer,Washer po,\n"
                             "Washer,,Washer inv\n"
                             "Nut,Nut,Nut\n"
                             "Bolt ,Spaced,Spaced\n");
    t.openDestination();
    QVERIFY(t.loadCsv(QStringLiteral("2"), nullptr));
    const TableImport::Result r = t.runImport(t.initialPairs());
    QVERIFY(r.ran);
    QCOMPARE(r.added, 2);
    QCOMPARE(r.updated, 3);
    QCOMPARE(r.rejected.size(), 0);
    // The empty purchase cell of Bolt first clears "Bolt PO" and is then filled from the sales
    // text, giving "Bolt inv" twice. Its empty FullName becomes its code 111, and type 0 becomes
    // 2. Washer has no code, so its FullName stays Null. List price 7 and template 5 survive
    // because the file names neither. Ordering by key puts the added rows last on both engines.
    QCOMPARE(fx.rows(QStringLiteral("select ProductName, FullName, PODescription, InvDescription, ProdType, ProductCode, "
                                    "ListPrice, TemplateKey from Product order by ProductKey")),
             (QStringList{"Bolt|111|Bolt inv|Bolt inv|2|111|7|5", "Nut|Nut|Nut|Nut|2|112|3|5",
                          "Washer|NULL|Washer inv|Washer inv|2|NULL|0|0", "Bolt |NULL|Spaced|Spaced|2|NULL|0|0"}));
}

void TestTableImport::updateRun()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(productRows));
    QTemporaryDir dir;
    TableImport t;
    t.pbSQLstring = QStringLiteral("select * from Product");
    t.pbKeyField = QStringLiteral("ProductName");
    t.pbRegim = QStringLiteral("Product");
    // Set for the runs that work from a sheet and a column map; the CSV imports, which work from
    // pairs, leave it alone.
    t.pbUpdXls = 1;
    // The selling prices are mixed on purpose: "4.25" and "1,000" are text cells and 0.3 is a
    // number, and all three must convert. "Gone" is not in the table and must be passed over
    // without being added or counted.
    t.pbFileName = writeXlsx(dir, QStringLiteral("Prices"),
                             {{QStringLiteral("Name"), QStringLiteral("List Price"), QStringLiteral("Sell"),
                               QStringLiteral("Desc")},
                              {QStringLiteral("Widget"), 3.5, QStringLiteral("4.25"), QStringLiteral("Blue widget")},
                              {QStringLiteral("Bolt"), 0.15, 0.3, QVariant()},
                              {QStringLiteral("Nut"), 0.12, QStringLiteral("1,000"), QVariant()},
                              {QStringLiteral("Gone"), 9.0, 9.0, QVariant()}});
    t.openDestination();
    QVERIFY(t.loadWorkbook(nullptr));
    QCOMPARE(t.sheets, (QStringList{"Notes", "Prices"}));
    QVERIFY(t.openSheet(QStringLiteral("Prices"), nullptr));
    // No remembered map: the first column is the bar code, "List Price" the vendor price.
    QCOMPARE(t.columnMap, (QStringList{"ProductCode", "ListPrice", "", ""}));
    QCOMPARE(t.caption(1), QStringLiteral("List Price -> VendorPrice"));
    QVERIFY(!t.runUpdate().ran); // no key column mapped
    QCOMPARE(TableImport::noKeyColumnMessage(t.pbKeyField),
             QStringLiteral("The update without destination column  'ProductName' is impossible"));

    t.mapColumn(0, QStringLiteral("ProductName"));
    t.mapColumn(2, QStringLiteral("SalesPrice"));
    // A destination can have only one source column, so giving it to another column clears the
    // earlier entry. Moving column 3 on to PODescription then frees SalesPrice, and column 2 can
    // have it back.
    t.mapColumn(3, QStringLiteral("SalesPrice")); // takes it away from column 2
    QCOMPARE(t.columnMap, (QStringList{"ProductName", "ListPrice", "", "SalesPrice"}));
    QCOMPARE(t.caption(2), QStringLiteral("Sell"));
    t.mapColumn(3, QStringLiteral("PODescription"));
    t.mapColumn(2, QStringLiteral("SalesPrice"));
    // The key column is left out of the question, since it finds the rows and is not itself
    // changed.
    QCOMPARE(t.updateQuestion(QStringLiteral("Update information about Products from Excel file")),
             QStringLiteral("Update information about Products from Excel file in the feilds: \r\nListPrice; \r\n"
                            "SalesPrice; \r\nPODescription; \r\n Continue?"));
    const TableImport::Result r = t.runUpdate();
    QCOMPARE(r.updated, 3);
    QCOMPARE(TableImport::updateMessage(r), QStringLiteral("Update 3 records. "));
    // Widget#1 keeps its values, including the empty sales description: names match whole, and the
    // filling in touches only updated rows. Bolt's empty cell leaves its purchase description to
    // be filled from "Bolt (sales)".
    QCOMPARE(fx.rows(QStringLiteral("select ProductName, ListPrice, SalesPrice, PODescription, InvDescription from Product "
                                    "order by ProductKey")),
             (QStringList{"Widget|3.5|4.25|Blue widget|Widget", "Widget#1|1|2|Widget one|",
                          "Bolt|0.15|0.3|Bolt (sales)|Bolt (sales)", "Nut|0.12|1000|Nut|Nut"}));
    QCOMPARE(fx.count(QStringLiteral("Product")), 4);

    // The map is kept by position when the dialog closes.
    t.saveMap();
    const QString ini = program.file(QStringLiteral("Kestrova.ini"));
    QCOMPARE(modINI::ReadIniValue(ini, QStringLiteral("UpdateExcelProduct"), QStringLiteral("Field0"), QString()),
             QStringLiteral("ProductName"));
    QCOMPARE(modINI::ReadIniValue(ini, QStringLiteral("UpdateExcelProduct"), QStringLiteral("Field3"), QString()),
             QStringLiteral("PODescription"));
    TableImport again;
    again.pbSQLstring = t.pbSQLstring;
    again.pbKeyField = t.pbKeyField;
    again.pbRegim = t.pbRegim;
    again.pbFileName = t.pbFileName;
    again.openDestination();
    QVERIFY(again.openSheet(QStringLiteral("Prices"), nullptr));
    QCOMPARE(again.columnMap, t.columnMap);
}

void TestTableImport::addProductsAndInitialReceiving()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(productRows));
    serverKeysPast(fx, "Product", "ProductKey");
    QTemporaryDir dir;
    TableImport t;
    t.pbSQLstring = QStringLiteral("select * from Product");
    t.pbKeyField = QStringLiteral("ProductName");
    t.pbRegim = QStringLiteral("Product");
    t.pbUpdXls = 1;
    // Widget exists and so does Widget#1, so the add run must store this row as Widget#2. The
    // blanks around "Shop" are there to show that the location is still found when the goods are
    // received.
    t.pbFileName = writeXlsx(dir, QStringLiteral("New"),
                             {{QStringLiteral("Name"), QStringLiteral("VendorPrice"), QStringLiteral("On_Hand"),
                               QStringLiteral("Location")},
                              {QStringLiteral("Widget"), 2.5, 5.0, QStringLiteral(" Shop ")}});
    t.openDestination();
    QVERIFY(t.openSheet(QStringLiteral("New"), nullptr));
    for (int c = 0; c < 4; ++c)
        t.mapColumn(c, QStringList{"ProductName", "VendorPrice", "On_Hand", "Location"}[c]);
    // mapColumn also takes the names shown to the user: VendorPrice stands for ListPrice, On_Hand
    // for Stock and Location for ListId. The map holds the real column names, lowered here because
    // their case may differ between the engines.
    QCOMPARE(t.columnMap.join(QLatin1Char(',')).toLower(), QStringLiteral("productname,listprice,stock,listid"));
    const TableImport::Result r = t.runAdd();
    QCOMPARE(r.added, 1);
    QCOMPARE(TableImport::addMessage(r), QStringLiteral("Add 1 records. \r\nRepeated 1 records: , Widget were changed."));
    // The quantity waits in Stock, and Batch is set to -99 to mark the item as staged; the second
    // item below is put in with the same mark and is counted with this one.
    QCOMPARE(fx.rows(QStringLiteral("select ProductName, FullName, ProdType, Stock, Batch, ListPrice from Product "
                                    "where ProductName='Widget#2'")),
             QStringList{"Widget#2|Widget#2|2|5|-99|2.5"});

    // A second item staged at a location that does not exist.
    fx.script(QStringLiteral("INSERT INTO Product (ProductKey, ProductName, FullName, PODescription, ProdType, ListPrice, "
                             "SalesPrice, YourCost, Stock, Batch, ListId) "
                             "VALUES (50,'Gear','Gear','Gear part',2,0.333,1,0.2,3,-99,'Attic')"));
    QCOMPARE(InitialReceiving::stagedCount(), 2);
    const QString number = InitialReceiving::receiveStaged();
    QVERIFY(!number.isEmpty());
    // The total is the sum of the rounded lines: 5 x 2.5 = 12.5 for Widget#2 and 3 x 0.333 =
    // 0.999, rounded to 1, for Gear, together 13.5.
    QCOMPARE(fx.rows(QStringLiteral("select KeyCode, SubTotal, Total from Receiver where ReceiverNomer='%1'").arg(number)),
             QStringList{"Initial receiving|13.5|13.5"});
    // The lines carry the item name where the items have no code. ListPrice becomes the receiving
    // price, SalesPrice the unit price and YourCost the cost. " Shop " is matched to warehouse 4;
    // the unknown "Attic" falls to warehouse 1.
    QCOMPARE(fx.rows(QStringLiteral("select ProductCode, Description, Taxable, ToDayReceiv, UnitPrice, Costs, ReceivPrice, "
                                    "Extention, Warehouse from ReceiverDetail where ReceiverNomer='%1' order by ProductCode")
                         .arg(number)),
             (QStringList{"Gear|Gear part|Y|3|1|0.2|0.333|1|1", "Widget#2||Y|5|0|0|2.5|12.5|4"}));
    // Receiving clears both the waiting quantity and the mark, so a second call finds nothing
    // staged and returns an empty number. Otherwise the same goods would be received twice.
    QCOMPARE(fx.count(QStringLiteral("Product where Stock<>0 or Batch<>0")), 0);
    QCOMPARE(InitialReceiving::stagedCount(), 0);
    QVERIFY(InitialReceiving::receiveStaged().isEmpty());
}

void TestTableImport::failureHalfwayLeavesTable()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine);
    fx.script(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, Phone1) VALUES (1,'C1','One','1');"));
    serverKeysPast(fx, "Customer", "CustomerKey");
    // The trigger makes the database itself refuse one insert in the middle of the file. By then
    // C1 has been updated and C2 to C499 have been inserted, so there is work of both kinds to
    // undo.
    if (fx.isServer())
        fx.script(QStringLiteral("CREATE FUNCTION no_c500() RETURNS trigger LANGUAGE plpgsql AS "
                                 "$$ BEGIN IF NEW.customnomer = 'C500' THEN RAISE EXCEPTION 'refused'; END IF; "
                                 "RETURN NEW; END $$;"
                                 "CREATE TRIGGER no_c500 BEFORE INSERT ON Customer FOR EACH ROW EXECUTE FUNCTION no_c500();"));
    else
        fx.script(QStringLiteral("CREATE TRIGGER no_c500 BEFORE INSERT ON Customer WHEN NEW.CustomNomer='C500' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    QByteArray csv = "CustomNomer,Phone1\n";
    for (int i = 1; i <= 1000; ++i)
        csv += "C" + QByteArray::number(i) + ",9\n";
    QTemporaryDir dir;
    TableImport t;
    t.pbSQLstring = QStringLiteral("select * from Customer");
    t.pbKeyField = QStringLiteral("CustomNomer");
    t.pbRegim = QStringLiteral("Customer");
    t.pbFileName = writeFile(dir, QStringLiteral("c.csv"), csv);
    t.openDestination();
    QVERIFY(t.loadCsv(QStringLiteral("2"), nullptr));
    // The snapshot holds the single stored customer with phone "1", which the file changes to 9.
    // Comparing whole rows therefore catches an update left behind as well as leftover inserts.
    // With one row, no ordering is needed.
    const QStringList before = fx.rows(QStringLiteral("select * from Customer"));
    bool failed = false;
    try {
        t.runImport(t.initialPairs());
    } catch (const ado::Error &) {
        failed = true;
    }
    QVERIFY(failed);
    QCOMPARE(fx.rows(QStringLiteral("select * from Customer")), before);
    // The trigger is part of the schema, not of the rows, so the test removes it itself. On the
    // server it must go before its function, because PostgreSQL will not drop a function that a
    // trigger still depends on.
    if (fx.isServer())
        fx.script(QStringLiteral("DROP TRIGGER no_c500 ON Customer; DROP FUNCTION no_c500();"));
    else
        fx.script(QStringLiteral("DROP TRIGGER no_c500;"));
}

void TestTableImport::barCodeOfAnotherItem_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("row");
    const QVariantList head{QStringLiteral("Name"), QStringLiteral("BarCode")};
    // Bolt may give up 113 for the free code 777, but Washer then asks for 111, which Widget
    // holds. The expected row counts records after the header, so it is 2. The valid first row
    // must not be kept either.
    QTest::newRow("import: a new item, the code of a stored one")
        << QStringLiteral("import") << QList<QVariantList>{head, {QStringLiteral("Bolt"), QStringLiteral("777")},
                                                           {QStringLiteral("Washer"), QStringLiteral("111")}}
        << QStringLiteral("111") << 2;
    // Code 900 is not in the table at all; the clash is between two rows of the file, and the
    // second of them is the one named.
    QTest::newRow("import: two new items, one code")
        << QStringLiteral("import") << QList<QVariantList>{head, {QStringLiteral("Washer"), QStringLiteral("900")},
                                                           {QStringLiteral("Gear"), QStringLiteral("900")}}
        << QStringLiteral("900") << 2;
    QTest::newRow("update: a stored item, the code of another")
        << QStringLiteral("update") << QList<QVariantList>{head, {QStringLiteral("Widget"), QStringLiteral("113")}}
        << QStringLiteral("113") << 1;
    QTest::newRow("add: a new item, the code of a stored one")
        << QStringLiteral("add") << QList<QVariantList>{head, {QStringLiteral("Gear"), QStringLiteral("114")}}
        << QStringLiteral("114") << 1;
}

// A bar code belongs to one item only: a file that gives an item a code
// another item holds (or gives one code to two items) is refused whole, in
// words that name the code and its row; the table stays as it was.
void TestTableImport::barCodeOfAnotherItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, run);
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QString, code);
    QFETCH(int, row);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(productRows));
    serverKeysPast(fx, "Product", "ProductKey");
    QTemporaryDir dir;
    TableImport t;
    t.pbSQLstring = QStringLiteral("select * from Product");
    t.pbKeyField = QStringLiteral("ProductName");
    t.pbRegim = QStringLiteral("Product");
    // The import takes its pairs from the column names, so the CSV gets a header of its own and
    // the names row is left out by mid(1). The fields are joined without quoting, so the test data
    // must not contain commas, quotes or line breaks. The other two runs use a workbook and are
    // mapped by hand, so there the heading "Name" does not matter.
    if (run == QLatin1String("import")) {
        QByteArray csv = "ProductName,BarCode\n";
        for (const QVariantList &r : rows.mid(1))
            csv += r[0].toString().toUtf8() + ',' + r[1].toString().toUtf8() + '\n';
        t.pbFileName = writeFile(dir, QStringLiteral("p.csv"), csv);
        t.openDestination();
        QVERIFY(t.loadCsv(QStringLiteral("2"), nullptr));
    } else {
        t.pbUpdXls = 1;
        t.pbFileName = writeXlsx(dir, QStringLiteral("Items"), rows);
        t.openDestination();
        QVERIFY(t.openSheet(QStringLiteral("Items"), nullptr));
        t.mapColumn(0, QStringLiteral("ProductName"));
        t.mapColumn(1, QStringLiteral("ProductCode"));
    }
    // Ordered by key, because a database promises no order of its own and several rows are
    // compared before and after the run.
    const QStringList before = fx.rows(QStringLiteral("select * from Product order by ProductKey"));
    // Stays empty if the run throws nothing, so an import that went through fails the comparison
    // with the expected text instead of passing unnoticed.
    QString refused;
    try {
        if (run == QLatin1String("import"))
            t.runImport(t.initialPairs());
        else if (run == QLatin1String("update"))
            t.runUpdate();
        else
            t.runAdd();
    } catch (const ado::Error &e) {
        refused = e.description();
    }
    QCOMPARE(refused, ItemBarCodes::importRefusedText(code, row));
    QCOMPARE(fx.rows(QStringLiteral("select * from Product order by ProductKey")), before);
    // The comparison above takes its text from the same function, so the full wording is spelled
    // out once here; a change to the message then shows up as a failure.
    QCOMPARE(ItemBarCodes::importRefusedText(QStringLiteral("111"), 2),
             QStringLiteral("The bar code \"111\" (row 2 of the file) belongs to another item already, or the file gives "
                            "it to two items. A bar code belongs to one item only: give each item a code of its own, or "
                            "none. Nothing was imported."));
}

// The test class is declared in this source file rather than in a header, so the moc output has to
// be included at the end for its Q_OBJECT code to be built.
TRO_TEST_MAIN(TestTableImport)
#include "tst_tableimport.moc"
