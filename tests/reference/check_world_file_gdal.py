"""GDAL reads a world file written by the module beside a small image and reports the placement.

For each placement the module writes NAME.tfw beside a GeoTIFF without georeferencing of its own;
gdalinfo's geotransform (upper-left corner of the upper-left pixel, step along a row, step down a
column) must match the placement within the world file's six decimals.
"""
import json
import os
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 40, 30
# origin, uVector, vVector of the host image (origin lower left, vVector upward)
PLACEMENTS = [
    ((100.0, 200.0), (0.5, 0.1), (-0.1, 0.5)),
    ((4512345.678, 5623456.789), (0.25, 0.0), (0.0, 0.25)),
    ((-10.5, 3.25), (2.0, -0.3), (0.4, 1.8)),  # a sheared placement
]


def main():
    tool = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        image = os.path.join(folder, "plan.tif")
        subprocess.run(["gdal_create", "-of", "GTiff", "-outsize", str(WIDTH), str(HEIGHT),
                        "-bands", "1", image], check=True, capture_output=True)
        for (o, u, v) in PLACEMENTS:
            subprocess.run([tool, "tfw", str(HEIGHT), *map(repr, (*o, *u, *v)),
                            os.path.join(folder, "plan.tfw")], check=True)
            info = json.loads(subprocess.run(["gdalinfo", "-json", image], check=True,
                                             capture_output=True, text=True).stdout)
            got = info.get("geoTransform")
            want = [o[0] + HEIGHT * v[0], u[0], -v[0], o[1] + HEIGHT * v[1], u[1], -v[1]]
            if got is None or any(abs(g - w) > 1.5e-6 for g, w in zip(got, want)):
                failures += 1
                print(f"placement {o} {u} {v}: GDAL reports {got}, expected {want}")
    print(f"{len(PLACEMENTS) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
