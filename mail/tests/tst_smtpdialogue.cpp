/*
 * Runs clsSendMail through whole mail sessions against servers living in the same process and
 * thread, then checks both ends of the talk. Each test scripts its server first, fills in the
 * client, calls Send() and then reads the outcome from the recorder and the commands or message
 * text from the server. The server's slots can only run while events are being handled, so the
 * client's wait inside Send() is also what lets the server answer. The last test puts a small DNS
 * responder in front, so the SMTP host comes from a lookup.
 */
#include "mail/mxanswer/MxAnswer.h"
#include "mail/smtp/clsSendMail.h"
#include "mail/smtp/MimeText.h"
#include "mail/tests/MailTestRecorder.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QUdpSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

// A scripted SMTP server on 127.0.0.1: it answers each command from a table
// (replies may come in pieces) and keeps the command lines it was sent.
class ScriptedSmtpServer : public QObject
{
public:
    // Listens on a port picked by the system, so tests must pass serverPort() to the client.
    QTcpServer server;
    QStringList commands;                 // lines outside the message text
    // Keys are upper-case verbs, plus "." for the end of the message; a verb without an entry gets
    // the default reply in read().
    QHash<QString, QStringList> replies;  // verb -> reply, in pieces
    // Used up from the front; once it is empty, lines are looked up by verb again.
    QStringList authReplies;              // replies to the lines of a login, in order
    QString greeting = QStringLiteral("220 scripted ESMTP\r\n");
    bool dropInData = false;              // close the connection at the first message line
    QByteArray messageText;

    ScriptedSmtpServer()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            s->write(greeting.toLatin1());
        });
    }

private:
    // The parsing state belongs to the server, not to a socket, so one instance can follow only
    // one connection at a time.
    bool m_inData = false;
    bool m_inAuth = false;
    QByteArray m_buffer;

    // Three pieces leave after 0, 5 and 10 ms. The socket is the timer's context object, so pieces
    // still waiting are dropped if it is destroyed first.
    void answer(QTcpSocket *s, const QStringList &pieces)
    {
        // Each piece goes out on its own, a few milliseconds apart.
        for (int i = 0; i < pieces.size(); ++i)
            QTimer::singleShot(i * 5, s, [s, piece = pieces[i].toLatin1()] { s->write(piece); });
    }

    void read(QTcpSocket *s)
    {
        m_buffer += s->readAll();
        qsizetype lf;
        // TCP keeps no line boundaries: one read may hold several lines or part of one. Complete
        // lines are handled here and an unfinished tail stays in m_buffer for the next call.
        while ((lf = m_buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromLatin1(m_buffer.left(lf)).remove(QLatin1Char('\r'));
            m_buffer.remove(0, lf + 1);
            if (m_inData) {
                if (dropInData) {
                    s->abort();
                    return;
                }
                // Only a line that is exactly one dot ends the message. A doubled dot is stored as
                // it came, which lets a test check the form used on the wire.
                if (line == QLatin1String(".")) {
                    m_inData = false;
                    answer(s, replies.value(QStringLiteral("."), {QStringLiteral("250 queued\r\n")}));
                } else {
                    messageText += line.toLatin1() + "\r\n";
                }
                continue;
            }
            // Login lines are recorded here too, before the branch below takes them; message lines
            // never get this far.
            commands << line;
            // User name, password and "*" are not verbs, so during a login the next scripted reply
            // is sent whatever the line says.
            if (m_inAuth && !authReplies.isEmpty()) {
                answer(s, {authReplies.takeFirst()});
                continue;
            }
            const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
            if (verb == QLatin1String("AUTH"))
                m_inAuth = true;
            // Message mode starts only if the reply about to be sent begins with 354; after a
            // scripted refusal the next line is still read as a command.
            if (verb == QLatin1String("DATA"))
                m_inData = replies.value(verb, {QStringLiteral("354")}).first().startsWith(QLatin1String("354"));
            QStringList defaultReply{QStringLiteral("250 ok\r\n")};
            if (verb == QLatin1String("DATA"))
                defaultReply = {QStringLiteral("354 go on\r\n")};
            else if (verb == QLatin1String("QUIT"))
                defaultReply = {QStringLiteral("221 bye\r\n")};
            answer(s, replies.value(verb, defaultReply));
            if (verb == QLatin1String("AUTH") && !authReplies.isEmpty())
                answer(s, {authReplies.takeFirst()});
        }
    }
};

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test it is named after.
class tst_SmtpDialogue : public QObject
{
    Q_OBJECT

private slots:
    void dialogue_data();
    void dialogue();
    void uuencodedAttachment();
    void mailExchangerWhenNoHost_data();
    void mailExchangerWhenNoHost();
};

void tst_SmtpDialogue::dialogue_data()
{
    // Picks the branch in dialogue() that scripts the server, so a new row needs a matching branch
    // there.
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("failure"); // start of the explanation; empty: sent
    QTest::addColumn<QStringList>("commands");
    const QString b64user = MimeText::EncodeBase64Text(QStringLiteral("shop"));
    const QString b64pass = MimeText::EncodeBase64Text(QStringLiteral("pa55"));

    // A refusal in the greeting ends the session before EHLO, yet the client still says QUIT.
    QTest::newRow("421 greeting") << "421" << "421 4.3.2 Service not available\r\n\r\n"
                                  << QStringList{"QUIT"};
    QTest::newRow("EHLO reply in pieces")
        << "pieces" << "" << QStringList{"EHLO tarvik.example.com", "AUTH LOGIN", b64user, b64pass,
                                         "MAIL FROM: <shop@tarvik.example.com>",
                                         "RCPT TO: <ann@customer.example.com>", "DATA", "QUIT"};
    // "*" is the standard way to cancel a login. No MAIL follows, so a failed login must not fall
    // back to sending without one.
    QTest::newRow("odd challenge")
        << "odd" << "501 5.7.0 login cancelled\r\n\r\n"
        << QStringList{"EHLO tarvik.example.com", "AUTH LOGIN", "", "*", "QUIT"};
    // A login is set up here as well, but AUTH must not be sent because the EHLO reply does not
    // list it.
    QTest::newRow("login not offered")
        << "nologin" << "" << QStringList{"EHLO tarvik.example.com", "MAIL FROM: <shop@tarvik.example.com>",
                                          "RCPT TO: <ann@customer.example.com>", "DATA", "QUIT"};
    QTest::newRow("451 on MAIL") << "451" << "451 4.3.0 Try again later\r\n\r\n"
                                 << QStringList{"EHLO tarvik.example.com", "MAIL FROM: <shop@tarvik.example.com>",
                                                "QUIT"};
    // No QUIT is expected since the connection is already gone; the explanation is Qt's own socket
    // error text.
    QTest::newRow("connection dropped in the message")
        << "drop" << "The remote host closed the connection"
        << QStringList{"EHLO tarvik.example.com", "MAIL FROM: <shop@tarvik.example.com>",
                       "RCPT TO: <ann@customer.example.com>", "DATA"};
}

void tst_SmtpDialogue::dialogue()
{
    QFETCH(QString, case_);
    QFETCH(QString, failure);
    QFETCH(QStringList, commands);
    TestSupport::ProgramDir dir;
    ScriptedSmtpServer server;
    clsSendMail c;
    MailTest::Recorder r(c);
    MailTest::fillBasics(c, server.server.serverPort());
    // The second line starts with a dot, which SMTP requires the sender to double: ".x" travels as
    // "..x".
    c.setMessage(QStringLiteral("Dear Ann,\n.x"));
    const auto login = [&] { MailTest::useLogin(c, QStringLiteral("pa55"), true); };
    if (case_ == QLatin1String("421")) {
        server.greeting = QStringLiteral("421 4.3.2 Service not available\r\n");
    } else if (case_ == QLatin1String("pieces")) {
        login();
        // The cuts fall inside the number 10000000 and just before LOGIN, so a client that parsed
        // each read by itself would miss the login method. "250-" marks a line with more to
        // follow, "250 " the last one.
        server.replies.insert(QStringLiteral("EHLO"), {QStringLiteral("250-scripted\r\n250-SIZE 1000"),
                                                       QStringLiteral("0000\r\n250-AUTH PLAIN "),
                                                       QStringLiteral("LOGIN\r\n250 HELP\r\n")});
        // The list is empty once the password line has been answered, so MAIL and the commands
        // after it get their replies by verb.
        server.authReplies = {QStringLiteral("334 VXNlcm5hbWU6\r\n"), QStringLiteral("334 UGFzc3dvcmQ6\r\n"),
                              QStringLiteral("235 2.7.0 Authentication successful\r\n")};
    } else if (case_ == QLatin1String("odd")) {
        login();
        server.replies.insert(QStringLiteral("EHLO"), {QStringLiteral("250-scripted\r\n250 AUTH LOGIN\r\n")});
        // "Realm:" is answered with an empty line and "*": the first gets the
        // refusal, the second a reply that comes while the client closes.
        server.authReplies = {QStringLiteral("334 UmVhbG06\r\n"), QStringLiteral("501 5.7.0 login cancelled\r\n"),
                              QStringLiteral("500 5.5.2 unknown command\r\n")};
    } else if (case_ == QLatin1String("nologin")) {
        login();
        server.replies.insert(QStringLiteral("EHLO"), {QStringLiteral("250-scripted\r\n250 8BITMIME\r\n")});
    } else if (case_ == QLatin1String("451")) {
        server.replies.insert(QStringLiteral("MAIL"), {QStringLiteral("451 4.3.0 Try again later\r\n")});
    } else if (case_ == QLatin1String("drop")) {
        server.dropInData = true;
    }
    // The script must be complete by now. The checks below read the outcome at once, so they rely
    // on Send() returning only after it has been reported.
    c.Send();

    if (failure.isEmpty()) {
        // Comparing the list rather than its size makes an unexpected explanation show up in the
        // test output.
        QCOMPARE(r.failures, QStringList());
        QCOMPARE(r.successes, 1);
        QVERIFY(server.messageText.contains("\r\n..x\r\n")); // the dot doubled on the wire
    } else {
        // Exactly one report: in the "odd" case the late 500 reply must not produce a second
        // failure.
        QCOMPARE(r.failures.size(), 1);
        QVERIFY2(r.failures.first().startsWith(failure), qPrintable(r.failures.first()));
        QCOMPARE(r.successes, 0);
    }
    if (case_ == QLatin1String("nologin"))
        QVERIFY(r.statuses.contains(QStringLiteral("Login Not Supported by Host, Continuing...")));
    // Send() may return before the server has read the final QUIT, so this keeps handling events
    // and retries until the lists match or time runs out.
    QTRY_COMPARE(server.commands, commands);
}

void tst_SmtpDialogue::uuencodedAttachment()
{
    TestSupport::ProgramDir dir;
    QByteArray data;
    // The values wrap past 255 (i = 86 gives 258, stored as 2), so the data holds zero bytes and
    // bytes above 127. The length of 100 forces a short last line.
    for (int i = 0; i < 100; ++i)
        data.append(char(i * 3));
    QFile f(dir.file(QStringLiteral("parts.bin")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    // Closing flushes the data to disk before Send() reads the file.
    f.close();
    ScriptedSmtpServer server;
    clsSendMail c;
    MailTest::Recorder r(c);
    MailTest::fillBasics(c, server.server.serverPort());
    c.setRecipient(QString());
    c.setBccRecipient(QStringLiteral("ann@customer.example.com"));
    c.setEncodeType(1);
    c.setMessage(QStringLiteral("Parts list"));
    c.setAttachment(f.fileName());
    c.Send();
    QCOMPARE(r.successes, 1);
    const QByteArray text = server.messageText;
    // Only Bcc: the To line is empty and no MIME lines are written.
    QVERIFY(text.contains("\r\nTo: \r\n"));
    QVERIFY(!text.contains("MIME-Version"));
    // A uuencoded line carries at most 45 bytes, so 100 bytes become lines of 45, 45 and 10. The
    // lines are built with UUEncodeLine itself, so this checks the splitting and the framing, not
    // the encoding of a line.
    const QByteArray expected = "\r\nParts list\r\n\r\nbegin 600 parts.bin\r\n" + MimeText::UUEncodeLine(data.left(45))
                                + "\r\n" + MimeText::UUEncodeLine(data.mid(45, 45)) + "\r\n"
                                + MimeText::UUEncodeLine(data.mid(90)) + "\r\nend\r\n";
    // Only the end is compared, since header lines come first; it also proves that nothing follows
    // "end".
    QVERIFY2(text.endsWith(expected), text.constData());
}

void tst_SmtpDialogue::mailExchangerWhenNoHost_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("exchanger found") << true;
    QTest::newRow("no exchanger") << false;
}

void tst_SmtpDialogue::mailExchangerWhenNoHost()
{
    QFETCH(bool, answered);
    TestSupport::ProgramDir dir;
    ScriptedSmtpServer smtp;
    // A DNS server on 127.0.0.1 that names "localhost" as the exchanger of
    // every domain, or answers with no record.
    QUdpSocket dns;
    // Port 0 lets the system choose; localPort() is handed to the lookup further down.
    QVERIFY(dns.bind(QHostAddress::LocalHost, 0));
    connect(&dns, &QUdpSocket::readyRead, this, [&] {
        while (dns.hasPendingDatagrams()) {
            const QNetworkDatagram d = dns.receiveDatagram();
            // The reply starts as a copy of the query, which keeps the ID and the question the
            // client matches it against. The two flag bytes then turn it into a response without
            // an error code.
            QByteArray reply = d.data();
            reply[2] = char(0x81);
            reply[3] = char(0x80);
            if (answered) {
                // Low byte of the answer count. Without this step it stays as in the query, and
                // the reply reads as valid but empty.
                reply[7] = 1;
                const QByteArray exchange = modMXQuery::EncodeDnsName(QStringLiteral("localhost"));
                // Preference 10, then the host name. The explicit length is needed because the
                // literal contains a zero byte.
                const QByteArray rdata = QByteArray("\0\x0A", 2) + exchange;
                // The record's name is a pointer to offset 12, where the question starts right
                // after the header; then come type MX, class IN, a lifetime of 3600 seconds and
                // the data length. Appending works only if the query ends with its question. The
                // high length byte is fixed at 0, so the data must stay below 256 bytes.
                reply += QByteArray("\xC0\x0C\0\x0F\0\x01\0\0\x0E\x10", 10) + char(0) + char(rdata.size()) + rdata;
            }
            dns.writeDatagram(d.makeReply(reply));
        }
    });
    clsSendMail c;
    MailTest::Recorder r(c);
    // The lookup is pointed at the test socket before Send(), so no real name server is asked.
    c.mxLookup().serverPort = dns.localPort();
    c.mxLookup().config.DnsServers = {QStringLiteral("127.0.0.1")};
    c.mxLookup().config.DnsServerCount = 1;
    c.mxLookup().config.DefaultDomain = QStringLiteral("tarvik.example");
    c.mxLookup().config.PrimaryDomain = QStringLiteral("tarvik.example");
    // No SMTP host is set in this test, which is what makes Send() ask for an exchanger; the port
    // still has to be given because the DNS answer carries only a name.
    c.setSMTPPort(smtp.server.serverPort());
    c.setFrom(QStringLiteral("shop@tarvik.example.com"));
    c.setRecipient(QStringLiteral("ann@customer.example.com"));
    c.setMessage(QStringLiteral("Hello"));
    c.Send();
    QCOMPARE(r.statuses.first(), QStringLiteral("Performing MX Query"));
    if (answered) {
        QCOMPARE(r.failures, QStringList());
        QCOMPARE(r.successes, 1);
        // The name in this status can only have come from the DNS answer, as the test gives the
        // client no host.
        QCOMPARE(r.statuses.at(1), QStringLiteral("Connecting to SMTP Server (localhost)..."));
    } else {
        // The send is reported as failed, never left without an outcome.
        QCOMPARE(r.failures, QStringList{"Incorrect SMTP Host Name\r\n"});
        QCOMPARE(r.successes, 0);
    }
}

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file and not in
// a header.
TRO_TEST_GUILESS_MAIN(tst_SmtpDialogue)
#include "tst_smtpdialogue.moc"
