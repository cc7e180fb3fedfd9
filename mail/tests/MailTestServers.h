#pragma once
// Real mail servers for the mail client's tests, run as child processes on
// free ports of 127.0.0.1: aiosmtpd (Debian's python3-aiosmtpd) through
// servers/smtp_server.py, Postfix's smtp-sink, and Dovecot's POP3 server as an
// unprivileged instance. A test QSKIPs when the program is missing.

#include "mail/smtp/MailClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

namespace MailTest {

// Debian's interpreter, which has the aiosmtpd package (not a per-user one).
inline QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QString();
}

inline bool hasAiosmtpd()
{
    if (python().isEmpty())
        return false;
    return QProcess::execute(python(), {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")}) == 0;
}

inline QString findProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                 QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

// A port nobody listens on at this moment.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// How long a test server may take to start and listen. The tests are not
// about start-up time: on a machine busy with other work starting Python and
// its mail modules took more than 15 s, so only a server that hangs or dies
// should fail a test.
constexpr int kServerStartMs = 120000;

// Whether something accepts connections on the port, trying for up to ms.
inline bool waitForListener(quint16 port, int ms = kServerStartMs)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200)) {
            s.abort();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

// A clock that moves on by step at every reading: waits of any length end
// after a few slices of real time.
class SteppingClock final : public MailClock
{
public:
    explicit SteppingClock(qint64 step) : m_step(step) {}
    qint64 nowMs() override { return m_now += m_step; }

private:
    qint64 m_now = 0;
    qint64 m_step;
};

// A folder whose files the unprivileged servers can read and write.
inline void openUp(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
}

class ChildServer
{
public:
    ~ChildServer() { stop(); }
    // A start that failed says why: the server's own error output and state.
    bool started(bool ok)
    {
        if (!ok)
            qWarning("the test server did not start (%s, exit code %d): %s",
                     process.state() == QProcess::NotRunning ? "not running" : "still running", process.exitCode(),
                     process.readAllStandardError().constData());
        return ok;
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        // The aiosmtpd script ends when its input closes; the others on SIGTERM.
        process.closeWriteChannel();
        if (!endsOnClosedInput || !process.waitForFinished(3000)) {
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(3000);
        }
    }
    QProcess process;
    quint16 port = 0;
    bool endsOnClosedInput = false;
};

// aiosmtpd with the given options (servers/smtp_server.py). Messages and the
// command log go to dump().
class AioSmtpServer : public ChildServer
{
public:
    bool start(const QStringList &options)
    {
        endsOnClosedInput = true;
        const QString script = QStringLiteral(TRO_SOURCE_DIR "/mail/tests/servers/smtp_server.py");
        process.start(python(), QStringList{script, QStringLiteral("--dump"), m_dir.path()} + options);
        if (!process.waitForStarted(kServerStartMs))
            return started(false);
        QDeadlineTimer deadline(kServerStartMs);
        while (!deadline.hasExpired()) {
            if (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line.startsWith("PORT ")) {
                    port = quint16(line.mid(5).toUInt());
                    return true;
                }
            }
            if (process.state() == QProcess::NotRunning)
                return started(false);
            process.waitForReadyRead(200);
        }
        return started(false);
    }
    QString dump() const { return m_dir.path(); }
    QByteArray message(int n = 1) const
    {
        QFile f(m_dir.filePath(QStringLiteral("%1.eml").arg(n)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
};

// Postfix's smtp-sink, appending every message to dumpFile().
class SinkServer : public ChildServer
{
public:
    bool start()
    {
        const QString sink = findProgram(QStringLiteral("smtp-sink"));
        if (sink.isEmpty())
            return false;
        openUp(m_dir.path());
        port = freePort();
        QStringList args;
        if (::geteuid() == 0)
            args << QStringLiteral("-u") << QStringLiteral("nobody");
        args << QStringLiteral("-D") << dumpFile() << QStringLiteral("127.0.0.1:%1").arg(port)
             << QStringLiteral("50");
        process.start(sink, args);
        return started(process.waitForStarted(kServerStartMs) && waitForListener(port));
    }
    QString dumpFile() const { return m_dir.filePath(QStringLiteral("dump")); }

private:
    QTemporaryDir m_dir;
};

// Dovecot's POP3 server from a configuration in a temporary folder, with one
// user "alice" whose password is "secret".
class PopServer : public ChildServer
{
public:
    bool start()
    {
        const QString dovecot = findProgram(QStringLiteral("dovecot"));
        if (dovecot.isEmpty())
            return false;
        const QString root = m_dir.path();
        QDir(root).mkpath(QStringLiteral("run"));
        QDir(root).mkpath(QStringLiteral("mail"));
        openUp(root);
        openUp(root + QStringLiteral("/run"));
        openUp(root + QStringLiteral("/mail"));
        const bool asRoot = ::geteuid() == 0;
        // Dovecot refuses to run its login processes as root: as root, the
        // whole instance runs as nobody.
        const QString user = asRoot ? QStringLiteral("nobody") : qEnvironmentVariable("USER");
        const QString group = asRoot ? QStringLiteral("nogroup") : user;
        const QString uid = asRoot ? QStringLiteral("65534") : QString::number(::getuid());
        const QString gid = asRoot ? QStringLiteral("65534") : QString::number(::getgid());
        port = freePort();
        QFile users(root + QStringLiteral("/users"));
        users.open(QIODevice::WriteOnly);
        users.write("alice:{PLAIN}secret\n");
        users.close();
        QFile conf(root + QStringLiteral("/dovecot.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral(
                       "protocols = pop3\nlisten = 127.0.0.1\nbase_dir = %1/run\nstate_dir = %1/run\n"
                       "log_path = %1/dovecot.log\nssl = no\ndisable_plaintext_auth = no\n"
                       "auth_mechanisms = plain\nauth_failure_delay = 0\nfirst_valid_uid = 1\n"
                       "default_login_user = %2\ndefault_internal_user = %2\ndefault_internal_group = %3\n"
                       "mail_location = maildir:%1/mail/%%u\n"
                       "passdb {\n  driver = passwd-file\n  args = %1/users\n}\n"
                       "userdb {\n  driver = static\n  args = uid=%4 gid=%5 home=%1/mail/%%u\n}\n"
                       "service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = %6\n  }\n"
                       "  inet_listener pop3s {\n    port = 0\n  }\n  chroot =\n}\n"
                       "service anvil {\n  chroot =\n}\n")
                       .arg(root, user, group, uid, gid)
                       .arg(port)
                       .toUtf8());
        conf.close();
        for (const QString &f : {QStringLiteral("/users"), QStringLiteral("/dovecot.conf")})
            QFile::setPermissions(root + f, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (asRoot)
            process.start(QStringLiteral("setpriv"),
                          {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                           QStringLiteral("--clear-groups"), dovecot, QStringLiteral("-F"), QStringLiteral("-c"),
                           root + QStringLiteral("/dovecot.conf")});
        else
            process.start(dovecot, {QStringLiteral("-F"), QStringLiteral("-c"), root + QStringLiteral("/dovecot.conf")});
        return started(process.waitForStarted(kServerStartMs) && waitForListener(port));
    }

private:
    QTemporaryDir m_dir;
};

// A self-signed certificate for 127.0.0.1 and localhost, made with openssl.
class SelfSignedCertificate
{
public:
    bool make()
    {
        const QString openssl = findProgram(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            return false;
        QProcess p;
        p.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                  QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                                  QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                  QStringLiteral("-addext"),
                                  QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                                  QStringLiteral("-keyout"), key(), QStringLiteral("-out"), cert()});
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString cert() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString key() const { return m_dir.filePath(QStringLiteral("key.pem")); }

private:
    QTemporaryDir m_dir;
};

}
