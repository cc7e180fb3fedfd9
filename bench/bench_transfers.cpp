// Work-order side lists and transfer files on a database of 100,000 invoices
// with 1,000,000 lines, 50,000 sales orders with 500,000 lines and 50,000
// items, on a database file and (with TRO_PG_CONNINFO) a server database:
//  - the template-in-use check of a template every invoice uses and of one
//    nothing uses (absolute: it must stay within a few milliseconds);
//  - one item's open sales-order lines, against the bare indexed read of that
//    item's order lines with their order dates;
//  - loading a transfer file of 2,000 lines into a new transfer, against
//    reading the same file with the XML stream reader alone.

#include "core/Module1.h"
#include "core/Session.h"
#include "rendering/DocumentXml.h"
#include "workorders/OrderLines.h"
#include "workorders/TransferXmlLoad.h"
#include "workorders/WorkOrderDocument.h"

#include "testsupport/TestDatabase.cpp"
#include "bench/BenchDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 50000;
constexpr int kInvoices = 100000;
constexpr int kInvoiceLines = 1000000;
constexpr int kOrders = 50000;
constexpr int kOrderLines = 500000;
constexpr int kTransferLines = 2000;
constexpr int kTransferKey = kInvoices + 1;
constexpr int kProbeItem = 4242;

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
    constexpr int piece = 100000;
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
    // The transfer the file is written from: 2,000 lines, Shop to Back.
    c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status, Warehouse, TermPkey, CurrKey, "
                              "ExchangeRate) VALUES (%1, '000001tr', 3, %2, 0, 1, 2, 1, 1)")
                   .arg(kTransferKey)
                   .arg(date));
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvKey, InvNomer, ProductKey, ProductCode, Description, "
                              "Quantity, UnitPrice, Extention, Taxable, ItemType, Warehouse, Status) SELECT %1 + i, %2, "
                              "'000001tr', i * 13 + 1, 'Item ' || (i * 13 + 1), 'Part', 1, 4, 4, 'N', 2, 1, 0 FROM ")
                   .arg(kInvoiceLines)
                   .arg(kTransferKey)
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
        if (!used.endsWith(QLatin1String("in 100000 invoices")))
            state.SkipWithError(qPrintable(used));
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
        if (r.rows == 0)
            state.SkipWithError("no open lines");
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
        if (r.rows == 0)
            state.SkipWithError("no lines");
        benchmark::DoNotOptimize(r.rows);
    }
}

QString transferFile()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("transfer.xml"));
    if (!QFile::exists(path))
        Module1::WriteDocumentXml(QStringLiteral("Transfer"), kTransferKey, path);
    return path;
}

void BM_LoadTransferFile(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const QString path = transferFile();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<WorkOrders::WorkOrderDocument>();
        doc->pbRegim = QStringLiteral("Transfer");
        if (!doc->Form_Load())
            state.SkipWithError("new transfer failed");
        WorkOrders::TransferXmlLoader loader(*doc);
        loader.ask = [](const QString &) { return true; };
        loader.message = [&state](const QString &t) { state.SkipWithError(qPrintable(t)); };
        state.ResumeTiming();
        if (loader.loadFile(path) != WorkOrders::TransferXmlLoader::Outcome::Loaded || doc->lineCount() != kTransferLines)
            state.SkipWithError("load failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// Part of the load: the file read into its rowsets.
void BM_ReadTransferRowsets(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const QString path = transferFile();
    for (auto _ : state) {
        Exchange::DocumentFile file;
        if (Exchange::readDocumentFile(path, file) != Exchange::ReadOutcome::Read)
            state.SkipWithError("read failed");
    }
}

// Yardstick: the same file read token by token with the XML stream reader,
// every attribute's value and every text taken.
void BM_ParseTransferFile(benchmark::State &state, const char *engine)
{
    if (!use(state, engine))
        return;
    const QString path = transferFile();
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("no file");
        QXmlStreamReader in(&f);
        qint64 attributes = 0;
        qint64 characters = 0;
        while (!in.atEnd()) {
            const QXmlStreamReader::TokenType t = in.readNext();
            if (t == QXmlStreamReader::StartElement) {
                const QXmlStreamAttributes a = in.attributes();
                attributes += a.size();
                for (const QXmlStreamAttribute &v : a)
                    characters += v.value().size();
            } else if (t == QXmlStreamReader::Characters) {
                characters += in.text().size();
            }
        }
        if (in.hasError() || attributes < kTransferLines)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(attributes);
        benchmark::DoNotOptimize(characters);
    }
}

}

#define TRO_TRANSFER_BENCHES(engine)                                                                                     \
    BENCHMARK_CAPTURE(BM_TemplateInUse, engine, #engine)->Unit(benchmark::kMillisecond);                                \
    BENCHMARK_CAPTURE(BM_TemplateNotInUse, engine, #engine)->Unit(benchmark::kMillisecond);                             \
    BENCHMARK_CAPTURE(BM_OpenOrderLines, engine, #engine)->Unit(benchmark::kMillisecond);                               \
    BENCHMARK_CAPTURE(BM_BareOrderLines, engine, #engine)->Unit(benchmark::kMillisecond);                               \
    BENCHMARK_CAPTURE(BM_LoadTransferFile, engine, #engine)->Unit(benchmark::kMillisecond);                             \
    BENCHMARK_CAPTURE(BM_ReadTransferRowsets, engine, #engine)->Unit(benchmark::kMillisecond);                          \
    BENCHMARK_CAPTURE(BM_ParseTransferFile, engine, #engine)->Unit(benchmark::kMillisecond);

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
