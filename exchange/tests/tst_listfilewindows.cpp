// The list commands of the CSV and XML files and of the sales-history import,
// driven through their dialogs on both engines, and pictures of the windows
// they show (the question boxes and the closing report with a long list).
#include "core/AppContext.h"
#include "core/Module1.h"
#include "database/views/ViewCatalogue.h"
#include "masterdata/ListFiles.h"
#include "exchange/MarketplaceImport.h"
#include "exchange/ui/frmImportReport.h"
#include "items/ui/frmNewProduct.h"
#include "lists/ui/InvoiceList1.h"
#include "exchange/ui/SalesHistoryImport.h"
#include "core/ListKind.h"
#include "mainwindow/MenuState.h"
#include "masterdata/ui/CustomerList1.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/ui/frmOrderGroup.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Shows the widget instead of running it, so a dialog never blocks the test waiting for a click.
// The widget is still shown on return, and pictures() relies on that when it asks for the scroll
// bar's range and the button's visibility.
void save(QWidget &w, const QString &name)
{
    w.show();
    // Layout and the first paint happen through events; without this pass the scroll range that
    // pictures() reads would not be settled.
    QCoreApplication::processEvents();
    w.grab().save(QStringLiteral("/tmp/fil71-%1.png").arg(name));
}

// Thirty-one columns, and "Dispatch Date " ends in a blank as part of its name. historyRow fills
// the cells by position, so a column added or moved here must be added or moved there too.
const char *const historyHeader =
    "\"Sales Record Number\",\"User ID\",\"Buyer Full name\",\"Buyer Phone Number\",\"Buyer Email\",\"Buyer Address 1\","
    "\"Buyer Address 2\",\"Buyer Town/City\",\"Buyer County\",\"Buyer Postcode\",\"Buyer Country\",\"Item Number\","
    "\"Item Title\",\"Quantity\",\"Sale Price\",\"Postage and Packaging\",\"Insurance\",\"Cash on delivery fee\","
    "\"Total Price\",\"Payment Method\",\"Sale Date\",\"Checkout Date\",\"Paid on Date\",\"Dispatch Date \","
    "\"Invoice Date\",\"Invoice number\",\"Notes to yourself\",\"PayPal Transaction ID\",\"Delivery Service\","
    "\"Transaction ID\",\"Order ID\"\r\n";

// One sale of one Widget. The buyer text serves as user ID, full name and start of the e-mail
// address, and the price is both Sale Price and Total Price. The dispatch date stays empty, since
// a dispatched sale is left out of the import.
QByteArray historyRow(const QByteArray &record, const QByteArray &buyer, const QByteArray &price)
{
    // Record "3" gives item number "93" and transaction "T3". Eight empty cells stand between the
    // sale date and the transaction, one for each header column from Checkout Date to Delivery
    // Service.
    return "\"" + record + "\",\"" + buyer + "\",\"" + buyer + "\",\"\",\"" + buyer
        + "@example.com\",\"1 Road\",\"\",\"Leeds\",\"\",\"LS1\",\"UK\",\"9" + record
        + "\",\"Widget\",\"1\",\"" + price + "\",\"0\",\"\",\"\",\"" + price
        + "\",\"PayPal\",\"14-Mar-26\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"T" + record + "\",\"\"\r\n";
}

// The texts of the message boxes shown (not of the file dialogs).
QStringList messages(const TestSupport::DialogRecorder &boxes)
{
    // The texts keep the order in which the boxes came up, so a test can compare the whole list
    // and thereby also prove that no further box was shown.
    QStringList texts;
    for (const Dialogs::Request &r : boxes.requests())
        if (r.kind == Dialogs::Request::Message)
            texts << r.text;
    return texts;
}

}

class TestListFileWindows : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here form Qt Test's global data: every slot runs once for each engine row,
    // including those that do not fetch the engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // Both are static, so setting them once serves all slots and engines of this program.
        Module1::AmountDecimals = 2;
        Module1::PriceDecimals = 2;
    }
    // Runs once after the last slot, when no fixture of a slot is alive any more.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void menuWiring();
    void masterListCommands();
    void salesHistoryCommand();
    void pictures();
};

void TestListFileWindows::menuWiring()
{
    // The main window's items reach these routines of the panels shown.
    QCOMPARE(MenuState::panelCommand("mnuImportCsv", ListKind::SalesOrders), QString("mnuImport_Click"));
    // panelCommand answers the bare routine name, while the meta-object lookup below needs the
    // signature with its parentheses.
    QCOMPARE(MenuState::panelCommand("mnuExportCsv", ListKind::Items), QString("mnuExport_Click"));
    QCOMPARE(MenuState::panelCommand("mnuUpdateProductCodes", ListKind::Items), QString("UpdateItemCode"));
    // indexOfMethod finds a method only if it is known to the meta-object, and gives -1 otherwise.
    // A routine that loses its slot declaration would still compile, and fails here with its name
    // as the message.
    for (const char *routine : {"mnuExport_Click()", "UpdateItemCode()", "mnuExportXML_Click()", "mnuImportXML_Click()",
                                "mnuExportAssemblyXML_Click()", "mnuImportAssemblyXML_Click()"})
        QVERIFY2(CustomerList1::staticMetaObject.indexOfMethod(routine) >= 0, routine);
    QVERIFY(InvoiceList1::staticMetaObject.indexOfMethod("mnuImport_Click()") >= 0);
}

// Runs export, item renaming and XML import one after the other on the same database and folder.
// Later steps build on earlier ones: the second export needs the first one's file, and the vendor
// import needs the customers' file.
void TestListFileWindows::masterListCommands()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, ModuleSQL::viewNames());
    TestSupport::ProgramDir program;
    AppContext::current().reset();
    // Both hooks just answer true. They are set after the reset, which would otherwise drop them,
    // and a second reset at the end of the test clears them again.
    AppContext::current().database.CheckmConn = [] { return true; };
    AppContext::current().database.OpenConnection = [] { return true; };
    // The description holds double quotes, the character that also wraps CSV fields, so the export
    // meets a cell where the two could be confused.
    fx.script("INSERT INTO Product (ProductName, FullName, InvDescription) VALUES ('Saw','Saw','A \"big\" saw');");
    QTemporaryDir dir;
    // Answers are laid down before a command runs, in the order in which its dialogs appear;
    // clear() starts a fresh record for the next command.
    TestSupport::DialogRecorder boxes;

    CustomerList1 items;
    // The panel serves several tables, and this text picks one. It has to be set before Form_Load,
    // and it comes back in the dialog title as 'Product'.
    items.regim = QStringLiteral("Product");
    QVERIFY(items.Form_Load());
    // Given without an extension: the export itself has to add ".csv", which the check after it
    // looks for.
    const QString csv = dir.filePath("items");
    boxes.answer(Dialogs::Ok, csv);
    items.mnuExport_Click();
    QVERIFY(QFile::exists(csv + ".csv"));
    QCOMPARE(boxes.requests().first().title, QString("Save Table 'Product' As .csv file"));
    // Again into the same file: the replace question, No keeps it.
    boxes.clear();
    boxes.answer(Dialogs::Ok, csv + ".csv");
    boxes.answer(Dialogs::No);
    items.mnuExport_Click();
    // The exact list also shows that after No nothing else is asked or reported.
    QCOMPARE(messages(boxes), QStringList{"Are you sure you want to replace existing file?"});

    // Renaming from a file whose last column is not ProductKey.
    QFile wrong(dir.filePath("wrong.csv"));
    QVERIFY(wrong.open(QIODevice::WriteOnly));
    // Both column names are real ones but in the wrong order: ProductKey comes first instead of
    // last.
    wrong.write("ProductKey,ProductName\r\n1,X\r\n");
    // Closing writes out QFile's buffer; until then the command could find the file empty.
    wrong.close();
    boxes.clear();
    boxes.answer(Dialogs::Ok, wrong.fileName());
    boxes.answer(Dialogs::Yes);
    items.UpdateItemCode();
    // The question comes before the look into the file, so even an unsuitable file needs the Yes
    // laid down above.
    QCOMPARE(messages(boxes), (QStringList{"Are you sure you want to update item codes?", "It's not a correct csv file"}));

    // The XML files: an empty customer table, a customer file into the vendors.
    CustomerList1 customers;
    customers.regim = QStringLiteral("Customer");
    QVERIFY(customers.Form_Load());
    boxes.clear();
    boxes.answer(Dialogs::Ok, dir.filePath("c.xml"));
    customers.mnuExportXML_Click();
    // With no rows the export stops at this message, and the next check shows that no empty file
    // is left behind.
    QCOMPARE(messages(boxes), QStringList{"The table is empty!"});
    QVERIFY(!QFile::exists(dir.filePath("c.xml")));
    // One row is enough to turn the same command with the same path into a successful export.
    fx.exec("INSERT INTO Customer (CustomNomer, FullName) VALUES ('C1','One')");
    boxes.clear();
    boxes.answer(Dialogs::Ok, dir.filePath("c.xml"));
    customers.mnuExportXML_Click();
    QVERIFY(QFile::exists(dir.filePath("c.xml")));
    CustomerList1 vendors;
    vendors.regim = QStringLiteral("Vendor");
    QVERIFY(vendors.Form_Load());
    boxes.clear();
    boxes.answer(Dialogs::Ok, dir.filePath("c.xml"));
    vendors.mnuImportXML_Click();
    // The file is well formed but was written from Customer, so the vendors' import has to refuse
    // it for its content, and the count below shows that nothing was inserted.
    QCOMPARE(messages(boxes), QStringList{"Wrong XML file!"});
    QCOMPARE(boxes.requests().last().title, QString("Import XML"));
    QCOMPARE(fx.count("Vendor"), 0);
    AppContext::current().reset();
}

// Three sales in pounds, dollars and euros go through the command's windows, which are replaced by
// functions here. A rate is known for the dollar alone, so two orders are stored and the third
// ends up as a line of the report.
void TestListFileWindows::salesHistoryCommand()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir program;
    // The description equals the item title of historyRow, so each sale finds its item and no
    // question about a new item comes up.
    fx.script("INSERT INTO Product (ProductName, FullName, InvDescription, ProdType) VALUES ('WID','WID','Widget',2);");
    QTemporaryDir dir;
    // The blank and brackets matter: the working copy is expected later under the name
    // "_SalesHistory 2.csv".
    const QString path = dir.filePath("SalesHistory (2).csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Two lines before the header, which the import has to skip to find its columns.
    f.write("Seller report\r\n\r\n");
    f.write(historyHeader);
    // The pound sign as UTF-8 bytes. The literal is split because a hex escape takes every hex
    // digit that follows, and the 2 of the price would become part of it.
    f.write(historyRow("1", "ann", "\xC2\xA3" "2.00"));
    f.write(historyRow("2", "bob", "US $3.00"));
    f.write(historyRow("3", "cy", "EUR 4.00"));
    f.close();

    // A copy by value, put back at the end. The functions set below capture local variables by
    // reference and must not stay in place after this test returns.
    SalesHistoryImport::Windows saved = SalesHistoryImport::windows();
    // The group ends up in KeyCode and the prefix goes before the record number, so record 1
    // becomes order EB1 of group web.
    SalesHistoryImport::windows().orderGroup = [](QWidget *, QString &group, QString &prefix) {
        group = "web";
        prefix = "EB";
        return true;
    };
    // A rate of 1.25 dollars to the pound is stored as 1 / 1.25 = 0.8. An empty result means no
    // rate is known, which refuses the order.
    SalesHistoryImport::windows().rate = [](const QString &code, const QDate &) -> std::optional<double> {
        if (code == "USD")
            return 1.25;
        return std::nullopt;
    };
    QString headline;
    QStringList lines;
    SalesHistoryImport::windows().report = [&](QWidget *, const QString &h, const QStringList &l) {
        headline = h;
        lines = l;
    };
    // The main window's status line shows each row, blue and bold, and gets
    // its text back, black and normal, at the end.
    struct Status
    {
        QString text;
        int color;
        bool bold;
    };
    QList<Status> status;
    AppContext::current().shell.showStatus = [&status](const QString &t, int color, bool bold) {
        status.append({t, color, bold});
    };
    // The import reads this text before it writes its own progress, and shows it again when done.
    AppContext::current().shell.statusText = [] { return QStringLiteral("Sales Orders"); };
    TestSupport::DialogRecorder boxes;
    boxes.answer(Dialogs::Ok, path);
    boxes.answer(Dialogs::Yes);
    QCOMPARE(SalesHistoryImport::run(nullptr, "Order"), 2);
    // Guards the reads below: first() and at(size - 2) need at least two entries.
    QVERIFY(status.size() >= 2);
    QCOMPARE(status.first().text, QString("Import Sales order 1 from 3 to database Wait"));
    // 16711680 is 0xFF0000, which is blue when the high byte holds the blue part; 0, checked
    // below, is black.
    QCOMPARE(status.first().color, 16711680);
    QVERIFY(status.first().bold);
    // The last entry is the restored text, so the last progress message is the one before it. It
    // counts the euro sale too, although that order is refused.
    QCOMPARE(status.at(status.size() - 2).text, QString("Import Sales order 3 from 3 to database Wait"));
    QCOMPARE(status.last().text, QString("Sales Orders"));
    QCOMPARE(status.last().color, 0);
    QVERIFY(!status.last().bold);
    // The earlier functions hold a reference to the local status list, so they are replaced before
    // it goes out of scope.
    AppContext::current().shell.showStatus = [](const QString &, int, bool) {};
    AppContext::current().shell.statusText = [] { return QString(); };
    QCOMPARE(boxes.requests().first().title, QString("Import Table 'Order' from .csv file"));
    QCOMPARE(messages(boxes).value(0), QString("Are you sure you want append records to the database?"));
    QCOMPARE(headline, QString("2 sales orders  have been imported"));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith("#EB3: no exchange rate of EUR"));
    QVERIFY(QFile::exists(dir.filePath("_SalesHistory 2.csv")));
    // The pound order has rate 1 and the dollar order 0.8; EB3 is missing because its refusal
    // leaves no header behind.
    QCOMPARE(fx.rows("select InvNomer, KeyCode, ExchangeRate from SOrder order by InvNomer"),
             (QStringList{"EB1|web|1", "EB2|web|0.8"}));

    // A file that is no sales history.
    QFile other(dir.filePath("other.csv"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("Number,Name\r\n1,x\r\n");
    other.close();
    boxes.clear();
    boxes.answer(Dialogs::Ok, other.fileName());
    boxes.answer(Dialogs::Yes);
    // Here 0 means that nothing was imported: the header lacks the sales record number, and the
    // message says so after the question was answered with Yes.
    QCOMPARE(SalesHistoryImport::run(nullptr, "Order"), 0);
    QCOMPARE(messages(boxes).last(), QString("It's not a sales history file"));
    SalesHistoryImport::windows() = saved;
}

void TestListFileWindows::pictures()
{
    QStringList lines;
    // Sixty lines are more than the window can show at once, which the scroll bar check below
    // depends on.
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("#EB%1: no exchange rate of USD for 14 Mar 2026 was found").arg(1000 + i);
    lines << "#EB2000: " + QString("a very long reason without breaks ").repeated(6);
    frmImportReport report("58 sales orders  have been imported", lines);
    save(report, "report");
    // A maximum above 0 means that the list scrolls instead of stretching the window.
    QVERIFY(report.txtList->verticalScrollBar()->maximum() > 0);
    QVERIFY(report.cmdOK->isVisible());
    // Shrunk far below its first size: the list has to give way, and the button must still lie
    // within the window's height.
    report.resize(300, 200);
    save(report, "report-small");
    QVERIFY(report.cmdOK->geometry().bottom() <= report.height());

    frmNewProduct question;
    // Number, proposed name and title joined by hyphens, long enough to need wrapping, with an
    // entity in the title to show how the window displays it.
    question.ItemName = "2200123456-RedLEDdesklampwithUSBcharger-Red LED desk lamp with USB charger &amp; clamp";
    save(question, "newproduct");
    frmOrderGroup group;
    save(group, "ordergroup");
    QMessageBox box(QMessageBox::Question, QString(),
                    Marketplace::SalesImport::duplicateQuestion("EB1001"), QMessageBox::Yes | QMessageBox::No);
    save(box, "duplicate");
}

// The class is declared in this source file, so its moc output is included right after; without it
// the Q_OBJECT class would not link.
TRO_TEST_MAIN(TestListFileWindows)
#include "tst_listfilewindows.moc"
