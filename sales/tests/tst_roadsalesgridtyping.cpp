// Typing a quantity into the line grid of the sales editor (invoice and
// sales order) the ways a user does: a click on the cell and the digits
// straight away, or a double click and the digits over the selected text;
// then the cell left by Enter, Tab, a click on another cell, a click on
// Save or on "Add row", F9, F2 or the File menu's Save while the cell's
// editor is still open. Each way must keep what was typed: on screen, and
// in the database once the document is saved.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "sales/SalesKinds.h"
#include "testsupport/WindowShot.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace roadsalesgrid {

using namespace Sales;

// One location, two taxable items with ten of each in stock, a customer.
const char *const shopRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0),(2,'Tax','Taxable',1);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,1,100.75,40,0),
         (2,'GADGET','GADGET','GADGET','Steel gadget',2,1,12.35,5,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingCity, BillingPostalCode,
                      ShippAddress1, ShippCity, ShippPostalCode, SalesTaxCode, CurrKey)
  VALUES (4,'C0004','Tour Test Shop','Tour Test Shop','12 Harbour Road','Portsmouth','PO1 2AB',
          '12 Harbour Road','Portsmouth','PO1 2AB',2,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDGET','Brass widget',10,40,40,40,1,0,2),('R-1',2,'GADGET','Steel gadget',10,5,5,5,1,0,2);
)SQL";

// A tool kit, stocked, none of it received yet.
const char *const toolKitRows = R"SQL(
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (3,'TOOLKIT','TOOLKIT','TOOLKIT','Tool kit',0,1,45,20,0);
)SQL";

// `count` tool kits received at the shop.
QString toolKitsReceived(int count)
{
    return QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, "
                          "UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType) "
                          "VALUES ('R-1',3,'TOOLKIT','Tool kit',%1,20,20,20,1,0,0);")
        .arg(count);
}

// What the stock warning says of the tool kits' line when `count` are left
// for it, the line's item named before its words.
QString absentText(int count)
{
    return QStringLiteral("TOOLKIT: We have only   %1 units of this product").arg(count);
}

void setNegativeStock(const QString &value)
{
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), value);
}

using namespace RoadSteps;

class TestRoadSalesGridTyping : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        RoadSteps::logInAsAdmin();
        Module1::CompanySMTP.clear();
    }

    void invoiceQuantity_data();
    void invoiceQuantity();
    void salesOrderQuantity_data();
    void salesOrderQuantity();
    void newRowWhileAnAmountIsTyped_data();
    void newRowWhileAnAmountIsTyped();
    void quantityTypedRightAfterTheItem_data();
    void quantityTypedRightAfterTheItem();
    void stockWarnedWhenTheLineIsLeft_data();
    void stockWarnedWhenTheLineIsLeft();
    void keysTypedAfterTheQuantityKept_data();
    void keysTypedAfterTheQuantityKept();
    void linesTypedAtAPersonsPace_data();
    void linesTypedAtAPersonsPace();
    void noticeOfEachLine_data();
    void noticeOfEachLine();

private:
    void typedQuantityIsKept(const QString &kind);
};

void TestRoadSalesGridTyping::invoiceQuantity_data()
{
    addTypingWays();
}

void TestRoadSalesGridTyping::invoiceQuantity()
{
    typedQuantityIsKept(QStringLiteral("Invoice"));
}

void TestRoadSalesGridTyping::salesOrderQuantity_data()
{
    addTypingWays();
}

void TestRoadSalesGridTyping::salesOrderQuantity()
{
    typedQuantityIsKept(QStringLiteral("Order"));
}

// A widget line typed with 3, then 4 typed over it.
void TestRoadSalesGridTyping::typedQuantityIsKept(const QString &kind)
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, savedFirst);
    QFETCH(QString, click);
    QFETCH(Leave, leave);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("OrderSale"),
                                                              QStringLiteral("OrderSale0"), QStringLiteral("ShippedOrder"),
                                                              QStringLiteral("CustomerBalance"), QStringLiteral("Stock")}));
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;

    // The window goes as a closed one does: hidden (which ends an open cell
    // edit while the window is whole), then deleted.
    const auto hideThenDelete = [](Invoice *d) {
        d->hide();
        delete d;
    };
    std::unique_ptr<Invoice, decltype(hideThenDelete)> w(new Invoice, hideThenDelete);
    w->pbRegim = kind;
    QVERIFY(w->Form_Load());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    activate(w.get());
    typeBox(w->txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Return);
    QTableView *grid = w->grdDataGrid;
    QPushButton *save = w->cmdUpdate;
    const int codeColumn = LineCol::ProductCode, quantityColumn = LineCol::Quantity;

    // The item typed into its cell; Enter moves on to the quantity, where
    // the digits go straight in.
    clickCell(grid, 0, codeColumn);
    typeKeys(grid, QStringLiteral("WIDGET"));
    QTest::keyClick(focused(grid), Qt::Key_Return);
    settle();
    QCOMPARE(cell(grid, 0, codeColumn), QStringLiteral("WIDGET"));
    clickCell(grid, 0, quantityColumn);
    typeKeys(grid, QStringLiteral("3"));
    QTest::keyClick(focused(grid), Qt::Key_Return);
    settle();
    QCOMPARE(cell(grid, 0, quantityColumn), QStringLiteral("3"));
    const QString typed = QStringLiteral("4");
    const QString stored = QStringLiteral("select Quantity from %1").arg(kindInfo(kind).lineTable);

    if (savedFirst) {
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY2(!w->doc.changed, qPrintable(boxes.asked.join(u'|')));
    }

    // The quantity typed over: a click (or a double click) on the cell and
    // the digits straight away.
    clickCell(grid, 0, quantityColumn, click);
    typeKeys(grid, typed);
    QWidget *cellEditor = QApplication::focusWidget();
    QVERIFY2(cellEditor && grid->viewport()->isAncestorOf(cellEditor), "typing on the cell opened no editor");
    // What is typed shows: no digit button sits over the open cell.
    if (auto *digits = w->findChild<QPushButton *>(QStringLiteral("cmdDigits")))
        QVERIFY2(!digits->isVisible(), "the digit button covers the cell being typed into");
    saveWindowShot(w.get(), QStringLiteral("sales-") + kind + QLatin1Char('-')
                                + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    leaveCell({w.get(), grid, codeColumn, save, w->cmdAdd}, leave);
    settle();
    QCOMPARE(cell(grid, 0, quantityColumn), typed);
    if (w->doc.changed)
        QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY2(!w->doc.changed, qPrintable(QStringLiteral("not saved: ") + boxes.asked.join(u'|')));
    QCOMPARE(cell(grid, 0, quantityColumn), typed);
    QCOMPARE(fx.rows(stored + QStringLiteral(" where ProductCode='WIDGET'")), QStringList{typed});
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadSalesGridTyping::newRowWhileAnAmountIsTyped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Leave>("leave");
    for (const char *kind : {"Invoice", "Order", "Estimate", "SaleReceipt"}) {
        QTest::addRow("%s, F2", kind) << QString::fromLatin1(kind) << Leave::F2;
        QTest::addRow("%s, a click on Add row", kind) << QString::fromLatin1(kind) << Leave::AddRowButton;
    }
}

// A widget line typed with 2, Tab twice to its Amount, whose editor is open;
// then a new row by F2 or a click on "Add row" and a gadget typed at once:
// the gadget goes on the new row and the widget line keeps what it held.
void TestRoadSalesGridTyping::newRowWhileAnAmountIsTyped()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(Leave, leave);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("OrderSale"),
                                                              QStringLiteral("OrderSale0"), QStringLiteral("ShippedOrder"),
                                                              QStringLiteral("CustomerBalance"), QStringLiteral("Stock")}));
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    Invoice w;
    w.pbRegim = kind;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    activate(&w);
    typeBox(w.txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Return);
    QTableView *grid = w.grdDataGrid;

    clickCell(grid, 0, LineCol::ProductCode);
    typeKeys(grid, QStringLiteral("WIDGET"));
    QTest::keyClick(focused(grid), Qt::Key_Return);
    settle();
    // The filled line goes on to its quantity, where the digits go in.
    typeKeys(grid, QStringLiteral("2"));
    QTest::keyClick(focused(grid), Qt::Key_Tab);
    settle();
    QTest::keyClick(focused(grid), Qt::Key_Tab);
    settle();
    QWidget *open = QApplication::focusWidget();
    QVERIFY2(open && grid->viewport()->isAncestorOf(open) && grid->currentIndex().column() == LineCol::Amount,
             "Tab twice from the quantity opens the Amount cell");

    leaveCell({&w, grid, LineCol::Description, w.cmdUpdate, w.cmdAdd}, leave);
    settle();
    typeKeys(grid, QStringLiteral("GADGET"));
    QTest::keyClick(focused(grid), Qt::Key_Tab);
    settle();
    QCOMPARE(cell(grid, 0, LineCol::ProductCode), QStringLiteral("WIDGET"));
    QCOMPARE(cell(grid, 0, LineCol::Quantity), QStringLiteral("2"));
    QCOMPARE(cell(grid, 1, LineCol::ProductCode), QStringLiteral("GADGET"));
    QCOMPARE(grid->currentIndex().row(), 1);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadSalesGridTyping::quantityTypedRightAfterTheItem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("leave");
    QTest::addColumn<int>("inStock");
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QStringList>("warned");
    const QStringList noneLeft{absentText(0)};
    QTest::newRow("estimate, Tab, none in stock") << "Estimate" << int(Qt::Key_Tab) << 0 << "0" << "2" << noneLeft;
    QTest::newRow("estimate, Enter, none in stock") << "Estimate" << int(Qt::Key_Return) << 0 << "0" << "2" << noneLeft;
    QTest::newRow("invoice, Tab, none in stock") << "Invoice" << int(Qt::Key_Tab) << 0 << "0" << "2" << noneLeft;
    QTest::newRow("sales order, Tab, none in stock") << "Order" << int(Qt::Key_Tab) << 0 << "0" << "2" << noneLeft;
    QTest::newRow("sales receipt, Enter, none in stock") << "SaleReceipt" << int(Qt::Key_Return) << 0 << "0" << "2" << noneLeft;
    // The settings cut a line to the stock: to what the quantity typed leaves.
    QTest::newRow("invoice, Tab, none in stock, cut to the stock")
        << "Invoice" << int(Qt::Key_Tab) << 0 << "1" << "0" << noneLeft;
    QTest::newRow("invoice, Tab, one in stock, cut to the stock")
        << "Invoice" << int(Qt::Key_Tab) << 1 << "1" << "1" << QStringList{absentText(1)};
    QTest::newRow("invoice, Tab, two in stock") << "Invoice" << int(Qt::Key_Tab) << 2 << "1" << "2" << QStringList();
}

// TOOLKIT typed into a line's item cell, which is left by Tab (or Enter)
// with the quantity's "2" pressed at once behind it, as a quick typist does:
// the 2 lands in the line's quantity, and the stock warning shows in the
// window's notice strip once the quantity is entered, for that quantity; the
// save shows it in a box first.
void TestRoadSalesGridTyping::quantityTypedRightAfterTheItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(int, leave);
    QFETCH(int, inStock);
    QFETCH(QString, negativeStock);
    QFETCH(QString, kept);
    QFETCH(QStringList, warned);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("OrderSale"),
                                                              QStringLiteral("OrderSale0"), QStringLiteral("ShippedOrder"),
                                                              QStringLiteral("CustomerBalance"), QStringLiteral("Stock")}));
    fx.script(QString::fromLatin1(shopRows) + QString::fromLatin1(toolKitRows)
              + (inStock > 0 ? toolKitsReceived(inStock) : QString()));
    setNegativeStock(negativeStock);
    Answers boxes;
    boxes.onScreen << QStringLiteral("units of this product");
    Invoice w;
    w.pbRegim = kind;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    activate(&w);
    typeBox(w.txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Return);
    QTableView *grid = w.grdDataGrid;

    clickCell(grid, 0, LineCol::ProductCode);
    typeKeys(grid, QStringLiteral("TOOLKIT"));
    typeAhead(&w, QStringLiteral("2"));
    QTest::keyClick(focused(grid), Qt::Key(leave));
    settle();
    QVERIFY2(boxes.asked.isEmpty(), qPrintable(QStringLiteral("the stock was warned of before the quantity was typed: ")
                                               + boxes.asked.join(u'|')));
    QWidget *typing = QApplication::focusWidget();
    QVERIFY2(typing && grid->viewport()->isAncestorOf(typing) && grid->currentIndex().column() == LineCol::Quantity,
             "the 2 typed after the item opened no quantity cell");
    QCOMPARE(grid->currentIndex().row(), 0);
    QTest::keyClick(typing, Qt::Key_Tab);
    settle();
    QCOMPARE(cell(grid, 0, LineCol::ProductCode), QStringLiteral("TOOLKIT"));
    QCOMPARE(cell(grid, 0, LineCol::Quantity), kept);
    QVERIFY2(boxes.asked.isEmpty(), qPrintable(QStringLiteral("a box while the line was typed: ") + boxes.asked.join(u'|')));
    QCOMPARE(shownNotice(&w), warned.isEmpty() ? QString() : QStringLiteral("Product is absent!  ") + warned.first());
    QTest::keyClick(focused(grid), Qt::Key_F9);
    settle();
    QVERIFY2(!w.doc.changed, "F9 did not save");
    QCOMPARE(boxes.asked, warned);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadSalesGridTyping::stockWarnedWhenTheLineIsLeft_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QString>("stored");
    QTest::newRow("F2") << "F2" << "0" << "";
    QTest::newRow("a click on the line above") << "a click on the line above" << "0" << "";
    QTest::newRow("the Up arrow") << "the Up arrow" << "0" << "";
    QTest::newRow("F9") << "F9" << "0" << "1";
    QTest::newRow("F9, cut to the stock") << "F9" << "1" << "0";
}

// A widget line, then TOOLKIT typed on the next line and left by Tab: the
// cursor waits in its quantity, which the user leaves as it is (1). No
// warning while the user is on the line; leaving it to another line shows
// the warning of the quantity it kept in the window's notice strip, and a
// save (which leaves it too) shows it in a box first and stores that
// quantity (cut to the stock when the settings say so).
void TestRoadSalesGridTyping::stockWarnedWhenTheLineIsLeft()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, leave);
    QFETCH(QString, negativeStock);
    QFETCH(QString, stored);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("OrderSale"),
                                                              QStringLiteral("OrderSale0"), QStringLiteral("ShippedOrder"),
                                                              QStringLiteral("CustomerBalance"), QStringLiteral("Stock")}));
    fx.script(QString::fromLatin1(shopRows) + QString::fromLatin1(toolKitRows));
    setNegativeStock(negativeStock);
    Answers boxes;
    boxes.byText.insert(absentText(0), Dialogs::Ok);
    Invoice w;
    w.pbRegim = QStringLiteral("Invoice");
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    activate(&w);
    typeBox(w.txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Return);
    QTableView *grid = w.grdDataGrid;

    clickCell(grid, 0, LineCol::ProductCode);
    typeKeys(grid, QStringLiteral("WIDGET"));
    QTest::keyClick(focused(grid), Qt::Key_Return);
    settle();
    QTest::keyClick(focused(grid), Qt::Key_F2);
    settle();
    QCOMPARE(grid->currentIndex().row(), 1);
    typeKeys(grid, QStringLiteral("TOOLKIT"));
    QTest::keyClick(focused(grid), Qt::Key_Tab);
    settle();
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, LineCol::Quantity));
    QVERIFY2(boxes.asked.isEmpty(), qPrintable(QStringLiteral("warned while on the line: ") + boxes.asked.join(u'|')));

    if (leave == QLatin1String("F2")) {
        QTest::keyClick(focused(grid), Qt::Key_F2);
    } else if (leave == QLatin1String("the Up arrow")) {
        QTest::keyClick(focused(grid), Qt::Key_Up);
    } else if (leave == QLatin1String("a click on the line above")) {
        clickCell(grid, 0, LineCol::Description);
    } else {
        QTest::keyClick(focused(grid), Qt::Key_F9);
    }
    settle();
    if (stored.isEmpty()) {
        QVERIFY2(boxes.asked.isEmpty(), qPrintable(QStringLiteral("a box while the lines were entered: ") + boxes.asked.join(u'|')));
        QCOMPARE(shownNotice(&w), QStringLiteral("Product is absent!  ") + absentText(0));
    } else {
        QCOMPARE(boxes.asked, QStringList{absentText(0)});
        QCOMPARE(shownNotice(&w), QString());
    }
    QCOMPARE(cell(grid, 1, LineCol::Quantity), negativeStock == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
    if (!stored.isEmpty()) {
        QVERIFY2(!w.doc.changed, "F9 did not save");
        QCOMPARE(fx.rows(QStringLiteral("select Quantity from InvoiceDetail where ProductCode='TOOLKIT'")), QStringList{stored});
    }
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadSalesGridTyping::keysTypedAfterTheQuantityKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QString>("kept");
    for (const char *kind : {"Invoice", "Estimate"}) {
        QTest::addRow("%s, a price", kind) << kind << "price" << "0" << "2";
        QTest::addRow("%s, a price, cut to the stock", kind) << kind << "price" << "1" << "1";
        QTest::addRow("%s, the next item, cut to the stock", kind) << kind << "next item" << "1" << "1";
    }
}

// One tool kit in stock; TOOLKIT typed into the first line and its quantity
// 2 typed over the 1 proposed. Right behind the key that leaves the
// quantity, as a quick typist does, come the line's price 4.5 (after Tab) or
// the next line's item GADGET (after F2). What was typed ahead lands where it
// was typed; the stock warning shows in the window's notice strip, and in a
// box before the save, once. The save stores the typed price and the
// quantity the settings leave, and the shop's stock follows.
void TestRoadSalesGridTyping::keysTypedAfterTheQuantityKept()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, next);
    QFETCH(QString, negativeStock);
    QFETCH(QString, kept);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("OrderSale"),
                                                              QStringLiteral("OrderSale0"), QStringLiteral("ShippedOrder"),
                                                              QStringLiteral("CustomerBalance"), QStringLiteral("Stock")}));
    fx.script(QString::fromLatin1(shopRows) + QString::fromLatin1(toolKitRows) + toolKitsReceived(1));
    setNegativeStock(negativeStock);
    Answers boxes;
    boxes.onScreen << QStringLiteral("units of this product");
    Invoice w;
    w.pbRegim = kind;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    activate(&w);
    typeBox(w.txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Return);
    QTableView *grid = w.grdDataGrid;

    clickCell(grid, 0, LineCol::ProductCode);
    typeKeys(grid, QStringLiteral("TOOLKIT"));
    QTest::keyClick(focused(grid), Qt::Key_Return);
    settle();
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, LineCol::Quantity));
    typeKeys(grid, QStringLiteral("2"));
    const bool price = next == QLatin1String("price");
    typeAhead(&w, price ? QStringLiteral("4.5") : QStringLiteral("GADGET"));
    QTest::keyClick(focused(grid), price ? Qt::Key_Tab : Qt::Key_F2);
    // What was typed ahead reaches the cell it was typed into, whose editor
    // stays open: nothing takes the focus from it.
    const auto typing = [grid] {
        auto *editing = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return editing && grid->viewport()->isAncestorOf(editing) ? editing->text() : QString();
    };
    QTRY_COMPARE(typing(), price ? QStringLiteral("4.5") : QStringLiteral("GADGET"));
    settle();
    QCOMPARE(shownNotice(&w), QStringLiteral("Product is absent!  ") + absentText(1));
    QVERIFY2(boxes.asked.isEmpty(), qPrintable(QStringLiteral("a box while the lines were typed: ") + boxes.asked.join(u'|')));
    QCOMPARE(cell(grid, 0, LineCol::Quantity), kept);
    QCOMPARE(grid->currentIndex(), price ? grid->model()->index(0, LineCol::Price) : grid->model()->index(1, LineCol::ProductCode));
    saveWindowShot(&w, QStringLiteral("typed-ahead-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));

    QTest::keyClick(focused(grid), Qt::Key_F9);
    settle();
    QVERIFY2(!w.doc.changed, qPrintable(QStringLiteral("not saved: ") + boxes.asked.join(u'|')));
    QCOMPARE(boxes.asked, QStringList{absentText(1)});
    const QString lineTable = kindInfo(kind).lineTable;
    QCOMPARE(fx.rows(QStringLiteral("select Quantity, UnitPrice from %1 where ProductCode='TOOLKIT'").arg(lineTable)),
             QStringList{kept + (price ? QStringLiteral("|4.5") : QStringLiteral("|45"))});
    if (!price)
        QCOMPARE(fx.rows(QStringLiteral("select Quantity from %1 where ProductCode='GADGET'").arg(lineTable)),
                 QStringList{QStringLiteral("1")});
    // The tool kits left at the shop: an estimate takes none.
    const double sold = kind == QLatin1String("Invoice") ? kept.toDouble() : 0;
    QCOMPARE(fx.scalar(QStringLiteral("select (select sum(ToDayReceiv) from ReceiverDetail where ProductKey=3 and Warehouse=1)"
                                      " - (select coalesce(sum(Quantity), 0) from InvoiceDetail where ProductKey=3 and Warehouse=1)"))
                 .toDouble(),
             1 - sold);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadSalesGridTyping::linesTypedAtAPersonsPace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QString>("kept");
    QTest::newRow("invoice") << "Invoice" << "0" << "2";
    QTest::newRow("invoice, cut to the stock") << "Invoice" << "1" << "0";
    QTest::newRow("estimate") << "Estimate" << "0" << "2";
    QTest::newRow("sales order") << "Order" << "0" << "2";
    QTest::newRow("sales receipt, cut to the stock") << "SaleReceipt" << "1" << "0";
}

// Two lines typed as a person types them, a key or a click at a time with
// pauses between: a click on the first item cell, TOOLKIT (none in stock),
// Tab, its quantity 2, Tab, its price 4.5, F2 for a new line, GADGET, Tab,
// 3, Tab; then F9, and Enter for the box the save shows. The stock notice of
// the tool kits shows in the window's notice strip and takes no key: both
// lines are there as typed (the tool kits cut to the stock when the settings
// say so), and the notice is shown once, in the box before the save, which
// stores both lines.
void TestRoadSalesGridTyping::linesTypedAtAPersonsPace()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, negativeStock);
    QFETCH(QString, kept);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("OrderSale"),
                                                              QStringLiteral("OrderSale0"), QStringLiteral("ShippedOrder"),
                                                              QStringLiteral("CustomerBalance"), QStringLiteral("Stock")}));
    fx.script(QString::fromLatin1(shopRows) + QString::fromLatin1(toolKitRows));
    setNegativeStock(negativeStock);
    Answers boxes;
    boxes.byHand << QStringLiteral("units of this product");
    Invoice w;
    w.pbRegim = kind;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    activate(&w);
    typeBox(w.txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Return);
    settle();
    QTableView *grid = w.grdDataGrid;

    QString shownBeforeTheSave;
    QStringList askedBeforeTheSave;
    Person person;
    person.clickCell(grid, 0, LineCol::ProductCode)
        .type(QStringLiteral("TOOLKIT"))
        .key(Qt::Key_Tab)
        .type(QStringLiteral("2"))
        .key(Qt::Key_Tab)
        .type(QStringLiteral("4.5"))
        .key(Qt::Key_F2)
        .type(QStringLiteral("GADGET"))
        .key(Qt::Key_Tab)
        .type(QStringLiteral("3"))
        .key(Qt::Key_Tab)
        .then([&] {
            shownBeforeTheSave = shownNotice(&w);
            askedBeforeTheSave = boxes.asked;
            saveWindowShot(&w, QStringLiteral("notice-") + kind + QLatin1Char('-') + negativeStock);
        })
        .key(Qt::Key_F9)
        .looksFor<QMessageBox>()
        .key(Qt::Key_Return);
    person.act();
    settle();

    QVERIFY2(askedBeforeTheSave.isEmpty(), qPrintable(QStringLiteral("a box while the lines were typed: ")
                                                      + askedBeforeTheSave.join(u'|')));
    QCOMPARE(shownBeforeTheSave, QStringLiteral("Product is absent!  ") + absentText(0));
    QCOMPARE(boxes.asked, QStringList{absentText(0)});
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
    QVERIFY2(!w.doc.changed, "F9 did not save");
    QCOMPARE(shownNotice(&w), QString());
    const QString lineTable = kindInfo(kind).lineTable;
    QCOMPARE(fx.rows(QStringLiteral("select ProductCode, Quantity, UnitPrice from %1 order by ProductCode").arg(lineTable)),
             (QStringList{QStringLiteral("GADGET|3|12.35"), QStringLiteral("TOOLKIT|") + kept + QStringLiteral("|4.5")}));
}


void TestRoadSalesGridTyping::noticeOfEachLine_data()
{
    // What the person does, in turn: "cell <row> item|quantity" (a click on
    // that cell), "type <text>", "key Tab|F2|F8|F9|Return", "look" (for the
    // box the save shows).
    QTest::addColumn<int>("toolKits");       // received at the shop
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("strip");      // the notice strip before the save
    QTest::addColumn<QStringList>("box");    // the box at the save
    QTest::addColumn<QStringList>("stored"); // "item|quantity"
    const QStringList save{"key F9", "look", "key Return"};
    QTest::newRow("a quantity corrected to the stock withdraws its notice")
        << 1
        << QStringList{"cell 0 item", "type TOOLKIT", "key Tab", "type 2", "key Tab", "cell 0 quantity", "type 1", "key Tab",
                       "key F2", "type GADGET", "key Tab", "type 3", "key Tab", "key F9"}
        << "" << QStringList() << QStringList{"GADGET|3", "TOOLKIT|1"};
    QTest::newRow("a short line deleted takes its notice along")
        << 0
        << QStringList{"cell 0 item", "type TOOLKIT", "key Tab", "type 2", "key Tab", "cell 0 item", "key F8", "key F2",
                       "type GADGET", "key Tab", "type 3", "key Tab", "key F9"}
        << "" << QStringList() << QStringList{"GADGET|3"};
    // Ten of each left for the lines: the same words, each line named.
    QTest::newRow("two short lines named apart")
        << 10
        << QStringList{"cell 0 item", "type TOOLKIT", "key Tab", "type 12", "key Tab", "key F2", "type WIDGET", "key Tab",
                       "type 12", "key Tab"} + save
        << "Product is absent!  WIDGET: We have only   10 units of this product"
        << QStringList{"TOOLKIT: We have only   10 units of this product\nWIDGET: We have only   10 units of this product"}
        << QStringList{"TOOLKIT|12", "WIDGET|12"};
    QTest::newRow("a corrected line still short, told as it is now")
        << 1
        << QStringList{"cell 0 item", "type TOOLKIT", "key Tab", "type 5", "key Tab", "cell 0 quantity", "type 3", "key Tab"}
               + save
        << "Product is absent!  " + absentText(1) << QStringList{absentText(1)} << QStringList{"TOOLKIT|3"};
}

// Lines typed into an invoice as a person types them. A line's stock notice
// belongs to the line: the quantity corrected to what the shop holds, or
// the line deleted, withdraws it from the strip and from the box at the
// save; corrected but still short, the line is told once, as it is now; two
// short lines are told in one box, each named by its item, though their
// words are the same.
void TestRoadSalesGridTyping::noticeOfEachLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, toolKits);
    QFETCH(QStringList, steps);
    QFETCH(QString, strip);
    QFETCH(QStringList, box);
    QFETCH(QStringList, stored);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("OrderSale"),
                                                              QStringLiteral("OrderSale0"), QStringLiteral("ShippedOrder"),
                                                              QStringLiteral("CustomerBalance"), QStringLiteral("Stock")}));
    fx.script(QString::fromLatin1(shopRows) + QString::fromLatin1(toolKitRows)
              + (toolKits > 0 ? toolKitsReceived(toolKits) : QString()));
    setNegativeStock(QStringLiteral("0"));
    Answers boxes;
    boxes.byHand << QStringLiteral("units of this product");
    boxes.byText.insert(QStringLiteral("Are you sure you want to delete this row?"), Dialogs::Yes);
    Invoice w;
    w.pbRegim = QStringLiteral("Invoice");
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    activate(&w);
    typeBox(w.txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Return);
    settle();
    QTableView *grid = w.grdDataGrid;

    QString shownBeforeTheSave;
    Person person;
    for (const QString &step : std::as_const(steps)) {
        const QStringList f = step.split(u' ');
        if (f[0] == QLatin1String("cell")) {
            person.clickCell(grid, f[1].toInt(), f[2] == QLatin1String("item") ? LineCol::ProductCode : LineCol::Quantity);
        } else if (f[0] == QLatin1String("type")) {
            person.type(f[1]);
        } else if (f[0] == QLatin1String("look")) {
            person.looksFor<QMessageBox>();
        } else if (f[0] == QLatin1String("key")) {
            if (f[1] == QLatin1String("F9"))
                person.then([&] {
                    shownBeforeTheSave = shownNotice(&w);
                    saveWindowShot(&w, QStringLiteral("notices-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
                });
            const QHash<QString, Qt::Key> keys{{"Tab", Qt::Key_Tab}, {"F2", Qt::Key_F2}, {"F8", Qt::Key_F8},
                                               {"F9", Qt::Key_F9}, {"Return", Qt::Key_Return}};
            QVERIFY2(keys.contains(f[1]), qPrintable(step));
            person.key(keys.value(f[1]));
        } else {
            QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
        }
    }
    person.act();
    settle();

    QCOMPARE(shownBeforeTheSave, strip);
    QCOMPARE(boxes.asked.filter(QStringLiteral("units of this product")), box);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
    QVERIFY2(!w.doc.changed, qPrintable(QStringLiteral("not saved: ") + boxes.asked.join(u'|')));
    QCOMPARE(shownNotice(&w), QString());
    QCOMPARE(fx.rows(QStringLiteral("select ProductCode, Quantity from InvoiceDetail order by ProductCode")), stored);
}

}

TRO_TEST_MAIN(roadsalesgrid::TestRoadSalesGridTyping)

#include "tst_roadsalesgridtyping.moc"
