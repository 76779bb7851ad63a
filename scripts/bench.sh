#!/usr/bin/env bash
# Builds and runs the benchmarks, in the default build (what a user builds, RelWithDebInfo) and in
# Release, one after the other; each benchmark names its build in its header. Extra arguments go to
# every benchmark, e.g. --benchmark_filter=Helmert. TARVELIN_BENCH_BUILDS="Release" runs one build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
for type in ${TARVELIN_BENCH_BUILDS:-RelWithDebInfo Release}; do
  dir=build-bench-$type
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DTARVELIN_TESTS=OFF -DTARVELIN_BENCH=ON >/dev/null
  cmake --build "$dir" -j "$(nproc)"
  for b in "$dir"/bench/*_bench; do
    [[ -x "$b" ]] || continue
    echo "== $(basename "$b") ($type) =="
    "$b" "$@"
  done
done
