// The item picker beside a sales line and the item entry of the sales editor,
// on 50,000 items and 1,000,000 invoice lines (10,000 invoices, 1,000
// customers, 100,000 receipt lines at two locations), on a database file and
// (with TRO_PG_CONNINFO) on a server database:
//  - the picker's load of the items at a location with the customer's and
//    the overall last sale prices (query, recordset, rows), against the bare
//    item query of the picker without a location loaded the same way, and
//    against the same location query's text run bare;
//  - 100 AddItem calls into an open invoice, against 100 bare item queries.
// The plan of the location query is printed once per engine (it must seek
// the line tables by their item index); with BENCH_ANALYZE set the server's
// plan carries its actual times.

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "masterdata/CustomerList.h"
#include "sales/SalesDocument.h"
#include "sales/SalesLineCommands.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.cpp"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include "BenchDatabase.h"
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(50000, 500);
const int kInvoices = BenchSize::pick(10000, 100);
constexpr int kLinesPerInvoice = 100;
const int kReceiptLines = BenchSize::pick(100000, 1000);

QString series(int count)
{
    return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) SELECT i FROM n) AS s").arg(count);
}

void fill(const ado::ConnectionPtr &c)
{
    const QString date = QStringLiteral("'2024-01-01 00:00:00'");
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', '_Company'), (2, 'Van', 'Van')"));
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName) SELECT i, 'C' || i, 'Customer ' || i FROM ") + series(BenchSize::pick(1000, 10)));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, "
                              "SalesPrice2, SalesPrice3, SalesPrice4, KeyCode, ListPrice, YourCost, NonStock, NonDepleting) "
                              "SELECT i, 'P' || i, 'N' || i, 'Item ' || i, 'Description ' || i, 2, i % 2, i % 100 + 0.99, "
                              "i % 100 + 0.89, i % 100 + 0.79, i % 100 + 0.69, 'Dept ' || (i % 50), 1, 1, 0, 0 FROM ") + series(kItems));
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate) "
                              "SELECT i, 'I' || i, i % 2, %1, i % 1000 + 1, 0, 1, 1, 1 FROM ").arg(date) + series(kInvoices));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, "
                              "Taxable, ItemType, Warehouse, Status) SELECT 'I' || ((i - 1) / %2 + 1), (i - 1) / %2 + 1, (((i % %1) * 7919) % %1) + 1, "
                              "'Item', 'Line', 1, 5 + i % 7, 5, 'Y', 2, 1 + i % 2, 0 FROM ")
                   .arg(kItems)
                   .arg(kLinesPerInvoice)
               + series(kInvoices * kLinesPerInvoice));
    c->Execute(QStringLiteral("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Status) VALUES (1, 'R-1', %1, 0)").arg(date));
    c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status, Transfer) "
                              "SELECT 'R-1', (((i % %1) * 7907) % %1) + 1, 30, 1 + i % 2, 0, 0 FROM ")
                   .arg(kItems)
               + series(kReceiptLines));
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

// The databases made so far; main() drops them before the application object
// goes (dropped at exit, they would outlive the data layer's statics).
std::map<QString, std::unique_ptr<TestSupport::TestDatabase>> made;

TestSupport::TestDatabase *database(const QString &engine)
{
    auto &slot = made[engine];
    if (slot)
        return slot.get();
    slot = std::make_unique<TestSupport::TestDatabase>(engine);
    ado::ConnectionPtr c = slot->connection();
    // Filling a million lines on a busy machine outlasts the default time-out.
    c->setCommandTimeout(600);
    if (!slot->isServer())
        c->executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
    c->executeScript(Schema::ddlScript(slot->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite)
                         .remove(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext;")));
    ViewInstaller::installAllViews(*c);
    BenchDatabase::fillWithoutLimit(c, fill);
    return slot.get();
}

MasterData::CustomerList picker(int location, int customer)
{
    MasterData::CustomerList l;
    l.regim = QStringLiteral("Product");
    l.pbParent = QStringLiteral("Invoice");
    l.pbLocation = location;
    l.pbInvoiceCustomer = customer;
    return l;
}

void printPlan(const QString &engine)
{
    static QStringList printed;
    if (printed.contains(engine))
        return;
    printed << engine;
    MasterData::CustomerList l = picker(1, 17);
    const MasterData::CustomerList::Query q = l.buildQuery(engine == QLatin1String("postgres"), {});
    const bool analyze = qEnvironmentVariableIsSet("BENCH_ANALYZE");
    const QString explain = engine == QLatin1String("postgres")
        ? (analyze ? QStringLiteral("EXPLAIN (ANALYZE) ") : QStringLiteral("EXPLAIN "))
        : QStringLiteral("EXPLAIN QUERY PLAN ");
    const ado::QueryResult r = Module1::mConn->query(explain + q.sql, q.params);
    std::fprintf(stderr, "-- plan of the location query (%s):\n", qPrintable(engine));
    const int last = int(r.columns.size()) - 1;
    for (qsizetype row = 0; row < r.rows; ++row)
        std::fprintf(stderr, "   %s\n", qPrintable(r.value(row, last).toString()));
}

bool use(benchmark::State &state, const QString &engine)
{
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return false;
    }
    TestSupport::TestDatabase *db = database(engine);
    Module1::mConn = db->connection();
    Module1::ConnString = QStringLiteral("bench");
    Module1::DbKind = db->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    printPlan(engine);
    return true;
}

// The picker at location 1 with customer 17's and the overall last prices.
void BM_PickerAtLocation(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype rows = 0;
    for (auto _ : state) {
        MasterData::CustomerList l = picker(1, 17);
        l.load({});
        rows = l.rs->RecordCount();
    }
    state.counters["rows"] = double(rows);
}

// Yardstick: the picker's bare item query (no location), loaded the same way.
void BM_PickerBare(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype rows = 0;
    for (auto _ : state) {
        MasterData::CustomerList l = picker(0, 0);
        l.load({});
        rows = l.rs->RecordCount();
    }
    state.counters["rows"] = double(rows);
}

// Yardstick: the location query's text run bare (no recordset).
void BM_LocationQueryBare(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const MasterData::CustomerList l = picker(1, 17);
    const MasterData::CustomerList::Query q = l.buildQuery(QString::fromLatin1(engine) == QLatin1String("postgres"), {});
    qsizetype rows = 0;
    for (auto _ : state)
        rows = Module1::mConn->query(q.sql, q.params).rows;
    state.counters["rows"] = double(rows);
}

// 100 AddItem calls into an open new invoice (a new line each, as the item
// list enters them, every tenth raising an existing line).
void BM_AddItem100(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    int lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Sales::SalesDocument d;
        d.message = [](const QString &, const QString &) {};
        if (!d.Form_Load())
            state.SkipWithError("load failed");
        Sales::LineCommands c(d);
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i) {
            const int key = i % 10 == 9 ? 1 : (i * 7919) % kItems + 1;
            c.currentRow = 0;
            if (!c.AddItem(key, i % 10 != 9, 1, QString(), 7, 3.5))
                state.SkipWithError("AddItem failed");
        }
        lines = d.lineCount();
    }
    state.counters["lines"] = lines;
}

// Yardstick: 100 bare reads of an item row.
void BM_BareItemReads100(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(
                Module1::mConn->query(QStringLiteral("select * from Product where ProductKey = ?"), {(i * 7919) % kItems + 1}));
}

BENCHMARK_CAPTURE(BM_PickerBare, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickerAtLocation, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocationQueryBare, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareItemReads100, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddItem100, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickerBare, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickerAtLocation, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocationQueryBare, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareItemReads100, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddItem100, postgres, "postgres")->Unit(benchmark::kMillisecond);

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
