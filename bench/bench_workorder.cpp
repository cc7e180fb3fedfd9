// The work order editor on a database of 50,000 items and 1,000,000 document
// lines (3,334 work orders of 300 lines, each with its built assembly), on a
// database file and (with TRO_PG_CONNINFO) a server database:
//  - opening a stored 300-line work order (header, 'm' row, lines, totals),
//    against the bare queries that read its header, 'm' row and line rows;
//  - saving it with every line's quantity changed, against the bare bound
//    statements in one transaction that write the same rows;
//  - the per-location stock check of one line, on this database and on one
//    of 100,000 lines (flat: both seek one item at one location).

#include "core/Module1.h"
#include "core/Session.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/WorkOrderSave.h"

#include "testsupport/TestDatabase.h"
#include "bench/BenchDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(50000, 500);
constexpr int kLines = 300;
const int kStoredKey = BenchSize::pick(1000, 10);

using BenchDatabase::series;

void fillLines(const ado::ConnectionPtr &c, int totalLines)
{
    const int orders = (totalLines + kLines - 1) / kLines;
    const QString date = QStringLiteral("'2024-01-01 00:00:00'");
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Company (CompanyKey, CompanyName) VALUES (1, 'Shop')"));
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', 'Shop'), (2, 'Back', 'Back')"));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, "
                              "ListPrice, SalesPrice, YourCost) SELECT i, 'P' || i, 'N' || i, 'Item ' || i, 'Part ' || i, "
                              "case when i = 1 then 12 else 2 end, 5, 8, 4 FROM ") + series(kItems));
    // Every work order builds item 1 from 300 components; its 'm' row is RecDetKey = InvKey.
    c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, "
                              "UnitPrice, Costs, ReceivPrice, ItemType, Warehouse, Status) SELECT i, 'm', 1, 'Item 1', 1, 10, 10, "
                              "10, 12, 1, 0 FROM ") + series(orders));
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status, Warehouse, TermPkey, CurrKey, "
                              "ExchangeRate, OrdKey) SELECT i, 'W' || i, 2, %1, 0, 1, 1, 1, 1, i FROM ").arg(date)
               + series(orders));
    // Stock received of every item at both locations.
    // Explicit keys past the 'm' rows' (a server's key sequence does not know them).
    c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, "
                              "ReceivPrice, Costs, ItemType, Warehouse, Status) SELECT 100000 + i, 'R1', i, 'Item', 1000, 4, 4, "
                              "2, 1 + i % 2, 0 FROM ")
               + series(kItems));
    constexpr int piece = 100000;
    for (int first = 0; first < totalLines; first += piece)
        c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvKey, InvNomer, ProductKey, ProductCode, Description, Quantity, "
                                  "UnitPrice, Extention, Taxable, ItemType, Warehouse, Status) SELECT "
                                  "(i + %3 - 1) / %1 + 1, 'W' || ((i + %3 - 1) / %1 + 1), ((((i + %3) % %2) * 7919) % %2) + 2, "
                                  "'Item', 'Line', 1, 4, 4, 'N', 2, 1, 0 FROM ")
                       .arg(kLines)
                       .arg(kItems - 1)
                       .arg(first)
                   + series(std::min(piece, totalLines - first)));
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

bool use(benchmark::State &state, const char *engine)
{
    static QTemporaryDir programDir;
    qputenv("TRO_PROGRAM_DIR", programDir.path().toLocal8Bit());
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), [](const ado::ConnectionPtr &c) { fillLines(c, BenchSize::pick(1000000, 10000)); }))
        return false;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    return true;
}

// A second, smaller database of the same shape (100,000 lines) on the file
// engine; main() drops it with the others, before the application goes.
std::unique_ptr<TestSupport::TestDatabase> smallDb;

bool useSmall(benchmark::State &)
{
    static QTemporaryDir programDir;
    std::unique_ptr<TestSupport::TestDatabase> &db = smallDb;
    qputenv("TRO_PROGRAM_DIR", programDir.path().toLocal8Bit());
    if (!db) {
        db = std::make_unique<TestSupport::TestDatabase>(QStringLiteral("sqlite"));
        ado::ConnectionPtr c = db->connection();
        c->executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
        BenchDatabase::create(c, [](const ado::ConnectionPtr &c) { fillLines(c, BenchSize::pick(100000, 3000)); });
    }
    Module1::mConn = db->connection();
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    return true;
}

void BM_OpenWorkOrder(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    for (auto _ : state) {
        WorkOrders::WorkOrderDocument d;
        d.pbInvKey = kStoredKey;
        d.pbNew = false;
        if (!d.Form_Load() || d.lineCount() != kLines || d.pbProductKey != 1) {
            state.SkipWithError("load failed");
            break;
        }
    }
}

// Yardstick: the header row, the 'm' row and the line rows read by the same queries.
void BM_ReadWorkOrderRows(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    for (auto _ : state) {
        const ado::QueryResult h = Module1::mConn->query(QStringLiteral("select * from Invoice where InvKey = ?"), {kStoredKey});
        const ado::QueryResult m = Module1::mConn->query(
            QStringLiteral("select * from ReceiverDetail where RecDetKey = ?"), {kStoredKey});
        const ado::QueryResult l = Module1::mConn->query(WorkOrders::workOrderLineQuery(), {QStringLiteral("W%1").arg(kStoredKey)});
        if (h.rows != 1 || m.rows != 1 || l.rows != kLines) {
            state.SkipWithError("rows missing");
            break;
        }
    }
}

void BM_SaveWorkOrder(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    WorkOrders::WorkOrderDocument d;
    d.pbInvKey = kStoredKey;
    d.pbNew = false;
    QString said; // what the save told the user
    d.message = [&said](const QString &t, const QString &) { said = t; };
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        // Opened again before each save, as a user would, outside the time:
        // the stored work order has moved on with the last save.
        if (!d.Form_Load()) {
            state.SkipWithError("load failed");
            break;
        }
        for (int r = 0; r < d.lineCount(); ++r)
            d.setLineValue(r, QStringLiteral("Quantity"), 1 + round % 2);
        WorkOrders::WorkOrderSave save(d);
        save.reload = [] {}; // the reopen is the open benchmark's
        WorkOrders::WorkOrderSaveRequest req;
        req.numberText = d.headerText(QStringLiteral("InvNomer"));
        state.ResumeTiming();
        if (save.run(req) != WorkOrders::WorkOrderSave::Outcome::Saved) {
            state.SkipWithError(qPrintable(QStringLiteral("save failed in round %1: %2").arg(round).arg(said)));
            break;
        }
    }
}

// Yardstick: one transaction of bound statements writing the same rows with
// the same values (each line keeps its item, so the index entries rewritten
// are the same ones): the 'm' row, the header, the 300 lines, the log row and
// the assembly's prices.
void BM_BareSaveStatements(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    const ado::QueryResult stored = c.query(
        QStringLiteral("select InvDetKey, ProductKey from InvoiceDetail where InvNomer = ? order by InvDetKey"),
        {QStringLiteral("W%1").arg(kStoredKey)});
    int round = 0;
    for (auto _ : state) {
        ++round;
        const double q = 1 + round % 2;
        c.BeginTrans();
        c.Execute(QStringLiteral("UPDATE ReceiverDetail SET ProductKey=?, ProductCode=?, Description=?, ToDayReceiv=?, UnitPrice=?, "
                                 "ReceiverNomer=?, Serial=?, Costs=?, ReceivPrice=?, Warehouse=?, Customer=?, Status=?, ItemType=?, "
                                 "Warranty=? WHERE RecDetKey=?"),
                  {1, QStringLiteral("Item 1"), QString(), 1, 10, QStringLiteral("m"), QString(), 10, 10, 1, -1, 0, 12,
                   QVariant(), kStoredKey});
        c.Execute(QStringLiteral("UPDATE Invoice SET SubTotal=?, Total=?, DateEdit=?, UserKey=? WHERE InvKey=?"),
                  {1200.0 * q, 1200.0 * q, QStringLiteral("2024-01-02 00:00:00"), 0, kStoredKey});
        for (qsizetype i = 0; i < stored.rows; ++i)
            c.Execute(QStringLiteral("UPDATE InvoiceDetail SET InvKey=?, ProductCode=?, Description=?, Taxable=?, Quantity=?, "
                                     "UnitPrice=?, Extention=?, ProductKey=?, InvNomer=?, Serial=?, OrdDetKey=?, VendorK=?, "
                                     "ItemType=?, PrintItemsGroup=?, Warranty=?, Warehouse=?, Status=? WHERE InvDetKey=?"),
                      {kStoredKey, QStringLiteral("Item"), QStringLiteral("Line"), QStringLiteral("N"), q, 4, 4 * q, stored.value(i, 1),
                       QStringLiteral("W%1").arg(kStoredKey), QString(), 0, 0, 2, 0, QVariant(), 1, 0, stored.value(i, 0)});
        c.Execute(QStringLiteral("INSERT INTO LogEvent (DocType, DocNumber, UserAction, UserName, UserKey) VALUES (?,?,?,?,?)"),
                  {QStringLiteral("WorkOrder"), QStringLiteral("W1000"), QStringLiteral("updated "), QStringLiteral("Admin"), 0});
        c.Execute(QStringLiteral("UPDATE Product SET YourCost=?, ListPrice=?, SalesPrice=? WHERE ProductKey=?"),
                  {1200.0 * q, 1200.0 * q, 10, 1});
        c.CommitTrans();
    }
}

void stockCheck(benchmark::State &state)
{
    WorkOrders::WorkOrderDocument d;
    d.message = [&state](const QString &t, const QString &) { state.SkipWithError(qPrintable(t)); };
    if (!d.Form_Load())
        state.SkipWithError("load failed");
    d.setLineValue(0, QStringLiteral("ProductCode"), QStringLiteral("Item 777"));
    d.setLineValue(0, QStringLiteral("ProductKey"), 777);
    d.setLineValue(0, QStringLiteral("Quantity"), 1);
    for (auto _ : state)
        d.CheckLineStock(0, 2);
}

void BM_StockCheckOneLine(benchmark::State &state, const char *engine)
{
    if (use(state, engine))
        stockCheck(state);
}

void BM_StockCheckOneLine100k(benchmark::State &state)
{
    if (useSmall(state))
        stockCheck(state);
}

}

BENCHMARK_CAPTURE(BM_OpenWorkOrder, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWorkOrderRows, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveWorkOrder, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSaveStatements, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockCheckOneLine, sqlite_1M, "sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StockCheckOneLine100k)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenWorkOrder, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWorkOrderRows, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveWorkOrder, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSaveStatements, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockCheckOneLine, postgres_1M, "postgres")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Before the application object goes (see BenchDatabase::release).
    BenchDatabase::release();
    smallDb.reset();
    return 0;
}
