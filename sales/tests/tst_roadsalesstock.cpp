// Which stock the stock check of a sales document's line reads. A document
// whose screen shows its location box checks the stock there; one whose
// screen shows none (the estimate's default screen) checks the stock of all
// locations, as the point of sale does, so that it never warns about a
// location the user cannot see. The shop holds its five widgets at "Store"
// and none at the company's own location. Typed at a person's pace, saved,
// on both engines.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "templates/store/TemplateStore.h"
#include "testsupport/EngineClient.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace roadsalesstock {

using namespace Sales;
using namespace RoadSteps;

// The company's own location and "Store"; five widgets received at Store.
const char *const stockRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company'),(2,'Store','Store');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,0,20,8,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, SalesTaxCode, CurrKey)
  VALUES (4,'C0004','Tour Test Shop','Tour Test Shop','12 Harbour Road',1,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,2);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDGET','Brass widget',5,8,8,8,2,0,2);
)SQL";

class TestRoadSalesStock : public QObject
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
    void init() { logInAsAdmin(); }

    void stockOfTheLocationShown_data();
    void stockOfTheLocationShown();
};

void TestRoadSalesStock::stockOfTheLocationShown_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("locationBox"); // "" as the kind's default screen has it, "shown" or "hidden"
    QTest::addColumn<QString>("quantity");    // typed
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QString>("notice");      // the stock warning ("" none)
    QTest::addColumn<QString>("stored");      // the line's quantity as saved
    QTest::newRow("estimate, no location box, 3 of the 5 at Store") << "Estimate" << "" << "3" << "1" << "" << "3";
    QTest::newRow("estimate, no location box, 8 of the 5 at Store, cut") << "Estimate" << "" << "8" << "1" << "5" << "5";
    QTest::newRow("estimate, no location box, 8 of the 5 at Store") << "Estimate" << "" << "8" << "0" << "5" << "8";
    QTest::newRow("invoice from the company's own location, cut") << "Invoice" << "" << "3" << "1" << "0" << "0";
    QTest::newRow("estimate whose screen shows its location") << "Estimate" << "shown" << "3" << "0" << "0" << "3";
    // An invoice takes its lines out of its location whether its screen
    // shows it or not, and its save checks the stock there.
    QTest::newRow("invoice whose screen hides its location, cut") << "Invoice" << "hidden" << "3" << "1" << "0" << "0";
}

// A new document opened as the main window's New opens it › the customer's
// number typed, Tab › WIDGET typed into the first line, Enter › the quantity
// typed, Enter › Save. The stock warning reads the location the screen
// shows, or every location when it shows none, but an invoice always reads
// the location it takes its lines out of; with "Don't allow negative
// stocks" the line is cut to that stock. The warning shows in the window's
// notice strip, and in the box at the save, the widget's line named.
void TestRoadSalesStock::stockOfTheLocationShown()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, locationBox);
    QFETCH(QString, quantity);
    QFETCH(QString, negativeStock);
    QFETCH(QString, notice);
    QFETCH(QString, stored);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("InvPay"),
                                                              QStringLiteral("OrderSale0"), QStringLiteral("CustomerBalance")}));
    fx.script(QString::fromLatin1(stockRows));
    if (!locationBox.isEmpty()) {
        // The kind's screen template stored with its "Location" row changed.
        QVERIFY(!Templates::comboTemplates(kind).isEmpty());
        const bool shown = locationBox == QLatin1String("shown");
        fx.exec(QStringLiteral("UPDATE Template SET TemplateScreen = replace(TemplateScreen, ?, ?) WHERE FormName = ?"),
                {shown ? QStringLiteral("scrHead,check,17,0,") : QStringLiteral("scrHead,check,17,1,"),
                 shown ? QStringLiteral("scrHead,check,17,1,") : QStringLiteral("scrHead,check,17,0,"), kind});
    }
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), negativeStock);
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString absent = QStringLiteral("WIDGET: We have only   %1 units of this product").arg(notice);
    Answers answers;
    if (!notice.isEmpty())
        answers.byText.insert(absent, Dialogs::Ok);
    int saved = 0;
    InvoiceRequest r;
    r.pbRegim = kind;
    r.pbNew = true;
    const bool shown = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
        // The location box as the screen template has it.
        const bool boxShown = locationBox == QLatin1String("shown") || (locationBox.isEmpty() && kind == QLatin1String("Invoice"));
        QCOMPARE(w->cmbWarehouse->isVisible(), boxShown);
        if (boxShown)
            QCOMPARE(w->cmbWarehouse->currentText(), QStringLiteral("_Company"));
        QCOMPARE(QApplication::focusWidget(), w->txtCustomNomer);
        double customer = 0;
        QString shownQuantity, shownBeforeTheSave;
        Person()
            .type(QStringLiteral("C0004"))
            .key(Qt::Key_Tab)
            .then([&] { customer = w->doc.headerNumber(QStringLiteral("Customer")); })
            .clickCell(w->grdDataGrid, 0, LineCol::ProductCode)
            .type(QStringLiteral("WIDGET"))
            .key(Qt::Key_Return)
            .type(quantity)
            .key(Qt::Key_Return)
            .then([&] {
                shownQuantity = cell(w->grdDataGrid, 0, LineCol::Quantity);
                shownBeforeTheSave = shownNotice(w);
                saveWindowShot(w, QStringLiteral("sales-stock-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
            })
            .click(w->cmdUpdate)
            .act();
        QCOMPARE(customer, 4.0);
        QCOMPARE(shownQuantity, stored);
        QCOMPARE(shownBeforeTheSave, notice.isEmpty() ? QString() : QStringLiteral("Product is absent!  ") + absent);
        QVERIFY2(!w->doc.changed, qPrintable(answers.asked.join(u'|')));
        saved = w->pbInvKey;
        click(w->cmdClose);
    });
    QVERIFY(shown);
    QCOMPARE(answers.asked.filter(QStringLiteral("units of this product")),
             notice.isEmpty() ? QStringList() : QStringList{absent});
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY(saved > 0);
    const QString lines = kind == QLatin1String("Estimate") ? QStringLiteral("EstimateDetail") : QStringLiteral("InvoiceDetail");
    QCOMPARE(TestSupport::clientRows(fx, QStringLiteral("select cast(round(Quantity*100) as integer) from %1 where ProductKey=1")
                                             .arg(lines)),
             QStringList{QString::number(stored.toInt() * 100)});
}

}

TRO_TEST_MAIN_ON_SCREEN(roadsalesstock::TestRoadSalesStock, "1024x768")
#include "tst_roadsalesstock.moc"
