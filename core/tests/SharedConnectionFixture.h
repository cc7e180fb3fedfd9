#pragma once

#include "core/Session.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "testsupport/TestDatabase.h"

#include <QStringList>
#include <QTest>
#include <map>
#include <memory>

// One database per engine for the whole test executable, holding every base
// table as the schema describes it (made once: a server database costs most
// of a second). Each fixture empties the tables its test uses and installs
// the database as the shared connection for the test's lifetime. Call
// SharedConnectionFixture::releaseAll() from cleanupTestCase().
class SharedConnectionFixture
{
public:
    SharedConnectionFixture(const QString &engine, const QStringList &tables) : db(database(engine))
    {
        for (const QString &t : tables)
            db.connection()->Execute(QStringLiteral("delete from ") + t);
        Module1::mConn = db.connection();
        Module1::DbKind = db.isServer() ? 2 : 1;
        Module1::CurrentUserName.clear();
        Module1::CurrentUserKey = 0;
    }
    ~SharedConnectionFixture()
    {
        Module1::mConn.reset();
        Module1::CurrentUserName.clear();
        Module1::CurrentUserKey = 0;
    }
    SharedConnectionFixture(const SharedConnectionFixture &) = delete;
    SharedConnectionFixture &operator=(const SharedConnectionFixture &) = delete;

    qint64 exec(const QString &sql, const QVariantList &params = {}) const { return db.connection()->Execute(sql, params); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const { return db.connection()->scalar(sql, params); }
    qint64 count(const QString &table) const { return scalar(QStringLiteral("select count(*) from ") + table).toLongLong(); }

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
            const Schema::Engine e = slot->isServer() ? Schema::Engine::Postgres : Schema::Engine::Sqlite;
            slot->exec(Schema::createStatements(e).join(QStringLiteral(";\n")) + QLatin1Char(';'));
        }
        return *slot;
    }
};

// The data rows of a test that runs once per engine: one "engine" column.
inline void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : TestSupport::engines())
        QTest::newRow(qPrintable(e)) << e;
}
