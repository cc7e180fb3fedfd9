// Stock figures read through the saved views on a database file of 50,000
// items, 20 locations and 1,000,000 line rows.
//
//   OnHand/OneItem            "select On_Hand from Stock WHERE CustomerKey =" one item
//   OnHand/ItemAtLocation     on hand of one item at one location: Expiration
//                              (dated stock per location) and the per-location
//                              query of the stock routines
//   Yardstick/ItemRow         one Product row by key (the unit of the lookups)
//   WholeStock/Recordset      every row of Stock into a client-side Recordset
//   WholeStock/Sqlite3Tool    the sqlite3 command-line tool running the same
//                              select on the same file (the yardstick)
//
// Before timing, the query plans of the lookups are checked: the line tables
// must be searched by index, never scanned whole; a plan that scans one
// fails the benchmark with the plan as the message.

#include "database/schema/Schema.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kItems = 50000;
constexpr int kLocations = 20;
constexpr int kInvoiceLines = 450000;
constexpr int kReceiptLines = 450000;
constexpr int kOrderLines = 50000;
constexpr int kPOrderLines = 50000; // 1,000,000 line rows in all

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// TRO_BENCH_DB keeps the generated file at that path for a closer look.
QString databasePath()
{
    const QString keep = qEnvironmentVariable("TRO_BENCH_DB");
    return keep.isEmpty() ? folder().filePath(QStringLiteral("bench.ddb")) : keep;
}

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3 *db, const QString &sql)
{
    check(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db, qPrintable(sql.left(80)));
}

// Inserts rows through one prepared statement; fill() binds each row.
template <typename Fill>
void insertRows(sqlite3 *db, const char *sql, int count, Fill fill)
{
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    for (int i = 1; i <= count; ++i) {
        fill(st, i);
        check(sqlite3_step(st), db, sql);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

void bindText(sqlite3_stmt *st, int index, const QByteArray &text)
{
    sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void buildDatabase()
{
    QFile::remove(databasePath());
    sqlite3 *db = nullptr;
    check(sqlite3_open(databasePath().toUtf8().constData(), &db), db, "open");
    exec(db, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN"));
    for (const QString &s : Schema::createStatements(Schema::Engine::Sqlite))
        exec(db, s);
    QRandomGenerator rng(20240101);
    const QByteArray date = "2024-01-01 00:00:00";
    insertRows(db, "INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (?1, ?2, ?2)", kLocations,
               [](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, i == 1 ? QByteArray("_Company") : "Location " + QByteArray::number(i));
               });
    insertRows(db, "INSERT INTO Status (StatusCode, StatusName) VALUES (?1, ?2)", 3, [](sqlite3_stmt *st, int i) {
        sqlite3_bind_int(st, 1, i - 1);
        bindText(st, 2, QByteArrayList{"Approved", "Waiting", "Cancel"}.at(i - 1));
    });
    insertRows(db,
               "INSERT INTO Product (ProductKey, ProductCode, FullName, ProdType, InvDescription, KeyCode, YourCost, "
               "SalesPrice, ListPrice, PrefVendorKey, NonStock, NonDepleting, TaxInv) VALUES (?1, ?2, ?2, ?3, ?2, "
               "'Dept', 5, 9, 6, 0, 0, 0, 1)",
               kItems, [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, "ITEM-" + QByteArray::number(i));
                   sqlite3_bind_int(st, 3, i % 10 == 0 ? 3 : 2);
               });
    const int invoices = kInvoiceLines / 20;
    insertRows(db,
               "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Total, Status, ExchangeRate, OrdKey) "
               "VALUES (?1, ?2, ?3, ?4, 1, 100, ?5, 1, -1)",
               invoices, [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, "INV-" + QByteArray::number(i));
                   sqlite3_bind_int(st, 3, i % 7 == 0 ? 3 : i % 5 == 0 ? 1 : 0);
                   bindText(st, 4, date);
                   sqlite3_bind_int(st, 5, i % 50 == 0 ? 2 : 0);
               });
    insertRows(db,
               "INSERT INTO InvoiceDetail (InvNomer, ProductKey, ItemType, Quantity, UnitPrice, Warehouse, Status, "
               "OrdDetKey, Warranty) VALUES (?1, ?2, 2, ?3, 9, ?4, ?5, ?6, ?7)",
               kInvoiceLines, [&](sqlite3_stmt *st, int i) {
                   bindText(st, 1, "INV-" + QByteArray::number((i - 1) / 20 + 1));
                   sqlite3_bind_int(st, 2, int(rng.bounded(kItems)) + 1);
                   sqlite3_bind_double(st, 3, 1 + rng.bounded(3));
                   sqlite3_bind_int(st, 4, int(rng.bounded(kLocations)) + 1);
                   sqlite3_bind_int(st, 5, i % 40 == 0 ? 2 : 0);
                   sqlite3_bind_int(st, 6, i % 9 == 0 ? int(rng.bounded(kOrderLines)) + 1 : 0);
                   if (i % 3 == 0)
                       bindText(st, 7, "2025-0" + QByteArray::number(i % 9 + 1) + "-01 00:00:00");
                   else
                       sqlite3_bind_null(st, 7);
               });
    insertRows(db, "INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Vendor, Total, Status, ExchangeRate) "
                   "VALUES (?1, ?2, ?3, 1, 100, 0, 1)",
               kReceiptLines / 20, [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, "R-" + QByteArray::number(i));
                   bindText(st, 3, date);
               });
    insertRows(db,
               "INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ItemType, ToDayReceiv, Costs, Warehouse, "
               "Status, Transfer, POrdDetKey, Warranty) VALUES (?1, ?2, 2, ?3, 5, ?4, ?5, ?6, ?7, ?8)",
               kReceiptLines, [&](sqlite3_stmt *st, int i) {
                   const bool transfer = i % 30 == 0;
                   bindText(st, 1, transfer ? QByteArray("t") : "R-" + QByteArray::number((i - 1) / 20 + 1));
                   sqlite3_bind_int(st, 2, int(rng.bounded(kItems)) + 1);
                   sqlite3_bind_double(st, 3, 1 + rng.bounded(10));
                   sqlite3_bind_int(st, 4, int(rng.bounded(kLocations)) + 1);
                   sqlite3_bind_int(st, 5, i % 60 == 0 ? 2 : 0);
                   sqlite3_bind_int(st, 6, transfer ? 7 * int(rng.bounded(invoices / 7)) + 7 : 0);
                   sqlite3_bind_int(st, 7, i % 9 == 0 ? int(rng.bounded(kPOrderLines)) + 1 : 0);
                   if (i % 3 == 0)
                       bindText(st, 8, "2025-0" + QByteArray::number(i % 9 + 1) + "-01 00:00:00");
                   else
                       sqlite3_bind_null(st, 8);
               });
    insertRows(db, "INSERT INTO SOrder (InvKey, InvNomer, Date, Customer, Total, Status, ExchangeRate) VALUES "
                   "(?1, ?2, ?3, 1, 100, 0, 1)",
               kOrderLines / 10, [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, "SO-" + QByteArray::number(i));
                   bindText(st, 3, date);
               });
    insertRows(db, "INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, Quantity, UnitPrice, Status, AllocStatus) "
                   "VALUES (?1, ?2, ?3, ?4, 9, 0, '')",
               kOrderLines, [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, "SO-" + QByteArray::number((i - 1) / 10 + 1));
                   sqlite3_bind_int(st, 3, int(rng.bounded(kItems)) + 1);
                   sqlite3_bind_double(st, 4, 1 + rng.bounded(5));
               });
    insertRows(db, "INSERT INTO POrder (POrdKey, POrdNomer, Date, Vendor, Total, Status, ExchangeRate) VALUES "
                   "(?1, ?2, ?3, 1, 100, 0, 1)",
               kPOrderLines / 10, [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, "PO-" + QByteArray::number(i));
                   bindText(st, 3, date);
               });
    insertRows(db, "INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, ProductKey, Quantity, UnitPrice, Status) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, 5, 0)",
               kPOrderLines, [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, "PO-" + QByteArray::number((i - 1) / 10 + 1));
                   sqlite3_bind_int(st, 3, (i - 1) / 10 + 1);
                   sqlite3_bind_int(st, 4, int(rng.bounded(kItems)) + 1);
                   sqlite3_bind_double(st, 5, 1 + rng.bounded(20));
               });
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    // The saved views go in through the program's connection.
    try {
        auto c = ado::Connection::create();
        c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(ado::Connection::quoteValue(databasePath())));
        QString error;
        if (!ViewInstaller::installAllViews(*c, &error)) {
            std::fprintf(stderr, "views: %s\n", qPrintable(error));
            std::exit(1);
        }
    } catch (const ado::Error &e) {
        std::fprintf(stderr, "views: %s\n", e.what());
        std::exit(1);
    }
}

sqlite3 *openDatabase()
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    return db;
}

// The plan of a query; empty when one of the line tables is scanned whole.
bool planSeeksLines(sqlite3 *db, const char *sql, QString *plan)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray explain = QByteArray("EXPLAIN QUERY PLAN ") + sql;
    check(sqlite3_prepare_v2(db, explain.constData(), -1, &st, nullptr), db, sql);
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
        sqlite3_bind_int(st, i, 1);
    bool ok = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
        *plan += line + QLatin1Char('\n');
        for (const char *table : {"ReceiverDetail", "InvoiceDetail", "OrderDetail", "POrderDetail"})
            if (line.startsWith(QStringLiteral("SCAN ") + QLatin1String(table)))
                ok = false;
    }
    sqlite3_finalize(st);
    return ok;
}

// Runs a parameterised lookup on random items (and locations).
void lookup(benchmark::State &state, const char *sql, bool checkPlan)
{
    sqlite3 *db = openDatabase();
    QString plan;
    if (checkPlan && !planSeeksLines(db, sql, &plan)) {
        state.SkipWithError(qPrintable(QStringLiteral("scans a line table:\n") + plan));
        sqlite3_close(db);
        return;
    }
    static QSet<QByteArray> shown;
    if (checkPlan && !shown.contains(sql) && (shown.insert(sql), true))
        std::fprintf(stderr, "plan of %s\n%s\n", sql, qPrintable(plan));
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    QRandomGenerator rng(7);
    double sink = 0;
    for (auto _ : state) {
        sqlite3_bind_int(st, 1, int(rng.bounded(kItems)) + 1);
        if (sqlite3_bind_parameter_count(st) > 1)
            sqlite3_bind_int(st, 2, int(rng.bounded(kLocations)) + 1);
        while (sqlite3_step(st) == SQLITE_ROW)
            sink += sqlite3_column_double(st, 0);
        sqlite3_reset(st);
    }
    benchmark::DoNotOptimize(sink);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void Yardstick_ItemRow(benchmark::State &state)
{
    lookup(state, "SELECT YourCost FROM Product WHERE ProductKey=?1", false);
}

void OnHand_OneItem(benchmark::State &state)
{
    lookup(state, "select On_Hand from Stock WHERE CustomerKey =?1", true);
}

void OnHand_ItemAtLocation_Expiration(benchmark::State &state)
{
    lookup(state, "SELECT Sum(onHand) FROM Expiration WHERE ProductKey=?1 AND Warehouse=?2", true);
}

void OnHand_ItemAtLocation_LocationQuery(benchmark::State &state)
{
    // The per-location query of the stock routines for one item, one location.
    lookup(state,
           "SELECT coalesce(LocReceiv.SumToDayReceiv,0)-coalesce(LocOut.SumQuantity,0) FROM (Warehouse LEFT JOIN "
           "(SELECT Sum(ReceiverDetail.ToDayReceiv) AS SumToDayReceiv, ReceiverDetail.Warehouse FROM ReceiverDetail "
           "WHERE ReceiverDetail.ProductKey=?1 GROUP BY ReceiverDetail.Warehouse) AS LocReceiv ON "
           "Warehouse.PKey=LocReceiv.Warehouse) LEFT JOIN (SELECT Sum(InvoiceDetail.Quantity) AS SumQuantity, "
           "InvoiceDetail.Warehouse FROM InvoiceDetail WHERE InvoiceDetail.ProductKey=?1 GROUP BY "
           "InvoiceDetail.Warehouse) AS LocOut ON Warehouse.PKey=LocOut.Warehouse WHERE Warehouse.PKey=?2",
           true);
}

void WholeStock_Recordset(benchmark::State &state)
{
    auto conn = ado::Connection::create();
    conn->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + databasePath());
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM Stock"), conn);
        if (rs.RecordCount() != kItems)
            state.SkipWithError("wrong row count");
    }
}

void WholeStock_Sqlite3Tool(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty()) {
        state.SkipWithError("sqlite3 tool not found");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(tool, {databasePath(), QStringLiteral("SELECT * FROM Stock;")});
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}

} // namespace

BENCHMARK(Yardstick_ItemRow);
BENCHMARK(OnHand_OneItem);
BENCHMARK(OnHand_ItemAtLocation_Expiration);
BENCHMARK(OnHand_ItemAtLocation_LocationQuery);
BENCHMARK(WholeStock_Sqlite3Tool)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(WholeStock_Recordset)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // TRO_BENCH_REUSE=1 with TRO_BENCH_DB reuses a file made by an earlier run.
    if (qEnvironmentVariable("TRO_BENCH_REUSE") != QLatin1String("1") || !QFile::exists(databasePath()))
        buildDatabase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
