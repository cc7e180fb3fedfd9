// The document picker and the document search on a shop database of 100,000
// invoices, 2,000 of them customer 1's, on a database file and (with
// TRO_PG_CONNINFO) on a server database.
//
//  - BM_Picker: the invoice picker of customer 1 (its statement, the grid's
//    model, the columns, the first row current), against BM_BarePicker: the
//    customer's open invoices selected by a statement written here, stepped
//    with sqlite3_step (each cell in its stored type) or read with
//    PQexecPrepared (each cell's text). Target: at most 2x.
//  - BM_FindLoaded: the search of a list held in memory over 100,000 rows of
//    8 columns for a text that no row holds (every cell read). Target: at
//    most 300 ms.
//  - BM_PagedSearchFirstPage: a search of the paged invoice list on the
//    server: the count and the first page of the rows meeting the search
//    over the list's shown columns, joined to the kind's condition.
//    Target: at most 200 ms. BM_PagedSearchEveryColumn searches every
//    column of the view, for comparison.

#include "bench/BenchDatabase.h"
#include "bench/PgWalk.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "lists/DocumentListKinds.h"
#include "lists/DocumentSearch.h"
#include "lists/ListColumns.h"
#include "lists/ListModel.h"
#include "lists/ListPaging.h"
#include "lists/ui/InvoiceList.h"

#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include "BenchSize.h"

#include <string>

namespace {

using BenchDatabase::series;

const int kInvoices = BenchSize::pick(100000, 1000);

void fillInvoices(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Company (CompanyKey, CompanyName) VALUES (1, 'Tarvik Shop')"));
    c->Execute(QStringLiteral("INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1, 'USD', '$', 0, 1)"));
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) "
                              "SELECT i, 'C' || i, 'Customer Name ' || i, 'Company ' || i FROM ") + series(BenchSize::pick(1000, 10)));
    // Invoices 1 to 2,000 are customer 1's; a tenth of the rest are sales receipts.
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, "
                              "ExchangeRate, Total, ShipTo4) SELECT i, 'I' || i, CASE WHEN i % 10 = 0 AND i > 2000 THEN 1 ELSE 0 END, "
                              "'2024-01-01 00:00:00', CASE WHEN i <= 2000 THEN 1 ELSE 2 + i % 999 END, 0, 1, 1, 1, "
                              "100 + i % 50, 'Dock ' || (i % 7) FROM ")
               + series(kInvoices));
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

bool use(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillInvoices))
        return false;
    Module1::CurrentSession.reset();
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    return true;
}

// Yardstick: the open invoices of customer 1 by a statement of its own, every
// cell read bare.
void BM_BarePicker(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    int rows = 0;
    if (PGconn *pg = Module1::mConn->pgHandle()) {
        const char *customer = "1";
        // Prepared once, as the program's connection keeps its statements.
        if (!BenchWalk::pgPrepare(state, pg, "bare_picker", "SELECT * FROM InvPay2 WHERE Customer=$1 AND TxnType=0 AND Status=0", 1))
            return;
        for (auto _ : state) {
            const long long count = BenchWalk::pgWalk(state, pg, "bare_picker", 1, &customer);
            if (count < 0)
                return;
            rows = count;
        }
    } else {
        sqlite3 *db = Module1::mConn->sqliteHandle();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT * FROM InvPay2 WHERE Customer=?1 AND TxnType=0 AND Status=0", -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
        sqlite3_bind_int(st, 1, 1);
        const int columns = sqlite3_column_count(st);
        for (auto _ : state) {
            int count = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int col = 0; col < columns; ++col) {
                    switch (sqlite3_column_type(st, col)) {
                    case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, col)); break;
                    case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, col)); break;
                    case SQLITE_NULL: break;
                    default: benchmark::DoNotOptimize(sqlite3_column_text(st, col)); break;
                    }
                }
                ++count;
            }
            sqlite3_reset(st);
            rows = count;
        }
        sqlite3_finalize(st);
    }
    state.counters["rows"] = rows;
}

void BM_Picker(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    int rows = 0;
    for (auto _ : state) {
        InvoiceList pick;
        pick.regim = QStringLiteral("Invoice");
        pick.pbCustomer = 1;
        pick.pbSelect = true;
        pick.Form_Load();
        rows = pick.model()->rowCount();
    }
    state.counters["rows"] = rows;
}

void BM_FindLoaded(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Recordset rs;
    rs.Open(QStringLiteral("select InvKey, InvNomer, Date, FullName, Total, BalanceDue, ShipTo4, CurrCode from InvPay2"),
            Module1::mConn, ado::adOpenStatic, ado::adLockReadOnly);
    rs.MoveLast();
    const QList<DocumentSearch::Column> columns = DocumentSearch::columnsOf(rs);
    int found = 0;
    for (auto _ : state)
        found = int(DocumentSearch::matchingRows(rs, columns, QStringLiteral("Blue Hill"), false).size());
    state.counters["rows"] = double(rs.RecordCount());
    state.counters["found"] = found;
}

// The search as the invoice list runs it: over the columns the list shows
// (the kind's default columns), joined to the kind's condition; or, for
// comparison, over every column of the view.
void pagedSearch(benchmark::State &state, const char *engine, bool shownColumnsOnly)
{
    if (!use(state, engine))
        return;
    ado::Recordset rs;
    rs.Open(QStringLiteral("select * from InvPay2 where InvKey < 3"), Module1::mConn, ado::adOpenStatic, ado::adLockReadOnly);
    QList<bool> hidden;
    if (shownColumnsOnly) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i)
            fields << rs.fieldName(i);
        QList<ListColumns::Column> cols =
            ListColumns::rules(ListColumns::RuleSet::FullLoad, QStringLiteral("Invoice"), QStringLiteral("Customer"), fields);
        ListColumns::applyOptions(cols, QVariant());
        for (const ListColumns::Column &c : std::as_const(cols))
            hidden << c.hidden;
    }
    SqlCondition search = DocumentSearch::serverCondition(DocumentSearch::columnsOf(rs, hidden), QStringLiteral("Name 77"),
                                                          false, DocumentListKinds::kind(QStringLiteral("Invoice")).searchJoins);
    SqlCondition condition;
    condition.addSql(QStringLiteral("TxnType=0 "));
    condition.append(search);
    qint64 total = 0;
    for (auto _ : state) {
        total = ListPaging::CountRows(QStringLiteral("InvPay2"), condition);
        ado::RecordsetPtr page = ListPaging::OpenRSpage(QStringLiteral("InvPay2"), QString(), QStringLiteral("InvKey"),
                                                        condition, 1, 201);
        benchmark::DoNotOptimize(page->RecordCount());
    }
    state.counters["matches"] = double(total);
}

void BM_PagedSearchFirstPage(benchmark::State &state, const char *engine)
{
    pagedSearch(state, engine, true);
}

void BM_PagedSearchEveryColumn(benchmark::State &state, const char *engine)
{
    pagedSearch(state, engine, false);
}

}

BENCHMARK_CAPTURE(BM_BarePicker, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Picker, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindLoaded, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BarePicker, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Picker, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagedSearchFirstPage, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagedSearchEveryColumn, postgres, "postgres")->Unit(benchmark::kMillisecond);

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
