// The payment editor's window: mode texts, what Save and the output commands
// allow, the party lock, the keys, the screen template, the output commands'
// refusals, the e-mail of a payment receipt to a local SMTP server, the
// payments of one document opening the editor, and screenshots of both kinds.
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "mail/MailDispatch.h"
#include "mail/tests/MailTestServers.h"
#include "mail/ui/MailCommands.h"
#include "mail/ui/SMTPmail.h"
#include "core/CommandRegistry.h"
#include "payments/tests/PaymentFixture.h"
#include "payments/ui/Payment.h"
#include "payments/ui/PaymentInv.h"
#include "payments/ui/PaymentsCommands.h"
#include "platform/Dialogs.h"
#include "rendering/ui/frmPreviewNew.h"
#include "purchasing/ui/POrder.h"
#include "purchasing/ui/Receiver.h"
#include "testsupport/SharedConnectionFixture.h"
#include "platform/Ini.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace Payments;
using namespace PaymentTests;

namespace {

// A screen template: rows 1 and 44 off, row 26 on with its own caption, the
// rest of the grid columns off.
const char *const screenRows = "scrHead,check,1,0,Customer\r\nscrHead,check,44,0,Currency\r\n"
                               "scrHead,check,26,1,Kind of document\r\n";

// Runs act once on the next modal window of type T, as soon as it is shown.
template <class T>
void whenModal(const std::function<void(T *)> &act)
{
    // Callers arm this before the click that opens the window, because that click returns after
    // the modal window has closed. The timer is on the heap to outlive this call, and the modal
    // window's own event loop keeps it ticking.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // The cast gives null both when no modal window is open and when the active one has
        // another type; the timer then tries again 20 ms later.
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w)
            return;
        // Stopped before act runs, because act may open a further modal window, whose event loop
        // would otherwise fire this timer again and run act a second time.
        timer->stop();
        // The timer is still emitting the signal that runs this lambda, so it may not be deleted
        // on the spot.
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

// Tells whether a button or label is too narrow for its text. Call it on a shown window: hidden
// children are skipped, so a window not on screen would count as having nothing cut off. The '&'
// of a button is taken out because it marks the shortcut letter and takes no width; labels that
// wrap are skipped, as their text may use several lines.
bool clipped(QWidget *w)
{
    // A visible child whose text does not fit its width.
    for (auto *b : w->findChildren<QPushButton *>())
        if (b->isVisible() && b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))) > b->width())
            return true;
    // Labels are measured with their text as it stands, each by its own font.
    for (auto *l : w->findChildren<QLabel *>())
        if (l->isVisible() && !l->wordWrap() && l->fontMetrics().horizontalAdvance(l->text()) > l->width())
            return true;
    return false;
}

}

// Each test builds its own database, program directory and window. Dialog boxes that a command may
// raise are taken by a DialogRecorder, and modal windows are handled by whenModal, since nobody is
// there to close them.
class TestPaymentWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::AmountDecimals = 2;
        // Registered once for the whole run: the tests below take back the payment editor they
        // register, but leave the mail commands in place.
        registerMailCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        // Every test starts from a cleared session with an administrator, so no right hides or
        // disables a command by chance.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void modeTexts_data();
    void modeTexts();
    void newPaymentState();
    void helpPrograms();
    void keys();
    void outputRefusals();
    void screenTemplate();
    void previewsOfASavedPayment_data();
    void previewsOfASavedPayment();
    void emailReachesTheParty();
    void paymentsOfADocument();
    void purchasingEditorsOpenPayments_data();
    void purchasingEditorsOpenPayments();
    void screenshots_data();
    void screenshots();
};

// The two customer modes share one set of texts and the two vendor modes another, so a change to
// one of a pair has to be made to both.
void TestPaymentWindow::modeTexts_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("documents");
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<QString>("party");
    QTest::newRow("Payment") << "Payment" << "Payment" << "&Invoice list, F4" << "Deposit:" << "Customer";
    QTest::newRow("PaymentOrd") << "PaymentOrd" << "Payment" << "&Invoice list, F4" << "Deposit:" << "Customer";
    QTest::newRow("PaymentVen") << "PaymentVen" << "Payment to Vendor" << "Receiving" << "Credit:" << "Vendor";
    QTest::newRow("PaymentVenOrd") << "PaymentVenOrd" << "Payment to Vendor" << "Receiving" << "Credit:" << "Vendor";
}

void TestPaymentWindow::modeTexts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, title);
    QFETCH(QString, documents);
    QFETCH(QString, deposit);
    QFETCH(QString, party);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Payment w;
    // The mode has to be set before Form_Load, after which the title and captions are compared.
    w.pbRegim = regim;
    QVERIFY(w.Form_Load());
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(w.cmdProduct->text(), documents);
    QCOMPARE(w.lblLabels[19]->text(), deposit);
    QCOMPARE(w.lblLabels[0]->text(), party);
}

// New: Save off, output on; an edit turns Save on and output off; a party
// given by the caller cannot be changed.
void TestPaymentWindow::newPaymentState()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    {
        Payment w;
        QVERIFY(w.Form_Load());
        w.show();
        // A new payment has nothing to save, and its output commands are still on until the first
        // edit.
        QVERIFY(!w.cmdUpdate->isEnabled());
        QVERIFY(w.cmdPrint->isEnabled());
        QVERIFY(w.cmdCustomer->isEnabled());
        QCOMPARE(w.txtFields[2]->text(), QDate::currentDate().toString("MM/dd/yyyy"));
        // A new payment starts with one empty line, which the first document picked can use.
        QCOMPARE(w.grdDataGrid->model()->rowCount(), 1);
        w.txtFields[5]->setFocus();
        // The keys go to the focused box as typing does, and that has to mark the document
        // changed. Output is then off, so what gets printed or mailed can't differ from what is
        // stored.
        QTest::keyClicks(w.txtFields[5], "ref 1");
        QVERIFY(w.cmdUpdate->isEnabled());
        QVERIFY(!w.cmdPrint->isEnabled());
        QVERIFY(!w.cmdPreview->isEnabled());
        QVERIFY(!w.cmdEmail->isEnabled());
        // Closing with changes asks; No keeps the window open.
        TestSupport::DialogRecorder boxes;
        // The answer is queued before close(), because the question is asked and answered while
        // close() runs.
        boxes.answer(Dialogs::No);
        w.close();
        QVERIFY(w.isVisible());
        QCOMPARE(boxes.requests().size(), 1);
    }
    Payment w;
    // The same window with the party given by its caller: the key is set before Form_Load, which
    // fills in the name and locks the button that would choose another party.
    w.pbCustomer = 12;
    QVERIFY(w.Form_Load());
    QVERIFY(!w.cmdCustomer->isEnabled());
    QCOMPARE(w.txtCustomNomer->text(), QStringLiteral("Ann Ltd"));
}

// Help's Notepad and Calculator are offered only when the settings name
// their programs; one that does not start says so.
void TestPaymentWindow::helpPrograms()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    {
        Payment w;
        // Form_Load is not called here: the menu entries are already settled when the window has
        // been constructed.
        QVERIFY(!w.mnuNotepad->isVisible() && !w.mnuCalculator->isVisible());
    }
    // Written after the first window is gone and before the second is made, since each window
    // takes its menu from the settings at construction. The path lies in the test's own directory
    // and names no existing program, so the start must fail.
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "Programs", "Calculator", dir.file("no-such-calculator"));
    Payment w;
    QVERIFY(w.mnuCalculator->isVisible() && !w.mnuNotepad->isVisible());
    TestSupport::DialogRecorder boxes;
    // The failed start has to give one message; without it the user would see nothing happen.
    w.mnuCalculator->trigger();
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY2(boxes.texts().join(QString()).contains(QStringLiteral("could not be started")), qPrintable(boxes.texts().join(QString())));
}

// F2 reuses the empty line; F4 applies the picked invoice; F9 saves; the
// saved payment can be printed again.
void TestPaymentWindow::keys()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Payment w;
    w.pbCustomer = 12;
    QList<QString> asked;
    // Takes the place of the picking window: it notes what it was asked, as "Invoice:12", and
    // returns the key of invoice 8 as if the user had chosen it.
    w.documentPicker = [&asked](QWidget *, const QString &regim, int party) {
        asked << regim + QLatin1Char(':') + QString::number(party);
        return 8;
    };
    QVERIFY(w.Form_Load());
    w.show();
    // The line a new payment starts with is still empty, so F2 adds none.
    QTest::keyClick(&w, Qt::Key_F2);
    QCOMPARE(w.doc.lineCount(), 1);
    // The picked invoice goes into that empty line with its open balance of 200, and the paid
    // amount in the header follows.
    QTest::keyClick(&w, Qt::Key_F4);
    QCOMPARE(asked, QList<QString>{"Invoice:12"});
    QCOMPARE(w.doc.lineNumber(0, PayCol::PaidAmount), 200.0);
    QCOMPARE(w.txtFields[6]->text(), QStringLiteral("200.00"));
    QCOMPARE(w.StatusBar1->currentMessage(), ConnectedText);
    // The first line is filled now, so F2 adds a second; pressed once more, it finds that second
    // line empty and keeps the count at 2.
    QTest::keyClick(&w, Qt::Key_F2);
    QCOMPARE(w.doc.lineCount(), 2);
    QTest::keyClick(&w, Qt::Key_F2);
    QCOMPARE(w.doc.lineCount(), 2);
    // After the save pbNeedSave tells the caller to read again, and pbNew is false, so that a
    // further save concerns the stored payment.
    QTest::keyClick(&w, Qt::Key_F9);
    QVERIFY(w.pbNeedSave);
    QVERIFY(!w.pbNew);
    QVERIFY(!w.cmdUpdate->isEnabled());
    QVERIFY(w.cmdPrint->isEnabled());
    QCOMPARE(fx.scalar("select BalanceDue from InvPay where InvKey = 8").toDouble(), 0.0);
    // Two detail rows are stored: the empty second line is written along with the one for invoice
    // 8.
    QCOMPARE(fx.scalar("select count(*) from PaymentDetail where PaymentNomer = ?", {w.pbPaymentNomer}).toInt(), 2);
}

// Print without a template asks for one; Preview without a party does nothing.
void TestPaymentWindow::outputRefusals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Payment w;
    QVERIFY(w.Form_Load());
    w.cmbTemplate->clear();
    // With this entry alone in the combo, something is selected but it is no template, which is
    // the state Print has to refuse.
    w.cmbTemplate->addItem(QStringLiteral("<Add new>"));
    w.cmbTemplate->setCurrentIndex(0);
    w.show();
    TestSupport::DialogRecorder boxes;
    QTest::keyClick(&w, Qt::Key_F3);
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests()[0].text, QStringLiteral("Select Template"));
    QCOMPARE(boxes.requests()[0].title, QStringLiteral("Print"));
    // Cleared so that the count below is about Preview alone and not the message from Print.
    boxes.clear();
    w.cmdPreview->click();
    QCOMPARE(boxes.requests().size(), 0);
    // Rules out a preview window as well as a message box.
    QVERIFY(!QApplication::activeModalWidget());
}

// A template that hides option 44 hides the currency combo, the rate box
// and both labels; an empty screen text hides every grid column.
void TestPaymentWindow::screenTemplate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // Two templates for the same form: 50 takes its screen text as a parameter, 51 has an empty
    // one.
    fx.exec("INSERT INTO Template (PKey, TemplateName, FormName, TemplateScreen, Inactive) VALUES (50,'Mine','Payment',?,0),"
            "(51,'Empty','Payment','',0)",
            {QString::fromLatin1(screenRows)});
    Payment w;
    QVERIFY(w.Form_Load());
    w.show();
    // ApplyScreenTemplate takes no argument, so the template to apply is set in the document's
    // header first.
    w.doc.setHeader("TemplateKey", 50);
    w.ApplyScreenTemplate();
    // Option 1 is off and takes the party box with its button; option 44 takes the four currency
    // controls. The casts give the list one element type.
    for (QWidget *hidden : {static_cast<QWidget *>(w.cmbCurrency), static_cast<QWidget *>(w.txtFields[9]),
                            static_cast<QWidget *>(w.lblLabels[5]), static_cast<QWidget *>(w.lblLabels[26]),
                            static_cast<QWidget *>(w.txtCustomNomer), static_cast<QWidget *>(w.cmdCustomer)})
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
    QVERIFY(!w.grdDataGrid->isColumnHidden(PayCol::Payment));
    // Option 26 is on, and its last field replaces the heading of the Payment column.
    QCOMPARE(w.grdDataGrid->model()->headerData(PayCol::Payment, Qt::Horizontal).toString(), QStringLiteral("Kind of document"));
    // The template has no row for this column, and a grid column it leaves out is hidden; label
    // 17, which it does not turn off either, stays on screen.
    QVERIFY(w.grdDataGrid->isColumnHidden(PayCol::PaidAmount));
    QVERIFY(w.lblLabels[17]->isVisible());
    w.doc.setHeader("TemplateKey", 51);
    w.ApplyScreenTemplate();
    // With template 51 the Payment column that template 50 had shown must go too, so nothing of
    // the earlier template may linger.
    for (int c = 0; c < PayCol::Count; ++c)
        QVERIFY(w.grdDataGrid->isColumnHidden(c));
}

void TestPaymentWindow::previewsOfASavedPayment_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("command");
    QTest::newRow("customer, preview") << "Payment" << "preview";
    QTest::newRow("customer, print") << "Payment" << "print";
    QTest::newRow("vendor, preview") << "PaymentVen" << "preview";
}

// Preview shows the fixed-layout page of the saved payment and Print the
// template preview, each with the payment's key.
void TestPaymentWindow::previewsOfASavedPayment()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, command);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // The vendor payment has key 1 as well, like the customer payment opened here, so the key
    // alone does not tell them apart: the mode decides which of the two is loaded.
    fx.script("INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Customer, Total, PaidAmount, Status, CurrKey, ExchangeRate) "
              "VALUES (1,'VP-1',7,60,60,0,1,1);"
              "INSERT INTO PaymentDetailVen (PaymentNomer, InvKey, Payment, InvNomer, PaidAmount, Status) "
              "VALUES ('VP-1',10,'Receive','R-10',60,0);");
    Payment w;
    w.pbRegim = regim;
    w.pbNew = false;
    w.pbPaymentKey = QStringLiteral("1");
    QVERIFY(w.Form_Load());
    w.show();
    TestSupport::DialogRecorder boxes;
    QString seen;
    // Armed before the click, which does not return until the preview is closed. The preview's
    // mode and first key are noted first; value(0) gives an empty text when there is no key, so
    // that case ends as a failed comparison.
    whenModal<Rendering::frmPreviewNew>([&seen](Rendering::frmPreviewNew *preview) {
        seen = QStringLiteral("%1 %2").arg(preview->pbRegim).arg(preview->PrintKeys.value(0));
        preview->close();
    });
    if (command == "print")
        w.cmdPrint->click();
    else
        w.cmdPreview->click();
    // Expected is "Payment 1" or "PaymentVen 1", the same for Print and Preview.
    QCOMPARE(seen, regim + QStringLiteral(" 1"));
    QCOMPARE(boxes.texts(), QStringList());
}

// The payment receipt goes as an HTML page to the party's address through a
// real local SMTP server.
void TestPaymentWindow::emailReachesTheParty()
{
    // The engine's name is fetched directly so that the test can be skipped for other engines
    // before a database is set up.
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the mail route does not depend on the database engine");
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed");
    MailTest::AioSmtpServer server;
    QVERIFY(server.start({}));
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // The address is stored with the customer and not typed in the dialog, so finding it there
    // shows that it was looked up from the payment's party.
    fx.exec("UPDATE Customer SET Email = 'ann@example.com' WHERE CustomerKey = 12");
    fx.exec("INSERT INTO Company (CompanyName, Email) VALUES ('Acme', 'shop@acme.example.com')");
    Module1::CompanyName = QStringLiteral("Acme");
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    Module1::CompanyEmail = QStringLiteral("shop@acme.example.com");
    MailDispatch::MailOptions options;
    // The port is the one the test server is listening on; it has to be in the stored mail options
    // before the dialog sends.
    options.Port = QString::number(server.port);
    MailDispatch::writeMailOptions(options);
    Payment w;
    w.pbRegim = QStringLiteral("Payment");
    w.pbNew = false;
    w.pbPaymentKey = QStringLiteral("1");
    QVERIFY(w.Form_Load());
    w.show();
    TestSupport::DialogRecorder boxes;
    QString to;
    whenModal<SMTPmail>([&to](SMTPmail *dialog) {
        // The address is read before Send is clicked, while the dialog is certain to be open.
        to = dialog->txtPersonToEmail->text();
        dialog->cmdSend->click();
    });
    QTest::keyClick(&w, Qt::Key_F11);
    QCOMPARE(to, QStringLiteral("ann@example.com"));
    // The text is taken from the server and not from the dialog, so it proves that the message
    // arrived: the subject carries the payment's number and the page is named Payment.htm.
    const QByteArray message = server.message(1);
    QVERIFY2(message.contains("ann@example.com"), message.constData());
    QVERIFY(message.contains("Subject: Payment # P-1"));
    QVERIFY(message.contains("Payment.htm"));
}

// The payments of an invoice with balance 80: New opens the editor with one
// line applying 80; saved, the list shows it as the current row; Edit of a
// purchase order's payment opens in "PaymentVen".
void TestPaymentWindow::paymentsOfADocument()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // Handed to the commands registered on the next line, so it has to live as long as the payment
    // editor registered with it; the last line of the test takes that editor out again.
    AppContext context;
    registerPaymentsCommands(CommandRegistry::instance(), context);
    TestSupport::DialogRecorder boxes;
    QString openedRegim;
    QString seen;
    // Runs while New is still waiting for the editor. It notes mode, number of lines, applied
    // amount and kind of document, then saves and closes; as the save leaves nothing unsaved,
    // closing must raise no question.
    whenModal<Payment>([&openedRegim, &seen](Payment *editor) {
        openedRegim = editor->pbRegim;
        seen = QStringLiteral("%1|%2|%3").arg(editor->doc.lineCount()).arg(editor->doc.lineNumber(0, PayCol::PaidAmount))
                   .arg(editor->doc.lineText(0, PayCol::Payment));
        editor->cmdUpdate->click();
        editor->close();
    });
    PaymentInv list;
    list.pbRegim = QStringLiteral("Payment");
    list.pbInvKey = 7;
    list.pbInvNomer = QStringLiteral("INV-7");
    list.pbCustomer = 12;
    list.pbCurrKey = 1;
    QVERIFY(list.Form_Load());
    list.show();
    QVERIFY(list.cmdNew->isVisible());
    list.cmdNew->click();
    QCOMPARE(openedRegim, QStringLiteral("Payment"));
    QCOMPARE(boxes.texts(), QStringList());
    // One line, applying the open 80, of kind Invoice: the editor was filled from the invoice
    // before the user did anything.
    QCOMPARE(seen, QStringLiteral("1|80|Invoice"));
    QVERIFY(list.pbNeedSave);
    // The payment stored before is row 0 and the new one row 1. The balance was 80 of a total now
    // shown as $100.00, so 20 had been paid earlier.
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.grdPaymentInv->currentIndex().row(), 1);
    QCOMPARE(list.lblPaidTotal->text(), QStringLiteral("$100.00"));
    QCOMPARE(fx.scalar("select BalanceDue from InvPay where InvKey = 7").toDouble(), 0.0);

    // A vendor payment of the purchase order, opened by Edit.
    fx.script("INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Customer, Total, PaidAmount, Status, CurrKey, ExchangeRate) "
              "VALUES (4,'VP-4',7,50,50,0,1,1);"
              "INSERT INTO PaymentDetailVen (PaymentNomer, InvKey, Payment, InvNomer, PaidAmount, Status) "
              "VALUES ('VP-4',5,'POrder','PO-5',50,0);");
    // Emptied so that the check below can't be met by the value left from the first part.
    openedRegim.clear();
    QString number;
    whenModal<Payment>([&openedRegim, &number](Payment *editor) {
        openedRegim = editor->pbRegim;
        number = editor->doc.headerText("PaymentNomer");
        editor->close();
    });
    PaymentInv po;
    // The list is opened in the order's mode, yet its payments are edited as ordinary vendor
    // payments, so the two modes differ.
    po.pbRegim = QStringLiteral("PaymentVenOrd");
    po.pbInvKey = 5;
    po.pbCustomer = 7;
    QVERIFY(po.Form_Load());
    po.show();
    // Edit works on the current row. The index is in column 1 because column 0 of this grid is
    // hidden.
    po.grdPaymentInv->setCurrentIndex(po.grdPaymentInv->model()->index(0, 1));
    po.cmdEdit->click();
    QCOMPARE(openedRegim, QStringLiteral("PaymentVen"));
    QCOMPARE(number, QStringLiteral("VP-4"));
    CommandRegistry::instance().registerEditor<PaymentRequest>({});
}

void TestPaymentWindow::purchasingEditorsOpenPayments_data()
{
    QTest::addColumn<bool>("order");
    QTest::addColumn<QString>("paid");
    // The text is what the editor's paid box shows once the whole open balance has been paid.
    QTest::newRow("purchase order at rate 2") << true << "100.00";
    QTest::newRow("item receipt") << false << "60.00";
}

// "Paid Amount" of a stored purchase order and "Paid" of an item receipt open
// the document's payments; a payment made there settles the balance the
// editor shows when it comes back.
void TestPaymentWindow::purchasingEditorsOpenPayments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, order);
    QFETCH(QString, paid);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    fx.script("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Main','Main');");
    AppContext context;
    registerPaymentsCommands(CommandRegistry::instance(), context);
    TestSupport::DialogRecorder boxes;
    QString listed;
    // Two modal windows lie on top of each other: the list, and the payment editor that its New
    // opens. The inner whenModal is armed from inside the outer one, just before the click that
    // needs it, and the list is closed last so that the click on the paid button can return.
    whenModal<PaymentInv>([&listed](PaymentInv *list) {
        whenModal<Payment>([](Payment *editor) {
            editor->cmdUpdate->click();
            editor->close();
        });
        list->cmdNew->click();
        // Read after New has come back, so the count of 1 is the payment just made.
        listed = QStringLiteral("%1 %2").arg(list->windowTitle()).arg(list->rowCount());
        list->close();
    });
    QPushButton *paidButton = nullptr;
    QLineEdit *paidBox = nullptr;
    // Owns whichever editor is made. It takes the window over before the first QVERIFY, which
    // leaves the function when it fails; the two plain pointers above only borrow the window's
    // controls.
    std::unique_ptr<QDialog> editor;
    if (order) {
        auto *w = new POrder;
        editor.reset(w);
        // Key and pbNew are set before Form_Load so that it reads the stored order instead of
        // starting a new one.
        w->pbPOrdKey = 5;
        w->pbNew = false;
        QVERIFY(w->Form_Load());
        paidButton = w->cmdPaid;
        paidBox = w->txtPaid;
        QVERIFY(w->cmdReceived->isEnabled());
    } else {
        auto *w = new Receiver;
        editor.reset(w);
        w->pbReceiverKey = 10;
        w->pbNew = false;
        QVERIFY(w->Form_Load());
        paidButton = w->cmdPaid;
        paidBox = w->txtPaid;
    }
    editor->show();
    QVERIFY(paidButton->isEnabled());
    QCOMPARE(paidBox->text(), QStringLiteral("0.00"));
    // Returns after the payment is saved and both windows are closed, so everything below sees the
    // finished state.
    paidButton->click();
    QCOMPARE(listed, order ? QStringLiteral("Payment for the Purchase Order #:PO-5 1")
                           : QStringLiteral("Payment for the Item Receipt #:R-10 1"));
    // The box stood at 0.00 before the click; the editor has to refresh it by itself, without
    // being opened again.
    QCOMPARE(paidBox->text(), paid);
    QCOMPARE(boxes.texts(), QStringList());
    // Each kind of document has its own source for the balance, and there too nothing may be left
    // to pay.
    QCOMPARE(fx.scalar(order ? "select BalanceDue from POrderPay where InvKey = 5"
                             : "select BalanceDue from ReceivPay where InvKey = 10")
                 .toDouble(),
             0.0);
    CommandRegistry::instance().registerEditor<PaymentRequest>({});
}

void TestPaymentWindow::screenshots_data()
{
    QTest::addColumn<QString>("regim");
    QTest::newRow("customer") << "Payment";
    QTest::newRow("vendor") << "PaymentVen";
}

// Both kinds with 30 lines: nothing clipped; the window shrinks to its
// minimum and grows without losing a control.
void TestPaymentWindow::screenshots()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Payment w;
    w.pbRegim = regim;
    w.pbCustomer = regim == "Payment" ? 12 : 7;
    QVERIFY(w.Form_Load());
    for (int i = 0; i < 30; ++i) {
        const int row = i == 0 ? 0 : w.doc.addLine();
        // Odd lines get invoice 7 and even lines invoice 8, so neighbouring rows differ; the
        // vendor side uses receipt 10 throughout.
        if (regim == "Payment")
            w.doc.documentChosen(row, i % 2 ? 7 : 8);
        else
            w.doc.documentChosen(row, 10);
        w.doc.setLineValue(row, PayCol::Notes, QStringLiteral("A long note on line %1 about the goods delivered").arg(i));
    }
    // Enabled by hand so that Save appears in the picture as a working button.
    w.cmdUpdate->setEnabled(true);
    w.show();
    w.cmdAdd->click();
    QVERIFY(!clipped(&w));
    if (const QByteArray shots = qgetenv("TRO_SHOT_DIR"); !shots.isEmpty())
        w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/payment-%1.png").arg(regim));
    w.resize(w.minimumSizeHint());
    // Lets the layout give the controls their new sizes; measured earlier, they might still have
    // the old ones.
    QApplication::processEvents();
    QVERIFY(!clipped(&w));
    if (const QByteArray shots = qgetenv("TRO_SHOT_DIR"); !shots.isEmpty())
        w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/payment-%1-small.png").arg(regim));
    // The lines were never saved and no recorder is waiting here, so the change mark is taken off
    // to keep the window from asking about them.
    w.doc.SetChanged(false);
}

TRO_TEST_MAIN(TestPaymentWindow)

#include "tst_paymentwindow.moc"
