#pragma once

class QPushButton;

namespace GridNavigator {

// Enables a list's First, Previous, Next and Last where there is a row to
// move to: First and Previous past the first row, Next and Last before the
// last one or while rows are still to be read. A paged list fetches a page at
// every move: its moves stay enabled while it shows rows.
void enableMoves(QPushButton *first, QPushButton *previous, QPushButton *next, QPushButton *last, int rows, int row,
                 bool moreToRead, bool paged = false);

}
