/*
 * Tests how the lines of a sales document are added, filled, checked against stock, searched and
 * deleted. The database tests follow one path: a fixture for the current engine loads the seed
 * rows, a LineDoc opens a document with Form_Load, LineCommands changes it, and the result is read
 * back from the document's own lines. Dialogs are captured by a recorder that also gives the
 * answers, so an answer has to be set before the call that asks. The seed numbers carry the
 * expectations: BOLT has 5 received and 2 invoiced, which leaves 3 on hand.
 */
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "sales/SalesDocument.h"
#include "sales/SalesLineCommands.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using namespace Sales;

namespace {

// Handed to the fixture of each database test together with the engine, before the seed script
// runs.
const QStringList lineViews = {QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"), QStringLiteral("PaymentDetailO2"),
                           QStringLiteral("ShippedOrder"), QStringLiteral("OrderSale0"), QStringLiteral("PurchasePr"), QStringLiteral("SalePr"),
                           QStringLiteral("pAllocated1"), QStringLiteral("pAllocated"), QStringLiteral("Stock")};

// Items: BOLT (stocked, four price levels), X and Y (components of group G),
// SERV (a service), NS (a non-stock part), OLD (on hold). Five BOLTs were
// received at location 1, three NS; an order line to link.
const char *const lineRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company'),(2,'Van','Van');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (12,'C-12','Bob');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice,
                     SalesPrice2, SalesPrice3, SalesPrice4, PrintItemsGroup, NonStock, NonDepleting, HoldSales)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,1,10,9,8,7,0,0,0,0),
         (2,'X','X','X','Part X',2,1,4,3,2,1,0,0,0,0),
         (3,'Y','Y','Y','Part Y',2,0,5,4,3,2,0,0,0,0),
         (4,'G','G','G','Group G',7,0,99,98,97,96,1,0,0,0),
         (5,'SERV','SERV','SERV','Service',1,0,20,0,0,0,0,0,0,0),
         (6,'NS','NS','NS','Non-stock',2,0,3,0,0,0,0,1,0,0),
         (7,'OLD','OLD','OLD','Old',2,0,1,0,0,0,0,0,0,1);
INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (4,2,2),(4,3,3);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Status) VALUES (1,'R-1','2024-01-01 00:00:00',0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status, Transfer)
  VALUES (1,'R-1',1,5,1,0,0),(2,'R-1',6,3,1,0,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (7,'INV-7',0,'2024-02-01 00:00:00',12,0,1,1,1);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity, UnitPrice, Extention, InvKey, ItemType, Warehouse, Status)
  VALUES (1,'INV-7',1,'BOLT',2,10,20,7,2,1,0);
)SQL";

// Pairs a document with the commands that act on it, set up as a form would be but not yet loaded.
// The caller still has to run Form_Load before using the lines, and any hook on the document can
// be set between the two.
struct LineDoc
{
    // Has to stay above the commands object: members are constructed in declaration order, and the
    // commands are built from this document.
    SalesDocument d;
    LineCommands lines{d};
    explicit LineDoc(const QString &regim = QStringLiteral("Invoice"), int key = -1)
    {
        d.pbRegim = regim;
        d.pbInvKey = key;
        // The default key of -1 gives a new document, while a key such as 7 opens the stored
        // invoice with that key.
        d.pbNew = key < 0;
        // An empty handler, so a message the document sends this way is dropped. Tests that care
        // about dialogs use a DialogRecorder instead.
        d.message = [](const QString &, const QString &) {};
    }
};

// Renders a row as code|quantity|price|item type, so one string comparison covers four cells. The
// numbers are formatted as doubles without trailing zeros: two BOLTs at 10.00 with item type 2
// read "BOLT|2|10|2".
QString line(const SalesDocument &d, int row)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(d.lineValue(row, QStringLiteral("ProductCode")).toString())
        .arg(Module1::NzDouble(d.lineValue(row, QStringLiteral("Quantity"))))
        .arg(Module1::NzDouble(d.lineValue(row, QStringLiteral("UnitPrice"))))
        .arg(Module1::NzDouble(d.lineValue(row, QStringLiteral("ItemType"))));
}

// Lists the rows in document order, so comparing the list also checks the number of lines and
// their sequence.
QStringList allLines(const SalesDocument &d)
{
    QStringList out;
    for (int r = 0; r < d.lineCount(); ++r)
        out << line(d, r);
    return out;
}

// Writes the setting that decides what a failed stock check does to the line: "1" cuts the
// quantity down to what is on hand, "0" only warns. Callers create their ProgramDir first, because
// the path is resolved through the program folder at the time of the call.
void setNegativeStock(const QString &value)
{
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), value);
}

}

// Qt Test runs the private slots: initTestCase once, init before each test run, and a slot ending
// in _data to supply the rows of the test with the same name. Each test builds its own fixture and
// documents, so none depends on the order of the others.
class TestSalesLine : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: Qt runs each test once per engine row, combined with
    // the test's own rows if it has them. The engine is then picked up by TRO_FETCH_GLOBAL_ENGINE.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // These settings are shared by the whole process, so setting them once covers the run.
        // Expected prices such as 6.25 and 0.75 need both decimals.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    // Runs once after the last test, when no fixture is in use any more.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // The session is global as well. Resetting it and logging in again before each run keeps one
    // test's session state from reaching the next.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void scanTwiceGivesOneLine();
    void addItemPrice_data();
    void addItemPrice();
    void addItemFindsForward();
    void groupFromItemList();
    void addItemRefuses_data();
    void addItemRefuses();
    void pickerFill();
    void stockCheck_data();
    void stockCheck();
    void stockCheckWaitsForTheQuantity();
    void unsavedLinesCounted();
    void storedInvoiceAddsItsQuantity();
    void digitPad();
    void padWritesLine();
    void warrantyEntries_data();
    void warrantyEntries();
    void deleteGroup_data();
    void deleteGroup();
    void deleteRowAnswers_data();
    void deleteRowAnswers();
    void insertOnFirstLine();
    void findLine_data();
    void findLine();
    void allocationKeptForSave();
};

// With false as its second argument AddItem looks for the item before it adds a line. The first
// call fills the blank line a new document starts with; the second finds that line and raises it
// to 1 + 1 = 2, so the amount becomes 2 × 10 = 20.
void TestSalesLine::scanTwiceGivesOneLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(doc.lines.AddItem(1, false, 1, QString(), 0, 0));
    QVERIFY(doc.lines.AddItem(1, false, 1, QString(), 0, 0));
    QCOMPARE(allLines(doc.d), QStringList{QStringLiteral("BOLT|2|10|2")});
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, QStringLiteral("Extention"))), 20.0);
    QVERIFY(doc.d.changed);
    // Nothing reaches the database before the save.
    QCOMPARE(fx.count(QStringLiteral("InvoiceDetail")), qint64(1));
}

// Covers how the price index chooses the unit price. 7 and 8 take the price passed in, 3 to 6 take
// the item's four sales prices, 0 goes by the price name, and an index outside these falls back to
// the first sales price. The result is divided by the document's exchange rate.
void TestSalesLine::addItemPrice_data()
{
    QTest::addColumn<int>("currKey");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("priceInd");
    QTest::addColumn<double>("selPrice");
    QTest::addColumn<double>("expected");
    QTest::newRow("shown price, home currency") << 1 << 1.0 << "" << 7 << 12.5 << 12.5;
    // 12.5 in home currency at rate 2 gives 12.5 / 2 = 6.25 on the line.
    QTest::newRow("shown price at rate 2") << 2 << 2.0 << "" << 7 << 12.5 << 6.25;
    QTest::newRow("customer's last price at rate 2") << 2 << 2.0 << "" << 8 << 12.5 << 6.25;
    // The passed price of 0 is ignored here: the item's own price of 10 is taken and divided by 2.
    QTest::newRow("sales price at rate 2") << 2 << 2.0 << "" << 3 << 0.0 << 5.0;
    QTest::newRow("price 2") << 1 << 1.0 << "" << 4 << 0.0 << 9.0;
    QTest::newRow("price 3") << 1 << 1.0 << "" << 5 << 0.0 << 8.0;
    QTest::newRow("price 4") << 1 << 1.0 << "" << 6 << 0.0 << 7.0;
    // Index 0 lets the name decide, and BOLT's third price is 8.
    QTest::newRow("by name: Sales Price 3") << 1 << 1.0 << "Sales Price 3" << 0 << 0.0 << 8.0;
    // A name that matches no price level gives the first sales price, 10, rather than a refusal or
    // a zero price.
    QTest::newRow("by an unknown name") << 1 << 1.0 << "Bulk" << 0 << 0.0 << 10.0;
    // Neither the name (which would give 9) nor the passed price of 3 counts with this index, so
    // the line gets 10.
    QTest::newRow("any other index") << 1 << 1.0 << "Sales Price 2" << 9 << 3.0 << 10.0;
}

void TestSalesLine::addItemPrice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, currKey);
    QFETCH(double, rate);
    QFETCH(QString, price);
    QFETCH(int, priceInd);
    QFETCH(double, selPrice);
    QFETCH(double, expected);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    // Currency and rate have to be on the header before AddItem, since the price is converted as
    // the line is written.
    doc.d.setHeader(QStringLiteral("CurrKey"), currKey);
    doc.d.setHeader(QStringLiteral("ExchangeRate"), rate);
    QVERIFY(doc.lines.AddItem(1, true, 2, price, priceInd, selPrice));
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, QStringLiteral("UnitPrice"))), expected);
    // Two units were added, so the amount follows the converted price: at 6.25 it is 12.5.
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, QStringLiteral("Extention"))), 2 * expected);
}

// True as the second argument adds a line without searching; false searches downward from the
// current row. The three setup calls therefore leave BOLT on both row 0 and row 2, with X between
// them.
void TestSalesLine::addItemFindsForward()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(doc.lines.AddItem(1, true, 1, {}, 0, 0)); // BOLT on the blank line
    QVERIFY(doc.lines.AddItem(2, true, 1, {}, 0, 0)); // X appended
    // Without find: a line of its own even though BOLT is on the document.
    QVERIFY(doc.lines.AddItem(1, true, 1, {}, 0, 0));
    QCOMPARE(doc.d.lineCount(), 3);
    // With find from X's line (row 1): BOLT on row 2 is found, row 0 is above.
    doc.lines.currentRow = 1;
    // Row 2 goes from 1 to 1 + 4 = 5 while row 0 keeps its 1, which shows that the search did not
    // begin at the top.
    QVERIFY(doc.lines.AddItem(1, false, 4, {}, 0, 0));
    QCOMPARE(allLines(doc.d), (QStringList{"BOLT|1|10|2", "X|1|4|2", "BOLT|5|10|2"}));
    // The line that was found becomes the current one, so the next search starts from row 2.
    QCOMPARE(doc.lines.currentRow, 2);
    // From the last line, X above is not found: a new line.
    QVERIFY(doc.lines.AddItem(2, false, 1, {}, 0, 0));
    QCOMPARE(doc.d.lineCount(), 4);
}

// Adding a group through AddItem puts its components on the document and no line for the group
// itself. Each component gets the quantity asked for, 3; the 2 and 3 held in ProductSet are not
// applied on this path, unlike in the picker.
void TestSalesLine::groupFromItemList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(doc.lines.AddItem(4, true, 3, {}, 0, 0));
    QCOMPARE(allLines(doc.d), (QStringList{"X|3|4|2", "Y|3|5|2"}));
    // Y costs 5, so 3 × 5 = 15.
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(1, QStringLiteral("Extention"))), 15.0);
}

void TestSalesLine::addItemRefuses_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("key 0") << 0;
    QTest::newRow("negative key") << -3;
    // A positive key that no seeded product has, so the refusal comes from the lookup and not from
    // the sign of the key.
    QTest::newRow("no such item") << 999;
}

// A refused item leaves the document as it was loaded: the single blank line is still there and
// the document does not count as changed.
void TestSalesLine::addItemRefuses()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, key);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(!doc.lines.AddItem(key, false, 1, {}, 0, 0));
    QCOMPARE(doc.d.lineCount(), 1);
    QVERIFY(!doc.d.changed);
}

// The picker fills the current line in place instead of adding one. The steps build on each other:
// the same row holds BOLT, then OLD, then a group, then BOLT again.
void TestSalesLine::pickerFill()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    TestSupport::DialogRecorder dialogs;
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    // Column 10 is price 3; an inactive item warns and is added.
    doc.lines.currentRow = 0;
    QVERIFY(doc.lines.fillFromPicker(1, 10, 0));
    QCOMPARE(line(doc.d, 0), QStringLiteral("BOLT|1|8|2"));
    // Column 12 takes the price passed as the last argument, 0.75, instead of the item's own price
    // of 1. The item is on hold, which gives the warning checked below.
    QVERIFY(doc.lines.fillFromPicker(7, 12, 0.75));
    QCOMPARE(line(doc.d, 0), QStringLiteral("OLD|1|0.75|2"));
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("This Product is placed on inactivite status!")});
    // A group fills the line and expands; choosing again on the group line asks, and No keeps it.
    QVERIFY(doc.lines.fillFromPicker(4, 0, 0));
    // Here the component quantities do come from ProductSet, 2 for X and 3 for Y. The group line
    // has price 0 and type 7, and a subtotal line of type 77 closes the group.
    QCOMPARE(allLines(doc.d), (QStringList{"G|1|0|7", "X|2|4|2", "Y|3|5|2", "* Subtotal *|0|0|77"}));
    // The recorder answers the dialog during the call, so the answer is set first.
    dialogs.answer(Dialogs::No);
    doc.lines.currentRow = 0;
    QVERIFY(!doc.lines.fillFromPicker(1, 0, 0));
    QCOMPARE(doc.d.lineCount(), 4);
    QCOMPARE(dialogs.requests().last().title, QStringLiteral("Delete"));
    // A return invoice puts quantity -1.
    dialogs.answer(Dialogs::Yes);
    // Set before the fill, because the sign of the quantity is decided when the line is written.
    // With Yes as the answer the four group lines go and a single BOLT line takes their place.
    doc.d.pbRMAInv = true;
    QVERIFY(doc.lines.fillFromPicker(1, 0, 0));
    QCOMPARE(allLines(doc.d), QStringList{QStringLiteral("BOLT|-1|10|2")});
}

// Each row gives the item, the quantity on the line, the setting, the location to check, the
// expected message and the quantity left afterwards. An empty message means that no dialog may
// appear. Location 0 adds up all locations.
void TestSalesLine::stockCheck_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<double>("asked");
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("quantityAfter");
    // Five received at location 1, two sold on INV-7: three on hand.
    QTest::newRow("8 of 3 at the location") << 1 << 8.0 << "0" << 1 << "We have only   3 units of this product" << 8.0;
    // The message is the same as in the row above, but this setting also cuts the line from 8 to
    // 3.
    QTest::newRow("NegativeStock 1 takes what there is") << 1 << 8.0 << "1" << 1 << "We have only   3 units of this product" << 3.0;
    QTest::newRow("all locations") << 1 << 4.0 << "" << 0 << "We have only   3 units of this product" << 4.0;
    // All stock was received at location 1, so location 2 has none and the line is cut to 0.
    QTest::newRow("none at location 2") << 1 << 1.0 << "1" << 2 << "We have only   0 units of this product" << 0.0;
    // Asking for exactly what is on hand passes; the warning starts above 3.
    QTest::newRow("enough") << 1 << 3.0 << "1" << 1 << "" << 3.0;
    QTest::newRow("service") << 5 << 50.0 << "1" << 1 << "" << 50.0;
    // Three of these were received, yet 50 pass without a message: the non-stock flag exempts the
    // part from the check, as being a service exempts the row above.
    QTest::newRow("non-stock part") << 6 << 50.0 << "1" << 1 << "" << 50.0;
}

void TestSalesLine::stockCheck()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, item);
    QFETCH(double, asked);
    QFETCH(QString, negativeStock);
    QFETCH(int, location);
    QFETCH(QString, message);
    QFETCH(double, quantityAfter);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    setNegativeStock(negativeStock);
    TestSupport::DialogRecorder dialogs;
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(doc.lines.AddItem(item, true, asked, {}, 0, 0));
    // Returns true when it has warned, which is what the comparison with the expected message
    // relies on.
    const bool shown = doc.lines.ProductAbsent(0, LineCol::Quantity, location);
    QCOMPARE(shown, !message.isEmpty());
    // Without a warning there is no recorded request to read, so the dialog details are checked
    // only in this branch.
    if (shown) {
        QCOMPARE(dialogs.requests().size(), 1);
        QCOMPARE(dialogs.requests().first().title, QStringLiteral("Product is absent!"));
        QCOMPARE(dialogs.requests().first().text, message);
        QCOMPARE(dialogs.requests().first().icon, int(Dialogs::Information));
    }
    // Checked with or without a warning, since the check may change the quantity as well as report
    // on it.
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, QStringLiteral("Quantity"))), quantityAfter);
}

// An item typed on a line is checked for the quantity the line ends with:
// the check waits while the user types the quantity, follows the line when
// lines are inserted or deleted above it, and ends with the line.
void TestSalesLine::stockCheckWaitsForTheQuantity()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    setNegativeStock(QStringLiteral("1"));
    TestSupport::DialogRecorder dialogs;
    LineDoc doc;
    // Connects the document to the stock check, which belongs to the commands object. The document
    // decides when the check runs, and this hook fixes the location to 1. It has to be in place
    // before the first item is entered.
    doc.d.productAbsent = [&doc](int row, int column) { doc.lines.ProductAbsent(row, column, 1); };
    QVERIFY(doc.d.Form_Load());
    // Three BOLTs on hand at location 1.
    QCOMPARE(doc.d.itemEdited(0, QStringLiteral("BOLT")), SalesDocument::ItemOutcome::Filled);
    QVERIFY(dialogs.requests().isEmpty());
    // Holds the row whose check is waiting, or -1 when none is. The item was filled in on row 0,
    // and nothing has been shown yet.
    QCOMPARE(doc.d.stockCheckWaiting, 0);
    // The quantity typed: the check runs for it, and no more waits.
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 8);
    doc.d.quantityEdited(0, 1);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("We have only   3 units of this product")});
    // With the setting at "1" the typed 8 is cut to the 3 on hand.
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, QStringLiteral("Quantity"))), 3.0);
    QCOMPARE(doc.d.stockCheckWaiting, -1);
    // With nothing waiting the call returns false and shows no dialog, so running it twice does no
    // harm.
    QVERIFY(!doc.d.runWaitingStockCheck());
    QCOMPARE(dialogs.requests().size(), 1);

    // A second BOLT line: a line inserted above it, then one deleted above
    // it; the check goes with the line and runs for the 1 it kept.
    const int second = doc.lines.addRow();
    QCOMPARE(doc.d.itemEdited(second, QStringLiteral("BOLT")), SalesDocument::ItemOutcome::Filled);
    QCOMPARE(doc.d.stockCheckWaiting, second);
    // The waiting row is an index, so it has to move with its line: the insert pushes it down by
    // one and the delete below brings it back.
    doc.lines.insertRow(second);
    QCOMPARE(doc.d.stockCheckWaiting, second + 1);
    doc.d.deleteLine(second);
    QCOMPARE(doc.d.stockCheckWaiting, second);
    QVERIFY(doc.d.runWaitingStockCheck());
    // The first line already holds all 3 units although it is not saved, so nothing is left for
    // this one and its quantity of 1 becomes 0.
    QCOMPARE(dialogs.texts().value(1), QStringLiteral("We have only   0 units of this product"));
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(second, QStringLiteral("Quantity"))), 0.0);
    QCOMPARE(doc.d.stockCheckWaiting, -1);

    // A line deleted, or typed over with a code that matches nothing, takes
    // its waiting check with it.
    const int third = doc.lines.addRow();
    QCOMPARE(doc.d.itemEdited(third, QStringLiteral("BOLT")), SalesDocument::ItemOutcome::Filled);
    doc.d.deleteLine(third);
    QCOMPARE(doc.d.stockCheckWaiting, -1);
    const int fourth = doc.lines.addRow();
    QCOMPARE(doc.d.itemEdited(fourth, QStringLiteral("BOLT")), SalesDocument::ItemOutcome::Filled);
    // The unmatched code replaces the item the check was meant for, so the check is dropped
    // without running.
    QCOMPARE(doc.d.itemEdited(fourth, QStringLiteral("NO SUCH")), SalesDocument::ItemOutcome::Unmatched);
    QCOMPARE(doc.d.stockCheckWaiting, -1);
    QVERIFY(!doc.d.runWaitingStockCheck());
    // Still the two dialogs from before: neither dropped check produced one.
    QCOMPARE(dialogs.requests().size(), 2);

    // An item entered on the next line while a check still waits (its line
    // left straight for the next item cell): the waiting check runs then,
    // and the new line's waits.
    const int fifth = doc.lines.addRow();
    QCOMPARE(doc.d.itemEdited(fifth, QStringLiteral("BOLT")), SalesDocument::ItemOutcome::Filled);
    const int sixth = doc.lines.addRow();
    // Only one row can wait at a time. Filling in this line first runs the check of the line
    // above, giving the third dialog, and then records its own row.
    QCOMPARE(doc.d.itemEdited(sixth, QStringLiteral("BOLT")), SalesDocument::ItemOutcome::Filled);
    QCOMPARE(dialogs.texts().value(2), QStringLiteral("We have only   0 units of this product"));
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(fifth, QStringLiteral("Quantity"))), 0.0);
    QCOMPARE(doc.d.stockCheckWaiting, sixth);
}

// Stock taken by other unsaved lines of the same document counts as used, even though the database
// knows nothing of it yet.
void TestSalesLine::unsavedLinesCounted()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    // 7 received less the 2 on INV-7.
    fx.exec(QStringLiteral("update ReceiverDetail set ToDayReceiv = 7 where RecDetKey = 1")); // 5 on hand
    TestSupport::DialogRecorder dialogs;
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(doc.lines.AddItem(1, true, 4, {}, 0, 0));
    // The first 4 fit into 5: a line's own quantity is not held against it.
    QVERIFY(!doc.lines.ProductAbsent(0, LineCol::Quantity, 1));
    QVERIFY(doc.lines.AddItem(1, true, 4, {}, 0, 0));
    QCOMPARE(doc.d.lineCount(), 2);
    // The other line takes 4 of the 5, so 1 is left for this one and 4 is too many.
    QVERIFY(doc.lines.ProductAbsent(1, LineCol::Quantity, 1));
    QCOMPARE(dialogs.requests().first().text, QStringLiteral("We have only   1 units of this product"));
}

// What a stored invoice already took out of stock is available to it again when it is edited.
// Without that, saving its own quantity a second time could raise a warning.
void TestSalesLine::storedInvoiceAddsItsQuantity()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    TestSupport::DialogRecorder dialogs;
    // INV-7 holds 2 of the 5 received: asking 5 on its own line is allowed.
    LineDoc doc(QStringLiteral("Invoice"), 7);
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.lineCount(), 1);
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 5);
    QVERIFY(!doc.lines.ProductAbsent(0, LineCol::Quantity, 1));
    // One more than the 3 on hand plus the invoice's own 2.
    doc.d.setLineValue(0, QStringLiteral("Quantity"), 6);
    QVERIFY(doc.lines.ProductAbsent(0, LineCol::Quantity, 1));
    QCOMPARE(dialogs.requests().first().text, QStringLiteral("We have only   5 units of this product"));
    // A sales order took nothing out of stock: its own stored lines add nothing.
    LineDoc order(QStringLiteral("Order"));
    QVERIFY(order.d.Form_Load());
    QVERIFY(order.lines.AddItem(1, true, 4, {}, 0, 0));
    // Given only after loading, so the order keeps its new, unsaved lines. If the check added
    // INV-7's 2 units for an order too, 5 would be available and 4 would pass; the warning shows
    // that it counts only 3.
    order.d.pbInvKey = 7;
    QVERIFY(order.lines.ProductAbsent(0, LineCol::Quantity, 1));
}

// The pad collects keys as text and returns the number so far. Key 10 is the decimal point and 11
// switches the sign: 1, 2, point, 5 reads as 1, 12, 12, 12.5, and two presses of 11 give -12.5 and
// then 12.5 again.
void TestSalesLine::digitPad()
{
    DigitPad pad;
    pad.open();
    QList<double> values;
    for (int key : {1, 2, 10, 5, 11, 11})
        values << pad.press(key);
    QCOMPARE(values, (QList<double>{1, 12, 12, 12.5, -12.5, 12.5}));
    // Opening the pad starts a new entry; otherwise the point would be added to the 12.5 typed
    // before.
    pad.open();
    QCOMPARE(pad.press(10), 0.0); // "." alone is no number
    QCOMPARE(pad.press(11), 0.0); // "-."
}

// Each key press writes the number so far to the line, and the stock check runs on each write to
// the quantity.
void TestSalesLine::padWritesLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    // With "0" the warning leaves the typed quantity alone. The amounts below depend on it: they
    // use 12 units, not the 3 on hand.
    setNegativeStock(QStringLiteral("0"));
    TestSupport::DialogRecorder dialogs;
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(doc.lines.AddItem(1, true, 1, {}, 0, 0));
    doc.lines.pad.open();
    // Typing 12 on the quantity with 3 on hand warns at the second digit.
    doc.lines.padWrite(0, LineCol::Quantity, doc.lines.pad.press(1), 1);
    QVERIFY(dialogs.requests().isEmpty());
    doc.lines.padWrite(0, LineCol::Quantity, doc.lines.pad.press(2), 1);
    QCOMPARE(dialogs.requests().size(), 1);
    // 12 units at 10 each.
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, QStringLiteral("Extention"))), 120.0);
    // The price cell of a document with tax-inclusive prices.
    doc.d.setHeader(QStringLiteral("TaxRate"), 20);
    doc.d.setHeader(QStringLiteral("TaxRate2"), 5);
    doc.d.setHeader(QStringLiteral("PricesIncTax"), 1);
    doc.lines.padWrite(0, LineCol::Price, 125, 1);
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, QStringLiteral("PriceWithTax"))), 125.0);
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, QStringLiteral("UnitPrice"))), 100.0);
    QCOMPARE(Module1::NzDouble(doc.d.lineValue(0, QStringLiteral("AmountWithTax"))), 1500.0);
}

// An entry is a date and time in month/day/year order, a bar and a number, and only the part
// before the bar reaches the line. The "writes" column separates clearing the date from leaving it
// alone, since both rows have an empty expected value.
void TestSalesLine::warrantyEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("writes");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("dated") << "05/31/2026 00:00 |   12" << true << QVariant(QDateTime(QDate(2026, 5, 31), QTime(0, 0)));
    QTest::newRow("with a time") << "01/02/2025 13:45 |   1" << true << QVariant(QDateTime(QDate(2025, 1, 2), QTime(13, 45)));
    QTest::newRow("none") << "<none>               |   3" << true << QVariant();
    QTest::newRow("other text") << "abc" << false << QVariant();
}

void TestSalesLine::warrantyEntries()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, entry);
    QFETCH(bool, writes);
    QFETCH(QVariant, expected);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    const QDateTime before(QDate(2020, 1, 1), QTime(0, 0));
    // A known earlier date shows which of the three outcomes took place: left as it was, replaced,
    // or cleared to null.
    doc.d.setLineValue(0, QStringLiteral("Warranty"), before);
    doc.lines.chooseWarranty(0, entry);
    const QVariant v = doc.d.lineValue(0, QStringLiteral("Warranty"));
    if (!writes)
        QCOMPARE(v.toDateTime(), before);
    else if (expected.isValid())
        QCOMPARE(v.toDateTime(), expected.toDateTime());
    else
        QVERIFY(v.isNull());
}

// In the full list the group takes rows 1 to 4, from its G line to the subtotal, between BOLT and
// SERV. Deleting from either end has to remove those four rows and nothing else.
void TestSalesLine::deleteGroup_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("after");
    const QStringList all = {"BOLT|1|10|2", "G|1|0|7", "X|2|4|2", "Y|3|5|2", "* Subtotal *|0|0|77", "SERV|1|20|1"};
    QTest::newRow("closing line, Yes") << 4 << int(Dialogs::Yes) << QStringList{"BOLT|1|10|2", "SERV|1|20|1"};
    QTest::newRow("group line, Yes") << 1 << int(Dialogs::Yes) << QStringList{"BOLT|1|10|2", "SERV|1|20|1"};
    QTest::newRow("closing line, No") << 4 << int(Dialogs::No) << all;
}

void TestSalesLine::deleteGroup()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QStringList, after);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    // Switched on so that the last check can tell whether the deletion leaves it on.
    doc.d.reacting = true;
    QVERIFY(doc.lines.AddItem(1, true, 1, {}, 0, 0));
    doc.lines.currentRow = doc.d.addLine();
    QVERIFY(doc.lines.fillFromPicker(4, 0, 0));
    // Moves past the last line, so the service is placed after the group's subtotal and not among
    // its members.
    doc.lines.currentRow = doc.d.lineCount();
    QVERIFY(doc.lines.AddItem(5, true, 1, {}, 0, 0));
    // Created after the lines are in place, so the single request counted below can only come from
    // the deletion.
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(answer);
    const int current = doc.lines.deleteRow(row);
    QCOMPARE(allLines(doc.d), after);
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().first().text, QStringLiteral("Delete this group and all of its member items from the transaction?"));
    QCOMPARE(dialogs.requests().first().title, QStringLiteral("Delete"));
    // The value also carries other flags, so the low three bits are masked out to compare the set
    // of buttons.
    QCOMPARE(dialogs.requests().first().buttons & 7, int(Dialogs::YesNo));
    // The second button of a Yes/No box is No, so confirming without choosing keeps the group.
    QCOMPARE(dialogs.requests().first().defaultButton, int(Dialogs::DefaultButton2));
    // After Yes the BOLT line in row 0 becomes current; after No the row stays where it was.
    QCOMPARE(current, answer == Dialogs::Yes ? 0 : row);
    QVERIFY(doc.d.reacting); // later cell changes still react
}

// The last column is the row deleteRow returns as the new current one. After a deletion that is
// the same index, now holding the next line, or the new last row when the last line was deleted:
// row 2 of three gives 1.
void TestSalesLine::deleteRowAnswers_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("current");
    // Declining returns row 0 although row 1 was asked about, unlike declining to delete a group,
    // which keeps the row.
    QTest::newRow("No keeps every line, first current") << 1 << int(Dialogs::No) << QStringList{"BOLT|1|10|2", "X|1|4|2", "Y|1|5|2"} << 0;
    QTest::newRow("Yes, the next line current") << 1 << int(Dialogs::Yes) << QStringList{"BOLT|1|10|2", "Y|1|5|2"} << 1;
    QTest::newRow("Yes on the last line") << 2 << int(Dialogs::Yes) << QStringList{"BOLT|1|10|2", "X|1|4|2"} << 1;
}

void TestSalesLine::deleteRowAnswers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QStringList, after);
    QFETCH(int, current);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    for (int key : {1, 2, 3})
        QVERIFY(doc.lines.AddItem(key, true, 1, {}, 0, 0));
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(answer);
    QCOMPARE(doc.lines.deleteRow(row), current);
    QCOMPARE(allLines(doc.d), after);
    QCOMPARE(dialogs.requests().first().text, QStringLiteral("Are you sure you want to delete this row?"));
    QCOMPARE(dialogs.requests().first().title, QStringLiteral("Delete row"));
    // An empty line set: nothing happens.
    LineDoc empty;
    QVERIFY(empty.d.Form_Load());
    // A new document starts with one blank line. Removing it directly, without a question, gives
    // the empty line set; deleteRow then returns -1, as there is no row to make current.
    empty.d.deleteLine(0);
    QCOMPARE(empty.lines.deleteRow(0), -1);
}

// Inserting at row 0 returns the row of the new blank line and moves the existing lines down by
// one without altering them.
void TestSalesLine::insertOnFirstLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    for (int key : {1, 2})
        QVERIFY(doc.lines.AddItem(key, true, 1, {}, 0, 0));
    QCOMPARE(doc.lines.insertRow(0), 0);
    QCOMPARE(doc.d.lineCount(), 3);
    QCOMPARE(doc.d.lineValue(0, QStringLiteral("ProductCode")).toString().trimmed(), QString());
    // Skips the new blank line and compares the two that moved.
    QCOMPARE(allLines(doc.d).mid(1), (QStringList{"BOLT|1|10|2", "X|1|4|2"}));
    QVERIFY(doc.d.changed);
}

// The search starts below the given row and stops at the last line. Starting from the last line
// itself, it begins again at the top.
void TestSalesLine::findLine_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    // Lines: BOLT 1 × 10, X 5 × 4, Y 1 × 5 (description "Part Y").
    QTest::newRow("quantity 5 as 5.00") << "5" << false << 0 << 1;
    QTest::newRow("exact 5 matches no 5.00") << "5" << true << 0 << -1;
    // The price of Y on row 2 is 5.00 as well; X on row 1 is the nearer match.
    QTest::newRow("exact 5.00") << "5.00" << true << 0 << 1;
    QTest::newRow("from the last line, from the top") << "bolt" << false << 2 << 0;
    // BOLT is on the starting row itself, which is not searched.
    QTest::newRow("not above the start") << "bolt" << false << 0 << -1;
    QTest::newRow("text ignoring case") << "part y" << true << 0 << 2;
    QTest::newRow("apostrophe") << "O'Neil" << false << 0 << -1;
    // A percent sign or a star is plain text to look for. Treated as a wildcard it would match the
    // very next line.
    QTest::newRow("percent") << "%" << false << 0 << -1;
    QTest::newRow("star") << "*" << false << 0 << -1;
}

void TestSalesLine::findLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, search);
    QFETCH(bool, exact);
    QFETCH(int, from);
    QFETCH(int, found);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    LineDoc doc;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(doc.lines.AddItem(1, true, 1, {}, 0, 0));
    QVERIFY(doc.lines.AddItem(2, true, 5, {}, 0, 0));
    QVERIFY(doc.lines.AddItem(3, true, 1, {}, 0, 0));
    QCOMPARE(doc.lines.findRow(search, exact, from), found);
}

// On an order, choosing a shipped status asks for an invoice number through the callback and links
// the order line to that invoice's line for the same item. The link stays in the document until
// the save.
void TestSalesLine::allocationKeptForSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, lineViews);
    fx.script(QString::fromLatin1(lineRows));
    TestSupport::DialogRecorder dialogs;
    LineDoc doc(QStringLiteral("Order"));
    QVERIFY(doc.d.Form_Load());
    QVERIFY(doc.lines.AddItem(1, true, 2, {}, 0, 0));
    // An invoice without the item: the message, the status all the same.
    doc.lines.chooseAllocated(0, QStringLiteral("Shipped"), [] { return QStringLiteral("O'X-1"); });
    QCOMPARE(doc.d.lineValue(0, QStringLiteral("AllocStatus")).toString(), QStringLiteral("Shipped"));
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("The invoice #O'X-1 doesn't have the product BOLT")});
    // The status was set, but an invoice without the item leaves nothing to link.
    QVERIFY(doc.d.allocationLinks.isEmpty());
    // INV-7 has a BOLT line: the link waits for the save.
    doc.lines.chooseAllocated(0, QStringLiteral("Part.Shipped"), [] { return QStringLiteral("INV-7"); });
    QCOMPARE(doc.d.allocationLinks.size(), 1);
    // The key of the seeded BOLT line on INV-7.
    QCOMPARE(doc.d.allocationLinks.first().invoiceLineKey, 1);
    // The invoice line in the database still has no order line, either null or 0, because choosing
    // the status writes nothing there.
    QVERIFY(fx.scalar(QStringLiteral("select OrdDetKey from InvoiceDetail where InvDetKey = 1")).isNull()
            || fx.scalar(QStringLiteral("select OrdDetKey from InvoiceDetail where InvDetKey = 1")).toInt() == 0);
    // Choosing again replaces the link; "Cancelled" asks nothing.
    doc.lines.chooseAllocated(0, QStringLiteral("Shipped"), [] { return QStringLiteral("INV-7"); });
    QCOMPARE(doc.d.allocationLinks.size(), 1);
    // Counted beforehand, so the comparison shows that the next choice adds no dialog.
    const int asked = int(dialogs.requests().size());
    doc.lines.chooseAllocated(0, QStringLiteral("Cancelled"), [] { return QStringLiteral("INV-7"); });
    QCOMPARE(int(dialogs.requests().size()), asked);
    QCOMPARE(doc.d.lineValue(0, QStringLiteral("AllocStatus")).toString(), QStringLiteral("Cancelled"));
    // Cancelling also drops the link chosen earlier, so the save will not attach the invoice line.
    QVERIFY(doc.d.allocationLinks.isEmpty());
}

// The test class is declared in this source file, so the code moc generates for it has to be
// included here, below the class.
TRO_TEST_MAIN(TestSalesLine)
#include "tst_salesline.moc"
