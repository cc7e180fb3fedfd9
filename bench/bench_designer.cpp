// The layout designer window on large pages.
//
// BM_PageRepaint/<step>: painting an A4 page (11906 × 16838 twips, every band
// with its dot grid) into an image. Yardstick, same run: BM_DrawPoints/<step>,
// one QPainter::drawPoints of every grid dot of that page into an image of the
// same size. Compare the two at steps 114 and 10 (at step 10 the designer
// thins the dots to one every few pixels).
//
// BM_DragFrame: one frame of dragging a label across a layout of 2,000
// elements: the mouse movement and the repaint it causes. 60 frames a second
// is 16.7 ms a frame.

#include "templates/ui/frmNewProperties.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>
#include "BenchSize.h"

namespace {

using namespace Designer;
using Layout::Band;

constexpr int A4Width = 11906;
constexpr int A4Height = 16838;

void setA4(frmNewProperties &w)
{
    w.resize(1400, 1200);
    w.model().setPage(A4Width, A4Height);
    w.ArrangeBands();
}

void BM_PageRepaint(benchmark::State &state)
{
    frmNewProperties w;
    setA4(w);
    // The grid step in twips as the grid box gives it.
    w.model().setGridText(QString::number(double(state.range(0)) / 56.7 + 0.001, 'f', 4));
    QImage image(w.page()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        w.page()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["step"] = w.model().gridStep();
}

void BM_DrawPoints(benchmark::State &state)
{
    const double stepPx = double(state.range(0)) / 15.0;
    const QSize size(frmNewProperties::toPixels(A4Width), frmNewProperties::toPixels(A4Height));
    QList<QPointF> dots;
    for (double y = 0; y < size.height(); y += stepPx)
        for (double x = stepPx; x < size.width(); x += stepPx)
            dots.append(QPointF(x, y));
    QImage image(size, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0));
        p.drawPoints(dots.constData(), int(dots.size()));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["dots"] = double(dots.size());
}

void sendMouse(QWidget *receiver, QWidget *band, QPoint twips, QEvent::Type type, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    const QPoint px(frmNewProperties::toPixels(twips.x()), frmNewProperties::toPixels(twips.y()));
    const QPoint local = receiver->mapFrom(band->window(), band->mapTo(band->window(), px));
    QMouseEvent e(type, QPointF(local), QPointF(band->mapToGlobal(px)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(receiver, &e);
}

void BM_DragFrame(benchmark::State &state)
{
    frmNewProperties w;
    w.resize(1400, 1000);
    w.show();
    DesignerModel &m = w.model();
    m.setPage(A4Width, A4Height);
    const Tool tools[] = {Tool::Label, Tool::Field, Tool::Shape, Tool::Line, Tool::Label, Tool::Image};
    const Band bands[] = {Band::Head, Band::ItemHead, Band::Item, Band::Footer};
    for (int i = 0; i < 2000; ++i) {
        const Band band = bands[i % 4];
        const int x = (i * 397) % 10000, y = (i * 131) % std::max(300, m.bandHeight(band) - 300);
        m.setTool(tools[i % 6]);
        m.createElement(band, QPoint(x, y), QPoint(x + 1200, y + 250));
    }
    w.ArrangeBands();
    w.syncAll();
    QApplication::processEvents();
    const ElementId id{Kind::Label, 1};
    QWidget *band = w.band(m.bandOf(id));
    QWidget *e = w.element(id);
    const QPoint start = m.box(id).topLeft() + QPoint(30, 30);
    sendMouse(e, band, start, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const QPoint to = start + QPoint((step % 200) * 30, (step % 50) * 15);
        sendMouse(e, band, to, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        ++step;
    }
    sendMouse(e, band, start, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    state.counters["elements"] = 2000;
}

}

BENCHMARK(BM_PageRepaint)->Arg(114)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPoints)->Arg(114)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
