// The item receipt editor on a database of 50,000 items and 1,000,000 receipt
// lines (2,000 receipts of 500 lines), on a database file and (with
// TRO_PG_CONNINFO) a server database:
//  - opening a stored 500-line receipt (header, lines, vendor, paid amount),
//    against the bare queries that read its header and line rows;
//  - saving it with every line's quantity changed, the item cost and price
//    update included, against the bare statements in one transaction that
//    read the same cost layers and write the same rows;
//  - one totals pass over its 500 lines.

#include "core/Module1.h"
#include "core/Session.h"
#include "items/ItemCosts.h"
#include "purchasing/ReceiverDocument.h"
#include "purchasing/ReceiverSave.h"

#include "testsupport/TestDatabase.h"
#include "bench/BenchDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(50000, 500);
const int kReceipts = BenchSize::pick(2000, 20);
constexpr int kLines = 500;
const int kStoredKey = BenchSize::pick(1000, 10);

using BenchDatabase::series;

void fill(const ado::ConnectionPtr &c)
{
    const QString date = QStringLiteral("'2024-01-01 00:00:00'");
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Company (CompanyKey, CompanyName, TaxPO, TaxInv, TaxRate) VALUES (1, 'Shop', 1, 1, 1)"));
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', 'Shop')"));
    c->Execute(QStringLiteral("INSERT INTO Vendor (VendorKey, VendorNomer, CompanyName) VALUES (1, 'V1', 'Acme')"));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, ProdType, "
                              "ListPrice, SalesPrice, MethodSales, PercentSales, PrefVendorKey) SELECT i, 'P' || i, 'N' || i, "
                              "'Item ' || i, 'Part ' || i, 2, 5, 8, '% Markup from Cost', 25, 1 FROM ") + series(kItems));
    c->Execute(QStringLiteral("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status, Warehouse, "
                              "CurrKey, ExchangeRate) SELECT i, 'R' || i, 0, %1, 1, 0, 1, 1, 1 FROM ").arg(date) + series(kReceipts));
    // In pieces of 100,000 rows, each well inside a server's statement time limit.
    const int piece = BenchSize::pick(100000, 1000);
    for (int first = 0; first < kReceipts * kLines; first += piece)
        c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, "
                                  "ReceivPrice, Costs, Extention, Taxable, ItemType, Warehouse, Status) SELECT "
                                  "'R' || ((i + %3 - 1) / %1 + 1), ((((i + %3) % %2) * 7919) % %2) + 1, 'Item', 'Line', 2, 5, "
                                  "5, 10, 'Y', 2, 1, 0 FROM ")
                       .arg(kLines)
                       .arg(kItems)
                       .arg(first)
                   + series(piece));
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

bool use(benchmark::State &state, const char *engine)
{
    static QTemporaryDir programDir;
    qputenv("TRO_PROGRAM_DIR", programDir.path().toLocal8Bit());
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fill))
        return false;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    return true;
}

void BM_OpenReceipt(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    for (auto _ : state) {
        Purchasing::ReceiverDocument d;
        d.pbReceiverKey = kStoredKey;
        d.pbNew = false;
        if (!d.Form_Load() || d.lineCount() != kLines) {
            state.SkipWithError("load failed");
            break;
        }
    }
}

// Yardstick: the header row and the line rows read by the same queries.
void BM_ReadReceiptRows(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    for (auto _ : state) {
        const ado::QueryResult h = Module1::mConn->query(QStringLiteral("select * from Receiver where ReceiverKey = ?"), {kStoredKey});
        const ado::QueryResult l = Module1::mConn->query(Purchasing::receiverLineQuery(), {QStringLiteral("R%1").arg(kStoredKey)});
        if (h.rows != 1 || l.rows != kLines) {
            state.SkipWithError("rows missing");
            break;
        }
    }
}

void BM_SaveReceipt(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    Purchasing::ReceiverDocument d;
    d.pbReceiverKey = kStoredKey;
    d.pbNew = false;
    QString said; // what the save told the user
    d.message = [&said](const QString &t, const QString &) { said = t; };
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        // Opened again before each save, outside the time: the stored
        // receipt has moved on with the last save.
        if (!d.Form_Load()) {
            state.SkipWithError("load failed");
            break;
        }
        for (int r = 0; r < d.lineCount(); ++r)
            d.setLineValue(r, QStringLiteral("ToDayReceiv"), 2 + round % 2);
        Purchasing::ReceiverSave save(d);
        save.reload = [] {}; // the reopen is the open benchmark's
        Purchasing::ReceiverSaveRequest req;
        req.numberText = d.headerText(QStringLiteral("ReceiverNomer"));
        state.ResumeTiming();
        if (save.run(req) != Purchasing::ReceiverSave::Outcome::Saved) {
            state.SkipWithError(qPrintable(QStringLiteral("save failed in round %1: %2").arg(round).arg(said)));
            break;
        }
    }
}

// Yardstick: one transaction that reads each line's item layers and issues
// (the cost routine's own queries) and writes the header, the 500 line rows,
// the 500 items and the log row with bound statements.
void BM_BareSaveStatements(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    const ado::QueryResult stored = c.query(
        QStringLiteral("select RecDetKey, ProductKey from ReceiverDetail where ReceiverNomer = ? order by RecDetKey"),
        {QStringLiteral("R%1").arg(kStoredKey)});
    int round = 0;
    for (auto _ : state) {
        ++round;
        c.BeginTrans();
        c.Execute(QStringLiteral("UPDATE Receiver SET Total=?, SubTotal=?, DateEdit=? WHERE ReceiverKey=?"),
                  {1000 + round, 1000 + round, QStringLiteral("2024-01-02 00:00:00"), kStoredKey});
        for (qsizetype i = 0; i < stored.rows; ++i)
            c.Execute(QStringLiteral("UPDATE ReceiverDetail SET ToDayReceiv=?, Extention=?, Costs=? WHERE RecDetKey=?"),
                      {2 + round % 2, 5.0 * (2 + round % 2), 5.0, stored.value(i, 0)});
        c.Execute(QStringLiteral("INSERT INTO LogEvent (DocType, DocNumber, UserAction, UserName, UserKey) VALUES (?,?,?,?,?)"),
                  {QStringLiteral("Receiving"), QStringLiteral("R1000"), QStringLiteral("updated "), QStringLiteral("Admin"), 0});
        for (qsizetype i = 0; i < stored.rows; ++i) {
            const int key = stored.value(i, 1).toInt();
            const double cost = Module1::FifoCostOfQuantity(key, 0);
            c.Execute(QStringLiteral("UPDATE Product SET ListPrice=?, YourCost=?, SalesPrice=? WHERE ProductKey=?"),
                      {5.0, cost, cost * 1.25, key});
        }
        c.CommitTrans();
    }
}

void BM_TotalsPass(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    Purchasing::ReceiverDocument d;
    d.pbReceiverKey = kStoredKey;
    d.pbNew = false;
    if (!d.Form_Load())
        state.SkipWithError("load failed");
    d.setHeader(QStringLiteral("Shipping"), 25);
    d.setHeader(QStringLiteral("DiscountProc"), 5);
    d.setHeader(QStringLiteral("CalcTax"), 1);
    d.setHeader(QStringLiteral("TaxRate"), 8);
    int round = 0;
    for (auto _ : state) {
        d.setHeader(QStringLiteral("Shipping"), 25 + (++round % 2));
        d.CalculateTotals();
    }
}

}

BENCHMARK_CAPTURE(BM_OpenReceipt, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadReceiptRows, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveReceipt, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSaveStatements, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TotalsPass, sqlite, "sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenReceipt, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadReceiptRows, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveReceipt, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSaveStatements, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TotalsPass, postgres, "postgres")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchDatabase::release();
    return 0;
}
