#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "platform/Argon2.h"
#include "platform/ProgramName.h"

#include "platform/ado/SlowCommandWait.h"
#include "platform/ado/SqlDialect.h"
#include "platform/ado/SqliteFunctions.h"
#include "platform/ado/TextChecks.h"
#include "platform/ado/ValueCodec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace ado {

namespace {

const QString kFileProvider = QStringLiteral("microsoft.jet.oledb.4.0");
const QString kServerProvider = QStringLiteral("sqloledb.1");

QMutex &namesMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, QString> &canonicalNames()
{
    static QHash<QString, QString> names;
    return names;
}

// Name sources not read yet (guarded by namesMutex()).
QList<Connection::NameSource> &pendingNameSources()
{
    static QList<Connection::NameSource> sources;
    return sources;
}

void registerLocked(QHash<QString, QString> &map, const QStringList &names)
{
    for (const QString &n : names) {
        const QString lower = n.toLower();
        // The first spelling that is not all lower case wins.
        auto it = map.find(lower);
        if (it == map.end())
            map.insert(lower, n);
        else if (*it == lower && n != lower)
            *it = n;
    }
}

QString pgMessage(pg_conn *pg)
{
    return QString::fromUtf8(PQerrorMessage(pg)).trimmed();
}

// Database files found damaged in this run, by the file as it stands on disk
// (its path, and the device, inode, size and time of its last change): a new
// connection to such a file knows the damage at once, without reading the
// file through again and without saying it again. A file put in its place
// (a restored backup) or written since is another file.
QString fileIdentity(const QString &path)
{
    struct stat st{};
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || ::stat(QFile::encodeName(canonical).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1|%2|%3|%4|%5.%6")
        .arg(canonical)
        .arg(qulonglong(st.st_dev))
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_size))
        .arg(qlonglong(st.st_mtim.tv_sec))
        .arg(qlonglong(st.st_mtim.tv_nsec));
}

// Server sessions this program gave up (a command cancelled or timed out on
// a server that did not answer, a connection lost): each is ended from the
// next connection to the same server as the same login, so that nothing
// waits on what it held. A session is named by its process number and the
// time it started, which together name one session for good.
struct AbandonedSession
{
    QString server; // host, port and login
    int pid = 0;
    QString started;
};

struct AbandonedSessions
{
    QMutex mutex;
    QList<AbandonedSession> list;
};

AbandonedSessions &abandonedSessions()
{
    static AbandonedSessions a;
    return a;
}

struct DamagedFiles
{
    QMutex mutex;
    QHash<QString, QString> problems; // identity → what the engine found
};

DamagedFiles &damagedFiles()
{
    static DamagedFiles d;
    return d;
}

void rememberDamage(const QString &path, const QString &problem)
{
    const QString identity = fileIdentity(path);
    if (identity.isEmpty())
        return;
    DamagedFiles &d = damagedFiles();
    QMutexLocker lock(&d.mutex);
    if (!d.problems.contains(identity))
        d.problems.insert(identity, problem);
}

// What was found in the file when it was found damaged in this run; "" when
// it was not.
QString knownDamage(const QString &path)
{
    const QString identity = fileIdentity(path);
    DamagedFiles &d = damagedFiles();
    QMutexLocker lock(&d.mutex);
    return identity.isEmpty() ? QString() : d.problems.value(identity);
}

}

struct Connection::Target
{
    Engine engine = Engine::None;
    QString path;
    QString filePassword;
    QString host, port, dbname, user, password;
    int connectTimeout = 0;
};

Connection::Connection() = default;

Connection::~Connection()
{
    Close();
}

QHash<QString, QString> Connection::parseConnectionString(const QString &s)
{
    QHash<QString, QString> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const qsizetype eq = s.indexOf(u'=', i);
        const qsizetype semi = s.indexOf(u';', i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        const QString key = s.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        while (j < n && s[j].isSpace()) ++j;
        QString value;
        if (j < n && (s[j] == u'\'' || s[j] == u'"')) {
            const QChar q = s[j++];
            while (j < n) {
                if (s[j] == q) {
                    if (j + 1 < n && s[j + 1] == q) { value += q; j += 2; continue; }
                    ++j;
                    break;
                }
                value += s[j++];
            }
            const qsizetype end = s.indexOf(u';', j);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype end = s.indexOf(u';', j);
            value = s.mid(j, (end < 0 ? n : end) - j).trimmed();
            i = end < 0 ? n : end + 1;
        }
        if (!key.isEmpty() && !out.contains(key))
            out.insert(key, value);
    }
    return out;
}

QString Connection::quoteValue(const QString &value)
{
    const bool needs = value.contains(u';') || value.contains(u'\'') || value.contains(u'"')
        || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needs)
        return value;
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

Connection::Target Connection::parse(const QString &connectionString) const
{
    const QHash<QString, QString> kv = parseConnectionString(connectionString);
    Target t;
    const QString provider = kv.value(QStringLiteral("provider")).toLower();
    if (provider == kFileProvider) {
        t.engine = Engine::SQLite;
        t.path = kv.value(QStringLiteral("data source"));
        t.filePassword = kv.value(QStringLiteral("jet oledb:database password"));
    } else if (provider == kServerProvider) {
        t.engine = Engine::PostgreSQL;
        QString server = kv.value(QStringLiteral("data source"));
        if (server.contains(u',')) {
            t.port = server.section(u',', 1).trimmed();
            server = server.section(u',', 0, 0).trimmed();
        } else if (!server.startsWith(u'/') && server.count(u':') == 1) {
            t.port = server.section(u':', 1);
            server = server.section(u':', 0, 0);
        }
        t.host = server;
        t.dbname = kv.value(QStringLiteral("initial catalog"));
        t.user = kv.value(QStringLiteral("user id"));
        t.password = kv.value(QStringLiteral("password"));
        t.connectTimeout = kv.value(QStringLiteral("connect timeout")).toInt();
    }
    return t;
}

void Connection::setState(int s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void Connection::raise(const ErrorItem &e)
{
    m_errors = {e};
    throw Error(e);
}

void Connection::failOpen(const ErrorItem &e)
{
    m_openError = e;
    m_errors = {e};
    m_readNotifier.reset();
    m_writeNotifier.reset();
    clearStatements();
    forgetPgStatements(true);
    m_pendingSent = false;
    m_pendingRows.reset();
    m_pg.reset();
    m_db.reset();
    m_inUse.release();
    m_engine = Engine::None;
    setState(adStateClosed);
}

void Connection::Open(const QString &connectionString)
{
    Close();
    m_connectionString = connectionString;
    const Target t = parse(connectionString);
    if (t.engine == Engine::SQLite)
        openFile(t);
    else if (t.engine == Engine::PostgreSQL)
        startServer(t, false);
    else {
        failOpen({3706, QStringLiteral("Provider cannot be found. It may not be properly installed."),
                  QStringLiteral("ADODB.Connection"), {}});
        throw Error(m_openError);
    }
}

void Connection::OpenAsync(const QString &connectionString)
{
    Close();
    m_connectionString = connectionString;
    const Target t = parse(connectionString);
    if (t.engine == Engine::PostgreSQL)
        startServer(t, true);
    else
        Open(connectionString);
}

void Connection::openFile(const Target &t)
{
    const QString source = QStringLiteral("Database file");
    if (t.path.isEmpty() || !QFileInfo(t.path).isFile()) {
        failOpen({kUnspecifiedError, QStringLiteral("Could not find file '%1'.").arg(t.path), source, {}});
        throw Error(m_openError);
    }
    // A savepoint keeps the pages it changes in a journal of its own, in
    // memory up to 64 KB by the engine's default and in a temporary file
    // beyond. A record written with its row and a dozen index entries changes
    // more than that, and an import writes each record in its own savepoint,
    // so these journals stay in memory: they hold only the pages one
    // statement or savepoint changes. They are never spilled: with this
    // engine's version a spill size above the default made a large statement
    // inside a transaction fail as "database or disk is full" once its
    // journal spilled, losing the transaction.
    // The engine also keeps no count of its memory: the program never asks
    // for it, and keeping it takes a lock at every allocation.
    // The engine takes both only before its first database is opened in the
    // process.
    static std::once_flag engineSettings;
    std::call_once(engineSettings, [] {
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
    // The file is marked open for as long as this connection has it, so
    // that no restore on any workstation puts another file in its place
    // meanwhile; a restore under way is waited for.
    if (m_inUse.take(t.path, FileInUseMark::Mode::Shared, fileBusyMs()) == FileInUseMark::Outcome::Held) {
        failOpen({kUnspecifiedError,
                  QStringLiteral("Another workstation is restoring this database file and did not finish within %1 "
                                 "seconds, so the command was not carried out. Try again in a moment.")
                      .arg(fileBusyMs() / 1000),
                  source, QString::number(SQLITE_BUSY)});
        throw Error(m_openError);
    }
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(t.path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db.get())) : QStringLiteral("cannot open");
        db.reset();
        failOpen({kUnspecifiedError, QStringLiteral("Cannot open the database file '%1': %2").arg(t.path, msg), source, {}});
        throw Error(m_openError);
    }
    m_db = std::move(db);
    m_path = t.path;
    // A file found damaged earlier in the run stays refused for writing,
    // without being read through and reported again.
    m_damageProblem = knownDamage(t.path);
    m_damaged = !m_damageProblem.isEmpty();
    sqlite3_busy_timeout(m_db.get(), fileBusyMs());
    sqlite3_extended_result_codes(m_db.get(), 1);
    QString error;
    int code = SQLITE_OK;
    if (!checkDatabasePassword(m_db.get(), t.filePassword, &error, &code)) {
        ErrorItem e{-2147217843, error, source, {}};
        if ((code & 0xff) == SQLITE_BUSY) {
            // Another workstation held the file's write lock for the whole
            // wait (its save stopped inside its commit): said as a command
            // waiting behind that lock is told.
            e = {kUnspecifiedError, lockWaitText(Engine::SQLite), source, QString::number(code)};
        } else if (isDamageCode(sqlite3_errcode(m_db.get()))) {
            e.Description = damagedMessage(t.path, error);
        }
        failOpen(e);
        throw Error(m_openError);
    }
    registerSqliteFunctions();
    applyFileSettings(m_db.get());
    m_engine = Engine::SQLite;
    m_errors.clear();
    setState(adStateOpen);
}

void Connection::applyFileSettings(sqlite3 *db)
{
    // A shop's database file grows to a few gigabytes over the years; the
    // engine's default page cache of 2 MB makes every list that reads the
    // line tables whole go back to the file for the same pages again. 64 MB
    // of cache holds the indexes of the line tables of such a file, and
    // reading through a memory map of the first 256 MB saves copying pages
    // that the operating system already holds.
    sqlite3_exec(db, "PRAGMA cache_size=-65536; PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
}

void Connection::optimizeOnClose()
{
    sqlite3 *db = m_db.get();
    if (!db || m_damaged || !sqlite3_get_autocommit(db))
        return;
    // Statistics for the planner, as the engine recommends when a connection
    // closes: usually nothing to do; now and then a bounded ANALYZE of the
    // tables this connection searched by index while their statistics were
    // missing or stale. Never waits for another writer and never fails the
    // close (a read-only or locked file keeps its old statistics).
    sqlite3_busy_timeout(db, 0);
    sqlite3_exec(db, "PRAGMA analysis_limit=400; PRAGMA optimize", nullptr, nullptr, nullptr);
}

void Connection::refreshStatistics()
{
    ensureOpen();
    if (m_engine == Engine::SQLite) {
        // Every table and index, each sampled to a bounded number of rows, so
        // that this stays quick on a file of any size.
        runScript(QStringLiteral("PRAGMA analysis_limit=400; ANALYZE"), true);
    } else {
        runScript(QStringLiteral("ANALYZE"), true);
    }
}

void Connection::startServer(const Target &t, bool async)
{
    m_serverLogin = t.host + u'|' + t.port + u'|' + t.user;
    std::vector<QByteArray> keys, values;
    auto add = [&](const char *k, const QString &v) {
        if (!v.isEmpty()) { keys.emplace_back(k); values.push_back(v.toUtf8()); }
    };
    add("host", t.host);
    add("port", t.port);
    add("dbname", t.dbname);
    add("user", t.user);
    add("password", t.password);
    add("client_encoding", QStringLiteral("UTF8"));
    add("application_name", ProgramName::name());
    // Session settings travel with the start-up packet: dates month first,
    // the command time-out as the statement time-out, the limit of a wait
    // for another session's lock, and no just-in-time compilation: the lists
    // read every item with per-item index seeks, whose estimated cost starts
    // a compilation that takes longer than the query itself.
    add("options", QStringLiteral("-c DateStyle=ISO,MDY -c statement_timeout=%1 -c lock_timeout=%2 -c jit=off")
                       .arg(m_commandTimeout * 1000)
                       .arg(serverLockMs()));
    // A synchronous open waits the given connect time-out, else the
    // provider's default of 15 seconds (an asynchronous open is timed by its caller).
    if (!async)
        add("connect_timeout", QString::number(t.connectTimeout > 0 ? t.connectTimeout : 15));
    // A server that stops answering or a network that drops is noticed by
    // the client itself (network connections only; a local socket needs none).
    add("keepalives", QStringLiteral("1"));
    add("keepalives_idle", QStringLiteral("10"));
    add("keepalives_interval", QStringLiteral("5"));
    add("keepalives_count", QStringLiteral("3"));
    add("tcp_user_timeout", QStringLiteral("30000"));
    std::vector<const char *> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    const QString source = QStringLiteral("Server database");
    if (!async) {
        m_pg.reset(PQconnectdbParams(k.data(), v.data(), 0));
        if (!m_pg.get() || PQstatus(m_pg.get()) != CONNECTION_OK) {
            const QString msg = m_pg.get() ? pgMessage(m_pg.get()) : QStringLiteral("out of memory");
            failOpen({kUnspecifiedError, msg, source, {}});
            throw Error(m_openError);
        }
        finishServerOpen();
        return;
    }
    m_pg.reset(PQconnectStartParams(k.data(), v.data(), 0));
    if (!m_pg.get() || PQstatus(m_pg.get()) == CONNECTION_BAD) {
        const QString msg = m_pg.get() ? pgMessage(m_pg.get()) : QStringLiteral("out of memory");
        failOpen({kUnspecifiedError, msg, source, {}});
        throw Error(m_openError);
    }
    m_engine = Engine::PostgreSQL;
    setState(adStateConnecting);
    // The first poll waits for the socket to be writable.
    const int fd = PQsocket(m_pg.get());
    m_writeNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, [this] { pollServer(); });
}

void Connection::pollServer()
{
    if (!m_pg.get())
        return;
    const PostgresPollingStatusType st = PQconnectPoll(m_pg.get());
    m_readNotifier.reset();
    m_writeNotifier.reset();
    switch (st) {
    case PGRES_POLLING_OK:
        try {
            finishServerOpen();
        } catch (const Error &e) {
            // The open failed after all: the connection ends closed with the
            // error, as any other failed open.
            failOpen({e.number(), e.description(), QStringLiteral("Server database"), {}});
        }
        return;
    case PGRES_POLLING_FAILED:
        failOpen({kUnspecifiedError, pgMessage(m_pg.get()), QStringLiteral("Server database"), {}});
        return;
    case PGRES_POLLING_READING:
        m_readNotifier = std::make_unique<QSocketNotifier>(PQsocket(m_pg.get()), QSocketNotifier::Read);
        connect(m_readNotifier.get(), &QSocketNotifier::activated, this, [this] { pollServer(); });
        return;
    default:
        m_writeNotifier = std::make_unique<QSocketNotifier>(PQsocket(m_pg.get()), QSocketNotifier::Write);
        connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, [this] { pollServer(); });
        return;
    }
}

void Connection::finishServerOpen()
{
    // Server notices ("already exists, skipping") are not errors; keep them off stderr.
    PQsetNoticeProcessor(m_pg.get(), [](void *, const char *) {}, nullptr);
    // Statements are sent without blocking and their answers awaited with a
    // deadline (waitPg), so a server that stops answering cannot hold the program.
    PQsetnonblocking(m_pg.get(), 1);
    m_engine = Engine::PostgreSQL;
    // This session's name on the server, for ending it should it be given up.
    m_pgSession.pid = PQbackendPID(m_pg.get());
    const PgResult own = execPg(QStringLiteral("select extract(epoch from backend_start)::text from pg_stat_activity "
                                               "where pid = pg_backend_pid()"),
                                {});
    m_pgSession.started = PQntuples(own.get()) > 0 ? QString::fromUtf8(PQgetvalue(own.get(), 0, 0)) : QString();
    endAbandonedSessions();
    m_errors.clear();
    setState(adStateOpen);
}

void Connection::endAbandonedSessions()
{
    QList<AbandonedSession> mine;
    {
        AbandonedSessions &a = abandonedSessions();
        QMutexLocker lock(&a.mutex);
        for (qsizetype i = a.list.size() - 1; i >= 0; --i)
            if (a.list[i].server == m_serverLogin)
                mine << a.list.takeAt(i);
    }
    for (const AbandonedSession &old : std::as_const(mine)) {
        // Only that session: a process number taken since by another session
        // started later, and the server lets a login end its own sessions only.
        try {
            execPg(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where pid = ? "
                                  "and extract(epoch from backend_start)::text = ?"),
                   {old.pid, old.started});
        } catch (const Error &e) {
            qWarning("The server session %d given up earlier could not be ended: %s", old.pid, e.what());
        }
    }
}

void Connection::abandonServerSession()
{
    if (m_pgSession.pid <= 0 || m_pgSession.started.isEmpty())
        return;
    AbandonedSessions &a = abandonedSessions();
    QMutexLocker lock(&a.mutex);
    a.list.append({m_serverLogin, m_pgSession.pid, m_pgSession.started});
    m_pgSession = {};
}

void Connection::Cancel()
{
    if (m_state == adStateConnecting) {
        failOpen({-2147217842, QStringLiteral("Operation was cancelled."), QStringLiteral("Server database"), {}});
        m_errors.clear();
    }
}

void Connection::Close()
{
    try {
        finishReading();
    } catch (const Error &e) {
        // The reader keeps what it has; the file closes all the same.
        qWarning("Closing the connection: the rows still being read were dropped: %s", e.what());
    }
    // The background check reads the file on its own connection: it ends
    // before the file is let go.
    if (m_backgroundCheck.valid())
        m_backgroundCheck.wait();
    m_backgroundCheck = {};
    m_checkedSinceOpen = false;
    clearStatements();
    forgetPgStatements(true);
    m_pendingSent = false;
    m_pendingRows.reset();
    m_beside.reset();
    optimizeOnClose();
    m_readNotifier.reset();
    m_writeNotifier.reset();
    m_pgSession = {};
    m_pg.reset();
    m_db.reset();
    m_inUse.release();
    m_engine = Engine::None;
    m_transDepth = 0;
    m_afterCommit.clear();
    m_pgPendingRelease.clear();
    m_damaged = false;
    m_damageProblem.clear();
    m_keyCache.clear();
    m_pgColumnCache.clear();
    m_pgOriginCache.clear();
    setState(adStateClosed);
}

void Connection::ensureOpen() const
{
    if (m_state != adStateOpen)
        throw closedObjectError(QStringLiteral("ADODB.Connection"));
}

void Connection::setCommandTimeout(int seconds)
{
    m_commandTimeout = qMax(0, seconds);
    if (m_state != adStateOpen)
        return;
    if (m_engine == Engine::SQLite) {
        sqlite3_busy_timeout(m_db.get(), fileBusyMs());
    } else if (m_engine == Engine::PostgreSQL) {
        try {
            runPgScript(QStringLiteral("SET statement_timeout = %1; SET lock_timeout = %2")
                            .arg(m_commandTimeout * 1000)
                            .arg(serverLockMs()));
        } catch (const Error &e) {
            // The limit stays what the session had; the statements still run.
            qWarning("The command time limit could not be set: %s", e.what());
        }
    }
}

void Connection::setLockTimeout(int seconds)
{
    m_lockTimeout = qMax(0, seconds);
    if (m_state != adStateOpen)
        return;
    if (m_engine == Engine::SQLite) {
        sqlite3_busy_timeout(m_db.get(), fileBusyMs());
    } else if (m_engine == Engine::PostgreSQL) {
        try {
            runPgScript(QStringLiteral("SET lock_timeout = %1").arg(serverLockMs()));
        } catch (const Error &e) {
            // The limit stays what the session had; the statements still run.
            qWarning("The lock wait limit could not be set: %s", e.what());
        }
    }
}

int Connection::serverLockMs() const
{
    // Without a lock limit of its own a wait for another session's lock
    // lasts up to the command time-out; it ends just before it, so that the
    // server ends it as a lock wait (and the message says what the other
    // workstation holds) rather than as a statement that ran out of time.
    if (m_lockTimeout > 0)
        return m_lockTimeout * 1000;
    return m_commandTimeout > 0 ? std::max(1, m_commandTimeout * 1000 - 500) : 0;
}

int Connection::lockWaitSeconds(Engine engine) const
{
    if (engine == Engine::SQLite)
        return fileBusyMs() / 1000;
    return m_lockTimeout > 0 ? m_lockTimeout : m_commandTimeout;
}

int Connection::fileBusyMs() const
{
    // The engine has no statement time-out of its own: the command time-out
    // bounds the wait for another writer, and the lock limit, when shorter,
    // bounds it further.
    const int command = m_commandTimeout > 0 ? m_commandTimeout * 1000 : 600000;
    return m_lockTimeout > 0 ? qMin(command, m_lockTimeout * 1000) : command;
}

bool Connection::isLockWait(const ErrorItem &e)
{
    // The server's lock_timeout ends a statement with lock_not_available; a
    // database file's busy wait ends with SQLITE_BUSY (any of its extended codes).
    if (e.SQLState == QLatin1String("55P03"))
        return true;
    if (e.Source != QLatin1String("Database file"))
        return false;
    bool ok = false;
    const int code = e.SQLState.toInt(&ok);
    return ok && (code & 0xff) == SQLITE_BUSY;
}

QString Connection::lockWaitText() const
{
    return lockWaitText(m_engine);
}

QString Connection::lockWaitText(Engine engine) const
{
    const int seconds = lockWaitSeconds(engine);
    const bool saving = m_transDepth > 0 || m_beginning || m_committing;
    if (engine == Engine::SQLite) {
        // A transaction takes the file's write lock when it begins: what
        // stops its beginning is another workstation's save. Once begun, only
        // its commit (or a write that no longer fits in memory) waits, and
        // then for the workstations still reading the file. Outside a
        // transaction a statement waits for a save inside its commit.
        if (m_committing || (m_transDepth > 0 && !m_beginning))
            return QStringLiteral("Another workstation is reading this database file and did not finish within %1 "
                                  "seconds, so nothing was saved. Try again in a moment.")
                .arg(seconds);
        return saving ? QStringLiteral("Another workstation is saving into this database file and did not finish within "
                                       "%1 seconds, so nothing was saved. Try again in a moment.")
                            .arg(seconds)
                      : QStringLiteral("Another workstation is saving into this database file and did not finish within "
                                       "%1 seconds, so the command was not carried out. Try again in a moment.")
                            .arg(seconds);
    }
    return saving ? QStringLiteral("Another workstation is holding this document or its number series and did not let "
                                   "go of it within %1 seconds, so nothing was saved. Try again in a moment.")
                        .arg(seconds)
                  : QStringLiteral("Another workstation is holding what this command needs and did not let go of it "
                                   "within %1 seconds, so the command was not carried out. Try again in a moment.")
                        .arg(seconds);
}

bool Connection::isDamageCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString Connection::damagedMessage(const QString &path, const QString &engineMessage)
{
    return QStringLiteral("The database file \"%1\" is damaged (%2). Nothing more is written to it. "
                          "Restore the database from a backup copy.")
        .arg(QDir::toNativeSeparators(path), engineMessage);
}

ErrorItem Connection::sqliteError(const QString &message, int code)
{
    ErrorItem e{kUnspecifiedError, message, QStringLiteral("Database file"), QString::number(code)};
    if (isDamageCode(code)) {
        markDamaged(message);
        e.Description = damagedMessage(m_path, message);
    } else if (isLockWait(e)) {
        e.Description = lockWaitText();
    }
    return e;
}

void Connection::markDamaged(const QString &problem)
{
    if (m_damaged)
        return;
    m_damaged = true;
    m_damageProblem = problem;
    rememberDamage(m_path, problem);
}

void Connection::raiseSqlite(const QString &context)
{
    Q_UNUSED(context);
    raise(sqliteError(QString::fromUtf8(sqlite3_errmsg(m_db.get())), sqlite3_extended_errcode(m_db.get())));
}

void Connection::holdWrites(bool on)
{
    m_holdWrites = on && m_engine == Engine::SQLite;
    m_heldWrite = false;
}

void Connection::refuseHeldWrite()
{
    if (!m_holdWrites)
        return;
    m_heldWrite = true;
    raise({kUnspecifiedError, QStringLiteral("A change of the database file was held back: it was only being read."),
           QStringLiteral("Database file"), QStringLiteral("held")});
}

void Connection::refuseWhenDamaged()
{
    // Every statement that would write, and every transaction, comes here
    // first on a database file: while writes are held it stops before it
    // takes the file's write lock.
    refuseHeldWrite();
    // A write waits for the background check's answer: a damaged file is
    // never written to. The refusal says in one message that the file is
    // damaged and that nothing was saved.
    takeBackgroundCheck(true);
    if (!m_damaged)
        return;
    raise({kUnspecifiedError,
           QStringLiteral("The database file \"%1\" is damaged (%2), so nothing was saved. Restore the database "
                          "from a backup copy.")
               .arg(QDir::toNativeSeparators(m_path), m_damageProblem),
           QStringLiteral("Database file"), QString::number(SQLITE_CORRUPT)});
}

void Connection::checkIntegrity()
{
    ensureOpen();
    finishReading();
    if (m_engine != Engine::SQLite)
        return;
    refuseWhenDamaged();
    if (m_statementLog)
        m_statementLog(QStringLiteral("PRAGMA quick_check(5)"));
    // quick_check reads every page and checks the structure of every b-tree
    // (without matching indexes to their tables).
    QStringList problems;
    sqlite3_stmt *raw = nullptr;
    int rc = sqlite3_prepare_v2(m_db.get(), "PRAGMA quick_check(5)", -1, &raw, nullptr);
    SqliteStatement stmt(raw);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
            if (line != QLatin1String("ok"))
                problems << line;
        }
    }
    stmt.reset();
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(m_db.get());
        raise(sqliteError(QString::fromUtf8(sqlite3_errmsg(m_db.get())), isDamageCode(code) ? code : SQLITE_CORRUPT));
    }
    if (!problems.isEmpty())
        raise(sqliteError(QStringLiteral("database disk image is malformed: ") + problems.first(), SQLITE_CORRUPT));
    m_checkedSinceOpen = true;
}

namespace {

// The structure check of a database file on a read-only connection of its
// own: the first problem found, "" when the file is sound (or cannot be read
// for another reason than damage, which the program's own connection reports).
QString checkFileStructure(const QString &path)
{
    const auto isDamage = [](int code) {
        const int primary = code & 0xff;
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    };
    sqlite3 *raw = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK)
        return isDamage(rc) ? QString::fromUtf8(sqlite3_errstr(rc)) : QString();
    sqlite3_busy_timeout(db.get(), 30000);
    sqlite3_extended_result_codes(db.get(), 1);
    SqliteFunctions::install(db.get());
    sqlite3_stmt *stmt = nullptr;
    rc = sqlite3_prepare_v2(db.get(), "PRAGMA quick_check(5)", -1, &stmt, nullptr);
    QString problem;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            if (line != QLatin1String("ok") && problem.isEmpty())
                problem = QStringLiteral("database disk image is malformed: ") + line;
        }
    }
    if (rc != SQLITE_DONE && problem.isEmpty() && isDamage(sqlite3_extended_errcode(db.get())))
        problem = QString::fromUtf8(sqlite3_errmsg(db.get()));
    sqlite3_finalize(stmt);
    return problem;
}

}

void Connection::startBackgroundCheck()
{
    if (m_engine != Engine::SQLite || m_checkedSinceOpen || m_damaged || m_backgroundCheck.valid())
        return;
    QPointer<Connection> self(this);
    const QString path = m_path;
    m_backgroundCheck = std::async(std::launch::async, [self, path] {
        const QString problem = checkFileStructure(path);
        // The answer reaches the connection's own thread without a write
        // asking for it.
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self] {
                    if (self)
                        self->takeBackgroundCheck(false);
                },
                Qt::QueuedConnection);
        return problem;
    }).share();
}

void Connection::takeBackgroundCheck(bool wait)
{
    if (!m_backgroundCheck.valid())
        return;
    if (!wait && m_backgroundCheck.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const QString problem = m_backgroundCheck.get();
    m_backgroundCheck = {};
    m_checkedSinceOpen = true;
    if (problem.isEmpty() || m_damaged)
        return;
    markDamaged(problem);
    emit damageFound(damagedMessage(m_path, problem));
}

void Connection::beforeWrite()
{
    if (!m_verifyBeforeWrite || m_verified)
        return;
    m_verified = true;
    checkIntegrity();
}

void Connection::setVerifyBeforeWrite(bool on)
{
    m_verifyBeforeWrite = on;
    m_verified = false;
}

bool Connection::isUniqueViolation(const ErrorItem &e)
{
    return e.SQLState == QLatin1String("23505") || e.SQLState == QString::number(SQLITE_CONSTRAINT_UNIQUE)
        || e.SQLState == QString::number(SQLITE_CONSTRAINT_PRIMARYKEY);
}

void Connection::checkTexts(const QString &sql, const QVariantList &params)
{
    try {
        TextChecks::check(sql, params, m_engine == Engine::SQLite ? QStringLiteral("Database file")
                                                                  : QStringLiteral("Server database"));
    } catch (const Error &e) {
        raise(e.item());
    }
}

namespace {

// A statement the server ended because two sessions waited for each other
// (deadlock) or because its transaction could not be ordered with another
// one (serialisation failure): the server has given the transaction up, so
// nothing of it stays.
bool isCollision(const ErrorItem &e)
{
    return e.SQLState == QLatin1String("40P01") || e.SQLState == QLatin1String("40001");
}

// Its message: every writer's error comes through raisePg, so none shows the
// server's own words.
QString collisionText(bool saving)
{
    return saving ? QStringLiteral("Another workstation was saving the same documents or payments at the same moment, "
                                   "so nothing was saved. Try again.")
                  : QStringLiteral("Another workstation was saving the same documents or payments at the same moment, "
                                   "so the command was not carried out. Try again.");
}

}

void Connection::raisePg(PgResult res)
{
    ErrorItem e;
    e.Number = kUnspecifiedError;
    e.Source = QStringLiteral("Server database");
    if (res) {
        e.Description = QString::fromUtf8(PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY));
        e.SQLState = QString::fromUtf8(PQresultErrorField(res.get(), PG_DIAG_SQLSTATE));
        if (e.Description.isEmpty())
            e.Description = QString::fromUtf8(PQresultErrorMessage(res.get())).trimmed();
        res.reset();
    }
    // The server ended the statement because the user cancelled it, or
    // because it waited too long for another session's lock.
    if (m_cancelledByUser && e.SQLState == QLatin1String("57014"))
        e.Description = cancelledText();
    else if (isLockWait(e))
        e.Description = lockWaitText();
    else if (isCollision(e))
        e.Description = collisionText(m_transDepth > 0 || m_beginning || m_committing);
    else if (e.SQLState == QLatin1String("57014"))
        e.Description = commandTimeoutText();
    m_cancelledByUser = false;
    if (e.Description.isEmpty())
        e.Description = pgMessage(m_pg.get());
    raise(e);
}

SqliteStatement Connection::prepareSqlite(const QString &sql, const QVariantList &params)
{
    checkTexts(sql, params);
    const QByteArray text = SqlDialect::rewrite(sql, Engine::SQLite).toUtf8();
    sqlite3_stmt *raw = nullptr;
    const int rc = sqlite3_prepare_v2(m_db.get(), text.constData(), int(text.size()), &raw, nullptr);
    SqliteStatement stmt(raw);
    if (rc != SQLITE_OK)
        raiseSqlite(sql);
    if (!stmt)
        raise({kUnspecifiedError, QStringLiteral("The command text is empty."), QStringLiteral("Database file"), {}});
    const int count = sqlite3_bind_parameter_count(stmt.get());
    if (count != params.size()) {
        raise({kUnspecifiedError, QStringLiteral("Wrong number of parameters: the statement has %1, %2 given.")
                                .arg(count).arg(params.size()), QStringLiteral("Database file"), {}});
    }
    for (int i = 0; i < count; ++i)
        ValueCodec::bindSqlite(stmt.get(), i + 1, params[i]);
    return stmt;
}

namespace {

// Statements worth keeping prepared on the server: the reads and writes that
// a program repeats with new values. Other commands run unnamed.
bool isPlannable(const QByteArray &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t' || text[i] == '('))
        ++i;
    const QByteArray head = text.mid(i, 7).toUpper();
    return head.startsWith("SELECT") || head.startsWith("INSERT") || head.startsWith("UPDATE")
        || head.startsWith("DELETE") || head.startsWith("WITH") || head.startsWith("VALUES");
}

// Statements after which prepared statements may no longer fit the tables.
bool changesSchema(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(CREATE|ALTER|DROP|TRUNCATE|DO|COMMENT|GRANT|REVOKE)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

constexpr size_t kPgStatementLimit = 200;

// Parameters in the form libpq sends them: text or binary, a null pointer for Null.
struct PgParams
{
    explicit PgParams(const QVariantList &params)
        : storage(size_t(params.size())), values(size_t(params.size())), lengths(size_t(params.size())),
          formats(size_t(params.size()))
    {
        for (qsizetype i = 0; i < params.size(); ++i) {
            bool isNull = false, binary = false;
            storage[size_t(i)] = ValueCodec::pgParam(params[i], &isNull, &binary);
            values[size_t(i)] = isNull ? nullptr : storage[size_t(i)].constData();
            lengths[size_t(i)] = int(storage[size_t(i)].size());
            formats[size_t(i)] = binary ? 1 : 0;
        }
    }
    std::vector<QByteArray> storage;
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
};

}

void Connection::forgetPgStatements(bool sessionEnds)
{
    if (sessionEnds) {
        m_pgDeallocate = false;
    } else {
        // The server drops the names of the forgotten ones before the next
        // statement is prepared.
        for (const auto &entry : m_pgStatements)
            m_pgDeallocate = m_pgDeallocate || !entry.second.name.isEmpty();
    }
    m_pgStatements.clear();
}

PgResult Connection::sendPg(const QByteArray &text, const QByteArray &name, const std::vector<const char *> &values,
                            const std::vector<int> &lengths, const std::vector<int> &formats)
{
    settlePending();
    const int n = int(values.size());
    const int sent = name.isEmpty()
        ? PQsendQueryParams(m_pg.get(), text.constData(), n, nullptr, values.data(), lengths.data(), formats.data(), 0)
        : PQsendQueryPrepared(m_pg.get(), name.constData(), n, values.data(), lengths.data(), formats.data(), 0);
    if (!sent)
        raisePg(nullptr);
    return waitPg();
}

PgResult Connection::execPg(const QString &sql, const QVariantList &params)
{
    checkTexts(sql, params);
    sendPendingRelease();
    const PgParams bound(params);
    return execPgParams(sql, bound.values, bound.lengths, bound.formats);
}

PgResult Connection::execPgParams(const QString &sql, const std::vector<const char *> &values,
                                  const std::vector<int> &lengths, const std::vector<int> &formats)
{
    const auto ok = [](const PgResult &r) {
        const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    };
    auto it = m_pgStatements.find(sql);
    if (it == m_pgStatements.end()) {
        QByteArray text = SqlDialect::rewrite(sql, Engine::PostgreSQL).toUtf8();
        if (!isPlannable(text)) {
            PgResult res = sendPg(text, {}, values, lengths, formats);
            if (!ok(res))
                raisePg(std::move(res));
            if (changesSchema(sql))
                forgetPgStatements(false);
            return res;
        }
        if (m_pgStatements.size() >= kPgStatementLimit)
            forgetPgStatements(false);
        it = m_pgStatements.emplace(sql, PgStatement{{}, std::move(text)}).first;
        // The first time a text comes it runs unnamed.
        PgResult res = sendPg(it->second.text, {}, values, lengths, formats);
        if (!ok(res))
            raisePg(std::move(res));
        return res;
    }
    if (it->second.name.isEmpty()) {
        if (m_pgDeallocate) {
            runPgScript(QStringLiteral("DEALLOCATE ALL"));
            m_pgDeallocate = false;
        }
        const QByteArray name = "tro_" + QByteArray::number(++m_pgStatementSerial);
        settlePending();
        if (!PQsendPrepare(m_pg.get(), name.constData(), it->second.text.constData(), int(values.size()), nullptr))
            raisePg(nullptr);
        PgResult prepared = waitPg();
        if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            raisePg(std::move(prepared));
        it->second.name = name;
    }
    PgResult res = sendPg(it->second.text, it->second.name, values, lengths, formats);
    if (ok(res))
        return res;
    // A table changed by another session may no longer give the columns the
    // statement was planned for ("cached plan must not change result type"),
    // or the statement may be gone from the session: the cache is emptied and
    // the statement runs once more unnamed, unless a transaction was under
    // way (the server has then given it up and the caller must roll back).
    const QByteArray state = res ? QByteArray(PQresultErrorField(res.get(), PG_DIAG_SQLSTATE)) : QByteArray();
    if (state != "0A000" && state != "26000")
        raisePg(std::move(res));
    forgetPgStatements(false);
    if (m_transDepth > 0)
        raisePg(std::move(res));
    const QByteArray text = SqlDialect::rewrite(sql, Engine::PostgreSQL).toUtf8();
    res = sendPg(text, {}, values, lengths, formats);
    if (!ok(res))
        raisePg(std::move(res));
    return res;
}

namespace {

// The client waits this much longer than the command time-out before it asks
// the server to cancel (the server's own statement time-out comes first), and
// this long for the answer to the cancel before it gives the connection up.
constexpr qint64 kClientGraceMs = 1000;
constexpr qint64 kCancelGraceMs = 2000;
// After the user's cancel, the time the server has to take it before the
// connection is closed: the window answers again well within 5 s.
constexpr qint64 kUserCancelGraceMs = 3000;

}

std::shared_future<void> Connection::cancelPg()
{
    // The cancel request opens its own connection and waits for the server to
    // close it, which a frozen server never does: it runs on a thread of its
    // own that may be left waiting. The future is ready once the server has
    // taken the request.
    PGcancel *cancel = PQgetCancel(m_pg.get());
    if (!cancel)
        return {};
    std::promise<void> done;
    std::shared_future<void> taken = done.get_future().share();
    std::thread([cancel, done = std::move(done)]() mutable {
        char buffer[256];
        PQcancel(cancel, buffer, int(sizeof buffer));
        PQfreeCancel(cancel);
        done.set_value();
    }).detach();
    return taken;
}

void Connection::dropServer(const ErrorItem &e)
{
    // The session may live on at the server (a frozen or unreachable server
    // does not see the connection close) and hold what this connection had
    // locked: the next connection ends it.
    abandonServerSession();
    clearStatements();
    forgetPgStatements(true);
    m_pendingSent = false;
    m_pendingRows.reset();
    m_readNotifier.reset();
    m_writeNotifier.reset();
    m_pg.reset();
    m_engine = Engine::None;
    m_transDepth = 0;
    m_afterCommit.clear();
    m_pgPendingRelease.clear();
    m_keyCache.clear();
    m_pgColumnCache.clear();
    m_pgOriginCache.clear();
    setState(adStateClosed);
    raise(e);
}

namespace {
std::atomic<SlowCommandWait *> s_slowWait{nullptr};

// The wait box of one command: begun after kSlowCommandMs, ended when the
// command is over, however it ends.
class SlowWaitScope
{
public:
    SlowWaitScope()
        : m_wait(s_slowWait.load())
    {
        if (m_wait && (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()))
            m_wait = nullptr;
        if (m_wait)
            m_started.start();
    }
    ~SlowWaitScope()
    {
        if (m_shown)
            m_wait->end();
    }
    // How long the next wait for the server may block: until the box is
    // due, then short slices between pumps.
    int sliceMs(int leftMs) const
    {
        if (!m_wait)
            return leftMs;
        const qint64 due = kSlowCommandMs - m_started.elapsed();
        const int slice = m_shown || due <= 0 ? 30 : int(due);
        return leftMs < 0 ? slice : qMin(leftMs, slice);
    }
    // Shows or pumps the box; true once the user has asked to cancel.
    bool cancelAsked()
    {
        if (m_cancelAsked) {
            // The windows stay painted while the server takes the cancel.
            m_wait->pump();
            return true;
        }
        if (!m_wait || m_started.elapsed() < kSlowCommandMs)
            return m_cancelAsked;
        if (!m_shown) {
            m_shown = true;
            m_wait->begin();
        }
        m_cancelAsked = !m_wait->pump();
        return m_cancelAsked;
    }

private:
    SlowCommandWait *m_wait;
    QElapsedTimer m_started;
    bool m_shown = false;
    bool m_cancelAsked = false;
};
}

void setSlowCommandWait(SlowCommandWait *wait)
{
    s_slowWait.store(wait);
}

QString Connection::commandTimeoutText() const
{
    // The server stopped a statement that ran out of the command time-out
    // (or that it was told to stop): inside a transaction nothing of it is
    // stored.
    const bool saving = m_transDepth > 0 || m_beginning || m_committing;
    return saving ? QStringLiteral("The server database did not finish this command within %1 seconds and stopped it, "
                                   "so nothing was saved. Another workstation may be holding what it needs: try again "
                                   "in a moment.")
                        .arg(m_commandTimeout)
                  : QStringLiteral("The server database did not finish this command within %1 seconds and stopped it, "
                                   "so the command was not carried out. Another workstation may be holding what it "
                                   "needs: try again in a moment.")
                        .arg(m_commandTimeout);
}

QString Connection::cancelledText() const
{
    if (m_committing)
        return QStringLiteral("The command was cancelled while the server was storing it, and the connection to the "
                              "server was closed: it is not known whether it was stored. Open the document again to "
                              "see what was stored.");
    // Inside a transaction nothing of it is stored; a command on its own may
    // have been a read.
    if (m_transDepth > 0 || m_beginning)
        return QStringLiteral("The command was cancelled. What it was saving was not saved.");
    return QStringLiteral("The command was cancelled.");
}

PgResult Connection::waitPg()
{
    m_cancelledByUser = false;
    const int fd = PQsocket(m_pg.get());
    QDeadlineTimer deadline(QDeadlineTimer::Forever);
    if (m_commandTimeout > 0)
        deadline.setRemainingTime(qint64(m_commandTimeout) * 1000 + kClientGraceMs);
    bool cancelled = false;
    bool userCancelled = false;
    std::shared_future<void> cancelTaken;
    SlowWaitScope slow;
    const auto lost = [this] {
        dropServer({kUnspecifiedError, pgMessage(m_pg.get()), QStringLiteral("Server database"), QStringLiteral("08006")});
    };
    // Waits until libpq holds a whole result (or knows there is none left).
    const auto await = [&] {
        for (;;) {
            const int flush = PQflush(m_pg.get()); // 0 all sent, 1 more to send, -1 failed
            if (flush < 0)
                lost();
            if (flush == 0 && !PQisBusy(m_pg.get()))
                return;
            pollfd p{fd, short(POLLIN | (flush == 1 ? POLLOUT : 0)), 0};
            const qint64 left = deadline.remainingTime();
            const int leftMs = left < 0 ? -1 : int(qMin<qint64>(left, 1 << 30));
            const int slice = slow.sliceMs(leftMs);
            const int rc = ::poll(&p, 1, slice);
            if (rc < 0) {
                if (errno == EINTR)
                    continue;
                lost();
            }
            if (rc == 0 && slice != leftMs) {
                // Not the deadline yet: keep the window painted, and pass on
                // a cancel the user asked for (the server then ends the
                // command with an error, which is reported as usual).
                if (slow.cancelAsked() && !userCancelled && !cancelled) {
                    userCancelled = true;
                    m_cancelledByUser = true;
                    cancelTaken = cancelPg();
                    // A server that does not take the cancel soon is given up.
                    if (left < 0 || left > kUserCancelGraceMs)
                        deadline.setRemainingTime(kUserCancelGraceMs);
                }
                continue;
            }
            if (rc == 0 && userCancelled) {
                // The statement is abandoned: closing the connection ends it
                // on the server, and the next command connects anew.
                dropServer({-2147217871, cancelledText(), QStringLiteral("Server database"), QStringLiteral("57014")});
            }
            if (rc == 0) {
                if (!cancelled) {
                    cancelled = true;
                    cancelTaken = cancelPg();
                    deadline.setRemainingTime(kCancelGraceMs);
                    continue;
                }
                dropServer({-2147217871,
                            QStringLiteral("Query timeout expired: the server gave no answer within %1 seconds, "
                                           "and the connection to it was closed.")
                                .arg(m_commandTimeout),
                            QStringLiteral("Server database"), QStringLiteral("HYT00")});
            }
            if ((p.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(m_pg.get()))
                lost();
        }
    };
    // A statement text of several statements gives several results: keep the
    // first error, otherwise the last result.
    PgResult keep;
    bool keepIsError = false;
    for (;;) {
        await();
        PgResult r(PQgetResult(m_pg.get()));
        if (!r)
            break;
        const ExecStatusType st = PQresultStatus(r.get());
        const bool isError = st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR;
        if (!keepIsError) {
            keep = std::move(r);
            keepIsError = isError;
        }
        if (PQstatus(m_pg.get()) == CONNECTION_BAD)
            break;
    }
    // A cancel request still on its way would stop whatever command comes
    // next on this connection (a save, say) once it reached the server: the
    // command ends only after the server has taken the request.
    if (cancelTaken.valid())
        cancelTaken.wait_for(std::chrono::milliseconds(kCancelGraceMs));
    return keep;
}

void Connection::runPgScript(const QString &sql)
{
    sendPendingRelease();
    settlePending();
    if (!PQsendQuery(m_pg.get(), sql.toUtf8().constData()))
        raisePg(nullptr);
    PgResult res = waitPg();
    const ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_EMPTY_QUERY;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY)
        raisePg(std::move(res));
}

namespace {

// Statements kept prepared on a database file; when full, the cache starts anew.
constexpr size_t kStatementLimit = 64;

}

void Connection::clearStatements()
{
    m_statements.clear();
    m_lastStatement = m_statements.end();
    m_lastText.clear();
    m_recentBound = {};
    m_boundStatements.clear();
}

qint64 Connection::Execute(const QString &sql, const QVariantList &params)
{
    ensureOpen();
    finishReading();
    // Every execution is logged, also of a statement kept prepared from an
    // earlier call.
    if (m_statementLog)
        m_statementLog(sql);
    if (m_engine == Engine::SQLite) {
        sqlite3_stmt *stmt = nullptr;
        // A batch passes the same text object row after row: the statement
        // of the last call is found without hashing the text again.
        auto it = m_lastStatement != m_statements.end() && m_lastText.isSharedWith(sql) ? m_lastStatement
                                                                                       : m_statements.find(sql);
        if (it != m_statements.end()) {
            checkTexts(sql, params);
            stmt = it->second.get();
            sqlite3_reset(stmt);
            if (sqlite3_bind_parameter_count(stmt) != params.size()) {
                m_statements.erase(it); // a stale one with other parameters
                m_lastStatement = m_statements.end();
                stmt = nullptr;
            } else {
                // Every parameter is bound again, so none keeps an old value.
                for (int i = 0; i < params.size(); ++i)
                    ValueCodec::bindSqlite(stmt, i + 1, params[i]);
                m_lastStatement = it;
                m_lastText = sql;
            }
        }
        if (!stmt) {
            SqliteStatement fresh = prepareSqlite(sql, params);
            if (m_statements.size() >= kStatementLimit)
                clearStatements();
            stmt = fresh.get();
            m_lastStatement = m_statements.emplace(sql, std::move(fresh)).first;
            m_lastText = sql;
        }
        if (!sqlite3_stmt_readonly(stmt)) {
            refuseWhenDamaged();
            beforeWrite();
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) {
            sqlite3_reset(stmt);
            raiseSqlite(sql);
        }
        sqlite3_reset(stmt);
        m_errors.clear();
        return sqlite3_changes64(m_db.get());
    }
    const PgResult res = execPg(sql, params);
    const qint64 n = QByteArray(PQcmdTuples(res.get())).toLongLong();
    m_errors.clear();
    return n;
}

qint64 Connection::executeMany(const QString &sql, const std::vector<QVariantList> &rows)
{
    if (rows.empty())
        return 0;
    ensureOpen();
    finishReading();
    // A single row, or a database file, whose statements cost no round trip:
    // the kept statement runs row by row (outside a transaction inside one
    // of its own, so that a failure leaves none of the rows written).
    if (m_engine != Engine::PostgreSQL || rows.size() == 1) {
        if (rows.size() == 1)
            return Execute(sql, rows.front());
        const bool own = m_transDepth == 0;
        if (own)
            BeginTrans();
        qint64 changed = 0;
        try {
            for (const QVariantList &row : rows)
                changed += Execute(sql, row);
        } catch (...) {
            // The row's error is the one raised; a rollback that fails too
            // (the file gone, say) leaves nothing of the rows either.
            if (own && m_transDepth > 0) {
                const QList<ErrorItem> errors = m_errors;
                try {
                    RollbackTrans();
                } catch (const Error &) {
                    // The row's error below is the one the caller is told;
                    // an unfinished transaction writes nothing either way.
                }
                m_errors = errors;
            }
            throw;
        }
        if (own)
            CommitTrans();
        return changed;
    }
    for (const QVariantList &row : rows) {
        if (m_statementLog)
            m_statementLog(sql);
        checkTexts(sql, row);
    }
    sendPendingRelease();
    settlePending();
    // The statement prepared by name (once per session), so that each row
    // sends only its values.
    auto it = m_pgStatements.find(sql);
    if (it == m_pgStatements.end()) {
        if (m_pgStatements.size() >= kPgStatementLimit)
            forgetPgStatements(false);
        it = m_pgStatements.emplace(sql, PgStatement{{}, SqlDialect::rewrite(sql, Engine::PostgreSQL).toUtf8()}).first;
    }
    if (it->second.name.isEmpty()) {
        if (m_pgDeallocate) {
            runPgScript(QStringLiteral("DEALLOCATE ALL"));
            m_pgDeallocate = false;
        }
        const QByteArray name = "tro_" + QByteArray::number(++m_pgStatementSerial);
        if (!PQsendPrepare(m_pg.get(), name.constData(), it->second.text.constData(), int(rows.front().size()), nullptr))
            raisePg(nullptr);
        PgResult prepared = waitPg();
        if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
            m_pgStatements.erase(it);
            raisePg(std::move(prepared));
        }
        it->second.name = name;
    }
    const QByteArray name = it->second.name;

    // Every row's statement is sent, then one synchronisation point, and the
    // results are read in order: one round trip for the lot. The server runs
    // them in order and, after one fails, none of the rest; the first failure
    // is raised once every result has been read and the connection has left
    // the pipeline. Outside a transaction the lot is one transaction of its
    // own (the server's implicit one up to the synchronisation point), so a
    // failure leaves none of the rows written.
    if (!PQenterPipelineMode(m_pg.get()))
        raisePg(nullptr);
    const auto leave = [this] {
        if (m_pg && PQpipelineStatus(m_pg.get()) != PQ_PIPELINE_OFF)
            PQexitPipelineMode(m_pg.get());
    };
    PgResult failure;
    qint64 changed = 0;
    try {
        for (const QVariantList &row : rows) {
            const PgParams bound(row);
            if (!PQsendQueryPrepared(m_pg.get(), name.constData(), int(bound.values.size()), bound.values.data(),
                                     bound.lengths.data(), bound.formats.data(), 0)) {
                // Nothing more can be sent: what was sent is given up with the
                // connection's pipeline.
                ErrorItem e{kUnspecifiedError, pgMessage(m_pg.get()), QStringLiteral("Server database"), {}};
                dropServer(e);
            }
        }
        if (!PQpipelineSync(m_pg.get()))
            dropServer({kUnspecifiedError, pgMessage(m_pg.get()), QStringLiteral("Server database"), {}});
        // One result a row (each followed by the end of its results), then
        // the synchronisation point's.
        for (;;) {
            PgResult r = waitPg();
            const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
            if (st == PGRES_PIPELINE_SYNC)
                break;
            if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
                changed += QByteArray(PQcmdTuples(r.get())).toLongLong();
            else if (st != PGRES_PIPELINE_ABORTED && !failure)
                failure = std::move(r);
            if (!m_pg)
                break;
        }
    } catch (...) {
        leave();
        throw;
    }
    leave();
    if (failure) {
        // A statement gone from the session, or planned for columns a table
        // no longer has: the cache is emptied, as after any statement.
        const QByteArray state(PQresultErrorField(failure.get(), PG_DIAG_SQLSTATE));
        if (state == "0A000" || state == "26000")
            forgetPgStatements(false);
        raisePg(std::move(failure));
    }
    m_errors.clear();
    return changed;
}

// Server result columns made to match a database file's:
//   - a text column read from a table, or from a view that reads it there,
//     gets the size the schema declares (the server's case-insensitive text
//     has none), and a memo is a long text without a size limit, so that code
//     that cuts or writes by a field's size does the same on both engines;
//   - a text computed by an expression is a text of 255 characters, as a
//     database file gives a column without a declared type;
//   - a view's column gets the view's own spelling, unless the statement
//     spells the name itself.
static void matchServerColumns(Connection &c, std::vector<ColumnInfo> &columns, const QHash<QString, QString> &spelled)
{
    // Objects below this number are the server's own catalogs: their columns
    // are not the schema's (and reading them here would read them again).
    constexpr unsigned int firstUserObject = 16384;
    const auto computedText = [](ColumnInfo &col) {
        if (col.type == adLongVarWChar || col.type == adVarWChar) {
            col.type = adVarWChar;
            col.definedSize = 255;
        }
    };
    for (ColumnInfo &col : columns) {
        if (col.pgTable == 0) {
            computedText(col);
            continue;
        }
        if (col.pgTable < firstUserObject)
            continue;
        // The table and column names are read once per connection.
        std::vector<ColumnInfo> base(1);
        base[0].pgTable = col.pgTable;
        base[0].pgColumn = col.pgColumn;
        c.resolveBaseColumns(base);
        const QString &table = base[0].baseTable;
        const QString &column = base[0].baseColumn;
        if (table.isEmpty())
            continue;
        if (col.type == adVarWChar || col.type == adLongVarWChar) {
            // A view's column is the table column it reads, as a database
            // file reports a view's plain column with its table column's
            // declared type.
            const std::pair<QString, QString> origin = c.pgColumnOrigin(col.pgTable, col.pgColumn);
            if (origin.first.isEmpty()) {
                computedText(col);
            } else if (const int size = TextChecks::textSize(origin.first, origin.second); size > 0) {
                col.type = adVarWChar;
                col.definedSize = size;
            } else if (TextChecks::isLongText(origin.first, origin.second)) {
                col.type = adLongVarWChar;
                col.definedSize = 0;
            }
        }
        const QString spelling = TextChecks::columnSpelling(table, column);
        if (!spelling.isEmpty() && spelling != col.name && col.name.compare(spelling, Qt::CaseInsensitive) == 0
            && !spelled.contains(col.name.toLower()))
            col.name = spelling;
    }
}

// A database file gives no type to a column computed by an expression, and
// a date so computed (the last payment date of a view) comes back as text,
// where the server returns a timestamp: a computed column named as one of
// the schema's date columns is read as a date.
static void readComputedDates(QueryResult &out)
{
    for (int c = 0; c < int(out.columns.size()); ++c) {
        ColumnInfo &col = out.columns[size_t(c)];
        if (!col.baseColumn.isEmpty() || col.type == adDate || !TextChecks::isDateName(col.name))
            continue;
        bool allDates = true;
        for (qsizetype r = 0; r < out.rows && allDates; ++r) {
            const CellStore::Kind k = out.cells.kind(r, c);
            if (k == CellStore::Null)
                continue;
            const QVariant v = out.cells.get(r, c);
            allDates = v.typeId() == QMetaType::QString && v.toString().size() >= 10
                && ValueCodec::parseIsoDateTime(v.toString().toLatin1().constData(), int(v.toString().size())).isValid();
        }
        if (!allDates)
            continue;
        for (qsizetype r = 0; r < out.rows; ++r) {
            if (out.cells.kind(r, c) == CellStore::Null)
                continue;
            const QString t = out.cells.get(r, c).toString();
            const QDateTime dt = ValueCodec::parseIsoDateTime(t.toLatin1().constData(), int(t.size()));
            out.cells.setDate(r, c, dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay());
        }
        col.type = adDate;
        col.definedSize = 0;
    }
}

// A database file gives a view's computed column no type, and the type of
// the first value stands for the whole column (a whole 0 makes a quantity
// column whole where the server's is a double): a computed column of a view
// the statement names takes the type registered for it.
static void readComputedTypes(QueryResult &out, const QString &sql)
{
    std::optional<QStringList> named;
    for (int c = 0; c < int(out.columns.size()); ++c) {
        ColumnInfo &col = out.columns[size_t(c)];
        if (!col.baseColumn.isEmpty())
            continue;
        const QStringList views = TextChecks::viewsWithComputedType(col.name);
        if (views.isEmpty())
            continue;
        if (!named) {
            // Qualified names count by each of their parts.
            named.emplace();
            for (const QString &name : SqlDialect::identifiers(sql))
                *named << name.split(u'.');
        }
        int type = 0;
        for (const QString &view : views)
            if (named->contains(view, Qt::CaseInsensitive))
                type = TextChecks::computedType(view, col.name);
        if (type != adDouble)
            continue;
        for (qsizetype r = 0; r < out.rows; ++r)
            if (out.cells.kind(r, c) == CellStore::Int)
                out.cells.setDouble(r, c, double(out.cells.get(r, c).toLongLong()));
        col.type = adDouble;
        col.definedSize = 0;
    }
}

QueryResult Connection::query(const QString &sql, const QVariantList &params)
{
    ensureOpen();
    finishReading();
    if (m_statementLog)
        m_statementLog(sql);
    QueryResult out;
    if (m_engine == Engine::SQLite) {
        sqlite3_stmt *stmt = keptSqlite(sql, params);
        if (m_holdWrites && !sqlite3_stmt_readonly(stmt)) {
            sqlite3_reset(stmt);
            refuseHeldWrite();
        }
        ValueCodec::readSqlite(stmt, out);
        const int rc = sqlite3_reset(stmt);
        if (rc != SQLITE_OK)
            raiseSqlite(sql);
        readComputedDates(out);
        readComputedTypes(out, sql);
    } else {
        const PgResult res = execPg(sql, params);
        QHash<QString, QString> spelled;
        for (const QString &name : SqlDialect::identifiers(sql))
            spelled.insert(name.toLower(), name);
        ValueCodec::readPg(res.get(), out, [&](const QString &lower) {
            auto it = spelled.constFind(lower);
            if (it != spelled.constEnd() && *it != lower)
                return *it;
            return canonicalName(lower);
        });
        matchServerColumns(*this, out.columns, spelled);
    }
    m_errors.clear();
    return out;
}

sqlite3_stmt *Connection::keptSqlite(const QString &sql, const QVariantList &params)
{
    // The statement stays prepared, beside those of Execute: a program reads
    // the same texts with new values again and again. (The engine prepares it
    // anew when the schema has changed; a reader takes its columns after the
    // first step.)
    auto it = m_lastStatement != m_statements.end() && m_lastText.isSharedWith(sql) ? m_lastStatement
                                                                                   : m_statements.find(sql);
    if (it != m_statements.end()) {
        checkTexts(sql, params);
        sqlite3_reset(it->second.get());
        if (sqlite3_bind_parameter_count(it->second.get()) != params.size()) {
            m_statements.erase(it); // a stale one with other parameters
            m_lastStatement = m_statements.end();
        } else {
            sqlite3_stmt *stmt = it->second.get();
            for (int i = 0; i < params.size(); ++i)
                ValueCodec::bindSqlite(stmt, i + 1, params[i]);
            m_lastStatement = it;
            m_lastText = sql;
            return stmt;
        }
    }
    SqliteStatement fresh = prepareSqlite(sql, params);
    if (m_statements.size() >= kStatementLimit)
        clearStatements();
    sqlite3_stmt *stmt = fresh.get();
    m_lastStatement = m_statements.emplace(sql, std::move(fresh)).first;
    m_lastText = sql;
    return stmt;
}

// ---- values of known kinds (BoundValues) ---------------------------------------

void Connection::checkTexts(const QString &sql, const BoundValues &values)
{
    try {
        TextChecks::check(sql, values, m_engine == Engine::SQLite ? QStringLiteral("Database file")
                                                                  : QStringLiteral("Server database"));
    } catch (const Error &e) {
        raise(e.item());
    }
}

sqlite3_stmt *Connection::bindSqlite(const QString &sql, const BoundValues &values)
{
    checkTexts(sql, values);
    sqlite3_stmt *stmt = nullptr;
    // The text is compared, not hashed: most often it is the very same
    // string (a literal, or a text the writer made once), found at once.
    for (const RecentStatement &recent : m_recentBound)
        if (recent.stmt && recent.text.size() == sql.size() && (recent.text.isSharedWith(sql) || recent.text == sql)) {
            stmt = recent.stmt;
            break;
        }
    if (!stmt) {
        auto it = m_boundStatements.find(sql);
        if (it == m_boundStatements.end()) {
            const QByteArray text = SqlDialect::rewrite(sql, Engine::SQLite).toUtf8();
            sqlite3_stmt *raw = nullptr;
            const int rc = sqlite3_prepare_v2(m_db.get(), text.constData(), int(text.size()), &raw, nullptr);
            SqliteStatement fresh(raw);
            if (rc != SQLITE_OK)
                raiseSqlite(sql);
            if (!fresh)
                raise({kUnspecifiedError, QStringLiteral("The command text is empty."), QStringLiteral("Database file"), {}});
            if (m_boundStatements.size() >= kStatementLimit) {
                m_recentBound = {};
                m_boundStatements.clear();
            }
            it = m_boundStatements.emplace(sql, std::move(fresh)).first;
        }
        stmt = it->second.get();
        m_recentBound[m_recentNext] = RecentStatement{sql, stmt};
        m_recentNext = (m_recentNext + 1) % m_recentBound.size();
    }
    const int count = sqlite3_bind_parameter_count(stmt);
    if (count != values.size())
        raise({kUnspecifiedError, QStringLiteral("Wrong number of parameters: the statement has %1, %2 given.")
                                      .arg(count)
                                      .arg(values.size()),
               QStringLiteral("Database file"), {}});
    // Every text is bound where it lies in the buffer, without a copy; the
    // bindings are cleared after the run, before the buffer is used again.
    values.encode(m_boundText, m_boundAt, false);
    const char *base = m_boundText.constData();
    for (int i = 0; i < count; ++i) {
        switch (values.kind(i)) {
        case BoundValues::Kind::Null: sqlite3_bind_null(stmt, i + 1); break;
        case BoundValues::Kind::Whole: sqlite3_bind_int64(stmt, i + 1, values.wholeAt(i)); break;
        case BoundValues::Kind::Number: sqlite3_bind_double(stmt, i + 1, values.numberAt(i)); break;
        case BoundValues::Kind::Text:
            sqlite3_bind_text(stmt, i + 1, base + m_boundAt[size_t(i)].offset, int(m_boundAt[size_t(i)].length),
                              SQLITE_STATIC);
            break;
        }
    }
    return stmt;
}

PgResult Connection::execPgBound(const QString &sql, const BoundValues &values)
{
    checkTexts(sql, values);
    sendPendingRelease();
    values.encode(m_boundText, m_boundAt, true);
    const size_t count = size_t(values.size());
    std::vector<const char *> texts(count, nullptr);
    const std::vector<int> lengths(count, 0), formats(count, 0);
    for (size_t i = 0; i < count; ++i)
        if (m_boundAt[i].offset >= 0)
            texts[i] = m_boundText.constData() + m_boundAt[i].offset;
    return execPgParams(sql, texts, lengths, formats);
}

namespace {

// A statement run with BoundValues on a database file: reset, and its
// bindings cleared (they point into the connection's buffer), however the
// run ends.
struct BoundRun
{
    sqlite3_stmt *stmt;
    ~BoundRun()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

}

qint64 Connection::Execute(const QString &sql, const BoundValues &values)
{
    ensureOpen();
    finishReading();
    if (m_statementLog)
        m_statementLog(sql);
    if (m_engine == Engine::SQLite) {
        const BoundRun run{bindSqlite(sql, values)};
        if (!sqlite3_stmt_readonly(run.stmt)) {
            refuseWhenDamaged();
            beforeWrite();
        }
        int rc;
        while ((rc = sqlite3_step(run.stmt)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) {
            sqlite3_reset(run.stmt); // before the error is raised, which may run other statements
            raiseSqlite(sql);
        }
        m_errors.clear();
        return sqlite3_changes64(m_db.get());
    }
    const PgResult res = execPgBound(sql, values);
    const qint64 n = QByteArray(PQcmdTuples(res.get())).toLongLong();
    m_errors.clear();
    return n;
}

qint64 Connection::returnedKey(const QString &sql, const BoundValues &values)
{
    ensureOpen();
    finishReading();
    if (m_statementLog)
        m_statementLog(sql);
    qint64 key = 0;
    if (m_engine == Engine::SQLite) {
        const BoundRun run{bindSqlite(sql, values)};
        if (!sqlite3_stmt_readonly(run.stmt)) {
            refuseWhenDamaged();
            beforeWrite();
        }
        int rc = sqlite3_step(run.stmt);
        if (rc == SQLITE_ROW) {
            key = sqlite3_column_int64(run.stmt, 0);
            while ((rc = sqlite3_step(run.stmt)) == SQLITE_ROW) {}
        }
        if (rc != SQLITE_DONE) {
            sqlite3_reset(run.stmt);
            raiseSqlite(sql);
        }
    } else {
        const PgResult res = execPgBound(sql, values);
        if (PQntuples(res.get()) > 0 && PQnfields(res.get()) > 0 && !PQgetisnull(res.get(), 0, 0))
            key = QByteArray(PQgetvalue(res.get(), 0, 0)).toLongLong();
    }
    m_errors.clear();
    return key;
}

void Connection::readRows(const QString &sql, const QVariantList &params, const std::function<void(const RowReader &)> &row)
{
    ensureOpen();
    finishReading();
    if (m_statementLog)
        m_statementLog(sql);
    if (m_engine != Engine::SQLite) {
        // A server sends the whole result at once: read from it. The reader
        // goes by position, so the columns' names are not spelled out (that
        // took the statement's words apart at every call).
        handRows(execPg(sql, params), row);
        return;
    }
    sqlite3_stmt *stmt = keptSqlite(sql, params);
    // The statement is reset however the reading ends, so that it holds no
    // read lock and is ready for its next run.
    struct Reset
    {
        sqlite3_stmt *stmt;
        ~Reset() { sqlite3_reset(stmt); }
    } reset{stmt};
    RowReader reader;
    reader.m_stmt = stmt;
    int rc = sqlite3_step(stmt);
    // Taken after the first step: a kept statement is prepared anew there
    // when the schema has changed.
    reader.m_columns = sqlite3_column_count(stmt);
    reader.m_date.assign(size_t(reader.m_columns), -1);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt))
        row(reader);
    if (rc != SQLITE_DONE)
        raiseSqlite(sql);
    m_errors.clear();
}

bool RowReader::isDateColumn(int col) const
{
    signed char &known = m_date[size_t(col)];
    if (known < 0) {
        // As query() reads it: a column declared with a date type.
        const char *decl = sqlite3_column_decltype(m_stmt, col);
        int size = 0;
        known = decl && ValueCodec::typeFromDeclared(QByteArray(decl), &size) == adDate ? 1 : 0;
    }
    return known > 0;
}

CellStore::Kind RowReader::kind(int col) const
{
    if (m_result)
        return m_result->cells.kind(m_row, col);
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
        return CellStore::Int;
    case SQLITE_FLOAT:
        return CellStore::Double;
    case SQLITE_TEXT:
        if (isDateColumn(col)) {
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
            if (ValueCodec::parseIsoDateTime(p, sqlite3_column_bytes(m_stmt, col)).isValid())
                return CellStore::Date;
        }
        return CellStore::Text;
    case SQLITE_BLOB:
        return CellStore::Boxed;
    default:
        return CellStore::Null;
    }
}

qint64 RowReader::intValue(int col) const
{
    if (m_result)
        return m_result->cells.kind(m_row, col) == CellStore::Int ? m_result->cells.intAt(m_row, col)
                                                                    : m_result->value(m_row, col).toLongLong();
    return sqlite3_column_int64(m_stmt, col);
}

double RowReader::doubleValue(int col) const
{
    if (m_result)
        return m_result->cells.kind(m_row, col) == CellStore::Double ? m_result->cells.doubleAt(m_row, col)
                                                                       : m_result->value(m_row, col).toDouble();
    return sqlite3_column_double(m_stmt, col);
}

QString RowReader::text(int col) const
{
    if (m_result)
        return m_result->cells.textAt(m_row, col);
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return p ? textFromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

QVariant RowReader::value(int col) const
{
    if (m_result)
        return m_result->value(m_row, col);
    switch (kind(col)) {
    case CellStore::Int: {
        const qint64 v = sqlite3_column_int64(m_stmt, col);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return QVariant(int(v));
        return QVariant(qlonglong(v));
    }
    case CellStore::Double:
        return QVariant(sqlite3_column_double(m_stmt, col));
    case CellStore::Text:
        return QVariant(text(col));
    case CellStore::Date:
        return QVariant(ValueCodec::parseIsoDateTime(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col)),
                                                     sqlite3_column_bytes(m_stmt, col)));
    case CellStore::Boxed: {
        const char *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, col));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, col)));
    }
    default:
        return QVariant();
    }
}

std::shared_ptr<RowStream> Connection::queryStream(const QString &sql, const QVariantList &params, qsizetype firstRows,
                                                   QueryResult &out)
{
    ensureOpen();
    if (m_engine != Engine::SQLite || firstRows <= 0) {
        out = query(sql, params);
        return {};
    }
    finishReading();
    if (m_statementLog)
        m_statementLog(sql);
    auto stream = std::make_shared<RowStream>();
    stream->m_conn = this;
    stream->m_stmt = prepareSqlite(sql, params);
    ValueCodec::SqliteColumns kinds;
    ValueCodec::readSqliteColumns(stream->m_stmt.get(), out, kinds);
    stream->m_isDate = kinds.isDate;
    stream->read(out.cells, firstRows);
    out.rows = out.cells.rowCount();
    ValueCodec::inferTypes(out, kinds.undeclared);
    m_errors.clear();
    if (stream->atEnd())
        return {};
    m_openStream = stream;
    return stream;
}

std::shared_ptr<RowStream> Connection::queryPages(const KeyPages &pages, QueryResult &out)
{
    QVariantList params = pages.params;
    params << QVariant(qlonglong(pages.firstRows));
    out = query(pages.first, params);
    if (out.rows < pages.firstRows || pages.keyColumn < 0 || pages.keyColumn >= int(out.columns.size()))
        return {};
    auto stream = std::make_shared<RowStream>();
    stream->m_conn = this;
    stream->m_paging = true;
    stream->m_pages = pages;
    stream->m_lastKey = out.value(out.rows - 1, pages.keyColumn);
    m_openStream = stream;
    return stream;
}

std::shared_ptr<PendingRows> Connection::sendRows(const QString &sql, const QVariantList &params)
{
    ensureOpen();
    finishReading();
    std::shared_ptr<PendingRows> pending(new PendingRows(this, sql, params));
    if (m_engine != Engine::PostgreSQL)
        return pending;
    if (m_statementLog)
        m_statementLog(sql);
    checkTexts(sql, params);
    sendPendingRelease();
    settlePending();
    const PgParams bound(params);
    const std::vector<const char *> &values = bound.values;
    const std::vector<int> &lengths = bound.lengths, &formats = bound.formats;
    // Sent unnamed: a read sent ahead is not kept prepared.
    const QByteArray text = SqlDialect::rewrite(sql, Engine::PostgreSQL).toUtf8();
    if (!PQsendQueryParams(m_pg.get(), text.constData(), int(values.size()), nullptr, values.data(), lengths.data(),
                           formats.data(), 0))
        raisePg(nullptr);
    // What the socket takes now reaches the server at once; the rest goes
    // while the result is waited for.
    if (PQflush(m_pg.get()) < 0)
        dropServer({kUnspecifiedError, pgMessage(m_pg.get()), QStringLiteral("Server database"), QStringLiteral("08006")});
    pending->m_sent = true;
    m_pendingRows = pending;
    m_pendingSent = true;
    return pending;
}

Connection *Connection::beside()
{
    ensureOpen();
    if (m_engine != Engine::PostgreSQL)
        return nullptr;
    if (!m_beside || !m_beside->m_pg) {
        m_beside.reset();
        auto other = std::make_shared<Connection>();
        other->Open(m_connectionString);
        m_beside = std::move(other);
    }
    // The same time limit as this connection's.
    if (m_beside->CommandTimeout() != m_commandTimeout)
        m_beside->setCommandTimeout(m_commandTimeout);
    return m_beside.get();
}

std::future<Connection::NumbersRead> Connection::readNumbersBeside(const QString &sql, std::vector<double> values) const
{
    if (m_engine != Engine::SQLite)
        return {};
    const QByteArray path = QFile::encodeName(m_path);
    const QByteArray text = SqlDialect::rewrite(sql, Engine::SQLite).toUtf8();
    return std::async(std::launch::async, [path, text, values = std::move(values)] {
        NumbersRead out;
        sqlite3 *raw = nullptr;
        const int opened = sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        SqliteHandle db(raw);
        if (opened != SQLITE_OK) {
            out.error = QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(opened));
            return out;
        }
        // No busy wait: the lock in the way may be this process's own writer.
        sqlite3_busy_timeout(db.get(), 0);
        sqlite3_stmt *rawStmt = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), text.constData(), int(text.size()), &rawStmt, nullptr);
        SqliteStatement stmt(rawStmt);
        for (size_t i = 0; rc == SQLITE_OK && i < values.size(); ++i)
            rc = sqlite3_bind_double(stmt.get(), int(i) + 1, values[i]);
        if (rc == SQLITE_OK) {
            const int columns = sqlite3_column_count(stmt.get());
            while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
                std::vector<double> row(static_cast<size_t>(columns));
                for (int col = 0; col < columns; ++col)
                    row[size_t(col)] = sqlite3_column_double(stmt.get(), col);
                out.rows.push_back(std::move(row));
            }
        }
        if (rc != SQLITE_DONE) {
            out.rows.clear();
            out.error = QString::fromUtf8(sqlite3_errmsg(db.get()));
        }
        return out;
    });
}

void Connection::settlePending()
{
    if (!m_pendingSent)
        return;
    m_pendingSent = false;
    const std::shared_ptr<PendingRows> pending = m_pendingRows.lock();
    m_pendingRows.reset();
    if (!m_pg)
        return;
    PgResult res = waitPg();
    if (pending) {
        pending->m_result = std::move(res);
        pending->m_received = true;
    }
}

void PendingRows::read(const std::function<void(const RowReader &)> &row)
{
    if (!m_sent) {
        m_conn->readRows(m_sql, m_params, row);
        return;
    }
    if (!m_received) {
        if (m_conn->m_pendingRows.lock().get() != this)
            throw Error(QStringLiteral("The rows of this query were lost with the connection."),
                        QStringLiteral("Server database"));
        m_conn->settlePending();
    }
    m_sent = false;
    PgResult res = std::move(m_result);
    const ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        m_conn->raisePg(std::move(res));
    m_conn->handRows(std::move(res), row);
}

void Connection::handRows(PgResult res, const std::function<void(const RowReader &)> &row)
{
    QueryResult result;
    ValueCodec::readPg(res.get(), result, {});
    res.reset();
    m_errors.clear();
    RowReader reader;
    reader.m_result = &result;
    reader.m_columns = int(result.columns.size());
    for (qsizetype i = 0; i < result.rows; ++i) {
        reader.m_row = i;
        row(reader);
    }
}

void Connection::finishReading()
{
    const std::shared_ptr<RowStream> stream = m_openStream.lock();
    m_openStream.reset();
    if (stream && !stream->atEnd() && stream->m_finisher) {
        stream->m_finisher();
    } else if (stream) {
        stream->m_stmt.reset();
        stream->m_paging = false;
    }
}

RowStream::~RowStream() = default;

void RowStream::readPages(CellStore &cells, qsizetype max)
{
    // A page's own statement must not take this stream for an open read of
    // the connection and read the rest first.
    if (m_conn->m_openStream.lock().get() == this)
        m_conn->m_openStream.reset();
    qsizetype got = 0;
    while (m_paging && (max < 0 || got < max)) {
        QVariantList params = m_pages.params;
        params << m_lastKey << QVariant(qlonglong(m_pages.pageRows));
        QueryResult page;
        try {
            page = m_conn->query(m_pages.next, params);
        } catch (...) {
            m_paging = false;
            throw;
        }
        const int width = std::min(cells.columnCount(), int(page.columns.size()));
        for (qsizetype r = 0; r < page.rows; ++r) {
            const qsizetype row = cells.appendRow();
            for (int c = 0; c < width; ++c)
                cells.set(row, c, page.value(r, c));
        }
        got += page.rows;
        if (page.rows < m_pages.pageRows)
            m_paging = false;
        else
            m_lastKey = page.value(page.rows - 1, m_pages.keyColumn);
    }
    if (m_paging)
        m_conn->m_openStream = weak_from_this();
}

void RowStream::read(CellStore &cells, qsizetype max)
{
    if (m_paging) {
        readPages(cells, max);
        return;
    }
    if (!m_stmt)
        return;
    const int rc = ValueCodec::readSqliteRows(m_stmt.get(), cells, m_isDate, max);
    if (rc == SQLITE_ROW)
        return;
    const int done = sqlite3_finalize(m_stmt.release());
    if (rc != SQLITE_DONE || done != SQLITE_OK) {
        sqlite3 *db = m_conn->m_db.get();
        m_conn->raise(m_conn->sqliteError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db)));
    }
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    const QueryResult r = query(sql, params);
    return r.rows > 0 && !r.columns.empty() ? r.value(0, 0) : QVariant();
}

void Connection::executeScript(const QString &sql)
{
    runScript(sql, true);
}

void Connection::runScript(const QString &sql, bool writes)
{
    ensureOpen();
    finishReading();
    if (m_statementLog)
        m_statementLog(sql);
    if (m_engine == Engine::SQLite) {
        if (writes) {
            refuseWhenDamaged();
            beforeWrite();
        }
        char *err = nullptr;
        if (sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : "error");
            sqlite3_free(err);
            raise(sqliteError(msg, sqlite3_extended_errcode(m_db.get())));
        }
    } else {
        runPgScript(sql);
        if (writes)
            forgetPgStatements(false);
    }
    registerCanonicalNames(SqlDialect::identifiers(sql));
    m_errors.clear();
}

void Connection::control(const QString &sql)
{
    // Transaction control leaves the error collection alone: a rollback after
    // a failed statement must not hide why it failed.
    const QList<ErrorItem> keep = m_errors;
    if (sql.contains(u';')) {
        runScript(sql, false);
        m_errors = keep;
        return;
    }
    ensureOpen();
    finishReading();
    if (m_statementLog)
        m_statementLog(sql);
    if (m_engine == Engine::SQLite) {
        // One statement, kept prepared: a run of records opens and releases
        // a savepoint for each of them.
        auto it = m_statements.find(sql);
        if (it == m_statements.end()) {
            const QByteArray text = sql.toUtf8();
            sqlite3_stmt *raw = nullptr;
            if (sqlite3_prepare_v2(m_db.get(), text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK || !raw) {
                SqliteStatement failed(raw);
                raise(sqliteError(QString::fromUtf8(sqlite3_errmsg(m_db.get())), sqlite3_extended_errcode(m_db.get())));
            }
            if (m_statements.size() >= kStatementLimit)
                clearStatements();
            it = m_statements.emplace(sql, SqliteStatement(raw)).first;
            m_lastStatement = it;
            m_lastText = sql;
        }
        sqlite3_stmt *stmt = it->second.get();
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) {
            const ErrorItem e = sqliteError(QString::fromUtf8(sqlite3_errmsg(m_db.get())), sqlite3_extended_errcode(m_db.get()));
            sqlite3_reset(stmt);
            raise(e);
        }
        sqlite3_reset(stmt);
    } else {
        runPgScript(sql);
    }
    m_errors = keep;
}

void Connection::lockNumberSeries(const QString &series)
{
    ensureOpen();
    if (m_engine != Engine::PostgreSQL || m_transDepth == 0)
        return;
    // The program's own lock class and a key of the series' name that every
    // workstation computes alike (FNV-1a of the name in lower case).
    constexpr qint32 kNumberSeriesClass = 0x54524f4e;
    quint32 key = 2166136261u;
    for (const char c : series.toLower().toUtf8()) {
        key ^= quint8(c);
        key *= 16777619u;
    }
    scalar(QStringLiteral("select pg_advisory_xact_lock(%1, %2)").arg(kNumberSeriesClass).arg(qint32(key)));
}

void Connection::BeginTrans()
{
    // On a database file the outer transaction takes the write lock at once
    // (waiting up to the busy time-out for another writer): a transaction that
    // read first and then wanted to write could not wait for it and would fail
    // with "database is locked".
    const QString begin = m_engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    if (m_engine == Engine::SQLite)
        refuseWhenDamaged();
    QString sql = m_transDepth == 0 ? begin : QStringLiteral("SAVEPOINT tro_sp%1").arg(m_transDepth);
    if (!m_pgPendingRelease.isEmpty()) {
        // The last record's release and this one's savepoint in one round trip.
        sql = m_pgPendingRelease + QStringLiteral("; ") + sql;
        m_pgPendingRelease.clear();
    }
    // A begin cancelled on its way belongs to the transaction it begins.
    m_beginning = true;
    try {
        control(sql);
    } catch (...) {
        m_beginning = false;
        throw;
    }
    m_beginning = false;
    if (m_transDepth == 0 && m_engine == Engine::SQLite)
        beginRaisedMarks();
    ++m_transDepth;
}

// A database file's document triggers raise a document's counter once per
// transaction: they mark the documents raised in table RevisionRaised, which
// they reach only inside a transaction that says it removes the marks before
// its commit. It says so by PRAGMA defer_foreign_keys, which SQLite clears at
// every commit and rollback (the file has no foreign keys for it to defer):
// any other writer's transaction leaves the marks alone and raises the
// counter with every line. A file without the table (made before it, or not
// one of the program's databases) has no marks.
void Connection::beginRaisedMarks()
{
    m_raisedMarks = sqlite3_table_column_metadata(m_db.get(), "main", "RevisionRaised", nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr)
        == SQLITE_OK;
    if (!m_raisedMarks)
        return;
    // A mark left by a transaction that ended otherwise goes first.
    if (sqlite3_exec(m_db.get(), "PRAGMA defer_foreign_keys = ON; DELETE FROM RevisionRaised", nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        const ErrorItem e = sqliteError(QString::fromUtf8(sqlite3_errmsg(m_db.get())), sqlite3_extended_errcode(m_db.get()));
        m_raisedMarks = false;
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        raise(e);
    }
}

void Connection::CommitTrans()
{
    if (m_transDepth <= 0)
        throw Error(QStringLiteral("No transaction is active."), QStringLiteral("ADODB.Connection"), 3251);
    if (m_transDepth > 1 && m_engine == Engine::PostgreSQL) {
        ensureOpen();
        const QString release = QStringLiteral("RELEASE SAVEPOINT tro_sp%1").arg(m_transDepth - 1);
        m_pgPendingRelease = m_pgPendingRelease.isEmpty() ? release : m_pgPendingRelease + QStringLiteral("; ") + release;
        --m_transDepth;
        return;
    }
    QString sql = m_transDepth == 1 ? QStringLiteral("COMMIT")
                                    : QStringLiteral("RELEASE SAVEPOINT tro_sp%1").arg(m_transDepth - 1);
    if (!m_pgPendingRelease.isEmpty()) {
        // Sent before the commit, not dropped: a release refused (a failed
        // statement left inside the savepoint) must stop the commit, which
        // the server would otherwise answer with a rollback.
        sql = m_pgPendingRelease + QStringLiteral("; ") + sql;
        m_pgPendingRelease.clear();
    }
    if (m_transDepth == 1 && m_raisedMarks) {
        m_raisedMarks = false;
        if (sqlite3_exec(m_db.get(), "DELETE FROM RevisionRaised", nullptr, nullptr, nullptr) != SQLITE_OK)
            raise(sqliteError(QString::fromUtf8(sqlite3_errmsg(m_db.get())), sqlite3_extended_errcode(m_db.get())));
    }
    // A commit cancelled on its way may or may not have reached the server.
    m_committing = m_transDepth == 1;
    try {
        control(sql);
    } catch (...) {
        m_committing = false;
        throw;
    }
    m_committing = false;
    --m_transDepth;
    if (m_transDepth == 0)
        runAfterCommit();
}

void Connection::afterCommit(std::function<void()> step)
{
    if (m_transDepth == 0) {
        step();
        return;
    }
    m_afterCommit.push_back(std::move(step));
}

void Connection::runAfterCommit()
{
    // Taken first: a step may begin a transaction of its own.
    const std::vector<std::function<void()>> steps = std::exchange(m_afterCommit, {});
    for (const std::function<void()> &step : steps)
        step();
}

void Connection::sendPendingRelease()
{
    if (m_pgPendingRelease.isEmpty())
        return;
    const QString sql = std::exchange(m_pgPendingRelease, QString());
    if (m_statementLog)
        m_statementLog(sql);
    const QList<ErrorItem> keep = m_errors;
    runPgScript(sql);
    m_errors = keep;
}

void Connection::RollbackTrans()
{
    if (m_transDepth <= 0)
        throw Error(QStringLiteral("No transaction is active."), QStringLiteral("ADODB.Connection"), 3251);
    const int depth = m_transDepth--;
    // Releases still to be sent are of savepoints inside the one rolled
    // back here, which the rollback ends anyway.
    m_pgPendingRelease.clear();
    // What was to follow the commit does not follow a rollback, nor do the
    // marks (the rollback removes them).
    if (depth == 1) {
        m_afterCommit.clear();
        m_raisedMarks = false;
    }
    if (depth == 1)
        control(QStringLiteral("ROLLBACK"));
    else
        control(QStringLiteral("ROLLBACK TO SAVEPOINT tro_sp%1; RELEASE SAVEPOINT tro_sp%1").arg(depth - 1));
}

qint64 Connection::lastInsertRowId() const
{
    return m_db.get() ? sqlite3_last_insert_rowid(m_db.get()) : 0;
}

QString Connection::quoteName(const QString &name) const
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString Connection::primaryKey(const QString &table)
{
    const QString lower = table.toLower();
    auto it = m_keyCache.constFind(lower);
    if (it != m_keyCache.constEnd())
        return *it;
    QString key;
    if (m_engine == Engine::SQLite) {
        const QueryResult r = query(QStringLiteral("SELECT name, pk, type FROM pragma_table_info(?) WHERE pk = 1"), {table});
        if (r.rows == 1)
            key = r.value(0, 0).toString();
    } else if (m_engine == Engine::PostgreSQL) {
        const QueryResult r = query(QStringLiteral(
            "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0] "
            "WHERE i.indrelid = quote_ident(?)::regclass AND i.indisprimary AND i.indnatts = 1"), {table});
        if (r.rows == 1)
            key = r.value(0, 0).toString();
    }
    m_keyCache.insert(lower, key);
    return key;
}

void Connection::resolveBaseColumns(std::vector<ColumnInfo> &columns)
{
    if (m_engine != Engine::PostgreSQL)
        return;
    for (ColumnInfo &c : columns) {
        if (c.pgTable == 0 || !c.baseTable.isEmpty())
            continue;
        const quint64 id = (quint64(c.pgTable) << 32) | quint32(c.pgColumn);
        auto it = m_pgColumnCache.constFind(id);
        if (it == m_pgColumnCache.constEnd()) {
            const QueryResult r = query(QStringLiteral(
                "SELECT a.attnum, c.relname, a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                "WHERE a.attrelid = CAST(? AS oid) AND a.attnum > 0"), {QString::number(c.pgTable)});
            for (qsizetype row = 0; row < r.rows; ++row) {
                const quint64 k = (quint64(c.pgTable) << 32) | quint32(r.value(row, 0).toInt());
                m_pgColumnCache.insert(k, {r.value(row, 1).toString(), r.value(row, 2).toString()});
            }
            it = m_pgColumnCache.constFind(id);
            if (it == m_pgColumnCache.constEnd())
                continue;
        }
        c.baseTable = it->first;
        c.baseColumn = it->second;
    }
}

std::pair<QString, QString> Connection::pgColumnOrigin(unsigned int relation, int column)
{
    if (m_engine != Engine::PostgreSQL || relation == 0 || column <= 0)
        return {};
    const auto key = [](unsigned int r, int c) { return (quint64(r) << 32) | quint32(c); };
    if (auto it = m_pgOriginCache.constFind(key(relation, column)); it != m_pgOriginCache.constEnd())
        return *it;
    // A relation's kind is read once (kept under column number 0). A
    // table's columns are their own origin; a view's are found by
    // describing its defining statement, whose plain columns the server
    // reports with the table (or view) and column they come from, without
    // running it. All columns of a view are settled at once.
    const quint64 kindKey = key(relation, 0);
    auto known = m_pgOriginCache.constFind(kindKey);
    if (known == m_pgOriginCache.constEnd()) {
        const QueryResult rel = query(QStringLiteral("SELECT c.relkind, CASE WHEN c.relkind = 'v' THEN pg_get_viewdef(c.oid) END "
                                                     "FROM pg_class c "
                                                     "WHERE c.oid = CAST(? AS oid)"),
                                      {QString::number(relation)});
        known = m_pgOriginCache.insert(kindKey, {rel.rows == 0 ? QString() : rel.value(0, 0).toString(),
                                                 rel.rows == 0 ? QString() : rel.value(0, 1).toString()});
    }
    const QString kind = known->first;
    if (kind.isEmpty())
        return {};
    if (kind != QLatin1String("v")) {
        std::vector<ColumnInfo> own(1);
        own[0].pgTable = relation;
        own[0].pgColumn = column;
        resolveBaseColumns(own);
        const std::pair<QString, QString> self{own[0].baseTable, own[0].baseColumn};
        m_pgOriginCache.insert(key(relation, column), self);
        return self;
    }
    QString text = known->second.trimmed();
    while (text.endsWith(u';'))
        text.chop(1);
    // The plain columns of one statement, described without running it.
    const auto describe = [this](const QString &statement) {
        std::vector<std::pair<unsigned int, int>> out;
        // Inside a transaction a statement the server refuses would end it:
        // the description runs in a savepoint of its own there.
        const bool guarded = m_transDepth > 0;
        if (guarded)
            runPgScript(QStringLiteral("SAVEPOINT tro_column_origin"));
        settlePending();
        const QByteArray utf8 = statement.toUtf8();
        PgResult described;
        if (PQsendPrepare(m_pg.get(), "", utf8.constData(), 0, nullptr)) {
            PgResult prepared = waitPg();
            if (prepared && PQresultStatus(prepared.get()) == PGRES_COMMAND_OK && PQsendDescribePrepared(m_pg.get(), ""))
                described = waitPg();
        }
        if (described && PQresultStatus(described.get()) == PGRES_COMMAND_OK) {
            for (int i = 0; i < PQnfields(described.get()); ++i)
                out.emplace_back(unsigned(PQftable(described.get(), i)), PQftablecol(described.get(), i));
        }
        if (guarded)
            runPgScript(QStringLiteral("ROLLBACK TO SAVEPOINT tro_column_origin; RELEASE SAVEPOINT tro_column_origin"));
        return out;
    };
    std::vector<std::pair<unsigned int, int>> sources = describe(text);
    // A union's column comes from no one table: it takes the table column
    // that the last of its selects reading one reads there, as a database
    // file reports it. The server writes each UNION of a view's text on a
    // line of its own.
    static const QRegularExpression unionLine(QStringLiteral("\\n\\s*UNION(\\s+ALL)?\\s*\\n"));
    const QStringList arms = text.split(unionLine);
    for (qsizetype a = arms.size() - 1; a >= 0 && arms.size() > 1; --a) {
        if (std::none_of(sources.begin(), sources.end(), [](const auto &s) { return s.first == 0; }))
            break;
        const std::vector<std::pair<unsigned int, int>> arm = describe(arms.at(a).trimmed());
        for (size_t i = 0; i < sources.size() && i < arm.size(); ++i)
            if (sources[i].first == 0)
                sources[i] = arm[i];
    }
    // Each column read from another relation takes that relation's origin
    // (a view's view columns lead to their tables in turn).
    m_pgOriginCache.insert(key(relation, column), {}); // no loop through a view that reads itself
    for (int i = 0; i < int(sources.size()); ++i) {
        const auto [from, fromColumn] = sources[size_t(i)];
        m_pgOriginCache.insert(key(relation, i + 1),
                               from == relation ? std::pair<QString, QString>() : pgColumnOrigin(from, fromColumn));
    }
    return m_pgOriginCache.value(key(relation, column));
}

bool Connection::addCanonicalNameSource(NameSource source)
{
    QMutexLocker lock(&namesMutex());
    pendingNameSources().append(source);
    return true;
}

// Reads the sources not read yet. The sources go before any name a script
// registers, so that the spelling does not depend on what this process ran
// before. A source is called without the lock: it may build lists that
// register other things with the data layer.
static void readNameSources(QMutexLocker<QMutex> &lock)
{
    while (!pendingNameSources().isEmpty()) {
        const Connection::NameSource source = pendingNameSources().takeFirst();
        lock.unlock();
        const QStringList names = source();
        lock.relock();
        registerLocked(canonicalNames(), names);
    }
}

void Connection::registerCanonicalNames(const QStringList &names)
{
    QMutexLocker lock(&namesMutex());
    readNameSources(lock);
    registerLocked(canonicalNames(), names);
}

QString Connection::canonicalName(const QString &lowerName)
{
    QMutexLocker lock(&namesMutex());
    readNameSources(lock);
    return canonicalNames().value(lowerName, lowerName);
}

void Connection::installServerFunctions()
{
    ensureOpen();
    if (m_engine != Engine::PostgreSQL)
        return;
    executeScript(serverFunctionsScript());
}

bool Connection::hasServerFunctions()
{
    ensureOpen();
    if (m_engine != Engine::PostgreSQL)
        return true;
    const QVariant n = scalar(QStringLiteral(
        "SELECT (SELECT count(DISTINCT p.proname) FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n"
        " ON n.oid = p.pronamespace WHERE n.nspname = current_schema()"
        " AND p.proname IN ('isnull', 'iif', 'getdate', 'tro_last_step', 'tro_first_step', 'last', 'first'))"
        " + (SELECT count(*) FROM pg_catalog.pg_operator o JOIN pg_catalog.pg_type t ON t.oid = o.oprleft"
        " WHERE o.oprname = '+' AND t.typname = 'text' AND o.oprright = o.oprleft)"
        " + (SELECT count(*) FROM pg_catalog.pg_extension WHERE extname = 'citext')"));
    return n.toInt() == 9;
}

QString Connection::serverFunctionsScript()
{
    return QStringLiteral(R"SQL(
CREATE EXTENSION IF NOT EXISTS citext;
CREATE OR REPLACE FUNCTION isnull(anycompatible, anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS 'SELECT coalesce($1, $2)';
CREATE OR REPLACE FUNCTION iif(boolean, anycompatible, anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN $1 THEN $2 ELSE $3 END';
CREATE OR REPLACE FUNCTION getdate() RETURNS timestamp
  LANGUAGE sql STABLE AS 'SELECT localtimestamp(0)';
CREATE OR REPLACE FUNCTION tro_last_step(anyelement, anyelement) RETURNS anyelement
  LANGUAGE sql IMMUTABLE AS 'SELECT $2';
CREATE OR REPLACE FUNCTION tro_first_step(anyelement, anyelement) RETURNS anyelement
  LANGUAGE sql IMMUTABLE STRICT AS 'SELECT $1';
CREATE OR REPLACE AGGREGATE last(anyelement) (SFUNC = tro_last_step, STYPE = anyelement);
CREATE OR REPLACE AGGREGATE first(anyelement) (SFUNC = tro_first_step, STYPE = anyelement);
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '+' AND oprleft = 'text'::regtype AND oprright = 'text'::regtype) THEN
    CREATE OPERATOR + (LEFTARG = text, RIGHTARG = text, FUNCTION = textcat);
  END IF;
END $$;
)SQL");
}

bool Connection::checkDatabasePassword(sqlite3 *db, const QString &password, QString *error, int *code)
{
    if (code)
        *code = SQLITE_OK;
    // The engine's busy wait ran out: another connection held the file's
    // write lock (a commit under way) all that time.
    const auto locked = [&](int rc) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
        if (code) *code = rc;
        return false;
    };
    sqlite3_stmt *raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db, "SELECT PwdHash FROM DatabasePassword", -1, &raw, nullptr);
    SqliteStatement stmt(raw);
    // The schema could not be read: asking the file again whether the table
    // is there would wait as long once more.
    if ((prepared & 0xff) == SQLITE_BUSY)
        return locked(prepared);
    if (prepared != SQLITE_OK) {
        // No such table: a file from before database passwords were kept.
        raw = nullptr;
        const bool found = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'DatabasePassword' COLLATE NOCASE",
                                              -1, &raw, nullptr) == SQLITE_OK;
        stmt.reset(raw);
        const bool noTable = found && sqlite3_step(stmt.get()) == SQLITE_DONE;
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        stmt.reset();
        if (noTable)
            return true;
        if (error) *error = msg;
        return false;
    }
    bool ok = false;
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        const char *hash = reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0));
        ok = hash && Argon2::verify(QByteArray(hash), password.toUtf8());
    } else if (rc == SQLITE_DONE) {
        ok = true; // the table is there but holds no password
    } else if ((rc & 0xff) == SQLITE_BUSY) {
        stmt.reset();
        return locked(rc); // the password was not read: it is not a wrong one
    }
    stmt.reset();
    if (!ok && error)
        *error = QStringLiteral("Not a valid password.");
    return ok;
}

void Connection::setDatabasePassword(const QString &password)
{
    ensureOpen();
    if (m_engine != Engine::SQLite)
        throw Error(QStringLiteral("Only a database file has a database password."));
    QString hash;
    switch (Argon2::hash(password.toUtf8(), &hash)) {
    case Argon2::Status::Ok:
        break;
    case Argon2::Status::LibraryNotStarted:
        throw Error(QStringLiteral("The password library cannot be started."));
    case Argon2::Status::OutOfMemory:
        throw Error(QStringLiteral("Not enough memory to protect the database password."));
    }
    Transaction transaction(*this);
    executeScript(QStringLiteral("CREATE TABLE IF NOT EXISTS DatabasePassword (PwdHash TEXT NOT NULL)"));
    Execute(QStringLiteral("DELETE FROM DatabasePassword"));
    Execute(QStringLiteral("INSERT INTO DatabasePassword (PwdHash) VALUES (?)"), {hash});
    transaction.commit();
}

void Connection::registerSqliteFunctions()
{
    SqliteFunctions::install(m_db.get());
}

}

#include "moc_Connection.cpp"
