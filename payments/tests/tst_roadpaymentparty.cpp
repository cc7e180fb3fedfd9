// The party box of a new payment, typed into as a shop's staff does: the
// box clicked, a customer's (or vendor's) number or name typed, the box
// left by Tab. What is typed shows, the party is found on leaving, and a
// text that names no party says how to choose one and leaves the payment
// as it was.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "payments/tests/PaymentFixture.h"
#include "payments/ui/Payment.h"
#include "payments/ui/PaymentsCommands.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace roadpaymentparty {

using namespace RoadSteps;
using namespace PaymentTests;

// Engine rows and command registration come first, then each case loads its own rows, opens a
// payment through the command registry, types a party and leaves the box with Tab. The checks run
// inside the open window, against the window's document, its boxes and the messages it asked.
class TestRoadPaymentParty : public QObject
{
    Q_OBJECT
private slots:
    // These rows are Qt Test's global data, so every row of the party table runs once for each
    // engine row added here.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::AmountDecimals = 2;
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
        registerPaymentsCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init() { logInAsAdmin(); }

    void partyTypedIntoItsBox_data();
    void partyTypedIntoItsBox();
};

void TestRoadPaymentParty::partyTypedIntoItsBox_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("typed");
    // The key expected in the payment's header, for customers and vendors alike.
    QTest::addColumn<int>("party");       // 0: none found
    QTest::addColumn<QString>("shown");   // the party box after Tab
    QTest::addColumn<QString>("company"); // the company box after Tab
    QTest::addColumn<QString>("currency");
    QTest::newRow("customer number") << "Payment" << "C-12" << 12 << "C-12" << "Ann Company" << "USD";
    // A name is replaced by the party's number: "bob" typed reads "C-13" after Tab, and the
    // currency becomes EUR.
    QTest::newRow("customer name") << "Payment" << "bob" << 13 << "C-13" << "Bob Company" << "EUR";
    QTest::newRow("vendor number") << "PaymentVen" << "V-7" << 7 << "V-7" << "Acme Supplies" << "USD";
    // The box is emptied, the key stays 0 and the currency stays USD.
    QTest::newRow("no such customer") << "Payment" << "Zed" << 0 << "" << "" << "USD";
}

void TestRoadPaymentParty::partyTypedIntoItsBox()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, typed);
    QFETCH(int, party);
    QFETCH(QString, shown);
    QFETCH(QString, company);
    QFETCH(QString, currency);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Answers boxes;
    // The answer is registered before the window opens, as the message comes up during the Tab.
    // The text holds "Zed", so another row with party 0 but other typed text would not match it.
    const QString notFound = QStringLiteral("No customer has the number or name \"Zed\".");
    boxes.byText.insert(notFound, Dialogs::Ok);

    PaymentRequest r;
    r.pbRegim = regim;
    r.keyText = QStringLiteral("-1");
    // A failed check in here returns from the lambda only; the code after the modal call still
    // runs.
    const auto walk = [&](Payment *w) {
        typeInto(w->txtCustomNomer, typed);
        // Compared before Tab, because leaving the box may replace what was typed.
        QCOMPARE(w->txtCustomNomer->text(), typed);
        QTest::keyClick(w->txtCustomNomer, Qt::Key_Tab);
        settle();
        // The header keeps a vendor's key under "Customer" too: the vendor row expects 7 here.
        QCOMPARE(int(w->doc.headerNumber(QStringLiteral("Customer"))), party);
        QCOMPARE(w->txtCustomNomer->text(), shown);
        QCOMPARE(w->txtCompanyName->text(), company);
        QCOMPARE(w->cmbCurrency->currentText(), currency);
        // Saving is open only once a party is found.
        QCOMPARE(w->cmdUpdate->isEnabled(), party > 0);
        // Spaces in the row's name become underscores, as in "payment-party-customer_number".
        saveWindowShot(w, QStringLiteral("payment-party-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        // An unknown party must bring exactly one message, which also names the Customer button; a
        // found party must bring none.
        if (party == 0)
            QVERIFY2(boxes.asked.size() == 1 && boxes.asked.first().startsWith(notFound)
                         && boxes.asked.first().contains(QStringLiteral("Customer button (F5)")),
                     qPrintable(boxes.asked.join(u'|')));
        else
            QCOMPARE(boxes.asked, QStringList());
    };
    QVERIFY(inModal<Payment>([&] { CommandRegistry::instance().openEditor(r); }, walk));
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

}

TRO_TEST_MAIN_ON_SCREEN(roadpaymentparty::TestRoadPaymentParty, "1024x768")
#include "tst_roadpaymentparty.moc"
