// Start-up on a large database file: opening the file and running the schema
// upgrade of an up-to-date database, as every start does, on a database of
// about 1 GB and on a small one (the yardstick). A third figure is the full
// structure check (quick_check) of the large file: what a start would cost if
// it read the whole file; the upgrade runs it only before it first writes.
//
// The large file is made once (several minutes) at TRO_BENCH_LARGE_DB, by
// default /tmp/tro-bench-large.idb, and kept for later runs; a copy of the
// template filled by other means serves as well.

#include "database/schema/Schema.h"
#include "database/schema/Seeds.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "database/views/ViewInstaller.h"
#include "platform/ado/Connection.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "BenchSize.h"

namespace {

QString connString(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(ado::Connection::quoteValue(path));
}

// A database as the template makes it, with `lines` invoice lines of about
// 250 bytes each (in invoices of 10 lines) and the upgrade already run.
void makeDatabase(const QString &path, qint64 lines)
{
    QFile::remove(path);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.close();
    auto c = ado::Connection::create();
    c->Open(connString(path));
    c->executeScript(QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF"));
    c->executeScript(Schema::ddlScript(ado::Engine::SQLite));
    ViewInstaller::installAllViews(*c);
    Seeds::seedReferenceTables(*c);
    Seeds::writeUpgradeRows(*c);
    c->BeginTrans();
    for (int p = 1; p <= 1000; ++p)
        c->Execute(QStringLiteral("INSERT INTO Product (ProductName, FullName, YourCost, SalesPrice) VALUES (?, ?, 1, 2)"),
                   {QStringLiteral("ITEM-%1").arg(p, 5, 10, QLatin1Char('0')), QStringLiteral("Item number %1").arg(p)});
    const QString description = QStringLiteral("A description of the item as the invoice shows it, with its size, "
                                               "colour and the customer's own reference written out in full: ");
    for (qint64 i = 0; i < lines; ++i) {
        const QString no = QString::number(100000 + i / 10);
        if (i % 10 == 0)
            c->Execute(QStringLiteral("INSERT INTO Invoice (InvNomer, Customer, Total, Date) VALUES (?, 1, 40, "
                                      "'2024-05-01 10:00:00')"),
                       {no});
        c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, ProductCode, Description, Quantity, "
                                  "UnitPrice, Warehouse) VALUES (?, ?, ?, ?, 1, 4, 1)"),
                   {no, int(1 + i % 1000), QStringLiteral("ITEM-%1").arg(1 + i % 1000), description + no});
        if (i % 200000 == 199999) {
            c->CommitTrans();
            c->BeginTrans();
        }
    }
    c->CommitTrans();
    c->executeScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
    ModuleSQL::ClearSchemaUpgraded();
    ModuleSQL::UpgradeSchemaOn(c);
    c->Close();
}

QString largePath()
{
    const QString p = qEnvironmentVariable("TRO_BENCH_LARGE_DB");
    return p.isEmpty() ? QStringLiteral("/tmp/tro-bench-large.idb") : p;
}

void start(const QString &path);

const QString &largeDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        // The smoke run makes a small one of its own.
        if (BenchSize::smoke()) {
            const QString p = dir.filePath(QStringLiteral("large.idb"));
            makeDatabase(p, 20000);
            return p;
        }
        const QString p = largePath();
        if (QFileInfo(p).size() < 900LL * 1024 * 1024)
            makeDatabase(p, 3600000);
        start(p); // a file made elsewhere gets its first upgrade here, not while measured
        return p;
    }();
    return path;
}

const QString &smallDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("small.idb"));
        makeDatabase(p, 100);
        return p;
    }();
    return path;
}

// Open, upgrade (up to date: nothing to change), read the company row, close.
void start(const QString &path)
{
    auto c = ado::Connection::create();
    c->Open(connString(path));
    ModuleSQL::ClearSchemaUpgraded();
    ModuleSQL::UpgradeSchemaOn(c);
    benchmark::DoNotOptimize(c->query(QStringLiteral("select * from Company")));
    c->Close();
}

void BM_StartSmall(benchmark::State &state)
{
    const QString &path = smallDatabase();
    for (auto _ : state)
        start(path);
}

void BM_StartLarge(benchmark::State &state)
{
    const QString &path = largeDatabase();
    state.counters["MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    for (auto _ : state)
        start(path);
}

void BM_FullCheckLarge(benchmark::State &state)
{
    const QString &path = largeDatabase();
    for (auto _ : state) {
        auto c = ado::Connection::create();
        c->Open(connString(path));
        c->checkIntegrity();
        c->Close();
    }
}

BENCHMARK(BM_StartSmall)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);
BENCHMARK(BM_StartLarge)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);
BENCHMARK(BM_FullCheckLarge)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
