#pragma once

#include "database/schema/SqlRunner.h"
#include "database/views/ViewInstaller.h"
#include "platform/ado/Connection.h"

// The schema's statement runner and the view installer's target over the
// program's own connection, so that seed rows, upgrade rows and views are
// written the same way on a database file and on a server database.

// SqlRunner over an open ado::Connection (shared, not owned exclusively).
class AdoRunner : public SqlRunner
{
public:
    explicit AdoRunner(ado::ConnectionPtr conn) : m_conn(std::move(conn)) {}
    bool exec(const QString &sql, const QVariantList &params = {}) override;
    qint64 count(const QString &table) override;
    QString lastError() const override { return m_error; }

private:
    ado::ConnectionPtr m_conn;
    QString m_error;
};

// ViewInstaller target over an open ado::Connection: PostgreSQL texts and
// dependants dropped with a view on a server database, SQLite texts on a file.
// Unlike ViewInstaller::ConnectionTarget it may run inside a transaction: each
// statement gets a savepoint there, so a failed probe does not abort the
// server's transaction.
class AdoViewTarget : public ViewInstaller::Target
{
public:
    explicit AdoViewTarget(ado::ConnectionPtr conn);
    bool isServer() const override;
    bool execute(const QString &sql, QString *error) override;
    bool hasView(const QString &name) override;

private:
    ado::ConnectionPtr m_conn;
};
