#pragma once

#include "platform/ado/Connection.h"

#include <QStringList>
#include <QTemporaryDir>


// A fresh database for one test, on either engine. A test executable whose
// cases run on both engines adds the engine once for all of them:
//
//   void tst_X::initTestCase_data() { TestSupport::addEngineRows(); }
//   void tst_X::edit_data()
//   {
//       QTest::addColumn<int>("count");
//       QTest::newRow("two") << 2;
//   }
//   void tst_X::edit()
//   {
//       TRO_FETCH_GLOBAL_ENGINE(engine);    // QFETCH_GLOBAL, and QSKIP for "postgres" without a server
//       TestSupport::TestDatabase db(engine);
//       db.exec(db.ddl("CREATE TABLE T (K {key}, Name {text}, Qty {double}, D {date}, Pic {blob})"));
//       ado::ConnectionPtr c = db.connection();
//       ...
//   }
//
// "sqlite": an empty database file in a temporary folder (no database password).
// "postgres": a uniquely named database created on TRO_PG_CONNINFO with the
// citext extension and the server functions (Connection::installServerFunctions),
// dropped (forcibly) when the object goes.
namespace TestSupport {

// "sqlite", then "postgres".
QStringList engines();

// The "engine" column with one row per engine: the global data of a test
// executable (initTestCase_data) or a test's own data.
void addEngineRows();

class TestDatabase
{
public:
    // Bare: on the server, an empty database as CREATE DATABASE leaves it,
    // without the extension and the server functions (as a user's new one).
    enum Setup { Prepared, Bare };
    explicit TestDatabase(const QString &engine, Setup setup = Prepared);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // TRO_PG_CONNINFO is set.
    static bool serverAvailable();
    // Runs a statement on the server's administration database, for what a
    // session cannot do to its own database.
    static void runOnServer(const QString &sql);

    bool isServer() const { return m_server; }
    // The open connection of the test.
    ado::ConnectionPtr connection() const { return m_conn; }
    // A connection string for this database as the program builds them
    // (database file, or server with host, database and user).
    QString connectionString() const { return m_connString; }
    // A second, separate connection to the same database.
    ado::ConnectionPtr openAnother() const;
    // The database file ("" on the server).
    QString filePath() const { return m_file; }
    QString databaseName() const { return m_dbName; }

    // Runs a script of statements on the test's connection.
    void exec(const QString &script) const;
    // Replaces the type words of a test table for the engine:
    //   {key}    autonumber primary key      {text}   case-insensitive text
    //   {int}    whole number                {double} number
    //   {date}   date and time               {blob}   binary (pictures)
    QString ddl(QString text) const;

private:
    bool m_server = false;
    QTemporaryDir m_dir;
    QString m_file;
    QString m_dbName;
    QString m_connString;
    ado::ConnectionPtr m_conn;
};

}

#define TRO_FETCH_GLOBAL_ENGINE(engine)                                                       \
    QFETCH_GLOBAL(QString, engine);                                                           \
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) \
        QSKIP("TRO_PG_CONNINFO is not set")

#define TRO_FETCH_ENGINE(engine)                                                              \
    QFETCH(QString, engine);                                                                  \
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) \
        QSKIP("TRO_PG_CONNINFO is not set")
