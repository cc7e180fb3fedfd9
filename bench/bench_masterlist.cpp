// The master record list window on a database file and (with TRO_PG_CONNINFO)
// on a server database: 32,000 customers with 64,000 invoices and payments,
// 50,000 items with 200,000 invoice lines and 50,000 receipt lines.
//  - the customer list and the item list from the click to the shown panel
//    (window built, rows loaded, columns set, shown and painted once);
//  - the item list from the click to its first rows painted, before the
//    event loop turns (so without the background batch it reads then);
//  - floor of the whole list: a select written here (the customer balance
//    view; the stock view joined to the on-order view) in key order, stepped
//    with sqlite3_step (each cell's value in its stored type) or, prepared once, read
//    with PQexecPrepared (each cell's text);
//  - floor of the first screenful: the first 40 items with every column of
//    the item list, each item's sums read through its own lines, by a select
//    written here, read bare in the same way;
//  - the item list to its last row in the model, and the grouped whole-list
//    select it used to read whole before its first row;
//  - the memory the open item and customer lists hold per row, at their
//    second open (after one open and close), beside the same rows read bare.

#include "bench/PgWalk.h"
#include "bench/SqliteWalk.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "masterdata/MasterList.h"
#include "database/RecordsetModel.h"
#include "masterdata/ui/CustomerList1.h"
#include "platform/Dialogs.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include "BenchDatabase.h"
#include "BenchSize.h"

namespace {

const int kCustomers = BenchSize::pick(32000, 320);
const int kItems = BenchSize::pick(50000, 500);
const int kInvoices = BenchSize::pick(64000, 640);
const int kLines = BenchSize::pick(200000, 2000);

QString numbers(int count)
{
    return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) SELECT i FROM n) AS s").arg(count);
}

void fillMaster(const ado::ConnectionPtr &c)
{
    const QString date = QStringLiteral("'2024-01-01 00:00:00'");
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', '_Company')"));
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, Phone1, Email) "
                              "SELECT i, 'C' || i, 'Customer ' || i, 'Company ' || i, '555-' || i, 'c' || i || '@shop.test' FROM ")
               + numbers(kCustomers));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice, "
                              "KeyCode, ListPrice, YourCost) SELECT i, 'P' || i, 'N' || i, 'Item ' || i, 'Description ' || i, 2, "
                              "i % 100 + 0.99, 'Dept ' || (i % 50), 1, 1 FROM ")
               + numbers(kItems));
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, "
                              "Total, PaidAmount) SELECT i, 'I' || i, 0, %1, i % %2 + 1, 0, 1, 1, 1, 100, 40 FROM ")
                   .arg(date)
                   .arg(kCustomers)
               + numbers(kInvoices));
    c->Execute(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Date, Customer, Total) "
                              "SELECT i, 'P' || i, %1, i % %2 + 1, 10 FROM ")
                   .arg(date)
                   .arg(kCustomers)
               + numbers(kCustomers));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Quantity, UnitPrice, Warehouse, Status) "
                              "SELECT 'I' || (i % %1 + 1), i % %1 + 1, (i * 7919) % %2 + 1, 'Item', 1, 5, 1, 0 FROM ")
                   .arg(kInvoices)
                   .arg(kItems)
               + numbers(kLines));
    c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status, Transfer) "
                              "SELECT 'R-1', i, 30, 1, 0, 0 FROM ")
               + numbers(kItems));
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

std::map<QString, std::unique_ptr<TestSupport::TestDatabase>> &madeDatabases()
{
    static std::map<QString, std::unique_ptr<TestSupport::TestDatabase>> made;
    return made;
}

TestSupport::TestDatabase *masterDatabase(const QString &engine)
{
    auto &slot = madeDatabases()[engine];
    if (slot)
        return slot.get();
    slot = std::make_unique<TestSupport::TestDatabase>(engine);
    ado::ConnectionPtr c = slot->connection();
    if (!slot->isServer())
        c->executeScript(QStringLiteral("PRAGMA synchronous=OFF"));
    BenchDatabase::create(c, fillMaster);
    return slot.get();
}

bool useEngine(benchmark::State &state, const QString &engine)
{
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return false;
    }
    TestSupport::TestDatabase *db = masterDatabase(engine);
    Module1::mConn = db->connection();
    Module1::ConnString = QStringLiteral("bench");
    Module1::DbKind = db->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    return true;
}

// From the click to the shown panel.
void BM_ListPanel(benchmark::State &state, const char *engine, const char *regim)
{
    if (!useEngine(state, QString::fromLatin1(engine)))
        return;
    int rows = 0;
    for (auto _ : state) {
        CustomerList1 w;
        w.regim = QString::fromLatin1(regim);
        w.resize(1000, 600);
        if (!w.Form_Load()) {
            state.SkipWithError("load failed");
            break;
        }
        w.show();
        QApplication::processEvents();
        w.DataGrid1->viewport()->repaint();
        rows = w.model()->rowCount();
    }
    state.counters["rows"] = rows;
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// From the click to the first rows painted: the window is shown and its grid
// painted at once, before the event loop turns and reads the first
// background batch; the window goes (and ends its read) outside the timing.
void BM_FirstScreen(benchmark::State &state, const char *engine, const char *regim)
{
    if (!useEngine(state, QString::fromLatin1(engine)))
        return;
    int rows = 0;
    int shown = 0;
    bool painted = true;
    for (auto _ : state) {
        auto w = std::make_unique<CustomerList1>();
        w->regim = QString::fromLatin1(regim);
        w->resize(1000, 600);
        painted = w->Form_Load() && painted;
        w->show();
        PaintCounter counter;
        w->DataGrid1->viewport()->installEventFilter(&counter);
        // The grid painted at once (a repaint waits for the window to be
        // exposed, which the event loop reports).
        QPixmap screen(w->DataGrid1->viewport()->size());
        w->DataGrid1->viewport()->render(&screen);
        state.PauseTiming();
        painted = painted && counter.paints > 0;
        rows = w->model()->rowCount();
        // The rows on screen: from the first to the last the viewport shows.
        const int last = w->DataGrid1->rowAt(w->DataGrid1->viewport()->height() - 1);
        shown = last < 0 ? rows : last + 1;
        w->DataGrid1->viewport()->removeEventFilter(&counter);
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (!painted)
        state.SkipWithError("the grid was not painted");
    state.counters["rows"] = rows;
    state.counters["shown"] = shown;
}

// From the click to every row in the list's model (the rest read in the
// background as the window does, one batch per turn of the event loop).
void BM_ListPanelAll(benchmark::State &state, const char *engine, const char *regim)
{
    if (!useEngine(state, QString::fromLatin1(engine)))
        return;
    int rows = 0;
    for (auto _ : state) {
        CustomerList1 w;
        w.regim = QString::fromLatin1(regim);
        w.resize(1000, 600);
        if (!w.Form_Load()) {
            state.SkipWithError("load failed");
            break;
        }
        w.show();
        while (w.model()->canFetchMore({}))
            QApplication::processEvents();
        rows = w.model()->rowCount();
    }
    state.counters["rows"] = rows;
}

using BenchWalk::sqliteWalk;

// Reads a select bare, every cell: prepared once and run with PQexecPrepared
// on a server (as the program's connection keeps its statements prepared),
// stepped with sqlite3_step on a file. Skips the benchmark on an error.
void bareRead(benchmark::State &state, const char *name, const std::string &sql, qsizetype *rows)
{
    if (PGconn *pg = Module1::mConn->pgHandle()) {
        if (!BenchWalk::pgPrepare(state, pg, name, sql.c_str(), 0))
            return;
        for (auto _ : state) {
            const long long count = BenchWalk::pgWalk(state, pg, name, 0, nullptr);
            if (count < 0)
                return;
            *rows = count;
        }
        return;
    }
    sqlite3 *db = Module1::mConn->sqliteHandle();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return;
    }
    for (auto _ : state)
        *rows = sqliteWalk(st);
    sqlite3_finalize(st);
}

// The first items of the item list in key order, with every column the list
// shows, each sum read through the item's own lines (the least a screenful of
// items takes: no item beyond the first is summed).
std::string firstItemsSql(bool server, int count)
{
    const std::string received = "FROM ReceiverDetail r WHERE r.ProductKey=p.ProductKey AND (r.Status=0 OR r.Status IS NULL) "
                                 "AND (r.Transfer=0 OR r.Transfer IS NULL)";
    const std::string issued = "FROM InvoiceDetail d JOIN Invoice i ON d.InvNomer=i.InvNomer WHERE d.ProductKey=p.ProductKey "
                               "AND (d.Status=0 OR d.Status IS NULL) AND i.TxnType<3";
    const std::string taken = "coalesce((SELECT Sum(t.Quantity) FROM InvoiceDetail t WHERE t.OrdDetKey=o.InvDetKey "
                              "AND (t.Status=0 OR t.Status IS NULL)),0)";
    const std::string ordered = "coalesce(o.Quantity,0)-" + taken;
    const std::string received2 = "coalesce((SELECT Sum(rr.ToDayReceiv) FROM ReceiverDetail rr WHERE rr.POrdDetKey=po.POrdDetKey "
                                  "AND (rr.Status=0 OR rr.Status IS NULL)),0)";
    const std::string open = "coalesce(po.Quantity,0)-" + received2;
    // An open quantity is never below 0 (its lines read once).
    const auto atLeast0 = [server](const std::string &x) { return (server ? "GREATEST(" : "max(") + x + ",0)"; };
    // The on-hand figure (a file's a number with a fraction in every row) and
    // the taxable mark, from the item's flags as each engine keeps them.
    const std::string onHand = server
        ? "(CASE x.NonStock WHEN 0 THEN coalesce(x.rq,0) ELSE 0 END)-(CASE x.NonDepleting WHEN 0 THEN coalesce(x.sq,0) ELSE 0 END)"
        : "CASE WHEN x.NonStock THEN 0.0 ELSE coalesce(x.rq,0.0)-(CASE WHEN x.NonDepleting THEN 0.0 ELSE coalesce(x.sq,0.0) END) END";
    const std::string taxable = server ? "CASE x.TaxInv WHEN 0 THEN 'N' ELSE 'Y' END" : "CASE WHEN x.TaxInv THEN 'Y' ELSE 'N' END";
    return "SELECT x.ProductKey AS CustomerKey, x.FullName, x.InvDescription AS CompanyName, x.SalesPrice, x.ListPrice, x.YourCost, "
        + onHand + " AS On_Hand, x.iType AS IType, x.KeyCode, x.rq AS Sum_ToDayReceiv, x.sq AS Sum_Quantity, x.rp AS Sum_Paid, "
        "x.ss AS Sum_Sale, " + taxable + " AS Taxable, x.ProductCode, x.PODescription, "
        "x.StorageLoc, x.Adjust, x.BarCode, x.Serial, x.MinQuantity, x.MaxQuantity, x.TargetQuantity, x.Weight, "
        "x.Vendor_Name, x.Allocated, x.ProdType, x.PrintItemsGroup, x.ListID, x.SalesPrice2, x.SalesPrice3, x.SalesPrice4, x.OnOrde "
        "FROM (SELECT p.*, t.iType, v.FullName AS Vendor_Name, "
        "(SELECT Sum(r.ToDayReceiv) " + received + ") AS rq, (SELECT Sum(r.ToDayReceiv*r.Costs) " + received + ") AS rp, "
        "(SELECT Sum(d.Quantity) " + issued + ") AS sq, (SELECT Sum(d.Quantity*d.UnitPrice) " + issued + ") AS ss, "
        "(SELECT Sum(" + atLeast0(ordered) + ") FROM OrderDetail o WHERE o.ProductKey=p.ProductKey "
        "AND (o.Status=0 OR o.Status IS NULL) AND o.AllocStatus<>'Cancelled') AS Allocated, "
        "(SELECT Sum(" + atLeast0(open) + ") FROM POrderDetail po WHERE po.ProductKey=p.ProductKey "
        "AND (po.Status=0 OR po.Status IS NULL)) AS OnOrde "
        "FROM (SELECT * FROM Product ORDER BY ProductKey LIMIT " + std::to_string(count) + ") p "
        "LEFT JOIN ItemType t ON p.ProdType=t.PKey LEFT JOIN Vendor v ON p.PrefVendorKey=v.VendorKey) x "
        "ORDER BY x.ProductKey";
}

// Floor of the first screenful: the first 40 items of the item list, every
// column, by a select written here, read bare.
void BM_BareFirstRows(benchmark::State &state, const char *engine, const char *regim)
{
    if (!useEngine(state, QString::fromLatin1(engine)))
        return;
    Q_UNUSED(regim);
    const bool server = QString::fromLatin1(engine) == QLatin1String("postgres");
    qsizetype rows = 0;
    bareRead(state, "bare_first_items", firstItemsSql(server, 40), &rows);
    state.counters["rows"] = double(rows);
}

// What the item list read before its first row until now: the grouped
// whole-list select (the Stock view on a server) in key order, every row.
void BM_GroupedWholeSelect(benchmark::State &state, const char *engine, const char *regim)
{
    if (!useEngine(state, QString::fromLatin1(engine)))
        return;
    MasterData::MasterList l;
    l.regim = QString::fromLatin1(regim);
    const bool server = QString::fromLatin1(engine) == QLatin1String("postgres");
    const QString sql = l.queryText(server, true) + QStringLiteral(" Order by CustomerKey");
    qsizetype rows = 0;
    for (auto _ : state)
        rows = Module1::mConn->query(sql).rows;
    state.counters["rows"] = double(rows);
}

// The resident memory of the process in bytes (Linux: /proc/self/statm).
double residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 : 0;
}

// Gives the heap's free memory back to the system, and with it what the
// objects of a closed window left: a measurement that follows starts from
// the memory still in use.
void releaseFreedMemory()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    malloc_trim(0);
}

// The memory an open list holds: the growth of the resident memory from
// before the window is made to when every row is in its model, with the
// window open, per row, measured at the list's second open. The first open
// and close leaves what any later open finds made already (the toolkit's
// first window, fonts and styles, the database's page cache, the prepared
// statements), which is not memory the open list holds. Beside it the growth
// for the same rows held by a bare read of the whole select (the floor of
// what the rows take), measured the same way at the second read.
void BM_ListMemory(benchmark::State &state, const char *engine, const char *regim)
{
    if (!useEngine(state, QString::fromLatin1(engine)))
        return;
    const bool server = QString::fromLatin1(engine) == QLatin1String("postgres");
    int rows = 0;
    // The growth of one open of the list, with every row in its model.
    auto openList = [&](double &growth) {
        const double before = residentBytes();
        CustomerList1 w;
        w.regim = QString::fromLatin1(regim);
        w.resize(1000, 600);
        if (!w.Form_Load())
            return false;
        w.show();
        while (w.model()->canFetchMore({}))
            QApplication::processEvents();
        rows = w.model()->rowCount();
        growth = residentBytes() - before;
        return true;
    };
    auto readBare = [&](double &growth) {
        MasterData::MasterList l;
        l.regim = QString::fromLatin1(regim);
        const double before = residentBytes();
        const ado::QueryResult r = Module1::mConn->query(l.queryText(server, true) + QStringLiteral(" Order by CustomerKey"));
        growth = residentBytes() - before;
        benchmark::DoNotOptimize(r);
    };
    double firstList = 0, listBytes = 0, firstBare = 0, bareBytes = 0;
    for (auto _ : state) {
        if (!openList(firstList)) {
            state.SkipWithError("load failed");
            break;
        }
        releaseFreedMemory();
        if (!openList(listBytes)) {
            state.SkipWithError("load failed");
            break;
        }
        releaseFreedMemory();
        readBare(firstBare);
        releaseFreedMemory();
        readBare(bareBytes);
    }
    state.counters["rows"] = rows;
    state.counters["list_bytes_per_row"] = rows > 0 ? listBytes / rows : 0;
    state.counters["bare_bytes_per_row"] = rows > 0 ? bareBytes / rows : 0;
    state.counters["list_MB"] = listBytes / 1e6;
    state.counters["first_open_MB"] = firstList / 1e6;
}

// Floor of the whole list: the rows the list ends with in its key order, by a
// select written here (the customers' balance view; the stock view joined to
// the on-order view), read bare, each cell once. The list's window to its
// last row (BM_ListPanelAll) reads the same rows and builds its model.
void BM_BareQueryModel(benchmark::State &state, const char *engine, const char *regim)
{
    if (!useEngine(state, QString::fromLatin1(engine)))
        return;
    const bool items = QString::fromLatin1(regim) == QLatin1String("Product");
    const std::string sql = items ? "SELECT Stock.*, OnOrder.OnOrde FROM Stock LEFT JOIN OnOrder ON Stock.CustomerKey=OnOrder.ProductKey "
                                    "ORDER BY Stock.CustomerKey"
                                  : "SELECT * FROM CustomerBalance1 ORDER BY CustomerKey";
    qsizetype rows = 0;
    bareRead(state, items ? "bare_whole_items" : "bare_whole_customers", sql, &rows);
    state.counters["rows"] = double(rows);
}

BENCHMARK_CAPTURE(BM_BareFirstRows, items_sqlite, "sqlite", "Product")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareFirstRows, items_postgres, "postgres", "Product")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstScreen, items_sqlite, "sqlite", "Product")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstScreen, items_postgres, "postgres", "Product")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GroupedWholeSelect, items_sqlite, "sqlite", "Product")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GroupedWholeSelect, items_postgres, "postgres", "Product")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListPanelAll, items_sqlite, "sqlite", "Product")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListPanelAll, items_postgres, "postgres", "Product")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListMemory, items_sqlite, "sqlite", "Product")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(1));
BENCHMARK_CAPTURE(BM_ListMemory, customers_sqlite, "sqlite", "Customer")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(1));
BENCHMARK_CAPTURE(BM_ListMemory, items_postgres, "postgres", "Product")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(1));
BENCHMARK_CAPTURE(BM_ListMemory, customers_postgres, "postgres", "Customer")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(1));
BENCHMARK_CAPTURE(BM_BareQueryModel, customers_sqlite, "sqlite", "Customer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListPanelAll, customers_sqlite, "sqlite", "Customer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListPanel, customers_sqlite, "sqlite", "Customer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareQueryModel, items_sqlite, "sqlite", "Product")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListPanel, items_sqlite, "sqlite", "Product")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareQueryModel, customers_postgres, "postgres", "Customer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListPanelAll, customers_postgres, "postgres", "Customer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListPanel, customers_postgres, "postgres", "Customer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareQueryModel, items_postgres, "postgres", "Product")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListPanel, items_postgres, "postgres", "Product")->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The settings files of the run go to a folder of their own.
    QTemporaryDir home;
    qputenv("TRO_PROGRAM_DIR", home.path().toUtf8());
    // The customer list asks before showing more than 2,000 rows: Yes.
    Dialogs::setResponder([](const Dialogs::Request &) {
        Dialogs::Answer a;
        a.result = Dialogs::Yes;
        return a;
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The shared connection goes before the databases and the application.
    Module1::mConn.reset();
    madeDatabases().clear();
    Dialogs::setResponder({});
    return 0;
}
