// List fillers and numbering against yardsticks measured in the same run:
//   BM_CustomerQuery / BM_FillCustomerCombo / BM_AddItemLoop
//       32,000 customers: the query alone, the filled combo box, and a plain
//       addItem loop over the same rows
//   BM_NumberExists / BM_NextInvoiceNumber
//       100,000 invoices: one indexed existence test, and a whole proposal
#include "core/ui/ListFillers.h"
#include "core/Module1.h"
#include "core/Numbering.h"
#include "database/schema/Schema.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include "BenchSize.h"

namespace {

// Times the customer list fillers and the invoice numbering beside plain queries over the same
// rows. The first call to fixture() builds a database file in a temporary folder and leaves its
// open connection in Module1::mConn, which the yardstick queries read through. Each benchmark
// calls fixture() ahead of its loop, so building the file never counts in the timing. main lets go
// of that connection once the runs are over.
struct Fixture
{
    QTemporaryDir dir;
    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("bench.idb"));
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_close(db);
        auto c = ado::Connection::create();
        c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(path));
        c->executeScript(Schema::ddlScript(ado::Engine::SQLite));
        // The recursive part stops adding rows once i reaches 32000, so the names run from
        // 'Customer 1' to 'Customer 32000'.
        c->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32000) "
                                  "INSERT INTO Customer (CustomNomer, FullName) SELECT 'C' || i, 'Customer ' || i FROM n"));
        // The padding gives INV-000042 for i = 42 and INV-100000 for the last row. The rows go in
        // before the triggers exist, so no trigger runs for them.
        c->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                  "INSERT INTO Invoice (InvNomer, TxnType) SELECT printf('INV-%06d', i), 0 FROM n"));
        // The document triggers, as a user's file has them.
        c->executeScript(Schema::triggerScript(ado::Engine::SQLite));
        Module1::mConn = c;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The combo loop relies on this column order: key at 0, name at 1.
const QString kCustomers = QStringLiteral("select CustomerKey,FullName from Customer where Hold=0 Order by FullName limit 32000");

void BM_CustomerQuery(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::mConn->query(kCustomers).rows);
}
BENCHMARK(BM_CustomerQuery)->Unit(benchmark::kMillisecond);

void BM_FillCustomerCombo(benchmark::State &state)
{
    fixture();
    QComboBox combo;
    for (auto _ : state) {
        Module1::FillCustomerCombo(&combo, 0);
        benchmark::DoNotOptimize(combo.count());
    }
}
BENCHMARK(BM_FillCustomerCombo)->Unit(benchmark::kMillisecond);

void BM_AddItemLoop(benchmark::State &state)
{
    fixture();
    QComboBox combo;
    for (auto _ : state) {
        const ado::QueryResult r = Module1::mConn->query(kCustomers);
        // Without this the box would grow by a full list on every pass.
        combo.clear();
        for (qsizetype i = 0; i < r.rows; ++i)
            combo.addItem(r.value(i, 1).toString(), r.value(i, 0));
        benchmark::DoNotOptimize(combo.count());
    }
}
BENCHMARK(BM_AddItemLoop)->Unit(benchmark::kMillisecond);

void BM_NumberExists(benchmark::State &state)
{
    // INV-100001 is one past the last number inserted, so the lookup timed here finds no row.
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Module1::mConn->query(QStringLiteral("select InvNomer from Invoice where InvNomer=? limit 1"), {QStringLiteral("INV-100001")}).rows);
}
BENCHMARK(BM_NumberExists)->Unit(benchmark::kMicrosecond);

void BM_NextInvoiceNumber(benchmark::State &state)
{
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::NextInvoiceNumber());
}
BENCHMARK(BM_NextInvoiceNumber)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    // Must be set before QApplication is made, which picks its platform then; no display is
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The fixture's folder is a static and is removed only after main returns, so the connection
    // is released first.
    Module1::mConn.reset();
    return 0;
}
