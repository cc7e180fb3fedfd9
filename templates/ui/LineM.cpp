/*
 * Paints one straight segment in a control and limits the control's mouse area to a band round it.
 * The ends are kept in twips and divided by Twips::perPixel wherever pixels are needed, so
 * painting, hit testing and the mask start from the same fields. A change that can move the band
 * goes through changed(), which rebuilds the mask and then asks for a repaint. A widget's mask
 * also clips its painting, so the band has to cover the line as drawn.
 */
#include "templates/ui/LineM.h"

#include "core/Twips.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

LineM::LineM(QWidget *parent, int index)
    : LayoutControl(parent, index)
{
    resize(Twips::toPixels(1788), Twips::toPixels(612));
}

void LineM::readProperties(const QVariantMap &s)
{
    // The fields are set directly, not through the setters, so that the single changed() below
    // rebuilds the mask once.
    m_color = s.value(QStringLiteral("BorderColor"), 0).toInt();
    m_style = s.value(QStringLiteral("BorderStyle"), 1).toInt();
    m_width = s.value(QStringLiteral("BorderWidth"), 1).toInt();
    m_drawMode = s.value(QStringLiteral("DrawMode"), 13).toInt();
    m_visible = s.value(QStringLiteral("LineVisible"), true).toBool();
    changed();
}

QVariantMap LineM::writeProperties() const
{
    return {{QStringLiteral("BorderColor"), m_color}, {QStringLiteral("BorderStyle"), m_style},
            {QStringLiteral("BorderWidth"), m_width},  {QStringLiteral("DrawMode"), m_drawMode},
            {QStringLiteral("LineVisible"), m_visible}, {QStringLiteral("Index"), Index()},
            {QStringLiteral("LX1"), m_x1},             {QStringLiteral("LX2"), m_x2},
            {QStringLiteral("LY1"), m_y1},             {QStringLiteral("LY2"), m_y2}};
}

void LineM::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The band is cut to rect(), so a new size can uncover more of it; listeners to Resize() then
    // find the mask up to date.
    updateHitArea();
    emit Resize();
}

void LineM::changed()
{
    updateHitArea();
    update();
}

bool LineM::onOutline(QPoint point) const
{
    // The distance from the point to the segment, in pixels.
    const QPointF a(m_x1 / Twips::perPixel, m_y1 / Twips::perPixel);
    const QPointF b(m_x2 / Twips::perPixel, m_y2 / Twips::perPixel);
    const QPointF p(point);
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    // The clamp keeps the nearest point between the ends. With a (0, 0), b (10, 0) and p (13, 4),
    // 130 / 100 is cut to 1, the nearest point is b and the distance is 5. Equal ends would divide
    // by zero, so t stays 0 and the distance is to a.
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    const QPointF d = p - nearest;
    return m_visible && std::hypot(d.x(), d.y()) <= std::max(1, m_width) / 2.0 + 1;
}

void LineM::updateHitArea()
{
    if (!m_visible) {
        clearMask();
        return;
    }
    // The segment as drawn and a few pixels either side of it.
    constexpr double Reach = 3;
    // Width 1 gives 3.5, so the band is 7 pixels across and, with square caps, runs 3.5 past each
    // end.
    const double half = std::max(1, m_width) / 2.0 + Reach;
    const QPointF a(m_x1 / Twips::perPixel, m_y1 / Twips::perPixel);
    const QPointF b(m_x2 / Twips::perPixel, m_y2 / Twips::perPixel);
    QRegion near;
    if (a == b) {
        near = QRegion(QRectF(a - QPointF(half, half), a + QPointF(half, half)).toAlignedRect());
    } else {
        QPainterPath segment(a);
        segment.lineTo(b);
        QPainterPathStroker stroker;
        stroker.setWidth(2 * half);
        stroker.setCapStyle(Qt::SquareCap);
        near = QRegion(stroker.createStroke(segment).toFillPolygon().toPolygon(), Qt::WindingFill);
    }
    near &= rect();
    // A segment wholly outside the control (ends set beyond it in the
    // property panel) leaves the whole control to the mouse: an empty mask
    // is none, and the line stays within reach.
    setMask(near);
}

void LineM::paintEvent(QPaintEvent *)
{
    if (!m_visible)
        return;
    QPainter p(this);
    applyDrawMode(p, m_drawMode);
    QPen linePen = pen(m_color, m_style, m_width, palette());
    linePen.setCapStyle(Qt::SquareCap); // a line of two equal ends still shows a point
    p.setPen(linePen);
    const QPointF a(m_x1 / Twips::perPixel, m_y1 / Twips::perPixel);
    const QPointF b(m_x2 / Twips::perPixel, m_y2 / Twips::perPixel);
    if (a == b)
        p.drawPoint(a);
    else
        p.drawLine(a, b);
}

#include "moc_LineM.cpp"
