#pragma once

#include <QString>
#include <QStringList>

// Several keys of one section of a settings file from one reading of it
// (see Ini.h for the reading rules).
namespace modINI {

// The value of keys[i] as ReadIniValue gives it, or defaults[i] when it is missing.
QStringList ReadIniValues(const QString &file, const QString &section, const QStringList &keys,
                          const QStringList &defaults);

}
