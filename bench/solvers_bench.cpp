// The three solvers on 10 to 10^6 control pairs, and GDAL's affine GCP fit on the same pairs.
// Counters: seconds per pair, and the heap allocations made per call (the solvers make none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

#include "transform/solvers.h"

// GDAL's header is on the include path exactly when the build links GDAL.
#if __has_include(<gdal.h>)
#include <gdal.h>
#define TARVELIN_BENCH_GDAL 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TARVELIN_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVELIN_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef TARVELIN_COUNT_ALLOCATIONS
#define TARVELIN_COUNT_ALLOCATIONS 1
#endif

// Every heap allocation of the process is counted: operator new, and GDAL, end in malloc too.
// Under AddressSanitizer, which owns malloc, nothing is counted.
namespace {
long allocations = 0;
}

#if TARVELIN_COUNT_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size) {
  ++allocations;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  ++allocations;
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  ++allocations;
  return __libc_realloc(p, size);
}
}
#endif

namespace {

// Pairs as a scanned sheet would give them: 10000 x 8000 pixels onto national grid coordinates.
struct Pairs {
  std::vector<PointRow> image, target; // row 0 is scratch
  int count;
};

// Made once per size; a deque keeps the sets handed out where they are when it grows.
const Pairs& pairs(int n) {
  static std::deque<Pairs> made;
  for (const Pairs& p : made)
    if (p.count == n) return p;
  std::mt19937_64 random(n);
  std::uniform_real_distribution<double> x(0, 10000), y(0, 8000);
  std::normal_distribution<double> noise(0, 0.03);
  Pairs p{{PointRow{}}, {PointRow{}}, n};
  for (int i = 0; i < n; ++i) {
    const double px = x(random), py = y(random);
    p.image.push_back({px, py, 0});
    p.target.push_back({4512345.0 + 0.246 * px - 0.021 * py + noise(random),
                        5623456.0 + 0.022 * px + 0.251 * py + noise(random), 0});
  }
  made.push_back(std::move(p));
  return made.back();
}

// allocationsInOneCall is counted around a single call outside the timed loop, where the
// framework's own bookkeeping does not mix in.
void perPair(benchmark::State& state, long allocationsInOneCall) {
  const double n = static_cast<double>(state.range(0));
  state.counters["per_pair"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocations"] = static_cast<double>(allocationsInOneCall);
}

template <bool (*Solve)(const PointRow*, const PointRow*, ImagePlacement*, int)>
void solver(benchmark::State& state) {
  const Pairs& p = pairs(static_cast<int>(state.range(0)));
  ImagePlacement placement;
  const long before = allocations;
  benchmark::DoNotOptimize(Solve(p.image.data(), p.target.data(), &placement, p.count));
  const long made = allocations - before;
  for (auto _ : state) {
    bool solved = Solve(p.image.data(), p.target.data(), &placement, p.count);
    benchmark::DoNotOptimize(solved);
    benchmark::DoNotOptimize(placement);
  }
  perPair(state, made);
}

#if TARVELIN_BENCH_GDAL
void gdalAffine(benchmark::State& state) {
  const Pairs& p = pairs(static_cast<int>(state.range(0)));
  std::vector<GDAL_GCP> gcps(p.count);
  for (int i = 0; i < p.count; ++i) {
    // GDAL counts lines downward; a sheet of 8000 lines.
    gcps[i] = GDAL_GCP{nullptr, nullptr, p.image[i + 1].x, 8000 - p.image[i + 1].y,
                       p.target[i + 1].x, p.target[i + 1].y, 0};
  }
  double geoTransform[6];
  const long before = allocations;
  benchmark::DoNotOptimize(GDALGCPsToGeoTransform(p.count, gcps.data(), geoTransform, TRUE));
  const long made = allocations - before;
  for (auto _ : state) {
    int fitted = GDALGCPsToGeoTransform(p.count, gcps.data(), geoTransform, TRUE);
    benchmark::DoNotOptimize(fitted);
    benchmark::DoNotOptimize(geoTransform);
  }
  perPair(state, made);
  // Both are least-squares affine fits: report how far apart their U vectors lie.
  ImagePlacement ours;
  solveAffine(p.image.data(), p.target.data(), &ours, p.count);
  state.counters["u_difference"] =
      std::hypot(ours.uVector.x - geoTransform[1], ours.uVector.y - geoTransform[4]);
}
#endif

void sizes(benchmark::internal::Benchmark* b) {
  for (int n = 10; n <= 1000000; n *= 10) b->Arg(n);
}

BENCHMARK(solver<solveHelmert>)->Name("helmert")->Apply(sizes);
BENCHMARK(solver<solveAffine>)->Name("affine")->Apply(sizes);
BENCHMARK(solver<solveScaledXY>)->Name("scaled_xy")->Apply(sizes);
#if TARVELIN_BENCH_GDAL
BENCHMARK(gdalAffine)->Name("gdal_affine_gcps")->Apply(sizes);
#endif

} // namespace

BENCHMARK_MAIN();
