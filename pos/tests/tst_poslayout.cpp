// The point-of-sale window's regions on resizing and divider drags, in twips.
#include "pos/PosLayout.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using Pos::Box;
using Pos::PosLayout;

namespace {

// The designed sizes: Frame1 5000 × 1800, dividers 60 thick, a status line of
// 300, the floating frames and navigators.
PosLayout designed(int width, int height)
{
    PosLayout l;
    l.clientWidth = width;
    l.clientHeight = height;
    l.frame1 = {0, 0, 5000, 1800};
    l.divider2.width = 60;
    l.divider1.height = 60;
    l.statusLine.height = 300;
    // Only the sizes of the floating parts matter here; arrange() replaces their zero positions
    // with places near the corners.
    l.navigator1 = {0, 0, 1500, 1700};
    l.departmentList = {60, 300, 3000, 1000};
    l.departmentLabel = {60, 60, 3000, 240};
    l.navigator2 = {0, 0, 1500, 900};
    l.navigator3 = {0, 0, 750, 1350};
    l.frame2 = {0, 0, 3000, 1300};
    l.rangeEntry = {0, 0, 1400, 450};
    l.frame3 = {0, 0, 4500, 900};
    // Has to come last, because it derives both grids and all positions from the sizes set above.
    l.arrange();
    return l;
}

}

class TestPosLayout : public QObject
{
    Q_OBJECT
private slots:
    void resizeFillsTheWindow();
    void verticalDrag_data();
    void verticalDrag();
    void horizontalDrag();
    void tinyWindowKeepsFiftyTwipsOfReceipt();
    void narrowDepartmentPanelKeepsFloatingPlaces();
};

void TestPosLayout::resizeFillsTheWindow()
{
    const PosLayout l = designed(15000, 11000);
    // Everything keeps 20 from the edge: 20 + 5000 puts the divider at 5020, its 60 puts grid1 at
    // 5080, and 15000 - 5080 - 20 leaves 9900 for the width.
    QCOMPARE(l.frame1, (Box{20, 20, 5000, 1800}));
    QCOMPARE(l.grid1, (Box{5080, 20, 15000 - 5080 - 20, 1800}));
    QCOMPARE(l.divider2, (Box{5020, 20, 60, 1800}));
    QCOMPARE(l.divider1.top, 1820);
    QCOMPARE(l.grid2, (Box{20, 1880, 15000 - 40, 11000 - 300 - 1880}));
    QCOMPARE(l.statusLine, (Box{0, 10700, 15000, 300}));
    // The floating frames stand off the bottom right corner.
    QCOMPARE(l.frame2.right(), 15000 - 300);
    QCOMPARE(l.frame2.bottom(), 10700 - 240);
    // The frames hang on one another: rangeEntry and navigator3 take their places from frame2, and
    // frame3 from navigator3, so moving frame2 shifts the others.
    QCOMPARE(l.rangeEntry.right(), l.frame2.left - 200);
    QCOMPARE(l.navigator3.right(), l.grid2.right() - 300);
    QCOMPARE(l.navigator3.bottom(), l.frame2.top - 200);
    QCOMPARE(l.frame3.bottom(), l.navigator3.bottom());
    QCOMPARE(l.frame3.right(), l.navigator3.left - 200);
    QCOMPARE(l.navigator2.bottom(), l.grid1.bottom() - 240);
    QCOMPARE(l.navigator2.right(), l.grid1.right() - 230);
    QCOMPARE(l.departmentList.bottom(), 1800);
    QCOMPARE(l.departmentList.width, 5000 - 60 - 1500);
    QCOMPARE(l.navigator1.right(), 5000);
}

void TestPosLayout::verticalDrag_data()
{
    QTest::addColumn<int>("to");          // where the mouse ends, as a divider position
    QTest::addColumn<bool>("moved");
    QTest::addColumn<int>("gridLeft");
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("frameWidth");

    // The drag is accepted, but grid1 keeps its minimum width of 100, so it stops at 14880 instead
    // of 14950.
    QTest::newRow("to the far right") << 15000 - 50 << true << 15000 - 120 << 100 << 15000 - 120 - 60 - 20;
    // A refused drag leaves the designed values: 5080, 9900 and 5000.
    QTest::newRow("past the right edge") << 15000 - 39 << false << 5080 << 9900 << 5000;
    // 120 is the last position accepted on the left. Frame1 would get 120 - 60 - 20 = 40 and is
    // held at 50; at 119 the drag is refused.
    QTest::newRow("to the far left") << 120 << true << 120 << 15000 - 140 << 50;
    QTest::newRow("past the left edge") << 119 << false << 5080 << 9900 << 5000;
    QTest::newRow("a little right") << 6000 << true << 6000 << 15000 - 6020 << 6000 - 60 - 20;
}

void TestPosLayout::verticalDrag()
{
    QFETCH(int, to);
    PosLayout l = designed(15000, 11000);
    const int start = 30;
    // Only the difference of the two arguments counts. For 6000 it is 6000 - 5020 = 980; grid1
    // then starts at 6000, where the divider ends.
    QTEST(l.dragVertical(start + to - l.divider2.left, start), "moved");
    QTEST(l.grid1.left, "gridLeft");
    QTEST(l.grid1.width, "gridWidth");
    QTEST(l.frame1.width, "frameWidth");
    QVERIFY(l.frame1.width >= 50);
    QCOMPARE(l.divider2.right(), l.grid1.left);
    // The release lays the window out again from there.
    l.arrange();
    QCOMPARE(l.grid1.right(), 15000 - 20);
    QVERIFY(l.grid1.width >= 100);
}

void TestPosLayout::horizontalDrag()
{
    PosLayout l = designed(15000, 11000);
    QVERIFY(l.dragHorizontal(30 + 4000 - l.divider1.top, 30));
    QCOMPARE(l.grid2.top, 4000);
    // During the drag grid2 ends 20 above the status line; arrange() later brings the two
    // together.
    QCOMPARE(l.grid2.height, 10700 - 4000 - 20);
    QCOMPARE(l.divider1.top, 3940);
    QCOMPARE(l.frame1.height, 3920);
    QCOMPARE(l.grid1.height, 3920);
    QCOMPARE(l.divider2.height, 3920);
    // Moves far past the bottom and the top are both refused.
    QVERIFY(!l.dragHorizontal(11000, 0));
    QVERIFY(!l.dragHorizontal(0, 10000));
    // Up to the top: Frame1 keeps 50.
    QVERIFY(l.dragHorizontal(120 - l.divider1.top, 0));
    QCOMPARE(l.frame1.height, 50);
    l.arrange();
    QCOMPARE(l.grid2.top, l.divider1.bottom());
    QCOMPARE(l.grid2.bottom(), l.statusLine.top);
}

void TestPosLayout::tinyWindowKeepsFiftyTwipsOfReceipt()
{
    // The status line starts at 1200, so the receipt's 50 begin at 1150, divider1 at 1090, and
    // Frame1 shrinks from 1800 to 1070. In width, grid1 keeps 100 and Frame1 gives way.
    const PosLayout l = designed(3000, 1500);
    QCOMPARE(l.grid2.height, 50);
    QCOMPARE(l.grid2.bottom(), l.statusLine.top);
    QCOMPARE(l.divider1.bottom(), l.grid2.top);
    QCOMPARE(l.frame1.height, l.divider1.top - 20);
    QCOMPARE(l.grid1.width, 100);
    QCOMPARE(l.grid1.left, 3000 - 120);
}

void TestPosLayout::narrowDepartmentPanelKeepsFloatingPlaces()
{
    PosLayout l = designed(15000, 11000);
    const Box frame2 = l.frame2, range = l.rangeEntry, nav3 = l.navigator3;
    // Frame1 becomes 1900 - 80 = 1820 wide, which leaves 1820 - 60 - 1500 = 260 for the department
    // list. At 500 or less, arrange() leaves these floating frames in place even though the window
    // grows by 2000.
    QVERIFY(l.dragVertical(30 + 1900 - l.divider2.left, 30));
    l.clientWidth = 17000;
    l.arrange();
    QVERIFY(l.frame1.width - l.departmentList.left - l.navigator1.width <= 500);
    QCOMPARE(l.frame2, frame2);
    QCOMPARE(l.rangeEntry, range);
    QCOMPARE(l.navigator3.left, nav3.left);
}

TRO_TEST_GUILESS_MAIN(TestPosLayout)
#include "tst_poslayout.moc"
