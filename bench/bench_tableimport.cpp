// The table import of a 50,000-row CSV file into a table of 50,000 items,
// half of the rows updating items and half adding new ones, on a database
// file and (with TRO_PG_CONNINFO) a server database, against the yardstick of
// a bare prepared insert loop (sqlite3 or libpq calls) writing the same
// 50,000 rows in one transaction. Each round runs inside a transaction that is rolled back, so
// that every round meets the same table. Compare rows per second: the
// import should reach at least half of the yardstick's.

#include "core/Module1.h"
#include "core/Session.h"
#include "exchange/TableImport.h"
#include "platform/ado/Transaction.h"

#include "testsupport/TestDatabase.h"
#include "bench/BenchDatabase.h"
#include "bench/PgWalk.h"
#include "bench/SqliteWalk.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

// Keep kItems and kRows equal and even: the import check expects exactly half of the rows to
// update and half to add.
const int kItems = BenchSize::pick(50000, 500);
const int kRows = BenchSize::pick(50000, 500);

using BenchDatabase::series;

// Item i gets key i and the name N followed by i, the name by which the CSV rows find it.
// BenchDatabase::use receives this function as the way to fill a database.
void fill(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, "
                              "InvDescription, ProdType, ListPrice, TemplateKey) SELECT i, 'P' || i, 'N' || i, 'N' || i, "
                              "'Part ' || i, 'Part ' || i, 2, 5, 1 FROM ")
               + series(kItems));
    c->CommitTrans();
    // Inserting explicit keys does not move the server's sequence. Without this step the first
    // imported item would be given a key that is already taken.
    if (c->engine() == ado::Engine::PostgreSQL)
        c->Execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('product', 'productkey'), %1)").arg(kItems + 1));
    // Runs after the commit because the server refuses VACUUM inside a transaction. The statistics
    // let the planner see the filled table.
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

// Created on first use and removed at exit; it holds the CSV file and also serves as the program
// folder.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Rows N25001 … N75000: the first half are items of the table.
QString csvFile()
{
    // An empty path means the file has not been written yet; later calls return the same file. The
    // local QFile closes on return, which flushes the rows before they are read.
    static QString path;
    if (!path.isEmpty())
        return path;
    path = folder().filePath(QStringLiteral("items.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("ProductName,PODescription,VendorPrice\n");
    // The first arg fills both %1 marks and the second fills %2, so row 0 reads N25001,"Part
    // 25001, new",0.25. The comma inside the quotes makes the import deal with quoted fields.
    for (int i = 0; i < kRows; ++i)
        f.write(QStringLiteral("N%1,\"Part %1, new\",%2.25\n").arg(kItems / 2 + 1 + i).arg(i % 100).toUtf8());
    return path;
}

// On false the caller must return before its timing loop, as there is no database to work on.
bool use(benchmark::State &state, const char *engine)
{
    // Set before the database is opened, so that code reading the variable from then on finds the
    // temporary folder.
    qputenv("TRO_PROGRAM_DIR", folder().path().toLocal8Bit());
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fill))
        return false;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    return true;
}

// The destination is set up once outside the loop; each round times reading the file, pairing the
// columns and writing the rows.
void BM_ImportCsv(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    Exchange::TableImport t;
    t.pbSQLstring = QStringLiteral("Select ProductKey,ProductName,InvDescription,PODescription,ProductCode,ListPrice,"
                                   "YourCost,SalesPrice,SalesPrice2,SalesPrice3,SalesPrice4,Weight,KeyCode,TaxInv,TaxPo,"
                                   "MaxQuantity,MinQuantity,TargetQuantity,Serial ,Adjust ,BarCode , StorageLoc ,"
                                   "ProdType,FullName,TemplateKey from Product");
    // Rows are matched on the name, which is the CSV's first column, and not on ProductKey, which
    // the file does not contain.
    t.pbKeyField = QStringLiteral("ProductName");
    t.pbRegim = QStringLiteral("Product");
    t.pbFileName = csvFile();
    // Takes no arguments, so the fields above have to be filled in first.
    t.openDestination();
    for (auto _ : state) {
        ado::Transaction round(*Module1::mConn);
        if (!t.loadCsv(QStringLiteral("2"), nullptr)) {
            state.SkipWithError("file not read");
            break;
        }
        const Exchange::TableImport::Result r = t.runImport(t.initialPairs());
        // Also proves that the rollback worked: had the last round's rows stayed, this one would
        // add 0 and update 50,000 instead of 25,000 each.
        if (r.added != kRows / 2 || r.updated != kRows / 2) {
            state.SkipWithError("rows missing");
            break;
        }
        // Undoing the round is not timed, here or in the two insert loops, so all three figures
        // cover the writing without the end of the transaction.
        state.PauseTiming();
        round.rollback();
        state.ResumeTiming();
    }
    // kIsRate divides by the measured time, so the value passed is the total over all rounds: 3
    // rounds give 150,000 rows.
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// Yardstick: the same 50,000 rows written by one prepared insert in one
// transaction, through bare sqlite3 or libpq calls.
void BM_BareInsertLoop(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    // ?1 stands twice, so one bound name fills both ProductName and FullName. The server branch
    // does the same with $1.
    const char *sql = "INSERT INTO Product (ProductName, FullName, PODescription, ListPrice) VALUES (?1,?1,?2,?3)";
    if (c.engine() == ado::Engine::SQLite) {
        sqlite3 *db = c.sqliteHandle();
        sqlite3_stmt *st = BenchWalk::sqlitePrepare(state, db, sql);
        if (!st)
            return;
        for (auto _ : state) {
            if (!BenchWalk::sqliteExec(state, db, "BEGIN"))
                break;
            for (int i = 0; i < kRows; ++i) {
                // The prefix X keeps these names apart from the N names already in the table.
                const QByteArray name = "X" + QByteArray::number(i);
                const QByteArray part = "Part " + QByteArray::number(i) + ", new";
                sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, part.constData(), int(part.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(st, 3, i % 100 + 0.25);
                // A negative result means the insert failed. The break leaves just the row loop,
                // so the transaction is still rolled back below.
                if (BenchWalk::sqliteRun(state, db, st) < 0)
                    break;
            }
            state.PauseTiming();
            BenchWalk::sqliteExec(state, db, "ROLLBACK");
            state.ResumeTiming();
        }
        sqlite3_finalize(st);
    } else {
        PGconn *pg = c.pgHandle();
        if (!BenchWalk::pgPrepare(state, pg, "bare_item_insert",
                                  "INSERT INTO Product (ProductName, FullName, PODescription, ListPrice) VALUES ($1,$1,$2,$3)", 3))
            return;
        for (auto _ : state) {
            if (!BenchWalk::pgCommand(state, pg, "BEGIN"))
                break;
            for (int i = 0; i < kRows; ++i) {
                const QByteArray name = "X" + QByteArray::number(i);
                const QByteArray part = "Part " + QByteArray::number(i) + ", new";
                const QByteArray price = QByteArray::number(i % 100 + 0.25);
                // The parameters go to the server as text. The array holds bare pointers, so name,
                // part and price must live until pgRun returns.
                const char *values[] = {name.constData(), part.constData(), price.constData()};
                if (BenchWalk::pgRun(state, pg, "bare_item_insert", 3, values) < 0)
                    break;
            }
            state.PauseTiming();
            BenchWalk::pgCommand(state, pg, "ROLLBACK");
            state.ResumeTiming();
        }
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// The yardstick of earlier runs, kept for comparison: the same inserts
// through the program's connection (its binding and statement cache).
void BM_ConnectionInsertLoop(benchmark::State &state, const char *engine)
{
    // Writes the same values as the bare loop, so the gap between the two figures is the cost of
    // the connection layer.
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    for (auto _ : state) {
        ado::Transaction round(c);
        for (int i = 0; i < kRows; ++i) {
            const QString name = QStringLiteral("X%1").arg(i);
            // Plain ? marks are filled by position, so the name is passed twice.
            c.Execute(QStringLiteral("INSERT INTO Product (ProductName, FullName, PODescription, ListPrice) VALUES (?,?,?,?)"),
                      {name, name, QStringLiteral("Part %1, new").arg(i), i % 100 + 0.25});
        }
        state.PauseTiming();
        round.rollback();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

}

// A fixed number of rounds stops the framework from raising the count by itself. The second macro
// argument becomes part of the benchmark's name, the third is passed as engine.
BENCHMARK_CAPTURE(BM_ImportCsv, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareInsertLoop, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_ConnectionInsertLoop, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_ImportCsv, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareInsertLoop, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_ConnectionInsertLoop, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the benchmark flags out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after the last benchmark, which may still use the shared databases, and while the
    // application object still exists.
    BenchDatabase::release();
    return 0;
}
