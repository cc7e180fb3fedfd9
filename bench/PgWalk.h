#pragma once
// The server's floor: a statement prepared once (as the program's connection
// keeps its statements prepared) and run with every cell's text read, as the
// least work that reads a result through libpq; and prepared statements run
// with their values as text, as the least work that writes rows.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <string>

namespace BenchWalk {

// Prepares the statement on the connection; one of the same name that an
// earlier run made is used as it is. On an error, skips the benchmark and
// returns false.
inline bool pgPrepare(benchmark::State &state, PGconn *pg, const char *name, const char *sql, int params)
{
    PGresult *prepared = PQprepare(pg, name, sql, params, nullptr);
    const char *code = PQresultErrorField(prepared, PG_DIAG_SQLSTATE);
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK || (code && std::string(code) == "42P05");
    if (!ok)
        state.SkipWithError(PQresultErrorMessage(prepared));
    PQclear(prepared);
    return ok;
}

// Runs the prepared statement and reads every cell; the rows, or -1 after
// skipping the benchmark on an error.
inline long long pgWalk(benchmark::State &state, PGconn *pg, const char *name, int params, const char *const *values)
{
    PGresult *r = PQexecPrepared(pg, name, params, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        state.SkipWithError(PQresultErrorMessage(r));
        PQclear(r);
        return -1;
    }
    const int count = PQntuples(r), columns = PQnfields(r);
    for (int row = 0; row < count; ++row)
        for (int col = 0; col < columns; ++col)
            benchmark::DoNotOptimize(PQgetvalue(r, row, col));
    PQclear(r);
    return count;
}

// Runs a statement that returns no rows (BEGIN, ROLLBACK); false after
// skipping the benchmark on an error.
inline bool pgCommand(benchmark::State &state, PGconn *pg, const char *sql)
{
    PGresult *r = PQexec(pg, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        state.SkipWithError(PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// Runs the prepared statement (an insert or an update) with its values as
// text (nullptr for Null); the first cell of the row it returns (RETURNING),
// 0 for none, or -1 after skipping the benchmark on an error.
inline long long pgRun(benchmark::State &state, PGconn *pg, const char *name, int params, const char *const *values)
{
    PGresult *r = PQexecPrepared(pg, name, params, values, nullptr, nullptr, 0);
    long long first = 0;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        if (PQntuples(r) > 0)
            first = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
    } else if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        state.SkipWithError(PQresultErrorMessage(r));
        first = -1;
    }
    PQclear(r);
    return first;
}

}
