#include "testsupport/TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMutex>
#include <QDateTime>
#include <QRandomGenerator>
#include <QThread>
#include <QFile>
#include <libpq-fe.h>
#include <stdexcept>

namespace TestSupport {

namespace {

QHash<QString, QString> conninfoParts()
{
    QHash<QString, QString> out;
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(qgetenv("TRO_PG_CONNINFO").constData(), &err);
    if (!opts) {
        PQfreemem(err);
        return out;
    }
    for (PQconninfoOption *o = opts; o->keyword; ++o)
        if (o->val)
            out.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(opts);
    return out;
}

// The connection string of the server database named in TRO_PG_CONNINFO, or
// of another database on that server.
QString serverConnectionString(const QString &database = {})
{
    const QHash<QString, QString> p = conninfoParts();
    QString server = p.value(QStringLiteral("host"), QStringLiteral("localhost"));
    if (p.contains(QStringLiteral("port")))
        server += u',' + p.value(QStringLiteral("port"));
    const QString db = database.isEmpty() ? p.value(QStringLiteral("dbname"), QStringLiteral("postgres")) : database;
    return QStringLiteral("Provider=sqloledb.1;Data Source=%1;Initial Catalog=%2;User ID=%3;Password=%4")
        .arg(ado::Connection::quoteValue(server), ado::Connection::quoteValue(db),
             ado::Connection::quoteValue(p.value(QStringLiteral("user"))),
             ado::Connection::quoteValue(p.value(QStringLiteral("password"))));
}

// The connection to the server's administration database of the test
// program's main thread, kept open between statements: every connection costs
// the server a process of its own, and a test program creates and drops a
// database for each case. Closed when the application object goes.
struct AdminConnection
{
    ado::ConnectionPtr connection;
    bool closedForGood = false;
};

AdminConnection &mainThreadAdmin()
{
    static AdminConnection admin;
    return admin;
}

void closeMainThreadAdmin()
{
    AdminConnection &admin = mainThreadAdmin();
    if (admin.connection)
        admin.connection->Close();
    admin.connection.reset();
    admin.closedForGood = true;
}

// Runs a statement on the server's administration database.
void adminExec(const QString &sql)
{
    const QCoreApplication *app = QCoreApplication::instance();
    AdminConnection &admin = mainThreadAdmin();
    if (!app || QThread::currentThread() != app->thread() || admin.closedForGood) {
        auto once = ado::Connection::create();
        once->Open(serverConnectionString());
        once->executeScript(sql);
        once->Close();
        return;
    }
    if (!admin.connection) {
        static bool closeRegistered = false;
        if (!closeRegistered) {
            qAddPostRoutine(closeMainThreadAdmin);
            closeRegistered = true;
        }
        auto opened = ado::Connection::create();
        opened->Open(serverConnectionString());
        admin.connection = opened;
    }
    try {
        admin.connection->executeScript(sql);
    } catch (...) {
        // The next statement starts from a new connection, whatever became
        // of this one.
        admin.connection.reset();
        throw;
    }
}

// Creates a database as a copy of a template (the server's default one when
// none is named). A copy of the template's files costs the server a fraction
// of what the default strategy does, which writes every page of the template
// through the write-ahead log; servers before PostgreSQL 15 know only the
// copy and refuse the clause.
void createDatabase(const QString &name, const QString &templateName = {})
{
    static QAtomicInt strategyRefused;
    const QString from = templateName.isEmpty() ? QString() : QStringLiteral(" TEMPLATE ") + templateName;
    if (!strategyRefused.loadRelaxed()) {
        try {
            adminExec(QStringLiteral("CREATE DATABASE %1%2 STRATEGY = FILE_COPY").arg(name, from));
            return;
        } catch (const std::exception &e) {
            if (!QString::fromUtf8(e.what()).contains(QLatin1String("STRATEGY"), Qt::CaseInsensitive))
                throw;
            strategyRefused.storeRelaxed(1);
        }
    }
    adminExec(QStringLiteral("CREATE DATABASE %1%2").arg(name, from));
}

// Prepared databases are copies of a database on the server that holds the
// citext extension and the server functions and nothing else, rather than
// each installing the extension anew (about 50 ms of the server's time
// each). It is made once for all the test programs of a run, by the first
// that misses it: under a name of its own, then renamed, so that no program
// copies it half made or while a connection to it is open. Its name carries
// a digest of the functions' script: a changed script makes a new one.
QString preparedTemplateName()
{
    static const QString name = QStringLiteral("tro_prepared_%1")
                                    .arg(QString::fromLatin1(QCryptographicHash::hash(ado::Connection::serverFunctionsScript().toUtf8(),
                                                                                      QCryptographicHash::Sha1)
                                                                 .toHex()
                                                                 .left(12)));
    return name;
}

// Makes the template; what the renaming said when it failed (another test
// program may have made it first, and then its copy serves).
QString makePreparedTemplate()
{
    const QString building = QStringLiteral("tro_t_%1_template_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->bounded(1000000));
    createDatabase(building);
    try {
        auto c = ado::Connection::create();
        c->Open(serverConnectionString(building));
        c->installServerFunctions();
        c->Close();
    } catch (...) {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
        throw;
    }
    try {
        adminExec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, preparedTemplateName()));
        return {};
    } catch (const std::exception &e) {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
        return QString::fromUtf8(e.what());
    }
}

void createPreparedDatabase(const QString &name)
{
    const auto missing = [](const std::exception &e) {
        const QString said = QString::fromUtf8(e.what());
        return said.contains(preparedTemplateName()) && said.contains(QLatin1String("does not exist"));
    };
    // A copy of the template; false when there is no template yet.
    const auto copied = [&] {
        try {
            createDatabase(name, preparedTemplateName());
            return true;
        } catch (const std::exception &e) {
            if (!missing(e))
                throw;
            return false;
        }
    };
    if (copied())
        return;
    static QMutex making;
    QMutexLocker lock(&making);
    if (copied())
        return;
    const QString renaming = makePreparedTemplate();
    try {
        createDatabase(name, preparedTemplateName());
    } catch (const std::exception &e) {
        if (renaming.isEmpty() || !missing(e))
            throw;
        throw std::runtime_error(("the prepared template could not be made: " + renaming).toStdString());
    }
}

}

QStringList engines()
{
    return {QStringLiteral("sqlite"), QStringLiteral("postgres")};
}

void TestDatabase::runOnServer(const QString &sql)
{
    adminExec(sql);
}

bool TestDatabase::serverAvailable()
{
    return !qgetenv("TRO_PG_CONNINFO").isEmpty();
}

TestDatabase::TestDatabase(const QString &engine, Setup setup)
    : m_server(engine == QLatin1String("postgres"))
{
    if (!m_server) {
        // An empty file is an empty database file for the engine.
        m_file = m_dir.filePath(QStringLiteral("test.idb"));
        QFile create(m_file);
        if (!create.open(QIODevice::WriteOnly))
            throw std::runtime_error(("cannot create " + m_file).toStdString());
        create.close();
        m_connString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;")
                           .arg(ado::Connection::quoteValue(m_file));
    } else {
        static QAtomicInt counter;
        m_dbName = QStringLiteral("tro_t_%1_%2_%3")
                       .arg(QCoreApplication::applicationPid())
                       .arg(counter.fetchAndAddRelaxed(1))
                       .arg(QRandomGenerator::global()->bounded(1000000));
        if (setup == Prepared)
            createPreparedDatabase(m_dbName);
        else
            createDatabase(m_dbName);
        m_connString = serverConnectionString(m_dbName);
    }
    m_conn = ado::Connection::create();
    m_conn->Open(m_connString);
}

TestDatabase::~TestDatabase()
{
    m_conn->Close();
    m_conn.reset();
    if (m_server) {
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_dbName));
        } catch (const std::exception &e) {
            qWarning("Cannot drop test database %s: %s", qPrintable(m_dbName), e.what());
        }
    }
}

ado::ConnectionPtr TestDatabase::openAnother() const
{
    auto c = ado::Connection::create();
    c->Open(m_connString);
    return c;
}

void TestDatabase::exec(const QString &script) const
{
    m_conn->executeScript(script);
}

QString TestDatabase::ddl(QString text) const
{
    if (m_server) {
        text.replace(QLatin1String("{key}"), QLatin1String("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
        text.replace(QLatin1String("{text}"), QLatin1String("citext"));
        text.replace(QLatin1String("{int}"), QLatin1String("integer"));
        text.replace(QLatin1String("{double}"), QLatin1String("double precision"));
        text.replace(QLatin1String("{date}"), QLatin1String("timestamp"));
        text.replace(QLatin1String("{blob}"), QLatin1String("bytea"));
    } else {
        text.replace(QLatin1String("{key}"), QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
        text.replace(QLatin1String("{text}"), QLatin1String("VARCHAR(50) COLLATE NOCASE"));
        text.replace(QLatin1String("{int}"), QLatin1String("INTEGER"));
        text.replace(QLatin1String("{double}"), QLatin1String("DOUBLE"));
        text.replace(QLatin1String("{date}"), QLatin1String("DATETIME"));
        text.replace(QLatin1String("{blob}"), QLatin1String("LONGBINARY"));
    }
    return text;
}

}
