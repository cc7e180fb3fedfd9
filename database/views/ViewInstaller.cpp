/*
 * Creates, drops and replaces the catalogue's views on an open connection. Each statement goes
 * through one guard that turns a database error into a false result with a message, and that uses
 * a savepoint when the caller has a transaction open. The difference that shapes the code is
 * dropping: on a server the views reading the dropped one go with it and have to be made again,
 * while a database file leaves them in place. Functions taking several names stop at the first
 * failure, so names must come in creation order.
 */
#include "database/views/ViewInstaller.h"
#include "platform/ado/TextChecks.h"
#include "platform/ado/Transaction.h"

#include "database/views/ViewCatalogue.h"
#include "platform/ado/AdoTypes.h"

#include <optional>

namespace ViewInstaller {

namespace {

// Always returns false, so a caller can set the message and leave in one statement; the error
// pointer may be null.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

bool isServer(const ado::Connection &c)
{
    return c.engine() == ado::Engine::PostgreSQL;
}

// Runs a statement inside a savepoint when a transaction is open: a failed
// statement on the server aborts the whole transaction otherwise.
template<typename F>
bool guarded(ado::Connection &c, QString *error, F &&f)
{
    // Only ado::Error becomes a false result; any other exception passes through to the caller.
    try {
        // Inside a caller's transaction the step is a savepoint of its own.
        std::optional<ado::Transaction> savepoint;
        // The savepoint lives inside the try block, so after a failure it is destroyed before the
        // handler runs. With no transaction open none is made.
        if (c.transactionDepth() > 0)
            savepoint.emplace(c);
        f();
        if (savepoint)
            savepoint->commit();
        return true;
    } catch (const ado::Error &e) {
        if (error)
            *error = e.description();
        return false;
    }
}

// View texts are already written for their engine: they go to it unchanged.
bool execute(ado::Connection &c, const QString &sql, QString *error)
{
    return guarded(c, error, [&] { c.executeScript(sql); });
}

} // namespace

namespace {

// Besides returning the names, registers each view's own column spellings, since views may spell
// the same column differently.
QStringList catalogueViewNames()
{
    QStringList names;
    for (const ModuleSQL::ViewInfo &v : ModuleSQL::views()) {
        names << v.name << v.columns;
        ado::TextChecks::registerColumnSpellings(v.name, v.columns);
    }
    return names;
}

// Read at the first lookup, however the connection was opened.
const bool viewNamesAdded = ado::Connection::addCanonicalNameSource(catalogueViewNames);

}

void registerViewNames()
{
    // The static initializer makes the registration run once, however many views are created.
    static const bool done = [] {
        QStringList names;
        for (const ModuleSQL::ViewInfo &v : ModuleSQL::views()) {
            names << v.name << v.columns;
            ado::TextChecks::registerColumnSpellings(v.name, v.columns);
        }
        ado::Connection::registerCanonicalNames(names);
        return true;
    }();
    Q_UNUSED(done);
}

bool hasView(ado::Connection &c, const QString &name)
{
    QVariant found;
    // A failed query counts as "no such view", because the error is dropped and the result is
    // false. PostgreSQL folds unquoted names to lower case, hence the lowered name there; SQLite
    // compares without case instead.
    const bool ok = guarded(c, nullptr, [&] {
        found = isServer(c) ? c.scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_views "
                                                      "WHERE schemaname=current_schema() AND viewname=?"),
                                       {name.toLower()})
                            : c.scalar(QStringLiteral("SELECT 1 FROM sqlite_master "
                                                      "WHERE type='view' AND name=? COLLATE NOCASE"),
                                       {name});
    });
    return ok && !found.isNull();
}

// The statement is a plain CREATE VIEW, which fails when the view is already there, so callers
// drop it or probe for it first.
bool createView(ado::Connection &c, const QString &name, QString *error)
{
    registerViewNames();
    const QString text = ModuleSQL::viewText(name, isServer(c) ? ado::Engine::PostgreSQL
                                                               : ado::Engine::SQLite);
    if (text.isEmpty())
        return fail(error, QStringLiteral("%1 is not a view of the catalogue").arg(name));
    QString message;
    if (!execute(c, text, &message))
        return fail(error, QStringLiteral("%1: %2").arg(name, message));
    return true;
}

bool createViews(ado::Connection &c, const QStringList &names, QString *error)
{
    // Views made before a failure are not dropped again here; undoing them is up to the caller's
    // transaction.
    for (const QString &name : names)
        if (!createView(c, name, error))
            return false;
    return true;
}

bool createMissingViews(ado::Connection &c, const QStringList &names, QString *error)
{
    // Only existence is tested: a view that is present keeps its text even if the catalogue's
    // differs.
    for (const QString &name : names)
        if (!hasView(c, name) && !createView(c, name, error))
            return false;
    return true;
}

bool dropView(ado::Connection &c, const QString &name, QStringList *dropped, QString *error)
{
    // Cleared first, so the list is empty on each early return. A missing view counts as success.
    if (dropped)
        dropped->clear();
    if (!hasView(c, name))
        return true;
    QString message;
    if (isServer(c)) {
        // Note the dependants that exist now: CASCADE removes them with the view.
        QStringList existing;
        // dependants() answers in creation order, so the noted names can go straight to
        // createViews().
        for (const QString &d : ModuleSQL::dependants(name))
            if (hasView(c, d))
                existing << d;
        if (!execute(c, QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(name), &message))
            return fail(error, QStringLiteral("%1: %2").arg(name, message));
        if (dropped)
            *dropped = existing;
        return true;
    }
    // SQLite keeps the views that read a dropped one, so nothing is noted and they work again once
    // the view is recreated.
    if (!execute(c, QStringLiteral("DROP VIEW IF EXISTS %1").arg(name), &message))
        return fail(error, QStringLiteral("%1: %2").arg(name, message));
    return true;
}

bool replaceView(ado::Connection &c, const QString &name, QString *error)
{
    // Checked before the drop, so that an unknown name cannot remove a view that could not be made
    // again.
    if (!ModuleSQL::view(name))
        return fail(error, QStringLiteral("%1 is not a view of the catalogue").arg(name));
    QStringList dropped;
    if (!dropView(c, name, &dropped, error))
        return false;
    if (!createView(c, name, error))
        return false;
    // The view has to exist before its dependants are created. On a database file the list is
    // empty and this does nothing.
    return createViews(c, dropped, error);
}

bool replaceViews(ado::Connection &c, const QStringList &names, QString *error)
{
    // On a server a view can be rebuilt more than once: if B reads A, replacing A remakes B, and
    // B's own turn remakes it again.
    for (const QString &name : names)
        if (!replaceView(c, name, error))
            return false;
    return true;
}

bool installAllViews(ado::Connection &c, QString *error)
{
    // Drop from the top of the dependency order down, then create upwards.
    const QStringList names = ModuleSQL::viewNames();
    QString message;
    // The reverse of creation order means the catalogue views reading a view are gone before it is
    // dropped.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (!hasView(c, *it))
            continue;
        const QString sql = isServer(c) ? QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(*it)
                                        : QStringLiteral("DROP VIEW IF EXISTS %1").arg(*it);
        if (!execute(c, sql, &message))
            return fail(error, QStringLiteral("%1: %2").arg(*it, message));
    }
    return createViews(c, names, error);
}

}
