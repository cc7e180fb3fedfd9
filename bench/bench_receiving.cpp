// Receiving a purchase order and listing stock for an adjustment, on a
// database file and (with TRO_PG_CONNINFO) on a server database holding
// 50,000 items, 1,000,000 purchase-order lines and 1,000,000 receipt lines
// (one per order line, at two locations, one in twenty cancelled) and
// 500,000 invoice lines:
//  - the lines of a stored 200-line order with what other receipts received
//    of each, as the receipt editor reads them, against the bare grouped
//    query of the received sums of that order's lines (the order's lines
//    sought by order number, their live receipt lines by order line, summed
//    by order line), read into a result as every list reads and, beside it,
//    read forward into plain values as the editor reads its lines; and the
//    cheaper read of the same receipt lines by their key range, the
//    yardstick of earlier runs; and the order received into a new receipt;
//  - the adjustment window's on-hand list of every item at one location
//    against one grouped pass over each line table at that location.
// Run with --plans to print the engines' plans of the measured queries (a
// server's as run, with its timings).

#include "core/Module1.h"
#include "core/Session.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "purchasing/AdjustmentDocument.h"
#include "purchasing/ReceivePOrder.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>
#include <memory>
#include "BenchDatabase.h"
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(50000, 500);
const int kOrders = BenchSize::pick(5000, 50); // of 200 lines: 1,000,000 lines
constexpr int kLinesPerOrder = 200;
const int kStoredOrder = BenchSize::pick(777, 7);

QString series(int count)
{
    return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) SELECT i FROM n) AS s").arg(count);
}

void fill(const ado::ConnectionPtr &c)
{
    const QString date = QStringLiteral("'2024-01-01 00:00:00'");
    // A database file takes each statement in a transaction of its own: in
    // one transaction around them all, the engine's statement journal of one
    // of these inserts outgrew what it keeps in memory and the insert failed
    // with "database or disk is full" (reported with this run).
    const bool server = c->engine() == ado::Engine::PostgreSQL;
    if (server)
        c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', '_Company'), "
                              "(2, 'Depot', 'Depot')"));
    c->Execute(QStringLiteral("INSERT INTO Vendor (VendorKey, VendorNomer, CompanyName, FullName) SELECT i, 'V' || i, "
                              "'Vendor ' || i, 'Vendor ' || i FROM ") + series(500));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, "
                              "YourCost, KeyCode) SELECT i, 'P' || i, 'N' || i, 'Item ' || i, 'Description ' || i, "
                              "CASE WHEN i % 10 = 0 THEN 1 ELSE 2 END, i % 100 + 0.5, 'D' || (i % 20) FROM ") + series(kItems));
    c->Execute(QStringLiteral("INSERT INTO POrder (POrdKey, POrdNomer, Date, Vendor, Status, Warehouse, CurrKey, ExchangeRate) "
                              "SELECT i, 'PO' || i, %1, i % 500 + 1, 0, 1, 1, 1 FROM ").arg(date) + series(kOrders));
    // In pieces that keep the arithmetic inside a server's integer range.
    for (int part = 0; part < 4; ++part) {
        const int per = kOrders * kLinesPerOrder / 4;
        c->Execute(QStringLiteral("INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, ProductKey, ProductCode, "
                                  "Description, Quantity, UnitPrice, Extention, Taxable, ItemType, Warehouse, Status) "
                                  "SELECT i + %3, 'PO' || ((i + %3 - 1) / %1 + 1), (i + %3 - 1) / %1 + 1, "
                                  "((i + %3) % %2) + 1, 'P', 'Line', 10, 5, 50, 'Y', 2, 1, 0 FROM ")
                       .arg(kLinesPerOrder).arg(kItems).arg(part * per) + series(per));
        c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, POrdDetKey, POrdKey, "
                                  "ToDayReceiv, Status, Warehouse) SELECT i + %1, 'R' || ((i + %1 - 1) / 200 + 1), "
                                  "((i + %1) % %2) + 1, i + %1, (i + %1 - 1) / 200 + 1, 4, "
                                  "CASE WHEN i % 20 = 0 THEN 2 ELSE 0 END, i % 2 + 1 FROM ")
                       .arg(part * per).arg(kItems) + series(per));
    }
    for (int part = 0; part < 2; ++part)
        c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warehouse, Status) "
                                  "SELECT i + %1, 'I' || ((i + %1) / 50), ((i + %1) * 7 % %2) + 1, 1, i % 2 + 1, 0 FROM ")
                       .arg(part * 250000).arg(kItems) + series(BenchSize::pick(250000, 2500)));
    if (server)
        c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

// The databases made so far; main() drops them before the application object
// goes (dropped at exit, they would outlive the data layer's statics).
std::map<QString, std::unique_ptr<TestSupport::TestDatabase>> made;

TestSupport::TestDatabase *database(const QString &engine)
{
    auto &slot = made[engine];
    if (slot)
        return slot.get();
    slot = std::make_unique<TestSupport::TestDatabase>(engine);
    ado::ConnectionPtr c = slot->connection();
    BenchDatabase::create(c, fill);
    return slot.get();
}

bool use(benchmark::State &state, const QString &engine)
{
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return false;
    }
    static QTemporaryDir programDir;
    qputenv("TRO_PROGRAM_DIR", programDir.path().toLocal8Bit());
    TestSupport::TestDatabase *db = database(engine);
    Module1::mConn = db->connection();
    Module1::ConnString = QStringLiteral("bench");
    Module1::DbKind = db->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    Module1::QtyDecimals = 2;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    return true;
}

const QString storedOrder = QStringLiteral("PO%1").arg(kStoredOrder);

// The received sums of the order's lines, grouped by order line.
QString bareGrouped()
{
    return QStringLiteral(
        "SELECT ReceiverDetail.POrdDetKey, Sum(ReceiverDetail.ToDayReceiv) FROM POrderDetail INNER JOIN ReceiverDetail "
        "ON ReceiverDetail.POrdDetKey = POrderDetail.POrdDetKey WHERE POrderDetail.POrdNomer = ? "
        "AND ReceiverDetail.ReceiverNomer <> ? AND (ReceiverDetail.Status = 0 OR ReceiverDetail.Status IS NULL) "
        "GROUP BY ReceiverDetail.POrdDetKey");
}

QVariantList bareParams()
{
    return {storedOrder, QStringLiteral("R-none")};
}

// The same receipt lines read by the key range of the order's lines (known
// here from how the bench numbers them; the program cannot know it).
QString bareKeyRange()
{
    return QStringLiteral("SELECT POrdDetKey, Sum(ToDayReceiv) FROM ReceiverDetail WHERE POrdDetKey BETWEEN ? AND ? "
                          "AND ReceiverNomer <> ? AND (Status = 0 OR Status IS NULL) GROUP BY POrdDetKey");
}

QVariantList keyRangeParams()
{
    const int first = (kStoredOrder - 1) * kLinesPerOrder + 1;
    return {first, first + kLinesPerOrder - 1, QStringLiteral("R-none")};
}

// The receipt editor's read of the order's lines with their received sums.
void BM_OrderLinesToReceive(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype lines = 0;
    for (auto _ : state)
        lines = Purchasing::readOrderLinesToReceive(storedOrder, QStringLiteral("R-none")).size();
    state.counters["lines"] = double(lines);
}

// Receiving the stored order into a new receipt, as the user waits for it:
// the new receipt made, the order's lines read with their received sums and
// put on the receipt, its totals worked out. Its floor is the bare grouped
// read of the same sums (BM_BareGroupedRead).
void BM_ReceiveIntoNewReceipt(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    QString failure;
    int lines = 0;
    for (auto _ : state) {
        Purchasing::ReceiverDocument d;
        d.pbNew = true;
        if (!d.Form_Load()) {
            failure = QStringLiteral("a new receipt could not be made");
            break;
        }
        if (!Purchasing::receivePurchaseOrder(d, kStoredOrder)) {
            failure = QStringLiteral("the order was not received");
            break;
        }
        lines = d.lineCount();
    }
    if (failure.isEmpty() && lines < kLinesPerOrder)
        failure = QStringLiteral("%1 lines received of %2").arg(lines).arg(kLinesPerOrder);
    if (!failure.isEmpty())
        state.SkipWithError(qPrintable(failure));
    state.counters["lines"] = double(lines);
}

// The receipt editor's query alone (its rows not turned into lines).
void BM_OrderLinesQuery(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = Module1::mConn->query(Purchasing::orderLinesToReceiveQuery(Module1::mConn->engine()), {QStringLiteral("R-none"), storedOrder}).rows;
    state.counters["lines"] = double(rows);
}

// Yardstick: the received sums of the order's lines in one grouped query.
void BM_BareGroupedReceived(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = Module1::mConn->query(bareGrouped(), bareParams()).rows;
    state.counters["lines"] = double(rows);
}

// The yardstick's rows read forward into plain values, as the receipt
// editor now reads its lines: the same reading path on both sides.
void BM_BareGroupedRead(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    std::vector<std::pair<qint64, double>> sums;
    for (auto _ : state) {
        sums.clear();
        Module1::mConn->readRows(bareGrouped(), bareParams(), [&sums](const ado::RowReader &r) {
            sums.emplace_back(r.intValue(0), r.kind(1) == ado::CellStore::Int ? double(r.intValue(1)) : r.doubleValue(1));
        });
    }
    state.counters["lines"] = double(sums.size());
}

// For comparison with earlier runs: the same receipt lines by key range.
void BM_BareKeyRange(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = Module1::mConn->query(bareKeyRange(), keyRangeParams()).rows;
    state.counters["lines"] = double(rows);
}

// The adjustment window's on-hand list of every stock item at location 1.
void BM_AdjustmentList(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    Purchasing::AdjustmentDocument d;
    d.warehouse = 1;
    qsizetype rows = 0;
    for (auto _ : state) {
        d.loadOnHand();
        rows = d.rows.size();
    }
    state.counters["rows"] = double(rows);
}

// The same list by the grouped form a server reads (every line at the
// location grouped by item, the groups joined to the items), for comparison on
// a database file.
void BM_AdjustmentListGrouped(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype rows = 0;
    const QString sql = Purchasing::AdjustmentDocument::onHandQuery(true, false, ado::Engine::PostgreSQL);
    for (auto _ : state)
        rows = Module1::mConn->query(sql, {1, 1}).rows;
    state.counters["rows"] = double(rows);
}

// The on-hand query of the list alone (the list's rows not built).
void BM_AdjustmentQuery(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype rows = 0;
    const QString sql = Purchasing::AdjustmentDocument::onHandQuery(true, false, Module1::mConn->engine());
    for (auto _ : state)
        rows = Module1::mConn->query(sql, {1, 1}).rows;
    state.counters["rows"] = double(rows);
}

// The order's lines alone, the columns the receipt editor reads without the
// received sums: what reading the lines costs before any sum.
void BM_OrderLinesBare(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const QString sql = QStringLiteral(
        "SELECT POrderDetail.POrdDetKey, POrderDetail.ProductKey, POrderDetail.ProductCode, POrderDetail.Description,"
        " POrderDetail.Taxable, POrderDetail.Quantity, POrderDetail.UnitPrice, POrderDetail.POrdNomer,"
        " POrderDetail.Warehouse, POrderDetail.Customer, POrderDetail.Warranty, POrderDetail.Serial, POrderDetail.ItemType"
        " FROM POrderDetail WHERE POrderDetail.POrdNomer = ? ORDER BY POrderDetail.POrdDetKey");
    qsizetype rows = 0;
    for (auto _ : state)
        rows = Module1::mConn->query(sql, {storedOrder}).rows;
    state.counters["lines"] = double(rows);
}

// Yardstick: one grouped pass over each line table at location 1.
void BM_GroupedPassAtLocation(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = Module1::mConn->query(QStringLiteral("SELECT ProductKey, Sum(ToDayReceiv) FROM ReceiverDetail WHERE "
                                                    "(Status = 0 OR Status IS NULL) AND Warehouse = ? GROUP BY ProductKey"),
                                     {1}).rows;
        rows += Module1::mConn->query(QStringLiteral("SELECT ProductKey, Sum(Quantity) FROM InvoiceDetail WHERE "
                                                     "(Status = 0 OR Status IS NULL) AND Warehouse = ? GROUP BY ProductKey"),
                                      {1}).rows;
    }
    state.counters["rows"] = double(rows);
}

BENCHMARK_CAPTURE(BM_BareGroupedReceived, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareGroupedRead, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareKeyRange, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OrderLinesToReceive, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReceiveIntoNewReceipt, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OrderLinesQuery, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OrderLinesBare, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GroupedPassAtLocation, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AdjustmentList, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AdjustmentQuery, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AdjustmentListGrouped, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareGroupedReceived, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareGroupedRead, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareKeyRange, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OrderLinesToReceive, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReceiveIntoNewReceipt, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OrderLinesQuery, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OrderLinesBare, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GroupedPassAtLocation, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AdjustmentList, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AdjustmentQuery, postgres, "postgres")->Unit(benchmark::kMillisecond);

// The plans of the measured queries, with the parameters filled in.
void printPlans()
{
    for (const char *engine : {"sqlite", "postgres"}) {
        if (QLatin1String(engine) == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
            continue;
        TestSupport::TestDatabase *db = database(QString::fromLatin1(engine));
        ado::Connection &c = *db->connection();
        const bool server = db->isServer();
        // A server runs the statement and tells what each step read and took.
        const QString explain = server ? QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") : QStringLiteral("EXPLAIN QUERY PLAN ");
        const auto show = [&](const QString &title, const QString &sql, const QVariantList &params) {
            std::printf("---- %s, %s\n", engine, qPrintable(title));
            const ado::QueryResult r = c.query(explain + sql, params);
            for (qsizetype i = 0; i < r.rows; ++i) {
                QStringList cells;
                for (int col = 0; col < int(r.columns.size()); ++col)
                    cells << r.value(i, col).toString();
                std::printf("%s\n", qPrintable(cells.join(QLatin1Char(' '))));
            }
        };
        show(QStringLiteral("order lines to receive"), Purchasing::orderLinesToReceiveQuery(c.engine()),
             {QStringLiteral("R-none"), storedOrder});
        show(QStringLiteral("bare grouped received sums of the order's lines"), bareGrouped(), bareParams());
        show(QStringLiteral("receipt lines by key range (earlier yardstick)"), bareKeyRange(), keyRangeParams());
        show(QStringLiteral("on hand at a location"), Purchasing::AdjustmentDocument::onHandQuery(true, false, c.engine()), {1, 1});
    }
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--plans") == 0) {
            printPlans();
            Module1::mConn.reset();
            made.clear();
            return 0;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Module1::mConn.reset();
    made.clear();
    return 0;
}
