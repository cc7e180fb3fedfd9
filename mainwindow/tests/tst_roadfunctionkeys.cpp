// The function keys of every document editor do what its buttons say,
// whatever cell of the line grid is current: a person types an item and its
// quantity, Enter, then F2 ("Add row, F2") for a new line and types the next
// item and its quantity. The grid's own use of F2 (opening the current cell
// for editing) must not take the key first: the new item would be typed
// into the line above. Keys sent one at a time at a person's pace, on both
// engines. The payment editor's grid as well.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "payments/PaymentDocument.h"
#include "payments/tests/PaymentFixture.h"
#include "payments/ui/Payment.h"
#include "platform/Dialogs.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/ReceiverDocument.h"
#include "purchasing/ui/POrder.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "purchasing/ui/Receiver.h"
#include "sales/SalesDocument.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/ui/InvoiceO.h"
#include "workorders/ui/WorkOrdersCommands.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace roadfunctionkeys {

using namespace RoadSteps;
using namespace Sales;
using namespace WorkOrders;
using namespace Purchasing;
using namespace PaymentTests;
using namespace Payments;

// WIDGET sells at 9.10 and is bought at 4.00; both items in stock.
const char *const keyShopRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Main','Main'),(2,'Back Room','Back Room');
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (PKey, CurrCode, ExchangeRate) VALUES (1,'USD',1);
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, PODescription, ProdType, TaxInv, TaxPO,
                     SalesPrice, ListPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget','Brass widget',2,0,0,9.10,4,4,0),
         (2,'GADGET','GADGET','GADGET','Steel gadget','Steel gadget',2,0,0,12.35,5,5,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, SalesTaxCode, CurrKey)
  VALUES (4,'C0004','Tour Test Shop','Tour Test Shop','12 Harbour Road',1,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1,1,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDGET','Brass widget',10,4,4,4,1,0,2),('R-1',2,'GADGET','Steel gadget',10,5,5,5,1,0,2);
)SQL";

// Where an editor's lines show their item, quantity and price.
struct Columns
{
    int item, quantity, price;
};

Columns columnsOf(const QString &editor)
{
    if (editor == QLatin1String("POrder"))
        return {POLineCol::ProductCode, POLineCol::Quantity, POLineCol::UnitPrice};
    if (editor == QLatin1String("Receiver"))
        return {RecvCol::ProductCode, RecvCol::ToDayReceiv, RecvCol::ReceivPrice};
    if (editor == QLatin1String("WorkOrder") || editor == QLatin1String("Transfer"))
        return {WoCol::ProductCode, WoCol::Quantity, WoCol::UnitPrice};
    return {LineCol::ProductCode, LineCol::Quantity, LineCol::Price};
}

// "item|quantity|price" of every line with an item (the quantity as a
// number, however the editor formats it).
QStringList itemLines(QTableView *grid, const Columns &c)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (!cell(grid, r, c.item).trimmed().isEmpty())
            out << cell(grid, r, c.item).trimmed() + QLatin1Char('|')
                    + QString::number(QLocale::c().toDouble(cell(grid, r, c.quantity).trimmed())) + QLatin1Char('|')
                    + cell(grid, r, c.price);
    return out;
}

class TestRoadFunctionKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerPurchasingCommands(CommandRegistry::instance(), AppContext::current());
        registerWorkOrdersCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init() { logInAsAdmin(); }

    void addRowKeyAddsARow_data();
    void addRowKeyAddsARow();
    void addRowKeyInThePaymentGrid();
};

void TestRoadFunctionKeys::addRowKeyAddsARow_data()
{
    QTest::addColumn<QString>("editor"); // the kind the editor opens for
    QTest::addColumn<QString>("price");  // WIDGET's price as its line shows it
    QTest::newRow("invoice") << "Invoice" << "9.10";
    QTest::newRow("sales receipt") << "SaleReceipt" << "9.10";
    QTest::newRow("sales order") << "Order" << "9.10";
    QTest::newRow("estimate") << "Estimate" << "9.10";
    QTest::newRow("purchase order") << "POrder" << "4.00";
    QTest::newRow("item receipt") << "Receiver" << "4.00";
    QTest::newRow("work order") << "WorkOrder" << "9.10";
    QTest::newRow("transfer") << "Transfer" << "9.10";
}

// A new document opened as the main window's New opens it (a sales
// document's customer typed first, Tab). A click on the first item cell,
// WIDGET, Enter, 2, Enter; F2; GADGET, Tab, 1, Tab. The window adds a line
// for GADGET, and WIDGET's line keeps its quantity and price.
void TestRoadFunctionKeys::addRowKeyAddsARow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, editor);
    QFETCH(QString, price);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("InvPay"),
                                                              QStringLiteral("OnOrder"), QStringLiteral("pAllocated"),
                                                              QStringLiteral("OrderSale0"), QStringLiteral("CustomerBalance"),
                                                              QStringLiteral("POrderPay"), QStringLiteral("ReceivPay"),
                                                              QStringLiteral("VendorBalance")}));
    fx.script(QString::fromLatin1(keyShopRows));
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    Answers answers;
    const Columns c = columnsOf(editor);
    QStringList lines;
    int currentRow = -1;

    const auto walk = [&](QWidget *w, QTableView *grid, QLineEdit *customer) {
        Person person;
        if (customer)
            person.click(customer).type(QStringLiteral("C0004")).key(Qt::Key_Tab);
        person.clickCell(grid, 0, c.item)
            .type(QStringLiteral("WIDGET"))
            .key(Qt::Key_Return)
            .type(QStringLiteral("2"))
            .key(Qt::Key_Return)
            .key(Qt::Key_F2)
            .type(QStringLiteral("GADGET"))
            .key(Qt::Key_Tab)
            .type(QStringLiteral("1"))
            .key(Qt::Key_Tab)
            .act();
        settle();
        lines = itemLines(grid, c);
        currentRow = grid->currentIndex().row();
        Q_UNUSED(w);
    };

    bool shown = false;
    if (editor == QLatin1String("POrder")) {
        POrderRequest r;
        r.pbRegim = editor;
        r.pbNew = true;
        shown = inModal<POrder>([&] { CommandRegistry::instance().openEditor(r); },
                                [&](POrder *w) { walk(w, w->grdDataGrid, nullptr); });
    } else if (editor == QLatin1String("Receiver")) {
        ReceiverRequest r;
        r.pbRegim = editor;
        r.pbNew = true;
        shown = inModal<Receiver>([&] { CommandRegistry::instance().openEditor(r); },
                                  [&](Receiver *w) { walk(w, w->grdDataGrid, nullptr); });
    } else if (editor == QLatin1String("WorkOrder") || editor == QLatin1String("Transfer")) {
        InvoiceORequest r;
        r.pbRegim = editor;
        r.pbNew = true;
        shown = inModal<InvoiceO>([&] { CommandRegistry::instance().openEditor(r); },
                                  [&](InvoiceO *w) { walk(w, w->grdDataGrid, nullptr); });
    } else {
        InvoiceRequest r;
        r.pbRegim = editor;
        r.pbNew = true;
        shown = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); },
                                 [&](Invoice *w) { walk(w, w->grdDataGrid, w->txtCustomNomer); });
    }
    QVERIFY2(shown, qPrintable(answers.asked.join(u'|')));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.value(0), QStringLiteral("WIDGET|2|") + price);
    QCOMPARE(lines.value(1).section(QLatin1Char('|'), 0, 1), QStringLiteral("GADGET|1"));
    QCOMPARE(currentRow, 1);
}

// A customer payment: F2 for a line, F4 applies an invoice (the picker
// answered with invoice 8), a click on the line's paid amount, F2: the
// window adds a second line, and no cell of the first is opened for typing.
void TestRoadFunctionKeys::addRowKeyInThePaymentGrid()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    Answers answers;
    Payment w;
    w.pbCustomer = 12;
    w.documentPicker = [](QWidget *, const QString &, int) { return 8; };
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    activate(&w);
    int linesBefore = 0;
    Person()
        .key(Qt::Key_F2)
        .key(Qt::Key_F4)
        .then([&] { linesBefore = w.doc.lineCount(); })
        .clickCell(w.grdDataGrid, 0, PayCol::PaidAmount)
        .key(Qt::Key_F2)
        .act();
    settle();
    QCOMPARE(linesBefore, 1);
    QCOMPARE(w.doc.lineCount(), 2);
    QCOMPARE(w.grdDataGrid->currentIndex().row(), 1);
    QVERIFY(!w.grdDataGrid->indexWidget(w.grdDataGrid->model()->index(0, PayCol::PaidAmount)));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
}

}

TRO_TEST_MAIN_ON_SCREEN(roadfunctionkeys::TestRoadFunctionKeys, "1024x768")
#include "tst_roadfunctionkeys.moc"
