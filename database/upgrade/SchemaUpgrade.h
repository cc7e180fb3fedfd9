#pragma once

#include "platform/ado/Connection.h"

#include <QString>

// The schema upgrade: brings whatever database the program is connected to
// (a new database file, a new server database, or one written by an older
// version of the program) to the schema every other part of the program
// expects, once per database in a program run, right after the shared
// connection opens it.
//
// The upgrade is one fixed sequence of steps. Every step first probes (a
// missing column, a table or view that cannot be opened, the stored schema
// version below the step's gate) and changes the database only when the probe
// says so, so running it again on an up-to-date database changes nothing.
//
// Each change runs in its own transaction (both engines accept DDL in one):
// a step that fails leaves no half-made table, column or view behind.
//   guarded step    its failure is passed over silently; the next step runs
//   unguarded step  its failure ends the upgrade with the error; the version
//                   is not written and the database is not counted upgraded,
//                   so the next connection runs the whole upgrade again
// The edits of the one Company row (a new row, DecimalQty, ListID and the
// version in TaxHead) are written by one batch update at the very end.
namespace ModuleSQL {

// The identity of the database (Company.ListID), kept for the rest of the
// run once the upgrade has read or made it.
inline QString CompanyListID;

// The schema version this program writes ("4.1.80") and its parts.
QString ProgramVersion();
struct SchemaVersion
{
    int major = 0;
    int minor = 0;
    int revision = 0;
    int code() const { return major * 100000 + minor * 1000 + revision; }
};
// Reads a stored version text: major before the first ".", minor between the
// first and the second ".", revision the number formed by the first two
// characters after the second "."; a part that is not a number, or one behind
// a missing dot, counts 0.
SchemaVersion ParseVersion(const QString &text);

// The whole upgrade on the shared connection (Module1::mConn). Does nothing
// once it has completed on that database (engine and connection string) in
// this run; every other database the run connects to is upgraded. Throws
// ado::Error when an unguarded step fails; the connection routine reports it.
void UpgradeSchema();
// The same on a given connection (the new server database command, tests).
void UpgradeSchemaOn(const ado::ConnectionPtr &conn);
// Document numbers held by several rows of one header table, found by the
// last upgrade that could not make that table's unique number index (one line
// per table, "Invoice.InvNomer: "000012" (2 documents), …"); empty when none.
inline QStringList DuplicateNumbers;
// Bar codes held by several items, found by the last upgrade that could not
// make the unique index of the items' bar codes (one line per code, with the
// full names of its items: "\"4006381\": NAILS, NAILS-2"); empty when none.
inline QStringList DuplicateBarCodes;

// True once the upgrade of the database asked for last has completed in
// this run.
bool SchemaUpgraded();
// Forgets the databases upgraded in this run, so that the next connection
// upgrades again: the commands that put another database under a name
// already upgraded (a new database file or server database made over one,
// a restore) call it before they connect to it.
void ClearSchemaUpgraded();

// True when the table has an index of that name (server databases).
bool IndexExists(const ado::ConnectionPtr &conn, const QString &table, const QString &indexName);
// Creates an index of the given name on the table's column list.
void CreateIndex(const ado::ConnectionPtr &conn, const QString &table, const QString &indexName,
                 const QString &columns);

}

class AppContext;
// Hooks the upgrade into the connection routine of the context
// (Module1::OpenConnection runs it after every open), keeping the login
// steps that are already set. Called once at start-up.
void installSchemaUpgradeHook(AppContext &context);

namespace modFunctions {

// Position (from 0) of the column of a table or view whose trimmed name
// equals the trimmed column name ignoring case; -1 when none or the name is
// blank. Throws ado::Error when the table or view cannot be opened.
int GetTableFieldIndex(const ado::ConnectionPtr &conn, const QString &table, const QString &column);
// True when the table or view can be opened (serves as "exists" for both).
bool CanOpenTable(const ado::ConnectionPtr &conn, const QString &table);
// The defined size of a column (0 when the engine gives none, -1 when the
// column is missing). Throws when the table cannot be opened.
int GetFieldSize(const ado::ConnectionPtr &conn, const QString &table, const QString &column);
// The prefix, the local time as "yyMMddhhmmss" and a random number 0 to 99.
QString NewTimeStampId(const QString &prefix);

}
