#pragma once

#include <QVariant>

class QListWidget;

// The conversions of modFunctions that work on controls.
namespace modFunctions {

// Selects the first entry whose item data (Qt::UserRole) equals the key; a key
// that is not a number counts 0. With no match entry 0 is selected and 0 returned.
int SelectListByKey(QListWidget *list, const QVariant &key);

}
