#pragma once
// The file engine's floor: a statement stepped to its end with every cell's
// value read in its stored type, as the least work that reads a result; and
// statements prepared and run on the bare handle, as the least work that
// writes rows.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace BenchWalk {

// Steps the statement to its end, reading every cell, and resets it; the rows.
inline long long sqliteWalk(sqlite3_stmt *st)
{
    long long rows = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // One call for the value, then its type and contents (the column
            // calls check the statement and the column again on each).
            sqlite3_value *value = sqlite3_column_value(st, c);
            switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_value_int64(value)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_value_double(value)); break;
            case SQLITE_NULL: break;
            default: benchmark::DoNotOptimize(sqlite3_value_text(value)); break;
            }
        }
        ++rows;
    }
    sqlite3_reset(st);
    return rows;
}

// Prepares a statement on the handle; nullptr after skipping the benchmark
// on an error.
inline sqlite3_stmt *sqlitePrepare(benchmark::State &state, sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

// Runs statements that return no rows (BEGIN, ROLLBACK); false after
// skipping the benchmark on an error.
inline bool sqliteExec(benchmark::State &state, sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    state.SkipWithError(sqlite3_errmsg(db));
    return false;
}

// Steps a bound statement once (an insert or an update) and resets it; the
// first column of the row it returns (RETURNING), 0 for none, or -1 after
// skipping the benchmark on an error.
inline long long sqliteRun(benchmark::State &state, sqlite3 *db, sqlite3_stmt *st)
{
    const int rc = sqlite3_step(st);
    long long first = 0;
    if (rc == SQLITE_ROW) {
        first = sqlite3_column_int64(st, 0);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
    } else if (rc != SQLITE_DONE) {
        state.SkipWithError(sqlite3_errmsg(db));
        first = -1;
    }
    sqlite3_reset(st);
    return first;
}

}
