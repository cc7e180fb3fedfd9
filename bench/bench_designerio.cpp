// The layout designer on its template row.
//
// BM_OpenLayout/<engine>: opening the designer on a layout of 2,000 elements
// (labels, fields, boxes, lines, 20 images whose pictures are stored in ImageP
// and 20 barcodes): reading the row, building the design and its element
// widgets, and decoding the 20 pictures. Target: at most 300 ms.
//
// BM_SaveLayout/<engine>: saving that design again (its pictures are already
// stored: nothing is copied). Yardstick, same run: BM_BareWrite/<engine>,
// writing the same layout text and updating TemplatePrint of the same row in
// a transaction. Target: at most 2 × the yardstick.
//
// BM_DrawBarcode: computing and painting one EAN-13 barcode element (a
// 3 × 1 inch element at the designer's 15 twips a pixel). Yardstick, same
// run: BM_EncodeAndFill, the encoder alone plus one fillRect per module into
// the same image. Target: at most 2 × the yardstick.

#include "bench/BenchDatabase.h"

#include "encoders/barcode/clsBarCode.h"
#include "platform/ado/Transaction.h"
#include "templates/drawing/BarcodeGeometry.h"
#include "templates/layout/LayoutText.h"
#include "templates/store/DesignerStore.h"
#include "templates/ui/frmNewProperties.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

using namespace Designer;
using Layout::Band;

// The key of the one Template row that fill() writes and every layout benchmark opens; the keys of
// its pictures are derived from it too.
constexpr int TemplateKey = 7;
// Used by both bigLayout() and fill(), so that each image element has its row in ImageP.
constexpr int Pictures = 20;

// A small PNG of one colour. The red part depends on n (10 for picture 1, 200 for picture 20), so
// no two of the pictures are the same.
QByteArray pictureBytes(int n)
{
    QImage img(120, 80, QImage::Format_RGB32);
    img.fill(QColor(n * 10 % 255, 100, 200));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    img.save(&out, "PNG");
    return bytes;
}

// Builds the layout text of 2,000 elements: 700 labels, 700 fields, 20 images, 20 barcodes, 280
// shapes and 280 lines. BM_OpenLayout checks for the 700 labels, so the two counts must change
// together.
QString bigLayout()
{
    Layout::LayoutDesign d;
    d.kind = QStringLiteral("Invoice");
    const int heights[4] = {4000, 600, 500, 12000};
    for (int b = 0; b < 4; ++b) {
        d.bands[size_t(b)].height = heights[b];
        d.bands[size_t(b)].width = 11906;
    }
    int n = 0;
    // n runs on across all kinds while index starts again at 1 for each, so the kinds are spread
    // over the four bands. For n = 5 the element lands in band 1 at top 185 and left 655. The
    // right edge stays within the page: at most 9999 + 1200 of 11906.
    auto place = [&](Layout::ElementBox &e, int index) {
        e.index = index;
        e.band = Band(n % 4);
        e.top = (n * 37) % 400;
        e.left = (n * 131) % 10000;
        e.height = 250;
        e.width = 1200;
        ++n;
    };
    for (int i = 1; i <= 700; ++i) {
        Layout::LayoutLabel l;
        place(l, i);
        l.text = QStringLiteral("Label %1").arg(i);
        d.labels << l;
    }
    for (int i = 1; i <= 700; ++i) {
        Layout::LayoutLabel f;
        place(f, i);
        f.text = QStringLiteral("Field %1").arg(i);
        f.tag = QStringLiteral("aInvNomer");
        d.fields << f;
    }
    for (int i = 1; i <= Pictures; ++i) {
        Layout::LayoutImage img;
        place(img, i);
        // The reference is the same key under which fill() stores the picture; with another one
        // the image would have no row to read.
        img.reference = QString::number(*Layout::imageKey(TemplateKey, i));
        d.images << img;
    }
    for (int i = 1; i <= 20; ++i) {
        Layout::LayoutBarcode b;
        place(b, i);
        b.symbology = QStringLiteral("Code128");
        b.code = QStringLiteral("ITEM-%1").arg(i);
        d.barcodes << b;
    }
    for (int i = 1; i <= 280; ++i) {
        Layout::LayoutShape s;
        place(s, i);
        d.shapes << s;
    }
    for (int i = 1; i <= 280; ++i) {
        Layout::LayoutLine l;
        place(l, i);
        d.lines << l;
    }
    return Layout::writeLayoutText(d).text;
}

// Passed to BenchDatabase::use to put in the data: the Template row with the layout text, then one
// ImageP row for each picture, numbered from 1 as the image elements are.
void fill(const ado::ConnectionPtr &c)
{
    c->Execute(QStringLiteral("insert into Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) "
                              "values (?, 'Invoice', 'Big', ?, 0)"),
               {TemplateKey, bigLayout()});
    for (int i = 1; i <= Pictures; ++i)
        c->Execute(QStringLiteral("insert into ImageP (ProductKey, ImageI) values (?, ?)"),
                   {*Layout::imageKey(TemplateKey, i), pictureBytes(i)});
}

// Opens the layout as a user would: the mode and key are set first, then Form_Load runs.
void openInto(frmNewProperties &w)
{
    w.pbRegim = QStringLiteral("Invoice");
    w.pbKey = TemplateKey;
    w.Form_Load(nullptr);
    // Asks for every picture, so that fetching and decoding them falls within the measured
    // opening.
    for (int index : w.model().indices(Kind::Image))
        benchmark::DoNotOptimize(w.picture(w.model().image(index)->reference));
}

// Each round builds a new window and destroys it at the end of the loop body, so the time covers
// both.
void BM_OpenLayout(benchmark::State &state, const QString &engine)
{
    if (!BenchDatabase::use(state, engine, fill))
        return;
    for (auto _ : state) {
        frmNewProperties w;
        openInto(w);
        // A layout that was not read would give a very short time that looks like a good one; the
        // label count catches it.
        if (w.model().indices(Kind::Label).size() != 700) {
            state.SkipWithError("layout not read");
            return;
        }
    }
    state.counters["elements"] = 2000;
}

// The window is opened once, outside the timing; each round then saves the same design to the same
// row.
void BM_SaveLayout(benchmark::State &state, const QString &engine)
{
    if (!BenchDatabase::use(state, engine, fill))
        return;
    frmNewProperties w;
    openInto(w);
    Layout::LayoutDesign design = w.model().design();
    design.kind = QStringLiteral("Invoice");
    TemplateRow row = w.openRow();
    for (auto _ : state) {
        // Copying the design and setting its kind are timed here and in BM_BareWrite alike, so the
        // comparison is left with what saveDesign does beyond writing the text and the row.
        Layout::LayoutDesign copy = w.model().design();
        copy.kind = QStringLiteral("Invoice");
        const SaveResult r = saveDesign(row, copy);
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.error));
            return;
        }
    }
}

void BM_BareWrite(benchmark::State &state, const QString &engine)
{
    if (!BenchDatabase::use(state, engine, fill))
        return;
    frmNewProperties w;
    openInto(w);
    // The program's shared connection, so the yardstick writes through the same layer as the
    // designer.
    ado::ConnectionPtr c = Module1::mConn;
    for (auto _ : state) {
        Layout::LayoutDesign copy = w.model().design();
        copy.kind = QStringLiteral("Invoice");
        const QString text = Layout::writeLayoutText(copy).text;
        // One transaction for each round, so that every round pays for its own commit.
        ado::Transaction t(c);
        c->Execute(QStringLiteral("update Template set TemplatePrint=? where PKey=?"), {text, TemplateKey});
        t.commit();
    }
}

// 4320 × 1440 twips are 3 × 1 inch, or 288 × 96 pixels at 15 twips a pixel. The code has twelve
// digits; the thirteenth, the check digit, is left to the encoder.
Layout::LayoutBarcode sampleBarcode()
{
    Layout::LayoutBarcode b;
    b.symbology = QStringLiteral("EAN13");
    b.code = QStringLiteral("590123412345");
    b.width = 4320;
    b.height = 1440;
    return b;
}

// Computes the geometry again in each round, so encoding and painting are both measured; the last
// argument scales twips to pixels.
void BM_DrawBarcode(benchmark::State &state)
{
    const Layout::LayoutBarcode b = sampleBarcode();
    QImage image(b.width / 15, b.height / 15, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        const BarcodeGeometry g = DrawBarcode(b, b.width, b.height);
        paintBarcode(p, b, g, QRectF(image.rect()), 1.0 / 15);
    }
}

void BM_EncodeAndFill(benchmark::State &state)
{
    const Layout::LayoutBarcode b = sampleBarcode();
    QImage image(b.width / 15, b.height / 15, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        clsBarCode encoder;
        const QString pattern = encoder.BarEncode(b.code, clsBarCode::Ean13, true, false);
        // The module width is a fraction of a pixel count, not rounded: a pattern of 96 characters
        // would give 3 pixels each, one of 95 about 3.03.
        const double m = double(image.width()) / pattern.size();
        for (qsizetype i = 0; i < pattern.size(); ++i)
            p.fillRect(QRectF(m * i, 0, m, image.height() * 0.9),
                       pattern.at(i) == QLatin1Char('1') ? Qt::black : Qt::white);
    }
}

}

BENCHMARK_CAPTURE(BM_OpenLayout, sqlite, QStringLiteral("sqlite"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenLayout, postgres, QStringLiteral("postgres"))->Unit(benchmark::kMillisecond);
// Each save is registered next to its yardstick on the same engine, so the two figures to compare
// are taken and listed together.
BENCHMARK_CAPTURE(BM_SaveLayout, sqlite, QStringLiteral("sqlite"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareWrite, sqlite, QStringLiteral("sqlite"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveLayout, postgres, QStringLiteral("postgres"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareWrite, postgres, QStringLiteral("postgres"))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBarcode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeAndFill)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Must be set before QApplication is made, which chooses its platform plugin then; with
    // offscreen the windows need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Lets go of the benchmark database while the application object still exists, as it is
    // destroyed on leaving main.
    BenchDatabase::release();
    return 0;
}
