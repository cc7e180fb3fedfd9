#include "database/views/ViewInstaller.h"

#include "database/schema/SqlRunner.h"
#include "database/views/ViewCatalogue.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace ViewInstaller {

bool SqliteTarget::execute(const QString &sql, QString *error)
{
    char *message = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
    sqlite3_free(message);
    return false;
}

bool SqliteTarget::hasView(const QString &name)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT 1 FROM sqlite_master WHERE type='view' AND name=?1 COLLATE NOCASE", -1,
                           &stmt, nullptr) != SQLITE_OK)
        return false;
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(stmt, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

bool PostgresTarget::execute(const QString &sql, QString *error)
{
    PGresult *res = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(res);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok && error)
        *error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    PQclear(res);
    return ok;
}

bool PostgresTarget::hasView(const QString &name)
{
    const QByteArray n = name.toLower().toUtf8();
    const char *values[] = {n.constData()};
    PGresult *res = PQexecParams(m_conn,
                                 "SELECT 1 FROM pg_catalog.pg_views WHERE schemaname=current_schema() AND viewname=$1",
                                 1, nullptr, values, nullptr, nullptr, 0);
    const bool found = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0;
    PQclear(res);
    return found;
}

ConnectionTarget::ConnectionTarget(ado::ConnectionPtr connection) : m_conn(std::move(connection))
{
    registerViewNames();
}

bool ConnectionTarget::isServer() const
{
    return m_conn->engine() == ado::Engine::PostgreSQL;
}

bool ConnectionTarget::execute(const QString &sql, QString *error)
{
    try {
        m_conn->executeScript(sql);
        return true;
    } catch (const ado::Error &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool ConnectionTarget::hasView(const QString &name)
{
    try {
        const QString sql = isServer()
            ? QStringLiteral("SELECT 1 FROM pg_catalog.pg_views WHERE schemaname=current_schema() AND viewname=?")
            : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='view' AND name=? COLLATE NOCASE");
        return !m_conn->scalar(sql, {isServer() ? name.toLower() : name}).isNull();
    } catch (const ado::Error &) {
        return false;
    }
}

void registerViewNames()
{
    static const bool done = [] {
        QStringList names;
        for (const ModuleSQL::ViewInfo &v : ModuleSQL::views())
            names << v.name << v.columns;
        ado::Connection::registerCanonicalNames(names);
        return true;
    }();
    Q_UNUSED(done);
}

bool RunnerTarget::execute(const QString &sql, QString *error)
{
    if (m_runner.exec(sql))
        return true;
    if (error)
        *error = m_runner.lastError();
    return false;
}

bool RunnerTarget::hasView(const QString &name)
{
    // Present when it can be read, as the upgrade's presence probe has it.
    return m_runner.count(name) >= 0;
}

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

bool createView(Target &target, const QString &name, QString *error)
{
    const QString text = ModuleSQL::viewText(name, target.isServer() ? ModuleSQL::ViewEngine::Postgres
                                                                     : ModuleSQL::ViewEngine::Sqlite);
    if (text.isEmpty())
        return fail(error, QStringLiteral("%1 is not a view of the catalogue").arg(name));
    QString message;
    if (!target.execute(text, &message))
        return fail(error, QStringLiteral("%1: %2").arg(name, message));
    return true;
}

bool createViews(Target &target, const QStringList &names, QString *error)
{
    for (const QString &name : names)
        if (!createView(target, name, error))
            return false;
    return true;
}

bool createMissingViews(Target &target, const QStringList &names, QString *error)
{
    for (const QString &name : names)
        if (!target.hasView(name) && !createView(target, name, error))
            return false;
    return true;
}

bool dropView(Target &target, const QString &name, QStringList *dropped, QString *error)
{
    if (dropped)
        dropped->clear();
    if (!target.hasView(name))
        return true;
    QString message;
    if (target.isServer()) {
        // Note the dependants that exist now: CASCADE removes them with the view.
        QStringList existing;
        for (const QString &d : ModuleSQL::dependants(name))
            if (target.hasView(d))
                existing << d;
        if (!target.execute(QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(name), &message))
            return fail(error, QStringLiteral("%1: %2").arg(name, message));
        if (dropped)
            *dropped = existing;
        return true;
    }
    if (!target.execute(QStringLiteral("DROP VIEW IF EXISTS %1").arg(name), &message))
        return fail(error, QStringLiteral("%1: %2").arg(name, message));
    return true;
}

bool replaceView(Target &target, const QString &name, QString *error)
{
    if (!ModuleSQL::view(name))
        return fail(error, QStringLiteral("%1 is not a view of the catalogue").arg(name));
    QStringList dropped;
    if (!dropView(target, name, &dropped, error))
        return false;
    if (!createView(target, name, error))
        return false;
    return createViews(target, dropped, error);
}

bool replaceViews(Target &target, const QStringList &names, QString *error)
{
    for (const QString &name : names)
        if (!replaceView(target, name, error))
            return false;
    return true;
}

bool installAllViews(Target &target, QString *error)
{
    // Drop from the top of the dependency order down, then create upwards.
    const QStringList names = ModuleSQL::viewNames();
    QString message;
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (!target.hasView(*it))
            continue;
        const QString sql = target.isServer() ? QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(*it)
                                              : QStringLiteral("DROP VIEW IF EXISTS %1").arg(*it);
        if (!target.execute(sql, &message))
            return fail(error, QStringLiteral("%1: %2").arg(*it, message));
    }
    return createViews(target, names, error);
}

}
