/*
 * Frees SQLite and PostgreSQL handles through their libraries' own calls when the owning pointers
 * let go.
 */
#include "platform/ado/Handles.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace ado {

// Statements not yet finalized delay the real close until the last of them is finalized.
void SqliteCloser::operator()(sqlite3 *db) const noexcept { sqlite3_close_v2(db); }
void StatementFinalizer::operator()(sqlite3_stmt *stmt) const noexcept { sqlite3_finalize(stmt); }
void PgFinisher::operator()(pg_conn *conn) const noexcept { PQfinish(conn); }
void PgResultClearer::operator()(pg_result *res) const noexcept { PQclear(res); }

}
