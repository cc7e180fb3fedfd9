// The HTML pages on a database file and (with TRO_PG_CONNINFO) on a server
// database:
//  - the screen-template page of invoices of 1,000, 2,500 and 5,000 lines
//    (the figure asked: 5,000 lines within 100 ms, growing linearly);
//  - the statements of 1,000 customers in one page, against the rows they
//    show read bare (the figure asked: at most twice as long): the company
//    once, then for each customer its opening and closing balances, its row,
//    its invoices of the period with their paid sums and its payments of the
//    period, by selects written here, stepped with sqlite3_step (each cell in
//    its stored type) or, prepared once, read with PQexecPrepared (each
//    cell's text).

#include "bench/SqliteWalk.h"
#include "bench/BenchDatabase.h"
#include "core/AppState.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "mail/html/HtmlBlocks.h"
#include "mail/html/HtmlPages.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>
#include "BenchSize.h"

namespace {

const int kCustomers = BenchSize::pick(1000, 10);

QString series(int count)
{
    return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) SELECT i FROM n) AS s").arg(count);
}

QString templateText()
{
    QStringList lines;
    for (int n : {0, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 35, 42})
        lines << QStringLiteral("scrHead,check,%1,1,Caption %1").arg(n);
    return lines.join(QStringLiteral("\r\n"));
}

// 1,000 customers with 10 invoices each (half of them in 2024) and 4
// payments each, every invoice paid in part by one payment line; an item
// list of 5,000; three large invoices of 1,000, 2,500 and 5,000 lines.
void fill(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Company (CompanyKey, CompanyName, BillingAddress1, Phone1) VALUES (1, 'Acme', '1 Main St', '555')"));
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', '_Company')"));
    c->Execute(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplateScreen) VALUES (1, 'Invoice', 'T', ?)"),
               {templateText()});
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1) "
                              "SELECT i, 'C' || i, 'Customer ' || i, 'Company ' || i, i || ' Elm St' FROM ") + series(kCustomers));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, BarCode) "
                              "SELECT i, 'P' || i, 'N' || i, 'Item ' || i, 'M' || i FROM ") + series(BenchSize::pick(5000, 50)));
    for (int year : {2023, 2024})
        c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, BalanceDue, Notes, "
                                  "TemplateKey, Warehouse) SELECT i, 'I' || i, 0, '%2-03-01 00:00:00', i %% %1 + 1, 0, 100, 60, "
                                  "'Note', 1, 1 FROM ").arg(kCustomers).arg(year).replace(QStringLiteral("%%"), QStringLiteral("%"))
                   + series(kCustomers * 10) + QStringLiteral(" WHERE i % 2 = %1").arg(year == 2024 ? 0 : 1));
    c->Execute(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, Date, PaidAmount, Total, Deposit, Status) "
                              "SELECT i, 'PM' || i, i % %1 + 1, '2024-04-01 00:00:00', 50, 40, 10, 0 FROM ").arg(kCustomers)
               + series(kCustomers * 4));
    c->Execute(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, InvNomer, PaidAmount) "
                              "SELECT 'PM' || (i % 4000 + 1), i, 'Invoice', 'I' || i, 40 FROM ") + series(kCustomers * 10));
    for (int lines : {1000, 2500, 5000}) {
        c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, DiscountProc, Discount, "
                                  "SubTotal, Total, BalanceDue, TemplateKey, Warehouse) VALUES (%1, 'BIG-%1', 0, '2024-05-01 00:00:00', "
                                  "1, 0, 10, 25, 250, 225, 225, 1, 1)").arg(100000 + lines));
        c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, "
                                  "UnitPrice, Extention, Taxable, Serial, Warranty, Warehouse) SELECT 'BIG-%1', %1, i %% 5000 + 1, "
                                  "'P' || (i %% 5000 + 1), 'Line ' || i, 2, 3.5, 7, 'Y', 'S' || i, '2025-01-31 00:00:00', 1 FROM ")
                       .arg(100000 + lines).replace(QStringLiteral("%%"), QStringLiteral("%"))
                   + series(lines));
    }
    c->CommitTrans();
    c->executeScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_bench_pd ON PaymentDetail (InvKey)"));
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}


bool use(benchmark::State &state, const QString &engine)
{
    if (!BenchDatabase::use(state, engine, fill))
        return false;
    Module1::FontCharset = 0;
    return true;
}

// The page of an invoice of state.range(0) lines.
void BM_InvoicePage(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const qint64 key = 100000 + state.range(0);
    qsizetype size = 0;
    for (auto _ : state) {
        const QString page = Module1::SalesDocumentHtml(1, QStringLiteral("Invoice"), key);
        if (page.isEmpty()) {
            state.SkipWithError("no page");
            break;
        }
        size = page.size();
    }
    state.counters["chars"] = double(size);
    state.SetComplexityN(state.range(0));
}

// Yardstick: the header and line queries of the same invoice.
void BM_BareInvoicePageQueries(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const qint64 key = 100000 + state.range(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Module1::mConn->query(QStringLiteral("select * from Invoice where InvKey = ?"), {key}));
        benchmark::DoNotOptimize(Module1::mConn->query(
            QStringLiteral("SELECT D.*, Product.BarCode AS Model FROM InvoiceDetail D LEFT JOIN Product ON D.ProductKey=Product.ProductKey "
                           "WHERE D.InvNomer=? ORDER BY D.InvDetKey"),
            {QStringLiteral("BIG-%1").arg(key)}));
    }
}

QList<qint64> customerKeys()
{
    QList<qint64> keys;
    for (int i = 1; i <= kCustomers; ++i)
        keys << i;
    return keys;
}

// The statements of every customer for 2024 in one page.
void BM_Statements1000(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const QList<qint64> keys = customerKeys();
    for (auto _ : state) {
        const QString page = Module1::StatementHtml(QStringLiteral("Customer"), QStringLiteral("01/01/24"), QStringLiteral("12/31/24"), keys);
        if (page.isEmpty()) {
            state.SkipWithError("no page");
            break;
        }
    }
}

// Yardstick: the rows a customer's statement shows, by selects written here.
// The company's row is the same on every statement and is read once; each
// balance comes from one sum per table (before the period and up to its end
// in one pass over the customer's rows).
struct BareStatementSql
{
    const char *name;
    const char *sql;
    int params; // $1 the customer; $2, $3 the period's first and last day
};
const BareStatementSql kBareStatement[] = {
    {"bare_doc_balance",
     "SELECT Sum(CASE WHEN Date < $2 THEN Total END), Sum(Total) FROM Invoice WHERE Customer = $1 AND Date <= $3", 3},
    {"bare_pay_balance",
     "SELECT Sum(CASE WHEN Date < $2 THEN Total END), Sum(Total) FROM Payment WHERE Customer = $1 AND Date <= $3", 3},
    {"bare_partner",
     "SELECT CompanyName, BillingAddress1, BillingAddress2, BillingAddress3, BillingAddress4, Phone1 FROM Customer "
     "WHERE CustomerKey = $1",
     1},
    {"bare_documents",
     "SELECT i.InvKey, i.Date, i.InvNomer, i.Total, i.Notes, (SELECT Sum(p.PaidAmount) FROM PaymentDetaili p WHERE p.InvKey = i.InvKey) "
     "FROM Invoice i WHERE i.Customer = $1 AND i.Date >= $2 AND i.Date <= $3 ORDER BY i.Date, i.InvKey",
     3},
    {"bare_payments", "SELECT * FROM Payment WHERE Customer = $1 AND Date >= $2 AND Date <= $3 ORDER BY Date, PaymentKey", 3},
};
const char *const kBareCompany = "SELECT CompanyName, BillingAddress1, BillingAddress2, BillingAddress3, BillingAddress4, Phone1 FROM Company";

using BenchWalk::sqliteWalk;

// Runs a prepared statement and reads every cell; false with the server's
// message.
bool pgRead(PGconn *pg, const char *name, int count, const char *const *values, std::string *error)
{
    PGresult *r = PQexecPrepared(pg, name, count, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        *error = PQresultErrorMessage(r);
        PQclear(r);
        return false;
    }
    const int rows = PQntuples(r), columns = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(PQgetvalue(r, i, c));
    PQclear(r);
    return true;
}

void BM_BareStatementQueries1000(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const QList<qint64> keys = customerKeys();
    // The period's days as the program's connection passes them.
    const char *const first = "2024-01-01 00:00:00";
    const char *const last = "2024-12-31 00:00:00";
    if (PGconn *pg = Module1::mConn->pgHandle()) {
        std::string error;
        const auto prepare = [&](const char *name, const char *sql, int count) {
            PGresult *r = PQprepare(pg, name, sql, count, nullptr);
            const char *code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || (code && std::string(code) == "42P05"); // made by an earlier run
            if (!ok)
                error = PQresultErrorMessage(r);
            PQclear(r);
            return ok;
        };
        bool ok = prepare("bare_company", kBareCompany, 0);
        for (const BareStatementSql &q : kBareStatement)
            ok = ok && prepare(q.name, q.sql, q.params);
        if (!ok) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<std::string> keyTexts;
        for (qint64 key : keys)
            keyTexts.push_back(std::to_string(key));
        for (auto _ : state) {
            ok = pgRead(pg, "bare_company", 0, nullptr, &error);
            for (const std::string &key : keyTexts) {
                const char *values[] = {key.c_str(), first, last};
                for (const BareStatementSql &q : kBareStatement)
                    ok = ok && pgRead(pg, q.name, q.params, values, &error);
            }
            if (!ok) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
        return;
    }
    sqlite3 *db = Module1::mConn->sqliteHandle();
    sqlite3_stmt *company = nullptr;
    std::vector<sqlite3_stmt *> statements;
    bool ok = sqlite3_prepare_v2(db, kBareCompany, -1, &company, nullptr) == SQLITE_OK;
    for (const BareStatementSql &q : kBareStatement) {
        sqlite3_stmt *st = nullptr;
        // The parameters numbered as SQLite spells them (?1, not $1).
        std::string sql = q.sql;
        for (char &ch : sql)
            if (ch == '$')
                ch = '?';
        ok = ok && sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK;
        statements.push_back(st);
    }
    if (ok) {
        for (sqlite3_stmt *st : statements) {
            if (sqlite3_bind_parameter_count(st) > 1) {
                sqlite3_bind_text(st, 2, first, -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 3, last, -1, SQLITE_STATIC);
            }
        }
        for (auto _ : state) {
            sqliteWalk(company);
            for (qint64 key : keys) {
                for (sqlite3_stmt *st : statements) {
                    sqlite3_bind_int64(st, 1, key);
                    sqliteWalk(st);
                }
            }
        }
    } else {
        state.SkipWithError(sqlite3_errmsg(db));
    }
    sqlite3_finalize(company);
    for (sqlite3_stmt *st : statements)
        sqlite3_finalize(st);
}

BENCHMARK_CAPTURE(BM_BareInvoicePageQueries, sqlite, "sqlite")->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InvoicePage, sqlite, "sqlite")->Arg(1000)->Arg(2500)->Arg(5000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareStatementQueries1000, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Statements1000, sqlite, "sqlite")->Unit(benchmark::kMillisecond);

// The server's benchmarks are registered only when a server is named: with
// every run skipped, the library's complexity fit would have nothing to fit.
void registerServerBenchmarks()
{
    if (!TestSupport::TestDatabase::serverAvailable())
        return;
    BenchSize::rounds(benchmark::RegisterBenchmark("BM_BareInvoicePageQueries/postgres", BM_BareInvoicePageQueries, "postgres"))
        ->Arg(5000)
        ->Unit(benchmark::kMillisecond);
    BenchSize::rounds(benchmark::RegisterBenchmark("BM_InvoicePage/postgres", BM_InvoicePage, "postgres"))
        ->Arg(1000)
        ->Arg(2500)
        ->Arg(5000)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);
    BenchSize::rounds(benchmark::RegisterBenchmark("BM_BareStatementQueries1000/postgres", BM_BareStatementQueries1000, "postgres"))
        ->Unit(benchmark::kMillisecond);
    BenchSize::rounds(benchmark::RegisterBenchmark("BM_Statements1000/postgres", BM_Statements1000, "postgres"))
        ->Unit(benchmark::kMillisecond);
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir programDir; // an empty settings file: every page takes its defaults
    qputenv("TRO_PROGRAM_DIR", programDir.path().toLocal8Bit());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    registerServerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchDatabase::release();
    return 0;
}
