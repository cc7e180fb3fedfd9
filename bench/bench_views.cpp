// Stock figures read through the saved views on database files of 50,000
// items, 20 locations and 100,000 or 1,000,000 line rows (the argument).
//
//   OnHand/OneItem            "select On_Hand from Stock WHERE CustomerKey =" one item
//   OnHand/ItemAtLocation     on hand of one item at one location: Expiration
//                              (dated stock per location) and the per-location
//                              query of the stock routines
//   Yardstick/ItemRow         one Product row by key (the unit of the lookups)
//   WholeStock/Floor          the grouped passes over the line tables that any
//                              whole list of stock needs: the PurchasePr, SalePr
//                              and pAllocated selects, every row stepped
//   WholeStock/BareFloor      one grouped pass over each line table the view
//                              reads, with no filter and no document join
//   WholeStock/Stock, Stock2  every row of the view stepped
//   WholeStock/List           every row of the select the lists read every
//                              item through (wholeStockSource)
//   WholeStock/Recordset      every row of Stock into a client-side Recordset
//   WholeStock/Sqlite3Tool    the sqlite3 command-line tool running the same
//                              select on the same file
//   Server/Floor, Server/BareFloor, Server/Stock, Server/List
//                              the two floors, every row of Stock and every row
//                              of the list's whole-stock select on a server
//                              database of the same size (with TRO_PG_CONNINFO
//                              set); the bare floor walks its results with
//                              libpq alone, the others read through the
//                              program's connection
// The whole-list benchmarks take a second argument: 0 runs them with the
// engine's default page cache (2 MB, no memory map), 1 with the program's own
// settings of a database file connection, 2 with the program's page cache
// but no memory map. How long each runs is the command line's to say
// (--benchmark_min_time, --benchmark_repetitions).
//
// The file is made as the program leaves it after the schema upgrade: every
// view of the catalogue and the planner's statistics. Before timing, the
// query plans of the lookups are checked: the line tables must be searched
// by the index each lookup is meant to use, never scanned whole; a plan that
// does otherwise fails the benchmark with the plan as the message.

#include "database/schema/Schema.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(50000, 500);
constexpr int kLocations = 20;
// Line rows in all: 45% invoice lines, 45% receipt lines, 5% order lines,
// 5% purchase order lines.
int g_lines = 1000000;
int invoiceLines() { return g_lines * 45 / 100; }
int receiptLines() { return g_lines * 45 / 100; }
int orderLines() { return g_lines / 20; }
int pOrderLines() { return g_lines / 20; }

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// TRO_BENCH_DB keeps the generated files at that path (with the line count
// appended) for a closer look.
QString databasePath()
{
    const QString keep = qEnvironmentVariable("TRO_BENCH_DB");
    return (keep.isEmpty() ? folder().filePath(QStringLiteral("bench.ddb")) : keep) + QLatin1Char('.') + QString::number(g_lines);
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
    for (const QString &s : Schema::createStatements(ado::Engine::SQLite))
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
    const int invoices = invoiceLines() / 20;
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
               invoiceLines(), [&](sqlite3_stmt *st, int i) {
                   bindText(st, 1, "INV-" + QByteArray::number((i - 1) / 20 + 1));
                   sqlite3_bind_int(st, 2, int(rng.bounded(kItems)) + 1);
                   sqlite3_bind_double(st, 3, 1 + rng.bounded(3));
                   sqlite3_bind_int(st, 4, int(rng.bounded(kLocations)) + 1);
                   sqlite3_bind_int(st, 5, i % 40 == 0 ? 2 : 0);
                   sqlite3_bind_int(st, 6, i % 9 == 0 ? int(rng.bounded(orderLines())) + 1 : 0);
                   if (i % 3 == 0)
                       bindText(st, 7, "2025-0" + QByteArray::number(i % 9 + 1) + "-01 00:00:00");
                   else
                       sqlite3_bind_null(st, 7);
               });
    insertRows(db, "INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Vendor, Total, Status, ExchangeRate) "
                   "VALUES (?1, ?2, ?3, 1, 100, 0, 1)",
               receiptLines() / 20, [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, "R-" + QByteArray::number(i));
                   bindText(st, 3, date);
               });
    insertRows(db,
               "INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ItemType, ToDayReceiv, Costs, Warehouse, "
               "Status, Transfer, POrdDetKey, Warranty) VALUES (?1, ?2, 2, ?3, 5, ?4, ?5, ?6, ?7, ?8)",
               receiptLines(), [&](sqlite3_stmt *st, int i) {
                   const bool transfer = i % 30 == 0;
                   bindText(st, 1, transfer ? QByteArray("t") : "R-" + QByteArray::number((i - 1) / 20 + 1));
                   sqlite3_bind_int(st, 2, int(rng.bounded(kItems)) + 1);
                   sqlite3_bind_double(st, 3, 1 + rng.bounded(10));
                   sqlite3_bind_int(st, 4, int(rng.bounded(kLocations)) + 1);
                   sqlite3_bind_int(st, 5, i % 60 == 0 ? 2 : 0);
                   sqlite3_bind_int(st, 6, transfer ? 7 * int(rng.bounded(invoices / 7)) + 7 : 0);
                   sqlite3_bind_int(st, 7, i % 9 == 0 ? int(rng.bounded(pOrderLines())) + 1 : 0);
                   if (i % 3 == 0)
                       bindText(st, 8, "2025-0" + QByteArray::number(i % 9 + 1) + "-01 00:00:00");
                   else
                       sqlite3_bind_null(st, 8);
               });
    insertRows(db, "INSERT INTO SOrder (InvKey, InvNomer, Date, Customer, Total, Status, ExchangeRate) VALUES "
                   "(?1, ?2, ?3, 1, 100, 0, 1)",
               orderLines() / 10, [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, "SO-" + QByteArray::number(i));
                   bindText(st, 3, date);
               });
    insertRows(db, "INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, Quantity, UnitPrice, Status, AllocStatus) "
                   "VALUES (?1, ?2, ?3, ?4, 9, 0, '')",
               orderLines(), [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, "SO-" + QByteArray::number((i - 1) / 10 + 1));
                   sqlite3_bind_int(st, 3, int(rng.bounded(kItems)) + 1);
                   sqlite3_bind_double(st, 4, 1 + rng.bounded(5));
               });
    insertRows(db, "INSERT INTO POrder (POrdKey, POrdNomer, Date, Vendor, Total, Status, ExchangeRate) VALUES "
                   "(?1, ?2, ?3, 1, 100, 0, 1)",
               pOrderLines() / 10, [&](sqlite3_stmt *st, int i) {
                   sqlite3_bind_int(st, 1, i);
                   bindText(st, 2, "PO-" + QByteArray::number(i));
                   bindText(st, 3, date);
               });
    insertRows(db, "INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, ProductKey, Quantity, UnitPrice, Status) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, 5, 0)",
               pOrderLines(), [&](sqlite3_stmt *st, int i) {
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
        // The document triggers, as a user's file has them.
        c->executeScript(Schema::triggerScript(ado::Engine::SQLite));
        c->refreshStatistics();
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

// The plan of a query; false when one of the line tables is scanned whole or
// an index the lookup must use is not in it.
bool planSeeksLines(sqlite3 *db, const char *sql, const QStringList &indexes, QString *plan)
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
    // "A|B": either index will do (two covering indexes of the same lines).
    for (const QString &index : indexes) {
        bool found = false;
        for (const QString &name : index.split(QLatin1Char('|')))
            found = found || plan->contains(QStringLiteral(" INDEX ") + name + QLatin1Char(' '));
        ok = ok && found;
    }
    return ok;
}

// Runs a parameterised lookup on random items (and locations).
void lookup(benchmark::State &state, const char *sql, const QStringList &indexes)
{
    g_lines = int(state.range(0));
    sqlite3 *db = openDatabase();
    QString plan;
    const bool checkPlan = !indexes.isEmpty();
    if (checkPlan && !planSeeksLines(db, sql, indexes, &plan)) {
        state.SkipWithError(qPrintable(QStringLiteral("does not search the line tables by %1:\n").arg(indexes.join(QStringLiteral(", "))) + plan));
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

const QString kReceiptIndex = QStringLiteral("Ind_ReceiverDetail_ProductKey_Warehouse");
const QString kIssueIndex = QStringLiteral("Ind_InvoiceDetail_ProductKey_Warehouse");

void Yardstick_ItemRow(benchmark::State &state)
{
    lookup(state, "SELECT YourCost FROM Product WHERE ProductKey=?1", {});
}

void OnHand_OneItem(benchmark::State &state)
{
    lookup(state, "select On_Hand from Stock WHERE CustomerKey =?1",
           {kReceiptIndex, kIssueIndex + QStringLiteral("|Ind_InvoiceDetail_ProductKey_InvDetKey"),
            QStringLiteral("Ind_Invoice_InvNomer_TxnType")});
}

void OnHand_ItemAtLocation_Expiration(benchmark::State &state)
{
    lookup(state, "SELECT Sum(onHand) FROM Expiration WHERE ProductKey=?1 AND Warehouse=?2", {kReceiptIndex, kIssueIndex});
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
           {kReceiptIndex, kIssueIndex});
}

// A connection as the program opens a database file. Settings 0: the page
// cache and memory map set back to the engine's own defaults; 1: the
// program's; 2: the program's page cache without the memory map.
ado::ConnectionPtr programConnection(qint64 settings)
{
    auto conn = ado::Connection::create();
    conn->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + databasePath());
    if (settings == 0)
        conn->executeScript(QStringLiteral("PRAGMA cache_size=-2000; PRAGMA mmap_size=0"));
    else if (settings == 2)
        conn->executeScript(QStringLiteral("PRAGMA mmap_size=0"));
    return conn;
}

// Steps every row of each select, reading every column.
void stepAll(benchmark::State &state, const QStringList &selects)
{
    g_lines = int(state.range(0));
    const ado::ConnectionPtr conn = programConnection(state.range(1));
    sqlite3 *db = conn->sqliteHandle();
    std::vector<sqlite3_stmt *> statements;
    for (const QString &sql : selects) {
        sqlite3_stmt *st = nullptr;
        check(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), db, qPrintable(sql));
        statements.push_back(st);
    }
    qint64 rows = 0;
    for (auto _ : state) {
        for (sqlite3_stmt *st : statements) {
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c)
                    benchmark::DoNotOptimize(sqlite3_column_type(st, c));
                ++rows;
            }
            sqlite3_reset(st);
        }
    }
    for (sqlite3_stmt *st : statements)
        sqlite3_finalize(st);
    state.counters[QStringLiteral("rows").toStdString()] = double(rows) / double(state.iterations());
}

QString selectOf(const QString &view)
{
    const QString text = ModuleSQL::viewText(view, ado::Engine::SQLite);
    return text.mid(text.indexOf(QStringLiteral(" AS SELECT ")) + 4);
}

void WholeStock_Floor(benchmark::State &state)
{
    stepAll(state, {selectOf(QStringLiteral("PurchasePr")), selectOf(QStringLiteral("SalePr")),
                    QStringLiteral("SELECT * FROM pAllocated")});
}

// The bare floor: one grouped pass over each line table the Stock view
// reads, summing what the view sums, with no filter and no join.
const QStringList &bareSums()
{
    static const QStringList selects{
        QStringLiteral("SELECT ProductKey, Sum(ToDayReceiv), Sum(ToDayReceiv*Costs) FROM ReceiverDetail GROUP BY ProductKey"),
        QStringLiteral("SELECT ProductKey, Sum(Quantity), Sum(Quantity*UnitPrice) FROM InvoiceDetail GROUP BY ProductKey"),
        QStringLiteral("SELECT ProductKey, Sum(Quantity) FROM OrderDetail GROUP BY ProductKey")};
    return selects;
}

void WholeStock_BareFloor(benchmark::State &state)
{
    stepAll(state, bareSums());
}

void WholeStock_Stock(benchmark::State &state)
{
    stepAll(state, {QStringLiteral("SELECT * FROM Stock")});
}

void WholeStock_List(benchmark::State &state)
{
    stepAll(state, {QStringLiteral("SELECT Stock.* FROM ") + ModuleSQL::wholeStockSource(false)});
}

void WholeStock_Stock2(benchmark::State &state)
{
    stepAll(state, {QStringLiteral("SELECT * FROM Stock2")});
}

// The same database on the server: rows made by the server from series,
// spread over items and locations as the file's are.
std::unique_ptr<TestSupport::TestDatabase> g_server;

ado::Connection *serverDatabase()
{
    if (g_server)
        return g_server->connection().get();
    g_server = std::make_unique<TestSupport::TestDatabase>(QStringLiteral("postgres"));
    ado::ConnectionPtr c = g_server->connection();
    c->executeScript(Schema::ddlScript(ado::Engine::PostgreSQL).remove(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext;")));
    QString error;
    if (!ViewInstaller::installAllViews(*c, &error)) {
        std::fprintf(stderr, "views: %s\n", qPrintable(error));
        std::exit(1);
    }
    const int inv = invoiceLines(), rec = receiptLines(), ord = orderLines(), pord = pOrderLines();
    const QString item = QStringLiteral("((i::bigint * 7919) % %1) + 1").arg(kItems);
    const QString location = QStringLiteral("((i::bigint * 31) % %1) + 1").arg(kLocations);
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Status (StatusCode, StatusName) VALUES (0, 'Approved'), (1, 'Waiting'), (2, 'Cancel')"));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, FullName, ProdType, InvDescription, KeyCode, YourCost, "
                              "SalesPrice, ListPrice, PrefVendorKey, NonStock, NonDepleting, TaxInv) SELECT i, 'ITEM-' || i, "
                              "'ITEM-' || i, (CASE WHEN i % 10 = 0 THEN 3 ELSE 2 END), 'ITEM-' || i, 'Dept', 5, 9, 6, 0, 0, 0, 1 "
                              "FROM generate_series(1, %1) AS s(i)").arg(kItems));
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Total, Status, ExchangeRate, OrdKey) "
                              "SELECT i, 'INV-' || i, (CASE WHEN i % 7 = 0 THEN 3 WHEN i % 5 = 0 THEN 1 ELSE 0 END), "
                              "timestamp '2024-01-01', 1, 100, (CASE WHEN i % 50 = 0 THEN 2 ELSE 0 END), 1, -1 "
                              "FROM generate_series(1, %1) AS s(i)").arg(inv / 20));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, ItemType, Quantity, UnitPrice, Warehouse, Status, "
                              "OrdDetKey, Warranty) SELECT 'INV-' || ((i - 1) / 20 + 1), %1, 2, 1 + i % 3, 9, %2, "
                              "(CASE WHEN i % 40 = 0 THEN 2 ELSE 0 END), (CASE WHEN i % 9 = 0 THEN (i::bigint * 13) % %3 + 1 ELSE 0 END), "
                              "(CASE WHEN i % 3 = 0 THEN timestamp '2025-01-01' + (i % 9) * interval '1 month' END) "
                              "FROM generate_series(1, %4) AS s(i)").arg(item, location).arg(ord).arg(inv));
    c->Execute(QStringLiteral("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Vendor, Total, Status, ExchangeRate) "
                              "SELECT i, 'R-' || i, timestamp '2024-01-01', 1, 100, 0, 1 FROM generate_series(1, %1) AS s(i)").arg(rec / 20));
    c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ItemType, ToDayReceiv, Costs, Warehouse, Status, "
                              "Transfer, POrdDetKey, Warranty) SELECT (CASE WHEN i % 30 = 0 THEN 't' ELSE 'R-' || ((i - 1) / 20 + 1) END), "
                              "%1, 2, 1 + i % 10, 5, %2, (CASE WHEN i % 60 = 0 THEN 2 ELSE 0 END), "
                              "(CASE WHEN i % 30 = 0 THEN 7 * ((i::bigint * 17) % %3) + 7 ELSE 0 END), "
                              "(CASE WHEN i % 9 = 0 THEN (i::bigint * 11) % %4 + 1 ELSE 0 END), "
                              "(CASE WHEN i % 3 = 0 THEN timestamp '2025-01-01' + (i % 9) * interval '1 month' END) "
                              "FROM generate_series(1, %5) AS s(i)").arg(item, location).arg(inv / 140).arg(pord).arg(rec));
    c->Execute(QStringLiteral("INSERT INTO SOrder (InvKey, InvNomer, Date, Customer, Total, Status, ExchangeRate) "
                              "SELECT i, 'SO-' || i, timestamp '2024-01-01', 1, 100, 0, 1 FROM generate_series(1, %1) AS s(i)").arg(ord / 10));
    c->Execute(QStringLiteral("INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, Quantity, UnitPrice, Status, AllocStatus) "
                              "SELECT i, 'SO-' || ((i - 1) / 10 + 1), %1, 1 + i % 5, 9, 0, '' FROM generate_series(1, %2) AS s(i)")
                   .arg(item).arg(ord));
    c->CommitTrans();
    // The document triggers, as a user's server database has them.
    c->executeScript(Schema::triggerScript(ado::Engine::PostgreSQL));
    c->executeScript(QStringLiteral("VACUUM ANALYZE"));
    return c.get();
}

void serverRead(benchmark::State &state, const QStringList &selects)
{
    if (!TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return;
    }
    g_lines = int(state.range(0));
    ado::Connection *c = serverDatabase();
    qint64 rows = 0;
    for (auto _ : state)
        for (const QString &sql : selects)
            rows += c->query(sql).rows;
    state.counters["rows"] = double(rows) / double(state.iterations());
}

void Server_Floor(benchmark::State &state)
{
    serverRead(state, {QStringLiteral("SELECT * FROM PurchasePr"), QStringLiteral("SELECT * FROM SalePr"),
                       QStringLiteral("SELECT * FROM pAllocated")});
}

// The bare floor on the server: the same grouped passes sent with PQexec and
// every cell of their results read, without the program's connection.
void Server_BareFloor(benchmark::State &state)
{
    if (!TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return;
    }
    g_lines = int(state.range(0));
    PGconn *pg = serverDatabase()->pgHandle();
    qint64 rows = 0;
    for (auto _ : state) {
        for (const QString &sql : bareSums()) {
            PGresult *r = PQexec(pg, sql.toUtf8().constData());
            if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                state.SkipWithError(PQresultErrorMessage(r));
                PQclear(r);
                return;
            }
            const int n = PQntuples(r), columns = PQnfields(r);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < columns; ++c)
                    benchmark::DoNotOptimize(PQgetvalue(r, i, c));
            rows += n;
            PQclear(r);
        }
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}

void Server_Stock(benchmark::State &state)
{
    serverRead(state, {QStringLiteral("SELECT * FROM Stock")});
}

void Server_List(benchmark::State &state)
{
    serverRead(state, {QStringLiteral("SELECT Stock.* FROM ") + ModuleSQL::wholeStockSource(true)});
}

void WholeStock_Recordset(benchmark::State &state)
{
    g_lines = int(state.range(0));
    const ado::ConnectionPtr conn = programConnection(state.range(1));
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM Stock"), conn);
        if (rs.RecordCount() != kItems) {
            state.SkipWithError("wrong row count");
            break;
        }
    }
}

void WholeStock_Sqlite3Tool(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty()) {
        state.SkipWithError("sqlite3 tool not found");
        return;
    }
    g_lines = int(state.range(0));
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(tool, {databasePath(), QStringLiteral("SELECT * FROM Stock;")});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(Yardstick_ItemRow)->Arg(BenchSize::pick(100000, 1000))->Arg(BenchSize::pick(1000000, 10000));
BENCHMARK(OnHand_OneItem)->Arg(BenchSize::pick(100000, 1000))->Arg(BenchSize::pick(1000000, 10000));
BENCHMARK(OnHand_ItemAtLocation_Expiration)->Arg(BenchSize::pick(100000, 1000))->Arg(BenchSize::pick(1000000, 10000));
BENCHMARK(OnHand_ItemAtLocation_LocationQuery)->Arg(BenchSize::pick(100000, 1000))->Arg(BenchSize::pick(1000000, 10000));
BENCHMARK(WholeStock_Floor)->Args({BenchSize::pick(1000000, 10000), 0})->Args({BenchSize::pick(1000000, 10000), 1})->Args({BenchSize::pick(1000000, 10000), 2})->Unit(benchmark::kMillisecond);
BENCHMARK(WholeStock_BareFloor)->Args({BenchSize::pick(1000000, 10000), 1})->Unit(benchmark::kMillisecond);
BENCHMARK(WholeStock_Stock)->Args({BenchSize::pick(1000000, 10000), 0})->Args({BenchSize::pick(1000000, 10000), 1})->Args({BenchSize::pick(1000000, 10000), 2})->Unit(benchmark::kMillisecond);
BENCHMARK(WholeStock_List)->Args({BenchSize::pick(1000000, 10000), 1})->Unit(benchmark::kMillisecond);
BENCHMARK(WholeStock_Stock2)->Args({BenchSize::pick(1000000, 10000), 1})->Unit(benchmark::kMillisecond);
BENCHMARK(WholeStock_Recordset)->Args({BenchSize::pick(1000000, 10000), 1})->Unit(benchmark::kMillisecond);
BENCHMARK(WholeStock_Sqlite3Tool)->Arg(BenchSize::pick(1000000, 10000))->Unit(benchmark::kMillisecond);
BENCHMARK(Server_Floor)->Arg(BenchSize::pick(1000000, 10000))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Server_BareFloor)->Arg(BenchSize::pick(1000000, 10000))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Server_Stock)->Arg(BenchSize::pick(1000000, 10000))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Server_List)->Arg(BenchSize::pick(1000000, 10000))->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // TRO_BENCH_REUSE=1 with TRO_BENCH_DB reuses files made by an earlier run.
    for (int lines : {BenchSize::pick(100000, 1000), BenchSize::pick(1000000, 10000)}) {
        g_lines = lines;
        if (qEnvironmentVariable("TRO_BENCH_REUSE") != QLatin1String("1") || !QFile::exists(databasePath()))
            buildDatabase();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server.reset(); // its database is dropped while the application exists
    return 0;
}
