#!/usr/bin/python3
"""Writes the drawings of the dialog tests into fixtures/ and prints the handles they use.

fit.dxf: an IMAGE of 200 x 100 pixels at (10, 20), one pixel 0.2 units, whose definition names
C:\\Karten\\blatt12.tif, and four LINEs from image features to targets that a Helmert fit
(scale 2, rotation 10 degrees, shift (1000, 2000)) reaches to within a few hundredths.
locked.dxf: fit.dxf with the IMAGE on the locked layer "Plan".
names.dxf: an IMAGE whose definition has a 300-character file name, one whose definition has no
file name at all (no group 1), one of a PNG named relative to the drawing, and one whose file name
has 600 characters, and one named "Łódź.tif", outside Latin-1.
"""
import math
import os

import ezdxf

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")


def fit_drawing(name="fit.dxf", locked=False):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    definition = doc.add_image_def(filename="C:\\Karten\\blatt12.tif", size_in_pixel=(200, 100))
    image = msp.add_image(definition, insert=(10, 20), size_in_units=(40, 20))
    angle = math.radians(10)
    noise = [(0.02, -0.01), (-0.03, 0.02), (0.01, 0.03), (0.0, -0.04)]
    lines = []
    for (px, py), (nx, ny) in zip([(20, 10), (180, 10), (180, 90), (20, 90)], noise):
        sx, sy = 10 + 0.2 * px, 20 + 0.2 * py
        tx = 1000 + 2 * (math.cos(angle) * sx - math.sin(angle) * sy) + nx
        ty = 2000 + 2 * (math.sin(angle) * sx + math.cos(angle) * sy) + ny
        lines.append(msp.add_line((sx, sy), (tx, ty)))
    if locked:
        # Made after the entities, so that they keep fit.dxf's handles.
        doc.layers.add("Plan").lock()
        image.dxf.layer = "Plan"
    doc.saveas(os.path.join(HERE, name))
    print(name, "image", image.dxf.handle, "lines", " ".join(l.dxf.handle for l in lines))


def names_drawing():
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    long_name = "C:\\" + "x" * 287 + "\\blatt.tif"
    long_def = doc.add_image_def(filename=long_name, size_in_pixel=(100, 100))
    long_image = msp.add_image(long_def, insert=(0, 0), size_in_units=(10, 10))
    nameless_def = doc.add_image_def(filename="", size_in_pixel=(100, 100))
    nameless_image = msp.add_image(nameless_def, insert=(50, 0), size_in_units=(10, 10))
    png_def = doc.add_image_def(filename="plan 3.png", size_in_pixel=(100, 100))
    png_image = msp.add_image(png_def, insert=(100, 0), size_in_units=(10, 10))
    longer_def = doc.add_image_def(filename="/srv/" + "o" * 580 + "/blatt.tif", size_in_pixel=(100, 100))
    longer_image = msp.add_image(longer_def, insert=(150, 0), size_in_units=(10, 10))
    polish_def = doc.add_image_def(filename="Łódź.tif", size_in_pixel=(100, 100))
    polish_image = msp.add_image(polish_def, insert=(200, 0), size_in_units=(10, 10))
    path = os.path.join(HERE, "names.dxf")
    doc.saveas(path)
    # ezdxf always writes a file name; the nameless definition is to have none at all.
    with open(path) as f:
        text = f.read()
    marker = "AcDbRasterImageDef\n 90\n0\n  1\n\n"
    assert text.count(marker) == 1
    with open(path, "w") as f:
        f.write(text.replace(marker, "AcDbRasterImageDef\n 90\n0\n"))
    print("names.dxf long", long_image.dxf.handle, "nameless", nameless_image.dxf.handle,
          "png", png_image.dxf.handle, "longer", longer_image.dxf.handle, "polish", polish_image.dxf.handle, "length", len(long_name))


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    fit_drawing()
    fit_drawing("locked.dxf", locked=True)
    names_drawing()
