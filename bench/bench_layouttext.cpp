// Reading and writing the print layout text of designs of 500 to 8,000
// elements (a sixth of each kind but more labels and fields, as real layouts
// have), in the database form. bytes_per_second counts one byte per character
// of layout text, as the files hold it.
//
// Yardstick, measured in the same run on the same text: splitting it into
// records and fields with QString::split, the least any reader must do.
// Compare BM_Read/2000 and BM_Write/2000 with BM_Split/2000; time against the
// element count shows whether the growth is linear.

#include "templates/layout/LayoutText.h"

#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

using namespace Layout;

// Builds the same design for the same count on every call, so BM_Read and BM_Split at one size
// work on identical text. Eight elements in a row give three labels, two fields, a shape, a line
// and either an image or a barcode. 2000 elements thus make 750 labels, 500 fields, 250 shapes,
// 250 lines, 125 images and 125 barcodes.
LayoutDesign makeDesign(int elements)
{
    LayoutDesign d;
    d.kind = QStringLiteral("Invoice");
    const Band bands[] = {Band::Head, Band::ItemHead, Band::Item, Band::Footer};
    for (int i = 0; i < elements; ++i) {
        // The kind repeats every 8 elements and the band every 4, so a kind keeps to fixed bands:
        // shapes (5, 13, ...) land in ItemHead, lines (6, 14, ...) in Item, images and barcodes in
        // Footer.
        const Band band = bands[i % 4];
        // Spreads the positions and wraps them into range: element 100 gets top 3700 % 3000 = 700
        // and left 11300 % 9000 = 2300.
        const int top = (i * 37) % 3000, left = (i * 113) % 9000;
        switch (i % 8) {
        case 0: case 1: case 2: {
            LayoutLabel l;
            l.band = band;
            // Taken before the append, so the index counts from 1 within each kind, not across the
            // whole design.
            l.index = d.labels.size() + 1;
            l.top = top;
            l.left = left;
            l.height = 288;
            l.width = 1296;
            l.bold = i % 3 == 0;
            // Every fifth element number gets a text holding a comma and a line break, the two
            // separators BM_Split cuts at, so writer and reader also meet them inside a value.
            l.text = i % 5 == 0 ? QStringLiteral("Payment, Details\r\nsecond line") : QStringLiteral("Unit Price");
            d.labels << l;
            break;
        }
        case 3: case 4: {
            LayoutLabel f;
            f.band = band;
            f.index = d.fields.size() + 1;
            f.top = top;
            f.left = left;
            f.height = 288;
            f.width = 1704;
            f.text = QStringLiteral("Extention");
            f.tag = QStringLiteral("dExtention");
            f.format = QStringLiteral("DecimalExt");
            f.alignment = 1;
            d.fields << f;
            break;
        }
        case 5: {
            LayoutShape s;
            s.band = band;
            s.index = d.shapes.size() + 1;
            s.top = top;
            s.left = left;
            s.shape = 4;
            s.borderColor = 16744576;
            s.borderWidth = 3;
            d.shapes << s;
            break;
        }
        case 6: {
            LayoutLine l;
            l.band = band;
            l.index = d.lines.size() + 1;
            l.top = -92;
            l.left = left;
            l.x1 = 100;
            l.y1 = 116;
            l.x2 = 9708;
            l.y2 = 116;
            l.borderWidth = 2;
            d.lines << l;
            break;
        }
        default:
            // Elements 7, 23, 39 become images, and 15, 31, 47 become barcodes.
            if (i % 16 == 7) {
                LayoutImage img;
                img.band = band;
                img.index = d.images.size() + 1;
                img.reference = QStringLiteral("-1200%1").arg(img.index);
                d.images << img;
            } else {
                LayoutBarcode b;
                b.band = band;
                b.index = d.barcodes.size() + 1;
                b.symbology = QStringLiteral("Code128");
                b.dataField = QStringLiteral("aProductCode");
                b.code = QStringLiteral("ITM-4711");
                d.barcodes << b;
            }
            break;
        }
    }
    return d;
}

void BM_Read(benchmark::State &state)
{
    // Written once before the loop, so the time is that of reading alone.
    const QString text = writeLayoutText(makeDesign(int(state.range(0)))).text;
    for (auto _ : state) {
        ReadResult r = readLayoutText(text);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void BM_Write(benchmark::State &state)
{
    const LayoutDesign d = makeDesign(int(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state) {
        WriteResult r = writeLayoutText(d);
        // The design never changes between rounds, so the size of the last text holds for each of
        // them.
        size = r.text.size();
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_WriteFile(benchmark::State &state)
{
    const LayoutDesign d = makeDesign(int(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state) {
        // Same design as BM_Write, but in the file form; the byte rate uses the length of that
        // form.
        WriteResult r = writeLayoutText(d, TextForm::File);
        size = r.text.size();
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_Split(benchmark::State &state)
{
    const QString text = writeLayoutText(makeDesign(int(state.range(0)))).text;
    for (auto _ : state) {
        qsizetype fields = 0;
        // Cuts at every separator without looking at quoting or escaping, so the sum is no true
        // field count. It only gives the compiler a result that depends on each split.
        for (const QString &record : text.split(QStringLiteral("\r\n")))
            fields += record.split(QLatin1Char(',')).size();
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

} // namespace

BENCHMARK(BM_Split)->Arg(2000);
// Each size doubles the one before, so with linear growth the time should about double from step
// to step.
BENCHMARK(BM_Read)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000);
BENCHMARK(BM_Write)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000);
BENCHMARK(BM_WriteFile)->Arg(2000);

BENCHMARK_MAIN();
