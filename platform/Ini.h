#pragma once

#include <QString>

// Settings files (Kestrova.ini, VerezaVi.ini, InvCaption.ini …) read and written
// key by key with the rules of private-profile files: sections and keys match
// ignoring case, a value is cut to 199 characters, one pair of enclosing quotes
// and the surrounding blanks are removed on reading, and a missing file, section
// or key gives the caller's default. Files are never held open.
namespace modINI {

QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &defaultValue);
// Creates the file, the section or the key as needed and replaces an existing
// value. The file is replaced atomically, so a failed write leaves it as it was.
bool WriteIniValue(const QString &file, const QString &section, const QString &key,
                   const QString &value);

// Every key of a section in file order (empty when the section is missing).
QStringList ReadIniKeys(const QString &file, const QString &section);
// Removes a whole section; true when the file was written or had no such section.
bool DeleteIniSection(const QString &file, const QString &section);

}
