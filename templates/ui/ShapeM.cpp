/*
 * Paints a box as up to three layers, back colour, fill and border, with an optional inner line on
 * top, and works out which part of the control takes the mouse. figure() gives the area,
 * borderPixels() the border's width, and inside() combines them into the region within the border.
 * Both onOutline() and updateHitArea() rest on that region, one to test a point and the other to
 * cut a hole in the mask. Their geometry has to agree with what paintEvent() draws.
 */
#include "templates/ui/ShapeM.h"

#include "core/Twips.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>

#include <algorithm>

ShapeM::ShapeM(QWidget *parent, int index)
    : LayoutControl(parent, index)
{
    resize(Twips::toPixels(1236), Twips::toPixels(612));
}

void ShapeM::readProperties(const QVariantMap &s)
{
    m_shape = s.value(QStringLiteral("Shape"), 0).toInt();
    m_borderColor = s.value(QStringLiteral("BorderColor"), 0).toInt();
    // Map keys are case-sensitive: this one is "Backcolor" here and in writeProperties(), unlike
    // the property BackColor. A key that differs between the two methods would silently load the
    // default.
    m_backColor = s.value(QStringLiteral("Backcolor"), 16777215).toInt();
    m_backStyle = s.value(QStringLiteral("BackStyle"), 1).toInt();
    m_borderStyle = s.value(QStringLiteral("BorderStyle"), 1).toInt();
    m_borderWidth = s.value(QStringLiteral("BorderWidth"), 1).toInt();
    m_drawMode = s.value(QStringLiteral("DrawMode"), 13).toInt();
    m_fillColor = s.value(QStringLiteral("FillColor"), 16761024).toInt();
    m_fillStyle = s.value(QStringLiteral("FillStyle"), 0).toInt();
    m_shapeVisible = s.value(QStringLiteral("ShapeVisible"), true).toBool();
    changed();
}

QVariantMap ShapeM::writeProperties() const
{
    return {{QStringLiteral("Shape"), m_shape},
            {QStringLiteral("BorderColor"), m_borderColor},
            {QStringLiteral("Backcolor"), m_backColor},
            {QStringLiteral("BackStyle"), m_backStyle},
            {QStringLiteral("BorderStyle"), m_borderStyle},
            {QStringLiteral("BorderWidth"), m_borderWidth},
            {QStringLiteral("DrawMode"), m_drawMode},
            {QStringLiteral("FillColor"), m_fillColor},
            {QStringLiteral("FillStyle"), m_fillStyle},
            {QStringLiteral("ShapeVisible"), m_shapeVisible}};
}

void ShapeM::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The shape is painted over the whole control, so it follows at once.
    updateHitArea();
    emit Resize();
}

namespace {

Qt::BrushStyle fillPattern(int style)
{
    switch (style) {
    case 0: return Qt::SolidPattern;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::BDiagPattern;
    case 5: return Qt::FDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    // Style 1 and numbers outside 0 to 7 end here; NoBrush is what hollow() and paintEvent() test
    // for to mean no fill.
    default: return Qt::NoBrush;
    }
}

}

bool ShapeM::hollow() const
{
    // A hidden shape does not count as hollow, so its control keeps the mouse over the whole area.
    return m_shapeVisible && m_backStyle != 1 && fillPattern(m_fillStyle) == Qt::NoBrush;
}

QRectF ShapeM::figure() const
{
    QRectF area = rect();
    // Squares and circles take the shorter side, centred.
    if (m_shape == 1 || m_shape == 3 || m_shape == 5) {
        // A control of 80 by 40 pixels has its centre at (40, 20), which gives a 40 by 40 area
        // starting at (20, 0).
        const double side = std::min(area.width(), area.height());
        area = QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    }
    return area;
}

// Setters that can alter the figure, the border's width or hollow() come through here. Those for
// colours and draw mode call update() alone, as the mask does not depend on them.
void ShapeM::changed()
{
    updateHitArea();
    update();
}

double ShapeM::borderPixels() const
{
    // Built with the same pen() call as in paintEvent(), so a style that draws no border also
    // takes no room here.
    const QPen border = pen(m_borderColor, m_borderStyle, m_borderWidth, palette());
    return border.style() == Qt::NoPen ? 0 : border.widthF();
}

QRegion ShapeM::inside(double in) const
{
    // The figure drawn `in` pixels further in (a rounded corner's radius
    // shrinks by as much).
    const double width = borderPixels();
    const QRectF area = figure();
    const QRectF hole = area.adjusted(in, in, -in, -in);
    // Too small to have an inside: with an empty region, onOutline() accepts the whole control and
    // updateHitArea() sets no mask.
    if (hole.width() < 1 || hole.height() < 1)
        return {};
    QPainterPath path;
    switch (m_shape) {
    case 2:
    case 3: path.addEllipse(hole); break;
    case 4:
    case 5: {
        const QRectF drawn = area.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        // The radius starts from the one paintEvent() draws, a sixth of the shorter side at the
        // pen's centre line. For a 62 by 32 control with border 2 and `in` 3, the drawn area is 60
        // by 30, so 30 / 6 = 5, less 3 - 1, leaves 3. Both places must change together.
        const double radius = std::max(0.0, std::min(drawn.width(), drawn.height()) / 6 - (in - width / 2));
        path.addRoundedRect(hole, radius, radius);
        break;
    }
    default: path.addRect(hole); break;
    }
    return QRegion(path.toFillPolygon().toPolygon());
}

bool ShapeM::onOutline(QPoint point) const
{
    return rect().contains(point) && !inside(borderPixels() + 1).contains(point);
}

void ShapeM::updateHitArea()
{
    // A transparent inside leaves the mouse to what lies beneath it: the box
    // takes it on its border and three pixels inside it.
    constexpr double Reach = 3;
    const QRegion hole = hollow() ? inside(borderPixels() + Reach) : QRegion();
    if (hole.isEmpty())
        clearMask();
    else
        setMask(QRegion(rect()).subtracted(hole));
}

void ShapeM::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_shapeVisible) {
        applyDrawMode(p, m_drawMode);
        const QRectF area = figure();
        QPen border = pen(m_borderColor, m_borderStyle, m_borderWidth, palette());
        // Drawn inside the area: half the pen outside would be clipped.
        const double inset = border.style() == Qt::NoPen ? 0 : border.widthF() / 2;
        // For a pen 4 wide on an 80 by 40 area the inset is 2, so the outline runs round 76 by 36
        // and the pen's outer edge meets the area's edge.
        const QRectF inner = area.adjusted(inset, inset, -inset, -inset);
        const double radius = std::min(inner.width(), inner.height()) / 6;
        auto outline = [&](QPainter &painter) {
            switch (m_shape) {
            case 2:
            case 3: painter.drawEllipse(inner); break;
            case 4:
            case 5: painter.drawRoundedRect(inner, radius, radius); break;
            default: painter.drawRect(inner); break;
            }
        };
        // The fills are drawn without a pen, so the border is drawn once, last, over their edges.
        // The back colour goes first and shows through the gaps of a patterned fill.
        p.setPen(Qt::NoPen);
        if (m_backStyle == 1) {
            p.setBrush(colour(m_backColor, palette()));
            outline(p);
        }
        if (fillPattern(m_fillStyle) != Qt::NoBrush) {
            p.setBrush(QBrush(colour(m_fillColor, palette()), fillPattern(m_fillStyle)));
            outline(p);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(border);
        if (border.style() != Qt::NoPen)
            outline(p);
    }
    // Tested apart from m_shapeVisible, so the inner line can show while the shape itself is
    // hidden.
    if (m_lineVisible) {
        applyDrawMode(p, m_lineDrawMode);
        p.setPen(pen(m_lineColor, m_lineStyle, m_lineWidth, palette()));
        p.drawLine(QPointF(m_x1 / Twips::perPixel, m_y1 / Twips::perPixel),
                   QPointF(m_x2 / Twips::perPixel, m_y2 / Twips::perPixel));
    }
}

#include "moc_ShapeM.cpp"
