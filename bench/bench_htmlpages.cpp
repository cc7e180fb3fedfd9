// The HTML pages on a database file and (with TRO_PG_CONNINFO) on a server
// database:
//  - the screen-template page of invoices of 1,000, 2,500 and 5,000 lines
//    (the figure asked: 5,000 lines within 100 ms, growing linearly);
//  - the statements of 1,000 customers in one page, against the bare queries
//    that the statements run (the figure asked: at most twice as long).

#include "bench/BenchDatabase.h"
#include "core/AppState.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "mail/html/HtmlBlocks.h"
#include "mail/html/HtmlPages.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.cpp"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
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
        if (page.isEmpty())
            state.SkipWithError("no page");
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
        if (page.isEmpty())
            state.SkipWithError("no page");
    }
}

// Yardstick: the queries the statements run, and nothing else.
void BM_BareStatementQueries1000(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    const QList<qint64> keys = customerKeys();
    const HtmlPage::StatementQueries q = HtmlPage::statementQueries(false);
    const QDate d1(2024, 1, 1), d2(2024, 12, 31);
    for (auto _ : state) {
        for (qint64 key : keys) {
            benchmark::DoNotOptimize(Module1::mConn->query(q.docSumBefore, {d1, key}));
            benchmark::DoNotOptimize(Module1::mConn->query(q.paySumBefore, {d1, key}));
            benchmark::DoNotOptimize(Module1::mConn->query(q.docSumUpTo, {d2, key}));
            benchmark::DoNotOptimize(Module1::mConn->query(q.paySumUpTo, {d2, key}));
            benchmark::DoNotOptimize(Module1::mConn->query(q.company));
            benchmark::DoNotOptimize(Module1::mConn->query(q.partner, {key}));
            benchmark::DoNotOptimize(Module1::mConn->query(q.documents, {key, d1, d2}));
            benchmark::DoNotOptimize(Module1::mConn->query(q.payments, {key, d1, d2}));
        }
    }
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
    benchmark::RegisterBenchmark("BM_BareInvoicePageQueries/postgres", BM_BareInvoicePageQueries, "postgres")
        ->Arg(5000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_InvoicePage/postgres", BM_InvoicePage, "postgres")
        ->Arg(1000)
        ->Arg(2500)
        ->Arg(5000)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareStatementQueries1000/postgres", BM_BareStatementQueries1000, "postgres")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Statements1000/postgres", BM_Statements1000, "postgres")->Unit(benchmark::kMillisecond);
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
