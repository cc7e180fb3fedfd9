/*
 * Checks which commands the client sends before and after encryption starts, and that it stops
 * when it cannot trust the server or cannot encrypt. Each row starts aiosmtpd with its own
 * options, sends one message, and compares the server's log, where every command is marked tls=0
 * or tls=1. The certificate is made once in initTestCase and shared by all rows: the server
 * presents it, and the client trusts it only where the row says so.
 */
#include "mail/smtp/clsSendMail.h"
#include "mail/tests/MailTestRecorder.h"
#include "mail/tests/MailTestServers.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QSslSocket>
#include <QtTest>

// Encrypted connections against aiosmtpd with a self-signed certificate made
// for the test: STARTTLS and TLS from the first byte, the certificate check,
// and the login kept off plain connections.
class tst_SmtpTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secured_data();
    void secured();

private:
    MailTest::SelfSignedCertificate m_cert;
};

// A QSKIP here skips the whole class, so the rows can rely on TLS, aiosmtpd and the certificate
// being there.
void tst_SmtpTls::initTestCase()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("Qt has no TLS backend here (the OpenSSL plugin of libqt6network6 is missing)");
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed (tools/install-deps installs it)");
    if (!m_cert.make())
        QSKIP("openssl could not make a certificate");
}

void tst_SmtpTls::secured_data()
{
    QTest::addColumn<bool>("implicitServer");
    QTest::addColumn<bool>("serverHasCert");
    // Held as an int, a type that QFETCH knows without a registration, and cast back to SecureMode
    // before use.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("failure"); // start of the explanation; empty: sent
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("login");

    // EHLO appears twice because the client must greet again after STARTTLS: what the server said
    // before encryption no longer counts.
    const QStringList securedLog{"EHLO tarvik.example.com tls=0", "EHLO tarvik.example.com tls=1",
                                 "AUTH LOGIN tls=1", "DATA tls=1", "QUIT tls=1"};
    QTest::newRow("STARTTLS, trusted") << false << true << int(clsSendMail::SecureAutomatic) << true << ""
                                       << securedLog << true;
    // The log ends at the first EHLO: once the certificate is refused, neither the login nor a
    // QUIT follows.
    QTest::newRow("STARTTLS, untrusted")
        << false << true << int(clsSendMail::SecureAutomatic) << false << "The server's certificate is not trusted: "
        << QStringList{"EHLO tarvik.example.com tls=0"} << true;
    QTest::newRow("STARTTLS required, not offered")
        << false << false << int(clsSendMail::SecureStartTls) << true
        << "The SMTP Host does not offer an encrypted connection (STARTTLS)\r\n"
        << QStringList{"EHLO tarvik.example.com tls=0", "QUIT tls=0"} << true;
    QTest::newRow("TLS from the start, trusted")
        << true << true << int(clsSendMail::SecureImplicitTls) << true << ""
        << QStringList{"EHLO tarvik.example.com tls=1", "AUTH LOGIN tls=1", "DATA tls=1", "QUIT tls=1"} << true;
    // The handshake comes before any SMTP command here, so a refused certificate leaves the log
    // empty.
    QTest::newRow("TLS from the start, untrusted")
        << true << true << int(clsSendMail::SecureImplicitTls) << false << "The server's certificate is not trusted: "
        << QStringList{} << true;
    // No login: STARTTLS is still taken when the server offers it.
    QTest::newRow("STARTTLS without a login")
        << false << true << int(clsSendMail::SecureAutomatic) << true << ""
        << QStringList{"EHLO tarvik.example.com tls=0", "EHLO tarvik.example.com tls=1", "DATA tls=1", "QUIT tls=1"}
        << false;
}

void tst_SmtpTls::secured()
{
    QFETCH(bool, implicitServer);
    QFETCH(bool, serverHasCert);
    QFETCH(int, mode);
    QFETCH(bool, trusted);
    QFETCH(QString, failure);
    QFETCH(QStringList, log);
    QFETCH(bool, login);

    QStringList options{QStringLiteral("--login"), QStringLiteral("shop:pa55")};
    // A server started without a certificate does not offer STARTTLS, which the "required, not
    // offered" row needs.
    if (serverHasCert)
        options << QStringLiteral("--cert") << m_cert.cert() + QLatin1Char(',') + m_cert.key();
    if (implicitServer)
        options << QStringLiteral("--implicit");
    MailTest::AioSmtpServer server;
    QVERIFY(server.start(options));

    TestSupport::ProgramDir dir;
    clsSendMail c;
    MailTest::Recorder r(c);
    MailTest::fillBasics(c, server.port);
    c.setSecureConnection(clsSendMail::SecureMode(mode));
    // The certificate is self-signed, so the client accepts it only if it is added here.
    if (trusted)
        c.addTrustedCertificates(QSslCertificate::fromPath(m_cert.cert()));
    // Plain logins stay disallowed, so AUTH may appear only with tls=1.
    if (login)
        MailTest::useLogin(c, QStringLiteral("pa55"), false);
    c.Send();

    if (failure.isEmpty()) {
        QCOMPARE(r.failures, QStringList());
        QCOMPARE(r.successes, 1);
        QCOMPARE(r.statuses.contains(QStringLiteral("Host Login OK!")), login);
        // This status belongs to the STARTTLS upgrade; a connection encrypted from its first byte
        // does not show it.
        QCOMPARE(r.statuses.contains(QStringLiteral("Securing Connection...")), !implicitServer);
    } else {
        QCOMPARE(r.failures.size(), 1);
        QVERIFY2(r.failures.first().startsWith(failure), qPrintable(r.failures.first()));
        QCOMPARE(r.successes, 0);
    }
    server.stop();
    // The login never travels before the connection is encrypted.
    QCOMPARE(server.log(), log);
}

TRO_TEST_GUILESS_MAIN(tst_SmtpTls)
#include "tst_smtptls.moc"
