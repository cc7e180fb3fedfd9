/*
 * Runs the Sales Report through its outputs, CSV, workbook and PDF, and reads the results back
 * with outside programs such as python3, ssconvert, qpdf and pdftotext. Part of the tests drive
 * the report window: they load a few sales lines, tick slots, queue the answers to the dialogs,
 * call a command and then look at the file or the recorded dialogs. The others call the CSV,
 * placement and workbook routines directly with rows or setups made by hand. The window's hooks
 * for the printer page, the preview and the opening of a workbook are replaced in the tests, and
 * must be set before cmdOK is used.
 */
#include "core/AppState.h"
#include "core/Module1.h"
#include "core/TextRoutines.h"
#include "encoders/tests/PdfTestTools.h"
#include "rendering/ui/frmPreviewNew.h"
#include "reports/ReportCsv.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPages.h"
#include "reports/ReportWorkbook.h"
#include "reports/ui/ReportListDin.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>

using namespace Reports;

namespace {

// Handed to the fixture by the tests that go through the window, whose queries read the view.
// Tests that feed literal rows to a writer leave it out.
QStringList outputViews()
{
    return viewsWithTheirSources({QStringLiteral("SalesReport")});
}

// Two customers, one with a comma in its name; an item whose description
// holds a double quote; four sales lines.
const char *const outputSales =
    "INSERT INTO Customer (CustomerKey, FullName, CompanyName) VALUES (1,'Smith, John','S Ltd'),(2,'Acme','Acme Co');\n"
    "INSERT INTO Warehouse (PKey, WarehouseName, FullName, Inactive) VALUES (1,'Main','Main',0);\n"
    "INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, YourCost, NonDepleting) VALUES\n"
    "  (1,'A','Alpha','Alpha','5\" screen',2,2,0),(2,'B','Beta','Beta','Plain',2,1,0);\n"
    "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status) VALUES\n"
    "  (1,'I-1',0,'2024-03-15 00:00:00',1,0),(2,'I-2',0,'2024-03-16 00:00:00',2,0);\n"
    "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Warehouse, Status, ItemType) VALUES\n"
    "  (1,'I-1',1,1,'A','5\" screen',5,2,10,1,0,2),(2,'I-1',1,2,'B','Plain',1,3,3,1,0,2),(3,'I-2',2,1,'A','5\" screen',2,2.5,5,1,0,2),\n"
    "  (4,'I-2',2,2,'B','Plain',3,3,9,1,0,2);\n";

// The Sales Report is the fourth in the catalogue, and positions count from 0.
constexpr int SalesPosition = 3;
// Entry numbers in the Sales Report's field list. As slot i starts on entry i, the same numbers
// also index the window's control arrays, such as chkReport, srtReport, grpReport, Combo2 and
// Text1.
constexpr int EntryItem = 3, EntryDescription = 4, EntryQuantity = 5, EntryAmount = 7, EntryCustomer = 11;

// The window on the Sales Report with only the given slots shown (slot i
// holds entry i), the summed ones with their sum box.
void showOnly(ReportListDin &w, const QList<int> &shown, const QList<int> &summed = {})
{
    // The report is chosen first, as the boxes set below belong to its slots. The loop then sets
    // each box on or off, so a second call on the same window leaves nothing ticked from the
    // first.
    w.selectReport(SalesPosition);
    QCOMPARE(w.ListReports->currentText(), QStringLiteral("Sales Report"));
    for (int i = 0; i < SlotCount; ++i) {
        w.chkReport[i]->setChecked(shown.contains(i));
        w.sbtTotal[i]->setChecked(summed.contains(i));
    }
}

// The window's printer as an A4 sheet whose printable area leaves
// `margin` points on every side, in the page orientation the report asks for.
void printsOnA4(ReportListDin &w, double margin)
{
    // Held by value in both hooks, which are called long after this function has returned.
    const QPageLayout pinned(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin),
                             QPageLayout::Point);
    // The window asks for a size in twips, 1440 to the inch, for orientation 1 (portrait) or 2
    // (landscape). With a margin of 36 points, half an inch, portrait comes to about 10,470 by
    // 15,390.
    w.printerPage = [pinned](int orientation) {
        QPageLayout l = pinned;
        l.setOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        return l.paintRect(QPageLayout::Inch).size() * 1440;
    };
    // The preview's printer gets the same sheet and margins, so the page that the columns were
    // fitted to is also the page that is printed.
    w.preparePreview = [pinned](Rendering::frmPreviewNew &preview) { preview.printer().setPageLayout(pinned); };
}

// A file that can't be opened reads as empty, so a test that needs the file to be absent has to
// ask QFile::exists instead.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a Python program with arguments; its standard output.
QByteArray python(const QString &program, const QStringList &args)
{
    // The arguments after the program text arrive as sys.argv[1] and up.
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), program} + args);
    // A program that fails or takes over a minute only leaves a warning with its error output; the
    // caller gets what was written so far, usually nothing, and its own comparisons then fail.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning() << p.readAllStandardError();
    return p.readAllStandardOutput();
}

// The cells of the first sheet of a workbook read from its XML: value,
// formula, bold, fill colour, number format, border.
QJsonObject sheetCells(const QString &path)
{
    // A cell's style is reached in two steps: its s attribute picks an entry of cellXfs, whose ids
    // pick the font, fill, border and number format. Text is read from an inline string, a number
    // from the v element. A format without a code of its own is given by its id, so a cell with
    // the general format shows "0". Cells that aren't in the XML aren't in the result.
    static const QString program = QStringLiteral(R"PY(
import json, sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
st = ET.fromstring(z.read('xl/styles.xml'))
fmts = {n.get('numFmtId'): n.get('formatCode') for n in st.findall('m:numFmts/m:numFmt', ns)}
fonts = st.findall('m:fonts/m:font', ns)
fills = st.findall('m:fills/m:fill', ns)
borders = st.findall('m:borders/m:border', ns)
xfs = st.findall('m:cellXfs/m:xf', ns)
sh = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
out = {}
for c in sh.iter('{%s}c' % ns['m']):
    xf = xfs[int(c.get('s', '0'))]
    font = fonts[int(xf.get('fontId', '0'))]
    fill = fills[int(xf.get('fillId', '0'))].find('m:patternFill/m:fgColor', ns)
    border = borders[int(xf.get('borderId', '0'))].find('m:left', ns)
    f = c.find('m:f', ns)
    v = c.find('m:v', ns)
    t = c.find('m:is/m:t', ns)
    name = font.find('m:name', ns)
    size = font.find('m:sz', ns)
    out[c.get('r')] = {
        'v': t.text if t is not None else (v.text if v is not None else ''),
        'f': f.text if f is not None else '',
        'bold': font.find('m:b', ns) is not None,
        'font': (name.get('val') if name is not None else '') + ' ' + (size.get('val') if size is not None else ''),
        'fill': fill.get('rgb') if fill is not None else '',
        'fmt': fmts.get(xf.get('numFmtId'), xf.get('numFmtId')),
        'border': border.get('style') if border is not None else '',
    }
print(json.dumps(out))
)PY");
    return QJsonDocument::fromJson(python(program, {path})).object();
}

// An absent cell gives an empty object, so its value and formula read as empty text. Where a cell
// must not exist at all, the tests ask cells.contains.
QJsonObject cell(const QJsonObject &cells, const QString &ref)
{
    return cells.value(ref).toObject();
}

// The workbook recalculated by the spreadsheet program, as CSV rows.
QList<QStringList> recalculated(const QString &path)
{
    // Checks the formulas with another program's arithmetic. Without ssconvert the list stays
    // empty, and callers then leave out these comparisons.
    QList<QStringList> rows;
    if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
        return rows;
    // The CSV goes next to the workbook, inside the folder of the running test.
    const QString csv = path + QStringLiteral(".csv");
    QProcess p;
    // The workbook also stores computed results; --recalc makes ssconvert work the formulas out
    // afresh instead of passing the stored numbers on.
    p.start(QStringLiteral("ssconvert"), {QStringLiteral("--recalc"), path, csv});
    p.waitForFinished(120000);
    const QByteArray text = python(QStringLiteral("import csv,sys,json; print(json.dumps(list(csv.reader(open(sys.argv[1])))))"),
                                   {csv});
    // Row and column count from 0 here: values[7].value(2) is cell C8.
    for (const QJsonValue &r : QJsonDocument::fromJson(text).array()) {
        QStringList row;
        for (const QJsonValue &v : r.toArray())
            row << v.toString();
        rows << row;
    }
    return rows;
}

// A result made of literal rows on the fixture's connection.
ado::QueryResult literalRows(const SharedConnectionFixture &fx, const QString &select)
{
    // In a union the column names come from the first select, so the callers write their aliases
    // there and leave the later selects bare.
    return fx.connection()->query(select);
}

// A Sales Report setup with the given entries shown (slot = entry).
ReportSetup salesSetup(const QList<int> &entries, const QList<int> &summed = {})
{
    // The counterpart of showOnly for tests without a window: it sets the same two boxes, show and
    // sum, straight in the setup.
    ReportSetup s = ReportSetup::forReport(*reportByName(QStringLiteral("Sales Report")));
    for (int i = 0; i < SlotCount; ++i) {
        s.columnSlots[i].show = entries.contains(i);
        s.columnSlots[i].sum = summed.contains(i);
    }
    return s;
}

// A printable area in twips: 8 by 10.5 inches, turned for orientation 2.
QSizeF letter(int orientation)
{
    return orientation == 2 ? QSizeF(15120, 11520) : QSizeF(11520, 15120);
}

// The file's structure is checked before its text is read. When qpdf complains, its report is
// returned in place of the text, so that a test printing the text on failure shows the reason.
QString pdfText(const QString &pdf)
{
    QProcess check;
    // The check comes first because text can often still be drawn from a damaged file.
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    check.waitForFinished(60000);
    if (check.exitCode() != 0)
        return QStringLiteral("qpdf failed: ") + QString::fromUtf8(check.readAllStandardOutput());
    QProcess text;
    // The -layout option keeps the words of one printed line on one text line with blanks between
    // columns, and "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

}

// Tests that fetch the engine run once for each engine row, multiplied by the rows of their own
// _data slot if they have one. The rest, such as csvFields and placement, work without a
// connection.
class TestReportOutputs : public QObject
{
    Q_OBJECT
private slots:
    // The rows added here are global to the class; TRO_FETCH_GLOBAL_ENGINE reads the current one
    // inside a test.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // The connections are shared between the fixtures of many tests, so they are released once
    // after the last test and not by each one.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void csvFields_data();
    void csvFields();
    void cellTexts_data();
    void cellTexts();
    void csvFile();
    void csvFileGrouped_data();
    void csvFileGrouped();
    void csvFormulaCells();
    void csvNoRowsAndNothingShown();
    void csvReplaceAnsweredNo();
    void headerAndComments();
    void placement();
    void placementSpareControlsAndGroup();
    void orientation_data();
    void orientation();
    void workbookFlat();
    void workbookGrouped();
    void workbookManyGroups_data();
    void workbookManyGroups();
    void pdfOfFlatAndGroupedReports();
    void landscapePdf();
    void orientationSwitchedBeforeShowing();
    void pdfKeepsThePrintedMargins_data();
    void pdfKeepsThePrintedMargins();
    void pagesKeepClearOfTheSheetEdge_data();
    void pagesKeepClearOfTheSheetEdge();
    void tooManyColumns();
    void workbookShowsBusySign();
    void fonts();
};

// Two rules meet here. A comma, a double quote, a line feed or a carriage return puts the field in
// quotes, with inner quotes doubled. Text that starts like a formula gets an apostrophe in front.
void TestReportOutputs::csvFields_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Alpha" << "Alpha";
    QTest::newRow("comma") << "Smith, John" << "\"Smith, John\"";
    QTest::newRow("quote") << "5\" screen" << "\"5\"\" screen\"";
    QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("apostrophe stays") << "O'Brien" << "O'Brien";
    // Text a spreadsheet would run as a formula is marked as text.
    QTest::newRow("equals") << "=cmd|' /C calc'!A0" << "'=cmd|' /C calc'!A0";
    // A leading sign alone doesn't decide: "+1+2" and "-2+3" are marked because they aren't plain
    // numbers, while "-5" and "+1.25" further down are numbers and stay as they are.
    QTest::newRow("plus") << "+1+2" << "'+1+2";
    QTest::newRow("minus") << "-2+3" << "'-2+3";
    QTest::newRow("at") << "@SUM(A1:A2)" << "'@SUM(A1:A2)";
    QTest::newRow("tab") << "\tx" << "'\tx";
    // Both rules apply. The apostrophe goes directly before the value and the quotes go around the
    // result, so the mark ends up inside the quotes.
    QTest::newRow("carriage return first") << "\r=1" << "\"'\r=1\"";
    QTest::newRow("formula with comma") << "=SUM(A1,A2)" << "\"'=SUM(A1,A2)\"";
    // A value that already has the mark gets a second one, so that taking one apostrophe off gives
    // back exactly what was stored.
    QTest::newRow("marked already") << "'=x" << "''=x";
    QTest::newRow("negative number") << "-5" << "-5";
    QTest::newRow("signed decimal") << "+1.25" << "+1.25";
}

void TestReportOutputs::csvFields()
{
    QFETCH(QString, value);
    QFETCH(QString, field);
    QCOMPARE(csvField(value), field);
}

// The text of a value as it goes into a CSV cell. Numbers get no thousands separators and no
// padding zeros, as 1234567.89 and 2 show.
void TestReportOutputs::cellTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole double") << QVariant(2.0) << "2";
    QTest::newRow("quarter") << QVariant(0.25) << "0.25";
    // As a double 0.1 + 0.2 is 0.30000000000000004; the digits that come from the sum must not
    // reach the file.
    QTest::newRow("sum artefact") << QVariant(0.1 + 0.2) << "0.3";
    QTest::newRow("money") << QVariant(1234567.89) << "1234567.89";
    QTest::newRow("negative") << QVariant(-0.5) << "-0.5";
    // This is 2 to the power 53 plus 1, the first whole number a double can't hold. It comes out
    // right only if integers aren't converted to double on the way.
    QTest::newRow("integer") << QVariant(qlonglong(9007199254740993LL)) << "9007199254740993";
    QTest::newRow("null") << QVariant() << "";
    // A time of midnight counts as a date alone and is left out; any other time is written with
    // its seconds, as in the next row.
    QTest::newRow("midnight") << QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0))) << "03/15/2024";
    QTest::newRow("with time") << QVariant(QDateTime(QDate(2024, 3, 15), QTime(23, 59))) << "03/15/2024 23:59:00";
}

void TestReportOutputs::cellTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QString expected = text;
    // The table is written with slashes, while the program's own date separator may differ. The
    // other rows contain no slash and pass through unchanged.
    expected.replace(QLatin1Char('/'), Module1::DateSeparator());
    QCOMPARE(cellText(value), expected);
}

// Text cells a spreadsheet would run as formulas are marked as text;
// number cells, negative ones too, stay numbers.
void TestReportOutputs::csvFileGrouped_data()
{
    // The group and sort numbers are entry numbers, used as indexes into grpReport and srtReport.
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("sort"); // -1: none chosen
    QTest::addColumn<QByteArray>("text");
    // The grouping column comes first; the rows follow the chosen sort, then
    // each exported column in turn, the same on every engine.
    QTest::newRow("by customer") << EntryCustomer << -1
                                 << QByteArray("Customer,Item,Quantity\r\n"
                                               "Acme,A,2\r\n"
                                               "Acme,B,3\r\n"
                                               "\"Smith, John\",A,5\r\n"
                                               "\"Smith, John\",B,1\r\n"
                                               "\r\n");
    // The chosen sort outranks the grouping: quantities run 1, 2, 3, 5, so the lines of "Smith,
    // John" are split around those of Acme. The grouping column still comes first in each line.
    QTest::newRow("by customer, sorted by quantity") << EntryCustomer << EntryQuantity
                                                     << QByteArray("Customer,Item,Quantity\r\n"
                                                                   "\"Smith, John\",B,1\r\n"
                                                                   "Acme,A,2\r\n"
                                                                   "Acme,B,3\r\n"
                                                                   "\"Smith, John\",A,5\r\n"
                                                                   "\r\n");
    QTest::newRow("by item") << EntryItem << -1
                             << QByteArray("Item,Quantity,Customer\r\n"
                                           "A,2,Acme\r\n"
                                           "A,5,\"Smith, John\"\r\n"
                                           "B,1,\"Smith, John\"\r\n"
                                           "B,3,Acme\r\n"
                                           "\r\n");
}

// A grouped report saved as CSV through the window's Save As.
void TestReportOutputs::csvFileGrouped()
{
    // The grouping changes the order of columns and rows in the CSV but adds no headings or
    // subtotals, so the file stays a plain table.
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, group);
    QFETCH(int, sort);
    QFETCH(QByteArray, text);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputSales));
    ReportListDin w;
    showOnly(w, {EntryItem, EntryQuantity, EntryCustomer});
    w.grpReport[group]->click();
    if (sort >= 0)
        w.srtReport[sort]->setChecked(true);
    // The recorder stands in for the dialogs. Its answers are queued before the command runs, as
    // the command asks for them while it is working.
    TestSupport::DialogRecorder boxes;
    const QString path = dir.file(QStringLiteral("grouped.csv"));
    boxes.answer(Dialogs::Ok, path);
    w.mnuSaveAs_Click();
    // The file doesn't exist yet, so the file dialog is the one request; a question about
    // replacing would make it two.
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(readFile(path), text);
}

// The mark depends on the type of the cell as well as on its text, which is why the rows come from
// a real query and not from strings.
void TestReportOutputs::csvFormulaCells()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // The doubled single quotes are SQL's way of writing one inside a literal.
    const ado::QueryResult rows = literalRows(
        fx, QStringLiteral("select '=cmd|'' /C calc''!A0' as a, -5 as b, '-2+3' as c, -2.5 as d, '@SUM(A1)' as e, "
                           "'+1' as f"));
    // The number cells -5 and -2.5 stay bare. Of the text cells, "=cmd...", "-2+3" and "@SUM(A1)"
    // are marked, while "+1" reads as a number and isn't. The text ends with a blank line after
    // the last row.
    QCOMPARE(csvText({"A", "B", "C", "D", "E", "F"}, rows),
             QByteArray("A,B,C,D,E,F\r\n'=cmd|' /C calc'!A0,-5,'-2+3,-2.5,'@SUM(A1),+1\r\n\r\n"));
}

// The plain case through the window: columns in slot order, rows in the chosen sort, and values
// that need quoting in two different columns.
void TestReportOutputs::csvFile()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputSales));
    ReportListDin w;
    showOnly(w, {EntryItem, EntryDescription, EntryQuantity, EntryCustomer});
    // The four quantities are all different, so this sort fixes the row order completely: 1, 2, 3,
    // 5.
    w.srtReport[EntryQuantity]->setChecked(true);
    TestSupport::DialogRecorder boxes;
    const QString path = dir.file(QStringLiteral("out.csv"));
    boxes.answer(Dialogs::Ok, path);
    w.mnuSaveAs_Click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests()[0].kind, Dialogs::Request::SaveFile);
    QCOMPARE(boxes.requests()[0].title, QStringLiteral("Save Report As .csv file"));
    const QByteArray text = readFile(path);
    // The description 5" screen is written with its quote doubled and the name with a comma is put
    // in quotes. Lines end in carriage return and line feed on each platform, so the comparison is
    // made on bytes.
    QCOMPARE(text, QByteArray("Item,Item Description,Quantity,Customer\r\n"
                              "B,Plain,1,\"Smith, John\"\r\n"
                              "A,\"5\"\" screen\",2,Acme\r\n"
                              "B,Plain,3,Acme\r\n"
                              "A,\"5\"\" screen\",5,\"Smith, John\"\r\n"
                              "\r\n"));
    // A real CSV reader puts every value back in its own column.
    const QByteArray parsed = python(
        QStringLiteral("import csv,sys,json; print(json.dumps(list(csv.reader(open(sys.argv[1], newline='')))))"), {path});
    // Six rows: the captions, four sales lines, and the closing blank line, which the reader gives
    // as a row without fields. That is why the last check expects size 0.
    const QJsonArray rows = QJsonDocument::fromJson(parsed).array();
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[1].toArray().size(), 4);
    QCOMPARE(rows[1].toArray()[3].toString(), QStringLiteral("Smith, John"));
    QCOMPARE(rows[2].toArray()[1].toString(), QStringLiteral("5\" screen"));
    QCOMPARE(rows[5].toArray().size(), 0);
}

// Nothing is loaded into the tables here, so the report has columns but no rows. The file is still
// written, with the caption line and the closing blank line.
void TestReportOutputs::csvNoRowsAndNothingShown()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    ReportListDin w;
    showOnly(w, {EntryItem, EntryQuantity});
    TestSupport::DialogRecorder boxes;
    const QString path = dir.file(QStringLiteral("empty.csv"));
    boxes.answer(Dialogs::Ok, path);
    w.mnuSaveAs_Click();
    QCOMPARE(readFile(path), QByteArray("Item,Quantity\r\n\r\n"));

    // No shown column: told so, nothing written.
    showOnly(w, {});
    // Drops what the first save recorded, so the message looked at below belongs to the second.
    boxes.clear();
    const QString none = dir.file(QStringLiteral("none.csv"));
    boxes.answer(Dialogs::Ok, none);
    w.mnuSaveAs_Click();
    // The text of the last dialog is taken, so it doesn't matter whether the file dialog came up
    // before the message.
    QCOMPARE(boxes.texts().last(), QStringLiteral("Report is empty"));
    QVERIFY(!QFile::exists(none));
}

// Covers both answers to the question about an existing file. After No its bytes must be
// untouched, so the file may not be opened for writing before the answer is known.
void TestReportOutputs::csvReplaceAnsweredNo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputSales));
    ReportListDin w;
    showOnly(w, {EntryItem});
    const QString path = dir.file(QStringLiteral("kept.csv"));
    // A control character and a line break are included so that any rewriting of the file, even as
    // text, would show in the byte comparison.
    const QByteArray before("old,content\r\nwith \x01 bytes");
    {
        // The inner block closes the file before the window works on the same path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    TestSupport::DialogRecorder boxes;
    boxes.answer(Dialogs::Ok, path);
    // Answers are used in the order they are queued: first the file name, then No to the question.
    boxes.answer(Dialogs::No);
    w.mnuSaveAs_Click();
    QCOMPARE(boxes.requests().size(), 2);
    QCOMPARE(boxes.requests()[1].text, QStringLiteral("Are you sure you want to replace existing file?"));
    QCOMPARE(boxes.requests()[1].title, QStringLiteral("Save"));
    // The low three bits hold the set of buttons; the same number can also carry the default
    // button, which the mask takes off.
    QCOMPARE(boxes.requests()[1].buttons & 7, int(Dialogs::YesNo));
    // The default button may be given in its own field or as a flag among the buttons. Joining the
    // two accepts either way, and the result must be the second button, No.
    QCOMPARE(boxes.requests()[1].defaultButton | (boxes.requests()[1].buttons & Dialogs::DefaultButton2),
             int(Dialogs::DefaultButton2));
    QCOMPARE(readFile(path), before);

    // Yes replaces it; nothing is left beside it.
    boxes.clear();
    boxes.answer(Dialogs::Ok, path);
    boxes.answer(Dialogs::Yes);
    w.mnuSaveAs_Click();
    QVERIFY(readFile(path).startsWith("Item\r\n"));
    // The pattern also matches names that go on after "kept.csv", so a temporary or backup file
    // with such a name would raise the count above 1.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("kept.csv*")}, QDir::Files).size(), 1);
}

// The header and the comments are edited through the same kind of input box but live for different
// lengths of time: choosing a report resets the header and leaves the comments.
void TestReportOutputs::headerAndComments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    ReportListDin w;
    w.selectReport(SalesPosition);
    TestSupport::DialogRecorder boxes;
    boxes.answer(Dialogs::Ok, QStringLiteral("March sales"));
    w.mnuRHeader_Click();
    QCOMPARE(boxes.requests()[0].text, QStringLiteral("Your can Edit the Report Header"));
    QCOMPARE(boxes.requests()[0].title, QStringLiteral("EditBox Report header"));
    // The box opens with the header now in use, so a user edits the text instead of typing it
    // again.
    QCOMPARE(boxes.requests()[0].defaultText, QStringLiteral("Sales Report"));
    QCOMPARE(w.ReportHeader, QStringLiteral("March sales"));
    boxes.answer(Dialogs::Ok, QStringLiteral("Checked by Ann"));
    w.mnuComments_Click();
    QCOMPARE(boxes.requests()[1].title, QStringLiteral("EditBox Report comments"));
    QCOMPARE(w.ReportComments, QStringLiteral("Checked by Ann"));
    // An empty answer keeps both.
    boxes.answer(Dialogs::Cancel);
    // Cancel is tried on the comments and an OK with empty text on the header; neither may clear
    // what is there. An empty header therefore can't be entered this way.
    w.mnuComments_Click();
    boxes.answer(Dialogs::Ok, QString());
    w.mnuRHeader_Click();
    QCOMPARE(w.ReportComments, QStringLiteral("Checked by Ann"));
    QCOMPARE(w.ReportHeader, QStringLiteral("March sales"));
    // A report choice brings the report's own header back, not the comments.
    w.selectReport(SalesPosition);
    QCOMPARE(w.ReportHeader, QStringLiteral("Sales Report"));
    QCOMPARE(w.ReportComments, QStringLiteral("Checked by Ann"));
}

// Places seven columns of different types in the flat and in the grouped design and compares
// positions, widths, alignments and formats. The rules are the same in both designs except for the
// data member, the quantity format and the subtotals.
void TestReportOutputs::placement()
{
    ReportPlacement p;
    p.fonts.data.size = 8;
    // By the checks below, the first format goes to amounts (cost value), the second to prices
    // (cost and sales price) and the third to quantities. Three different texts are used so that a
    // mix-up shows.
    p.formats = {QStringLiteral("###,##0.00"), QStringLiteral("###,##0.000"), QStringLiteral("###,##0.##")};
    for (const bool grouped : {false, true}) {
        ReportLayout l = grouped ? ReportLayout::groupedDesign() : ReportLayout::flatDesign();
        // Columns are placed from left to right, as each one starts where the one before it ended;
        // the checks on Text2 depend on Text1 being placed already.
        auto place = [&](int n, const QString &column, int width, const QString &caption, const QString &type) {
            grouped ? p.PlaceGroupedColumn(l, n, column, width, caption, type) : p.PlaceFlatColumn(l, n, column, width, caption, type);
        };
        place(1, QStringLiteral("ProductName"), 20, QStringLiteral("Product Name"), TypeStr);
        place(2, QStringLiteral("OnHand"), 10, QStringLiteral("On Hand"), TypeNum);
        place(3, QStringLiteral("CostValue"), 11, QStringLiteral("Cost Value"), TypeNum2);
        place(4, QStringLiteral("YourCost"), 10, QStringLiteral("Cost"), TypeNum2);
        place(5, QStringLiteral("SalesPrice"), 10, QStringLiteral("Sales Price"), TypeNum2);
        place(6, QStringLiteral("KeyCode"), 20, QStringLiteral("Department"), TypeStr2);
        place(7, QStringLiteral("DateEdit"), 10, QStringLiteral("Date"), TypeDate);
        const LayoutControl &t1 = l.at(QStringLiteral("Text1")), &t2 = l.at(QStringLiteral("Text2"));
        // At size 8 a character takes 104 twips here: 20 characters give 2080 and 10 give 1040.
        // With a gap of 100 between columns, Text2 starts at 2180.
        QCOMPARE(t1.width, 2080.0);
        QCOMPARE(t1.left, 0.0);
        QCOMPARE(t2.width, 1040.0);
        QCOMPARE(t2.left, t1.left + t1.width + 100);
        QCOMPARE(t2.top, t1.top);
        // The first label is set in by 30 while its text starts at 0, so the loop below compares
        // the left edges from the second column on.
        QCOMPARE(l.at(QStringLiteral("Label1")).left, 30.0);
        for (int n = 1; n <= 7; ++n) {
            const LayoutControl &label = l.at(QStringLiteral("Label%1").arg(n));
            const LayoutControl &text = l.at(QStringLiteral("Text%1").arg(n));
            QCOMPARE(label.alignment, 2);
            QCOMPARE(label.width, text.width);
            QCOMPARE(label.top, 405.0);
            if (n > 1)
                QCOMPARE(label.left, text.left);
            QCOMPARE(text.dataMember, grouped ? QStringLiteral("Child") : QString());
        }
        QCOMPARE(l.at(QStringLiteral("Label3")).caption, QStringLiteral("Cost Value"));
        // The alignment follows the type: 0 for TypeStr, 1 for numbers and dates, 2 for TypeStr2.
        // The captions have 2 whatever their type.
        QCOMPARE(l.at(QStringLiteral("Text1")).alignment, 0);
        QCOMPARE(l.at(QStringLiteral("Text2")).alignment, 1);
        QCOMPARE(l.at(QStringLiteral("Text6")).alignment, 2);
        QCOMPARE(l.at(QStringLiteral("Text7")).alignment, 1);
        // The one format that differs between the designs: a grouped report ignores the quantity
        // format of the placement and uses "#0.####".
        QCOMPARE(l.at(QStringLiteral("Text2")).format, grouped ? QStringLiteral("#0.####") : QStringLiteral("###,##0.##"));
        QCOMPARE(l.at(QStringLiteral("Text3")).format, QStringLiteral("###,##0.00"));  // cost value: amount
        QCOMPARE(l.at(QStringLiteral("Text4")).format, QStringLiteral("###,##0.000")); // cost: price
        QCOMPARE(l.at(QStringLiteral("Text5")).format, QStringLiteral("###,##0.000")); // price
        QCOMPARE(l.at(QStringLiteral("Text1")).format, QString());

        // Puts total 1 under column 3. The total takes the left edge and width of Text3, so the
        // column has to be placed before its total.
        grouped ? p.PlaceGroupedTotal(l, 3, 1, QStringLiteral("CostValue")) : p.PlaceFlatTotal(l, 3, 1, QStringLiteral("CostValue"));
        const LayoutControl &total = l.at(QStringLiteral("Total1"));
        QVERIFY(total.visible);
        QCOMPARE(total.left, l.at(QStringLiteral("Text3")).left);
        QCOMPARE(total.width, l.at(QStringLiteral("Text3")).width);
        QCOMPARE(total.format, QStringLiteral("###,##0.00"));
        QCOMPARE(total.top, l.at(QStringLiteral("lblTotal")).top);
        QCOMPARE(total.alignment, 1);
        QVERIFY(l.at(QStringLiteral("lblTotal")).visible);
        if (grouped) {
            QVERIFY(l.at(QStringLiteral("SubTotal1")).visible);
            // A grouped report gets the subtotal in the same step as the total, bound to the child
            // rows, and both captions become visible with it.
            QCOMPARE(l.at(QStringLiteral("SubTotal1")).top, 135.0);
            QCOMPARE(l.at(QStringLiteral("SubTotal1")).dataMember, QStringLiteral("Child"));
            QVERIFY(l.at(QStringLiteral("lblSubTotal")).visible);
        }
    }
}

// Follows one setup through the complete placement and looks at what is left over: the designs
// have a fixed number of controls, and those without a column must be hidden and take no room.
void TestReportOutputs::placementSpareControlsAndGroup()
{
    ReportPlacement p;
    ReportTexts texts;
    texts.header = QStringLiteral("Sales Report");
    // Totals only under summed number columns.
    ReportSetup s = salesSetup({EntryItem, EntryQuantity, EntryAmount, EntryCustomer}, {EntryItem, EntryAmount, EntryCustomer});
    QueryPlan flat;
    PlacedReport r = placeReport(s, flat, p, texts);
    QCOMPARE(int(r.columns.size()), 4);
    QVERIFY(!r.columns[0].summed);
    QVERIFY(!r.columns[1].summed); // a number column without its sum box
    QVERIFY(r.columns[2].summed);
    // Totals have their own numbering: the amount is the third column, but its total is the first,
    // so Total1 stands under Text3.
    QCOMPARE(r.columns[2].total, 1);
    QVERIFY(!r.columns[3].summed);
    QVERIFY(r.layout.at(QStringLiteral("Total1")).visible);
    QCOMPARE(r.layout.at(QStringLiteral("Total1")).left, r.layout.at(QStringLiteral("Text3")).left);
    // Four columns are shown, so Text5 to Text13 are spare. They are still bound to an existing
    // number column, the report's filler field, and have a width of 0.
    for (int k = 5; k <= 13; ++k) {
        const LayoutControl &t = r.layout.at(QStringLiteral("Text%1").arg(k));
        QVERIFY(!t.visible);
        QCOMPARE(t.width, 0.0);
        QCOMPARE(t.dataField, QStringLiteral("Quantity")); // the Sales Report's filler entry (5)
        QVERIFY(!r.layout.at(QStringLiteral("Label%1").arg(k)).visible);
    }
    for (int k = 2; k <= 12; ++k) {
        QVERIFY(!r.layout.at(QStringLiteral("Total%1").arg(k)).visible);
        QCOMPARE(r.layout.at(QStringLiteral("Total%1").arg(k)).width, 0.0);
    }
    const LayoutControl &last = r.layout.at(QStringLiteral("Label4"));
    // The ruled lines end 100 past the last caption; Line4 is 30 shorter than Line1.
    QCOMPARE(r.layout.at(QStringLiteral("Line1")).width, last.left + last.width + 100);
    QCOMPARE(r.layout.at(QStringLiteral("Line4")).width, last.left + last.width + 100 - 30);
    // The right edge is taken from the last text, without that extra 100. It is the kind of value
    // chooseOrientation compares with the page width.
    QCOMPARE(r.rightEdge, r.layout.at(QStringLiteral("Text4")).left + r.layout.at(QStringLiteral("Text4")).width);
    QVERIFY(!r.layout.at(QStringLiteral("lblFilter")).visible);

    // Twelve shown columns use Text1 to Text12; Text13 stays hidden.
    ReportSetup all = salesSetup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // Slot 0 stands on "Nothing", which has no column to show. Moving it to entry 12 gives twelve
    // real columns, the most the slots allow, and Text13 is still left over.
    all.columnSlots[0].field = 12;
    PlacedReport twelve = placeReport(all, flat, p, texts);
    QCOMPARE(int(twelve.columns.size()), 12);
    QVERIFY(twelve.layout.at(QStringLiteral("Text12")).visible);
    QVERIFY(twelve.layout.at(QStringLiteral("Text12")).width > 0);
    QVERIFY(!twelve.layout.at(QStringLiteral("Text13")).visible);
    QVERIFY(!twelve.layout.at(QStringLiteral("Label13")).visible);

    // The group header follows the group font.
    QueryPlan grouped;
    // A plan made by hand is enough here, since the placement reads the grouping from it and
    // doesn't run a query.
    grouped.grouped = true;
    grouped.groupColumn = QStringLiteral("CustomerName");
    grouped.groupCaption = QStringLiteral("Customer");
    p.fonts.group.size = 12;
    PlacedReport g = placeReport(s, grouped, p, texts);
    QVERIFY(g.layout.grouped);
    const LayoutControl &caption = g.layout.at(QStringLiteral("lblGroup"));
    // At size 12 the caption is 1440 wide and the value 3000, and the value starts 100 past the
    // end of the caption. Line3 is 510 shorter than Line1.
    QCOMPARE(caption.width, 12.0 * 8 * 15);
    QCOMPARE(caption.caption, QStringLiteral("Customer: "));
    QCOMPARE(g.layout.at(QStringLiteral("txtGroup")).width, 12.0 * 250);
    QCOMPARE(g.layout.at(QStringLiteral("txtGroup")).left, caption.left + caption.width + 100);
    QCOMPARE(g.layout.at(QStringLiteral("txtGroup")).dataField, QStringLiteral("CustomerName"));
    QCOMPARE(g.layout.at(QStringLiteral("Line3")).width, g.layout.at(QStringLiteral("Line1")).width - 510);

    // The filter line only with its box; the location report names its location.
    texts.printFilter = true;
    texts.filterText = QStringLiteral("Quantity > 2; ");
    PlacedReport f = placeReport(s, flat, p, texts);
    QVERIFY(f.layout.at(QStringLiteral("lblFilter")).visible);
    QCOMPARE(f.layout.at(QStringLiteral("lblFilter")).caption, QStringLiteral("Report Filter:"));
    QCOMPARE(f.layout.at(QStringLiteral("lblReportFilter")).caption, QStringLiteral("Quantity > 2; "));
    ReportSetup loc = ReportSetup::forReport(*reportByName(QStringLiteral("Inventory Location Report")));
    loc.columnSlots[1].show = true;
    texts.locationName = QStringLiteral("Back room");
    PlacedReport withFilter = placeReport(loc, flat, p, texts);
    QCOMPARE(withFilter.layout.at(QStringLiteral("lblFilter")).caption, QStringLiteral("Location:"));
    // For the location report the two labels do double duty: the location comes first, then two
    // blanks and the filter. With the filter off the line stays visible and holds the location
    // alone.
    QCOMPARE(withFilter.layout.at(QStringLiteral("lblReportFilter")).caption, QStringLiteral("Back room  Quantity > 2; "));
    texts.printFilter = false;
    PlacedReport without = placeReport(loc, flat, p, texts);
    QVERIFY(without.layout.at(QStringLiteral("lblFilter")).visible);
    QCOMPARE(without.layout.at(QStringLiteral("lblReportFilter")).caption, QStringLiteral("Back room"));
}

void TestReportOutputs::orientation_data()
{
    // The right edge needs 1000 twips to spare in portrait and 500 in landscape: 11520 - 1000 =
    // 10520 and 15120 - 500 = 14620 still fit, and one twip more doesn't. A report for the
    // workbook can't be too wide, as a sheet has no page edge, so it falls back to landscape.
    QTest::addColumn<double>("right");
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<int>("expected");
    // Printable area 11520 × 15120.
    QTest::newRow("fits portrait") << 10520.0 << false << int(PageOrientation::Portrait);
    QTest::newRow("one twip over portrait") << 10521.0 << false << int(PageOrientation::Landscape);
    QTest::newRow("fits landscape") << 14620.0 << false << int(PageOrientation::Landscape);
    QTest::newRow("too wide") << 14621.0 << false << int(PageOrientation::TooWide);
    QTest::newRow("too wide to the workbook") << 14621.0 << true << int(PageOrientation::Landscape);
    QTest::newRow("portrait to the workbook") << 5000.0 << true << int(PageOrientation::Portrait);
}

void TestReportOutputs::orientation()
{
    QFETCH(double, right);
    QFETCH(bool, workbook);
    QFETCH(int, expected);
    QCOMPARE(int(chooseOrientation(right, 11520, 15120, workbook)), expected);
}

// A flat report with three rows of literal data, which keeps the cell addresses easy to follow:
// captions in row 4, data in rows 5 to 7, totals in row 8.
void TestReportOutputs::workbookFlat()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    ReportPlacement p;
    ReportTexts texts;
    texts.header = QStringLiteral("Sales Report");
    texts.printFilter = true;
    texts.filterText = QStringLiteral("Quantity > 0; ");
    // The item is shown but not summed, so column A is the one without a total.
    const ReportSetup s = salesSetup({EntryItem, EntryQuantity, EntryAmount}, {EntryQuantity, EntryAmount});
    const PlacedReport r = placeReport(s, QueryPlan(), p, texts);
    ReportData data;
    data.rows = literalRows(fx, QStringLiteral("select 'A' as ProductCode, 5 as Quantity, 10.5 as Extention union all "
                                               "select 'B', 1, 3.25 union all select 'C', 2, 0.1"));
    // The input holds plain pointers to the placed report and its data; both have to live until
    // the workbook is written. Its texts are a copy, which is why the last part of the test
    // changes in.texts.
    WorkbookReport in;
    in.report = &r;
    in.data = &data;
    in.fonts = ReportFonts::design();
    in.texts = texts;
    in.today = QDate(2024, 3, 15);
    const QString path = dir.file(QStringLiteral("flat.xlsx"));
    QString error;
    QVERIFY2(writeReportWorkbook(path, in, &error), qPrintable(error));
    const QJsonObject cells = sheetCells(path);
    QCOMPARE(cell(cells, "A1").value("v").toString(), QStringLiteral("Sales Report"));
    QCOMPARE(cell(cells, "A1").value("font").toString(), QStringLiteral("Arial 14"));
    QVERIFY(cell(cells, "A1").value("bold").toBool());
    QCOMPARE(cell(cells, "A3").value("v").toString(), QStringLiteral("Filter:  Quantity > 0; "));
    for (const char *ref : {"A4", "B4", "C4"}) {
        QVERIFY(cell(cells, ref).value("bold").toBool());
        QCOMPARE(cell(cells, ref).value("fill").toString(), QStringLiteral("FFC0C0C0"));
        QCOMPARE(cell(cells, ref).value("border").toString(), QStringLiteral("thin"));
    }
    QCOMPARE(cell(cells, "C4").value("v").toString(), QStringLiteral("Amount"));
    // In C8 the sum covers the three data rows above it, C5 to C7. The formula is read from the
    // XML, where it stands without the equals sign.
    QCOMPARE(cell(cells, "C8").value("f").toString(), QStringLiteral("SUM(C5:C7)"));
    QCOMPARE(cell(cells, "B8").value("f").toString(), QStringLiteral("SUM(B5:B7)"));
    QVERIFY(cell(cells, "C8").value("bold").toBool());
    QCOMPARE(cell(cells, "C8").value("fmt").toString(), QStringLiteral("###,##0.00"));
    QCOMPARE(cell(cells, "C8").value("fill").toString(), QStringLiteral("FFC0C0C0"));
    QCOMPARE(cell(cells, "C5").value("fmt").toString(), QStringLiteral("###,##0.00"));
    // No cell at all is written under a column without a sum in a flat report, which is different
    // from an empty cell with a style.
    QVERIFY(!cells.contains(QStringLiteral("A8")));
    // A quantity column has no number format in its data cells.
    QCOMPARE(cell(cells, "B5").value("fmt").toString(), QStringLiteral("0"));
    // The quantity's total has the amount format although its data cells have the general one.
    QCOMPARE(cell(cells, "B8").value("fmt").toString(), QStringLiteral("###,##0.00"));

    // The recalculated sheet must give 10.5 + 3.25 + 0.1 = 13.85 for the amounts and 5 + 1 + 2 = 8
    // for the quantities, in the last of 8 rows.
    const QList<QStringList> values = recalculated(path);
    if (!values.isEmpty()) {
        QCOMPARE(values.size(), 8);
        QCOMPARE(values[7].value(2).toDouble(), 13.85);
        QCOMPARE(values[7].value(1).toDouble(), 8.0);
    }

    // Without the filter box row 3 stays empty.
    in.texts.printFilter = false;
    // The same path is written a second time, so an existing workbook is replaced.
    QVERIFY(writeReportWorkbook(path, in, &error));
    QVERIFY(!sheetCells(path).contains(QStringLiteral("A3")));
}

// Two groups of two rows each. A group takes four sheet rows, heading, data, data and subtotal, so
// they fill rows 5 to 8 and 9 to 12, and the total follows in row 13.
void TestReportOutputs::workbookGrouped()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    ReportPlacement p;
    ReportTexts texts;
    texts.header = QStringLiteral("Sales Report");
    ReportSetup s = salesSetup({EntryItem, EntryQuantity, EntryAmount}, {EntryQuantity, EntryAmount});
    QueryPlan plan;
    plan.grouped = true;
    plan.groupColumn = QStringLiteral("CustomerName");
    plan.groupCaption = QStringLiteral("Customer");
    const PlacedReport r = placeReport(s, plan, p, texts);
    ReportData data;
    data.grouped = true;
    // The rows already stand group by group, as the groups below refer to them by number.
    data.rows = literalRows(fx, QStringLiteral("select 'Acme' as CustomerName, 'A' as ProductCode, 5 as Quantity, 10.5 as Extention "
                                               "union all select 'Acme', 'B', 1, 3.25 union all select 'Zed', 'C', 2, 0.1 "
                                               "union all select 'Zed', 'D', 4, 1"));
    // A group is its name and the numbers of its rows in data.rows, counted from 0. The writer
    // takes the groups from here, so they have to agree with the query's rows.
    data.groups = {{QStringLiteral("Acme"), {0, 1}}, {QStringLiteral("Zed"), {2, 3}}};
    WorkbookReport in;
    in.report = &r;
    in.data = &data;
    in.texts = texts;
    in.today = QDate(2024, 3, 15);
    const QString path = dir.file(QStringLiteral("grouped.xlsx"));
    QString error;
    QVERIFY2(writeReportWorkbook(path, in, &error), qPrintable(error));
    const QJsonObject cells = sheetCells(path);
    QCOMPARE(cell(cells, "A5").value("v").toString(), QStringLiteral("Customer:  Acme"));
    QVERIFY(cell(cells, "A5").value("bold").toBool());
    QCOMPARE(cell(cells, "A6").value("v").toString(), QStringLiteral("A"));
    QCOMPARE(cell(cells, "C8").value("f").toString(), QStringLiteral("SUM(C6:C7)"));
    QVERIFY(cell(cells, "C8").value("bold").toBool());
    QCOMPARE(cell(cells, "C8").value("fmt").toString(), QStringLiteral("###,##0.00"));
    QCOMPARE(cell(cells, "A9").value("v").toString(), QStringLiteral("Customer:  Zed"));
    QCOMPARE(cell(cells, "C12").value("f").toString(), QStringLiteral("SUM(C10:C11)"));
    // The total adds the two subtotals and not the data rows: 13.75 + 1.1 = 14.85. A range over
    // the whole column would count each amount twice, once as data and once in its subtotal.
    QCOMPARE(cell(cells, "C13").value("f").toString(), QStringLiteral("SUM($C$8,$C$12)"));
    QCOMPARE(cell(cells, "B13").value("f").toString(), QStringLiteral("SUM($B$8,$B$12)"));
    // Unlike in a flat report, the total row has a styled cell under the unsummed first column
    // too.
    QCOMPARE(cell(cells, "A13").value("fill").toString(), QStringLiteral("FFC0C0C0"));
    QCOMPARE(cell(cells, "B6").value("fmt").toString(), QStringLiteral("0"));
    QCOMPARE(cell(cells, "B8").value("fmt").toString(), QStringLiteral("###,##0.00"));
    QCOMPARE(cell(cells, "B13").value("fmt").toString(), QStringLiteral("###,##0.00"));
    // Read from the stored result, without a recalculation, so this holds on a machine without
    // ssconvert as well.
    QCOMPARE(cell(cells, "C13").value("v").toString().toDouble(), 14.85);
    const QList<QStringList> values = recalculated(path);
    if (!values.isEmpty()) {
        QCOMPARE(values[7].value(2).toDouble(), 13.75);
        QCOMPARE(values[12].value(2).toDouble(), 14.85);
        QCOMPARE(values[12].value(1).toDouble(), 12.0);
    }
}

// The total's list of subtotals in R1C1 notation has a limit on its length. For 8 groups it runs
// from R8C3 to R36C3: 4 characters, seven times 5, and 7 commas make 46. A ninth group adds
// ",R40C3" and makes 52, which is too long, and the total is then written as a plain number.
void TestReportOutputs::workbookManyGroups_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<bool>("formula");
    QTest::newRow("8 groups: 46 characters") << 8 << true;
    QTest::newRow("9 groups: 52 characters") << 9 << false;
}

// Goes to both sides of the limit on the total's formula. The value in the cell has to be right
// either way.
void TestReportOutputs::workbookManyGroups()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, groups);
    QFETCH(bool, formula);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    ReportSetup s = salesSetup({EntryItem, EntryQuantity, EntryAmount}, {EntryAmount});
    QueryPlan plan;
    plan.grouped = true;
    plan.groupColumn = QStringLiteral("CustomerName");
    plan.groupCaption = QStringLiteral("Customer");
    const PlacedReport r = placeReport(s, plan, ReportPlacement(), ReportTexts());
    QStringList selects;
    ReportData data;
    data.grouped = true;
    for (int g = 0; g < groups; ++g) {
        // Group g has two rows, with the amounts g + 1 and 1, so the groups have different
        // subtotals and a missing one would change the total.
        selects << QStringLiteral("select 'C%1' as CustomerName, 'A' as ProductCode, 1 as Quantity, %2 as Extention").arg(g).arg(g + 1)
                << QStringLiteral("select 'C%1', 'B', 1, 1").arg(g);
        data.groups.push_back({QStringLiteral("C%1").arg(g), {2 * g, 2 * g + 1}});
    }
    data.rows = literalRows(fx, selects.join(QStringLiteral(" union all ")));
    WorkbookReport in;
    in.report = &r;
    in.data = &data;
    in.today = QDate(2024, 3, 15);
    const QString path = dir.file(QStringLiteral("many.xlsx"));
    QString error;
    QVERIFY2(writeReportWorkbook(path, in, &error), qPrintable(error));
    const QJsonObject cells = sheetCells(path);
    // Four sheet rows per group from row 5 on put the total of 8 groups in C37 and that of 9 in
    // C41.
    const QString total = QStringLiteral("C%1").arg(5 + 4 * groups);
    // The first rows add up to 1 + 2 + ... + groups and the second rows to groups: 36 + 8 = 44 for
    // 8 groups, 45 + 9 = 54 for 9.
    const double expected = groups * (groups + 1) / 2.0 + groups;
    QCOMPARE(cell(cells, total).value("f").toString().isEmpty(), !formula);
    QCOMPARE(cell(cells, total).value("v").toString().toDouble(), expected);
    QCOMPARE(cell(cells, total).value("fmt").toString(), QStringLiteral("###,##0.00"));
    // The stage of a failure is named: the file cannot be written.
    QVERIFY(!writeReportWorkbook(dir.file(QStringLiteral("no/such/folder/x.xlsx")), in, &error));
    QVERIFY(!error.isEmpty());
}

// Prints three versions of one report to PDF from the same window, each changing a few settings of
// the one before: flat with the filter line, grouped without it, and grouped without sums.
void TestReportOutputs::pdfOfFlatAndGroupedReports()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputSales));
    ReportListDin w;
    w.printerPage = letter;
    QString pdf;
    int pages = 0;
    // Takes the place of showing the preview: the pages go straight to a PDF. The path is captured
    // by reference, so setting pdf before cmdOK_Click decides where the next run writes.
    w.showPreview = [&](Rendering::frmPreviewNew &preview) {
        preview.printer().setOutputFormat(QPrinter::PdfFormat);
        preview.printer().setOutputFileName(pdf);
        preview.PrintPages(1, preview.PageCount);
        pages = preview.PageCount;
    };
    TestSupport::DialogRecorder boxes;

    // Flat, with the filter line.
    showOnly(w, {EntryItem, EntryDescription, EntryQuantity, EntryAmount, EntryCustomer}, {EntryAmount});
    // The filter drops the line with quantity 1 and amount 3, which leaves the amounts 10, 5 and
    // 9.
    w.Combo2[EntryQuantity]->setCurrentText(QStringLiteral(">"));
    w.Text1[EntryQuantity]->setText(QStringLiteral("1"));
    w.chkFilter->setChecked(true);
    w.ReportComments = QStringLiteral("Counted twice");
    pdf = dir.file(QStringLiteral("flat.pdf"));
    w.cmdOK_Click();
    QCOMPARE(pages, 1);
    QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Sales Report")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Report Filter:")));
    QVERIFY(text.contains(QStringLiteral("Quantity > 1;")));
    QVERIFY(text.contains(QStringLiteral("Total")));
    // The word for a subtotal belongs to the grouped design and may not appear in a flat report,
    // even with a summed column.
    QVERIFY(!text.contains(QStringLiteral("Sub Total:")));
    QVERIFY(text.contains(QStringLiteral("24.00"))); // 10 + 5 + 9
    QVERIFY(text.contains(QStringLiteral("Counted twice")));
    QVERIFY(text.contains(QStringLiteral("Smith, John")));
    QVERIFY(!text.contains(QStringLiteral("Plain          1"))); // the row of quantity 1 is filtered out

    // Grouped by customer, without the filter line.
    w.chkFilter->setChecked(false);
    // Unticking the box above removes the printed line, not the filter itself: the operator and
    // value are still set. Acme's lines give the subtotal 5 + 9 = 14.
    w.grpReport[EntryCustomer]->setChecked(true);
    pdf = dir.file(QStringLiteral("grouped.pdf"));
    w.cmdOK_Click();
    text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Customer:")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Acme")));
    QVERIFY(text.contains(QStringLiteral("Sub Total:")));
    QVERIFY(text.contains(QStringLiteral("14.00")));
    QVERIFY(text.contains(QStringLiteral("Total")));
    QVERIFY(!text.contains(QStringLiteral("Report Filter:")));

    // No summed column: neither "Total" nor "Sub Total:".
    w.sbtTotal[EntryAmount]->setChecked(false);
    w.cmdOK_Click();
    text = pdfText(pdf);
    // The one word covers both captions, as "Sub Total:" contains it too.
    QVERIFY(!text.contains(QStringLiteral("Total")));
    // Asked at the end, this covers all three runs: none of them may have brought up a message.
    QVERIFY(boxes.requests().isEmpty());
}

// The report's orientation goes through the printer orientation switch
// before the preview opens: landscape for a wide report, portrait for a
// narrow one, one-sided always; when showing fails the switch turns back.
void TestReportOutputs::orientationSwitchedBeforeShowing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputSales));
    QList<QPair<int, int>> switched; // duplex, orientation
    // The switch is a function shared by the whole program, so the one in place is kept, called
    // from the replacement and put back at the end. It may be empty, hence the test before the
    // call.
    const auto saved = Rendering::PrinterControl::SetPrinterOrientation();
    Rendering::PrinterControl::SetPrinterOrientation() = [&](int duplex, int orientation) {
        switched << qMakePair(duplex, orientation);
        if (saved)
            saved(duplex, orientation);
    };
    ReportListDin w;
    w.printerPage = letter;
    QList<int> pages; // orientation of each shown preview's pages
    w.showPreview = [&](Rendering::frmPreviewNew &preview) {
        // Tells the orientation from the page's shape: wider than high counts as 2, the number the
        // switch uses for landscape.
        pages << (preview.PageWidth > preview.PageHeight ? 2 : 1);
    };
    TestSupport::DialogRecorder boxes;
    // Eight columns need a landscape page and the two further down fit in portrait, so the second
    // run has to switch back from the first.
    showOnly(w, {3, 4, 5, 6, 7, 8, 9, 10});
    w.cmdOK_Click();
    QCOMPARE(w.printerControl.orientation(), qint16(2));
    showOnly(w, {3, 5});
    w.cmdOK_Click();
    QCOMPARE(w.printerControl.orientation(), qint16(1));
    // The first number of each pair is the duplex setting, 1 in both runs; the second is the
    // orientation.
    QCOMPARE(switched, (QList<QPair<int, int>>{{1, 2}, {1, 1}}));
    QCOMPARE(pages, (QList<int>{2, 1}));
    QVERIFY(boxes.texts().isEmpty());

    // A preview that cannot be shown: said so, and the orientation turns back.
    w.showPreview = [](Rendering::frmPreviewNew &) { throw std::runtime_error("The printer is not ready."); };
    showOnly(w, {3, 4, 5, 6, 7, 8, 9, 10});
    w.cmdOK_Click();
    // The first two switches are from the runs above. The failed run adds two: to landscape for
    // the report, then back to portrait.
    QCOMPARE(switched.mid(2), (QList<QPair<int, int>>{{1, 2}, {1, 1}}));
    QCOMPARE(w.printerControl.orientation(), qint16(1));
    QCOMPARE(boxes.texts(), QStringList{"The printer is not ready."});
    Rendering::PrinterControl::SetPrinterOrientation() = saved;
}

// Saves a wide and a narrow report with the preview's own PDF button and reads the page size from
// the file, so the orientation must reach the saved page and not just the preview.
void TestReportOutputs::landscapePdf()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputSales));
    ReportListDin w;
    w.printerPage = letter;
    const QString pdf = dir.file(QStringLiteral("wide.pdf"));
    TestSupport::DialogRecorder boxes;
    QList<int> orientations;
    w.showPreview = [&](Rendering::frmPreviewNew &preview) {
        orientations << (preview.PageWidth > preview.PageHeight ? 2 : 1);
        // The button asks for a file name, so the answer is queued inside the hook, right before
        // the click that needs it.
        boxes.answer(Dialogs::Ok, pdf);
        preview.cmdPdf_Click();
    };
    // Eight columns, 100 characters: wider than the portrait page.
    showOnly(w, {3, 4, 5, 6, 7, 8, 9, 10});
    w.cmdOK_Click();
    showOnly(w, {3, 5});
    w.cmdOK_Click();
    QCOMPARE(orientations, (QList<int>{2, 1}));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Page size:")), qPrintable(text));
    // The last run was portrait.
    QVERIFY2(QRegularExpression(QStringLiteral("Page size:\\s+595")).match(text).hasMatch(), qPrintable(text));
    w.showPreview = [&](Rendering::frmPreviewNew &preview) {
        boxes.answer(Dialogs::Ok, pdf);
        preview.cmdPdf_Click();
    };
    showOnly(w, {3, 4, 5, 6, 7, 8, 9, 10});
    w.cmdOK_Click();
    // The same process object can be started again because its first run has finished.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const QString wide = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(QRegularExpression(QStringLiteral("Page size:\\s+842")).match(wide).hasMatch(), qPrintable(wide));
    // Shows that the file holds the wide report: this caption is that of entry 9, which the narrow
    // report doesn't have.
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Invoice No")));
}

void TestReportOutputs::pdfKeepsThePrintedMargins_data()
{
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("landscape");
    // Five columns that fit a portrait page, against eight that need landscape; the test checks
    // this before it looks at margins.
    const QList<int> few = {EntryItem, EntryDescription, EntryQuantity, EntryAmount, EntryCustomer};
    QList<int> many = {3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("flat, portrait") << few << false << false;
    QTest::newRow("grouped, portrait") << few << true << false;
    QTest::newRow("flat, landscape") << many << false << true;
    // This appends the customer to the list in place. The row before it has its own copy of the
    // eight entries, so the order of these two lines matters.
    QTest::newRow("grouped, landscape") << (many << EntryCustomer) << true << true;
}

// The report's pages stand on the printable area: the PDF puts them inside
// the same margins as the printed sheet, not at the sheet's edge.
void TestReportOutputs::pdfKeepsThePrintedMargins()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QList<int>, shown);
    QFETCH(bool, grouped);
    QFETCH(bool, landscape);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputSales));
    constexpr double margin = 36; // points: half an inch on every side of an A4 sheet
    ReportListDin w;
    // Sets the printer hooks before cmdOK, so the report is fitted to the same area that the
    // margins are measured against.
    printsOnA4(w, margin);
    const QString pdf = dir.file(QStringLiteral("margins.pdf"));
    TestSupport::DialogRecorder boxes;
    bool wide = false;
    w.showPreview = [&](Rendering::frmPreviewNew &preview) {
        wide = preview.PageWidth > preview.PageHeight;
        boxes.answer(Dialogs::Ok, pdf);
        preview.cmdPdf_Click();
    };
    showOnly(w, shown, {EntryAmount});
    if (grouped)
        w.grpReport[EntryCustomer]->setChecked(true);
    w.cmdOK_Click();
    // Makes sure the row tests the orientation it is named for; otherwise a change in widths could
    // leave landscape untested.
    QCOMPARE(wide, landscape);

    // Every word's box, as pdftotext reads the file.
    QProcess p;
    // With -bbox, pdftotext writes HTML with the corners of each word in points, measured from the
    // top left of the page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(60000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    const QRegularExpressionMatch size = page.match(html);
    QVERIFY2(size.hasMatch(), qPrintable(html.left(500)));
    const double width = size.captured(1).toDouble(), height = size.captured(2).toDouble();
    QCOMPARE(width > height, landscape);
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    // The limits start at the opposite edges, so that the first word replaces each of them.
    double left = width, top = height, right = 0;
    int words = 0;
    bool header = false;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++words;
        left = std::min(left, m.captured(1).toDouble());
        top = std::min(top, m.captured(2).toDouble());
        right = std::max(right, m.captured(3).toDouble());
        header = header || m.captured(5) == QLatin1String("Sales");
    }
    // An empty or unreadable PDF would meet the margin checks below without a single word; this
    // and the word "Sales" rule that out.
    QVERIFY(words > 10);
    QVERIFY(header);
    // Half a point of tolerance at the sides and a whole one at the top, as a word's box comes
    // from the font's measures and not from the ink.
    QVERIFY2(left >= margin - 0.5, qPrintable(QString::number(left)));
    QVERIFY2(top >= margin - 1, qPrintable(QString::number(top)));
    QVERIFY2(right <= width - margin + 0.5, qPrintable(QString::number(right)));
}

void TestReportOutputs::pagesKeepClearOfTheSheetEdge_data()
{
    // The margins lie on both sides of the 35 points kept for the text: 10 is less and has to be
    // raised, 50 is more and has to stay.
    QTest::addColumn<double>("printerMargin"); // points, on every side
    QTest::addColumn<bool>("printed");         // printed, or exported as a PDF
    QTest::addColumn<bool>("landscape");
    QTest::newRow("narrow printer margins, printed") << 10.0 << true << false;
    QTest::newRow("narrow printer margins, PDF") << 10.0 << false << false;
    QTest::newRow("narrow printer margins, landscape PDF") << 10.0 << false << true;
    QTest::newRow("wide printer margins, printed") << 50.0 << true << false;
}

// A report printed or saved as a PDF keeps its text 700 twips (35 points)
// from every edge of the sheet, as the documents' pages do, also where the
// printer itself would print up to 10 points from the edge; a printer's
// wider margin stands as it is.
void TestReportOutputs::pagesKeepClearOfTheSheetEdge()
{
    // Printing and exporting take different ways through the preview, so both are run against the
    // same limits.
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(double, printerMargin);
    QFETCH(bool, printed);
    QFETCH(bool, landscape);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputSales));
    ReportListDin w;
    printsOnA4(w, printerMargin);
    const QString pdf = dir.file(QStringLiteral("edge.pdf"));
    TestSupport::DialogRecorder boxes;
    w.showPreview = [&](Rendering::frmPreviewNew &preview) {
        if (printed) {
            preview.printer().setOutputFormat(QPrinter::PdfFormat);
            preview.printer().setOutputFileName(pdf);
            preview.PrintPages(1, preview.PageCount);
        } else {
            boxes.answer(Dialogs::Ok, pdf);
            preview.cmdPdf_Click();
        }
    };
    showOnly(w, landscape ? QList<int>{3, 4, 5, 6, 7, 8, 9, 10} : QList<int>{EntryItem, EntryDescription, EntryQuantity,
                                                                             EntryAmount, EntryCustomer},
             {EntryAmount});
    // Here the window is shown and its button clicked with the mouse, so the path from the button
    // to the report is covered too.
    w.show();
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);

    // The file for a person to look at.
    const QByteArray shots = qgetenv("TRO_SHOT_DIR");
    if (!shots.isEmpty())
        QFile::copy(pdf, QString::fromLocal8Bit(shots) + QStringLiteral("/ReportEdge_%1.pdf").arg(QTest::currentDataTag())
                             .replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char(','), QString()));
    bool tool = false;
    QList<QSizeF> sizes;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool, &sizes);
    // A missing tool skips the test instead of failing it, since there is no other way here to
    // learn where the words stand.
    if (!tool)
        QSKIP("pdftotext is not installed");
    QVERIFY(words.size() > 10);
    QCOMPARE(sizes.first().width() > sizes.first().height(), landscape);
    // The larger of the two limits applies: 35 for a printer margin of 10, and 50 for one of 50.
    const double least = std::max(35.0, printerMargin);
    for (const PdfTest::Word &word : words) {
        // Pages are numbered from 1 and the list of sizes from 0. Each word is measured against
        // its own page.
        const QSizeF sheet = sizes.value(word.page - 1);
        const QString where = QStringLiteral("\"%1\" at %2,%3 .. %4,%5 on a sheet of %6 x %7")
                                  .arg(word.text).arg(word.xMin).arg(word.yMin).arg(word.xMax).arg(word.yMax)
                                  .arg(sheet.width()).arg(sheet.height());
        // All four sides are checked for each word, and the message names the word and its place.
        QVERIFY2(word.xMin >= least - 0.5 && word.yMin >= least - 1, qPrintable(where));
        QVERIFY2(word.xMax <= sheet.width() - least + 0.5 && word.yMax <= sheet.height() - least + 1, qPrintable(where));
    }
}

// The same eleven columns are refused for the page and accepted for the workbook, which has no
// width limit.
void TestReportOutputs::tooManyColumns()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    ReportListDin w;
    w.printerPage = letter;
    bool shown = false;
    w.showPreview = [&](Rendering::frmPreviewNew &) { shown = true; };
    // Stands in for the spreadsheet program, so none is started, and reports success.
    w.openWorkbook = [](const QString &) { return true; };
    showOnly(w, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    TestSupport::DialogRecorder boxes;
    w.cmdOK_Click();
    // The report must be refused before a preview is made, not after it.
    QVERIFY(!shown);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Too many columns")});
    // Nothing shown: told so, nothing shown.
    showOnly(w, {});
    boxes.clear();
    w.cmdOK_Click();
    QVERIFY(!shown);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Report is empty")});
    showOnly(w, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // The workbook has no page: it is written.
    boxes.clear();
    w.chkExcel->setChecked(true);
    // Keeps the workbook inside the folder of the test. The window chooses the file name itself
    // and leaves it in lastWorkbook.
    w.workbookFolder = dir.file(QStringLiteral("books"));
    w.cmdOK_Click();
    QVERIFY(boxes.requests().isEmpty());
    QVERIFY(QFile::exists(w.lastWorkbook));
    QVERIFY(w.lastWorkbook.startsWith(w.workbookFolder));
}

// The spreadsheet output shows the wait pointer for as long as it works: the
// workbook is written and handed to the spreadsheet program under it, and the
// pointer is the user's own again afterwards.
void TestReportOutputs::workbookShowsBusySign()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    ReportListDin w;
    w.printerPage = letter;
    w.showPreview = [](Rendering::frmPreviewNew &) {};
    int pointer = -1;
    bool written = false;
    // Called in the middle of the work, which makes it the place to look at the pointer. The
    // file's size is read here as well, as the workbook has to be complete before it is handed
    // over.
    w.openWorkbook = [&](const QString &path) {
        pointer = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
        written = QFileInfo(path).size() > 0;
        return true;
    };
    showOnly(w, {1, 2, 3});
    w.chkExcel->setChecked(true);
    w.workbookFolder = dir.file(QStringLiteral("books"));
    TestSupport::DialogRecorder boxes;
    // An override left behind by earlier code would make the later checks meaningless, so the
    // starting state is checked first.
    QVERIFY(!QApplication::overrideCursor());
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QVERIFY(written);
    QCOMPARE(pointer, int(Qt::WaitCursor));
    // Each override that is set has to be taken back; one set twice and restored once would still
    // be found here.
    QVERIFY(!QApplication::overrideCursor());
}

// Font changes made through the window's menu commands: what the dialog is given, which fonts take
// its answer, and when the design fonts come back.
void TestReportOutputs::fonts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    ReportListDin w;
    w.selectReport(SalesPosition);
    const ReportFonts design = ReportFonts::reset(Module1::FontCharset);
    QCOMPARE(w.ReportFonts, design);
    TestSupport::DialogRecorder boxes;
    // The dialog gives the size in tenths of a point, so 120 has to arrive as 12.0, and the weight
    // as a number, where 700 means bold.
    boxes.answer(Dialogs::Answer{Dialogs::Ok, {},
                                 {{QStringLiteral("FontName"), QStringLiteral("Liberation Serif")},
                                  {QStringLiteral("FontSizeTenths"), 120},
                                  {QStringLiteral("Weight"), 700},
                                  {QStringLiteral("FontItalic"), true},
                                  {QStringLiteral("FontUnderline"), false}}});
    // Switched off beforehand, so a bold header afterwards can only come from the dialog's weight.
    w.ReportFonts.columnHeader.bold = false;
    w.mnuCHFont_Click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests()[0].kind, Dialogs::Request::Font);
    QCOMPARE(boxes.requests()[0].values.value(QStringLiteral("FontName")).toString(), QStringLiteral("Arial"));
    const ReportFont &header = w.ReportFonts.columnHeader;
    QCOMPARE(header.name, QStringLiteral("Liberation Serif"));
    QCOMPARE(header.size, 12.0);
    QVERIFY(header.bold);
    QVERIFY(header.italic);
    // The page number follows the column header in name, size and italics, but not in weight: the
    // header has become bold and the page number hasn't.
    const ReportFont &page = w.ReportFonts.pageNumber;
    QCOMPARE(page.name, header.name);
    QCOMPARE(page.size, header.size);
    QVERIFY(page.italic);
    QVERIFY(!page.bold);

    // Cancel changes nothing.
    const ReportFonts before = w.ReportFonts;
    boxes.answer(Dialogs::Cancel);
    w.mnuDFont_Click();
    boxes.answer(Dialogs::Cancel);
    w.mnuCHFont_Click();
    QCOMPARE(w.ReportFonts, before);

    // Each command changes its own font.
    const QList<std::pair<void (ReportListDin::*)(), ReportFont ReportFonts::*>> commands = {
        {&ReportListDin::mnuRHFont_Click, &ReportFonts::header}, {&ReportListDin::mnuRFfont_Click, &ReportFonts::filter},
        {&ReportListDin::mnuGFont_Click, &ReportFonts::group},   {&ReportListDin::mnuDFont_Click, &ReportFonts::data},
        {&ReportListDin::mnuTOFont_Click, &ReportFonts::total}};
    for (const auto &[command, font] : commands) {
        boxes.answer(Dialogs::Answer{Dialogs::Ok, {},
                                     {{QStringLiteral("FontName"), QStringLiteral("DejaVu Sans")},
                                      {QStringLiteral("FontSizeTenths"), 110},
                                      {QStringLiteral("Weight"), 400}}});
        (w.*command)();
        QCOMPARE((w.ReportFonts.*font).name, QStringLiteral("DejaVu Sans"));
        QCOMPARE((w.ReportFonts.*font).size, 11.0);
    }
    // Another report choice brings every design font back.
    w.selectReport(0);
    QCOMPARE(w.ReportFonts, design);
}

// The window, its mouse clicks and the pointer need a GUI application, unlike the catalogue's
// tests. The moc file follows because the class is defined in this source file.
TRO_TEST_MAIN(TestReportOutputs)
#include "tst_reportoutputs.moc"
