#pragma once
// The file engine's floor: a statement stepped to its end with every cell's
// value read in its stored type, as the least work that reads a result.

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

}
