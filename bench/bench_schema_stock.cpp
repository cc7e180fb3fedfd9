// Stock of one item at one location, computed from receipt and issue lines
// over a year's worth of lines, with the template's indexes. Yardstick: the
// same sums over every line (a full scan), as a query without the indexes on
// ProductKey and Warehouse would have to do.

#include "database/schema/Schema.h"
#include "platform/ado/Connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(5000, 50);
constexpr int kLocations = 3;
const int kIssueLines = BenchSize::pick(500000, 5000);
const int kReceiptLines = BenchSize::pick(100000, 1000);

ado::Connection &database()
{
    static QTemporaryDir dir;
    static ado::ConnectionPtr db = [] {
        const QString path = dir.filePath(QStringLiteral("stock.idb"));
        QFile(path).open(QIODevice::WriteOnly); // an empty file is an empty database file
        auto c = ado::Connection::create();
        c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(ado::Connection::quoteValue(path)));
        c->executeScript(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"));
        for (const QString &st : Schema::createStatements(ado::Engine::SQLite))
            c->executeScript(st);
        c->BeginTrans();
        for (int i = 0; i < kReceiptLines; ++i)
            c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, Warehouse, ToDayReceiv, Status) VALUES (?,?,?,?,0)"),
                       {QString::number(i / 10), 1 + i % kItems, 1 + i % kLocations, 10.0});
        for (int i = 0; i < kIssueLines; ++i)
            c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, Warehouse, Quantity, Status) VALUES (?,?,?,?,0)"),
                       {QString::number(i / 10), 1 + (i * 7) % kItems, 1 + i % kLocations, 1.0});
        c->CommitTrans();
        // The document triggers, as a user's file has them.
        c->executeScript(Schema::triggerScript(ado::Engine::SQLite));
        c->executeScript(QStringLiteral("ANALYZE"));
        return c;
    }();
    return *db;
}

void runStock(benchmark::State &state, const QString &sql, bool byItem)
{
    ado::Connection &c = database();
    int item = 1;
    for (auto _ : state) {
        const QVariantList params = byItem ? QVariantList{item, 2, item, 2} : QVariantList{};
        benchmark::DoNotOptimize(c.scalar(sql, params));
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
