/*
 * Checks the figures and texts that the master data reports produce from a small, fixed set of
 * records. Most tests build a fixture with the report views, run one shared script of receipts,
 * invoices, orders and payments, and compare what a loader returns with numbers that can be worked
 * out from the script's INSERT lines. The popup window is filled from the same records, and two
 * tests carry report rows through HTML and a report view into a PDF whose words are read back.
 * Changing one script row can therefore shift the expected results of several tests at once.
 */
#include "core/Module1.h"
#include "database/views/ViewCatalogue.h"
#include "encoders/tests/PdfTestTools.h"
#include "masterdata/MasterReports.h"
#include "masterdata/ui/CustomData.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace MasterData;

namespace {

// The names pass through inCreationOrder before a fixture gets them, so the order in which they
// are written here is not the order the fixture receives.
QStringList reportViews()
{
    return ModuleSQL::inCreationOrder(
        {QStringLiteral("PurchasePr"), QStringLiteral("SalePr"), QStringLiteral("pAllocated1"), QStringLiteral("pAllocated"),
         QStringLiteral("Stock"), QStringLiteral("CustomerTotal"), QStringLiteral("CustomerPaid"), QStringLiteral("CustomerBalance"),
         QStringLiteral("VendorTotal"), QStringLiteral("VendorPaid"), QStringLiteral("VendorBalance"), QStringLiteral("SalesReport"),
         QStringLiteral("ReceivReport"), QStringLiteral("WorkOrderReport"), QStringLiteral("WorkOrderItems"),
         QStringLiteral("CustomerBalance1")});
}

// Item 1: received 10 in January and 100 in March, 5 by transfer ("t"),
// made 3 by a work order ("m"), sold 2, used 1 by the work order.
// Item 2: received 7, sold 2, used 1. Items 3 to 5 for a purchase order.
const char *const movements = R"SQL(
INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName, Phone1) VALUES (1,'V-1','Acme','Acme Inc','555-9'),(2,'V-2','Beta','Beta Ltd','');
INSERT INTO Customer (CustomerKey, FullName, CompanyName, Phone1) VALUES (1,'Ann','Ann Ltd','555-1'),(2,'Bob','Bob Co','555-2');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, YourCost, TargetQuantity, PrefVendorKey) VALUES
  (1,'A','A','A','Item A',2,2,0,0),(2,'B','B','B','Item B',2,1,0,0),
  (3,'C','C','C','Item C',2,1,10,0),(4,'D','D','D','Item D',2,1,0,1),(5,'E','E','E','Item E',2,1,5,2);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, DateReceived, Vendor, Status) VALUES
  (1,'R-1','2024-01-10 00:00:00','2024-01-10 00:00:00',1,0),(2,'R-2','2024-01-11 00:00:00','2024-01-11 00:00:00',2,0),
  (3,'R-3','2024-03-10 00:00:00','2024-03-10 00:00:00',1,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, ReceivPrice, Warehouse, Status, Transfer) VALUES
  (1,'R-1',1,10,2,1,0,0),(2,'R-1',2,7,1,1,0,0),(3,'R-3',1,100,2,1,0,0),(4,'t',1,5,0,2,0,0),(5,'m',1,3,0,1,0,0),
  (6,'R-2',3,4,1,1,0,0),(7,'R-2',4,2,1,1,0,0),(8,'R-2',5,5,1,1,0,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, OrdKey, Notes, Total, PaidAmount) VALUES
  (1,'I-1',0,'2024-01-20 00:00:00',1,0,0,'',50,20),(2,'W-1',2,'2024-01-25 00:00:00',0,0,5,'Build',0,0),
  (3,'I-2',0,'2024-01-05 00:00:00',1,0,0,'',10,0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Status) VALUES
  (1,'I-1',1,1,2,9,0),(2,'I-1',1,2,2,4,0),(3,'W-1',2,1,1,0,0),(4,'W-1',2,2,1,0,0);
INSERT INTO SOrder (InvKey, InvNomer, Date, Customer) VALUES (1,'SO-1','2024-02-02 00:00:00',1);
INSERT INTO Payment (PaymentKey, PaymentNomer, Date, Customer) VALUES (1,'P-1','2024-01-21 00:00:00',1),(2,'P-0','2023-12-01 00:00:00',1);
)SQL";

}

// Every test that reads records makes its own fixture and runs its own script, because the
// expected values name fixed keys and transactions() deletes rows on the way.
class TestMasterReports : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: Qt Test runs each test function once for every row,
    // and the function picks up its engine from that row.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void activity_data();
    void activity();
    void transactions();
    void inventory();
    void inventoryCountAsks();
    void newPurchaseOrder();
    void popupAndReportPage();
    void reportPageKeepsClearOfTheSheetEdge();
};

// Each row gives the mode, the key and the nine texts expected. The script sets a trap for the
// newest document: I-2 has a higher key than I-1 but an earlier date, and P-0 likewise against
// P-1, so choosing by key would give the wrong one. In the item row the document box holds the
// last sale and the payment box the last receipt.
void TestMasterReports::activity_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("boxes"); // title|number label|document label|name|number|balance|document|payment|phone
    // The balance is the sum of both invoice totals, 50 + 10 = 60.00; the PaidAmount of 20 on I-1
    // does not lower it.
    QTest::newRow("customer") << "Customer" << 1
                              << QStringList{"Customer Balance", "Customer Number:", "Last Invoice:", "Ann Ltd", "Ann", "60.00",
                                             "Number: I-1    01/20/24", "Number: P-1    01/21/24", "555-1"};
    // Bob exists but has no invoice or payment: his balance is a formatted zero, while the two
    // document texts stay empty.
    QTest::newRow("customer without documents") << "InvoiceList" << 2
                                                << QStringList{"Customer Balance", "Customer Number:", "Last Invoice:", "Bob Co", "Bob",
                                                               "0.00", "", "", "555-2"};
    // Only the document and its label differ from the customer row: SO-1 comes from SOrder, while
    // balance and payment are still those of customer 1.
    QTest::newRow("sales order mode") << "SOrderList" << 1
                                      << QStringList{"Customer Balance", "Customer Number:", "Last Sale Order", "Ann Ltd", "Ann", "60.00",
                                                     "Number: SO-1    02/02/24", "Number: P-1    01/21/24", "555-1"};
    // Key 1 now means a vendor. R-2 belongs to vendor 2, so the newest of R-1 and R-3 is wanted,
    // which is R-3 of March.
    QTest::newRow("vendor") << "PaymentVen" << 1
                            << QStringList{"Vendor Balance", "Vendor Number", "Last Receiving List", "Acme Inc", "Acme", "0.00",
                                           "Number: R-3    03/10/24", "", "555-9"};
    // An unknown key still gets the title and labels of its mode, but every value is empty, the
    // balance too; compare the 0.00 of a customer who exists.
    QTest::newRow("no such customer") << "Customer" << 99
                                      << QStringList{"Customer Balance", "Customer Number:", "Last Invoice:", "", "", "", "", "", ""};
    // The last sale of an item is its newest invoice line, work orders included.
    // The last sale of an item is its newest invoice line, work orders included.
    QTest::newRow("item") << "Product" << 2
                          << QStringList{"Last sale and buy", "Customer Number:", "Last Invoice:", "", "", "", "Number: W-1    01/25/24",
                                         "Number: R-1    01/10/24", ""};
}

void TestMasterReports::activity()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, mode);
    QFETCH(int, key);
    QFETCH(QStringList, boxes);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(movements));
    const Activity a = loadActivity(mode, key);
    // The nine fields are joined into one list in the order of the "boxes" column, so a row of the
    // data function has to keep exactly that order.
    QCOMPARE((QStringList{a.title, a.numberLabel, a.documentLabel, a.name, a.number, a.balance, a.lastDocument, a.lastPayment, a.phone}),
             boxes);
}

void TestMasterReports::transactions()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(movements));
    const Movements m = itemTransactions(2);
    QStringList rows;
    for (const Movement &r : m.rows)
        rows << QStringLiteral("%1|%2|%3").arg(r.number, r.party).arg(r.quantity);
    // Receipts come first without a heading; sales and work order use each follow a heading row
    // that has no number and quantity 0. The party is the vendor's number, the customer's name or
    // the work order's notes, and quantities going out are negative: 7 - 2 - 1 gives the total of
    // 4.
    QCOMPARE(rows, (QStringList{"R-1|V-1|7", "|Sold:|0", "I-1|Ann|-2", "|Used in work orders:|0", "W-1|Build|-1"}));
    QCOMPARE(m.total, 4.0);
    // Receipts only: no headings, the total is what came in.
    fx.exec(QStringLiteral("delete from InvoiceDetail where ProductKey=2"));
    const Movements only = itemTransactions(2);
    QCOMPARE(only.rows.size(), 1);
    QCOMPARE(only.total, 7.0);
}

void TestMasterReports::inventory()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(movements));
    // Packs the figures of item 1 into one text, so that a failure shows all six together. An
    // empty text means the report had no row for that key.
    const auto itemA = [](const InventoryReport &r) {
        for (const InventoryRow &row : r.rows)
            if (row.key == 1)
                return QStringLiteral("%1|%2|%3|%4|%5|%6").arg(row.received).arg(row.sold).arg(row.used).arg(row.made).arg(row.onHand).arg(row.costValue);
        return QString();
    };
    // All time: "m" and "t" receipts are never received; cost value = on hand x cost.
    const InventoryReport all = inventoryReport(QString(), {}, QDate(), QDate());
    // The expected stock is read from the Stock view, so that the report without dates has to
    // agree with the item list. The view gives the product's key under the name CustomerKey.
    const double listOnHand = fx.scalar(QStringLiteral("select On_Hand from Stock where CustomerKey=1")).toDouble();
    QCOMPARE(itemA(all), QStringLiteral("110|2|1|3|%1|%2").arg(listOnHand).arg(listOnHand * 2));
    QCOMPARE(all.filterCaption, QString());
    // Only an end date: on hand = received - sold - used + made up to that date.
    const InventoryReport end = inventoryReport(QString(), {}, QDate(), QDate(2024, 2, 28));
    // The 100 received in March fall after the end date, which leaves 10 - 2 - 1 + 3 = 10 on hand,
    // worth 20 at a cost of 2.
    QCOMPARE(itemA(end), QStringLiteral("10|2|1|3|10|20"));
    QCOMPARE(end.filterCaption, QStringLiteral("On hand is calculated on 02/28/24"));
    QCOMPARE(end.fromCaption, QStringLiteral("from: "));
    // A period: the sums cover it, the end date still decides on hand.
    const InventoryReport period = inventoryReport(QStringLiteral("FullName = ?"), {QStringLiteral("A")}, QDate(2024, 1, 15), QDate(2024, 3, 31));
    // The filter text holds a placeholder and its value comes separately; only item A has that
    // FullName. The 10 received on January 10 lie before the period, so received is 100, yet they
    // still count on hand: 110 - 2 - 1 + 3 = 110, worth 220.
    QCOMPARE(period.rows.size(), 1);
    QCOMPARE(itemA(period), QStringLiteral("100|2|1|3|110|220"));
}

void TestMasterReports::inventoryCountAsks()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, reportViews());
    // Makes 5001 bare products in a single statement, just enough to pass the limit. The engines
    // need different SQL to count up: generate_series on the server, a recursive query otherwise.
    fx.script(fx.isServer() ? QStringLiteral("INSERT INTO Product (ProductKey, FullName) SELECT g, 'P' || g FROM generate_series(1,5001) g")
                            : QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM s WHERE n<5001) "
                                             "INSERT INTO Product (ProductKey, FullName) SELECT n, 'P' || n FROM s"));
    QCOMPARE(inventoryCount(QString(), {}), qsizetype(5001));
    QVERIFY(inventoryCount(QString(), {}) > inventoryAskAbove);
    // Leaving out one key brings the count down to 5000, which shows that the filter and its value
    // reach the counting query.
    QCOMPARE(inventoryCount(QStringLiteral("CustomerKey <> ?"), {7}), qsizetype(5000));
    QCOMPARE(inventoryQuestion(5001), QStringLiteral("Do you really want to see 5001 items in this list? Try to use another filter."));
}

void TestMasterReports::newPurchaseOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(movements));
    // The namespace has to be written out: inside this method the plain name would find the test
    // slot of the same name, which takes no arguments.
    const NewOrder order = MasterData::newPurchaseOrder({3, 4, 5});
    // Item 3 has no preferred vendor, item 4 prefers vendor 1 and item 5 vendor 2; the order takes
    // the first one that is set.
    QCOMPARE(order.vendor, 1);
    QStringList lines;
    for (const OrderLine &l : order.lines)
        lines << QStringLiteral("%1|%2|%3").arg(l.key).arg(l.name).arg(l.quantity);
    // The quantity is what is lacking to the target, but at least 1. Item 3 has 4 of 10 and gets
    // 6; item 4 is above its target of 0 and item 5 exactly at 5, so both get 1.
    QCOMPARE(lines, (QStringList{"3|C|6", "4|D|1", "5|E|1"}));
}

void TestMasterReports::popupAndReportPage()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, reportViews());
    fx.script(QString::fromLatin1(movements));
    CustomData popup;
    // Key and mode are set before Form_Load, which fills the labels checked below from them.
    popup.pbCustomerKey = 1;
    popup.pbRegim = QStringLiteral("PaymentVen");
    popup.Form_Load();
    QCOMPARE(popup.windowTitle(), QStringLiteral("Vendor Balance"));
    QCOMPARE(popup.lblNomer->text(), QStringLiteral("Vendor Number"));
    QCOMPARE(popup.lNomer->text(), QStringLiteral("Acme"));
    if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES")) {
        popup.show();
        popup.grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/CustomData-%1.png").arg(engine));
    }
    // The transactions page as a PDF, read back with pdftotext.
    const Movements m = itemTransactions(2);
    QList<QStringList> rows;
    for (const Movement &r : m.rows)
        rows << QStringList{r.number, r.party, QString::number(r.quantity)};
    const QString html = reportHtml(QStringLiteral("Transactions"), {}, {QStringLiteral("Number."), QStringLiteral("Customer/Vendor"),
                                    QStringLiteral("Quantity")}, rows, {2}, {QString(), QStringLiteral("Total:"), QString::number(m.total)});
    ReportView view(QStringLiteral("Transactions"), html);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    QVERIFY(view.savePdf(pdf));
    // The skip comes only after the popup has been checked and the PDF written, so those parts are
    // tested on machines without the tool as well.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps the cells of a row on one
    // line, which the pattern for the total below relies on.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Used in work orders:")), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Total:\\s+4"))), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("-2")));
}

// The report page keeps its text 700 twips (35 points) from every edge of
// the sheet, as the documents' pages do, whatever little margin the printer
// itself keeps.
void TestMasterReports::reportPageKeepsClearOfTheSheetEdge()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the page does not depend on the engine");
    // Eighty rows are meant to run over onto a second sheet, so that the break between pages is
    // measured too. The total of 3240 is the sum of 1 to 80.
    QList<QStringList> rows;
    for (int i = 1; i <= 80; ++i)
        rows << QStringList{QStringLiteral("N-%1").arg(i), QStringLiteral("Baker Joinery and Cabinet Makers Ltd"),
                            QString::number(i)};
    const QString html = reportHtml(QStringLiteral("Transactions"), {}, {QStringLiteral("Number."),
                                    QStringLiteral("Customer/Vendor"), QStringLiteral("Quantity")}, rows, {2},
                                    {QString(), QStringLiteral("Total:"), QStringLiteral("3240")});
    ReportView view(QStringLiteral("Transactions"), html);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("edge.pdf"));
    QVERIFY(view.savePdf(pdf));
    bool tool = false;
    QList<QSizeF> sheets;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool, &sheets);
    if (!tool)
        QSKIP("pdftotext is not installed");
    // Guards the loop below, which would pass without checking anything if no words had been read
    // from the PDF.
    QVERIFY(sheets.size() >= 2);
    QVERIFY(words.size() > 100);
    for (const PdfTest::Word &word : words) {
        // Pages count from 1 and the list from 0. A page without a sheet size would yield an
        // invalid size of -1 by -1, and the right and bottom checks would then fail.
        const QSizeF sheet = sheets.value(word.page - 1);
        const QString where = QStringLiteral("\"%1\" at %2,%3 .. %4,%5 on page %6")
                                  .arg(word.text).arg(word.xMin).arg(word.yMin).arg(word.xMax).arg(word.yMax).arg(word.page);
        // The limits lie slightly under the 35 points, by half a point at the sides and one point
        // at top and bottom, to allow for rounding in the measured boxes.
        QVERIFY2(word.xMin >= 34.5 && word.yMin >= 34 && word.xMax <= sheet.width() - 34.5
                     && word.yMax <= sheet.height() - 34,
                 qPrintable(where));
    }
}

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included here, after
// the class.
TRO_TEST_MAIN(TestMasterReports)
#include "tst_masterreports.moc"
