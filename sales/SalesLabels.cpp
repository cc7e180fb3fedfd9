/*
 * Turns a label choice into three parallel lists, where entry i of each belongs to the same
 * document line.
 */
#include "sales/SalesLabels.h"

namespace Sales {

LabelKeys ProductLabelKeys(const QList<LabelLine> &lines, LabelChoice choice, const QList<int> &selectedRows,
                           int currentRow)
{
    LabelKeys keys;
    keys.ShowQty = choice == LabelChoice::WithQuantity;
    if (lines.isEmpty())
        return keys;
    QList<int> rows = selectedRows;
    if (choice == LabelChoice::Selected) {
        if (rows.isEmpty() && currentRow >= 0 && currentRow < lines.size())
            rows << currentRow;
    } else {
        // Selected rows stay in front: with row 2 selected and items on rows 0, 1 and 2, the order
        // becomes 2, 0, 1.
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].productKey > 0 && !rows.contains(i))
                rows << i;
    }
    for (int row : std::as_const(rows)) {
        const bool inside = row >= 0 && row < lines.size();
        keys.PrintKeys << (inside ? lines[row].productKey : 0);
        keys.PrintNumbers << (inside ? lines[row].productCode : QString());
        keys.PrintQuantities << (inside ? lines[row].quantity : 0.0);
    }
    return keys;
}

}
