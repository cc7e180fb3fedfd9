#pragma once

#include "platform/ado/Connection.h"

#include <QString>
#include <QStringList>

struct sqlite3;
struct pg_conn;
struct SqlRunner;

// Creates, drops and replaces the saved views of the catalogue on a database
// of either engine. A database file (SQLite) lets a view be dropped while
// other views read it; they resolve it again by name once it is back. A
// server database (PostgreSQL) refuses that, so a view is dropped together
// with every view that reads it, and those that were there are created again
// afterwards, in catalogue order.
namespace ViewInstaller {

// What the routines need of a connection.
class Target
{
public:
    virtual ~Target() = default;
    // True for a server database: PostgreSQL texts and dependants dropped
    // with the view.
    virtual bool isServer() const = 0;
    // Runs one statement; false with the engine's message on failure.
    virtual bool execute(const QString &sql, QString *error) = 0;
    // Whether a view of that name exists (names compared without case).
    virtual bool hasView(const QString &name) = 0;
};

// Target over an open SQLite handle (not owned).
class SqliteTarget : public Target
{
public:
    explicit SqliteTarget(sqlite3 *db) : m_db(db) {}
    bool isServer() const override { return false; }
    bool execute(const QString &sql, QString *error) override;
    bool hasView(const QString &name) override;

private:
    sqlite3 *m_db;
};

// Target over an open libpq connection (not owned); views go into the
// connection's current schema.
class PostgresTarget : public Target
{
public:
    explicit PostgresTarget(pg_conn *conn) : m_conn(conn) {}
    bool isServer() const override { return true; }
    bool execute(const QString &sql, QString *error) override;
    bool hasView(const QString &name) override;

private:
    pg_conn *m_conn;
};

// Target over the program's connection. Registers the spelling of every
// view and view column with the connection layer, so that a server database
// gives them back in their canonical spelling.
class ConnectionTarget : public Target
{
public:
    explicit ConnectionTarget(ado::ConnectionPtr connection);
    bool isServer() const override;
    bool execute(const QString &sql, QString *error) override;
    bool hasView(const QString &name) override;

private:
    ado::ConnectionPtr m_conn;
};

// Registers the names of the views and their columns with the connection
// layer (canonical spelling of names the server folds to lower case).
void registerViewNames();

// Target over the schema's statement runner of a database file (not owned),
// as the template and demo builders use it.
class RunnerTarget : public Target
{
public:
    explicit RunnerTarget(SqlRunner &runner) : m_runner(runner) {}
    bool isServer() const override { return false; }
    bool execute(const QString &sql, QString *error) override;
    bool hasView(const QString &name) override;

private:
    SqlRunner &m_runner;
};

// Creates one view of the catalogue with the text of the target's engine.
bool createView(Target &target, const QString &name, QString *error = nullptr);
// Creates the views in the order given; stops at the first failure.
bool createViews(Target &target, const QStringList &names, QString *error = nullptr);
// Creates those of the views that are missing, in the order given.
bool createMissingViews(Target &target, const QStringList &names, QString *error = nullptr);
// Drops a view when present. On a server database the views that read it go
// with it; `dropped` receives those of them that existed, in creation order.
bool dropView(Target &target, const QString &name, QStringList *dropped = nullptr, QString *error = nullptr);
// Drops the view when present, creates it again, and on a server database
// creates again every view that was dropped with it.
bool replaceView(Target &target, const QString &name, QString *error = nullptr);
// Replaces the views in the order given.
bool replaceViews(Target &target, const QStringList &names, QString *error = nullptr);
// Every view of the catalogue, dropped first when present, in creation
// order: what the template database file and a fresh database hold.
bool installAllViews(Target &target, QString *error = nullptr);

}
