// The item picker beside a sales line and the item entry of the sales editor,
// on 50,000 items and 1,000,000 invoice lines (10,000 invoices, 1,000
// customers, 100,000 receipt lines at two locations), on a database file and
// (with TRO_PG_CONNINFO) on a server database:
//  - the picker's load of the items at a location with the customer's and
//    the overall last sale prices (query, recordset, rows), against its
//    floor: the same rows and columns selected by a statement written here,
//    stepped with sqlite3_step (each cell's value in its stored type) or, prepared
//    once, read with PQexecPrepared (each cell's text); beside them, for
//    comparison, the picker's load without a location;
//  - 100 AddItem calls into an open invoice, against 100 bare item queries.
// The plan of the location query is printed once per engine (it must seek
// the line tables by their item index); with BENCH_ANALYZE set the server's
// plan carries its actual times.

#include "bench/PgWalk.h"
#include "bench/SqliteWalk.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "masterdata/CustomerList.h"
#include "sales/SalesDocument.h"
#include "sales/SalesLineCommands.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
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
    BenchDatabase::create(c, fill);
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

// For comparison (not a floor): the picker without a location, loaded the
// same way (the items' plain columns, no quantity at a location, no prices).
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

// The rows of the picker at location $1 for customer $2: each item's stock
// columns, its quantity at the location, the customer's last price and the
// last price of any sale. An item's last price is the price on its newest live
// sale line (by line key); the customer's are read from the customer's own
// lines once on a server, per item on a file.
std::string locationFloorSql(bool server)
{
    const std::string columns =
        "SELECT s.CustomerKey, s.FullName, s.CompanyName, "
        "coalesce((SELECT Sum(r.ToDayReceiv) FROM ReceiverDetail r WHERE r.ProductKey=s.CustomerKey AND r.Warehouse=$1 "
        "AND (r.Status=0 OR r.Status IS NULL)),0)-coalesce((SELECT Sum(d.Quantity) FROM InvoiceDetail d "
        "WHERE d.ProductKey=s.CustomerKey AND d.Warehouse=$1 AND (d.Status=0 OR d.Status IS NULL)),0), "
        "s.ListPrice, s.YourCost, s.SalesPrice, s.On_Hand, s.KeyCode, s.SalesPrice2, s.SalesPrice3, s.SalesPrice4, ";
    const std::string last = "(SELECT d.UnitPrice FROM InvoiceDetail d JOIN Invoice i ON d.InvNomer=i.InvNomer "
                             "WHERE d.ProductKey=s.CustomerKey AND i.TxnType<=1 AND d.Status=0 %1ORDER BY d.InvDetKey DESC LIMIT 1)";
    const auto lastWith = [&last](const std::string &more) {
        std::string t = last;
        t.replace(t.find("%1"), 2, more);
        return t;
    };
    if (server)
        return columns + "c.UnitPrice, " + lastWith("") + " FROM Stock s LEFT JOIN (SELECT DISTINCT ON (d.ProductKey) d.ProductKey, "
            "d.UnitPrice FROM InvoiceDetail d JOIN Invoice i ON d.InvNomer=i.InvNomer WHERE i.Customer=$2 AND i.TxnType<=1 "
            "AND d.Status=0 ORDER BY d.ProductKey, d.InvDetKey DESC) c ON c.ProductKey=s.CustomerKey";
    std::string sql = columns + lastWith("AND i.Customer=$2 ") + ", " + lastWith("") + " FROM Stock s";
    // SQLite numbers its parameters ?1, ?2.
    for (char &ch : sql)
        if (ch == '$')
            ch = '?';
    return sql;
}

// Floor of the picker at location 1 for customer 17: its rows by a statement
// of its own, every cell read bare.
void BM_LocationQueryBare(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const bool server = QString::fromLatin1(engine) == QLatin1String("postgres");
    const std::string sql = locationFloorSql(server);
    qsizetype rows = 0;
    if (PGconn *pg = Module1::mConn->pgHandle()) {
        const char *values[] = {"1", "17"};
        // Prepared once, as the program's connection keeps its statements.
        if (!BenchWalk::pgPrepare(state, pg, "bare_location", sql.c_str(), 2))
            return;
        for (auto _ : state) {
            const long long count = BenchWalk::pgWalk(state, pg, "bare_location", 2, values);
            if (count < 0)
                return;
            rows = count;
        }
    } else {
        sqlite3 *db = Module1::mConn->sqliteHandle();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
        sqlite3_bind_int(st, 1, 1);
        sqlite3_bind_int(st, 2, 17);
        for (auto _ : state)
            rows = BenchWalk::sqliteWalk(st);
        sqlite3_finalize(st);
    }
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
        if (!d.Form_Load()) {
            state.SkipWithError("load failed");
            break;
        }
        Sales::LineCommands c(d);
        state.ResumeTiming();
        bool added = true;
        for (int i = 0; i < 100 && added; ++i) {
            const int key = i % 10 == 9 ? 1 : (i * 7919) % kItems + 1;
            c.currentRow = 0;
            added = c.AddItem(key, i % 10 != 9, 1, QString(), 7, 3.5);
        }
        if (!added) {
            state.SkipWithError("AddItem failed");
            break;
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
