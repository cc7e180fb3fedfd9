#pragma once
// The two sizes of a benchmark. A measured run (by hand) fills and times the
// full size; the smoke run under CTest (TRO_BENCH_SMOKE set, see smoke-run)
// runs every benchmark once at a small size, so that none can break unseen.

#include <QtGlobal>

namespace BenchSize {

inline bool smoke()
{
    static const bool on = qEnvironmentVariableIsSet("TRO_BENCH_SMOKE");
    return on;
}

// `full` in a measured run, `small` in the smoke run.
inline int pick(int full, int small)
{
    return smoke() ? small : full;
}

// A benchmark's own minimum time, and its fixed count of iterations: once
// in the smoke run.
inline double minTime(double seconds)
{
    return smoke() ? 0.001 : seconds;
}

inline int iterations(int count)
{
    return smoke() ? 1 : count;
}

}
