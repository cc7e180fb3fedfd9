#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// Labels of one item printed from the item editor: each label shows the
// item's code, its bar code as a Code 128 symbol with the text under it, its
// sales description and its sales price. Labels sit three across and ten
// down on a letter or A4 page (the common 1" × 2⅝" label sheet).
namespace ItemLabels {

struct Label
{
    QString code;          // ProductName
    QString barData;       // ProductCode, else the item code
    QString description;   // InvDescription
    QString price;         // SalesPrice as "#0.00"
};

// The label of an item; an empty label when the item does not exist.
Label LabelOf(int productKey);

// What "&Print" hands to the label printing: the item keys and the number of
// labels of each (the shared print-key arrays of the editors).
struct PrintJob
{
    QList<int> PrintKeys;
    QList<int> PrintQuantities;
};
// The job of one item: nothing when the item code is empty.
PrintJob JobOf(int productKey, const QString &itemCode, double onHand);

inline constexpr int Columns = 3;
inline constexpr int Rows = 10;
inline constexpr int PerPage = Columns * Rows;

// The place of label n (from 0) on its page, in points, for a page of that
// size in points.
QRectF LabelRect(int n, const QSizeF &pagePoints);

// Paints one label into a rectangle in points (the painter's units are
// points). False when the bar code cannot be encoded (the text is still drawn).
bool PaintLabel(QPainter &painter, const QRectF &rect, const Label &label);

}
