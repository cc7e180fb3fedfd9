/*
 * Places one widget beside another, and gives a window its minimum and first size from a design in
 * twips.
 */
#include "core/ui/Placing.h"

#include "core/Twips.h"

#include <QLayout>
#include <QWidget>

namespace modFunctions {

void PlaceRightOf(const QWidget *anchor, QWidget *moved, int gap)
{
    if (!anchor || !moved)
        return;
    moved->move(anchor->x() + anchor->width() + gap, anchor->y());
}

void KeepDesignedSize(QWidget *window, int widthTwips, int heightTwips)
{
    if (!window)
        return;
    const QSize designed(Twips::toPixels(widthTwips), Twips::toPixels(heightTwips));
    QSize least = designed;
    if (QLayout *layout = window->layout()) {
        // Activating brings the layout's minimum up to date before it is read.
        layout->activate();
        least = least.expandedTo(layout->totalMinimumSize());
    }
    window->setMinimumSize(least);
    // The size hint may make the first size larger than the minimum.
    window->resize(window->sizeHint().expandedTo(least));
}

}
