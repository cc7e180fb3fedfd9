// The report outputs on 100,000 rows of 12 columns (six texts, six numbers)
// on a database file and (with TRO_PG_CONNINFO) a server database:
//  - the CSV file against `sqlite3 -csv` (on the server `psql --csv`) writing
//    the same query to a file;
//  - the workbook against a bare libxlsxwriter loop (constant memory) writing
//    the same cells from the same rows;
//  - the banded report paged for 10,000 and 100,000 rows (paging must stay
//    linear), and paged with every page's texts laid out in turn.

#include "reports/ReportCsv.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPages.h"
#include "reports/ReportWorkbook.h"
#include "rendering/PagePainting.h"
#include "rendering/PdfExport.h"

// The fresh-database helper of the tests (plain Qt Core and libpq/sqlite).
#include "testsupport/TestDatabase.h"

#include "bench/BenchDatabase.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <xlsxwriter.h>
#include "BenchSize.h"

namespace {

// The same pair of sizes is passed to Arg for the larger paging runs at the bottom, so their limit
// clause asks for exactly as many rows as fillRows made. Change both together.
const int kRows = BenchSize::pick(100000, 1000);
// Must match the select list of kSelect, whose first six columns are texts. BM_XlsxYardstick and
// placed() tell texts from numbers by an index below 6.
constexpr int kColumns = 12;

// Created on the first call and shared by the benchmarks, which write under fixed names, so a
// later iteration reuses the path of the one before. The folder and its files go when the static
// is destroyed at program exit.
QTemporaryDir &outFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// Handed to BenchDatabase::use as the filling step. One INSERT … SELECT derives each row from its
// number i, so both engines get the same data: i = 1000 gives 'Item 1000', 'Dept 0', 'Smith, John
// 0', 'Model 76', n1 = 250, n4 = 2000 and k = 1000. The comma in 'Smith, John' makes CSV output
// quote that field.
void fillRows(const ado::ConnectionPtr &c)
{
    c->Execute(QStringLiteral("CREATE TABLE BenchRows (c1 TEXT, c2 TEXT, c3 TEXT, c4 TEXT, c5 TEXT, c6 TEXT, "
                              "n1 DOUBLE PRECISION, n2 DOUBLE PRECISION, n3 DOUBLE PRECISION, n4 DOUBLE PRECISION, "
                              "n5 DOUBLE PRECISION, n6 DOUBLE PRECISION, k INTEGER)"));
    c->BeginTrans();
    c->Execute(QStringLiteral("INSERT INTO BenchRows SELECT 'Item ' || i, 'Description of item ' || i, 'Dept ' || (i % 40), "
                              "'Smith, John ' || (i % 1000), 'Model ' || (i % 77), 'Serial ' || i, i * 0.25, i % 100, "
                              "(i % 1000) * 1.5, i * 2.0, 3.125, i % 7, i FROM ")
               + BenchDatabase::series(kRows));
    c->CommitTrans();
    // Refreshes the planner's statistics once the rows are committed. The table gets no index on
    // k, so the sort by k is part of the cost of each query that reads it.
    c->executeScript(QStringLiteral("ANALYZE"));
}

// The paging benchmarks append " limit N" to this text, so it has to end with the order by clause
// and carry no semicolon. The order by k makes a shorter run read the first rows of a longer one.
const QString kSelect = QStringLiteral("select c1,c2,c3,c4,c5,c6,n1,n2,n3,n4,n5,n6 from BenchRows order by k");

// Dereferences the sqlite entry directly, so it is called after BenchDatabase::use has succeeded
// for that engine.
QString fileOf()
{
    return BenchDatabase::made()[QStringLiteral("sqlite")]->filePath();
}

// Each iteration pays for starting the process, opening the database, sorting and writing. The
// work happens in a child process, so the wall time is the figure to compare, not the CPU time of
// this process.
void BM_CsvYardstickSqlite3(benchmark::State &state)
{
    if (!BenchDatabase::use(state, QStringLiteral("sqlite"), fillRows))
        return;
    const QString out = outFolder().filePath(QStringLiteral("yard.csv"));
    for (auto _ : state) {
        QProcess p;
        // The child writes straight into the file, without its output passing through this
        // process, and the file is truncated at each start.
        p.setStandardOutputFile(out);
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), fileOf(), kSelect});
        // -1 waits without a limit; the default of 30 seconds could cut off a slow run.
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            // SkipWithError records the failure but does not leave the loop, so the break is
            // needed.
            state.SkipWithError("sqlite3 failed");
            break;
        }
    }
    state.counters["bytes"] = double(QFileInfo(out).size());
}

// Yardstick on the server: psql writing the same query as CSV to a file.
void BM_CsvYardstickPsql(benchmark::State &state)
{
    if (!BenchDatabase::use(state, QStringLiteral("postgres"), fillRows))
        return;
    // The database name is appended as a further keyword, so TRO_PG_CONNINFO has to be in the
    // keyword=value form, not a URI. Both values go through one arg call, which keeps a percent
    // sign within the first from being taken for a place marker.
    const QString out = outFolder().filePath(QStringLiteral("yard-server.csv"));
    const QString conninfo = QStringLiteral("%1 dbname=%2").arg(qEnvironmentVariable("TRO_PG_CONNINFO"),
                                                                BenchDatabase::made()[QStringLiteral("postgres")]->databaseName());
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(out);
        // -X skips the user's psqlrc and -q drops informational messages, so the file receives
        // just the query's result.
        p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("--csv"),
                                         QStringLiteral("-d"), conninfo, QStringLiteral("-c"), kSelect});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            state.SkipWithError("psql failed");
            break;
        }
    }
    state.counters["bytes"] = double(QFileInfo(out).size());
}

// The query sits inside the loop because the command-line yardsticks read the rows as well.
// Subtracting the time of BM_CsvQueryOnly leaves roughly the cost of writing.
void BM_Csv(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillRows))
        return;
    const QString out = outFolder().filePath(QStringLiteral("report.csv"));
    // One caption for each column of kSelect, in the same order.
    const QStringList captions = {"Item", "Description", "Department", "Customer", "Model", "Serial",
                                  "Quantity", "Count", "Price", "Amount", "Rate", "Days"};
    for (auto _ : state) {
        const ado::QueryResult rows = Module1::mConn->query(kSelect);
        QString error;
        if (!Reports::writeCsvFile(out, captions, rows, &error)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["bytes"] = double(QFileInfo(out).size());
}

// Reading the rows alone (what the CSV benchmark spends before writing).
void BM_CsvQueryOnly(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillRows))
        return;
    for (auto _ : state) {
        const ado::QueryResult rows = Module1::mConn->query(kSelect);
        benchmark::DoNotOptimize(rows.rows);
    }
}

// The rows read once, outside the timing of the workbook benchmarks.
const ado::QueryResult &readRows()
{
    // Initialised by the first call, on the connection then in use, and never read again. A caller
    // on a second engine would get the rows of the first one.
    static const ado::QueryResult rows = Module1::mConn->query(kSelect);
    return rows;
}

void BM_XlsxYardstick(benchmark::State &state)
{
    if (!BenchDatabase::use(state, QStringLiteral("sqlite"), fillRows))
        return;
    const ado::QueryResult &rows = readRows();
    const QByteArray path = outFolder().filePath(QStringLiteral("yard.xlsx")).toUtf8();
    // The options take a non-const char pointer, hence a byte array of its own, which has to stay
    // alive while the workbook is open.
    QByteArray tmp = outFolder().path().toUtf8();
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In this mode libxlsxwriter flushes a row when a later one begins, so cells have to be
        // written row by row; swapping the two loops below would lose cells.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmp.data();
        lxw_workbook *book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        for (qsizetype r = 0; r < rows.rows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                // Data starts at zero-based row 4, so r = 0 lands in sheet row 5 and the last of
                // 100,000 rows in row 100,004.
                const QVariant v = rows.value(r, c);
                if (c < 6)
                    worksheet_write_string(sheet, lxw_row_t(r + 4), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
                else
                    worksheet_write_number(sheet, lxw_row_t(r + 4), lxw_col_t(c), v.toDouble(), nullptr);
            }
        // Closing assembles the file and frees the book with its sheet, so it belongs inside the
        // timed loop and neither pointer may be used afterwards.
        workbook_close(book);
    }
}

// Builds the flat layout and, in step with it, the column list that the paging and workbook code
// read. Column positions start at 1 while i starts at 0. With sums, the six number columns get
// totals 1 to 6: i = 6 is column 7 with total 1, i = 11 is column 12 with total 6.
Reports::PlacedReport placed(bool sums)
{
    Reports::PlacedReport p;
    p.layout = Reports::ReportLayout::flatDesign();
    Reports::ReportPlacement placement;
    const QStringList names = {"c1", "c2", "c3", "c4", "c5", "c6", "n1", "n2", "n3", "n4", "n5", "n6"};
    int total = 0;
    for (int i = 0; i < kColumns; ++i) {
        const QString type = i < 6 ? Reports::TypeStr : (i % 2 ? Reports::TypeNum : Reports::TypeNum2);
        placement.PlaceFlatColumn(p.layout, i + 1, names[i], 6, names[i], type);
        Reports::PlacedColumn c{names[i], names[i], type};
        if (sums && i >= 6) {
            placement.PlaceFlatTotal(p.layout, i + 1, ++total, names[i]);
            // The column carries the same number as the total placed in the layout, which ties the
            // two together.
            c.summed = true;
            c.total = total;
        }
        p.columns.push_back(c);
    }
    return p;
}

// The rows are queried before the loop, as in BM_XlsxYardstick, so both time the writing and not
// the reading.
void BM_Workbook(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillRows))
        return;
    Reports::ReportData data;
    data.rows = Module1::mConn->query(kSelect);
    const Reports::PlacedReport report = placed(true);
    Reports::WorkbookReport in;
    // The input holds plain pointers, so report and data have to outlive the calls in the loop.
    in.report = &report;
    in.data = &data;
    // A fixed date keeps the output independent of the day of the run.
    in.today = QDate(2024, 3, 15);
    const QString path = outFolder().filePath(QStringLiteral("report.xlsx"));
    for (auto _ : state) {
        QString error;
        if (!Reports::writeReportWorkbook(path, in, &error)) {
            state.SkipWithError("workbook failed");
            break;
        }
    }
}

// The argument of the run is the row limit. Rows and layout are prepared once, while the page
// lists and page state are new in each iteration, so paging starts from nothing every time.
void BM_Paging(benchmark::State &state, const char *engine)
{
    if (!BenchDatabase::use(state, QString::fromLatin1(engine), fillRows))
        return;
    auto data = std::make_shared<Reports::ReportData>();
    data->rows = Module1::mConn->query(kSelect + QStringLiteral(" limit %1").arg(state.range(0)));
    const auto report = std::make_shared<const Reports::PlacedReport>(placed(true));
    qint32 pages = 0;
    for (auto _ : state) {
        Rendering::PageLists lists;
        Rendering::PageState pageState;
        Reports::renderReport(report, data, 15120, 11520, QDate(2024, 3, 15), lists, pageState);
        pages = pageState.PageCount;
    }
    state.counters["pages"] = double(pages);
}

// Paging, then every page's texts laid out one page at a time, as printing
// and the PDF export read them.
void BM_PagingAndEveryPage(benchmark::State &state)
{
    if (!BenchDatabase::use(state, QStringLiteral("sqlite"), fillRows))
        return;
    auto data = std::make_shared<Reports::ReportData>();
    data->rows = Module1::mConn->query(kSelect + QStringLiteral(" limit %1").arg(state.range(0)));
    const auto report = std::make_shared<const Reports::PlacedReport>(placed(true));
    qint64 texts = 0;
    for (auto _ : state) {
        Rendering::PageLists lists;
        Rendering::PageState pageState;
        Reports::renderReport(report, data, 15120, 11520, QDate(2024, 3, 15), lists, pageState);
        Rendering::PageLists scratch;
        // Reset in each iteration, so the counter gives the texts of one pass and not a sum over
        // iterations.
        texts = 0;
        // Pages count from 1. One entry of each page's PageTexts is left out of the count.
        for (qint32 p = 1; p <= pageState.PageCount; ++p)
            texts += lists.ElementsOf(p, scratch).PageTexts.size() - 1;
        benchmark::DoNotOptimize(texts);
    }
    state.counters["texts"] = double(texts);
}

// The PDF of the whole report (every page laid out and written), and the
// same pages printed to a PDF file through the printer's painter; the
// counters give the pages each file holds, as qpdf counts them.
void BM_PdfAndPrint(benchmark::State &state)
{
    // A single time covers three steps: paging the report, exporting it and painting it again
    // through QPrinter.
    if (!BenchDatabase::use(state, QStringLiteral("sqlite"), fillRows))
        return;
    auto data = std::make_shared<Reports::ReportData>();
    data->rows = Module1::mConn->query(kSelect + QStringLiteral(" limit %1").arg(state.range(0)));
    const auto report = std::make_shared<const Reports::PlacedReport>(placed(true));
    const QString pdfPath = outFolder().filePath(QStringLiteral("report.pdf"));
    const QString printPath = outFolder().filePath(QStringLiteral("printed.pdf"));
    qint32 pages = 0;
    for (auto _ : state) {
        Rendering::PageLists lists;
        Rendering::PageState pageState;
        Reports::renderReport(report, data, 15120, 11520, QDate(2024, 3, 15), lists, pageState);
        pages = pageState.PageCount;
        Rendering::PdfExport pdf;
        pdf.workFolder = outFolder().path();
        pdf.landscape = true;
        QString error;
        if (!pdf.Export(lists, pages, [&] { return pdfPath; }, &error)) {
            state.SkipWithError("PDF failed");
            break;
        }
        // The file format, name and orientation have to be set before painter.begin, which starts
        // the print job with them.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printPath);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter;
        if (!painter.begin(&printer)) {
            state.SkipWithError("printer failed");
            break;
        }
        // begin has already opened the first page, so newPage is called from page 2 on; calling it
        // for page 1 would leave a blank sheet in front.
        for (qint32 p = 1; p <= pages; ++p) {
            if (p > 1)
                printer.newPage();
            Rendering::PagePainter(painter, 1.0).PaintPage(lists, p);
        }
        // Ending the painter completes the PDF file, which has to happen before qpdf reads it
        // below.
        painter.end();
    }
    // Runs after the timed loop. Output that is not a number, or none at all, converts to 0.
    const auto count = [](const QString &file) {
        QProcess q;
        q.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), file});
        q.waitForFinished(600000);
        return q.readAllStandardOutput().trimmed().toDouble();
    };
    // The three counters agree when each page of the report reached both files.
    state.counters["pages"] = double(pages);
    state.counters["pdf_pages"] = count(pdfPath);
    state.counters["printed_pages"] = count(printPath);
}

// Benchmarks run in the order of registration. In BENCHMARK_CAPTURE the second argument becomes
// part of the name, as in BM_Csv/sqlite, and the third is passed as the engine.
BENCHMARK(BM_CsvYardstickSqlite3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Csv, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CsvQueryOnly, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxYardstick)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Workbook, sqlite, "sqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paging, sqlite, "sqlite")->Arg(BenchSize::pick(10000, 100))->Arg(BenchSize::pick(100000, 1000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvYardstickPsql)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Csv, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CsvQueryOnly, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Workbook, postgres, "postgres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paging, postgres, "postgres")->Arg(BenchSize::pick(100000, 1000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagingAndEveryPage)->Arg(BenchSize::pick(10000, 100))->Arg(BenchSize::pick(100000, 1000))->Unit(benchmark::kMillisecond);
// Setting the iterations replaces the library's own search for a repeat count, which would run
// this long pass more often.
BENCHMARK(BM_PdfAndPrint)->Arg(BenchSize::pick(100000, 1000))->Iterations(BenchSize::iterations(1))->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    // Qt reads the variable when the application object is constructed, so it has to be set before
    // that. A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Painting texts and laying out fonts needs a QGuiApplication; a QCoreApplication would not
    // do.
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    // Points the program's folder at a temporary one before a benchmark runs; it is removed when
    // main returns.
    qputenv("TRO_PROGRAM_DIR", home.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Called while the application object still exists.
    BenchDatabase::release();
    return 0;
}
