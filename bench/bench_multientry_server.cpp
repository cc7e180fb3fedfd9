// The multi-entry save and the repricing on a server database (with
// TRO_PG_CONNINFO) of 50,000 items, each against its yardstick measured in
// the same run:
//
//   Save/MultiEntry        MultiEntryBatch::SaveAllItems of 1,000 new items,
//                          each with 2 components and an opening quantity
//   Save/PreparedLoop      the same item, component and receipt rows inserted
//                          through one prepared statement each (bound values,
//                          one transaction)
//   Reprice/Tool           Repricing::Run of every item, level 1 up 10 %
//   Reprice/SetUpdate      one UPDATE of the same arithmetic
//
// Each iteration's new rows are removed again with the timer paused.

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "items/BulkItemTools.h"
#include "bench/MultiEntryBench.h"
#include "items/MultiEntry.h"
#include "platform/ado/Connection.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include "BenchSize.h"

namespace {

// The fill gives out the keys 1 to kItems, so a ProductKey above kItems marks a row written by a
// benchmark. removeNewRows() depends on that.
const int kItems = BenchSize::pick(50000, 500);
const int kBatch = BenchSize::pick(1000, 10);

// The database; main() drops it before the application object goes (dropped
// at exit, it would outlive the data layer's statics).
std::unique_ptr<TestSupport::TestDatabase> db;

// Builds the database on the first call and hands back the same one afterwards, so the fill is
// paid once for all benchmarks. It also points Module1's connection and engine kind at it, which
// the benchmark bodies read.
TestSupport::TestDatabase *database()
{
    if (db)
        return db.get();
    db = std::make_unique<TestSupport::TestDatabase>(QStringLiteral("postgres"));
    ado::ConnectionPtr c = db->connection();
    c->setCommandTimeout(600);
    // remove() looks for this exact text; a different spacing or wording in the schema script
    // would leave the statement in.
    c->executeScript(Schema::ddlScript(ado::Engine::PostgreSQL).remove(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext;")));
    // The price is spread over 1.00 to 500.99 by the key: item 1 gets 1 + 7919 / 100 = 80.19, and
    // item 7 gets 1 + (55433 % 50000) / 100 = 55.33.
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductName, ProductCode, FullName, ProdType, KeyCode, SalesPrice, "
                              "SalesPrice2, SalesPrice3, SalesPrice4) SELECT i, 'ITEM-' || i, (400000000 + i)::text, 'ITEM-' || i, 2, "
                              "'Dept ' || (i % 40), 1 + (i * 7919 % 50000) / 100.0, 1, 1, 1 FROM generate_series(1, %1) AS s(i)")
                   .arg(kItems));
    // The fill named its keys itself, which does not advance the sequence. Without this the next
    // insert would be given key 1 and collide; with it the next key is kItems + 1.
    c->executeScript(QStringLiteral("SELECT setval(pg_get_serial_sequence('product', 'productkey'), %1)").arg(kItems));
    // The document triggers, as a user's server database has them.
    c->executeScript(Schema::triggerScript(ado::Engine::PostgreSQL));
    // PostgreSQL refuses VACUUM inside a transaction block, so it runs apart from the other
    // scripts. It comes after the fill so that the planner's statistics describe the full table.
    c->executeScript(QStringLiteral("VACUUM ANALYZE"));
    Module1::mConn = c;
    Module1::DbKind = ado::Engine::PostgreSQL;
    return db.get();
}

// SkipWithError only marks the run, so a caller must return at once on false. The server is asked
// for first because database() cannot build without one.
bool ready(benchmark::State &state)
{
    if (!TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return false;
    }
    database();
    return true;
}

MultiEntryBatch makeBatch()
{
    return MultiEntryBench::makeBatch(kItems, kBatch);
}

// Empties the component and receipt tables whole, as database() itself fills only Product, and
// clears them before the items. The key sequence is not wound back, so later rounds still get keys
// above kItems.
void removeNewRows()
{
    Module1::mConn->executeScript(QStringLiteral("DELETE FROM ProductSet; DELETE FROM ReceiverDetail; DELETE FROM Receiver; "
                                                 "DELETE FROM Product WHERE ProductKey > %1").arg(kItems));
}

void Save_MultiEntry(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        MultiEntryBatch b = makeBatch();
        state.ResumeTiming();
        const MultiEntryBatch::SaveOutcome out = b.SaveAllItems({});
        if (!out.saved) {
            state.SkipWithError(qPrintable(out.message));
            break;
        }
        state.PauseTiming();
        removeNewRows();
        state.ResumeTiming();
    }
}

void Save_PreparedLoop(benchmark::State &state)
{
    if (!ready(state))
        return;
    ado::ConnectionPtr c = Module1::mConn;
    for (auto _ : state) {
        state.PauseTiming();
        MultiEntryBatch b = makeBatch();
        QStringList columns;
        std::vector<QVariantList> rows;
        // No row is wanted here, only the column names that come with the result.
        const ado::QueryResult info = c->query(QStringLiteral("select * from Product where ProductKey=-1"));
        // Skips the first column and keeps those with a value in batch row 0. That row decides the
        // list for the whole batch.
        for (size_t col = 1; col < info.columns.size(); ++col)
            if (b.valueAt(0, info.columns[col].name).isValid())
                columns << info.columns[col].name;
        for (int r = 0; r < kBatch; ++r) {
            QVariantList values;
            for (const QString &col : std::as_const(columns))
                values << b.valueAt(r, col);
            rows.push_back(values);
        }
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // One text serves every row, with a mark per column: three columns give VALUES (?,?,?).
        // The values were gathered in the same column order.
        const QString insert = QStringLiteral("INSERT INTO Product (%1) VALUES (%2) RETURNING ProductKey")
                                   .arg(columns.join(u','), marks.join(u','));
        state.ResumeTiming();

        c->BeginTrans();
        std::vector<qint64> keys;
        for (int r = 0; r < kBatch; ++r) {
            // The returned key is kept at the batch row's index, for the components here and the
            // receipt lines below.
            keys.push_back(c->scalar(insert, rows[size_t(r)]).toLongLong());
            for (const ComponentRow &comp : b.components(r))
                c->Execute(QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?,?,?)"),
                           {keys.back(), comp.component, comp.quantity});
        }
        // The total follows from the lines: 5 pieces at 3.5 make 17.5 an item, so 1,000 items give
        // 17,500. The number R-1 can be used again each round because removeNewRows() clears the
        // receipts.
        c->Execute(QStringLiteral("INSERT INTO Receiver (Date, DateReceived, ReceiverNomer, KeyCode, SubTotal, Total) "
                                  "VALUES (?,?,?,'Initial receiving',?,?)"),
                   {QDate(2026, 12, 14), QDate(2026, 12, 14), QStringLiteral("R-1"), 17.5 * kBatch, 17.5 * kBatch});
        for (int r = 0; r < kBatch; ++r)
            c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ProductKey, ReceiverNomer, ProductCode, Description, Taxable, "
                                      "ToDayReceiv, UnitPrice, Costs, ReceivPrice, Extention, Warehouse) "
                                      "VALUES (?,?,?,?,'Y',?,?,?,?,?,1)"),
                       {keys[size_t(r)], QStringLiteral("R-1"), b.valueAt(r, QStringLiteral("ProductName")),
                        b.valueAt(r, QStringLiteral("InvDescription")), 5.0, 3.5, 2.25, 3.5, 17.5});
        c->CommitTrans();

        state.PauseTiming();
        removeNewRows();
        state.ResumeTiming();
    }
}

void Reprice_Tool(benchmark::State &state)
{
    if (!ready(state))
        return;
    // One factor per price level; 1 leaves a level's prices as they are.
    const double factors[4] = {1.1, 1, 1, 1};
    for (auto _ : state)
        benchmark::DoNotOptimize(Repricing::Run(factors, Repricing::AllDepartments, {QString(), 2}));
}

void Reprice_SetUpdate(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        Module1::mConn->BeginTrans();
        // Two-argument round() exists only for numeric, hence the cast: 80.19 becomes 88.209,
        // stored as 88.21. Nothing restores the prices, so each iteration raises the result of the
        // one before.
        Module1::mConn->Execute(QStringLiteral("UPDATE Product SET SalesPrice = round((SalesPrice * 1.1)::numeric, 2)"));
        Module1::mConn->CommitTrans();
    }
}

BENCHMARK(Save_MultiEntry)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);
BENCHMARK(Save_PreparedLoop)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);
BENCHMARK(Reprice_Tool)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);
BENCHMARK(Reprice_SetUpdate)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Lets go of the shared connection before db drops the database. Both are empty when no
    // benchmark built one, and the resets then do nothing.
    Module1::mConn.reset();
    db.reset();
    return 0;
}
