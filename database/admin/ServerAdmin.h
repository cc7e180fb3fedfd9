#pragma once

#include "platform/Zip.h"
#include "platform/ado/Connection.h"

#include <QString>
#include <functional>

// Creating, backing up and restoring a server database, without any window.
// Backups are the server's own custom-format dump (its dump program) inside
// a zip archive under the entry name "QorbSQL.dat"; a restore goes through its
// restore program. Both programs get the login through their environment,
// never on their command line.
namespace ServerAdmin {

// Where and as whom to reach the server.
struct Login
{
    QString host;     // a name, an address, or a folder for a local socket
    QString port;     // "" for the default
    QString user;
    QString password;
    QString database; // the database the command is about
};

// The login of a server connection string ("Provider=sqloledb.1;Data Source=…").
Login fromConnectionString(const QString &connectionString);
// A connection string for one database of the server.
QString connectionString(const Login &login, const QString &database);

// The full path of one of the server's client programs ("pg_dump",
// "pg_restore"): on the search path, else in the newest server installation
// folder; "" when none is installed.
QString findTool(const QString &name);

// Reports the stage reached and, where known, how far it is.
using Progress = Zip::Progress;

// True when the database exists on the server. Throws ado::Error when the
// server cannot be reached.
bool databaseExists(const Login &login, const QString &name);

// The steps of a new server database after its CREATE DATABASE: the table
// script, the added columns, the server functions, every view, the home
// currency. `script` is the table script's text.
void buildDatabase(ado::Connection &c, const QString &script, const Progress &progress = {});

// Creates login.database (dropping it first when dropExisting is set) and
// builds it from the table script. Throws ado::Error on failure.
void createDatabase(const Login &login, const QString &script, bool dropExisting, const Progress &progress = {});
// Drops a database of the server, ending its open sessions. Throws ado::Error on failure.
void dropDatabase(const Login &login, const QString &name);

struct Result
{
    bool ok = false;
    QString message; // what the user is shown
};

// Dumps login.database into workFolder/QorbSQL.dat and zips it into archive.
//   "The SQL database <N> Backup Successfully to <archive>"
Result backupDatabase(const Login &login, const QString &archive, const QString &workFolder,
                      const Progress &progress = {});

// Restores the dump in archive (its first entry, a ".dat" file) as
// login.database. The dump is restored into a new database first; only when
// that succeeds is the old database dropped and the new one renamed to its
// name, so a failed restore leaves the old database as it was.
//   "<archive> Restored Successfully to database <N>"
//   "Backup file is empty!"
Result restoreDatabase(const Login &login, const QString &archive, const QString &workFolder,
                       const Progress &progress = {});

}
