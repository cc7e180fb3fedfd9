/*
 * Drives clsSendMail as a program would: set the properties, call Send, and read the outcome from
 * the signals that Recorder collects. The first tests need no mail server; the later ones talk to
 * smtp-sink, aiosmtpd or a plain QTcpServer on the local machine and compare what arrived there.
 * Tests whose helper program is not installed are skipped. A server is stopped before its log or
 * message files are read. The last two tests cover the ping, once with ICMP and once with the TCP
 * connection that replaces it.
 */
#include "mail/smtp/clsSendMail.h"
#include "mail/tests/MailTestRecorder.h"
#include "mail/tests/MailTestServers.h"
#include "platform/UserStore.h"
#include "testsupport/PingGroupRange.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

using MailTest::Recorder;

namespace {

// The generator is seeded with the size, so a given size yields the same bytes on each run and a
// failure can be repeated. The bytes are returned for comparison with what arrives; the file is
// closed when f goes out of scope.
QByteArray writeRandomFile(const QString &path, int size)
{
    QByteArray data(size, '\0');
    QRandomGenerator gen(size);
    for (int i = 0; i < size; ++i)
        data[i] = char(gen.bounded(256));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return data;
}

// What Python's e-mail parser finds in a message file: one line per part,
// "<content type> <file name or -> <sha256 of the decoded payload>".
QStringList pythonParts(const QString &file)
{
    QProcess p;
    // The first line printed is the type of the message itself, with dashes for name and hash.
    // After it come the parts that are not containers, so a message without parts appears twice.
    // The payload is decoded before hashing, which makes the hash independent of the line breaks
    // in the Base64 text.
    p.start(MailTest::python(),
            {QStringLiteral("-c"),
             QStringLiteral("import email,email.policy,hashlib,sys\n"
                            "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default)\n"
                            "print(m.get_content_type(),'-','-')\n"
                            "for part in m.walk():\n"
                            "  if part.is_multipart(): continue\n"
                            "  data=part.get_payload(decode=True) or b''\n"
                            "  print(part.get_content_type(),part.get_filename() or '-',hashlib.sha256(data).hexdigest())\n"),
             file});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}

class tst_Smtp : public QObject
{
    Q_OBJECT

private slots:
    void propertyRules();
    void inputFailures_data();
    void inputFailures();
    void persistentSettings();
    void messageAsTheSinkReceivesIt();
    void statusSequenceWithLogin();
    void htmlWithEmbeddedPicture();
    void serverFailures_data();
    void serverFailures();
    void silentServerTimesOut();
    void oneConnectionForTwoMessages();
    void pingIsAnEcho();
    void pingOverTcpWhereNoEchoIsAllowed();
};

void tst_Smtp::propertyRules()
{
    TestSupport::ProgramDir dir;
    clsSendMail c;
    // A refused value leaves the property as it was and puts a line into errorList; the next good
    // value for the same property takes that line out again. Port 0 therefore leaves the default
    // of 25.
    c.setSMTPPort(0);
    QCOMPARE(c.SMTPPort(), 25);
    QCOMPARE(c.errorList(), QStringList{"Incorrect Remote Port"});
    c.setSMTPPort(587);
    QCOMPARE(c.SMTPPort(), 587);
    QVERIFY(c.errorList().isEmpty());

    // These limits work without an entry in errorList: 25 retries leave the value at 4, 121
    // seconds leave 120, and a negative timeout loses its sign.
    c.setConnectRetry(25);
    QCOMPARE(c.ConnectRetry(), 4);
    c.setConnectTimeout(120);
    QCOMPARE(c.ConnectTimeout(), 120);
    c.setConnectTimeout(121);
    QCOMPARE(c.ConnectTimeout(), 120);
    c.setMessageTimeout(-30);
    QCOMPARE(c.MessageTimeout(), 30);

    // Only the first character counts as the delimiter. It has to be set before the recipients,
    // because the list is split and checked as soon as it is assigned.
    c.setDelimiter(QStringLiteral(",;"));
    QCOMPARE(c.Delimiter(), QStringLiteral(","));
    // Blanks around an address are dropped, so the property reads back without the one after the
    // comma.
    c.setRecipient(QStringLiteral("ann@shop.com, bob@shop.com"));
    QCOMPARE(c.Recipient(), QStringLiteral("ann@shop.com,bob@shop.com"));
    // One bad address in a list is enough for the error.
    c.setRecipient(QStringLiteral("ann@shop.com,bob"));
    QCOMPARE(c.errorList(), QStringList{"Incorrect Recipient E-mail Address"});
    c.setRecipient(QStringLiteral("ann@shop.com"));
    QVERIFY(c.errorList().isEmpty());

    // Level 1 checks the form of the name only. A single label such as localhost does not pass,
    // and the host stays empty.
    c.setSMTPHostValidation(1);
    c.setSMTPHost(QStringLiteral("localhost"));
    QCOMPARE(c.errorList(), QStringList{"Incorrect SMTP Host Name"});
    QCOMPARE(c.SMTPHost(), QString());
    c.setPOP3Host(QStringLiteral("pop"));
    // Errors are kept in the order they arose, and correcting one property leaves the entries of
    // the others alone. The texts are compared exactly, down to the two blanks before POP3.
    QCOMPARE(c.errorList(), (QStringList{"Incorrect SMTP Host Name", "Incorrect  POP3 Host Name"}));
    c.setSMTPHost(QStringLiteral("smtp.shop.com"));
    QCOMPARE(c.SMTPHost(), QStringLiteral("smtp.shop.com"));
    QCOMPARE(c.errorList(), QStringList{"Incorrect  POP3 Host Name"});

    c.setContentBase(QStringLiteral("C:\\Shop\\Pages"));
    QCOMPARE(c.ContentBase(), QStringLiteral("http://C:/Shop/Pages/"));
    c.Shutdown();
    // Shutdown does not reset the properties.
    QCOMPARE(c.SMTPHost(), QStringLiteral("smtp.shop.com"));
}

// The explanation is one text with CR LF after each error. Two missing files give the line once,
// and two different errors are listed together, the port before the sender.
void tst_Smtp::inputFailures_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("no recipient") << "none" << "No Recipient E-mail Address Specified\r\n";
    QTest::newRow("too many recipients") << "many" << "Too many recipients\r\n";
    QTest::newRow("two missing attachments") << "missing" << "The file you tried to attach does not exist\r\n";
    QTest::newRow("HTML needs MIME") << "html" << "Sending HTML requires MIME encoding\r\n";
    QTest::newRow("bad sender and port")
        << "sender" << "Incorrect Remote Port\r\nIncorrect Sender E-mail Address\r\n";
}

void tst_Smtp::inputFailures()
{
    QFETCH(QString, case_);
    QFETCH(QString, explanation);
    TestSupport::ProgramDir dir;
    QTcpServer server; // nothing may connect to it
    QVERIFY(server.listen(QHostAddress::LocalHost));
    clsSendMail c;
    Recorder r(c);
    // Fills in a message that could be sent; each branch below then spoils one thing, except the
    // last, which spoils two.
    MailTest::fillBasics(c, server.serverPort());
    if (case_ == QLatin1String("none")) {
        c.setRecipient(QString());
    } else if (case_ == QLatin1String("many")) {
        // The limit covers To, Cc and Bcc together. The two added here and the recipient from
        // fillBasics make more than 2, though no single field does.
        c.setMaxRecipients(2);
        c.setCcRecipient(QStringLiteral("b@shop.com"));
        c.setBccRecipient(QStringLiteral("c@shop.com"));
    } else if (case_ == QLatin1String("missing")) {
        // Neither file is created, so both paths lead nowhere. The semicolon is the delimiter in
        // use when none has been set.
        c.setAttachment(dir.file(QStringLiteral("a.pdf")) + QLatin1Char(';') + dir.file(QStringLiteral("b.pdf")));
    } else if (case_ == QLatin1String("html")) {
        c.setAsHTML(true);
        c.setEncodeType(1);
    } else {
        // Both setters record their error at once; Send then reports the two in a single failure.
        c.setSMTPPort(0);
        c.setFrom(QStringLiteral("shop"));
    }
    c.Send();
    QCOMPARE(r.failures, QStringList{explanation});
    QCOMPARE(r.successes, 0);
    // Bad input has to be found before connecting, so the server sees nobody.
    QVERIFY(!server.waitForNewConnection(50));
    // Send empties the list once it has reported it, so old errors do not spoil the next attempt.
    QVERIFY(c.errorList().isEmpty());
}

void tst_Smtp::persistentSettings()
{
    // Declared first and so destroyed last, after both the clients and the block below.
    TestSupport::ProgramDir dir;
    {
        clsSendMail c;
        // Switched on before the other properties are set, so that the assignments after it are
        // stored.
        c.setPersistentSettings(true);
        c.setSMTPPort(2525);
        c.setConnectTimeout(30);
        c.setUseAuthentication(true);
        c.setUserName(QStringLiteral("shop"));
        c.setPassword(QStringLiteral("never stored"));
        c.setFrom(QStringLiteral("shop@tarvik.example.com"));
    }
    const QString section = clsSendMail::settingsSection();
    // The stored forms are part of the format: numbers have a leading blank and true is -1. Code
    // that reads or writes these settings has to keep to them.
    QCOMPARE(UserStore::GetSetting(section, QStringLiteral("RemotePort")), QStringLiteral(" 2525"));
    QCOMPARE(UserStore::GetSetting(section, QStringLiteral("UseAuthentication")), QStringLiteral("-1"));
    QCOMPARE(UserStore::GetSetting(section, QStringLiteral("PersistentSettings")), QStringLiteral("-1"));
    // The default comes back, which proves that no Password entry exists at all, not even an empty
    // one.
    QCOMPARE(UserStore::GetSetting(section, QStringLiteral("Password"), QStringLiteral("absent")),
             QStringLiteral("absent"));
    // A new client takes over the stored values when it is constructed; only the password has to
    // be given again.
    clsSendMail again;
    QVERIFY(again.PersistentSettings());
    QCOMPARE(again.SMTPPort(), 2525);
    QCOMPARE(again.ConnectTimeout(), 30);
    QVERIFY(again.UseAuthentication());
    QCOMPARE(again.UserName(), QStringLiteral("shop"));
    QCOMPARE(again.from(), QStringLiteral("shop@tarvik.example.com"));
    QCOMPARE(again.Password(), QString());

    // Not kept: a client whose settings are not persistent writes nothing.
    UserStore::SaveSetting(section, QStringLiteral("PersistentSettings"), QStringLiteral("0"));
    clsSendMail plain;
    // The stored 2525 is still there but is not loaded, so the client starts with the default
    // port.
    QCOMPARE(plain.SMTPPort(), 25);
    plain.setSMTPPort(26);
    QCOMPARE(UserStore::GetSetting(section, QStringLiteral("RemotePort")), QStringLiteral(" 2525"));
}

void tst_Smtp::messageAsTheSinkReceivesIt()
{
    MailTest::SinkServer sink;
    if (!sink.start())
        QSKIP("Postfix's smtp-sink is not installed (tools/install-deps installs postfix)");
    if (MailTest::python().isEmpty())
        QSKIP("python3 is not installed");
    TestSupport::ProgramDir dir;
    const QString pdf = dir.file(QStringLiteral("Invoice 1001.pdf"));
    // 100000 bytes are more than one block of 11400, so the joins between blocks are tested as
    // well.
    const QByteArray data = writeRandomFile(pdf, 100000);

    clsSendMail c;
    Recorder r(c);
    MailTest::fillBasics(c, sink.port);
    c.setFromDisplayName(QStringLiteral("Tarvik Shop"));
    c.setRecipient(QStringLiteral("ann@customer.example.com;bob@customer.example.com"));
    c.setRecipientDisplayName(QStringLiteral("Ann Smith"));
    c.setCcRecipient(QStringLiteral("office@customer.example.com"));
    c.setBccRecipient(QStringLiteral("archive@tarvik.example.com"));
    c.setSubject(QStringLiteral("Caf\u00e9 invoice"));
    // The body has a line starting with a dot and a line that is only a dot. Both are doubled on
    // the wire and the sink takes the extra dot off again, so the dump must show them as written
    // here.
    c.setMessage(QStringLiteral("Dear Ann,\n.x\n.\nend"));
    c.setAttachment(pdf);
    c.setPriority(1);
    // The blanks at both ends must be gone in the header.
    c.setReplyToAddress(QStringLiteral(" sales@tarvik.example.com "));
    c.setReceipt(true);
    c.Send();
    QCOMPARE(r.failures, QStringList());
    QCOMPARE(r.successes, 1);
    // Stopped before the dump is opened, so that the file is complete.
    sink.stop();

    QFile f(sink.dumpFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Latin-1 turns each byte into one character, so no byte is lost, whatever the message holds.
    const QString dump = QString::fromLatin1(f.readAll());
    // The header of our own lines, in order (the sink puts its own lines first).
    const qsizetype start = dump.indexOf(QLatin1String("Message-ID: <"));
    QVERIFY(start > 0);
    // The header reaches to the first empty line. The dump has LF line ends, where the client sent
    // CR LF.
    const QString head = dump.mid(start, dump.indexOf(QLatin1String("\n\n"), start) - start);
    QStringList names;
    // A line that begins with a tab continues the one before and has no name of its own.
    for (const QString &line : head.split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1Char('\t')))
            names << line.left(line.indexOf(QLatin1Char(':')));
    // The whole list is compared, so it also shows that no Bcc line is sent.
    QCOMPARE(names, (QStringList{"Message-ID", "From", "To", "Cc", "Subject", "Reply-to", "Date", "MIME-Version",
                                 "X-Priority", "X-MSMail-Priority", "Disposition-Notification-To", "Content-Type"}));
    QVERIFY(head.contains(QLatin1String("Reply-to: <sales@tarvik.example.com>\nDate: ")));
    QVERIFY(head.contains(QLatin1String("X-Priority: 1\nX-MSMail-Priority: High\n"
                                        "Disposition-Notification-To: \"Tarvik Shop\" <shop@tarvik.example.com>\n")));
    QVERIFY(head.contains(QLatin1String("From: \"Tarvik Shop\" <shop@tarvik.example.com>")));
    // The display name belongs to the first recipient; the second is shown with his address in
    // place of a name. Each further address goes on a continuation line.
    QVERIFY(head.contains(QLatin1String("To: \"Ann Smith\" <ann@customer.example.com>, \n\t"
                                        "\"bob@customer.example.com\" <bob@customer.example.com>")));
    QVERIFY(head.contains(QLatin1String("Subject: =?ISO-8859-1?B?Q2Fm6SBpbnZvaWNl?=")));
    // Followed by a comma, the address would stand in a list of recipients that everyone can read.
    QVERIFY(!dump.contains(QLatin1String("archive@tarvik.example.com>,")));
    // The back reference \1 requires the separator line to repeat the declared boundary, with two
    // hyphens in front. The pattern also pins the empty lines between header, preamble and first
    // part.
    const QRegularExpression boundary(
        QStringLiteral("Content-Type: multipart/mixed;\n\tboundary=\"(----_=_NextPart_000_[0-9A-F]{8}\\.[0-9A-F]{8})\"\n\n"
                       "This is a multi-part message in MIME format.\n\n--\\1\nContent-Type: text/plain;\n"
                       "\tcharset=\"iso-8859-1\"\nContent-Transfer-Encoding: 7bit\n\nDear Ann,\n.x\n.\nend\n"));
    QVERIFY2(boundary.match(dump).hasMatch(), qPrintable(dump.left(1500)));
    // The closing separator has two more hyphens at its end; without it a reader could not tell a
    // complete message from one cut short.
    QVERIFY(dump.contains(QLatin1String("\n--") + boundary.match(dump).captured(1) + QLatin1String("--\n")));

    // Python's parser finds the attachment whole.
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    const QStringList parts = pythonParts(sink.dumpFile());
    // Type, file name and hash in one line: the content has to arrive whole and under its own
    // name, blank included.
    QVERIFY2(parts.contains(QStringLiteral("application/pdf Invoice 1001.pdf ") + sha), qPrintable(parts.join('|')));
    QVERIFY(r.progressEndsAt100());
}

void tst_Smtp::statusSequenceWithLogin()
{
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed (tools/install-deps installs it)");
    MailTest::AioSmtpServer server;
    QVERIFY(server.start({QStringLiteral("--login"), QStringLiteral("shop:pa55")}));
    TestSupport::ProgramDir dir;
    const QString file = dir.file(QStringLiteral("terms.txt"));
    writeRandomFile(file, 30000);

    clsSendMail c;
    Recorder r(c);
    MailTest::fillBasics(c, server.port);
    // The last argument allows the login over a connection without encryption, which this server
    // uses; with false the client refuses, as serverFailures shows.
    MailTest::useLogin(c, QStringLiteral("pa55"), true);
    c.setAttachment(file);
    c.Send();
    QCOMPARE(r.failures, QStringList());
    // The complete list in order: programs show these texts to the user, and the login has to be
    // finished before the sender is announced.
    QCOMPARE(r.statuses, (QStringList{"Connecting to SMTP Server (127.0.0.1)...", "Initializing Communications...",
                                      "Sending Login Authentication...", "Host Login OK!",
                                      "Sending Sender Information...", "Sending Recipient Information...",
                                      "Sending Message...", "Sending Attachment, terms.txt...",
                                      "Transmission Complete...", "Closing Connection..."}));
    QCOMPARE(r.successes, 1);
    QVERIFY(r.progressEndsAt100());
    server.stop();
    // One session: greeting, login, a single message and a proper goodbye. The value tls=0 shows
    // that none of it was encrypted.
    QCOMPARE(server.log(), (QStringList{"EHLO tarvik.example.com tls=0", "AUTH LOGIN tls=0", "DATA tls=0",
                                        "QUIT tls=0"}));
    QVERIFY(server.message().contains("\r\nplease find the invoice attached.\r\n"));
}

void tst_Smtp::htmlWithEmbeddedPicture()
{
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed (tools/install-deps installs it)");
    MailTest::AioSmtpServer server;
    QVERIFY(server.start({}));
    TestSupport::ProgramDir dir;
    const QByteArray logo = writeRandomFile(dir.file(QStringLiteral("logo.png")), 5000);
    writeRandomFile(dir.file(QStringLiteral("terms.pdf")), 7000);

    clsSendMail c;
    Recorder r(c);
    MailTest::fillBasics(c, server.port);
    c.setAsHTML(true);
    // The picture is named by its full local path, the same one that is attached below. That match
    // is what turns the attachment into an embedded file.
    c.setMessage(QStringLiteral("<html><body><img src=\"%1\"><p>Total: 5 \u20ac</p></body></html>")
                     .arg(dir.file(QStringLiteral("logo.png"))));
    c.setAttachment(dir.file(QStringLiteral("logo.png")) + QLatin1Char(';') + dir.file(QStringLiteral("terms.pdf")));
    c.Send();
    QCOMPARE(r.failures, QStringList());
    // The status text shows which way a file went: the logo is named in the HTML and is embedded,
    // while the PDF is not and stays an attachment.
    QVERIFY(r.statuses.contains(QStringLiteral("Sending Embedded File, logo.png...")));
    QVERIFY(r.statuses.contains(QStringLiteral("Sending Attachment, terms.pdf...")));
    server.stop();
    const QByteArray message = server.message();
    QVERIFY(message.contains("Content-Type: multipart/related;"));
    QVERIFY(message.contains("<img src=\"cid:logo.png\">"));
    // The Content-ID has to equal the name after cid: in the HTML, or the mail program finds no
    // picture. It must occur once, so the logo is not sent a second time as an attachment.
    QCOMPARE(message.count("Content-ID: <logo.png>"), 1);
    // The euro sign calls for Windows-1252, and as byte 0x80 it does not fit into 7 bits.
    QVERIFY(message.contains("charset=\"windows-1252\"\r\nContent-Transfer-Encoding: 8bit"));
    const QString path = server.dump() + QStringLiteral("/1.eml");
    const QStringList parts = pythonParts(path);
    // The first line from pythonParts describes the message itself: related, not mixed, ties the
    // picture to the HTML.
    QCOMPARE(parts.first(), QStringLiteral("multipart/related - -"));
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(logo, QCryptographicHash::Sha256).toHex());
    QVERIFY2(parts.contains(QStringLiteral("image/png logo.png ") + sha), qPrintable(parts.join('|')));
}

void tst_Smtp::serverFailures_data()
{
    QTest::addColumn<QStringList>("serverOptions");
    QTest::addColumn<bool>("allowPlain");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<QStringList>("log");
    // In each row the log ends with QUIT and has no DATA: after a failure the client still takes
    // its leave but sends no message. The server's answer is passed on unchanged, code included.
    QTest::newRow("550 on RCPT")
        << QStringList{"--reject", "ann@customer.example.com"} << false << QString()
        << "550 5.1.1 <ann@customer.example.com>: Recipient address rejected: User unknown\r\n\r\n"
        << QStringList{"EHLO tarvik.example.com tls=0", "QUIT tls=0"};
    QTest::newRow("wrong password") << QStringList{"--login", "shop:pa55"} << true << "wrong"
                                    << "535 5.7.8 Authentication credentials invalid\r\n\r\n"
                                    << QStringList{"EHLO tarvik.example.com tls=0", "AUTH LOGIN tls=0", "QUIT tls=0"};
    // Here the client itself refuses. The log has no AUTH line, so the password never left the
    // program.
    QTest::newRow("login over a plain connection")
        << QStringList{"--login", "shop:pa55"} << false << "pa55"
        << "The connection to the server is not encrypted, so the login was not sent\r\n"
        << QStringList{"EHLO tarvik.example.com tls=0", "QUIT tls=0"};
}

void tst_Smtp::serverFailures()
{
    QFETCH(QStringList, serverOptions);
    QFETCH(bool, allowPlain);
    QFETCH(QString, password);
    QFETCH(QString, explanation);
    QFETCH(QStringList, log);
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed (tools/install-deps installs it)");
    MailTest::AioSmtpServer server;
    QVERIFY(server.start(serverOptions));
    TestSupport::ProgramDir dir;
    clsSendMail c;
    Recorder r(c);
    MailTest::fillBasics(c, server.port);
    // The row without a password sends no login at all.
    if (!password.isEmpty())
        MailTest::useLogin(c, password, allowPlain);
    c.Send();
    // The server's line as it came, CR LF included, then the closing CR LF.
    QCOMPARE(r.failures, QStringList{explanation});
    QCOMPARE(r.successes, 0);
    // A failed message must not be reported as complete, even for a moment.
    QVERIFY(!r.statuses.contains(QStringLiteral("Transmission Complete...")));
    server.stop();
    QCOMPARE(server.log(), log);
    QVERIFY(server.message().isEmpty());
}

void tst_Smtp::silentServerTimesOut()
{
    TestSupport::ProgramDir dir;
    QTcpServer silent; // accepts and never greets
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // Declared before the client, which keeps a pointer to it; the clock has to live longer than
    // the client.
    MailTest::SteppingClock clock(1000);
    clsSendMail c;
    // All waiting is measured with this clock, so the time limit passes without the test having to
    // sit through it.
    c.setClock(&clock);
    Recorder r(c);
    // The system completes the connection although the test never accepts it. Connecting therefore
    // succeeds, and it is the missing greeting that runs into the limit.
    MailTest::fillBasics(c, silent.serverPort());
    QElapsedTimer real;
    real.start();
    c.Send();
    QCOMPARE(r.failures, QStringList{"Timeout occurred: The SMTP Host did not respond to the request\r\n"});
    QCOMPARE(r.successes, 0);
    // 40 seconds of the client's clock; far less of real time.
    QVERIFY2(real.elapsed() < 5000, qPrintable(QString::number(real.elapsed())));
}

void tst_Smtp::oneConnectionForTwoMessages()
{
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed (tools/install-deps installs it)");
    MailTest::AioSmtpServer server;
    QVERIFY(server.start({QStringLiteral("--login"), QStringLiteral("shop:pa55")}));
    TestSupport::ProgramDir dir;
    clsSendMail c;
    Recorder r(c);
    MailTest::fillBasics(c, server.port);
    MailTest::useLogin(c, QStringLiteral("pa55"), true);
    // Connecting beforehand changes what Send does at the end: it leaves the connection open for
    // the next message, and only Disconnect closes it.
    QVERIFY(c.Connect());
    c.Send();
    c.setSubject(QStringLiteral("Second"));
    c.Send();
    QCOMPARE(r.successes, 2);
    // Two messages are through and the connection has not been closed in between.
    QVERIFY(!r.statuses.contains(QStringLiteral("Closing Connection...")));
    c.Disconnect();
    QCOMPARE(r.statuses.last(), QStringLiteral("Closing Connection..."));
    server.stop();
    // One EHLO and one AUTH LOGIN serve both messages; only DATA is repeated.
    QCOMPARE(server.log(), (QStringList{"EHLO tarvik.example.com tls=0", "AUTH LOGIN tls=0", "DATA tls=0",
                                        "DATA tls=0", "QUIT tls=0"}));
    QVERIFY(server.message(2).contains("Subject: Second\r\n"));
}

// The ping is one ICMP echo: the loopback address answers with the 32 bytes
// sent, whatever the SMTP port; host test level 2 stores the address that
// answered. Needs an ICMP datagram socket (the test opens the system's
// setting for its own group where it may, as root).
void tst_Smtp::pingIsAnEcho()
{
    TestSupport::PingGroupRange range;
    if (!range.make(true))
        QSKIP(qPrintable(QStringLiteral("no ICMP datagram socket here: ") + range.why()));
    TestSupport::ProgramDir dir;
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // The port is read while the server still listens, since a closed server reports 0. Closing it
    // leaves a port where nobody answers, so a ping that used TCP here would fail.
    const quint16 closedPort = closed.serverPort();
    closed.close();
    clsSendMail c;
    c.setSMTPPort(closedPort);
    QString address = QStringLiteral("localhost"), travel, size;
    // Starts as false, so Ping itself has to set it when the data comes back equal.
    bool match = false;
    QVERIFY(c.Ping(address, travel, size, match));
    // The argument works both ways: the name goes in and the address that answered comes out.
    QCOMPARE(address, QStringLiteral("127.0.0.1"));
    QCOMPARE(size, QStringLiteral("32 bytes"));
    QVERIFY(match);
    QVERIFY(travel.toInt() >= 0 && travel.toInt() <= 255);

    // Level 2 asks the host itself, so localhost, refused at level 1 for its form, passes here.
    c.setSMTPHostValidation(2);
    c.setSMTPHost(QStringLiteral("localhost"));
    QCOMPARE(c.SMTPHost(), QStringLiteral("127.0.0.1"));
    c.setPop3Port(closedPort);
    c.setPOP3Host(QStringLiteral("localhost"));
    QCOMPARE(c.POP3Host(), QStringLiteral("127.0.0.1"));
    QVERIFY(c.errorList().isEmpty());
}

// Where the system allows no ICMP socket, a TCP connection to the SMTP port
// (the POP3 port for the POP3 host) stands in for the echo, and the data
// size says so; no data travels, so none matches.
void tst_Smtp::pingOverTcpWhereNoEchoIsAllowed()
{
    TestSupport::PingGroupRange range;
    if (!range.make(false))
        QSKIP(qPrintable(QStringLiteral("ICMP datagram sockets cannot be refused here: ") + range.why()));
    TestSupport::ProgramDir dir;
    QTcpServer open;
    QVERIFY(open.listen(QHostAddress::LocalHost));
    clsSendMail c;
    c.setSMTPPort(open.serverPort());
    QString address = QStringLiteral("localhost"), travel, size;
    // Starts as true, so Ping has to clear it: a TCP connection brings no data to compare.
    bool match = true;
    QVERIFY(c.Ping(address, travel, size, match));
    QCOMPARE(address, QStringLiteral("127.0.0.1"));
    // The text names the port, so a user can see that a service was tested and not the machine
    // alone.
    QCOMPARE(size, QStringLiteral("0 bytes (this system allows no ICMP echo: a TCP connection to port %1 was tested instead)")
                       .arg(open.serverPort()));
    QVERIFY(!match);

    // Host test level 2: the host must accept a connection; the address that
    // answered is kept in place of the name.
    c.setSMTPHostValidation(2);
    c.setSMTPHost(QStringLiteral("localhost"));
    QCOMPARE(c.SMTPHost(), QStringLiteral("127.0.0.1"));
    // Read before closing, for the same reason as above. The same port now has no listener, and a
    // connection to it is refused.
    const quint16 closed = open.serverPort();
    open.close();
    c.setSMTPPort(closed);
    // Ping writes to this argument, so it is set anew for the next call.
    address = QStringLiteral("127.0.0.1");
    QVERIFY(!c.Ping(address, travel, size, match));
    // The POP3 host is tested on its own port, which has to be set first, because assigning the
    // host starts the test.
    c.setPop3Port(closed);
    c.setPOP3Host(QStringLiteral("127.0.0.1"));
    // The SMTP host set earlier stays valid: a port that changes later does not cause a new test
    // of the host.
    QCOMPARE(c.errorList(), QStringList{"Incorrect  POP3 Host Name"});
}

TRO_TEST_GUILESS_MAIN(tst_Smtp)
#include "tst_smtp.moc"
