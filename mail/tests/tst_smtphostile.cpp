/*
 * Runs clsSendMail against SMTP servers that misbehave, and feeds it header texts that could break
 * a message apart. Each test sets up its server first, attaches a Recorder to the client before
 * Send so that no signal is missed, and then compares two views: what the client reported and what
 * the server received. Three tests script a HostileServer with canned replies or a flood of bytes.
 * The header test sends through aiosmtpd instead and has Python's e-mail parser read the stored
 * message, so the client's encoding is judged by an independent reader.
 */
#include "mail/smtp/clsSendMail.h"
#include "mail/tests/MailTestRecorder.h"
#include "mail/tests/MailTestServers.h"
#include "testsupport/HostileServer.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using MailTest::Recorder;

namespace {

// What Python's e-mail parser reads from a received message: the header
// names, the decoded subject, the sender and recipients as (name, address),
// and each part's file name with its header names.
QJsonObject parseWithPython(const QString &file)
{
    QProcess p;
    // With -c, Python puts the arguments after the script into sys.argv, so the file path arrives
    // as sys.argv[1] and needs no quoting. The root message is skipped in the walk: a mail without
    // an attachment therefore yields no parts at all, while one with an attachment yields the body
    // and the file.
    p.start(MailTest::python(),
            {QStringLiteral("-c"),
             QStringLiteral("import email,email.policy,email.utils,json,sys\n"
                            "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default)\n"
                            "def who(h):\n"
                            "  return [[a.display_name,a.addr_spec] for a in m[h].addresses] if m[h] else []\n"
                            "parts=[]\n"
                            "for part in m.walk():\n"
                            "  if part.is_multipart() or part is m: continue\n"
                            "  parts.append({'file':part.get_filename(),'keys':list(part.keys())})\n"
                            "print(json.dumps({'keys':list(m.keys()),'subject':str(m['Subject']),\n"
                            "  'from':who('From'),'to':who('To'),'parts':parts,\n"
                            "  'defects':[type(d).__name__ for d in m.defects]}))\n"),
             file});
    // Waits up to 20 seconds. The result is not looked at here, because a run that failed shows up
    // as missing output below.
    p.waitForFinished(20000);
    // Output that is empty or not JSON gives an empty object, which callers must test for before
    // they read fields from it.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Turns a JSON array into a list of texts. A value that is missing or not an array gives an empty
// list, and an element that is not a string gives an empty text.
QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out << e.toString();
    return out;
}

}

// Qt Test runs each _data slot before the slot of the same name and then runs that slot once per
// row. Columns are fetched by name and type, so a QFETCH has to match its addColumn exactly.
class tst_SmtpHostile : public QObject
{
    Q_OBJECT

private slots:
    void endlessReplies_data();
    void endlessReplies();
    void greeting_data();
    void greeting();
    void loginFlows_data();
    void loginFlows();
    void headerInjection_data();
    void headerInjection();
};

void tst_SmtpHostile::endlessReplies_data()
{
    QTest::addColumn<QString>("after"); // "" for the greeting
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QString>("limit");
    // One chunk of 4096 bytes without a line end already passes the 2048-byte limit for a single
    // line.
    QTest::newRow("greeting line never ends") << "" << QByteArray(4096, 'A') << "2048";
    // Every line here is complete and only 19 bytes long, so the limit for one line never applies;
    // the limit for the whole reply must stop it. A chunk is 200 x 19 = 3800 bytes, so four chunks
    // (15200) still fit under 16384 and the fifth goes over.
    QTest::newRow("endless 250- lines") << "EHLO" << QByteArray("250-SIZE 10240000\r\n").repeated(200) << "16384";
    // The start looks like a normal continuation line, but no line end follows, so the 2048-byte
    // line limit applies again and not the 16384 one.
    QTest::newRow("endless line after 250-") << "EHLO" << QByteArray("250-").append(QByteArray(4092, 'x')) << "2048";
}

// A server that never ends its reply is cut off within a few KB, with a
// message that says why.
void tst_SmtpHostile::endlessReplies()
{
    QFETCH(QString, after);
    QFETCH(QByteArray, chunk);
    QFETCH(QString, limit);
    TestSupport::ProgramDir dir;
    HostileServer server;
    // The flood has to be set up before Send: an empty floodAfter makes it start in place of the
    // greeting, "EHLO" in place of the answer to that command.
    server.floodAfter = after;
    server.floodChunk = chunk;
    clsSendMail c;
    Recorder r(c);
    MailTest::fillBasics(c, server.port());
    c.Send();
    QCOMPARE(r.successes, 0);
    QCOMPARE(r.failures.size(), 1);
    // The limit in the text tells the two caps apart, so a row stopped by the wrong one fails
    // here.
    QCOMPARE(r.failures.first(), QStringLiteral("The mail server's reply is too long (over %1 bytes); the connection "
                                                 "was closed\r\n").arg(limit));
    // The close may reach the server only after Send has returned, so this polls rather than
    // checking once.
    QTRY_VERIFY(server.clientClosed);
    // What the client read before it stopped stays small.
    QVERIFY2(server.flooded < (4 << 20), qPrintable(QString::number(server.flooded)));
    // The client must give up at the flooded reply and not go on to the message.
    QVERIFY(!server.commands.contains(QStringLiteral("MAIL FROM: <shop@tarvik.example.com>")));
}

void tst_SmtpHostile::greeting_data()
{
    QTest::addColumn<QByteArray>("ehloReply");
    QTest::addColumn<QByteArray>("startTlsReply");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QStringList>("commands");
    // The commands that follow a successful greeting, shared by the three rows that send. The
    // lists are compared whole and in order, so an extra or repeated command fails the row too.
    const QStringList message{"MAIL FROM: <shop@tarvik.example.com>", "RCPT TO: <ann@customer.example.com>", "DATA",
                              "QUIT"};
    QTest::newRow("EHLO answered") << QByteArray("250-hostile\r\n250 8BITMIME\r\n") << QByteArray() << true
                                   << QStringList{"EHLO tarvik.example.com"} + message;
    // 502 and 500 both lead to HELO on the same connection, after which the message goes out as
    // usual.
    QTest::newRow("EHLO refused: HELO") << QByteArray("502 5.5.1 EHLO not implemented\r\n") << QByteArray() << true
                                        << QStringList{"EHLO tarvik.example.com", "HELO tarvik.example.com"} + message;
    QTest::newRow("EHLO unknown: HELO") << QByteArray("500 5.5.2 what?\r\n") << QByteArray() << true
                                        << QStringList{"EHLO tarvik.example.com", "HELO tarvik.example.com"} + message;
    // Offered STARTTLS is taken without a login too; when it then fails,
    // nothing goes out in the clear.
    QTest::newRow("STARTTLS offered, then refused")
        << QByteArray("250-hostile\r\n250 STARTTLS\r\n") << QByteArray("454 4.7.0 TLS not available\r\n") << false
        << QStringList{"EHLO tarvik.example.com", "STARTTLS", "QUIT"};
}

// Without a login the client still greets with EHLO and takes STARTTLS
// when the server offers it; a server that refuses EHLO is greeted with HELO.
void tst_SmtpHostile::greeting()
{
    QFETCH(QByteArray, ehloReply);
    QFETCH(QByteArray, startTlsReply);
    QFETCH(bool, sent);
    QFETCH(QStringList, commands);
    TestSupport::ProgramDir dir;
    HostileServer server;
    server.replies.insert(QStringLiteral("EHLO"), ehloReply);
    // An empty reply is not the same as no entry: loginFlows uses an empty one for a command that
    // is never answered. The rows without STARTTLS therefore leave the entry out.
    if (!startTlsReply.isEmpty())
        server.replies.insert(QStringLiteral("STARTTLS"), startTlsReply);
    clsSendMail c;
    Recorder r(c);
    MailTest::fillBasics(c, server.port());
    c.Send();
    QCOMPARE(r.successes, sent ? 1 : 0);
    QCOMPARE(r.failures.size(), sent ? 0 : 1);
    // The explanation is the server's own line with one more line break, here "454 4.7.0 TLS not
    // available\r\n\r\n".
    if (!sent)
        QCOMPARE(r.failures.first(), QString::fromLatin1(startTlsReply) + QStringLiteral("\r\n"));
    // Polls, since the final QUIT may be recorded a little after Send returns.
    QTRY_COMPARE(server.commands, commands);
}

void tst_SmtpHostile::loginFlows_data()
{
    QTest::addColumn<QByteArray>("ehloReply");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("successes");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("allowPlain");
    // The server takes the login command and never answers it.
    QTest::newRow("login not answered")
        << QByteArray("250-hostile\r\n250 AUTH LOGIN\r\n") << "Host Login Failed!" << 0
        << QStringList{"EHLO tarvik.example.com", "AUTH LOGIN"} << true;
    // Neither a login nor TLS offered, plain logins not allowed: no secret
    // can go out, and the message is sent without a login.
    QTest::newRow("no login, no TLS offered")
        << QByteArray("250-hostile\r\n250 8BITMIME\r\n") << "Login Not Supported by Host, Continuing..." << 1
        << QStringList{"EHLO tarvik.example.com", "MAIL FROM: <shop@tarvik.example.com>",
                       "RCPT TO: <ann@customer.example.com>", "DATA", "QUIT"}
        << false;
}

void tst_SmtpHostile::loginFlows()
{
    QFETCH(QByteArray, ehloReply);
    QFETCH(QString, status);
    QFETCH(int, successes);
    QFETCH(QStringList, commands);
    QFETCH(bool, allowPlain);
    TestSupport::ProgramDir dir;
    HostileServer server;
    server.replies.insert(QStringLiteral("EHLO"), ehloReply);
    // The empty reply leaves AUTH unanswered. The row whose server offers no login never sends
    // AUTH, so the entry has no effect there.
    server.replies.insert(QStringLiteral("AUTH"), QByteArray());
    // Declared before the client, which is given its address, so that the clock is destroyed after
    // the client.
    MailTest::SteppingClock clock(100);
    clsSendMail c;
    c.setClock(&clock);
    Recorder r(c);
    MailTest::fillBasics(c, server.port());
    MailTest::useLogin(c, QStringLiteral("pa55"), allowPlain);
    c.Send();
    QVERIFY2(r.statuses.contains(status), qPrintable(r.statuses.join(u'|')));
    // The login that failed ends the send with its status alone.
    QCOMPARE(r.failures, QStringList());
    // For the unanswered login both counts are zero: the client ends with neither a success nor a
    // failure. SMTPmail::cmdSend_Click depends on this third outcome and reports the last status
    // instead.
    QCOMPARE(r.successes, successes);
    QVERIFY(!r.statuses.contains(QStringLiteral("Host Login OK!")));
    QTRY_COMPARE(server.commands, commands);
    // A failed login leaves the connection open: closed here, while the
    // recorder still listens.
    c.Disconnect();
}

void tst_SmtpHostile::headerInjection_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("fromName");
    QTest::addColumn<QString>("toName");
    QTest::addColumn<QString>("fileName"); // "" for no attachment
    QTest::newRow("subject with CR LF") << "Invoice 1001\r\nBcc: victim@evil.example" << "Tarvik Shop" << "Ann" << "";
    QTest::newRow("subject with bare LF") << "Invoice 1001\nBcc: victim@evil.example" << "Tarvik Shop" << "Ann" << "";
    QTest::newRow("sender name with CR LF")
        << "Invoice 1001" << "Tarvik Shop\r\nReply-To: thief@evil.example" << "Ann" << "";
    // The comma matters as much as the quotes: left unquoted, it would split the name into two
    // recipients.
    QTest::newRow("quote in recipient name")
        << "Invoice 1001" << "Tarvik Shop" << "Ann \"the boss\" \\ Smith, Ltd" << "";
    QTest::newRow("file name with CR LF")
        << "Invoice 1001" << "Tarvik Shop" << "Ann" << "Invoice\r\nX-Evil: yes.pdf";
    QTest::newRow("file name with a quote") << "Invoice 1001" << "Tarvik Shop" << "Ann" << "Invoice \"1001\".pdf";
    QTest::newRow("beyond ASCII") << "Rechnung für Jürgen — 5 €" << "Müller & Söhne" << "Zoë" << "Übersicht.pdf";
}

// Header texts that hold line breaks, quotes or letters beyond ASCII arrive
// as the same texts, and add no header line; checked with Python's parser on
// the message as the server received it.
void tst_SmtpHostile::headerInjection()
{
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed (tools/install-deps installs it)");
    QFETCH(QString, subject);
    QFETCH(QString, fromName);
    QFETCH(QString, toName);
    QFETCH(QString, fileName);
    MailTest::AioSmtpServer server;
    QVERIFY(server.start({}));
    TestSupport::ProgramDir dir;
    clsSendMail c;
    Recorder r(c);
    MailTest::fillBasics(c, server.port);
    c.setSubject(subject);
    c.setFromDisplayName(fromName);
    c.setRecipientDisplayName(toName);
    if (!fileName.isEmpty()) {
        // The file really is created under this name, line break or quote included, because the
        // client takes the attachment's name from its path.
        QFile f(dir.file(fileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 test");
        // Closing writes the buffered bytes to disk, so the client finds the whole file when it
        // sends.
        f.close();
        c.setAttachment(f.fileName());
    }
    c.Send();
    QCOMPARE(r.failures, QStringList());
    QCOMPARE(r.successes, 1);
    server.stop();
    const QString eml = server.dump() + QStringLiteral("/1.eml");
    const QJsonObject m = parseWithPython(eml);
    QVERIFY2(!m.isEmpty(), "the message could not be parsed");
    QStringList keys = strings(m[QStringLiteral("keys")]);
    // Header names are case-insensitive, so they are compared in lower case.
    for (QString &k : keys)
        k = k.toLower();
    QStringList expected{"message-id", "from", "to", "subject", "date", "mime-version", "content-type"};
    // Without an attachment the message is a single part and carries its own transfer encoding.
    // With one, the root is a multipart and each part has its own instead.
    if (fileName.isEmpty())
        expected << "content-transfer-encoding";
    QStringList sortedKeys = keys;
    // The receiving aiosmtpd adds these three headers, so they say nothing about what the client
    // wrote.
    sortedKeys.removeAll(QStringLiteral("x-peer"));
    sortedKeys.removeAll(QStringLiteral("x-mailfrom"));
    sortedKeys.removeAll(QStringLiteral("x-rcptto"));
    sortedKeys.sort();
    expected.sort();
    // This comparison catches injected headers. If the line break in "Invoice 1001\r\nBcc: ..."
    // got through, "bcc" would be a ninth name beside the eight expected.
    QCOMPARE(sortedKeys, expected);
    QCOMPARE(strings(m[QStringLiteral("defects")]), QStringList());
    // The subject keeps its line break as text, whereas a line break in the sender's name becomes
    // a space below.
    QCOMPARE(m[QStringLiteral("subject")].toString(), subject);
    const QJsonArray from = m[QStringLiteral("from")].toArray();
    QCOMPARE(from.size(), 1);
    // A name keeps its text on one line.
    QCOMPARE(from[0].toArray()[0].toString(), QString(fromName).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    QCOMPARE(from[0].toArray()[1].toString(), QStringLiteral("shop@tarvik.example.com"));
    const QJsonArray to = m[QStringLiteral("to")].toArray();
    // One entry shows that the comma in "Smith, Ltd" did not start a second address.
    QCOMPARE(to.size(), 1);
    QCOMPARE(to[0].toArray()[0].toString(), toName);
    QCOMPARE(to[0].toArray()[1].toString(), QStringLiteral("ann@customer.example.com"));
    const QJsonArray parts = m[QStringLiteral("parts")].toArray();
    if (!fileName.isEmpty()) {
        // The walk gives the body first and the attachment second.
        QCOMPARE(parts.size(), 2);
        const QJsonObject attached = parts[1].toObject();
        QCOMPARE(attached[QStringLiteral("file")].toString(), fileName);
        QStringList partKeys = strings(attached[QStringLiteral("keys")]);
        partKeys.sort();
        // A break in the file name that ended the header line would show as a fourth header,
        // X-Evil.
        QCOMPARE(partKeys, (QStringList{"Content-Disposition", "Content-Transfer-Encoding", "Content-Type"}));
    }
}

TRO_TEST_GUILESS_MAIN(tst_SmtpHostile)
#include "tst_smtphostile.moc"
