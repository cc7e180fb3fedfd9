// Laying out an invoice of 500 and of 5,000 lines from the default invoice
// layout (the 5,000-line invoice takes about 150 pages), on a database file
// and (with TRO_PG_CONNINFO) on a server database.
//
// Yardstick, measured in the same run: the invoice's line rows with the item,
// location and vendor columns the layout prints, by a select written here,
// stepped with sqlite3_step (each cell in its stored type) or, prepared once,
// read with PQexecPrepared (each cell's text). Compare BM_Layout/5000 with
// BM_BareLineQuery/5000, and BM_Layout/5000 with BM_Layout/500 for the growth
// with the lines.

#include "bench/BenchDatabase.h"
#include "bench/PgWalk.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "platform/Dialogs.h"
#include "rendering/TemplatePreview.h"
#include "templates/defaults/DefaultLayouts.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>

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
                                  "'Hexagon bolt M8 x ' || i, 2, 3.5, 7, '' FROM ").arg(lines).arg(k) + series(lines));
    }
    c->Execute(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) VALUES (1, 'Invoice', 'Standard', ?, 0)"),
               {ModuleSQL::DefaultInvoiceLayout()});
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}


bool use(benchmark::State &state, const QString &engine)
{
    return BenchDatabase::use(state, engine, fill);
}

void BM_Layout(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const int key = state.range(0) == 500 ? 1 : 2;
    qint32 pages = 0;
    qsizetype texts = 0;
    for (auto _ : state) {
        Rendering::TemplatePreview p;
        p.pbRegim = QStringLiteral("Invoice");
        p.PrintKeys = {key};
        p.PrintNumbers = {QStringLiteral("I%1").arg(state.range(0))};
        p.Form_Load();
        pages = p.PageCount;
        texts = p.PageTexts.size();
    }
    state.counters["pages"] = pages;
    state.counters["texts"] = double(texts);
}

// The line select of the yardstick; the serial follows the description after
// the separator each engine's layouts print.
QByteArray bareLineSelect(bool server)
{
    return QByteArray("SELECT d.*, coalesce(d.Description,'') || CASE WHEN coalesce(d.Serial,'')<>'' THEN '")
        + (server ? " Serial #" : "; Serial #")
        + "' || d.Serial ELSE '' END AS DescriptionS, p.Comments, p.Weight, p.Weight*d.Quantity AS TotalWeight, "
          "w.FullName AS StorageLoc, p.KeyCode, v.FullName AS VendorName, p.ProductCode AS BarCode, p.BarCode AS Model "
          "FROM InvoiceDetail d LEFT JOIN Product p ON p.ProductKey=d.ProductKey LEFT JOIN Warehouse w ON w.PKey=d.Warehouse "
          "LEFT JOIN Vendor v ON v.VendorKey=d.VendorK WHERE d.InvNomer=$1 ORDER BY d.InvDetKey";
}

void BM_BareLineQuery(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const QByteArray number = "I" + QByteArray::number(state.range(0));
    qsizetype rows = 0;
    if (PGconn *pg = Module1::mConn->pgHandle()) {
        const std::string name = "bare_lines_" + std::to_string(state.range(0));
        if (!BenchWalk::pgPrepare(state, pg, name.c_str(), bareLineSelect(true).constData(), 1))
            return;
        const char *value = number.constData();
        for (auto _ : state) {
            const long long count = BenchWalk::pgWalk(state, pg, name.c_str(), 1, &value);
            if (count < 0)
                return;
            rows = count;
        }
    } else {
        sqlite3 *db = Module1::mConn->sqliteHandle();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, bareLineSelect(false).constData(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
        sqlite3_bind_text(st, 1, number.constData(), int(number.size()), SQLITE_STATIC);
        const int columns = sqlite3_column_count(st);
        for (auto _ : state) {
            qsizetype count = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
                    case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
                    case SQLITE_NULL: break;
                    default: benchmark::DoNotOptimize(sqlite3_column_text(st, c)); break;
                    }
                }
                ++count;
            }
            sqlite3_reset(st);
            rows = count;
        }
        sqlite3_finalize(st);
    }
    state.counters["rows"] = double(rows);
}

BENCHMARK_CAPTURE(BM_BareLineQuery, sqlite, "sqlite")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Layout, sqlite, "sqlite")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareLineQuery, postgres, "postgres")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Layout, postgres, "postgres")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The program folder of the run (settings and the trace file).
    QTemporaryDir folder;
    qputenv("TRO_PROGRAM_DIR", folder.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchDatabase::release();
    return 0;
}
