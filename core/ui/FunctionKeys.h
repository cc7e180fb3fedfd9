#pragma once

class QAbstractItemView;
class QWidget;

// The function keys of a document editor belong to its window: its buttons
// say what they do ("Add row, F2", "Delete, F8" …), wherever the focus is.
//
// A grid takes some of them for itself before the window sees them (F2
// opens the current cell's editor under the EditKeyPressed trigger, and an
// open editor may take others): a user who pressed F2 for a new line would
// type the next item into the line above instead. A grid handed to
// windowFirst passes every function key pressed in it, or in a cell editor
// open in it, to the editor's window first (its keyPressEvent); the grid (or the editor) still gets a key
// the window has no use for.
namespace FunctionKeys {

void windowFirst(QAbstractItemView *grid, QWidget *window);

}
