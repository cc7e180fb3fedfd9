#pragma once

#include <QString>

// The program's only log: rows of table LogEvent, written when a document is
// saved or deleted and read by the event log viewer.
namespace Module1 {

// Adds one row: the document kind and action as given, the first 250
// characters of the document number, the current user (name "admin" when
// nobody logged in, which also becomes the current user name) and the date
// and time now. Values are bound parameters, so apostrophes are stored as
// typed.
//
// A row that cannot be written never costs the caller its work: its
// description is shown under the title "Writelog" and the caller goes on.
// Inside a transaction (a save, a delete) the row is written with the
// transaction's other rows and stored with them; a row that fails is undone
// alone (a savepoint), the rest of the transaction goes on, and the box is
// shown once the transaction has been committed, so that it holds no lock
// while it waits for the user (nothing is shown when the transaction is
// rolled back: the caller reports its own failure then).
void Writelog(const QString &kind, const QString &number, const QString &action);

// The same, for a save or a delete inside its transaction; throws only what
// must stop the caller's work as it stops any statement of it (ado::Error):
// the user cancelled the statement, the connection is gone, the row's
// savepoint could not be set or undone; or there is no connection at all.
void writeLogRow(const QString &kind, const QString &number, const QString &action);

}
