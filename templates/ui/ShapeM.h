#pragma once

#include "templates/ui/LayoutControl.h"

#include <QRegion>
#include <QVariantMap>

// The layout designer's box: a shape that always fills the control, with a
// hidden inner line. Each property reads or writes a drawing attribute as it
// is, unchecked (the designer writes only values it knows). New boxes start
// 1236 by 612 twips. A box with a transparent inside takes the mouse on its
// outline only, so that what lies beneath its inside can be pointed at; any
// other box takes it over its whole area.
class ShapeM : public LayoutControl
{
    Q_OBJECT
    Q_PROPERTY(int Shape READ Shape WRITE setShape)
    Q_PROPERTY(qint32 BorderColor READ BorderColor WRITE setBorderColor)
    Q_PROPERTY(qint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int Backstyle READ Backstyle WRITE setBackstyle)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
    Q_PROPERTY(int DrawMode READ DrawMode WRITE setDrawMode)
    Q_PROPERTY(qint32 FillColor READ FillColor WRITE setFillColor)
    Q_PROPERTY(int FillStyle READ FillStyle WRITE setFillStyle)
    Q_PROPERTY(bool ShapeVisible READ ShapeVisible WRITE setShapeVisible)
    Q_PROPERTY(qint32 LBorderColor READ LBorderColor WRITE setLBorderColor)
    Q_PROPERTY(int LBorderStyle READ LBorderStyle WRITE setLBorderStyle)
    Q_PROPERTY(int LBorderWidth READ LBorderWidth WRITE setLBorderWidth)
    Q_PROPERTY(int LDrawMode READ LDrawMode WRITE setLDrawMode)
    Q_PROPERTY(float LX1 READ LX1 WRITE setLX1)
    Q_PROPERTY(float LX2 READ LX2 WRITE setLX2)
    Q_PROPERTY(float LY1 READ LY1 WRITE setLY1)
    Q_PROPERTY(float LY2 READ LY2 WRITE setLY2)
    Q_PROPERTY(bool LineVisible READ LineVisible WRITE setLineVisible)

public:
    explicit ShapeM(QWidget *parent = nullptr, int index = 0);

    // Shape: 0 rectangle, 1 square, 2 oval, 3 circle, 4 rounded rectangle, 5 rounded square.
    int Shape() const { return m_shape; }
    void setShape(int v) { m_shape = v; changed(); }
    qint32 BorderColor() const { return m_borderColor; }
    void setBorderColor(qint32 v) { m_borderColor = v; update(); }
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 v) { m_backColor = v; update(); }
    // 0 transparent, 1 opaque.
    int Backstyle() const { return m_backStyle; }
    void setBackstyle(int v) { m_backStyle = v; changed(); }
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int v) { m_borderStyle = v; changed(); }
    int BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int v) { m_borderWidth = v; changed(); }
    int DrawMode() const { return m_drawMode; }
    void setDrawMode(int v) { m_drawMode = v; update(); }
    qint32 FillColor() const { return m_fillColor; }
    void setFillColor(qint32 v) { m_fillColor = v; update(); }
    // 0 solid, 1 transparent, 2 horizontal, 3 vertical, 4 upward diagonal,
    // 5 downward diagonal, 6 cross, 7 diagonal cross.
    int FillStyle() const { return m_fillStyle; }
    void setFillStyle(int v) { m_fillStyle = v; changed(); }
    bool ShapeVisible() const { return m_shapeVisible; }
    void setShapeVisible(bool v) { m_shapeVisible = v; changed(); }

    // Whether the inside is transparent (no back colour, no fill), so that the
    // box takes the mouse on its outline only.
    bool hollow() const;
    // On the drawn border, give or take a pixel (for every box, filled or not).
    bool onOutline(QPoint point) const override;

    // The inner line (hidden unless told), in twips of the control.
    qint32 LBorderColor() const { return m_lineColor; }
    void setLBorderColor(qint32 v) { m_lineColor = v; update(); }
    int LBorderStyle() const { return m_lineStyle; }
    void setLBorderStyle(int v) { m_lineStyle = v; update(); }
    int LBorderWidth() const { return m_lineWidth; }
    void setLBorderWidth(int v) { m_lineWidth = v; update(); }
    int LDrawMode() const { return m_lineDrawMode; }
    void setLDrawMode(int v) { m_lineDrawMode = v; update(); }
    float LX1() const { return m_x1; }
    void setLX1(float v) { m_x1 = v; update(); }
    float LX2() const { return m_x2; }
    void setLX2(float v) { m_x2 = v; update(); }
    float LY1() const { return m_y1; }
    void setLY1(float v) { m_y1 = v; update(); }
    float LY2() const { return m_y2; }
    void setLY2(float v) { m_y2 = v; update(); }
    bool LineVisible() const { return m_lineVisible; }
    void setLineVisible(bool v) { m_lineVisible = v; update(); }

    // Saved state: the shape's attributes under "Shape", "BorderColor",
    // "Backcolor", "BackStyle", "BorderStyle", "BorderWidth", "DrawMode",
    // "FillColor", "FillStyle", "ShapeVisible"; a missing key gives its default.
    void readProperties(const QVariantMap &state);
    QVariantMap writeProperties() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The area the shape is drawn in: the control, or for squares and
    // circles the centred square of its shorter side (pixels).
    QRectF figure() const;
    // Redraws after a change of the shape, and sets where it takes the mouse.
    void changed();
    void updateHitArea();
    // The inside of the figure, `in` pixels inward from its edge: the drawn
    // border and what lies round it inside are left out.
    QRegion inside(double in) const;
    // The width of the drawn border in pixels (0 without one).
    double borderPixels() const;

    int m_shape = 0;
    qint32 m_borderColor = 0;
    qint32 m_backColor = 16777215;
    int m_backStyle = 1;
    int m_borderStyle = 1;
    int m_borderWidth = 1;
    int m_drawMode = 13;
    qint32 m_fillColor = 16761024;
    int m_fillStyle = 0;
    bool m_shapeVisible = true;
    qint32 m_lineColor = 0;
    int m_lineStyle = 1;
    int m_lineWidth = 1;
    int m_lineDrawMode = 13;
    float m_x1 = 0, m_y1 = 0, m_x2 = 100, m_y2 = 100;
    bool m_lineVisible = false;
};
