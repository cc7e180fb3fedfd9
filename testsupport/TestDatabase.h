#pragma once

#include "platform/ado/Connection.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>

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

// The statements a run sends on a connection, in order (texts as given).
QStringList statementsOf(ado::Connection &connection, const std::function<void()> &run);

// While it lives, the statement numbered `index` (from 0) of those the
// connection sends from now on fails before it reaches the engine, with an
// ado::Error of `description` from "Server database", as a statement fails
// when the server refuses it or the user cancels it.
class FailingStatement
{
public:
    FailingStatement(ado::Connection &connection, qsizetype index, const QString &description);
    ~FailingStatement();
    FailingStatement(const FailingStatement &) = delete;
    FailingStatement &operator=(const FailingStatement &) = delete;
    // The statement was sent (and failed).
    bool reached() const { return m_sent > m_index; }

private:
    ado::Connection &m_connection;
    qsizetype m_index;
    qsizetype m_sent = 0;
};

// One statement of a save failing (failEachStatement).
struct StatementFailure
{
    qsizetype index = 0;      // among the save's statements, from 0
    QString statement;        // its text
    bool afterCommit = false; // the save's writes were committed before it
    QString description;      // the failure's text
    // "statement 3 (select …)", for the test's messages.
    QString where() const;
    // Runs the save on the connection with this statement failing; the text
    // of an error the save let out, "" when it let none out. Fails the test
    // when the save did not reach the statement.
    QString run(ado::Connection &connection, const std::function<void()> &save) const;
    // Checks the save's ending: it let no error out (`escaped` empty); before
    // the commit it failed (`failed`) and stored nothing, after it the
    // document stands (`saved`), stored once (`stored` rows of its number);
    // either way the user was told in one message that holds the failure.
    void check(const QString &escaped, bool saved, bool failed, int stored, const QStringList &messages) const;
};

// Fails each statement of a save in turn, as one does when the server
// refuses it or the user cancels it. `round` sets up a fresh database and
// document each time: given no failure it saves and returns the statements
// the save sent (statementsOf); given one, it saves with that failure
// (StatementFailure::run) and checks the outcome. The statements are those of
// the second of two rounds without failure, on a connection that has read
// once already what a connection reads once.
void failEachStatement(const std::function<QStringList(const StatementFailure *failure)> &round);

}

#define TRO_FETCH_GLOBAL_ENGINE(engine)                                                       \
    QFETCH_GLOBAL(QString, engine);                                                           \
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) \
        QSKIP("TRO_PG_CONNINFO is not set")

#define TRO_FETCH_ENGINE(engine)                                                              \
    QFETCH(QString, engine);                                                                  \
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) \
        QSKIP("TRO_PG_CONNINFO is not set")
