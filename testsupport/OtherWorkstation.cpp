#include "testsupport/OtherWorkstation.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

namespace TestSupport {

namespace {

const char *const kApplicationName = "tro-other-workstation";

// True while another connection holds the file's exclusive lock: a read of
// the schema that does not wait at all is refused as busy.
bool fileLocked(const QString &path)
{
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close_v2);
    if (opened != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(raw, 0);
    return (sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) & 0xff) == SQLITE_BUSY;
}

// True once the other session has run its statements and waits inside its
// transaction (on this database: other tests may hold others meanwhile).
bool sessionWaiting(const QByteArray &conninfo)
{
    std::unique_ptr<PGconn, void (*)(PGconn *)> c(PQconnectdb(conninfo.constData()), PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK)
        return false;
    const QByteArray sql = QByteArray("SELECT count(*) FROM pg_stat_activity WHERE application_name = '")
                           + kApplicationName + "' AND datname = current_database() AND state = 'idle in transaction'";
    std::unique_ptr<PGresult, void (*)(PGresult *)> r(PQexec(c.get(), sql.constData()), PQclear);
    return PQresultStatus(r.get()) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r.get(), 0, 0)) == "1";
}

template <typename Held>
bool waitUntil(QProcess &process, Held held)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (held())
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return false;
}

}

OtherWorkstation::~OtherWorkstation()
{
    release();
}

bool OtherWorkstation::start(const QString &program, const QStringList &arguments, const QByteArray &script)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return fail(program + QStringLiteral(" did not start: ") + m_process.errorString());
    m_process.write(script);
    m_process.waitForBytesWritten(10000);
    return true;
}

bool OtherWorkstation::fail(const QString &why)
{
    m_error = why + u' ' + QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
    m_process.kill();
    m_process.waitForFinished(10000);
    return false;
}

bool OtherWorkstation::holdFile(const QString &path, const QString &statements, FileHold hold)
{
    // The shell waits for a reader of the file (the check below) rather than
    // failing; an exclusive transaction locks the file at once. A save takes
    // the write lock when it begins; a reader holds its read lock from its
    // first read to the end of its transaction. Those two tell that they hold
    // their lock by the line they print last.
    const QByteArray begin = hold == FileHold::Commit ? "BEGIN EXCLUSIVE;\n"
        : hold == FileHold::Save                      ? "BEGIN IMMEDIATE;\n"
                                                      : "BEGIN;\nSELECT count(*) FROM sqlite_master;\n";
    const QByteArray told = hold == FileHold::Commit ? QByteArray() : QByteArray("SELECT 'lock held';\n");
    if (!start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), path},
               ".timeout 5000\n" + begin + statements.toUtf8() + "\n" + told))
        return false;
    if (hold == FileHold::Commit) {
        if (!waitUntil(m_process, [&] { return fileLocked(path); }))
            return fail(QStringLiteral("The database file's lock was not taken."));
        return true;
    }
    QByteArray printed;
    if (!waitUntil(m_process, [&] {
            m_process.waitForReadyRead(20);
            printed += m_process.readAllStandardOutput();
            return printed.contains("lock held");
        }))
        return fail(QStringLiteral("The database file's lock was not taken."));
    return true;
}

bool OtherWorkstation::holdServer(const QString &database, const QString &statements)
{
    const QByteArray conninfo = qgetenv("TRO_PG_CONNINFO") + " dbname=" + database.toUtf8();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGAPPNAME"), QString::fromLatin1(kApplicationName));
    m_process.setProcessEnvironment(environment);
    if (!start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-d"), QString::fromUtf8(conninfo)},
               "BEGIN;\n" + statements.toUtf8() + "\n"))
        return false;
    if (!waitUntil(m_process, [&] { return sessionWaiting(conninfo); }))
        return fail(QStringLiteral("The session did not take its locks."));
    return true;
}

void OtherWorkstation::release()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("COMMIT;\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

}
