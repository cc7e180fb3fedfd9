// The invoice list of the document list window on 100,000 invoices (2,000
// customers, 20,000 payments), on a database file and (with TRO_PG_CONNINFO)
// on a server database. Rows are made by set-based SQL: a recursive CTE on the
// file, generate_series on the server.
//
//   ListFirstPage/postgres   the load of the paged list: the load's fetch, the
//                            row count and the first page, into the grid's model
//   ListLastPage/postgres    the Last command: count and the last page
//   BarePage/postgres        yardstick: a count and the first 200 rows of the
//                            list's view, written here, prepared once and
//                            read with PQexecPrepared
//   ListFirstScreen/sqlite   the load of the whole list until its first
//                            screenful is in the grid's model (the rest is
//                            read while the list is on screen)
//   BareFirstScreen/sqlite   yardstick: the first 40 rows of the list's view in
//                            key order, written here and stepped with
//                            sqlite3_step (every cell read)
//   ListWhole/sqlite         the load of the whole list with every row read
//                            into the grid's model
//   BareWhole/sqlite         yardstick: the bare query and a plain model over it
//   ListFiltered/<engine>    a date range and a customer name through the
//                            filter's bound condition (the plans are printed)
//   BareFiltered/<engine>    yardstick: the same rows by a condition written
//                            here, walked with sqlite3_step or read with
//                            PQexecPrepared (every cell read)

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "lists/DocumentList.h"
#include "lists/FilterConditions.h"
#include "lists/ListColumns.h"
#include "lists/ListModel.h"
#include "database/RecordsetModel.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include "BenchDatabase.h"
#include "BenchSize.h"

namespace {

const int kInvoices = BenchSize::pick(100000, 1000);
const int kCustomers = BenchSize::pick(2000, 20);
const int kPayments = BenchSize::pick(20000, 200);

QString series(bool server, int count)
{
    if (server)
        return QStringLiteral("generate_series(1, %1) AS s(i)").arg(count);
    return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) SELECT i FROM n) AS s")
        .arg(count);
}

void fill(const ado::ConnectionPtr &c)
{
    const bool server = c->engine() != ado::Engine::SQLite;
    const QString day = server ? QStringLiteral("(timestamp '2015-01-01' + (i % 3650) * interval '1 day')")
                               : QStringLiteral("(date('2015-01-01', '+' || (i % 3650) || ' days') || ' 00:00:00')");
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Currencies (PKey, CurrCode) VALUES (1, 'USD')"));
    c->Execute(QStringLiteral("INSERT INTO Status (StatusCode, StatusName) VALUES (0, 'Open'), (1, 'Void')"));
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, Email) "
                              "SELECT i, 'C' || i, 'Customer ' || i, 'c' || i || '@shop.example' FROM ")
               + series(server, kCustomers));
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, KeyCode, "
                              "CurrKey, ExchangeRate, BillAddress1, ShipTo1) "
                              "SELECT i, 'I' || i, (CASE WHEN i % 10 = 0 THEN 1 ELSE 0 END), %1, i % %2 + 1, 0, "
                              "(i % 500) + 0.5, 'Group ' || (i % 7), 1, 1, 'Street ' || i, 'Dock ' || i FROM ")
                   .arg(day)
                   .arg(kCustomers)
               + series(server, kInvoices));
    c->Execute(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Date, DatePaid, Customer, Status, PaidAmount, "
                              "ExchangeRate) SELECT i, 'P' || i, %1, %1, (i * 5) % %2 + 1, 0, 10, 1 FROM ")
                   .arg(day)
                   .arg(kCustomers)
               + series(server, kPayments));
    c->Execute(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, Payment, InvKey, InvNomer, PaidAmount, Status) "
                              "SELECT 'P' || i, 'Invoice', i * 5, 'I' || (i * 5), 10, 0 FROM ")
               + series(server, kPayments));
    c->CommitTrans();
    c->executeScript(server ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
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

QTemporaryDir &programDir()
{
    static QTemporaryDir dir;
    return dir;
}

void printPlan(const ado::ConnectionPtr &c, const QString &title, const QString &sql, const QVariantList &params = {})
{
    const bool server = c->engine() != ado::Engine::SQLite;
    const ado::QueryResult r = c->query((server ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql, params);
    std::printf("---- %s plan (%s)\n", qPrintable(title), server ? "postgres" : "sqlite");
    const int col = server ? 0 : int(r.columns.size()) - 1;
    for (qsizetype i = 0; i < r.rows; ++i)
        std::printf("  %s\n", qPrintable(r.value(i, col).toString()));
    std::fflush(stdout);
}

// The filter of the benchmark: one month and one customer.
SqlCondition monthAndCustomer()
{
    FilterChoices c;
    c.chkDate = true;
    c.txtDateFrom = QStringLiteral("2019-03-01");
    c.txtDateTo = QStringLiteral("2019-03-31");
    c.chkName = true;
    c.cmbName = QStringLiteral("=");
    c.txtName = QStringLiteral("Customer 42");
    return FilterConditions::build(QStringLiteral("InvoiceList"), c);
}

bool use(benchmark::State &state, const QString &engine)
{
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return false;
    }
    qputenv("TRO_PROGRAM_DIR", programDir().path().toUtf8());
    TestSupport::TestDatabase *db = database(engine);
    Module1::mConn = db->connection();
    Module1::DbKind = db->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    Module1::AmountDecimals = 2;
    static std::map<QString, bool> printed;
    if (!printed[engine]) {
        printed[engine] = true;
        SqlCondition all;
        all.addSql(QStringLiteral("TxnType=0 "));
        QVariantList p;
        const QString where = all.sql(&p);
        if (db->isServer()) {
            printPlan(Module1::mConn, QStringLiteral("first page"),
                      ListPaging::pageStatement(QStringLiteral("InvPay2"), {}, QStringLiteral("InvKey"), where, 1, 201));
            printPlan(Module1::mConn, QStringLiteral("last page"),
                      ListPaging::pageStatement(QStringLiteral("InvPay2"), {}, QStringLiteral("InvKey"), where, 89800, 90001));
            printPlan(Module1::mConn, QStringLiteral("row count"), ListPaging::countStatement(QStringLiteral("InvPay2"), where));
        } else {
            printPlan(Module1::mConn, QStringLiteral("whole list"), QStringLiteral("select * from InvPay2 Where ") + where);
        }
        if (db->isServer() && qEnvironmentVariableIsSet("TRO_BENCH_ANALYZE")) {
            for (const QString &sql : {ListPaging::countStatement(QStringLiteral("InvPay2"), where),
                                       ListPaging::pageStatement(QStringLiteral("InvPay2"), {}, QStringLiteral("InvKey"), where, 1, 201),
                                       ListPaging::pageStatement(QStringLiteral("InvPay2"), {}, QStringLiteral("InvKey"), where, 89800, 90001)}) {
                const ado::QueryResult r = Module1::mConn->query(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + sql);
                std::printf("---- analyze\n");
                for (qsizetype i = 0; i < r.rows; ++i)
                    std::printf("  %s\n", qPrintable(r.value(i, 0).toString()));
            }
        }
        if (!db->isServer() && qEnvironmentVariableIsSet("TRO_BENCH_ANALYZE")) {
            QElapsedTimer t;
            t.start();
            auto rs = ado::Recordset::create();
            rs->Open(QStringLiteral("select * from InvPay2 Where  TxnType=0 "), Module1::mConn, ado::adOpenStatic,
                     ado::adLockBatchOptimistic);
            std::printf("recordset open %lld ms\n", t.restart());
            RecordsetModel m;
            m.setRecordset(rs);
            std::printf("model %lld ms\n", t.restart());
        }
        SqlCondition f = DocumentListKinds::loadCondition(QStringLiteral("Invoice"), monthAndCustomer(), {});
        QVariantList fp;
        const QString fw = f.sql(&fp);
        printPlan(Module1::mConn, QStringLiteral("date and customer"), QStringLiteral("select * from InvPay2 Where ") + fw, fp);
        if (db->isServer())
            printPlan(Module1::mConn, QStringLiteral("date and customer, paged"),
                      ListPaging::pageStatement(QStringLiteral("InvPay2"), {}, QStringLiteral("InvKey"), fw, 1, 201), fp);
    }
    return true;
}

// The grid's model with the list's columns, as the window binds it.
void bind(ListModel &model, DocumentList &list)
{
    model.setRecordset(list.recordset());
    QList<ListColumns::Column> cols = ListColumns::rules(ListColumns::RuleSet::FullLoad, list.regim(),
                                                         list.kind().partyWord, list.fields());
    ListColumns::applyOptions(cols, QVariant());
    model.setColumns(cols);
}

DocumentList invoiceList(const SqlCondition &filter = {})
{
    DocumentList list(QStringLiteral("Invoice"));
    list.setFilterCondition(filter);
    list.pageSize = 200;
    return list;
}

void BM_ListFirstPage(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ListModel model;
    QString label;
    for (auto _ : state) {
        DocumentList list = invoiceList();
        list.open();
        bind(model, list);
        label = list.pageLabel();
    }
    state.SetLabel(label.toStdString());
}

void BM_ListLastPage(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ListModel model;
    DocumentList list = invoiceList();
    list.open();
    QString label;
    for (auto _ : state) {
        list.Last();
        bind(model, list);
        label = list.pageLabel();
    }
    state.SetLabel(label.toStdString());
}

// The floors' own statements, written here rather than taken from the list:
// the invoices of the list's view, all of them, the first page in key order,
// and one customer's invoices of one month.
const char *const kBareCount = "SELECT count(*) FROM InvPay2 WHERE TxnType=0";
const char *const kBarePage = "SELECT * FROM InvPay2 WHERE TxnType=0 ORDER BY InvKey LIMIT 200";
const char *const kBareKeyOrder = "SELECT * FROM InvPay2 WHERE TxnType=0 ORDER BY InvKey";
const char *const kBareFilteredFile = "SELECT * FROM InvPay2 WHERE Date>=?1 AND Date<=?2 AND FullName=?3 AND TxnType=0";
const char *const kBareFilteredServer = "SELECT * FROM InvPay2 WHERE Date>=$1 AND Date<=$2 AND FullName=$3 AND TxnType=0";
const char *const kMonthAndCustomer[] = {"2019-03-01 00:00:00", "2019-03-31 00:00:00", "Customer 42"};

// Steps up to `limit` rows (all when negative) of a prepared statement,
// reading every cell in its stored type; returns the rows stepped.
qsizetype sqliteWalk(sqlite3_stmt *st, qsizetype limit = -1)
{
    const int columns = sqlite3_column_count(st);
    qsizetype rows = 0;
    while ((limit < 0 || rows < limit) && sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(st, c)); break;
            default: break;
            }
        }
        ++rows;
    }
    return rows;
}

// Prepares a statement on the server once (as the program's connection keeps
// its statements prepared); returns its name, or an empty name with the
// server's message.
std::string pgPrepare(PGconn *pg, const char *sql, int count, std::string *error)
{
    static int made = 0;
    const std::string name = "bare_" + std::to_string(++made);
    PGresult *r = PQprepare(pg, name.c_str(), sql, count, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        *error = PQresultErrorMessage(r);
    PQclear(r);
    return ok ? name : std::string();
}

// Runs a prepared statement with text parameters and reads every cell's
// text; returns the row count, or -1 with the server's message.
qsizetype pgWalk(PGconn *pg, const std::string &name, int count, const char *const *values, std::string *error)
{
    PGresult *r = PQexecPrepared(pg, name.c_str(), count, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        *error = PQresultErrorMessage(r);
        PQclear(r);
        return -1;
    }
    const int rows = PQntuples(r), columns = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(PQgetvalue(r, i, c));
    PQclear(r);
    return rows;
}

sqlite3_stmt *prepareBare(benchmark::State &state, const char *sql)
{
    sqlite3 *db = Module1::mConn->sqliteHandle();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return nullptr;
    }
    return st;
}

// Yardstick: one count and one page of the list's view, read bare.
void BM_BarePage(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    PGconn *pg = Module1::mConn->pgHandle();
    std::string error;
    const std::string count = pgPrepare(pg, kBareCount, 0, &error);
    const std::string page = count.empty() ? std::string() : pgPrepare(pg, kBarePage, 0, &error);
    if (page.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    qsizetype rows = 0;
    for (auto _ : state) {
        if (pgWalk(pg, count, 0, nullptr, &error) < 0 || (rows = pgWalk(pg, page, 0, nullptr, &error)) < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["rows"] = double(rows);
}

void BM_ListFirstScreen(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ListModel model;
    int shown = 0;
    for (auto _ : state) {
        auto list = std::make_unique<DocumentList>(invoiceList());
        list->open();
        bind(model, *list);
        benchmark::DoNotOptimize(model.data(model.index(39, 1), Qt::DisplayRole));
        state.PauseTiming();
        // The list closes before the rest is read (the next load would read it).
        shown = model.rowCount();
        model.setRecordset({});
        list.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = shown;
}

void BM_BareFirstScreen(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    sqlite3_stmt *st = prepareBare(state, kBareKeyOrder);
    if (!st)
        return;
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = sqliteWalk(st, 40);
        state.PauseTiming();
        sqlite3_reset(st);
        state.ResumeTiming();
    }
    sqlite3_finalize(st);
    state.counters["rows"] = double(rows);
}

void BM_ListWhole(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ListModel model;
    for (auto _ : state) {
        DocumentList list = invoiceList();
        list.open();
        bind(model, list);
        model.fetchAll();
    }
    state.counters["rows"] = model.rowCount();
}

// A plain table model over the bare result.
class PlainModel : public QAbstractTableModel
{
public:
    explicit PlainModel(const ado::QueryResult &r) : m_r(r) {}
    int rowCount(const QModelIndex & = {}) const override { return int(m_r.rows); }
    int columnCount(const QModelIndex & = {}) const override { return int(m_r.columns.size()); }
    QVariant data(const QModelIndex &i, int role) const override
    {
        return role == Qt::DisplayRole ? m_r.value(i.row(), i.column()) : QVariant();
    }

private:
    const ado::QueryResult &m_r;
};

void BM_BareWhole(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype rows = 0;
    for (auto _ : state) {
        const ado::QueryResult r = Module1::mConn->query(QStringLiteral("select * from InvPay2 Where  TxnType=0 "));
        PlainModel model(r);
        rows = model.rowCount();
        benchmark::DoNotOptimize(model.data(model.index(int(rows) - 1, 1), Qt::DisplayRole));
    }
    state.counters["rows"] = double(rows);
}

void BM_ListFiltered(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ListModel model;
    const SqlCondition filter = monthAndCustomer();
    for (auto _ : state) {
        // The load of a paged list counts the rows and fetches the first page itself.
        DocumentList list = invoiceList(filter);
        list.open();
        bind(model, list);
    }
    state.counters["rows"] = model.rowCount();
}

void BM_BareFiltered(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype rows = 0;
    if (PGconn *pg = Module1::mConn->pgHandle()) {
        std::string error;
        const std::string filtered = pgPrepare(pg, kBareFilteredServer, 3, &error);
        if (filtered.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (auto _ : state) {
            if ((rows = pgWalk(pg, filtered, 3, kMonthAndCustomer, &error)) < 0) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
    } else {
        sqlite3_stmt *st = prepareBare(state, kBareFilteredFile);
        if (!st)
            return;
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_text(st, i + 1, kMonthAndCustomer[i], -1, SQLITE_STATIC);
        for (auto _ : state) {
            rows = sqliteWalk(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    state.counters["rows"] = double(rows);
}

}

BENCHMARK_CAPTURE(BM_BarePage, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListFirstPage, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListLastPage, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareFiltered, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListFiltered, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareFirstScreen, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListFirstScreen, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareWhole, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListWhole, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareFiltered, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListFiltered, sqlite, "sqlite")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Module1::mConn.reset();
    made.clear();
    Module1::mConn.reset();
    made.clear();
    return 0;
}
