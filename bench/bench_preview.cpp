// Output of a laid-out invoice of 5,000 lines (about 150 pages, the default
// invoice layout): the PDF export through the project's PDF writer, and the
// same page model painted by Qt's own QPdfWriter (the yardstick, same run);
// and one page painted on the preview's image at 100 %.
//
// Compare BM_PdfExport with BM_QPdfWriterYardstick (target: at most 2x), and
// BM_PaintPage (target: at most 20 ms).

#include "bench/BenchDatabase.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/views/ViewInstaller.h"
#include "encoders/pdf/PDFPrinter.h"
#include "platform/Dialogs.h"
#include "rendering/PagePainting.h"
#include "rendering/PdfExport.h"
#include "rendering/TemplatePreview.h"
#include "templates/defaults/DefaultLayouts.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include "BenchSize.h"

namespace {

using BenchDatabase::series;

// Invoices "I500" (key 1) and "I5000" (key 2) with their lines over 1,000 items.
void fill(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    BenchDatabase::addInvoiceParties(c);
    for (int k : {1, 2}) {
        // The invoice number is built from the line count, so key 2 becomes "I5000"; invoice()
        // asks for exactly that pair, and a change here must be made there too.
        const int lines = k == 1 ? 500 : 5000;
        c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, CurrKey, Total, TemplateKey) "
                                  "VALUES (?, ?, 0, '2024-01-01 00:00:00', 1, 0, 1, 1000, 1)"),
                   {k, QStringLiteral("I%1").arg(lines)});
        // The space in "i % 1000" keeps arg() from taking it for a place marker. Items repeat
        // every 1,000 lines: i = 999 gives item 1000, i = 1000 gives item 1 again.
        c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, "
                                  "UnitPrice, Extention, Serial) SELECT 'I%1', %2, i % 1000 + 1, 'P' || (i % 1000 + 1), "
                                  "'Hexagon bolt M8 x ' || i, 2, 3.5, 7, '' FROM ").arg(lines).arg(k) + series(lines));
    }
    // Both invoices above carry TemplateKey 1, so this row must keep PKey 1.
    c->Execute(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) VALUES (1, 'Invoice', 'Standard', ?, 0)"),
               {ModuleSQL::DefaultInvoiceLayout()});
    c->CommitTrans();
    // Run after the commit, since PostgreSQL refuses VACUUM inside a transaction block.
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}


// Each benchmark calls this first and leaves before its timed loop when it returns false.
bool use(benchmark::State &state, const QString &engine)
{
    return BenchDatabase::use(state, engine, fill);
}

// The 5,000-line invoice laid out once for A4 portrait.
const Rendering::TemplatePreview &invoice()
{
    // Built on the first call and kept for the later benchmarks, so the layout work stays out of
    // their timed loops. Callers run use() beforehand, so that the database is ready, and fetch
    // the reference before the loop starts.
    static std::unique_ptr<Rendering::TemplatePreview> p;
    if (!p) {
        p = std::make_unique<Rendering::TemplatePreview>();
        p->pbRegim = QStringLiteral("Invoice");
        // The keys and numbers are set before Form_Load(), which works from them.
        p->PrintKeys = {2};
        p->PrintNumbers = {QStringLiteral("I5000")};
        p->Form_Load();
    }
    return *p;
}

QTemporaryDir &outFolder()
{
    // Shared by both PDF benchmarks, which write under different file names; the folder is deleted
    // with its contents when the program ends.
    static QTemporaryDir dir;
    return dir;
}

void BM_PdfExport(benchmark::State &state)
{
    if (!use(state, QStringLiteral("sqlite")))
        return;
    const Rendering::TemplatePreview &p = invoice();
    qsizetype bytes = 0;
    for (auto _ : state) {
        // A new printer and exporter each round, so no round continues the document of the one
        // before.
        PDFPrinter pdf;
        Rendering::PdfExport exporter;
        exporter.workFolder = outFolder().path();
        QString error;
        exporter.Build(pdf, p, p.PageCount, &error);
        pdf.PDFEndDoc(outFolder().filePath(QStringLiteral("export.pdf")), false);
        bytes = pdf.fileSize();
    }
    state.counters["pages"] = p.PageCount;
    state.counters["bytes"] = double(bytes);
}

void BM_QPdfWriterYardstick(benchmark::State &state)
{
    if (!use(state, QStringLiteral("sqlite")))
        return;
    const Rendering::TemplatePreview &p = invoice();
    for (auto _ : state) {
        QPdfWriter writer(outFolder().filePath(QStringLiteral("qt.pdf")));
        // Size and margins come before the painter starts, because the first page is already laid
        // out once painting begins. Zero margins put the painter's origin at the corner of the
        // sheet.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (qint32 page = 1; page <= p.PageCount; ++page) {
            // The writer opens with its first page ready, so a break before page 1 would leave a
            // blank sheet; 150 pages need 149 breaks.
            if (page > 1)
                writer.newPage();
            Rendering::PagePainter(painter, 1.0).PaintPage(p, page);
        }
        // Ending the painter completes the document, so that cost is timed as well.
        painter.end();
    }
    state.counters["pages"] = p.PageCount;
}

void BM_PaintPage(benchmark::State &state)
{
    if (!use(state, QStringLiteral("sqlite")))
        return;
    const Rendering::TemplatePreview &p = invoice();
    qint32 page = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Rendering::RenderPageImage(p, p, page, 1.0));
        // Steps through the pages and wraps round: of 150 pages, 149 leads to 150 and 150 back to
        // 1. The max() avoids a division by zero when there are no pages.
        page = page % std::max(1, p.PageCount) + 1;
    }
}

BENCHMARK(BM_PdfExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPdfWriterYardstick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPage)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    // Set before any benchmark runs; the folder is local to main and so outlasts them all.
    qputenv("TRO_PROGRAM_DIR", folder.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Released while the application object still exists, as app is destroyed only when main
    // returns.
    BenchDatabase::release();
    return 0;
}
