// The marketplace sales-history import of a 10,000-row file (5,000 orders of
// two rows by 500 new buyers, a fifth of them in US dollars at a stubbed
// rate) in its one transaction, against floors that write in one
// transaction through bare sqlite3 or libpq calls:
//  - BM_BareOrderInsertAsImport, the floor of the goal: every row the import
//    writes (500 customers, the currency and the shipping method the file
//    names, 5,000 headers and 10,000 lines), written as the import writes
//    them (a customer or header a plain insert whose key is read with
//    sqlite3_last_insert_rowid on a database file, an insert returning its
//    key on a server);
//  - BM_BareOrderInsertLoop: the 5,000 headers and 10,000 lines alone, every
//    header's key from RETURNING on both engines (the floor of earlier runs);
// and the CSV export of 100,000 items against `sqlite3 -csv` reading the same
// columns of the same database file. Each import round is rolled back.
// Goals: the import at most 2 x the time of its floor; the export at most
// 1.5 x sqlite3's.
//
// The table of goals, each beside its floor in one run (this program's and
// the other benchmarks'), with both engines:
//     eval "$(bash tools/pg-cluster start)"
//     bench/goals --build build-bench --cpus 6
//     bash tools/pg-cluster stop $TRO_PG_DIR
// (build-bench configured with -DTRO_BENCH=ON -DTRO_BENCH_SMOKE=OFF; see the
// script's header for its options.)

#include "core/Module1.h"
#include "core/Session.h"
#include "masterdata/ListFiles.h"
#include "exchange/MarketplaceImport.h"
#include "platform/ado/Transaction.h"

#include "testsupport/TestDatabase.h"
#include "bench/BenchDatabase.h"
#include "bench/PgWalk.h"
#include "bench/SqliteWalk.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

#include <vector>

namespace {

const int kOrders = BenchSize::pick(5000, 50);
const int kRows = 2 * kOrders;
const int kItems = BenchSize::pick(1000, 10);
const int kExportItems = BenchSize::pick(100000, 1000);

using BenchDatabase::series;

void fill(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, "
                              "InvDescription, ProdType, ListPrice, SalesPrice, YourCost, TemplateKey) SELECT i, 'P' || i, "
                              "'N' || i, 'N' || i, 'Part ' || i, 'Title ' || i, 2, 5.25, 9.99, 3, 1 FROM ")
               + series(kExportItems));
    c->Execute(QStringLiteral("INSERT INTO Currencies (PKey, CurrCode, CurrName, ExchangeRate) VALUES (1,'GBP','Pound',1)"));
    c->CommitTrans();
    if (c->engine() == ado::Engine::PostgreSQL) {
        c->Execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('product', 'productkey'), %1)").arg(kExportItems + 1));
        c->Execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('currencies', 'pkey'), 2)"));
    }
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString header = QStringLiteral(
    "\"Sales Record Number\",\"User ID\",\"Buyer Full name\",\"Buyer Phone Number\",\"Buyer Email\",\"Buyer Address 1\","
    "\"Buyer Address 2\",\"Buyer Town/City\",\"Buyer County\",\"Buyer Postcode\",\"Buyer Country\",\"Item Number\","
    "\"Item Title\",\"Quantity\",\"Sale Price\",\"Postage and Packaging\",\"Insurance\",\"Cash on delivery fee\","
    "\"Total Price\",\"Payment Method\",\"Sale Date\",\"Checkout Date\",\"Paid on Date\",\"Dispatch Date \","
    "\"Invoice Date\",\"Invoice number\",\"Notes to yourself\",\"PayPal Transaction ID\",\"Delivery Service\","
    "\"Transaction ID\",\"Order ID\",\"Included VAT Rate\"");

// 5,000 orders of two rows by 500 buyers; every fifth order in US dollars.
QString historyText()
{
    static QString text;
    if (!text.isEmpty())
        return text;
    QStringList lines{header};
    for (int o = 1; o <= kOrders; ++o) {
        const int buyer = o % 500;
        const QString price = o % 5 == 0 ? QStringLiteral("US $12.00") : QStringLiteral("£12.00");
        lines << QStringLiteral("\"%1\",\"buyer%2\",\"Buyer %2\",\"0113 496 0%2\",\"buyer%2@example.com\",\"%2 High Street\","
                                "\"\",\"Leeds\",\"Yorkshire\",\"ls1 4ap\",\"United Kingdom\",\"11%1\",\"Title %3\",\"2\",\"%4\","
                                "\"£3.00\",\"\",\"\",\"£33.00\",\"PayPal\",\"14-Mar-26\",\"\",\"14-Mar-26\",\"\",\"\",\"\","
                                "\"\",\"PP%1\",\"Royal Mail 2nd Class\",\"T%1\",\"\",\"20%\"")
                     .arg(o)
                     .arg(buyer)
                     .arg(o % kItems + 1)
                     .arg(price);
        lines << QStringLiteral("\"%1\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"12%1\",\"Title %2\",\"1\",\"£6.00\","
                                "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"T%1\",\"\",\"20%\"")
                     .arg(o)
                     .arg((o * 7) % kItems + 1);
    }
    text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return text;
}

bool use(benchmark::State &state, const char *engine)
{
    qputenv("TRO_PROGRAM_DIR", folder().path().toLocal8Bit());
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fill))
        return false;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    return true;
}

void salesHistoryImport(benchmark::State &state)
{
    const QString text = historyText();
    for (auto _ : state) {
        ado::Transaction round(*Module1::mConn);
        Marketplace::SalesImport im;
        im.prefix = QStringLiteral("EB");
        im.group = QStringLiteral("web");
        im.env.rate = [](const QString &, const QDate &) -> std::optional<double> { return 1.25; };
        im.env.askNewItem = [](const QString &) { return 0; };
        const Marketplace::Result r = im.run(text);
        if (r.imported != kOrders) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 of %2 orders imported").arg(r.imported).arg(kOrders)));
            break;
        }
        state.PauseTiming();
        round.rollback();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_SalesHistoryImport(benchmark::State &state, const char *engine)
{
    if (use(state, engine))
        salesHistoryImport(state);
}

// The same import with the document triggers set aside: what they cost it.
void BM_SalesHistoryImportWithoutTriggers(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const BenchDatabase::WithoutTriggers bare(*Module1::mConn);
    salesHistoryImport(state);
}

// The order lines the yardsticks write: two per order, as the file holds.
void insertLines(ado::Connection &c, const QString &number, int key, int o)
{
    for (int l = 0; l < 2; ++l)
        c.Execute(QStringLiteral("INSERT INTO OrderDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, "
                                 "Quantity, UnitPrice, Extention, Tax, PriceWithTax, AmountWithTax, Warehouse, "
                                 "Taxable, ItemType, TxnLineID, Serial) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {number, key, o % kItems + 1, QStringLiteral("N1"), QStringLiteral("Title 1"), 2.0, 10.0, 20.0,
                   4.0, 12.0, 24.0, 1, QStringLiteral("Y"), 2, QStringLiteral("T1"), QStringLiteral("111")});
}

// Yardstick: the same headers and lines through two prepared inserts in one
// transaction, by bare sqlite3 or libpq calls. Each header carries the
// columns the import writes for a row of this file (dates, shipping method,
// flags, sums, currency, both addresses, group, location, layout, tax rate,
// payment method and the two transaction references), with values of the
// same kinds and lengths; its key comes back from the insert.
const char *const kHeaderInsert =
    "INSERT INTO SOrder (InvNomer, Date, DateRequired, ShipMethod, PricesIncTax, TaxShipping, Shipping, Total, Tax, "
    "SubTotal, Customer, CurrKey, ExchangeRate, BillAddress1, BillAddress2, BillAddress3, BillAddress4, BillAddress5, "
    "ShipTo1, ShipTo2, ShipTo3, ShipTo4, ShipTo5, KeyCode, Warehouse, CalcTax, TemplateKey, TaxRate, Signature, TxnID, "
    "Note2) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17,$18,$19,$20,$21,$22,$23,$24,$25,$26,"
    "$27,$28,$29,$30,$31) RETURNING InvKey";
const char *const kCustomerInsert =
    "INSERT INTO Customer (CustomNomer, FullName, CompanyName, Contact, Email, Phone1, BillingAddress1, "
    "BillingAddress2, BillingAddress3, BillingAddress4, BillingCity, BillingState, BillingCountry, "
    "BillingPostalCode, ShippAddress1, ShippAddress2, ShippAddress3, ShippAddress4, ShippCity, ShippState, "
    "ShippCountry, ShippPostalCode) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17,$18,$19,$20,"
    "$21,$22) RETURNING CustomerKey";
const char *const kCurrencyInsert =
    "INSERT INTO Currencies (CurrCode, CurrName, ExchangeRate, CurrSymbol) VALUES ('USD', 'USD', 0.8, 'US $') "
    "RETURNING PKey";
const char *const kShipMethodInsert =
    "INSERT INTO ShipMethod (ShippingMethod) VALUES ('Royal Mail 2nd Class') RETURNING PKey";
const char *const kLineInsert =
    "INSERT INTO OrderDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, "
    "Tax, PriceWithTax, AmountWithTax, Warehouse, Taxable, ItemType, TxnLineID, Serial) VALUES "
    "($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16)";

// A bound value: Null, a whole number, a number or a text.
struct Cell
{
    enum Kind { Null, Whole, Number, Text } kind = Null;
    long long whole = 0;
    double number = 0;
    QByteArray text;
    Cell() = default;
    Cell(int v) : kind(Whole), whole(v) {}
    Cell(long long v) : kind(Whole), whole(v) {}
    Cell(double v) : kind(Number), number(v) {}
    Cell(const char *v) : kind(Text), text(v) {}
    Cell(QByteArray v) : kind(Text), text(std::move(v)) {}
};

// A new buyer's customer, with the cells the import fills from the file.
std::vector<Cell> customerCells(int buyer)
{
    const QByteArray name = "Buyer " + QByteArray::number(buyer);
    const QByteArray street = QByteArray::number(buyer) + " High Street";
    return {name, name, Cell(), "buyer" + QByteArray::number(buyer), "buyer" + QByteArray::number(buyer) + "@example.com",
            "0113 496 0" + QByteArray::number(buyer), street, Cell(), Cell(), Cell(), "Leeds", "Yorkshire",
            "United Kingdom", "LS1 4AP", street, Cell(), Cell(), Cell(), "Leeds", "Yorkshire", "United Kingdom",
            "LS1 4AP"};
}

// The keys of what an order's header refers to (customer 0: the buyer's
// number plus one, as a floor that writes no customers has it).
struct HeaderKeys
{
    long long customer = 0;
    long long shipMethod = 1;
    long long dollars = 1;
};

std::vector<Cell> headerCells(int o, const HeaderKeys &keys)
{
    const QByteArray date = "2026-03-14 00:00:00";
    const QByteArray street = QByteArray::number(o % 500) + " High Street";
    const bool inDollars = o % 5 == 0;
    return {"EB" + QByteArray::number(o), date, date, keys.shipMethod, 0, 0, 2.5, 33.0, 5.5, 25.0,
            keys.customer > 0 ? keys.customer : o % 500 + 1, inDollars ? keys.dollars : 1, inDollars ? 0.8 : 1.0, street,
            Cell(), "Leeds, Yorkshire", " LS1 4AP", "United Kingdom", street, Cell(), "Leeds, Yorkshire", " LS1 4AP",
            "United Kingdom", "web", 1, 1, 1, 20.0, "PayPal", "T" + QByteArray::number(o),
            "https://payments.example/txn?id=PP" + QByteArray::number(o)};
}

std::vector<Cell> lineCells(const QByteArray &number, long long key, int o)
{
    return {number, key, o % kItems + 1, "N1", "Title 1", 2.0, 10.0, 20.0, 4.0, 12.0, 24.0, 1, "Y", 2, "T1", "111"};
}

// Binds the cells in their stored types and steps the statement once.
long long sqliteInsert(benchmark::State &state, sqlite3 *db, sqlite3_stmt *st, const std::vector<Cell> &cells)
{
    for (int i = 0; i < int(cells.size()); ++i) {
        const Cell &c = cells[size_t(i)];
        switch (c.kind) {
        case Cell::Null: sqlite3_bind_null(st, i + 1); break;
        case Cell::Whole: sqlite3_bind_int64(st, i + 1, c.whole); break;
        case Cell::Number: sqlite3_bind_double(st, i + 1, c.number); break;
        case Cell::Text: sqlite3_bind_text(st, i + 1, c.text.constData(), int(c.text.size()), SQLITE_TRANSIENT); break;
        }
    }
    return BenchWalk::sqliteRun(state, db, st);
}

// Sends the cells as text (Null as none) to the prepared statement.
long long pgInsert(benchmark::State &state, PGconn *pg, const char *name, const std::vector<Cell> &cells)
{
    std::vector<QByteArray> texts(cells.size());
    std::vector<const char *> values(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell &c = cells[i];
        texts[i] = c.kind == Cell::Whole ? QByteArray::number(c.whole)
                 : c.kind == Cell::Number ? QByteArray::number(c.number, 'g', 17)
                                          : c.text;
        values[i] = c.kind == Cell::Null ? nullptr : texts[i].constData();
    }
    return BenchWalk::pgRun(state, pg, name, int(values.size()), values.data());
}

// How a floor takes a new header's key: from the insert's RETURNING row, or
// (on a database file) from sqlite3_last_insert_rowid after a plain insert,
// as the import itself does there.
enum class HeaderKey { Returning, AsImport };

struct BareOrderStatements
{
    bool server = false;
    sqlite3 *db = nullptr;
    PGconn *pg = nullptr;
    sqlite3_stmt *header = nullptr;
    sqlite3_stmt *line = nullptr;
    sqlite3_stmt *customer = nullptr;
    sqlite3_stmt *currency = nullptr;
    sqlite3_stmt *shipMethod = nullptr;
    bool lastRowId = false; // the key from sqlite3_last_insert_rowid
    bool customers = false; // the customers, currency and shipping method written too
    ~BareOrderStatements()
    {
        for (sqlite3_stmt *st : {header, line, customer, currency, shipMethod})
            sqlite3_finalize(st);
    }
};

// One round of a floor: the 5,000 headers and 10,000 lines in one
// transaction, rolled back. Apart from the benchmark's loop, so that an
// instruction count (callgrind --toggle-collect) takes the round alone.
[[gnu::noinline]] bool bareOrderRound(benchmark::State &state, const BareOrderStatements &s)
{
    auto run = [&](const char *sql) {
        return s.server ? BenchWalk::pgCommand(state, s.pg, sql) : BenchWalk::sqliteExec(state, s.db, sql);
    };
    // A plain insert gives its key through sqlite3_last_insert_rowid.
    auto keyOf = [&](long long key) { return key >= 0 && s.lastRowId ? sqlite3_last_insert_rowid(s.db) : key; };
    if (!run("BEGIN"))
        return false;
    HeaderKeys keys;
    std::vector<long long> customerKeys;
    if (s.customers) {
        keys.dollars = s.server ? pgInsert(state, s.pg, "bare_currency", {}) : sqliteInsert(state, s.db, s.currency, {});
        keys.shipMethod =
            s.server ? pgInsert(state, s.pg, "bare_ship_method", {}) : sqliteInsert(state, s.db, s.shipMethod, {});
        customerKeys.assign(500, 0);
        if (keys.dollars <= 0 || keys.shipMethod <= 0) {
            if (keys.dollars == 0 || keys.shipMethod == 0)
                state.SkipWithError("a currency or shipping method got no key");
            run("ROLLBACK");
            return false;
        }
    }
    for (int o = 1; o <= kOrders; ++o) {
        if (s.customers) {
            // The buyer's customer, written at the buyer's first order.
            long long &customer = customerKeys[size_t(o % 500)];
            if (customer == 0) {
                const std::vector<Cell> c = customerCells(o % 500);
                customer = keyOf(s.server ? pgInsert(state, s.pg, "bare_customer", c) : sqliteInsert(state, s.db, s.customer, c));
            }
            keys.customer = customer;
            if (keys.customer <= 0) {
                if (keys.customer == 0)
                    state.SkipWithError("a customer got no key");
                run("ROLLBACK");
                return false;
            }
        }
        const std::vector<Cell> h = headerCells(o, keys);
        long long key =
            keyOf(s.server ? pgInsert(state, s.pg, "bare_order_header", h) : sqliteInsert(state, s.db, s.header, h));
        if (key == 0)
            state.SkipWithError("a header got no key");
        for (int l = 0; key > 0 && l < 2; ++l)
            if ((s.server ? pgInsert(state, s.pg, "bare_order_line", lineCells(h[0].text, key, o))
                          : sqliteInsert(state, s.db, s.line, lineCells(h[0].text, key, o)))
                < 0)
                key = -1;
        if (key <= 0) {
            // Skipped with the error: the timer may not be paused any more.
            run("ROLLBACK");
            return false;
        }
    }
    state.PauseTiming();
    run("ROLLBACK");
    state.ResumeTiming();
    return true;
}

// SQLite reads $n as the parameter of that number too; a plain insert there
// when its key is read with sqlite3_last_insert_rowid.
sqlite3_stmt *sqliteInsertStatement(benchmark::State &state, const BareOrderStatements &s, const char *sql,
                                    const char *returning)
{
    const QByteArray text = s.lastRowId ? QByteArray(sql).replace(returning, "") : QByteArray(sql);
    return BenchWalk::sqlitePrepare(state, s.db, text.constData());
}

void bareOrderInserts(benchmark::State &state, const char *engine, HeaderKey how)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    BareOrderStatements s;
    s.server = c.engine() == ado::Engine::PostgreSQL;
    s.db = s.server ? nullptr : c.sqliteHandle();
    s.pg = s.server ? c.pgHandle() : nullptr;
    // On a server the import takes the key from RETURNING too: both floors
    // write alike there.
    s.lastRowId = !s.server && how == HeaderKey::AsImport;
    s.customers = how == HeaderKey::AsImport;
    bool ready = false;
    if (s.server) {
        ready = BenchWalk::pgPrepare(state, s.pg, "bare_order_header", kHeaderInsert, 31)
             && BenchWalk::pgPrepare(state, s.pg, "bare_order_line", kLineInsert, 16)
             && (!s.customers
                 || (BenchWalk::pgPrepare(state, s.pg, "bare_customer", kCustomerInsert, 22)
                     && BenchWalk::pgPrepare(state, s.pg, "bare_currency", kCurrencyInsert, 0)
                     && BenchWalk::pgPrepare(state, s.pg, "bare_ship_method", kShipMethodInsert, 0)));
    } else {
        s.header = sqliteInsertStatement(state, s, kHeaderInsert, " RETURNING InvKey");
        s.line = s.header ? BenchWalk::sqlitePrepare(state, s.db, kLineInsert) : nullptr;
        if (s.customers && s.line) {
            s.customer = sqliteInsertStatement(state, s, kCustomerInsert, " RETURNING CustomerKey");
            // The import reads these two keys from RETURNING on both engines.
            s.currency = s.customer ? BenchWalk::sqlitePrepare(state, s.db, kCurrencyInsert) : nullptr;
            s.shipMethod = s.currency ? BenchWalk::sqlitePrepare(state, s.db, kShipMethodInsert) : nullptr;
        }
        ready = s.line && (!s.customers || s.shipMethod);
    }
    if (!ready)
        return;
    for (auto _ : state)
        if (!bareOrderRound(state, s))
            break;
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// Floor of earlier runs, kept: every header's key from its RETURNING row, on
// both engines.
void BM_BareOrderInsertLoop(benchmark::State &state, const char *engine)
{
    bareOrderInserts(state, engine, HeaderKey::Returning);
}

// The floor the import is measured against: every row the import writes,
// written as it writes them. On a database file a customer or header is a
// plain insert and its key comes from sqlite3_last_insert_rowid; on a server
// from RETURNING.
void BM_BareOrderInsertAsImport(benchmark::State &state, const char *engine)
{
    bareOrderInserts(state, engine, HeaderKey::AsImport);
}

// The yardstick of earlier runs, kept for comparison: the same inserts as
// the yardstick's through the program's connection (its binding and
// statement cache).
void BM_ConnectionOrderInsertLoop(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    const QDate date(2026, 3, 14);
    for (auto _ : state) {
        ado::Transaction round(c);
        for (int o = 1; o <= kOrders; ++o) {
            const QString number = QStringLiteral("EB%1").arg(o);
            const QString street = QStringLiteral("%1 High Street").arg(o % 500);
            const int key =
                c.scalar(QStringLiteral("INSERT INTO SOrder (InvNomer, Date, DateRequired, ShipMethod, PricesIncTax, "
                                        "TaxShipping, Shipping, Total, Tax, SubTotal, Customer, CurrKey, ExchangeRate, "
                                        "BillAddress1, BillAddress2, BillAddress3, BillAddress4, BillAddress5, ShipTo1, "
                                        "ShipTo2, ShipTo3, ShipTo4, ShipTo5, KeyCode, Warehouse, CalcTax, TemplateKey, "
                                        "TaxRate, Signature, TxnID, Note2) VALUES "
                                        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) RETURNING InvKey"),
                         {number, date, date, 1, 0, 0, 2.5, 33.0, 5.5, 25.0, o % 500 + 1, 1, 1.0, street, QString(),
                          QStringLiteral("Leeds, Yorkshire"), QStringLiteral(" LS1 4AP"), QStringLiteral("United Kingdom"),
                          street, QString(), QStringLiteral("Leeds, Yorkshire"), QStringLiteral(" LS1 4AP"),
                          QStringLiteral("United Kingdom"), QStringLiteral("web"), 1, 1, 1, 20.0, QStringLiteral("PayPal"),
                          QStringLiteral("T%1").arg(o), QStringLiteral("https://payments.example/txn?id=PP%1").arg(o)})
                    .toInt();
            insertLines(c, number, key, o);
        }
        state.PauseTiming();
        round.rollback();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// The yardstick of earlier runs, kept for comparison: headers of nine columns only.
void BM_BareOrderInsertLoopNarrow(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    for (auto _ : state) {
        ado::Transaction round(c);
        for (int o = 1; o <= kOrders; ++o) {
            const QString number = QStringLiteral("EB%1").arg(o);
            const int key = c.scalar(QStringLiteral("INSERT INTO SOrder (InvNomer, Customer, Total, Tax, Shipping, "
                                                    "BillAddress1, KeyCode, CurrKey, ExchangeRate) VALUES (?,?,?,?,?,?,?,?,?) "
                                                    "RETURNING InvKey"),
                                     {number, o % 500 + 1, 33.0, 5.5, 2.5, QStringLiteral("1 High Street"),
                                      QStringLiteral("web"), 1, 1.0})
                                .toInt();
            insertLines(c, number, key, o);
        }
        state.PauseTiming();
        round.rollback();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ItemCsvExport(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const QString path = folder().filePath(QStringLiteral("ListProduct.csv"));
    for (auto _ : state) {
        QString error;
        if (!ListFiles::writeExportCsv(QStringLiteral("Product"), path, &error)) {
            state.SkipWithError("not written");
            break;
        }
    }
    state.counters["items_per_s"] =
        benchmark::Counter(double(kExportItems) * state.iterations(), benchmark::Counter::kIsRate);
}

// Yardstick: sqlite3 -csv writing the same columns of the same file to a
// file, through a select written here (the export's columns in the export's
// order, under the export's header names).
void BM_Sqlite3CliCsv(benchmark::State &state)
{
    if (!use(state, "sqlite"))
        return;
    TestSupport::TestDatabase *db = BenchDatabase::made()[QStringLiteral("sqlite")].get();
    const QString query = QStringLiteral(
        "SELECT ProductName, InvDescription, PODescription, ProductCode AS BarCode, ListPrice AS VendorPrice, YourCost, "
        "SalesPrice, SalesPrice2, SalesPrice3, SalesPrice4, Weight, KeyCode AS Department, TaxInv, TaxPo, MaxQuantity, "
        "MinQuantity, TargetQuantity, Serial AS Model, Adjust AS Size, BarCode AS Manufacturer, StorageLoc AS Color, "
        "ProdType, FullName, TemplateKey, ListID, ProductKey FROM Product ORDER BY ProductKey;");
    const QString out = folder().filePath(QStringLiteral("cli.csv"));
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(out);
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), db->filePath(), query});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
    }
    state.counters["items_per_s"] =
        benchmark::Counter(double(kExportItems) * state.iterations(), benchmark::Counter::kIsRate);
}

}

BENCHMARK_CAPTURE(BM_SalesHistoryImport, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_SalesHistoryImportWithoutTriggers, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareOrderInsertLoop, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareOrderInsertAsImport, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_ConnectionOrderInsertLoop, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareOrderInsertLoopNarrow, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_ItemCsvExport, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK(BM_Sqlite3CliCsv)->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_SalesHistoryImport, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_SalesHistoryImportWithoutTriggers, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareOrderInsertLoop, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareOrderInsertAsImport, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_ConnectionOrderInsertLoop, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareOrderInsertLoopNarrow, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_ItemCsvExport, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchDatabase::release();
    return 0;
}
