#pragma once
// The two sizes of a benchmark. A measured run (by hand) fills and times the
// full size; the smoke run under CTest (TRO_BENCH_SMOKE set, see smoke-run)
// runs every benchmark two rounds at a small size, so that none can break
// unseen. Every benchmark file includes it.

#include <QtGlobal>
#include <benchmark/benchmark.h>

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

// A benchmark's own count of iterations: two in the smoke run.
inline int iterations(int count)
{
    return smoke() ? 2 : count;
}

// Every benchmark runs two rounds in the smoke run, whatever its own time or
// count, so that one that works once and fails the next time (a save that
// must read back what it saved, a round that must undo the last) shows in
// the test run. BENCHMARK and BENCHMARK_CAPTURE (below) pass what they
// register through it; a benchmark registered by hand is passed to it.
inline benchmark::internal::Benchmark *rounds(benchmark::internal::Benchmark *b)
{
    return smoke() ? b->Iterations(2) : b;
}

// A benchmark's own least time in milliseconds (->Apply(BenchSize::leastTime<2000>)),
// in a measured run only: a count of rounds and a time cannot both be set.
template <int ms>
void leastTime(benchmark::internal::Benchmark *b)
{
    if (!smoke())
        b->MinTime(ms / 1000.0);
}

}

#undef BENCHMARK
#define BENCHMARK(...)                                                                                  \
    BENCHMARK_PRIVATE_DECLARE(_benchmark_) = ::BenchSize::rounds(::benchmark::internal::RegisterBenchmarkInternal( \
        new ::benchmark::internal::FunctionBenchmark(#__VA_ARGS__, &__VA_ARGS__)))
#undef BENCHMARK_CAPTURE
#define BENCHMARK_CAPTURE(func, test_case_name, ...)                                                    \
    BENCHMARK_PRIVATE_DECLARE(func) = ::BenchSize::rounds(::benchmark::internal::RegisterBenchmarkInternal( \
        new ::benchmark::internal::FunctionBenchmark(#func "/" #test_case_name,                         \
                                                     [](::benchmark::State &st) { func(st, __VA_ARGS__); })))
