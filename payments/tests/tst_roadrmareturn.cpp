// Goods a customer returns against a return-merchandise ticket go back where
// the ticket keeps them. The ticket of a customer at location "Back Room" is
// opened as its list opens it; "NewTransaction" › "Returned from customer" ›
// OK opens the return invoice, which starts at the ticket's location with the
// customer's addresses, tax code and terms, as choosing the customer gives
// (the customer box is locked to the ticket's customer). Two widgets typed
// in and saved: the Back Room's stock rises by two and the company's own
// location keeps its stock; the printed return invoice names the customer's
// address under "Bill to:". On both engines.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "payments/ui/CustomerRMA.h"
#include "payments/ui/PaymentsCommands.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "sales/SalesDocument.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace roadrmareturn {

using namespace RoadSteps;

// Two locations, the widget in stock at both (five in the shop, two in the
// back room), payment terms, the taxed code, and customer Ann's ticket RMA-1
// at the back room.
const char *const returnRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
DELETE FROM StatusRMA;
INSERT INTO StatusRMA (StatusCode, StatusName) VALUES (0,'Issued'),(1,'Received from customer'),(6,'Closed');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company'),(2,'Back Room','Back Room');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0),(2,'Tax','Taxable',1);
INSERT INTO PaymentTerms (PKey, PaymentTerm, StdDueDays, Inactive) VALUES (3,'Net 30',30,0);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,1,40,25,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingCity, BillingPostalCode,
                      ShippAddress1, ShippCity, SalesTaxCode, CurrKey, Terms)
  VALUES (12,'C-12','Ann Ltd','Ann Ltd','1 Hill Rd','Springfield','SP1 1AA','9 Dock Lane','Springfield',2,1,3);
INSERT INTO CustomerRMA (InvKey, InvNomer, IssuedDate, Customer, StatusRMA, Warehouse) VALUES (1,'RMA-1','2026-03-01 00:00:00',12,0,2);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDGET','Brass widget',5,25,25,25,1,0,2),('R-1',1,'WIDGET','Brass widget',2,25,25,25,2,0,2);
)SQL";

QStringList returnViews()
{
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetaili"),
                                  QStringLiteral("PaymentDetailO"), QStringLiteral("PaymentDetailVenO"),
                                  QStringLiteral("PaymentDetailVenR"), QStringLiteral("Stock"),
                                  QStringLiteral("InvoiceDetailq")});
}

// Closes a window once the steps taken in it end, whatever they found, so
// that a failed step leaves none waiting for a user.
struct Closing
{
    QDialog *d;
    ~Closing()
    {
        settle();
        if (d->isVisible())
            d->done(QDialog::Rejected);
    }
};

// Stock of the widget per location, received less issued, as "location|quantity".
QStringList stockByLocation(const SharedConnectionFixture &fx)
{
    return fx.rows(QStringLiteral(
        "select Warehouse, sum(q) from (select Warehouse, ToDayReceiv as q from ReceiverDetail where ProductKey=1 "
        "union all select Warehouse, -Quantity as q from InvoiceDetail where ProductKey=1) moves "
        "group by Warehouse order by Warehouse"));
}

// Whole numbers as "2", whatever the engine's number type writes.
QStringList wholeNumbers(QStringList rows)
{
    for (QString &row : rows) {
        QStringList v = row.split(u'|');
        for (QString &x : v)
            x = QString::number(x.toDouble(), 'g', 15);
        row = v.join(u'|');
    }
    return rows;
}

class TestRoadRmaReturn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerPaymentsCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init() { logInAsAdmin(); }

    void returnedGoodsGoToTheTicketsLocation();
};

// The ticket opened › NewTransaction › "Returned from customer" clicked › OK
// › the return invoice: its location, bill-to lines, tax code and terms
// checked as the user sees them › a cell of the first line clicked, WIDGET,
// Enter, -2, Enter › Save › Preview (the page read) › Close › the ticket
// shows the link › Close.
void TestRoadRmaReturn::returnedGoodsGoToTheTicketsLocation()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, returnViews());
    fx.script(QString::fromLatin1(returnRows));
    if (fx.isServer())
        for (const char *t : {"customerrmadocs|pkey", "invoice|invkey", "invoicedetail|invdetkey"}) {
            const QStringList p = QString::fromLatin1(t).split(QLatin1Char('|'));
            fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 100)").arg(p[0], p[1]));
        }
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(wholeNumbers(stockByLocation(fx)), (QStringList{QStringLiteral("1|5"), QStringLiteral("2|2")}));
    Answers answers;
    QStringList page;
    bool chosen = false, invoiceShown = false, previewed = false;
    int returned = 0;

    // The return invoice, as it opens from the ticket.
    const auto returnInvoice = [&](Invoice *w) {
        invoiceShown = true;
        const Closing closing{w};
        activate(w);
        QCOMPARE(w->cmbWarehouse->currentText(), QStringLiteral("Back Room"));
        QCOMPARE(w->txtCustomNomer->text(), QStringLiteral("C-12"));
        QVERIFY(!w->txtCustomNomer->isEnabled());
        QCOMPARE(w->txtFields[28]->text(), QStringLiteral("1 Hill Rd"));
        QCOMPARE(w->txtFields[27]->text(), QStringLiteral("Springfield"));
        QCOMPARE(w->txtFields[26]->text(), QStringLiteral("SP1 1AA"));
        QCOMPARE(w->txtFields[5]->text(), QStringLiteral("9 Dock Lane"));
        QCOMPARE(w->cmbTaxCustomer->currentText(), QStringLiteral("Tax"));
        QCOMPARE(w->cmbPaymentTerms->currentText(), QStringLiteral("Net 30"));
        clickCell(w->grdDataGrid, 0, Sales::LineCol::ProductCode);
        typeKeys(w->grdDataGrid, QStringLiteral("WIDGET"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        typeKeys(w->grdDataGrid, QStringLiteral("-2"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        saveWindowShot(w, QStringLiteral("rma-return-invoice"));
        click(w->cmdUpdate);
        settle();
        QVERIFY2(!w->doc.changed, qPrintable(answers.asked.join(u'|')));
        returned = w->pbInvKey;
        whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
            previewed = true;
            page = PreviewPages::texts(*p);
            QTest::mouseClick(p->cmdClose, Qt::LeftButton);
        });
        click(w->cmdPreview);
        settle();
        click(w->cmdClose);
    };

    CustomerRMARequest r;
    r.key = 1;
    r.pbNew = false;
    const bool shown = inModal<CustomerRMA>([&] { CommandRegistry::instance().openEditor(r); }, [&](CustomerRMA *t) {
        QCOMPARE(t->cmbWarehouse->currentText(), QStringLiteral("Back Room"));
        whenShown<frmRMAtransaction>([&](frmRMAtransaction *d) {
            const Closing closing{d};
            activate(d);
            click(d->optTransaction[1]);
            chosen = d->optTransaction[1]->isChecked();
            whenShown<Invoice>(returnInvoice);
            click(d->OKButton);
        });
        click(t->cmdNewTransaction);
        settle();
        QVERIFY(chosen);
        QVERIFY(invoiceShown);
        QCOMPARE(t->grdDataGrid->model()->rowCount(), 1);
        saveWindowShot(t, QStringLiteral("rma-return-ticket"));
        click(t->cmdClose);
    });
    QVERIFY(shown);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY(returned > 0);

    // Stored at the ticket's location, header and lines alike.
    QCOMPARE(fx.rows(QStringLiteral("select Warehouse, Customer, BillAddress1, TaxCodeCust, TermPkey, Terms from Invoice "
                                    "where InvKey=%1").arg(returned)),
             QStringList{QStringLiteral("2|12|1 Hill Rd|2|3|Net 30")});
    QCOMPARE(wholeNumbers(fx.rows(QStringLiteral("select d.Warehouse, d.Quantity from InvoiceDetail d join Invoice i "
                                                 "on d.InvNomer = i.InvNomer where i.InvKey=%1").arg(returned))),
             QStringList{QStringLiteral("2|-2")});
    QCOMPARE(fx.rows(QStringLiteral("select DocName, InvKey from CustomerRMAdocs where RMAkey=1")),
             QStringList{QStringLiteral("Returned from Customer|%1").arg(returned)});
    // The goods are back in the back room; the shop's stock is as it was.
    QCOMPARE(wholeNumbers(stockByLocation(fx)), (QStringList{QStringLiteral("1|5"), QStringLiteral("2|4")}));
    // The printed return invoice bills the customer at its address.
    QVERIFY(previewed);
    QVERIFY2(PreviewPages::inOrder(page, {QStringLiteral("Bill to:"), QStringLiteral("1 Hill Rd"), QStringLiteral("Springfield"),
                                          QStringLiteral("SP1 1AA")}),
             qPrintable(page.join(u'|')));
    QVERIFY2(page.contains(QStringLiteral("Net 30")), qPrintable(page.join(u'|')));
}

}

TRO_TEST_MAIN_ON_SCREEN(roadrmareturn::TestRoadRmaReturn, "1024x768")
#include "tst_roadrmareturn.moc"
