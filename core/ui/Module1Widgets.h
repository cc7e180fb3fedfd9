#pragma once

#include <QVariant>

class QComboBox;

// The shared routines of Module1 that work on controls.
namespace Module1 {

// ---- lists (entries carry their key as item data, Qt::UserRole) ------------

int SelectComboByKey(QComboBox *combo, QVariant &key);
int ComboSelectedKey(const QComboBox *combo);

}
