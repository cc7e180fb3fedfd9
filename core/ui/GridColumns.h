#pragma once

#include <QString>

class QTableView;

// Column widths of the data grids, remembered per grid in VerezaVi.ini in the
// program folder: section "GridColumn" + grid id, one key "Column" + index per
// visible column (index over all columns, hidden ones included), value the
// width in twips as a whole number. A window saves them when it closes or
// saves and restores them when it loads.
namespace Module1 {

QString GridSettingsFile();

// Sets a column's width from twips and remembers the twips, so that saving
// an unchanged column writes the same twips back (a pixel is 15 twips, so
// most twips widths are not a whole number of pixels).
void SetGridColumnTwips(QTableView *grid, int column, int twips);

// Writes the width of every visible column, in index order.
void SaveGridColumnWidths(const QTableView *grid, const QString &gridId);
// Sets every visible column to its stored width; a column without a key, or
// whose value is not a whole number of zero or more, keeps its current width.
// Hidden columns are left alone.
void LoadGridColumnWidths(QTableView *grid, const QString &gridId);

// Lets column take the width the grid leaves free to the right of its last
// visible column, as the grid is resized; the column never gets narrower
// than its own width (its designed, stored or hand-set width), and that own
// width is what SaveGridColumnWidths keeps. -1 stops it.
void FillFreeWidth(QTableView *grid, int column);

}
