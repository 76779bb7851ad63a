#!/usr/bin/env bash
# Builds and runs the benchmarks (optimised build). Extra arguments go to every benchmark,
# e.g. --benchmark_filter=Helmert.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELIN_TESTS=OFF -DTARVELIN_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)"
for b in build-bench/bench/*_bench; do
  [[ -x "$b" ]] || continue
  echo "== $(basename "$b") =="
  "$b" "$@"
done
