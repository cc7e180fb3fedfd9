#pragma once

struct sqlite3;

namespace ado::SqliteFunctions {

// Registers on a database-file connection the functions the program's
// database-file texts use beyond SQLite's own: the First and Last aggregates,
// getdate() and Now() (local time as ISO text), Year/Month/Day of a date,
// Len, UCase, LCase and Mid (1-based, as the desktop engine counts).
// IIf and ifnull are SQLite's own.
void install(sqlite3 *db);

}
