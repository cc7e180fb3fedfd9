#pragma once

#include <QString>

// The program folder holds the settings files and the default database file.
// It is the folder of the executable when that folder is writable, otherwise
// the user's data folder; TRO_PROGRAM_DIR overrides both, unless the folder it
// names cannot be written: then the user's data folder is used as well.
namespace ProgramFolder {

QString path();
// The folder TRO_PROGRAM_DIR names when it cannot be written (and path() is
// the user's data folder instead); "" otherwise.
QString unwritableOverride();
// path() + "/" + name
QString file(const QString &name);
// The folder of the files the program writes for the current user alone (the
// pages it attaches to e-mail, work files of printing), not shared with other
// users of the program folder: TRO_USER_FILES when set, else "Files" in the
// user's data folder. Made on first use, open to its owner only.
QString userFiles();
// userFiles() + "/" + name
QString userFile(const QString &name);
// A file shipped beside the program (template and demo database files, the
// server table script, font metrics): looked up in the program folder, then in
// TRO_SHIP_DIR, then beside the executable. Empty when none holds it.
QString shippedFile(const QString &name);

}
