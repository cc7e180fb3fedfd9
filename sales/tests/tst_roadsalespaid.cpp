// What the status line of an invoice or a sales order says about its
// payments. A stored document of 144.00 is opened as its list opens it and
// paid through "Paid Amount" › New, the amount typed into the payment's line
// and saved with F9: paid in part it says that payments were applied, paid
// in full that it was already paid; opened again it says the same. Either
// way its customer can no longer be changed. On both engines.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "payments/PaymentDocument.h"
#include "payments/ui/Payment.h"
#include "payments/ui/PaymentInv.h"
#include "payments/ui/PaymentsCommands.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace roadsalespaid {

using namespace RoadSteps;

// One customer, an invoice and a sales order of 144.00 each (two widgets at
// 72.00, no tax), nothing paid yet.
const char *const paidRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,0,72,40,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, SalesTaxCode, CurrKey)
  VALUES (4,'C0004','Tour Test Shop','Tour Test Shop','12 Harbour Road',1,1);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, TaxCodeCust,
                     SubTotal, Total, BalanceDue)
  VALUES (21,'INV-21',0,'2026-02-02 00:00:00',4,0,1,1,1,1,144,144,144);
INSERT INTO InvoiceDetail (InvNomer, ProductKey, ProductCode, Description, Taxable, Quantity, UnitPrice, Extention, Warehouse, Status, ItemType)
  VALUES ('INV-21',1,'WIDGET','Brass widget','N',2,72,144,1,0,2);
INSERT INTO SOrder (InvKey, InvNomer, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, TaxCodeCust, SubTotal, Total, BalanceDue)
  VALUES (31,'SO-31','2026-02-02 00:00:00',4,0,1,1,1,1,144,144,144);
INSERT INTO OrderDetail (InvNomer, ProductKey, ProductCode, Description, Taxable, Quantity, UnitPrice, Extention, Warehouse, Status, ItemType)
  VALUES ('SO-31',1,'WIDGET','Brass widget','N',2,72,144,1,0,2);
INSERT INTO LastNum (PKey, InvNomer, SOrdNomer, PaymentNomer) VALUES (1,'INV-21','SO-31','000000');
)SQL";

QStringList paidViews()
{
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetaili"),
                                  QStringLiteral("PaymentDetaili2"), QStringLiteral("PaymentDetailO"),
                                  QStringLiteral("PaymentDetailO2"), QStringLiteral("OrderSale"), QStringLiteral("OrderSale0"),
                                  QStringLiteral("ShippedOrder"), QStringLiteral("CustomerBalance"),
                                  QStringLiteral("PaymentApply0")});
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

class TestRoadSalesPaid : public QObject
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
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init() { logInAsAdmin(); }

    void statusLineAfterPayments_data();
    void statusLineAfterPayments();
};

void TestRoadSalesPaid::statusLineAfterPayments_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("paid");    // typed into the payment's line
    QTest::addColumn<QString>("balance"); // the balance box afterwards
    QTest::addColumn<QString>("status");
    QTest::newRow("invoice paid in part") << "Invoice" << 21 << "84" << "60.00"
                                          << "Payments were already applied to this Invoice";
    QTest::newRow("invoice paid in full") << "Invoice" << 21 << "144" << "0.00" << "This Invoice was already paid";
    QTest::newRow("sales order paid in part") << "Order" << 31 << "84" << "60.00"
                                              << "Payments were already applied to this Order";
    QTest::newRow("sales order paid in full") << "Order" << 31 << "144" << "0.00" << "This Order was already paid";
}

// The stored document opened as its list opens it › "Paid Amount" › New ›
// the amount typed into the payment's line › F9 › the payment and the
// payments window closed: the status line, the balance and the locked
// customer box. Closed and opened again: the same status line.
void TestRoadSalesPaid::statusLineAfterPayments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(QString, paid);
    QFETCH(QString, balance);
    QFETCH(QString, status);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paidViews());
    fx.script(QString::fromLatin1(paidRows));
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    Answers answers;

    InvoiceRequest r;
    r.pbRegim = kind;
    r.key = key;
    r.pbNew = false;
    bool paymentSaved = false;
    const bool shown = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
        QCOMPARE(w->StatusBar1->text(), QString());
        QVERIFY(w->txtCustomNomer->isEnabled());
        whenShown<PaymentInv>([&](PaymentInv *payments) {
            const Closing closingList{payments};
            activate(payments);
            whenShown<Payment>([&](Payment *pay) {
                const Closing closing{pay};
                activate(pay);
                QCOMPARE(pay->doc.lineCount(), 1);
                typeCell(pay->grdDataGrid, 0, Payments::PayCol::PaidAmount, paid);
                QTest::keyClick(focused(pay), Qt::Key_F9);
                settle();
                paymentSaved = !pay->cmdUpdate->isEnabled();
                click(pay->cmdClose);
            });
            click(payments->cmdNew);
            settle();
            click(payments->cmdClose);
        });
        click(w->cmdPaid);
        settle();
        QVERIFY2(paymentSaved, qPrintable(answers.asked.join(u'|')));
        QCOMPARE(w->StatusBar1->text(), status);
        QCOMPARE(w->txtFields[18]->text(), balance);
        QVERIFY(!w->txtCustomNomer->isEnabled());
        QVERIFY(!w->cmdCustomer->isEnabled());
        saveWindowShot(w, QStringLiteral("sales-paid-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        click(w->cmdClose);
    });
    QVERIFY(shown);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));

    // Opened again from its list: the same words, the customer still locked.
    const bool again = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
        QCOMPARE(w->StatusBar1->text(), status);
        QCOMPARE(w->txtFields[18]->text(), balance);
        QVERIFY(!w->txtCustomNomer->isEnabled());
        click(w->cmdClose);
    });
    QVERIFY(again);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
}

}

TRO_TEST_MAIN_ON_SCREEN(roadsalespaid::TestRoadSalesPaid, "1024x768")
#include "tst_roadsalespaid.moc"
