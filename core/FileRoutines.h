#pragma once

#include <QString>

// Whole-file helpers shared by editors, imports and exports.
namespace Module {

// True when a file (not a folder) of that path exists, whatever its
// permissions or whether it is hidden; false for an empty path or on any error.
bool FileExists(const QString &path);
// When the file exists, makes it writable and deletes it.
void DeleteFileIfExists(const QString &path);

}

namespace Module1 {

// The system's temporary folder with a trailing "/"; "" when there is none.
QString GetTempFolder();
// Creates or replaces the file with the text followed by CR LF (UTF-8).
void WriteTextFile(const QString &path, const QString &text);
// Every line of the file followed by CR LF (so a last line without a line end
// gets one); "" when the file cannot be read. Lines may end in CR LF, LF or CR;
// a file that is not valid UTF-8 is read as Windows-1252.
QString ReadTextFile(const QString &path);

}
