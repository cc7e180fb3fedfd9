#pragma once

#include "platform/Zip.h"
#include "platform/ado/Connection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <functional>

// Backups, restores, checks and new copies of database files, without any
// window: the File menu's commands call these and show what they return.
namespace FileAdmin {

// A private folder for the work files of one backup or restore, made inside
// workFolder (created when missing) and removed with its contents when the
// object goes; null with *error set when it cannot be made.
std::unique_ptr<QTemporaryDir> makeWorkDir(const QString &workFolder, QString *error);

// Copies a database file that may be open in this or another program into
// target as one consistent database (the engine's online backup: writers are
// not blocked for long, and a change made during the copy restarts it).
// target is created readable by its owner only.
bool onlineCopy(const QString &database, const QString &target, const Zip::Progress &progress = {},
                QString *error = nullptr);

// Zips a consistent copy of the database file into archive as one entry named
// by the database's bare file name; an entry of that name already in the
// archive is replaced, other entries stay. The copy is made in a private
// folder inside workFolder and removed afterwards.
bool backupDatabaseFile(const QString &database, const QString &archive, const QString &workFolder,
                        const Zip::Progress &progress = {}, QString *error = nullptr);

// Name of the first entry of a backup archive when it contains `marker`
// (".idb" for a database file, ".dat" for a server backup; any case); "" when
// the archive cannot be read, holds nothing, or its first entry is another file.
QString backupEntry(const QString &archive, const QString &marker);

// Whether a database file may take the place of the open one: it passes the
// engine's integrity check, holds this program's tables and was not written
// by a later version. False with *error naming the file and the reason.
bool checkRestoredFile(const QString &path, QString *error);

struct RestoreResult
{
    bool ok = false;
    QString message; // what the user is shown
    QString detail;  // why it failed ("" on success)
};

// The reason a restore gives when the target is open on a workstation.
QString openElsewhereText(const QString &database);

// Extracts the first entry of archive (a ".idb" file) into a private folder
// inside workFolder, checks it (checkRestoredFile), and puts it in place
// of target (written beside target and renamed over it). Any failure leaves
// target as it was; so does a target that a connection on any workstation
// has open (detail: openElsewhereText). Messages:
//   "<archive> Restored Successfully to <target>"
//   "<archive> Restored Not Successfull "
RestoreResult restoreDatabaseFile(const QString &archive, const QString &target, const QString &workFolder,
                                  const Zip::Progress &progress = {});

// The default name of a new database file: "Invent" + month and two-digit
// year + ".idb" (in June 2015: Invent0615.idb).
QString newFileName(const QDate &today);

// The 23 indexes "Correct Datadase" makes sure of, as (table, column).
const QList<QPair<QString, QString>> &checkedIndexes();

// "Correct Datadase": recomputes the statuses of the sales orders whose
// lines are linked to invoice lines of another item (refresh is run with each
// order's InvKey), then cuts those links, then creates the missing checked
// indexes. Returns the numbers of the orders, each followed by a line break
// ("" when none). step (may be empty) is told what is being done.
QString CorrectDatabase(ado::Connection &c, const std::function<void(int orderKey)> &refresh,
                        const std::function<void(const QString &)> &step = {});

// "Update old Database ": replaces eight saved views with their current texts.
void RecreateViews(ado::Connection &c);

}
