#pragma once

#include <QString>

#include <functional>

// Settings files (Kestrova.ini, VerezaVi.ini, InvCaption.ini …) read and written
// key by key with the rules of private-profile files: sections and keys match
// ignoring case, a value is cut to 199 characters, one pair of enclosing quotes
// and the surrounding blanks are removed on reading, and a missing file, section
// or key gives the caller's default. Files are never held open.
//
// Only a regular file of at most 1 MB holding text is used; a link is
// followed to such a file. Anything else (a device, a pipe, a huge or binary
// file, a link to nothing) gives the defaults, is never written, and is
// reported once through the refusal handler.
namespace modINI {

QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &defaultValue);
// ReadIniValue without the cut: a long value comes back whole.
QString ReadIniValueWhole(const QString &file, const QString &section, const QString &key,
                          const QString &defaultValue);
// Creates the file, the section or the key as needed and replaces an existing
// value. The file is replaced atomically, so a failed write leaves it as it was.
bool WriteIniValue(const QString &file, const QString &section, const QString &key,
                   const QString &value);
// WriteIniValue for a value that is a secret (an enciphered password): the
// file is left readable and writable by its owner only.
bool WriteIniSecret(const QString &file, const QString &section, const QString &key, const QString &value);

// Receives the message naming a settings file that is not used and why.
// Each file is reported once until another handler is installed; without a
// handler the message goes to the log.
using RefusalHandler = std::function<void(const QString &message)>;
void setRefusalHandler(RefusalHandler handler);

// Every key of a section in file order (empty when the section is missing).
QStringList ReadIniKeys(const QString &file, const QString &section);
// Removes a whole section; true when the file was written or had no such section.
bool DeleteIniSection(const QString &file, const QString &section);

}
