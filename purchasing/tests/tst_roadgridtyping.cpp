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
#include "sales/tests/WindowShot.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/ui/InvoiceO.h"
#include "workorders/ui/WorkOrdersCommands.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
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
enum class Editor { PurchaseOrder, WorkOrder };

// How the user leaves the quantity cell.
enum class Leave { Enter, Tab, OtherCell, SaveButton, AddRowButton, F9, F2, MenuSave };

QString cell(QTableView *grid, int row, int column)
{
    return grid->model()->data(grid->model()->index(row, column)).toString();
}

void typeBox(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

// Lets the queued work of the last key or click run (the grid commits an
// edit left by Enter from the event loop, and the window moves on after it).
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QWidget *focused(QWidget *fallback)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
}

void activate(QWidget *w)
{
    if (QApplication::activeWindow() != w) {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
}

// A click on a cell as the mouse sends it, to the widget under the mouse:
// at its middle, at its left edge, or a double click at its middle.
void clickCell(QTableView *grid, int row, int column, const QString &how = QStringLiteral("middle"))
{
    const QModelIndex at = grid->model()->index(row, column);
    grid->scrollTo(at);
    const QRect r = grid->visualRect(at);
    const QPoint point = how == QLatin1String("left") ? QPoint(r.left() + 4, r.center().y()) : r.center();
    const QPoint global = grid->viewport()->mapToGlobal(point);
    QWidget *under = QApplication::widgetAt(global);
    if (!under || under->window() != grid->window())
        under = grid->viewport();
    const QPoint local = under->mapFromGlobal(global);
    if (how == QLatin1String("double"))
        QTest::mouseDClick(under, Qt::LeftButton, {}, local);
    else
        QTest::mouseClick(under, Qt::LeftButton, {}, local);
}

// Types a code into the item cell and leaves it by Enter.
void typeItem(QTableView *grid, int row, int column, const QString &code)
{
    clickCell(grid, row, column);
    for (const QChar c : code)
        QTest::keyClicks(focused(grid), QString(c));
    QTest::keyClick(focused(grid), Qt::Key_Return);
    settle();
}

// Answers the program's questions by their text; any other box is
// answered with its default and recorded.
struct Answers
{
    QHash<QString, int> byText;
    QStringList asked, unexpected;
    Answers()
    {
        Dialogs::setResponder([this](const Dialogs::Request &r) {
            asked << r.text;
            Dialogs::Answer a;
            for (auto it = byText.cbegin(); it != byText.cend(); ++it)
                if (r.text.contains(it.key())) {
                    a.result = it.value();
                    return a;
                }
            unexpected << r.text;
            a.result = r.kind == Dialogs::Request::Message ? Dialogs::defaultResult(r.buttons | r.defaultButton)
                                                           : int(Dialogs::Cancel);
            return a;
        });
    }
    ~Answers() { Dialogs::setResponder({}); }
};

// Clicks the menu bar's File and then its Save, as the mouse does.
void saveFromTheMenu(QWidget *window)
{
    auto *bar = window->findChild<QMenuBar *>();
    QVERIFY(bar && !bar->actions().isEmpty());
    QAction *file = bar->actions().first();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *save = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Save"))
            save = a;
    QVERIFY(save);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(save).center());
    settle();
}

}

Q_DECLARE_METATYPE(roadgrid::Leave)

namespace roadgrid {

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
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
        Module1::IsAdmin = true;
    }

    void purchaseOrderQuantity_data();
    void purchaseOrderQuantity();
    void workOrderQuantity_data();
    void workOrderQuantity();

private:
    void ways();
    void typedQuantityIsKept(Editor editor);
};

void TestRoadGridTyping::ways()
{
    QTest::addColumn<bool>("savedFirst");
    QTest::addColumn<QString>("click");
    QTest::addColumn<Leave>("leave");
    const QList<QPair<const char *, Leave>> leaves = {
        {"Enter", Leave::Enter},
        {"Tab", Leave::Tab},
        {"a click on another cell", Leave::OtherCell},
        {"a click on Save", Leave::SaveButton},
        {"a click on Add row", Leave::AddRowButton},
        {"F9", Leave::F9},
        {"F2", Leave::F2},
        {"the File menu's Save", Leave::MenuSave},
    };
    for (const auto &[name, leave] : leaves)
        QTest::addRow("click, %s", name) << false << "middle" << leave;
    for (const auto &[name, leave] : leaves.mid(0, 2)) {
        QTest::addRow("double click, %s", name) << false << "double" << leave;
        QTest::addRow("click at the left edge, %s", name) << false << "left" << leave;
    }
    // Typed over on a stored document, whose Save is disabled until then.
    QTest::addRow("saved first, click, F9") << true << "middle" << Leave::F9;
    QTest::addRow("saved first, click, the File menu's Save") << true << "middle" << Leave::MenuSave;
}

void TestRoadGridTyping::purchaseOrderQuantity_data()
{
    ways();
}

void TestRoadGridTyping::purchaseOrderQuantity()
{
    typedQuantityIsKept(Editor::PurchaseOrder);
}

void TestRoadGridTyping::workOrderQuantity_data()
{
    ways();
}

void TestRoadGridTyping::workOrderQuantity()
{
    typedQuantityIsKept(Editor::WorkOrder);
}

// Purchase order: 30 planks typed, then 15 typed over them. Work order: the
// legs come at 1, and 4 is typed over it.
void TestRoadGridTyping::typedQuantityIsKept(Editor editor)
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, savedFirst);
    QFETCH(QString, click);
    QFETCH(Leave, leave);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("OnOrder"),
                                                              QStringLiteral("pAllocated"), QStringLiteral("InvPay")}));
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
    QString typed, stored;
    if (editor == Editor::PurchaseOrder) {
        auto *w = new POrder;
        window.reset(w);
        w->pbRegim = QStringLiteral("POrder");
        w->pbNew = true;
        QVERIFY(w->Form_Load());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        activate(w);
        typeBox(w->txtVendorNomer, QStringLiteral("Timber Co"));
        grid = w->grdDataGrid;
        save = w->cmdUpdate;
        addRow = w->cmdAdd;
        codeColumn = POLineCol::ProductCode;
        quantityColumn = POLineCol::Quantity;
        typeItem(grid, 0, codeColumn, QStringLiteral("PLANK"));
        clickCell(grid, 0, quantityColumn);
        for (const QChar c : QStringLiteral("30"))
            QTest::keyClicks(focused(grid), QString(c));
        QTest::keyClick(focused(grid), Qt::Key_Return);
        settle();
        QCOMPARE(cell(grid, 0, quantityColumn), QStringLiteral("30"));
        typed = QStringLiteral("15");
        stored = QStringLiteral("select Quantity from POrderDetail");
    } else {
        auto *w = new InvoiceO;
        window.reset(w);
        w->pbRegim = QStringLiteral("WorkOrder");
        w->pbNew = true;
        QVERIFY(w->Form_Load());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        activate(w);
        typeBox(w->txtProductNomer, QStringLiteral("WB-60"));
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

    if (savedFirst) {
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY2(!save->isEnabled(), qPrintable(boxes.asked.join(u'|')));
    }

    // The quantity typed over: a click (or a double click) on the cell and
    // the digits straight away.
    clickCell(grid, 0, quantityColumn, click);
    for (const QChar c : typed)
        QTest::keyClicks(focused(grid), QString(c));
    // What is typed shows: no digit button sits over the open cell.
    if (QWidget *cellEditor = QApplication::focusWidget(); cellEditor && grid->viewport()->isAncestorOf(cellEditor))
        if (auto *digits = window->findChild<QPushButton *>(QStringLiteral("cmdDigits")))
            QVERIFY2(!digits->isVisible(), "the digit button covers the cell being typed into");
    saveWindowShot(window.get(), QString::fromLatin1(editor == Editor::PurchaseOrder ? "po-" : "wo-")
                                     + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    switch (leave) {
    case Leave::Enter: QTest::keyClick(focused(grid), Qt::Key_Return); break;
    case Leave::Tab: QTest::keyClick(focused(grid), Qt::Key_Tab); break;
    case Leave::OtherCell: clickCell(grid, 0, codeColumn); break;
    case Leave::SaveButton: QTest::mouseClick(save, Qt::LeftButton); break;
    case Leave::AddRowButton: QTest::mouseClick(addRow, Qt::LeftButton); break;
    case Leave::F9: QTest::keyClick(focused(grid), Qt::Key_F9); break;
    case Leave::F2: QTest::keyClick(focused(grid), Qt::Key_F2); break;
    case Leave::MenuSave: saveFromTheMenu(window.get()); break;
    }
    settle();
    QCOMPARE(cell(grid, 0, quantityColumn), typed);
    if (save->isEnabled())
        QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY2(!save->isEnabled(), qPrintable(QStringLiteral("not saved: ") + boxes.asked.join(u'|')));
    QCOMPARE(cell(grid, 0, quantityColumn), typed);
    QCOMPARE(fx.rows(stored), QStringList{typed});
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

}

TRO_TEST_MAIN(roadgrid::TestRoadGridTyping)

#include "tst_roadgridtyping.moc"
