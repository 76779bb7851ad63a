#!/usr/bin/env bash
# The main job on the bundled example: opens examples/sample.dxf in cadhost, lists every object
# and saves a copy of the drawing. Installs what is missing and builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target cadhost Tarvelin

out=build/example
mkdir -p "$out"
script="$out/list-and-save.scr"
printf 'LIST\nALL\n\n' > "$script"
copy="$out/sample-copy.dxf"
./build/cadhost examples/sample.dxf --script "$script" --save-as "$copy"
echo
echo "The copy of the drawing is $(realpath "$copy")"
