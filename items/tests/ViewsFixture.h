/*
 * Lends each test a database kept in a static map under its engine's name. The constructor fetches
 * that entry, which is built on first use, empties the listed tables and points the Module1
 * globals at the connection. The destructor resets the globals but keeps the database for the next
 * fixture. As there is one set of globals, the lifetimes of two fixtures must not overlap.
 */
#pragma once
// One database per engine and test executable with every base table and
// every saved view, made once; each fixture empties the tables its test fills
// and installs the database as the shared connection for the test's lifetime.

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "testsupport/TestDatabase.h"

#include <QtTest>
#include <map>
#include <memory>

class ViewsFixture
{
public:
    ViewsFixture(const QString &engine, const QStringList &tables) : db(database(engine))
    {
        // Tables are emptied in the order given; rows an earlier test left in a table not listed
        // here stay.
        for (const QString &t : tables)
            db.connection()->Execute(QStringLiteral("delete from ") + t);
        Module1::mConn = db.connection();
        Module1::DbKind = db.isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    }
    ~ViewsFixture()
    {
        Module1::mConn.reset();
        Module1::DbKind = ado::Engine::None;
    }
    ViewsFixture(const ViewsFixture &) = delete;
    ViewsFixture &operator=(const ViewsFixture &) = delete;

    void exec(const QString &sql) const { db.exec(sql); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const { return db.connection()->scalar(sql, params); }
    bool isServer() const { return db.isServer(); }

    // Destroys the databases that the db references point to, so no fixture may be alive when this
    // runs.
    static void releaseAll() { databases().clear(); }

    TestSupport::TestDatabase &db;

private:
    static std::map<QString, std::unique_ptr<TestSupport::TestDatabase>> &databases()
    {
        static std::map<QString, std::unique_ptr<TestSupport::TestDatabase>> all;
        return all;
    }
    static TestSupport::TestDatabase &database(const QString &engine)
    {
        auto &slot = databases()[engine];
        if (!slot) {
            slot = std::make_unique<TestSupport::TestDatabase>(engine);
            const auto kind = slot->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
            slot->exec(Schema::ddlScript(kind).remove(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext;")));
            QString error;
            // Without its views the database is of no use to a later test, so a failure ends the
            // whole executable.
            if (!ViewInstaller::createViews(*slot->connection(), ModuleSQL::viewNames(), &error))
                qFatal("views: %s", qPrintable(error));
        }
        return *slot;
    }
};
