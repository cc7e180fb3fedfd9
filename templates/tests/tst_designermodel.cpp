/*
 * Drives a DesignerModel through the calls an editor window would make and compares the state it
 * reports afterwards, with positions and sizes in twips (1440 to the inch). A typical test makes a
 * fresh model, draws elements through the draw helper, acts on one by its ElementId or on the
 * current selection, then reads back boxes, captions, panel texts or the modified flag. Creating
 * an element selects it, so copy, cut, delete and panel edits that follow a draw act on that
 * element unless select is called first. The geometry helpers for rulers, scrolling, line boxes,
 * shape ghosts and handles are also called directly, with no model involved.
 */
#include "templates/designer/DesignerModel.h"
#include "templates/drawing/BarcodeGeometry.h"
#include "testsupport/TestMain.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QtTest>

// The layout designer's model without a window: page and bands, dividers,
// grid and snapping, rulers and scrolling, the line box rule, the shape
// ghost frame, element creation and numbering, the field cursors, the
// property panel, the clipboard and the modified flag.

using namespace Designer;
using Layout::Band;

// Lets the panelEdits table carry a PanelBox column, because QTest keeps its cells as meta types.
// It stands at global scope with the qualified name since the macro specializes a Qt template.
// Enums without such a declaration, such as Tool, Band and PanelResult, travel through the tables
// as int.
Q_DECLARE_METATYPE(Designer::PanelBox)

namespace {

// A catalogue whose head band offers three fields and whose item band one.
TemplateFieldCatalogue threeHeadFields()
{
    // The four strings of an entry end up as a field's text, tag, format and alignment, in that
    // order; fieldCursorWalksTheCatalogue checks all four for "Total". Entries are numbered from
    // 1, as the field cursor and setFieldEntry count them.
    TemplateFieldCatalogue c;
    c.HeadFields[1] = {QStringLiteral("Invoice No"), QStringLiteral("aInvNomer"), QString(), QString()};
    c.HeadFields[2] = {QStringLiteral("Date"), QStringLiteral("aInvDate"), QStringLiteral("Short Date"), QString()};
    c.HeadFields[3] = {QStringLiteral("Total"), QStringLiteral("aTotal"), QStringLiteral("DecimalExt"),
                       QStringLiteral("1")};
    // A single entry, so a field landing in the item band can take nothing but bQty, whatever the
    // head band's cursor says.
    c.ItemFields[1] = {QStringLiteral("Qty"), QStringLiteral("bQty"), QString(), QStringLiteral("1")};
    return c;
}

// The width in twips a text takes printed in Liberation Sans (the face the
// layouts' Arial is drawn with) of `points`, at 1440 dots per inch.
double captionWidth(const QString &text, double points = 8)
{
    // 56693 dots per metre is 1440 dots per inch (1440 / 0.0254 = 56692.9), so one pixel of this
    // surface is one twip and the advance needs no conversion. The image is a single pixel because
    // it serves just as the device whose resolution the font metrics use.
    QImage surface(1, 1, QImage::Format_RGB32);
    surface.setDotsPerMeterX(56693);
    surface.setDotsPerMeterY(56693);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(points);
    return QFontMetricsF(f, &surface).horizontalAdvance(text);
}

// Creates one element the way a user does: pick a tool, press at `from`, release at `to`. The tool
// has to be set each time, because the model goes back to Tool::None after creating an element. If
// nothing is created, the result is label -1, an id that later checks on the element can't match.
ElementId draw(DesignerModel &m, Tool tool, Band band, QPoint from, QPoint to)
{
    m.setTool(tool);
    const auto id = m.createElement(band, from, to);
    return id.value_or(ElementId{Kind::Label, -1});
}

} // namespace

// Qt Test finds the tests through the private slots, so a new test must be declared here to run. A
// slot named X_data fills the table for X, and X then runs once for each row. The tests build
// their own models, so no state passes from one to the next.
class tst_DesignerModel : public QObject
{
    Q_OBJECT

private slots:
    void blankPage();
    void dividers_data();
    void dividers();
    void footerNeverVanishes();
    void labelLayout();
    void snapping_data();
    void snapping();
    void snappedLineAndElements();
    void gridText_data();
    void gridText();
    void rulers_data();
    void rulers();
    void scrollRange_data();
    void scrollRange();
    void lineBoxRule_data();
    void lineBoxRule();
    void lineEndDrag();
    void shapeGhost_data();
    void shapeGhost();
    void handlesTouchTheBox();
    void labelNumbering();
    void fieldCursorWalksTheCatalogue();
    void reversedDragGivesSameRectangle();
    void elementWithoutDragTakesASize_data();
    void elementWithoutDragTakesASize();
    void clickMadeTextFitsWhatIsTyped();
    void newElementDefaults();
    void panelEdits_data();
    void panelEdits();
    void panelLineEnds();
    void panelWithoutSelection();
    void clipboard();
    void pasteTargets();
    void fieldPastedIntoOtherBand();
    void barcodeCutAndPaste();
    void pasteAfterClear();
    void everyChangeSetsModified_data();
    void everyChangeSetsModified();
    void designHoldsVisibleElements();
};

void tst_DesignerModel::blankPage()
{
    DesignerModel m;
    // The bands and the dividers between them add up to the page: 972 + 96 + 576 + 108 + 612 + 108
    // + 2532 = 5004. Many expectations further down rest on these starting sizes.
    QCOMPARE(m.pageWidth(), 8652);
    QCOMPARE(m.pageHeight(), 5004);
    QCOMPARE(m.bandHeight(Band::Head), 972);
    QCOMPARE(m.bandHeight(Band::ItemHead), 576);
    QCOMPARE(m.bandHeight(Band::Item), 612);
    QCOMPARE(m.bandHeight(Band::Footer), 2532);
    QCOMPARE(m.bandTop(Band::ItemHead), 972 + 96);
    QCOMPARE(m.bandTop(Band::Item), 972 + 96 + 576 + 108);
    // Fixes the footer's top at 5004 - 2532 = 2472, which leaves 108 twips for the third divider
    // below the item band's end at 2364.
    QCOMPARE(m.bandTop(Band::Footer) + m.bandHeight(Band::Footer), 5004);
    QCOMPARE(m.kindCaption(), QStringLiteral("Label"));
    QCOMPARE(m.gridStep(), 114);
    QVERIFY(!m.snap());
    QVERIFY(!m.isModified());
    QVERIFY(!m.canPaste());
}

void tst_DesignerModel::dividers_data()
{
    // An int rather than a Divider, so that the enum needs no meta type; dividers() casts it back.
    QTest::addColumn<int>("divider");
    QTest::addColumn<int>("edge");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QList<int>>("heights"); // head, item head, item, footer
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<int>("pageWidth");

    // The edge is a page position, not a distance. The band above the divider takes the change and
    // the footer pays for it: the head grows by 500 to 1472 and the footer shrinks from 2532 to
    // 2032, while the page height stays 5004.
    QTest::newRow("head down 500") << int(Divider::Head) << 972 + 500 << true
                                   << QList<int>{1472, 576, 612, 2032} << 5004 << 8652;
    // 20 is the smallest height a drag may give the band. The 952 twips it loses go to the footer:
    // 2532 + 952 = 3484.
    QTest::newRow("head at 20") << int(Divider::Head) << 20 << true << QList<int>{20, 576, 612, 3484} << 5004 << 8652;
    QTest::newRow("head below 20 ignored") << int(Divider::Head) << 19 << false
                                           << QList<int>{972, 576, 612, 2532} << 5004 << 8652;
    // The item head band starts at 1068, so the edge 1368 gives it a height of 300, and the 276
    // twips set free raise the footer to 2808.
    QTest::newRow("item head up") << int(Divider::ItemHead) << 1068 + 300 << true
                                  << QList<int>{972, 300, 612, 2808} << 5004 << 8652;
    // The minimum counts from the band's own top: edge 1087 would leave 19 twips, so the drag is
    // refused and nothing changes.
    QTest::newRow("item head too small") << int(Divider::ItemHead) << 1068 + 19 << false
                                         << QList<int>{972, 576, 612, 2532} << 5004 << 8652;
    QTest::newRow("item down 100") << int(Divider::Item) << 1752 + 712 << true
                                   << QList<int>{972, 576, 712, 2432} << 5004 << 8652;
    // Moving the page's lower edge leaves the three upper bands alone; the 1000 twips added to the
    // page all go to the footer, 2532 + 1000 = 3532.
    QTest::newRow("page taller") << int(Divider::PageBottom) << 6004 << true
                                 << QList<int>{972, 576, 612, 3532} << 6004 << 8652;
    // 2364 is where the item band ends (1752 + 612). An edge 99 twips below that is refused as a
    // whole, not moved to the nearest allowed place.
    QTest::newRow("page bottom too high") << int(Divider::PageBottom) << 2364 + 99 << false
                                          << QList<int>{972, 576, 612, 2532} << 5004 << 8652;
    QTest::newRow("page wider") << int(Divider::PageRight) << 10000 << true
                                << QList<int>{972, 576, 612, 2532} << 5004 << 10000;
    QTest::newRow("page width below 50") << int(Divider::PageRight) << 49 << false
                                         << QList<int>{972, 576, 612, 2532} << 5004 << 8652;
}

void tst_DesignerModel::dividers()
{
    QFETCH(int, divider);
    QFETCH(int, edge);
    QFETCH(bool, taken);
    QFETCH(QList<int>, heights);
    QFETCH(int, pageHeight);
    QFETCH(int, pageWidth);
    DesignerModel m;
    QCOMPARE(m.dragDivider(Divider(divider), edge), taken);
    // The numeric values of Band run from 0 to 3 in the order of the heights column: head, item
    // head, item, footer.
    for (int b = 0; b < 4; ++b)
        QCOMPARE(m.bandHeight(Band(b)), heights.at(b));
    QCOMPARE(m.pageHeight(), pageHeight);
    QCOMPARE(m.pageWidth(), pageWidth);
    // A refused drag must also leave the modified flag alone, or a drag without effect would mark
    // the design as changed.
    QCOMPARE(m.isModified(), taken);
    // The page is always exactly the bands and dividers.
    QCOMPARE(m.bandTop(Band::Footer) + m.bandHeight(Band::Footer), m.pageHeight());
}

void tst_DesignerModel::footerNeverVanishes()
{
    DesignerModel m;
    const int footerTop = m.bandTop(Band::Footer);
    // One twip of room left: the footer keeps it.
    QVERIFY(m.dragDivider(Divider::Item, m.bandTop(Band::Item) + 612 + 2532 - 1));
    QCOMPARE(m.bandHeight(Band::Footer), 1);
    QCOMPARE(m.pageHeight(), 5004);
    // No room left: the page grows so that the footer is exactly 100.
    QVERIFY(m.dragDivider(Divider::Item, m.bandTop(Band::Item) + 612 + 2532 + 400));
    QCOMPARE(m.bandHeight(Band::Footer), 100);
    QCOMPARE(m.pageHeight(), footerTop + 2532 + 400 + 100);
}

// The three label kinds have no bands to divide: the footer band fills the page from 0 and the
// dividers have no height. Code that walks the bands therefore has to cope with hidden bands and
// zero-height dividers.
void tst_DesignerModel::labelLayout()
{
    for (const char *kind : {"Product", "CustomerLabel", "VendorLabel"}) {
        DesignerModel m;
        m.setKind(QString::fromLatin1(kind));
        QVERIFY(m.isLabelLayout());
        QCOMPARE(m.bandTop(Band::Footer), 0);
        QCOMPARE(m.bandHeight(Band::Footer), m.pageHeight());
        for (int d = 0; d < 3; ++d)
            QCOMPARE(m.dividerHeight(d), 0);
        QVERIFY(!m.bandShown(Band::Head));
        QVERIFY(m.bandShown(Band::Footer));
        // The point (10, 10) lies in the head band on an invoice, but here it belongs to the
        // footer, the one band that covers the page.
        QCOMPARE(m.bandAt(QPoint(10, 10)), std::optional<Band>(Band::Footer));
        QVERIFY(!m.dragDivider(Divider::Head, 500));
    }
    DesignerModel invoice;
    invoice.setKind(QStringLiteral("Invoice"));
    QVERIFY(!invoice.isLabelLayout());
    QCOMPARE(invoice.bandAt(QPoint(10, 10)), std::optional<Band>(Band::Head));
    // The head band ends at 972 and the item head starts at 1068, so y 980 lies in neither.
    // Callers of bandAt must be ready for an empty result inside the page.
    QCOMPARE(invoice.bandAt(QPoint(10, 980)), std::nullopt); // on the first divider
}

void tst_DesignerModel::snapping_data()
{
    // snapped() takes two numbers because what is moved and what is lined up can differ. The
    // coordinate is rounded to the nearest multiple of the step and the position is shifted by the
    // same amount; for most elements the two are equal.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("coordinate");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");
    // 1000 / 114 is about 8.8, so the nearest multiple is 9 × 114 = 1026.
    QTest::newRow("1000 up to 1026") << 1000 << 1000 << 114 << 1026;
    QTest::newRow("1050 down to 1026") << 1050 << 1050 << 114 << 1026;
    QTest::newRow("-30 to 0") << -30 << -30 << 114 << 0;
    // The coordinate 900 goes up 12 to 912 = 8 × 114, so the position moves by the same 12, from
    // 1000 to 1012, which is not itself a multiple of 114.
    QTest::newRow("line 1000 by 900 to 1012") << 1000 << 900 << 114 << 1012;
    // 57 is exactly half of 114, so both 0 and 114 are equally near and the lower one is taken.
    QTest::newRow("half a step rounds down") << 57 << 57 << 114 << 0;
    QTest::newRow("on the grid stays") << 228 << 228 << 114 << 228;
    QTest::newRow("step 1 never moves") << 1234 << 1234 << 1 << 1234;
}

void tst_DesignerModel::snapping()
{
    QFETCH(int, position);
    QFETCH(int, coordinate);
    QFETCH(int, step);
    QFETCH(int, expected);
    QCOMPARE(DesignerModel::snapped(position, coordinate, step), expected);
}

void tst_DesignerModel::snappedLineAndElements()
{
    DesignerModel m;
    // Snapping is off in a new model, so without this call the moves below would keep the
    // positions given to them.
    m.setSnap(true);
    const ElementId label = draw(m, Tool::Label, Band::Head, QPoint(10, 10), QPoint(300, 200));
    m.moveElement(label, 1000, 1050);
    QCOMPARE(m.box(label).topLeft(), QPoint(1026, 1026));
    const ElementId line = draw(m, Tool::Line, Band::Item, QPoint(100, 100), QPoint(1000, 100));
    m.moveElement(line, 1000, 1000);
    QCOMPARE(m.box(line).x(), 1012); // the segment, 100 in, lands on 912 = 8 × 114
    QCOMPARE(m.box(line).y(), 1012);
    // A moved image snaps too.
    const ElementId image = draw(m, Tool::Image, Band::Footer, QPoint(0, 0), QPoint(500, 500));
    m.moveElement(image, 1050, -30);
    QCOMPARE(m.box(image).topLeft(), QPoint(1026, 0));
}

void tst_DesignerModel::gridText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("step");
    // One millimetre is about 56.69 twips and the result is cut, not rounded: 2 mm is 113.39 and
    // gives 113, 1 mm gives 56. The refused rows keep the starting step of 114, so a wrongly
    // accepted "2" could not pass for a refusal.
    QTest::newRow("2 mm") << "2" << true << 113;
    QTest::newRow("1 mm") << "1" << true << 56;
    QTest::newRow("0.5 mm") << "0.5" << true << 28;
    QTest::newRow("0 refused") << "0" << false << 114;
    QTest::newRow("letters refused") << "x" << false << 114;
    QTest::newRow("empty refused") << "" << false << 114;
    QTest::newRow("negative refused") << "-2" << false << 114;
    // 0.01 mm is 0.57 twips, which cuts to 0. A step of 0 would leave nothing to round to, so the
    // text is refused; 0.02 mm is 1.13 twips and gives the smallest step, 1.
    QTest::newRow("below a twip refused") << "0.01" << false << 114;
    QTest::newRow("one twip") << "0.02" << true << 1;
}

void tst_DesignerModel::gridText()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(int, step);
    DesignerModel m;
    QCOMPARE(m.setGridText(text), taken);
    QCOMPARE(m.gridStep(), step);
}

void tst_DesignerModel::rulers_data()
{
    QTest::addColumn<bool>("cm");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<int>>("firstNumbers");
    QTest::addColumn<QList<int>>("firstMarks");
    // Marks stand halfway between the numbers, the first one half a step from the start: 720, then
    // 720 + 1440 = 2160.
    QTest::newRow("inch") << false << 1440 << QList<int>{1440, 2880, 4320} << QList<int>{720, 2160, 3600};
    // Half of 567 is cut to 283, and the later marks add whole steps to that: 567 + 283 = 850 and
    // 1134 + 283 = 1417.
    QTest::newRow("cm") << true << 567 << QList<int>{567, 1134, 1701} << QList<int>{283, 850, 1417};
}

void tst_DesignerModel::rulers()
{
    QFETCH(bool, cm);
    QFETCH(int, step);
    QFETCH(QList<int>, firstNumbers);
    QFETCH(QList<int>, firstMarks);
    // The ruler length is the blank page's width plus 3500, in twips: 12152 holds 8 whole inches
    // or 21 whole centimetres.
    const RulerMarks r = rulerMarks(8652 + 3500, cm);
    QCOMPARE(r.step, step);
    QCOMPARE(r.numbers.mid(0, 3), firstNumbers);
    QCOMPARE(r.marks.mid(0, 3), firstMarks);
    QCOMPARE(r.numbers.size(), (8652 + 3500) / step);
    // There are as many halfway marks as numbers, although the part left over after the last
    // number could have room for one more mark.
    QCOMPARE(r.marks.size(), r.numbers.size());
    QVERIFY(rulerMarks(100, cm).numbers.isEmpty());
}

void tst_DesignerModel::scrollRange_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("viewport");
    QTest::addColumn<int>("maximum"); // -1: hidden
    // The range is the 1000 twips that don't fit plus 400 more, so scrolling can go a little past
    // the page's end. A page that just fits gets no range at all, not a range of 400.
    QTest::newRow("taller by 1000") << 6000 << 5000 << 1400;
    QTest::newRow("fits") << 5000 << 5000 << -1;
    QTest::newRow("smaller") << 3000 << 5000 << -1;
}

void tst_DesignerModel::scrollRange()
{
    QFETCH(int, page);
    QFETCH(int, viewport);
    QFETCH(int, maximum);
    QCOMPARE(scrollMaximum(page, viewport).value_or(-1), maximum);
}

// A line's box is the rectangle around both dragged points with 100 twips added on each side, and
// the ends are stored relative to the box's corner. A difference smaller than the grid step along
// an axis is flattened to the first point's value.
void tst_DesignerModel::lineBoxRule_data()
{
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<int>>("expected"); // left, top, width, height, x1, y1, x2, y2
    // The points differ by 40 in y, less than 114, so the second end takes the first one's y: both
    // become 500 - 400 = 100. The box is still measured from the points as dragged: 40 + 200 = 240
    // high.
    QTest::newRow("nearly horizontal") << QPoint(1000, 500) << QPoint(3000, 540) << 114
                                       << QList<int>{900, 400, 2200, 240, 100, 100, 2100, 100};
    // The ends keep the order in which they were drawn and are not sorted: the first point, on the
    // right, gives x1 = 3000 - 900 = 2100, and the second gives x2 = 100.
    QTest::newRow("right to left") << QPoint(3000, 500) << QPoint(1000, 540) << 114
                                   << QList<int>{900, 400, 2200, 240, 2100, 100, 100, 100};
    QTest::newRow("nearly vertical, upwards") << QPoint(500, 3000) << QPoint(550, 1000) << 114
                                              << QList<int>{400, 900, 250, 2200, 100, 2100, 100, 100};
    QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(1000, 1000) << 114
                              << QList<int>{-100, -100, 1200, 1200, 100, 100, 1100, 1100};
    // Both differences, 50 and 30, are under the step, so both axes are flattened and the two ends
    // fall together, while the box keeps the dragged 50 × 30 plus the margins.
    QTest::newRow("shorter than a step: a point") << QPoint(100, 100) << QPoint(150, 130) << 114
                                                  << QList<int>{0, 0, 250, 230, 100, 100, 100, 100};
    // With a step of 1 the difference of 40 is not flattened, so y2 = 540 - 400 = 140.
    QTest::newRow("step 1 keeps the slope") << QPoint(1000, 500) << QPoint(3000, 540) << 1
                                            << QList<int>{900, 400, 2200, 240, 100, 100, 2100, 140};
}

void tst_DesignerModel::lineBoxRule()
{
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    QFETCH(int, step);
    QFETCH(QList<int>, expected);
    const LineGeometry g = lineBox(first, second, step);
    QCOMPARE((QList<int>{g.left, g.top, g.width, g.height, g.x1, g.y1, g.x2, g.y2}), expected);

    // Drawn with the line tool, the same box, and 2 wide as the first line.
    DesignerModel m;
    // The step can be set just as text in millimetres, and setGridText cuts fractions. The extra
    // 0.001 mm, about 0.06 twips, keeps the way back from ending one twip short: 114 becomes
    // "2.0116" and gives 114 again.
    m.setGridText(QString::number(step / 56.7 + 0.001, 'f', 4));
    if (m.gridStep() != step)
        return;
    const ElementId id = draw(m, Tool::Line, Band::Footer, first, second);
    const auto *l = m.line(id.index);
    QVERIFY(l);
    QCOMPARE((QList<int>{l->left, l->top, l->width, l->height, l->x1, l->y1, l->x2, l->y2}), expected);
    QCOMPARE(l->borderWidth, 2);
}

void tst_DesignerModel::lineEndDrag()
{
    DesignerModel m;
    const ElementId id = draw(m, Tool::Line, Band::Head, QPoint(1000, 500), QPoint(3000, 500));
    // Drawing the line has already set the modified flag, so it is cleared here to let the check
    // after the drag prove that the drag sets it.
    m.setModified(false);
    // The second end dragged to 40 below: under a grid step, the line stays horizontal.
    QCOMPARE(m.lineEndGhost(id.index, 2, QPoint(3500, 540)), QLine(QPoint(1000, 500), QPoint(3500, 540)));
    m.dragLineEnd(id.index, 2, QPoint(3500, 540));
    const auto *l = m.line(id.index);
    QCOMPARE(l->y1, l->y2);
    QCOMPARE(l->left + l->x2, 3500);
    QCOMPARE(l->left + l->x1, 1000);
    QVERIFY(m.isModified());
    // The first end dragged past the second: the first end is still the first.
    m.dragLineEnd(id.index, 0, QPoint(4000, 2000));
    QCOMPARE(QPoint(l->left + l->x1, l->top + l->y1), QPoint(4000, 2000));
    // The fixed end reads 500, not 540: the earlier drop had levelled the dragged end to the y of
    // the end that stayed put. The step from 500 to 2000 is well over 114, so nothing is flattened
    // this time.
    QCOMPARE(QPoint(l->left + l->x2, l->top + l->y2), QPoint(3500, 500));
    QCOMPARE(m.selected(), std::optional<ElementId>(id));
    // Width 2 remembered; the line menu's width is taken by new lines.
    m.setDefaultLineWidth(5);
    QCOMPARE(m.line(draw(m, Tool::Line, Band::Head, QPoint(0, 0), QPoint(500, 0)).index)->borderWidth, 5);
}

void tst_DesignerModel::shapeGhost_data()
{
    // Handles run from the top left corner downwards and round: 0 left and top, 1 left, 2 left and
    // bottom, 3 bottom, 4 right and bottom, 5 right, 6 right and top, 7 top. A handle ignores the
    // mouse coordinate of an axis it doesn't move, hence values like 9999 and 0 in some rows.
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<QRect>("expected");
    const QRect shape(1000, 2000, 500, 400);
    // The right edge stays at 1000 + 500 = 1500. Dragging the left edge past it to 1700 turns the
    // rectangle over, so it runs from 1500 to 1700 and its width stays positive.
    QTest::newRow("0 to x 1700") << 0 << QPoint(1700, 2000) << QRect(1500, 2000, 200, 400);
    QTest::newRow("0 to x 800") << 0 << QPoint(800, 2000) << QRect(800, 2000, 700, 400);
    QTest::newRow("0 past the bottom") << 0 << QPoint(1000, 2600) << QRect(1000, 2400, 500, 200);
    QTest::newRow("1 only left and width") << 1 << QPoint(900, 9999) << QRect(900, 2000, 600, 400);
    QTest::newRow("7 only top and height") << 7 << QPoint(9999, 1900) << QRect(1000, 1900, 500, 500);
    QTest::newRow("4 right and bottom") << 4 << QPoint(1800, 2500) << QRect(1000, 2000, 800, 500);
    // The left edge stays at 1000 and the right one goes past it to 700, so the result starts at
    // the mouse and is 300 wide.
    QTest::newRow("5 past the left edge") << 5 << QPoint(700, 0) << QRect(700, 2000, 300, 400);
    QTest::newRow("3 above the top") << 3 << QPoint(0, 1800) << QRect(1000, 1800, 500, 200);
    QTest::newRow("6 right and top") << 6 << QPoint(1600, 2100) << QRect(1000, 2100, 600, 300);
    QTest::newRow("2 left and bottom") << 2 << QPoint(1100, 2450) << QRect(1100, 2000, 400, 450);
}

void tst_DesignerModel::shapeGhost()
{
    QFETCH(int, handle);
    QFETCH(QPoint, mouse);
    QFETCH(QRect, expected);
    const QRect shape(1000, 2000, 500, 400);
    // Both rectangle arguments are the shape's box here, so the rows describe a drag that starts
    // from the element as it stands.
    QCOMPARE(Designer::shapeGhost(handle, shape, shape, mouse), expected);
}

// Handles are 100-twip squares just outside the box that touch it, at corners or in the middle of
// a side. The two sets are numbered differently: text handle 1 is the middle of the top, while
// shape handle 1 is the middle of the left side, so an index from one set can't be used with the
// other.
void tst_DesignerModel::handlesTouchTheBox()
{
    const QRect box(1000, 2000, 500, 400);
    const auto t = textHandles(box);
    QCOMPARE(t[0], QRectF(900, 1900, 100, 100));
    // The middle of the top is x 1000 + 250 = 1250, so a square 100 wide starts at 1200.
    QCOMPARE(t[1], QRectF(1200, 1900, 100, 100));
    QCOMPARE(t[3], QRectF(1500, 2400, 100, 100));
    QCOMPARE(t[5], QRectF(900, 2400, 100, 100));
    const auto s = shapeHandles(box);
    QCOMPARE(s[1], QRectF(900, 2150, 100, 100));
    QCOMPARE(s[5], QRectF(1500, 2150, 100, 100));
    QCOMPARE(s[7], QRectF(1200, 1900, 100, 100));
    Layout::LayoutLine l;
    l.left = 900;
    l.top = 400;
    l.x1 = 100;
    l.y1 = 100;
    l.x2 = 2100;
    l.y2 = 100;
    const auto h = lineHandles(l);
    // Line handles are centred on the ends, not placed around the box: 900 + 100 = 1000 across and
    // 400 + 100 = 500 down.
    QCOMPARE(h[0].center(), QPointF(1000, 500));
    QCOMPARE(h[2].center(), QPointF(3000, 500));
}

void tst_DesignerModel::labelNumbering()
{
    DesignerModel m;
    QStringList texts;
    for (int i = 0; i < 3; ++i)
        texts << m.label(draw(m, Tool::Label, Band::Head, QPoint(0, 0), QPoint(100, 100)).index)->text;
    QCOMPARE(texts, (QStringList{"NewLabel1", "NewLabel2", "NewLabel3"}));
    m.select({Kind::Label, 2});
    m.deleteSelected();
    QVERIFY(!m.isVisible({Kind::Label, 2}));
    // Deleting hides the element but keeps its entry, which is why the next label is number 4 and
    // the freed 2 is not given out again. An index therefore keeps pointing at the same element.
    QVERIFY(m.exists({Kind::Label, 2}));
    QCOMPARE(m.label(draw(m, Tool::Label, Band::Head, QPoint(0, 0), QPoint(100, 100)).index)->text,
             QStringLiteral("NewLabel4"));
    QCOMPARE(m.kindCaption(), QStringLiteral("Text_4"));
    // Creating an element puts the tool away, so one choice of tool makes one element.
    QCOMPARE(m.tool(), Tool::None);
    // With no tool a release creates nothing.
    QCOMPARE(m.createElement(Band::Head, QPoint(0, 0), QPoint(10, 10)), std::nullopt);
}

void tst_DesignerModel::fieldCursorWalksTheCatalogue()
{
    const TemplateFieldCatalogue c = threeHeadFields();
    // The model is given the catalogue's address. Since c is declared before m, it is destroyed
    // after it and stays valid as long as the model lives.
    DesignerModel m(&c);
    QStringList ids;
    for (int i = 0; i < 4; ++i)
        ids << m.field(draw(m, Tool::Field, Band::Head, QPoint(0, 0), QPoint(100, 100)).index)->tag;
    // Each new field takes the band's next entry, and after the last one the cursor starts over:
    // the fourth field gets entry 1 again, and the cursor reads 1.
    QCOMPARE(ids, (QStringList{"aInvNomer", "aInvDate", "aTotal", "aInvNomer"}));
    QCOMPARE(m.fieldCursor(Band::Head), 1);
    const auto *total = m.field(3);
    QCOMPARE(total->text, QStringLiteral("Total"));
    QCOMPARE(total->format, QStringLiteral("DecimalExt"));
    QCOMPARE(total->alignment, 1);
    QCOMPARE(m.kindCaption(), QStringLiteral("Data Field_4"));
    // A band with an empty list gives empty fields.
    const auto *empty = m.field(draw(m, Tool::Field, Band::Footer, QPoint(0, 0), QPoint(10, 10)).index);
    QCOMPARE(empty->text, QString());
    QCOMPARE(empty->tag, QString());
}

void tst_DesignerModel::reversedDragGivesSameRectangle()
{
    const QList<Tool> tools = {Tool::Label, Tool::Field, Tool::Image, Tool::Barcode, Tool::Shape};
    for (Tool tool : tools) {
        DesignerModel m;
        // Both drags cover more than zero on each axis, so no default size comes into play and the
        // boxes follow from the corners alone: 1500 - 300 = 1200 by 700 - 200 = 500.
        const ElementId a = draw(m, tool, Band::Item, QPoint(300, 200), QPoint(1500, 700));
        const ElementId b = draw(m, tool, Band::Item, QPoint(1500, 700), QPoint(300, 200));
        QCOMPARE(m.box(a), QRect(300, 200, 1200, 500));
        QCOMPARE(m.box(b), m.box(a));
    }
}

// An element made by a click, or drawn along one axis only, takes its
// kind's size where it was not dragged: a text what its caption needs, a box
// the new box's size, a picture an inch square, a barcode what shows its code
// readably; a line made by a click runs across from the point clicked.
void tst_DesignerModel::elementWithoutDragTakesASize_data()
{
    QTest::addColumn<int>("toolNumber");
    QTest::addColumn<int>("bandNumber");
    QTest::addColumn<QPoint>("to");      // from (600, 300)
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QSize>("size");     // -1: what the element shows needs that way (caption, code)
    // True when the element's box goes on fitting its caption while text is typed. That holds just
    // for a label or field made by a click; a drag along a single axis already ends it.
    QTest::addColumn<bool>("fitting");
    const QPoint from(600, 300);
    const int head = int(Band::Head);
    // One printed line of an 8-point font is 240 twips.
    QTest::newRow("text by a click") << int(Tool::Label) << head << from << from << QSize(-1, 240) << true;
    QTest::newRow("data field by a click") << int(Tool::Field) << head << from << from << QSize(-1, 240) << true;
    // The height comes from the drag, 1000 - 300 = 700, and the width from the caption.
    QTest::newRow("text dragged down only") << int(Tool::Label) << head << QPoint(600, 1000) << from << QSize(-1, 700)
                                            << false;
    QTest::newRow("text dragged across only") << int(Tool::Label) << head << QPoint(3000, 300) << from
                                              << QSize(2400, 240) << false;
    QTest::newRow("text dragged") << int(Tool::Label) << head << QPoint(3000, 800) << from << QSize(2400, 500) << false;
    QTest::newRow("text dragged up and left") << int(Tool::Label) << head << QPoint(100, 100) << QPoint(100, 100)
                                              << QSize(500, 200) << false;
    QTest::newRow("box by a click") << int(Tool::Shape) << head << from << from << QSize(1236, 612) << false;
    QTest::newRow("box dragged across only") << int(Tool::Shape) << head << QPoint(3000, 300) << from
                                             << QSize(2400, 612) << false;
    QTest::newRow("box dragged") << int(Tool::Shape) << head << QPoint(3000, 800) << from << QSize(2400, 500) << false;
    QTest::newRow("picture by a click") << int(Tool::Image) << head << from << from << QSize(1440, 1440) << false;
    QTest::newRow("picture dragged down only") << int(Tool::Image) << head << QPoint(600, 1000) << from
                                               << QSize(1440, 700) << false;
    QTest::newRow("barcode by a click") << int(Tool::Barcode) << head << from << from << QSize(-1, -1) << false;
    QTest::newRow("barcode dragged across only") << int(Tool::Barcode) << head << QPoint(4000, 300) << from
                                                 << QSize(3400, -1) << false;
    QTest::newRow("barcode without a symbology, by a click")
        << int(Tool::Barcode) << int(Band::Footer) << from << from << QSize(-1, -1) << false;
    // A line's box reaches 100 twips past its segment: 1332 twips across.
    QTest::newRow("line by a click") << int(Tool::Line) << head << from << QPoint(500, 200) << QSize(1532, 200)
                                     << false;
    // A line dragged along one axis is complete as it is, so the click's length is not added: the
    // box is 200 wide and 700 + 200 = 900 high.
    QTest::newRow("line dragged down") << int(Tool::Line) << head << QPoint(600, 1000) << QPoint(500, 200)
                                       << QSize(200, 900) << false;
}

void tst_DesignerModel::elementWithoutDragTakesASize()
{
    QFETCH(int, toolNumber);
    QFETCH(int, bandNumber);
    QFETCH(QPoint, to);
    QFETCH(QPoint, topLeft);
    QFETCH(QSize, size);
    QFETCH(bool, fitting);
    const Tool tool = Tool(toolNumber);
    const TemplateFieldCatalogue c = threeHeadFields();
    DesignerModel m(&c);
    const ElementId id = draw(m, tool, Band(bandNumber), QPoint(600, 300), to);
    // Catches the label -1 that draw returns when nothing was created, before the id is used to
    // look anything up.
    QVERIFY(m.exists(id));
    const QRect box = m.box(id);
    QCOMPARE(box.topLeft(), topLeft);
    if (size.width() >= 0)
        QCOMPARE(box.width(), size.width());
    if (size.height() >= 0)
        QCOMPARE(box.height(), size.height());
    QCOMPARE(m.fittingCaption().has_value(), fitting);

    if (tool == Tool::Label || tool == Tool::Field) {
        const Layout::LayoutLabel *l = tool == Tool::Label ? m.label(id.index) : m.field(id.index);
        QCOMPARE(l->text, tool == Tool::Label ? QStringLiteral("NewLabel1") : QStringLiteral("Invoice No"));
        // The exact width depends on the installed font, so the check is a range: wide enough for
        // the caption, yet no more than twice its width plus 600 twips.
        if (size.width() < 0)
            QVERIFY2(box.width() >= captionWidth(l->text) && box.width() <= 2 * captionWidth(l->text) + 600,
                     qPrintable(QString::number(box.width())));
    } else if (tool == Tool::Barcode) {
        // Readable: a whole designer pixel a module, bars at least a third of
        // an inch and 15 % of the code's length, every character of the text
        // inside the element. A barcode without a symbology is ready for
        // Code 39, which its properties offer first.
        Layout::LayoutBarcode b = *m.barcode(id.index);
        QCOMPARE(b.symbology.isEmpty(), Band(bandNumber) != Band::Head);
        if (b.symbology.isEmpty())
            b.symbology = QStringLiteral("Code39");
        const BarcodeGeometry g = DrawBarcode(b, box.width(), box.height());
        // 15 twips is one pixel at 96 dots per inch (1440 / 96). The module width is checked just
        // where the width was left to the model, because a dragged width sets how much room the
        // modules have.
        QVERIFY(g.drawable);
        if (size.width() < 0)
            QCOMPARE(g.module, 15);
        QVERIFY2(g.barLength >= 480 && g.barLength >= 0.15 * box.width(),
                 qPrintable(QStringLiteral("bars %1 twips long in a box %2 wide").arg(g.barLength).arg(box.width())));
        QCOMPARE(box.height() % 15, 0);
        // One digit's width at 8 points stands for the width of each glyph, and 240 twips for its
        // height, to show that the text ends inside the box on the right and at the bottom.
        const double digit = captionWidth(QStringLiteral("0"));
        for (const BarcodeGeometry::Glyph &glyph : g.glyphs)
            QVERIFY2(glyph.x + digit <= box.width() && glyph.y + 240 <= box.height(),
                     qPrintable(QStringLiteral("'%1' at %2, %3").arg(glyph.ch).arg(glyph.x).arg(glyph.y)));
        // One glyph for each of the five characters of the code a new barcode starts with.
        QCOMPARE(g.glyphs.size(), 5);
    } else if (tool == Tool::Line) {
        // The segment starts where the button went down.
        const Layout::LayoutLine &l = *m.line(id.index);
        QCOMPARE(QPoint(box.left() + l.x1, box.top() + l.y1), QPoint(600, 300));
        // Taking the 100-twip margin off both sides of the box must give back the length of the
        // segment on each axis.
        QCOMPARE(QSize(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)), box.size() - QSize(200, 200));
    }
}

// A label made by a click is refitted by setLabelText for as long as fittingCaption names it. The
// steps below go through what ends this: resizing, selecting another element, typing a size in the
// panel and loading a design.
void tst_DesignerModel::clickMadeTextFitsWhatIsTyped()
{
    DesignerModel m;
    const ElementId text = draw(m, Tool::Label, Band::Head, QPoint(600, 300), QPoint(600, 300));
    const QString longer = QStringLiteral("NewLabel1 and a good deal more");
    m.setLabelText(text.index, longer);
    QVERIFY(m.box(text).width() >= captionWidth(longer));
    m.setLabelText(text.index, QStringLiteral("Hi"));
    QCOMPARE(m.box(text).width(), 567); // at least a centimetre
    // A font of 12 points: one line is 360 twips.
    m.label(text.index)->fontSize = 12;
    // A line's height grows with the font size at 30 twips a point: 8 points give 240, 12 give
    // 360. The size is set back to 8 afterwards so that the following steps work with the font the
    // label was made with.
    QCOMPARE(captionSize(*m.label(text.index), QStringLiteral("Hi")).height(), 360);
    m.label(text.index)->fontSize = 8;

    // Sized by its handles, the text keeps its size as it is typed.
    m.resizeElement(text, QRect(600, 300, 900, 240));
    QVERIFY(!m.fittingCaption());
    m.setLabelText(text.index, longer);
    QCOMPARE(m.box(text).width(), 900);

    // Selecting another element ends the fitting, as does a size typed in the panel.
    const ElementId second = draw(m, Tool::Label, Band::Head, QPoint(600, 900), QPoint(600, 900));
    QCOMPARE(m.fittingCaption(), std::optional<ElementId>(second));
    m.select(text);
    QVERIFY(!m.fittingCaption());
    const int width = m.box(second).width();
    // The label is no longer the one being fitted, so a longer text must leave its width as it
    // was, even though it was made by a click.
    m.setLabelText(second.index, longer);
    QCOMPARE(m.box(second).width(), width);
    const ElementId third = draw(m, Tool::Label, Band::Head, QPoint(600, 1500), QPoint(600, 1500));
    // The panel edit reaches the third label because drawing it selected it. The 30 mm must
    // survive the longer text typed next.
    QCOMPARE(m.panelEdit(PanelBox::Width, QStringLiteral("30")), DesignerModel::PanelResult::Applied);
    m.setLabelText(third.index, longer);
    QCOMPARE(m.box(third).width(), twipsFromMm(30));
    // A design read afresh has no fitting text.
    const ElementId fourth = draw(m, Tool::Label, Band::Head, QPoint(600, 2100), QPoint(600, 2100));
    QCOMPARE(m.fittingCaption(), std::optional<ElementId>(fourth));
    m.loadDesign(Layout::LayoutDesign());
    QVERIFY(!m.fittingCaption());
}

void tst_DesignerModel::newElementDefaults()
{
    DesignerModel m;
    // The 10 × 10 drag has an extent on both axes, so no default size is involved and the test
    // looks at the properties alone.
    const auto *s = m.shape(draw(m, Tool::Shape, Band::Head, QPoint(0, 0), QPoint(10, 10)).index);
    QCOMPARE(s->backStyle, 0);
    QCOMPARE(s->fillStyle, 1);
    QCOMPARE(s->borderStyle, 1);
    QCOMPARE(s->borderWidth, 1);
    QCOMPARE(s->shape, 0);
    QCOMPARE(m.kindCaption(), QStringLiteral("Shape_1"));
    // Barcodes: the head band reads the item's code; elsewhere a caller's sample code does.
    const auto *head = m.barcode(draw(m, Tool::Barcode, Band::Head, QPoint(0, 0), QPoint(10, 10)).index);
    QCOMPARE(head->symbology, QStringLiteral("Code39"));
    QCOMPARE(head->dataField, QStringLiteral("ProductCode"));
    QCOMPARE(head->orientation, 50);
    QCOMPARE(head->code.size(), 5);
    const auto *plain = m.barcode(draw(m, Tool::Barcode, Band::Footer, QPoint(0, 0), QPoint(10, 10)).index);
    // Outside the head band and without a sample code, a barcode starts with no symbology and no
    // data field, but it still has a code to show.
    QCOMPARE(plain->symbology, QString());
    QCOMPARE(plain->dataField, QString());
    QCOMPARE(plain->code, DesignerModel::defaultBarcodeCode());
    m.setSampleCode(QStringLiteral("ABC-1"));
    const auto *sample = m.barcode(draw(m, Tool::Barcode, Band::Footer, QPoint(0, 0), QPoint(10, 10)).index);
    QCOMPARE(sample->code, QStringLiteral("ABC-1"));
    // The sample code brings Code39 with it, so the same footer band that gave an empty symbology
    // before now gives a set one.
    QCOMPARE(sample->symbology, QStringLiteral("Code39"));
    // An image has no picture yet.
    QCOMPARE(m.image(draw(m, Tool::Image, Band::Head, QPoint(0, 0), QPoint(10, 10)).index)->reference, QString());
}

void tst_DesignerModel::panelEdits_data()
{
    QTest::addColumn<PanelBox>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result"); // PanelResult
    QTest::addColumn<QRect>("expected");
    // The text the panel shows after the edit: the new value with two decimals when it was
    // applied, or the stored one when the input was turned down.
    QTest::addColumn<QString>("shown");
    const QRect start(500, 600, 1000, 300);
    QTest::newRow("left 10") << PanelBox::Left << "10" << int(DesignerModel::PanelResult::Applied)
                             << QRect(567, 600, 1000, 300) << "10.00";
    // The panel rounds where the grid text cuts: 2.5 mm is a little under 142 twips and becomes
    // 142, not 141.
    QTest::newRow("left 2.5 halves to even") << PanelBox::Left << "2.5" << int(DesignerModel::PanelResult::Applied)
                                             << QRect(142, 600, 1000, 300) << "2.50";
    QTest::newRow("top 0") << PanelBox::Top << "0" << int(DesignerModel::PanelResult::Applied)
                           << QRect(500, 0, 1000, 300) << "0.00";
    QTest::newRow("width 20") << PanelBox::Width << "20" << int(DesignerModel::PanelResult::Applied)
                              << QRect(500, 600, 1134, 300) << "20.00";
    // A negative size is a valid number that can't be used, so it is Ignored, while text that
    // can't be read as a number gives NotANumber. Both leave the box and the modified flag
    // untouched.
    QTest::newRow("height -1 ignored") << PanelBox::Height << "-1" << int(DesignerModel::PanelResult::Ignored)
                                       << start << mmText(300);
    QTest::newRow("letters") << PanelBox::Left << "abc" << int(DesignerModel::PanelResult::NotANumber) << start
                             << mmText(500);
    QTest::newRow("empty") << PanelBox::Top << "" << int(DesignerModel::PanelResult::NotANumber) << start
                           << mmText(600);
}

void tst_DesignerModel::panelEdits()
{
    QFETCH(PanelBox, box);
    QFETCH(QString, text);
    QFETCH(int, result);
    QFETCH(QRect, expected);
    QFETCH(QString, shown);
    // The boxes of these five kinds behave alike in the panel. Lines are left out because their
    // panel shows end points, which panelLineEnds covers.
    for (Tool tool : {Tool::Label, Tool::Field, Tool::Image, Tool::Barcode, Tool::Shape}) {
        DesignerModel m;
        const ElementId id = draw(m, tool, Band::Head, QPoint(500, 600), QPoint(1500, 900));
        // The draw has set the flag; cleared here, it shows afterwards whether the edit itself
        // changed the design.
        m.setModified(false);
        QCOMPARE(int(m.panelEdit(box, text)), result);
        QCOMPARE(m.box(id), expected);
        QCOMPARE(m.panelText(box), shown);
        QCOMPARE(m.isModified(), result == int(DesignerModel::PanelResult::Applied));
        QCOMPARE(m.panelLabel(PanelBox::Top), QStringLiteral("Top"));
    }
}

void tst_DesignerModel::panelLineEnds()
{
    DesignerModel m;
    const ElementId id = draw(m, Tool::Line, Band::Head, QPoint(700, 600), QPoint(2000, 600));
    // For a line the panel's four boxes hold the two end points in the band's coordinates, not the
    // stored values relative to the box: X2 reads 2000 although the box starts at 600.
    QCOMPARE(m.box(id).y(), 500);
    QCOMPARE(m.panelLabel(PanelBox::Top), QStringLiteral("Y1"));
    QCOMPARE(m.panelLabel(PanelBox::Left), QStringLiteral("X1"));
    QCOMPARE(m.panelLabel(PanelBox::Height), QStringLiteral("Y2"));
    QCOMPARE(m.panelLabel(PanelBox::Width), QStringLiteral("X2"));
    QCOMPARE(m.panelText(PanelBox::Width), mmText(2000));
    m.setModified(false);
    QCOMPARE(m.panelEdit(PanelBox::Height, QStringLiteral("20")), DesignerModel::PanelResult::Applied);
    // 20 mm is 1134 twips from the band's top. The line's box starts at 500, so y2 becomes 1134 -
    // 500 = 634, and the box ends 100 below that, at a height of 734.
    QCOMPARE(m.line(id.index)->y2, 634);
    QCOMPARE(m.box(id).height(), 734);
    QVERIFY(m.isModified());
    // An end that would give the box a negative size is refused.
    QCOMPARE(m.panelEdit(PanelBox::Width, QStringLiteral("0.5")), DesignerModel::PanelResult::Ignored);
    QCOMPARE(m.box(id).width(), 1500);
    // Back to a label: the labels read Top, Left, Height, Width again.
    draw(m, Tool::Label, Band::Head, QPoint(0, 0), QPoint(10, 10));
    QCOMPARE(m.panelLabel(PanelBox::Height), QStringLiteral("Height"));
}

// The panel can be used while nothing is selected, so an edit must then be ignored and the texts
// must be empty.
void tst_DesignerModel::panelWithoutSelection()
{
    DesignerModel m;
    QCOMPARE(m.panelEdit(PanelBox::Left, QStringLiteral("10")), DesignerModel::PanelResult::Ignored);
    QVERIFY(!m.isModified());
    QCOMPARE(m.panelText(PanelBox::Left), QString());
}

void tst_DesignerModel::clipboard()
{
    DesignerModel m;
    QVERIFY(!m.canPaste());
    QCOMPARE(m.paste(), std::nullopt);
    m.copy(); // nothing selected: nothing copied
    QVERIFY(!m.canPaste());
    const ElementId id = draw(m, Tool::Label, Band::ItemHead, QPoint(400, 100), QPoint(1400, 300));
    m.label(id.index)->bold = true;
    m.copy();
    QVERIFY(m.canPaste());
    // Changed after the copy on purpose: the paste gives "Changed", so copy remembers which
    // element was meant and its contents are read when pasting.
    m.setLabelText(id.index, QStringLiteral("Changed"));
    const auto pasted = m.paste();
    QVERIFY(pasted);
    const auto *copy = m.label(pasted->index);
    QCOMPARE(copy->text, QStringLiteral("Changed"));
    QVERIFY(copy->bold);
    QCOMPARE(copy->band, Band::ItemHead);
    // Without a target, paste puts the copy at the top left corner of the source's own band, here
    // the item head, and keeps its size.
    QCOMPARE(m.box(*pasted), QRect(0, 0, 1000, 200));
    QCOMPARE(pasted->index, 2);
    // Cut hides the element; it still pastes, and keeps its index.
    m.select(id);
    m.cut();
    QVERIFY(!m.isVisible(id));
    QVERIFY(m.paste());
    QCOMPARE(m.label(id.index)->index, 1);
}

void tst_DesignerModel::pasteTargets()
{
    DesignerModel m;
    const ElementId box = draw(m, Tool::Shape, Band::Head, QPoint(100, 100), QPoint(600, 400));
    m.shape(box.index)->borderWidth = 4;
    m.shape(box.index)->shape = 4;
    m.cut();
    // The target gives the band and the top left corner; the size, 500 × 300, comes from the
    // source, which cut has hidden but not removed.
    const auto pasted = m.paste(std::pair{Band::Footer, QPoint(1234, 567)});
    QVERIFY(pasted);
    QCOMPARE(m.bandOf(*pasted), Band::Footer);
    QCOMPARE(m.box(*pasted), QRect(1234, 567, 500, 300));
    QCOMPARE(m.shape(pasted->index)->borderWidth, 4);
    QCOMPARE(m.shape(pasted->index)->shape, 0); // the shape is the prototype's
    QVERIFY(!m.isVisible(box));
    // A line keeps its end points inside the box.
    const ElementId line = draw(m, Tool::Line, Band::Item, QPoint(3000, 500), QPoint(1000, 900));
    m.copy();
    const auto l2 = m.paste(std::pair{Band::Head, QPoint(10, 20)});
    const auto *a = m.line(line.index);
    const auto *b = m.line(l2->index);
    QCOMPARE((QList<int>{b->x1, b->y1, b->x2, b->y2, b->width, b->height}),
             (QList<int>{a->x1, a->y1, a->x2, a->y2, a->width, a->height}));
    QCOMPARE(QPoint(b->left, b->top), QPoint(10, 20));
}

void tst_DesignerModel::fieldPastedIntoOtherBand()
{
    // A field pasted into another band can't keep its data, since the bands offer different
    // fields. It takes the target band's next catalogue entry, with that entry's text and
    // alignment, and keeps the source's fonts, colours and size.
    const TemplateFieldCatalogue c = threeHeadFields();
    DesignerModel m(&c);
    const ElementId id = draw(m, Tool::Field, Band::Head, QPoint(0, 0), QPoint(900, 250));
    auto *f = m.field(id.index);
    f->fontName = QStringLiteral("Courier New");
    f->fontSize = 14;
    f->foreColor = 255;
    f->backColor = 65280;
    m.copy();
    const auto pasted = m.paste(std::pair{Band::Item, QPoint(50, 60)});
    const auto *p = m.field(pasted->index);
    QCOMPARE(p->tag, QStringLiteral("bQty"));
    QCOMPARE(p->text, QStringLiteral("Qty"));
    QCOMPARE(p->alignment, 1);
    QCOMPARE(p->fontName, QStringLiteral("Courier New"));
    QCOMPARE(p->fontSize, 14.0);
    QCOMPARE(p->foreColor, 255);
    QCOMPARE(p->backColor, 65280);
    QCOMPARE(m.box(*pasted), QRect(50, 60, 900, 250));
    QCOMPARE(m.selected(), pasted);
    // The paste moves the item band's cursor, just as drawing a field there would.
    QCOMPARE(m.fieldCursor(Band::Item), 1);
}

void tst_DesignerModel::barcodeCutAndPaste()
{
    DesignerModel m;
    const ElementId id = draw(m, Tool::Barcode, Band::Head, QPoint(0, 0), QPoint(1500, 600));
    m.barcode(id.index)->symbology = QStringLiteral("EAN13");
    m.barcode(id.index)->hideText = true;
    m.copy();
    const auto copy = m.paste();
    QVERIFY(copy);
    QCOMPARE(copy->kind, Kind::Barcode);
    QCOMPARE(m.barcode(copy->index)->symbology, QStringLiteral("EAN13"));
    QVERIFY(m.barcode(copy->index)->hideText);
    // A cut barcode comes back on paste.
    m.select(id);
    m.cut();
    const auto back = m.paste(std::pair{Band::Footer, QPoint(100, 100)});
    QVERIFY(back);
    QVERIFY(m.isVisible(*back));
    // A barcode drawn afresh in the footer has no data field; a pasted one brings along the one it
    // got in the head band.
    QCOMPARE(m.barcode(back->index)->dataField, QStringLiteral("ProductCode"));
}

void tst_DesignerModel::pasteAfterClear()
{
    DesignerModel m;
    draw(m, Tool::Barcode, Band::Head, QPoint(0, 0), QPoint(10, 10));
    draw(m, Tool::Label, Band::Head, QPoint(0, 0), QPoint(10, 10));
    m.copy();
    QVERIFY(m.canPaste());
    // Clearing also empties the clipboard and the selection, since both refer to elements that are
    // gone.
    m.clearDesign();
    QVERIFY(!m.canPaste());
    QCOMPARE(m.paste(), std::nullopt);
    QCOMPARE(m.selected(), std::nullopt);
    m.copy();
    m.cut();
    m.deleteSelected(); // nothing selected: nothing happens
    QVERIFY(!m.canPaste());
    // Counters restart, except the barcodes'.
    QCOMPARE(draw(m, Tool::Label, Band::Head, QPoint(0, 0), QPoint(10, 10)).index, 1);
    // The cleared design held one label and one barcode. The label count starts again at 1, while
    // the barcode count goes on to 2.
    QCOMPARE(draw(m, Tool::Barcode, Band::Head, QPoint(0, 0), QPoint(10, 10)).index, 2);
}

void tst_DesignerModel::everyChangeSetsModified_data()
{
    // The row's name doubles as its data. A new entry here needs a matching branch in
    // everyChangeSetsModified, or nothing will be done and the flag will stay clear.
    QTest::addColumn<QString>("change");
    for (const char *c : {"create", "move label", "move image", "resize label", "resize shape", "line end",
                          "panel", "label text", "field entry", "delete", "cut", "paste", "divider"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void tst_DesignerModel::everyChangeSetsModified()
{
    QFETCH(QString, change);
    const TemplateFieldCatalogue c = threeHeadFields();
    DesignerModel m(&c);
    const ElementId label = draw(m, Tool::Label, Band::Head, QPoint(100, 100), QPoint(900, 300));
    const ElementId image = draw(m, Tool::Image, Band::Head, QPoint(100, 400), QPoint(900, 900));
    const ElementId shape = draw(m, Tool::Shape, Band::Footer, QPoint(100, 100), QPoint(900, 900));
    const ElementId line = draw(m, Tool::Line, Band::Footer, QPoint(100, 1000), QPoint(900, 1000));
    const ElementId field = draw(m, Tool::Field, Band::Head, QPoint(100, 100), QPoint(900, 300));
    // The field was drawn last and is selected, so the label is picked here as the target of the
    // delete, cut and panel rows. The copy gives the paste row something to paste.
    m.select(label);
    m.copy();
    // For "create" the flag set by the five draws is the thing to check, so it stays, and no
    // branch below applies. The other rows start from a clear flag.
    if (change != QLatin1String("create"))
        m.setModified(false);

    if (change == QLatin1String("move label"))
        m.moveElement(label, 500, 500);
    else if (change == QLatin1String("move image"))
        m.moveElement(image, 500, 500);
    else if (change == QLatin1String("resize label"))
        m.resizeElement(label, QRect(100, 100, 1000, 400));
    else if (change == QLatin1String("resize shape"))
        m.resizeElement(shape, Designer::shapeGhost(0, m.box(shape), m.box(shape), QPoint(50, 50)));
    else if (change == QLatin1String("line end"))
        m.dragLineEnd(line.index, 2, QPoint(2000, 1500));
    else if (change == QLatin1String("panel"))
        QCOMPARE(m.panelEdit(PanelBox::Left, QStringLiteral("10")), DesignerModel::PanelResult::Applied);
    else if (change == QLatin1String("label text"))
        m.setLabelText(label.index, QStringLiteral("Hello"));
    else if (change == QLatin1String("field entry"))
        m.setFieldEntry(field.index, 2);
    else if (change == QLatin1String("delete"))
        m.deleteSelected();
    else if (change == QLatin1String("cut"))
        m.cut();
    else if (change == QLatin1String("paste"))
        QVERIFY(m.paste());
    else if (change == QLatin1String("divider"))
        QVERIFY(m.dragDivider(Divider::Head, 1200));
    QVERIFY2(m.isModified(), qPrintable(change));
}

// design() hands out visible elements alone. The deleted label is missing and the remaining one
// keeps its index 2, so indices in a saved design can have gaps.
void tst_DesignerModel::designHoldsVisibleElements()
{
    DesignerModel m;
    m.setKind(QStringLiteral("Invoice"));
    draw(m, Tool::Label, Band::Head, QPoint(0, 0), QPoint(10, 10));
    draw(m, Tool::Label, Band::Item, QPoint(0, 0), QPoint(10, 10));
    draw(m, Tool::Line, Band::Footer, QPoint(0, 0), QPoint(1000, 0));
    m.select({Kind::Label, 1});
    m.deleteSelected();
    const Layout::LayoutDesign d = m.design();
    QCOMPARE(d.kind, QStringLiteral("Invoice"));
    QCOMPARE(d.labels.size(), 1);
    QCOMPARE(d.labels.first().index, 2);
    QCOMPARE(d.lines.size(), 1);
    // The bands go along with their sizes, and a band's width is the page's width, 8652.
    QCOMPARE(d.band(Band::Footer).height, 2532);
    QCOMPARE(d.band(Band::Head).width, 8652);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the generated meta-object code would be missing when linking.
TRO_TEST_MAIN(tst_DesignerModel)
#include "tst_designermodel.moc"
