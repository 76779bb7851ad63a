"""GDAL reads a world file written by the module beside a small image and reports the placement.

For each placement the module writes the world file beside a GeoTIFF (plan.tfw) and a PNG
(plan.pgw, the name GDAL looks for beside a PNG), neither with georeferencing of its own;
gdalinfo's geotransform (upper-left corner of the upper-left pixel, step along a row, step down a
column) must match the placement within the rounding of the world file's ten decimals.
Then hand-made world files in the forms that other programs write (units or comments after the
numbers, decimal commas, hexadecimal numbers, blank lines, CR LF) are read by both, and the module
must read the placement that GDAL reports.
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
    ((13.4, 52.5), (1 / 3600, 0.0), (0.0, 1 / 3600)),  # degrees, one-second pixels
]

# World files as people and other programs leave them; GDAL reads each line's leading number.
HAND_MADE = [
    b"0.5 m\n0.1 m\n0.1\n-0.5\n100.25 ; x of the first pixel\n699.75 ; y\n",
    b"0,5\n0,1\n0,1\n-0,5\n3,520,000.3\n5623456,25\n",
    b"0x1p-1\n0x0.1p0\n0.1\n-0x1p-1\n0.3\n699.8\n",
    b"\r\n0.5\r\n\r\n0.1\r\n0.1\r\n-0.5e\r\n  0.3\t\r\n699.8\r\nsix lines are enough\r\n",
]


def main():
    tool = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        tiff = os.path.join(folder, "plan.tif")
        png = os.path.join(folder, "plan.png")
        subprocess.run(["gdal_create", "-of", "GTiff", "-outsize", str(WIDTH), str(HEIGHT),
                        "-bands", "1", tiff], check=True, capture_output=True)
        subprocess.run(["gdal_translate", "-of", "PNG", tiff, png], check=True, capture_output=True)
        checks = 0
        for image, world in ((tiff, "plan.tfw"), (png, "plan.pgw")):
            for (o, u, v) in PLACEMENTS:
                checks += 1
                subprocess.run([tool, "tfw", str(HEIGHT), *map(repr, (*o, *u, *v)),
                                os.path.join(folder, world)], check=True)
                info = json.loads(subprocess.run(["gdalinfo", "-json", image], check=True,
                                                 capture_output=True, text=True).stdout)
                got = info.get("geoTransform")
                want = [o[0] + HEIGHT * v[0], u[0], -v[0], o[1] + HEIGHT * v[1], u[1], -v[1]]
                if got is None or any(abs(g - w) > 1e-10 + 1e-15 * abs(w) for g, w in zip(got, want)):
                    failures += 1
                    print(f"{world}, placement {o} {u} {v}: GDAL reports {got}, expected {want}")
        for text in HAND_MADE:
            checks += 1
            with open(os.path.join(folder, "plan.pgw"), "wb") as out:
                out.write(text)
            info = json.loads(subprocess.run(["gdalinfo", "-json", png], check=True,
                                             capture_output=True, text=True).stdout)
            g = info.get("geoTransform")
            read = subprocess.run([tool, "readtfw", str(HEIGHT), os.path.join(folder, "plan.pgw")],
                                  capture_output=True, text=True)
            if g is None or read.returncode != 0:
                failures += 1
                print(f"{text!r}: GDAL reports {g}, the module read {read.stdout.strip() or 'nothing'}")
                continue
            ox, oy, ux, uy, vx, vy = map(float, read.stdout.split())
            ours = [ox + HEIGHT * vx, ux, -vx, oy + HEIGHT * vy, uy, -vy]
            if any(abs(a - b) > 1e-9 * (1 + abs(b)) for a, b in zip(ours, g)):
                failures += 1
                print(f"{text!r}: GDAL reports {g}, the module read {ours}")
    print(f"{checks - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
