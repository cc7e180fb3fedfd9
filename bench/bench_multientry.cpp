// The multi-entry save and the repricing on a database file of 50,000 items,
// each against its yardstick measured in the same run:
//
//   Save/MultiEntry        MultiEntryBatch::SaveAllItems of 1,000 new items,
//                          each with 2 components and an opening quantity
//                          (checks, items, components, the receipt, one
//                          transaction)
//   Save/PreparedLoop      the same rows (every Product column the save
//                          writes, the component rows, the receipt header and
//                          lines) inserted with prepared sqlite3 statements in
//                          one transaction
//   Reprice/Tool           Repricing::Run of every item, level 1 up 10 %
//   Reprice/SetUpdate      one UPDATE of the same arithmetic
//                          (round(SalesPrice * 1.1, 2) for every item)
//
// Each iteration's new rows are removed again with the timer paused.

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "items/BulkItemTools.h"
#include "bench/MultiEntryBench.h"
#include "items/MultiEntry.h"
#include "platform/ado/Connection.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <vector>
#include "BenchSize.h"

namespace {

// Measures saving a batch of new items and repricing all items, each beside hand-written SQL on
// the same database file. The first call to shared() builds the file and opens two connections to
// it: the program's own, placed in Module1::mConn, and a raw sqlite3 handle for the yardsticks and
// the cleanup. The save benchmarks make a fresh batch and delete its rows in every pass with the
// timer stopped, so each pass starts from the same items. The repricing benchmarks put nothing
// back, so their prices carry over from pass to pass.
const int kItems = BenchSize::pick(50000, 500);
const int kBatch = BenchSize::pick(1000, 10);

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString databasePath()
{
    return folder().filePath(QStringLiteral("multi.ddb"));
}

// Takes the result of an open, prepare, exec or step alike, since OK, DONE and ROW all pass. Any
// other code prints the message and ends the whole run, not just the current benchmark.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// May hold several statements separated by semicolons; the SQL itself serves as the label in an
// error message.
void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so callers can pass a temporary that is gone
// before the step. Parameters count from 1.
void text(sqlite3_stmt *st, int i, const QByteArray &v)
{
    sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
}

void buildDatabase()
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(databasePath().toUtf8().constData(), &db), db, "open");
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
    for (const QString &s : Schema::createStatements(ado::Engine::SQLite))
        exec(db, s.toUtf8().constData());
    // The fixed seed gives the same prices in every run, so runs can be compared.
    QRandomGenerator rng(21);
    sqlite3_stmt *st = nullptr;
    // ?2 fills both ProductName and FullName, and ?5 fills all four price levels, so five bindings
    // serve ten columns.
    const char *sql = "INSERT INTO Product (ProductKey, ProductName, ProductCode, FullName, ProdType, KeyCode, SalesPrice, "
                      "SalesPrice2, SalesPrice3, SalesPrice4) VALUES (?1, ?2, ?3, ?2, 2, ?4, ?5, ?5, ?5, ?5)";
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    for (int i = 1; i <= kItems; ++i) {
        sqlite3_bind_int(st, 1, i);
        text(st, 2, "ITEM-" + QByteArray::number(i));
        text(st, 3, QByteArray::number(400000000 + i));
        text(st, 4, "Dept " + QByteArray::number(i % 40));
        // Prices run from 1.00 to 500.99: a draw of 0 gives 1.00 and the highest, 49999, gives 1 +
        // 499.99.
        sqlite3_bind_double(st, 5, 1 + rng.bounded(50000) / 100.0);
        check(sqlite3_step(st), db, sql);
        sqlite3_reset(st);
    }
    // An unfinalized statement would make the sqlite3_close below fail as busy.
    sqlite3_finalize(st);
    exec(db, "COMMIT; ANALYZE");
    // The document triggers, as a user's file has them.
    exec(db, Schema::triggerScript(ado::Engine::SQLite).toUtf8().constData());
    sqlite3_close(db);
}

struct Shared
{
    Shared()
    {
        // The file is complete and closed again before either lasting connection opens it.
        buildDatabase();
        conn = ado::Connection::create();
        conn->Open(Module1::BuildConnectionString(QStringLiteral("5"), databasePath(), {}, {}, {}));
        Module1::mConn = conn;
        Module1::DbKind = ado::Engine::SQLite;
        check(sqlite3_open(databasePath().toUtf8().constData(), &raw), raw, "open raw");
        // Both connections write to the same file, so the raw one waits up to 10 seconds for a
        // lock instead of failing at once.
        sqlite3_busy_timeout(raw, 10000);
    }
    ado::ConnectionPtr conn;
    sqlite3 *raw = nullptr;
};

Shared &shared()
{
    static Shared s;
    return s;
}

MultiEntryBatch makeBatch()
{
    return MultiEntryBench::makeBatch(kItems, kBatch);
}

// Empties the component and receipt tables outright, which works because buildDatabase puts rows
// only into Product. Items are told apart by key: the built ones have 1 to kItems, so with 50,000
// items everything from 50,001 up goes.
void removeNewRows()
{
    // Every item past the database's own (whatever size it was built at).
    const QByteArray sql = "BEGIN; DELETE FROM ProductSet; DELETE FROM ReceiverDetail; DELETE FROM Receiver; "
                           "DELETE FROM Product WHERE ProductKey > " + QByteArray::number(kItems) + "; COMMIT";
    exec(shared().raw, sql.constData());
}

void Save_MultiEntry(benchmark::State &state)
{
    // Called before the loop so that building the database is not timed.
    shared();
    for (auto _ : state) {
        state.PauseTiming();
        MultiEntryBatch b = makeBatch();
        state.ResumeTiming();
        const MultiEntryBatch::SaveOutcome out = b.SaveAllItems({});
        // A failed save marks the benchmark as failed with the save's own message and ends the
        // loop, so no time is reported for it.
        if (!out.saved) {
            state.SkipWithError(qPrintable(out.message));
            break;
        }
        state.PauseTiming();
        removeNewRows();
        state.ResumeTiming();
    }
}

// The same rows with prepared statements: every Product column the save
// writes (read from the batch), the components, the receipt.
void Save_PreparedLoop(benchmark::State &state)
{
    sqlite3 *db = shared().raw;
    for (auto _ : state) {
        state.PauseTiming();
        MultiEntryBatch b = makeBatch();
        // The save's own values, as it would give them.
        QStringList columns;
        std::vector<QVariantList> rows;
        {
            // No item has key -1, so this fetches the column names without any rows.
            const ado::QueryResult info = shared().conn->query(QStringLiteral("select * from Product where ProductKey=-1"));
            // Starts at 1 to leave out the table's first column. A column is kept when the batch's
            // first row has a value for it, so row 0 decides the list for all rows; the three
            // named columns are kept even without one.
            for (size_t c = 1; c < info.columns.size(); ++c)
                if (b.valueAt(0, info.columns[c].name).isValid() || info.columns[c].name == QLatin1String("FullName")
                    || info.columns[c].name == QLatin1String("UserKey") || info.columns[c].name == QLatin1String("DateEdit"))
                    columns << info.columns[c].name;
            for (int r = 0; r < kBatch; ++r) {
                QVariantList values;
                for (const QString &c : std::as_const(columns))
                    values << b.valueAt(r, c);
                rows.push_back(values);
            }
        }
        // One mark per column: three columns give VALUES (?,?,?).
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray insert =
            QStringLiteral("INSERT INTO Product (%1) VALUES (%2)").arg(columns.join(u','), marks.join(u',')).toUtf8();
        state.ResumeTiming();

        // IMMEDIATE takes the write lock here instead of at the first insert. Preparing the
        // statements, the inserts and the commit all fall inside the timed part.
        exec(db, "BEGIN IMMEDIATE");
        sqlite3_stmt *item = nullptr, *component = nullptr, *line = nullptr, *header = nullptr;
        check(sqlite3_prepare_v2(db, insert.constData(), -1, &item, nullptr), db, "item");
        check(sqlite3_prepare_v2(db, "INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?,?,?)", -1,
                                 &component, nullptr), db, "component");
        check(sqlite3_prepare_v2(db, "INSERT INTO ReceiverDetail (ProductKey, ReceiverNomer, ProductCode, Description, "
                                     "Taxable, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Extention, Warehouse) "
                                     "VALUES (?,?,?,?,'Y',?,?,?,?,?,1)", -1, &line, nullptr), db, "line");
        check(sqlite3_prepare_v2(db, "INSERT INTO Receiver (Date, DateReceived, ReceiverNomer, KeyCode, SubTotal, Total) "
                                     "VALUES (?,?,?,'Initial receiving',?,?)", -1, &header, nullptr), db, "header");
        // keys[r] is the new item key of batch row r, needed again for the receipt lines below.
        std::vector<sqlite3_int64> keys;
        for (int r = 0; r < kBatch; ++r) {
            const QVariantList &values = rows[size_t(r)];
            for (int c = 0; c < values.size(); ++c) {
                const QVariant &v = values[c];
                // Null is tested first, so a missing value never ends up as 0 or an empty text.
                // Types other than the integers and doubles go in as their string form.
                if (!v.isValid() || v.isNull())
                    sqlite3_bind_null(item, c + 1);
                else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(item, c + 1, v.toLongLong());
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(item, c + 1, v.toDouble());
                else
                    text(item, c + 1, v.toString().toUtf8());
            }
            check(sqlite3_step(item), db, "item step");
            sqlite3_reset(item);
            // Must be read before the components are inserted, as their rows would replace the
            // last rowid.
            keys.push_back(sqlite3_last_insert_rowid(db));
            for (const ComponentRow &c : b.components(r)) {
                sqlite3_bind_int64(component, 1, keys.back());
                sqlite3_bind_int(component, 2, c.component);
                sqlite3_bind_double(component, 3, c.quantity);
                check(sqlite3_step(component), db, "component step");
                sqlite3_reset(component);
            }
        }
        text(header, 1, "2026-12-14");
        text(header, 2, "2026-12-14");
        text(header, 3, "R-1");
        // Each line comes to 17.5, so a batch of 1,000 totals 17,500 and one of 10 totals 175.
        sqlite3_bind_double(header, 4, 17.5 * kBatch);
        sqlite3_bind_double(header, 5, 17.5 * kBatch);
        check(sqlite3_step(header), db, "header step");
        for (int r = 0; r < kBatch; ++r) {
            sqlite3_bind_int64(line, 1, keys[size_t(r)]);
            text(line, 2, "R-1");
            text(line, 3, b.valueAt(r, QStringLiteral("ProductName")).toString().toUtf8());
            text(line, 4, b.valueAt(r, QStringLiteral("InvDescription")).toString().toUtf8());
            // Quantity 5 at a price of 3.5 gives the 17.5 bound last. These figures are constants,
            // not read from the batch, so a change in the batch's values has to be repeated here
            // and in the header totals.
            sqlite3_bind_double(line, 5, 5);
            sqlite3_bind_double(line, 6, 3.5);
            sqlite3_bind_double(line, 7, 2.25);
            sqlite3_bind_double(line, 8, 3.5);
            sqlite3_bind_double(line, 9, 17.5);
            check(sqlite3_step(line), db, "line step");
            sqlite3_reset(line);
        }
        for (sqlite3_stmt *s : {item, component, line, header})
            sqlite3_finalize(s);
        exec(db, "COMMIT");

        state.PauseTiming();
        removeNewRows();
        state.ResumeTiming();
    }
}

void Reprice_Tool(benchmark::State &state)
{
    shared();
    // One factor per price level: 1.1 raises the first by 10 %, and a factor of 1 stands for no
    // change.
    const double factors[4] = {1.1, 1, 1, 1};
    for (auto _ : state)
        benchmark::DoNotOptimize(Repricing::Run(factors, Repricing::AllDepartments, {QString(), 2}));
}

void Reprice_SetUpdate(benchmark::State &state)
{
    sqlite3 *db = shared().raw;
    for (auto _ : state) {
        exec(db, "BEGIN IMMEDIATE");
        // Prices are not restored between passes, so 10.00 becomes 11.00, then 12.10, then 13.31.
        // The number of rows updated stays the same, which keeps the passes comparable.
        exec(db, "UPDATE Product SET SalesPrice = round(SalesPrice * 1.1, 2)");
        exec(db, "COMMIT");
    }
}

}

BENCHMARK(Save_MultiEntry)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);
BENCHMARK(Save_PreparedLoop)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);
BENCHMARK(Reprice_Tool)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);
BENCHMARK(Reprice_SetUpdate)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);

int main(int argc, char **argv)
{
    // No widgets are used here, so the core application object is enough and no display platform
    // has to be chosen.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
