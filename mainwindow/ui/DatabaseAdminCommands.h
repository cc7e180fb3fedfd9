#pragma once

#include "core/ExchangeRate.h"

#include <QString>

// The File menu's database commands: new database file, backup and restore of
// a database file, "Correct Datadase", "Update old Database ", and the new,
// backup and restore commands of a server database; and "Get rate". Start-up
// registers them once.
namespace DatabaseAdminCommands {

void registerCommands();

// frmMain.CreateDatabaseFile.
void CreateDatabaseFile();
void BackupDatabaseFile();
void RestoreDatabaseFile();
void CorrectDatabase();
void UpdateOldDatabase();
// Server database commands; SqlDatabaseCreated tells the edition import
// whether the last new-database command made its database.
void NewServerDatabase();
void BackupServerDatabase();
void RestoreServerDatabase();
inline bool SqlDatabaseCreated = false;
// "Get rate": the rate of the Polish zloty for today in a message box, or
// what failed; service is where the request goes.
void GetRate(const QString &service = Module1::ExchangeRateService());

}
