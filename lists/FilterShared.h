#pragma once

#include "lists/FilterConditions.h"
#include "lists/SqlCondition.h"

#include <QString>
#include <QStringList>

// The shared state of the filter dialog: its public members outlive each
// use, and every caller reads the condition the last OK built.
namespace FilterShared {

inline QString pbCurrent_Form;
inline SqlCondition pbFilter;       // the condition of the last OK
inline bool pbFilterIni = false;    // true once an OK has run; callers set it false
inline bool pbCancel = false;
inline QString pbDateFrom, pbDateTo;
// The text form of pbFilter (database kind of the shared connection).
QString pbFilter_String();

QString iniFile();
bool serverDatabase();

// The status names of the page's status list, in list order.
QStringList statusNames(bool rma);
// The status name a saved list position stands for (a null text when none).
QString statusNameAt(const QString &page, int position);

// The silent rebuild: restores the page's choices, saves them again (the
// empty "to" number box gets its nines) and builds the condition, as the
// dialog's load and OK do without showing anything; sets pbFilterIni.
void rebuild(const QString &page);

}
