// Print of a sales document from its editor, as the user runs it: from the
// Print command (print without preview) to the written PDF file, the
// document then marked printed and saved. Invoices of 500 and 5,000 lines on
// the default invoice layout.
//
// Targets: BM_PrintCommand/500 at most 1 s; BM_PrintCommand/5000 at most
// 11x BM_PrintCommand/500 (the time grows linearly with the lines).
// Yardstick, same run: BM_LayoutToPdf, the same document laid out by the
// template preview and painted into a PDF printer, without the editor.

#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "bench/BenchDatabase.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "rendering/PagePainting.h"
#include "rendering/TemplatePreview.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "templates/defaults/DefaultLayouts.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include "BenchSize.h"

namespace {

using BenchDatabase::series;

// Invoice "I500" (key 1) and "I5000" (key 2) on template 1.
void fillPrintRows(const ado::ConnectionPtr &c)
{
    c->BeginTrans();
    BenchDatabase::addInvoiceParties(c);
    c->Execute(QStringLiteral("INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1, 'Our Shop', '_Company')"));
    // Both texts are bound as parameters, so quotes and line breaks in them need no escaping. Key
    // 1 is the TemplateKey that both invoices below carry.
    c->Execute(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) "
                              "VALUES (1, 'Invoice', 'Standard', ?, ?, 0)"),
               {ModuleSQL::DefaultInvoiceLayout(),
                QStringLiteral("scrHead,check,0,1,Invoice\r\nscrHead,check,26,1,Item\r\nscrHead,check,29,1,Quantity\r\n"
                               "scrHead,check,31,1,Amount\r\n")});
    for (int k : {1, 2}) {
        const int lines = k == 1 ? 500 : 5000;
        // The total equals the sum of the lines, each with an extension of 2 * 3.5 = 7: 3,500 for
        // 500 lines and 35,000 for 5,000.
        c->Execute(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, "
                                  "ExchangeRate, Total, TemplateKey) VALUES (?, ?, 0, '2024-01-01 00:00:00', 1, 0, 1, 1, 1, ?, 1)"),
                   {k, QStringLiteral("I%1").arg(lines), lines * 7.0});
        // The first arg() fills the invoice number and the second the key, and both must match the
        // header above. Item numbers repeat after 1,000 lines, while the description carries the
        // line number and so differs on each line.
        c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, "
                                  "UnitPrice, Extention, Serial) SELECT 'I%1', %2, i % 1000 + 1, 'P' || (i % 1000 + 1), "
                                  "'Hexagon bolt M8 x ' || i, 2, 3.5, 7, '' FROM ").arg(lines).arg(k) + series(lines));
    }
    // Commit first, since the VACUUM that follows on PostgreSQL cannot run inside a transaction.
    c->CommitTrans();
    c->executeScript(c->engine() == ado::Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
}

// One folder for the whole process, made on the first call and deleted with the other statics at
// exit. Both PDF files of the benchmarks are written here.
QTemporaryDir &printFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// The common body of the two print benchmarks, which differ in the engine alone. It prepares the
// session, the setting and the printer, opens the invoice once and then times nothing but the
// Print command and the check of its file.
void printCommand(benchmark::State &state, const QString &engine)
{
    if (!BenchDatabase::use(state, engine, fillPrintRows))
        return;
    // Starts from a cleared session, so a login left by an earlier run of this function has no
    // influence.
    Module1::CurrentSession.reset();
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("PrintWithoutPreview"),
                          QStringLiteral("Invoice"), QStringLiteral("1"));
    const QString pdf = printFolder().filePath(QStringLiteral("invoice.pdf"));
    // The hook turns the preview's printer to a PDF file, so the run needs no installed printer.
    // It must be set before the first click on Print.
    Rendering::templatePreviewPrepared() = [&](Rendering::frmPreviewNew &p) {
        p.printer().setOutputFormat(QPrinter::PdfFormat);
        p.printer().setOutputFileName(pdf);
        p.printer().setPageSize(QPageSize(QPageSize::A4));
    };
    const int lines = int(state.range(0));
    Invoice w;
    // A line count other than 500 selects the invoice of 5,000 lines, so the registered arguments
    // must stay 500 and 5000.
    w.pbInvKey = lines == 500 ? 1 : 2;
    w.pbNew = false;
    if (!w.Form_Load()) {
        state.SkipWithError("the invoice does not load");
        return;
    }
    w.show();
    qint64 bytes = 0;
    for (auto _ : state) {
        // Removes the file of the previous iteration. Otherwise an old PDF would pass the size
        // check below although nothing was printed; for a missing file QFileInfo gives size 0.
        QFile::remove(pdf);
        w.cmdPrint_Click();
        bytes = QFileInfo(pdf).size();
        if (bytes == 0) {
            state.SkipWithError("no PDF was written");
            break;
        }
    }
    // The lambda refers to the local pdf, so it is taken out before that string goes away.
    Rendering::templatePreviewPrepared() = {};
    state.counters["bytes"] = double(bytes);
    state.counters["lines"] = lines;
}

// Builds a new layout and printer in each iteration, so the time covers layout and painting from
// the start. It runs on the database file only.
void BM_LayoutToPdf(benchmark::State &state)
{
    if (!BenchDatabase::use(state, QStringLiteral("sqlite"), fillPrintRows))
        return;
    const int lines = int(state.range(0));
    const QString pdf = printFolder().filePath(QStringLiteral("yardstick.pdf"));
    for (auto _ : state) {
        Rendering::TemplatePreview layout;
        // The document is chosen before Form_Load; PageCount is read after it. Keys and numbers
        // are parallel lists with one entry each.
        layout.pbRegim = QStringLiteral("Invoice");
        layout.PrintKeys = {lines == 500 ? 1 : 2};
        layout.PrintNumbers = {QStringLiteral("I%1").arg(lines)};
        layout.Form_Load();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // The painter starts the print job when it is constructed, so format, file name and page
        // size have to be set before this line.
        QPainter painter(&printer);
        for (qint32 page = 1; page <= layout.PageCount; ++page) {
            // A print job begins on its first page. newPage is therefore called between pages
            // only: twice for three pages, which leaves no blank page.
            if (page > 1)
                printer.newPage();
            Rendering::PagePainter(painter, 1.0).PaintPage(layout, page);
        }
        // Ends the print job, so that finishing the PDF belongs to the measured iteration.
        painter.end();
        state.counters["pages"] = layout.PageCount;
    }
}

void BM_PrintCommand(benchmark::State &state)
{
    printCommand(state, QStringLiteral("sqlite"));
}

void BM_PrintCommandServer(benchmark::State &state)
{
    printCommand(state, QStringLiteral("postgres"));
}

// Real time is used because waiting for the disk or the server does not show in the CPU time of
// this process.
BENCHMARK(BM_LayoutToPdf)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintCommand)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintCommandServer)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char **argv)
{
    // Declared before the application object and so destroyed after it; the folder outlives
    // whatever the application still writes on its way out.
    QTemporaryDir folder;
    qputenv("TRO_PROGRAM_DIR", folder.path().toUtf8());
    qputenv("TRO_USER_STORE", folder.filePath(QStringLiteral("store.ini")).toUtf8());
    qputenv("TRO_USER_FILES", folder.filePath(QStringLiteral("files")).toUtf8());
    // Qt reads the platform name while QApplication is constructed, so it must be set before that.
    // The offscreen platform shows the editor window without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerSalesCommands(CommandRegistry::instance(), AppContext::current());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Released while the application object still exists.
    BenchDatabase::release();
    return 0;
}
