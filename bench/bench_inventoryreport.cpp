// The inventory report of the item list over 1,000,000 movement lines, on a
// database file and (with TRO_PG_CONNINFO) on a server database: 20,000
// items, 600,000 sales lines, 100,000 lines used by 5,000 work orders, their
// 5,000 made lines and 295,000 receipt lines.
//  - the report: the rows and sums read, the values worked out and the page
//    built, without and with an end date;
//  - yardstick: the report's bare SQL (the same statements, every row read).

#include "core/Module1.h"
#include "masterdata/MasterReports.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include "bench/BenchDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

// Each second value is a hundredth of the first, so both sizes keep the same proportions: 30 lines
// per sales invoice (600,000 / 20,000 or 6,000 / 200), 20 used lines per work order and 59 lines
// per receipt. Change a pair together, or the data of the two sizes no longer has the same shape.
const int kItems = BenchSize::pick(20000, 200);
const int kSales = BenchSize::pick(600000, 6000);
const int kWorkOrders = BenchSize::pick(5000, 50);
const int kUsed = BenchSize::pick(100000, 1000);
const int kReceipts = BenchSize::pick(295000, 2950);
const int kReceivers = BenchSize::pick(5000, 50);

using BenchDatabase::series;

// BenchDatabase::use gets this function as the filler of the database. The rows are generated
// inside the database by INSERT ... SELECT over series, so no row travels from the program.
// Headers and lines must agree on InvNomer, because the yardstick joins them on that text.
void fillInventory(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', '_Company')"));
    c->Execute(QStringLiteral("INSERT INTO Vendor (VendorKey, FullName) VALUES (1, 'Acme')"));
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, FullName) VALUES (1, 'Ann')"));
    // i % 20 + 0.5 spreads the costs over twenty values from 0.5 to 19.5; item 19 costs 19.5 and
    // item 20 costs 0.5 again.
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, YourCost) "
                              "SELECT i, 'P' || i, 'N' || i, 'Item ' || i, 'Description ' || i, 2, i % 20 + 0.5 FROM ")
               + series(kItems));
    // Sales invoices over 2023 and 2024, 30 lines each.
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, OrdKey) "
                              "SELECT i, 'I' || i, 0, %1, 1, 0, 0 FROM ")
                   .arg(c->engine() == ado::Engine::SQLite ? QStringLiteral("datetime('2023-01-01', '+' || (i % 700) || ' days')")
                                                           : QStringLiteral("TIMESTAMP '2023-01-01' + (i % 700) * INTERVAL '1 day'"))
               + series(kSales / 30));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Warehouse, Status) "
                              "SELECT 'I' || (i % %1 + 1), i % %1 + 1, ((i % %2) * 7919) % %2 + 1, 1, 5, 1, 0 FROM ")
                   .arg(kSales / 30)
                   .arg(kItems)
               + series(kSales));
    // Work orders: each uses 20 lines and makes one item, received as "m".
    c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status, Transfer) "
                              "SELECT i, 'm', i % %1 + 1, 1, 1, 0, 0 FROM ")
                   .arg(kItems)
               + series(kWorkOrders));
    // The keys start above 100000 to stay clear of the sales invoices, whose keys end at 20000.
    // OrdKey is the RecDetKey of the made line with the same number. The single date lies before
    // kEnd, so the end date keeps these orders.
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, OrdKey) "
                              "SELECT 100000 + i, 'W' || i, 2, '2024-03-01 00:00:00', 0, 0, i FROM ")
               + series(kWorkOrders));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Warehouse, Status) "
                              "SELECT 'W' || (i % %1 + 1), 100000 + i % %1 + 1, ((i % %2) * 104729) % %2 + 1, 1, 0, 1, 0 FROM ")
                   .arg(kWorkOrders)
                   .arg(kItems)
               + series(kUsed));
    // Receipts.
    c->Execute(QStringLiteral("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, DateReceived, Vendor, Status) "
                              "SELECT i, 'R' || i, '2023-06-01 00:00:00', '2023-06-01 00:00:00', 1, 0 FROM ")
               + series(kReceivers));
    c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, ReceivPrice, Warehouse, Status, Transfer) "
                              "SELECT %1 + i, 'R' || (i % %2 + 1), (i * 31) % %3 + 1, 3, 1, 1, 0, 0 FROM ")
                   .arg(kWorkOrders)
                   .arg(kReceivers)
                   .arg(kItems)
               + series(kReceipts));
    c->CommitTrans();
    // Refreshes the planner statistics after the bulk load. It must follow the commit, because
    // PostgreSQL refuses VACUUM inside a transaction block.
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

// The last day that counts. The sales dates run over day offsets 0 to 699 from 2023-01-01, and
// this day is offset 546, so the end date keeps 547 of the 700 sales days.
const QDate kEnd(2024, 6, 30);

// The report as the item list builds it: rows, sums, values and page.
void BM_InventoryReport(benchmark::State &state, const char *engine, bool endDate)
{
    // The call stands before the loop, so the time it takes to provide the database is not
    // measured. On false the benchmark ends without a measured iteration.
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillInventory))
        return;
    qsizetype rows = 0, size = 0;
    for (auto _ : state) {
        // An invalid QDate is passed as the end when the run has no end date. Reading the report
        // and building its page both count towards the time.
        const MasterData::InventoryReport r = MasterData::inventoryReport(QString(), {}, QDate(), endDate ? kEnd : QDate());
        const QString html = MasterData::inventoryReportHtml(r);
        rows = r.rows.size();
        size = html.size();
    }
    state.counters["rows"] = double(rows);
    // QString::size counts UTF-16 units, so this is thousands of characters, which equals bytes
    // only for a one-byte encoding of the page.
    state.counters["page_kB"] = double(size) / 1024;
}

// Yardstick: the same statements, every row read and nothing else done.
void BM_InventoryBareSql(benchmark::State &state, const char *engine, bool endDate)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillInventory))
        return;
    QVariantList params;
    QString period;
    if (endDate) {
        // The date column differs from statement to statement, so its name stays a place marker
        // here, while the date itself is bound to the question mark.
        period = QStringLiteral(" AND %1 < ?");
        // Midnight after the end date together with "<" includes the whole last day: for
        // 2024-06-30 the bound is 2024-07-01 00:00.
        params << QDateTime(kEnd.addDays(1), QTime(0, 0));
    }
    // Puts one grouped sum together. The period begins with AND, so where must not be empty. With
    // an end date the first statement ends in "Where Status=0 AND TxnType < 2 AND Date < ? Group
    // by ProductKey".
    const auto sum = [&](const QString &select, const QString &where, const QString &date) {
        return select + QStringLiteral(" Where ") + where + (period.isEmpty() ? QString() : period.arg(date))
            + QStringLiteral(" Group by ProductKey");
    };
    // The four sums are sales, work order use (TxnType 2), receipts without those numbered 'm' or
    // 't', and the rows of WorkOrderReport. The second one names the table before Status and Date
    // because the joined Invoice has a Status of its own.
    QStringList sums = {
        sum(QStringLiteral("select ProductKey,Sum(Quantity) As SumQuantity from SalesReport"), QStringLiteral("Status=0 AND TxnType < 2"),
            QStringLiteral("Date")),
        sum(QStringLiteral("select ProductKey,Sum(Quantity) As SumQuantity from InvoiceDetail LEFT JOIN Invoice ON "
                           "InvoiceDetail.InvNomer = Invoice.InvNomer"),
            QStringLiteral("InvoiceDetail.Status=0 AND TxnType = 2"), QStringLiteral("Invoice.Date")),
        sum(QStringLiteral("select ProductKey,Sum(ToDayReceiv) As SumQuantity from ReceivReport"),
            QStringLiteral("Status=0 AND ReceiverNomer<>'m' AND ReceiverNomer<>'t'"), QStringLiteral("DateReceived")),
        sum(QStringLiteral("select ProductKey,Sum(ToDayReceiv) As SumQuantity from WorkOrderReport"), QStringLiteral("Status=0"),
            QStringLiteral("Date")),
    };
    // With an end date the report reads the sums for the period and up to
    // the end; here both are the same statements.
    if (endDate)
        sums += sums;
    qsizetype rows = 0;
    for (auto _ : state) {
        const ado::QueryResult items = Module1::mConn->query(
            QStringLiteral("select CustomerKey, FullName, CompanyName, On_Hand, YourCost from Stock Order by FullName"));
        rows = items.rows;
        for (const QString &sql : sums) {
            // Each statement holds exactly one question mark when there is a period and none
            // otherwise, and the bound list follows that.
            const ado::QueryResult r = Module1::mConn->query(sql, period.isEmpty() ? QVariantList{} : params);
            benchmark::DoNotOptimize(r.rows);
        }
    }
    state.counters["rows"] = double(rows);
}

// The text after the slash in the reported name is the second argument, as in
// BM_InventoryBareSql/all_sqlite. Each yardstick is registered right before the report with the
// same engine and end date, so the two results stand together.
BENCHMARK_CAPTURE(BM_InventoryBareSql, all_sqlite, "sqlite", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InventoryReport, all_sqlite, "sqlite", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InventoryBareSql, end_sqlite, "sqlite", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InventoryReport, end_sqlite, "sqlite", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InventoryBareSql, all_postgres, "postgres", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InventoryReport, all_postgres, "postgres", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InventoryBareSql, end_postgres, "postgres", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InventoryReport, end_postgres, "postgres", true)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The temporary folder is removed with its content when main returns. Its path goes into the
    // environment before a benchmark runs.
    QTemporaryDir home;
    qputenv("TRO_PROGRAM_DIR", home.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchDatabase::release();
    // The global connection is dropped while the application object still exists, instead of
    // during the destruction of statics after main.
    Module1::mConn.reset();
    return 0;
}
