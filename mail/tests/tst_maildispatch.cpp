/*
 * Checks the non-interactive mail helpers and the mail options dialog without contacting a mail
 * server. Pure text cases (address extraction, mailto links, compose arguments) come from data
 * tables or literals, while the recipient and login tests put rows in a database through
 * SharedConnectionFixture and read them back through MailDispatch. Tests that touch files first
 * set up a ProgramDir, and the page and options paths are asked for after it. The company server
 * name is static state in Module1, so the login test assigns it before the checks that depend on
 * it.
 */
#include "core/Encryption.h"
#include "core/Module1.h"
#include "mail/MailDispatch.h"
#include "mail/ui/SMTPoptions.h"
#include "platform/ProgramFolder.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

class TestMailDispatch : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are Qt Test global data: the test functions run once per engine row,
    // including those that never fetch the engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void extractEmailAddress_data();
    void extractEmailAddress();
    void mailtoLink_data();
    void mailtoLink();
    void thunderbirdArguments();
    void pageFile();
    void recipientAndTexts_data();
    void recipientAndTexts();
    void smtpChecksAndLogin();
    void optionsDialog();
};

void TestMailDispatch::extractEmailAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    // The address is the run of accepted characters on both sides of the first at sign. Here the
    // angle brackets end the run, while the dot and the hyphen belong to it.
    QTest::newRow("display name") << "Bob <bob.x@ex-ample.com>" << "bob.x@ex-ample.com";
    QTest::newRow("bare") << "a_b@c.de" << "a_b@c.de";
    // An empty part before the at sign is accepted as long as the sign is not the first character
    // of the text; the next row has it first and yields nothing.
    QTest::newRow("empty local part") << "Shop <@ex.com>" << "@ex.com";
    QTest::newRow("at first") << "@ex.com" << "";
    QTest::newRow("blank after at") << "bob@ x" << "bob@";
    QTest::newRow("at last") << "bob@" << "";
    // The accented letter is not an accepted character, so the local part is empty. The at sign is
    // still second in the text, so the result is "@x.com" and not an empty string.
    QTest::newRow("accented letter") << QStringLiteral("é@x.com") << "@x.com";
    QTest::newRow("no at") << "bob" << "";
    // The at sign is neither first nor last here, but no accepted character stands on either side,
    // so a bare "@" is not returned.
    QTest::newRow("lone at") << "<@>" << "";
    QTest::newRow("first at counts") << "a@b c@d" << "a@b";
}

void TestMailDispatch::extractEmailAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(Module1::ExtractEmailAddress(text), address);
}

void TestMailDispatch::mailtoLink_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("link");
    QTest::newRow("body only") << "a@b.test" << "" << "Hi there" << "mailto:a@b.test?body=Hi%20there";
    // The ampersand in the body must become %26, or "y" would read as a separate field; likewise a
    // raw "#" in the subject would start the URL's fragment and cut the rest off.
    QTest::newRow("both") << "a@b.test" << "Invoice # 7" << "x&y" << "mailto:a@b.test?subject=Invoice%20%23%207&body=x%26y";
    QTest::newRow("prefix kept once") << "MailTo:a@b.test" << "" << "" << "mailto:a@b.test";
}

// The link opens the message the user expects: values cannot add fields.
void TestMailDispatch::mailtoLink()
{
    QFETCH(QString, address);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, link);
    const QUrl url = Module1::MailtoLink(address, subject, body);
    QCOMPARE(url.toString(QUrl::FullyEncoded), link);
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
}

// The compose command is an argument list: an apostrophe and a comma in the
// subject come back whole when the field syntax is read again.
void TestMailDispatch::thunderbirdArguments()
{
    // The percent sign is in the subject because it is the escape character itself: it has to
    // travel as %25, or decoding could misread what follows it.
    const QString subject = QStringLiteral("O'Neil, Invoice # 7 at 5%");
    const QStringList args = MailDispatch::ThunderbirdArguments(QStringLiteral("a@b.test"), subject,
                                                                QStringLiteral("Body, text"), QStringLiteral("/tmp/x y/Invoice.htm"));
    QCOMPARE(args.size(), 2);
    QCOMPARE(args.at(0), QStringLiteral("-compose"));
    QCOMPARE(args.at(1), QStringLiteral("to='a@b.test',subject='O%27Neil, Invoice # 7 at 5%25',body='Body, text',"
                                        "attachment='/tmp/x y/Invoice.htm'"));
    // Read the fields back: name='value' pairs separated by commas outside apostrophes.
    QHash<QString, QString> fields;
    // A value runs to the next apostrophe, which works only because apostrophes inside values are
    // sent as %27. Commas need no escape, since they stand inside the quotes.
    const QRegularExpression field(QStringLiteral("(\\w+)='([^']*)'(?:,|$)"));
    for (auto it = field.globalMatch(args.at(1)); it.hasNext();) {
        const auto m = it.next();
        fields.insert(m.captured(1), QUrl::fromPercentEncoding(m.captured(2).toUtf8()));
    }
    QCOMPARE(fields.value(QStringLiteral("subject")), subject);
    QCOMPARE(fields.value(QStringLiteral("body")), QStringLiteral("Body, text"));
    // Exactly to, subject, body and attachment: a fifth entry would mean that part of a value had
    // been read as a field.
    QCOMPARE(fields.size(), 4);
}

// The page goes to the user's own folder, replaced whole, ending in CR LF;
// a kind that is not a plain word names no file.
void TestMailDispatch::pageFile()
{
    TestSupport::ProgramDir dir;
    const QString path = MailDispatch::pageFilePath(QStringLiteral("Invoice"));
    QCOMPARE(path, dir.file(QStringLiteral("userfiles/Invoice.htm")));
    // A kind holding a path step gets an empty path, so it cannot lead out of the user's folder.
    QVERIFY(MailDispatch::pageFilePath(QStringLiteral("../x")).isEmpty());
    QVERIFY(MailDispatch::pageFilePath(QString()).isEmpty());
    MailDispatch::writePageFile(path, QByteArrayLiteral("<html>first, longer page</html>"));
    // The second page is shorter than the first, so leftover bytes would show if the file were
    // overwritten in place. The single byte E9 must also arrive unchanged, not converted to UTF-8.
    MailDispatch::writePageFile(path, QByteArrayLiteral("<html>\xe9</html>"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArrayLiteral("<html>\xe9</html>\r\n"));
    // Masks out the read bits for group and others and expects none of them set on the folder.
    QCOMPARE(QFileInfo(ProgramFolder::userFiles()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

void TestMailDispatch::recipientAndTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::newRow("invoice") << "Invoice" << 5 << "c@example.test" << "Invoice # 1001" << "Invoice # 1001 from Acme";
    QTest::newRow("invoice without customer") << "Invoice" << 6 << "" << "Invoice # 1002" << "Invoice # 1002 from Acme";
    QTest::newRow("order") << "Order" << 3 << "c@example.test" << "Order # SO-3" << "Order # SO-3 from Acme";
    // The apostrophe in the number must reach the subject and body as it is stored.
    QTest::newRow("purchase order") << "POrder" << 4 << "v@example.test" << "POrder # P'4" << "POrder # P'4 from Acme";
    // For a vendor payment the Customer column holds a vendor key: 8 leads to the Vendor row and
    // its address.
    QTest::newRow("vendor payment") << "PaymentVen" << 9 << "v@example.test" << "PaymentVen # 9" << "PaymentVen # 9 from Acme";
    // A statement finds the customer's address but gets no number, though the row has C-12; the
    // body therefore keeps a double blank after "#".
    QTest::newRow("statement") << "Customer" << 12 << "c@example.test" << "Statement " << "Customer #  from Acme";
    // A row that is not found gives an empty address and number instead of an error, and the texts
    // are still built around the gap.
    QTest::newRow("missing row") << "Invoice" << 99 << "" << "Invoice # " << "Invoice #  from Acme";
    QTest::newRow("no key") << "Invoice" << 0 << "" << "Invoice # " << "Invoice #  from Acme";
    QTest::newRow("other kind") << "Estimate" << 5 << "" << "Estimate # " << "Estimate #  from Acme";
}

void TestMailDispatch::recipientAndTexts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(QString, address);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    SharedConnectionFixture fx(engine);
    fx.script(QStringLiteral(
        "INSERT INTO Customer (CustomerKey, CustomNomer, FullName, Email) VALUES (12,'C-12','Bob','c@example.test');"
        "INSERT INTO Vendor (VendorKey, FullName, Email) VALUES (8,'Parts Inc','v@example.test');"
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Customer) VALUES (5,'1001',0,12),(6,'1002',0,NULL);"
        "INSERT INTO SOrder (InvKey, InvNomer, TxnType, Customer) VALUES (3,'SO-3',0,12);"
        "INSERT INTO POrder (POrdKey, POrdNomer, Vendor) VALUES (4,'P''4',8);"
        "INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Customer) VALUES (9,'9',8);"));
    // The number found along with the address feeds textsOf below, so the expected subject and
    // body also check the lookup.
    const MailDispatch::Recipient r = MailDispatch::recipientOf(kind, key);
    QCOMPARE(r.address, address);
    const MailDispatch::MailTexts t = MailDispatch::textsOf(kind, r.number, QStringLiteral("Acme"));
    QCOMPARE(t.subject, subject);
    QCOMPARE(t.body, body);
}

// No company row, then no SMTP server, stop the send with their messages;
// the login comes from the company row, its password deciphered.
void TestMailDispatch::smtpChecksAndLogin()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    // A server name is set first, so the refusal below can only come from the empty Company table.
    Module1::CompanySMTP = QStringLiteral("smtp.example.test");
    QCOMPARE(MailDispatch::smtpRefusal(), QStringLiteral("Note the SMTP server in settings of the  your Company"));
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyName, DefaultEmail, PaymentTerm, Type) VALUES ('Acme', 0, 'me', ?)"),
            {Module1::EncipherSetting(QStringLiteral("s3cret"), Encryption::SettingsKey())});
    QCOMPARE(MailDispatch::smtpRefusal(), QString());
    // A name of blanks counts as no server.
    Module1::CompanySMTP = QStringLiteral("  ");
    QCOMPARE(MailDispatch::smtpRefusal(), QStringLiteral("Note the SMTP in settings of the  your Company"));
    Module1::CompanySMTP.clear();

    // With DefaultEmail at 0 the login is off, and the password stays empty although the row
    // stores one.
    QVERIFY(!MailDispatch::companySmtpLogin().use);
    QCOMPARE(MailDispatch::companySmtpLogin().password, QString());
    fx.exec(QStringLiteral("UPDATE Company SET DefaultEmail = 1"));
    MailDispatch::SmtpLogin login = MailDispatch::companySmtpLogin();
    QVERIFY(login.use);
    QCOMPARE(login.user, QStringLiteral("me"));
    QCOMPARE(login.password, QStringLiteral("s3cret"));
    // A stored value that was not enciphered is returned as it stands, so a password typed
    // straight into the row still works.
    fx.exec(QStringLiteral("UPDATE Company SET Type = 'typed'"));
    QCOMPARE(MailDispatch::companySmtpLogin().password, QStringLiteral("typed"));
}

// OK on a fresh machine writes the seven keys in order, the password
// enciphered; Cancel leaves the file as it was; the boxes follow their switches.
void TestMailDispatch::optionsDialog()
{
    TestSupport::ProgramDir dir;
    const QString file = MailDispatch::mailOptionsFile();
    {
        SMTPoptions dialog;
        dialog.Form_Load();
        QCOMPARE(dialog.txtPort->text(), QStringLiteral("25"));
        QVERIFY(!dialog.txtUserName->isEnabled());
        QVERIFY(!dialog.txtPassword->isEnabled());
        QVERIFY(!dialog.txtPOP3->isEnabled());
        QCOMPARE(dialog.txtPassword->echoMode(), QLineEdit::Password);
        dialog.chkAuthentication->click();
        QVERIFY(dialog.txtPassword->isEnabled());
        dialog.txtPassword->setText(QStringLiteral("pa55"));
        // The POP3 box was disabled on loading, but setText works on a disabled field, and the
        // value is expected in the file even with POPAuthentication=0.
        dialog.txtPOP3->setText(QStringLiteral("pop.example.test"));
        if (const QByteArray shots = qgetenv("TRO_SHOT_DIR"); !shots.isEmpty()) {
            dialog.show();
            dialog.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/smtpoptions.png"));
        }
        dialog.OKButton->click();
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    // Closed here because the same QFile is opened again at the end for the comparison after
    // Cancel.
    f.close();
    QStringList keys;
    for (const QByteArray &line : written.split('\n')) {
        // Lines without "=", such as a section header or a blank line, give -1 and are skipped;
        // for "Port=25" the position is 4 and the key is "Port".
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            keys << QString::fromLatin1(line.left(eq)).trimmed();
    }
    QCOMPARE(keys, (QStringList{"SMTP", "Port", "Authentication", "POPAuthentication", "UserName", "POP3", "Pw"}));
    QVERIFY(written.contains("Port=25"));
    QVERIFY(written.contains("Authentication=1"));
    QVERIFY(written.contains("POPAuthentication=0"));
    // The typed password must not appear in the file, yet readMailOptions has to return it in
    // plain form.
    QVERIFY(!written.contains("pa55"));
    QCOMPARE(MailDispatch::readMailOptions().password, QStringLiteral("pa55"));
    QCOMPARE(MailDispatch::readMailOptions().POP3, QStringLiteral("pop.example.test"));

    // A second dialog starts from the stored file: authentication was saved as 1, so the user name
    // box is enabled from the start.
    SMTPoptions again;
    again.Form_Load();
    QCOMPARE(again.txtPassword->text(), QStringLiteral("pa55"));
    QVERIFY(again.txtUserName->isEnabled());
    // The port is changed before Cancel so that an unwanted save would alter the file's bytes.
    again.txtPort->setText(QStringLiteral("587"));
    again.CancelButton->click();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), written);
}

TRO_TEST_MAIN(TestMailDispatch)
#include "tst_maildispatch.moc"
