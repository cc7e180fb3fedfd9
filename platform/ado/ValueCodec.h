#pragma once

#include "platform/ado/Connection.h"

#include <functional>
#include <vector>

struct sqlite3_stmt;
struct pg_result;

namespace ado {

// Conversions between QVariant values and the two engines' column values.
// Dates are ISO text ("yyyy-MM-dd HH:mm:ss") in a database file and
// timestamps on the server; both read back as QDateTime.
namespace ValueCodec {

void bindSqlite(sqlite3_stmt *stmt, int index, const QVariant &value);
// Reads every row of a prepared statement (stops at the first error; the
// caller learns of it from sqlite3_finalize).
void readSqlite(sqlite3_stmt *stmt, QueryResult &out);
// The same in pieces: the columns of a prepared statement, then up to `max`
// rows at a time (all when max < 0). readSqliteRows returns the result of the
// last step (SQLITE_ROW when it stopped at `max`, SQLITE_DONE at the end).
struct SqliteColumns
{
    std::vector<bool> undeclared; // expressions: the type comes from the values
    std::vector<bool> isDate;
};
void readSqliteColumns(sqlite3_stmt *stmt, QueryResult &out, SqliteColumns &kinds);
// `stepped`: the result of a first step already taken (-1: none).
int readSqliteRows(sqlite3_stmt *stmt, CellStore &cells, const std::vector<bool> &isDate, qsizetype max,
                   int stepped = -1);
// Types of the undeclared columns from the first non-null value among the
// first thousand rows.
void inferTypes(QueryResult &out, const std::vector<bool> &undeclared);

// The text (or bytes) of a server parameter.
QByteArray pgParam(const QVariant &value, bool *isNull, bool *binary);
// `canonical` spells each column's name from the server's folded one; without
// it the columns are left unnamed (a reader that goes by position).
void readPg(pg_result *res, QueryResult &out, const std::function<QString(const QString &)> &canonical);

// Field type and size for a declared column type.
int typeFromDeclared(const QByteArray &declared, int *size);
// A date from ISO text; invalid when the text is no date.
QDateTime parseIsoDateTime(const char *text, int length);
QString toSqlText(const QVariant &value);

}

}
