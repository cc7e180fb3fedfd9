// Label sheets and barcode scans:
//  - a sheet of 2,000 EAN-13 labels (60 x 40 mm, two columns) printed to a
//    PDF writer, against a bare QPainter loop drawing the same outlines, bars
//    and texts onto the same kind of PDF writer;
//  - one scan (the item lookup and AddItem into a sales document) on a
//    database of 50,000 items, on a database file and (with TRO_PG_CONNINFO)
//    on a server database, against the bare item query. The query plan of
//    the lookup is printed before timing.

#include "bench/BenchDatabase.h"
#include "core/Module1.h"
#include "encoders/labels/LabelDesign.h"
#include "items/ScanBarCode.h"
#include "rendering/LabelSheet.h"
#include "sales/SalesDocument.h"
#include "sales/SalesLineCommands.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include "BenchSize.h"

namespace {

const int kItems = BenchSize::pick(50000, 500);

Rendering::LabelSheetSource sheet()
{
    LabelDesign d;
    d.printableSize = [] { return QSizeF(11906, 16838); };
    d.pbProductCode = QStringLiteral("400638133393");
    d.pbInvDescription = QStringLiteral("Hex bolt M8 x 40, zinc plated");
    d.pbSalesPrice = QStringLiteral("0.25");
    d.Form_Load();
    d.optBarCode = 0;
    d.txtQuantity = QStringLiteral("2000");
    d.chkTwoCol = true;
    d.UpdateLabel();
    return Rendering::LabelSheetSource::from(d);
}

void BM_LabelSheetPdf(benchmark::State &state)
{
    const Rendering::LabelSheetSource source = sheet();
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        Rendering::PrintLabelSheet(writer, source, 1, 9999);
        bytes = buffer.size();
    }
    state.counters["bytes"] = double(bytes);
}

// Yardstick: the same outlines, bars and texts, laid out beforehand, drawn
// by a plain loop.
void BM_BarePainterPdf(benchmark::State &state)
{
    const Rendering::LabelSheetSource source = sheet();
    QPdfWriter probe(QStringLiteral("/dev/null"));
    probe.setPageSize(QPageSize(QPageSize::A4));
    probe.setPageMargins(QMarginsF(0, 0, 0, 0));
    const Rendering::LabelSheetGeometry g = Rendering::labelSheetGeometry(source, Rendering::paperHeightTwips(probe));
    const Rendering::LabelTextWidth width = Rendering::labelTextWidth();
    QList<Rendering::LabelPageLayout> pages;
    for (int p = 1; p <= g.pageCount; ++p)
        pages << Rendering::layoutLabelPage(source, g, p, 1.0, 2, width);
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        const double s = 1200.0 / 1440.0;
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(8);
        p.setFont(font);
        p.setPen(QPen(Qt::black, 2));
        bool first = true;
        for (const auto &page : pages) {
            if (!first)
                writer.newPage();
            first = false;
            for (const auto &label : page.labels) {
                const QRect r = label.outlineRect;
                p.drawRect(QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s));
                for (const auto &b : label.bars)
                    p.fillRect(QRectF(b.x1 * s, b.y1 * s, (b.x2 - b.x1) * s, (b.y2 - b.y1) * s), Qt::black);
                for (const auto &t : label.texts)
                    p.drawText(QPointF(t.x * s, t.y * s + 100), t.text);
            }
        }
        p.end();
        bytes = buffer.size();
    }
    state.counters["bytes"] = double(bytes);
}

QString series(int count)
{
    return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) SELECT i FROM n) AS s").arg(count);
}

void fill(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Shop', '_Company')"));
    c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice) "
                              "SELECT i, '4006' || (100000000 + i), 'N' || i, 'Item ' || i, 'Description ' || i, 2, i % 2, i % 100 + 0.99 FROM ")
               + series(kItems));
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

const QString lookUpSql = QStringLiteral("select ProductKey, InvDescription, PODescription from Product WHERE ProductCode = ? OR ProductName = ?");

void printPlan(const QString &engine)
{
    static QStringList printed;
    if (printed.contains(engine))
        return;
    printed << engine;
    const bool server = Module1::mConn->engine() == ado::Engine::PostgreSQL;
    const QString explain = server ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
    ado::Recordset r;
    r.Open(explain + lookUpSql, Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly,
           {QStringLiteral("4006100000777"), QStringLiteral("4006100000777")});
    std::fprintf(stderr, "plan of the scan lookup (%s):\n", qPrintable(engine));
    while (!r.EOF_()) {
        std::fprintf(stderr, "  %s\n", qPrintable(r.value(r.fieldCount() - 1).toString()));
        r.MoveNext();
    }
}

QString codeOf(int i)
{
    return QStringLiteral("4006%1").arg(100000000 + (i * 7919) % 200 * 211 % kItems + 1);
}

// One scan: the lookup and AddItem of a sales document (200 items scanned in
// turn, so after the first round every scan raises a line).
void BM_Scan(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fill))
        return;
    printPlan(QString::fromLatin1(engine));
    Sales::SalesDocument d;
    if (!d.Form_Load()) {
        state.SkipWithError("load failed");
        return;
    }
    Sales::LineCommands commands(d);
    ScanBarCode scan;
    scan.pbRegim = QStringLiteral("Invoice");
    scan.playSound = [](const QString &) {};
    scan.addItem = [&](int key) {
        commands.currentRow = 0;   // an existing line of the item is looked for from the top
        return commands.AddItem(key, false, 1, QString(), 0, 0) ? ScanBarCode::Added::Yes : ScanBarCode::Added::Refused;
    };
    int i = 0, added = 0;
    for (auto _ : state)
        added += scan.enter(codeOf(i++)).added ? 1 : 0;
    state.counters["lines"] = d.lineCount();
    if (added != i)
        state.SkipWithError("a scan added nothing");
}

// Yardstick: the bare lookup query.
void BM_BareLookUp(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fill))
        return;
    int i = 0;
    for (auto _ : state) {
        const QString code = codeOf(i++);
        benchmark::DoNotOptimize(Module1::mConn->query(lookUpSql, {code, code}));
    }
}

}

BENCHMARK(BM_BarePainterPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelSheetPdf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareLookUp, sqlite, "sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Scan, sqlite, "sqlite")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareLookUp, postgres, "postgres")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Scan, postgres, "postgres")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    BenchDatabase::release();
    benchmark::Shutdown();
    return 0;
}
