#include "core/ui/Placing.h"

#include <QWidget>

namespace modFunctions {

void PlaceRightOf(const QWidget *anchor, QWidget *moved, int gap)
{
    if (!anchor || !moved)
        return;
    moved->move(anchor->x() + anchor->width() + gap, anchor->y());
}

}
