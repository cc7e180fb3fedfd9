#include "database/upgrade/AdoAdapters.h"

#include "platform/ado/AdoTypes.h"

namespace {

// Runs a statement inside a savepoint when a transaction is open: a failed
// statement on the server aborts the whole transaction otherwise.
template<typename F>
bool guardedStatement(ado::Connection &c, QString *error, F &&f)
{
    const bool nested = c.transactionDepth() > 0;
    if (nested)
        c.BeginTrans();
    try {
        f();
        if (nested)
            c.CommitTrans();
        return true;
    } catch (const ado::Error &e) {
        if (error)
            *error = e.description();
        if (nested) {
            try {
                c.RollbackTrans();
            } catch (const ado::Error &) {
            }
        }
        return false;
    }
}

}

bool AdoRunner::exec(const QString &sql, const QVariantList &params)
{
    m_error.clear();
    return guardedStatement(*m_conn, &m_error, [&] { m_conn->Execute(sql, params); });
}

qint64 AdoRunner::count(const QString &table)
{
    m_error.clear();
    qint64 n = -1;
    // The name is the program's own table name, never outside input.
    guardedStatement(*m_conn, &m_error, [&] {
        n = m_conn->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    });
    return n;
}

AdoViewTarget::AdoViewTarget(ado::ConnectionPtr conn) : m_conn(std::move(conn))
{
    ViewInstaller::registerViewNames();
}

bool AdoViewTarget::isServer() const
{
    return m_conn->engine() == ado::Engine::PostgreSQL;
}

bool AdoViewTarget::execute(const QString &sql, QString *error)
{
    // View texts are already written for their engine: they go to it unchanged.
    return guardedStatement(*m_conn, error, [&] { m_conn->executeScript(sql); });
}

bool AdoViewTarget::hasView(const QString &name)
{
    QVariant found;
    const bool ok = guardedStatement(*m_conn, nullptr, [&] {
        found = isServer()
                    ? m_conn->scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_views "
                                                    "WHERE schemaname=current_schema() AND viewname=?"),
                                     {name.toLower()})
                    : m_conn->scalar(QStringLiteral("SELECT 1 FROM sqlite_master "
                                                    "WHERE type='view' AND name=? COLLATE NOCASE"),
                                     {name});
    });
    return ok && !found.isNull();
}
