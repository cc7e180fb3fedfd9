#pragma once

#include <QColor>
#include <QPen>
#include <QWidget>

// What the box and line controls of the layout designer share: their number
// in the designer's element array, the six events they pass on (mouse
// positions in twips inside the control, buttons and shift keys as bit sets:
// 1 left, 2 right, 4 middle; 1 Shift, 2 Ctrl, 4 Alt), and the drawing
// attributes' conversion to Qt.
class LayoutControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Index READ Index)

public:
    explicit LayoutControl(QWidget *parent = nullptr, int index = 0);

    int Index() const { return m_index; }

    // A 32-bit colour number: red + 256 green + 65536 blue; a negative one
    // names a system colour (0x80000000 + n), taken from the palette.
    static QColor colour(qint32 value, const QPalette &palette);
    // A border or line style (0 transparent, 1 solid, 2 dash, 3 dot,
    // 4 dash-dot, 5 dash-dot-dot, 6 inside solid) and width in pixels.
    static QPen pen(qint32 colourValue, int style, int width, const QPalette &palette);
    // Key code of the key-down event: the virtual-key numbers (Delete 46).
    static int keyCode(int qtKey);

    // Whether a point (pixels of the control) lies on what the control draws
    // as its outline or segment, give or take a pixel.
    virtual bool onOutline(QPoint point) const = 0;

signals:
    void MouseMove(int button, int shift, double x, double y);
    void MouseDown(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void KeyDown(int keyCode, int shift);
    void DblClick(double x, double y);
    void Resize();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Applies a raster mode (13 copies the pen; 6 inverts; 7 exclusive-or).
    static void applyDrawMode(class QPainter &painter, int mode);

private:
    int m_index;
};
