#pragma once

// Where the regions of the point-of-sale window go, in twips, when the window
// is resized or a divider is dragged. Plain rectangles in, rectangles out: the
// window copies them onto its widgets.
//
// Regions: Frame1 (departments and commands, top left), the vertical divider,
// the item list (top right) with its navigator floating over its lower right
// corner, the horizontal divider, the receipt lines (bottom) with their
// navigator, the totals frame, the "Range Entry" button and the customer
// frame floating over the receipt's lower right part, and the status line.
// Inside Frame1 the department list and its label sit left of the Frame1
// navigator, whose positions are relative to Frame1.
namespace Pos {

struct Box
{
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const Box &) const = default;
};

struct PosLayout
{
    int clientWidth = 0, clientHeight = 0;
    Box frame1, divider2, grid1, navigator2, divider1, grid2, navigator3, frame2, rangeEntry, frame3, statusLine;
    // Inside Frame1.
    Box departmentList, departmentLabel, navigator1;

    // The layout of a resize (and of the end of a drag).
    void arrange();
    // A drag of the vertical divider: x and start are mouse positions on the
    // divider. False when the position is out of bounds (nothing moves).
    bool dragVertical(int x, int start);
    // A drag of the horizontal divider: y and start on the divider.
    bool dragHorizontal(int y, int start);
};

}
