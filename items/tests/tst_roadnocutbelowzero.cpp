// A line that takes stock out is never cut below 0. With "Don't allow
// negative stocks" on, the stock check of a line cuts it to what its
// location holds; the Back Room holds WIDGET -3 (sold while the option was
// off). A line of 2 at the Back Room is cut to 0, not to -3, which would put
// three widgets back and turn the sale into a credit; the box before the
// save tells of the line. Typed at a person's pace in the invoice, the work
// order and the transfer and saved, rung up in the till and tendered, and
// read back with the engine's own client: the line stored at 0 (the till
// drops it), the Back Room still at -3. A cut stays told until the user
// changes that quantity. On both engines.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "pos/PosReceipt.h"
#include "pos/ui/PosCommands.h"
#include "pos/ui/PosDialogs.h"
#include "pos/ui/frmPOS.h"
#include "sales/SalesDocument.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "testsupport/EngineClient.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/ui/InvoiceO.h"
#include "workorders/ui/WorkOrdersCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace roadnocutbelowzero {

using namespace RoadSteps;
using namespace Sales;
using namespace WorkOrders;

// The Back Room (1) received two widgets and sold five, and holds five
// gadgets; the Shop Floor (2) holds none. KIT is an assembly without a
// composition.
const char *const backRoomRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Back Room','Back Room'),(2,'Shop Floor','Shop Floor');
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (PKey, CurrCode, ExchangeRate) VALUES (1,'USD',1);
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, ListPrice, YourCost, HoldSales)
  VALUES (901,'WIDGET','WIDGET','WIDGET','Brass widget',2,0,9.10,4,4,0),(902,'KIT','KIT','KIT','Widget kit',12,0,30,10,10,0),
         (903,'GADGET','GADGET','GADGET','Steel gadget',2,0,12.35,5,5,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, SalesTaxCode, CurrKey)
  VALUES (904,'C0004','Tour Test Shop','Tour Test Shop','12 Harbour Road',1,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (901,'R-1',0,'2026-01-02 00:00:00',0,1,1,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',901,'WIDGET','Brass widget',2,4,4,4,1,0,2),('R-1',903,'GADGET','Steel gadget',5,5,5,5,1,0,2);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (901,'S-1',0,'2026-01-03 00:00:00',904,0,1,1,1);
INSERT INTO InvoiceDetail (InvKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Warehouse, Status, ItemType)
  VALUES (901,'S-1',901,'WIDGET','Brass widget',5,9.10,45.50,1,0,2);
)SQL";

// The stock of WIDGET at a location as the stock checks count it, in
// hundredths, read by the engine's own client.
QStringList widgetsAt(const SharedConnectionFixture &fx, int location)
{
    return TestSupport::clientRows(
        fx, QStringLiteral("select cast(round((coalesce((select sum(ToDayReceiv) from ReceiverDetail where ProductKey=901 "
                           "and Warehouse=%1 and (Status<2 or Status is null)),0) - coalesce((select sum(Quantity) from "
                           "InvoiceDetail where ProductKey=901 and Warehouse=%1 and (Status<2 or Status is null)),0))*100) "
                           "as integer)")
                .arg(location));
}

// The notices a window's notice strip holds (all of them, as its tool tip
// lists them, whole however narrow the strip), in the order of the lines.
QStringList heldNotices(const QWidget *window)
{
    const auto *strip = window->findChild<QLabel *>(QStringLiteral("lblNotice"));
    return strip && strip->isVisible() ? strip->toolTip().split(u'\n') : QStringList();
}

class TestRoadNoCutBelowZero : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerWorkOrdersCommands(CommandRegistry::instance(), AppContext::current());
        registerPosCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init() { logInAsAdmin(); }

    void lineCutToNothing_data();
    void lineCutToNothing();
    void tillLineCutToNothing();
    void cutStaysTold_data();
    void cutStaysTold();
};

void TestRoadNoCutBelowZero::lineCutToNothing_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("invoice") << "Invoice";
    QTest::newRow("work order") << "WorkOrder";
    QTest::newRow("transfer") << "Transfer";
}

// A new document opened as the main window's New opens it: an invoice's
// customer typed, Tab; a work order's assembly KIT typed, Tab; a transfer's
// destination, the Shop Floor, chosen with the mouse. A click on the first
// item cell, WIDGET, Tab, 2, Tab: the line shows 0 and the notice strip
// names it. F9 saves; the box before the save tells of WIDGET's line, once.
void TestRoadNoCutBelowZero::lineCutToNothing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, editor);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("InvPay"),
                                                              QStringLiteral("OnOrder"), QStringLiteral("pAllocated"),
                                                              QStringLiteral("OrderSale0"), QStringLiteral("CustomerBalance")}));
    fx.script(QString::fromLatin1(backRoomRows));
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), QStringLiteral("1"));
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(widgetsAt(fx, 1), QStringList{QStringLiteral("-300")});

    const bool sales = editor == QLatin1String("Invoice");
    const QString absent = QStringLiteral("WIDGET: We have only  -3 units of this product");
    Answers answers;
    answers.byText.insert(QStringLiteral("units of this product"), Dialogs::Ok);
    answers.byText.insert(QStringLiteral("composition"), Dialogs::No);
    QString shownQuantity;
    QStringList shownNotice;
    bool saved = false;

    const auto walk = [&](QWidget *w, QTableView *grid, int item, int quantity, QPushButton *save,
                          const std::function<void(Person &)> &header) {
        Person person;
        header(person);
        person.clickCell(grid, 0, item)
            .type(QStringLiteral("WIDGET"))
            .key(Qt::Key_Tab)
            .type(QStringLiteral("2"))
            .key(Qt::Key_Tab)
            .then([&] {
                shownQuantity = cell(grid, 0, quantity);
                shownNotice = heldNotices(w);
            })
            .click(save)
            .act();
        settle();
        saved = !save->isEnabled() || !save->isVisible();
    };

    bool shown = false;
    if (sales) {
        InvoiceRequest r;
        r.pbRegim = editor;
        r.pbNew = true;
        shown = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
            walk(w, w->grdDataGrid, LineCol::ProductCode, LineCol::Quantity, w->cmdUpdate, [&](Person &p) {
                p.click(w->txtCustomNomer).type(QStringLiteral("C0004")).key(Qt::Key_Tab);
            });
            saved = !w->doc.changed;
        });
    } else {
        InvoiceORequest r;
        r.pbRegim = editor;
        r.pbNew = true;
        r.pbManufacture = editor == QLatin1String("WorkOrder");
        shown = inModal<InvoiceO>([&] { CommandRegistry::instance().openEditor(r); }, [&](InvoiceO *w) {
            walk(w, w->grdDataGrid, WoCol::ProductCode, WoCol::Quantity, w->cmdUpdate, [&](Person &p) {
                if (editor == QLatin1String("WorkOrder"))
                    p.click(w->txtProductNomer).key(Qt::Key_A, Qt::ControlModifier).type(QStringLiteral("KIT")).key(Qt::Key_Tab);
                else
                    p.chooseEntry(w->cmbWarehouseD, QStringLiteral("Shop Floor"));
            });
        });
    }
    QVERIFY(shown);
    QCOMPARE(shownQuantity, QStringLiteral("0"));
    QCOMPARE(shownNotice, QStringList{QStringLiteral("Product is absent!  ") + absent});
    QCOMPARE(answers.asked.filter(QStringLiteral("units of this product")), QStringList{absent});
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY2(saved, qPrintable(answers.asked.join(u'|')));
    // The new document's widget line stored at 0; the Back Room still
    // holds -3, and the Shop Floor got nothing.
    QCOMPARE(TestSupport::clientRows(fx, QStringLiteral("select cast(round(Quantity*100) as integer) from InvoiceDetail "
                                                        "where ProductKey=901 and InvNomer<>'S-1'")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(widgetsAt(fx, 1), QStringList{QStringLiteral("-300")});
    QCOMPARE(widgetsAt(fx, 2), QStringList{QStringLiteral("0")});
}

// The till at the Back Room: the cashier double clicks WIDGET in the item
// list twice and GADGET once, a click at a time, then Alt+R for the receipt,
// Enter for the box before the tender, 20 paid and Enter. Each widget added
// leaves its line at 0; the box names it once; the receipt takes no widget
// out and the Back Room still holds -3.
void TestRoadNoCutBelowZero::tillLineCutToNothing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({"Stock", "CustomerBalance", "PaymentDetaili", "InvPay",
                                                              "PaymentDetailO2", "ShippedOrder", "OrderSale0", "InvoiceDetailq",
                                                              "OrderDetailq", "OrderSale", "POrderPay", "ReceivPay", "VendorBalance"}));
    fx.script(QString::fromLatin1(backRoomRows));
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), QStringLiteral("1"));
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString absent = QStringLiteral("WIDGET: We have only  -3 units of this product");
    Answers answers;
    answers.byHand << QStringLiteral("units of this product");
    QString shownNotice;
    QStringList linesBeforeTheReceipt;
    bool tendered = false;
    whenShown<frmPOS>([&](frmPOS *w) {
        activate(w);
        w->printReceipt = [](int, const QString &) {};
        QTableView *items = w->DataGrid1;
        const int widget = rowShowing(items->model(), QStringLiteral("WIDGET"));
        const int gadget = rowShowing(items->model(), QStringLiteral("GADGET"));
        Person cashier;
        cashier.doubleClickCell(items, widget, Pos::ItemCol::FullName)
            .doubleClickCell(items, widget, Pos::ItemCol::FullName)
            .doubleClickCell(items, gadget, Pos::ItemCol::FullName)
            .then([&] {
                shownNotice = RoadSteps::shownNotice(w);
                for (int r = 0; r < w->DataGrid2->model()->rowCount(); ++r)
                    linesBeforeTheReceipt << cell(w->DataGrid2, r, 0).trimmed() + QLatin1Char('|') + cell(w->DataGrid2, r, 3).trimmed();
            })
            .key(Qt::Key_R, Qt::AltModifier)
            .looksFor<QMessageBox>()
            .key(Qt::Key_Return)
            .looksFor<frmTotalPOS>()
            .type(QStringLiteral("20"))
            .then([&] {
                auto *t = qobject_cast<frmTotalPOS *>(QApplication::activeModalWidget());
                tendered = t && t->txtPayment->text() == QLatin1String("20");
            })
            .key(Qt::Key_Return)
            .act();
        settle();
        w->done(QDialog::Rejected);
    });
    QVERIFY(CommandRegistry::instance().run(QStringLiteral("frmPOS")));
    QCOMPARE(shownNotice, QStringLiteral("Product is absent!  ") + absent);
    QCOMPARE(linesBeforeTheReceipt, (QStringList{QStringLiteral("WIDGET|0"), QStringLiteral("GADGET|1")}));
    QVERIFY2(tendered, qPrintable(answers.asked.join(u'|')));
    QCOMPARE(answers.asked, QStringList{absent});
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    // The widget's line left at 0 is not stored; the gadget is sold.
    QCOMPARE(TestSupport::clientRows(fx, QStringLiteral("select ProductCode, cast(round(Quantity*100) as integer) from "
                                                        "InvoiceDetail where InvNomer<>'S-1' order by ProductCode")),
             QStringList{QStringLiteral("GADGET|100")});
    QCOMPARE(widgetsAt(fx, 1), QStringList{QStringLiteral("-300")});
}

void TestRoadNoCutBelowZero::cutStaysTold_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("then"); // what the user does on the cut line before "Add row"
    QTest::newRow("work order, F2") << "WorkOrder" << "F2";
    QTest::newRow("work order, quantity cell opened") << "WorkOrder" << "double click";
    QTest::newRow("invoice, F2") << "Invoice" << "F2";
    QTest::newRow("invoice, quantity cell opened") << "Invoice" << "double click";
}

// A line of 8 gadgets is cut to the 5 there are. The user then presses F2,
// or double clicks the line's quantity, and clicks "Add row": the cut
// quantity stored again unchanged is not the user's own, and the cut stays
// told: the box before the save (F9) names it, and the line is stored at 5.
void TestRoadNoCutBelowZero::cutStaysTold()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, editor);
    QFETCH(QString, then);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("InvPay"),
                                                              QStringLiteral("OnOrder"), QStringLiteral("pAllocated"),
                                                              QStringLiteral("OrderSale0"), QStringLiteral("CustomerBalance")}));
    fx.script(QString::fromLatin1(backRoomRows));
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), QStringLiteral("1"));
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString absent = QStringLiteral("GADGET: We have only   5 units of this product");
    Answers answers;
    answers.byText.insert(QStringLiteral("units of this product"), Dialogs::Ok);
    answers.byText.insert(QStringLiteral("composition"), Dialogs::No);
    QString shownQuantity;

    const auto walk = [&](QTableView *grid, int item, int quantity, QPushButton *add,
                          const std::function<void(Person &)> &header) {
        Person person;
        header(person);
        person.clickCell(grid, 0, item)
            .type(QStringLiteral("GADGET"))
            .key(Qt::Key_Tab)
            .type(QStringLiteral("8"))
            .key(Qt::Key_Return);
        if (then == QLatin1String("F2"))
            person.key(Qt::Key_F2);
        else
            person.doubleClickCell(grid, 0, quantity);
        person.click(add)
            .then([&] { shownQuantity = cell(grid, 0, quantity); })
            .key(Qt::Key_F9)
            .act();
        settle();
    };

    bool shown = false;
    if (editor == QLatin1String("Invoice")) {
        InvoiceRequest r;
        r.pbRegim = editor;
        r.pbNew = true;
        shown = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
            walk(w->grdDataGrid, LineCol::ProductCode, LineCol::Quantity, w->cmdAdd, [&](Person &p) {
                p.click(w->txtCustomNomer).type(QStringLiteral("C0004")).key(Qt::Key_Tab);
            });
        });
    } else {
        InvoiceORequest r;
        r.pbRegim = editor;
        r.pbNew = true;
        r.pbManufacture = true;
        shown = inModal<InvoiceO>([&] { CommandRegistry::instance().openEditor(r); }, [&](InvoiceO *w) {
            walk(w->grdDataGrid, WoCol::ProductCode, WoCol::Quantity, w->cmdAdd, [&](Person &p) {
                p.click(w->txtProductNomer).key(Qt::Key_A, Qt::ControlModifier).type(QStringLiteral("KIT")).key(Qt::Key_Tab);
            });
        });
    }
    QVERIFY(shown);
    QCOMPARE(shownQuantity, QStringLiteral("5"));
    QCOMPARE(answers.asked.filter(QStringLiteral("units of this product")), QStringList{absent});
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QCOMPARE(TestSupport::clientRows(fx, QStringLiteral("select cast(round(Quantity*100) as integer) from InvoiceDetail "
                                                        "where ProductKey=903")),
             QStringList{QStringLiteral("500")});
}

}

TRO_TEST_MAIN_ON_SCREEN(roadnocutbelowzero::TestRoadNoCutBelowZero, "1024x768")
#include "tst_roadnocutbelowzero.moc"
