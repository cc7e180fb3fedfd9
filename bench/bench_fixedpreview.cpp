// Laying out an invoice of 500 and of 5,000 lines in the fixed arrangement
// (the 5,000-line invoice takes about 150 pages), on a database file and
// (with TRO_PG_CONNINFO) on a server database. Every tenth description is
// long enough to wrap onto a second row.
//
// Yardstick, measured in the same run: the bare query that reads the
// invoice's line rows. Compare BM_FixedLayout/5000 with BM_FixedLineQuery/5000,
// and BM_FixedLayout/5000 with BM_FixedLayout/500 for the growth with the lines.

#include "bench/BenchDatabase.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "platform/Dialogs.h"
#include "rendering/FixedPreview.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include "BenchSize.h"

namespace {

using BenchDatabase::series;

// Invoices "I500" (key 1) and "I5000" (key 2) with their lines over 1,000 items.
void fill(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    BenchDatabase::addInvoiceParties(c);
    for (int k : {1, 2}) {
        const int lines = k == 1 ? 500 : 5000;
        c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, CurrKey, Total, TemplateKey) "
                                  "VALUES (?, ?, 0, '2024-01-01 00:00:00', 1, 0, 1, 1000, 1)"),
                   {k, QStringLiteral("I%1").arg(lines)});
        c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, "
                                  "UnitPrice, Extention, Serial) SELECT 'I%1', %2, i % 1000 + 1, 'P' || (i % 1000 + 1), "
                                  "CASE WHEN i % 10 = 0 THEN 'Hexagon bolt M8 x ' || i || ' zinc plated, "
                                  "DIN 933, class 8.8, sold in boxes of one hundred' ELSE 'Hexagon bolt M8 x ' || i END, "
                                  "2, 3.5, 7, '' FROM ").arg(lines).arg(k) + series(lines));
    }
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}


bool use(benchmark::State &state, const QString &engine)
{
    return BenchDatabase::use(state, engine, fill);
}

void BM_FixedLayout(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const int key = state.range(0) == 500 ? 1 : 2;
    qint32 pages = 0;
    qsizetype texts = 0;
    for (auto _ : state) {
        Rendering::FixedPreview p;
        p.pbRegim = QStringLiteral("Invoice");
        p.PrintKeys = {key};
        p.Form_Load();
        pages = p.PageCount;
        texts = p.PageTexts.size();
    }
    state.counters["pages"] = pages;
    state.counters["texts"] = double(texts);
}

void BM_FixedLineQuery(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const QString sql = QStringLiteral("SELECT InvKey, InvDetKey, ProductCode, Description, Taxable,Quantity, UnitPrice, "
                                       "Extention, ProductKey,InvNomer,Serial,DescriptionS FROM InvoiceDetailq "
                                       "where InvNomer = ? ORDER BY InvDetKey");
    qsizetype rows = 0;
    for (auto _ : state)
        rows = Module1::mConn->query(sql, {QStringLiteral("I%1").arg(state.range(0))}).rows;
    state.counters["rows"] = double(rows);
}

BENCHMARK_CAPTURE(BM_FixedLineQuery, sqlite, "sqlite")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FixedLayout, sqlite, "sqlite")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FixedLineQuery, postgres, "postgres")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FixedLayout, postgres, "postgres")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The program folder of the run (settings).
    QTemporaryDir folder;
    qputenv("TRO_PROGRAM_DIR", folder.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchDatabase::release();
    return 0;
}
