/*
 * Checks that the client logs in to a POP3 server before it opens the SMTP connection, and that a
 * POP3 login which fails or is withheld keeps it from SMTP altogether. One table drives both
 * outcomes: an empty failure column means the mail must arrive at a real aiosmtpd, any other text
 * is the start of the expected explanation. In the failing rows a bare listening socket takes the
 * SMTP server's place, so that an attempt to connect can be noticed.
 */
#include "mail/smtp/clsSendMail.h"
#include "mail/tests/MailTestRecorder.h"
#include "mail/tests/MailTestServers.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QTcpServer>
#include <QtTest>

// POP3 login before sending, against Dovecot's POP3 server (user "alice",
// password "secret") run from a configuration in a temporary folder.
class tst_SmtpPop : public QObject
{
    Q_OBJECT

private slots:
    void popBeforeSmtp_data();
    void popBeforeSmtp();
};

void tst_SmtpPop::popBeforeSmtp_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("allowPlain");
    QTest::addColumn<QString>("failure");
    QTest::newRow("right password") << "secret" << true << "";
    // The server's reply line, followed by the line break that the client adds to it.
    QTest::newRow("wrong password") << "wrong" << true << "-ERR [AUTH] Authentication failed.\r\n\r\n";
    // Without STLS on the server, the password stays unsent.
    QTest::newRow("no encryption offered") << "secret" << false << "-ERR";
}

void tst_SmtpPop::popBeforeSmtp()
{
    QFETCH(QString, password);
    QFETCH(bool, allowPlain);
    QFETCH(QString, failure);
    MailTest::PopServer pop;
    if (!pop.start())
        QSKIP("Dovecot's POP3 server is not installed (tools/install-deps installs dovecot-pop3d)");
    const bool haveSmtp = MailTest::hasAiosmtpd();
    // Only the row that sends needs aiosmtpd; the failing rows still run without it.
    if (failure.isEmpty() && !haveSmtp)
        QSKIP("python3-aiosmtpd is not installed (tools/install-deps installs it)");
    MailTest::AioSmtpServer smtp;
    QTcpServer nobody; // for the failures: the SMTP server must not be reached
    quint16 smtpPort = 0;
    if (failure.isEmpty()) {
        QVERIFY(smtp.start({}));
        smtpPort = smtp.port;
    } else {
        QVERIFY(nobody.listen(QHostAddress::LocalHost));
        smtpPort = nobody.serverPort();
    }

    TestSupport::ProgramDir dir;
    clsSendMail c;
    MailTest::Recorder r(c);
    c.setSMTPHost(QStringLiteral("127.0.0.1"));
    c.setSMTPPort(smtpPort);
    c.setUsePopAuthentication(true);
    c.setPOP3Host(QStringLiteral("127.0.0.1"));
    c.setPop3Port(pop.port);
    c.setUserName(QStringLiteral("alice"));
    c.setPassword(password);
    // When false, the client may not send the password over an unencrypted connection.
    c.setAllowPlainLogin(allowPlain);
    c.setFrom(QStringLiteral("alice@tarvik.example.com"));
    c.setRecipient(QStringLiteral("ann@customer.example.com"));
    c.setSubject(QStringLiteral("Order"));
    c.setMessage(QStringLiteral("Order attached."));
    c.Send();

    QCOMPARE(r.statuses.first(), QStringLiteral("Connecting to POP3 Server (127.0.0.1)..."));
    if (failure.isEmpty()) {
        QCOMPARE(r.failures, QStringList());
        QCOMPARE(r.successes, 1);
        // The order is the point: the POP3 login is confirmed before the SMTP connection starts.
        QCOMPARE(r.statuses.mid(1, 2), (QStringList{"POP3 Authentication Successful...",
                                                     "Connecting to SMTP Server (127.0.0.1)..."}));
        smtp.stop();
        QVERIFY(smtp.message().contains("Order attached."));
    } else {
        QCOMPARE(r.failures.size(), 1);
        QVERIFY2(r.failures.first().startsWith(failure), qPrintable(r.failures.first()));
        // "Authentication failed" is the server's answer to a password it was given, so its
        // presence here would mean that the password had gone out.
        if (!allowPlain)
            QVERIFY(!r.failures.first().contains(QLatin1String("Authentication failed")));
        QCOMPARE(r.successes, 0);
        QVERIFY(!nobody.waitForNewConnection(50));
    }
}

TRO_TEST_GUILESS_MAIN(tst_SmtpPop)
#include "tst_smtppop.moc"
