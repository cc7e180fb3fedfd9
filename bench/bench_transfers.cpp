// Work-order side lists and transfer files on a database of 100,000 invoices
// with 1,000,000 lines, 50,000 sales orders with 500,000 lines and 50,000
// items, on a database file and (with TRO_PG_CONNINFO) a server database:
//  - the template-in-use check of a template every invoice uses and of one
//    nothing uses (absolute: it must stay within a few milliseconds);
//  - one item's open sales-order lines, against the bare indexed read of that
//    item's order lines with their order dates;
//  - loading a transfer file of 10,000 lines into a new transfer, against
//    reading the same file with the XML stream reader alone, and against
//    that reading with the item of every line found by its name through
//    bare sqlite3 or libpq calls;
//  - saving that stored transfer with its quantities changed, against the
//    bound statements in one transaction that write the same rows.

#include "core/Module1.h"
#include "core/Session.h"
#include "rendering/DocumentXml.h"
#include "workorders/OrderLines.h"
#include "workorders/TransferXmlLoad.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/WorkOrderSave.h"

#include "testsupport/TestDatabase.h"
#include "bench/BenchDatabase.h"
#include "bench/PgWalk.h"
#include "bench/SqliteWalk.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(50000, 500);
const int kInvoices = BenchSize::pick(100000, 1000);
const int kInvoiceLines = BenchSize::pick(1000000, 10000);
const int kOrders = BenchSize::pick(50000, 500);
const int kOrderLines = BenchSize::pick(500000, 5000);
const int kTransferLines = BenchSize::pick(10000, 20);
const int kTransferKey = kInvoices + 1;
const int kProbeItem = BenchSize::pick(4242, 42);

using BenchDatabase::series;

void fill(const ado::ConnectionPtr &c)
{
    const QString date = QStringLiteral("'2024-01-01 00:00:00'");
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Company (CompanyKey, CompanyName) VALUES (1, 'Shop')"));
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', 'Shop'), (2, 'Back', 'Back')"));
    c->Execute(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName) VALUES (1, 'Invoice', 'Used'), "
                              "(2, 'Invoice', 'Unused')"));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, "
                              "ListPrice, SalesPrice, YourCost) SELECT i, 'P' || i, 'N' || i, 'Item ' || i, 'Part ' || i, "
                              "2, 5, 8, 4 FROM ") + series(kItems));
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status, Warehouse, TermPkey, CurrKey, "
                              "ExchangeRate, TemplateKey, Customer) SELECT i, 'I' || i, 0, %1, 0, 1, 1, 1, 1, 1, 1 + i % 500 FROM ")
                   .arg(date)
               + series(kInvoices));
    c->Execute(QStringLiteral("INSERT INTO SOrder (InvKey, InvNomer, Date, Status, Warehouse, CurrKey, ExchangeRate) "
                              "SELECT i, 'S' || i, %1, i % 3, 1, 1, 1 FROM ")
                   .arg(date)
               + series(kOrders));
    const int piece = BenchSize::pick(100000, 1000);
    // Order lines: 10 per order, items spread over the catalogue.
    for (int first = 0; first < kOrderLines; first += piece)
        c->Execute(QStringLiteral("INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, "
                                  "Quantity, UnitPrice, Extention, Taxable) SELECT i + %1, 'S' || ((i + %1 - 1) / 10 + 1), "
                                  "((i + %1) * 13) % %2 + 1, 'Item', 'Line', 10, 8, 80, 'N' FROM ")
                       .arg(first)
                       .arg(kItems)
                   + series(piece));
    // Invoice lines: 10 per invoice; every other one invoices 4 of an order line.
    for (int first = 0; first < kInvoiceLines; first += piece)
        c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvKey, InvNomer, ProductKey, ProductCode, Description, "
                                  "Quantity, UnitPrice, Extention, Taxable, ItemType, Warehouse, Status, OrdDetKey) SELECT "
                                  "i + %1, (i + %1 - 1) / 10 + 1, 'I' || ((i + %1 - 1) / 10 + 1), ((i + %1) * 13) % %2 + 1, "
                                  "'Item', 'Line', 4, 8, 32, 'N', 2, 1, 0, "
                                  "case when (i + %1) % 2 = 0 then (i + %1) / 2 else 0 end FROM ")
                       .arg(first)
                       .arg(kItems)
                   + series(piece));
    // The transfer the file is written from: 10,000 lines, Shop to Back.
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status, Warehouse, TermPkey, CurrKey, "
                              "ExchangeRate) VALUES (%1, '000001tr', 3, %2, 0, 1, 2, 1, 1)")
                   .arg(kTransferKey)
                   .arg(date));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvKey, InvNomer, ProductKey, ProductCode, Description, "
                              "Quantity, UnitPrice, Extention, Taxable, ItemType, Warehouse, Status) SELECT %1 + i, %2, "
                              "'000001tr', (i * 13) % %3 + 1, 'Item ' || ((i * 13) % %3 + 1), 'Part', 1, 4, 4, 'N', 2, 1, 0 FROM ")
                   .arg(kInvoiceLines)
                   .arg(kTransferKey)
                   .arg(kItems)
               + series(kTransferLines));
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

bool use(benchmark::State &state, const char *engine)
{
    static QTemporaryDir programDir;
    qputenv("TRO_PROGRAM_DIR", programDir.path().toLocal8Bit());
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fill))
        return false;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    return true;
}

void BM_TemplateInUse(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    for (auto _ : state) {
        const QString used = WorkOrders::templateDeleteRefusal(*Module1::mConn, 1, QStringLiteral("Invoice"));
        if (!used.endsWith(QStringLiteral("in %1 invoices").arg(kInvoices))) {
            state.SkipWithError(qPrintable(used));
            break;
        }
    }
}

void BM_TemplateNotInUse(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    for (auto _ : state)
        if (!WorkOrders::templateDeleteRefusal(*Module1::mConn, 2, QStringLiteral("Invoice")).isEmpty())
            state.SkipWithError("in use");
}

void BM_OpenOrderLines(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    for (auto _ : state) {
        const ado::QueryResult r = WorkOrders::openOrderLines(*Module1::mConn, kProbeItem, false);
        if (r.rows == 0) {
            state.SkipWithError("no open lines");
            break;
        }
        benchmark::DoNotOptimize(r.rows);
    }
}

// Yardstick: the item's order lines with their orders' dates, by index.
void BM_BareOrderLines(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    for (auto _ : state) {
        const ado::QueryResult r = Module1::mConn->query(
            QStringLiteral("SELECT OrderDetail.InvNomer, SOrder.Date, OrderDetail.Quantity, OrderDetail.UnitPrice FROM "
                           "OrderDetail LEFT JOIN SOrder ON SOrder.InvNomer = OrderDetail.InvNomer "
                           "WHERE OrderDetail.ProductKey = ? ORDER BY OrderDetail.InvDetKey"),
            {kProbeItem});
        if (r.rows == 0) {
            state.SkipWithError("no lines");
            break;
        }
        benchmark::DoNotOptimize(r.rows);
    }
}

// Saving the stored transfer with every line's quantity changed (its lines,
// its arrival rows at the destination, its header and the log row).
void BM_SaveTransfer(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    WorkOrders::WorkOrderDocument d;
    d.pbRegim = QStringLiteral("Transfer");
    d.pbInvKey = kTransferKey;
    d.pbNew = false;
    QString failure;
    d.message = [&failure](const QString &t, const QString &) { failure = t; };
    if (!d.Form_Load() || d.lineCount() < kTransferLines) {
        state.SkipWithError(qPrintable(QStringLiteral("load failed: ") + failure));
        return;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        // Opened again before each save but the first, outside the time: the
        // stored transfer has moved on with the last save.
        if (round > 1 && !d.Form_Load()) {
            state.SkipWithError(qPrintable(QStringLiteral("load failed: ") + failure));
            break;
        }
        for (int r = 0; r < kTransferLines; ++r)
            d.setLineValue(r, QStringLiteral("Quantity"), 1 + round % 2);
        WorkOrders::WorkOrderSave save(d);
        save.reload = [] {}; // the reopen is the open's to measure
        WorkOrders::WorkOrderSaveRequest req;
        req.numberText = d.headerText(QStringLiteral("InvNomer"));
        state.ResumeTiming();
        if (save.run(req) != WorkOrders::WorkOrderSave::Outcome::Saved) {
            state.SkipWithError(qPrintable(QStringLiteral("save failed: ") + failure));
            break;
        }
    }
}

// Floor of the transfer's save: one transaction of bound statements writing
// the same rows (the header, each line, each arrival row and the log row).
// Each line keeps its item's name, as the save writes it: the transfer file
// that the load benchmarks write from the stored transfer names its items,
// whichever benchmark runs first.
void BM_BareTransferSave(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    ado::Connection &c = *Module1::mConn;
    const ado::QueryResult lines =
        c.query(QStringLiteral("select InvDetKey, ProductKey, ProductCode from InvoiceDetail where InvKey = ? order by InvDetKey"),
                {kTransferKey});
    const ado::QueryResult arrivals =
        c.query(QStringLiteral("select RecDetKey from ReceiverDetail where Transfer = ? order by RecDetKey"), {kTransferKey});
    int round = 0;
    for (auto _ : state) {
        ++round;
        const double q = 1 + round % 2;
        c.BeginTrans();
        c.Execute(QStringLiteral("UPDATE Invoice SET SubTotal=?, Total=?, DateEdit=?, UserKey=? WHERE InvKey=?"),
                  {4.0 * q * kTransferLines, 4.0 * q * kTransferLines, QStringLiteral("2024-01-02 00:00:00"), 0, kTransferKey});
        for (qsizetype i = 0; i < lines.rows; ++i) {
            c.Execute(QStringLiteral("UPDATE InvoiceDetail SET InvKey=?, ProductCode=?, Description=?, Taxable=?, Quantity=?, "
                                     "UnitPrice=?, Extention=?, ProductKey=?, InvNomer=?, ItemType=?, Warehouse=?, Status=? "
                                     "WHERE InvDetKey=?"),
                      {kTransferKey, lines.value(i, 2), QStringLiteral("Part"), QStringLiteral("N"), q, 4, 4 * q,
                       lines.value(i, 1), QStringLiteral("000001tr"), 2, 1, 0, lines.value(i, 0)});
            const QVariantList arrival = {kTransferKey, lines.value(i, 1), lines.value(i, 2), QStringLiteral("Part"), 4, q, 2,
                                          QStringLiteral("t"), 0};
            if (i < arrivals.rows)
                c.Execute(QStringLiteral("UPDATE ReceiverDetail SET Transfer=?, ProductKey=?, ProductCode=?, Description=?, "
                                         "UnitPrice=?, ToDayReceiv=?, Warehouse=?, ReceiverNomer=?, Status=? WHERE RecDetKey=?"),
                          arrival + QVariantList{arrivals.value(i, 0)});
            else
                c.Execute(QStringLiteral("INSERT INTO ReceiverDetail (Transfer, ProductKey, ProductCode, Description, UnitPrice, "
                                         "ToDayReceiv, Warehouse, ReceiverNomer, Status) VALUES (?,?,?,?,?,?,?,?,?)"),
                          arrival);
        }
        c.Execute(QStringLiteral("INSERT INTO LogEvent (DocType, DocNumber, UserAction, UserName, UserKey) VALUES (?,?,?,?,?)"),
                  {QStringLiteral("Transfer"), QStringLiteral("000001tr"), QStringLiteral("updated "), QStringLiteral("Admin"), 0});
        c.CommitTrans();
    }
}

// The transfer file of the engine's database, written from its stored
// transfer by the first benchmark that reads it. No benchmark changes the
// transfer's lines but for their quantities (see BM_BareTransferSave), so
// the file names the same items whichever benchmark runs first.
QString transferFile(const char *engine)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("transfer-%1.xml").arg(QLatin1String(engine)));
    if (!QFile::exists(path))
        Module1::WriteDocumentXml(QStringLiteral("Transfer"), kTransferKey, path);
    return path;
}

void BM_LoadTransferFile(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const QString path = transferFile(engine);
    // A load that fails is reported once, after the timed loop has stopped:
    // the timer may not be paused once a run has reported an error.
    QString failure;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<WorkOrders::WorkOrderDocument>();
        doc->pbRegim = QStringLiteral("Transfer");
        if (!doc->Form_Load()) {
            failure = QStringLiteral("a new transfer could not be made");
            break;
        }
        WorkOrders::TransferXmlLoader loader(*doc);
        loader.ask = [](const QString &) { return true; };
        QString said;
        loader.message = [&said](const QString &t) { said = t; };
        state.ResumeTiming();
        const WorkOrders::TransferXmlLoader::Outcome outcome = loader.loadFile(path);
        state.PauseTiming();
        if (outcome != WorkOrders::TransferXmlLoader::Outcome::Loaded || doc->lineCount() != kTransferLines) {
            failure = QStringLiteral("load failed (%1 of %2 lines): %3").arg(doc->lineCount()).arg(kTransferLines).arg(said);
            break;
        }
        doc.reset();
        state.ResumeTiming();
    }
    if (!failure.isEmpty())
        state.SkipWithError(qPrintable(failure));
}

// Part of the load: the file read into its rowsets.
void BM_ReadTransferRowsets(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const QString path = transferFile(engine);
    for (auto _ : state) {
        Exchange::DocumentFile file;
        if (Exchange::readDocumentFile(path, file) != Exchange::ReadOutcome::Read) {
            state.SkipWithError("read failed");
            break;
        }
    }
}

// The file read token by token with the XML stream reader, every attribute's
// value and every text taken; each attribute is handed to `seen` too. The
// count of attributes, or -1 when the file cannot be read whole.
template <typename Seen>
qint64 walkTransferFile(const QString &path, Seen seen)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QXmlStreamReader in(&f);
    qint64 attributes = 0;
    qint64 characters = 0;
    while (!in.atEnd()) {
        const QXmlStreamReader::TokenType t = in.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes a = in.attributes();
            attributes += a.size();
            for (const QXmlStreamAttribute &v : a) {
                characters += v.value().size();
                seen(v);
            }
        } else if (t == QXmlStreamReader::Characters) {
            characters += in.text().size();
        }
    }
    benchmark::DoNotOptimize(characters);
    return in.hasError() ? -1 : attributes;
}

// Yardstick: the same file read token by token with the XML stream reader,
// every attribute's value and every text taken.
void BM_ParseTransferFile(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const QString path = transferFile(engine);
    for (auto _ : state) {
        const qint64 attributes = walkTransferFile(path, [](const QXmlStreamAttribute &) {});
        if (attributes < kTransferLines) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(attributes);
    }
}

// Yardstick with the lookups: the same walk of the file, and the item of
// each line found by its full name (the lowest key under the name, without
// regard to case), through bare calls: one statement that takes the
// distinct names as one array (JSON on a database file) and gives back the
// key of each.
void BM_ParseTransferFileFindItems(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const QString path = transferFile(engine);
    ado::Connection &c = *Module1::mConn;
    const bool server = c.engine() == ado::Engine::PostgreSQL;
    sqlite3 *db = server ? nullptr : c.sqliteHandle();
    PGconn *pg = server ? c.pgHandle() : nullptr;
    sqlite3_stmt *find = server ? nullptr
                                : BenchWalk::sqlitePrepare(state, db, "SELECT n.key, min(p.ProductKey) FROM json_each(?1) n "
                                                                      "JOIN Product p ON p.FullName = n.value GROUP BY n.key");
    if (server ? !BenchWalk::pgPrepare(state, pg, "bare_transfer_items",
                                       "SELECT n.i, min(p.ProductKey) FROM unnest($1::text[]) WITH ORDINALITY AS n(name, i) "
                                       "JOIN Product p ON p.FullName = n.name::citext GROUP BY n.i",
                                       1)
               : !find)
        return;
    for (auto _ : state) {
        QHash<QString, int> names; // a line's item name: its place in the array
        std::vector<int> nameOfLine;
        const qint64 attributes = walkTransferFile(path, [&](const QXmlStreamAttribute &v) {
            if (v.name() != QLatin1String("ProductCode"))
                return;
            const QString name = v.value().toString();
            auto known = names.constFind(name);
            if (known == names.constEnd())
                known = names.insert(name, int(names.size()));
            nameOfLine.push_back(*known);
        });
        if (attributes < 0 || nameOfLine.size() != size_t(kTransferLines)) {
            state.SkipWithError("parse failed");
            break;
        }
        // The distinct names in their order, as an array literal of the engine.
        std::vector<QByteArray> ordered(size_t(names.size()));
        for (auto n = names.cbegin(); n != names.cend(); ++n)
            ordered[size_t(n.value())] = n.key().toUtf8();
        QByteArray array = server ? "{" : "[";
        for (size_t i = 0; i < ordered.size(); ++i) {
            if (i > 0)
                array += ',';
            array += '"' + QByteArray(ordered[i]).replace('\\', "\\\\").replace('"', "\\\"") + '"';
        }
        array += server ? '}' : ']';
        std::vector<long long> keyOfName(size_t(names.size()), 0);
        if (server) {
            const char *values[] = {array.constData()};
            PGresult *r = PQexecPrepared(pg, "bare_transfer_items", 1, values, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                state.SkipWithError(PQresultErrorMessage(r));
                PQclear(r);
                break;
            }
            for (int row = 0; row < PQntuples(r); ++row)
                keyOfName[size_t(std::strtoll(PQgetvalue(r, row, 0), nullptr, 10) - 1)] =
                    std::strtoll(PQgetvalue(r, row, 1), nullptr, 10);
            PQclear(r);
        } else {
            sqlite3_bind_text(find, 1, array.constData(), int(array.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(find) == SQLITE_ROW)
                keyOfName[size_t(sqlite3_column_int64(find, 0))] = sqlite3_column_int64(find, 1);
            sqlite3_reset(find);
        }
        long long found = 0;
        for (const int at : nameOfLine)
            found += keyOfName[size_t(at)] > 0 ? 1 : 0;
        if (found != kTransferLines)
            state.SkipWithError("items not found");
    }
    sqlite3_finalize(find);
}
}

#define TRO_TRANSFER_BENCHES(engine)                                                                                     \
    BENCHMARK_CAPTURE(BM_TemplateInUse, engine, #engine)->Unit(benchmark::kMillisecond);                                \
    BENCHMARK_CAPTURE(BM_TemplateNotInUse, engine, #engine)->Unit(benchmark::kMillisecond);                             \
    BENCHMARK_CAPTURE(BM_OpenOrderLines, engine, #engine)->Unit(benchmark::kMillisecond);                               \
    BENCHMARK_CAPTURE(BM_BareOrderLines, engine, #engine)->Unit(benchmark::kMillisecond);                               \
    BENCHMARK_CAPTURE(BM_LoadTransferFile, engine, #engine)->Unit(benchmark::kMillisecond);                             \
    BENCHMARK_CAPTURE(BM_ReadTransferRowsets, engine, #engine)->Unit(benchmark::kMillisecond);                          \
    BENCHMARK_CAPTURE(BM_ParseTransferFile, engine, #engine)->Unit(benchmark::kMillisecond);                            \
    BENCHMARK_CAPTURE(BM_ParseTransferFileFindItems, engine, #engine)->Unit(benchmark::kMillisecond);                   \
    BENCHMARK_CAPTURE(BM_SaveTransfer, engine, #engine)->Unit(benchmark::kMillisecond);                                 \
    BENCHMARK_CAPTURE(BM_BareTransferSave, engine, #engine)->Unit(benchmark::kMillisecond);

TRO_TRANSFER_BENCHES(sqlite)
TRO_TRANSFER_BENCHES(postgres)

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchDatabase::release();
    return 0;
}
