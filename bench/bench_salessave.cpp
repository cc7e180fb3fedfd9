// Saving and totalling a sales document of 500 lines, on a database file and
// (with TRO_PG_CONNINFO) on a server database holding 2,000 other invoices of
// 100 lines:
//  - the save of a stored invoice of 10, 100, 500, 1,000, 10,000 or 100,000
//    lines whose every line's quantity rose (checks, recalculation, header,
//    line rows, log row, one transaction), against a prepared-statement loop
//    that writes the same line rows and the header in one transaction; the
//    database has the document triggers, so both pay them;
//  - the same save with "Don't allow negative stocks" on: the stock check of
//    every line, against the save with it off;
//  - the full recalculation of the 500 lines (both passes, the sums, the
//    header totals and the write-back), against reading the same values.

#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "sales/SalesDocument.h"
#include "sales/SalesSave.h"
#include "sales/SalesTotals.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include "BenchDatabase.h"
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(5000, 50);
constexpr int kLines = 500;
constexpr int kStoredKey = 9001;

// The stored invoice of a number of lines: the 500-line one, or one of the
// other sizes.
struct Stored
{
    int key;
    QString number;
};
Stored stored(int lines)
{
    if (lines == kLines)
        return {kStoredKey, QStringLiteral("BIG-777")};
    return {kStoredKey + 1000 + lines, QStringLiteral("BIG-L%1").arg(lines)};
}

// The sizes of the stored invoices besides the 500-line one, and the lines
// each holds: the two largest are a hundredth of their size in the smoke run.
const int kSizes[] = {10, 100, 1000, 10000, 100000};
int linesOf(int size)
{
    return size >= 10000 ? BenchSize::pick(size, size / 100) : size;
}

QString series(int count)
{
    return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) SELECT i FROM n) AS s").arg(count);
}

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
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, "
                              "TaxRate, CalcTax, DiscountProc) VALUES (%1, 'BIG-777', 0, %2, 5, 0, 1, 1, 1, 8.25, 1, 5)")
                   .arg(kStoredKey).arg(date));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, "
                              "Taxable, ItemType, Warehouse) SELECT 'BIG-777', %1, i * 7 + 1, 'Item ' || (i * 7 + 1), 'Line ' || i, 2, 3.5, 7, "
                              "'Y', 2, 1 FROM ").arg(kStoredKey) + series(kLines));
    // Stock of every item, far more than any save takes out.
    c->Execute(QStringLiteral("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Status) VALUES (1, 'R1', %1, 0)").arg(date));
    c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, Warehouse, Status) "
                              "SELECT 'R1', i, 'P' || i, 1000000000, 1, 0 FROM ") + series(kItems));
    // Stored invoices of the save's other sizes.
    for (int size : kSizes) {
        const Stored st = stored(size);
        const int lines = linesOf(size);
        c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, "
                                  "ExchangeRate, TaxRate, CalcTax, DiscountProc) VALUES (%1, '%2', 0, %3, 5, 0, 1, 1, 1, 8.25, 1, 5)")
                       .arg(st.key).arg(st.number, date));
        c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, "
                                  "UnitPrice, Extention, Taxable, ItemType, Warehouse) SELECT '%1', %2, (i * 7) % %3 + 1, "
                                  "'Item ' || ((i * 7) % %3 + 1), 'Line ' || i, 2, 3.5, 7, 'Y', 2, 1 FROM ")
                           .arg(st.number).arg(st.key).arg(kItems)
                       + series(lines));
    }
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

TestSupport::TestDatabase *database(const QString &engine)
{
    return BenchDatabase::database(engine, fill);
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
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    return true;
}

// "Don't allow negative stocks" of the company options, as the save reads it.
void refuseNegativeStock(bool on)
{
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

// A stored invoice of the size, every line's quantity raised, saved; opened
// again before each save (outside the time), as the stored invoice has moved
// on with the last one.
void saveInvoice(benchmark::State &state, const char *engine, bool stockChecked)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    refuseNegativeStock(stockChecked);
    Sales::SalesDocument d;
    d.pbInvKey = stored(int(state.range(0))).key;
    d.pbNew = false;
    QString said; // what the save told the user
    d.message = [&said](const QString &t, const QString &) { said = t; };
    // The quantities go on rising from one run of the benchmark to the next.
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        if (!d.Form_Load()) {
            state.SkipWithError("load failed");
            break;
        }
        for (int r = 0; r < d.lineCount(); ++r)
            d.setLineValue(r, QStringLiteral("Quantity"), 2 + round);
        Sales::SalesSave save(d);
        save.reload = [] {}; // the reopen is the open benchmark's
        Sales::SaveRequest req;
        req.numberText = d.headerText(QStringLiteral("InvNomer"));
        req.customerText = d.customerNumber;
        said.clear();
        state.ResumeTiming();
        if (save.run(req) != Sales::SalesSave::Outcome::Saved) {
            state.SkipWithError(qPrintable(QStringLiteral("save failed in round %1: %2").arg(round).arg(said)));
            break;
        }
    }
    refuseNegativeStock(false);
    state.counters["lines"] = d.lineCount();
}

void BM_SaveInvoice(benchmark::State &state, const char *engine)
{
    saveInvoice(state, engine, false);
}

void BM_SaveInvoiceStockChecked(benchmark::State &state, const char *engine)
{
    saveInvoice(state, engine, true);
}

// Yardstick: one transaction, the header and the 500 line rows written by one
// prepared statement each, bound and run per row, with the engine's own API.
void BM_PreparedLoop(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ado::Connection &c = *Module1::mConn;
    const Stored st = stored(int(state.range(0)));
    const QByteArray number = st.number.toUtf8();
    const QByteArray storedKey = QByteArray::number(st.key);
    std::vector<int> keys;
    const ado::QueryResult lines =
        c.query(QStringLiteral("select InvDetKey from InvoiceDetail where InvNomer = ? order by InvDetKey"), {st.number});
    for (qsizetype i = 0; i < lines.rows; ++i)
        keys.push_back(lines.value(i, 0).toInt());
    const auto productKey = [](size_t i) { return int(i) * 7 % kItems + 1; };
    const char *lineSql = "UPDATE InvoiceDetail SET ProductCode=$1,Description=$2,Taxable=$3,Quantity=$4,UnitPrice=$5,"
                          "Extention=$6,ProductKey=$7,InvNomer=$8,Serial=$9,OrdDetKey=$10,Warehouse=$11,VendorK=$12,"
                          "ItemType=$13,PrintItemsGroup=$14,Warranty=$15,PriceWithTax=$16,AmountWithTax=$17,Tax=$18,"
                          "TxnLineID=$19,Status=$20,InvKey=$21 WHERE InvDetKey=$22";
    const char *headerSql = "UPDATE Invoice SET Total=$1, SubTotal=$2, Tax=$3, DateEdit=$4 WHERE InvKey=$5";
    int round = 0;
    if (c.engine() == ado::Engine::SQLite) {
        sqlite3 *db = c.sqliteHandle();
        sqlite3_stmt *line = nullptr, *header = nullptr;
        QByteArray l = QByteArray(lineSql).replace('$', '?');
        QByteArray h = QByteArray(headerSql).replace('$', '?');
        // "?N" numbered parameters keep the same positions.
        sqlite3_prepare_v2(db, l.constData(), -1, &line, nullptr);
        sqlite3_prepare_v2(db, h.constData(), -1, &header, nullptr);
        for (auto _ : state) {
            ++round;
            c.BeginTrans();
            sqlite3_bind_double(header, 1, 1000 + round);
            sqlite3_bind_double(header, 2, 900);
            sqlite3_bind_double(header, 3, 100);
            sqlite3_bind_text(header, 4, "2024-01-02 00:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_int(header, 5, st.key);
            sqlite3_step(header);
            sqlite3_reset(header);
            for (size_t i = 0; i < keys.size(); ++i) {
                const QByteArray code = "Item " + QByteArray::number(productKey(i));
                const QByteArray desc = "Line " + QByteArray::number(int(i));
                sqlite3_bind_text(line, 1, code.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(line, 2, desc.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(line, 3, "Y", -1, SQLITE_STATIC);
                sqlite3_bind_double(line, 4, 2 + round % 2);
                sqlite3_bind_double(line, 5, 3.5);
                sqlite3_bind_double(line, 6, 3.5 * (2 + round % 2));
                sqlite3_bind_int(line, 7, productKey(i));
                sqlite3_bind_text(line, 8, number.constData(), -1, SQLITE_STATIC);
                sqlite3_bind_null(line, 9);
                sqlite3_bind_int(line, 10, 0);
                sqlite3_bind_int(line, 11, 1);
                sqlite3_bind_int(line, 12, 0);
                sqlite3_bind_int(line, 13, 2);
                sqlite3_bind_int(line, 14, 0);
                sqlite3_bind_null(line, 15);
                sqlite3_bind_double(line, 16, 3.79);
                sqlite3_bind_double(line, 17, 7.58);
                sqlite3_bind_double(line, 18, 0.58);
                sqlite3_bind_null(line, 19);
                sqlite3_bind_int(line, 20, 0);
                sqlite3_bind_int(line, 21, st.key);
                sqlite3_bind_int(line, 22, keys[i]);
                sqlite3_step(line);
                sqlite3_reset(line);
            }
            c.CommitTrans();
        }
        sqlite3_finalize(line);
        sqlite3_finalize(header);
    } else {
        PGconn *pg = c.pgHandle();
        PQclear(PQprepare(pg, "bench_line", lineSql, 0, nullptr));
        PQclear(PQprepare(pg, "bench_header", headerSql, 0, nullptr));
        for (auto _ : state) {
            ++round;
            c.BeginTrans();
            const QByteArray total = QByteArray::number(1000 + round);
            const char *hv[5] = {total.constData(), "900", "100", "2024-01-02 00:00:00", storedKey.constData()};
            PQclear(PQexecPrepared(pg, "bench_header", 5, hv, nullptr, nullptr, 0));
            const QByteArray q = QByteArray::number(2 + round % 2);
            const QByteArray amount = QByteArray::number(3.5 * (2 + round % 2));
            for (size_t i = 0; i < keys.size(); ++i) {
                const QByteArray code = "Item " + QByteArray::number(productKey(i));
                const QByteArray desc = "Line " + QByteArray::number(int(i));
                const QByteArray pk = QByteArray::number(productKey(i));
                const QByteArray key = QByteArray::number(keys[i]);
                const char *v[22] = {code.constData(), desc.constData(), "Y", q.constData(), "3.5", amount.constData(),
                                     pk.constData(), number.constData(), nullptr, "0", "1", "0", "2", "0", nullptr, "3.79",
                                     "7.58", "0.58", nullptr, "0", storedKey.constData(), key.constData()};
                PQclear(PQexecPrepared(pg, "bench_line", 22, v, nullptr, nullptr, 0));
            }
            c.CommitTrans();
        }
        PQclear(PQexec(pg, "DEALLOCATE bench_line"));
        PQclear(PQexec(pg, "DEALLOCATE bench_header"));
    }
    state.counters["lines"] = double(keys.size());
}

// The full recalculation of the open 500-line invoice.
void BM_Recalculate(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    Sales::SalesDocument d;
    d.pbInvKey = kStoredKey;
    d.pbNew = false;
    if (!d.Form_Load())
        state.SkipWithError("load failed");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        d.setLineValue(round % d.lineCount(), QStringLiteral("Quantity"), 2 + round % 3);
        state.ResumeTiming();
        Sales::recalculateDocument(d, d.totals);
    }
    state.counters["lines"] = d.lineCount();
}

// Yardstick: reading the eight values of each line the recalculation reads.
void BM_ReadLineValues(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    Sales::SalesDocument d;
    d.pbInvKey = kStoredKey;
    d.pbNew = false;
    if (!d.Form_Load())
        state.SkipWithError("load failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(Sales::readTotalsLines(d));
    state.counters["lines"] = d.lineCount();
}

BENCHMARK_CAPTURE(BM_PreparedLoop, sqlite, "sqlite")->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveInvoice, sqlite, "sqlite")->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveInvoiceStockChecked, sqlite, "sqlite")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLineValues, sqlite, "sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Recalculate, sqlite, "sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PreparedLoop, postgres, "postgres")->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveInvoice, postgres, "postgres")->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveInvoiceStockChecked, postgres, "postgres")->Arg(1000)->Unit(benchmark::kMillisecond);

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
