// The data layer under load, with a server that stops answering, with a
// damaged database file and with texts that an engine cannot hold. This
// executable is also its own worker process: started with TRO_SAVE_WORKER set
// it runs transactions and exits.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SlowCommandWait.h"
#include "platform/ado/TextChecks.h"
#include "platform/ado/Transaction.h"
#include "testsupport/OtherWorkstation.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace ado;
using TestSupport::TestDatabase;

namespace {

constexpr int kSavesPerProcess = 400;

// Worker: saves that read before they write, each in its own transaction.
int runSaveWorker(const QString &connString, int count)
{
    try {
        auto c = Connection::create();
        c->Open(connString);
        for (int i = 0; i < count; ++i) {
            c->BeginTrans();
            try {
                const int last = c->scalar(QStringLiteral("select max(Seq) from Saves")).toInt();
                c->Execute(QStringLiteral("insert into Saves (Seq, Who) values (?, ?)"),
                           {last + 1, QCoreApplication::applicationPid()});
                c->CommitTrans();
            } catch (...) {
                c->RollbackTrans();
                throw;
            }
        }
        return 0;
    } catch (const Error &e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.description()));
        return 2;
    }
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Overwrites one page (numbered from 1) of a database file with noise.
void damagePage(const QString &path, int page, int pageSize)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(qint64(page - 1) * pageSize));
    QByteArray noise(pageSize, '\0');
    for (int i = 0; i < pageSize; ++i)
        noise[i] = char((i * 131 + 7 * page) ^ 0x5a);
    f.write(noise);
}

// A TCP relay between the client and the server that can stop relaying, as a
// server stopped by a signal or a network that drops does.
class FreezingRelay
{
public:
    FreezingRelay()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FreezingRelay()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    // Stops relaying for the given time (bounded, so that a client that never
    // gives up still returns and the test ends).
    void freezeFor(int ms)
    {
        m_frozenUntil = QDateTime::currentMSecsSinceEpoch() + ms;
    }
    // Stops relaying the connections open now for the given time; those
    // opened later are relayed (the path of one session is lost while the
    // server goes on answering others). Returns once in force.
    void freezeExistingFor(int ms)
    {
        m_existingFrozenUntil = QDateTime::currentMSecsSinceEpoch() + ms;
        while (m_existingFrozenUntil != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    static int connectServer()
    {
        char *err = nullptr;
        PQconninfoOption *opts = PQconninfoParse(qgetenv("TRO_PG_CONNINFO").constData(), &err);
        QByteArray host = "/tmp", port = "5432";
        for (PQconninfoOption *o = opts; o && o->keyword; ++o) {
            if (o->val && qstrcmp(o->keyword, "host") == 0) host = o->val;
            if (o->val && qstrcmp(o->keyword, "port") == 0) port = o->val;
        }
        PQconninfoFree(opts);
        if (host.startsWith('/')) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            const QByteArray path = host + "/.s.PGSQL." + port;
            qstrncpy(a.sun_path, path.constData(), sizeof a.sun_path);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) { ::close(fd); return -1; }
            return fd;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port.toInt()));
        ::inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.constData(), &a.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) { ::close(fd); return -1; }
        return fd;
    }
    void run()
    {
        std::vector<std::pair<int, int>> pairs;
        std::vector<qint64> pairFrozenUntil;
        while (!m_stop) {
            if (const qint64 until = m_existingFrozenUntil; until != 0) {
                std::fill(pairFrozenUntil.begin(), pairFrozenUntil.end(), until);
                m_existingFrozenUntil = 0;
            }
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            std::vector<size_t> relayed; // the pair of each two entries after the first
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const bool frozen = now < m_frozenUntil;
            if (!frozen)
                for (size_t i = 0; i < pairs.size(); ++i) {
                    if (now < pairFrozenUntil[i])
                        continue;
                    fds.push_back({pairs[i].first, POLLIN, 0});
                    fds.push_back({pairs[i].second, POLLIN, 0});
                    relayed.push_back(i);
                }
            if (::poll(fds.data(), nfds_t(fds.size()), 20) <= 0)
                continue;
            std::vector<size_t> closed;
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const size_t pair = relayed[(i - 1) / 2];
                const auto &p = pairs[pair];
                const int from = fds[i].fd, to = from == p.first ? p.second : p.first;
                char buf[65536];
                const ssize_t n = ::read(from, buf, sizeof buf);
                if (n > 0)
                    (void)!::send(to, buf, size_t(n), MSG_NOSIGNAL);
                else if (closed.empty() || closed.back() != pair)
                    closed.push_back(pair);
            }
            for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
                ::close(pairs[*it].first);
                ::close(pairs[*it].second);
                pairs.erase(pairs.begin() + qsizetype(*it));
                pairFrozenUntil.erase(pairFrozenUntil.begin() + qsizetype(*it));
            }
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(m_listen, nullptr, nullptr);
                const int server = connectServer();
                if (client >= 0 && server >= 0) {
                    pairs.emplace_back(client, server);
                    pairFrozenUntil.push_back(0);
                }
            }
        }
        for (auto [a, b] : pairs) { ::close(a); ::close(b); }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_frozenUntil{0};
    std::atomic<qint64> m_existingFrozenUntil{0};
    std::thread m_thread;
};

// A wait box whose user presses Cancel as soon as it shows: it counts the
// times the windows are painted after that.
class CancellingWait : public SlowCommandWait
{
public:
    QElapsedTimer sinceCancel;
    int pumpsAfterCancel = 0;
    void begin() override {}
    bool pump() override
    {
        if (sinceCancel.isValid())
            ++pumpsAfterCancel;
        else
            sinceCancel.start();
        return false;
    }
    void end() override {}
};

// Fills a database file with a small table (one row, "a") and a table of
// 150 notes of 3000 characters each, and closes it: its page size and count.
std::pair<int, int> smallAndNotes(TestDatabase &db)
{
    db.exec(db.ddl(QStringLiteral("CREATE TABLE Small (K {key}, Name {text});"
                                  "CREATE TABLE Notes (K {key}, Body {text})")));
    ConnectionPtr c = db.connection();
    c->Execute(QStringLiteral("insert into Small (Name) values ('a')"));
    c->BeginTrans();
    for (int i = 0; i < 150; ++i)
        c->Execute(QStringLiteral("insert into Notes (Body) values (?)"), {QString(3000, QChar(u'a' + i % 26))});
    c->CommitTrans();
    const std::pair<int, int> figures{c->scalar(QStringLiteral("pragma page_size")).toInt(),
                                      c->scalar(QStringLiteral("pragma page_count")).toInt()};
    c->Close();
    return figures;
}

QString serverUser()
{
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(qgetenv("TRO_PG_CONNINFO").constData(), &err);
    QString user;
    for (PQconninfoOption *o = opts; o && o->keyword; ++o)
        if (o->val && qstrcmp(o->keyword, "user") == 0)
            user = QString::fromUtf8(o->val);
    PQconninfoFree(opts);
    return user;
}

}

class tst_ConnectionFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data();
    void concurrentSavesWait();
    void readBesideTheFile();
    void frozenServer();
    void cancelDuringFrozenServer();
    void abandonedSessionEndedByTheNextConnection();
    void lockWaitEndsAtItsLimit_data();
    void lockWaitEndsAtItsLimit();
    void deadlockInTheProgramsWords();
    void openBehindAHeldLock();
    void saveBehindAFrozenReader();
    void serverWaitWithoutLockLimit_data();
    void serverWaitWithoutLockLimit();
    void damagedFile_data();
    void damagedFile();
    void backgroundCheck_data();
    void backgroundCheck();
    void damageFoundOncePerFile();
    void texts_data();
    void texts();
    void parameterTargets_data();
    void parameterTargets();
};

void tst_ConnectionFaults::initTestCase_data()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : TestSupport::engines())
        QTest::newRow(qPrintable(e)) << e;
}

// Two processes save at once, each save reading before it writes: every save
// waits for the other's lock instead of failing with "database is locked".
void tst_ConnectionFaults::concurrentSavesWait()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE Saves (K {key}, Seq {int}, Who {int})")));

    QList<QProcess *> workers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TRO_SAVE_WORKER"), db.connectionString());
        env.insert(QStringLiteral("TRO_SAVE_COUNT"), QString::number(kSavesPerProcess));
        p->setProcessEnvironment(env);
        workers << p;
    }
    for (QProcess *p : workers)
        p->start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
    for (QProcess *p : workers) {
        QVERIFY(p->waitForStarted(10000));
        QVERIFY2(p->waitForFinished(120000), "a worker did not finish in time");
        const QByteArray err = p->readAllStandardError();
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, err.constData());
    }
    qDeleteAll(workers);
    QCOMPARE(db.connection()->scalar(QStringLiteral("select count(*) from Saves")).toInt(), 2 * kSavesPerProcess);
    if (engine == QLatin1String("sqlite")) // the saves ran one after the other
        QCOMPARE(db.connection()->scalar(QStringLiteral("select count(distinct Seq) from Saves")).toInt(),
                 2 * kSavesPerProcess);
}

// A server that stops answering in the middle of a statement: the client
// gives up after the command time-out (plus a cancel), closes the connection
// and reports a time-out, instead of waiting for the server to come back.
void tst_ConnectionFaults::frozenServer()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("postgres"))
        QSKIP("a server matter");
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    FreezingRelay relay;
    auto c = Connection::create();
    c->setCommandTimeout(1);
    c->Open(QStringLiteral("Provider=sqloledb.1;Data Source=127.0.0.1,%1;Initial Catalog=%2;User ID=%3")
                .arg(relay.port())
                .arg(db.databaseName(), Connection::quoteValue(serverUser())));
    QCOMPARE(c->scalar(QStringLiteral("select 1")).toInt(), 1);

    // The network connection is watched by keepalives and a user time-out.
    QHash<QString, QString> options;
    PQconninfoOption *info = PQconninfo(c->pgHandle());
    for (PQconninfoOption *o = info; o && o->keyword; ++o)
        if (o->val)
            options.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(info);
    QCOMPARE(options.value(QStringLiteral("keepalives")), QStringLiteral("1"));
    QVERIFY(options.value(QStringLiteral("tcp_user_timeout")).toInt() > 0);

    // A statement that the server itself stops leaves the connection usable.
    QVERIFY_THROWS_EXCEPTION(Error, c->scalar(QStringLiteral("select pg_sleep(5)")));
    QCOMPARE(c->Errors().value(0).SQLState, QStringLiteral("57014"));
    QCOMPARE(c->State(), int(adStateOpen));
    QCOMPARE(c->scalar(QStringLiteral("select 2")).toInt(), 2);

    relay.freezeFor(20000);
    QElapsedTimer timer;
    timer.start();
    bool thrown = false;
    try {
        c->scalar(QStringLiteral("select 3"));
    } catch (const Error &e) {
        thrown = true;
        QCOMPARE(e.number(), -2147217871);
        QVERIFY2(e.description().contains(QLatin1String("timeout expired")), qPrintable(e.description()));
    }
    const qint64 elapsed = timer.elapsed();
    QVERIFY(thrown);
    QVERIFY2(elapsed < 8000, qPrintable(QStringLiteral("waited %1 ms").arg(elapsed)));
    // The connection is given up, so the next use connects anew.
    QCOMPARE(c->State(), int(adStateClosed));
    QVERIFY(!c->Errors().isEmpty());
}

// The user cancels in the wait box while the server does not answer at all
// (nor takes the cancel): the window keeps being painted, control returns
// within 5 s of the cancel with a message that the command was cancelled and
// nothing saved, and the connection is closed so that the next command
// connects anew.
void tst_ConnectionFaults::cancelDuringFrozenServer()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("postgres"))
        QSKIP("a server matter");
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    FreezingRelay relay;
    auto c = Connection::create();
    c->setCommandTimeout(600);
    c->Open(QStringLiteral("Provider=sqloledb.1;Data Source=127.0.0.1,%1;Initial Catalog=%2;User ID=%3")
                .arg(relay.port())
                .arg(db.databaseName(), Connection::quoteValue(serverUser())));
    QCOMPARE(c->scalar(QStringLiteral("select 1")).toInt(), 1);
    CancellingWait wait;
    setSlowCommandWait(&wait);
    relay.freezeFor(15000);
    QString message;
    try {
        Transaction t(*c);
        c->Execute(QStringLiteral("select 3"));
        t.commit();
    } catch (const Error &e) {
        message = e.description();
    }
    setSlowCommandWait(nullptr);
    QVERIFY(wait.sinceCancel.isValid());
    const qint64 afterCancel = wait.sinceCancel.elapsed();
    QVERIFY2(afterCancel < 5000, qPrintable(QStringLiteral("returned %1 ms after the cancel").arg(afterCancel)));
    QVERIFY2(wait.pumpsAfterCancel > 10, qPrintable(QString::number(wait.pumpsAfterCancel)));
    QCOMPARE(message, QStringLiteral("The command was cancelled. What it was saving was not saved."));
    QCOMPARE(c->State(), int(adStateClosed));
    QVERIFY(!c->Errors().isEmpty());
}

// A save cancelled in the wait box while the server does not answer it (the
// network stopped carrying that session's packets): the session lives on at
// the server, holding the lock of its open transaction. The next connection
// of the same login ends that session, and only it, so that the next save
// does not wait on the lock.
void tst_ConnectionFaults::abandonedSessionEndedByTheNextConnection()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("postgres"))
        QSKIP("a server matter");
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    db.exec(QStringLiteral("CREATE TABLE Saves (K int PRIMARY KEY, V int); INSERT INTO Saves VALUES (1, 0)"));
    FreezingRelay relay;
    const QString viaRelay = QStringLiteral("Provider=sqloledb.1;Data Source=127.0.0.1,%1;Initial Catalog=%2;User ID=%3")
                                 .arg(relay.port())
                                 .arg(db.databaseName(), Connection::quoteValue(serverUser()));
    auto c = Connection::create();
    c->setCommandTimeout(600);
    c->Open(viaRelay);
    const int abandoned = PQbackendPID(c->pgHandle());
    c->BeginTrans();
    c->Execute(QStringLiteral("update Saves set V = 1 where K = 1"));
    CancellingWait wait;
    setSlowCommandWait(&wait);
    relay.freezeExistingFor(30000);
    QString message;
    try {
        c->Execute(QStringLiteral("update Saves set V = 2 where K = 1"));
        c->CommitTrans();
    } catch (const Error &e) {
        message = e.description();
    }
    setSlowCommandWait(nullptr);
    QCOMPARE(message, QStringLiteral("The command was cancelled. What it was saving was not saved."));
    QCOMPARE(c->State(), int(adStateClosed));
    const auto alive = [&db](int pid) {
        return db.connection()
            ->scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), {pid})
            .toInt();
    };
    QCOMPARE(alive(abandoned), 1);
    // Another session of the same login, which must live on.
    auto other = Connection::create();
    other->Open(viaRelay);
    const int otherPid = PQbackendPID(other->pgHandle());

    // The next save, on a connection opened as the program opens it again.
    auto d = Connection::create();
    d->setCommandTimeout(8);
    d->Open(viaRelay);
    QElapsedTimer clock;
    clock.start();
    try {
        Transaction t(*d);
        d->Execute(QStringLiteral("update Saves set V = 3 where K = 1"));
        t.commit();
    } catch (const Error &e) {
        QFAIL(qPrintable(
            QStringLiteral("the next save failed after %1 ms: %2").arg(clock.elapsed()).arg(e.description())));
    }
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QStringLiteral("the next save waited %1 ms").arg(clock.elapsed())));
    QCOMPARE(db.connection()->scalar(QStringLiteral("select V from Saves where K = 1")).toInt(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(alive(abandoned), 0, 3000);
    QCOMPARE(alive(otherPid), 1);
    QCOMPARE(other->scalar(QStringLiteral("select 5")).toInt(), 5);
}

void tst_ConnectionFaults::lockWaitEndsAtItsLimit_data()
{
    QTest::addColumn<QString>("held"); // what the other connection holds in its open transaction
    QTest::newRow("number series") << "series";
    QTest::newRow("row") << "row";
}

// Another connection holds a lock in a transaction it does not end (its
// program or its server process stopped): a save that needs the lock stops
// once the lock limit has passed, apart from the command time-out, with one
// message that another workstation holds what it needs; it stores nothing,
// and the connection saves as soon as the other transaction ends. A
// database file's write lock is the only lock it has: there both rows hold it.
void tst_ConnectionFaults::lockWaitEndsAtItsLimit()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, held);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    const bool server = engine == QLatin1String("postgres");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE Saves (K {key}, V {int})")));
    db.connection()->Execute(QStringLiteral("INSERT INTO Saves (V) VALUES (0)"));
    auto c = Connection::create();
    c->setCommandTimeout(10); // the wait must end well before this
    c->setLockTimeout(2);
    c->Open(db.connectionString());
    if (server) {
        // Long commands keep their own time; only a wait for a lock is cut short.
        QCOMPARE(c->scalar(QStringLiteral("select current_setting('statement_timeout')")).toString(), QStringLiteral("10s"));
        QCOMPARE(c->scalar(QStringLiteral("select current_setting('lock_timeout')")).toString(), QStringLiteral("2s"));
    }
    ConnectionPtr other = db.openAnother();
    other->BeginTrans();
    if (server && held == QLatin1String("series"))
        other->lockNumberSeries(QStringLiteral("Invoice"));
    else if (server)
        other->Execute(QStringLiteral("UPDATE Saves SET V = 1 WHERE K = 1"));
    const auto save = [&] {
        Transaction t(*c);
        c->lockNumberSeries(QStringLiteral("Invoice"));
        c->Execute(QStringLiteral("INSERT INTO Saves (V) VALUES (5)"));
        c->Execute(QStringLiteral("UPDATE Saves SET V = 2 WHERE K = 1"));
        t.commit();
    };
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        save();
    } catch (const Error &e) {
        message = e.description();
        QVERIFY(Connection::isLockWait(e.item()));
    }
    const qint64 waited = clock.elapsed();
    QCOMPARE(message, server ? QStringLiteral("Another workstation is holding this document or its number series and "
                                              "did not let go of it within 2 seconds, so nothing was saved. Try again "
                                              "in a moment.")
                             : QStringLiteral("Another workstation is saving into this database file and did not "
                                              "finish within 2 seconds, so nothing was saved. Try again in a moment."));
    QVERIFY2(waited >= 1900 && waited < 8000, qPrintable(QStringLiteral("the save waited %1 ms").arg(waited)));
    QCOMPARE(c->transactionDepth(), 0);
    // Nothing of the save is stored, and reading does not wait for the lock.
    QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM Saves")).toInt(), 1);
    QCOMPARE(c->scalar(QStringLiteral("SELECT V FROM Saves WHERE K = 1")).toInt(), 0);
    other->RollbackTrans();
    save();
    QCOMPARE(db.connection()->scalar(QStringLiteral("SELECT sum(V) FROM Saves")).toInt(), 7);
}

// Two workstations each hold a row the other asks for: the server ends one
// save as a deadlock. Its message is the program's, never the server's own
// text, and nothing of that save is stored; the other save goes on.
void tst_ConnectionFaults::deadlockInTheProgramsWords()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("postgres"))
        QSKIP("a server matter: a database file's write lock orders every save");
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE Saves (K {key}, V {int})")));
    db.connection()->Execute(QStringLiteral("INSERT INTO Saves (V) VALUES (0), (0)"));
    auto c = Connection::create();
    c->Open(db.connectionString());
    ConnectionPtr other = db.openAnother();
    // The other session waits long before it looks for a deadlock, so that
    // this connection's save is the one the server ends.
    other->Execute(QStringLiteral("SET deadlock_timeout = '30s'"));
    other->BeginTrans();
    other->Execute(QStringLiteral("UPDATE Saves SET V = 1 WHERE K = 2"));
    QString message;
    std::thread save([&] {
        try {
            Transaction t(*c);
            c->Execute(QStringLiteral("UPDATE Saves SET V = 5 WHERE K = 1"));
            c->Execute(QStringLiteral("UPDATE Saves SET V = 5 WHERE K = 2"));
            t.commit();
        } catch (const Error &e) {
            message = e.description();
        }
    });
    // Once the save waits for row 2, the other session asks for row 1.
    QElapsedTimer clock;
    clock.start();
    while (db.connection()->scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted")).toInt() == 0
           && clock.elapsed() < 20000)
        QThread::msleep(20);
    other->Execute(QStringLiteral("UPDATE Saves SET V = 1 WHERE K = 1"));
    save.join();
    other->CommitTrans();
    QCOMPARE(message, QStringLiteral("Another workstation was saving the same documents or payments at the same moment, so "
                                     "nothing was saved. Try again."));
    QCOMPARE(c->transactionDepth(), 0);
    QCOMPARE(db.connection()->scalar(QStringLiteral("SELECT sum(V) FROM Saves")).toInt(), 2);
    // The connection saves again.
    c->Execute(QStringLiteral("UPDATE Saves SET V = 5 WHERE K = 1"));
    QCOMPARE(db.connection()->scalar(QStringLiteral("SELECT sum(V) FROM Saves")).toInt(), 6);
}

// A read beside a database file (another connection of the program, in
// another thread): it sees what is committed, not the open transaction of the
// connection that sent it, and where the file is locked against reading (another
// workstation committing) it says so at once rather than wait.
void tst_ConnectionFaults::readBesideTheFile()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres")) {
        if (!TestDatabase::serverAvailable())
            QSKIP("TRO_PG_CONNINFO is not set");
        TestDatabase db(engine);
        QVERIFY(!db.connection()->readNumbersBeside(QStringLiteral("SELECT 1"), {}).valid());
        return;
    }
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE N (K {key}, V {double})")));
    ConnectionPtr c = db.connection();
    c->Execute(QStringLiteral("INSERT INTO N (V) VALUES (1.5), (2.25)"));
    const QString sql = QStringLiteral("SELECT count(*), sum(V) FROM N WHERE V > ?");
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO N (V) VALUES (100)"));
    Connection::NumbersRead read = c->readNumbersBeside(sql, {1.0}).get();
    c->RollbackTrans();
    QCOMPARE(read.error, QString());
    QCOMPARE(read.rows, (std::vector<std::vector<double>>{{2, 3.75}}));

    TestSupport::OtherWorkstation other;
    QVERIFY2(other.holdFile(db.filePath(), {}, TestSupport::OtherWorkstation::FileHold::Commit), qPrintable(other.error()));
    QElapsedTimer clock;
    clock.start();
    read = c->readNumbersBeside(sql, {1.0}).get();
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(read.rows.empty());
    QVERIFY2(read.error.contains(QLatin1String("locked")), qPrintable(read.error));
    other.release();
    QCOMPARE(c->readNumbersBeside(sql, {2.0}).get().rows, (std::vector<std::vector<double>>{{1, 2.25}}));
}

// Another workstation stopped inside its commit keeps the database file's
// exclusive lock, so that no connection can read the file: opening it waits
// once for the lock limit (not once for each look at the file) and fails
// with the program's message that another workstation is saving into the
// file, not as a wrong password or with the engine's words; once the other
// workstation has let go, the file opens and shows what it saved. A server
// database takes no lock to open: it opens at once behind a session holding
// a table exclusively.
void tst_ConnectionFaults::openBehindAHeldLock()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    const bool server = engine == QLatin1String("postgres");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE Saves (K {key}, V {int})")));
    db.connection()->Execute(QStringLiteral("INSERT INTO Saves (V) VALUES (0)"));
    if (!server)
        db.connection()->setDatabasePassword(QStringLiteral("pw"));
    TestSupport::OtherWorkstation other;
    const QString save = QStringLiteral("UPDATE Saves SET V = 1;");
    if (server)
        QVERIFY2(other.holdServer(db.databaseName(), save + QStringLiteral("LOCK TABLE Saves IN ACCESS EXCLUSIVE MODE;")),
                 qPrintable(other.error()));
    else
        QVERIFY2(other.holdFile(db.filePath(), save), qPrintable(other.error()));
    auto c = Connection::create();
    c->setCommandTimeout(600); // as the program opens its connection
    c->setLockTimeout(2);
    const QString target = server ? db.connectionString()
                                  : db.connectionString() + QStringLiteral("Jet OLEDB:Database Password=pw");
    QElapsedTimer clock;
    clock.start();
    ErrorItem error;
    try {
        c->Open(target);
    } catch (const Error &e) {
        error = e.item();
    }
    const qint64 waited = clock.elapsed();
    if (server) {
        QCOMPARE(error.Description, QString());
        QCOMPARE(c->State(), int(adStateOpen));
        QVERIFY2(waited < 1900, qPrintable(QStringLiteral("the open took %1 ms").arg(waited)));
        c->Close();
    } else {
        // One wait of the limit: two would take 4 seconds.
        QVERIFY2(waited >= 1900 && waited < 3800, qPrintable(QStringLiteral("the open waited %1 ms").arg(waited)));
        QCOMPARE(error.Description, QStringLiteral("Another workstation is saving into this database file and did not "
                                                   "finish within 2 seconds, so the command was not carried out. Try "
                                                   "again in a moment."));
        QVERIFY(Connection::isLockWait(error));
        QCOMPARE(c->State(), int(adStateClosed));
    }
    other.release();
    clock.restart();
    c->Open(target);
    QVERIFY2(clock.elapsed() < 1900, qPrintable(QStringLiteral("the open took %1 ms").arg(clock.elapsed())));
    QCOMPARE(c->scalar(QStringLiteral("SELECT V FROM Saves")).toInt(), 1);
}

// Another workstation stopped while it was reading a database file (a list,
// a report) keeps its read lock: a save there writes its rows but cannot
// commit, and stops after the lock limit with a message that says that
// another workstation is reading the file and that nothing was saved, not
// that it is saving. Once the reader lets go the save goes through. On a
// server a reader holds up no save: it saves at once.
void tst_ConnectionFaults::saveBehindAFrozenReader()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    const bool server = engine == QLatin1String("postgres");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE Saves (K {key}, V {int})")));
    db.connection()->Execute(QStringLiteral("INSERT INTO Saves (V) VALUES (0)"));
    TestSupport::OtherWorkstation other;
    const QString read = QStringLiteral("SELECT count(*) FROM Saves;");
    if (server)
        QVERIFY2(other.holdServer(db.databaseName(), read), qPrintable(other.error()));
    else
        QVERIFY2(other.holdFile(db.filePath(), read, TestSupport::OtherWorkstation::FileHold::Read),
                 qPrintable(other.error()));
    auto c = Connection::create();
    c->setCommandTimeout(600);
    c->setLockTimeout(2);
    c->Open(db.connectionString());
    const auto save = [&] {
        Transaction t(*c);
        c->Execute(QStringLiteral("UPDATE Saves SET V = V + 1 WHERE K = 1"));
        t.commit();
    };
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        save();
    } catch (const Error &e) {
        message = e.description();
        QVERIFY(Connection::isLockWait(e.item()));
    }
    const qint64 waited = clock.elapsed();
    if (server) {
        QCOMPARE(message, QString());
        QVERIFY2(waited < 1900, qPrintable(QStringLiteral("the save waited %1 ms").arg(waited)));
    } else {
        QCOMPARE(message, QStringLiteral("Another workstation is reading this database file and did not finish within "
                                         "2 seconds, so nothing was saved. Try again in a moment."));
        QVERIFY2(waited >= 1900 && waited < 8000, qPrintable(QStringLiteral("the save waited %1 ms").arg(waited)));
        QCOMPARE(c->transactionDepth(), 0);
        other.release();
        save();
    }
    QCOMPARE(db.connection()->scalar(QStringLiteral("SELECT V FROM Saves WHERE K = 1")).toInt(), 1);
}

void tst_ConnectionFaults::serverWaitWithoutLockLimit_data()
{
    QTest::addColumn<QString>("kind"); // what the save waits for, or does
    QTest::newRow("a row another session holds") << "row";
    QTest::newRow("a command that runs too long") << "long";
}

// With no lock limit of its own (LockTimeout 0) a wait on a server lasts up
// to the command time-out; it then ends with the program's message that
// another workstation holds what the save needs, and a command that runs
// out of the time-out with the program's words too: never the server's text.
void tst_ConnectionFaults::serverWaitWithoutLockLimit()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, kind);
    if (engine != QLatin1String("postgres"))
        QSKIP("a server matter");
    if (!TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE Saves (K {key}, V {int})")));
    db.connection()->Execute(QStringLiteral("INSERT INTO Saves (V) VALUES (0)"));
    TestSupport::OtherWorkstation other;
    if (kind == QLatin1String("row"))
        QVERIFY2(other.holdServer(db.databaseName(), QStringLiteral("UPDATE Saves SET V = 5 WHERE K = 1;")),
                 qPrintable(other.error()));
    auto c = Connection::create();
    c->setCommandTimeout(3);
    c->setLockTimeout(0);
    c->Open(db.connectionString());
    QString message;
    QElapsedTimer clock;
    clock.start();
    try {
        Transaction t(*c);
        if (kind == QLatin1String("row"))
            c->Execute(QStringLiteral("UPDATE Saves SET V = 1 WHERE K = 1"));
        else
            c->scalar(QStringLiteral("SELECT pg_sleep(5)"));
        t.commit();
    } catch (const Error &e) {
        message = e.description();
    }
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= 2000 && waited < 6000, qPrintable(QStringLiteral("the save waited %1 ms").arg(waited)));
    QCOMPARE(message, kind == QLatin1String("row")
                          ? QStringLiteral("Another workstation is holding this document or its number series and did "
                                           "not let go of it within 3 seconds, so nothing was saved. Try again in a "
                                           "moment.")
                          : QStringLiteral("The server database did not finish this command within 3 seconds and "
                                           "stopped it, so nothing was saved. Another workstation may be holding what "
                                           "it needs: try again in a moment."));
    QCOMPARE(c->State(), int(adStateOpen));
    other.release();
    QCOMPARE(c->scalar(QStringLiteral("SELECT V FROM Saves WHERE K = 1")).toInt(), kind == QLatin1String("row") ? 5 : 0);
}

void tst_ConnectionFaults::damagedFile_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("page 2") << 2;
    QTest::newRow("page 50") << 50;
    QTest::newRow("page 100") << 100;
}

// A database file with one damaged page: the check before the first write
// finds it, nothing is written, and the message names the file and asks for
// a backup; once the engine has reported the damage no write is allowed.
void tst_ConnectionFaults::damagedFile()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(int, page);
    if (engine != QLatin1String("sqlite"))
        QSKIP("a database file matter");
    TestDatabase db(engine);
    const auto [pageSize, pages] = smallAndNotes(db);
    QVERIFY(pages > 100);
    damagePage(db.filePath(), page, pageSize);
    const QByteArray before = fileHash(db.filePath());

    auto d = Connection::create();
    try {
        d->Open(db.connectionString());
    } catch (const Error &e) {
        // The damage may already show when the file is opened.
        QVERIFY2(e.description().contains(db.filePath()) && e.description().contains(QLatin1String("backup")),
                 qPrintable(e.description()));
        QCOMPARE(fileHash(db.filePath()), before);
        return;
    }
    d->setVerifyBeforeWrite(true);
    bool thrown = false;
    try {
        d->BeginTrans();
        d->Execute(QStringLiteral("insert into Small (Name) values ('b')"));
        d->CommitTrans();
    } catch (const Error &e) {
        thrown = true;
        QVERIFY2(e.description().contains(QLatin1String("\"") + db.filePath() + QLatin1String("\" is damaged")),
                 qPrintable(e.description()));
        QVERIFY(e.description().contains(QLatin1String("Restore the database from a backup copy")));
        if (d->transactionDepth() > 0)
            d->RollbackTrans();
    }
    QVERIFY(thrown);
    QVERIFY(d->isDamaged());
    // Later writes are refused as well, without the check being asked for.
    d->setVerifyBeforeWrite(false);
    QVERIFY_THROWS_EXCEPTION(Error, d->Execute(QStringLiteral("insert into Small (Name) values ('c')")));
    QVERIFY_THROWS_EXCEPTION(Error, d->executeScript(QStringLiteral("create table Other (K integer)")));
    d->Close();
    QCOMPARE(fileHash(db.filePath()), before);

    // Reading the damaged page reports the same message at once.
    if (page > 3) {
        auto e = Connection::create();
        e->Open(db.connectionString());
        bool reported = false;
        try {
            e->query(QStringLiteral("select count(*), sum(length(Body)) from Notes"));
        } catch (const Error &err) {
            reported = err.description().contains(db.filePath())
                && err.description().contains(QLatin1String("backup"));
        }
        QVERIFY(reported);
        QVERIFY(e->isDamaged());
        QVERIFY_THROWS_EXCEPTION(Error, e->Execute(QStringLiteral("insert into Small (Name) values ('d')")));
        e->Close();
        QCOMPARE(fileHash(db.filePath()), before);
    }
}

void tst_ConnectionFaults::backgroundCheck_data()
{
    QTest::addColumn<int>("page"); // 0: no damage
    QTest::newRow("sound file") << 0;
    for (int page : {10, 30, 50, 70, 90, 110, 130})
        QTest::newRow(qPrintable(QStringLiteral("page %1").arg(page))) << page;
}

// The check that runs in the background after a database file opens: reads
// go on at once (nothing waits for the check), the first write waits for its
// answer, and a damaged file is never written to: the write is refused with
// the message that names the file and asks for a backup, once the damage is
// reported (damageFound). A sound file is written as usual.
void tst_ConnectionFaults::backgroundCheck()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(int, page);
    if (engine != QLatin1String("sqlite"))
        QSKIP("a database file matter");
    TestDatabase db(engine);
    const auto [pageSize, pages] = smallAndNotes(db);
    QVERIFY(pages > page);
    if (page > 0)
        damagePage(db.filePath(), page, pageSize);
    const QByteArray before = fileHash(db.filePath());

    auto d = Connection::create();
    d->Open(db.connectionString());
    QSignalSpy found(d.get(), &Connection::damageFound);
    d->startBackgroundCheck();
    // The first list does not wait for the check.
    QCOMPARE(d->scalar(QStringLiteral("select Name from Small")).toString(), QStringLiteral("a"));
    bool thrown = false;
    try {
        Transaction t(*d);
        d->Execute(QStringLiteral("insert into Small (Name) values ('b')"));
        t.commit();
    } catch (const Error &e) {
        thrown = true;
        QVERIFY2(e.description().contains(QLatin1String("\"") + db.filePath() + QLatin1String("\" is damaged")),
                 qPrintable(e.description()));
        QVERIFY(e.description().contains(QLatin1String("Restore the database from a backup copy")));
    }
    QVERIFY(!d->backgroundCheckPending());
    if (page == 0) {
        QVERIFY(!thrown);
        QCOMPARE(found.count(), 0);
        QCOMPARE(d->scalar(QStringLiteral("select count(*) from Small")).toInt(), 2);
        return;
    }
    QVERIFY(thrown);
    QVERIFY(d->isDamaged());
    QCOMPARE(found.count(), 1);
    QVERIFY(found.first().first().toString().contains(QLatin1String("Restore the database from a backup copy")));
    QVERIFY_THROWS_EXCEPTION(Error, d->Execute(QStringLiteral("insert into Small (Name) values ('c')")));
    d->Close();
    QCOMPARE(fileHash(db.filePath()), before);
}

// The damage of a file is found once per run and said once: a connection
// opened again on the same file (as the program reconnects after a refused
// save) refuses every write from the start, in one message that says the
// file is damaged and nothing was saved, without reading the file through
// again and without reporting the damage again. A sound file put in its
// place (a restored backup) is written as usual.
void tst_ConnectionFaults::damageFoundOncePerFile()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("a database file matter");
    TestDatabase db(engine);
    const int pageSize = smallAndNotes(db).first;
    const QString sound = db.filePath() + QStringLiteral(".sound");
    QVERIFY(QFile::copy(db.filePath(), sound));
    damagePage(db.filePath(), 50, pageSize);
    const QByteArray before = fileHash(db.filePath());

    const auto refusal = [&](Connection &conn) {
        try {
            Transaction t(conn);
            conn.Execute(QStringLiteral("insert into Small (Name) values ('b')"));
            t.commit();
        } catch (const Error &e) {
            return e.description();
        }
        return QString();
    };
    const QString refused = QStringLiteral("The database file \"%1\" is damaged (").arg(db.filePath());
    const QString nothingSaved = QStringLiteral("), so nothing was saved. Restore the database from a backup copy.");

    QStringList found;
    for (int run = 0; run < 3; ++run) {
        auto d = Connection::create();
        d->Open(db.connectionString());
        QObject::connect(d.get(), &Connection::damageFound, d.get(), [&found](const QString &m) { found << m; });
        QStringList statements;
        d->setStatementLog([&statements](const QString &sql) { statements << sql; });
        d->startBackgroundCheck();
        // Known from the first run on: not read through again.
        QCOMPARE(d->isDamaged(), run > 0);
        QCOMPARE(d->backgroundCheckPending(), run == 0);
        QCOMPARE(d->scalar(QStringLiteral("select Name from Small")).toString(), QStringLiteral("a"));
        const QString message = refusal(*d);
        QVERIFY2(message.startsWith(refused) && message.endsWith(nothingSaved), qPrintable(message));
        QVERIFY(d->isDamaged());
        QCOMPARE(found.size(), 1);
        QVERIFY(found.first().contains(QLatin1String("Restore the database from a backup copy")));
        QCOMPARE(statements, QStringList{QStringLiteral("select Name from Small")});
        d->Close();
    }
    QCOMPARE(fileHash(db.filePath()), before);

    // The backup put in place of the damaged file is a sound file again.
    QVERIFY(QFile::remove(db.filePath()));
    QVERIFY(QFile::copy(sound, db.filePath()));
    auto e = Connection::create();
    e->Open(db.connectionString());
    e->startBackgroundCheck();
    QVERIFY(!e->isDamaged());
    QCOMPARE(refusal(*e), QString());
    QCOMPARE(e->scalar(QStringLiteral("select count(*) from Small")).toInt(), 2);
    QCOMPARE(found.size(), 1);
    e->Close();
}

void tst_ConnectionFaults::texts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("message"); // part of the refusal; "" when accepted
    const QString nul = QStringLiteral("nul") + QChar(0) + QStringLiteral("tail");
    const QString insert = QStringLiteral("insert into Party (Code, Name) values (?, ?)");
    QTest::newRow("NUL in an insert") << insert << QVariantList{QStringLiteral("X"), nul}
                                      << QStringLiteral("for the field 'Name' holds a NUL character");
    QTest::newRow("NUL in a look-up") << QStringLiteral("select K from Party where Name = ?") << QVariantList{nul}
                                      << QStringLiteral("for the field 'Name' holds a NUL character");
    QTest::newRow("NUL in an update") << QStringLiteral("update Party set Name = ? where K = ?")
                                      << QVariantList{nul, 1} << QStringLiteral("'Name' holds a NUL");
    QTest::newRow("NUL in an expression") << QStringLiteral("select K from Party where Name = 'a' || ?")
                                          << QVariantList{nul} << QStringLiteral("parameter 1 of the statement");
    QTest::newRow("longer than the column")
        << insert << QVariantList{QStringLiteral("X"), QString(21, u'n')}
        << QStringLiteral("The field 'Party.Name' is too small to accept the amount of data you attempted to add: "
                          "21 characters where it holds at most 20.");
    QTest::newRow("a megabyte") << insert << QVariantList{QString(1 << 20, u'c'), QStringLiteral("n")}
                                << QStringLiteral("The field 'Party.Code' is too small");
    QTest::newRow("update longer than the column") << QStringLiteral("UPDATE Party SET Code = ?, Name=? WHERE K = ?")
                                                   << QVariantList{QStringLiteral("X"), QString(30, u'n'), 1}
                                                   << QStringLiteral("'Party.Name' is too small");
    QTest::newRow("exactly the size") << insert << QVariantList{QString(10, u'c'), QString(20, QChar(0x00e9))}
                                      << QString();
    QTest::newRow("characters, not bytes or UTF-16 units")
        << insert << QVariantList{QStringLiteral("X"), QString::fromUcs4(U"\U0001F600").repeated(20)}
        << QString();
    QTest::newRow("a long look-up is a look-up") << QStringLiteral("select K from Party where Name = ?")
                                                 << QVariantList{QString(5000, u'n')} << QString();
}

// NUL characters and over-long texts are refused alike on both engines, with
// a message naming the field, and never matched to another row.
void tst_ConnectionFaults::texts()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, message);
    TestDatabase db(engine);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE Party (K {key}, Code {text}, Name {text});"
                                  "CREATE INDEX Party_Name ON Party (Name)")));
    TextChecks::registerTextSize(QStringLiteral("Party"), QStringLiteral("Code"), 10);
    TextChecks::registerTextSize(QStringLiteral("Party"), QStringLiteral("Name"), 20);
    ConnectionPtr c = db.connection();
    c->Execute(QStringLiteral("insert into Party (Code, Name) values ('N', 'nul')"));

    const qint64 rows = c->scalar(QStringLiteral("select count(*) from Party")).toLongLong();
    QString error;
    QueryResult found;
    try {
        if (sql.startsWith(QLatin1String("select")))
            found = c->query(sql, params);
        else
            c->Execute(sql, params);
    } catch (const Error &e) {
        error = e.description();
        QCOMPARE(c->Errors().value(0).Description, error); // shown by the error list as well
    }
    if (message.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(found.rows, 0);
    }
    QCOMPARE(c->scalar(QStringLiteral("select count(*) from Party")).toLongLong(),
             rows + (message.isEmpty() && sql.startsWith(QLatin1String("insert")) ? 1 : 0));
    QCOMPARE(c->scalar(QStringLiteral("select Name from Party where K = 1")).toString(), QStringLiteral("nul"));

    // The same through a recordset's write.
    if (sql == QLatin1String("insert into Party (Code, Name) values (?, ?)")) {
        auto rs = Recordset::create();
        rs->Open(QStringLiteral("select * from Party where K = 1"), c, adOpenKeyset, adLockOptimistic);
        rs->setValue(u"Name", params.value(1));
        rs->setValue(u"Code", params.value(0));
        if (message.isEmpty()) {
            rs->Update();
        } else {
            QVERIFY_THROWS_EXCEPTION(Error, rs->Update());
            QVERIFY(c->Errors().value(0).Description.contains(message));
        }
    }
}

void tst_ConnectionFaults::parameterTargets_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("targets"); // "table.column", ".column" or ""
    QTest::newRow("insert") << QStringLiteral("INSERT INTO \"Customer\" (CustomNomer,[FullName], Credit) VALUES (?, ?, 0)")
                            << QStringList{"Customer.CustomNomer", "Customer.FullName"};
    QTest::newRow("insert with an expression") << QStringLiteral("insert into T (A, B, C) values (?, upper(?), ?)")
                                               << QStringList{"T.A", "", "T.C"};
    QTest::newRow("update") << QStringLiteral("update T set A = ?, B = ? || 'x', C=? where K = ? and N like ?")
                            << QStringList{"T.A", ".B", "T.C", ".K", ".N"};
    QTest::newRow("literal with a question mark") << QStringLiteral("select * from T where A = '?' and T.B = ?")
                                                  << QStringList{".B"};
    QTest::newRow("select with comparisons") << QStringLiteral("select * from T where A >= ? or B <> ? or C in (?)")
                                             << QStringList{".A", ".B", ""};
}

void tst_ConnectionFaults::parameterTargets()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no database involved");
    QFETCH(QString, sql);
    QFETCH(QStringList, targets);
    QStringList got;
    for (const TextChecks::Target &t : TextChecks::parameterTargets(sql))
        got << (t.column.isEmpty() ? QString() : t.table + u'.' + t.column);
    QCOMPARE(got, targets);
}

namespace {

int connectionFaultsMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString worker = qEnvironmentVariable("TRO_SAVE_WORKER");
    if (!worker.isEmpty())
        return runSaveWorker(worker, qEnvironmentVariableIntValue("TRO_SAVE_COUNT"));
    tst_ConnectionFaults t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(connectionFaultsMain)

#include "tst_connection_faults.moc"
