#!/usr/bin/python3
"""Checks the result of the example fit in a folder: the fitted drawing, the world file beside
the scan, the report and the two plots.

  check_fit.py FOLDER TRUTH

Prints what it compares and ends with status 1 if something is off: the XY-scaled fit must
recover the scan's two scales and its rotation within the crosses' noise, GDAL must place the
scan's corners where the fitted IMAGE has them, ezdxf's audit must find no error, and the after
plot must show the labels."""
import json
import math
import os
import subprocess
import sys

import ezdxf


def read_truth(path):
    truth = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            key, value = line.split()
            truth[key] = float(value)
    return truth


def main(folder, truth_path):
    truth = read_truth(truth_path)
    failures = []

    def check(what, ok, detail):
        print("%-4s %s: %s" % ("ok" if ok else "FAIL", what, detail))
        if not ok:
            failures.append(what)

    doc = ezdxf.readfile(os.path.join(folder, "scan-fitted.dxf"))
    auditor = doc.audit()
    check("ezdxf audit", not auditor.errors, "%d errors" % len(auditor.errors))
    image = doc.modelspace().query("IMAGE").first
    u, v, origin = image.dxf.u_pixel, image.dxf.v_pixel, image.dxf.insert
    width, height = image.dxf.image_size.x, image.dxf.image_size.y
    mx, my = u.magnitude, v.magnitude
    phi = math.degrees(math.atan2(u.y, u.x))
    # The crosses' noise of a few tenths of a pixel over some 400 pixels between the outer
    # crosses allows about 0.1 % in a scale and a few hundredths of a degree in the rotation.
    check("scale along the scan's x axis", abs(mx / truth["MX"] - 1) < 1.5e-3,
          "%.6f m/pixel, made with %.6f" % (mx, truth["MX"]))
    check("scale along the scan's y axis", abs(my / truth["MY"] - 1) < 1.5e-3,
          "%.6f m/pixel, made with %.6f" % (my, truth["MY"]))
    check("rotation", abs(phi - truth["PHI_DEGREES"]) < 0.05,
          "%.4f degrees, made with %.4f" % (phi, truth["PHI_DEGREES"]))
    check("U and V perpendicular", abs(u.x * v.x + u.y * v.y) < 1e-9 * mx * my, "U.V = %.3g" % (u.x * v.x + u.y * v.y))

    # GDAL reads scan.tfw beside scan.tif: its corners are the fitted image's corners.
    info = json.loads(subprocess.run(["gdalinfo", "-json", os.path.join(folder, "scan.tif")], check=True,
                                     capture_output=True, text=True).stdout)
    corners = info["cornerCoordinates"]

    def at(x, y):
        return (origin.x + x * u.x + y * v.x, origin.y + x * u.y + y * v.y)

    drawing = {"lowerLeft": at(0, 0), "lowerRight": at(width, 0), "upperRight": at(width, height),
               "upperLeft": at(0, height)}
    worst = max(math.dist(corners[name], drawing[name]) for name in drawing)
    # The world file carries six decimals: over a thousand pixels that is a millimetre at most.
    check("GDAL corners from the world file", worst < 0.005, "largest difference %.4f m" % worst)

    with open(os.path.join(folder, "scan.rep"), "rb") as f:
        report = f.read()
    check("report written", b"XY-Skaliert" in report, "%d bytes" % len(report))

    labels = len(doc.modelspace().query("TEXT"))
    lines = len(doc.modelspace().query("LINE"))
    check("labels at the targets", labels == lines > 0, "%d labels for %d lines" % (labels, lines))
    with open(os.path.join(folder, "scan-before.svg")) as f:
        before = f.read()
    with open(os.path.join(folder, "scan-after.svg")) as f:
        after = f.read()
    check("plots show the scan", "data:image/png;base64," in before and "data:image/png;base64," in after,
          "embedded in both plots")
    check("after plot shows the labels", after.count("</text>") >= before.count("</text>") + labels,
          "%d texts more than before" % (after.count("</text>") - before.count("</text>")))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
