#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "core/Module1.h"
#include "mail/MailDispatch.h"
#include "mail/html/HtmlFile.h"
#include "mail/html/HtmlPages.h"
#include "mail/smtp/clsSendMail.h"
#include "mail/tests/MailTestServers.h"
#include "mail/ui/MailCommands.h"
#include "mail/ui/SMTPmail.h"
#include "mail/ui/SMTPoptions.h"
#include "rendering/ui/frmPreviewNew.h"
#include "masterdata/CompanyOptions.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "testsupport/HostileServer.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The views the document and statement pages read.
const QStringList mailViews = {"PaymentDetaili", "InvPay", "PaymentDetailO", "OrderSale", "PaymentDetailVenO",
                               "POrderPay", "InvoiceDetailq", "OrderDetailq", "ReceiverDetailq", "PaymentDetailVenR"};

const char *const dispatchRows = R"SQL(
INSERT INTO Company (CompanyName, TaxHead, Email) VALUES ('Acme', '4.1.80', 'shop@acme.example.test');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, Email) VALUES (12,'C-12','Bob','Bob <c@example.test>');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, Total)
  VALUES (5,'1001',0,'2024-02-01 00:00:00',12,0,1,1,1,25);
)SQL";

// What the mail send dialog showed when it opened, then the button pressed.
struct DialogSeen
{
    QString title, to, subject, message, attachment;
    bool seen = false;
};

// Answers the next mail dialog: records it, then runs act on it.
void onMailDialog(DialogSeen &seen, const std::function<void(SMTPmail *)> &act)
{
    QTimer::singleShot(0, [&seen, act] {
        auto *dialog = qobject_cast<SMTPmail *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen.seen = true;
        seen.title = dialog->windowTitle();
        seen.to = dialog->txtPersonToEmail->text();
        seen.subject = dialog->txtSubject->text();
        seen.message = dialog->txtMsg->toPlainText();
        seen.attachment = dialog->txtAttach->text();
        act(dialog);
    });
}

}

class TestMailDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void emailDocumentFillsTheDialog();
    void statementTexts();
    void noServerStopsAfterThePause();
    void dialogAtOnceWithNames();
    void optionsDialogKeepsItsSize();
    void sendThroughServer_data();
    void sendThroughServer();
    void serverLogin_data();
    void serverLogin();
    void mailProgramGetsArguments();
    void previewExportsHtml_data();
    void previewExportsHtml();
    void nothingToSendIsSaid_data();
    void nothingToSendIsSaid();
};

// The page goes to <kind>.htm (page + CR LF in its code page) and the dialog
// opens with the recipient, subject, body and attachment.
void TestMailDialog::emailDocumentFillsTheDialog()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, mailViews);
    fx.script(QString::fromLatin1(dispatchRows));
    Module1::CompanyName = QStringLiteral("Acme");
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    DialogSeen seen;
    onMailDialog(seen, [](SMTPmail *d) { d->CancelButton->click(); });
    QVERIFY(!Module1::EmailDocument(QStringLiteral("Invoice"), 5, {}, {}, {5}));
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("E-mail:Invoice # 1001"));
    QCOMPARE(seen.subject, QStringLiteral("Invoice # 1001"));
    QCOMPARE(seen.message, QStringLiteral("Invoice # 1001 from Acme"));
    QCOMPARE(seen.to, QStringLiteral("Bob <c@example.test>"));
    const QString file = MailDispatch::pageFilePath(QStringLiteral("Invoice"));
    QCOMPARE(seen.attachment, file);
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("Invoice.htm"));
    const QString page = Module1::DocumentHtml(QStringLiteral("Invoice"), {5});
    QVERIFY(page.size() > 100);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), HtmlFile::encode(page, HtmlFile::declaredCodePage(page)) + "\r\n");
}

void TestMailDialog::statementTexts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, mailViews);
    fx.script(QString::fromLatin1(dispatchRows));
    Module1::CompanyName = QStringLiteral("Acme");
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    DialogSeen seen;
    onMailDialog(seen, [](SMTPmail *d) { d->CancelButton->click(); });
    Module1::EmailDocument(QStringLiteral("Customer"), 12, QStringLiteral("01/01/24"), QStringLiteral("12/31/24"), {12});
    QVERIFY(seen.seen);
    QCOMPARE(seen.subject, QStringLiteral("Statement "));
    QCOMPARE(seen.message, QStringLiteral("Customer #  from Acme"));
    QCOMPARE(seen.title, QStringLiteral("E-mail:Statement "));
    // The previews' E-mail command goes the same way once the mail side is wired.
    registerMailCommands(CommandRegistry::instance(), AppContext::current());
    QVERIFY(bool(Rendering::frmPreviewNew::emailDocument()));
    Rendering::frmPreviewNew::emailDocument() = {};
}

// Without a company row, then without a mail server, the send stops with
// its message after the pause and no dialog.
void TestMailDialog::noServerStopsAfterThePause()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    Module1::CompanySMTP.clear();
    TestSupport::DialogRecorder boxes;
    QVERIFY(!Module1::SendMail(QStringLiteral("a@b.test"), {}, {}, {}));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Note the SMTP server in settings of the  your Company")});
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyName) VALUES ('Acme')"));
    boxes.clear();
    QVERIFY(!Module1::SendMail(QStringLiteral("a@b.test"), {}, {}, {}));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Note the SMTP in settings of the  your Company")});
}

// The dialog opens without a wait, over the window that asked for it, with
// the recipient's name and the company's name as the sender's name unless a
// sender name was kept from an earlier mail.
void TestMailDialog::dialogAtOnceWithNames()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, mailViews);
    fx.script(QString::fromLatin1(dispatchRows));
    Module1::CompanyName = QStringLiteral("Acme");
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    QWidget editor;
    editor.show();
    QString toName, fromName;
    QWidget *parent = nullptr;
    QElapsedTimer clock;
    qint64 openedAfter = -1;
    const auto look = [&](SMTPmail *d) {
        openedAfter = clock.elapsed();
        if (const QString shots = qEnvironmentVariable("TRO_SCREENSHOT_DIR"); !shots.isEmpty())
            d->grab().save(shots + QStringLiteral("/mail-window.png"));
        toName = d->txtPersonTo->text();
        fromName = d->txtFromName->text();
        parent = d->parentWidget();
        d->CancelButton->click();
    };
    DialogSeen seen;
    onMailDialog(seen, look);
    clock.start();
    Module1::EmailDocument(QStringLiteral("Invoice"), 5, {}, {}, {5}, &editor);
    QVERIFY(seen.seen);
    QVERIFY2(openedAfter < 2000, qPrintable(QString::number(openedAfter)));
    QCOMPARE(parent, &editor);
    QCOMPARE(toName, QStringLiteral("Bob"));
    QCOMPARE(fromName, QStringLiteral("Acme"));
    // Closing wrote the sender name; a name typed later is offered again.
    modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("SendEmail"), QStringLiteral("FromName"),
                          QStringLiteral("Ann at Acme"));
    DialogSeen again;
    onMailDialog(again, look);
    Module1::SendMail(QStringLiteral("c@example.test"), {}, QStringLiteral("Invoice # 1001"), {}, &editor, QStringLiteral("Bob"));
    QVERIFY(again.seen);
    QCOMPARE(fromName, QStringLiteral("Ann at Acme"));
    QCOMPARE(toName, QStringLiteral("Bob"));
}

void TestMailDialog::sendThroughServer_data()
{
    QTest::addColumn<bool>("reject");
    QTest::newRow("accepted") << false;
    QTest::newRow("recipient refused") << true;
}

// A real send on a local server through the port of the mail options: one
// duration box when it went out; exactly the reasons box when the server
// refuses the recipient; the dialog closes either way.
void TestMailDialog::sendThroughServer()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the mail route does not depend on the database engine");
    QFETCH(bool, reject);
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed");
    MailTest::AioSmtpServer server;
    QStringList options;
    if (reject)
        options << QStringLiteral("--reject") << QStringLiteral("c@example.com");
    QVERIFY(server.start(options));
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, mailViews);
    fx.script(QString::fromLatin1(dispatchRows));
    Module1::CompanyName = QStringLiteral("Acme");
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    // Addresses under a top-level domain the client knows.
    fx.exec(QStringLiteral("UPDATE Customer SET Email = 'Bob <c@example.com>'"));
    Module1::CompanyEmail = QStringLiteral("shop@acme.example.com");
    MailDispatch::MailOptions mailOptions;
    mailOptions.Port = QString::number(server.port);
    MailDispatch::writeMailOptions(mailOptions);
    TestSupport::DialogRecorder boxes;
    DialogSeen seen;
    bool closed = false;
    onMailDialog(seen, [&closed](SMTPmail *d) {
        QObject::connect(d, &QDialog::finished, [&closed] { closed = true; });
        d->cmdSend->click();
    });
    const bool sent = Module1::EmailDocument(QStringLiteral("Invoice"), 5, {}, {}, {5});
    QVERIFY(seen.seen);
    QVERIFY(closed);
    QCOMPARE(sent, !reject);
    QCOMPARE(boxes.requests().size(), 1);
    const QString text = boxes.requests().first().text;
    if (reject) {
        QVERIFY2(text.startsWith(QStringLiteral("You have not sent the mail for the following reasons: \r\n550 ")), qPrintable(text));
        QCOMPARE(server.message(1), QByteArray());
    } else {
        QVERIFY2(QRegularExpression(QStringLiteral("^1 document is sent in \\d+\\.\\d seconds\\.$")).match(text).hasMatch(),
                 qPrintable(text));
        const QByteArray message = server.message(1);
        QVERIFY(message.contains("Subject: Invoice # 1001"));
        QVERIFY(message.contains("Invoice.htm"));
    }
}

void TestMailDialog::serverLogin_data()
{
    QTest::addColumn<QByteArray>("authReply");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("reason"); // the reasons box's text after its first line
    // The login dialogue: "shop" and "secret" answer the two challenges
    // (the server answers a line by its first word, in upper case). A
    // refusal is the server's reply line as it came, then the closing CR LF;
    // a login left unanswered ends with the status line alone.
    QTest::newRow("accepted") << QByteArray("334 VXNlcm5hbWU6\r\n") << true << QString();
    QTest::newRow("refused") << QByteArray("535 5.7.8 Authentication credentials invalid\r\n") << false
                             << QStringLiteral("535 5.7.8 Authentication credentials invalid\r\n\r\n");
    QTest::newRow("no answer") << QByteArray() << false << QStringLiteral("Host Login Failed!\r\n");
}

// A server that asks for the login, on a scripted peer: an accepted login
// sends the mail with one duration box. A login the server refuses or leaves
// unanswered sends nothing: the status list shows "Host Login Failed!",
// exactly one box gives the reasons, no duration is shown, the dialog closes,
// and the send is reported as not done.
void TestMailDialog::serverLogin()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the mail route does not depend on the database engine");
    QFETCH(QByteArray, authReply);
    QFETCH(bool, sent);
    QFETCH(QString, reason);
    HostileServer server;
    server.replies.insert(QStringLiteral("EHLO"), QByteArray("250-scripted\r\n250 AUTH LOGIN\r\n"));
    server.replies.insert(QStringLiteral("AUTH"), authReply);
    server.replies.insert(QStringLiteral("C2HVCA=="), QByteArray("334 UGFzc3dvcmQ6\r\n"));
    server.replies.insert(QStringLiteral("C2VJCMV0"), QByteArray("235 2.7.0 Authentication successful\r\n"));
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, mailViews);
    fx.script(QString::fromLatin1(dispatchRows));
    // The company's mail login (user and password as typed).
    fx.exec(QStringLiteral("UPDATE Company SET DefaultEmail = 1, PaymentTerm = 'shop', Type = 'secret'"));
    fx.exec(QStringLiteral("UPDATE Customer SET Email = 'Bob <c@example.com>'"));
    Module1::CompanyName = QStringLiteral("Acme");
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    Module1::CompanyEmail = QStringLiteral("shop@acme.example.com");
    MailDispatch::MailOptions mailOptions;
    mailOptions.Port = QString::number(server.port());
    MailDispatch::writeMailOptions(mailOptions);
    // The scripted server is not encrypted: the login may go in the clear here.
    modINI::WriteIniValue(MailDispatch::mailOptionsFile(), QStringLiteral("SendEmail"), QStringLiteral("AllowPlainLogin"),
                          QStringLiteral("1"));
    // The client's waits run on a clock that steps 100 ms a reading: the
    // 5-second wait for an unanswered login passes at once.
    MailTest::SteppingClock clock(100);
    TestSupport::DialogRecorder boxes;
    DialogSeen seen;
    bool closed = false;
    QStringList statuses;
    QString timeShown;
    onMailDialog(seen, [&](SMTPmail *d) {
        d->client()->setClock(&clock);
        QObject::connect(d, &QDialog::finished, [&, d] {
            closed = true;
            for (int i = 0; i < d->lstStatus->count(); ++i)
                statuses << d->lstStatus->item(i)->text();
            timeShown = d->lblTime->text();
        });
        d->cmdSend->click();
    });
    QCOMPARE(Module1::EmailDocument(QStringLiteral("Invoice"), 5, {}, {}, {5}), sent);
    QVERIFY(seen.seen);
    QVERIFY(closed);
    QVERIFY2(!statuses.isEmpty(), "no status shown");
    QVERIFY2(statuses.contains(sent ? QStringLiteral("Host Login OK!") : QStringLiteral("Host Login Failed!")),
             qPrintable(statuses.join(u'|')));
    QStringList texts;
    for (const auto &request : boxes.requests())
        texts << request.text;
    if (sent) {
        QCOMPARE(texts.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^1 document is sent in \\d+\\.\\d seconds\\.$")).match(texts.first()).hasMatch(),
                 qPrintable(texts.first()));
        QVERIFY(server.commands.contains(QStringLiteral("DATA")));
    } else {
        QCOMPARE(texts, QStringList{QStringLiteral("You have not sent the mail for the following reasons: \r\n") + reason});
        QCOMPARE(timeShown, QString());
        for (const QString &command : std::as_const(server.commands))
            QVERIFY2(!command.startsWith(QStringLiteral("MAIL")) && command != QStringLiteral("DATA"), qPrintable(command));
    }
}

// The mail program gets "-compose" and the field list as arguments, with no
// shell between: an apostrophe and a comma in the subject arrive whole; a
// missing program gives the message and the dialog stays open.
void TestMailDialog::mailProgramGetsArguments()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the mail route does not depend on the database engine");
    TestSupport::ProgramDir dir;
    const QString record = dir.file(QStringLiteral("args.txt"));
    const QString program = dir.file(QStringLiteral("mailer.sh"));
    {
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1.part'; done\nmv '%1.part' '%1'\n")
                    .arg(record)
                    .toUtf8());
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    MasterData::writeCompanyForm(QStringLiteral("Thunderbird"), QStringLiteral("1"));
    MasterData::writeCompanyForm(QStringLiteral("ThunderbirdPath"), dir.file(QStringLiteral("missing.sh")));
    TestSupport::DialogRecorder boxes;
    SMTPmail dialog;
    dialog.Tobox = QStringLiteral("Ann <a@b.test>");
    dialog.Subjekt = QStringLiteral("O'Neil, order 7");
    dialog.Mailtxt = QStringLiteral("Hello");
    dialog.pbAttach = QStringLiteral("/tmp/Invoice.htm");
    dialog.Form_Load();
    dialog.show();
    if (const QByteArray shots = qgetenv("TRO_SHOT_DIR"); !shots.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/smtpmail.png"));
    dialog.cmdSend->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Define the path to Thunderbird.exe in the Company options")});
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.sent());

    MasterData::writeCompanyForm(QStringLiteral("ThunderbirdPath"), program);
    dialog.cmdSend->click();
    QVERIFY(dialog.sent());
    QVERIFY(dialog.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(args, (QStringList{QStringLiteral("-compose"),
                                QStringLiteral("to='a@b.test',subject='O%27Neil, order 7',body='Hello',"
                                               "attachment='/tmp/Invoice.htm'")}));
    dialog.close();
}


void TestMailDialog::previewExportsHtml_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint32>("key");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("asked");
    QTest::newRow("invoice saved") << "Invoice" << 5 << true << true;
    QTest::newRow("invoice, dialog cancelled") << "Invoice" << 5 << false << true;
    QTest::newRow("missing document: no page, no dialog") << "Invoice" << 99 << true << false;
}

// The fixed-layout preview's export button saves the documents as the HTML
// page the mail side builds (page + CR LF in its code page); a document
// number with "/" is suggested as a file name without it; cancelling or an
// empty page writes nothing.
void TestMailDialog::previewExportsHtml()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(qint32, key);
    QFETCH(bool, confirm);
    QFETCH(bool, asked);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, mailViews);
    fx.script(QString::fromLatin1(dispatchRows));
    registerMailCommands(CommandRegistry::instance(), AppContext::current());
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("saved"));
    QList<Dialogs::Request> requests;
    Dialogs::setResponder([&](const Dialogs::Request &r) {
        requests << r;
        Dialogs::Answer a;
        a.result = confirm ? Dialogs::Ok : Dialogs::Cancel;
        a.text = confirm ? target : QString();
        return a;
    });
    {
        Rendering::frmPreviewNew window;
        window.pbRegim = kind;
        window.PrintKeys = {key};
        window.htmlExport = true;
        window.layoutOverride = [](Rendering::frmPreviewNew &w) {
            w.PageCount = 1;
            w.DocNumberText = QStringLiteral("A/7");
        };
        window.StartUp();
        QCOMPARE(window.cmdExport->text(), QStringLiteral("&Export to html"));
        QVERIFY(window.cmdExport->isEnabled());
        window.cmdExport->click();
    }
    Dialogs::setResponder({});
    Rendering::frmPreviewNew::emailDocument() = {};
    Rendering::frmPreviewNew::htmlExporter() = {};
    QCOMPARE(requests.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(requests[0].kind, Dialogs::Request::SaveFile);
        QCOMPARE(requests[0].title, QStringLiteral("Save document as html file"));
        QCOMPARE(QFileInfo(requests[0].defaultText).fileName(), QStringLiteral("InvoiceA-7.htm"));
    }
    QFile f(target + QStringLiteral(".htm"));
    QCOMPARE(f.exists(), asked && confirm);
    if (f.exists()) {
        const QString page = Module1::DocumentHtml(kind, {key});
        QVERIFY(page.size() > 100);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), HtmlFile::encode(page, HtmlFile::declaredCodePage(page)) + "\r\n");
    }
}

// The mail options dialog opens at least at its designed 6,036 x 3,144 twips
// and lays its controls out inside.
void TestMailDialog::optionsDialogKeepsItsSize()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("a window's size does not depend on the engine");
    TestSupport::ProgramDir dir;
    SMTPoptions d;
    d.Form_Load();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.width() >= SMTPoptions::designedWidthTwips / 15);
    QVERIFY(d.height() >= SMTPoptions::designedHeightTwips / 15);
    QVERIFY(d.minimumWidth() >= SMTPoptions::designedWidthTwips / 15);
    for (QWidget *c : d.findChildren<QWidget *>())
        if (c->isVisible() && c->parentWidget() == &d)
            QVERIFY2(d.rect().contains(c->geometry()), qPrintable(c->objectName()));
    if (const QString shots = qEnvironmentVariable("TRO_SCREENSHOT_DIR"); !shots.isEmpty())
        d.grab().save(shots + QStringLiteral("/smtp-options.png"));
}

// The e-mail of a document never ends without a word: a kind that has no
// page to send says so, and so does a document another workstation deleted;
// no mail dialog opens. A preview of a kind without a page offers no e-mail.
void TestMailDialog::nothingToSendIsSaid_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint32>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("a kind without a page") << "Estimate" << 5 << "A page of this kind (Estimate) cannot be sent by e-mail.";
    QTest::newRow("an invoice deleted meanwhile") << "Invoice" << 99
                                                  << "The Invoice to send was not found. It may have been deleted on "
                                                     "another workstation; open the list again to see what is stored.";
    QTest::newRow("a work order deleted meanwhile") << "WorkOrder" << 99
                                                    << "The WorkOrder to send was not found. It may have been deleted on "
                                                       "another workstation; open the list again to see what is stored.";
}

void TestMailDialog::nothingToSendIsSaid()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(qint32, key);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, mailViews);
    fx.script(QString::fromLatin1(dispatchRows));
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    registerMailCommands(CommandRegistry::instance(), AppContext::current());
    // A mail dialog, should one open, is cancelled and noted.
    bool dialogOpened = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<SMTPmail *>(QApplication::activeModalWidget())) {
            dialogOpened = true;
            dialog->CancelButton->click();
        }
    });
    watch.start(10);
    TestSupport::DialogRecorder boxes;
    QVERIFY(!Module1::EmailDocument(kind, key, {}, {}, {key}));
    watch.stop();
    QVERIFY(!dialogOpened);
    QCOMPARE(boxes.texts(), QStringList{message});
    QVERIFY(!QFile::exists(MailDispatch::pageFilePath(kind)));
    {
        Rendering::frmPreviewNew window;
        window.pbRegim = kind;
        window.PrintKeys = {key};
        window.layoutOverride = [](Rendering::frmPreviewNew &w) { w.PageCount = 1; };
        window.StartUp();
        QCOMPARE(window.cmdEmail->isEnabled(), kind != QLatin1String("Estimate"));
    }
    Rendering::frmPreviewNew::emailDocument() = {};
    Rendering::frmPreviewNew::emailServes() = {};
    Rendering::frmPreviewNew::htmlExporter() = {};
}

TRO_TEST_MAIN(TestMailDialog)
#include "tst_maildialog.moc"
