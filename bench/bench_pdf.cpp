// PDF writer speed: a 1,000-page text document with a table on every page
// (a title, 40 rows of 5 columns with right-aligned amounts, ruled lines),
// written uncompressed to memory. The yardstick is libharu writing the same
// content in the same run; compare the pages/s counters.
#include "BenchSize.h"
#include "encoders/pdf/PDFPrinter.h"
#include "encoders/pdf/PdfFormat.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>

#ifdef HAVE_HPDF
#include <hpdf.h>
#endif

namespace {

// Draws one invoice-like table with two PDF writers and reports pages per second and output size
// for each. Both loops take their cell texts from cellText and their positions from the constants
// below, so the two documents carry the same table. Positions count down from the top of the page;
// the libharu loop turns each one round, because that library counts up from the bottom. Every
// timed pass covers a whole document, from creating the writer to reading the finished size.
const int kPages = BenchSize::pick(1000, 10);
constexpr int kRows = 40;
constexpr double kTop = 80;
constexpr double kRowHeight = 16;
// Six edges bound five columns: column col lies between entry col and entry col + 1, so the list
// needs one entry more than there are columns.
const double kColumns[] = {40, 110, 330, 400, 480, 555};

// Both benchmarks call this inside the timed loop, so its cost weighs on both alike. Row 5 of page
// 3 gives 305, the article text, quantity 5 % 7 + 1 = 6, price 17.50 and amount 105.00.
QString cellText(int page, int row, int col)
{
    switch (col) {
    case 0: return QString::number(page * 100 + row);
    case 1: return QStringLiteral("Article n° %1 – café crème").arg(row);
    case 2: return QString::number(row % 7 + 1);
    case 3: return QString::number(12.5 + row, 'f', 2);
    default: return QString::number((12.5 + row) * (row % 7 + 1), 'f', 2);
    }
}

void BM_PDFPrinter(benchmark::State &state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        PDFPrinter pdf;
        pdf.setMessageHandler([](const PDFPrinter::Message &) {});
        pdf.PDFSetUnit(0);
        pdf.PDFOrientation(1);
        pdf.PDFBeginDoc();
        pdf.PDFSetLineWidth(0.5);
        for (int page = 1; page <= kPages; ++page) {
            // Only pages after the first are opened here; the first is drawn on straight after
            // PDFBeginDoc.
            if (page > 1) {
                pdf.PDFEndPage();
                pdf.PDFNewPage();
            }
            pdf.PDFSetFont(0, 14, 2);
            pdf.PDFTextOut(QStringLiteral("Invoice %1 – page %2").arg(10000 + page).arg(page), 40, 50);
            pdf.PDFSetFont(0, 9, 0);
            for (int row = 0; row < kRows; ++row) {
                const double y = kTop + row * kRowHeight;
                for (int col = 0; col < 5; ++col) {
                    const double x = kColumns[col] + 3;
                    // Three units stay free on each side of a cell. Column 2 runs from 330 to 400,
                    // so its text box starts at 333, is 64 wide and ends at 397.
                    const double w = kColumns[col + 1] - kColumns[col] - 6;
                    pdf.PDFTextOut(cellText(page, row, col), x, y + 11, col >= 2 ? 1 : 0, float(w));
                }
                pdf.PDFDrawLineHor(kColumns[0], y, kColumns[5] - kColumns[0]);
            }
            // Each row draws only its upper line, so the table is closed here, at 80 + 40 * 16 =
            // 720.
            pdf.PDFDrawLineHor(kColumns[0], kTop + kRows * kRowHeight, kColumns[5] - kColumns[0]);
            for (double x : kColumns)
                pdf.PDFDrawLineVer(x, kTop, kRows * kRowHeight);
        }
        pdf.PDFEndDoc();
        bytes = size_t(pdf.fileSize());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PDFPrinter)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);

#ifdef HAVE_HPDF
void errorHandler(HPDF_STATUS error, HPDF_STATUS detail, void *)
{
    std::fprintf(stderr, "libharu error %04X %u\n", unsigned(error), unsigned(detail));
}

void BM_libharu(benchmark::State &state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        HPDF_Doc pdf = HPDF_New(errorHandler, nullptr);
        HPDF_SetCompressionMode(pdf, HPDF_COMP_NONE);
        HPDF_Font bold = HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding");
        HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
        for (int page = 1; page <= kPages; ++page) {
            HPDF_Page p = HPDF_AddPage(pdf);
            HPDF_Page_SetWidth(p, 595);
            HPDF_Page_SetHeight(p, 842);
            HPDF_Page_SetLineWidth(p, 0.5);
            const double H = 842;
            HPDF_Page_BeginText(p);
            HPDF_Page_SetFontAndSize(p, bold, 14);
            const QByteArray title = QStringLiteral("Invoice %1 – page %2").arg(10000 + page).arg(page).toLatin1();
            HPDF_Page_TextOut(p, 41, HPDF_REAL(H - 50), title.constData());
            HPDF_Page_EndText(p);
            for (int row = 0; row < kRows; ++row) {
                const double y = kTop + row * kRowHeight;
                HPDF_Page_BeginText(p);
                HPDF_Page_SetFontAndSize(p, regular, 9);
                for (int col = 0; col < 5; ++col) {
                    const QByteArray text = PdfFormat::toWinAnsi(cellText(page, row, col));
                    double x = kColumns[col] + 3;
                    if (col >= 2) {
                        const double w = kColumns[col + 1] - kColumns[col] - 6;
                        // TextOut places text by its left end, so right alignment needs the
                        // measured width, which depends on the font set above. In column 3 a text
                        // 30 wide moves from 403 to 403 + 74 - 30 = 447.
                        x += w - HPDF_Page_TextWidth(p, text.constData());
                    }
                    HPDF_Page_TextOut(p, HPDF_REAL(x + 1), HPDF_REAL(H - (y + 11)), text.constData());
                }
                // The text object must be closed before the path calls that follow; libharu
                // refuses them inside it.
                HPDF_Page_EndText(p);
                HPDF_Page_MoveTo(p, HPDF_REAL(kColumns[0]), HPDF_REAL(H - y));
                HPDF_Page_LineTo(p, HPDF_REAL(kColumns[5]), HPDF_REAL(H - y));
                HPDF_Page_Stroke(p);
            }
            const double bottom = kTop + kRows * kRowHeight;
            HPDF_Page_MoveTo(p, HPDF_REAL(kColumns[0]), HPDF_REAL(H - bottom));
            HPDF_Page_LineTo(p, HPDF_REAL(kColumns[5]), HPDF_REAL(H - bottom));
            HPDF_Page_Stroke(p);
            for (double x : kColumns) {
                HPDF_Page_MoveTo(p, HPDF_REAL(x), HPDF_REAL(H - kTop));
                HPDF_Page_LineTo(p, HPDF_REAL(x), HPDF_REAL(H - bottom));
                HPDF_Page_Stroke(p);
            }
        }
        // The stream size can be read only after saving and before HPDF_Free, which releases the
        // document with its pages, fonts and stream.
        HPDF_SaveToStream(pdf);
        bytes = HPDF_GetStreamSize(pdf);
        HPDF_Free(pdf);
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_libharu)->Unit(benchmark::kMillisecond)->Apply(BenchSize::leastTime<2000>);
#endif

}  // namespace

BENCHMARK_MAIN();
