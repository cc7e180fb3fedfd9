/*
 * Sets four move buttons from the row position: with 10 unpaged rows, all read, row 0 allows only
 * forward moves and row 9 only backward ones.
 */
#include "core/ui/GridNavigator.h"

#include <QPushButton>

namespace GridNavigator {

void enableMoves(QPushButton *first, QPushButton *previous, QPushButton *next, QPushButton *last, int rows, int row,
                 bool moreToRead, bool paged)
{
    const bool any = rows > 0;
    const bool back = any && (paged || row > 0);
    const bool on = any && (paged || row < rows - 1 || moreToRead);
    first->setEnabled(back);
    previous->setEnabled(back);
    next->setEnabled(on);
    last->setEnabled(on);
}

}
