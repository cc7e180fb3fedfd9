// What the purchase order window shows through its screen template and what
// leaves it: a print run into a PDF file (read back with pdfinfo and
// pdftotext), the e-mail to a local SMTP server (read back with Python's
// email package), the HTML file, and the marks stored only after success.
#include "mail/ui/MailCommands.h"
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "encoders/tests/PdfTestTools.h"
#include "mail/MailDispatch.h"
#include "mail/tests/MailTestServers.h"
#include "mail/ui/SMTPmail.h"
#include "core/CommandRegistry.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "purchasing/tests/POrderFixture.h"
#include "purchasing/ui/POrder.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "rendering/TemplatePreview.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "testsupport/WindowShot.h"
#include "statements/ui/PrintSettingsWindows.h"
#include "templates/defaults/DefaultLayouts.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace Purchasing;

namespace {

// Every test of this class builds its connection from this one list of views.
QStringList outputViews()
{
    return viewsWithTheirSources({QStringLiteral("POrderPay"), QStringLiteral("ReceivPay"), QStringLiteral("PaymentDetaili"),
                                  QStringLiteral("InvPay"), QStringLiteral("OrderSale"), QStringLiteral("CustomerBalance"),
                                  QStringLiteral("VendorBalance")});
}

// Order PO-30 under template 90 (the default order layout, a screen that
// shows item, description, quantity, price and amount plus the given rows).
void useTemplate(const SharedConnectionFixture &fx, const QString &extraRows)
{
    // Each row reads: two fixed words, the number of the element, 1 to show or 0 to hide it, and
    // the caption. The extra rows are appended last, and a later row for the same number wins: the
    // title test adds a second row 0 and expects its caption.
    const QString screen = QStringLiteral("scrHead,check,0,1,Purchase Order\r\nscrHead,check,26,1,Item\r\n"
                                          "scrHead,check,27,1,Description\r\nscrHead,check,29,1,Qty\r\n"
                                          "scrHead,check,30,1,Price\r\nscrHead,check,31,1,Amount\r\n")
                           + extraRows;
    // Layout and screen go in as parameters, so their line breaks and quotes need no escaping in
    // the SQL text.
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) "
                           "VALUES (90,'POrder','Standard',?,?,0)"),
            {ModuleSQL::DefaultPOrderLayout(), screen});
    // There is no WHERE clause, so all orders of the fixture get template 90.
    fx.exec(QStringLiteral("UPDATE POrder SET TemplateKey = 90"));
}

// Records whether a window was ever shown.
class ShowSpy : public QObject
{
public:
    // Once set, the flag stays set, so a window that was shown and closed again before the check
    // is still noticed.
    bool shown = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shown = true;
        // Returning false lets the event go on to the window; the spy only watches.
        return false;
    }
};

}

// Runs the real order window against the fixture's order 30. Printing, mail and saving are driven
// through its keys, buttons and menu actions, and the outcome is checked outside the window as
// well: in the PDF, the received message, the written page and the database.
class TestPOrderOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        // The window reaches other modules through registered commands. What is not registered is
        // not offered, which is why optionButtonsAndTemplateChoice finds the layout button
        // disabled.
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
        registerPurchasingCommands(CommandRegistry::instance(), AppContext::current());
        registerStatementsCommands(CommandRegistry::instance(), AppContext::current());
        registerMailCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase()
    {
        // The preview hook is process-wide and its lambdas refer to locals of the tests, so it is
        // emptied before the run ends.
        Rendering::templatePreviewPrepared() = {};
        SharedConnectionFixture::releaseAll();
    }
    void init()
    {
        // Every data row starts with the admin logged in and nothing left over in the session.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void screenTemplateRows_data();
    void screenTemplateRows();
    void printToPdf_data();
    void printToPdf();
    void printNeedsTemplateVendorAndStoredOrder();
    void emailMarkOnlyWhenSent_data();
    void emailMarkOnlyWhenSent();
    void saveAsHtml();
    void optionButtonsAndTemplateChoice();
};

// One row number can steer several controls: 22 captions the tax label and, with a percent sign
// added, the rate label; 17 governs both the location label and its combo box. An empty caption
// means that only the visibility is checked. In the row with the short line, "scrHead,17" has
// exactly ten characters, the longest length that is still passed over, and the Store row before
// it keeps its effect.
void TestPOrderOutput::screenTemplateRows_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("caption");
    QTest::newRow("tax caption") << QStringLiteral("scrHead,check,22,1,VAT\r\n") << QStringLiteral("lblLabels(16)") << true
                                 << QStringLiteral("VAT");
    QTest::newRow("tax rate caption") << QStringLiteral("scrHead,check,22,1,VAT\r\n") << QStringLiteral("lblLabels(15)")
                                      << true << QStringLiteral("VAT%");
    QTest::newRow("location hidden") << QStringLiteral("scrHead,check,17,0,Location\r\n")
                                     << QStringLiteral("lblLabels(70)") << false << QStringLiteral("Location");
    QTest::newRow("location combo hidden") << QStringLiteral("scrHead,check,17,0,Location\r\n")
                                           << QStringLiteral("cmbWarehouse") << false << QString();
    QTest::newRow("location shown") << QStringLiteral("scrHead,check,17,1,Store\r\n") << QStringLiteral("lblLabels(70)")
                                    << true << QStringLiteral("Store");
    // A line of ten characters or fewer counts for nothing.
    QTest::newRow("short line ignored") << QStringLiteral("scrHead,check,17,1,Store\r\nscrHead,17\r\n")
                                        << QStringLiteral("lblLabels(70)") << true << QStringLiteral("Store");
    QTest::newRow("title") << QStringLiteral("scrHead,check,0,1,Bestellung\r\n") << QStringLiteral("lblCaption") << true
                           << QStringLiteral("Bestellung");
    QTest::newRow("expected date hidden") << QStringLiteral("scrHead,check,6,0,Expected\r\n")
                                          << QStringLiteral("cmdCalendar26") << false << QString();
    QTest::newRow("paid button") << QStringLiteral("scrHead,check,19,1,Deposit\r\n") << QStringLiteral("cmdPaid") << true
                                 << QStringLiteral("Deposit");
}

// Each row of the screen template captions and shows or hides its controls.
void TestPOrderOutput::screenTemplateRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, rows);
    QFETCH(QString, control);
    QFETCH(bool, visible);
    QFETCH(QString, caption);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    POrderFixture::load(fx);
    useTemplate(fx, rows);
    // Key and flag are set before Form_Load, which decides by them whether to open the stored
    // order or a new one.
    POrder w;
    w.pbPOrdKey = 30;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    // isVisible is true only for a control whose window is shown as well, so without this step
    // every row expecting a visible control would fail.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Controls are looked up by object name, and a name that no longer exists fails here with that
    // name in the message.
    auto *c = w.findChild<QWidget *>(control);
    QVERIFY2(c, qPrintable(control));
    QCOMPARE(c->isVisible(), visible);
    // A caption is checked on labels and buttons. It is set even on a hidden control, as the row
    // for the hidden location expects its text.
    if (!caption.isEmpty()) {
        if (auto *l = qobject_cast<QLabel *>(c))
            QCOMPARE(l->text(), caption);
        else if (auto *b = qobject_cast<QAbstractButton *>(c))
            QCOMPARE(b->text(), caption);
    }
    // The grid shows the columns the template names, under its captions.
    QVERIFY(!w.grdDataGrid->isColumnHidden(POLineCol::Quantity));
    QCOMPARE(w.grdDataGrid->model()->headerData(POLineCol::Quantity, Qt::Horizontal).toString(), QStringLiteral("Qty"));
    // The template has no row for these two columns, and a column that is not named stays hidden.
    QVERIFY(w.grdDataGrid->isColumnHidden(POLineCol::Taxable));
    QVERIFY(w.grdDataGrid->isColumnHidden(POLineCol::WarehouseName));
    // One picture per engine is enough, so it is taken for a single data row.
    if (QTest::currentDataTag() == QByteArray("tax caption"))
        saveWindowShot(&w, QStringLiteral("porder_template"));
}

// The setting decides whether the preview window appears; the printed result has to be the same in
// both rows.
void TestPOrderOutput::printToPdf_data()
{
    QTest::addColumn<bool>("withoutPreview");
    QTest::newRow("through the preview") << false;
    QTest::newRow("without preview") << true;
}

// Print sends the order through its layout into a PDF printer; the order is
// marked printed and saved with the mark. Without preview no window shows.
void TestPOrderOutput::printToPdf()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, withoutPreview);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    POrderFixture::load(fx);
    useTemplate(fx, QString());
    // The setting is written before the order is opened and printed, into the ini file of the
    // temporary program folder.
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("PrintWithoutPreview"),
                          QStringLiteral("POrder"), withoutPreview ? QStringLiteral("1") : QStringLiteral("0"));
    const QString pdf = dir.file(QStringLiteral("porder.pdf"));
    ShowSpy spy;
    // The hook is called with each preview form before it is used. It points the printer at a PDF
    // file and thereby takes the place of a real printer in both rows.
    Rendering::templatePreviewPrepared() = [&](Rendering::frmPreviewNew &p) {
        p.printer().setOutputFormat(QPrinter::PdfFormat);
        p.printer().setOutputFileName(pdf);
        p.printer().setPageSize(QPageSize(QPageSize::A4));
        // Replaces the print dialog: it accepts the suggested choice unchanged and only marks it
        // as confirmed. An unconfirmed choice would count as a cancelled dialog.
        p.printDialog = [&](QPrinter &, const Rendering::frmPreviewNew::PrintChoice &start) {
            Rendering::frmPreviewNew::PrintChoice c = start;
            c.confirmed = true;
            return c;
        };
        p.installEventFilter(&spy);
        // The preview waits for its user, so a timer presses Print and closes it once its event
        // loop runs. It is queued here, ahead of that loop, because nothing after the key press
        // below runs until the preview is gone. Without preview there is no one to wait for.
        if (!withoutPreview)
            QTimer::singleShot(0, &p, [&p] {
                p.cmdPrint_Click();
                p.close();
            });
    };
    POrder w;
    w.pbPOrdKey = 30;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    // F3 does nothing while the button is disabled, so this check makes such a failure show here
    // and not as a missing file.
    QVERIFY(w.cmdPrint->isEnabled());
    TestSupport::DialogRecorder boxes;
    QTest::keyClick(&w, Qt::Key_F3);
    // The hook refers to locals of this function and is dropped as soon as the print run is over.
    Rendering::templatePreviewPrepared() = {};
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    // The spy sat on the preview form itself, so this separates a form that was merely used for
    // printing from one that appeared on screen.
    QCOMPARE(spy.shown, !withoutPreview);
    QVERIFY(QFile::exists(pdf));
    const PdfTest::ToolResult info = PdfTest::run(QStringLiteral("pdfinfo"), {pdf});
    // A machine without the tool skips the rest of the row instead of failing it.
    PDF_TOOL_OR_SKIP(info, "pdfinfo");
    // The word boundary keeps page counts such as 10 or 12 from passing as 1.
    QVERIFY(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")).match(QString::fromLatin1(info.out)).hasMatch());
    const QString text = PdfTest::pdfToText(pdf);
    QVERIFY2(text.contains(QStringLiteral("PO-30")), qPrintable(text.left(600)));
    QVERIFY(text.contains(QStringLiteral("Bolt")));
    QVERIFY(text.contains(QStringLiteral("Acme")));
    // Marked and stored, and the window shows the stored order.
    QCOMPARE(fx.scalar(QStringLiteral("select Tobeprinted from POrder where POrdKey = 30")).toInt(), 1);
    QVERIFY(w.chkFields[5]->isChecked());
    // A disabled Save shows that the mark was stored together with the order and did not leave it
    // with an unsaved change.
    QVERIFY(!w.cmdUpdate->isEnabled());
}

// "<Add new>" chosen asks for a template; an order without a vendor neither
// previews nor prints; unsaved changes turn output off, F3 and F11 too.
void TestPOrderOutput::printNeedsTemplateVendorAndStoredOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    POrderFixture::load(fx);
    useTemplate(fx, QString());
    int previews = 0;
    // Counts the previews. One that opens against expectation is closed at once, so the test fails
    // on the count instead of hanging.
    Rendering::templatePreviewPrepared() = [&](Rendering::frmPreviewNew &p) {
        ++previews;
        QTimer::singleShot(0, &p, [&p] { p.close(); });
    };
    TestSupport::DialogRecorder boxes;
    {
        POrder w;
        w.pbPOrdKey = 30;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        w.show();
        // "<Add new>" is the last entry of the list, behind the stored templates.
        w.cmbTemplate->setCurrentIndex(w.cmbTemplate->count() - 1);
        w.cmdPrint->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Select Template")});
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Print"));
        QCOMPARE(previews, 0);
        boxes.clear();
        // Output reads the stored order, so with unsaved changes it would differ from what the
        // window shows. The buttons, the menu action and the two keys all have to be off.
        w.SetChanged(true);
        for (QWidget *c : std::initializer_list<QWidget *>{w.cmdPrint, w.cmdPreview, w.cmdEmail})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(!w.mnuSaveAsHtml->isEnabled());
        QTest::keyClick(&w, Qt::Key_F3);
        QTest::keyClick(&w, Qt::Key_F11);
        QVERIFY(boxes.requests().isEmpty());
        // Takes the change back, so the window goes out of scope with nothing left to save.
        w.SetChanged(false);
    }
    // Vendor 0 stands for an order without a vendor. The first window is gone by now, and the next
    // one reads the changed row.
    fx.exec(QStringLiteral("UPDATE POrder SET Vendor = 0 WHERE POrdKey = 30"));
    POrder w;
    w.pbPOrdKey = 30;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    // The handlers are called directly and not through the buttons, so it is their own check that
    // has to stop the output. It does so without a message.
    w.cmdPrint_Click();
    w.cmdPreview_Click();
    QCOMPARE(previews, 0);
    QVERIFY(boxes.requests().isEmpty());
    Rendering::templatePreviewPrepared() = {};
}

// In the refused row the server turns down the recipient, which is the vendor's address set in the
// test below.
void TestPOrderOutput::emailMarkOnlyWhenSent_data()
{
    QTest::addColumn<bool>("reject");
    QTest::newRow("accepted") << false;
    QTest::newRow("refused") << true;
}

// The order goes to a local server as POrder.htm with its subject and body;
// the e-mailed mark is set and stored only when the server took it.
void TestPOrderOutput::emailMarkOnlyWhenSent()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, reject);
    // The server is a Python module; without it the test is skipped.
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed");
    MailTest::AioSmtpServer server;
    QStringList options;
    if (reject)
        options << QStringLiteral("--reject") << QStringLiteral("buyer@acme.example.com");
    QVERIFY(server.start(options));
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    POrderFixture::load(fx);
    useTemplate(fx, QString());
    // The address must equal the one given to --reject, or the refused row would be accepted.
    fx.exec(QStringLiteral("UPDATE Vendor SET Email = 'buyer@acme.example.com' WHERE VendorKey = 7"));
    Module1::CompanyName = QStringLiteral("Acme");
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    Module1::CompanyEmail = QStringLiteral("shop@acme.example.com");
    MailDispatch::MailOptions mailOptions;
    // The server's port is only known once it runs, so the mail options are written after its
    // start and before the order is mailed.
    mailOptions.Port = QString::number(server.port);
    MailDispatch::writeMailOptions(mailOptions);
    POrder w;
    w.pbPOrdKey = 30;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(w.cmdEmail->isEnabled());
    TestSupport::DialogRecorder boxes;
    // F11 opens the mail dialog modally and comes back only after it closes. The click on Send is
    // therefore queued beforehand and finds the dialog as the active modal window.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<SMTPmail *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->cmdSend->click();
    });
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_F11);
    // One box appears in both rows, whether the server accepted or refused.
    QCOMPARE(boxes.requests().size(), 1); // the server's answer
    QCOMPARE(fx.scalar(QStringLiteral("select Tobeemailed from POrder where POrdKey = 30")).toInt(), reject ? 0 : 1);
    QCOMPARE(w.chkFields[3]->isChecked(), !reject);
    // After a refusal the order is not changed at all, and after a success the mark is already
    // stored; in neither case is anything left to save.
    QVERIFY(!w.cmdUpdate->isEnabled());
    // A refused message never arrives, so there is nothing to parse.
    if (reject)
        return;
    // The message as a MIME parser reads it.
    const QString file = dir.file(QStringLiteral("message.eml"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(server.message(1));
    out.close();
    QProcess python;
    // The script prints the subject, the recipient and then one PART line per part: its file name
    // or a dash, whether it contains PO-30, and its first 60 characters. Containers are passed
    // over as they have no content of their own. Decoding as latin-1 accepts any byte, so it
    // cannot fail on the text.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import email,sys\n"
                                 "m=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
                                 "print(m['Subject'])\n"
                                 "print(m['To'])\n"
                                 "for p in m.walk():\n"
                                 "  if p.get_content_maintype()=='multipart': continue\n"
                                 "  n=p.get_filename()\n"
                                 "  t=p.get_payload(decode=True).decode('latin-1')\n"
                                 "  print('PART', n or '-', 'PO-30' in t, t.strip()[:60].replace(chr(10),' '))\n"),
                  file});
    QVERIFY(python.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Subject, recipient, body and attachment make at least four lines; the check also protects
    // the index accesses below.
    QVERIFY2(lines.size() >= 4, qPrintable(lines.join(QLatin1Char('|'))));
    QCOMPARE(lines[0], QStringLiteral("POrder # PO-30"));
    QVERIFY2(lines[1].contains(QStringLiteral("buyer@acme.example.com")), qPrintable(lines[1]));
    // A dash in place of the name marks the body. Exactly one part without a file name may carry
    // the text.
    QVERIFY2(lines.filter(QStringLiteral("PART - ")).filter(QStringLiteral("POrder # PO-30 from Acme")).size() == 1,
             qPrintable(lines.join(QLatin1Char('|'))));
    // "True" says that the attached page contains the order's number, so the attachment is this
    // order and not just a file of that name.
    QVERIFY2(lines.filter(QStringLiteral("PART POrder.htm True")).size() == 1, qPrintable(lines.join(QLatin1Char('|'))));
}

// Save As Html proposes the kind and the number as a safe file name and
// writes the page there.
void TestPOrderOutput::saveAsHtml()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    POrderFixture::load(fx);
    useTemplate(fx, QString());
    // The number gets a slash and a colon, which cannot stand in a file name everywhere. The
    // detail rows carry the number as well and are changed with it.
    fx.exec(QStringLiteral("UPDATE POrder SET POrdNomer = 'PO/30:A' WHERE POrdKey = 30"));
    fx.exec(QStringLiteral("UPDATE POrderDetail SET POrdNomer = 'PO/30:A' WHERE POrdKey = 30"));
    POrder w;
    w.pbPOrdKey = 30;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    TestSupport::DialogRecorder boxes;
    const QString target = dir.file(QStringLiteral("order.htm"));
    // The answer is queued before the action is triggered: the recorder returns it in place of the
    // user, with the path to write to.
    boxes.answer(Dialogs::Ok, target);
    w.mnuSaveAsHtml->trigger();
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Save document as html file"));
    // The kind "POrder" comes first, then the number with slash and colon each turned into a dash.
    QCOMPARE(boxes.requests().first().defaultText, QStringLiteral("POrderPO-30-A"));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray page = f.readAll();
    // Only the file name is altered; the page itself shows the number as stored.
    QVERIFY(page.contains("PO/30:A"));
    QVERIFY(page.contains("Bolt"));
    // Cancelled: nothing written, nothing said.
    boxes.clear();
    boxes.answer(Dialogs::Cancel, QString());
    // The first file is removed, so a file found afterwards could only come from the cancelled
    // run.
    QFile::remove(target);
    w.mnuSaveAsHtml->trigger();
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY(!QFile::exists(target));
}

// The option buttons and a template choice mark the order changed; the
// choice of "Template" is stored by the save and read at the next opening.
void TestPOrderOutput::optionButtonsAndTemplateChoice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, outputViews());
    POrderFixture::load(fx);
    useTemplate(fx, QString());
    // This template names just two columns, 26 and 29, under captions of its own. That is enough
    // to tell its screen from template 90, which also shows the description.
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) "
                           "VALUES (91,'POrder','Narrow','','scrHead,check,26,1,Code\r\nscrHead,check,29,1,Units\r\n',0)"));
    {
        POrder w;
        w.pbPOrdKey = 30;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        w.show();
        // The order opens with the simple option although useTemplate gave it a template key, so
        // the key alone does not select "Template".
        QVERIFY(w.optSimple->isChecked());
        QVERIFY(!w.cmdUpdate->isEnabled());
        QVERIFY(!w.cmdTemplate->isEnabled()); // no layout designer is registered here
        w.optTemplate->click();
        QVERIFY(w.cmdUpdate->isEnabled());
        // Another template: its screen at once.
        const int narrow = w.cmbTemplate->findText(QStringLiteral("Narrow"));
        QVERIFY(narrow >= 0);
        // Setting the index from code does not send activated, which Qt sends for a user's choice
        // only. The signal is therefore emitted by hand, or the window would not react.
        w.cmbTemplate->setCurrentIndex(narrow);
        emit w.cmbTemplate->activated(narrow);
        QCOMPARE(w.grdDataGrid->model()->headerData(POLineCol::Quantity, Qt::Horizontal).toString(), QStringLiteral("Units"));
        QVERIFY(w.grdDataGrid->isColumnHidden(POLineCol::Description));
        TestSupport::DialogRecorder boxes;
        w.cmdUpdate->click();
        // A disabled Save button shows that the save succeeded; if it did not, the texts of the
        // recorded boxes are printed as the reason.
        QVERIFY2(!w.cmdUpdate->isEnabled(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    }
    QCOMPARE(fx.scalar(QStringLiteral("select TemplateKey from POrder where POrdKey = 30")).toInt(), 91);
    // A second window opened after the first is gone can only know the choice from the database.
    POrder again;
    again.pbPOrdKey = 30;
    again.pbNew = false;
    QVERIFY(again.Form_Load());
    QVERIFY(again.optTemplate->isChecked());
    QCOMPARE(again.cmbTemplate->currentText(), QStringLiteral("Narrow"));
}

TRO_TEST_MAIN(TestPOrderOutput)
#include "tst_porderoutput.moc"
