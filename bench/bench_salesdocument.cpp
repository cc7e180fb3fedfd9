// The sales document on a database of 50,000 items and 200,000 invoice lines,
// on a database file and (with TRO_PG_CONNINFO) on a server database:
//  - opening a stored invoice of 500 lines (header, customer, line set, paid
//    figure), against the bare queries that read its header and line rows
//    through the program's connection, and against an independent floor: a
//    hand-written select of the header and of the lines' columns the editor
//    shows (with their location and vendor names), walked with bare
//    sqlite3_step (each cell read in its stored type) or read with one
//    PQexecParams each (each cell's text);
//  - typing an item code into a line and leaving the cell, per line, against
//    the bare item query.

#include "bench/BenchDatabase.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "sales/SalesDocument.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include <map>
#include <memory>
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(50000, 500);
constexpr int kLines = 500;
constexpr int kStoredKey = 9001;

QString series(int count)
{
    return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) SELECT i FROM n) AS s").arg(count);
}

// 50,000 items; 1,000 customers; 2,000 invoices of 100 lines each and one of
// 500 lines (key 9001, number "BIG-777").
void fill(const ado::ConnectionPtr &c)
{
    const QString date = QStringLiteral("'2024-01-01 00:00:00'");
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', '_Company')"));
    c->Execute(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName) SELECT i, 'C' || i, 'Customer ' || i FROM ") + series(BenchSize::pick(1000, 10)));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice) "
                              "SELECT i, 'P' || i, 'N' || i, 'Item ' || i, 'Description ' || i, 2, i % 2, i % 100 + 0.99 FROM ") + series(kItems));
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate) "
                              "SELECT i, 'I' || i, 0, %1, i % 1000 + 1, 0, 1, 1, 1 FROM ").arg(date) + series(BenchSize::pick(2000, 20)));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, "
                              "Taxable, ItemType, Warehouse) SELECT 'I' || (i / 100 + 1), i / 100 + 1, ((i * 7919) % %1) + 1, 'Item', 'Line', 1, 5, 5, "
                              "'Y', 2, 1 FROM ").arg(kItems) + series(BenchSize::pick(199999, 1999)));
    // The stored invoice as the program saves it: 8 % tax, every line's tax
    // columns and the header's totals as its recalculation gives them (2 at
    // 3.50: tax 0.56, 3.78 and 7.56 with tax), so that opening it changes
    // nothing.
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, "
                              "TaxRate, CalcTax, SubTotal, Tax, Total, BalanceDue) "
                              "VALUES (%1, 'BIG-777', 0, %2, 5, 0, 1, 1, 1, 8, 1, %3, %4, %5, %5)")
                   .arg(kStoredKey)
                   .arg(date)
                   .arg(kLines * 7)
                   .arg(kLines * 0.56)
                   .arg(kLines * 7.56));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, "
                              "Tax, PriceWithTax, AmountWithTax, Taxable, ItemType, Warehouse) SELECT 'BIG-777', %1, i * 37 + 1, "
                              "'Item ' || (i * 37 + 1), 'Line ' || i, 2, 3.5, 7, 0.56, 3.78, 7.56, 'Y', 2, 1 FROM ").arg(kStoredKey) + series(kLines));
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}


bool use(benchmark::State &state, const QString &engine)
{
    return BenchDatabase::use(state, engine, fill);
}

// Opening the stored 500-line invoice.
void BM_OpenStoredInvoice(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    int lines = 0;
    bool linesRewritten = false;
    bool headerRewritten = false;
    for (auto _ : state) {
        Sales::SalesDocument d;
        d.pbInvKey = kStoredKey;
        d.pbNew = false;
        if (!d.Form_Load()) {
            state.SkipWithError("load failed");
            break;
        }
        lines = d.lineCount();
        linesRewritten = d.rsD->hasPendingChanges();
        headerRewritten = d.rs->hasPendingChanges();
    }
    state.counters["lines"] = lines;
    // 1 when the open changed a stored value of the lines or of the header.
    state.counters["lines_rewritten"] = linesRewritten ? 1 : 0;
    state.counters["header_rewritten"] = headerRewritten ? 1 : 0;
}

// Yardstick: the bare queries that read the header and line rows.
void BM_BareInvoiceQueries(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype lines = 0;
    const QString lineSql = Sales::lineQuery(QStringLiteral("Invoice"), false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Module1::mConn->query(QStringLiteral("select * from Invoice where InvKey = ?"), {kStoredKey}));
        const ado::QueryResult r = Module1::mConn->query(lineSql, {QStringLiteral("BIG-777")});
        lines = r.rows;
    }
    state.counters["lines"] = double(lines);
}

// Independent floor: the header row and the line columns the editor shows
// (with the location and vendor names), written by hand and read with the
// engine's own calls: each cell in its stored type on a file, its text on a
// server.
const char *const kBareHeader = "SELECT * FROM Invoice WHERE InvKey = $1";
const char *const kBareLines =
    "SELECT d.InvKey, d.InvDetKey, d.ProductCode, d.Description, d.Taxable, d.Quantity, d.UnitPrice, d.Extention, "
    "d.ProductKey, d.InvNomer, d.Serial, w.FullName, v.FullName, d.OrdDetKey, d.Warehouse, d.VendorK, d.ItemType, "
    "d.PrintItemsGroup, d.Warranty, d.TxnLineID, d.PriceWithTax, d.Tax, d.AmountWithTax "
    "FROM InvoiceDetail d LEFT JOIN Warehouse w ON w.PKey = d.Warehouse "
    "LEFT JOIN Vendor v ON v.VendorKey = d.VendorK WHERE d.InvNomer = $1 ORDER BY d.InvDetKey";

qsizetype sqliteWalk(sqlite3 *db, sqlite3_stmt *st)
{
    qsizetype rows = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: break;
            default: benchmark::DoNotOptimize(sqlite3_column_text(st, c)); break;
            }
        }
        ++rows;
    }
    if (sqlite3_reset(st) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return rows;
}

qsizetype pgRead(PGconn *pg, const char *sql, const char *value)
{
    PGresult *r = PQexecParams(pg, sql, 1, nullptr, &value, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(message);
    }
    const int rows = PQntuples(r), columns = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(PQgetvalue(r, i, c));
    PQclear(r);
    return rows;
}

void BM_BareInvoiceWalk(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype lines = 0;
    const QByteArray key = QByteArray::number(kStoredKey);
    try {
        if (sqlite3 *db = Module1::mConn->sqliteHandle()) {
            sqlite3_stmt *header = nullptr, *detail = nullptr;
            if (sqlite3_prepare_v2(db, kBareHeader, -1, &header, nullptr) != SQLITE_OK
                || sqlite3_prepare_v2(db, kBareLines, -1, &detail, nullptr) != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(db));
                sqlite3_finalize(header);
                return;
            }
            sqlite3_bind_int(header, 1, kStoredKey);
            sqlite3_bind_text(detail, 1, "BIG-777", -1, SQLITE_STATIC);
            for (auto _ : state) {
                sqliteWalk(db, header);
                lines = sqliteWalk(db, detail);
            }
            sqlite3_finalize(header);
            sqlite3_finalize(detail);
        } else {
            PGconn *pg = Module1::mConn->pgHandle();
            for (auto _ : state) {
                pgRead(pg, kBareHeader, key.constData());
                lines = pgRead(pg, kBareLines, "BIG-777");
            }
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
    state.counters["lines"] = double(lines);
}

// Typing an item code into the current line and leaving the cell.
void BM_TypeItemCode(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    Sales::SalesDocument d;
    if (!d.Form_Load())
        state.SkipWithError("load failed");
    int i = 0;
    for (auto _ : state) {
        const int row = d.lineCount() - 1;
        d.itemEdited(row, QStringLiteral("p%1").arg((i++ * 7919) % kItems + 1));
        state.PauseTiming();
        if (d.lineCount() < 200)
            d.addLine();
        state.ResumeTiming();
    }
    state.counters["lines"] = d.lineCount();
}

// Yardstick: the bare item query of a typed code.
void BM_BareItemQuery(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    int i = 0;
    for (auto _ : state) {
        const QString code = QStringLiteral("p%1").arg((i++ * 7919) % kItems + 1);
        benchmark::DoNotOptimize(Module1::mConn->query(
            QStringLiteral("select * from Product WHERE ProductCode = ? OR ProductName = ?"), {code, code}));
    }
}

BENCHMARK_CAPTURE(BM_BareInvoiceQueries, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareInvoiceWalk, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenStoredInvoice, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareItemQuery, sqlite, "sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TypeItemCode, sqlite, "sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareInvoiceQueries, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareInvoiceWalk, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenStoredInvoice, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareItemQuery, postgres, "postgres")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TypeItemCode, postgres, "postgres")->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchDatabase::release();
    return 0;
}
