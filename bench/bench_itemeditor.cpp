// The item editor and the company price recalculation on a database file of
// 50,000 items and 1,000,000 line rows, each against its yardstick measured
// in the same run:
//
//   Open/Editor            ProductEditor::Load of an assembly of 50 components
//                          (item row, picture, stock figures, components)
//   Open/BareSql           the same statements prepared and stepped with the
//                          sqlite3 API
//   Save/Editor            SaveItem after a change of the item and of one
//                          component (checks, writes, read back)
//   Save/BareSql           the checks, the item UPDATE, the component rows
//                          read and the one UPDATE, in a transaction
//   Recalc/Company         PriceRecalculation::Recalculate of every item
//   Recalc/PreparedLoop    the same select, the same arithmetic inline and a
//                          prepared UPDATE per item in one transaction

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "items/PriceMethods.h"
#include "items/PriceRecalculation.h"
#include "items/ProductEditor.h"
#include "platform/ado/Connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include "BenchSize.h"

namespace {

// The components of the assembly are items 7 to 350, so even the small size has to stay above 350
// items for them to exist and for the assembly not to contain itself.
const int kItems = BenchSize::pick(50000, 500);
constexpr int kLocations = 20;
const int kLinesEach = BenchSize::pick(250000, 2500);   // four line tables: 1,000,000 rows
const int kAssembly = kItems;    // the last item: an assembly of 50 components
constexpr int kComponents = 50;

// Created on first use and deleted with its content at the end of the process, so the database
// lasts as long as the benchmarks that share it.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString databasePath()
{
    return folder().filePath(QStringLiteral("items.ddb"));
}

// Accepts the three results that are not errors: OK from prepare and exec, ROW and DONE from step.
// Anything else prints SQLite's message and ends the program, as a half-built database would give
// meaningless times.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// Prepares the statement once and runs it for i = 1 to count, with fill binding the values of row
// i. A reset keeps the old bindings, so fill must bind each parameter on each call or the value of
// the previous row is written again. There is no transaction here; the caller opens one.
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

// SQLITE_TRANSIENT makes SQLite take its own copy during the call. The callers pass temporary byte
// arrays that are gone before the statement is stepped, so SQLITE_STATIC would leave a dangling
// pointer.
void text(sqlite3_stmt *st, int index, const QByteArray &value)
{
    sqlite3_bind_text(st, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
}

// Loads the rows through the bare sqlite3 API, closes that handle and adds views, triggers and
// statistics through the program's connection. The triggers come after the rows and therefore do
// not fire during the load.
void buildDatabase()
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(databasePath().toUtf8().constData(), &db), db, "open");
    // Journal and syncing are off for a fast load; a crash would cost no more than this temporary
    // file. Both settings belong to this connection and are not stored in the file, so the
    // connections opened later do not inherit them. The journal mode has to be set before BEGIN.
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
    for (const QString &s : Schema::createStatements(ado::Engine::SQLite))
        exec(db, s.toUtf8().constData());
    // The fixed seed gives the same data in each run. The costs and the four line tables draw from
    // this one generator in turn, so adding a draw or changing the order changes the rows that
    // follow.
    QRandomGenerator rng(19);
    insertRows(db, "INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (?1, ?2, ?2)", kLocations,
               [](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   text(st, 2, "Location " + QByteArray::number(i));
               });
    // Parameter 2 serves name, full name and description alike. The price methods and percentages
    // are the same for each item, and Recalc_PreparedLoop has their formulas written out, so a
    // change here needs the same change there.
    insertRows(db,
               "INSERT INTO Product (ProductKey, ProductName, ProductCode, FullName, ProdType, InvDescription, KeyCode, "
               "YourCost, ListPrice, SalesPrice, SalesPrice2, SalesPrice3, SalesPrice4, MethodList, PercentList, "
               "MethodSales, PercentSales, MethodSales2, PercentSales2, MethodSales3, PercentSales3, MethodSales4, "
               "PercentSales4, Sublevel, Parent, NonStock, NonDepleting) VALUES (?1, ?2, ?3, ?2, ?4, ?2, ?5, ?6, 0, 0, "
               "0, 0, 0, '% Markup from Cost', 10, '% Markup from Cost', 25, '% Markup from Sales', 20, "
               "'% Markup from Sales', 30, 'Margin from Cost', 40, 0, 0, 0, 0)",
               kItems, [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   text(st, 2, "ITEM-" + QByteArray::number(i));
                   text(st, 3, QByteArray::number(400000000 + i));
                   // The last item gets type 12, the kind that Save_Editor passes when it saves
                   // the assembly; the others get type 2.
                   sqlite3_bind_int(st, 4, i == kAssembly ? 12 : 2);
                   text(st, 5, "Dept " + QByteArray::number(i % 40));
                   // bounded(500) gives 0 to 499, so the costs lie between 1.0 and 50.9 in steps
                   // of 0.1.
                   sqlite3_bind_double(st, 6, 1 + rng.bounded(500) / 10.0);
               });
    // Component number i is item i * 7. Save_BareSql counts on row i having PKey i, so the rows
    // must go into the empty table in this order.
    insertRows(db, "INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?1, ?2, 2)", kComponents,
               [](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, kAssembly);
                   sqlite3_bind_int(st, 2, i * 7);
               });
    const auto lines = [&](const char *sql, const char *prefix) {
        insertRows(db, sql, kLinesEach, [&](sqlite3_stmt *st, int i) {
            text(st, 1, prefix + QByteArray::number((i - 1) / 20 + 1));
            sqlite3_bind_int(st, 2, int(rng.bounded(kItems)) + 1);
            sqlite3_bind_double(st, 3, 1 + rng.bounded(5));
            sqlite3_bind_int(st, 4, int(rng.bounded(kLocations)) + 1);
        });
    };
    insertRows(db, "INSERT INTO Invoice (InvNomer, TxnType, Status) VALUES (?1, 0, 0)", kLinesEach / 20,
               [](sqlite3_stmt *st, int i) { text(st, 1, "INV-" + QByteArray::number(i)); });
    insertRows(db, "INSERT INTO Receiver (ReceiverNomer, TxnType, Status) VALUES (?1, 0, 0)", kLinesEach / 20,
               [](sqlite3_stmt *st, int i) { text(st, 1, "R-" + QByteArray::number(i)); });
    lines("INSERT INTO InvoiceDetail (InvNomer, ProductKey, Quantity, Warehouse, Status) VALUES (?1,?2,?3,?4,0)", "INV-");
    lines("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status) VALUES (?1,?2,?3,?4,0)", "R-");
    lines("INSERT INTO OrderDetail (InvNomer, ProductKey, Quantity, Warehouse, Status, AllocStatus) VALUES (?1,?2,?3,?4,0,'')", "SO-");
    lines("INSERT INTO POrderDetail (POrdNomer, ProductKey, Quantity, Warehouse, Status) VALUES (?1,?2,?3,?4,0)", "PO-");
    exec(db, "COMMIT");
    // Closed before the program's connection opens the same file, so no lock of the loader stands
    // in its way.
    sqlite3_close(db);
    // The views go in through the program's own connection, as on a user's file.
    auto c = ado::Connection::create();
    c->Open(Module1::BuildConnectionString(QStringLiteral("5"), databasePath(), {}, {}, {}));
    QString error;
    if (!ViewInstaller::installAllViews(*c, &error)) {
        std::fprintf(stderr, "views: %s\n", qPrintable(error));
        std::exit(1);
    }
    // The document triggers, as a user's file has them.
    c->executeScript(Schema::triggerScript(ado::Engine::SQLite));
    // Runs after the rows are in, so the planner statistics describe the full tables.
    c->executeScript(QStringLiteral("ANALYZE"));
    c->Close();
}

// Holds the two connections to one file: conn for the program's code and raw for the yardsticks.
// SQLite locks the file as a whole for writing, so a write transaction left open on one of them
// would block writes on the other.
struct Shared
{
    Shared()
    {
        buildDatabase();
        conn = ado::Connection::create();
        conn->Open(Module1::BuildConnectionString(QStringLiteral("5"), databasePath(), {}, {}, {}));
        // The benchmarks hand no connection to the editor or the recalculation, so the global
        // connection and engine kind are set here, before the first of them runs.
        Module1::mConn = conn;
        Module1::DbKind = ado::Engine::SQLite;
        check(sqlite3_open(databasePath().toUtf8().constData(), &raw), raw, "open raw");
    }
    ado::ConnectionPtr conn;
    sqlite3 *raw = nullptr;
};

// The first call builds the database and later calls return the same object. The library may enter
// a benchmark function several times to find its iteration count, and the static keeps that from
// building again. Call it before the measured loop, or the build is counted in the time.
Shared &shared()
{
    static Shared s;
    return s;
}

// Prepares, binds one integer or text per "?" and steps to the end; returns
// the number of rows and adds the first column to sink.
int run(sqlite3 *db, const char *sql, const QList<QVariant> &params, double &sink)
{
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    for (int i = 0; i < params.size(); ++i) {
        // The type of the QVariant decides the binding: a QString goes in as text, a double as a
        // double and anything else as a 32-bit integer. Parameters count from 1 in SQLite, hence i
        // + 1.
        if (params[i].typeId() == QMetaType::QString)
            text(st, i + 1, params[i].toString().toUtf8());
        else if (params[i].typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i + 1, params[i].toDouble());
        else
            sqlite3_bind_int(st, i + 1, params[i].toInt());
    }
    int rows = 0;
    int rc;
    // SQLite produces rows one step at a time, so the select is carried out in full only by
    // stepping to the end. An UPDATE gives no row; its whole work happens in the first step and
    // the function returns 0.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        sink += sqlite3_column_double(st, 0);
        // Column 0 is already in the sum, so this starts at 1. Asking for the text lengths makes
        // SQLite fetch those columns.
        for (int c = 1; c < sqlite3_column_count(st); ++c)
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                sink += sqlite3_column_bytes(st, c);
    }
    // The loop also ends on an error; this tells it apart from the normal DONE.
    check(rc, db, sql);
    sqlite3_finalize(st);
    return rows;
}

const char *const kItemSql = "select * from Product where ProductKey=?";
const char *const kPictureSql = "select ImageI from ImageP where ProductKey=? order by PKey";
const QByteArray kStockSql = StockFiguresSql(false).toUtf8();
const char *const kComponentsSql =
    "SELECT ProductSet.Pkey, ProductSet.Component,Product.ProductCode,Product.FullName, Product.InvDescription, "
    "ProductSet.Quantity,ProductSet.ProductGroup FROM ProductSet LEFT JOIN Product ON ProductSet.Component = "
    "Product.ProductKey WHERE ProductSet.ProductGroup=? ORDER BY ProductSet.PKey";

// A new editor per iteration, so nothing loaded earlier is reused. The count of components makes
// sure the time belongs to a complete load.
void Open_Editor(benchmark::State &state)
{
    shared();
    for (auto _ : state) {
        ProductEditor e;
        e.pbInvKey = kAssembly;
        e.Load();
        if (e.components().size() != kComponents) {
            state.SkipWithError("components missing");
            break;
        }
        benchmark::DoNotOptimize(e.stock.onHand);
    }
}

void Open_BareSql(benchmark::State &state)
{
    sqlite3 *db = shared().raw;
    double sink = 0;
    for (auto _ : state) {
        run(db, kItemSql, {kAssembly}, sink);
        run(db, kPictureSql, {kAssembly}, sink);
        // The stock statement is bound with the item key three times, so the list must follow the
        // number of question marks in StockFiguresSql.
        run(db, kStockSql.constData(), {kAssembly, kAssembly, kAssembly}, sink);
        if (run(db, kComponentsSql, {kAssembly}, sink) != kComponents) {
            state.SkipWithError("components missing");
            break;
        }
    }
    benchmark::DoNotOptimize(sink);
}

// The editor is loaded once, outside the measured loop, and the same object is changed and saved
// again and again. The measured time is therefore that of the saves.
void Save_Editor(benchmark::State &state)
{
    shared();
    ProductEditor e;
    e.pbInvKey = kAssembly;
    e.Load();
    int n = 0;
    for (auto _ : state) {
        // The counter makes each save a real change: the weight is new each time and the changed
        // component moves on by one. Save 1 sets component index 1 to quantity 3, save 50 sets
        // index 0 to 52.
        ++n;
        e.setValue(QStringLiteral("Weight"), n);
        e.components()[n % kComponents].quantity = 2 + n;
        ProductEditor::SaveInput in;
        // Code and bar code are handed back as loaded, so the save changes neither of them.
        in.itemCode = e.value(QStringLiteral("ProductName")).toString();
        in.barCode = e.value(QStringLiteral("ProductCode")).toString();
        in.kind = 12;
        if (!e.SaveItem(in).saved) {
            state.SkipWithError("save refused");
            break;
        }
    }
}

void Save_BareSql(benchmark::State &state)
{
    sqlite3 *db = shared().raw;
    double sink = 0;
    int n = 0;
    // Name and code of the assembly as buildDatabase wrote them: ITEM-50000 and 400050000 at full
    // size. The two lookups below therefore find the item itself.
    const QString name = QStringLiteral("ITEM-%1").arg(kAssembly);
    const QString code = QString::number(400000000 + kAssembly);
    for (auto _ : state) {
        ++n;
        exec(db, "BEGIN");
        run(db, "select ProductKey, FullName from Product where FullName=? order by ProductKey", {name}, sink);
        run(db, "select ProductKey, FullName from Product where ProductCode=? order by ProductKey", {code}, sink);
        run(db, "UPDATE Product SET Weight=?, DateEdit=? WHERE ProductKey=?",
            {double(n), QStringLiteral("2026-01-01 10:00:00"), kAssembly}, sink);
        run(db, "SELECT PKey, ProductGroup, Component, Quantity from ProductSet where ProductGroup=? ORDER BY PKey",
            {kAssembly}, sink);
        // Writes the same change as Save_Editor. For n = 1 that is the row with PKey 2, component
        // 14 and quantity 3, which matches index 1 in the editor's list.
        run(db, "UPDATE ProductSet SET ProductGroup=?, Component=?, Quantity=? WHERE PKey=?",
            {kAssembly, (n % kComponents + 1) * 7, double(n + 2), n % kComponents + 1}, sink);
        exec(db, "COMMIT");
    }
    benchmark::DoNotOptimize(sink);
}

// Moves every cost, so that each run has every item to write.
void moveCosts(benchmark::State &state)
{
    // The clock stands still while the costs move, so this UPDATE does not count as recalculation
    // time.
    state.PauseTiming();
    shared().conn->Execute(QStringLiteral("UPDATE Product SET YourCost = YourCost + 1"));
    state.ResumeTiming();
}

void Recalc_Company(benchmark::State &state)
{
    shared();
    int changed = 0;
    for (auto _ : state) {
        moveCosts(state);
        // The result is overwritten in each run, so the items counter shows the last run and not a
        // sum.
        changed = PriceRecalculation::Recalculate(QStringLiteral("AllDepartment"), {QString(), 2});
    }
    state.counters["items"] = changed;
}

// The same work written by hand for the methods the items carry.
void Recalc_PreparedLoop(benchmark::State &state)
{
    sqlite3 *db = shared().raw;
    int changed = 0;
    for (auto _ : state) {
        moveCosts(state);
        changed = 0;
        sqlite3_stmt *sel = nullptr;
        sqlite3_stmt *upd = nullptr;
        check(sqlite3_prepare_v2(db, "select ProductKey, YourCost, PercentList, PercentSales, PercentSales2, "
                                     "PercentSales3, PercentSales4 from Product order by ProductKey", -1, &sel, nullptr), db, "sel");
        check(sqlite3_prepare_v2(db, "UPDATE Product SET YourCost=?, ListPrice=?, SalesPrice=?, SalesPrice2=?, "
                                     "SalesPrice3=?, SalesPrice4=? WHERE ProductKey=?", -1, &upd, nullptr), db, "upd");
        exec(db, "BEGIN");
        // The table is updated while it is being read on the same connection. The UPDATE leaves
        // ProductKey alone, and that is the column that orders the select.
        while (sqlite3_step(sel) == SQLITE_ROW) {
            const double cost = sqlite3_column_double(sel, 1);
            const double list = modFunctions::RoundHalfEven(cost * (100 + sqlite3_column_double(sel, 2)) / 100, 2);
            // Kept unrounded because s2 and s3 are worked out from it. For a cost of 1.1 it is
            // 1.375 and s2 becomes 1.65; taken from the rounded 1.38, s2 would be 1.656 and end as
            // 1.66.
            const double s1 = cost * (100 + sqlite3_column_double(sel, 3)) / 100;
            const double s2 = s1 * (100 + sqlite3_column_double(sel, 4)) / 100;
            const double s3 = s1 * (100 + sqlite3_column_double(sel, 5)) / 100;
            // A margin is a share of the price, so the cost is divided instead of multiplied: a
            // cost of 10 at 40 percent gives 10 / 0.6 = 16.67 after rounding. For the same cost
            // the other prices are 11.00, 12.50, 15.00 and 16.25. A percentage of 100 would divide
            // by zero; the items carry 40.
            const double s4 = cost / ((100 - sqlite3_column_double(sel, 6)) / 100);
            sqlite3_bind_double(upd, 1, cost);
            sqlite3_bind_double(upd, 2, list);
            sqlite3_bind_double(upd, 3, modFunctions::RoundHalfEven(s1, 2));
            sqlite3_bind_double(upd, 4, modFunctions::RoundHalfEven(s2, 2));
            sqlite3_bind_double(upd, 5, modFunctions::RoundHalfEven(s3, 2));
            sqlite3_bind_double(upd, 6, modFunctions::RoundHalfEven(s4, 2));
            sqlite3_bind_int(upd, 7, sqlite3_column_int(sel, 0));
            check(sqlite3_step(upd), db, "update");
            // The statement must be reset before the next round, since SQLite refuses to bind to
            // one that has been stepped and not reset.
            sqlite3_reset(upd);
            ++changed;
        }
        exec(db, "COMMIT");
        sqlite3_finalize(sel);
        sqlite3_finalize(upd);
    }
    state.counters["items"] = changed;
}

}

BENCHMARK(Open_Editor)->Unit(benchmark::kMillisecond);
BENCHMARK(Open_BareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(Save_Editor)->Unit(benchmark::kMillisecond);
BENCHMARK(Save_BareSql)->Unit(benchmark::kMillisecond);
// The iteration count is given, so the library does not repeat the benchmark with growing counts
// to fill its minimum time. Each iteration also costs an untimed UPDATE of the whole item table.
BENCHMARK(Recalc_Company)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(5));
BENCHMARK(Recalc_PreparedLoop)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(5));

// The database is not built here but by the first benchmark that calls shared(), so a run that
// merely lists the benchmarks builds nothing.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
