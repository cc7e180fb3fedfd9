/*
 * Drives a real designer window with synthetic mouse and key events, then compares the model
 * (twips), the widgets (pixels) and the property panel. init() opens a new window for each test
 * row and cleanup() destroys it, so tests share no edits. Most tests first draw an element through
 * drawWithTool(), which leaves it selected, and then act on its widget, its handles or the panel.
 * Those that check for an edit clear the model's modified flag after drawing, so only the later
 * step can set it. Positions are given in twips of a band, and events land on whole pixels of 15
 * twips, so points compared exactly are multiples of 15.
 */
#include "templates/ui/frmNewProperties.h"

#include "core/Twips.h"
#include "platform/Fonts.h"
#include "templates/defaults/DefaultLayouts.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

// The layout designer window driven by mouse and keys: drawing each kind of
// element, moving and resizing by handles, the dividers, the grid box, the
// property panel, the clipboard commands and the question on Close. Pictures
// of its main states are written to TRO_SCREENSHOT_DIR when it is set.

using namespace Designer;
using Layout::Band;

// Qt Test keeps the values of a data row by metatype, so Tool must be declared as one before
// addColumn<Tool>() and QFETCH can use it. The macro has to stand at global scope, outside the
// namespaces.
Q_DECLARE_METATYPE(Designer::Tool)

namespace {

// Compared as the complete text of the recorded dialog, so any change of wording in the window
// must be made here too.
const char *CloseQuestion = "Are you sure you want to close the form without saving?";

// Sends a mouse event to receiver at a point given in twips of band.
void mouseAt(QWidget *receiver, QWidget *band, QPoint twips, QEvent::Type type, Qt::MouseButton button,
             Qt::MouseButtons buttons)
{
    // Rounding to a pixel moves a point that is no multiple of 15. For example 1005 twips is
    // exactly pixel 67 and comes back as 1005, while 1000 twips also becomes pixel 67 and so acts
    // like 1005.
    const QPoint px(frmNewProperties::toPixels(twips.x()), frmNewProperties::toPixels(twips.y()));
    // The receiver may be the band, an element on it, a handle or a divider, so the point goes up
    // to the window's coordinates and down again into the receiver's. The receiver must therefore
    // lie in the same window as the band.
    const QPoint local = receiver->mapFrom(band->window(), band->mapTo(band->window(), px));
    // The local and global positions describe the same screen point, so a handler may work from
    // either one and still see a consistent drag.
    QMouseEvent e(type, QPointF(local), QPointF(band->mapToGlobal(px)), button, buttons, Qt::NoModifier);
    // sendEvent() delivers at once and returns after the handler has run, so callers can check the
    // result on the next line, even between a move and the release. It also leaves the event owned
    // by this stack frame.
    QApplication::sendEvent(receiver, &e);
}

// A left-button drag from one point to another, all events to one widget.
void drag(QWidget *receiver, QWidget *band, QPoint from, QPoint to)
{
    mouseAt(receiver, band, from, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // Moves carry NoButton as the changed button and LeftButton in the held buttons, which is how
    // Qt reports a drag. The stop at the midpoint gives the receiver more than one move before the
    // release.
    mouseAt(receiver, band, (from + to) / 2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(receiver, band, to, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(receiver, band, to, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// What the window shows at a point of a band (twips): the widget the mouse
// finds there.
QWidget *widgetUnder(QWidget *band, QPoint twips)
{
    // widgetAt() works on what is on the screen, so the window must be shown and exposed, as
    // init() makes sure, and the point must be in global coordinates.
    const QPoint global = band->mapToGlobal(QPoint(frmNewProperties::toPixels(twips.x()), frmNewProperties::toPixels(twips.y())));
    // If another window covers the point, or no widget of this application is there, the band
    // itself is taken as the receiver.
    QWidget *w = QApplication::widgetAt(global);
    return w && w->window() == band->window() ? w : band;
}

// A left-button drag (a click when `to` is `from`) as the mouse gives it: to
// the widget under the pointer where the button goes down, which keeps the
// mouse until the release.
void dragThrough(QWidget *band, QPoint from, QPoint to)
{
    // Looked up once, before the press. The later events go to this same widget even when the
    // pointer has left it, as with Qt's implicit mouse grab.
    QWidget *pressed = widgetUnder(band, from);
    mouseAt(pressed, band, from, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // A click sends no move at all, so the tests that click can also show that a press and release
    // alone shift nothing.
    if (to != from)
        mouseAt(pressed, band, to, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(pressed, band, to, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// Clicks the tool button, drags on the band itself and returns whatever the model has selected
// afterwards. With no selection it returns a Label with index -1, which serves as "no element",
// since drawn elements are numbered from 1. The tool is used up by one drawing, so each call
// clicks its button again.
ElementId drawWithTool(frmNewProperties &w, Tool tool, Band band, QPoint from, QPoint to)
{
    w.toolButton(tool)->click();
    drag(w.band(band), w.band(band), from, to);
    return w.model().selected().value_or(ElementId{Kind::Label, -1});
}

TemplateFieldCatalogue sampleCatalogue(int headCount)
{
    TemplateFieldCatalogue c;
    for (int i = 1; i <= headCount; ++i)
        c.HeadFields[i] = {QStringLiteral("Head field number %1 with a long caption").arg(i),
                           QStringLiteral("aField%1").arg(i), QString(), QString()};
    c.ItemFields[1] = {QStringLiteral("Quantity"), QStringLiteral("bQty"), QString(), QStringLiteral("1")};
    c.ItemFields[2] = {QStringLiteral("Description"), QStringLiteral("bDesc"), QString(), QString()};
    return c;
}

// Does nothing unless the environment variable names a directory, so tests can call it freely. The
// directory is created if needed, and the result of saving is not checked: a picture that can't be
// written fails no test.
void shoot(QWidget &w, const QString &name)
{
    const QByteArray dir = qgetenv("TRO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Qt Test runs the private slots as tests, except init() and cleanup(), which it calls around each
// row, and the slots ending in _data, which supply the rows for the test of the same name. A new
// test needs only a slot here and its body.
class tst_frmNewProperties : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void blankLayout();
    void labelLayout();
    void dividerDrag();
    void drawEachKind_data();
    void drawEachKind();
    void moveLabelFollowsMouse();
    void resizeByHandles();
    void shapeHandleGhost();
    void lineEndDrag();
    void pointerFindsWhatLiesUnderIt_data();
    void pointerFindsWhatLiesUnderIt();
    void boxPressedThroughItsInside();
    void captionsShowAsPrinted_data();
    void captionsShowAsPrinted();
    void gridBox_data();
    void gridBox();
    void scrollRange();
    void panelBoxes();
    void panelLettersKeepFocus();
    void clipboardCommands();
    void popupPasteAtPressPoint();
    void closeAsksAfterEveryEdit_data();
    void closeAsksAfterEveryEdit();
    void closeWithoutEditsAsksNothing();
    void screenshots();

private:
    // Holds the window of the running row only. It is made in init() and released in cleanup(), so
    // widget pointers taken from it must not be kept beyond one test.
    std::unique_ptr<frmNewProperties> m_w;
    // A member and not a local of init(), so that the address given to openDesigner() stays valid
    // through the whole test body.
    TemplateFieldCatalogue m_catalogue;
};

// pbRegim chooses the kind of layout and is set before openDesigner(), which builds the bands from
// it. The wait for exposure matters because widgetUnder() asks the screen, and because visibility
// checks need a shown window.
void tst_frmNewProperties::init()
{
    m_catalogue = sampleCatalogue(3);
    m_w = std::make_unique<frmNewProperties>();
    m_w->pbRegim = QStringLiteral("Invoice");
    m_w->openDesigner(&m_catalogue);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
}

void tst_frmNewProperties::cleanup()
{
    m_w.reset();
}

// Checks the state right after opening, with nothing selected: no panel, nothing to paste, the
// kind label on its neutral text and no element menu in sight. The sizes follow from 15 twips a
// pixel: 8652 / 15 = 576.8 shows as 577, 5004 / 15 = 333.6 as 334, and a head band of 972 twips,
// 64.8 pixels, as 65.
void tst_frmNewProperties::blankLayout()
{
    frmNewProperties &w = *m_w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Verader Azadud"));
    QCOMPARE(w.page()->size(), QSize(577, 334)); // 8652 × 5004 twips
    QCOMPARE(w.band(Band::Head)->height(), 65);
    // QRect::bottom() is the last row inside the rectangle, one less than y + height, so this says
    // that the footer band ends exactly where the page does.
    QCOMPARE(w.band(Band::Footer)->geometry().bottom(), w.page()->height() - 1);
    QVERIFY(!w.propertyPanel()->isVisible());
    QVERIFY(!w.pasteAction()->isEnabled());
    QCOMPARE(w.kindLabel()->text(), QStringLiteral("Label"));
    for (int k = 0; k < KindCount; ++k)
        QVERIFY(!w.elementMenu(Kind(k))->menuAction()->isVisible());
    QVERIFY(w.divider(Divider::Head)->isVisible());
}

// Reopens the same window under another pbRegim. For "Product" just the footer band remains and it
// fills the page from the top, so tests of such layouts must draw on Band::Footer.
void tst_frmNewProperties::labelLayout()
{
    frmNewProperties &w = *m_w;
    w.pbRegim = QStringLiteral("Product");
    w.openDesigner(&m_catalogue);
    QVERIFY(!w.band(Band::Head)->isVisible());
    QVERIFY(!w.band(Band::ItemHead)->isVisible());
    QVERIFY(!w.divider(Divider::Head)->isVisible());
    QVERIFY(w.band(Band::Footer)->isVisible());
    QCOMPARE(w.band(Band::Footer)->y(), 0);
    QCOMPARE(w.band(Band::Footer)->height(), w.page()->height());
}

void tst_frmNewProperties::dividerDrag()
{
    frmNewProperties &w = *m_w;
    QWidget *d = w.divider(Divider::Head);
    QWidget *page = w.page();
    // The head band ends at 972 and the next band starts 96 twips lower, so 45 twips below the
    // head lies within the divider strip between them.
    const QPoint start(1000, 972 + 45);
    mouseAt(d, page, start, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseAt(d, page, start + QPoint(0, 495), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(d, page, start + QPoint(0, 495), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // The mouse moves in whole pixels of 15 twips.
    const int head = w.model().bandHeight(Band::Head);
    QVERIFY2(qAbs(head - (972 + 495)) <= 15, qPrintable(QString::number(head)));
    // The footer gives up what the head gains and the page keeps its height. A head of 1467 twips,
    // 495 more than 972, would leave the footer 2532 - 495 = 2037. The check uses the head's real
    // height, so it holds whichever pixel the drag ended on.
    QCOMPARE(w.model().bandHeight(Band::Footer), 2532 - (head - 972));
    QCOMPARE(w.model().pageHeight(), 5004);
    QCOMPARE(w.band(Band::ItemHead)->y(), frmNewProperties::toPixels(head + 96));
    QVERIFY(w.model().isModified());
}

void tst_frmNewProperties::drawEachKind_data()
{
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<QString>("caption");
    // Which of the three handle sets goes with the kind: 0 for elements with a plain box, 1 for
    // shapes, 2 for lines.
    QTest::addColumn<int>("handleSet");
    QTest::newRow("label") << Tool::Label << "Text_1" << 0;
    QTest::newRow("field") << Tool::Field << "Data Field_1" << 0;
    QTest::newRow("image") << Tool::Image << "Image_1" << 0;
    QTest::newRow("barcode") << Tool::Barcode << "Barcode_1" << 0;
    QTest::newRow("shape") << Tool::Shape << "Shape_1" << 1;
    QTest::newRow("line") << Tool::Line << "Line_1" << 2;
}

void tst_frmNewProperties::drawEachKind()
{
    QFETCH(Tool, tool);
    QFETCH(QString, caption);
    QFETCH(int, handleSet);
    frmNewProperties &w = *m_w;
    // Drawn from the bottom right to the top left.
    const ElementId id = drawWithTool(w, tool, Band::Head, QPoint(2400, 750), QPoint(600, 150));
    // Also catches a drawing that selected nothing, because drawWithTool() then returns index -1.
    QVERIFY(w.model().exists(id));
    QCOMPARE(w.kindLabel()->text(), caption);
    QWidget *e = w.element(id);
    QVERIFY(e && e->isVisible());
    QCOMPARE(e->parentWidget(), w.band(Band::Head));
    // Position and size are converted one by one, so the expected width is the rounded width and
    // not the difference of two rounded edges.
    QCOMPARE(e->geometry(), QRect(frmNewProperties::toPixels(w.model().box(id).x()),
                                  frmNewProperties::toPixels(w.model().box(id).y()),
                                  frmNewProperties::toPixels(w.model().box(id).width()),
                                  frmNewProperties::toPixels(w.model().box(id).height())));
    QVERIFY(w.handle(handleSet, 0)->isVisible());
    // Handles are children of the band that holds the selected element, so their positions are in
    // that band's coordinates. A selection in another band has to move them to a new parent.
    QCOMPARE(w.handle(handleSet, 0)->parentWidget(), w.band(Band::Head));
    // A line shows its end handles, 0 and 2, and keeps number 1 hidden.
    if (handleSet == 2)
        QVERIFY(!w.handle(2, 1)->isVisible());
    QVERIFY(!w.toolButton(tool)->isChecked());
    // One drawing uses up the tool. Both the button and the model have to drop it, or the next
    // press on a band would draw again in place of selecting.
    QCOMPARE(w.model().tool(), Tool::None);
    QVERIFY(w.elementMenu(id.kind)->menuAction()->isVisible());
    QVERIFY(w.model().isModified());
    // Delete hides it and its handles.
    w.deleteSelected();
    // The widget is still read after the delete, so deleting must hide it and leave the object
    // alive.
    QVERIFY(!e->isVisible());
    QVERIFY(!w.handle(handleSet, 0)->isVisible());
}

void tst_frmNewProperties::moveLabelFollowsMouse()
{
    frmNewProperties &w = *m_w;
    const ElementId id = drawWithTool(w, Tool::Label, Band::Footer, QPoint(300, 300), QPoint(1500, 600));
    w.model().setModified(false);
    QWidget *e = w.element(id);
    QWidget *band = w.band(Band::Footer);
    // Pressed 150 twips into the label, dragged 600 right and 300 down.
    mouseAt(e, band, QPoint(450, 450), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseAt(e, band, QPoint(1050, 750), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    // The grab point stays under the pointer: the press was 150 twips inside the label, so a
    // pointer at (1050, 750) puts the corner at (900, 600). The widget follows during the drag,
    // while the handles stay hidden until the release.
    QCOMPARE(e->pos(), QPoint(frmNewProperties::toPixels(900), frmNewProperties::toPixels(600)));
    QVERIFY(!w.handle(0, 0)->isVisible());
    mouseAt(e, band, QPoint(1050, 750), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(w.model().box(id).topLeft(), QPoint(900, 600));
    QVERIFY(w.handle(0, 0)->isVisible());
    QVERIFY(w.model().isModified());
    // With snap on, the drop lands on the grid.
    w.snapBox()->setChecked(true);
    mouseAt(e, band, QPoint(1000, 700), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseAt(e, band, QPoint(1100, 1150), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(e, band, QPoint(1100, 1150), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // The label starts at (900, 600) and is grabbed 100 twips inside. Dropping at (1100, 1150)
    // would put its corner at (1000, 1050), and the nearest multiple of the opening grid step of
    // 114 is 9 * 114 = 1026 both ways.
    QCOMPARE(w.model().box(id).topLeft(), QPoint(1026, 1026));
}

void tst_frmNewProperties::resizeByHandles()
{
    frmNewProperties &w = *m_w;
    const ElementId id = drawWithTool(w, Tool::Image, Band::Footer, QPoint(1500, 600), QPoint(3000, 1500));
    w.model().setModified(false);
    QWidget *band = w.band(Band::Footer);
    // The bottom-right corner handle (3) dragged 300 right and 150 down.
    QWidget *h = w.handle(0, 3);
    mouseAt(h, band, QPoint(3050, 1550), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseAt(h, band, QPoint(3300, 1650), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(h, band, QPoint(3300, 1650), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // The dragged corner goes to the pointer itself. The press was about 50 twips outside the
    // corner, and that offset is not carried along: right is 1500 + 1800 = 3300 and bottom is 600
    // + 1050 = 1650, just where the pointer stopped.
    QCOMPARE(w.model().box(id), QRect(1500, 600, 1800, 1050));
    QVERIFY(w.model().isModified());
    // The top handle (1) changes only top and height; dragged past the bottom it stops there.
    h = w.handle(0, 1);
    mouseAt(h, band, QPoint(2400, 550), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseAt(h, band, QPoint(9000, 900), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(h, band, QPoint(9000, 900), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // The top moves to 900 and the bottom stays at 1650, which leaves a height of 750. The
    // pointer's x of 9000 has no effect on left or width.
    QCOMPARE(w.model().box(id), QRect(1500, 900, 1800, 750));
}

void tst_frmNewProperties::shapeHandleGhost()
{
    frmNewProperties &w = *m_w;
    const ElementId id = drawWithTool(w, Tool::Shape, Band::Footer, QPoint(1005, 300), QPoint(1500, 900));
    QCOMPARE(w.model().box(id), QRect(1005, 300, 495, 600));
    w.model().setModified(false);
    QWidget *band = w.band(Band::Footer);
    QWidget *h = w.handle(1, 0);
    mouseAt(h, band, QPoint(950, 250), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseAt(h, band, QPoint(1695, 600), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    // The shape stays while the ghost frame moves.
    QCOMPARE(w.model().box(id), QRect(1005, 300, 495, 600));
    mouseAt(h, band, QPoint(1695, 600), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // The top-left handle was pulled past the right edge, so the box turns over: the old right
    // edge at 1500 becomes the left, and the width is 1695 - 1500 = 195. Vertically the bottom
    // stays at 900 and the top comes down to 600, leaving 300.
    QCOMPARE(w.model().box(id), QRect(1500, 600, 195, 300));
    QVERIFY(w.model().isModified());
    // The same box in pixels: 1500 / 15 = 100, 600 / 15 = 40, 195 / 15 = 13 and 300 / 15 = 20.
    QCOMPARE(w.element(id)->geometry(), QRect(100, 40, 13, 20));
}

void tst_frmNewProperties::lineEndDrag()
{
    frmNewProperties &w = *m_w;
    const ElementId id = drawWithTool(w, Tool::Line, Band::Footer, QPoint(1005, 495), QPoint(3000, 495));
    w.model().setModified(false);
    QWidget *band = w.band(Band::Footer);
    // Handle 2 of the line set sits on the end point, and handle 0 on the start. A press here must
    // move that end and leave the other one where it is.
    QWidget *h = w.handle(2, 2);
    QVERIFY(h->isVisible());
    mouseAt(h, band, QPoint(3000, 495), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseAt(h, band, QPoint(3495, 540), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(h, band, QPoint(3495, 540), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    const auto *l = w.model().line(id.index);
    // The end was dropped 45 twips below the start, less than the step of 114, so the line is made
    // level although snap was not turned on.
    QCOMPARE(l->y1, l->y2); // less than a grid step apart: horizontal
    // The end points are stored relative to the line's own left and top, so left has to be added
    // to get back to the band's coordinates.
    QCOMPARE(l->left + l->x2, 3495);
    QVERIFY(w.model().isModified());
}

// A text crossed by a line, a small text by a box's edge, and a box with a
// transparent inside round them all: a click goes to the element the
// pointer is on. A box or line takes it on what it draws (its border, its
// segment); a text beneath takes it elsewhere, and the box's inside where
// nothing else lies is the box's.
void tst_frmNewProperties::pointerFindsWhatLiesUnderIt_data()
{
    QTest::addColumn<QPoint>("at"); // footer band twips
    QTest::addColumn<QString>("selected");
    QTest::newRow("the text") << QPoint(3000, 400) << "Text_1";
    QTest::newRow("the line's segment across the text") << QPoint(3000, 555) << "Line_1";
    // The point is 45 twips, or 3 pixels, below the line at 555. Here the text wins. The next row
    // is just as far from the line but to the right of the text, which ends at 4500, and there the
    // line takes the click.
    QTest::newRow("beside the line, on the text") << QPoint(3000, 600) << "Text_1";
    QTest::newRow("beside the line, past the text") << QPoint(4800, 600) << "Line_1";
    QTest::newRow("inside the box, nothing there") << QPoint(3000, 825) << "Shape_1";
    QTest::newRow("the box's border") << QPoint(1005, 825) << "Shape_1";
    // The box's border is at pixel 67 and this point at pixel 70, only just inside the small text
    // that starts at pixel 69, so closeness to the border must not win over the text.
    QTest::newRow("inside the box's border, on the small text") << QPoint(1050, 825) << "Text_2";
}

void tst_frmNewProperties::pointerFindsWhatLiesUnderIt()
{
    QFETCH(QPoint, at);
    QFETCH(QString, selected);
    frmNewProperties &w = *m_w;
    const Band band = Band::Footer;
    // The order fixes the captions used in the rows: the wide text is Text_1 and the small one
    // Text_2. The box comes last and surrounds the others, so it would take their clicks if its
    // inside counted as solid.
    drawWithTool(w, Tool::Label, band, QPoint(1500, 300), QPoint(4500, 705));
    drawWithTool(w, Tool::Label, band, QPoint(1035, 705), QPoint(1395, 870));
    drawWithTool(w, Tool::Line, band, QPoint(1200, 555), QPoint(5000, 555));
    drawWithTool(w, Tool::Shape, band, QPoint(1005, 150), QPoint(5505, 900));
    QCOMPARE(w.kindLabel()->text(), QStringLiteral("Shape_1"));
    // Another element selected first, so that every row shows a change.
    const QPoint other = selected == QLatin1String("Text_2") ? QPoint(3000, 400) : QPoint(1200, 800);
    dragThrough(w.band(band), other, other);
    QVERIFY(w.kindLabel()->text() != selected);
    dragThrough(w.band(band), at, at);
    QCOMPARE(w.kindLabel()->text(), selected);
    // Nothing moved.
    QCOMPARE(w.model().box({Kind::Shape, 1}), QRect(1005, 150, 4500, 750));
    QCOMPARE(w.model().box({Kind::Label, 1}), QRect(1500, 300, 3000, 405));
}

// Pressed inside where nothing else lies, a box with a transparent inside
// moves with the mouse and a double click opens its properties; with a tool,
// a drag there draws inside the box.
void tst_frmNewProperties::boxPressedThroughItsInside()
{
    frmNewProperties &w = *m_w;
    const Band band = Band::Footer;
    const ElementId box = drawWithTool(w, Tool::Shape, band, QPoint(1005, 150), QPoint(5505, 1500));
    w.model().setModified(false);
    dragThrough(w.band(band), QPoint(3000, 600), QPoint(3300, 750));
    // The drag of 300 right and 150 down shifts the box from (1005, 150) to (1305, 300) and keeps
    // its size of 4500 x 1350.
    QCOMPARE(w.model().box(box), QRect(1305, 300, 4500, 1350));
    QVERIFY(w.model().isModified());

    QWidget *inside = widgetUnder(w.band(band), QPoint(3000, 900));
    // The mouse finds the band at this point, not the box's widget, so the band must pass presses
    // and double clicks in the box's empty inside on to the box.
    QCOMPARE(inside, w.band(band));
    const QPoint px(frmNewProperties::toPixels(3000), frmNewProperties::toPixels(900));
    QTest::mouseClick(inside, Qt::LeftButton, {}, px);
    QTest::mouseDClick(inside, Qt::LeftButton, {}, px);
    QTest::mouseRelease(inside, Qt::LeftButton, {}, px);
    QVERIFY(w.propertyPanel()->isVisible());
    QCOMPARE(w.kindLabel()->text(), QStringLiteral("Shape_1"));

    w.toolButton(Tool::Label)->click();
    dragThrough(w.band(band), QPoint(2010, 600), QPoint(3510, 900));
    QCOMPARE(w.kindLabel()->text(), QStringLiteral("Text_1"));
    // With a tool chosen, a press at the same kind of place starts a drawing, so the tool has to
    // be considered before the box beneath. The box must keep its position, as the last check
    // shows.
    QCOMPARE(w.model().box({Kind::Label, 1}), QRect(2010, 600, 1500, 300));
    QCOMPARE(w.model().box(box), QRect(1305, 300, 4500, 1350));
}

// Every text and data field caption of a default layout shows as the page
// prints it. One that prints whole on one line shows on one line, as wide as
// printed (the designer drew its fonts at whole pixels, a little larger, and
// wrapped "Order No." of the default invoice, cutting its second line); one
// wider than its box in an item band, which the page prints on one line cut
// at the box's edge, shows on one line too.
void tst_frmNewProperties::captionsShowAsPrinted_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("invoice") << ModuleSQL::DefaultInvoiceLayout();
    QTest::newRow("sales order") << ModuleSQL::DefaultOrderLayout();
    QTest::newRow("estimate") << ModuleSQL::DefaultEstimateLayout();
    QTest::newRow("purchase order") << ModuleSQL::DefaultPOrderLayout();
    QTest::newRow("work order") << ModuleSQL::DefaultWorkOrderLayout();
    QTest::newRow("return ticket") << ModuleSQL::DefaultRMALayout();
}

void tst_frmNewProperties::captionsShowAsPrinted()
{
    QFETCH(QString, layout);
    frmNewProperties &w = *m_w;
    w.LoadLayoutText(layout);
    shoot(w, QStringLiteral("designer-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
    // Measured as the page measures: one dot a twip.
    QImage surface(1, 1, QImage::Format_RGB32);
    // A twip is 1/1440 inch, so 1440 / 0.0254 gives about 56693 dots a metre. Font metrics taken
    // for this image then come out in twips and can be compared with the layout's widths directly.
    surface.setDotsPerMeterX(56693);
    surface.setDotsPerMeterY(56693);
    QStringList failures;
    int whole = 0;
    for (Kind kind : {Kind::Label, Kind::Field}) {
        for (int i : w.model().indices(kind)) {
            const ElementId id{kind, i};
            const Layout::LayoutLabel *l = kind == Kind::Label ? w.model().label(i) : w.model().field(i);
            const QString text = l->text.trimmed();
            const Band band = w.model().bandOf(id);
            // Captions in the head and footer bands may wrap, while those in the item bands print
            // on one line whatever their width.
            const bool flows = band == Band::Head || band == Band::Footer;
            // Skips captions the ink scan can't judge: hidden or empty ones, those with line
            // breaks of their own, those not in black, which the grey threshold could miss, and
            // very small print.
            if (!w.model().isVisible(id) || text.isEmpty() || text.contains(QLatin1Char('\n'))
                || l->foreColor != 0 || l->fontSize < 6)
                continue;
            // The font is put together from the layout's own values, since the widget's font is
            // part of what is being tested.
            QFont font(Fonts::family(l->fontName));
            font.setPointSizeF(l->fontSize);
            font.setBold(l->bold);
            font.setItalic(l->italic);
            const QFontMetricsF metrics(font, &surface);
            const double printed = metrics.horizontalAdvance(text);
            // A caption in an item band counts as one line even when it is wider than its box. It
            // then gets the height check below but not the width check.
            const bool oneLine = printed <= l->width || !flows;
            if (!oneLine)
                continue;
            // The ink of the caption inside the element's frame (its letters
            // are drawn smoothed, at the places the page gives them).
            QWidget *e = w.element(id);
            QVERIFY(e);
            const QImage shown = e->grab().toImage();
            // Starting values for an empty scan: right stays at -1 when no ink is found, which is
            // reported as nothing shown. The loops leave out the outermost pixels so that the
            // element's frame isn't taken for ink.
            int left = shown.width(), right = -1, bottom = -1;
            for (int y = 1; y < shown.height() - 1; ++y)
                for (int x = 1; x < shown.width() - 1; ++x)
                    if (qGray(shown.pixel(x, y)) < 200) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        bottom = std::max(bottom, y);
                    }
            const QString name = QStringLiteral("\"%1\" (%2 twips printed, box %3 x %4)")
                                     .arg(text)
                                     .arg(printed, 0, 'f', 0)
                                     .arg(l->width)
                                     .arg(l->height);
            if (right < 0) {
                failures << name + QStringLiteral(": nothing shown");
                continue;
            }
            // One line: no ink below the first line's height.
            const double lineHeight = metrics.height() / Twips::perPixel;
            // The metrics are in twips and the picture in pixels. A line of 240 twips is 16 pixels
            // high, so ink down to row 17 passes and a second line fails.
            if (bottom > lineHeight + 1)
                failures << name + QStringLiteral(": ink down to pixel %1, a line is %2").arg(bottom).arg(lineHeight);
            // Whole: as wide as printed, give or take the letters' side
            // bearings and the frame drawn over the box's edge.
            if (printed <= l->width) {
                ++whole;
                const double printedPixels = printed / Twips::perPixel;
                // A caption of 900 printed twips should be 60 pixels wide; 57 to 62 are accepted.
                // Failures are gathered rather than checked one by one, so a single run lists all
                // the captions that differ.
                if (right - left + 1 < printedPixels - 3 || right - left + 1 > printedPixels + 2)
                    failures << name + QStringLiteral(": %1 pixels wide, printed %2").arg(right - left + 1).arg(printedPixels);
            }
        }
    }
    // Guards the loop itself: if its filters skipped nearly everything, there would be no failures
    // and the test would prove nothing.
    QVERIFY2(whole >= 10, qPrintable(QString::number(whole)));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

    // A caption wider than its box in the item band: one line, cut at the
    // box's right edge.
    const QList<int> fields = w.model().indices(Kind::Field);
    const auto itemField = std::find_if(fields.cbegin(), fields.cend(), [&](int i) {
        return w.model().isVisible({Kind::Field, i}) && w.model().bandOf({Kind::Field, i}) == Band::Item;
    });
    QVERIFY(itemField != fields.cend());
    const ElementId id{Kind::Field, *itemField};
    // A reference into the model. The changes to f below bypass the window, so the widget still
    // shows the old caption until syncElement() is called.
    Layout::LayoutLabel &f = *w.model().field(id.index);
    QFont font(Fonts::family(f.fontName));
    font.setPointSizeF(f.fontSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    const QFontMetricsF metrics(font, &surface);
    f.alignment = 0;
    f.text = QStringLiteral("Hexagon bolt M8 x 40");
    // Adds words until the caption is at least half as wide again as the box. A box of 2000 twips
    // needs at least 3000, well beyond what rounding could make fit. The spaces offer places to
    // break, so wrapping would show as ink lower down.
    while (metrics.horizontalAdvance(f.text) < 1.5 * f.width)
        f.text += QStringLiteral(", zinc plated");
    w.syncElement(id);
    const QImage shown = w.element(id)->grab().toImage();
    int right = -1, bottom = -1;
    for (int y = 1; y < shown.height() - 1; ++y)
        for (int x = 1; x < shown.width() - 1; ++x)
            if (qGray(shown.pixel(x, y)) < 200) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    QVERIFY2(bottom >= 0 && bottom <= metrics.height() / Twips::perPixel + 1, qPrintable(QString::number(bottom)));
    // The scan stops one pixel short of the edge, so the largest possible value is width - 2. Ink
    // within two pixels of that shows that the caption is cut at the box and not earlier at a
    // word.
    QVERIFY2(right >= shown.width() - 4, qPrintable(QStringLiteral("%1 of %2").arg(right).arg(shown.width())));
}

void tst_frmNewProperties::gridBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("shown");
    // The box takes millimetres: 2 mm is 113.4 twips, stored as 113, and 5 mm is 283.5, stored as
    // 283. The window opens with a step of 114, also shown as "2", so in the refused rows a step
    // of 114 proves that the old value was kept and not read again from the text.
    QTest::newRow("2") << "2" << 113 << "2";
    QTest::newRow("5") << "5" << 283 << "5";
    QTest::newRow("0 refused") << "0" << 114 << "2";
    QTest::newRow("x refused") << "x" << 114 << "2";
    QTest::newRow("negative refused") << "-1" << 114 << "2";
}

void tst_frmNewProperties::gridBox()
{
    QFETCH(QString, text);
    QFETCH(int, step);
    QFETCH(QString, shown);
    frmNewProperties &w = *m_w;
    w.gridBox()->setFocus();
    w.gridBox()->setText(text);
    // The text is set without typing, so Return is what makes the window take it over.
    QTest::keyClick(w.gridBox(), Qt::Key_Return);
    QCOMPARE(w.model().gridStep(), step);
    QCOMPARE(w.gridBox()->text(), shown);
}

void tst_frmNewProperties::scrollRange()
{
    frmNewProperties &w = *m_w;
    QVERIFY(!w.verticalScrollBar()->isVisible());
    const int viewport = frmNewProperties::toTwips(w.viewport()->height());
    w.model().setPage(w.model().pageWidth(), viewport + 1000);
    // Lays out the bands and scroll bars again from the page size just set in the model.
    w.ArrangeBands();
    QVERIFY(w.verticalScrollBar()->isVisible());
    // The page is 1000 twips higher than the viewport and the bar allows 400 more, so the user can
    // scroll a little beyond the page's end. screenshots() expects the same 400 across: 3000 + 400
    // = 3400.
    QCOMPARE(w.verticalScrollBar()->maximum(), 1400);
    w.verticalScrollBar()->setValue(600);
    // The bar counts in twips and the page moves in pixels: 600 / 15 = 40 upwards. The bottom
    // divider has to follow and stay directly under the page.
    QCOMPARE(w.page()->y(), -40);
    QCOMPARE(w.divider(Divider::PageBottom)->y(), w.page()->geometry().bottom() + 1);
}

void tst_frmNewProperties::panelBoxes()
{
    frmNewProperties &w = *m_w;
    const ElementId label = drawWithTool(w, Tool::Label, Band::Head, QPoint(300, 150), QPoint(1500, 450));
    w.elementMenu(Kind::Label)->actions().first()->trigger(); // Properties
    QVERIFY(w.propertyPanel()->isVisible());
    QVERIFY(w.captionBox()->isVisible());
    QCOMPARE(w.captionBox()->text(), QStringLiteral("NewLabel1"));
    QLineEdit *left = w.panelBox(PanelBox::Left);
    left->setFocus();
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("10"));
    QTest::keyClick(left, Qt::Key_Return);
    // The panel takes millimetres: 10 * 1440 / 25.4 = 566.9, stored as 567. After Return the box
    // shows the value again with two decimals.
    QCOMPARE(w.model().box(label).x(), 567);
    QCOMPARE(left->text(), QStringLiteral("10.00"));
    QCOMPARE(w.element(label)->x(), frmNewProperties::toPixels(567));
    // The caption box writes the label's text.
    w.captionBox()->setFocus();
    w.captionBox()->selectAll();
    QTest::keyClicks(w.captionBox(), QStringLiteral("Total"));
    // No Return is sent here, so the caption must reach the model while it is being typed.
    QCOMPARE(w.model().label(label.index)->text, QStringLiteral("Total"));
    // A line shows its end points.
    drawWithTool(w, Tool::Line, Band::Head, QPoint(705, 600), QPoint(2000, 600));
    QVERIFY(!w.captionBox()->isVisible());
    QLineEdit *y2 = w.panelBox(PanelBox::Height);
    y2->setFocus();
    y2->selectAll();
    QTest::keyClicks(y2, QStringLiteral("20"));
    QTest::keyClick(y2, Qt::Key_Return);
    const auto *l = w.model().line(w.model().selected()->index);
    // For a line the Height box holds the end's y within the band. 20 mm is 1134 twips; the line's
    // top is at 500, 100 above its start at 600, so y2 is 1134 - 500 = 634. The height keeps the
    // same 100 below the lower end: 734.
    QCOMPARE(l->y2, 634);
    QCOMPARE(l->height, 734);
    // A field shows its band's list; a pick takes that catalogue entry.
    const ElementId field = drawWithTool(w, Tool::Field, Band::Item, QPoint(0, 0), QPoint(1500, 300));
    QComboBox *list = w.panelFieldList(Band::Item);
    QVERIFY(list->isVisible());
    QVERIFY(!w.panelFieldList(Band::Head)->isVisible());
    QCOMPARE(list->currentText(), QStringLiteral("Quantity"));
    QCOMPARE(list->itemText(0), QStringLiteral("<none>"));
    list->setCurrentIndex(2);
    // setCurrentIndex() alone doesn't emit activated(), which Qt keeps for a choice made by the
    // user, so the signal is sent by hand. The toolbar's list for the band must then follow to the
    // same entry.
    emit list->activated(2);
    QCOMPARE(w.model().field(field.index)->tag, QStringLiteral("bDesc"));
    QCOMPARE(w.fieldList(Band::Item)->currentIndex(), 2);
}

void tst_frmNewProperties::panelLettersKeepFocus()
{
    frmNewProperties &w = *m_w;
    // Keyboard focus is only given in an active window, and activation may take a moment, which is
    // why the focus checks below retry instead of looking once.
    w.activateWindow();
    const ElementId id = drawWithTool(w, Tool::Shape, Band::Head, QPoint(300, 150), QPoint(1500, 450));
    w.elementMenu(Kind::Shape)->actions().first()->trigger();
    QLineEdit *top = w.panelBox(PanelBox::Top);
    top->setFocus();
    QTRY_VERIFY(top->hasFocus());
    top->selectAll();
    QTest::keyClicks(top, QStringLiteral("abc"));
    w.panelBox(PanelBox::Width)->setFocus();
    // Moving on to the Width box with letters in Top must bring the focus back to Top, and the
    // model keeps its old value of 150.
    QTRY_VERIFY(top->hasFocus());
    QCOMPARE(w.model().box(id).y(), 150);
    // -1 changes nothing.
    top->selectAll();
    QTest::keyClicks(top, QStringLiteral("-1"));
    QTest::keyClick(top, Qt::Key_Return);
    QCOMPARE(w.model().box(id).y(), 150);
    QCOMPARE(top->text(), mmText(150));
}

void tst_frmNewProperties::clipboardCommands()
{
    frmNewProperties &w = *m_w;
    QVERIFY(!w.pasteAction()->isEnabled());
    const ElementId id = drawWithTool(w, Tool::Label, Band::ItemHead, QPoint(600, 150), QPoint(1800, 450));
    QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_C));
    QVERIFY(w.pasteAction()->isEnabled());
    w.model().setLabelText(id.index, QStringLiteral("Changed"));
    QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::Key_V));
    const auto pasted = w.model().selected();
    QVERIFY(pasted && *pasted != id);
    // The text was changed after the copy and still arrives in the paste, so the caption is read
    // from the original when pasting, not when copying.
    QCOMPARE(w.model().label(pasted->index)->text, QStringLiteral("Changed"));
    QCOMPARE(w.model().bandOf(*pasted), Band::ItemHead);
    // A paste by key has no press point, so the copy goes to the corner of its original's band.
    // popupPasteAtPressPoint() covers the paste at a chosen point.
    QCOMPARE(w.model().box(*pasted).topLeft(), QPoint(0, 0));
    QVERIFY(w.element(*pasted)->isVisible());
    // After a clear (a new design), nothing is left to paste.
    w.openDesigner(&m_catalogue);
    QVERIFY(!w.pasteAction()->isEnabled());
    QVERIFY(!w.element(id));
}

void tst_frmNewProperties::popupPasteAtPressPoint()
{
    frmNewProperties &w = *m_w;
    const ElementId id = drawWithTool(w, Tool::Shape, Band::Head, QPoint(300, 150), QPoint(1500, 450));
    // The shape's own menu on a right press: Cut.
    QMenu *shown = nullptr;
    // Chooses an action as soon as the window hands over a menu, so no popup has to be operated by
    // mouse. Cut is found by its place, third from the end of the shape's menu, so actions added
    // after it would shift this index.
    w.popupHook = [&](QMenu *menu, QPoint) {
        shown = menu;
        if (menu == w.elementMenu(Kind::Shape))
            menu->actions().at(menu->actions().size() - 3)->trigger();
        else if (menu == w.editMenu())
            w.pasteAction()->trigger();
    };
    QWidget *shape = w.element(id);
    mouseAt(shape, w.band(Band::Head), QPoint(600, 300), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    QCOMPARE(shown, w.elementMenu(Kind::Shape));
    QVERIFY(!shape->isVisible());
    // A right press on the footer band: the Edit menu, pasting at that point.
    mouseAt(w.band(Band::Footer), w.band(Band::Footer), QPoint(1995, 600), QEvent::MouseButtonPress, Qt::RightButton,
            Qt::RightButton);
    QCOMPARE(shown, w.editMenu());
    const auto pasted = w.model().selected();
    // The cut shape's number is not used again, so the pasted one is 2. It keeps the size of 1200
    // x 300, takes the press point as its corner and moves to the footer band.
    QVERIFY(pasted && pasted->index == 2);
    QCOMPARE(w.model().bandOf(*pasted), Band::Footer);
    QCOMPARE(w.model().box(*pasted), QRect(1995, 600, 1200, 300));
    QCOMPARE(w.element(*pasted)->parentWidget(), w.band(Band::Footer));
}

void tst_frmNewProperties::closeAsksAfterEveryEdit_data()
{
    QTest::addColumn<QString>("edit");
    for (const char *e : {"draw", "move", "resize", "shape handle", "line end", "panel", "delete", "cut paste",
                          "divider", "typing"})
        QTest::newRow(e) << QString::fromLatin1(e);
}

void tst_frmNewProperties::closeAsksAfterEveryEdit()
{
    QFETCH(QString, edit);
    frmNewProperties &w = *m_w;
    const ElementId label = drawWithTool(w, Tool::Label, Band::Footer, QPoint(300, 300), QPoint(1500, 600));
    const ElementId shape = drawWithTool(w, Tool::Shape, Band::Footer, QPoint(300, 900), QPoint(1500, 1500));
    const ElementId line = drawWithTool(w, Tool::Line, Band::Footer, QPoint(300, 1800), QPoint(1500, 1800));
    // Drawing has already set the flag. It is cleared except in the row that tests drawing, so
    // that the other edits must set it themselves.
    if (edit != QLatin1String("draw"))
        w.model().setModified(false);
    QWidget *band = w.band(Band::Footer);
    if (edit == QLatin1String("move")) {
        QWidget *e = w.element(label);
        mouseAt(e, band, QPoint(450, 450), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        mouseAt(e, band, QPoint(900, 450), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        mouseAt(e, band, QPoint(900, 450), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    } else if (edit == QLatin1String("resize")) {
        // The line was drawn last and is still selected. This click selects the label, so that
        // handle set 0 belongs to it before the drag.
        mouseAt(w.element(label), band, QPoint(450, 450), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        mouseAt(w.element(label), band, QPoint(450, 450), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!w.model().isModified()); // a plain click changes nothing
        QWidget *h = w.handle(0, 4);
        mouseAt(h, band, QPoint(900, 650), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        mouseAt(h, band, QPoint(900, 900), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        mouseAt(h, band, QPoint(900, 900), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    } else if (edit == QLatin1String("shape handle")) {
        mouseAt(w.element(shape), band, QPoint(600, 1000), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        mouseAt(w.element(shape), band, QPoint(600, 1000), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        QWidget *h = w.handle(1, 4);
        mouseAt(h, band, QPoint(1550, 1550), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        mouseAt(h, band, QPoint(2000, 2000), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        mouseAt(h, band, QPoint(2000, 2000), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    } else if (edit == QLatin1String("line end")) {
        // No click is needed first, because the line is still selected from being drawn.
        QWidget *h = w.handle(2, 0);
        QVERIFY(h->isVisible());
        Q_UNUSED(line);
        mouseAt(h, band, QPoint(300, 1800), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        mouseAt(h, band, QPoint(0, 1200), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        mouseAt(h, band, QPoint(0, 1200), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    } else if (edit == QLatin1String("panel")) {
        QLineEdit *width = w.panelBox(PanelBox::Width);
        width->setText(QStringLiteral("50"));
        // QLineEdit::setText() clears the box's modified flag, so it is set again to make the text
        // look typed before Return.
        width->setModified(true);
        QTest::keyClick(width, Qt::Key_Return);
    } else if (edit == QLatin1String("delete")) {
        w.deleteSelected();
    } else if (edit == QLatin1String("cut paste")) {
        w.cutSelected();
        // The cut is an edit too, so the flag is cleared in between and only the paste can set it.
        w.model().setModified(false);
        w.pasteClipboard();
    } else if (edit == QLatin1String("divider")) {
        QWidget *d = w.divider(Divider::PageRight);
        mouseAt(d, w.page(), QPoint(8652, 300), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        mouseAt(d, w.page(), QPoint(7500, 300), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        mouseAt(d, w.page(), QPoint(7500, 300), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    } else if (edit == QLatin1String("typing")) {
        QWidget *e = w.element(label);
        mouseAt(e, band, QPoint(450, 450), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        mouseAt(e, band, QPoint(450, 450), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        QTest::keyClicks(e, QStringLiteral("!"));
        QCOMPARE(w.model().label(label.index)->text, QStringLiteral("NewLabel1!"));
    }
    QVERIFY2(w.model().isModified(), qPrintable(edit));

    TestSupport::DialogRecorder boxes;
    boxes.answer(Dialogs::No);
    w.reject();
    // Comparing the whole list shows that exactly one question was asked. No must leave the window
    // open with its edit still pending, so the second reject() asks again and Yes closes it.
    QCOMPARE(boxes.texts(), QStringList{QString::fromLatin1(CloseQuestion)});
    QVERIFY(w.isVisible());
    boxes.answer(Dialogs::Yes);
    w.reject();
    QVERIFY(!w.isVisible());
}

void tst_frmNewProperties::closeWithoutEditsAsksNothing()
{
    TestSupport::DialogRecorder boxes;
    // Escape goes through the window's own key handling, whereas the test above calls reject()
    // directly.
    QTest::keyClick(m_w.get(), Qt::Key_Escape);
    QVERIFY(boxes.requests().isEmpty());
    QVERIFY(!m_w->isVisible());
}

void tst_frmNewProperties::screenshots()
{
    frmNewProperties &w = *m_w;
    shoot(w, QStringLiteral("designer-blank"));
    drawWithTool(w, Tool::Label, Band::Head, QPoint(300, 150), QPoint(2700, 450));
    drawWithTool(w, Tool::Field, Band::Head, QPoint(4500, 150), QPoint(8000, 450));
    drawWithTool(w, Tool::Field, Band::Item, QPoint(300, 100), QPoint(3000, 400));
    drawWithTool(w, Tool::Image, Band::Footer, QPoint(300, 300), QPoint(1800, 1500));
    drawWithTool(w, Tool::Barcode, Band::Footer, QPoint(2400, 300), QPoint(4500, 1200));
    drawWithTool(w, Tool::Shape, Band::Footer, QPoint(5000, 300), QPoint(8000, 1800));
    drawWithTool(w, Tool::Line, Band::ItemHead, QPoint(300, 300), QPoint(8000, 300));
    w.elementMenu(Kind::Label)->actions().first()->trigger();
    const QList<ElementId> all = {{Kind::Label, 1}, {Kind::Field, 1}, {Kind::Image, 1},
                                  {Kind::Barcode, 1}, {Kind::Shape, 1}, {Kind::Line, 1}};
    // Indexed by the number of the Kind, so the names must stand in the order of that enum, and a
    // new kind needs an entry here.
    static const char *names[] = {"label", "field", "image", "barcode", "shape", "line"};
    for (const ElementId &id : all) {
        w.model().select(id);
        // Selecting in the model alone doesn't refresh the window, so syncAll() brings the handles
        // and panel up to date before the picture is taken.
        w.syncAll();
        shoot(w, QStringLiteral("designer-%1").arg(QLatin1String(names[int(id.kind)])));
        QVERIFY(w.element(id)->isVisible());
    }
    // A long field list in the toolbar.
    TemplateFieldCatalogue many = sampleCatalogue(50);
    w.openDesigner(&many);
    drawWithTool(w, Tool::Field, Band::Head, QPoint(300, 150), QPoint(4000, 450));
    QCOMPARE(w.fieldList(Band::Head)->count(), 51);
    shoot(w, QStringLiteral("designer-longlist"));
    w.pbRegim = QStringLiteral("CustomerLabel");
    w.openDesigner(&m_catalogue);
    drawWithTool(w, Tool::Label, Band::Footer, QPoint(300, 150), QPoint(2700, 450));
    shoot(w, QStringLiteral("designer-labellayout"));
    // A page wider than the viewport gets its horizontal bar.
    QVERIFY(!w.horizontalScrollBar()->isVisible());
    w.model().setPage(frmNewProperties::toTwips(w.viewport()->width()) + 3000, w.model().pageHeight());
    w.ArrangeBands();
    QVERIFY(w.horizontalScrollBar()->isVisible());
    QCOMPARE(w.horizontalScrollBar()->maximum(), 3400);
    shoot(w, QStringLiteral("designer-wide"));
}

TRO_TEST_MAIN(tst_frmNewProperties)
#include "tst_frmnewproperties.moc"
