// Opening, saving and filling a purchase order, on a database file and (with
// TRO_PG_CONNINFO) on a server database holding 50,000 items and 1,000,000
// purchase-order lines, a tenth of them received on two receipt lines each:
//  - opening the stored 500-line order (header, lines with their received
//    sums, vendor, paid and received amounts) against the bare queries that
//    read the same header and line rows with the received sums: a header
//    select and a line select with each line's received sum, written here,
//    stepped with sqlite3_step (each cell in its stored type) or, prepared
//    once, read with PQexecPrepared (each cell's text);
//  - saving it with every line changed (checks, totals, header, 500 line
//    rows, log row, one transaction) against a prepared-statement loop that
//    writes the same rows in one transaction;
//  - a new order filled from 1,000 reorder rows of one vendor.

#include "core/Module1.h"
#include "core/Session.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/POrderSave.h"
#include "purchasing/PurchaseShared.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <memory>
#include "BenchDatabase.h"
#include "BenchSize.h"

namespace {

// Times purchase-order work done by the document classes, with opening and saving set beside plain
// statements run on the database engine itself. Each benchmark first calls use, which has database
// create and fill the engine's tables on first need and then points the Module1 globals at them;
// the bare loops take their engine handles from that connection, so nothing may run before it. The
// tables are shared by all benchmarks of an engine and are not refilled between them, so a save
// leaves its quantities and totals for whatever runs next.
const int kItems = BenchSize::pick(50000, 500);
const int kOrders = BenchSize::pick(4000, 40);     // of 250 lines: 1,000,000 lines
constexpr int kLinesPerOrder = 250;
constexpr int kLines = 500;
// Lies far above the keys 1 to kOrders given to the other orders, so the stored order cannot
// collide with them.
constexpr int kStoredKey = 90001;

// Returns a derived table s with one column i counting from 1 to count, to be appended after a
// FROM. It lets one INSERT ... SELECT make any number of rows inside the database, in syntax both
// engines accept. The recursion always emits its first row, so count must be at least 1.
QString series(int count)
{
    return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) SELECT i FROM n) AS s").arg(count);
}

// Fills the empty tables in one transaction. Receipts come last because their rows are selected
// from the orders and order lines inserted before them. In each statement arg() is applied before
// series() is appended, so the place markers are settled within the literal alone.
void fill(const ado::ConnectionPtr &c)
{
    const QString date = QStringLiteral("'2024-01-01 00:00:00'");
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', '_Company')"));
    c->Execute(QStringLiteral("INSERT INTO Vendor (VendorKey, VendorNomer, CompanyName, FullName) SELECT i, 'V' || i, "
                              "'Vendor ' || i, 'Vendor ' || i FROM ") + series(500));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, ProdType, "
                              "TaxInv, TaxPo, ListPrice, YourCost) SELECT i, 'P' || i, 'N' || i, 'Item ' || i, "
                              "'Description ' || i, 2, i % 2, i % 2, i % 100 + 0.99, i % 100 + 0.5 FROM ") + series(kItems));
    c->Execute(QStringLiteral("INSERT INTO POrder (POrdKey, POrdNomer, Date, Vendor, Status, Warehouse, CurrKey, ExchangeRate) "
                              "SELECT i, 'PO' || i, %1, i % 500 + 1, 0, 1, 1, 1 FROM ").arg(date) + series(kOrders));
    // Integer division groups the lines: i = 250 gives order 1 and i = 251 gives order 2. The
    // multiplier 7919 shares no factor with the item count, so the product keys jump about yet
    // reach every item once in each kItems lines. The last kLines are held back for the stored
    // order, which brings the total to exactly kOrders * kLinesPerOrder.
    c->Execute(QStringLiteral("INSERT INTO POrderDetail (POrdNomer, POrdKey, ProductKey, ProductCode, Description, Quantity, "
                              "UnitPrice, Extention, Taxable, ItemType, Warehouse, Status) SELECT 'PO' || ((i - 1) / %1 + 1), "
                              "(i - 1) / %1 + 1, (((i % %2) * 7919) % %2) + 1, 'Item', 'Line', 10, 5, 50, 'Y', 2, 1, 0 FROM ")
                   .arg(kLinesPerOrder).arg(kItems) + series(kOrders * kLinesPerOrder - kLines));
    c->Execute(QStringLiteral("INSERT INTO POrder (POrdKey, POrdNomer, Date, Vendor, Status, Warehouse, CurrKey, ExchangeRate, "
                              "TaxRate, CalcTax, DiscountProc) VALUES (%1, 'BIG-777', %2, 5, 0, 1, 1, 1, 8.25, 1, 5)")
                   .arg(kStoredKey).arg(date));
    c->Execute(QStringLiteral("INSERT INTO POrderDetail (POrdNomer, POrdKey, ProductKey, ProductCode, Description, Quantity, "
                              "UnitPrice, Extention, Taxable, ItemType, Warehouse, Status) SELECT 'BIG-777', %1, i * 7 + 1, "
                              "'Item ' || (i * 7 + 1), 'Line ' || i, 2, 3.5, 7, 'Y', 2, 1, 0 FROM ")
                   .arg(kStoredKey) + series(kLines));
    // Receipts: one in ten lines received on two receipt lines.
    c->Execute(QStringLiteral("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, POrdKey, Vendor, Total, Status, DateReceived, "
                              "CurrKey, ExchangeRate) SELECT POrdKey, 'R' || POrdKey, POrdKey, Vendor, 10, 0, %1, 1, 1 FROM POrder")
                   .arg(date));
    // The two passes write quantities 1 and 2 against the same order lines, so a received line has
    // two receipt rows that sum to 3. This makes the received quantity a real sum and not a single
    // lookup.
    for (int part : {1, 2})
        c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, POrdDetKey, POrdKey, ToDayReceiv, "
                                  "Status, Warehouse) SELECT 'R' || POrdKey, ProductKey, POrdDetKey, POrdKey, %1, 0, 1 "
                                  "FROM POrderDetail WHERE POrdDetKey % 10 = 0")
                       .arg(part));
    // The commit has to come before the next statement, because PostgreSQL refuses VACUUM inside a
    // transaction. The statistics gathered then let the planner choose by the real table sizes.
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

// The databases made so far; main() drops them before the application object
// goes (dropped at exit, they would outlive the data layer's statics).
std::map<QString, std::unique_ptr<TestSupport::TestDatabase>> made;

// Creates and fills the engine's database on the first call and returns the same one afterwards,
// so the costly fill happens once per engine. The map keeps ownership; callers get a plain pointer
// that is good until main clears the map.
TestSupport::TestDatabase *database(const QString &engine)
{
    // Indexing adds an empty entry for a new engine, and the reference to it stays valid because a
    // std::map does not move its elements.
    auto &slot = made[engine];
    if (slot)
        return slot.get();
    slot = std::make_unique<TestSupport::TestDatabase>(engine);
    ado::ConnectionPtr c = slot->connection();
    BenchDatabase::create(c, fill);
    return slot.get();
}

// Makes the given engine the current one for the whole program. On false the benchmark is already
// marked as skipped and the caller must return at once, since the globals were not switched and
// may still point at the other engine.
bool use(benchmark::State &state, const QString &engine)
{
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable()) {
        state.SkipWithError("TRO_PG_CONNINFO is not set");
        return false;
    }
    // Being static, the directory is made once and lasts until the process ends, so the path in
    // the environment variable stays good for every later benchmark.
    static QTemporaryDir programDir;
    qputenv("TRO_PROGRAM_DIR", programDir.path().toLocal8Bit());
    TestSupport::TestDatabase *db = database(engine);
    // Connection and engine kind are replaced together: SQLite and server benchmarks run in one
    // process, and a kind left from the previous engine would not match the new connection.
    Module1::mConn = db->connection();
    Module1::ConnString = QStringLiteral("bench");
    Module1::DbKind = db->isServer() ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    return true;
}

// The stored 500-line order opened as the editor opens it.
void BM_OpenOrder(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    int lines = 0;
    for (auto _ : state) {
        // A new document is built in each pass, so its construction and destruction are part of
        // the measured time. The key and the pbNew flag have to be set before Form_Load, which
        // acts on them.
        Purchasing::POrderDocument d;
        d.pbPOrdKey = kStoredKey;
        d.pbNew = false;
        if (!d.Form_Load()) {
            state.SkipWithError("load failed");
            break;
        }
        lines = d.lineCount();
    }
    state.counters["lines"] = lines;
}

// Yardstick: the header row and the 500 line rows with their received sums,
// by selects written here and read with the engine's own calls.
const char *const kBareHeader = "SELECT * FROM POrder WHERE POrdKey = $1";
// Sum over no rows is NULL, so a line without receipts comes back with an empty received quantity,
// not 0. The $1 form serves both engines: the server reads it as parameter 1, and SQLite takes it
// as a named parameter that gets index 1 as the only one in the statement.
const char *const kBareLines =
    "SELECT l.*, (SELECT Sum(r.ToDayReceiv) FROM ReceiverDetail r WHERE r.POrdDetKey = l.POrdDetKey "
    "AND (r.Status = 0 OR r.Status IS NULL)) AS ToDayReceiv FROM POrderDetail l WHERE l.POrdNomer = $1 "
    "ORDER BY l.POrdDetKey";

// Steps a bound statement to its end, touching each cell so that the reads cannot be optimised
// away, and returns the row count. The statement is left ready to run again.
qsizetype sqliteWalk(sqlite3_stmt *st)
{
    qsizetype rows = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // Asking for the stored type first lets each value be fetched without a conversion.
            // Text and blobs share the default branch.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: break;
            default: benchmark::DoNotOptimize(sqlite3_column_text(st, c)); break;
            }
        }
        ++rows;
    }
    // Resetting rewinds the statement but keeps its bound values, which is why the caller binds
    // only once before its loop.
    sqlite3_reset(st);
    return rows;
}

// Prepares a statement once (as the program's connection keeps its
// statements prepared); false with the server's message.
bool pgPrepare(PGconn *pg, const char *name, const char *sql, std::string *error)
{
    // With no types given, the server infers the parameter's type from the column it is compared
    // with, so the key can be sent as text.
    PGresult *r = PQprepare(pg, name, sql, 1, nullptr);
    // This field is null when the statement was prepared without error, hence the null test before
    // it is made into a string.
    const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || (state && std::string(state) == "42P05"); // made by an earlier run
    if (!ok)
        *error = PQresultErrorMessage(r);
    // The message belongs to the result, so it has to be copied into error before this call frees
    // it.
    PQclear(r);
    return ok;
}

// Runs a prepared statement; returns the row count, or -1 with the server's
// message.
qsizetype pgRead(PGconn *pg, const char *name, const char *value, std::string *error)
{
    // No lengths are passed, so the value must be a zero-terminated string; the final 0 asks for
    // every cell as text.
    PGresult *r = PQexecPrepared(pg, name, 1, &value, nullptr, nullptr, 0);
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

void BM_BareQueries(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    qsizetype rows = 0;
    const QByteArray key = QByteArray::number(kStoredKey);
    if (PGconn *pg = Module1::mConn->pgHandle()) {
        std::string error;
        if (!pgPrepare(pg, "bare_header", kBareHeader, &error) || !pgPrepare(pg, "bare_lines", kBareLines, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (auto _ : state) {
            // The header is read first and a failure there skips the line query. Only the line
            // count is kept, so the counter can be compared with that of the open benchmark. The
            // test below zero works because qsizetype is signed.
            if (pgRead(pg, "bare_header", key.constData(), &error) < 0 || (rows = pgRead(pg, "bare_lines", "BIG-777", &error)) < 0) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
    } else {
        sqlite3 *db = Module1::mConn->sqliteHandle();
        sqlite3_stmt *header = nullptr, *lines = nullptr;
        if (sqlite3_prepare_v2(db, kBareHeader, -1, &header, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(db, kBareLines, -1, &lines, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            // Finalizing is harmless if the first prepare failed, as the pointer is then null; if
            // only the second failed, this releases the first statement.
            sqlite3_finalize(header);
            return;
        }
        sqlite3_bind_int(header, 1, kStoredKey);
        // SQLITE_STATIC tells SQLite not to copy the text, which is fine for a literal because it
        // outlives the statement.
        sqlite3_bind_text(lines, 1, "BIG-777", -1, SQLITE_STATIC);
        for (auto _ : state) {
            sqliteWalk(header);
            rows = sqliteWalk(lines);
        }
        sqlite3_finalize(header);
        sqlite3_finalize(lines);
    }
    state.counters["lines"] = double(rows);
}

// The stored 500-line order, every line's quantity changed, saved.
void BM_SaveOrder(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    Purchasing::POrderDocument d;
    d.pbPOrdKey = kStoredKey;
    d.pbNew = false;
    QString said; // what the save told the user
    d.message = [&said](const QString &t, const QString &) { said = t; };
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        // Opened again before each save, outside the time: the stored order
        // has moved on with the last save.
        if (!d.Form_Load()) {
            state.SkipWithError("load failed");
            break;
        }
        // The quantity alternates so that consecutive rounds never write the same value: round 1
        // sets 3, round 2 sets 2, round 3 sets 3 again.
        for (int r = 0; r < d.lineCount(); ++r)
            d.setLineValue(r, QStringLiteral("Quantity"), 2 + round % 2);
        Purchasing::POrderSave save(d);
        save.reload = [] {}; // the reopen is the open benchmark's
        Purchasing::POrderSaveRequest req;
        // Number and vendor are handed over just as loaded, so the save keeps the order's identity
        // and changes only its lines and what follows from them.
        req.numberText = d.headerText(QStringLiteral("POrdNomer"));
        req.vendorText = d.vendorNumber;
        // Loading, editing and preparing the request stay outside the measurement; the clock runs
        // again only for the save itself.
        state.ResumeTiming();
        if (save.run(req) != Purchasing::POrderSave::Outcome::Saved) {
            state.SkipWithError(qPrintable(QStringLiteral("save failed in round %1: %2").arg(round).arg(said)));
            break;
        }
    }
    state.counters["lines"] = d.lineCount();
}

// Yardstick: one transaction, the header and the 500 line rows written by one
// prepared statement each, bound and run per row, with the engine's own API.
void BM_PreparedLoop(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    ado::Connection &c = *Module1::mConn;
    std::vector<int> keys;
    const ado::QueryResult stored =
        c.query(QStringLiteral("select POrdDetKey from POrderDetail where POrdNomer = 'BIG-777' order by POrdDetKey"));
    // The keys are read once, before timing, so the loops below measure writing only. Entry i
    // supplies the key of the i-th line updated.
    for (qsizetype i = 0; i < stored.rows; ++i)
        keys.push_back(stored.value(i, 0).toInt());
    const char *lineSql = "UPDATE POrderDetail SET ProductKey=$1,POrdNomer=$2,ProductCode=$3,Description=$4,Taxable=$5,"
                          "Quantity=$6,UnitPrice=$7,Extention=$8,Serial=$9,ItemType=$10,PrintItemsGroup=$11,Warehouse=$12,"
                          "Customer=$13,Status=$14,POrdKey=$15 WHERE POrdDetKey=$16";
    const char *headerSql = "UPDATE POrder SET Total=$1, SubTotal=$2, Tax=$3, DateEdit=$4 WHERE POrdKey=$5";
    int round = 0;
    if (c.engine() == ado::Engine::SQLite) {
        sqlite3 *db = c.sqliteHandle();
        sqlite3_stmt *line = nullptr, *header = nullptr;
        // The same SQL text serves both engines: turning $ into ? gives SQLite's numbered form, so
        // ?16 is bound with index 16.
        QByteArray l = QByteArray(lineSql).replace('$', '?');
        QByteArray h = QByteArray(headerSql).replace('$', '?');
        sqlite3_prepare_v2(db, l.constData(), -1, &line, nullptr);
        sqlite3_prepare_v2(db, h.constData(), -1, &header, nullptr);
        for (auto _ : state) {
            ++round;
            c.BeginTrans();
            // The total moves with the round, 1001 and then 1002, so each transaction stores a
            // changed header.
            sqlite3_bind_double(header, 1, 1000 + round);
            sqlite3_bind_double(header, 2, 900);
            sqlite3_bind_double(header, 3, 100);
            sqlite3_bind_text(header, 4, "2024-01-02 00:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_int(header, 5, kStoredKey);
            sqlite3_step(header);
            sqlite3_reset(header);
            for (size_t i = 0; i < keys.size(); ++i) {
                const QByteArray code = "Item " + QByteArray::number(int(i) * 7 + 1);
                const QByteArray desc = "Line " + QByteArray::number(int(i));
                sqlite3_bind_int(line, 1, int(i) * 7 + 1);
                sqlite3_bind_text(line, 2, "BIG-777", -1, SQLITE_STATIC);
                // SQLITE_TRANSIENT makes SQLite take its own copy, because code and desc are local
                // to this pass of the loop. The literals around them need no copy.
                sqlite3_bind_text(line, 3, code.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(line, 4, desc.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(line, 5, "Y", -1, SQLITE_STATIC);
                sqlite3_bind_double(line, 6, 2 + round % 2);
                sqlite3_bind_double(line, 7, 3.5);
                // The amount follows the quantity: 3 * 3.5 = 10.5 in odd rounds and 2 * 3.5 = 7 in
                // even ones.
                sqlite3_bind_double(line, 8, 3.5 * (2 + round % 2));
                sqlite3_bind_null(line, 9);
                sqlite3_bind_int(line, 10, 2);
                sqlite3_bind_int(line, 11, 0);
                sqlite3_bind_int(line, 12, 1);
                sqlite3_bind_int(line, 13, 0);
                sqlite3_bind_int(line, 14, 0);
                sqlite3_bind_int(line, 15, kStoredKey);
                sqlite3_bind_int(line, 16, keys[i]);
                sqlite3_step(line);
                // A statement that has been stepped must be reset before new values can be bound,
                // so this has to happen before the next line.
                sqlite3_reset(line);
            }
            c.CommitTrans();
        }
        sqlite3_finalize(line);
        sqlite3_finalize(header);
    } else {
        PGconn *pg = c.pgHandle();
        // The count of 0 means that no parameter types are given; the server works out all sixteen
        // from the columns.
        PQclear(PQprepare(pg, "bench_poline", lineSql, 0, nullptr));
        PQclear(PQprepare(pg, "bench_poheader", headerSql, 0, nullptr));
        for (auto _ : state) {
            ++round;
            c.BeginTrans();
            const QByteArray total = QByteArray::number(1000 + round);
            const QByteArray key = QByteArray::number(kStoredKey);
            // The array only points into the byte arrays, so total and key must stay alive until
            // the statement has been executed.
            const char *hv[5] = {total.constData(), "900", "100", "2024-01-02 00:00:00", key.constData()};
            PQclear(PQexecPrepared(pg, "bench_poheader", 5, hv, nullptr, nullptr, 0));
            // Quantity and amount are the same for all lines of a round and are turned into text
            // once, outside the line loop.
            const QByteArray q = QByteArray::number(2 + round % 2);
            const QByteArray amount = QByteArray::number(3.5 * (2 + round % 2));
            for (size_t i = 0; i < keys.size(); ++i) {
                const QByteArray code = "Item " + QByteArray::number(int(i) * 7 + 1);
                const QByteArray desc = "Line " + QByteArray::number(int(i));
                const QByteArray pk = QByteArray::number(int(i) * 7 + 1);
                const QByteArray lk = QByteArray::number(keys[i]);
                // The entries stand in the order $1 to $16. The nullptr in ninth place sends SQL
                // NULL for Serial, matching sqlite3_bind_null in the other branch.
                const char *v[16] = {pk.constData(), "BIG-777", code.constData(), desc.constData(), "Y", q.constData(),
                                     "3.5", amount.constData(), nullptr, "2", "0", "1", "0", "0", key.constData(),
                                     lk.constData()};
                PQclear(PQexecPrepared(pg, "bench_poline", 16, v, nullptr, nullptr, 0));
            }
            c.CommitTrans();
        }
        // Prepared names live as long as the connection, and the library may call this function
        // several times while it settles the iteration count. Dropping them here lets the next
        // call prepare the same names again.
        PQclear(PQexec(pg, "DEALLOCATE bench_poline"));
        PQclear(PQexec(pg, "DEALLOCATE bench_poheader"));
    }
    state.counters["lines"] = double(keys.size());
}

// A new order filled from 1,000 reorder rows of one vendor (the figure is
// the whole load, which also reads the next number and the company).
void BM_ReorderFill(benchmark::State &state, const char *engine)
{
    if (!use(state, QString::fromLatin1(engine)))
        return;
    // The reorder rows are built once in memory, outside the timing. The fields have to be
    // appended before Open, and rows can be added only after it.
    auto rows = ado::Recordset::create();
    for (const char *col : {"PrefVendor", "ItemName", "PODescription"})
        rows->appendField(QLatin1String(col), ado::adVarWChar, 50);
    rows->appendField(QStringLiteral("ListPrice"), ado::adDouble);
    rows->appendField(QStringLiteral("Reord"), ado::adDouble);
    rows->Open();
    for (int i = 1; i <= 1000; ++i) {
        rows->AddNew();
        rows->setValue(u"PrefVendor", QStringLiteral("Vendor 5"));
        // The names follow the pattern given to FullName in fill. Steps of 37 spread the rows over
        // the table: row 1 is Item 37 and row 1000 is Item 37000, still within 50,000 items.
        rows->setValue(u"ItemName", QStringLiteral("Item %1").arg(i * 37));
        rows->setValue(u"PODescription", QStringLiteral("Description %1").arg(i * 37));
        rows->setValue(u"ListPrice", 2.5);
        rows->setValue(u"Reord", 12.0);
        rows->Update();
    }
    int lines = 0;
    for (auto _ : state) {
        // All passes share one recordset, so the cursor is put back to the first row whatever
        // position the last load left it in.
        rows->MoveFirst();
        Purchasing::POrderDocument d;
        d.pbAutoRs1 = true;
        // Key 5 is the vendor whose FullName is Vendor 5, the name carried in each reorder row.
        d.pbVendor = 5;
        d.reorderRows = rows;
        if (!d.Form_Load()) {
            state.SkipWithError("load failed");
            break;
        }
        lines = d.lineCount();
    }
    state.counters["lines"] = lines;
}

// Benchmarks run in the order registered here, each yardstick just before the operation it is
// compared with. The prepared loop and the save both write the stored order, after the reading
// benchmarks of that engine have finished.
BENCHMARK_CAPTURE(BM_BareQueries, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenOrder, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreparedLoop, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveOrder, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
// The iteration count is set here and not left to the library, which would otherwise repeat this
// load until its minimum time is reached.
BENCHMARK_CAPTURE(BM_ReorderFill, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));
BENCHMARK_CAPTURE(BM_BareQueries, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenOrder, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreparedLoop, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveOrder, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReorderFill, postgres, "postgres")->Unit(benchmark::kMillisecond)->Iterations(BenchSize::iterations(3));

}

// Initialize takes the library's own options out of the argument list before the run. Afterwards
// the global connection is let go first, so that it no longer holds on to a database when the map
// drops them, and all of this happens while the application object still exists.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Module1::mConn.reset();
    made.clear();
    return 0;
}
