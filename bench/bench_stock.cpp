// Stock routines on a large database file: the per-location quantity of one
// item and the FIFO cost of one item with 5,000 receipt lines, per call, on
// databases of 100,000 and 1,000,000 line rows (50,000 items). Yardstick in
// the same run: one pass over both line tables (what any query that scans
// them whole costs at that size). Before timing, every statement the
// routines run is checked for full-scan steps over the line tables, and its
// query plan is printed.

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "items/ItemCosts.h"
#include "items/StockQuantities.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include "BenchSize.h"

namespace {

// Product keys run from 1 to kItems without gaps, so a key drawn from that range names an existing
// item. Random lines draw modulo kItems - 1, which needs a value above 1.
const int kItems = BenchSize::pick(50000, 500);
constexpr int kLocations = 5;
constexpr int kVendors = 50;
constexpr int kFifoItem = 1;
// Both FIFO line counts must fit into the receipt and issue lines of the smallest database: with
// 100,000 rows that is 5,000 of 30,000 receipts and 3,000 of 70,000 issues.
const int kFifoReceiptLines = BenchSize::pick(5000, 50);
const int kFifoIssueLines = BenchSize::pick(3000, 30);

// Aborts the whole process on failure, so that nothing is timed on a half-filled database.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::abort();
    }
}

// Runs every statement in the text, so a whole script such as the triggers can be passed at once.
// An error ends the process after printing the first 200 characters of the SQL.
void exec(sqlite3 *db, const QString &sql)
{
    char *msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", msg, qPrintable(sql.left(200)));
        std::abort();
    }
}

// A database file of the program's schema and stock views: receipts make
// up 30% of the line rows, issues 70%; ten lines per document; item 1 has
// 5,000 receipt lines on 500 dated receipts at rising costs.
QString generate(const QString &folder, int lines)
{
    const QString path = folder + QStringLiteral("/stock_%1.idb").arg(lines);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // Both settings belong to this connection and are not stored in the file, so the connection
    // that is measured later does not inherit them.
    exec(db, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"));
    for (const QString &st : Schema::createStatements(ado::Engine::SQLite))
        exec(db, st);
    // The saved views go in through the program's connection.
    try {
        // This second connection writes to the same file, so the step has to come before BEGIN
        // below: an open write transaction on db would lock it out.
        auto c = ado::Connection::create();
        c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(ado::Connection::quoteValue(path)));
        QString error;
        // Failure can arrive in two ways, as false with a text in error or as a thrown ado::Error;
        // both end the process.
        if (!ViewInstaller::createViews(*c, ModuleSQL::inCreationOrder({QStringLiteral("PurchasePr"), QStringLiteral("SalePr"),
                                                                        QStringLiteral("pAllocated1"), QStringLiteral("pAllocated"),
                                                                        QStringLiteral("Stock")}), &error)) {
            std::fprintf(stderr, "views: %s\n", qPrintable(error));
            std::abort();
        }
    } catch (const ado::Error &e) {
        std::fprintf(stderr, "views: %s\n", e.what());
        std::abort();
    }
    // One transaction holds all the rows; otherwise every insert would be a commit of its own.
    exec(db, QStringLiteral("BEGIN"));
    for (int w = 1; w <= kLocations; ++w)
        exec(db, QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (%1,'L%1','Location %1')").arg(w));
    for (int v = 1; v <= kVendors; ++v)
        exec(db, QStringLiteral("INSERT INTO Vendor (VendorKey, VendorNomer, FullName) VALUES (%1,'V%1','Vendor %1')").arg(v));

    // Prepared once and bound anew for each row. Columns that are the same in every row stand as
    // literals in the SQL.
    sqlite3_stmt *product = nullptr, *receiver = nullptr, *receiverLine = nullptr, *invoice = nullptr, *invoiceLine = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Product (ProductKey, ProductName, FullName, ProdType, YourCost) VALUES (?,?,?,2,1)", -1, &product, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Receiver (ReceiverNomer, TxnType, Date, Vendor, Status) VALUES (?,0,?,?,0)", -1, &receiver, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ToDayReceiv, Quantity, Costs, Warehouse, Status, Transfer)"
                           " VALUES (?,?,?,?,?,?,0,0)", -1, &receiverLine, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Invoice (InvNomer, TxnType, Date, Status) VALUES (?,0,?,0)", -1, &invoice, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO InvoiceDetail (InvNomer, ProductKey, Quantity, UnitPrice, Warehouse, Status, OrdDetKey)"
                           " VALUES (?,?,?,5,?,0,0)", -1, &invoiceLine, nullptr);
    // The reset is part of each run because SQLite refuses new bindings on a statement that has
    // been stepped and not reset.
    auto run = [db](sqlite3_stmt *st) {
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    };
    for (int p = 1; p <= kItems; ++p) {
        const QByteArray name = QByteArray("Item ") + QByteArray::number(p);
        sqlite3_bind_int(product, 1, p);
        // SQLITE_TRANSIENT makes SQLite take its own copy, as name is gone at the end of each
        // pass.
        sqlite3_bind_text(product, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(product, 3, name.constData(), -1, SQLITE_TRANSIENT);
        run(product);
    }

    // The fixed seed gives the same data on every run. Adding, removing or reordering a draw below
    // changes all the rows after it, and so breaks comparison with earlier figures.
    std::mt19937 rng(42);
    const QDateTime start(QDate(2015, 1, 1), QTime(0, 0));
    const int receiptLines = lines * 3 / 10;
    // Taken as the remainder, so the two counts add up to lines exactly: 100,000 gives 30,000
    // receipt lines and 70,000 issue lines.
    const int issueLines = lines - receiptLines;
    int doc = 0;
    QByteArray number;
    for (int i = 0; i < receiptLines; ++i) {
        const bool fifo = i < kFifoReceiptLines;
        if (i % 10 == 0) {
            number = "R" + QByteArray::number(++doc);
            // Ten lines at 600 seconds each put successive receipts 100 minutes apart, so dates
            // rise with the receipt number.
            const QByteArray date = start.addSecs(qint64(i) * 600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(receiver, 1, number.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(receiver, 2, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(receiver, 3, 1 + int(rng() % kVendors));
            run(receiver);
        }
        sqlite3_bind_text(receiverLine, 1, number.constData(), -1, SQLITE_TRANSIENT);
        // The random branch yields 2 to kItems, which keeps the FIFO item at exactly its planned
        // number of lines. The generator is not called here for a FIFO line.
        sqlite3_bind_int(receiverLine, 2, fifo ? kFifoItem : 2 + int(rng() % (kItems - 1)));
        sqlite3_bind_double(receiverLine, 3, 10);
        sqlite3_bind_double(receiverLine, 4, 10);
        sqlite3_bind_double(receiverLine, 5, fifo ? 1.0 + i / 10 * 0.01 : 1.0 + rng() % 100);
        sqlite3_bind_int(receiverLine, 6, 1 + int(rng() % kLocations));
        run(receiverLine);
    }
    doc = 0;
    for (int i = 0; i < issueLines; ++i) {
        const bool fifo = i < kFifoIssueLines;
        if (i % 10 == 0) {
            number = "I" + QByteArray::number(++doc);
            // At 300 seconds a line, invoices are 50 minutes apart and start on the same day as
            // the receipts.
            const QByteArray date = start.addSecs(qint64(i) * 300).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(invoice, 1, number.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(invoice, 2, date.constData(), -1, SQLITE_TRANSIENT);
            run(invoice);
        }
        sqlite3_bind_text(invoiceLine, 1, number.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(invoiceLine, 2, fifo ? kFifoItem : 2 + int(rng() % (kItems - 1)));
        // Seven per line leaves the FIFO item in stock: 5,000 x 10 received less 3,000 x 7 issued
        // is 29,000 units.
        sqlite3_bind_double(invoiceLine, 3, fifo ? 7 : 1 + rng() % 3);
        sqlite3_bind_int(invoiceLine, 4, 1 + int(rng() % kLocations));
        run(invoiceLine);
    }
    // Statements must be finalized before sqlite3_close, which refuses to close a connection that
    // still has some.
    for (sqlite3_stmt *st : {product, receiver, receiverLine, invoice, invoiceLine})
        sqlite3_finalize(st);
    // The rows are committed before the triggers exist, so no trigger fires for the generated
    // lines.
    exec(db, QStringLiteral("COMMIT"));
    // The document triggers, as a user's file has them.
    exec(db, Schema::triggerScript(ado::Engine::SQLite));
    sqlite3_close(db);
    return path;
}

// One connection per database size, opened as the program opens a database file.
ado::ConnectionPtr connectionFor(int lines)
{
    // Static, because the files must outlive the call: the folder is deleted when this object is
    // destroyed at exit.
    static QTemporaryDir folder;
    static std::map<int, ado::ConnectionPtr> open;
    // The framework may call a benchmark function several times, and several benchmarks use one
    // size. They all get the same file, so a routine measured here must leave the data unchanged.
    auto it = open.find(lines);
    if (it != open.end())
        return it->second;
    const QString path = generate(folder.path(), lines);
    auto conn = ado::Connection::create();
    conn->Open(Module1::BuildConnectionString(QStringLiteral("5"), path, {}, {}, {}));
    open.emplace(lines, conn);
    return conn;
}

// Statements run on the connection, with their full-scan step counts.
struct Trace
{
    // Parallel lists: entry i of fullScanSteps belongs to entry i of sql.
    QStringList sql;
    QList<int> fullScanSteps;
};

// SQLite calls this as each statement finishes, with the Trace as context. The text keeps its
// parameter marks instead of the bound values. The final 0 reads the counter without clearing it,
// so a reused statement reports its total so far.
int onProfile(unsigned, void *context, void *stmt, void *)
{
    auto *t = static_cast<Trace *>(context);
    auto *st = static_cast<sqlite3_stmt *>(stmt);
    t->sql << QString::fromUtf8(sqlite3_sql(st));
    t->fullScanSteps << sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
    return 0;
}

// Runs a routine once with tracing, prints each statement's plan, and fails
// the benchmark when a statement stepped through a line table in a full scan.
bool checkPlans(benchmark::State &state, const ado::ConnectionPtr &conn, const std::function<void()> &routine)
{
    // Kept across calls so that a statement's plan is printed once per process, while the verdict
    // is worked out on every call.
    static std::map<QString, bool> printed;
    Trace trace;
    sqlite3 *db = conn->sqliteHandle();
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, onProfile, &trace);
    routine();
    // Tracing has to stop before the loop below: the EXPLAIN statements run on the same connection
    // and would add themselves to the list being walked. It also ends the use of the local trace.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    bool ok = true;
    for (int i = 0; i < trace.sql.size(); ++i) {
        QStringList plan;
        sqlite3_stmt *st = nullptr;
        // EXPLAIN QUERY PLAN describes the statement without running it, so its parameters can
        // stay unbound. Column 3 of each row holds the readable step.
        sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + trace.sql[i]).toUtf8().constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            plan << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        for (const QString &step : plan) {
            // The verdict rests on the plan text; the step counts are just printed. "SCAN
            // ReceiverDetail" fails, while the same step with "USING COVERING INDEX" passes.
            if ((step.startsWith(QLatin1String("SCAN ReceiverDetail")) || step.startsWith(QLatin1String("SCAN InvoiceDetail"))
                 || step.startsWith(QLatin1String("SCAN Receiver ")) || step.startsWith(QLatin1String("SCAN Invoice ")))
                && !step.contains(QLatin1String("INDEX")))
                ok = false;
        }
        if (!printed[trace.sql[i]]) {
            printed[trace.sql[i]] = true;
            std::fprintf(stderr, "-- %s\n   full-scan steps: %d\n", qPrintable(trace.sql[i]), trace.fullScanSteps[i]);
            for (const QString &step : plan)
                std::fprintf(stderr, "   %s\n", qPrintable(step));
        }
    }
    // SkipWithError marks the run as failed but does not leave the function, so callers return on
    // false before their timing loop.
    if (!ok)
        state.SkipWithError("a line table is scanned whole");
    return ok;
}

// Times a different ordinary item on each pass, so the figure does not rest on one item's rows
// being in the cache.
void BM_LocationQuantities(benchmark::State &state)
{
    const ado::ConnectionPtr conn = connectionFor(int(state.range(0)));
    // The routines take no connection and work on this shared one. It must be set before
    // checkPlans, which traces conn and would otherwise miss their statements.
    Module1::mConn = conn;
    if (!checkPlans(state, conn, [] { Module1::LocationQuantities(1234); }))
        return;
    int item = 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Module1::LocationQuantities(item));
        // Steps through keys 2 to kItems in a scattered, repeatable order and never reaches the
        // FIFO item: with 50,000 items, 2 is followed by 15,840 and then 39,470. The product stays
        // below 400 million, so it fits an int.
        item = 2 + (item * 7919) % (kItems - 1);
    }
}

// The item with a fixed number of lines (5,000 receipt and 3,000 issue
// lines) whatever the size of the database.
void BM_LocationQuantities_FixedItem(benchmark::State &state)
{
    // As the item's own lines do not grow, a difference between the two sizes comes from the rest
    // of the database.
    const ado::ConnectionPtr conn = connectionFor(int(state.range(0)));
    Module1::mConn = conn;
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::LocationQuantities(kFifoItem));
}

// Asks for 5 units where each receipt line of the item brought in 10, so the quantity is smaller
// than a single line.
void BM_FifoCostOfQuantity(benchmark::State &state)
{
    const ado::ConnectionPtr conn = connectionFor(int(state.range(0)));
    Module1::mConn = conn;
    if (!checkPlans(state, conn, [] { Module1::FifoCostOfQuantity(kFifoItem, 5); }))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::FifoCostOfQuantity(kFifoItem, 5));
}

void BM_FifoCostOnHand(benchmark::State &state)
{
    const ado::ConnectionPtr conn = connectionFor(int(state.range(0)));
    Module1::mConn = conn;
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::FifoCostOnHand(kFifoItem));
}

// Queries conn directly, so Module1::mConn need not be set. Each subselect is one pass over its
// table.
void BM_Yardstick_ScanLineTables(benchmark::State &state)
{
    const ado::ConnectionPtr conn = connectionFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(conn->scalar(QStringLiteral(
            "SELECT (SELECT SUM(ToDayReceiv) FROM ReceiverDetail) - (SELECT SUM(Quantity) FROM InvoiceDetail)")));
}

}

// The argument is the number of line rows and arrives as state.range(0). Whichever benchmark first
// asks for a size generates its file, before its timing loop starts.
BENCHMARK(BM_LocationQuantities)->Arg(BenchSize::pick(100000, 1000))->Arg(BenchSize::pick(1000000, 10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocationQuantities_FixedItem)->Arg(BenchSize::pick(100000, 1000))->Arg(BenchSize::pick(1000000, 10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FifoCostOfQuantity)->Arg(BenchSize::pick(100000, 1000))->Arg(BenchSize::pick(1000000, 10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FifoCostOnHand)->Arg(BenchSize::pick(100000, 1000))->Arg(BenchSize::pick(1000000, 10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Yardstick_ScanLineTables)->Arg(BenchSize::pick(100000, 1000))->Arg(BenchSize::pick(1000000, 10000))->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
