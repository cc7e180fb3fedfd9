// What the status line of a purchase order, an item receipt and a work order
// says about their payments. A stored document of 144.00 is opened as its
// list opens it and paid in part through "Paid Amount" › New, the amount
// typed into the payment's line and saved with F9: it says that payments were
// applied, its balance shows what is owed and its party (vendor or customer)
// can no longer be changed. Opened again it says the same; the rest paid the
// same way, it says that it was already paid, and opened again so it stays.
// A work order's new payment finds no work order to apply (the payment
// editor applies invoices), so its payment, applied before, is changed
// through "Paid Amount" › Edit instead: to the whole total, then to less.
// On both engines.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "payments/PaymentDocument.h"
#include "payments/ui/Payment.h"
#include "payments/ui/PaymentInv.h"
#include "payments/ui/PaymentsCommands.h"
#include "platform/Dialogs.h"
#include "purchasing/ui/POrder.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "purchasing/ui/Receiver.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"
#include "workorders/ui/InvoiceO.h"
#include "workorders/ui/WorkOrdersCommands.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

namespace roadpaidstatus {

using namespace RoadSteps;

// A vendor and a customer; a purchase order and an item receipt of 144.00
// each (two widgets at 72.00, no tax), saved before any payment; a work
// order of the same, saved before a customer payment of 84.00 was applied to
// it; the last payment number.
const char *const paidRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (PKey, CurrCode, ExchangeRate) VALUES (1,'USD',1);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, InvDescription, ProdType, TaxInv, TaxPo,
                     SalesPrice, ListPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget','Brass widget',2,0,0,72,72,72,0);
INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName, CurrKey) VALUES (7,'V-7','Acme','Acme Supply',1);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, CurrKey) VALUES (4,'C-4','Quay Cafe','Quay Cafe Ltd',1);
INSERT INTO POrder (POrdKey, POrdNomer, Vendor, Status, Warehouse, CurrKey, ExchangeRate, Date, SubTotal, Total, BalanceDue)
  VALUES (21,'PO-21',7,0,1,1,1,'2026-02-02 00:00:00',144,144,144);
INSERT INTO POrderDetail (POrdNomer, POrdKey, ProductKey, ProductCode, Description, ItemType, Quantity, UnitPrice,
                          Extention, Taxable, Warehouse, Status)
  VALUES ('PO-21',21,1,'WIDGET','Brass widget',2,2,72,144,'N',1,0);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status, Warehouse, CurrKey, ExchangeRate,
                      SubTotal, Total, BalanceDue)
  VALUES (31,'R-31',0,'2026-02-02 00:00:00',7,0,1,1,1,144,144,144);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, ReceivPrice, Costs,
                            Extention, ItemType, Taxable, Warehouse, Status)
  VALUES ('R-31',1,'WIDGET','Brass widget',2,72,72,144,2,'N',1,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate,
                     SubTotal, Total, BalanceDue)
  VALUES (41,'WO-41',2,'2026-02-02 00:00:00',4,0,1,1,1,144,144,144);
INSERT INTO InvoiceDetail (InvNomer, ProductKey, ProductCode, Description, Taxable, Quantity, UnitPrice, Extention,
                           Warehouse, Status, ItemType)
  VALUES ('WO-41',1,'WIDGET','Brass widget','N',2,72,144,1,0,2);
INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, DatePaid, Date, Total, PaidAmount, Status, CurrKey, ExchangeRate)
  VALUES (51,'P-51',4,'2026-02-03 00:00:00','2026-02-03 00:00:00',84,84,0,1,1);
INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, InvNomer, Date, BalanceDue, PaidAmount, Status)
  VALUES ('P-51',41,'Invoice','WO-41','2026-02-02 00:00:00',144,84,0);
INSERT INTO LastNum (PKey, PaymentNomer) VALUES (1,'P-51');
)SQL";

QStringList paidViews()
{
    return viewsWithTheirSources({QStringLiteral("POrderPay"), QStringLiteral("ReceivPay"), QStringLiteral("InvPay")});
}

const QString kCloseQuestion = QStringLiteral("Are you sure you want to close the form without saving?");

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

// What the road reads in each editor: the status line, the balance due box
// and the party's number box and picker button.
QString statusOf(POrder *w) { return w->StatusBar1->text(); }
QString statusOf(Receiver *w) { return w->StatusBar1->currentMessage(); }
QString statusOf(InvoiceO *w) { return w->StatusBar1->currentMessage(); }
QLineEdit *balanceBox(POrder *w) { return w->txtFields[19]; }
QLineEdit *balanceBox(Receiver *w) { return w->txtFields[18]; }
QLineEdit *balanceBox(InvoiceO *w) { return w->txtFields[18]; }
QLineEdit *partyBox(POrder *w) { return w->txtVendorNomer; }
QLineEdit *partyBox(Receiver *w) { return w->txtVendorNomer; }
QLineEdit *partyBox(InvoiceO *w) { return w->txtCustomNomer; }
QPushButton *partyButton(POrder *w) { return w->cmdVendor; }
QPushButton *partyButton(Receiver *w) { return w->cmdVendor; }
QPushButton *partyButton(InvoiceO *w) { return w->cmdCustomer; }

// Opens the stored document as its list's Edit opens it.
void openFromList(const QString &editor, int key)
{
    const CommandRegistry &registry = CommandRegistry::instance();
    if (editor == QLatin1String("POrder")) {
        POrderRequest r;
        r.pbRegim = editor;
        r.key = key;
        r.pbNew = false;
        registry.openEditor(r);
    } else if (editor == QLatin1String("Receiver")) {
        ReceiverRequest r;
        r.pbRegim = editor;
        r.key = key;
        r.pbNew = false;
        registry.openEditor(r);
    } else {
        InvoiceORequest r;
        r.pbRegim = editor;
        r.key = key;
        r.pbNew = false;
        r.pbManufacture = true;
        registry.openEditor(r);
    }
}

// "Paid Amount" › New (or Edit of the payment listed) › `amount` typed into
// the payment's one line › F9 › the payment and the payments window closed.
// True when the payment was saved.
template <class W>
bool pay(W *w, const QString &how, const QString &amount)
{
    bool saved = false;
    whenShown<PaymentInv>([&](PaymentInv *payments) {
        const Closing closingList{payments};
        activate(payments);
        whenShown<Payment>([&](Payment *payment) {
            const Closing closing{payment};
            activate(payment);
            QCOMPARE(payment->doc.lineCount(), 1);
            typeCell(payment->grdDataGrid, 0, Payments::PayCol::PaidAmount, amount);
            QTest::keyClick(focused(payment), Qt::Key_F9);
            settle();
            saved = !payment->cmdUpdate->isEnabled();
            click(payment->cmdClose);
        });
        if (how == QLatin1String("Edit")) {
            QCOMPARE(payments->grdPaymentInv->model()->rowCount(), 1);
            clickCell(payments->grdPaymentInv, 0, 1);
            click(payments->cmdEdit);
        } else {
            click(payments->cmdNew);
        }
        settle();
        click(payments->cmdClose);
    });
    click(w->cmdPaid);
    settle();
    return saved;
}

// One visit of a document: opened from its list and closed again.
struct Visit
{
    QString before, balanceBefore; // the status line and the balance due box on opening
    QString how, amount;           // paid through New or Edit, that amount typed; none when empty
    QString after, balanceAfter;   // the same once the payments window has closed
};

}

Q_DECLARE_METATYPE(roadpaidstatus::Visit)

namespace roadpaidstatus {

// The visit in the editor: each time the balance box and the party's
// controls are checked.
template <class W>
void visit(const QString &editor, int key, const Visit &v, Answers &answers)
{
    const bool shown = inModal<W>([&] { openFromList(editor, key); }, [&](W *w) {
        QCOMPARE(statusOf(w), v.before);
        QCOMPARE(balanceBox(w)->text(), v.balanceBefore);
        QCOMPARE(partyBox(w)->isEnabled(), v.before.isEmpty());
        QCOMPARE(partyButton(w)->isEnabled(), v.before.isEmpty());
        if (v.amount.isEmpty()) {
            click(w->cmdClose);
            return;
        }
        QVERIFY(w->cmdPaid->isEnabled());
        QVERIFY2(pay(w, v.how, v.amount), qPrintable(answers.asked.join(u'|')));
        QCOMPARE(statusOf(w), v.after);
        QCOMPARE(balanceBox(w)->text(), v.balanceAfter);
        QVERIFY(!partyBox(w)->isEnabled());
        QVERIFY(!partyButton(w)->isEnabled());
        saveWindowShot(w, QStringLiteral("paid-status-%1-%2").arg(editor, v.balanceAfter));
        click(w->cmdClose);
    });
    QVERIFY(shown);
}

class TestRoadPaidStatus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        CommandRegistry &registry = CommandRegistry::instance();
        AppContext &context = AppContext::current();
        registerPurchasingCommands(registry, context);
        registerWorkOrdersCommands(registry, context);
        registerPaymentsCommands(registry, context);
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init() { logInAsAdmin(); }

    void statusLineAfterPayments_data();
    void statusLineAfterPayments();
};

void TestRoadPaidStatus::statusLineAfterPayments_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<Visit>>("visits");
    QTest::addColumn<QString>("payments"); // the table its payment lines go to
    QTest::addColumn<QString>("kind");     // their Payment column
    QTest::addColumn<QStringList>("applied"); // the amounts those lines apply at the end
    auto lines = [](const QString &name) {
        return std::pair{QStringLiteral("Payments were already applied to this ") + name,
                         QStringLiteral("This %1 was already paid").arg(name)};
    };
    // Part paid, opened again, the rest paid, opened again.
    auto newPayments = [](const std::pair<QString, QString> &line) {
        const auto &[applied, paid] = line;
        return QList<Visit>{{"", "144.00", "New", "84", applied, "60.00"},
                            {applied, "60.00", "New", "60", paid, "0.00"},
                            {paid, "0.00", "", "", "", ""}};
    };
    QTest::newRow("purchase order") << "POrder" << 21 << newPayments(lines("POrder")) << "PaymentDetailVen" << "POrder"
                                    << QStringList{"60", "84"};
    QTest::newRow("item receipt") << "Receiver" << 31 << newPayments(lines("Receiving List")) << "PaymentDetailVen"
                                  << "Receive" << QStringList{"60", "84"};
    // Part paid by the payment applied before; the payment raised to the
    // whole total, opened again, lowered to 100, opened again.
    const auto [applied, paid] = lines("Invoice");
    QTest::newRow("work order") << "WorkOrder" << 41
                                << QList<Visit>{{applied, "60.00", "Edit", "144", paid, "0.00"},
                                                {paid, "0.00", "Edit", "100", applied, "44.00"},
                                                {applied, "44.00", "", "", "", ""}}
                                << "PaymentDetail" << "Invoice" << QStringList{"100"};
}

// Each visit of the row: opened from its list, the status line, the balance
// and the party's controls; paid through "Paid Amount", the same again.
void TestRoadPaidStatus::statusLineAfterPayments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, editor);
    QFETCH(int, key);
    QFETCH(QList<Visit>, visits);
    QFETCH(QString, payments);
    QFETCH(QString, kind);
    QFETCH(QStringList, applied);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paidViews());
    fx.script(QString::fromLatin1(paidRows));
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    Answers answers;
    // The payments' totals recalculate the receipt and the work order, which
    // then count as changed.
    answers.byText.insert(kCloseQuestion, Dialogs::Yes);

    for (const Visit &v : std::as_const(visits)) {
        if (editor == QLatin1String("POrder"))
            visit<POrder>(editor, key, v, answers);
        else if (editor == QLatin1String("Receiver"))
            visit<Receiver>(editor, key, v, answers);
        else
            visit<InvoiceO>(editor, key, v, answers);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QCOMPARE(fx.rows(QStringLiteral("SELECT PaidAmount FROM %1 WHERE InvKey = %2 AND Payment = '%3' ORDER BY PaidAmount")
                         .arg(payments)
                         .arg(key)
                         .arg(kind)),
             applied);
}

}

TRO_TEST_MAIN_ON_SCREEN(roadpaidstatus::TestRoadPaidStatus, "1024x768")
#include "tst_roadpaidstatus.moc"
