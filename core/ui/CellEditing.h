#pragma once

class QAbstractItemView;
class QMenuBar;

namespace CellEditing {

// Stores what is typed into a grid's open cell editor and closes it, as
// leaving the cell by Enter does. A command that reads or changes the lines
// (save, add or delete a row, a function key, a menu command, a button that
// takes no focus) runs this first, so that the typing is never lost to it.
// Returns true when an editor was open.
bool commitOpenEditor(QAbstractItemView *view);

// Opening a menu of the bar leaves the cell being typed into: what was typed
// is stored first, so that Save and the other commands see it (a document
// typed into becomes changed, and its Save is offered).
void commitWhenMenusOpen(QMenuBar *bar, QAbstractItemView *view);

}
