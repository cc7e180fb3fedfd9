/*
 * Selects a list entry by its stored number; an empty list also returns 0, so 0 alone does not
 * tell a match in the first row.
 */
#include "core/ui/modFunctionsWidgets.h"

#include "core/modFunctions.h"

#include <QListWidget>

namespace modFunctions {

int SelectListByKey(QListWidget *list, const QVariant &key)
{
    const int k = IsNumeric(key) ? ToLongOrZero(key) : 0;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toInt() == k) {
            list->setCurrentRow(i);
            return i;
        }
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    return 0;
}

}
