// Paying an invoice or a purchase order in full: the payment is of what is
// still due (cancelled payments count nowhere), nothing is written when
// nothing is due, the dates, the party and the method of the rows written,
// and the right to take payments.
#include "core/Module1.h"
#include "core/Session.h"
#include "sales/PayInFull.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QDate>
#include <QtTest>

using PaidList = QList<QPair<double, int>>;

// Checks the payments that Module1 writes when an invoice or a purchase order is paid in full.
// Each test puts its documents into the database with plain SQL through a SharedConnectionFixture
// for the engine of the current global data row, calls the Module1 function, then reads the
// written rows back with SQL. The logged-in user and the amount decimals are global state in
// Module1, so init sets them again before each test and data row. The connections are shared
// between tests and released once at the end.
class TestPayInFull : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // rightChecked leaves a clerk with few rights logged in; without this fresh admin login,
    // whatever runs next would be refused its payment.
    void init()
    {
        Module1::AmountDecimals = 2;
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void invoiceBalance_data();
    void invoiceBalance();
    void vendorPayment();
    void methodAddedFirst();
    void rightChecked();
};

namespace {

// Invoice 7 (number I-7, dated 2015-03-02, customer 13, euro at 1.25) with a
// total; payments of it: (amount, payment status) pairs.
void invoiceWithPayments(const SharedConnectionFixture &fx, double total, const PaidList &paid)
{
    // Currency 2 and rate 1.25 differ from the 1 and 1 used for the purchase order, so finding
    // them on the payment shows they came from the invoice.
    fx.exec(QStringLiteral("insert into Invoice (InvKey, InvNomer, TxnType, Status, Date, Customer, Total, CurrKey, "
                           "ExchangeRate) values (7, 'I-7', 0, 0, '2015-03-02 00:00:00', 13, ?, 2, 1.25)"),
            {total});
    // Numbers the payments P-1, P-2 and so on; the number is what ties a payment to its line.
    int n = 0;
    for (const auto &[amount, status] : paid) {
        const QString number = QStringLiteral("P-%1").arg(++n);
        // The status goes into the payment row only; the line below gets status 0 even for a
        // cancelled payment. With a total of 100 and {40, 1}, adding up the lines alone would
        // leave 60 due, while the test expects 100.
        fx.exec(QStringLiteral("insert into Payment (PaymentNomer, Customer, PaidAmount, Status, Date) values (?, 13, ?, ?, "
                               "'2015-03-05 00:00:00')"),
                {number, amount, status});
        fx.exec(QStringLiteral("insert into PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status, InvNomer) "
                               "values (?, 7, 'Invoice', ?, 0, 'I-7')"),
                {number, amount});
    }
}

}

void TestPayInFull::invoiceBalance_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<PaidList>("paid");
    QTest::addColumn<double>("payment"); // 0: none written

    QTest::newRow("unpaid") << 100.0 << PaidList{} << 100.0;
    QTest::newRow("partly paid") << 100.0 << PaidList{{40.0, 0}} << 60.0;
    QTest::newRow("cancelled payment counts nowhere") << 100.0 << PaidList{{40.0, 1}} << 100.0;
    QTest::newRow("paid in full") << 100.0 << PaidList{{60.0, 0}, {40.0, 0}} << 0.0;
    // 100 - 120 is -20: an overpaid invoice must give no payment, not a negative one.
    QTest::newRow("overpaid") << 100.0 << PaidList{{120.0, 0}} << 0.0;
    QTest::newRow("total of 0") << 0.0 << PaidList{} << 0.0;
    // 10.1 - 3.3 must come out as 6.8, also in the text comparison of the payment line.
    QTest::newRow("cents") << 10.1 << PaidList{{3.3, 0}} << 6.8;
}

void TestPayInFull::invoiceBalance()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(double, total);
    QFETCH(PaidList, paid);
    QFETCH(double, payment);
    SharedConnectionFixture fx(engine);
    invoiceWithPayments(fx, total, paid);
    // Taken before the call and sorted by key, so that the two lists can be compared row by row;
    // SQL promises no order without it.
    const QStringList before = fx.rows(QStringLiteral("select * from Payment order by PaymentKey"))
        + fx.rows(QStringLiteral("select * from PaymentDetail order by PayDetKey"));

    const int key = Module1::PayInvoiceInFull(7, QString());
    // An exact comparison is enough here, since the value is the literal from the data row and not
    // a computed one.
    if (payment == 0) {
        QCOMPARE(key, 0);
        QCOMPARE(fx.rows(QStringLiteral("select * from Payment order by PaymentKey"))
                     + fx.rows(QStringLiteral("select * from PaymentDetail order by PayDetKey")),
                 before);
        return;
    }
    QVERIFY(key > 0);
    // Lines refer to their payment by number, not by key, so the number is needed to find them.
    const QString number = fx.scalar(QStringLiteral("select PaymentNomer from Payment where PaymentKey=?"), {key}).toString();
    QCOMPARE(fx.scalar(QStringLiteral("select PaidAmount from Payment where PaymentKey=?"), {key}).toDouble(), payment);
    QCOMPARE(fx.scalar(QStringLiteral("select Customer from Payment where PaymentKey=?"), {key}).toInt(), 13);
    QCOMPARE(fx.scalar(QStringLiteral("select CurrKey from Payment where PaymentKey=?"), {key}).toInt(), 2);
    QCOMPARE(fx.scalar(QStringLiteral("select ExchangeRate from Payment where PaymentKey=?"), {key}).toDouble(), 1.25);
    // No method named: the column keeps what a new row has.
    QCOMPARE(fx.scalar(QStringLiteral("select PaymentMethod from Payment where PaymentKey=?"), {key}).toInt(), 0);
    // The payment is dated today, its line carries the invoice's date and balance.
    QCOMPARE(fx.scalar(QStringLiteral("select DatePaid from Payment where PaymentKey=?"), {key}).toDate(),
             QDate::currentDate());
    QCOMPARE(fx.scalar(QStringLiteral("select Date from Payment where PaymentKey=?"), {key}).toDate(),
             QDate::currentDate());
    // The number is put into the SQL text as a quoted literal in place of the question mark.
    // PaidAmount and BalanceDue must both equal the payment, the balance being what was due before
    // it: "partly paid" expects Invoice|7|I-7|60|60.
    QCOMPARE(fx.rows(QStringLiteral("select Payment, InvKey, InvNomer, PaidAmount, BalanceDue from PaymentDetail "
                                    "where PaymentNomer=?")
                         .replace(QLatin1Char('?'), QLatin1Char('\'') + number + QLatin1Char('\''))),
             QStringList{QStringLiteral("Invoice|7|I-7|%1|%1").arg(payment)});
    QCOMPARE(fx.scalar(QStringLiteral("select Date from PaymentDetail where PaymentNomer=?"), {number}).toDate(),
             QDate(2015, 3, 2));
    // Nothing is due any more.
    QCOMPARE(Module1::InvoiceBalanceDue(7), 0.0);
    // The payment just written counts as paid, so a repeated call writes no second one.
    QCOMPARE(Module1::PayInvoiceInFull(7, QString()), 0);
}

void TestPayInFull::vendorPayment()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // 250 less the 50 already paid leaves 200. The vendor's key 9 stands in the Customer column of
    // PaymentVen, and the order's key 4 in InvKey of its lines.
    fx.exec("insert into POrder (POrdKey, POrdNomer, Vendor, Date, Total, CurrKey, ExchangeRate, Status) "
            "values (4, 'PO-4', 9, '2015-04-01 00:00:00', 250, 1, 1, 0)");
    fx.exec("insert into PaymentVen (PaymentNomer, Customer, PaidAmount, Status) values ('V-1', 9, 50, 0)");
    fx.exec("insert into PaymentDetailVen (PaymentNomer, InvKey, Payment, PaidAmount, Status) values ('V-1', 4, 'POrder', 50, 0)");
    // A customer payment line of the same key is another document's.
    fx.exec("insert into Payment (PaymentNomer, Customer, PaidAmount, Status) values ('C-1', 9, 70, 0)");
    // If this line were counted too, 130 would be due instead of 200.
    fx.exec("insert into PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) values ('C-1', 4, 'Invoice', 70, 0)");

    const int key = Module1::PayPOrderInFull(4, QString());
    QVERIFY(key > 0);
    // Still only C-1: the new payment went to the vendor table.
    QCOMPARE(fx.count(QStringLiteral("Payment")), 1);
    QCOMPARE(fx.rows(QStringLiteral("select Customer, PaidAmount from PaymentVen where PaymentKey=%1").arg(key)),
             QStringList{QStringLiteral("9|200")});
    QCOMPARE(fx.rows(QStringLiteral("select d.Payment, d.InvKey, d.InvNomer, d.BalanceDue from PaymentDetailVen d "
                                    "join PaymentVen h on d.PaymentNomer=h.PaymentNomer where h.PaymentKey=%1")
                         .arg(key)),
             QStringList{QStringLiteral("POrder|4|PO-4|200")});
    QCOMPARE(Module1::POrderBalanceDue(4), 0.0);
}

void TestPayInFull::methodAddedFirst()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    invoiceWithPayments(fx, 30, {});
    fx.exec("insert into PaymentMethod (PaymentMethod) values ('Cash')");
    // The quotes in the name would end an SQL literal early if the name were put into a statement
    // unescaped.
    const int key = Module1::PayInvoiceInFull(7, QStringLiteral("Wire 'urgent'"));
    QVERIFY(key > 0);
    const QVariant method = fx.scalar(QStringLiteral("select PKey from PaymentMethod where PaymentMethod=?"),
                                      {QStringLiteral("Wire 'urgent'")});
    // A missing method would read as null and turn into 0, which is also what a payment without a
    // method holds, so the next comparison alone could pass wrongly.
    QVERIFY(!method.isNull());
    QCOMPARE(fx.scalar(QStringLiteral("select PaymentMethod from Payment where PaymentKey=?"), {key}).toInt(),
             method.toInt());
    // Cash and the new method: one row was added, and the payment stores its key, not its name.
    QCOMPARE(fx.count(QStringLiteral("PaymentMethod")), 2);
}

void TestPayInFull::rightChecked()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    invoiceWithPayments(fx, 30, {});
    Module1::UserRights rights;
    rights.isAdmin = false;
    rights.granted[Module1::Right::index(Module1::Right::PayNew)] = true; // vendor payments only
    Module1::CurrentSession.loginUser(5, QStringLiteral("clerk"), QString(), rights);
    // Must exist before the refused call, whose single message it records.
    TestSupport::DialogRecorder recorder;
    QCOMPARE(Module1::PayInvoiceInFull(7, QString()), 0);
    QCOMPARE(recorder.requests().size(), 1);
    QCOMPARE(fx.count(QStringLiteral("Payment")), 0);

    rights.granted[Module1::Right::index(Module1::Right::PaymentNew)] = true;
    // Logs in again so that the session gets the added right.
    Module1::CurrentSession.loginUser(5, QStringLiteral("clerk"), QString(), rights);
    const int key = Module1::PayInvoiceInFull(7, QString());
    QVERIFY(key > 0);
    // The payment records the key of the user logged in, here 5.
    QCOMPARE(fx.scalar(QStringLiteral("select UserKey from Payment where PaymentKey=?"), {key}).toInt(), 5);
}

TRO_TEST_GUILESS_MAIN(TestPayInFull)
#include "tst_payinfull.moc"
