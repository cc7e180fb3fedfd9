// The report wizard's rows, on a database file and (with TRO_PG_CONNINFO) on
// a server database: 20,000 items kept at 30 locations (600,000 receipt
// lines, 60,000 issued lines) and 200,000 sales lines of 20,000 invoices to
// 1,000 customers.
//  - the Inventory Report with its Location column, against one
//    SUM … GROUP BY ProductKey, Warehouse over the same receipt and issue lines;
//  - the Sales Report grouped by customer, against its two statements (the
//    groups and the rows) run bare, every row read.

#include "reports/ReportQuery.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include "bench/BenchDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

// Multiplied by kLocations for the receipt lines: 20,000 × 30 = 600,000, or 200 × 30 = 6,000 at
// the small size.
const int kItems = BenchSize::pick(20000, 200);
constexpr int kLocations = 30;
const int kIssued = BenchSize::pick(60000, 600);
const int kCustomers = BenchSize::pick(1000, 10);
const int kInvoices = BenchSize::pick(20000, 200);
// fillReports multiplies the line number by 7919, which at 200,000 gives 1,583,800,000 and still
// fits a 32-bit integer. Beyond 271,181 lines it would not.
const int kSalesLines = BenchSize::pick(200000, 2000);

using BenchDatabase::series;

void fillReports(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName, Inactive) SELECT i, 'W' || i, 'Location ' || i, 0 FROM ")
               + series(kLocations));
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, FullName, CompanyName) SELECT i, 'Customer ' || i, 'Company ' || i FROM ")
               + series(kCustomers));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, YourCost, NonDepleting) "
                              "SELECT i, 'P' || i, 'N' || i, 'Item ' || i, 'Description ' || i, 2, i % 20 + 0.5, 0 FROM ")
               + series(kItems));
    // Every item received at every location.
    c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, ReceivPrice, Warehouse, Status, Transfer) "
                              "SELECT i, 'R' || (i % 5000 + 1), (i - 1) / %1 + 1, 10, 1, (i - 1) % %1 + 1, 0, 0 FROM ")
                   .arg(kLocations)
               + series(kItems * kLocations));
    // arg applies to the literal alone, before the series text is appended. Invoices go round the
    // customers, 20 for each, and the sales lines below go round the invoices, 10 for each. As
    // 7919 shares no factor with the item count, those lines spread evenly over the items.
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status) "
                              "SELECT i, 'I' || i, 0, '2024-03-01 00:00:00', i % %1 + 1, 0 FROM ")
                   .arg(kCustomers)
               + series(kInvoices));
    // Sales lines: the first ones at the locations, the rest on location 1.
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductKey, ProductCode, Quantity, UnitPrice, Extention, "
                              "Warehouse, Status, ItemType) "
                              "SELECT i, 'I' || (i % %1 + 1), i % %1 + 1, (i * 7919) % %2 + 1, 'P', 1, 5, 5, "
                              "CASE WHEN i <= %3 THEN i % %4 + 1 ELSE 1 END, 0, 2 FROM ")
                   .arg(kInvoices)
                   .arg(kItems)
                   .arg(kIssued)
                   .arg(kLocations)
               + series(kSalesLines));
    c->CommitTrans();
    // VACUUM cannot run inside a transaction block on PostgreSQL, so this has to follow the
    // commit. Both forms give the planner statistics for the new rows.
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

// Starts from the report's default setup and switches on two more column slots, the second one set
// to the location field. The result of reportByName is dereferenced at once, so the name has to
// match a known report.
Reports::ReportSetup inventoryWithLocation()
{
    Reports::ReportSetup s = Reports::ReportSetup::forReport(*Reports::reportByName(QStringLiteral("Inventory Report")));
    s.columnSlots[1].show = true;
    s.columnSlots[2].field = 18; // "Location"
    s.columnSlots[2].show = true;
    return s;
}

// Slot 0 stays as forReport set it and the others are all shown, which makes the report comparable
// with the "select *" of BM_SalesGroupedBare.
Reports::ReportSetup salesByCustomer()
{
    Reports::ReportSetup s = Reports::ReportSetup::forReport(*Reports::reportByName(QStringLiteral("Sales Report")));
    for (int i = 1; i < Reports::SlotCount; ++i)
        s.columnSlots[i].show = true;
    s.groupSlot = 11; // "Customer"
    s.sortSlot = 9;   // invoice number
    return s;
}

// Yardstick: one grouped sum over the same lines (receipts and issues).
void BM_LocationYardstick(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillReports))
        return;
    qsizetype rows = 0;
    for (auto _ : state) {
        // Issues enter with a minus sign, so each sum is what is left at a location. UNION ALL is
        // needed because UNION would merge equal lines and falsify the sums. Every item is
        // received at every location and sales use the same pairs, so the full size gives 600,000
        // rows.
        const ado::QueryResult r = Module1::mConn->query(
            QStringLiteral("SELECT ProductKey, Warehouse, SUM(q) FROM (SELECT ProductKey, Warehouse, ToDayReceiv AS q FROM ReceiverDetail"
                           " UNION ALL SELECT ProductKey, Warehouse, -Quantity FROM InvoiceDetail) AS Lines GROUP BY ProductKey, Warehouse"));
        rows = r.rows;
    }
    state.counters["rows"] = double(rows);
}

// The Location column alone, on the report's rows read once.
void BM_LocationColumn(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillReports))
        return;
    Reports::ReportSetup s = inventoryWithLocation();
    // With the column hidden, runReport is not asked for it, and the loop calls fillLocationColumn
    // itself.
    s.columnSlots[2].show = false;
    qsizetype filled = 0;
    for (auto _ : state) {
        // The column is filled into the report data, so each iteration needs a fresh result;
        // reading it is kept out of the time.
        state.PauseTiming();
        Reports::ReportData d = Reports::runReport(s, Module1::mConn);
        state.ResumeTiming();
        Reports::fillLocationColumn(d, Module1::mConn);
        filled = qsizetype(d.locationText.size());
    }
    state.counters["rows"] = double(filled);
}

// The whole Inventory Report with the Location column.
void BM_InventoryWithLocation(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillReports))
        return;
    // The time includes the report's own rows, which BM_LocationColumn leaves out, so the gap
    // between the two is roughly the cost of those rows.
    const Reports::ReportSetup s = inventoryWithLocation();
    qsizetype rows = 0;
    for (auto _ : state) {
        const Reports::ReportData d = Reports::runReport(s, Module1::mConn);
        rows = d.rowCount();
    }
    state.counters["rows"] = double(rows);
}

// Yardstick: the grouped report's two statements, every row read.
void BM_SalesGroupedBare(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillReports))
        return;
    const bool file = Module1::mConn->engine() == ado::Engine::SQLite;
    // On a database file, NOCASE puts names that differ just in the case of ASCII letters into one
    // group. The same expression serves for grouping and ordering.
    const QString g = file ? QStringLiteral("CustomerName COLLATE NOCASE") : QStringLiteral("CustomerName");
    qsizetype rows = 0;
    for (auto _ : state) {
        const ado::QueryResult parents = Module1::mConn->query(
            QStringLiteral("select CustomerName from SalesReport Group by %1 Order by %1").arg(g));
        // Ordered by invoice number, like the sort slot that salesByCustomer picks.
        const ado::QueryResult children = Module1::mConn->query(QStringLiteral("select * from SalesReport Order by InvNomer"));
        // The groups are read for their cost alone; this keeps their result in use, while the
        // counter reports the rows.
        benchmark::DoNotOptimize(parents.rows);
        rows = children.rows;
    }
    state.counters["rows"] = double(rows);
}

// The row counter can be held against the one of BM_SalesGroupedBare. Every customer has invoices
// with lines in the filled data, 1,000 customers at full size.
void BM_SalesGrouped(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillReports))
        return;
    const Reports::ReportSetup s = salesByCustomer();
    qsizetype rows = 0, groups = 0;
    for (auto _ : state) {
        const Reports::ReportData d = Reports::runReport(s, Module1::mConn);
        rows = d.rowCount();
        groups = qsizetype(d.groups.size());
    }
    state.counters["rows"] = double(rows);
    state.counters["groups"] = double(groups);
}

// Each yardstick is registered ahead of the benchmarks it is compared with, and the sqlite runs
// come before the postgres runs, so the output reads in that order.
BENCHMARK_CAPTURE(BM_LocationYardstick, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocationColumn, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InventoryWithLocation, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesGroupedBare, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesGrouped, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocationYardstick, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocationColumn, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InventoryWithLocation, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesGroupedBare, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesGrouped, postgres, "postgres")->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    // Nothing is painted here, so the core application object is enough.
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Set before the benchmarks run, so that they see a temporary program folder.
    qputenv("TRO_PROGRAM_DIR", home.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Before the application object goes (see BenchDatabase::release).
    BenchDatabase::release();
    return 0;
}
