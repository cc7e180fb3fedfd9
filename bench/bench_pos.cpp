// The point of sale on a shop of 50,000 items with a year of stock movement
// (one receipt row per item, 200,000 sale lines), on a database file and
// (with TRO_PG_CONNINFO) on a server database.
//
//  - BM_OpenPOS: the window's opening (settings, departments, the whole item
//    list and its model), against BM_BareItems: the bare item query into a
//    plain item model. Target: at most 2x.
//  - BM_Scan: one scan on a receipt of 200 lines: the bar code looked up,
//    AddItem with its stock check at the location, TotalSum. Target: at most
//    5 ms.
//  - BM_SaveReceipt: a receipt of 200 lines saved (number, header, lines,
//    template check, one transaction), against BM_PreparedLoop: the header
//    and the 200 lines inserted by one prepared statement each in one
//    transaction. Target: at most 3x.

#include "bench/BenchDatabase.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Sound.h"
#include "pos/PosReceipt.h"
#include "pos/ui/frmPOS.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <sqlite3.h>
#include "BenchSize.h"

namespace {

using BenchDatabase::series;

const int kItems = BenchSize::pick(50000, 500);
constexpr int kLines = 200;

void fillPosRows(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Company (CompanyKey, CompanyName) VALUES (1, 'Tarvik Shop')"));
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', 'Shop')"));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, "
                              "TaxInv, SalesPrice, KeyCode) SELECT i, 'B' || (100000 + i), 'N' || i, 'Item ' || i, "
                              "'Description of item ' || i, 2, i % 2, 1 + i % 97, 'Department ' || (i % 40) FROM ")
               + series(kItems));
    c->Execute(QStringLiteral("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) "
                              "VALUES (1, 'R-1', 0, '2024-01-01 00:00:00', 0, 1)"));
    c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status) "
                              "SELECT 'R-1', i, 1000000, 1, 0 FROM ")
               + series(kItems));
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status, Warehouse) "
                              "SELECT i, i || 'sr', 1, '2024-02-01 00:00:00', 0, 1 FROM ")
               + series(BenchSize::pick(20000, 200)));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Quantity, UnitPrice, "
                              "Extention, Warehouse) SELECT (i % 20000 + 1) || 'sr', i % 20000 + 1, i % 50000 + 1, "
                              "'Item', 1, 5, 5, 1 FROM ")
               + series(BenchSize::pick(200000, 2000)));
    c->CommitTrans();
    if (c->engine() == ado::Engine::PostgreSQL)
        for (const char *t : {"invoice|invkey", "product|productkey", "receiver|receiverkey"}) {
            const QStringList p = QString::fromLatin1(t).split(QLatin1Char('|'));
            c->scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), (SELECT max(%2) FROM %1))").arg(p[0], p[1]));
        }
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

bool use(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillPosRows))
        return false;
    Module1::CurrentSession.reset();
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    Sound::setPlayer([](const QString &) {});
    return true;
}

// Yardstick: the item query of the window into a plain item model.
void BM_BareItems(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    for (auto _ : state) {
        const ado::QueryResult r = Module1::mConn->query(QStringLiteral(
            "Select ProductKey,KeyCode,FullName,InvDescription,SalesPrice,ProductCode,ProdType,TaxInv from Product "
            "Order by KeyCode,FullName"));
        QStandardItemModel model(int(r.rows), 8);
        for (int row = 0; row < r.rows; ++row)
            for (int col = 0; col < 8; ++col)
                model.setItem(row, col, new QStandardItem(r.value(row, col).toString()));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// The window's opening, up to a window ready to show.
void BM_OpenPOS(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    int rows = 0;
    for (auto _ : state) {
        frmPOS w;
        if (!w.Form_Load()) {
            state.SkipWithError("the window did not open");
            break;
        }
        rows = int(w.doc.items.size());
    }
    state.counters["items"] = rows;
}

// One scan on a receipt of 200 lines.
void BM_Scan(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    Pos::PosReceipt r;
    r.applySettings({});
    r.loadItems();
    for (int i = 0; i < kLines; ++i) {
        double q = 1;
        int key = 1 + i * 199;
        r.AddItem(q, key);
    }
    int n = 0;
    for (auto _ : state) {
        const QString code = QStringLiteral("B%1").arg(100000 + 1 + (n++ % kLines) * 199);
        int key = 0;
        QString description;
        r.GetItem(code, key, description);
        double q = 1;
        int current = 0;
        r.AddItem(q, current);
    }
    state.counters["lines"] = double(r.lines.size());
}

// A receipt of 200 lines saved.
void BM_SaveReceipt(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    Pos::PosReceipt r;
    r.applySettings({});
    r.loadItems();
    for (int i = 0; i < kLines; ++i) {
        double q = 1;
        int key = 1 + i * 199;
        r.AddItem(q, key);
    }
    for (auto _ : state) {
        QString error;
        if (r.save(1000, 1000 - r.mTotal, &error) != Pos::PosReceipt::SaveOutcome::Saved) {
            static std::string message;
            message = error.isEmpty() ? std::string("the number was taken") : error.toStdString();
            state.SkipWithError(message.c_str());
            break;
        }
    }
    state.counters["lines"] = kLines;
}

// Yardstick: the header and the 200 lines by one prepared insert each, in one
// transaction, with the engine's own API.
void BM_PreparedLoop(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    const char *headerSql = "INSERT INTO Invoice (InvNomer, TxnType, Date, Status, Warehouse, Total, BalanceDue, PaidAmount) "
                            "VALUES ($1, 1, '2024-03-01 00:00:00', 0, 1, 100, 0, 100)";
    const char *lineSql = "INSERT INTO InvoiceDetail (InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
                          "Extention, Taxable, Warehouse) VALUES ($1, $2, 'Item', 'Description', 1, 5, 5, 'Y', 1)";
    int round = 0;
    if (c.engine() == ado::Engine::SQLite) {
        sqlite3 *db = c.sqliteHandle();
        sqlite3_stmt *line = nullptr, *header = nullptr;
        const QByteArray l = QByteArray(lineSql).replace('$', '?');
        const QByteArray h = QByteArray(headerSql).replace('$', '?');
        sqlite3_prepare_v2(db, l.constData(), -1, &line, nullptr);
        sqlite3_prepare_v2(db, h.constData(), -1, &header, nullptr);
        for (auto _ : state) {
            ++round;
            const QByteArray number = "L-" + QByteArray::number(round);
            c.BeginTrans();
            sqlite3_bind_text(header, 1, number.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(header);
            sqlite3_reset(header);
            for (int i = 0; i < kLines; ++i) {
                sqlite3_bind_text(line, 1, number.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(line, 2, i + 1);
                sqlite3_step(line);
                sqlite3_reset(line);
            }
            c.CommitTrans();
        }
        sqlite3_finalize(line);
        sqlite3_finalize(header);
    } else {
        PGconn *pg = c.pgHandle();
        PQclear(PQprepare(pg, "bench_pos_line", lineSql, 0, nullptr));
        PQclear(PQprepare(pg, "bench_pos_header", headerSql, 0, nullptr));
        for (auto _ : state) {
            ++round;
            const QByteArray number = "L-" + QByteArray::number(round);
            c.BeginTrans();
            const char *hv[1] = {number.constData()};
            PQclear(PQexecPrepared(pg, "bench_pos_header", 1, hv, nullptr, nullptr, 0));
            for (int i = 0; i < kLines; ++i) {
                const QByteArray key = QByteArray::number(i + 1);
                const char *v[2] = {number.constData(), key.constData()};
                PQclear(PQexecPrepared(pg, "bench_pos_line", 2, v, nullptr, nullptr, 0));
            }
            c.CommitTrans();
        }
        PQclear(PQexec(pg, "DEALLOCATE bench_pos_line"));
        PQclear(PQexec(pg, "DEALLOCATE bench_pos_header"));
    }
    state.counters["lines"] = kLines;
}

}

BENCHMARK_CAPTURE(BM_BareItems, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenPOS, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, sqlite, "sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PreparedLoop, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveReceipt, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareItems, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenPOS, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, postgres, "postgres")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PreparedLoop, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveReceipt, postgres, "postgres")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir programDir;
    qputenv("TRO_PROGRAM_DIR", programDir.path().toLocal8Bit());
    qputenv("TRO_USER_STORE", programDir.filePath(QStringLiteral("store.ini")).toUtf8());
    qputenv("TRO_USER_FILES", programDir.filePath(QStringLiteral("files")).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Before the application object goes (see BenchDatabase::release).
    BenchDatabase::release();
    return 0;
}
