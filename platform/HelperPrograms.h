#pragma once

#include <QString>

// The desktop helper programs a window's Help menu offers ("Notepad",
// "Calculator"): the program each one starts is a setting, key <name> of
// section Programs of Kestrova.ini (a program name found on PATH, or a full
// path). The program is started on its own, without a shell and without
// arguments, so the setting names a program and nothing else runs.
namespace HelperPrograms {

// The configured program of a helper; "" when none is set (the entry is then
// not offered).
QString configured(const QString &helper);
// Starts it; false when none is configured or it could not be started.
bool start(const QString &helper);

}
