#pragma once

#include "templates/ui/LayoutControl.h"

#include <QVariantMap>

// The layout designer's line: a segment from (LX1, LY1) to (LX2, LY2), in
// twips from the control's top-left corner, clipped by the control. Resizing
// the control leaves the segment where it is. New lines start 1788 by 612
// twips with the segment (180, 180) to (1512, 180). The control takes the
// mouse near its segment only, so that what lies beneath the rest of its
// rectangle can be pointed at.
class LineM : public LayoutControl
{
    Q_OBJECT
    Q_PROPERTY(qint32 BorderColor READ BorderColor WRITE setBorderColor)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
    Q_PROPERTY(int DrawMode READ DrawMode WRITE setDrawMode)
    Q_PROPERTY(bool LineVisible READ LineVisible WRITE setLineVisible)
    Q_PROPERTY(float LX1 READ LX1 WRITE setLX1)
    Q_PROPERTY(float LX2 READ LX2 WRITE setLX2)
    Q_PROPERTY(float LY1 READ LY1 WRITE setLY1)
    Q_PROPERTY(float LY2 READ LY2 WRITE setLY2)

public:
    explicit LineM(QWidget *parent = nullptr, int index = 0);

    qint32 BorderColor() const { return m_color; }
    void setBorderColor(qint32 v) { m_color = v; update(); }
    int BorderStyle() const { return m_style; }
    void setBorderStyle(int v) { m_style = v; update(); }
    int BorderWidth() const { return m_width; }
    void setBorderWidth(int v) { m_width = v; changed(); }
    int DrawMode() const { return m_drawMode; }
    void setDrawMode(int v) { m_drawMode = v; update(); }
    bool LineVisible() const { return m_visible; }
    void setLineVisible(bool v) { m_visible = v; changed(); }
    float LX1() const { return m_x1; }
    void setLX1(float v) { m_x1 = v; changed(); }
    float LX2() const { return m_x2; }
    void setLX2(float v) { m_x2 = v; changed(); }
    float LY1() const { return m_y1; }
    void setLY1(float v) { m_y1 = v; changed(); }
    float LY2() const { return m_y2; }
    void setLY2(float v) { m_y2 = v; changed(); }

    // Saved state: "BorderColor", "BorderStyle", "BorderWidth", "DrawMode" and
    // "LineVisible" are read back (defaults when missing); "Index" and the end
    // points are written but not read: a restored line keeps the end points it
    // was made with until its host sets them.
    void readProperties(const QVariantMap &state);
    QVariantMap writeProperties() const;

    // On the drawn segment, give or take a pixel.
    bool onOutline(QPoint point) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Redraws after a change of the segment, and sets where it takes the mouse.
    void changed();
    void updateHitArea();

    qint32 m_color = 0;
    int m_style = 1;
    int m_width = 1;
    int m_drawMode = 13;
    bool m_visible = true;
    float m_x1 = 180, m_y1 = 180, m_x2 = 1512, m_y2 = 180;
};
