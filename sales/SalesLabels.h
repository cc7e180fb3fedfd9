#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Sales {

// One line of a sales document as the product label commands see it.
struct LabelLine
{
    qint32 productKey = 0;
    QString productCode;
    double quantity = 0;
};

// The three product label commands of the sales editor.
enum class LabelChoice {
    Selected,     // "for selected items"
    All,          // "for all items"
    WithQuantity, // "with quantity": all items, each label showing its quantity
};

// What a label command hands to the label preview: the item keys, their
// codes and quantities, one entry per chosen line in selection order.
struct LabelKeys
{
    QList<qint32> PrintKeys;
    QStringList PrintNumbers;
    QList<double> PrintQuantities;
    bool ShowQty = false;
};

// The lines a label command prints. "for selected items" takes the selected
// rows, or the current row when none is selected (currentRow -1: none).
// "for all items" and "with quantity" keep the rows selected before and add
// every line with an item (ProductKey above 0) in line order. A selected row
// outside the lines gives the entry 0, "" and 0. Nothing when there are no
// lines.
LabelKeys ProductLabelKeys(const QList<LabelLine> &lines, LabelChoice choice, const QList<int> &selectedRows,
                           int currentRow);

}
