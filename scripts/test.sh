#!/usr/bin/env bash
# Builds everything, runs the whole suite, runs it again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and once more built with clang. The suite includes the replay of
# the fuzz corpora; the first build builds the benchmarks too (without running them), so they
# cannot break unseen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=${TARVELIN_JOBS:-$(nproc)}
status=0

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs") || status=1
}

echo "== build and test =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELIN_WERROR=ON -DTARVELIN_BENCH=ON
echo "== build and test under AddressSanitizer + UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DTARVELIN_SANITIZE=ON -DTARVELIN_WERROR=ON
echo "== build and test with clang =="
run_suite build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELIN_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

exit $status
