// Benchmarks of whole cadhost runs: one per drawing size, timed by hand, each a median of the
// number of runs that runsFor gives its size.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>

inline void registerWholeRuns(const char* name, void (*body)(benchmark::State&),
                              std::initializer_list<long> sizes, int (*runsFor)(long)) {
  for (const long objects : sizes)
    benchmark::RegisterBenchmark(name, body)
        ->Arg(objects)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(runsFor(objects));
}
