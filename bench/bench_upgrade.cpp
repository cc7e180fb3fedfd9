// The schema upgrade of an up-to-date database, which runs at every start:
// statements sent and time, on a database file and on a server database
// (TRO_PG_CONNINFO), with few and with many documents. The yardstick is one
// read of the Company row on the same connection.

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/schema/Seeds.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "database/views/ViewInstaller.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <map>
#include <memory>
#include "BenchSize.h"

namespace {

struct Fixture
{
    std::unique_ptr<TestSupport::TestDatabase> db;
};

// The databases made so far; main() drops them before the application object
// goes (dropped at exit, they would outlive the data layer's statics).
std::map<std::pair<QString, int>, std::unique_ptr<TestSupport::TestDatabase>> made;

// One database per engine and size, made on first use.
TestSupport::TestDatabase *database(const QString &engine, int invoices)
{
    auto &slot = made[{engine, invoices}];
    if (slot)
        return slot.get();
    slot = std::make_unique<TestSupport::TestDatabase>(engine);
    ado::ConnectionPtr c = slot->connection();
    if (!slot->isServer()) // a throw-away file: no need to wait for the disk
        c->executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
    c->executeScript(Schema::ddlScript(slot->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite));
    ViewInstaller::installAllViews(*c);
    Seeds::seedReferenceTables(*c);
    Seeds::writeUpgradeRows(*c);
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Product (ProductName, FullName, YourCost, SalesPrice) VALUES ('W', 'W', 1, 2)"));
    for (int i = 0; i < invoices; ++i) {
        const QString no = QString::number(1000 + i);
        c->Execute(QStringLiteral("INSERT INTO Invoice (InvNomer, Customer, Total) VALUES (?, 1, 4)"), {no});
        for (int l = 0; l < 4; ++l)
            c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, Quantity, UnitPrice, Warehouse) "
                                      "VALUES (?, 1, 1, 1, 1)"), {no});
        c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, Quantity, UnitPrice, Warehouse, Transfer) "
                                  "VALUES ('t', 1, 1, 1, 2, 1)"));
    }
    c->CommitTrans();
    ModuleSQL::ClearSchemaUpgraded();
    ModuleSQL::UpgradeSchemaOn(c); // the first run makes it up to date
    return slot.get();
}

void BM_UpToDateUpgrade(benchmark::State &state, const char *engine)
{
    const QString e = QString::fromLatin1(engine);
    if (e == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return;
    }
    ado::ConnectionPtr c = database(e, int(state.range(0)))->connection();
    qint64 statements = 0;
    c->setStatementLog([&](const QString &) { ++statements; });
    for (auto _ : state) {
        ModuleSQL::ClearSchemaUpgraded();
        ModuleSQL::UpgradeSchemaOn(c);
    }
    c->setStatementLog({});
    state.counters["statements"] = double(statements) / double(state.iterations());
}

void BM_Yardstick(benchmark::State &state, const char *engine)
{
    const QString e = QString::fromLatin1(engine);
    if (e == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return;
    }
    ado::ConnectionPtr c = database(e, int(state.range(0)))->connection();
    for (auto _ : state)
        benchmark::DoNotOptimize(c->query(QStringLiteral("SELECT * FROM Company")));
}

BENCHMARK_CAPTURE(BM_Yardstick, sqlite, "sqlite")->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UpToDateUpgrade, sqlite, "sqlite")->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Yardstick, postgres, "postgres")->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UpToDateUpgrade, postgres, "postgres")->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Module1::mConn.reset();
    made.clear();
    return 0;
}
