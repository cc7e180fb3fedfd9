/*
 * Selects and reads combo entries by the integer key in their item data; having no selection reads
 * back as key 0.
 */
#include "core/ui/Module1Widgets.h"

#include "core/modFunctions.h"

#include <QComboBox>
#include <QLineEdit>

namespace Module1 {

// ---- lists ------------------------------------------------------------------

int SelectComboByKey(QComboBox *combo, QVariant &key)
{
    // A non-numeric key is also overwritten with 0 in the caller's variant.
    if (!modFunctions::IsNumeric(key))
        key = 0;
    const int k = modFunctions::ToLongOrZero(key);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i, Qt::UserRole).toInt() == k) {
            combo->setCurrentIndex(i);
            // The entry stays selected, but an editable combo shows an empty field to type in.
            if (combo->itemText(i) == QLatin1String("<Add new>") && combo->lineEdit())
                combo->lineEdit()->clear();
            return i;
        }
    }
    combo->setCurrentIndex(-1);
    return -1;
}

int ComboSelectedKey(const QComboBox *combo)
{
    const int i = combo->currentIndex();
    return i < 0 ? 0 : combo->itemData(i, Qt::UserRole).toInt();
}

}
