#pragma once

#include <QString>

// The program's only log: rows of table LogEvent, written when a document is
// saved or deleted and read by the event log viewer.
namespace Module1 {

// Adds one row: the document kind and action as given, the first 250
// characters of the document number, the current user (name "admin" when
// nobody logged in, which also becomes the current user name) and the date
// and time now. Values are bound parameters, so apostrophes are stored as
// typed. A failure shows its description under the title "Writelog" and the
// caller goes on; inside a save's transaction only the log row is undone.
void Writelog(const QString &kind, const QString &number, const QString &action);

// Adds the same row as part of the caller's work and throws what failed
// (ado::Error, or std::exception without a connection). A save or a delete
// writes its log row with this, inside its own transaction: the document and
// its row are stored together or not at all, and a row that cannot be
// written fails the save.
void writeLogRow(const QString &kind, const QString &number, const QString &action);

}
