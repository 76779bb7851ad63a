#!/usr/bin/env bash
# The main job on the bundled example: a scanned map sheet (examples/scan.tif) attached roughly
# in examples/scan.dxf, with control lines from its grid crosses to their national-grid
# coordinates. cadhost runs the whole fit from examples/fit.scr: a plot before, the three kinds
# of fit in turn, a world file and a report, the fit confirmed with the lines followed and the
# targets labelled, a plot after, the drawing saved. Installs what is missing and builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target cadhost Tarvelin

# The work happens in a folder of its own; the example files stay as they are.
out=build/example
rm -rf "$out"
mkdir -p "$out"
cp examples/scan.dxf examples/scan.tif "$out"/
cd "$out"
"$root/build/cadhost" scan.dxf --load "$root/build/Tarvelin.arx" --registry registry.reg \
  --script "$root/examples/fit.scr"

echo
echo "== checks =="
/usr/bin/python3 "$root/examples/check_fit.py" . "$root/examples/scan-truth.txt"

here=$(pwd)
echo
echo "The fitted drawing:  $here/scan-fitted.dxf"
echo "The world file:      $here/scan.tfw (beside its scan, $here/scan.tif)"
echo "The report:          $here/scan.rep"
echo "The plot before:     $here/scan-before.svg"
echo "The plot after:      $here/scan-after.svg"
echo "Open the plots in a web browser."
