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
#include "platform/Dialogs.h"
#include "sales/SalesKinds.h"
#include "sales/tests/WindowShot.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace roadsalesgrid {

using namespace Sales;

// One location, a taxable item with ten in stock, a customer.
const char *const shopRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0),(2,'Tax','Taxable',1);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,1,100.75,40,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingCity, BillingPostalCode,
                      ShippAddress1, ShippCity, ShippPostalCode, SalesTaxCode, CurrKey)
  VALUES (4,'C0004','Tour Test Shop','Tour Test Shop','12 Harbour Road','Portsmouth','PO1 2AB',
          '12 Harbour Road','Portsmouth','PO1 2AB',2,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDGET','Brass widget',10,40,40,40,1,0,2);
)SQL";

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
    QTest::keyClick(box, Qt::Key_Return);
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

// Types into a cell key by key, as the keyboard sends it to the widget
// that has the focus.
void typeKeys(QTableView *grid, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClicks(focused(grid), QString(c));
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

Q_DECLARE_METATYPE(roadsalesgrid::Leave)

namespace roadsalesgrid {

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
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
        Module1::IsAdmin = true;
        Module1::CompanySMTP.clear();
    }

    void invoiceQuantity_data();
    void invoiceQuantity();
    void salesOrderQuantity_data();
    void salesOrderQuantity();

private:
    void ways();
    void typedQuantityIsKept(const QString &kind);
};

void TestRoadSalesGridTyping::ways()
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

void TestRoadSalesGridTyping::invoiceQuantity_data()
{
    ways();
}

void TestRoadSalesGridTyping::invoiceQuantity()
{
    typedQuantityIsKept(QStringLiteral("Invoice"));
}

void TestRoadSalesGridTyping::salesOrderQuantity_data()
{
    ways();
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
    typeBox(w->txtCustomNomer, QStringLiteral("C0004"));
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
    switch (leave) {
    case Leave::Enter: QTest::keyClick(focused(grid), Qt::Key_Return); break;
    case Leave::Tab: QTest::keyClick(focused(grid), Qt::Key_Tab); break;
    case Leave::OtherCell: clickCell(grid, 0, codeColumn); break;
    case Leave::SaveButton: QTest::mouseClick(save, Qt::LeftButton); break;
    case Leave::AddRowButton: QTest::mouseClick(w->cmdAdd, Qt::LeftButton); break;
    case Leave::F9: QTest::keyClick(focused(grid), Qt::Key_F9); break;
    case Leave::F2: QTest::keyClick(focused(grid), Qt::Key_F2); break;
    case Leave::MenuSave: saveFromTheMenu(w.get()); break;
    }
    settle();
    QCOMPARE(cell(grid, 0, quantityColumn), typed);
    if (w->doc.changed)
        QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY2(!w->doc.changed, qPrintable(QStringLiteral("not saved: ") + boxes.asked.join(u'|')));
    QCOMPARE(cell(grid, 0, quantityColumn), typed);
    QCOMPARE(fx.rows(stored + QStringLiteral(" where ProductCode='WIDGET'")), QStringList{typed});
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

}

TRO_TEST_MAIN(roadsalesgrid::TestRoadSalesGridTyping)

#include "tst_roadsalesgridtyping.moc"
