#pragma once

#include "lists/FilterConditions.h"
#include "core/SqlCondition.h"

#include <QString>
#include <QStringList>

// Where the filter pages keep their saved choices, and the routines that read
// them back without showing the filter dialog. The dialog itself hands its
// result to its caller (Filter::result()); nothing here holds state.
namespace FilterSettings {

QString iniFile();
bool serverDatabase();

// The status names of the page's status list, in list order.
QStringList statusNames(bool rma);
// The status name a saved list position stands for (a null text when none).
QString statusNameAt(const QString &page, int position);

// The silent rebuild: restores the page's choices, saves them again (the
// empty "to" number box gets its nines) and returns the condition they build,
// as the dialog's load and OK do without showing anything.
SqlCondition rebuild(const QString &page);

}
