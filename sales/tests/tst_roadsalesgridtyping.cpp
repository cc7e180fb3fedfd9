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

}

TRO_TEST_MAIN(roadsalesgrid::TestRoadSalesGridTyping)

#include "tst_roadsalesgridtyping.moc"
