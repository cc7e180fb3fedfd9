/*
 * Turns Qt input on a designer control into signals, and stored drawing attributes into Qt
 * colours, pens and composition modes. Each mouse or key handler converts its event's numbers
 * through the small bit-set and key helpers, with positions going through Twips, and emits one
 * signal. The handlers keep no state between events, so whoever receives the signals has to track
 * a drag.
 */
#include "templates/ui/LayoutControl.h"

#include "core/Twips.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

LayoutControl::LayoutControl(QWidget *parent, int index)
    : QWidget(parent)
    , m_index(index)
{
    // Focus comes with a click, not with the Tab key; without focus the control gets no key
    // presses to pass on.
    setFocusPolicy(Qt::ClickFocus);
}

QColor LayoutControl::colour(qint32 value, const QPalette &palette)
{
    if (value >= 0)
        return colorFromStored(value);
    // The low byte picks the system colour: 0x80000005 is negative as a qint32 and gives 5, the
    // Base colour. Numbers not listed fall back to Window.
    switch (value & 0xFF) {
    case 5: return palette.color(QPalette::Base);           // window background
    case 8: return palette.color(QPalette::Text);           // window text
    case 9: return palette.color(QPalette::HighlightedText); // caption text
    case 14: return palette.color(QPalette::HighlightedText);
    case 13: return palette.color(QPalette::Highlight);
    case 15: return palette.color(QPalette::Button);
    case 18: return palette.color(QPalette::ButtonText);
    default: return palette.color(QPalette::Window);
    }
}

QPen LayoutControl::pen(qint32 colourValue, int style, int width, const QPalette &palette)
{
    // A width of 0 becomes 1, since Qt treats a zero-width pen as cosmetic.
    QPen p(colour(colourValue, palette), std::max(1, width));
    switch (style) {
    case 0: p.setStyle(Qt::NoPen); break;
    case 2: p.setStyle(Qt::DashLine); break;
    case 3: p.setStyle(Qt::DotLine); break;
    case 4: p.setStyle(Qt::DashDotLine); break;
    case 5: p.setStyle(Qt::DashDotDotLine); break;
    default: p.setStyle(Qt::SolidLine); break;
    }
    // Flat caps end a line exactly at its end points, and mitred joins keep box corners sharp.
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

int LayoutControl::keyCode(int key)
{
    switch (key) {
    case Qt::Key_Delete: return 46;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    default: break;
    }
    // Letters and digits have the same number in both sets (A is 65). Qt's other special keys,
    // such as F1, lie far above 255 and give 0.
    return key < 256 ? key : 0;
}

namespace {

int buttonsOf(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int shiftOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

}

void LayoutControl::mousePressEvent(QMouseEvent *e)
{
    emit MouseDown(buttonsOf(e->button()), shiftOf(e->modifiers()), Twips::fromPixels(e->position().x()),
                   Twips::fromPixels(e->position().y()));
}

void LayoutControl::mouseMoveEvent(QMouseEvent *e)
{
    emit MouseMove(buttonsOf(e->buttons()), shiftOf(e->modifiers()), Twips::fromPixels(e->position().x()),
                   Twips::fromPixels(e->position().y()));
}

void LayoutControl::mouseReleaseEvent(QMouseEvent *e)
{
    // The released button is no longer in buttons(), so button() has to name it.
    emit MouseUp(buttonsOf(e->button()), shiftOf(e->modifiers()), Twips::fromPixels(e->position().x()),
                 Twips::fromPixels(e->position().y()));
}

void LayoutControl::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Qt delivers the second press of a double click here instead of to mousePressEvent, so no
    // MouseDown is emitted for it.
    if (e->button() == Qt::LeftButton)
        emit DblClick(Twips::fromPixels(e->position().x()), Twips::fromPixels(e->position().y()));
}

void LayoutControl::keyPressEvent(QKeyEvent *e)
{
    emit KeyDown(keyCode(e->key()), shiftOf(e->modifiers()));
}

void LayoutControl::applyDrawMode(QPainter &painter, int mode)
{
    switch (mode) {
    // Modes 6 and 7 both undo themselves: drawing the same shape a second time restores the pixels
    // beneath.
    case 6: painter.setCompositionMode(QPainter::RasterOp_NotDestination); break;
    case 7: painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    default: painter.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
}

#include "moc_LayoutControl.cpp"
