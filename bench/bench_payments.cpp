// Payments on a shop database of 100,000 invoices and 300,000 payment lines
// (100,000 payments of three lines), on a database file and (with
// TRO_PG_CONNINFO) on a server database. Customer 1 holds 5,000 of the
// invoices.
//
//  - BM_DocumentsList: the documents chooser of the payment editor for
//    customer 1 (its query with the balances, and the chooser window filled),
//    against BM_BareList: the customer's invoices by the plain query into a
//    plain item model (four columns, no paid sums), and against
//    BM_BareListSameColumns: the customer's open invoices with every column
//    of the chooser (the invoice list view), selected by a statement written
//    here, stepped with sqlite3_step (each cell's value in its stored type) or,
//    prepared once, read with PQexecPrepared (each cell's text). Target: at
//    most 2x.
//  - BM_SavePayment: the save of a new payment of 500 lines (checks, header,
//    500 lines, LastNum, one transaction), against BM_PreparedLoop: the
//    header and the 500 lines inserted by one prepared statement each in one
//    transaction. Target: at most 3x.
//  - BM_PaymentsOfInvoice: the rows of the payments-of-a-document window of
//    one invoice; the query plans are printed once (the line table is sought
//    by its InvKey index).

#include "bench/PgWalk.h"
#include "bench/SqliteWalk.h"
#include "bench/BenchDatabase.h"
#include "database/schema/Seeds.h"
#include "database/views/ViewCatalogue.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "payments/DocumentPayments.h"
#include "payments/PaymentDocument.h"
#include "payments/PaymentSave.h"
#include "lists/DocumentPicker.h"
#include "lists/ListModel.h"
#include "lists/ui/InvoiceList.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include "BenchSize.h"

namespace {

using BenchDatabase::series;

const int kInvoices = BenchSize::pick(100000, 1000);
const int kPayments = BenchSize::pick(100000, 1000);
constexpr int kLines = 500;

void fillPaymentRows(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Company (CompanyKey, CompanyName) VALUES (1, 'Tarvik Shop')"));
    c->Execute(QStringLiteral("INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1, 'USD', '$', 0, 1)"));
    // The document statuses every database holds (the lists join them by code).
    Seeds::SeedStatuses(*c);
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) "
                              "SELECT i, 'C' || i, 'Customer ' || i, 'Company ' || i FROM ") + series(BenchSize::pick(1000, 10)));
    // Invoices 1 to 5,000 are customer 1's; the rest spread over the others.
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, "
                              "ExchangeRate, Total) SELECT i, 'I' || i, 0, '2024-01-01 00:00:00', "
                              "CASE WHEN i <= 5000 THEN 1 ELSE 2 + i % 999 END, 0, 1, 1, 1, 100 + i % 50 FROM ")
               + series(kInvoices));
    c->Execute(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Date, DatePaid, Customer, Status, CurrKey, "
                              "ExchangeRate, Total, PaidAmount, Deposit) SELECT i, 'P' || i, '2024-02-01 00:00:00', "
                              "'2024-02-01 00:00:00', 1, 0, 1, 1, 30, 30, 0 FROM ")
               + series(kPayments));
    for (int part = 0; part < 3; ++part)
        c->Execute(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, InvNomer, PaidAmount, BalanceDue, "
                                  "Status) SELECT 'P' || i, (i * 3 + %1) % %2 + 1, 'Invoice', 'I' || ((i * 3 + %1) % %2 + 1), "
                                  "10, 100, 0 FROM ")
                       .arg(part)
                       .arg(kInvoices)
                   + series(kPayments));
    c->Execute(QStringLiteral("INSERT INTO LastNum (PaymentNomer) VALUES ('P100000')"));
    c->CommitTrans();
    // The keys above were given, so the server's key sequence starts past them.
    if (c->engine() == ado::Engine::PostgreSQL)
        c->executeScript(QStringLiteral("SELECT setval(pg_get_serial_sequence('payment', 'paymentkey'), %1)").arg(kPayments));
    // For comparison: the invoice list joining the payments grouped over
    // every line, the form the server read before.
    c->executeScript(QStringLiteral(
        "CREATE VIEW InvPay2Grouped AS SELECT Invoice.InvKey, Invoice.InvNomer, Invoice.Date, Customer.FullName, "
        "coalesce(Invoice.Total,0)-coalesce(Pay.Paid,0)/(CASE WHEN Invoice.ExchangeRate IS NULL OR Invoice.ExchangeRate=0 "
        "THEN 1 ELSE Invoice.ExchangeRate END) AS BalanceDue, Invoice.Total, Currencies.CurrCode, Pay.Paid, Invoice.KeyCode, "
        "Invoice.OrdNomer, Status.StatusName, Invoice.Status, Invoice.TxnType, Invoice.Customer, Customer.Email, "
        "Invoice.Statement, Invoice.Salesperson AS SalesPerson, Invoice.Notes, Customer.Contact, Pay.DatePaid, "
        "Invoice.BillAddress1, Invoice.BillAddress2, Invoice.BillAddress3, Invoice.BillAddress4, Invoice.BillAddress5, "
        "Invoice.ShipTo1, Invoice.ShipTo2, Invoice.ShipTo3, Invoice.ShipTo4, Invoice.ShipTo5, Customer.Phone1, Customer.Phone2 "
        "FROM (((Invoice LEFT JOIN PaymentDetaili2 AS Pay ON Invoice.InvKey=Pay.InvKey) "
        "LEFT JOIN Customer ON Invoice.Customer=Customer.CustomerKey) LEFT JOIN Status ON Invoice.Status=Status.StatusCode) "
        "LEFT JOIN Currencies ON Invoice.CurrKey=Currencies.PKey"));
    // For comparison on a server: today's invoice list with the status names
    // and currency codes joined, the form the server read before.
    if (c->engine() == ado::Engine::PostgreSQL) {
        QString joined = ModuleSQL::viewText(QStringLiteral("InvPay2"), ado::Engine::PostgreSQL);
        joined.replace(QStringLiteral("CREATE VIEW InvPay2 AS"), QStringLiteral("CREATE VIEW InvPay2StatusJoined AS"));
        joined.replace(QStringLiteral("LEFT JOIN LATERAL (SELECT Status.StatusName FROM Status WHERE "
                                      "Status.StatusCode=Invoice.Status OFFSET 0) AS Status ON true"),
                       QStringLiteral("LEFT JOIN Status ON Invoice.Status=Status.StatusCode"));
        joined.replace(QStringLiteral("LEFT JOIN LATERAL (SELECT Currencies.CurrCode FROM Currencies WHERE "
                                      "Currencies.PKey=Invoice.CurrKey OFFSET 0) AS Currencies ON true"),
                       QStringLiteral("LEFT JOIN Currencies ON Invoice.CurrKey=Currencies.PKey"));
        c->executeScript(joined);
    }
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

// True when a statement of the yardstick wrote its row; frees the result.
bool commandOk(PGresult *r)
{
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok && qEnvironmentVariableIsSet("TRO_BENCH_DEBUG"))
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

bool use(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillPaymentRows))
        return false;
    Module1::CurrentSession.reset();
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    return true;
}

// Yardstick: the customer's invoices by the plain query into a plain model.
void BM_BareList(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    for (auto _ : state) {
        const ado::QueryResult r = Module1::mConn->query(
            QStringLiteral("SELECT InvKey, InvNomer, Date, Total FROM Invoice WHERE Customer = ? AND TxnType = 0 "
                           "ORDER BY Date DESC, InvKey DESC"),
            {1});
        QStandardItemModel model(int(r.rows), 4);
        for (int row = 0; row < r.rows; ++row)
            for (int col = 0; col < 4; ++col)
                model.setItem(row, col, new QStandardItem(r.value(row, col).toString()));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// The chooser's own statement, timed alone below.
DocumentPicker::Statement chooserStatement()
{
    return DocumentPicker::statement(QStringLiteral("Invoice"), 1, {}, {});
}

// Yardstick: the rows and columns of the chooser (the customer's open
// invoices in the invoice list view) by a statement of its own, every cell
// read bare.
const char *const kBareChooser = "SELECT * FROM InvPay2 WHERE Customer=$1 AND TxnType=0 AND Status=0";

void BM_BareListSameColumns(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    int rows = 0;
    if (PGconn *pg = Module1::mConn->pgHandle()) {
        const char *customer = "1";
        // Prepared once, as the program's connection keeps its statements.
        if (!BenchWalk::pgPrepare(state, pg, "bare_chooser", kBareChooser, 1))
            return;
        for (auto _ : state) {
            const long long count = BenchWalk::pgWalk(state, pg, "bare_chooser", 1, &customer);
            if (count < 0)
                return;
            rows = count;
        }
    } else {
        sqlite3 *db = Module1::mConn->sqliteHandle();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, kBareChooser, -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
        sqlite3_bind_int(st, 1, 1);
        for (auto _ : state)
            rows = int(BenchWalk::sqliteWalk(st));
        sqlite3_finalize(st);
    }
    state.counters["rows"] = rows;
}
void BM_ChooserStatement(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const DocumentPicker::Statement s = chooserStatement();
    int rows = 0;
    for (auto _ : state)
        rows = int(Module1::mConn->query(s.sql, s.params).rows);
    state.counters["rows"] = rows;
}

// For comparison on a server: the same statement as the header look-ups ran
// before the hash index, by the b-tree index of the number (the hash index
// dropped inside a transaction that is rolled back).
void BM_ChooserStatementBtree(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const DocumentPicker::Statement s = chooserStatement();
    int rows = 0;
    for (auto _ : state) {
        Module1::mConn->BeginTrans();
        Module1::mConn->executeScript(QStringLiteral("DROP INDEX Hash_Payment_PaymentNomer"));
        rows = int(Module1::mConn->query(s.sql, s.params).rows);
        Module1::mConn->RollbackTrans();
    }
    state.counters["rows"] = rows;
}

// The chooser's query with the balances, into the same plain model.
void BM_DocumentsQuery(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    int rows = 0;
    for (auto _ : state) {
        const ado::QueryResult r = Payments::payableDocuments(QStringLiteral("Invoice"), 1);
        QStandardItemModel model(int(r.rows), 6);
        for (int row = 0; row < r.rows; ++row)
            for (int col = 0; col < 6; ++col)
                model.setItem(row, col, new QStandardItem(r.value(row, col).toString()));
        rows = model.rowCount();
    }
    state.counters["rows"] = rows;
}

// The chooser's statement over the invoice list view (or the grouped form
// for comparison), into the same plain model. The plan of today's view is
// printed once per engine (on a server with the rows and loops each step ran).
void listQuery(benchmark::State &state, const char *engine, const QString &view)
{
    if (!use(state, engine))
        return;
    const QString sql =
        QStringLiteral("select * from %1 Where TxnType=0 And Status=0 And Customer=? Order by Date DESC, InvKey DESC").arg(view);
    static bool shown[2] = {false, false};
    const bool server = Module1::mConn->engine() == ado::Engine::PostgreSQL;
    if (view == QLatin1String("InvPay2") && !shown[server ? 1 : 0]) {
        shown[server ? 1 : 0] = true;
        const ado::QueryResult plan = Module1::mConn->query(
            (server ? QStringLiteral("EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF) ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql, {1});
        std::fprintf(stderr, "plan of the list (%s):\n", engine);
        for (qsizetype r = 0; r < plan.rows; ++r)
            std::fprintf(stderr, "  %s\n", qPrintable(plan.value(r, int(plan.columns.size()) - 1).toString()));
    }
    int rows = 0;
    for (auto _ : state) {
        const ado::QueryResult r = Module1::mConn->query(sql, {1});
        QStandardItemModel model(int(r.rows), int(r.columns.size()));
        for (int row = 0; row < r.rows; ++row)
            for (int col = 0; col < int(r.columns.size()); ++col)
                model.setItem(row, col, new QStandardItem(r.value(row, col).toString()));
        rows = model.rowCount();
    }
    state.counters["rows"] = rows;
}
void BM_ListQuery(benchmark::State &state, const char *engine) { listQuery(state, engine, QStringLiteral("InvPay2")); }
void BM_ListQueryGrouped(benchmark::State &state, const char *engine)
{
    listQuery(state, engine, QStringLiteral("InvPay2Grouped"));
}
void BM_ListQueryStatusJoined(benchmark::State &state, const char *engine)
{
    listQuery(state, engine, QStringLiteral("InvPay2StatusJoined"));
}

// The chooser window as the user opens it.
void BM_DocumentsList(benchmark::State &state, const char *engine)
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

// A new payment of 500 lines, saved.
void BM_SavePayment(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    // The numbers go on across repetitions: the database outlives them.
    static int round = 0;
    QString refusal;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        Payments::PaymentDocument d;
        d.pbRegim = QStringLiteral("Payment");
        d.pbCustomer = 1;
        d.message = [&refusal](const QString &t, const QString &) { refusal = t; };
        d.Form_Load();
        for (int i = 0; i < kLines; ++i) {
            const int row = i == 0 ? 0 : d.addLine();
            d.setLineValue(row, Payments::PayCol::InvKey, i + 1);
            d.setLineValue(row, Payments::PayCol::Payment, QStringLiteral("Invoice"));
            d.setLineValue(row, Payments::PayCol::InvNomer, QStringLiteral("I%1").arg(i + 1));
            d.setLineValue(row, Payments::PayCol::BalanceDue, 70.0);
            d.setLineValue(row, Payments::PayCol::PaidAmount, 1.0);
        }
        d.CalculateTotals();
        Payments::PaymentSave save(d);
        save.reload = [] {}; // the reopen is the editor's load, not the save
        const QString number = QStringLiteral("B%1-%2").arg(QLatin1String(engine)).arg(round);
        state.ResumeTiming();
        if (save.run(number) != Payments::PaymentSave::Outcome::Saved) {
            state.SkipWithError(qPrintable(QStringLiteral("save failed: ") + refusal));
            break;
        }
    }
    state.counters["lines"] = kLines;
}

// Yardstick: the header and the 500 lines by one prepared insert each, in one
// transaction, with the engine's own API.
void BM_PreparedLoop(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    const char *headerSql = "INSERT INTO Payment (PaymentNomer, Date, DatePaid, Customer, Status, CurrKey, ExchangeRate, Total, "
                            "PaidAmount, Deposit) VALUES ($1, '2024-02-01 00:00:00', '2024-02-01 00:00:00', 1, 0, 1, 1, $2, $2, 0)";
    const char *lineSql = "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, InvNomer, PaidAmount, BalanceDue, Status) "
                          "VALUES ($1, $2, 'Invoice', $3, 1, 70, 0)";
    // The numbers go on across repetitions: the database outlives them.
    static int round = 0;
    bool failed = false;
    if (c.engine() == ado::Engine::SQLite) {
        sqlite3 *db = c.sqliteHandle();
        sqlite3_stmt *line = nullptr, *header = nullptr;
        const QByteArray l = QByteArray(lineSql).replace('$', '?');
        const QByteArray h = QByteArray(headerSql).replace('$', '?');
        sqlite3_prepare_v2(db, l.constData(), -1, &line, nullptr);
        sqlite3_prepare_v2(db, h.constData(), -1, &header, nullptr);
        for (auto _ : state) {
            ++round;
            const QByteArray number = "L-" + QByteArray::number(round);
            c.BeginTrans();
            sqlite3_bind_text(header, 1, number.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(header, 2, kLines);
            failed |= sqlite3_step(header) != SQLITE_DONE;
            sqlite3_reset(header);
            for (int i = 0; i < kLines; ++i) {
                const QByteArray inv = "I" + QByteArray::number(i + 1);
                sqlite3_bind_text(line, 1, number.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(line, 2, i + 1);
                sqlite3_bind_text(line, 3, inv.constData(), -1, SQLITE_TRANSIENT);
                failed |= sqlite3_step(line) != SQLITE_DONE;
                sqlite3_reset(line);
            }
            c.CommitTrans();
        }
        sqlite3_finalize(line);
        sqlite3_finalize(header);
    } else {
        PGconn *pg = c.pgHandle();
        PQclear(PQprepare(pg, "bench_pay_line", lineSql, 0, nullptr));
        PQclear(PQprepare(pg, "bench_pay_header", headerSql, 0, nullptr));
        for (auto _ : state) {
            ++round;
            const QByteArray number = "L-" + QByteArray::number(round);
            const QByteArray total = QByteArray::number(kLines);
            c.BeginTrans();
            const char *hv[2] = {number.constData(), total.constData()};
            failed |= !commandOk(PQexecPrepared(pg, "bench_pay_header", 2, hv, nullptr, nullptr, 0));
            for (int i = 0; i < kLines; ++i) {
                const QByteArray key = QByteArray::number(i + 1);
                const QByteArray inv = "I" + key;
                const char *v[3] = {number.constData(), key.constData(), inv.constData()};
                failed |= !commandOk(PQexecPrepared(pg, "bench_pay_line", 3, v, nullptr, nullptr, 0));
            }
            c.CommitTrans();
        }
        PQclear(PQexec(pg, "DEALLOCATE bench_pay_line"));
        PQclear(PQexec(pg, "DEALLOCATE bench_pay_header"));
    }
    if (failed)
        state.SkipWithError("a row of the prepared loop was not written");
    state.counters["lines"] = kLines;
}

// The payments of one invoice, with the plan of their query printed once.
void BM_PaymentsOfInvoice(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    static bool shown[2] = {false, false};
    const bool server = Module1::mConn->engine() == ado::Engine::PostgreSQL;
    if (!shown[server ? 1 : 0]) {
        shown[server ? 1 : 0] = true;
        const QString sql = QStringLiteral(
            "SELECT Payment.PaymentKey,PaymentDetail.PaymentNomer, Payment.DatePaid, PaymentDetail.PaidAmount,"
            "Payment.PaidAmount as Paid,Currencies.CurrCode, Payment.ExchangeRate, Payment.PaymentKind, "
            "PaymentDetail.PayDetKey FROM (PaymentDetail LEFT JOIN Payment ON PaymentDetail.PaymentNomer = "
            "Payment.PaymentNomer) LEFT JOIN Currencies ON Payment.CurrKey = Currencies.PKey WHERE "
            "(PaymentDetail.Status=0 or (PaymentDetail.Status is null)) AND PaymentDetail.Payment='Invoice' AND "
            "PaymentDetail.InvKey = 4321 ORDER BY Payment.PaymentKey");
        const ado::QueryResult plan =
            Module1::mConn->query((server ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql);
        std::fprintf(stderr, "plan (%s):\n", engine);
        for (qsizetype r = 0; r < plan.rows; ++r)
            std::fprintf(stderr, "  %s\n", qPrintable(plan.value(r, int(plan.columns.size()) - 1).toString()));
    }
    qsizetype rows = 0;
    for (auto _ : state) {
        const ado::QueryResult r = Payments::documentRows(Payments::ListMode::Payment, 4321);
        rows = r.rows;
    }
    state.counters["rows"] = double(rows);
}

}

BENCHMARK_CAPTURE(BM_BareList, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareListSameColumns, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChooserStatement, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentsQuery, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentsList, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListQuery, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListQueryGrouped, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreparedLoop, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SavePayment, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaymentsOfInvoice, sqlite, "sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareList, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareListSameColumns, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChooserStatement, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChooserStatementBtree, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentsQuery, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentsList, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListQuery, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListQueryGrouped, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListQueryStatusJoined, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreparedLoop, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SavePayment, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaymentsOfInvoice, postgres, "postgres")->Unit(benchmark::kMicrosecond);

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
    BenchDatabase::release();
    return 0;
}
