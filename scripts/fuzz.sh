#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, every source instrumented, ASan and UBSan) and runs each
# for SECONDS (default 60) on its corpus, one core a target, on at most half of the cores.
# Prints per target the executions, the coverage (edges, features) and the findings.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 dxf lisp
# New inputs go to build-fuzz/runs/TARGET/corpus, findings to build-fuzz/runs/TARGET/findings;
# a finding worth keeping is minimised (fuzz_TARGET -minimize_crash=1 FILE) and added to
# tests/fuzz/corpus/TARGET, which the suite replays.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

seconds=${1:-60}
[[ $# -gt 0 ]] && shift
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name%_fuzz}")
  done
fi
for t in "${targets[@]}"; do
  [[ -f tests/fuzz/${t}_fuzz.cpp ]] || { echo "no fuzz target $t (tests/fuzz/${t}_fuzz.cpp)" >&2; exit 2; }
done

cores=$(nproc)
slots=$((cores / 2))
((slots < 1)) && slots=1

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELIN_FUZZ=ON >/dev/null
cmake --build "$build" -j "$slots" --target "${targets[@]/#/fuzz_}"

# One target for the time given. A finding stops libFuzzer, so it is started again on what is
# left of the time; a fault met again (the same sanitizer summary) ends the target, as more
# rounds would only repeat it, and its input is not kept twice. Writes the figures to
# runs/TARGET/summary and one line a finding (summary, input) to runs/TARGET/findings.txt.
run_target() {
  local name=$1 dir=$build/runs/$1 program=$build/tests/fuzz/fuzz_$1
  mkdir -p "$dir/corpus" "$dir/findings"
  : >"$dir/log"
  : >"$dir/findings.txt"
  local end=$((SECONDS + seconds)) executions=0 round=0
  while ((SECONDS < end)); do
    round=$((round + 1))
    local log=$dir/round-$round.log
    "$program" -max_total_time=$((end - SECONDS)) -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/findings/" "$dir/corpus" "tests/fuzz/corpus/$name" >"$log" 2>&1 || true
    cat "$log" >>"$dir/log"
    local n fault input
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    executions=$((executions + ${n:-0}))
    fault=$(grep -m1 '^SUMMARY: ' "$log" | sed 's/^SUMMARY: //' || true)
    input=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
    rm -f "$log"
    [[ -z $input ]] && break # the time ran out
    if grep -qF "${fault:-?}"$'\t' "$dir/findings.txt"; then
      rm -f "$input"
      break
    fi
    printf '%s\t%s\n' "${fault:-?}" "$input" >>"$dir/findings.txt"
  done
  local coverage edges features findings
  coverage=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$dir/log" | tail -1 || true)
  edges=$(awk '{print $2}' <<<"$coverage")
  features=$(awk '{print $4}' <<<"$coverage")
  findings=$(wc -l <"$dir/findings.txt")
  printf '%-12s %12s %8s %9s %9s\n' "$name" "$executions" "${edges:-?}" "${features:-?}" "$findings" >"$dir/summary"
}

echo "== fuzzing ${#targets[@]} targets for ${seconds} s each, ${slots} at a time =="
running=0
for t in "${targets[@]}"; do
  rm -rf "$build/runs/$t/findings"
  run_target "$t" &
  running=$((running + 1))
  if ((running >= slots)); then
    wait -n
    running=$((running - 1))
  fi
done
wait

printf '%-12s %12s %8s %9s %9s\n' target executions edges features findings
status=0
for t in "${targets[@]}"; do
  cat "$build/runs/$t/summary"
  while IFS=$'\t' read -r fault input; do
    echo "  finding: $fault"
    echo "    input: $input"
    status=1
  done <"$build/runs/$t/findings.txt"
done
exit $status
