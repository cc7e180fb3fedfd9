/*
 * Keeps databases in a static map keyed by engine name. A fixture's constructor looks its database
 * up, builds it on first use, adds the views it still lacks, empties its tables and points
 * Module1's globals at it. The destructor clears those globals but leaves the database in the map,
 * so a test's rows stay until the next fixture's reset(). releaseAll() destroys the databases, and
 * as a fixture holds a reference to one, no fixture may be alive by then.
 */
#include "testsupport/SharedConnectionFixture.h"

#include "core/Session.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"

#include <QSet>

#include <map>
#include <memory>
#include <stdexcept>

namespace {

struct Shared
{
    std::unique_ptr<TestSupport::TestDatabase> db;
    QSet<QString> views; // views installed so far
};

std::map<QString, Shared> &databases()
{
    static std::map<QString, Shared> all;
    return all;
}

TestSupport::TestDatabase &database(const QString &engine, const QStringList &views)
{
    Shared &slot = databases()[engine];
    // operator[] makes an empty slot for a new engine, so a null pointer here means that the
    // schema is still to be made.
    if (!slot.db) {
        slot.db = std::make_unique<TestSupport::TestDatabase>(engine);
        const ado::Engine e = slot.db->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
        if (!slot.db->isServer()) // a throw-away file: no need to wait for the disk
            slot.db->exec(QStringLiteral("PRAGMA synchronous=OFF"));
        slot.db->exec(Schema::createStatements(e).join(QStringLiteral(";\n")) + QLatin1Char(';'));
    }
    // If one fixture asks for A and B and the next for B and C, the second installs C alone. Names
    // enter the set only after the installation succeeds, so a failed one is tried again.
    QStringList missing;
    for (const QString &v : views)
        if (!slot.views.contains(v))
            missing << v;
    if (!missing.isEmpty()) {
        QString error;
        if (!ViewInstaller::createMissingViews(*slot.db->connection(), missing, &error))
            throw std::runtime_error(("views: " + error).toStdString());
        for (const QString &v : missing)
            slot.views.insert(v);
    }
    return *slot.db;
}

} // namespace

SharedConnectionFixture::SharedConnectionFixture(const QString &engine, const QStringList &views)
    : db(database(engine, views))
{
    // Emptying comes before the globals are set: if it throws, the destructor does not run, and
    // Module1 is still untouched.
    reset(db);
    Module1::mConn = db.connection();
    Module1::DbKind = db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    Module1::CurrentUserName.clear();
    Module1::CurrentUserKey = 0;
}

SharedConnectionFixture::~SharedConnectionFixture()
{
    Module1::mConn.reset();
    Module1::DbKind = ado::Engine::None;
    Module1::CurrentUserName.clear();
    Module1::CurrentUserKey = 0;
}

QStringList SharedConnectionFixture::rows(const QString &sql) const
{
    const ado::QueryResult r = db.connection()->query(sql);
    QStringList out;
    const size_t n = r.columns.size();
    for (qsizetype row = 0; row < r.rows; ++row) {
        QStringList cells;
        for (size_t c = 0; c < n; ++c) {
            const QVariant v = r.value(row, int(c));
            // An invalid QVariant stands for Null, while an empty text gives an empty cell: 1,
            // Null and '' become "1|NULL|".
            cells << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
        }
        out << cells.join(u'|');
    }
    return out;
}

void SharedConnectionFixture::reset(TestSupport::TestDatabase &db)
{
    const ado::ConnectionPtr c = db.connection();
    // One round trip finds the tables that hold rows; a case touches few.
    QStringList probes;
    // Each probe yields its table's name or no row at all, so with only one table filled the union
    // returns one name and one DELETE follows.
    for (const Schema::Table &t : Schema::tables())
        probes << QStringLiteral("SELECT '%1' WHERE EXISTS (SELECT 1 FROM %1)").arg(t.name);
    const ado::QueryResult used = c->query(probes.join(QStringLiteral(" UNION ALL ")));
    QStringList deletes;
    for (qsizetype i = 0; i < used.rows; ++i)
        deletes << QStringLiteral("DELETE FROM ") + used.value(i, 0).toString();
    // Keys start at 1 again, as on a fresh database.
    if (db.isServer()) {
        // The false marks the value as not yet handed out, so the next key is 1 and not 2. A
        // sequence not used yet has a Null last_value and is passed over.
        deletes << QStringLiteral("SELECT setval(format('%I.%I', schemaname, sequencename), 1, false) FROM pg_sequences "
                                  "WHERE schemaname = current_schema() AND last_value IS NOT NULL");
    } else if (!c->scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'")).isNull()) {
        // SQLite creates this table along with the first AUTOINCREMENT table, so its presence is
        // checked before deleting from it.
        deletes << QStringLiteral("DELETE FROM sqlite_sequence");
    }
    c->executeScript(deletes.join(QStringLiteral(";\n")));
}

void SharedConnectionFixture::releaseAll()
{
    databases().clear();
}

QStringList viewsWithTheirSources(const QStringList &names)
{
    QStringList all;
    QStringList todo = names;
    while (!todo.isEmpty()) {
        const QString name = todo.takeLast();
        // A view read by several others is taken once, and views that read each other cannot keep
        // the loop going. The order of the walk does not matter, as the result is sorted at the
        // end.
        if (all.contains(name))
            continue;
        all << name;
        if (const ModuleSQL::ViewInfo *v = ModuleSQL::view(name))
            todo << v->reads;
    }
    return ModuleSQL::inCreationOrder(all);
}

namespace {

// Drops the document triggers a database holds (an earlier test's schema
// upgrade on the shared database may have made them).
void dropDocumentTriggers(const TestSupport::TestDatabase &db)
{
    // IF EXISTS lets this run whether or not the triggers are there. PostgreSQL names triggers per
    // table, so its statement needs the table too.
    for (const Schema::Trigger &t : Schema::triggers(db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite))
        db.exec(db.isServer() ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(t.name, t.table)
                              : QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(t.name));
}

}

DocumentTriggers::DocumentTriggers(const SharedConnectionFixture &fx) : m_db(fx.db)
{
    dropDocumentTriggers(m_db);
    m_db.exec(Schema::triggerScript(m_db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite));
}

DocumentTriggers::~DocumentTriggers()
{
    // An exception leaving a destructor would end the test program, so a failed drop is only a
    // warning.
    try {
        dropDocumentTriggers(m_db);
    } catch (const std::exception &e) {
        qWarning("The document triggers were not dropped: %s", e.what());
    }
}
