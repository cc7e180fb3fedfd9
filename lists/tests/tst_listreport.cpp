// The document list's printing: the list report laid out from the rows (its
// design by kind, pages, sums), batch printing of the picked documents and
// View through the document's own editor.

#include "core/AppContext.h"
#include "core/Session.h"
#include "lists/ListModel.h"
#include "lists/ListReport.h"
#include "lists/ui/InvoiceList1.h"
#include "core/CommandRegistry.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "testsupport/EditorRecorder.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// Rows as a list's recordset holds them.
ado::RecordsetPtr reportRows(const QStringList &fields, const QList<QVariantList> &values)
{
    // Fields are appended before Open, as an ADO recordset built in memory requires. Date becomes
    // a date, Total and BalanceDue doubles and any other name text, so a numeric column under a
    // new name arrives as text unless it is added here.
    auto rs = ado::Recordset::create();
    for (const QString &f : fields)
        rs->appendField(f, f == QLatin1String("Date") ? ado::adDate
                           : (f == QLatin1String("Total") || f == QLatin1String("BalanceDue")) ? ado::adDouble
                                                                                               : ado::adVarWChar,
                        255);
    rs->Open();
    // Values go in by position: value i of a row belongs to fields[i]. A row shorter than the
    // field list gives an invalid QVariant for the rest, since QList::value returns a default past
    // the end.
    for (const QVariantList &row : values) {
        rs->AddNew();
        for (int i = 0; i < fields.size(); ++i)
            rs->setValue(fields[i], row.value(i));
        rs->Update();
    }
    return rs;
}

// Collects the texts of one page through the indices that OnPage returns. Callers use contains()
// on the result, which compares whole strings: "2" matches a text that is just 2 and not the one
// in 1002.
QStringList reportTextsOnPage(const Rendering::PageLists &l, int page)
{
    QStringList out;
    for (qsizetype i : Rendering::PageLists::OnPage(l.PageTexts, page))
        out << l.PageTexts[i].Text;
    return out;
}

// Rows numbered from 1001 with totals of i * 10.005, so odd rows fall on half a cent and exercise
// the rounding. The balance is 5 on odd rows and 0 on even ones; n = 130 gives 65 * 5 = 325.
QList<QVariantList> reportInvoiceValues(int n)
{
    QList<QVariantList> out;
    for (int i = 1; i <= n; ++i)
        out << QVariantList{QString::number(1000 + i), QDateTime(QDate(2015, 6, 3), QTime(0, 0)), QStringLiteral("Smith"),
                            i * 10.005, i % 2 ? 5.0 : 0.0};
    return out;
}

// The order matches the values of reportInvoiceValues, which reportRows pairs by index. There is
// no Source or Destination column here, and missingColumn relies on that.
const QStringList kInvoiceFields = {QStringLiteral("InvNomer"), QStringLiteral("Date"), QStringLiteral("FullName"),
                                    QStringLiteral("Total"), QStringLiteral("BalanceDue")};

// A4 in twips, 1440 to the inch. pagesAndSums repeats the height and the margins in its own
// arithmetic, so the two must change together.
void reportPaper(Rendering::PageState &s)
{
    s.PageWidth = 11906;
    s.PageHeight = 16838;
    s.LeftMargin = s.TopMargin = s.BottomMargin = 700;
}

// Views handed to the shared fixture by each test here that opens a list window.
const QStringList kReportViews = {QStringLiteral("PaymentDetaili2"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetailO2"),
                                   QStringLiteral("ShippedOrder"), QStringLiteral("PaymentDetaili")};

// Writes one customer with key 1 and n invoices that refer to it; a second call on the same
// fixture would insert the same key and numbers again. InvKey is left to the database, which is
// why the tests read keys back from the model. Totals are 10, 20, 30 and so on, so n = 4 sums to
// 100.
void reportInvoiceRows(SharedConnectionFixture &fx, int n)
{
    fx.exec(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (1,'C1','Smith','Smith Co')"));
    for (int i = 1; i <= n; ++i)
        fx.exec(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) "
                               "VALUES (?,0,?,1,0,?,1,1)"),
                {QString::number(1000 + i), QDateTime(QDate(2015, 6, 1), QTime(0, 0)), i * 10});
}

}

// Two kinds of test share the class: designByKind, pagesAndSums and missingColumn work on
// ListReport with rows built in memory, while the rest open InvoiceList1 on a database. init and
// cleanup surround both, so each starts with a new program folder, a registry filled afresh with
// the list commands and an admin session.
class tst_ListReport : public QObject
{
    Q_OBJECT
private slots:
    void designByKind_data();
    void designByKind();
    void pagesAndSums();
    void missingColumn();

    // Qt Test repeats the tests for each global row added here; those that need a database fetch
    // the row's engine with TRO_FETCH_GLOBAL_ENGINE.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void init();
    void cleanup();
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void batchPrintInPickOrder();
    void viewThroughTheEditor();
    void printListShowsTheRows();
    void listReportOnAPdfPrinter_data();
    void listReportOnAPdfPrinter();

private:
    // Built in init and dropped at the end of cleanup; listReportOnAPdfPrinter writes its PDF
    // inside it.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

// The captions follow the order of the label names in designByKind, and the fields the order in
// which fieldsRead returns them. An empty caption marks a column that is not used: the estimate
// has four fields for its five labels.
void tst_ListReport::designByKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("captions");   // the five column captions
    QTest::addColumn<QStringList>("fields");     // the columns read
    QTest::addColumn<QStringList>("sums");       // the sums shown
    QTest::newRow("invoice") << "Invoice" << QStringList{"Number.", "Date", "Customer", "Total", "Balance Due"}
                             << QStringList{"InvNomer", "Date", "FullName", "Total", "BalanceDue"}
                             << QStringList{"Total", "BalanceDue"};
    QTest::newRow("estimate: no balance") << "Estimate" << QStringList{"Number", "Date", "Customer", "Total", ""}
                                          << QStringList{"InvNomer", "Date", "FullName", "Total"} << QStringList{"Total"};
    QTest::newRow("transfer: from, to, one total")
        << "Transfer" << QStringList{"Number.", "Date", "From Location", "To Location", "Total"}
        << QStringList{"InvNomer", "Date", "Source", "Destination", "Total"} << QStringList{"Total"};
    // Caption and field need not share a name: here Total shows ToDayReceiv and Amount shows
    // BalanceDue, and both are summed.
    QTest::newRow("work order") << "WorkOrder" << QStringList{"Number", "Date", "Inventory Assembly", "Total", "Amount"}
                                << QStringList{"InvNomer", "Date", "ProductCode", "ToDayReceiv", "BalanceDue"}
                                << QStringList{"ToDayReceiv", "BalanceDue"};
    QTest::newRow("return ticket: no sums") << "CustomerRMA" << QStringList{"Number.", "Date", "Customer", "RMA group", "Status"}
                                            << QStringList{"InvNomer", "IssuedDate", "FullName", "KeyCode", "StatusName"}
                                            << QStringList{};
    // KeyCode takes the place of the balance in the last column, so one sum remains.
    QTest::newRow("vendor payment") << "PaymentVen" << QStringList{"Number.", "Date", "Vendor", "Total", "Group"}
                                    << QStringList{"InvNomer", "Date", "FullName", "Total", "KeyCode"} << QStringList{"Total"};
}

void tst_ListReport::designByKind()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, sums);
    const ListReport::Design d = ListReport::designFor(kind, QStringLiteral("Title"));
    QStringList shown;
    // The control names are the same for all kinds tested and just the captions differ: the
    // transfer's From Location is read from lblCustomer.
    for (const char *n : {"lblInvNomer", "lblDate", "lblCustomer", "lblTotal", "lblBalanceDue"})
        shown << d.control(QString::fromLatin1(n))->text;
    QCOMPARE(shown, captions);
    QStringList summed;
    // A sum may stand in the footer as an invisible control, so visibility is checked along with
    // the kind of control.
    for (const ListReport::Control &c : d.reportFooter.controls)
        if (c.kind == ListReport::ControlKind::Sum && c.visible)
            summed << c.field;
    QCOMPARE(summed, sums);
    // A column without a use must not be named here, since layOut refuses rows that lack a column
    // it reads, as missingColumn shows.
    QCOMPARE(ListReport::fieldsRead(d), fields);
    QCOMPARE(d.control(QStringLiteral("Label1"))->text, QStringLiteral("Title"));
}

// Works out the page breaks of 130 invoices apart from ListReport, then checks the texts on both
// sides of the first break and the sums at the end.
void tst_ListReport::pagesAndSums()
{
    // Detail lines of 240 twips between a page header of 780 and a footer of
    // 105 on A4 with margins of 700: the first page also holds the title.
    const ListReport::Design d = ListReport::designFor(QStringLiteral("Invoice"), QStringLiteral("Invoices"));
    Rendering::PageLists lists;
    Rendering::PageState state;
    reportPaper(state);
    QString why;
    QVERIFY(ListReport::layOut(d, reportRows(kInvoiceFields, reportInvoiceValues(130)), lists, state, &why));
    // 16838 - 700 - 105 = 16033 twips, the line that no detail row may cross.
    const int footerTop = 16838 - 700 - 105;
    // Integer division drops the part of a line that does not fit. The first page gives up 840 to
    // the title: 13713 / 240 makes 57 lines, and later pages take 14553 / 240 = 60.
    const int perFirst = (footerTop - 700 - 840 - 780) / 240;
    const int perNext = (footerTop - 700 - 780) / 240;
    // Adding perNext - 1 rounds the division up: 73 rows remain after the first page, (73 + 59) /
    // 60 = 2, so there are 3 pages, the last with 13 rows.
    const int pages = 1 + (130 - perFirst + perNext - 1) / perNext;
    QCOMPARE(state.PageCount, pages);
    const QStringList first = reportTextsOnPage(lists, 1);
    QVERIFY(first.contains(QStringLiteral("Invoices")));
    QVERIFY(first.contains(QStringLiteral("1001")));
    QVERIFY(first.contains(QStringLiteral("06.03.15")));
    QVERIFY(first.contains(QStringLiteral("10.01"))); // 10.005 to the cent, half away from zero
    // The break falls between 1057 and 1058: the one must be on page 1, the other on page 2 and
    // not before.
    QVERIFY(first.contains(QString::number(1000 + perFirst)));
    QVERIFY(!first.contains(QString::number(1001 + perFirst)));
    const QStringList second = reportTextsOnPage(lists, 2);
    QVERIFY(!second.contains(QStringLiteral("Invoices")));
    // The captions come again on page 2, and so does a text of just 2, which no row of this data
    // can supply.
    QVERIFY(second.contains(QStringLiteral("Balance Due")));
    QVERIFY(second.contains(QStringLiteral("2")));
    QVERIFY(second.contains(QString::number(1001 + perFirst)));
    // The sums on the last page: the rounded values added, 5 on the odd rows.
    double total = 0;
    // Each total is rounded to the cent before it is added. Adding the raw values and rounding
    // once could give another sum, since the odd rows fall on half a cent.
    for (int i = 1; i <= 130; ++i)
        total += std::round(i * 10.005 * 100) / 100;
    const QStringList last = reportTextsOnPage(lists, pages);
    QVERIFY(last.contains(QStringLiteral("Total:")));
    QVERIFY2(last.contains(QString::number(total, 'f', 2)), qPrintable(last.join(u'|')));
    QVERIFY(last.contains(QStringLiteral("325.00")));
    // Nothing below the page footer's top but the footer's rule.
    for (qsizetype i = 1; i < lists.PageTexts.size(); ++i)
        QVERIFY(lists.PageTexts[i].Top + 240 <= footerTop);
    // An empty list: the headers and a zero sum on one page.
    QVERIFY(ListReport::layOut(d, reportRows(kInvoiceFields, {}), lists, state, &why));
    // The same lists and state are passed in again, so layOut must drop the 3 pages of the earlier
    // run instead of adding to them.
    QCOMPARE(state.PageCount, 1);
    QVERIFY(reportTextsOnPage(lists, 1).contains(QStringLiteral("0.00")));
}

// Hands invoice rows to a transfer's design. layOut returns false and names the first missing
// field in reading order, hence Source and not Destination.
void tst_ListReport::missingColumn()
{
    const ListReport::Design d = ListReport::designFor(QStringLiteral("Transfer"), QStringLiteral("Transfers"));
    Rendering::PageLists lists;
    Rendering::PageState state;
    reportPaper(state);
    QString why;
    QVERIFY(!ListReport::layOut(d, reportRows(kInvoiceFields, reportInvoiceValues(3)), lists, state, &why));
    QCOMPARE(why, QStringLiteral("The list has no column Source for the report."));
    // One entry is what PageTexts holds with no text laid out, so the refusal adds nothing. The
    // loop over the texts in pagesAndSums starts at index 1 for the same reason.
    QCOMPARE(lists.PageTexts.size(), 1);
}

void tst_ListReport::init()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    AppContext::current().reset();
    // Set after reset(), so that it stays in force for the test: the connection check then answers
    // true without looking at a connection.
    AppContext::current().database.CheckmConn = [] { return true; };
    CommandRegistry::instance().clear();
    registerListsCommands(CommandRegistry::instance(), AppContext::current());
    Module1::CurrentSession.loginAdmin(QStringLiteral("admin"));
}

void tst_ListReport::cleanup()
{
    // Clears the hook even when batchPrintInPickOrder stops at a failed check before its own
    // restore. The hook captures that test's locals by reference and must not outlive them.
    InvoiceList1::batchPrintPreview() = {};
    Module1::CurrentSession.reset();
    CommandRegistry::instance().clear();
    AppContext::current().reset();
    // The folder goes last, after everything that init set up on top of it.
    m_dir.reset();
}

void tst_ListReport::batchPrintInPickOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kReportViews);
    reportInvoiceRows(fx, 10);
    QList<QList<qint32>> printedKeys;
    QList<QStringList> printedNumbers;
    const auto saved = InvoiceList1::batchPrintPreview();
    // Takes the place of the preview and keeps the keys and numbers that the window hands over,
    // one entry for each click.
    InvoiceList1::batchPrintPreview() = [&](InvoiceList1 *, const QList<qint32> &keys, const QStringList &numbers) {
        printedKeys << keys;
        printedNumbers << numbers;
    };
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    w.show();
    const auto at = [&](int row) { w.DataGrid1->setCurrentIndex(w.model()->index(row, 0)); };
    // Keys and numbers are read from the model by row, so the test holds whatever order the list
    // sorts in.
    const auto keyOf = [&](int row) { return w.model()->value(row, QStringLiteral("InvKey")).toInt(); };
    const auto numberOf = [&](int row) { return w.model()->value(row, QStringLiteral("InvNomer")).toString(); };
    // Picked out of row order: 5, 2, 9 would arrive as 2, 5, 9 if the window sorted its picks.
    for (int row : {5, 2, 9}) {
        at(row);
        w.cmdSelect_Click();
    }
    // The cursor moves to a row that is not picked. The batch must leave row 4 out, and the second
    // click below must print it alone.
    at(4);
    QVERIFY(w.button(QStringLiteral("cmdBatchPrint"))->isEnabled());
    w.button(QStringLiteral("cmdBatchPrint"))->click();
    QCOMPARE(printedKeys.size(), 1);
    QCOMPARE(printedKeys[0], (QList<qint32>{keyOf(5), keyOf(2), keyOf(9)}));
    QCOMPARE(printedNumbers[0], (QStringList{numberOf(5), numberOf(2), numberOf(9)}));
    // The picks are used up; the cursor stays.
    QVERIFY(w.selectedRows().isEmpty());
    QVERIFY(!w.model()->isMarked(5));
    QCOMPARE(w.currentRow(), 4);
    // Nothing picked: the current document alone.
    w.button(QStringLiteral("cmdBatchPrint"))->click();
    QCOMPARE(printedKeys.size(), 2);
    QCOMPARE(printedKeys[1], (QList<qint32>{keyOf(4)}));
    InvoiceList1::batchPrintPreview() = saved;
}

void tst_ListReport::viewThroughTheEditor()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kReportViews);
    reportInvoiceRows(fx, 3);
    QList<TestSupport::OpenedEditor> opened;
    // Requests are collected here, so View is judged by what it asks of the editor and not by what
    // an editor draws.
    TestSupport::recordEditors(CommandRegistry::instance(), [&](const TestSupport::OpenedEditor &e) {
        opened << e;
        return false;
    });
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(w.button(QStringLiteral("cmdViewInv"))->isEnabled());
    // Row 1 and not the top one, so that a request for the current row differs from one that just
    // takes the first.
    w.DataGrid1->setCurrentIndex(w.model()->index(1, 0));
    w.button(QStringLiteral("cmdViewInv"))->click();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].editor, QStringLiteral("Invoice"));
    QCOMPARE(opened[0].pbRegim, QStringLiteral("Invoice"));
    QCOMPARE(opened[0].key, w.model()->value(1, QStringLiteral("InvKey")).toInt());
    QVERIFY(!opened[0].pbNew);
    QVERIFY(opened[0].previewOnly);

    // Kinds without an editor's preview: View is shown disabled.
    for (const char *kind : {"Estimate", "SaleReceipt", "Adjustment", "WorkOrder", "Transfer", "CustomerRMA"}) {
        InvoiceList1 other;
        other.regim = QString::fromLatin1(kind);
        QVERIFY(other.Form_Load());
        QVERIFY2(!other.button(QStringLiteral("cmdViewInv"))->isEnabled(), kind);
        // The command is asked for by name as well, since a disabled button alone does not show
        // that the command is refused.
        QVERIFY(!other.commandAvailable(QStringLiteral("cmdViewInv_Click")));
    }
}

void tst_ListReport::printListShowsTheRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, kReportViews);
    reportInvoiceRows(fx, 4);
    Rendering::PageLists shown;
    int pages = 0;
    const auto saved = Rendering::templatePreviewPrepared();
    // The zero timer belongs to the window and fires once events are processed, so the window is
    // read and closed while the click on cmdPrint is still running.
    Rendering::templatePreviewPrepared() = [&](Rendering::frmPreviewNew &p) {
        // Lay out, keep what it made, and close the window at once.
        QTimer::singleShot(0, &p, [&p, &shown, &pages] {
            // Copies the PageLists part of the window while it exists; the checks come after it
            // has closed.
            shown = static_cast<const Rendering::PageLists &>(p);
            pages = p.PageCount;
            // A picture is saved just when TRO_SHOT_DIR names a folder; no check depends on it.
            if (const QString dir = qEnvironmentVariable("TRO_SHOT_DIR"); !dir.isEmpty())
                p.grab().save(dir + QStringLiteral("/list-report.png"));
            p.reject();
        });
    };
    TestSupport::DialogRecorder boxes;
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    w.show();
    w.DataGrid1->setCurrentIndex(w.model()->index(2, 1));
    // The test counts on the preview having closed when click() returns: shown and pages are
    // filled by the timer and read right after.
    w.button(QStringLiteral("cmdPrint"))->click();
    // Restored before the checks below, because a failed one returns at once and the hook refers
    // to this test's locals.
    Rendering::templatePreviewPrepared() = saved;
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(pages, 1);
    const QStringList texts = reportTextsOnPage(shown, 1);
    // The first and the last number show that rows on both sides of the current one are printed;
    // 40.00 is the last total and 100.00 the sum of 10, 20, 30 and 40.
    for (const char *t : {"1001", "1004", "Smith", "40.00", "100.00", "Total:"})
        QVERIFY2(texts.contains(QString::fromLatin1(t)), t);
    QCOMPARE(w.currentRow(), 2);
}

// The first entry of shown is also compared with the title line, so it has to be the list's
// caption. The other texts may stand anywhere on the page, while totalLine is compared whole.
void tst_ListReport::listReportOnAPdfPrinter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("totalLine"); // the report footer's line, blanks squeezed
    // Total and BalanceDue are equal in each row, so both sums come to 12.50 + 7.25 = 19.75.
    QTest::newRow("invoices: two sums")
        << "Invoice"
        << "INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (1,'C1','Smith');"
           "INSERT INTO Invoice (InvNomer, TxnType, Date, Customer, Status, Total, BalanceDue, CurrKey, ExchangeRate) VALUES "
           "('1001',0,'2015-06-01',1,0,12.5,12.5,1,1),('1002',0,'2015-06-02',1,0,7.25,7.25,1,1);"
        << QStringList{"Invoices", "Number.", "Customer", "Balance Due", "1001", "Smith"} << QStringList{"Location"}
        << "Total: 19.75 19.75";
    // The two transfers name the warehouses in opposite order, so each full name belongs once to
    // either location column.
    QTest::newRow("transfers: from, to, one total")
        << "Transfer"
        << "INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Main','Main Store'),(2,'Back','Back Room');"
           "INSERT INTO Invoice (InvNomer, TxnType, Date, Warehouse, TermPKey, Status, Total) VALUES "
           "('T1',3,'2015-06-01',1,2,0,12.5),('T2',3,'2015-06-02',2,1,0,7.25);"
        << QStringList{"Transfers", "From Location", "To Location", "Main Store", "Back Room", "T2"}
        << QStringList{"Balance Due", "Customer"} << "Total: 19.75";
    // "Number." with its full stop must be absent, which tells the estimate's caption from the one
    // that invoices use.
    QTest::newRow("estimates: no balance")
        << "Estimate"
        << "INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (1,'C1','Smith');"
           "INSERT INTO Estimate (InvNomer, Date, Customer, Total, CurrKey, Status) VALUES "
           "('E1','2015-06-01',1,10,1,0),('E2','2015-06-02',1,20.5,1,0);"
        << QStringList{"Estimates", "Number", "Customer", "Total", "E1", "Smith"} << QStringList{"Balance Due", "Number."}
        << "Total: 30.50";
}

// The list report printed on a PDF printer and read back by pdftotext: the
// list's caption as title, the kind's columns and only the kind's sums.
void tst_ListReport::listReportOnAPdfPrinter()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, rows);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    QFETCH(QString, totalLine);
    SharedConnectionFixture fx(engine, kReportViews);
    fx.script(rows);
    const QString pdf = m_dir->file(QStringLiteral("list.pdf"));
    const auto saved = Rendering::templatePreviewPrepared();
    Rendering::templatePreviewPrepared() = [&pdf](Rendering::frmPreviewNew &p) {
        QTimer::singleShot(0, &p, [&p, &pdf] {
            // The printer is switched to PDF and given its file before PrintPages, which then
            // sends the whole report there.
            p.printer().setOutputFormat(QPrinter::PdfFormat);
            p.printer().setOutputFileName(pdf);
            p.PrintPages(1, p.PageCount);
            p.reject();
        });
    };
    TestSupport::DialogRecorder boxes;
    InvoiceList1 w;
    w.regim = kind;
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    w.show();
    w.button(QStringLiteral("cmdPrint"))->click();
    Rendering::templatePreviewPrepared() = saved;
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'|')));

    QProcess check;
    // The test needs qpdf and pdftotext on the search path: if a tool cannot start,
    // waitForFinished returns false and the test fails. Exit code 0 means that qpdf found neither
    // errors nor warnings.
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    QVERIFY(check.waitForFinished(60000));
    QCOMPARE(check.exitCode(), 0);
    QProcess p;
    // The last argument sends the text to standard output, and -layout keeps what stands side by
    // side on one line, which the check of the total line needs.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList lines = text.split(u'\n');
    // The title stands alone on the first line that holds text.
    const auto first = std::find_if(lines.cbegin(), lines.cend(), [](const QString &l) { return !l.trimmed().isEmpty(); });
    QVERIFY(first != lines.cend());
    QCOMPARE(first->simplified(), shown.first());
    for (const QString &t : shown)
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + text));
    for (const QString &t : absent)
        QVERIFY2(!text.contains(t), qPrintable(t + QStringLiteral(" in:\n") + text));
    // The colon keeps the search from stopping at the column caption Total.
    const auto total = std::find_if(lines.cbegin(), lines.cend(), [](const QString &l) { return l.contains(QLatin1String("Total:")); });
    QVERIFY2(total != lines.cend(), qPrintable(text));
    QCOMPARE(total->simplified(), totalLine);
}

TRO_TEST_MAIN(tst_ListReport)
#include "tst_listreport.moc"
