// The output commands of the master record list: statements, column
// options, the new purchase order hand-over, the printed list and the
// inventory report as PDF, the buttons' keys and the window's saved place.
#include "testsupport/EditorRecorder.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "database/views/ViewCatalogue.h"
#include "lists/FilterSettings.h"
#include "lists/ui/Filter.h"
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "lists/ui/InvoiceList1.h"
#include "lists/ui/frmListOptions.h"
#include "rendering/ui/PreviewCommands.h"
#include "database/RecordsetModel.h"
#include "masterdata/MasterReports.h"
#include "masterdata/ui/CustomData.h"
#include "masterdata/ui/CustomerList1.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"
#include "rendering/TemplatePreview.h"
#include "templates/defaults/DefaultLayouts.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QTimer>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The list views and those the statement and balance queries read.
QStringList outputViews()
{
    return viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("OnOrder"), QStringLiteral("CustomerBalance1"),
                        QStringLiteral("VendorBalance1"), QStringLiteral("CustomerBalance"), QStringLiteral("VendorBalance"),
                        QStringLiteral("InvPay"), QStringLiteral("OrderSale"), QStringLiteral("PaymentDetaili"),
                        QStringLiteral("SalesReport"), QStringLiteral("ReceivReport"), QStringLiteral("WorkOrderReport")});
}

// Three customers (Ann with an invoice in January and one in March), two
// vendors, items 3 to 5 with targets 10, 0, 5 and on hand 4, 2, 5, the
// second and third with a preferred vendor.
const char *const outputRows = R"SQL(
INSERT INTO Company (CompanyKey, CompanyName) VALUES (1,'Tarvik Shop');
INSERT INTO Currencies (PKey, CurrCode, ExchangeRate) VALUES (1,'USD',1);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, Phone1) VALUES
  (1,'C-1','Ann','Ann Ltd','555-1'),(2,'C-2','Bob','Bob Co','555-2'),(3,'C-3','Carl','Carl Co','555-3');
INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName, Phone1) VALUES (1,'V-1','Acme','Acme Inc','555-9'),(2,'V-2','Beta','Beta Ltd','');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice, YourCost, TargetQuantity, PrefVendorKey) VALUES
  (3,'C','C','C','Item C',2,4,1,10,0),(4,'D','D','D','Item D',2,5,1,0,1),(5,'E','E','E','Item E',2,6,1,5,2);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, DateReceived, Vendor, Status) VALUES
  (2,'R-2','2024-01-11 00:00:00','2024-01-11 00:00:00',2,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, ReceivPrice, Warehouse, Status, Transfer) VALUES
  (6,'R-2',3,4,1,1,0,0),(7,'R-2',4,2,1,1,0,0),(8,'R-2',5,5,1,1,0,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, CurrKey, Total, TemplateKey) VALUES
  (1,'JAN-1',0,'2024-01-20 00:00:00',1,0,1,50,0),(2,'MAR-1',0,'2024-03-20 00:00:00',1,0,1,70,0);
)SQL";

// Renders the HTML through ReportView into a PDF in a temporary folder, then reads it back with
// the external pdftotext program. A failed save gives the text "<no pdf>", and a pdftotext that
// cannot start gives an empty string, so a caller's text checks fail in both cases. Callers look
// for the program first and skip if it is missing.
QString pdfText(const QString &html, const QString &title)
{
    ReportView view(title, html);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    if (!view.savePdf(pdf))
        return QStringLiteral("<no pdf>");
    // With this environment variable set, the PDF and a picture of the view are kept in the folder
    // it names. QFile::copy does not overwrite, so the copy of an earlier run is removed first.
    if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES")) {
        const QString copy = qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/report-%1.pdf").arg(title);
        QFile::remove(copy);
        QFile::copy(pdf, copy);
        view.show();
        view.grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/ReportView-%1.png").arg(title));
    }
    QProcess p;
    // The -layout switch keeps the cells of a printed line side by side, which the patterns for
    // the total lines depend on. The final "-" sends the text to standard output, where it is read
    // below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What the output commands opened, recorded instead of shown.
struct OutputRecorder
{
    // Customer statements arrive in the first list and vendor statements in the second, so a test
    // can also see that the other route stayed unused.
    QList<PreviewRequest> templatePreviews, fixedPreviews;
    QStringList reports;
    QStringList dialogCompanies;
    // Read when the statement page is asked for, not when the recorder is built. A test can
    // therefore change them between two clicks.
    QString dateFrom, dateTo; // what the statement page answers ("" : no date)
    // Copied by the member initialiser, so it holds the previous functions before the constructor
    // body replaces them. The destructor puts them back for the next test.
    CustomerList1::OutputWindows saved = CustomerList1::outputWindows();

    // The functions set here capture this recorder's address, so it has to outlive the windows
    // that call them. The tests declare it before their ListWindow, which is then destroyed first.
    // For the same reason the recorder must not be copied or moved.
    OutputRecorder()
    {
        CustomerList1::OutputWindows &w = CustomerList1::outputWindows();
        // Stands in for the statement page. The page always counts as accepted, so when a test
        // expects nothing to open, the dates or the empty list must be the cause, not a cancelled
        // page.
        w.statementDialog = [this](QWidget *, const QString &company) {
            dialogCompanies << company;
            FilterResult r;
            r.condition = FilterConditions::buildStatement(dateFrom, dateTo, &r.dateFrom, &r.dateTo);
            r.accepted = true;
            return r;
        };
        // Keeps a copy of the request and shows nothing; the tests compare its fields after the
        // click has returned.
        w.templatePreview = [this](const PreviewRequest &r) {
            templatePreviews << r;
            return false;
        };
        w.fixedPreview = [this](const PreviewRequest &r) {
            fixedPreviews << r;
            return false;
        };
        // Keeps the finished HTML, so a test can search it directly or pass it on to pdfText.
        w.report = [this](const QString &, const QString &html, QWidget *) { reports << html; };
    }
    ~OutputRecorder() { CustomerList1::outputWindows() = saved; }
};

// Finds a column by its database field name, because the head shown above it can be changed
// through the view options. The comparison is case sensitive, and an unknown field gives -1.
int columnOf(const CustomerList1 &w, const QString &field)
{
    for (int c = 0; c < w.model()->columnCount(); ++c)
        if (w.model()->fieldName(c) == field)
            return c;
    return -1;
}

// Opens a list the way the program would: the kind of list in regim is set first, then Form_Load
// and Form_Activate run in that order. A test that needs different data or commands opens a new
// one after changing them.
struct ListWindow
{
    CustomerList1 w;
    explicit ListWindow(const QString &regim)
    {
        w.regim = regim;
        w.resize(1000, 420);
        w.Form_Load();
        w.Form_Activate();
    }
    // Puts the current row on each record key in turn and selects it. The order of the keys
    // matters, since the commands hand the records over in the order of choice: choose({3, 1})
    // leads to the print keys 3, 1.
    void choose(std::initializer_list<int> keys)
    {
        for (int key : keys) {
            w.setCurrentRow(w.list.rowOfKey(key));
            w.cmdSelect_Click();
        }
    }
};

}

// Qt Test calls the private slots as tests and takes the rows for a test from the slot of the same
// name ending in _data. The database tests each build their own fixture, window and recorder as
// needed, so they do not rely on the order in which they run.
class TestMasterOutputs : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: Qt Test repeats the test functions for each of them,
    // and the database tests fetch the current engine at their start.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // The statement and report filter pages and the previews, as start-up registers them.
        registerListsCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
        // The expected texts such as "6.00" and "120.00" need two decimals for both prices and
        // amounts.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    // Gives the shared database connections back once, after the last test function.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Runs before each test function and data row. The empty registry matters: a command
    // registered by one test would otherwise still enable buttons in the next, and the checks that
    // a button is off without its command would fail.
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
        CommandRegistry::instance().clear();
    }

    void commandRows_data();
    void commandRows();
    void customerStatements();
    void statementsWithoutDates_data();
    void statementsWithoutDates();
    void vendorStatements();
    void newPurchaseOrder();
    void printList_data();
    void printList();
    void inventoryReportPdf();
    void inventoryFromTheList();
    void viewOptions();
    void itemViewOptions_data();
    void itemViewOptions();
    void buttonsKeysAndPlace();
};

// The columns are the chosen rows, the current row, the number of rows in the list and the rows
// the command should work on. No database is involved.
void TestMasterOutputs::commandRows_data()
{
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("nothing chosen: the current row") << QList<int>{} << 2 << 5 << QList<int>{2};
    // Rows count from 0, so with 5 rows the last one is 4 and a current row of 5 yields nothing.
    QTest::newRow("nothing chosen, past the end") << QList<int>{} << 5 << 5 << QList<int>{};
    QTest::newRow("empty list") << QList<int>{} << -1 << 0 << QList<int>{};
    QTest::newRow("chosen rows in their order") << QList<int>{3, 0, 4} << 1 << 5 << QList<int>{3, 0, 4};
    // Row 7 does not exist in a list of 5. It becomes -1 instead of being dropped, so the result
    // keeps the length and order of the choice.
    QTest::newRow("a chosen row gone") << QList<int>{1, 7} << 1 << 5 << QList<int>{1, -1};
}

// Checks the choice of rows first and then the three parallel print lists built from them. For the
// rows 1 and -1 the keys are 101 and 0, the numbers "1" and "", the quantities 1 and 0. Adding 100
// keeps a key from being mistaken for its row.
void TestMasterOutputs::commandRows()
{
    QFETCH(QList<int>, chosen);
    QFETCH(int, current);
    QFETCH(int, rowCount);
    QFETCH(QList<int>, rows);
    QCOMPARE(MasterData::commandRows(chosen, current, rowCount), rows);
    // A row outside the list keeps 0, "" and 0 in the print keys.
    const MasterData::PrintKeys keys = MasterData::printKeys(
        rows, [](int r) { return qint32(r + 100); }, [](int r) { return QString::number(r); }, [](int) { return 1.0; });
    // With an empty result this loop does not run, so those data rows test the choice of rows
    // alone.
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(keys.keys.at(i), rows.at(i) < 0 ? 0 : rows.at(i) + 100);
        QCOMPARE(keys.numbers.at(i), rows.at(i) < 0 ? QString() : QString::number(rows.at(i)));
        QCOMPARE(keys.quantities.at(i), rows.at(i) < 0 ? 0.0 : 1.0);
    }
}

// The chosen customers go to the template preview with the dates; the
// missing "Customer statement" template is made with the default layout
// first, and the statement then lists the period's invoice only.
void TestMasterOutputs::customerStatements()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputRows));
    OutputRecorder rec;
    rec.dateFrom = QStringLiteral("2024-01-01");
    rec.dateTo = QStringLiteral("2024-01-31");
    ListWindow l(QStringLiteral("Customer"));
    QVERIFY(l.w.cmdStatement->isEnabled());
    // Chosen against the order of the keys, so the request shows whether the order of choice is
    // kept.
    l.choose({3, 1});
    // The current row goes to a customer who is not chosen. This separates the two sources: the
    // statement page is given the company of the current row, Bob Co, while the print keys come
    // from the choice, 3 and 1.
    l.w.setCurrentRow(l.w.list.rowOfKey(2));
    l.w.cmdStatement_Click();
    QCOMPARE(rec.dialogCompanies, QStringList{"Bob Co"});
    QCOMPARE(rec.templatePreviews.size(), 1);
    const PreviewRequest r = rec.templatePreviews.first();
    QCOMPARE(r.pbRegim, QStringLiteral("Customer statement"));
    QCOMPARE(r.PrintKeys, (QList<qint32>{3, 1}));
    // The names stand in the same order as the keys, and each customer has the quantity 1.
    QCOMPARE(r.PrintNumbers, (QStringList{"Carl", "Ann"}));
    QCOMPARE(r.PrintQuantities, (QList<double>{1, 1}));
    QCOMPARE(r.pbDateFrom, QStringLiteral("01/01/24"));
    QCOMPARE(r.pbDateTo, QStringLiteral("01/31/24"));
    // The list stays on the last chosen row, the choice stays.
    QCOMPARE(l.w.list.keyOfRow(l.w.currentRow()), 1);
    QCOMPARE(l.w.selectedRows().size(), 2);
    // The Template table was empty before the click, so this single row, named after the statement
    // in both columns, comes from the command.
    QCOMPARE(fx.rows(QStringLiteral("select FormName, TemplateName from Template")), QStringList{"Customer statement|Customer statement"});
    QCOMPARE(fx.scalar(QStringLiteral("select TemplatePrint from Template")).toString(), ModuleSQL::DefaultCustomerStatementLayout());

    // The preview of that request: Ann's January invoice, not the March one.
    Rendering::TemplatePreview p;
    // The preview is run directly, without a window being shown. What to print and the dates have
    // to be set before Form_Load, which fills PageTexts.
    p.pbRegim = r.pbRegim;
    // Customer 1 alone, because the test data has invoices for no other customer.
    p.PrintKeys = {1};
    p.pbDateFrom = r.pbDateFrom;
    p.pbDateTo = r.pbDateTo;
    // A fixed locale keeps the formats independent of the machine the test runs on.
    p.formats.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    p.Form_Load();
    // The list's contains compares whole strings, so "JAN-1" has to stand on the page as a text of
    // its own.
    QStringList texts;
    for (const Rendering::PageText &t : p.PageTexts)
        texts << t.Text;
    QVERIFY2(texts.contains(QStringLiteral("JAN-1")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(!texts.contains(QStringLiteral("MAR-1")));

    // An empty layout is given the default again; no second row is added.
    fx.exec(QStringLiteral("update Template set TemplatePrint=''"));
    // The second click finds the template row with its layout emptied. The count stays at 1 and
    // the default layout is back, so the row was updated in place.
    l.w.cmdStatement_Click();
    QCOMPARE(fx.count(QStringLiteral("Template")), qint64(1));
    QCOMPARE(fx.scalar(QStringLiteral("select TemplatePrint from Template")).toString(), ModuleSQL::DefaultCustomerStatementLayout());
}

// The cases differ in what is missing. The first two have records but no usable date, the last has
// good dates but no records, so one reason alone must be enough to stop the command.
void TestMasterOutputs::statementsWithoutDates_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<bool>("emptyList");
    QTest::newRow("customers") << "Customer" << false;
    QTest::newRow("vendors") << "Vendor" << false;
    QTest::newRow("customers, empty list") << "Customer" << true;
}

// Neither date (or a cancelled page), or an empty list: nothing opens and
// no template is made.
void TestMasterOutputs::statementsWithoutDates()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(bool, emptyList);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    if (!emptyList)
        fx.script(QString::fromLatin1(outputRows));
    OutputRecorder rec;
    if (emptyList) {
        rec.dateFrom = QStringLiteral("2024-01-01");
        rec.dateTo = QStringLiteral("2024-01-31");
    } else {
        // The end date stays empty, so neither box holds a date.
        rec.dateFrom = QStringLiteral("not a date");
    }
    ListWindow l(regim);
    l.w.cmdStatement_Click();
    // The page is asked for once even when the list is empty, so the command gives up after the
    // page and not before it.
    QCOMPARE(rec.dialogCompanies.size(), 1);
    QVERIFY(rec.templatePreviews.isEmpty());
    QVERIFY(rec.fixedPreviews.isEmpty());
    QCOMPARE(fx.count(QStringLiteral("Template")), qint64(0));
}

// Vendors: the fixed-layout preview of kind "Vendor" with the dates; the
// list returns to its row. A box left empty never takes the date of an
// earlier run.
void TestMasterOutputs::vendorStatements()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputRows));
    OutputRecorder rec;
    rec.dateFrom = QStringLiteral("2024-02-01");
    rec.dateTo = QStringLiteral("2024-02-29");
    ListWindow l(QStringLiteral("Vendor"));
    l.choose({2});
    // Vendor 2 is chosen and vendor 1 is current. The request must hold 2, and the list must be
    // back on 1 afterwards; the customer list, in contrast, stays on the last chosen record.
    l.w.setCurrentRow(l.w.list.rowOfKey(1));
    l.w.cmdStatement_Click();
    QCOMPARE(rec.fixedPreviews.size(), 1);
    QCOMPARE(rec.fixedPreviews.at(0).pbRegim, QStringLiteral("Vendor"));
    QCOMPARE(rec.fixedPreviews.at(0).PrintKeys, QList<qint32>{2});
    QCOMPARE(rec.fixedPreviews.at(0).PrintNumbers, QStringList{"Beta"});
    QCOMPARE(rec.fixedPreviews.at(0).pbDateFrom, QStringLiteral("02/01/24"));
    QCOMPARE(l.w.list.keyOfRow(l.w.currentRow()), 1);
    // The vendor preview has a fixed layout, so no template row is created for it.
    QCOMPARE(fx.count(QStringLiteral("Template")), qint64(0));

    // One date is enough to open the preview. The first run had 02/01/24 as its start; the second
    // must pass an empty start and still keep 02/29/24 as its end.
    rec.dateFrom.clear();
    l.w.cmdStatement_Click();
    QCOMPARE(rec.fixedPreviews.size(), 2);
    QCOMPARE(rec.fixedPreviews.at(1).pbDateFrom, QString());
    QCOMPARE(rec.fixedPreviews.at(1).pbDateTo, QStringLiteral("02/29/24"));
}

// Three chosen items with targets 10, 0, 5 and on hand 4, 2, 5 reach the
// purchase order editor as 6, 1, 1 with the first known vendor; without an
// editor the button is off and does nothing.
void TestMasterOutputs::newPurchaseOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputRows));
    {
        // This window is opened while the registry is still empty and closed again before the
        // editor is registered. Calling the click method directly passes by the disabled button
        // and shows that the command itself copes with a missing editor.
        ListWindow l(QStringLiteral("Product"));
        QVERIFY(!l.w.cmdNewPO->isEnabled());
        l.w.cmdNewPO_Click();
    }
    // The recording function below holds this list by reference, so the list has to live as long
    // as clicks can reach the editor.
    QList<TestSupport::OpenedEditor> requests;
    TestSupport::recordEditors(CommandRegistry::instance(), [&](const TestSupport::OpenedEditor &r) {
        requests << r;
        return true;
    }, {"POrder"});
    ListWindow l(QStringLiteral("Product"));
    QVERIFY(l.w.cmdNewPO->isEnabled());
    l.choose({3, 4, 5});
    // Moves the current row away from item 5, which was chosen last. The later check for key 5
    // then shows that the command itself put the list there.
    l.w.cmdFirst_Click();
    l.w.cmdNewPO_Click();
    QCOMPARE(requests.size(), 1);
    const TestSupport::OpenedEditor r = requests.first();
    QCOMPARE(r.editor, QStringLiteral("POrder"));
    QCOMPARE(r.pbRegim, QStringLiteral("POrder"));
    // A key of -1 together with pbNew asks for a new order instead of opening a stored one.
    QCOMPARE(r.key, -1);
    QVERIFY(r.pbNew);
    QVERIFY(r.pbSelectedItems);
    // Item 3 has no preferred vendor (0), item 4 has vendor 1 and item 5 has vendor 2. The first
    // one that is not 0, in the order of choice, is taken for the whole order.
    QCOMPARE(r.party, 1);
    QCOMPARE(r.itemKeys, (QList<int>{3, 4, 5}));
    QCOMPARE(r.itemNames, (QStringList{"C", "D", "E"}));
    // Target less on hand, with 1 as the least: 10 - 4 gives 6, 0 - 2 is negative and gives 1, and
    // 5 - 5 is 0 and gives 1.
    QCOMPARE(r.itemQuantities, (QList<double>{6, 1, 1}));
    QCOMPARE(l.w.list.keyOfRow(l.w.currentRow()), 5);

    // Nothing chosen: the current row alone; its vendor is the second one.
    ListWindow one(QStringLiteral("Product"));
    // A fresh window has no chosen rows, so the command falls back to the current one. Item 5
    // brings its own preferred vendor, 2.
    one.w.setCurrentRow(one.w.list.rowOfKey(5));
    one.w.cmdNewPO_Click();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).itemKeys, QList<int>{5});
    QCOMPARE(requests.at(1).party, 2);

    // An empty list does nothing.
    fx.exec(QStringLiteral("delete from ReceiverDetail"));
    fx.exec(QStringLiteral("delete from Product"));
    // Opened after the deletes, so it loads a list without rows. The number of requests stays at
    // 2.
    ListWindow empty(QStringLiteral("Product"));
    empty.w.cmdNewPO_Click();
    QCOMPARE(requests.size(), 2);
}

// The expected texts mix the list's title, some column heads and values from the test rows. The
// 120.00 is Ann's balance from her two invoices, 50 + 70; the 6.00 is the sales price of item E.
void TestMasterOutputs::printList_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("total");
    QTest::newRow("customers") << "Customer"
        << QStringList{"Customers", "Customer", "Company Name", "Phone", "Current Balance", "Ann Ltd", "555-2", "120.00"} << true;
    QTest::newRow("vendors") << "Vendor" << QStringList{"Vendors", "Vendor", "Acme Inc"} << true;
    QTest::newRow("items") << "Product" << QStringList{"Products", "Item", "Product Description", "On Hand", "Sales Price", "Item D", "6.00"}
                           << false;
}

// The printed list with the kind's heads, as a PDF read back by pdftotext;
// customers and vendors end with the total of the balances, items do not.
void TestMasterOutputs::printList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QStringList, expected);
    QFETCH(bool, total);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputRows));
    OutputRecorder rec;
    ListWindow l(regim);
    // A row other than the first, so the check after printing can tell whether the list kept its
    // place.
    l.w.setCurrentRow(1);
    l.w.cmdPrint_Click();
    QCOMPARE(rec.reports.size(), 1);
    QCOMPARE(l.w.currentRow(), 1);
    // The skip stands after the checks that need no PDF text, so those still run on a machine
    // without pdftotext.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    const QString text = pdfText(rec.reports.first(), l.w.list.caption());
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" missing in:\n") + text));
    // Compared in both directions: the word must be there for customers and vendors and must be
    // missing for items.
    QCOMPARE(text.contains(QStringLiteral("Total:")), total);
    QVERIFY(text.contains(QStringLiteral("Page 1")));
    // The gap between the word and the amount depends on the layout, so the pattern accepts any
    // run of white space.
    if (regim == QLatin1String("Customer"))
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Total:\\s+120\\.00"))), qPrintable(text));
}

// The inventory report page: quantities with their cost values and the
// totals of the values, up to an end date.
void TestMasterOutputs::inventoryReportPdf()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputRows));
    // With a cost of 2.5 the four received pieces are worth 10.00. A cost of 1 would make value
    // and quantity equal, and a mix-up of the two columns would go unnoticed.
    fx.exec(QStringLiteral("update Product set YourCost=2.5 where ProductKey=3"));
    // The empty start date leaves the period open at its beginning. The end date lies after the
    // receipt of January 11, so that receipt is counted.
    const MasterData::InventoryReport report = MasterData::inventoryReport(QString(), {}, QDate(), QDate(2024, 2, 1));
    QCOMPARE(report.rows.size(), 3);
    QCOMPARE(report.rows.at(0).receivedValue(), 10.0);
    const QString html = MasterData::inventoryReportHtml(report);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    // In the pattern for the totals below, the part after "Total:" may run across line breaks, as
    // the amounts need not stand on the same text line. The three zeros between the two 17.00 are
    // the value columns without any movement in the test data.
    const QString text = pdfText(html, QStringLiteral("Products"));
    for (const char *e : {"Inventory Report", "On hand is calculated on 02/01/24", "Received", "Cost Value", "Item C", "10.00"})
        QVERIFY2(text.contains(QLatin1String(e)), qPrintable(QLatin1String(e) + QStringLiteral(" missing in:\n") + text));
    // Received value 4 x 2.5 + 2 + 5 and the on-hand value, the same 17.00.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Total:[\\s\\S]*17\\.00\\s+0\\.00\\s+0\\.00\\s+0\\.00\\s+17\\.00"))),
             qPrintable(text));
}

// "Print Inventory report": the filter page of the item list's report,
// its end date, then the report page.
void TestMasterOutputs::inventoryFromTheList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputRows));
    OutputRecorder rec;
    ListWindow l(QStringLiteral("Product"));
    // Filled from inside the dialog callback. If no filter page opens it stays empty, and the
    // comparison below fails.
    QString page;
    // The click further down does not return until the modal page is closed. The timer is
    // therefore set first; it fires in the page's own event loop, fills in the page and presses
    // OK.
    QTimer::singleShot(0, [&] {
        auto *filter = qobject_cast<Filter *>(QApplication::activeModalWidget());
        if (!filter)
            return;
        page = filter->page();
        filter->chkDate->setChecked(true);
        // An empty start with a given end: the report then covers everything up to February 1, and
        // this end date appears in its heading line.
        filter->txtDateFrom->clear();
        filter->txtDateTo->setText(QStringLiteral("2024-02-01"));
        filter->cmdOK->click();
    });
    l.w.cmdPrint2_Click();
    QCOMPARE(page, QStringLiteral("ProductListReport"));
    QCOMPARE(rec.reports.size(), 1);
    QVERIFY(rec.reports.first().contains(QStringLiteral("On hand is calculated on 02/01/24")));
    QVERIFY(rec.reports.first().contains(QStringLiteral("Item E")));
    QCOMPARE(fx.count(QStringLiteral("Template")), qint64(0));

    // Cancelled: no report.
    QTimer::singleShot(0, [] {
        // The first run left one report, so after cancelling the count must still be 1.
        if (auto *filter = qobject_cast<Filter *>(QApplication::activeModalWidget()))
            filter->cmdCancel->click();
    });
    l.w.cmdPrint2_Click();
    QCOMPARE(rec.reports.size(), 1);
}

// "View Options" runs the registered column options of the list and shows
// the columns the options chose again.
void TestMasterOutputs::viewOptions()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputRows));
    {
        // Without registered commands both buttons are off. The block closes this window before
        // the commands are added, and a new one is opened to see them on.
        ListWindow l(QStringLiteral("Customer"));
        QVERIFY(!l.w.cmdTemplate->isEnabled());
        QVERIFY(!l.w.cmdOptions->isEnabled());
    }
    int runs = 0;
    // Plays the part of the options dialog by storing a row for the list. The third value of a
    // line is the option row, the fourth tells whether its column is shown, the fifth is its head.
    // Row 2 therefore shows Phone1 as "Tel", and row 5 hides BalanceDue.
    CommandRegistry::instance().registerCommand(QStringLiteral("frmListOptions:CustomerList"), [&] {
        ++runs;
        fx.exec(QStringLiteral("insert into Template (FormName, TemplateScreen) values ('CustomerList', ?)"),
                {QStringLiteral("scrHead,check,0,1,Name\r\nscrHead,check,2,1,Tel\r\nscrHead,check,5,0,Balance\r\n")});
    });
    // An empty command is enough here, as the test looks at whether cmdOptions is enabled and does
    // not run it.
    CommandRegistry::instance().registerCommand(QStringLiteral("frmNewProperties:Customer statement"), [] {});
    ListWindow l(QStringLiteral("Customer"));
    QVERIFY(l.w.cmdTemplate->isEnabled());
    QVERIFY(l.w.cmdOptions->isEnabled());
    // Looked up once and used again after the options have run, so the test also expects the
    // column to keep its index in the model; showing a column merely unhides it in the grid.
    const int phone = columnOf(l.w, QStringLiteral("Phone1"));
    QVERIFY(l.w.DataGrid1->isColumnHidden(phone));
    l.w.cmdTemplate_Click();
    QCOMPARE(runs, 1);
    QVERIFY(!l.w.DataGrid1->isColumnHidden(phone));
    QCOMPARE(l.w.model()->headerData(phone, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Tel"));
    QCOMPARE(l.w.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));
    QVERIFY(l.w.DataGrid1->isColumnHidden(columnOf(l.w, QStringLiteral("BalanceDue"))));
}

void TestMasterOutputs::itemViewOptions_data()
{
    QTest::addColumn<int>("row");       // the option row ticked
    QTest::addColumn<QString>("field"); // the column it shows
    QTest::addColumn<QString>("head");  // typed into its head box ("": the offered head)
    QTest::addColumn<bool>("offered");  // ticked already when the dialog opens
    QTest::newRow("department, ticked at first") << 7 << QStringLiteral("KeyCode") << QString() << true;
    QTest::newRow("taxable") << 12 << QStringLiteral("Taxable") << QString() << false;
    QTest::newRow("sum sale, own head") << 11 << QStringLiteral("Sum_Sale") << QStringLiteral("Sold at") << false;
}

// The item list's View: ticked in the real options dialog and confirmed with
// OK, a column shows at a readable width, under its head, and stays shown
// after Refresh and in a list opened anew.
void TestMasterOutputs::itemViewOptions()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, head);
    QFETCH(bool, offered);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputRows));
    // init() emptied the registry, so the real options dialog is registered here, before the
    // window opens and its View button is checked.
    registerListOptions();
    QString shownHead;
    // Used three times: after OK, after Refresh and in a new window. A failed check inside returns
    // from this function alone; the test is marked as failed but carries on after the call.
    const auto shown = [&](CustomerList1 &w) {
        const int c = columnOf(w, field);
        // Rules out both -1, an unknown field, and 0, the key column.
        QVERIFY(c > 0);
        QVERIFY2(!w.DataGrid1->isColumnHidden(c), qPrintable(field + QStringLiteral(" is hidden")));
        QVERIFY2(w.DataGrid1->columnWidth(c) >= 30, qPrintable(QString::number(w.DataGrid1->columnWidth(c))));
        QCOMPARE(w.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), shownHead);
        QCOMPARE(w.model()->rowCount(), 3);
    };
    {
        ListWindow l(QStringLiteral("Product"));
        l.w.show();
        // The clicks and the position of the column in the grid need a window that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&l.w));
        QVERIFY(l.w.cmdTemplate->isEnabled());
        // The column is hidden at this point even where the dialog offers its row as ticked. That
        // case shows that confirming with OK is enough to bring it up.
        QVERIFY(l.w.DataGrid1->isColumnHidden(columnOf(l.w, field)));
        // Starts out as a failure text and is cleared by the last step of the callback. Wherever
        // the callback stops early, a reason is left for the check after the click.
        QString problem = QStringLiteral("the dialog did not open");
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<frmListOptions *>(QApplication::activeModalWidget());
            if (!d)
                return;
            // The callback has several early exits, and a dialog left open would block the test in
            // its event loop. The guard closes it on these paths; after OK it is no longer visible
            // and is left alone.
            const auto done = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            QCheckBox *check = d->Check1.value(row);
            if (!check || !check->isVisible() || check->isChecked() != offered) {
                problem = QStringLiteral("row %1 is not offered as expected").arg(row);
                return;
            }
            // A row that is ticked already is not clicked, since that would untick it. The point
            // near the left edge hits the box itself, while the middle of a wide check box may lie
            // beside its text.
            if (!offered)
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
            QLineEdit *text = d->Text1.value(row);
            if (!check->isChecked() || !text->isEnabled()) {
                problem = QStringLiteral("row %1 does not tick").arg(row);
                return;
            }
            // Selecting the whole text first makes the typed head replace the offered one instead
            // of being added to it.
            if (!head.isEmpty()) {
                text->setFocus();
                text->selectAll();
                QTest::keyClicks(text, head);
            }
            // Taken before OK, while the dialog still exists. It is the typed head or, where none
            // was typed, the offered one, and it is what the grid must show.
            shownHead = text->text();
            if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES"))
                d->grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/frmListOptions-ProductList.png"));
            QTest::mouseClick(d->OKButton, Qt::LeftButton);
            problem.clear();
        });
        // Returns when the dialog has closed, so the callback has run by the time its result is
        // checked.
        QTest::mouseClick(l.w.cmdTemplate, Qt::LeftButton);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!shownHead.isEmpty());
        shown(l.w);
        // In sight, not beyond the grid's right edge.
        const int x = l.w.DataGrid1->columnViewportPosition(columnOf(l.w, field));
        QVERIFY2(x >= 0 && x < l.w.DataGrid1->viewport()->width(), qPrintable(QString::number(x)));
        QTest::mouseClick(l.w.cmdRefresh, Qt::LeftButton);
        shown(l.w);
        if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES"))
            l.w.grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/CustomerList1-view-%1.png").arg(field));
    }
    // The first window is gone by now, so the shown column and its head must come from what was
    // stored.
    ListWindow again(QStringLiteral("Product"));
    shown(again.w);
}

// F5 on a print button selects as in the grid; the new-document buttons
// are there; closing keeps the window's place.
void TestMasterOutputs::buttonsKeysAndPlace()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    fx.script(QString::fromLatin1(outputRows));
    for (const QString &regim : {QStringLiteral("Customer"), QStringLiteral("Product")}) {
        ListWindow l(regim);
        l.w.show();
        // The starting point for F5, which selects this row and moves on to row 1, although the
        // key goes to a button and not to the grid.
        l.w.setCurrentRow(0);
        QTest::keyClick(l.w.cmdPrint, Qt::Key_F5);
        QCOMPARE(l.w.selectedRows(), QList<int>{0});
        QCOMPARE(l.w.currentRow(), 1);
        // isVisibleTo asks whether the button would show inside its window. The pointer is tested
        // first, so a button that was not created fails the check instead of crashing the test.
        for (QPushButton *b : {l.w.cmdSalesReceipt, l.w.cmdWOrder, l.w.cmdNewPayment, l.w.cmdPointofSale})
            QVERIFY(b && b->isVisibleTo(&l.w));
        QCOMPARE(l.w.cmdWOrder->toolTip(), QStringLiteral("New Work Order, F12"));
        // The main window's "Copy" reaches the list by name; the key column
        // copies nothing.
        QVERIFY(l.w.metaObject()->indexOfMethod("mnuCopyCustomersEmail()") >= 0);
        // A known text is put in first, so the empty clipboard after copying from the key column
        // is the work of the command and not the state it found.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        l.w.DataGrid1->setCurrentIndex(l.w.model()->index(0, 0));
        QMetaObject::invokeMethod(&l.w, "mnuCopyCustomersEmail");
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        l.w.DataGrid1->setCurrentIndex(l.w.model()->index(0, 1));
        // Called by name like the main window does it. Within one thread the call runs at once, so
        // the clipboard can be read on the next line; column 1 gives the customer's or item's
        // FullName.
        QMetaObject::invokeMethod(&l.w, "mnuCopyCustomersEmail");
        QCOMPARE(QGuiApplication::clipboard()->text(), l.w.model()->value(0, QStringLiteral("FullName")).toString());
        // A right click without a main window shows nothing and keeps the row.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), l.w.DataGrid1->mapToGlobal(QPoint(5, 5)));
        // sendEvent delivers the event before it returns, so a menu that waited for the user would
        // hold up the test here.
        QCoreApplication::sendEvent(l.w.DataGrid1, &menu);
        QCOMPARE(l.w.currentRow(), 0);
        if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES"))
            l.w.grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/CustomerList1-outputs-%1-%2.png").arg(regim, engine));
        l.w.move(30, 40);
        // Closing is what stores the place, so the settings are read after it.
        l.w.close();
        const QString n = l.w.list.listName();
        // The setting's name starts with the list's own name, which keeps the two kinds of list
        // apart. The width is stored times 15: a window 1000 pixels wide is kept as 15000.
        QCOMPARE(UserStore::GetSetting(QStringLiteral("Settings"), n + QStringLiteral("Width")), QString::number(l.w.width() * 15));
        // Checked for being present, not for its value, because the window system may place the
        // window elsewhere than asked.
        QVERIFY(!UserStore::GetSetting(QStringLiteral("Settings"), n + QStringLiteral("Left")).isEmpty());
    }
}

// The .moc file has to be included after this class, because a class with Q_OBJECT declared in a
// source file gets its meta-object code from there.
TRO_TEST_MAIN(TestMasterOutputs)
#include "tst_masteroutputs.moc"
