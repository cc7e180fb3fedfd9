// The item picker's "any" search and the Overview dashboard on a database of
// 50,000 items and 1,000,000 line rows, on a database file and (with
// TRO_PG_CONNINFO) on a server database. Yardsticks in the same run: the
// bare rows query of the search plus filling a plain item model with the
// same rows, and the dashboard's bare queries. The picker at a location over
// every item: the first screenful (count, first rows into the list's model)
// against the bare engine reading the first 40 rows of the same statement,
// and the whole list in the per-item form against the joined form it
// replaced. The same for the picker without a location over every item
// (first screenful against the bare first 40 rows; whole list against the
// grouped whole-list select read whole, what it read before). The query
// plans are printed before timing.

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "database/views/ViewCatalogue.h"
#include "items/ItemListModel.h"
#include "items/ItemSearch.h"
#include "mainwindow/Overview.h"
#include "database/RecordsetModel.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include "BenchDatabase.h"
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(50000, 500);

QString series(int count)
{
    return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) SELECT i FROM n) AS s").arg(count);
}

// 50,000 items, every 25th with "QX" in its name (2,000) and every 50th with
// a minimum quantity; 1,000,000 lines: 300,000 receipt lines on 30,000
// receipts, 600,000 invoice lines on 60,000 invoices, 100,000 purchase-order
// lines on 10,000 orders (half of them partly received); 5,000 sales orders. One in twenty receipts and
// invoices is unpaid; one in twenty invoices names a sales order.
void fill(const ado::ConnectionPtr &c)
{
    const QString date = QStringLiteral("'2024-01-01 00:00:00'");
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Vendor (VendorKey, VendorNomer, FullName) SELECT i, 'V' || i, 'Vendor ' || i FROM ") + series(50));
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, FullName) SELECT i, 'Customer ' || i FROM ") + series(BenchSize::pick(1000, 10)));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductName, FullName, InvDescription, KeyCode, ProdType, SalesPrice, "
                              "SalesPrice2, SalesPrice3, SalesPrice4, ListPrice, YourCost, MinQuantity, TargetQuantity, PrefVendorKey) "
                              "SELECT i, 'P' || i, 'Item ' || i || (CASE WHEN i % 25 = 0 THEN ' QX' ELSE '' END), 'Description ' || i, "
                              "'Dept ' || (i % 40), 2, i % 100 + 0.99, 1, 1, 1, 1, 0.5, (CASE WHEN i % 50 = 0 THEN 100000 ELSE 0 END), 0, "
                              "i % 50 + 1 FROM ") + series(kItems));
    c->Execute(QStringLiteral("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status, Total, ExchangeRate) "
                              "SELECT i, 'R' || i, 0, %1, i % 50 + 1, 0, (CASE WHEN i % 20 = 0 THEN 40 ELSE 0 END), 1 FROM ").arg(date) + series(BenchSize::pick(30000, 300)));
    // Every sixth receipt line receives half of a purchase-order line (of
    // the same item): 50,000 order lines partly received.
    c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ToDayReceiv, Quantity, Costs, Warehouse, Status, Transfer, POrdDetKey) "
                              "SELECT 'R' || (i / 10 + 1), (CASE WHEN i % 6 = 0 THEN (((i / 6) % %1) * 3571) % %1 + 1 "
                              "ELSE ((i % %1) * 7919) % %1 + 1 END), 10, 10, 1, i % 5 + 1, 0, 0, "
                              "(CASE WHEN i % 6 = 0 THEN i / 6 ELSE 0 END) FROM ").arg(kItems) + series(BenchSize::pick(300000, 3000)));
    c->Execute(QStringLiteral("INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ExchangeRate) "
                              "SELECT i, 'SO' || i, 0, %1, i % 1000 + 1, 0, 100, 1 FROM ").arg(date) + series(BenchSize::pick(5000, 50)));
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, ExchangeRate, OrdKey, OrdNomer) "
                              "SELECT i, 'I' || i, 0, %1, i % 1000 + 1, 0, (CASE WHEN i % 20 = 0 THEN 50 ELSE 0 END), 1, 0, "
                              "(CASE WHEN i % 20 = 0 THEN 'Q,SO' || (i / 20) ELSE '' END) FROM ").arg(date) + series(BenchSize::pick(60000, 600)));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, Quantity, UnitPrice, Warehouse, Status, OrdDetKey) "
                              "SELECT 'I' || (i / 10 + 1), i / 10 + 1, ((i % %1) * 6007) % %1 + 1, 1, 5, i % 5 + 1, 0, 0 FROM ").arg(kItems) + series(BenchSize::pick(600000, 6000)));
    c->Execute(QStringLiteral("INSERT INTO POrder (POrdKey, POrdNomer, Date, Vendor, Status) SELECT i, 'PO' || i, %1, i % 50 + 1, 0 FROM ").arg(date) + series(BenchSize::pick(10000, 100)));
    c->Execute(QStringLiteral("INSERT INTO POrderDetail (POrdNomer, ProductKey, Quantity, UnitPrice, Status) "
                              "SELECT 'PO' || (i / 10 + 1), ((i % %1) * 3571) % %1 + 1, 20, 1, 0 FROM ").arg(kItems) + series(BenchSize::pick(100000, 1000)));
    c->CommitTrans();
    if (c->engine() == ado::Engine::SQLite)
        c->executeScript(QStringLiteral("ANALYZE"));
    else
        c->executeScript(QStringLiteral("VACUUM ANALYZE"));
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
    if (!slot->isServer())
        c->executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
    BenchDatabase::create(c, fill);
    return slot.get();
}

ItemSearch::Query searchQuery()
{
    ItemSearch::Filters f;
    f.item = QStringLiteral("QX");
    f.option = ItemSearch::AnyPart;
    return ItemSearch::buildQuery(f, 0, 0, Module1::DbKind);
}

// The picker at location 2 over every item, no filter.
ItemSearch::Query locationQuery()
{
    return ItemSearch::buildQuery(ItemSearch::Filters{}, 2, 0, Module1::DbKind);
}

void printPlan(const ado::ConnectionPtr &c, const QString &title, const QString &sql, const QVariantList &params = {})
{
    const bool server = c->engine() != ado::Engine::SQLite;
    const ado::QueryResult r = c->query((server ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql, params);
    std::printf("---- %s plan (%s)\n", qPrintable(title), server ? "postgres" : "sqlite");
    const int col = server ? 0 : int(r.columns.size()) - 1;
    for (qsizetype i = 0; i < r.rows; ++i)
        std::printf("  %s\n", qPrintable(r.value(i, col).toString()));
}

// The reorder grid as a database file read it before: the rows of the
// ReorderReport view, whose grouped views total every line first.
QString reorderFromReport()
{
    return QStringLiteral("Select ItemName,ListPrice,iif(Reorder>=0,Reorder,MinQuantity-OnHand-OnOrdered) As Reord,PrefVendor,"
                          "PODescription,OnHand,OnOrdered from ReorderReport where (OnHand+OnOrdered) < MinQuantity and "
                          "MinQuantity > 0 Order by PrefVendor,ItemName");
}

bool use(benchmark::State &state, const QString &engine)
{
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return false;
    }
    TestSupport::TestDatabase *db = database(engine);
    Module1::mConn = db->connection();
    Module1::DbKind = db->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    Module1::PriceDecimals = 2;
    static std::map<QString, bool> printed;
    if (!printed[engine]) {
        printed[engine] = true;
        const ItemSearch::Query q = searchQuery();
        printPlan(Module1::mConn, QStringLiteral("search count"), q.count, q.countParams);
        printPlan(Module1::mConn, QStringLiteral("search rows"), q.rows, q.rowsParams);
        const ItemSearch::Query at = locationQuery();
        printPlan(Module1::mConn, QStringLiteral("picker at a location, rows"), at.rows, at.rowsParams);
        for (int g = 0; g < 4; ++g)
            printPlan(Module1::mConn, Overview::settingKey(Overview::Grid(g)), Overview::query(Overview::Grid(g), Module1::DbKind));
        printPlan(Module1::mConn, QStringLiteral("invoices from orders"), Overview::invoicesFromOrdersQuery());
        if (!db->isServer())
            printPlan(Module1::mConn, QStringLiteral("ReorderReport (before)"), reorderFromReport());
        else
            printPlan(Module1::mConn, QStringLiteral("reorder read per item"), Overview::fileReorderQuery());
    }
    return true;
}

// From the typed text to the filled list: count, rows, list model.
void BM_PickerSearch(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ItemListModel model;
    for (auto _ : state) {
        const ItemSearch::Query q = searchQuery();
        if (ItemSearch::readCount(q) > ItemSearch::askAbove) {
            state.SkipWithError("more than 2,000 matches");
            break;
        }
        model.setRows(ItemSearch::readRows(q, QStringLiteral("Invoice"), 0, 3, Module1::PriceDecimals));
    }
    state.counters["rows"] = model.rowCount();
}

// Yardstick: the bare rows query and a plain model filled with the same rows.
void BM_BareSearch(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const ItemSearch::Query q = searchQuery();
    qsizetype rows = 0;
    for (auto _ : state) {
        const ado::QueryResult r = Module1::mConn->query(q.rows, q.rowsParams);
        QStandardItemModel model(int(r.rows), 5);
        const int cols[5] = {1, 2, 6, 3, 8};
        for (qsizetype i = 0; i < r.rows; ++i)
            for (int c = 0; c < 5; ++c)
                model.setItem(int(i), c, new QStandardItem(r.value(i, cols[c]).toString()));
        rows = r.rows;
    }
    state.counters["rows"] = double(rows);
}

// ---- the picker at a location (every item, location 2, no filter) ----------------

// The rows query as it was before it read each item's own lines: the Stock
// view joined to the grouped location sums and the grouped latest lines of
// every item (database file) or the last-price view (server).
QString joinedLocationRows(bool server)
{
    const QString joins = QStringLiteral(
        "(Stock left Join (SELECT ProductKey, Sum(ToDayReceiv) AS SumReceiv from ReceiverDetail Where (Status = 0 Or Status is null) And Warehouse =? GROUP BY ProductKey) As LocReceiv ON Stock.CustomerKey = LocReceiv.ProductKey) "
        " left Join (SELECT ProductKey, Sum(Quantity) AS SumInvoice from InvoiceDetail Where (Status = 0 Or Status is null) And Warehouse =? GROUP BY ProductKey) As LocInvoice ON Stock.CustomerKey = LocInvoice.ProductKey");
    const QString onLocation = QStringLiteral("coalesce(LocReceiv.SumReceiv,0)-coalesce(LocInvoice.SumInvoice,0)");
    if (server)
        return QStringLiteral("select Stock.*,") + onLocation + QStringLiteral(" As On_Location, LastSalePrice2.LastPrice As LastPrice2 from (") + joins
            + QStringLiteral(") left join LastSalePrice2 ON Stock.CustomerKey=LastSalePrice2.ProductKey Order by FullName");
    return QStringLiteral("select Stock.*,") + onLocation + QStringLiteral(" As On_Location, LSale.LastPrice As LastPrice2 from (") + joins
        + QStringLiteral(") left join (SELECT InvoiceDetail.ProductKey, InvoiceDetail.UnitPrice AS LastPrice, Max(InvoiceDetail.InvDetKey) AS LastLine "
                         "FROM InvoiceDetail LEFT JOIN Invoice ON InvoiceDetail.InvNomer = Invoice.InvNomer WHERE Invoice.TxnType=0 "
                         "GROUP BY InvoiceDetail.ProductKey) As LSale ON Stock.CustomerKey=LSale.ProductKey Order by FullName");
}

// From the click to the first screenful shown: the count, the first rows
// read and put in the list's model (the window reads the rest afterwards).
void BM_LocationFirstScreen(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ItemListModel model;
    for (auto _ : state) {
        const ItemSearch::Query q = locationQuery();
        benchmark::DoNotOptimize(ItemSearch::readCount(q));
        ItemSearch::RowReader reader(q, QStringLiteral("Invoice"), 2, 7, Module1::PriceDecimals, 200);
        model.setRows(reader.next(200));
        state.PauseTiming();
        model.clear();
        state.ResumeTiming();
    }
}

// Yardstick: the bare engine reading the first 40 rows of the same statement
// (on a server, which gives its whole result, the first page's statement for
// 40 rows).
void BM_BareLocationFirstRows(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const ItemSearch::Query q = locationQuery();
    for (auto _ : state) {
        if (Module1::mConn->engine() == ado::Engine::SQLite) {
            ado::QueryResult r;
            std::shared_ptr<ado::RowStream> stream = Module1::mConn->queryStream(q.rows, q.rowsParams, 40, r);
            benchmark::DoNotOptimize(r.value(39, 1));
            state.PauseTiming();
            stream.reset();
            state.ResumeTiming();
        } else {
            benchmark::DoNotOptimize(Module1::mConn->query(q.firstPage, q.rowsParams + QVariantList{40}));
        }
    }
}

// Every row of the picker at the location, read into the list's model.
void BM_LocationWhole(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ItemListModel model;
    for (auto _ : state)
        model.setRows(ItemSearch::readRows(locationQuery(), QStringLiteral("Invoice"), 2, 7, Module1::PriceDecimals));
    state.counters["rows"] = model.rowCount();
}

// Before: the joined form, read whole (nothing shows before its last row).
void BM_LocationJoinedWhole(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const QString sql = joinedLocationRows(Module1::mConn->engine() != ado::Engine::SQLite);
    qsizetype rows = 0;
    for (auto _ : state)
        rows = Module1::mConn->query(sql, {2, 2}).rows;
    state.counters["rows"] = double(rows);
}

// ---- the picker without a location (every item, no filter) -------------------

ItemSearch::Query everyItemQuery()
{
    return ItemSearch::buildQuery(ItemSearch::Filters{}, 0, 0, Module1::DbKind);
}

// From the click to the first screenful shown: the count, the first rows
// read and put in the list's model.
void BM_EveryItemFirstScreen(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ItemListModel model;
    for (auto _ : state) {
        const ItemSearch::Query q = everyItemQuery();
        benchmark::DoNotOptimize(ItemSearch::readCount(q));
        ItemSearch::RowReader reader(q, QStringLiteral("Invoice"), 0, 3, Module1::PriceDecimals, 200);
        model.setRows(reader.next(200));
        state.PauseTiming();
        model.clear();
        state.ResumeTiming();
    }
}

// Yardstick: the bare engine reading the first 40 rows of the same statement
// (on a server its first page's statement for 40 rows).
void BM_BareEveryItemFirstRows(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const ItemSearch::Query q = everyItemQuery();
    for (auto _ : state) {
        if (Module1::mConn->engine() == ado::Engine::SQLite) {
            ado::QueryResult r;
            std::shared_ptr<ado::RowStream> stream = Module1::mConn->queryStream(q.rows, q.rowsParams, 40, r);
            benchmark::DoNotOptimize(r.value(39, 1));
            state.PauseTiming();
            stream.reset();
            state.ResumeTiming();
        } else {
            benchmark::DoNotOptimize(Module1::mConn->query(q.firstPage, q.rowsParams + QVariantList{40}));
        }
    }
}

// Every item read into the list's model.
void BM_EveryItemWhole(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ItemListModel model;
    for (auto _ : state)
        model.setRows(ItemSearch::readRows(everyItemQuery(), QStringLiteral("Invoice"), 0, 3, Module1::PriceDecimals));
    state.counters["rows"] = model.rowCount();
}

// Before: the grouped whole-list select (the Stock view on a server) in name
// order, read whole (nothing showed before its last row).
void BM_EveryItemGroupedWhole(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const QString sql = QStringLiteral("select Stock.* from ")
        + ModuleSQL::wholeStockSource(Module1::mConn->engine() != ado::Engine::SQLite) + QStringLiteral(" Order by FullName");
    qsizetype rows = 0;
    for (auto _ : state)
        rows = Module1::mConn->query(sql).rows;
    state.counters["rows"] = double(rows);
}

// The dashboard: the four grids read and bound to their models.
void BM_Dashboard(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    Module1::ConnString = QStringLiteral("bench");
    RecordsetModel models[4];
    for (auto _ : state) {
        Overview o;
        o.ShowOverview();
        for (int g = 0; g < 4; ++g)
            models[g].setRecordset(o.rs[g]);
    }
    for (int g = 0; g < 4; ++g)
        state.counters[Overview::settingKey(Overview::Grid(g)).toStdString()] = models[g].rowCount();
}

// Yardstick: the dashboard's bare queries.
void BM_BareDashboard(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    for (auto _ : state) {
        for (int g = 0; g < 4; ++g)
            benchmark::DoNotOptimize(Module1::mConn->query(Overview::query(Overview::Grid(g), Module1::DbKind)));
        benchmark::DoNotOptimize(Module1::mConn->query(Overview::invoicesFromOrdersQuery()));
    }
}

// One grid's bare query (0 reorder, 1 bills, 2 sales orders, 3 invoices), to
// tell which query the dashboard's time goes to.
void BM_GridQuery(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const auto grid = Overview::Grid(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::mConn->query(Overview::query(grid, Module1::DbKind)));
}

// The reorder grid of a database file read through ReorderReport, as before
// it summed each item's lines itself (the rows are the same).
void BM_ReorderFromReport(benchmark::State &state)
{
    if (!use(state, QStringLiteral("sqlite")))
        return;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = Module1::mConn->query(reorderFromReport()).rows;
    state.counters["rows"] = double(rows);
}

// For comparison on the server, which reads ReorderReport: the same rows
// summed per item, as a database file reads them.
void BM_ReorderPerItemOnServer(benchmark::State &state)
{
    if (!use(state, QStringLiteral("postgres")))
        return;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = Module1::mConn->query(Overview::fileReorderQuery()).rows;
    state.counters["rows"] = double(rows);
}

BENCHMARK(BM_ReorderFromReport)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(1));
BENCHMARK(BM_ReorderPerItemOnServer)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GridQuery, sqlite, "sqlite")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GridQuery, postgres, "postgres")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareLocationFirstRows, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocationFirstScreen, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocationWhole, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocationJoinedWhole, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareLocationFirstRows, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocationFirstScreen, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocationWhole, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LocationJoinedWhole, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareEveryItemFirstRows, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EveryItemFirstScreen, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EveryItemWhole, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EveryItemGroupedWhole, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareEveryItemFirstRows, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EveryItemFirstScreen, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EveryItemWhole, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EveryItemGroupedWhole, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSearch, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickerSearch, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareDashboard, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dashboard, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSearch, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickerSearch, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareDashboard, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dashboard, postgres, "postgres")->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Module1::mConn.reset();
    made.clear();
    return 0;
}
