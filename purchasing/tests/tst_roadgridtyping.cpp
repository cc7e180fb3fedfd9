// Typing a quantity into the line grids of the purchase order and the work
// order the ways a user does: a click on the cell and the digits straight
// away, or a double click and the digits over the selected text; then the
// cell left by Enter, Tab, a click on another cell, a click on Save or on
// "Add row", F9, F2 or the File menu's Save while the cell's editor is still
// open. Each way must keep what was typed: on screen, and in the database
// once the document is saved.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "items/ui/ItemsCommands.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Dialogs.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/ui/POrder.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "purchasing/ui/Receiver.h"
#include "purchasing/ui/ReceiverLineModel.h"
#include "testsupport/WindowShot.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/ui/InvoiceO.h"
#include "workorders/ui/WorkOrdersCommands.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace roadgrid {

const char *const shopRows = R"SQL(
INSERT INTO Warehouse (WarehouseName, FullName) VALUES ('Main','Main');
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (CurrCode, ExchangeRate) VALUES ('USD',1);
INSERT INTO Company (CompanyName) VALUES ('Harbour Tools');
INSERT INTO Vendor (VendorNomer, FullName, CompanyName) VALUES ('Timber Co','Timber Co','Timber Company Ltd');
INSERT INTO Product (ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, ListPrice, YourCost, HoldSales)
  VALUES ('PLANK','PLANK','PLANK','Plank',2,1,9,4.5,4.5,0),('LEG','LEG','LEG','Bench leg',2,1,20,10,10,0),
         ('WB-60','WB-60','WB-60','Work bench',12,1,249,116.2,116.2,0);
INSERT INTO Receiver (ReceiverNomer, TxnType, Date, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES ('R-1',0,'2024-03-01 00:00:00',0,1,1,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, Costs, ItemType, Warehouse, Status)
  SELECT 'R-1', ProductKey, 'LEG', 10, 10, 10, 2, 1, 0 FROM Product WHERE FullName='LEG';
)SQL";

// The editor whose grid is typed into.
enum class Editor { PurchaseOrder, WorkOrder, ItemReceipt };

using namespace RoadSteps;

// Types a code into the item cell and leaves it by Enter.
void typeItem(QTableView *grid, int row, int column, const QString &code)
{
    clickCell(grid, row, column);
    typeKeys(grid, code);
    QTest::keyClick(focused(grid), Qt::Key_Return);
    settle();
}

QStringList gridViews()
{
    return viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("OnOrder"), QStringLiteral("pAllocated"),
                                  QStringLiteral("InvPay"), QStringLiteral("POrderPay"), QStringLiteral("ReceivPay")});
}

// The editor of type W for a new document of `regim`, shown and active;
// null when it does not load.
template <class W>
W *shownNew(const QString &regim)
{
    auto *w = new W;
    w->pbRegim = regim;
    w->pbNew = true;
    if (!w->Form_Load()) {
        delete w;
        return nullptr;
    }
    w->show();
    if (QTest::qWaitForWindowExposed(w))
        activate(w);
    return w;
}

// A purchase order or an item receipt for the vendor, its grid and columns.
struct VendorDocument
{
    QDialog *window = nullptr;
    QTableView *grid = nullptr;
    QPushButton *save = nullptr, *addRow = nullptr;
    int codeColumn = 0, quantityColumn = 0;
};

VendorDocument vendorDocument(const QString &regim)
{
    VendorDocument d;
    QLineEdit *vendor = nullptr;
    if (regim == QLatin1String("POrder")) {
        auto *w = shownNew<POrder>(regim);
        if (!w)
            return d;
        d = {w, w->grdDataGrid, w->cmdUpdate, w->cmdAdd, POLineCol::ProductCode, POLineCol::Quantity};
        vendor = w->txtVendorNomer;
    } else {
        auto *w = shownNew<Receiver>(regim);
        if (!w)
            return d;
        d = {w, w->grdDataGrid, w->cmdUpdate, w->cmdAdd, Purchasing::RecvCol::ProductCode, Purchasing::RecvCol::ToDayReceiv};
        vendor = w->txtVendorNomer;
    }
    typeBox(vendor, QStringLiteral("Timber Co"), Qt::Key_Tab);
    return d;
}

class TestRoadGridTyping : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerItemsCommands(CommandRegistry::instance(), AppContext::current());
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
        registerPurchasingCommands(CommandRegistry::instance(), AppContext::current());
        registerWorkOrdersCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        RoadSteps::logInAsAdmin();
    }

    void purchaseOrderQuantity_data();
    void purchaseOrderQuantity();
    void workOrderQuantity_data();
    void workOrderQuantity();
    void itemReceiptQuantity_data();
    void itemReceiptQuantity();
    void quantityAfterTabFromTheItem_data();
    void quantityAfterTabFromTheItem();
    void workOrderStockWarning_data();
    void workOrderStockWarning();

private:
    void typedQuantityIsKept(Editor editor);
};

void TestRoadGridTyping::purchaseOrderQuantity_data()
{
    addTypingWays();
}

void TestRoadGridTyping::purchaseOrderQuantity()
{
    typedQuantityIsKept(Editor::PurchaseOrder);
}

void TestRoadGridTyping::workOrderQuantity_data()
{
    addTypingWays();
}

void TestRoadGridTyping::workOrderQuantity()
{
    typedQuantityIsKept(Editor::WorkOrder);
}

void TestRoadGridTyping::itemReceiptQuantity_data()
{
    addTypingWays();
}

void TestRoadGridTyping::itemReceiptQuantity()
{
    typedQuantityIsKept(Editor::ItemReceipt);
}

// Purchase order and item receipt: 30 planks typed, then 15 typed over
// them. Work order: the legs come at 1, and 4 is typed over it.
void TestRoadGridTyping::typedQuantityIsKept(Editor editor)
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, savedFirst);
    QFETCH(QString, click);
    QFETCH(Leave, leave);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, gridViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    boxes.byText.insert(QStringLiteral("Do you want to use composition of the inventory assembly"), Dialogs::No);
    boxes.byText.insert(QStringLiteral("Do you want to save composition of the inventory assembly?"), Dialogs::No);

    // The window goes as a closed one does: hidden (which ends an open cell
    // edit while the window is whole), then deleted.
    const auto hideThenDelete = [](QDialog *d) {
        d->hide();
        delete d;
    };
    std::unique_ptr<QDialog, decltype(hideThenDelete)> window(nullptr, hideThenDelete);
    QTableView *grid = nullptr;
    QPushButton *save = nullptr, *addRow = nullptr;
    int codeColumn = 0, quantityColumn = 0;
    QString typed, shown, stored;
    if (editor != Editor::WorkOrder) {
        const bool order = editor == Editor::PurchaseOrder;
        const VendorDocument d = vendorDocument(order ? QStringLiteral("POrder") : QStringLiteral("Receiver"));
        window.reset(d.window);
        QVERIFY(d.window);
        grid = d.grid;
        save = d.save;
        addRow = d.addRow;
        codeColumn = d.codeColumn;
        quantityColumn = d.quantityColumn;
        typeItem(grid, 0, codeColumn, QStringLiteral("PLANK"));
        clickCell(grid, 0, quantityColumn);
        typeKeys(grid, QStringLiteral("30"));
        QTest::keyClick(focused(grid), Qt::Key_Return);
        settle();
        QCOMPARE(cell(grid, 0, quantityColumn), order ? QStringLiteral("30") : QStringLiteral("30.00"));
        typed = QStringLiteral("15");
        shown = order ? QString() : QStringLiteral("15.00");
        stored = order ? QStringLiteral("select Quantity from POrderDetail")
                       : QStringLiteral("select ToDayReceiv from ReceiverDetail where ReceiverNomer<>'R-1'");
    } else {
        auto *w = shownNew<InvoiceO>(QStringLiteral("WorkOrder"));
        window.reset(w);
        QVERIFY(w);
        typeBox(w->txtProductNomer, QStringLiteral("WB-60"), Qt::Key_Tab);
        grid = w->grdDataGrid;
        save = w->cmdUpdate;
        addRow = w->cmdAdd;
        codeColumn = WorkOrders::WoCol::ProductCode;
        quantityColumn = WorkOrders::WoCol::Quantity;
        typeItem(grid, 0, codeColumn, QStringLiteral("LEG"));
        QCOMPARE(cell(grid, 0, quantityColumn), QStringLiteral("1"));
        typed = QStringLiteral("4");
        stored = QStringLiteral("select Quantity from InvoiceDetail where ProductCode='LEG'");
    }
    if (QTest::currentTestFailed())
        return;
    if (shown.isEmpty())
        shown = typed;

    if (savedFirst) {
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY2(!save->isEnabled(), qPrintable(boxes.asked.join(u'|')));
    }

    // The quantity typed over: a click (or a double click) on the cell and
    // the digits straight away.
    clickCell(grid, 0, quantityColumn, click);
    typeKeys(grid, typed);
    // What is typed shows: no digit button sits over the open cell.
    if (QWidget *cellEditor = QApplication::focusWidget(); cellEditor && grid->viewport()->isAncestorOf(cellEditor))
        if (auto *digits = window->findChild<QPushButton *>(QStringLiteral("cmdDigits")))
            QVERIFY2(!digits->isVisible(), "the digit button covers the cell being typed into");
    saveWindowShot(window.get(), QString::fromLatin1(editor == Editor::PurchaseOrder ? "po-" : editor == Editor::ItemReceipt ? "ir-" : "wo-")
                                     + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    leaveCell({window.get(), grid, codeColumn, save, addRow}, leave);
    settle();
    QCOMPARE(cell(grid, 0, quantityColumn), shown);
    if (save->isEnabled())
        QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY2(!save->isEnabled(), qPrintable(QStringLiteral("not saved: ") + boxes.asked.join(u'|')));
    QCOMPARE(cell(grid, 0, quantityColumn), shown);
    QCOMPARE(fx.rows(stored), QStringList{typed});
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadGridTyping::quantityAfterTabFromTheItem_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("purchase order") << QStringLiteral("POrder");
    QTest::newRow("item receipt") << QStringLiteral("Receiver");
}

// An item's code typed into its cell and left by Tab, then 6 typed and
// Enter: Tab went on to the line's quantity, which now holds 6, and the
// cursor is still in the grid.
void TestRoadGridTyping::quantityAfterTabFromTheItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, editor);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, gridViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    const VendorDocument d = vendorDocument(editor);
    std::unique_ptr<QDialog> window(d.window);
    QVERIFY(d.window);
    QTableView *grid = d.grid;
    const int codeColumn = d.codeColumn, quantityColumn = d.quantityColumn;
    clickCell(grid, 0, codeColumn);
    typeKeys(grid, QStringLiteral("PLANK"));
    QTest::keyClick(focused(grid), Qt::Key_Tab);
    settle();
    QCOMPARE(cell(grid, 0, codeColumn), QStringLiteral("PLANK"));
    QVERIFY2(grid->isAncestorOf(QApplication::focusWidget()),
             qPrintable(QStringLiteral("Tab from the item went to ") + QApplication::focusWidget()->objectName()));
    QCOMPARE(grid->currentIndex().column(), quantityColumn);
    typeKeys(grid, QStringLiteral("6"));
    QTest::keyClick(focused(grid), Qt::Key_Return);
    settle();
    QCOMPARE(cell(grid, 0, quantityColumn).section(QLatin1Char('.'), 0, 0), QStringLiteral("6"));
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadGridTyping::workOrderStockWarning_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("way");
    for (const char *regim : {"WorkOrder", "Transfer"}) {
        QTest::addRow("%s, 2 typed at once after Tab", regim) << regim << "Tab, 2";
        QTest::addRow("%s, 2 typed at once after Enter", regim) << regim << "Enter, 2";
        QTest::addRow("%s, the line left by a click on Add row", regim) << regim << "Tab, Add row";
        QTest::addRow("%s, the line left by a click on the line above", regim) << regim << "Tab, click above";
    }
    QTest::newRow("WorkOrder, the line left by F9") << "WorkOrder" << "Tab, F9";
}

// A work order or transfer with a line of legs; planks, none in stock,
// typed on the next line. Their item cell left by Tab (or Enter) with the
// quantity's "2" pressed at once behind it, as a quick typist does: the 2
// lands in the line's quantity, and the stock warning shows in the window's
// notice strip once the quantity is entered. Or the quantity left as it came
// (1) and the line left: the warning shows then, and not before; F9 shows it
// in a box before the save.
void TestRoadGridTyping::workOrderStockWarning()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, way);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, gridViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    boxes.byText.insert(QStringLiteral("Do you want to use composition of the inventory assembly"), Dialogs::No);
    boxes.byText.insert(QStringLiteral("Do you want to save composition of the inventory assembly?"), Dialogs::No);
    const QString noneLeft = QStringLiteral("PLANK: We have only   0 units of this product");
    boxes.onScreen << noneLeft;
    const auto hideThenDelete = [](QDialog *d) {
        d->hide();
        delete d;
    };
    std::unique_ptr<InvoiceO, decltype(hideThenDelete)> w(shownNew<InvoiceO>(regim), hideThenDelete);
    QVERIFY(w);
    if (regim == QLatin1String("WorkOrder"))
        typeBox(w->txtProductNomer, QStringLiteral("WB-60"), Qt::Key_Tab);
    QTableView *grid = w->grdDataGrid;
    const int codeColumn = WorkOrders::WoCol::ProductCode, quantityColumn = WorkOrders::WoCol::Quantity;
    typeItem(grid, 0, codeColumn, QStringLiteral("LEG"));
    click(w->cmdAdd);
    settle();
    QCOMPARE(grid->currentIndex().row(), 1);
    boxes.asked.clear();
    typeKeys(grid, QStringLiteral("PLANK"));
    const bool typedAhead = way.endsWith(QLatin1String(", 2"));
    if (typedAhead)
        typeAhead(w.get(), QStringLiteral("2"));
    QTest::keyClick(focused(grid), way.startsWith(QLatin1String("Enter")) ? Qt::Key_Return : Qt::Key_Tab);
    settle();
    QVERIFY2(boxes.asked.isEmpty(), qPrintable(QStringLiteral("the stock was warned of before the quantity was typed: ")
                                               + boxes.asked.join(u'|')));
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, quantityColumn));
    if (typedAhead) {
        QWidget *typing = QApplication::focusWidget();
        QVERIFY2(typing && grid->viewport()->isAncestorOf(typing), "the 2 typed after the item opened no quantity cell");
        QTest::keyClick(typing, Qt::Key_Tab);
    } else if (way.endsWith(QLatin1String("Add row"))) {
        click(w->cmdAdd);
    } else if (way.endsWith(QLatin1String("F9"))) {
        QTest::keyClick(focused(grid), Qt::Key_F9);
    } else {
        clickCell(grid, 0, WorkOrders::WoCol::Description);
    }
    settle();
    QCOMPARE(cell(grid, 1, codeColumn), QStringLiteral("PLANK"));
    QCOMPARE(cell(grid, 1, quantityColumn), typedAhead ? QStringLiteral("2") : QStringLiteral("1"));
    if (way.endsWith(QLatin1String("F9"))) {
        // The save goes on to its own questions (the assembly's composition).
        QCOMPARE(boxes.asked.value(0), noneLeft);
        QCOMPARE(boxes.asked.filter(QStringLiteral("units of this product")), QStringList{noneLeft});
    } else {
        QCOMPARE(boxes.asked.filter(QStringLiteral("units of this product")), QStringList());
        QCOMPARE(shownNotice(w.get()), QStringLiteral("Product is absent!  ") + noneLeft);
    }
    if (way.endsWith(QLatin1String("F9"))) {
        QVERIFY2(!w->cmdUpdate->isEnabled(), "F9 did not save");
        QCOMPARE(fx.rows(QStringLiteral("select Quantity from InvoiceDetail where ProductCode='PLANK'")), QStringList{"1"});
    }
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

}

TRO_TEST_MAIN(roadgrid::TestRoadGridTyping)

#include "tst_roadgridtyping.moc"
