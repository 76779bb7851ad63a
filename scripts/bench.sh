#!/usr/bin/env bash
# Builds and runs the benchmarks, in the default build (what a user builds, RelWithDebInfo) and in
# Release, one after the other; each benchmark names its build in its header. Extra arguments go to
# every benchmark, e.g. --benchmark_filter=Helmert. TARVELIN_BENCH_BUILDS="Release" runs one build.
# At the end one table sets our figures beside the peers' (dxflib, ezdxf, GDAL, and `cat` and the
# mapped file's line count as the machine's limit), with the ratio and the slope over 10^4..10^6.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
builds=(${TARVELIN_BENCH_BUILDS:-RelWithDebInfo Release})
for type in "${builds[@]}"; do
  dir=build-bench-$type
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DTARVELIN_TESTS=OFF -DTARVELIN_BENCH=ON >/dev/null
  cmake --build "$dir" -j "${TARVELIN_JOBS:-$(nproc)}"
  for b in "$dir"/bench/*_bench; do
    [[ -x "$b" ]] || continue
    echo "== $(basename "$b") ($type) =="
    "$b" --benchmark_out="$results/$(basename "$b")-$type.json" --benchmark_out_format=json "$@"
  done
done
# The peers that are programs of their own read the same drawings as dxf_bench.
drawings=()
for n in 10000 100000 1000000; do
  "build-bench-${builds[0]}/bench/dxf_bench" --make-drawing "$n" "$results/mixed_$n.dxf"
  drawings+=("$n=$results/mixed_$n.dxf")
done
/usr/bin/python3 bench/peers.py "$results/peers.json" "${drawings[@]}"
rm -f "$results"/mixed_*.dxf
echo
/usr/bin/python3 bench/table.py "$results"/*.json
# PLOT of large scans and the view's tiles, in whole cadhost processes of the default build.
echo
/usr/bin/python3 bench/rasters.py "build-bench-${builds[0]}/cadhost"
