// Stock of one item at one location, computed from receipt and issue lines
// over a year's worth of lines, with the template's indexes. Yardstick: the
// same sums over every line (a full scan), as a query without the indexes on
// ProductKey and Warehouse would have to do.

#include "database/schema/Schema.h"
#include "database/schema/SqlRunner.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kItems = 5000;
constexpr int kLocations = 3;
constexpr int kIssueLines = 500000;
constexpr int kReceiptLines = 100000;

sqlite3 *database()
{
    static sqlite3 *db = [] {
        sqlite3 *d = nullptr;
        sqlite3_open(":memory:", &d);
        SqliteRunner run(d);
        for (const QString &st : Schema::createStatements(Schema::Engine::Sqlite))
            run.exec(st);
        run.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < kReceiptLines; ++i)
            run.exec(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, Warehouse, ToDayReceiv, Status) VALUES (?,?,?,?,0)"),
                     {QString::number(i / 10), 1 + i % kItems, 1 + i % kLocations, 10.0});
        for (int i = 0; i < kIssueLines; ++i)
            run.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, Warehouse, Quantity, Status) VALUES (?,?,?,?,0)"),
                     {QString::number(i / 10), 1 + (i * 7) % kItems, 1 + i % kLocations, 1.0});
        run.exec(QStringLiteral("COMMIT"));
        run.exec(QStringLiteral("ANALYZE"));
        return d;
    }();
    return db;
}

void runStock(benchmark::State &state, const QString &sql, bool byItem)
{
    SqliteRunner run(database());
    int item = 1;
    for (auto _ : state) {
        const QVariantList params = byItem ? QVariantList{item, 2, item, 2} : QVariantList{};
        benchmark::DoNotOptimize(run.scalar(sql, params));
        item = 1 + (item * 31) % kItems;
    }
}

void BM_StockOfItemAtLocation(benchmark::State &state)
{
    runStock(state, QStringLiteral(
        "SELECT (SELECT IFNULL(SUM(ToDayReceiv), 0) FROM ReceiverDetail WHERE ProductKey = ? AND Warehouse = ? AND IFNULL(Status, 0) = 0)"
        " - (SELECT IFNULL(SUM(Quantity), 0) FROM InvoiceDetail WHERE ProductKey = ? AND Warehouse = ? AND IFNULL(Status, 0) = 0)"), true);
}

void BM_Yardstick_FullScanOfLines(benchmark::State &state)
{
    runStock(state, QStringLiteral(
        "SELECT (SELECT IFNULL(SUM(ToDayReceiv), 0) FROM ReceiverDetail WHERE IFNULL(Status, 0) = 0)"
        " - (SELECT IFNULL(SUM(Quantity), 0) FROM InvoiceDetail WHERE IFNULL(Status, 0) = 0)"), false);
}

} // namespace

BENCHMARK(BM_StockOfItemAtLocation);
BENCHMARK(BM_Yardstick_FullScanOfLines);
BENCHMARK_MAIN();
