#pragma once

class QAbstractItemView;

namespace CellEditing {

// Stores what is typed into a grid's open cell editor and closes it, as
// leaving the cell by Enter does. A command that reads or changes the lines
// (save, add or delete a row, a function key, a menu command, a button that
// takes no focus) runs this first, so that the typing is never lost to it.
// Returns true when an editor was open.
bool commitOpenEditor(QAbstractItemView *view);

}
