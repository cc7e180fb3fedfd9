#pragma once
// One database per engine for a benchmark executable: the whole schema and
// every view, filled once by the benchmark's own rows, then given the
// document triggers, as a user's database has them (create); use() makes it
// the program's connection with two price and amount decimals.

#include "BenchSize.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "testsupport/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

namespace BenchDatabase {

using Fill = std::function<void(const ado::ConnectionPtr &)>;

// The numbers 1 to count as a derived table s(i), on both engines.
inline QString series(int count)
{
    return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) SELECT i FROM n) AS s").arg(count);
}

// The company, its currency, customer 1 and items 1 to 1,000 that the
// printed-invoice benchmarks share.
inline void addInvoiceParties(const ado::ConnectionPtr &c)
{
    c->Execute(QStringLiteral("INSERT INTO Company (CompanyKey, CompanyName) VALUES (1, 'Tarvik Shop')"));
    c->Execute(QStringLiteral("INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos) VALUES (1, 'USD', '$', 0)"));
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (1, 'C1', 'Ann', 'Ann Ltd')"));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, Weight) "
                              "SELECT i, 'P' || i, 'N' || i, 'Item ' || i, 0.5 FROM ") + series(1000));
}

// The databases made so far, by engine.
inline std::map<QString, std::unique_ptr<TestSupport::TestDatabase>> &made()
{
    static std::map<QString, std::unique_ptr<TestSupport::TestDatabase>> databases;
    return databases;
}

// Drops the databases; main() calls it before the application object goes.
// Left to the end of the process, they would be dropped after the data
// layer's own statics are gone (a crash on exit), and a server database
// would stay behind on the cluster.
inline void release()
{
    Module1::mConn.reset();
    made().clear();
}

// Runs a fill without the connection's statement time limit: a fill of a
// million rows can take the server longer than a user's statement may.
inline void fillWithoutLimit(const ado::ConnectionPtr &c, const Fill &fill)
{
    const int limit = c->CommandTimeout();
    c->setCommandTimeout(0);
    fill(c);
    c->setCommandTimeout(limit);
}

// Makes the schema of a new database on an empty one (a test database,
// whose server database has the citext extension already): the tables and
// indexes and every view; then the benchmark's rows; then the document
// triggers, so that what is measured runs with them as on a user's database
// (the template file and the server table script have them). The fill comes
// before them: a fill of many lines would pay the triggers row by row, and
// a fill may write lines before their documents.
inline void create(const ado::ConnectionPtr &c, const Fill &fill)
{
    const ado::Engine engine = c->engine();
    c->executeScript(Schema::ddlScript(engine).remove(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext;")));
    ViewInstaller::installAllViews(*c);
    if (fill)
        fillWithoutLimit(c, fill);
    c->executeScript(Schema::triggerScript(engine));
}

inline TestSupport::TestDatabase *database(const QString &engine, const Fill &fill)
{
    auto &slot = made()[engine];
    if (slot)
        return slot.get();
    slot = std::make_unique<TestSupport::TestDatabase>(engine);
    ado::ConnectionPtr c = slot->connection();
    if (!slot->isServer())
        c->executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
    create(c, fill);
    return slot.get();
}

// The document triggers set aside while it lives, made again when it goes:
// a benchmark's run of the same work without them, for comparison.
class WithoutTriggers
{
public:
    explicit WithoutTriggers(ado::Connection &c) : m_c(c)
    {
        for (const Schema::Trigger &t : Schema::triggers(c.engine()))
            c.executeScript(c.engine() == ado::Engine::PostgreSQL
                                ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(t.name, t.table)
                                : QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(t.name));
    }
    ~WithoutTriggers() { m_c.executeScript(Schema::triggerScript(m_c.engine())); }
    WithoutTriggers(const WithoutTriggers &) = delete;
    WithoutTriggers &operator=(const WithoutTriggers &) = delete;

private:
    ado::Connection &m_c;
};

// False (the run skipped) when the server is asked for and none is set up.
inline bool use(benchmark::State &state, const QString &engine, const Fill &fill)
{
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return false;
    }
    TestSupport::TestDatabase *db = database(engine, fill);
    Module1::mConn = db->connection();
    Module1::ConnString = QStringLiteral("bench");
    Module1::DbKind = db->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    Module1::AmountFormat = Module1::NumberFormat(2);
    Module1::PriceFormat = Module1::NumberFormat(2);
    return true;
}

}
