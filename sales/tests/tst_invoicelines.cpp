/*
 * Drives the line grid of the Invoice window: adding, inserting, deleting and finding lines, the
 * pick lists behind the cell buttons, and the digit pad. Each test loads linesRows through a
 * SharedConnectionFixture, opens a new Invoice with Form_Load and works on it by key presses,
 * click handlers or emitted signals. Results are read in two ways: cell() gives the text shown by
 * the line model, w.doc.lineValue the stored value. The steps inside a test build on each other,
 * since a later row number depends on the lines added or removed before it.
 */
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/FindPrompt.h"
#include "items/ItemReceiver.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "sales/SalesLineCommands.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/LinePickLists.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QAction>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Sales;

namespace {

const QStringList linesViews = {QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"), QStringLiteral("PaymentDetailO2"),
                           QStringLiteral("ShippedOrder"), QStringLiteral("OrderSale0"), QStringLiteral("PurchasePr"), QStringLiteral("SalePr"),
                           QStringLiteral("pAllocated1"), QStringLiteral("pAllocated"), QStringLiteral("Stock")};

// BOLT (1) was received twice: 20 in location 1 with serial S-1 and a warranty date, 5 in location
// 2 with serial S-2 and none. Product 4 is a group made of 2 X and 3 Y, which the scan step uses
// to get two lines from one item.
const char *const linesRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company'),(2,'Van','Van');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (12,'C-12','Bob');
INSERT INTO Vendor (VendorKey, FullName) VALUES (21,'Acme');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,1,10),(2,'X','X','X','Part X',2,1,4),(3,'Y','Y','Y','Part Y',2,0,5),
         (4,'G','G','G','Group G',7,0,99);
INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (4,2,2),(4,3,3);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Vendor, Status) VALUES (1,'R-1','2024-01-01 00:00:00',21,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status, Transfer, Warranty, Serial)
  VALUES (1,'R-1',1,20,1,0,0,'2026-05-31 00:00:00','S-1'),(2,'R-1',1,5,2,0,0,NULL,'S-2');
)SQL";

// Saves a picture of the widget when TRO_SHOT_DIR names a folder and does nothing otherwise. The
// result of save() is not checked, so a picture that cannot be written does not fail a test.
void linesShot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("TRO_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString cell(Invoice &w, int row, int column)
{
    return w.lineModel()->data(w.lineModel()->index(row, column), Qt::DisplayRole).toString();
}

// Emits the delegate's signal directly instead of clicking at a position, so column widths and
// scrolling do not matter. The cast is unchecked: the grid's delegate must be a SalesLineDelegate.
void pressButton(Invoice &w, int row, int column)
{
    emit static_cast<SalesLineDelegate *>(w.grdDataGrid->itemDelegate())->cellButtonClicked(row, column);
}

}

// The engine rows are global data, so each of the four tests runs once per engine, with a new
// admin session from init().
class TestInvoiceLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void commandsAndKeys();
    void pickLists();
    void digitPadWindow();
    void deleteAndFindWindow();
};

void TestInvoiceLines::commandsAndKeys()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, linesViews);
    fx.script(QString::fromLatin1(linesRows));
    Invoice w;
    QVERIFY(w.Form_Load());
    w.show();
    QCOMPARE(w.cmdAdd->text(), QStringLiteral("Add row,  F2"));
    QCOMPARE(w.cmdInsert->text(), QStringLiteral("&Insert, F6"));
    QCOMPARE(w.cmdFind->text(), QStringLiteral("&Find, F7"));
    QCOMPARE(w.cmdDelete->text(), QStringLiteral("&Delete, F8"));
    QCOMPARE(w.cmdProduct->text(), QStringLiteral("Item list, F4"));
    QCOMPARE(w.cmdScanbarcode->text(), QStringLiteral("Scan bar code,F12"));
    QCOMPARE(w.mnuProductList->text(), QStringLiteral("&Product List"));

    // The item list and the scan window hand items over through AddItem.
    ItemReceiver *receiver = &w;
    AddItemRequest r;
    r.productKey = 1;
    // With withoutFind false the second request finds the BOLT line and raises its quantity: 1 + 1
    // gives 2 on a single row.
    r.withoutFind = false;
    r.quantity = 1;
    QVERIFY(receiver->AddItem(r));
    QVERIFY(receiver->AddItem(r));
    QCOMPARE(w.lineModel()->rowCount(), 1);
    QCOMPARE(cell(w, 0, LineCol::Quantity).toDouble(), 2.0);
    QVERIFY(w.cmdUpdate->isEnabled());

    // F12 runs the scan window with the Item column current.
    QString scannedFor;
    // Replaces the scan window with a function that hands over the group at once. A failing
    // QCOMPARE in here leaves just the lambda, and the test function goes on after the key press.
    w.scanWindow = [&](Invoice *editor, const QString &regim) {
        scannedFor = regim;
        QCOMPARE(editor->grdDataGrid->currentIndex().column(), int(LineCol::ProductCode));
        // Product 4 is the group. Its components X and Y become lines of their own, so the count
        // goes from 1 to 3, with X in row 1 and Y in row 2.
        editor->AddItem(4, true, 3, QString(), 0, 0);
    };
    w.grdDataGrid->setFocus();
    QTest::keyClick(w.grdDataGrid, Qt::Key_F12);
    QCOMPARE(scannedFor, QStringLiteral("Invoice"));
    QCOMPARE(w.lineModel()->rowCount(), 3);
    QCOMPARE(cell(w, 2, LineCol::ProductCode), QStringLiteral("Y"));

    // F2 button appends a blank line; F6 inserts above the current one.
    w.cmdAdd_Click();
    QCOMPARE(w.lineModel()->rowCount(), 4);
    // The new line is also made current, ready for typing.
    QCOMPARE(w.grdDataGrid->currentIndex().row(), 3);
    // Row 1 holds X. The insert must put the blank line at 1 and push X down to 2.
    w.grdDataGrid->setCurrentIndex(w.lineModel()->index(1, LineCol::ProductCode));
    QTest::keyClick(w.grdDataGrid, Qt::Key_F6);
    QCOMPARE(w.lineModel()->rowCount(), 5);
    // Trimmed, so that a cell holding nothing but spaces counts as blank too.
    QCOMPARE(cell(w, 1, LineCol::ProductCode).trimmed(), QString());
    QCOMPARE(cell(w, 1, LineCol::Description).trimmed(), QString());
    QCOMPARE(cell(w, 2, LineCol::ProductCode), QStringLiteral("X"));
    linesShot(&w, QStringLiteral("invoice-lines-") + engine);
}

void TestInvoiceLines::pickLists()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, linesViews);
    fx.script(QString::fromLatin1(linesRows));
    Invoice w;
    QVERIFY(w.Form_Load());
    w.resize(1100, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Row 0 becomes BOLT and row 1 X; the pick list steps below work on row 0.
    QVERIFY(w.AddItem(1, true, 1, QString(), 0, 0));
    QVERIFY(w.AddItem(2, true, 1, QString(), 0, 0));

    // Tax: a click on "No".
    pressButton(w, 0, LineCol::Taxable);
    QVERIFY(w.pickLists->List1->isVisible());
    linesShot(&w, QStringLiteral("invoice-list1-") + engine);
    // This list reacts to a single click, while the location and vendor lists below are driven by
    // a double click.
    emit w.pickLists->List1->itemClicked(w.pickLists->List1->item(1));
    QVERIFY(!w.pickLists->List1->isVisible());
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("Taxable")).toString(), QStringLiteral("N"));

    // Location: the list of stock per location, the line's location selected.
    w.doc.setLineValue(0, QStringLiteral("Warehouse"), 2);
    pressButton(w, 0, LineCol::Location);
    QListWidget *l = w.pickLists->ListWarehouse;
    QVERIFY(l->isVisible());
    // Two leading entries, the second being the separator, and then the two locations.
    QVERIFY(l->count() >= 4);
    QCOMPARE(l->currentItem()->data(Qt::UserRole).toInt(), 2);
    linesShot(&w, QStringLiteral("invoice-listwarehouse-") + engine);
    emit l->itemDoubleClicked(l->item(1)); // the separator writes nothing
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("Warehouse")).toInt(), 2);
    pressButton(w, 0, LineCol::Location);
    int first = -1;
    // Looks the location up by the key in its user role, starting behind the separator, so the
    // test does not depend on the order of the locations.
    for (int i = 2; i < l->count(); ++i)
        if (l->item(i)->data(Qt::UserRole).toInt() == 1)
            first = i;
    QVERIFY(first >= 2);
    emit l->itemDoubleClicked(l->item(first));
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("Warehouse")).toInt(), 1);
    // Choosing an entry writes two fields: the key to Warehouse and the location's FullName to
    // Location, here '_Company' and not 'Our Shop'.
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("Location")).toString(), QStringLiteral("_Company"));

    // Vendor: the empty first entry clears the vendor.
    pressButton(w, 0, LineCol::Vendor);
    // The empty entry at 0 and Acme at 1.
    QVERIFY(w.pickLists->ListVendor->count() >= 2);
    emit w.pickLists->ListVendor->itemDoubleClicked(w.pickLists->ListVendor->item(1));
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("VendorK")).toInt(), 21);
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("Vendor")).toString(), QStringLiteral("Acme"));
    pressButton(w, 0, LineCol::Vendor);
    emit w.pickLists->ListVendor->itemDoubleClicked(w.pickLists->ListVendor->item(0));
    // A line without a vendor holds key 0.
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("VendorK")).toInt(), 0);

    // Serial and warranty lists, chosen with Enter; F4 closes a list.
    pressButton(w, 0, LineCol::Serial);
    QVERIFY(w.pickLists->ListSerial->isVisible());
    QVERIFY(w.pickLists->ListSerial->count() >= 1);
    // Enter takes the current entry, so one has to be made current first.
    w.pickLists->ListSerial->setCurrentRow(0);
    QTest::keyClick(w.pickLists->ListSerial, Qt::Key_Return);
    // Both receipts of BOLT have a serial beginning with S-, and the test accepts either.
    QVERIFY(w.doc.lineValue(0, QStringLiteral("Serial")).toString().startsWith(QLatin1String("S-")));
    pressButton(w, 0, LineCol::Warranty);
    QVERIFY(w.pickLists->ListWarranty->isVisible());
    QTest::keyClick(w.pickLists->ListWarranty, Qt::Key_F4);
    QVERIFY(!w.pickLists->ListWarranty->isVisible());

    // A line without an item opens nothing.
    w.cmdAdd_Click();
    // Row 2 is the blank line just appended behind BOLT and X.
    pressButton(w, 2, LineCol::Location);
    QVERIFY(!w.pickLists->anyOpen());
}

void TestInvoiceLines::digitPadWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, linesViews);
    fx.script(QString::fromLatin1(linesRows));
    Invoice w;
    QVERIFY(w.Form_Load());
    w.resize(1100, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.AddItem(1, true, 1, QString(), 0, 0));
    // Moving to the quantity cell is what brings up the digit pad button.
    w.grdDataGrid->setCurrentIndex(w.lineModel()->index(0, LineCol::Quantity));
    QVERIFY(w.pickLists->cmdDigits->isVisible());
    w.cmdDigits_Click();
    QVERIFY(w.pickLists->frmDigit->isVisible());
    // The button's colour shows the state of the pad: this one while it is open, the one checked
    // after OK while it is closed.
    QCOMPARE(w.pickLists->cmdDigits->palette().color(QPalette::Button), QColor(255, 192, 192));
    QStringList written;
    // Indexes 1, 2 and 5 are digits, 10 enters the decimal point and 11 turns the sign: 1, 12,
    // then 12.5, and finally -12.5.
    for (int key : {1, 2, 10, 5, 11}) {
        w.pickLists->cmdDig[key]->click();
        written << cell(w, 0, LineCol::Quantity);
    }
    QCOMPARE(written.size(), 5);
    // The value is in the document before OK is pressed; OK is needed just to close the pad.
    QCOMPARE(w.doc.lineValue(0, QStringLiteral("Quantity")).toDouble(), -12.5);
    linesShot(&w, QStringLiteral("invoice-digitpad-") + engine);
    w.pickLists->cmdDigOK->click();
    QVERIFY(!w.pickLists->frmDigit->isVisible());
    QCOMPARE(w.pickLists->cmdDigits->palette().color(QPalette::Button), QColor(192, 192, 255));
    // The price cell: the button follows the cell.
    w.grdDataGrid->setCurrentIndex(w.lineModel()->index(0, LineCol::Price));
    QVERIFY(w.pickLists->cmdDigits->isVisible());
    // Description is a text column, so the button disappears when the cell is left.
    w.grdDataGrid->setCurrentIndex(w.lineModel()->index(0, LineCol::Description));
    QVERIFY(!w.pickLists->cmdDigits->isVisible());
}

void TestInvoiceLines::deleteAndFindWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, linesViews);
    fx.script(QString::fromLatin1(linesRows));
    Invoice w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(w.AddItem(1, true, 1, QString(), 0, 0));
    // Row 1 is X with quantity 5, the number the find step searches for.
    QVERIFY(w.AddItem(2, true, 5, QString(), 0, 0));
    TestSupport::DialogRecorder dialogs;
    // The answer has to be set before F8, because the question comes up while the key press is
    // handled.
    dialogs.answer(Dialogs::No);
    w.grdDataGrid->setCurrentIndex(w.lineModel()->index(1, LineCol::ProductCode));
    QTest::keyClick(w.grdDataGrid, Qt::Key_F8);
    QCOMPARE(w.lineModel()->rowCount(), 2);
    // Refusing keeps both lines, yet the current line is now row 0. The find step below starts
    // from there.
    QCOMPARE(w.grdDataGrid->currentIndex().row(), 0);

    // Answers the find prompt without a window: confirmed, with 5 as the text. From row 0 the
    // search has to move to row 1.
    FindPrompt::setDialog([](QWidget *, bool) { return FindPrompt::Result{true, QStringLiteral("5"), false}; });
    QTest::keyClick(w.grdDataGrid, Qt::Key_F7);
    QCOMPARE(w.grdDataGrid->currentIndex().row(), 1);
    // A wildcard and a quote in the text are searched for as they stand. Nothing matches, no error
    // arises and the current line stays at 1.
    FindPrompt::setDialog([](QWidget *, bool) { return FindPrompt::Result{true, QStringLiteral("50%' or 1=1"), false}; });
    w.cmdFind_Click();
    QCOMPARE(w.grdDataGrid->currentIndex().row(), 1);
    // The replacement dialog is set for the whole program, so it is emptied for whatever runs
    // next.
    FindPrompt::setDialog({});

    dialogs.answer(Dialogs::Yes);
    // Deletes the current line, which is row 1 thanks to the find step, and so BOLT remains.
    w.cmdDelete_Click();
    QCOMPARE(w.lineModel()->rowCount(), 1);
    QCOMPARE(cell(w, 0, LineCol::ProductCode), QStringLiteral("BOLT"));
}

TRO_TEST_MAIN(TestInvoiceLines)
#include "tst_invoicelines.moc"
