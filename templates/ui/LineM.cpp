#include "templates/ui/LineM.h"

#include "core/Twips.h"

#include <QPainter>
#include <QResizeEvent>

LineM::LineM(QWidget *parent, int index)
    : LayoutControl(parent, index)
{
    resize(Twips::toPixels(1788), Twips::toPixels(612));
}

void LineM::readProperties(const QVariantMap &s)
{
    m_color = s.value(QStringLiteral("BorderColor"), 0).toInt();
    m_style = s.value(QStringLiteral("BorderStyle"), 1).toInt();
    m_width = s.value(QStringLiteral("BorderWidth"), 1).toInt();
    m_drawMode = s.value(QStringLiteral("DrawMode"), 13).toInt();
    m_visible = s.value(QStringLiteral("LineVisible"), true).toBool();
    update();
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
    emit Resize();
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
