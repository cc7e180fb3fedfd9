/*
 * Shows a page template as four stacked bands on which elements are drawn, moved, resized,
 * formatted and saved. The design lives in m_model and the widgets only picture it: a change goes
 * to the model, then syncElement makes or refreshes the widget and showSelection refreshes
 * handles, menus and panel. The view classes turn mouse and key events into band twips and pass
 * them to the form, which keeps the gesture's state between press, drag and release. Form_Load
 * empties the form with openDesigner, then reads the stored template; SaveLayoutText writes it
 * back.
 */
#include "templates/ui/frmNewProperties.h"

#include "core/Module1.h"
#include "core/Twips.h"
#include "core/ui/HelpFile.h"
#include "platform/Fonts.h"
#include "templates/drawing/BarcodeGeometry.h"
#include "templates/drawing/LayoutDrawing.h"
#include "templates/files/LayoutFile.h"
#include "templates/store/DesignerStore.h"
#include "templates/ui/LayoutFileCommands.h"
#include "templates/ui/frmBarCode.h"
#include "templates/ui/frmCoordinates.h"
#include "core/ui/CommonDlg.h"
#include <QImageReader>
#include "platform/Dialogs.h"
#include <QGuiApplication>
#include "templates/ui/LineM.h"
#include "templates/ui/ShapeM.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Designer;
using Layout::Band;

namespace {

constexpr int RulerThickness = 24;   // pixels
constexpr int DividerThickness = 6;  // page edge dividers, pixels
constexpr int MinDotSpacing = 3;     // closer dots are thinned out

// Packs kind and index into one map key, the kind in the upper 32 bits: kind 2 with index 5 gives
// 0x200000005. The cast of the index to quint32 keeps the sign bits of a negative index from
// running over the kind.
quint64 keyOf(ElementId id) { return (quint64(id.kind) << 32) | quint32(id.index); }

// Goes by the global position, so that an element or a handle can report a point in its band's
// twips although the event reaches it in its own pixels. This also holds while the widget itself
// moves under the mouse.
QPoint bandPoint(QWidget *band, QPointF globalPos)
{
    const QPointF p = band->mapFromGlobal(globalPos);
    return QPoint(frmNewProperties::toTwips(p.x()), frmNewProperties::toTwips(p.y()));
}

// Position and size are rounded each for itself, so the right edge may lie a pixel off the rounded
// edge in twips. At 15 twips to the pixel, x 8 and width 8 give 1 + 1 = 2, while the edge at 16
// twips alone rounds to 1.
QRect toPixelRect(const QRect &twips)
{
    return QRect(frmNewProperties::toPixels(twips.x()), frmNewProperties::toPixels(twips.y()),
                 frmNewProperties::toPixels(twips.width()), frmNewProperties::toPixels(twips.height()));
}

// The faces of the drawing tools: a line, a frame, a picture and bars.
QIcon toolIcon(Tool tool)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    switch (tool) {
    case Tool::Line: p.drawLine(QPointF(3, 17), QPointF(17, 3)); break;
    case Tool::Shape: p.drawRect(QRectF(3.5, 5.5, 13, 9)); break;
    case Tool::Image:
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(200, 225, 250));
        p.drawRect(QRectF(2.5, 4.5, 15, 11));
        p.setBrush(QColor(70, 140, 70));
        p.drawPolygon(QPolygonF({QPointF(3, 15), QPointF(9, 8), QPointF(13, 12), QPointF(17, 15)}));
        break;
    case Tool::Barcode: {
        // Without antialiasing the bars fall on whole pixels and stay sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
        // Even places are bars, odd ones gaps. The widths add up to 15, so from x = 3 the last gap
        // ends at 18.
        const int widths[] = {1, 2, 1, 1, 3, 1, 2, 1, 1, 2};
        int x = 3;
        for (int i = 0; i < 10 && x < 18; ++i) {
            if (i % 2 == 0)
                p.fillRect(x, 4, widths[i], 12, Qt::black);
            x += widths[i];
        }
        break;
    }
    // The text and data field tools get an empty picture; buildToolbar shows those two by their
    // words and does not ask for an icon.
    default: break;
    }
    // The painter has to let go of the pixmap before the icon is made from it.
    p.end();
    return QIcon(pm);
}

} // namespace

namespace DesignerView {

// A band of the page: its background, the dot grid, and the rubber band gestures.
class BandView : public QWidget
{
public:
    BandView(frmNewProperties *owner, Band band, QWidget *parent)
        : QWidget(parent), m_owner(owner), m_band(band)
    {
        // With this set Qt clears nothing before paintEvent, so what paintEvent draws has to cover
        // the band.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setClipRegion(event->region());
        p.setBackground(Qt::white);
        const int step = m_owner->model().gridStep();
        // Dots closer than a few pixels would blacken the band and cost
        // millions of points: every k-th dot is drawn instead.
        const double stepPx = step / double(Twips::perPixel);
        // k is the smallest factor that brings the dots at least 3 pixels apart: a step of 15
        // twips is 1 pixel, so k is 3. Only the drawing is thinned, the model's own step stays.
        // The step must be above zero, since it divides here.
        const int k = stepPx >= MinDotSpacing ? 1 : int(std::ceil(MinDotSpacing / stepPx));
        // From here on the painter counts in twips, which is why the band's size is handed over in
        // twips as well.
        p.scale(1.0 / Twips::perPixel, 1.0 / Twips::perPixel);
        modFunctions::DrawGridDots(&p, QSizeF(width() * double(Twips::perPixel), height() * double(Twips::perPixel)),
                                   step * k);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        m_owner->bandPressed(m_band, e->button(), bandPoint(this, e->globalPosition()), e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // A move event names no button of its own, so the buttons held down are asked instead.
        if (e->buttons() & Qt::LeftButton)
            m_owner->bandDragged(m_band, bandPoint(this, e->globalPosition()));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        m_owner->bandReleased(m_band, e->button(), bandPoint(this, e->globalPosition()));
    }
    // Qt sends this in place of the second press. The owner therefore has to treat it as a press
    // wherever a double click opens nothing.
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        m_owner->bandDoubleClicked(m_band, e->button(), bandPoint(this, e->globalPosition()),
                                   e->globalPosition().toPoint());
    }

private:
    frmNewProperties *m_owner;
    Band m_band;
};

// Above each band: the ghost frame, the ghost line and the rubber band.
class Overlay : public QWidget
{
public:
    explicit Overlay(QWidget *band) : QWidget(band)
    {
        // The overlay covers the whole band above the elements; without this it would take every
        // press meant for them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No background is painted either, so the elements below stay visible round the ghost.
        setAttribute(Qt::WA_NoSystemBackground);
    }
    std::optional<QRect> frame; // twips
    // In twips too: the ghost of a line being drawn, moved or pulled by an end.
    std::optional<QLine> segment;
    void clear()
    {
        frame.reset();
        segment.reset();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!frame && !segment)
            return;
        QPainter p(this);
        QPen pen(QColor(0, 0, 160), 1, Qt::DashLine);
        p.setPen(pen);
        // drawRect puts its right and bottom edge one pixel beyond the size it is given, hence the
        // -1: a box 10 pixels wide at 0 then has its right edge at pixel 9, still inside the box.
        // normalized() covers a frame with a negative width or height.
        if (frame)
            p.drawRect(toPixelRect(frame->normalized()).adjusted(0, 0, -1, -1));
        if (segment)
            p.drawLine(QPoint(frmNewProperties::toPixels(segment->x1()), frmNewProperties::toPixels(segment->y1())),
                       QPoint(frmNewProperties::toPixels(segment->x2()), frmNewProperties::toPixels(segment->y2())));
    }
};

// A divider between bands or at the page's bottom or right edge.
class DividerView : public QWidget
{
public:
    DividerView(frmNewProperties *owner, Divider divider, QWidget *parent)
        : QWidget(parent), m_owner(owner), m_divider(divider)
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(160, 160, 160));
        setPalette(pal);
        setCursor(divider == Divider::PageRight ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }

protected:
    // True only for the page's right edge, which is dragged sideways; the other dividers move up
    // and down.
    bool across() const { return m_divider == Divider::PageRight; }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Keeps the place inside the divider where the press fell. The move takes it off again, so
        // that the divider's edge is reported and not the mouse: pressed 4 pixels in and moved to
        // page pixel 204, the edge is 200. Without it the divider would jump at the first move.
        if (e->button() == Qt::LeftButton)
            m_offset = int(across() ? e->position().x() : e->position().y());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        // Measured against the page, because the divider itself moves while it is dragged and its
        // own coordinates move with it.
        const QPointF p = m_owner->page()->mapFromGlobal(e->globalPosition());
        const double edge = (across() ? p.x() : p.y()) - m_offset;
        m_owner->dividerDragged(m_divider, frmNewProperties::toTwips(edge));
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_owner->dividerReleased(); }

private:
    frmNewProperties *m_owner;
    Divider m_divider;
    int m_offset = 0;
};

// A ruler strip: numbers every inch or centimetre from the page's edge.
class RulerView : public QWidget
{
public:
    RulerView(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), m_orientation(orientation)
    {
        setAutoFillBackground(true);
        QFont f = font();
        f.setPixelSize(10);
        setFont(f);
    }
    // DrawRulers copies the page's x or y here, so it turns negative once the page is scrolled;
    // marks before the strip's start then fall outside it and are not seen.
    int origin = 0;     // pixels from the strip's start to the page edge
    // More than the page: DrawRulers adds a stretch beyond its edge.
    int length = 0;     // twips covered
    bool centimetres = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        const RulerMarks r = rulerMarks(length, centimetres);
        const bool horizontal = m_orientation == Qt::Horizontal;
        const int thickness = horizontal ? height() : width();
        for (int i = 0; i < r.numbers.size(); ++i) {
            const int at = origin + frmNewProperties::toPixels(r.numbers.at(i));
            // The first entry is labelled 1; the page's edge itself gets no 0.
            const QString text = QString::number(i + 1);
            if (horizontal) {
                // Numbered marks are 8 pixels long and the plain ones further down 4, both drawn
                // from the strip's edge that touches the viewport.
                p.drawLine(at, thickness - 8, at, thickness);
                // drawText places the baseline, so the ascent is added to bring the top of the
                // digits 2 pixels below the strip's own top.
                p.drawText(at + 2, 2 + p.fontMetrics().ascent(), text);
            } else {
                p.drawLine(thickness - 8, at, thickness, at);
                p.drawText(2, at + 2 + p.fontMetrics().ascent(), text);
            }
        }
        for (int mark : r.marks) {
            const int at = origin + frmNewProperties::toPixels(mark);
            if (horizontal)
                p.drawLine(at, thickness - 4, at, thickness);
            else
                p.drawLine(thickness - 4, at, thickness, at);
        }
    }

private:
    Qt::Orientation m_orientation;
};

// A text's or data field's caption drawn as the page prints it, so that what
// prints whole shows whole: in its face at its size in points, measured and
// laid out in twips at one dot a twip as the page measures (the screen's
// whole-pixel font sizes would make it wider), from the box's top-left
// corner. In the head and footer bands, whose texts flow on the page, a
// caption wider than its box goes on below, a line every 30 twips to the
// point, as do its line breaks; in the item bands it stays on one line, cut
// at the box's edge. Each line is aligned in the box.
void paintCaption(QPainter &p, const Layout::LayoutLabel &l, bool flows, const QColor &colour)
{
    QString text = l.text.trimmed();
    if (text.isEmpty())
        return;
    // In flowing text a carriage return breaks the line and a lone line feed counts as a space.
    // The pair has to be replaced first, or it would give a break and a space: "A\r\nB\nC" becomes
    // A, a break, then "B C".
    if (flows) {
        text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        text.replace(QLatin1Char('\r'), QChar::LineSeparator);
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    } else {
        // Here a break of either sort is one space. The pair goes first again, so that "A\r\nB"
        // gets one space and not two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    // A size of zero or less counts as 8 points, so the height and the line distance stay above
    // zero.
    const double points = l.fontSize > 0 ? l.fontSize : 8;
    QFont f;
    if (!l.fontName.trimmed().isEmpty())
        f.setFamily(Fonts::family(l.fontName.trimmed()));
    // Twenty twips to the point.
    f.setPixelSize(std::max(1, int(std::lround(points * 20))));
    f.setBold(l.bold);
    f.setItalic(l.italic);
    f.setUnderline(l.underline);

    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(flows ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    // At least one twip, so that a box without width still gives the lines a positive width.
    const double width = std::max(1, l.width);
    // At 8 points the lines are 240 twips apart, which is 16 pixels on the screen.
    const double lineHeight = 30 * points;
    layout.beginLayout();
    for (int row = 0;; ++row) {
        // createLine hands out lines until the text is used up and then gives an invalid one. The
        // width must be set before the natural width is read, since it decides how much text the
        // line takes.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const double natural = line.naturalTextWidth();
        // 1 is right, 2 is centred, the rest left. An unwrapped line wider than its box gets a
        // negative start: 1200 twips of text in a box of 1000, aligned right, begins at -200, so
        // its beginning is cut off by the widget's edge.
        const double x = l.alignment == 1 ? width - natural : l.alignment == 2 ? (width - natural) / 2 : 0;
        line.setPosition(QPointF(x, row * lineHeight));
    }
    layout.endLayout();
    p.save();
    // The layout was measured in twips and is shrunk to pixels only while it is drawn; save and
    // restore keep the scale away from the frame the caller draws next.
    p.scale(1.0 / Twips::perPixel, 1.0 / Twips::perPixel);
    p.setPen(colour);
    layout.draw(&p, QPointF(0, 0));
    p.restore();
}

// A label, data field, image or barcode on a band.
class ElementView : public QWidget
{
public:
    ElementView(frmNewProperties *owner, ElementId id, QWidget *band)
        : QWidget(band), m_owner(owner), m_id(id)
    {
        // A click gives the element the keys that keyPressEvent needs for typing and for Delete;
        // the Tab key does not stop here.
        setFocusPolicy(Qt::ClickFocus);
        setCursor(Qt::SizeAllCursor);
    }
    ElementId id() const { return m_id; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        DesignerModel &m = m_owner->model();
        const QRect area = rect();
        switch (m_id.kind) {
        case Kind::Label:
        case Kind::Field: {
            // Labels and data fields share one record type, so both are drawn by the same code;
            // only the lookup and the frame differ.
            const Layout::LayoutLabel *l = m_id.kind == Kind::Label ? m.label(m_id.index) : m.field(m_id.index);
            if (!l)
                return;
            p.fillRect(area, LayoutControl::colour(l->backColor, palette()));
            const Band band = m.bandOf(m_id);
            paintCaption(p, *l, band == Band::Head || band == Band::Footer, LayoutControl::colour(l->foreColor, palette()));
            // Fields wear a dotted frame so that they tell from fixed texts.
            p.setPen(QPen(QColor(150, 150, 150), 1, m_id.kind == Kind::Field ? Qt::DotLine : Qt::SolidLine));
            p.drawRect(area.adjusted(0, 0, -1, -1));
            break;
        }
        case Kind::Image: {
            const Layout::LayoutImage *img = m.image(m_id.index);
            if (!img)
                return;
            // The owner keeps pictures by their reference, so a repaint does not load them again.
            const QImage picture = m_owner->picture(img->reference);
            // A loaded picture is stretched over the whole box, whatever its own proportions.
            if (!picture.isNull()) {
                p.drawImage(area, picture);
            } else {
                // The placeholder picture: a small framed landscape in the corner.
                const QRect glyph(1, 1, std::min(24, area.width() - 2), std::min(24, area.height() - 2));
                // The glyph is at most 24 pixels each way and shrinks with a smaller box, which
                // leaves a pixel free on each side for the frame.
                p.setPen(QColor(90, 90, 90));
                p.setBrush(QColor(220, 235, 250));
                p.drawRect(glyph.adjusted(0, 0, -1, -1));
                p.setBrush(QColor(90, 150, 90));
                p.drawPolygon(QPolygon({glyph.bottomLeft() + QPoint(2, -2), glyph.center() + QPoint(-2, 0),
                                        glyph.bottomRight() + QPoint(-2, -2)}));
            }
            // The placeholder leaves a brush set. Without this line the frame would be filled with
            // it and cover the glyph.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
            p.drawRect(area.adjusted(0, 0, -1, -1));
            break;
        }
        case Kind::Barcode: {
            const Layout::LayoutBarcode *b = m.barcode(m_id.index);
            if (!b)
                return;
            // The bars are computed again only when what they depend on
            // changed; a code that cannot be drawn keeps the last drawing.
            const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                    .arg(b->symbology, b->code)
                                    .arg(b->hideText)
                                    .arg(b->orientation)
                                    .arg(b->width)
                                    .arg(b->height)
                                    .arg(b->fontSize);
            if (key != m_barcodeKey) {
                // The key is stored before the drawing is tried, so a code that cannot be drawn is
                // tried once and not at each repaint.
                m_barcodeKey = key;
                const Designer::BarcodeGeometry g = Designer::DrawBarcode(*b, b->width, b->height);
                if (g.drawable)
                    m_barcode = g;
            }
            Designer::paintBarcode(p, *b, m_barcode, QRectF(area), 1.0 / Twips::perPixel);
            p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
            p.drawRect(area.adjusted(0, 0, -1, -1));
            break;
        }
        // Boxes and lines have widgets of their own, ShapeM and LineM, which syncElement makes
        // instead of this class.
        case Kind::Shape:
        case Kind::Line: break;
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        QWidget *band = parentWidget();
        // The point is given in the band's twips, since the element follows the mouse during a
        // drag and its own coordinates would shift with it.
        m_owner->elementPressed(m_id, e->button(), bandPoint(band, e->globalPosition()), e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (e->buttons() & Qt::LeftButton)
            m_owner->elementDragged(m_id, bandPoint(parentWidget(), e->globalPosition()));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        m_owner->elementReleased(m_id, e->button(), bandPoint(parentWidget(), e->globalPosition()));
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        // The first press has already selected the element. The release after the double click
        // finds the drag flag cleared by elementDoubleClicked and moves nothing.
        if (e->button() == Qt::LeftButton)
            m_owner->elementDoubleClicked(m_id);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        DesignerModel &m = m_owner->model();
        if (m_id.kind == Kind::Label) {
            // A label is a text box: typing edits its text.
            const Layout::LayoutLabel *l = m.label(m_id.index);
            if (!l)
                return;
            QString text = l->text;
            // Text is edited at its end only: Backspace takes the last character, a printable key
            // adds one. chop leaves an empty text empty.
            if (e->key() == Qt::Key_Backspace)
                text.chop(1);
            else if (!e->text().isEmpty() && e->text().at(0).isPrint()
                     && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                text += e->text();
            else {
                // Arrows, keys with Ctrl or Alt and the like go on to the parent. Delete is among
                // them for a label, so it does not remove the element.
                QWidget::keyPressEvent(e);
                return;
            }
            // The model gets the text first; syncElement then repaints the label from it, and
            // showSelection copies it into the caption box of the panel.
            m.setLabelText(m_id.index, text);
            m_owner->syncElement(m_id);
            m_owner->showSelection();
            return;
        }
        // The widget with the focus need not be the selected element, and deleteSelected goes by
        // the selection. Without the comparison the key could remove another element than the one
        // it was typed into.
        if ((m_id.kind == Kind::Image || m_id.kind == Kind::Barcode) && e->key() == Qt::Key_Delete
            && m.selected() == m_id) {
            m_owner->deleteSelected();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    frmNewProperties *m_owner;
    ElementId m_id;
    QString m_barcodeKey;
    Designer::BarcodeGeometry m_barcode;
};

// A selection handle: set 0 round labels, fields, images and barcodes, set 1
// round boxes, set 2 on the ends of lines.
class HandleView : public QWidget
{
public:
    HandleView(frmNewProperties *owner, int set, int index, QWidget *parent)
        : QWidget(parent), m_owner(owner), m_set(set), m_index(index)
    {
        // Hidden until showSelection places it; otherwise the handle would appear together with
        // the form, before anything is selected.
        hide();
        // Set 0 runs clockwise from the top left: 0 top left, 1 top, 2 top right, 3 bottom right,
        // 4 bottom, 5 bottom left. handleDragged reads the index the same way, so the two must
        // change together.
        static const Qt::CursorShape text[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                               Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor};
        // Set 1 has eight handles in an order of its own: index 1 pulls sideways here, while in
        // set 0 it is the top edge.
        static const Qt::CursorShape shape[] = {Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::SizeBDiagCursor,
                                                Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeHorCursor,
                                                Qt::SizeBDiagCursor, Qt::SizeVerCursor};
        // Sets 0 and 1 look the cursor up, so their index has to stay below 6 and 8. The handles
        // of a line share one cursor.
        setCursor(set == 0 ? text[index] : set == 1 ? shape[index] : Qt::SizeFDiagCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_set == 1 ? Qt::black : QColor(0, 0, 128));
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // The button is passed on unfiltered, because a right press on a handle may open the
        // element's menu.
        m_owner->handlePressed(m_set, m_index, e->button(), bandPoint(parentWidget(), e->globalPosition()),
                               e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (e->buttons() & Qt::LeftButton)
            m_owner->handleDragged(m_set, m_index, bandPoint(parentWidget(), e->globalPosition()));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            m_owner->handleReleased(m_set, m_index, bandPoint(parentWidget(), e->globalPosition()));
    }

private:
    frmNewProperties *m_owner;
    int m_set;
    int m_index;
};

} // namespace DesignerView

using namespace DesignerView;

namespace {

// A toolbar button takes no keyboard focus: keys typed into the design never
// press one (a space would otherwise run "New" and clear the whole design).
QToolButton *toolbarButton(QWidget *bar)
{
    auto *b = new QToolButton(bar);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}

// Both directions round to the nearest whole number, halves away from zero. A trip through pixels
// can therefore shift a value: at 15 twips to the pixel, 100 twips give 7 pixels, and those give
// 105 twips.
int frmNewProperties::toPixels(double twips) { return int(std::lround(twips / Twips::perPixel)); }
int frmNewProperties::toTwips(double pixels) { return int(std::lround(pixels * Twips::perPixel)); }

// Builds the window from the outside in: menus, toolbar, work area with rulers and viewport, page,
// bands, dividers, scroll bars, handles and the property panel. openDesigner comes last, because
// it fills the lists, resets the grid box and releases the tool buttons, which must all exist by
// then.
frmNewProperties::frmNewProperties(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewProperties"));
    setWindowTitle(QStringLiteral("Verader Azadud"));
    setSizeGripEnabled(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // buildMenus hangs the menu bar into the form's layout, so the layout has to be there already.
    buildMenus();
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("picToolBar"));
    buildToolbar(bar);
    outer->addWidget(bar);

    m_work = new QWidget(this);
    // eventFilter lays the work area out again when this widget is resized, which may happen
    // without a resize of the form itself.
    m_work->installEventFilter(this);
    outer->addWidget(m_work, 1);

    m_rulerH = new RulerView(Qt::Horizontal, m_work);
    m_rulerH->setObjectName(QStringLiteral("PicBarHor1"));
    m_rulerV = new RulerView(Qt::Vertical, m_work);
    m_rulerV->setObjectName(QStringLiteral("picBarVer1"));
    // The viewport is the window onto the page: m_page is moved about inside it, and what lies
    // outside is cut off as with any child widget.
    m_viewport = new QWidget(m_work);
    m_viewport->setObjectName(QStringLiteral("picParent"));
    m_viewport->setAutoFillBackground(true);
    {
        QPalette pal = m_viewport->palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        m_viewport->setPalette(pal);
    }
    m_page = new QWidget(m_viewport);
    m_page->setObjectName(QStringLiteral("picChild"));
    // The place in this list has to follow the Band values, because the loop casts its counter to
    // Band.
    static const char *bandNames[] = {"picHead", "picItemHead", "picItem", "picFooter"};
    for (int b = 0; b < 4; ++b) {
        m_bands[size_t(b)] = new BandView(this, Band(b), m_page);
        m_bands[size_t(b)]->setObjectName(QString::fromLatin1(bandNames[b]));
        // A child of the band, so that it shares the band's coordinates. Elements made later would
        // lie above it, which is why syncElement raises it again.
        m_overlays[size_t(b)] = new Overlay(m_bands[size_t(b)]);
    }
    // These three are children of the page and scroll with it. The counter is cast to Divider, so
    // they must be the values 0 to 2.
    for (int d = 0; d < 3; ++d) {
        m_bandDividers[size_t(d)] = new DividerView(this, Divider(d), m_page);
        m_bandDividers[size_t(d)]->setObjectName(QStringLiteral("picDivider%1").arg(d + 1));
    }
    // The dividers for the page's bottom and right edge lie outside the page, so they belong to
    // the viewport, and scrollTo moves them along by hand.
    m_dividerBottom = new DividerView(this, Divider::PageBottom, m_viewport);
    m_dividerBottom->setObjectName(QStringLiteral("picDivider4"));
    m_dividerRight = new DividerView(this, Divider::PageRight, m_viewport);
    m_dividerRight->setObjectName(QStringLiteral("picDividerVer"));
    m_lblDetailHead = new QLabel(QStringLiteral("Detail Head"), m_viewport);
    m_lblDetail = new QLabel(QStringLiteral("Detail "), m_viewport);
    for (QLabel *l : {m_lblDetailHead, m_lblDetail}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
        l->adjustSize();
    }
    m_vScroll = new QScrollBar(Qt::Vertical, m_work);
    m_vScroll->setObjectName(QStringLiteral("VScroll1"));
    m_hScroll = new QScrollBar(Qt::Horizontal, m_work);
    m_hScroll->setObjectName(QStringLiteral("HScroll1"));
    for (QScrollBar *s : {m_vScroll, m_hScroll}) {
        // The scroll bars count in twips: a single step of 150 is 10 pixels, a page step of 1500
        // is 100.
        s->setSingleStep(150);
        s->setPageStep(1500);
        connect(s, &QScrollBar::valueChanged, this, [this] { scrollTo(); });
    }

    // The page is the handles' parent only for a start. showSelection moves a handle into the band
    // of the selected element.
    for (int i = 0; i < 6; ++i) {
        m_textHandles[size_t(i)] = new HandleView(this, 0, i, m_page);
        m_textHandles[size_t(i)]->setObjectName(QStringLiteral("picSelect%1").arg(i));
    }
    for (int i = 0; i < 8; ++i) {
        m_shapeHandles[size_t(i)] = new HandleView(this, 1, i, m_page);
        m_shapeHandles[size_t(i)]->setObjectName(QStringLiteral("picBlackDot%1").arg(i));
    }
    for (int i = 0; i < 3; ++i) {
        m_lineHandles[size_t(i)] = new HandleView(this, 2, i, m_page);
        m_lineHandles[size_t(i)]->setObjectName(QStringLiteral("picLineDot%1").arg(i));
    }

    buildPanel();
    resize(960, 680);
    // Without a catalogue the form starts with an empty design; Form_Load calls this again with
    // the caller's catalogue.
    openDesigner(nullptr);
}

frmNewProperties::~frmNewProperties() = default;

// Makes the File, Edit and Help menus and between them one menu for each kind of element. The
// element menus serve twice: in the menu bar, where showSelection shows the one that fits, and as
// the menu of a right click.
void frmNewProperties::buildMenus()
{
    auto *menuBar = new QMenuBar(this);
    layout()->setMenuBar(menuBar);

    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    const std::array<std::pair<const char *, std::function<void()>>, 4> fileCommands = {{
        {"&New", [this] { cmdNew_Click(); }},
        {"&Open", [this] { cmdOpen_Click(); }},
        {"&Save", [this] { cmdSave_Click(); }},
        {"Save &As", [this] { cmdSaveAs_Click(); }},
    }};
    for (const auto &[caption, run] : fileCommands) {
        QAction *a = file->addAction(QString::fromLatin1(caption));
        connect(a, &QAction::triggered, this, [run = run] { run(); });
    }
    // Index 2 is Save in the list above; a command put before it would move the shortcut to
    // another one.
    file->actions().at(2)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    // Close takes the same way as the title bar, through reject, which asks about unsaved changes
    // and remembers the file in use.
    connect(file->addAction(QStringLiteral("&Close")), &QAction::triggered, this, &frmNewProperties::reject);

    m_mnuEdit = menuBar->addMenu(QStringLiteral("&Edit"));
    m_mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    // Adds one command to a menu; an empty key sequence gives it no shortcut. The action is
    // returned so that the Edit commands can be kept for updateCommands to switch on and off.
    auto command = [this](QMenu *menu, const QString &text, const QKeySequence &keys, std::function<void()> run) {
        QAction *a = menu->addAction(text);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, [run] { run(); });
        return a;
    };
    m_mnuCut = command(m_mnuEdit, QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { cutSelected(); });
    m_mnuCopy = command(m_mnuEdit, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                        [this] { copySelected(); });
    // m_pastePoint holds a place only while the right-click menu of a band is open. Chosen from
    // the menu bar or by its keys, Paste hands over no target.
    m_mnuPaste = command(m_mnuEdit, QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
                         [this] { pasteClipboard(m_pastePoint); });
    m_mnuDelete = command(m_mnuEdit, QStringLiteral("&Delete"), {}, [this] { deleteSelected(); });
    m_mnuCut->setObjectName(QStringLiteral("mnuCut"));
    m_mnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    m_mnuPaste->setObjectName(QStringLiteral("mnuPaste"));
    m_mnuDelete->setObjectName(QStringLiteral("mnuDelete"));

    // The element menus. Items: "" a separator; "-" prefix: a heading
    // without command; "~" prefix: kept in the menu but never shown; "#"
    // prefix: a submenu of the widths 1 to 10.
    struct MenuItem
    {
        const char *name;
        const char *caption;
    };
    struct MenuSpec
    {
        const char *name;
        const char *caption;
        QList<MenuItem> items;
        const char *cut;
        const char *copy;
        const char *del;
    };
    // The order has to follow the Kind values: showSelection and elementPressed take menu k for an
    // element of kind k.
    const MenuSpec specs[6] = {
        {"mnuLabel", "&Label",
         {{"mnuPropLabel", "Properties"}, {"mnuFont", "&Font"}, {"mnuBackColor", "&Back Color"},
          {"mnuBarLabel", "~-Allign"}, {"mnuLeftJustify", "~&Left Justify"}, {"mnuRightJustify", "~&Right Justify"},
          {"mnuCenter", "~&Center"}, {"", ""}},
         "C&ut label", "&Copy label", "&Delete label"},
        {"mnuDataField", "&Data Field",
         {{"mnuPropData", "Properties"}, {"mnuFontData", "&Font"}, {"mnuBackColorData", "&Back Color"}, {"", ""},
          {"mnuAllign", "-Allign:"}, {"mnuLeftJustifyF", "&Left Justify"}, {"mnuRightJustifyF", "&RightJustify"},
          {"mnuCenterF", "&Center"}, {"", ""}},
         "C&ut  field", "&Copy field", "&Delete field"},
        {"mnuImage", "&Image", {{"mnuLoadPicture", "&Load Picture"}, {"", ""}}, "C&ut image", "&Copy image",
         "&Delete image"},
        {"mnuBarCode", "&Bar Code", {{"mnuBarCodeProperties", "&Properties"}, {"mnuFontBarCode", "&Font"}, {"", ""}},
         "C&ut barcode", "&Copy barcode", "&Delete barcode"},
        {"mnuShape", "&Shape",
         {{"mnuPropShape", "Properties"}, {"mnuRectangle", "&Rectangle"}, {"mnuRounded", "R&ounded Rectangle"},
          {"mnuShapeColor", "Shape &Color"}, {"mnuShapeCoordinates", "~Coordinates"},
          {"mnuWidth", "#&Border Width"}, {"", ""}},
         "C&ut shape", "&Copy shape", "&Delete shape"},
        {"mnuLine", "&Line",
         {{"mnuPropertiesLine", "Properties"}, {"mnuCoordinates", "~Coordinates"}, {"mnuLineColor", "Line C&olor"},
          {"mnuLineWidth", "#Line &Width"}, {"", ""}},
         "C&ut line", "&Copy line", "&Delete line"},
    };
    for (int k = 0; k < 6; ++k) {
        const MenuSpec &s = specs[k];
        QMenu *menu = new QMenu(QString::fromLatin1(s.caption), this);
        menu->setObjectName(QString::fromLatin1(s.name));
        for (const MenuItem &item : s.items) {
            QString text = QString::fromLatin1(item.caption);
            const QString name = QString::fromLatin1(item.name);
            if (text.isEmpty()) {
                menu->addSeparator();
                continue;
            }
            // The prefixes are peeled off from the outside, "~" before the others, so "~-Allign"
            // becomes a heading that is hidden.
            const bool hidden = text.startsWith(QLatin1Char('~'));
            if (hidden)
                text.remove(0, 1);
            if (text.startsWith(QLatin1Char('#'))) {
                QMenu *widths = menu->addMenu(text.mid(1));
                widths->setObjectName(name);
                // The object name tells whose widths these are, the line's or the box's. It
                // decides the items' names, the list that keeps them and the command they run.
                const bool lines = name == QLatin1String("mnuLineWidth");
                // Width w is kept at index w - 1, where showTicks and the two width commands look
                // for it: width 10 is at index 9.
                for (int w = 1; w <= 10; ++w) {
                    QAction *a = widths->addAction(QString::number(w));
                    a->setObjectName((lines ? QStringLiteral("mnuLWidth%1") : QStringLiteral("mnuWidth%1")).arg(w));
                    a->setCheckable(true);
                    connect(a, &QAction::triggered, this, [this, lines, w] {
                        if (lines)
                            mnuLineWidth_Click(w);
                        else
                            mnuWidth_Click(w);
                    });
                    (lines ? m_lineWidthItems : m_boxWidthItems)[size_t(w - 1)] = a;
                }
                continue;
            }
            QAction *a = menu->addAction(text.startsWith(QLatin1Char('-')) ? text.mid(1) : text);
            a->setObjectName(name);
            a->setVisible(!hidden);
            if (text.startsWith(QLatin1Char('-'))) {
                a->setEnabled(false); // a heading
                continue;
            }
            // Items that run a command are registered by name, hidden ones too; headings are not.
            // showTicks uses what it finds here at once, so each name it lists must be present,
            // including the hidden alignment items of the label menu.
            m_menuItems.insert(name, a);
            connect(a, &QAction::triggered, this, [this, name] { menuCommand(name); });
        }
        // The shortcuts belong to the Edit menu alone. The same keys given here as well would make
        // them ambiguous to Qt, and neither command would run.
        command(menu, QString::fromLatin1(s.cut), {}, [this] { cutSelected(); });
        command(menu, QString::fromLatin1(s.copy), {}, [this] { copySelected(); });
        command(menu, QString::fromLatin1(s.del), {}, [this] { deleteSelected(); });
        m_elementMenu[size_t(k)] = menu;
        // Hidden until an element of this kind is selected. The action is kept because the menu's
        // entry in the bar is shown and hidden through it.
        m_elementMenuAction[size_t(k)] = menuBar->addMenu(menu);
        m_elementMenuAction[size_t(k)]->setVisible(false);
    }

    QMenu *help = menuBar->addMenu(QStringLiteral("&Help"));
    connect(help->addAction(QStringLiteral("&Contents")), &QAction::triggered, this,
            [this] { Module1::ShowHelpFile(windowTitle()); });
}

// Fills the bar from left to right: file commands, Delete, the drawing tools, a field list for
// each band, then the grid and the ruler unit. The buttons come from toolbarButton, so none of
// them takes the keyboard focus.
void frmNewProperties::buildToolbar(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    struct FileButton { const char *name; const char *caption; void (frmNewProperties::*run)(); };
    const FileButton fileButtons[] = {{"cmdNew", "New", &frmNewProperties::cmdNew_Click},
                                      {"cmdOpen", "Open", &frmNewProperties::cmdOpen_Click},
                                      {"cmdSave", "Save", &frmNewProperties::cmdSave_Click},
                                      {"cmdSaveAs", "Save As", &frmNewProperties::cmdSaveAs_Click}};
    for (const FileButton &f : fileButtons) {
        auto *b = toolbarButton(bar);
        b->setObjectName(QString::fromLatin1(f.name));
        b->setText(QString::fromLatin1(f.caption));
        b->setToolTip(QString::fromLatin1(f.caption));
        const auto run = f.run;
        connect(b, &QToolButton::clicked, this, [this, run] { (this->*run)(); });
        row->addWidget(b);
    }
    auto *del = toolbarButton(bar);
    del->setObjectName(QStringLiteral("cmdDelete"));
    del->setText(QStringLiteral("Delete"));
    del->setToolTip(QStringLiteral("Delete"));
    connect(del, &QToolButton::clicked, this, [this] { deleteSelected(); });
    row->addWidget(del);
    row->addSpacing(8);

    // option is the button's index in m_toolButtons and part of its object name, not its place on
    // the bar: Line stands first but is 4. toolButton maps the tools to the same numbers, so both
    // have to agree.
    struct ToolSpec { int option; const char *face; const char *tip; Tool tool; };
    const ToolSpec tools[] = {{4, "Line", "Line", Tool::Line},           {1, "Frame", "Frame", Tool::Shape},
                              {2, "Image", "Image", Tool::Image},        {5, "Bar Code", "Bar Code", Tool::Barcode},
                              {0, "Text", "Text Caption", Tool::Label}, {3, "Data", "Data Field", Tool::Field}};
    for (const ToolSpec &t : tools) {
        auto *b = toolbarButton(bar);
        b->setObjectName(QStringLiteral("Option1_%1").arg(t.option));
        b->setText(QString::fromLatin1(t.face));
        if (t.tool != Tool::Label && t.tool != Tool::Field) {
            b->setIcon(toolIcon(t.tool));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        b->setToolTip(QString::fromLatin1(t.tip));
        b->setCheckable(true);
        const Tool tool = t.tool;
        // clicked brings the new state, so pressing the active tool again switches it off. setTool
        // then sets all six buttons, which leaves at most one down.
        connect(b, &QToolButton::clicked, this, [this, tool](bool on) { setTool(on ? tool : Tool::None); });
        m_toolButtons[size_t(t.option)] = b;
        row->addWidget(b);
    }
    row->addSpacing(8);
    // One list for each band, all hidden. showSelection shows the one that belongs to the band of
    // a selected data field.
    for (int b = 0; b < 4; ++b) {
        auto *list = new QComboBox(bar);
        list->setObjectName(QStringLiteral("cmbField%1").arg(b));
        list->setToolTip(QStringLiteral("List of data fields"));
        list->setMinimumContentsLength(18);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->hide();
        // activated comes only from a choice by the user, not from setCurrentIndex. showSelection
        // can therefore set the list without changing the field.
        connect(list, &QComboBox::activated, this, [this, b](int r) { pickField(Band(b), r, false); });
        m_cmbField[size_t(b)] = list;
        row->addWidget(list);
    }
    row->addStretch(1);
    m_chkGrid = new QCheckBox(QStringLiteral("Snap to grid"), bar);
    m_chkGrid->setObjectName(QStringLiteral("chkGrid"));
    connect(m_chkGrid, &QCheckBox::toggled, this, [this](bool on) { m_model.setSnap(on); });
    row->addWidget(m_chkGrid);
    m_txtGrid = new QLineEdit(QStringLiteral("2"), bar);
    m_txtGrid->setObjectName(QStringLiteral("txtGrid"));
    m_txtGrid->setMaximumWidth(48);
    // The filter reports when the box loses the focus, which is when a typed step is taken; Return
    // takes it at once.
    m_txtGrid->installEventFilter(this);
    connect(m_txtGrid, &QLineEdit::returnPressed, this, [this] { gridBoxLeft(); });
    row->addWidget(m_txtGrid);
    row->addWidget(new QLabel(QStringLiteral("mm"), bar));
    m_cmdInch = toolbarButton(bar);
    m_cmdInch->setObjectName(QStringLiteral("chkInch"));
    m_cmdInch->setText(QStringLiteral("inch"));
    m_cmdInch->setToolTip(QStringLiteral("inch or cm"));
    m_cmdInch->setCheckable(true);
    // Switches the unit of the rulers only; the grid box and the property panel stay in
    // millimetres.
    connect(m_cmdInch, &QToolButton::toggled, this, [this](bool on) {
        m_centimetres = on;
        m_cmdInch->setText(on ? QStringLiteral("cm") : QStringLiteral("inch"));
        DrawRulers();
    });
    row->addWidget(m_cmdInch);
}

// Builds the property panel and leaves it hidden. It is a child of the work area and in no layout,
// so layoutWork puts it at the top right above the page.
void frmNewProperties::buildPanel()
{
    m_frmProperties = new QFrame(m_work);
    m_frmProperties->setObjectName(QStringLiteral("frmProperties"));
    m_frmProperties->setFrameShape(QFrame::StyledPanel);
    m_frmProperties->setAutoFillBackground(true);
    auto *grid = new QGridLayout(m_frmProperties);
    grid->setContentsMargins(6, 6, 6, 6);
    auto *title = new QLabel(QStringLiteral("Properties"), m_frmProperties);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 2);
    auto *close = new QPushButton(QStringLiteral("X"), m_frmProperties);
    close->setObjectName(QStringLiteral("cmdCloseProp"));
    // A push button in a dialog becomes its default button by itself, and Return typed elsewhere
    // would then close the panel.
    close->setAutoDefault(false);
    close->setFixedWidth(26);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] {
        m_frmProperties->hide();
        DrawRulers();
    });
    grid->addWidget(close, 0, 2, Qt::AlignRight);
    m_lblTypeEl = new QLabel(QStringLiteral("Label"), m_frmProperties);
    m_lblTypeEl->setObjectName(QStringLiteral("lblTypeEl"));
    grid->addWidget(m_lblTypeEl, 1, 0, 1, 3);
    // Top, left, height, width: this order must match PanelBox, because the index is cast to it
    // when the boxes are shown and read.
    static const char *labels[] = {"Top", "Left", "Height", "Width"};
    static const char *boxes[] = {"txtPropTop", "txtPropLeft", "txtPropHeight", "txtPropWidth"};
    for (int i = 0; i < 4; ++i) {
        m_propLabel[size_t(i)] = new QLabel(QString::fromLatin1(labels[i]), m_frmProperties);
        m_propBox[size_t(i)] = new QLineEdit(m_frmProperties);
        m_propBox[size_t(i)]->setObjectName(QString::fromLatin1(boxes[i]));
        m_propBox[size_t(i)]->setMaximumWidth(80);
        // eventFilter takes the typed number when the box loses the focus or Return is pressed.
        m_propBox[size_t(i)]->installEventFilter(this);
        m_propLabel[size_t(i)]->setBuddy(m_propBox[size_t(i)]);
        grid->addWidget(m_propLabel[size_t(i)], 2 + i, 0);
        grid->addWidget(m_propBox[size_t(i)], 2 + i, 1);
        grid->addWidget(new QLabel(QStringLiteral("mm"), m_frmProperties), 2 + i, 2);
    }
    m_lblPropCaption = new QLabel(QStringLiteral("Caption"), m_frmProperties);
    m_txtPropCaption = new QLineEdit(m_frmProperties);
    m_txtPropCaption->setObjectName(QStringLiteral("txtPropCaption"));
    m_lblPropCaption->setBuddy(m_txtPropCaption);
    // textEdited comes from typing only, so the setText in showSelection does not write back into
    // the model. Only syncElement follows, as this box already shows the text and rewriting it
    // would disturb the cursor.
    connect(m_txtPropCaption, &QLineEdit::textEdited, this, [this](const QString &text) {
        const auto sel = m_model.selected();
        if (!sel || sel->kind != Kind::Label)
            return;
        m_model.setLabelText(sel->index, text);
        syncElement(*sel);
    });
    grid->addWidget(m_lblPropCaption, 6, 0);
    grid->addWidget(m_txtPropCaption, 6, 1, 1, 2);
    for (int b = 0; b < 4; ++b) {
        auto *list = new QComboBox(m_frmProperties);
        list->setObjectName(QStringLiteral("cmbPropField%1").arg(b));
        list->setMinimumContentsLength(26);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->hide();
        connect(list, &QComboBox::activated, this, [this, b](int r) { pickField(Band(b), r, true); });
        m_cmbPropField[size_t(b)] = list;
        // The four lists share one cell of the grid, which works because showSelection hides them
        // all and then shows one at most.
        grid->addWidget(list, 7, 0, 1, 3);
    }
    grid->setRowStretch(8, 1);
    m_frmProperties->adjustSize();
    m_frmProperties->hide();
    QWidget::setTabOrder(m_propBox[0], m_propBox[1]);
    QWidget::setTabOrder(m_propBox[1], m_propBox[2]);
    QWidget::setTabOrder(m_propBox[2], m_propBox[3]);
    QWidget::setTabOrder(m_propBox[3], m_txtPropCaption);
}

// Each item carries its number in the catalogue as data, because rows and numbers drift apart:
// empty entries are left out, so with entry 2 empty, entry 3 stands in row 2. The toolbar's and
// the panel's list of a band are filled alike, and pickField relies on a row meaning the same in
// both.
void frmNewProperties::fillFieldLists(const TemplateFieldCatalogue *catalogue)
{
    for (int b = 0; b < 4; ++b) {
        for (QComboBox *list : {m_cmbField[size_t(b)], m_cmbPropField[size_t(b)]}) {
            list->clear();
            list->addItem(QStringLiteral("<none>"), 0);
            if (!catalogue)
                continue;
            const TemplateFieldList &fields = b == 0 ? catalogue->HeadFields
                : b == 1                           ? catalogue->ItemHeadFields
                : b == 2                           ? catalogue->ItemFields
                                                   : catalogue->FooterFields;
            for (int i = 1; i <= TemplateFieldList::UpperBound; ++i)
                if (!fields.at(i).caption.trimmed().isEmpty())
                    list->addItem(fields.at(i).caption, i);
        }
    }
}

// Puts the form back to an empty design with the given catalogue, or with none. pbRegim and
// pbProductCode are read here, so the caller has to set them before.
void frmNewProperties::openDesigner(const TemplateFieldCatalogue *catalogue)
{
    removeElementWidgets();
    m_model = DesignerModel(catalogue);
    m_model.setKind(pbRegim);
    m_model.setSampleCode(pbProductCode);
    fillFieldLists(catalogue);
    m_chkGrid->setChecked(false);
    m_txtGrid->setText(QStringLiteral("2"));
    // gridBoxLeft puts this text back when something unusable was typed.
    m_lastGridText = m_txtGrid->text();
    setTool(Tool::None);
    hideHandles();
    // Setting up is no change by the user. The flag is cleared after the model has been prepared,
    // so that closing an untouched form asks nothing.
    m_model.setModified(false);
    const bool bandsShown = !m_model.isLabelLayout();
    // A label layout works on the last band alone: the first three, the dividers below them and
    // their captions are hidden.
    for (int b = 0; b < 3; ++b) {
        m_bands[size_t(b)]->setVisible(bandsShown);
        m_bandDividers[size_t(b)]->setVisible(bandsShown);
    }
    m_lblDetailHead->setVisible(bandsShown);
    m_lblDetail->setVisible(bandsShown);
    showSelection();
    layoutWork();
}

void frmNewProperties::removeElementWidgets()
{
    // The map holds guarded pointers, which turn null when the widget has gone in some other way;
    // deleting null does nothing.
    for (const QPointer<QWidget> &w : std::as_const(m_widgets))
        delete w.data();
    m_widgets.clear();
}

QWidget *frmNewProperties::page() const { return m_page; }
QWidget *frmNewProperties::viewport() const { return m_viewport; }
QWidget *frmNewProperties::band(Band band) const { return m_bands[size_t(band)]; }

QWidget *frmNewProperties::divider(Divider divider) const
{
    switch (divider) {
    case Divider::PageBottom: return m_dividerBottom;
    case Divider::PageRight: return m_dividerRight;
    // The dividers between the bands use their value as the index into the list.
    default: return m_bandDividers[size_t(divider)];
    }
}

QWidget *frmNewProperties::element(ElementId id) const { return widgetOf(id); }

// Null when the element has no widget: an unknown key gives an empty pointer. Callers test for it.
QWidget *frmNewProperties::widgetOf(ElementId id) const { return m_widgets.value(keyOf(id)).data(); }

// Set 0 has 6 handles, set 1 has 8, and any other number is taken as the 3 handles of a line.
QWidget *frmNewProperties::handle(int set, int index) const
{
    if (set == 0)
        return m_textHandles.at(size_t(index));
    if (set == 1)
        return m_shapeHandles.at(size_t(index));
    return m_lineHandles.at(size_t(index));
}

QToolButton *frmNewProperties::toolButton(Tool tool) const
{
    switch (tool) {
    case Tool::Label: return m_toolButtons[0];
    case Tool::Shape: return m_toolButtons[1];
    case Tool::Image: return m_toolButtons[2];
    case Tool::Field: return m_toolButtons[3];
    case Tool::Line: return m_toolButtons[4];
    case Tool::Barcode: return m_toolButtons[5];
    case Tool::None: break;
    }
    // No tool, no button. setTool compares each button with this null and so releases all six.
    return nullptr;
}

// ---- layout of the window ----------------------------------------------------------

void frmNewProperties::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutWork();
}

void frmNewProperties::layoutWork()
{
    // A resize may come before the work area has been made.
    if (!m_work)
        return;
    // The parts of the work area are placed by hand, as it has no layout of its own: rulers at the
    // top and left, scroll bars at the right and bottom, the viewport in what remains.
    const int sb = m_vScroll->sizeHint().width();
    const int sbh = m_hScroll->sizeHint().height();
    const int left = RulerThickness, top = RulerThickness;
    // A work area 900 pixels wide with a scroll bar of 17 leaves 900 - 24 - 17 - 1 = 858 for the
    // viewport.
    const int w = m_work->width() - left - sb - 1;
    const int h = m_work->height() - top - sbh - 1;
    // A window too small for a positive viewport keeps the last size.
    m_viewport->setGeometry(left, top, w > 0 ? w : m_viewport->width(), h > 0 ? h : m_viewport->height());
    m_rulerH->setGeometry(left, 0, m_viewport->width(), RulerThickness);
    m_rulerV->setGeometry(0, top, RulerThickness, m_viewport->height());
    // right() and bottom() name the last pixel inside the rectangle, hence the + 1 to lie next to
    // it.
    m_vScroll->setGeometry(m_viewport->geometry().right() + 1, top, sb, m_viewport->height());
    m_hScroll->setGeometry(left, m_viewport->geometry().bottom() + 1, m_viewport->width(), sbh);
    // A new layout goes back to the page's top left corner. ArrangeBands then works out the scroll
    // ranges for the new viewport.
    m_vScroll->setValue(0);
    m_hScroll->setValue(0);
    ArrangeBands();
    // The property panel: at the top right of the work area.
    m_frmProperties->adjustSize();
    // 320 twips, 21 pixels, stay free at the right. In an area narrower than the panel it starts
    // at 0, so that its left side stays in reach.
    m_frmProperties->move(std::max(0, m_work->width() - m_frmProperties->width() - toPixels(320)), 0);
    m_frmProperties->raise();
    DrawRulers();
}

void frmNewProperties::ArrangeBands()
{
    // Turns the model's measures into widget geometry. It has to run after a change of page size,
    // band height or viewport size; after a new grid step it serves to repaint the dots.
    const int pageW = m_model.pageWidth();
    m_page->resize(toPixels(pageW), toPixels(m_model.pageHeight()));
    for (int b = 0; b < 4; ++b) {
        const Band band = Band(b);
        m_bands[size_t(b)]->setGeometry(0, toPixels(m_model.bandTop(band)), toPixels(pageW),
                                        toPixels(m_model.bandHeight(band)));
        // The overlay covers the whole band, in the band's own coordinates, so its rectangle
        // starts at 0, 0.
        m_overlays[size_t(b)]->setGeometry(m_bands[size_t(b)]->rect());
        m_overlays[size_t(b)]->raise();
        m_bands[size_t(b)]->update();
    }
    for (int d = 0; d < 3; ++d)
        m_bandDividers[size_t(d)]->setGeometry(0, toPixels(m_model.dividerTop(d)), toPixels(pageW),
                                               toPixels(m_model.dividerHeight(d)));
    // Scroll ranges in twips; a page that fits hides its bar.
    const auto vmax = scrollMaximum(m_model.pageHeight(), toTwips(m_viewport->height()));
    const auto hmax = scrollMaximum(pageW, toTwips(m_viewport->width()));
    m_vScroll->setVisible(vmax.has_value());
    m_vScroll->setRange(0, vmax.value_or(0));
    m_hScroll->setVisible(hmax.has_value());
    m_hScroll->setRange(0, hmax.value_or(0));
    // Called in any case: the bars report only a changed value, while the page may have grown or
    // shrunk with the value staying as it was.
    scrollTo();
}

void frmNewProperties::scrollTo()
{
    // The bars' values are twips and the page moves against them: a value of 300 puts the page at
    // -20 pixels.
    m_page->move(-toPixels(m_hScroll->value()), -toPixels(m_vScroll->value()));
    // Read after the move, since the edge dividers and the two captions are placed from where the
    // page lies now.
    const QRect pg = m_page->geometry();
    m_dividerRight->setGeometry(pg.right() + 1, pg.top(), DividerThickness, pg.height());
    m_dividerBottom->setGeometry(0, pg.bottom() + 1, m_viewport->width(), DividerThickness);
    const int captionLeft = pg.right() + 1 + DividerThickness + 2;
    m_lblDetailHead->move(captionLeft, pg.top() + toPixels(m_model.bandTop(Band::ItemHead)));
    m_lblDetail->move(captionLeft, pg.top() + toPixels(m_model.bandTop(Band::Item)));
    DrawRulers();
}

void frmNewProperties::DrawRulers()
{
    // Nothing to draw on before the rulers have been made.
    if (!m_rulerH)
        return;
    m_rulerH->origin = m_page->x();
    // The rulers run on beyond the page, by 3500 twips across and 3000 down, so that there are
    // marks past its edges too.
    m_rulerH->length = m_model.pageWidth() + 3500;
    m_rulerH->centimetres = m_centimetres;
    m_rulerV->origin = m_page->y();
    m_rulerV->length = m_model.pageHeight() + 3000;
    m_rulerV->centimetres = m_centimetres;
    m_rulerH->update();
    m_rulerV->update();
}

// ---- elements ----------------------------------------------------------------------------

void frmNewProperties::syncElement(ElementId id)
{
    // Brings one element's widget in line with the model: deleted when the element is gone, made
    // when there is none, otherwise updated in place. It has to be called after each change to an
    // element, as the model does not reach the widgets by itself.
    if (!m_model.exists(id)) {
        delete widgetOf(id);
        m_widgets.remove(keyOf(id));
        return;
    }
    QWidget *bandWidget = m_bands[size_t(m_model.bandOf(id))];
    QWidget *w = widgetOf(id);
    // The band is the widget's parent, so an element that now belongs to another band gets a new
    // widget there.
    if (w && w->parentWidget() != bandWidget) {
        delete w;
        w = nullptr;
    }
    if (!w) {
        if (id.kind == Kind::Shape || id.kind == Kind::Line) {
            // Boxes and lines report the mouse through signals, which connectControl ties to the
            // form; ElementView calls the form directly.
            LayoutControl *c = id.kind == Kind::Shape ? static_cast<LayoutControl *>(new ShapeM(bandWidget, id.index))
                                                      : new LineM(bandWidget, id.index);
            connectControl(c, id);
            w = c;
        } else {
            w = new ElementView(this, id, bandWidget);
        }
        w->setObjectName(QStringLiteral("element%1_%2").arg(int(id.kind)).arg(id.index));
        m_widgets.insert(keyOf(id), w);
    }
    // Taken from the model and not from the last ghost, so that a widget moved or stretched during
    // a drag ends where the model has the element.
    w->setGeometry(toPixelRect(m_model.box(id)));
    if (id.kind == Kind::Shape) {
        // ShapeM and LineM are handed their values here, whereas an ElementView reads the model
        // each time it paints.
        const auto *s = m_model.shape(id.index);
        auto *v = static_cast<ShapeM *>(w);
        v->setShape(s->shape);
        v->setBorderColor(s->borderColor);
        v->setBackColor(s->backColor);
        v->setBackstyle(s->backStyle);
        v->setBorderStyle(s->borderStyle);
        v->setBorderWidth(s->borderWidth);
        v->setFillStyle(s->fillStyle);
    } else if (id.kind == Kind::Line) {
        const auto *l = m_model.line(id.index);
        auto *v = static_cast<LineM *>(w);
        v->setLX1(l->x1);
        v->setLY1(l->y1);
        v->setLX2(l->x2);
        v->setLY2(l->y2);
        v->setBorderColor(l->borderColor);
        v->setBorderStyle(l->borderStyle);
        v->setBorderWidth(l->borderWidth);
        v->setLineVisible(true);
    }
    // An element can exist in the model without being visible. Its widget is then kept and only
    // hidden.
    w->setVisible(m_model.isVisible(id));
    w->update();
    // A widget just made lies above its siblings, so the overlay goes back on top to keep ghosts
    // in view. The handles are raised by showSelection, which therefore comes after this call.
    m_overlays[size_t(m_model.bandOf(id))]->raise();
}

void frmNewProperties::connectControl(LayoutControl *c, ElementId id)
{
    // Boxes and lines lie above the texts, fields, pictures and barcodes of
    // their band, as the page prints them, and take the mouse only where they
    // are drawn and a little round it (ShapeM, LineM). Round the drawn
    // outline or segment, a text or other element lying beneath is what the
    // mouse points at: a press there is that element's, and so are the moves
    // and the release that follow it.
    auto inBand = [this, c](double x, double y) {
        // x and y are twips within the control. Its place in the band is added: a control at pixel
        // 20 with x = 45 gives 20 * 15 + 45 = 345.
        return QPoint(int(x), int(y)) + QPoint(toTwips(c->x()), toTwips(c->y()));
    };
    auto pointedAt = [this, c, id](double x, double y) {
        const QPoint px(toPixels(x), toPixels(y));
        // On its drawn outline the control itself is meant. Only off it is an element beneath
        // looked for, and when there is none the press stays the control's.
        if (!c->onOutline(px))
            if (const auto beneath = elementBeneath(c, c->mapToParent(px)))
                return *beneath;
        return id;
    };
    connect(c, &LayoutControl::MouseDown, this, [this, c, id, inBand, pointedAt](int button, int, double x, double y) {
        const ElementId target = pointedAt(x, y);
        // Only a left press starts a drag, so only then is the target kept for the moves and the
        // release.
        m_pressTarget = button == 1 ? std::optional(target) : std::nullopt;
        // When the press counts for another element, the keyboard focus has to be moved there too,
        // or typing would reach the control.
        if (!(target == id))
            focusElement(target);
        // The control numbers its buttons 1 for left and 2 for right; another number is taken as
        // the middle one.
        elementPressed(target, button == 1 ? Qt::LeftButton : button == 2 ? Qt::RightButton : Qt::MiddleButton,
                       inBand(x, y), c->mapToGlobal(QPoint(toPixels(x), toPixels(y))));
    });
    connect(c, &LayoutControl::MouseMove, this, [this, id, inBand](int button, int, double x, double y) {
        // While moving, the number is a set of held buttons, so the left one is tested as a bit
        // and not by comparison.
        if (button & 1)
            elementDragged(m_pressTarget.value_or(id), inBand(x, y));
    });
    connect(c, &LayoutControl::MouseUp, this, [this, id, inBand](int button, int, double x, double y) {
        // Reads the target and clears it in one step, so that it cannot outlast this drag. Without
        // one the release is the control's own.
        const ElementId target = std::exchange(m_pressTarget, std::nullopt).value_or(id);
        elementReleased(target, button == 1 ? Qt::LeftButton : Qt::RightButton, inBand(x, y));
    });
    connect(c, &LayoutControl::KeyDown, this, [this, id](int key, int) {
        // Delete removes this element only, and only while it is the selected one.
        if (key == 46 && m_model.selected() == id)
            deleteSelected();
    });
    // The target is worked out anew from the point, because the release of the first click has
    // already cleared m_pressTarget.
    connect(c, &LayoutControl::DblClick, this,
            [this, pointedAt](double x, double y) { elementDoubleClicked(pointedAt(x, y)); });
}

std::optional<ElementId> frmNewProperties::elementBeneath(const QWidget *control, QPoint bandPixel) const
{
    // Beneath the control, from the top: a text, field, picture or barcode
    // whose box holds the point, or a box or line drawn through it.
    const QObjectList &children = control->parentWidget()->children();
    // Qt keeps child widgets in stacking order with the topmost last, and raise() moves one to the
    // end. Walking backwards from the control therefore goes down through what lies beneath it.
    auto it = std::find(children.crbegin(), children.crend(), control);
    if (it == children.crend())
        return std::nullopt;
    for (++it; it != children.crend(); ++it) {
        // Other children of the band, such as handles, match neither of the casts below and are
        // passed over.
        const auto *w = qobject_cast<const QWidget *>(*it);
        if (!w || !w->isVisible() || !w->geometry().contains(bandPixel))
            continue;
        // ElementView has no Q_OBJECT, so qobject_cast cannot tell it; dynamic_cast can.
        if (const auto *e = dynamic_cast<const ElementView *>(w))
            return e->id();
        if (const auto *c = qobject_cast<const LayoutControl *>(w); c && c->onOutline(c->mapFromParent(bandPixel)))
            return ElementId{qobject_cast<const ShapeM *>(c) ? Kind::Shape : Kind::Line, c->Index()};
    }
    return std::nullopt;
}

std::optional<ElementId> frmNewProperties::hollowBoxAt(Band band, QPoint point) const
{
    // A box with a transparent inside takes the mouse on its outline only
    // (ShapeM); a press that reaches the band inside it is the innermost
    // such box's.
    const QPoint px(toPixels(point.x()), toPixels(point.y()));
    const ShapeM *found = nullptr;
    auto area = [](const QWidget *w) { return qint64(w->width()) * w->height(); };
    // The smallest area wins: for a point inside a box of 100 by 100 and one of 40 by 40 within
    // it, the small one is found. Of two equal areas the first in the list stays.
    for (QObject *o : m_bands[size_t(band)]->children()) {
        const auto *box = qobject_cast<const ShapeM *>(o);
        if (box && box->isVisible() && box->hollow() && box->geometry().contains(px)
            && (!found || area(box) < area(found)))
            found = box;
    }
    if (!found)
        return std::nullopt;
    return ElementId{Kind::Shape, found->Index()};
}

void frmNewProperties::syncAll()
{
    // All widgets are thrown away and made again, because after a load or a clearing an old index
    // may stand for another element. They are made kind by kind, and a later one lies above the
    // earlier, which puts boxes and lines over the texts.
    removeElementWidgets();
    for (int k = 0; k < KindCount; ++k)
        for (int index : m_model.indices(Kind(k)))
            syncElement({Kind(k), index});
    showSelection();
}

// ---- selection ---------------------------------------------------------------------------

void frmNewProperties::hideHandles()
{
    for (auto *h : m_textHandles)
        h->hide();
    for (auto *h : m_shapeHandles)
        h->hide();
    for (auto *h : m_lineHandles)
        h->hide();
}

void frmNewProperties::releaseToolButtons(bool includingBarcode)
{
    // Releases the buttons without touching the model's tool, which setTool does as well. Button 5
    // is the barcode's.
    for (int i = 0; i < 6; ++i)
        if (includingBarcode || i != 5)
            m_toolButtons[size_t(i)]->setChecked(false);
}

void frmNewProperties::setTool(Tool tool)
{
    m_model.setTool(tool);
    // setChecked sends no clicked signal, so this does not call setTool again.
    for (int i = 0; i < 6; ++i)
        m_toolButtons[size_t(i)]->setChecked(toolButton(tool) == m_toolButtons[size_t(i)]);
}

void frmNewProperties::showSelection()
{
    // Refreshes all that depends on the selection: handles, element menus, panel, field lists,
    // ticks and commands. Everything is first set as for no selection, and the steps after the
    // early return add what a visible element needs, so leftovers of the last selection cannot
    // stay.
    hideHandles();
    const auto sel = m_model.selected();
    // Delete takes the selected element: with none there is nothing to delete.
    if (auto *del = findChild<QToolButton *>(QStringLiteral("cmdDelete")))
        del->setEnabled(sel.has_value());
    // Menu k belongs to kind k; with nothing selected all six are hidden.
    for (int k = 0; k < 6; ++k)
        m_elementMenuAction[size_t(k)]->setVisible(sel && int(sel->kind) == k);
    for (int b = 0; b < 4; ++b) {
        m_cmbField[size_t(b)]->hide();
        m_cmbPropField[size_t(b)]->hide();
    }
    m_lblTypeEl->setText(m_model.kindCaption());
    showTicks();
    for (int i = 0; i < 4; ++i) {
        m_propLabel[size_t(i)]->setText(m_model.panelLabel(PanelBox(i)));
        m_propBox[size_t(i)]->setText(m_model.panelText(PanelBox(i)));
        // Marks the number as not typed by the user: panelBoxLeft ignores a box that is not
        // modified, so merely passing through one changes nothing.
        m_propBox[size_t(i)]->setModified(false);
    }
    const bool isLabel = sel && sel->kind == Kind::Label;
    m_lblPropCaption->setVisible(isLabel);
    m_txtPropCaption->setVisible(isLabel);
    // setText moves the cursor to the end, so a text the box already shows is left alone.
    if (isLabel && m_model.label(sel->index) && m_txtPropCaption->text() != m_model.label(sel->index)->text)
        m_txtPropCaption->setText(m_model.label(sel->index)->text);
    updateCommands();
    // An element that is selected but not visible still fills the panel, but gets no handles and
    // no field list.
    if (!sel || !m_model.isVisible(*sel))
        return;
    const ElementId id = *sel;
    QWidget *bandWidget = m_bands[size_t(m_model.bandOf(id))];
    // Moves a handle into the selected element's band, since the rectangles count from there, and
    // makes it at least 5 pixels across so that it can be hit. show() is needed each time: the
    // handles were hidden above, and setParent hides a widget as well.
    auto place = [bandWidget](HandleView *h, const QRectF &twips) {
        if (h->parentWidget() != bandWidget)
            h->setParent(bandWidget);
        h->setGeometry(toPixels(twips.x()), toPixels(twips.y()), std::max(5, toPixels(twips.width())),
                       std::max(5, toPixels(twips.height())));
        h->show();
        h->raise();
    };
    // First the overlay, then the handles above it; place() raises each handle as it goes.
    m_overlays[size_t(m_model.bandOf(id))]->raise();
    if (id.kind == Kind::Shape) {
        const auto rects = shapeHandles(m_model.box(id));
        for (int i = 0; i < 8; ++i)
            place(m_shapeHandles[size_t(i)], rects[size_t(i)]);
    } else if (id.kind == Kind::Line) {
        const auto rects = lineHandles(*m_model.line(id.index));
        // Handles 0 and 2 are used for a line; 1 stays hidden.
        place(m_lineHandles[0], rects[0]);
        place(m_lineHandles[2], rects[2]);
    } else {
        const auto rects = textHandles(m_model.box(id));
        for (int i = 0; i < 6; ++i)
            place(m_textHandles[size_t(i)], rects[size_t(i)]);
    }
    if (id.kind == Kind::Field) {
        // The lists show the entry that prints what the field prints, found
        // by its field id (and caption where entries share an id), not by its
        // caption alone: a caption may name another entry of the list. A
        // field whose id no entry has shows no entry; one without an id
        // shows "<none>".
        const Band band = m_model.bandOf(id);
        const int entry = m_model.fieldEntry(id.index);
        for (QComboBox *list : {m_cmbField[size_t(band)], m_cmbPropField[size_t(band)]}) {
            // findData looks for the catalogue number and gives the row, which can differ from it.
            // A number the list does not hold gives -1, which shows no entry.
            list->setCurrentIndex(entry < 0 ? -1 : list->findData(entry));
            list->show();
        }
        m_cmbPropField[size_t(band)]->setToolTip(m_model.field(id.index)->text);
    }
}

void frmNewProperties::updateCommands()
{
    const auto sel = m_model.selected();
    // Cut, Copy and Delete need an element that is both selected and visible.
    const bool live = sel && m_model.isVisible(*sel);
    m_mnuCut->setEnabled(live);
    m_mnuCopy->setEnabled(live);
    m_mnuDelete->setEnabled(live);
    m_mnuPaste->setEnabled(m_model.canPaste());
}

void frmNewProperties::popup(QMenu *menu, QPoint globalPos)
{
    // A hook takes the place of the menu's modal run. exec returns only once the menu has closed,
    // and bandPressed relies on that when it drops the paste point.
    if (popupHook)
        popupHook(menu, globalPos);
    else
        menu->exec(globalPos);
}

// ---- gestures ------------------------------------------------------------------------------

void frmNewProperties::elementPressed(ElementId id, Qt::MouseButton button, QPoint point, QPoint globalPos)
{
    m_model.select(id);
    // Choosing an element ends the tool: the buttons never show a tool that is not active.
    setTool(Tool::None);
    showSelection();
    if (button == Qt::LeftButton) {
        // The press point and the box at that moment are the base for the whole drag. Each step is
        // worked out from them and not from the step before, so rounding cannot add up.
        m_pressPoint = point;
        m_startBox = m_model.box(id);
        m_elementDrag = true;
        return;
    }
    if (button == Qt::RightButton)
        popup(m_elementMenu[size_t(id.kind)], globalPos);
}

void frmNewProperties::elementDragged(ElementId id, QPoint point)
{
    if (!m_elementDrag)
        return;
    // The model is not touched during the drag. Boxes and lines show a ghost on the overlay, the
    // other kinds move their widget, and elementReleased makes the change.
    const QPoint delta = point - m_pressPoint;
    Overlay *overlay = m_overlays[size_t(m_model.bandOf(id))];
    switch (id.kind) {
    case Kind::Shape:
        overlay->frame = m_startBox.translated(delta);
        overlay->update();
        break;
    case Kind::Line: {
        // x1 and y1 count from the line's own box, so left and top are added to get band twips:
        // left 300, x1 100 and a move of 50 put the end at 450.
        const auto *l = m_model.line(id.index);
        overlay->segment = QLine(QPoint(l->left + l->x1, l->top + l->y1) + delta,
                                 QPoint(l->left + l->x2, l->top + l->y2) + delta);
        overlay->update();
        break;
    }
    default:
        // The element itself follows the mouse, keeping the press offset.
        hideHandles();
        if (QWidget *w = widgetOf(id))
            w->move(toPixels(m_startBox.x() + delta.x()), toPixels(m_startBox.y() + delta.y()));
        break;
    }
    for (QWidget *h : m_textHandles)
        h->hide();
}

void frmNewProperties::elementReleased(ElementId id, Qt::MouseButton button, QPoint point)
{
    // The release after a double click arrives with no drag running and changes nothing.
    if (!m_elementDrag || button != Qt::LeftButton) {
        m_elementDrag = false;
        return;
    }
    m_elementDrag = false;
    m_overlays[size_t(m_model.bandOf(id))]->clear();
    const QPoint delta = point - m_pressPoint;
    // A plain click must not count as a move, so the model is asked only when the point has
    // changed.
    if (delta != QPoint(0, 0))
        m_model.moveElement(id, m_startBox.x() + delta.x(), m_startBox.y() + delta.y());
    // Also without a move: the widget goes back to the box the model has, whatever the drag steps
    // did to it.
    syncElement(id);
    showSelection();
}

void frmNewProperties::handlePressed(int set, int index, Qt::MouseButton button, QPoint point, QPoint globalPos)
{
    const auto sel = m_model.selected();
    if (!sel)
        return;
    if (button == Qt::RightButton) {
        // Images and barcodes use the handles of set 0 too, but a right press on a handle opens a
        // menu only for labels and data fields.
        if (set == 0 && (sel->kind == Kind::Field || sel->kind == Kind::Label))
            popup(m_elementMenu[size_t(sel->kind)], globalPos);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    Q_UNUSED(index);
    m_handleDrag = true;
    m_pressPoint = point;
    // Both boxes start out equal. handleReleased compares them to see whether there is anything to
    // resize.
    m_startBox = m_model.box(*sel);
    m_ghostBox = m_startBox;
}

void frmNewProperties::handleDragged(int set, int index, QPoint p)
{
    const auto sel = m_model.selected();
    if (!m_handleDrag || !sel)
        return;
    Overlay *overlay = m_overlays[size_t(m_model.bandOf(*sel))];
    if (set == 0) {
        // The corner or edge named by the handle follows the mouse; the
        // opposite ones stay.
        int l = m_startBox.x(), t = m_startBox.y();
        // Worked out as start plus size, because QRect::right() and bottom() would give one less.
        int r = l + m_startBox.width(), b = t + m_startBox.height();
        const bool moveLeft = index == 0 || index == 5;
        const bool moveRight = index == 2 || index == 3;
        const bool moveTop = index == 0 || index == 1 || index == 2;
        const bool moveBottom = index == 3 || index == 4 || index == 5;
        // An edge stops at the opposite one instead of passing it: with a box from 100 to 400,
        // pulling the left handle to 500 gives l = 400 and a width of 0, so the width cannot turn
        // negative.
        if (moveLeft)
            l = std::min(p.x(), r);
        if (moveRight)
            r = std::max(p.x(), l);
        if (moveTop)
            t = std::min(p.y(), b);
        if (moveBottom)
            b = std::max(p.y(), t);
        m_ghostBox = QRect(l, t, r - l, b - t);
        for (QWidget *h : m_textHandles)
            h->hide();
        if (QWidget *w = widgetOf(*sel))
            w->setGeometry(toPixelRect(m_ghostBox));
    } else if (set == 1) {
        // The last ghost goes in beside the start box, so m_ghostBox has to be kept from one move
        // to the next.
        m_ghostBox = Designer::shapeGhost(index, m_startBox, m_ghostBox, p);
        overlay->frame = m_ghostBox;
        overlay->update();
    } else {
        // Only the ghost is shown here; dragLineEnd changes the line when the handle is released.
        overlay->segment = m_model.lineEndGhost(sel->index, index, p);
        overlay->update();
    }
}

void frmNewProperties::handleReleased(int set, int index, QPoint p)
{
    const auto sel = m_model.selected();
    if (!m_handleDrag || !sel)
        return;
    m_handleDrag = false;
    m_overlays[size_t(m_model.bandOf(*sel))]->clear();
    // The end of a line is handed on with the point of release. A box is resized only when its
    // ghost differs from the start, so a mere click on a handle is no change.
    if (set == 2)
        m_model.dragLineEnd(sel->index, index, p);
    else if (m_ghostBox != m_startBox)
        m_model.resizeElement(*sel, m_ghostBox);
    syncElement(*sel);
    showSelection();
}

void frmNewProperties::bandPressed(Band band, Qt::MouseButton button, QPoint point, QPoint globalPos)
{
    // Inside a box with a transparent inside, where nothing else lies, the
    // press is the box's; with a tool it starts drawing there instead.
    if (m_model.tool() == Tool::None) {
        if (const auto box = hollowBoxAt(band, point)) {
            // Qt goes on sending the mouse to the widget that was pressed, here the band. This
            // passes its moves and the release to the box until bandReleased clears it.
            if (button == Qt::LeftButton)
                m_pressedThrough = box;
            focusElement(*box);
            elementPressed(*box, button, point, globalPos);
            return;
        }
    }
    m_rubberStart = m_rubberEnd = point;
    // Without a tool a press on the empty band starts nothing, and the moves that follow are
    // ignored.
    m_rubberActive = button == Qt::LeftButton && m_model.tool() != Tool::None;
    if (button == Qt::RightButton) {
        m_pastePoint = std::pair{band, point};
        popup(m_mnuEdit, globalPos);
        // The chosen command has run by now, so the place can be dropped; a later Paste from the
        // menu bar must not use it.
        m_pastePoint.reset();
    }
}

void frmNewProperties::bandDragged(Band band, QPoint point)
{
    if (m_pressedThrough) {
        elementDragged(*m_pressedThrough, point);
        return;
    }
    if (!m_rubberActive)
        return;
    m_rubberEnd = point;
    Overlay *overlay = m_overlays[size_t(band)];
    // A line keeps its direction from start to end, while a frame is turned to a positive size
    // because it may be pulled up or to the left.
    if (m_model.tool() == Tool::Line)
        overlay->segment = QLine(m_rubberStart, m_rubberEnd);
    else
        overlay->frame = QRect(m_rubberStart, m_rubberEnd).normalized();
    overlay->update();
}

void frmNewProperties::bandReleased(Band band, Qt::MouseButton button, QPoint point)
{
    // Taken and cleared in one step, so that the next press on the band starts afresh.
    if (const auto box = std::exchange(m_pressedThrough, std::nullopt)) {
        elementReleased(*box, button, point);
        return;
    }
    if (button != Qt::LeftButton || !m_rubberActive)
        return;
    m_rubberActive = false;
    m_overlays[size_t(band)]->clear();
    // The last point of the drag, not the point of release. With no move in between it still
    // equals the start, which is what makes a click.
    QPoint last = m_rubberEnd;
    // A hand that moved less than the drag distance along an axis did not
    // drag that way: the element takes its kind's size there (a click gives
    // both, and a line its length across).
    const int still = toTwips(QApplication::startDragDistance());
    // With a drag distance of 10 pixels the limit is 150 twips: a pull of 600 across and 90 down
    // keeps the 600 and sets the 90 back to 0.
    if (std::abs(last.x() - m_rubberStart.x()) < still)
        last.setX(m_rubberStart.x());
    if (std::abs(last.y() - m_rubberStart.y()) < still)
        last.setY(m_rubberStart.y());
    const auto id = m_model.createElement(band, m_rubberStart, last);
    // When no element was made, the tool stays active for another try.
    if (!id)
        return;
    // Makes the widget that focusElement looks up further down, so it has to come first.
    syncElement(*id);
    setTool(Tool::None);
    showSelection();
    focusElement(*id);
}

void frmNewProperties::bandDoubleClicked(Band band, Qt::MouseButton button, QPoint point, QPoint globalPos)
{
    // With a tool active the second click belongs to the drawing, so nothing is opened.
    if (button == Qt::LeftButton && m_model.tool() == Tool::None) {
        if (const auto box = hollowBoxAt(band, point)) {
            elementDoubleClicked(*box);
            return;
        }
    }
    // Otherwise a second press, as a band takes it.
    bandPressed(band, button, point, globalPos);
}

void frmNewProperties::focusElement(ElementId id)
{
    // The selected element takes the keys: typing edits a label's text and
    // reaches nothing else of the design.
    if (QWidget *w = widgetOf(id); w && w->isVisible())
        w->setFocus(Qt::OtherFocusReason);
}

void frmNewProperties::elementDoubleClicked(ElementId id)
{
    // A double click opens the element for editing: the first command of its
    // menu (the property panel, the picture or the barcode properties).
    m_elementDrag = false;
    m_model.select(id);
    setTool(Tool::None);
    showSelection();
    // One name for each kind, in the order of the Kind values.
    static const char *const first[KindCount] = {"mnuPropLabel", "mnuPropData", "mnuLoadPicture",
                                                 "mnuBarCodeProperties", "mnuPropShape", "mnuPropertiesLine"};
    // Four of the six names begin with "mnuProp", which menuCommand takes as the call for the
    // panel. The image and barcode names lead to dialogs, and those are closed again when this
    // call returns.
    menuCommand(QString::fromLatin1(first[int(id.kind)]));
    if (id.kind == Kind::Label && m_txtPropCaption->isVisible()) {
        // The label's text is edited in the caption box, all of it selected.
        m_txtPropCaption->setFocus(Qt::OtherFocusReason);
        m_txtPropCaption->selectAll();
    } else {
        focusElement(id);
    }
}

void frmNewProperties::dividerDragged(Divider divider, int edge)
{
    // A divider changes the model at each step of the drag, not at its end, and the bands are laid
    // out again whenever dragDivider answers true.
    if (m_model.dragDivider(divider, edge))
        ArrangeBands();
}

void frmNewProperties::dividerReleased()
{
    // The drag steps leave the selection alone, so its handles and numbers are refreshed here,
    // after the last layout.
    ArrangeBands();
    showSelection();
}

// ---- commands -------------------------------------------------------------------------------

void frmNewProperties::copySelected()
{
    m_model.copy();
    // What was just copied can make Paste possible, so the commands are looked at again.
    updateCommands();
}

void frmNewProperties::cutSelected()
{
    m_model.cut();
    // The selection is read after the cut, so syncElement hides or deletes the widget as the model
    // now has it. showSelection then leaves the handles off when the element is no longer visible.
    if (const auto sel = m_model.selected())
        syncElement(*sel);
    showSelection();
}

void frmNewProperties::deleteSelected()
{
    m_model.deleteSelected();
    if (const auto sel = m_model.selected())
        syncElement(*sel);
    showSelection();
}

void frmNewProperties::pasteClipboard(std::optional<std::pair<Band, QPoint>> target)
{
    const auto id = m_model.paste(target);
    // No element came back, so there is no widget to make and the selection stays as shown.
    if (!id)
        return;
    syncElement(*id);
    showSelection();
}

void frmNewProperties::pickField(Band band, int row, bool fromPanel)
{
    // Serves both lists of a band, the one on the toolbar and the one in the panel. The row
    // becomes a catalogue number first, and only that number goes to the model.
    QComboBox *from = fromPanel ? m_cmbPropField[size_t(band)] : m_cmbField[size_t(band)];
    if (row < 0 || row >= from->count())
        return;
    const int entry = from->itemData(row).toInt();
    if (fromPanel) {
        // Both lists of a band hold the same rows, so the row can be set in the other one
        // directly.
        m_cmbField[size_t(band)]->setCurrentIndex(row);
        from->setToolTip(from->itemText(row));
    }
    const auto sel = m_model.selected();
    // A list acts only on a selected data field of its own band.
    if (!sel || sel->kind != Kind::Field || m_model.bandOf(*sel) != band || entry < 0)
        return;
    // The entry the lists show for the field, taken again, leaves the field
    // as it is: it prints that already, and its own caption and format stay.
    if (entry == m_model.fieldEntry(sel->index)) {
        showSelection();
        return;
    }
    m_model.setFieldEntry(sel->index, entry);
    syncElement(*sel);
    showSelection();
}

void frmNewProperties::gridBoxLeft()
{
    if (!m_model.setGridText(m_txtGrid->text())) {
        // No number, or less than a twip: the step stays, and so does the box.
        m_txtGrid->setText(m_lastGridText);
        return;
    }
    // The accepted text is what the next unusable entry falls back to. ArrangeBands then repaints
    // the bands, and with them the dots at the new step.
    m_lastGridText = m_txtGrid->text();
    ArrangeBands();
}

void frmNewProperties::panelBoxLeft(PanelBox box)
{
    QLineEdit *edit = m_propBox[size_t(box)];
    // Only typed text counts. After Return has applied a box, showSelection clears its modified
    // flag, so the loss of focus that follows does not apply it a second time.
    if (!edit->isModified())
        return;
    switch (m_model.panelEdit(box, edit->text())) {
    case DesignerModel::PanelResult::NotANumber:
        // The box keeps the focus until it holds a number.
        QTimer::singleShot(0, edit, [edit] {
            // Runs from the event loop, after the change of focus that led here is over; set at
            // once, the focus would still move on to the next widget. As the timer's context, the
            // box also cancels the call if it is deleted before.
            edit->setFocus();
            edit->selectAll();
        });
        return;
    case DesignerModel::PanelResult::Ignored:
        break;
    case DesignerModel::PanelResult::Applied:
        if (const auto sel = m_model.selected())
            syncElement(*sel);
        break;
    }
    // Shows the model's numbers again, also after an ignored entry, whose text is replaced by the
    // value in force.
    showSelection();
}

bool frmNewProperties::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_work && event->type() == QEvent::Resize) {
        layoutWork();
        // False lets the event go on to the widget, which still has to handle its own resize; the
        // same holds for the loss of focus below.
        return false;
    }
    if (watched == m_txtGrid && event->type() == QEvent::FocusOut) {
        gridBoxLeft();
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (watched != m_propBox[size_t(i)])
            continue;
        if (event->type() == QEvent::FocusOut) {
            panelBoxLeft(PanelBox(i));
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                panelBoxLeft(PanelBox(i));
                // True swallows the key. A line edit passes Return on to the dialog, which would
                // press its default button if it has one.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmNewProperties::reject()
{
    // Leaving without the base call keeps the form open with its design. Escape and the title
    // bar's close come through here too, since QDialog sends both to reject.
    if (m_model.isModified() && !Module1::ConfirmCloseWithoutSave())
        return;
    // The layout file in use is remembered for the kind, also when there is
    // none: the next opening then offers no file.
    if (!mbCurrent_Form.isEmpty())
        LayoutFile::rememberFile(mbCurrent_Form, m_fileInUse);
    QDialog::reject();
}

// ---- reading and writing layouts -----------------------------------------------------------

bool frmNewProperties::Form_Load(const TemplateFieldCatalogue *catalogue)
{
    // Opens the template row named by mbCurrent_Form, pbKey, pbNew and pbRegim, which the caller
    // sets beforehand. False means that the row was not found or that reading threw; the message
    // has then been shown already.
    openDesigner(catalogue);
    m_fileInUse.clear();
    m_row = {};
    bool ok = true;
    try {
        m_row = Designer::openTemplateRow(mbCurrent_Form, pbKey, pbNew, pbRegim);
        if (!m_row.found) {
            Dialogs::MsgBox(m_row.error, Dialogs::OkOnly | Dialogs::Exclamation, windowTitle());
            ok = false;
        } else if (m_row.print.size() > 5) {
            // Only a text of more than five characters is read as a layout. With a shorter one the
            // design stays empty, as openDesigner left it.
            LoadLayoutText(m_row.print);
        }
    } catch (const std::exception &e) {
        // The exception may also come from reading the layout, after the row was found, so found
        // is taken back.
        m_row.found = false;
        m_row.error = QString::fromUtf8(e.what());
        Dialogs::MsgBox(m_row.error, Dialogs::OkOnly | Dialogs::Critical, windowTitle());
        ok = false;
    }
    m_chkGrid->setChecked(false);
    // Loading is no change by the user, so the flag is cleared after it; otherwise closing would
    // ask at once.
    m_model.setModified(false);
    return ok;
}

void frmNewProperties::LoadLayoutText(const QString &text)
{
    // The old design goes before the new text is looked at, so an empty or refused text leaves an
    // empty page and not the design shown before.
    m_model.clearDesign();
    m_pictures.clear();
    if (text.trimmed().isEmpty()) {
        // Removes the widgets of the cleared design; ArrangeBands then fits bands and scroll
        // ranges to what the model holds now.
        syncAll();
        ArrangeBands();
        return;
    }
    setWindowTitle(QStringLiteral("Template: ") + m_row.templateName);
    Layout::ReadOptions options;
    // The reader compares the text's kind with this one and reports a mismatch in refusedKind.
    options.expectedKind = pbRegim;
    options.prototypes = m_model.prototypes();
    const Layout::ReadResult read = Layout::readLayoutText(text, options);
    if (read.refusedKind) {
        Dialogs::MsgBox(QStringLiteral("It is not label template"));
        // With both names cleared, the next Open starts from no file, and reject remembers none.
        m_fileInUse.clear();
        iFile.clear();
        syncAll();
        ArrangeBands();
        return;
    }
    showDesign(read.design);
}

void frmNewProperties::showDesign(const Layout::LayoutDesign &design)
{
    m_model.loadDesign(design);
    // A picture file that is gone shows the program folder's logo instead.
    for (int index : m_model.indices(Kind::Image)) {
        // Only references that are file paths are checked on disk; a picture stored with the
        // template is named by a key and has no file to look for.
        Layout::LayoutImage *img = m_model.image(index);
        if (Layout::referenceKind(img->reference) == Layout::ReferenceKind::FilePath
            && !QFileInfo::exists(img->reference.trimmed()))
            img->reference = Designer::missingPictureFallback();
    }
    syncAll();
    ArrangeBands();
}

QImage frmNewProperties::picture(const QString &reference)
{
    auto it = m_pictures.constFind(reference);
    // Each reference is loaded once, and an empty result is kept as well, so a picture that cannot
    // be loaded is not tried at each repaint. It is tried again after its entry has been removed
    // or the map cleared.
    if (it == m_pictures.constEnd())
        it = m_pictures.insert(reference, Designer::loadPicture(reference));
    return it.value();
}

bool frmNewProperties::SaveLayoutText()
{
    // A copy goes to saveDesign, which can put new references into its images. The loop further
    // down carries these back into the model.
    Layout::LayoutDesign design = m_model.design();
    design.kind = pbRegim;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const Designer::SaveResult r = Designer::saveDesign(m_row, design);
    // Taken off before a message can be shown, because an override cursor holds for the whole
    // program.
    QGuiApplication::restoreOverrideCursor();
    if (!r.ok) {
        Dialogs::MsgBox(r.error);
        return false;
    }
    // The key is read back from the row after the save and handed out three ways: in pbKey, as a
    // property of that name, and through savedKey if the caller gave a pointer.
    pbKey = m_row.key;
    setProperty("pbKey", pbKey);
    if (savedKey)
        *savedKey = pbKey;
    // Stored pictures are referred to by their keys from now on.
    for (const Layout::LayoutImage &img : std::as_const(design.images)) {
        if (Layout::LayoutImage *mine = m_model.image(img.index); mine && mine->reference != img.reference) {
            // Fetched before the reference changes, as picture() looks it up by the old one. Kept
            // under the new reference, it need not be loaded from the store to be shown.
            const QImage shown = picture(mine->reference);
            mine->reference = img.reference;
            m_pictures.insert(img.reference, shown);
        }
    }
    if (!r.notStored.isEmpty())
        Dialogs::MsgBox(QStringLiteral("The template was saved, but these pictures were not stored in it; "
                                       "the template still names their files:\n\n")
                            + r.notStored.join(QLatin1Char('\n')),
                        Dialogs::OkOnly | Dialogs::Exclamation, windowTitle());
    return true;
}

void frmNewProperties::cmdNew_Click()
{
    // Clears the design and the name of the file in use. m_row stays, so Save still writes to the
    // same template.
    m_model.clearDesign();
    m_pictures.clear();
    m_fileInUse.clear();
    syncAll();
    ArrangeBands();
}

void frmNewProperties::cmdSave_Click()
{
    // The modified flag is cleared only by a save that succeeded, so Close
    // still asks when the design could not be stored.
    if (SaveLayoutText())
        m_model.setModified(false);
}

void frmNewProperties::cmdSaveAs_Click()
{
    Layout::LayoutDesign design = m_model.design();
    design.kind = pbRegim;
    // pbRegim is passed as the name when mbCurrent_Form is empty.
    const QString path = LayoutFileCommands::saveAs(design, mbCurrent_Form.isEmpty() ? pbRegim : mbCurrent_Form);
    // An empty path is taken as nothing written, so the file names and the modified flag stay as
    // they are.
    if (path.isEmpty())
        return;
    m_fileInUse = path;
    iFile = path;
    m_model.setModified(false);
}

void frmNewProperties::cmdOpen_Click()
{
    QString chosen;
    // The file handed over by the caller: none after a closing that used no file.
    const LayoutFile::ReadResult r = LayoutFileCommands::import(iFile, pbRegim, &chosen);
    // No file was chosen, so the design stays.
    if (chosen.isEmpty())
        return;
    // Tested before r.ok: a file of another kind clears the page, while any other failure leaves
    // the design as it was.
    if (r.refusedKind) {
        m_model.clearDesign();
        m_pictures.clear();
        m_fileInUse.clear();
        iFile.clear();
        syncAll();
        ArrangeBands();
        m_model.setModified(true);
        return;
    }
    if (!r.ok)
        return;
    // Cleared before the design is shown, so that its pictures are loaded anew even under a
    // reference used before.
    m_pictures.clear();
    showDesign(r.design);
    m_fileInUse = chosen;
    iFile = chosen;
    // The design read is not in the template until it is saved.
    m_model.setModified(true);
}

// ---- element formatting --------------------------------------------------------------------

namespace {

// The alignment items of the label and data-field menus: 0 left, 1 right, 2 centre.
const char *const kLabelAlignItems[] = {"mnuLeftJustify", "mnuRightJustify", "mnuCenter"};
// The closing F is also how menuCommand tells these from the label's items, so it has to stay.
const char *const kFieldAlignItems[] = {"mnuLeftJustifyF", "mnuRightJustifyF", "mnuCenterF"};

}

void frmNewProperties::showTicks()
{
    const auto sel = m_model.selected();
    // Every selection takes the ticks off the alignment items; only the
    // alignment command ticks one.
    for (int a = 0; a < 3; ++a) {
        // Both menus are cleared, whatever kind is selected. The items become checkable here and
        // not where the menus are built.
        for (const char *n : {kLabelAlignItems[a], kFieldAlignItems[a]}) {
            QAction *item = m_menuItems.value(QString::fromLatin1(n));
            item->setCheckable(true);
            item->setChecked(false);
        }
    }
    const Layout::LayoutShape *box = sel && sel->kind == Kind::Shape ? m_model.shape(sel->index) : nullptr;
    for (const char *n : {"mnuRectangle", "mnuRounded"}) {
        QAction *item = m_menuItems.value(QString::fromLatin1(n));
        item->setCheckable(true);
        // Shape 4 is the rounded rectangle and 0 the plain one. A box of another shape, or no box
        // at all, ticks neither.
        item->setChecked(box && box->shape == (qstrcmp(n, "mnuRounded") == 0 ? 4 : 0));
    }
    // A border width outside 1 to 10 ticks none of the items.
    for (int w = 1; w <= 10; ++w)
        m_boxWidthItems[size_t(w - 1)]->setChecked(box && box->borderWidth == w);
    const Layout::LayoutLine *line = sel && sel->kind == Kind::Line ? m_model.line(sel->index) : nullptr;
    for (int w = 1; w <= 10; ++w)
        m_lineWidthItems[size_t(w - 1)]->setChecked(line && line->borderWidth == w);
}

void frmNewProperties::menuCommand(const QString &name)
{
    // Runs a menu item by its object name. The selection is copied first, so that refresh deals
    // with the element the command was given for.
    const auto sel = m_model.selected();
    auto refresh = [this, sel] {
        if (sel)
            syncElement(*sel);
        showSelection();
    };
    // A prefix that four of the element menus use for their properties item.
    // "mnuBarCodeProperties" does not begin with it and gets its own dialog further down.
    if (name.startsWith(QLatin1String("mnuProp"))) {
        m_frmProperties->show();
        m_frmProperties->raise();
    } else if (name == QLatin1String("mnuFont") || name == QLatin1String("mnuFontData")
               || name == QLatin1String("mnuFontBarCode")) {
        fontCommand();
    } else if (name == QLatin1String("mnuBackColor") || name == QLatin1String("mnuBackColorData")
               || name == QLatin1String("mnuShapeColor") || name == QLatin1String("mnuLineColor")) {
        colourCommand();
    } else if (name.contains(QLatin1String("Justify")) || name.startsWith(QLatin1String("mnuCenter"))) {
        // Read from the name: "mnuRightJustifyF" holds Right and gives 1, "mnuCenterF" holds
        // neither word and gives 2.
        const int alignment = name.contains(QLatin1String("Left")) ? 0 : name.contains(QLatin1String("Right")) ? 1 : 2;
        // Each menu acts on its own kind: the label items on labels, the
        // data-field items on data fields.
        const bool fieldItem = name.endsWith(QLatin1Char('F'));
        // The comparison only parts data fields from all other kinds; whether one of the others
        // can be aligned is left to setAlignment.
        if (sel && (sel->kind == Kind::Field) == fieldItem && m_model.setAlignment(alignment)) {
            // refresh runs showSelection and so showTicks, which takes these ticks off. They have
            // to be set after it.
            refresh();
            // The item chosen is ticked, the other two of its menu not.
            const char *const *items = fieldItem ? kFieldAlignItems : kLabelAlignItems;
            for (int a = 0; a < 3; ++a)
                m_menuItems.value(QString::fromLatin1(items[a]))->setChecked(a == alignment);
        }
    } else if (name == QLatin1String("mnuRectangle") || name == QLatin1String("mnuRounded")) {
        if (m_model.setBoxShape(name == QLatin1String("mnuRounded") ? 4 : 0))
            refresh();
        // Called even when nothing changed: the click has already toggled the item's own tick, and
        // this sets it back to what the box is.
        showTicks();
    } else if (name == QLatin1String("mnuLoadPicture")) {
        loadPictureCommand();
    } else if (name == QLatin1String("mnuBarCodeProperties")) {
        barcodeProperties();
    } else if (name == QLatin1String("mnuShapeCoordinates")) {
        coordinatesCommand(false);
    } else if (name == QLatin1String("mnuCoordinates")) {
        coordinatesCommand(true);
    }
}

void frmNewProperties::mnuWidth_Click(int width)
{
    const auto sel = m_model.selected();
    if (m_model.setBoxBorderWidth(width) && sel)
        syncElement(*sel);
    // The click toggles only the item's own tick, so all ten are set again and the chosen width
    // alone stays ticked.
    for (int w = 1; w <= 10; ++w)
        m_boxWidthItems[size_t(w - 1)]->setChecked(w == width);
}

void frmNewProperties::mnuLineWidth_Click(int width)
{
    const auto sel = m_model.selected();
    if (m_model.setLineWidth(width) && sel)
        syncElement(*sel);
    // The same for the ten widths of a line, which are kept apart from the box's.
    for (int w = 1; w <= 10; ++w)
        m_lineWidthItems[size_t(w - 1)]->setChecked(w == width);
}

void frmNewProperties::fontCommand()
{
    const auto sel = m_model.selected();
    if (!sel || (sel->kind != Kind::Label && sel->kind != Kind::Field && sel->kind != Kind::Barcode))
        return;
    // Pointers straight into the model's element, so that labels, data fields and barcodes share
    // the steps below. They hold only while the element stays in its place, so nothing may add or
    // remove elements before the values are written.
    struct FontRef
    {
        QString *name;
        double *size;
        bool *bold, *italic, *underline, *strike;
        qint32 *colour, *charset;
    };
    bool strikeNone = false;
    FontRef f{};
    if (sel->kind == Kind::Barcode) {
        Layout::LayoutBarcode *b = m_model.barcode(sel->index);
        if (!b)
            return;
        f = {&b->fontName, &b->fontSize, &b->bold, &b->italic, &b->underline, &b->strikethru, &b->foreColor, &b->charset};
    } else {
        Layout::LayoutLabel *l = sel->kind == Kind::Label ? m_model.label(sel->index) : m_model.field(sel->index);
        if (!l)
            return;
        // The layout text has no strikethrough for labels and fields.
        f = {&l->fontName, &l->fontSize, &l->bold, &l->italic, &l->underline, &strikeNone, &l->foreColor, &l->charset};
    }
    CommonDlg dialog(this);
    dialog.hOwner = this;
    dialog.FontName = *f.name;
    dialog.FontSize = int(std::lround(*f.size));
    dialog.FontBold = *f.bold;
    dialog.FontItalic = *f.italic;
    dialog.FontUnderline = *f.underline;
    dialog.FontStrikethru = *f.strike;
    // The dialog gets 0 for a negative colour, and a 0 coming back is read as left alone: -5 goes
    // in as 0, and 0 keeps the -5, while 255 replaces it. Without this the negative value would be
    // lost whenever another part of the font is changed.
    dialog.FontColor = *f.colour < 0 ? 0 : *f.colour;
    dialog.FontCharSet = *f.charset;
    try {
        dialog.ShowFont();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Error Message"));
        return;
    }
    const bool changed = *f.name != dialog.FontName || *f.size != double(dialog.FontSize) || *f.bold != dialog.FontBold
        || *f.italic != dialog.FontItalic || *f.underline != dialog.FontUnderline || *f.strike != dialog.FontStrikethru
        || (*f.colour >= 0 && *f.colour != dialog.FontColor) || (*f.colour < 0 && dialog.FontColor != 0)
        || *f.charset != dialog.FontCharSet;
    if (!changed)
        return; // Cancel, or the same font chosen
    *f.name = dialog.FontName;
    *f.size = dialog.FontSize;
    *f.bold = dialog.FontBold;
    *f.italic = dialog.FontItalic;
    *f.underline = dialog.FontUnderline;
    *f.strike = dialog.FontStrikethru;
    if (!(*f.colour < 0 && dialog.FontColor == 0))
        *f.colour = dialog.FontColor;
    *f.charset = dialog.FontCharSet;
    // The values were written past the model's own setters, so the change has to be reported by
    // hand; otherwise closing would not ask.
    m_model.touch();
    syncElement(*sel);
}

void frmNewProperties::colourCommand()
{
    const auto sel = m_model.selected();
    if (!sel || !m_model.colour() || sel->kind == Kind::Image)
        return;
    CommonDlg dialog(this);
    // A null value means Cancel, which keeps it apart from 0, a colour that can be chosen.
    const QVariant chosen = dialog.ShowColor();
    if (chosen.isNull())
        return; // Cancel leaves the colour as it was
    if (m_model.setColour(chosen.toInt()))
        syncElement(*sel);
}

void frmNewProperties::loadPictureCommand()
{
    // Taken before the file dialog opens; the tests after it stop when there is no selected image
    // to put the picture in.
    const auto sel = m_model.selected();
    const QString path = Dialogs::GetOpenFileName(
        QStringLiteral("Open"), QStringLiteral("Image Files |*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.wmf;*.ico"));
    if (path.isEmpty() || !sel || sel->kind != Kind::Image)
        return;
    Layout::LayoutImage *img = m_model.image(sel->index);
    if (!img)
        return;
    if (path.contains(QLatin1Char(','))) {
        Dialogs::MsgBox(QStringLiteral("The path \"%1\" holds a comma, which a layout cannot store. "
                                       "Rename the file or its folder and load it again.")
                            .arg(path));
        return;
    }
    const QFileInfo info(path);
    if (Designer::isMetafile(path)) {
        // A metafile has no size of its own here: it keeps the box and shows
        // a placeholder.
        img->reference = path;
        m_model.touch();
        syncElement(*sel);
        showSelection();
        return;
    }
    // Asks the reader for size and format without decoding the picture. A result of 200 by 100
    // pixels becomes 3000 by 1500 twips further down.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (info.size() > Designer::MaxPictureBytes || reader.format().isEmpty() || !natural.isValid()) {
        Dialogs::MsgBox(info.size() > Designer::MaxPictureBytes
                            ? QStringLiteral("\"%1\" is too large to be a layout picture.").arg(path)
                            : QStringLiteral("\"%1\" is not a picture.").arg(path));
        return;
    }
    // The picture's natural size in twips: a screen pixel is 15 twips.
    m_model.fitPicture(sel->index, path, natural.width() * double(Twips::perPixel),
                       natural.height() * double(Twips::perPixel));
    // Drops a picture kept under the same path, so that a file changed since then is read again.
    m_pictures.remove(path);
    syncElement(*sel);
    showSelection();
}

void frmNewProperties::barcodeProperties()
{
    const auto sel = m_model.selected();
    if (!sel || sel->kind != Kind::Barcode)
        return;
    Layout::LayoutBarcode *b = m_model.barcode(sel->index);
    if (!b)
        return;
    m_frmProperties->hide();
    // The list of the barcode's own band; load and apply have to get the same one, as the dialog's
    // rows stand for its entries.
    const TemplateFieldList &fields = m_model.bandFields(b->band);
    frmBarCode dialog(this);
    dialog.load(*b, fields);
    // A hook is handed the filled dialog in place of the modal run.
    if (barcodeDialogHook)
        barcodeDialogHook(dialog);
    else
        dialog.exec();
    if (!dialog.pbChange)
        return;
    dialog.apply(*b, fields);
    // apply writes straight into the model's element, so the change is reported here.
    m_model.touch();
    syncElement(*sel);
    showSelection();
}

void frmNewProperties::coordinatesCommand(bool line)
{
    const auto sel = m_model.selected();
    // The two coordinates commands share this method, so the kind must fit the command: a line for
    // true, a box for false.
    if (!sel || sel->kind != (line ? Kind::Line : Kind::Shape))
        return;
    frmCoordinates dialog(this);
    if (line) {
        // A line's numbers count from its own box, whose left and top are not shown here.
        const Layout::LayoutLine *l = m_model.line(sel->index);
        dialog.txtX1->setText(QString::number(l->x1));
        dialog.txtY1->setText(QString::number(l->y1));
        dialog.txtX2->setText(QString::number(l->x2));
        dialog.txtY2->setText(QString::number(l->y2));
    } else {
        // A box is shown by two corners in band twips: left 300 and width 600 give 300 and 900.
        const Layout::LayoutShape *s = m_model.shape(sel->index);
        dialog.txtX1->setText(QString::number(s->left));
        dialog.txtY1->setText(QString::number(s->top));
        dialog.txtX2->setText(QString::number(s->left + s->width));
        dialog.txtY2->setText(QString::number(s->top + s->height));
    }
    // A hook has to end with the dialog's accept, which sets pbOK, or nothing is written.
    if (coordinatesDialogHook)
        coordinatesDialogHook(dialog);
    else
        dialog.exec();
    if (!dialog.pbOK)
        return;
    // The texts go to the model as typed. When it answers false, there is nothing to redraw.
    const bool changed = line ? m_model.setLineCoordinates(sel->index, dialog.txtX1->text(), dialog.txtY1->text(),
                                                           dialog.txtX2->text(), dialog.txtY2->text())
                              : m_model.setBoxCoordinates(sel->index, dialog.txtX1->text(), dialog.txtY1->text(),
                                                          dialog.txtX2->text(), dialog.txtY2->text());
    if (changed) {
        syncElement(*sel);
        showSelection();
    }
}


#include "moc_frmNewProperties.cpp"
