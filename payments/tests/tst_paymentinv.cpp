/*
 * Checks the list of payments applied to an invoice and the list of invoices under a sales order,
 * first through the functions that read and total the rows, then through the window that shows
 * them. The window tests load the same rows, set the window's public fields, call Form_Load and
 * compare grid, total and buttons. Handlers put into the shared CommandRegistry stand in for the
 * editors: they are registered before the window is built and taken out at the end of the test.
 */
#include "testsupport/EditorRecorder.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "payments/DocumentPayments.h"
#include "payments/ui/PaymentInv.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Payments;

namespace {

// Invoice 7 paid by P-1 (30 of 100 applied), P-2 (20 at rate 2, so 40) and a
// cancelled line of P-3; sales order 3 invoiced by 8 (25) and 9 (15, waiting).
const char *const paymentRows = R"SQL(
INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1,'USD','$',0,1),(2,'EUR','EUR',1,2);
INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, PaidAmount, DatePaid, Status, CurrKey, ExchangeRate)
  VALUES (1,'P-1',12,100,'2024-03-01 00:00:00',0,1,1),(2,'P-2',12,20,'2024-03-02 00:00:00',0,2,2),
         (3,'P-3',12,50,'2024-03-03 00:00:00',0,1,1);
INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status)
  VALUES ('P-2',7,'Invoice',20,0),('P-1',7,'Invoice',30,NULL),('P-3',7,'Invoice',50,2),('P-1',8,'Invoice',70,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, OrdKey, Total, Date)
  VALUES (7,'INV-7',0,0,NULL,100,'2024-03-01 00:00:00'),(8,'INV-8',0,0,3,25,'2024-03-04 00:00:00'),
         (9,'INV-9',0,1,3,15,'2024-03-05 00:00:00');
)SQL";

// Reads one column through the model from the top row down, so a comparison checks the order of
// the rows as well as their texts.
QStringList shownRows(const PaymentInv &w, int column)
{
    QStringList out;
    for (int r = 0; r < w.grdPaymentInv->model()->rowCount(); ++r)
        out << w.grdPaymentInv->model()->index(r, column).data().toString();
    return out;
}

}

class TestPaymentInv : public QObject
{
    Q_OBJECT
private slots:
    // The engine rows are global test data: Qt Test repeats every test, with its own data rows,
    // for each engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // The expected texts, such as $70.00 and 25.00, depend on two decimals.
    void initTestCase() { Module1::AmountDecimals = 2; }
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void totals_data();
    void totals();
    void paymentsOfAnInvoice();
    void invoicesOfAnOrder();
    void newPaymentRefreshes();
};

void TestPaymentInv::totals_data()
{
    QTest::addColumn<int>("currency");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    // P-1 gives 30 * 1 and P-2 gives 20 * 2, together 70. The document rate of 0 must leave that
    // sum as it is.
    QTest::newRow("home currency") << 1 << 0.0 << "$70.00";
    // The same 70 divided by the document's rate 2 is 35.00; currency 2 has SymbolPos 1, so its
    // symbol follows the amount.
    QTest::newRow("symbol after, document at rate 2") << 2 << 2.0 << "35.00 EUR";
}

// The total adds what each live payment applied to this document, at its
// payment's rate, in the document's currency.
void TestPaymentInv::totals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, currency);
    QFETCH(double, rate);
    QFETCH(QString, text);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(paymentRows));
    const ado::QueryResult rows = documentRows(ListMode::Payment, 7);
    // Invoice 7 has three lines. P-1's NULL status counts as live just like 0, while P-3's status
    // 2 drops its line.
    QCOMPARE(rows.rows, qsizetype(2));
    QCOMPARE(totalText(ListMode::Payment, rows, currency, rate), text);
    // A document without rows gives an empty text in the payment list, but "0.00" without a symbol
    // in the sold list.
    QCOMPARE(totalText(ListMode::Payment, documentRows(ListMode::Payment, 99), 1, 1), QString());
    QCOMPARE(totalText(ListMode::Sold, documentRows(ListMode::Sold, 99), 1, 1), QStringLiteral("0.00"));
}

// The live payment lines in payment order; without a payment editor there
// is no New or Edit.
void TestPaymentInv::paymentsOfAnInvoice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(paymentRows));
    PaymentInv w;
    w.pbRegim = QStringLiteral("Payment");
    w.pbInvKey = 7;
    w.pbInvNomer = QStringLiteral("INV-7");
    w.pbCurrKey = 1;
    QVERIFY(w.Form_Load());
    // The window must be shown before the button checks: isVisible() is false for every child of a
    // window that is not on screen, so they would pass without proving anything.
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Payment for the Invoice #:INV-7"));
    // P-2's line is inserted before P-1's, so this order can't come from the order of insertion.
    QCOMPARE(shownRows(w, 1), (QStringList{"P-1", "P-2"}));
    QCOMPARE(w.lblPaidTotal->text(), QStringLiteral("$70.00"));
    QVERIFY(w.grdPaymentInv->isColumnHidden(0));
    QVERIFY(!w.cmdNew->isVisible());
    QVERIFY(!w.cmdEdit->isVisible());
    QVERIFY(!w.cmdDelete->isVisible());
    if (const QByteArray shots = qgetenv("TRO_SHOT_DIR"); !shots.isEmpty())
        w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/paymentinv.png"));
}

// The approved invoices of a sales order, opened in the sales editor by a
// double click.
void TestPaymentInv::invoicesOfAnOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(paymentRows));
    QList<TestSupport::OpenedEditor> opened;
    TestSupport::recordEditors(CommandRegistry::instance(), [&opened](const TestSupport::OpenedEditor &r) {
        opened << r;
        return false;
    }, {"Invoice"});
    PaymentInv w;
    w.pbRegim = QStringLiteral("Sold");
    w.pbInvKey = 3;
    w.pbInvNomer = QStringLiteral("SO-3");
    QVERIFY(w.Form_Load());
    QCOMPARE(w.windowTitle(), QStringLiteral("Sold under the Sales Order #:SO-3"));
    QCOMPARE(w.Label1->text(), QStringLiteral("Sold Total"));
    // INV-9 belongs to the same order but has status 1, so neither its row nor its 15 may appear.
    QCOMPARE(shownRows(w, 1), QStringList{"INV-8"});
    QCOMPARE(w.lblPaidTotal->text(), QStringLiteral("25.00"));
    // With Edit hidden, the double click must still open the editor.
    w.cmdEdit->hide();
    w.grdPaymentInv->setCurrentIndex(w.grdPaymentInv->model()->index(0, 1));
    emit w.grdPaymentInv->doubleClicked(w.grdPaymentInv->currentIndex());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().key, 8);
    QVERIFY(!opened.first().pbNew);
    // The handler holds a reference to the local list, and the registry outlives this test, so an
    // empty handler replaces it.
    CommandRegistry::instance().registerEditor<InvoiceRequest>({});
}

// New opens the payment editor for the document; a saved payment is listed
// and current.
void TestPaymentInv::newPaymentRefreshes()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(paymentRows));
    TestSupport::OpenedEditor seen;
    // Plays the user who saves a payment of 30 in the editor: it stores the rows itself and
    // returns true, after which the list has to read them again.
    TestSupport::recordEditors(CommandRegistry::instance(), [&](const TestSupport::OpenedEditor &r) {
        seen = r;
        fx.exec(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, PaidAmount, Status, CurrKey, ExchangeRate) "
                               "VALUES (4,'P-4',12,30,0,1,1)"));
        fx.exec(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) "
                               "VALUES ('P-4',7,'Invoice',30,0)"));
        return true;
    }, {"Payment"});
    PaymentInv w;
    w.pbRegim = QStringLiteral("Payment");
    w.pbInvKey = 7;
    w.pbCustomer = 12;
    w.pbCurrKey = 1;
    QVERIFY(w.Form_Load());
    w.show();
    // New is on offer here because a payment editor is registered; paymentsOfAnInvoice has none.
    QVERIFY(w.cmdNew->isVisible());
    w.cmdNew->click();
    QVERIFY(w.pbNeedSave);
    QVERIFY(seen.pbNew);
    QCOMPARE(seen.pbInvKey, 7);
    QCOMPARE(seen.pbCurrKey, 1);
    QCOMPARE(seen.party, 12);
    QCOMPARE(seen.keyText, QStringLiteral("-1"));
    QCOMPARE(shownRows(w, 1), (QStringList{"P-1", "P-2", "P-4"}));
    // Rows count from 0, so the new P-4 is row 2, and the total grows from 70 to 100.
    QCOMPARE(w.grdPaymentInv->currentIndex().row(), 2);
    QCOMPARE(w.lblPaidTotal->text(), QStringLiteral("$100.00"));
    CommandRegistry::instance().registerEditor<PaymentRequest>({});
}

TRO_TEST_MAIN(TestPaymentInv)
#include "tst_paymentinv.moc"
