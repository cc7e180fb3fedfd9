/*
 * Drives the invoice window's e-mail, Save As Html, print and preview commands and checks both
 * what they produce and what they mark in the stored invoice. Each case fills a fixture with the
 * same rows, opens a document by its key and records the message boxes. The e-mail and preview
 * windows are modal and hold up the call that opens them, so a zero timer is started first; it
 * fires inside the modal loop, works the window and lets the call return. Company settings and
 * registered commands are shared by the whole process and must be in place before a command runs.
 */
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "database/views/ViewCatalogue.h"
#include "mail/MailDispatch.h"
#include "mail/tests/MailTestServers.h"
#include "mail/ui/MailCommands.h"
#include "mail/ui/SMTPmail.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Dialogs.h"
#include "rendering/ui/frmPreviewNew.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

const QStringList emailViews = {"PaymentDetaili", "InvPay", "PaymentDetailO2", "ShippedOrder", "OrderSale0",
                                "InvoiceDetailq", "OrderDetailq"};

// Invoice INV/2024-01 of customer 12 under a template whose screen shows the
// item, quantity and amount; receipt 9 of the same customer.
const char *const emailRows = R"SQL(
INSERT INTO Company (CompanyName, TaxHead, Email) VALUES ('Acme', '4.1.80', 'shop@acme.example.com');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, Email) VALUES (12,'C-12','Bob','c@example.com');
INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) VALUES
  (40,'Invoice','Mail','','scrHead,check,0,1,Invoice
scrHead,check,26,1,Item
scrHead,check,29,1,Quantity
scrHead,check,31,1,Amount
',0),
  (41,'SaleReceipt','Mail','','scrHead,check,0,1,Receipt
',0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, TemplateKey, Total)
  VALUES (7,'INV/2024-01',0,'2024-02-01 00:00:00',12,0,1,1,1,40,25),
         (9,'R-9',3,'2024-02-01 00:00:00',12,0,1,1,1,41,5);
)SQL";

}

class TestInvoiceEmail : public QObject
{
    Q_OBJECT
private slots:
    // Each case runs once per engine row; where a case has data rows of its own, it runs for every
    // combination.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
        registerMailCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // The session is reset before the login so that nothing from the previous case carries over.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void emailedMarkOnlyWhenSent_data();
    void emailedMarkOnlyWhenSent();
    void receiptAndMissingCustomer();
    void saveAsHtmlProposesName();
    void printNeedsTemplateAndStoredDocument();
    void previewShowsTheFixedLayout();
};

void TestInvoiceEmail::emailedMarkOnlyWhenSent_data()
{
    QTest::addColumn<bool>("reject");
    // The column says whether the mail server turns the recipient down. Both outcomes go through
    // the same steps and differ only in the marks and the message checked at the end.
    QTest::newRow("accepted") << false;
    QTest::newRow("refused") << true;
}

// The invoice goes to a local server as Invoice.htm with its subject and
// body; the e-mailed mark is set and saved only when the server took it.
void TestInvoiceEmail::emailedMarkOnlyWhenSent()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, reject);
    // The server is a Python one, so a machine without the package skips the case and does not
    // fail it.
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed");
    MailTest::AioSmtpServer server;
    QStringList options;
    // This is the address of customer 12, the recipient of invoice 7.
    if (reject)
        options << QStringLiteral("--reject") << QStringLiteral("c@example.com");
    QVERIFY(server.start(options));
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, emailViews);
    // The raw string breaks its lines with a bare line feed, while the template text is to hold
    // carriage return and line feed. Both patterns occur only inside the template texts, so the
    // line breaks of the SQL itself stay as they are.
    fx.script(QString::fromLatin1(emailRows).replace(QStringLiteral("\n',"), QStringLiteral("\r\n',"))
                  .replace(QStringLiteral("\nscrHead"), QStringLiteral("\r\nscrHead")));
    Module1::CompanyName = QStringLiteral("Acme");
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    Module1::CompanyEmail = QStringLiteral("shop@acme.example.com");
    MailDispatch::MailOptions mailOptions;
    // The port is taken from the running server, so this has to follow start(), and the options
    // must be written before the mail is sent.
    mailOptions.Port = QString::number(server.port);
    MailDispatch::writeMailOptions(mailOptions);
    Invoice w;
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(w.cmdEmail->isVisible() && w.cmdEmail->isEnabled());
    TestSupport::DialogRecorder boxes;
    // Must be set up before the key press below, which does not return while the mail dialog is
    // open. A failed QVERIFY in here leaves only the lambda, not the test.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<SMTPmail *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->cmdSend->click();
    });
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_F11);
    // One box appears in either case, whether the message was taken or refused.
    QCOMPARE(boxes.requests().size(), 1);
    // The database is read directly, apart from the window, whose check box in the next line has
    // to agree with it.
    QCOMPARE(fx.scalar(QStringLiteral("select Tobeemailed from Invoice where InvKey = 7")).toInt(), reject ? 0 : 1);
    QCOMPARE(w.chkFields[4]->isChecked(), !reject);
    if (!reject) {
        const QByteArray message = server.message(1);
        QVERIFY(message.contains("Subject: Invoice # INV/2024-01"));
        QVERIFY(message.contains("Invoice # INV/2024-01 from Acme"));
        // The attachment's name may stand in either of two MIME headers, as filename in
        // Content-Disposition or as name in Content-Type; one is enough.
        QVERIFY(message.contains("filename=\"Invoice.htm\"") || message.contains("name=\"Invoice.htm\""));
    }
    // The mark was stored on its own, so the document must not count as changed afterwards.
    QVERIFY(!w.cmdUpdate->isEnabled());
}

// A sales receipt offers no E-mail or Save As Html, sends nothing and
// writes no file; an invoice whose customer
// row is gone reports it under "Invoice Email".
void TestInvoiceEmail::receiptAndMissingCustomer()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, emailViews);
    fx.script(QString::fromLatin1(emailRows).replace(QStringLiteral("\nscrHead"), QStringLiteral("\r\nscrHead")));
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    TestSupport::DialogRecorder boxes;
    {
        // The window is never shown here, so the checks ask whether the commands are enabled and
        // not whether they are visible.
        Invoice receipt;
        receipt.pbRegim = QStringLiteral("SaleReceipt");
        receipt.pbInvKey = 9;
        receipt.pbNew = false;
        QVERIFY(receipt.Form_Load());
        // Nothing to send or save: E-mail and Save As Html are off.
        QVERIFY(!receipt.cmdEmail->isEnabled());
        QVERIFY(!receipt.mnuEmail->isEnabled());
        QVERIFY(!receipt.mnuSaveAsHtml->isEnabled());
        // Calling the handler directly gets past the disabled button; it must still open no box
        // and write no page.
        receipt.cmdEmail_Click();
        QVERIFY(boxes.requests().isEmpty());
        QVERIFY(!QFile::exists(MailDispatch::pageFilePath(QStringLiteral("SaleReceipt"))));
    }
    Invoice w;
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    // Deleted only after Form_Load, so the window has its customer while the e-mail command finds
    // no row for it.
    fx.exec(QStringLiteral("DELETE FROM Customer"));
    w.cmdEmail_Click();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Invoice Email"));
    // A failure before sending leaves the mark unset as well.
    QCOMPARE(fx.scalar(QStringLiteral("select Tobeemailed from Invoice where InvKey = 7")).toInt(), 0);
}

// Save As Html proposes the kind and the number's letters and digits and
// writes the page there.
void TestInvoiceEmail::saveAsHtmlProposesName()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, emailViews);
    fx.script(QString::fromLatin1(emailRows).replace(QStringLiteral("\nscrHead"), QStringLiteral("\r\nscrHead")));
    Invoice w;
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    TestSupport::DialogRecorder boxes;
    const QString target = dir.file(QStringLiteral("out.htm"));
    // The answer overrides the proposed name, so the page is expected at this path.
    boxes.answer(Dialogs::Ok, target);
    w.mnuSaveAsHtml->trigger();
    QCOMPARE(boxes.requests().size(), 1);
    // The slash and the dash of INV/2024-01 drop out, and the rest follows the kind without an
    // extension.
    QCOMPARE(boxes.requests().first().defaultText, QStringLiteral("InvoiceINV202401"));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray page = f.readAll();
    QVERIFY(page.contains("INV/2024-01"));
    QVERIFY(page.endsWith("\r\n"));
}

// Print asks for a template when "<Add new>" is chosen, and is off (F3
// included) while the document has unsaved changes.
void TestInvoiceEmail::printNeedsTemplateAndStoredDocument()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, emailViews);
    fx.script(QString::fromLatin1(emailRows).replace(QStringLiteral("\nscrHead"), QStringLiteral("\r\nscrHead")));
    Invoice w;
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(w.cmdPrint->isVisible() && w.cmdPrint->isEnabled());
    TestSupport::DialogRecorder boxes;
    // "<Add new>" is the last entry of the box. It stands for no template, so Print has to stop
    // with a message.
    w.cmbTemplate->setCurrentIndex(w.cmbTemplate->count() - 1);
    w.cmdPrint_Click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Select Template")});
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Print"));
    // Emptied so that the check after the two keys counts only boxes those keys caused.
    boxes.clear();
    // Puts the window in the state after an edit without changing any field.
    w.SetChanged(true);
    QVERIFY(!w.cmdPrint->isEnabled());
    QVERIFY(!w.cmdEmail->isEnabled());
    // The keys reach the window without passing through the buttons, so they need a check of their
    // own.
    QTest::keyClick(&w, Qt::Key_F3);
    QTest::keyClick(&w, Qt::Key_F11);
    QVERIFY(boxes.requests().isEmpty());
    w.SetChanged(false);
}

// Preview shows the document in the fixed layout of its kind, whatever its
// template, and marks nothing.
void TestInvoiceEmail::previewShowsTheFixedLayout()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    // The views the fixed layouts read, with the views they read in turn.
    SharedConnectionFixture fx(engine, viewsWithTheirSources(emailViews + QStringList{"OrderSale", "POrderPay", "ReceivPay",
                                                                                      "ReceiverDetailq"}));
    fx.script(QString::fromLatin1(emailRows).replace(QStringLiteral("\nscrHead"), QStringLiteral("\r\nscrHead")));
    Invoice w;
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(w.cmdPreview->isVisible() && w.cmdPreview->isEnabled());
    registerMailCommands(CommandRegistry::instance(), AppContext::current());
    qint32 pages = 0;
    QStringList texts;
    QString exportCaption;
    bool exportEnabled = false;
    // The values are copied into locals while the preview is open and compared after it has
    // closed, where a failed check ends the test itself.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<Rendering::frmPreviewNew *>(QApplication::activeModalWidget());
        QVERIFY(preview);
        pages = preview->PageCount;
        exportCaption = preview->cmdExport->text();
        exportEnabled = preview->cmdExport->isVisible() && preview->cmdExport->isEnabled();
        for (qsizetype i = 1; i < preview->PageTexts.size(); ++i)
            texts << preview->PageTexts[i].Text.trimmed();
        // A picture is saved only when TRO_SHOT_DIR is set; ordinary runs write none.
        if (const QByteArray shots = qgetenv("TRO_SHOT_DIR"); !shots.isEmpty())
            preview->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/fixed-preview.png"));
        // Closing ends the modal loop, and only then does the click below return.
        preview->close();
    });
    w.cmdPreview->click();
    // These hooks belong to the class and not to one window, so they are emptied here and do not
    // reach a later preview.
    Rendering::frmPreviewNew::emailDocument() = {};
    Rendering::frmPreviewNew::htmlExporter() = {};
    QCOMPARE(pages, 1);
    QCOMPARE(exportCaption, QStringLiteral("&Export to html"));
    QVERIFY(exportEnabled);
    // On failure the message lists all texts found, separated by bars.
    QVERIFY2(texts.contains(QStringLiteral("INV/2024-01")), qPrintable(texts.join(QLatin1Char('|'))));
    // Template 40 has only the labels Invoice, Item, Quantity and Amount, so this label shows that
    // the fixed layout was used.
    QVERIFY(texts.contains(QStringLiteral("Description:")));
    // Looking at a preview must leave the printing mark at 0.
    QCOMPARE(fx.scalar(QStringLiteral("select TOBEPRINTED from Invoice where InvKey = 7")).toInt(), 0);
}

TRO_TEST_MAIN(TestInvoiceEmail)
#include "tst_invoiceemail.moc"
