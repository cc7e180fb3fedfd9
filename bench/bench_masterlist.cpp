// The master record list window on a database file and (with TRO_PG_CONNINFO)
// on a server database: 32,000 customers with 64,000 invoices and payments,
// 50,000 items with 200,000 invoice lines and 50,000 receipt lines.
//  - the customer list and the item list from the click to the shown panel
//    (window built, rows loaded, columns set, shown and painted once);
//  - the item list from the click to its first rows painted, before the
//    event loop turns (so without the background batch it reads then);
//  - floor of the whole list: its whole select in key order, read and held;
//  - floor of the first screenful: the bare engine reading the first 40 rows
//    of the select the item list reads its first rows through;
//  - the item list to its last row in the model, and the grouped whole-list
//    select it used to read whole before its first row;
//  - the memory the open item and customer lists hold per row, beside the
//    same rows read bare.

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "masterdata/MasterList.h"
#include "database/RecordsetModel.h"
#include "masterdata/ui/CustomerList1.h"
#include "platform/Dialogs.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.cpp"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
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
    c->executeScript(Schema::ddlScript(slot->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite)
                         .remove(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext;")));
    ViewInstaller::installAllViews(*c);
    fillMaster(c);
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
        if (!w.Form_Load())
            state.SkipWithError("load failed");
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
        if (!w.Form_Load())
            state.SkipWithError("load failed");
        w.show();
        while (w.model()->canFetchMore({}))
            QApplication::processEvents();
        rows = w.model()->rowCount();
    }
    state.counters["rows"] = rows;
}

// Floor of the first screenful: the bare engine reading the first 40 rows of
// the select the list reads its first rows through (the item list item by
// item in key order: on a server its first page, of 40).
void BM_BareFirstRows(benchmark::State &state, const char *engine, const char *regim)
{
    if (!useEngine(state, QString::fromLatin1(engine)))
        return;
    const bool server = QString::fromLatin1(engine) == QLatin1String("postgres");
    const QString sql = MasterData::MasterList::itemsByItemSelect(server)
        + (server ? QStringLiteral(" Order by Product.ProductKey Limit 40") : QStringLiteral(" Order by 1"));
    Q_UNUSED(regim);
    for (auto _ : state) {
        if (!server) {
            ado::QueryResult r;
            std::shared_ptr<ado::RowStream> stream = Module1::mConn->queryStream(sql, {}, 40, r);
            benchmark::DoNotOptimize(r.value(39, 1));
            state.PauseTiming();
            stream.reset();
            state.ResumeTiming();
        } else {
            benchmark::DoNotOptimize(Module1::mConn->query(sql));
        }
    }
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

// The memory an open list holds: the growth of the resident memory from
// before the window is made to when every row is in its model, with the
// window open, per row; beside it the growth for the same rows held by a
// bare read of the whole select (the floor of what the rows take).
void BM_ListMemory(benchmark::State &state, const char *engine, const char *regim)
{
    if (!useEngine(state, QString::fromLatin1(engine)))
        return;
    double listBytes = 0;
    double bareBytes = 0;
    int rows = 0;
    for (auto _ : state) {
        {
            const double before = residentBytes();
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
            listBytes = residentBytes() - before;
        }
        QApplication::processEvents();
        MasterData::MasterList l;
        l.regim = QString::fromLatin1(regim);
        const bool server = QString::fromLatin1(engine) == QLatin1String("postgres");
        const double before = residentBytes();
        const ado::QueryResult r = Module1::mConn->query(l.queryText(server, true) + QStringLiteral(" Order by CustomerKey"));
        bareBytes = residentBytes() - before;
        benchmark::DoNotOptimize(r);
    }
    state.counters["rows"] = rows;
    state.counters["list_bytes_per_row"] = rows > 0 ? listBytes / rows : 0;
    state.counters["bare_bytes_per_row"] = rows > 0 ? bareBytes / rows : 0;
}

// Floor of the whole list: the rows the list ends with (its whole select in
// its key order), read by the engine and held as they come, with no model
// item made per cell. The list's window to its last row (BM_ListPanelAll)
// does this and builds its model; it cannot take less.
void BM_BareQueryModel(benchmark::State &state, const char *engine, const char *regim)
{
    if (!useEngine(state, QString::fromLatin1(engine)))
        return;
    MasterData::MasterList l;
    l.regim = QString::fromLatin1(regim);
    const bool server = QString::fromLatin1(engine) == QLatin1String("postgres");
    const QString sql = l.queryText(server, true) + QStringLiteral(" Order by CustomerKey");
    qsizetype rows = 0;
    for (auto _ : state) {
        const ado::QueryResult r = Module1::mConn->query(sql);
        rows = r.rows;
        benchmark::DoNotOptimize(r);
    }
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
BENCHMARK_CAPTURE(BM_ListMemory, items_sqlite, "sqlite", "Product")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ListMemory, customers_sqlite, "sqlite", "Customer")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ListMemory, items_postgres, "postgres", "Product")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ListMemory, customers_postgres, "postgres", "Customer")->Unit(benchmark::kMillisecond)->Iterations(1);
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
