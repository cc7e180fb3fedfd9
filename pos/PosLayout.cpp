#include "pos/PosLayout.h"

#include <algorithm>

namespace Pos {

void PosLayout::arrange()
{
    const int W = clientWidth;
    // 1. Frame1, the vertical divider and the item list along the top.
    frame1.left = 20;
    frame1.top = 20;
    divider2.top = 20;
    divider2.left = frame1.right();
    grid1.left = divider2.right();
    grid1.top = 20;
    // 2. The status line along the bottom.
    statusLine.left = 0;
    statusLine.width = W;
    statusLine.top = clientHeight - statusLine.height;
    divider1.left = 20;
    divider1.width = W - 40;
    // 3. The item list takes the width left; at least 100, 120 from the right.
    if (W - grid1.left - 20 > 100) {
        grid1.width = W - grid1.left - 20;
    } else {
        grid1.width = 100;
        grid1.left = W - 120;
        divider2.left = grid1.left - divider2.width;
        frame1.width = divider2.left - frame1.left;
    }
    // 4. Frame1's navigator at its right edge; the item list as high as Frame1.
    navigator1.left = frame1.width - navigator1.width;
    grid1.height = frame1.height;
    navigator2.top = grid1.bottom() - 240 - navigator2.height;
    navigator2.left = grid1.right() - 230 - navigator2.width;
    divider2.height = frame1.height;
    // 5. The horizontal divider below the item list, the receipt below it.
    divider1.top = grid1.bottom();
    divider1.width = W;
    grid2.top = divider1.bottom();
    grid2.left = 20;
    grid2.width = W - 40;
    // 6. The receipt down to the status line; at least 50 high.
    if (statusLine.top > grid2.top) {
        grid2.height = statusLine.top - grid2.top;
    } else {
        grid2.height = 50;
        grid2.top = statusLine.top - 50;
        if (grid2.top - divider1.height > 0)
            divider1.top = grid2.top - divider1.height;
        if (divider1.top - frame1.top > 0)
            frame1.height = divider1.top - frame1.top;
    }
    // 7. The department list down to Frame1's bottom.
    if (frame1.height > departmentList.top)
        departmentList.height = frame1.height - departmentList.top;
    // 8. With room in Frame1: the list's width, and the floating frames.
    if (frame1.width - departmentList.left - navigator1.width > 500) {
        departmentList.width = frame1.width - departmentList.left - navigator1.width;
        departmentLabel.left = departmentList.left;
        departmentLabel.width = departmentList.width;
        frame2.top = statusLine.top - 240 - frame2.height;
        frame2.left = W - 300 - frame2.width;
        rangeEntry.top = frame2.top;
        rangeEntry.left = frame2.left - 200 - rangeEntry.width;
        navigator3.left = grid2.right() - 300 - navigator3.width;
    }
    // 9. The receipt's navigator above the totals when there is room.
    if (frame2.top - navigator3.height - 200 > grid2.top)
        navigator3.top = frame2.top - 200 - navigator3.height;
    // 10. The customer frame level with the navigator's bottom, left of it.
    frame3.top = navigator3.bottom() - frame3.height;
    frame3.left = navigator3.left - 200 - frame3.width;
}

bool PosLayout::dragVertical(int x, int start)
{
    const int position = divider2.left + x - start;
    if (position < 120 || position > clientWidth - 40)
        return false;
    grid1.left = position;
    if (clientWidth - 20 - position > 100) {
        grid1.width = clientWidth - 20 - position;
    } else {
        grid1.width = 100;
        grid1.left = clientWidth - 120;
    }
    divider2.left = grid1.left - divider2.width;
    frame1.width = std::max(50, divider2.left - frame1.left);
    return true;
}

bool PosLayout::dragHorizontal(int y, int start)
{
    const int position = divider1.top + y - start;
    if (position < 120 || position > clientHeight - 40)
        return false;
    grid2.top = position;
    if (statusLine.top - position - 20 > 100)
        grid2.height = statusLine.top - position - 20;
    divider1.top = grid2.top - divider1.height;
    frame1.height = std::max(50, divider1.top - frame1.top);
    grid1.height = frame1.height;
    divider2.height = frame1.height;
    return true;
}

}
