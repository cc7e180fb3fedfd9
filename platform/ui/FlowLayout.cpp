/*
 * Places controls in rows that wrap when the width runs out. doLayout() does both the measuring
 * and the placing: heightForWidth() runs it with testOnly set and setGeometry() runs it for real,
 * so the height reported to Qt matches the rows shown. The layout owns the items in its list until
 * takeAt() hands one to the caller.
 */
#include "platform/ui/FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt(0) returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

// As narrow as the widest control, so that it can always be shown whole.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// All controls on one row.
QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Spacing goes before each shown control but the first: three of 50 pixels with a spacing
        // of 2 make 154.
        width += hint.width() + (shown++ ? m_hSpace : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

// Places the controls left to right, starting a new row where the next one
// would pass the right edge; returns the height used.
int FlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize());
        int nextX = x + hint.width() + m_hSpace;
        // The first control of a row never wraps, however wide, or it would leave an empty row.
        // QRect::right() is one less than the true edge, hence the + 1: in a width of 100,
        // controls of 60 and 38 with a spacing of 2 still fit, 60 and 39 do not.
        if (x > area.x() && nextX - m_hSpace > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_vSpace;
            nextX = x + hint.width() + m_hSpace;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), QSize(std::min(hint.width(), std::max(area.width(), 1)), hint.height())));
        x = nextX;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // y started below the top margin, so only the bottom margin is left to add.
    return y + lineHeight - rect.y() + m.bottom();
}
