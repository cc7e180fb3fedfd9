#pragma once
// Owners of the engines' handles: each frees its handle when it goes out of
// scope, also when a throw leaves the code that holds it.

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace ado {

struct SqliteCloser { void operator()(sqlite3 *db) const noexcept; };
struct StatementFinalizer { void operator()(sqlite3_stmt *stmt) const noexcept; };
struct PgFinisher { void operator()(pg_conn *conn) const noexcept; };
struct PgResultClearer { void operator()(pg_result *res) const noexcept; };

using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
using PgHandle = std::unique_ptr<pg_conn, PgFinisher>;
using PgResult = std::unique_ptr<pg_result, PgResultClearer>;

}
