#pragma once

#include "editionimport/EditionImport.h"

#include <QString>
#include <functional>

// The five File-menu commands of the edition import, without windows: they ask
// through the program's dialog seam and reach the shared connection through
// the application context. The window library supplies the host.
//
//   mnuImportPelkinFile   "Import from Pelkin" › "Import to database file"
//   mnuImportPelkinSQL    "Import from Pelkin" › "Import to MS SQL database"
//   mnuImportMorva        "Import from Morlen, Dravenhol" › "Import to database file "
//   mnuImportMorlenMSSQL  "Import from Morlen, Dravenhol" › "Import to MS SQL database"
//   mnuImportTarvikToSqlDb "Import from Tarvik" › "Import to MS SQL database"
//
// A sibling-edition import: the source is opened and its administrator
// checked before anything is made; then a new database (a copy of the template
// or a new server database) becomes the current one, and every step runs in
// one transaction. When a step fails, the new database is removed and the
// previous one is reopened with its settings, so the user is back where he was.
namespace EditionImport {

enum class Edition { Pelkin, Morlen };

struct CommandHost
{
    // Asks the source administrator's name and password (a prompt of its
    // own: the program's user stays who he is). False on Cancel.
    std::function<bool(const QString &sourceFile, const QString &adminName, QString &name, QString &password)>
        askSourceAdmin;
    // The new-server-database command: true when it made the database (and
    // switched the settings and the connection to it).
    std::function<bool()> newServerDatabase;
    // Removes the server database that newServerDatabase made (its settings
    // are current when called).
    std::function<void()> dropNewServerDatabase;
    // Progress of a run: shown, and the window system given its turn.
    std::function<void(int step, const QString &text)> progress;
    // Called when a run starts and ends (the wait window, the pointer).
    std::function<void(bool running)> busy;
    // The main window's home page, and its navigation refreshed afterwards.
    std::function<void()> showMainForm;
    std::function<void()> refreshMainWindow;
};

// Returns true when the import ran to its end.
bool importToDatabaseFile(Edition edition, const CommandHost &host);
bool importToServerDatabase(Edition edition, const CommandHost &host);
// Merges a database file of this program into the server database in use.
bool importTarvikToServer(const CommandHost &host);

// The message of a failed merge: the description, " ep=" and the marker.
QString mergeErrorText(const QString &description, int marker);

}
