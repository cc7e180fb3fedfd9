#include "templates/ui/LineM.h"
#include "templates/ui/ShapeM.h"
#include "testsupport/TestMain.h"

#include <QImage>
#include <QLine>
#include <QSignalSpy>
#include <QtTest>

// The box and line controls of the layout designer: their saved state and
// its defaults, their drawing (checked by where the pixels fall) and the
// events they pass on.

namespace {

// The control drawn into an image of its size. A control that takes the
// mouse only where it draws paints only there, and rendering starts at the
// top-left corner of that area: it is put back in its place.
QImage render(QWidget &w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    const QPoint at = w.mask().isEmpty() ? QPoint() : (w.mask() & w.rect()).boundingRect().topLeft();
    w.render(&img, at, QRegion(), QWidget::DrawChildren);
    return img;
}

bool dark(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 100;
}

}

class tst_LayoutControls : public QObject
{
    Q_OBJECT

private slots:
    void shapeSavedState_data();
    void shapeSavedState();
    void shapeWritesWhatItReads();
    void lineSavedStateKeepsEndPoints();
    void firstSizes();
    void boxFillsItsNewSize();
    void lineKeepsSegmentAndClips();
    void lineOfOnePoint();
    void innerLineIsNotTheBorder();
    void eventsPassedOn();
    void boxTakesTheMouseWhereItIsDrawn_data();
    void boxTakesTheMouseWhereItIsDrawn();
    void lineTakesTheMouseNearItsSegment_data();
    void lineTakesTheMouseNearItsSegment();
};

void tst_LayoutControls::shapeSavedState_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::newRow("Shape") << "Shape" << "Shape" << QVariant(0);
    QTest::newRow("BorderColor") << "BorderColor" << "BorderColor" << QVariant(0);
    QTest::newRow("Backcolor") << "Backcolor" << "BackColor" << QVariant(16777215);
    QTest::newRow("BackStyle") << "BackStyle" << "Backstyle" << QVariant(1);
    QTest::newRow("BorderStyle") << "BorderStyle" << "BorderStyle" << QVariant(1);
    QTest::newRow("BorderWidth") << "BorderWidth" << "BorderWidth" << QVariant(1);
    QTest::newRow("DrawMode") << "DrawMode" << "DrawMode" << QVariant(13);
    QTest::newRow("FillColor") << "FillColor" << "FillColor" << QVariant(16761024);
    QTest::newRow("FillStyle") << "FillStyle" << "FillStyle" << QVariant(0);
    QTest::newRow("ShapeVisible") << "ShapeVisible" << "ShapeVisible" << QVariant(true);
}

void tst_LayoutControls::shapeSavedState()
{
    QFETCH(QString, key);
    QFETCH(QString, property);
    QFETCH(QVariant, defaultValue);
    // Every key but this one holds something else: the missing key takes its default.
    QVariantMap state{{"Shape", 4},      {"BorderColor", 255}, {"Backcolor", 65280}, {"BackStyle", 0},
                      {"BorderStyle", 3}, {"BorderWidth", 5},   {"DrawMode", 7},      {"FillColor", 12345},
                      {"FillStyle", 6},   {"ShapeVisible", false}};
    const QVariant stored = state.value(key);
    state.remove(key);
    ShapeM s;
    s.setProperty(property.toLatin1(), stored); // not the default before reading
    s.readProperties(state);
    QCOMPARE(s.property(property.toLatin1()), defaultValue);
}

void tst_LayoutControls::shapeWritesWhatItReads()
{
    ShapeM s;
    s.setFillColor(42);
    s.setShape(4);
    s.setLBorderWidth(9); // the inner line is not saved
    const QVariantMap saved = s.writeProperties();
    QCOMPARE(saved.value("FillColor").toInt(), 42);
    QCOMPARE(saved.size(), 10);
    ShapeM t;
    t.readProperties(saved);
    QCOMPARE(t.Shape(), 4);
    QCOMPARE(t.FillColor(), 42);
    QCOMPARE(t.LBorderWidth(), 1);
}

void tst_LayoutControls::lineSavedStateKeepsEndPoints()
{
    LineM l(nullptr, 3);
    QCOMPARE(l.Index(), 3);
    l.readProperties({{"LX1", 500}, {"LY1", 600}, {"BorderWidth", 4}});
    QCOMPARE(QPointF(l.LX1(), l.LY1()), QPointF(180, 180));
    QCOMPARE(QPointF(l.LX2(), l.LY2()), QPointF(1512, 180));
    QCOMPARE(l.BorderWidth(), 4);
    QCOMPARE(l.DrawMode(), 13);
    QVERIFY(l.LineVisible());
    const QVariantMap saved = l.writeProperties();
    QCOMPARE(saved.value("LX2").toDouble(), 1512.0);
    QCOMPARE(saved.value("Index").toInt(), 3);
}

void tst_LayoutControls::firstSizes()
{
    ShapeM s;
    LineM l;
    QCOMPARE(s.size(), QSize(82, 41)); // 1236 × 612 twips at 15 twips a pixel
    QCOMPARE(l.size(), QSize(119, 41));
}

void tst_LayoutControls::boxFillsItsNewSize()
{
    ShapeM s;
    s.setBorderWidth(2);
    s.setFillStyle(0);
    s.setFillColor(0); // black fill: the whole inside is dark
    s.resize(40, 30);
    s.show();
    QSignalSpy resized(&s, &LayoutControl::Resize);
    s.resize(120, 80);
    QCOMPARE(resized.count(), 1);
    const QImage img = render(s);
    QVERIFY(dark(img, 1, 1));
    QVERIFY(dark(img, 118, 78));
    QVERIFY(dark(img, 60, 40));
}

void tst_LayoutControls::lineKeepsSegmentAndClips()
{
    LineM l;
    l.resize(100, 40);
    l.setBorderWidth(1);
    // From (15, 150) to (3000, 150) twips: pixels (1, 10) to (200, 10), beyond the right edge.
    l.setLX1(15);
    l.setLY1(150);
    l.setLX2(3000);
    l.setLY2(150);
    QImage img = render(l);
    QVERIFY(dark(img, 50, 10));
    QVERIFY(dark(img, 99, 10));
    QVERIFY(!dark(img, 50, 20));
    // Made larger, the segment stays where it was and now shows further.
    l.resize(300, 60);
    img = render(l);
    QVERIFY(dark(img, 150, 10));
    QVERIFY(!dark(img, 250, 10));
    QCOMPARE(l.LX2(), 3000.f);
}

void tst_LayoutControls::lineOfOnePoint()
{
    LineM l;
    l.resize(40, 40);
    l.setBorderWidth(3);
    l.setLX1(300);
    l.setLY1(300);
    l.setLX2(300);
    l.setLY2(300);
    const QImage img = render(l);
    QVERIFY(dark(img, 20, 20));
    QVERIFY(!dark(img, 30, 20));
}

void tst_LayoutControls::innerLineIsNotTheBorder()
{
    ShapeM s;
    s.setLBorderWidth(7);
    QCOMPARE(s.BorderWidth(), 1);
    QCOMPARE(s.LBorderWidth(), 7);
    QVERIFY(!s.LineVisible());
    QCOMPARE(QPointF(s.LX2(), s.LY2()), QPointF(100, 100));
}

void tst_LayoutControls::eventsPassedOn()
{
    ShapeM s;
    s.resize(100, 100);
    QSignalSpy down(&s, &LayoutControl::MouseDown);
    QSignalSpy up(&s, &LayoutControl::MouseUp);
    QSignalSpy key(&s, &LayoutControl::KeyDown);
    QTest::mousePress(&s, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
    QTest::mouseRelease(&s, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0).at(0).toInt(), 2); // right button
    QCOMPARE(down.at(0).at(1).toInt(), 1); // shift
    QCOMPARE(down.at(0).at(2).toDouble(), 150.0);
    QCOMPARE(down.at(0).at(3).toDouble(), 300.0);
    QCOMPARE(up.count(), 1);
    QTest::keyClick(&s, Qt::Key_Delete);
    QCOMPARE(key.count(), 1);
    QCOMPARE(key.at(0).at(0).toInt(), 46);
}

// A box with a transparent inside takes the mouse on its outline (its border
// and three pixels inside it); what lies beneath the rest of its inside is
// pointed at through it. A box with a back colour or a fill takes it all over.
void tst_LayoutControls::boxTakesTheMouseWhereItIsDrawn_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("backStyle");
    QTest::addColumn<int>("fillStyle");
    QTest::addColumn<int>("borderWidth");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("taken");
    const QSize box(120, 80);
    QTest::newRow("transparent, middle") << 0 << 0 << 1 << 1 << box << QPoint(60, 40) << false;
    QTest::newRow("transparent, left border") << 0 << 0 << 1 << 1 << box << QPoint(0, 40) << true;
    QTest::newRow("transparent, right border") << 0 << 0 << 1 << 1 << box << QPoint(119, 40) << true;
    QTest::newRow("transparent, bottom border") << 0 << 0 << 1 << 1 << box << QPoint(60, 79) << true;
    QTest::newRow("transparent, 3 pixels in") << 0 << 0 << 1 << 1 << box << QPoint(3, 40) << true;
    QTest::newRow("transparent, 5 pixels in") << 0 << 0 << 1 << 1 << box << QPoint(5, 40) << false;
    QTest::newRow("transparent, wide border, 5 pixels in") << 0 << 0 << 1 << 3 << box << QPoint(5, 40) << true;
    QTest::newRow("rounded, on the corner's arc") << 4 << 0 << 1 << 3 << box << QPoint(5, 5) << true;
    QTest::newRow("rounded, inside the corner's arc") << 4 << 0 << 1 << 3 << box << QPoint(11, 11) << false;
    QTest::newRow("back colour, middle") << 0 << 1 << 1 << 1 << box << QPoint(60, 40) << true;
    QTest::newRow("solid fill, middle") << 0 << 0 << 0 << 1 << box << QPoint(60, 40) << true;
    QTest::newRow("cross-hatched, middle") << 0 << 0 << 6 << 1 << box << QPoint(60, 40) << true;
    QTest::newRow("transparent and too small for a hole") << 0 << 0 << 1 << 1 << QSize(10, 8) << QPoint(5, 4) << true;
}

void tst_LayoutControls::boxTakesTheMouseWhereItIsDrawn()
{
    QFETCH(int, shape);
    QFETCH(int, backStyle);
    QFETCH(int, fillStyle);
    QFETCH(int, borderWidth);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(bool, taken);
    QWidget band;
    band.resize(300, 200);
    auto *s = new ShapeM(&band);
    s->setGeometry(QRect(QPoint(20, 30), size));
    s->setShape(shape);
    s->setBackstyle(backStyle);
    s->setFillStyle(fillStyle);
    s->setBorderWidth(borderWidth);
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    QCOMPARE(band.childAt(s->pos() + at) == s, taken);
    QCOMPARE(s->hollow(), backStyle == 0 && fillStyle == 1);
    // The border is drawn whole: where it is dark, the box takes the mouse.
    const QImage img = render(*s);
    for (int x = 0; x < size.width(); ++x)
        for (int y = 0; y < size.height(); ++y)
            if (dark(img, x, y) && band.childAt(s->pos() + QPoint(x, y)) != s)
                QFAIL(qPrintable(QStringLiteral("drawn at %1,%2 but not taking the mouse there").arg(x).arg(y)));
}

// A line takes the mouse on its segment and three pixels either side of it;
// the rest of its rectangle leaves the mouse to what lies beneath.
void tst_LayoutControls::lineTakesTheMouseNearItsSegment_data()
{
    QTest::addColumn<QLine>("segment"); // twips inside the control
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("taken");
    const QLine across(15, 150, 1350, 150); // pixels (1, 10) to (90, 10)
    const QLine slope(0, 0, 1350, 900);     // pixels (0, 0) to (90, 60)
    const QLine point(300, 300, 300, 300);  // pixel (20, 20)
    QTest::newRow("across, on it") << across << true << QPoint(50, 10) << true;
    QTest::newRow("across, 3 pixels below") << across << true << QPoint(50, 13) << true;
    QTest::newRow("across, 8 pixels below") << across << true << QPoint(50, 18) << false;
    QTest::newRow("sloping, on it") << slope << true << QPoint(45, 30) << true;
    QTest::newRow("sloping, beside it") << slope << true << QPoint(80, 10) << false;
    QTest::newRow("a point, on it") << point << true << QPoint(20, 20) << true;
    QTest::newRow("a point, beside it") << point << true << QPoint(30, 20) << false;
    QTest::newRow("hidden line, anywhere") << across << false << QPoint(50, 40) << true;
}

void tst_LayoutControls::lineTakesTheMouseNearItsSegment()
{
    QFETCH(QLine, segment);
    QFETCH(bool, shown);
    QFETCH(QPoint, at);
    QFETCH(bool, taken);
    QWidget band;
    band.resize(300, 200);
    auto *l = new LineM(&band);
    l->setGeometry(20, 30, 100, 60);
    l->setBorderWidth(2);
    l->setLX1(float(segment.x1()));
    l->setLY1(float(segment.y1()));
    l->setLX2(float(segment.x2()));
    l->setLY2(float(segment.y2()));
    l->setLineVisible(shown);
    band.show();
    QVERIFY(QTest::qWaitForWindowExposed(&band));
    QCOMPARE(band.childAt(l->pos() + at) == l, taken);
    if (!shown)
        return;
    const QImage img = render(*l);
    for (int x = 0; x < l->width(); ++x)
        for (int y = 0; y < l->height(); ++y)
            if (dark(img, x, y) && band.childAt(l->pos() + QPoint(x, y)) != l)
                QFAIL(qPrintable(QStringLiteral("drawn at %1,%2 but not taking the mouse there").arg(x).arg(y)));
}

TRO_TEST_MAIN(tst_LayoutControls)
#include "tst_layoutcontrols.moc"
