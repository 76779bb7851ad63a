#!/usr/bin/python3
"""Writes the seed inputs of the raster and DXF-load corpora: tiny raster files of each format
cadhost reads, and binary DXF files (with one ASCII file) of three versions. Run it from any
folder; the files land in corpus/raster and corpus/dxfload beside this script."""
import os

import ezdxf
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def rasters(folder):
    image = Image.new("RGB", (3, 2), (200, 30, 60))
    image.putpixel((1, 1), (0, 0, 255))
    image.save(os.path.join(folder, "seed-small.png"))
    image.save(os.path.join(folder, "seed-small.jpg"), quality=50)
    image.save(os.path.join(folder, "seed-small.bmp"))
    image.save(os.path.join(folder, "seed-small.tif"))
    image.save(os.path.join(folder, "seed-small-lzw.tif"), compression="tiff_lzw")
    Image.new("L", (4, 3), 128).save(os.path.join(folder, "seed-grey-packbits.tif"), compression="packbits")
    Image.new("1", (9, 2), 1).save(os.path.join(folder, "seed-bilevel.tif"))


def drawings(folder):
    for version in ("R12", "R2000", "R2018"):
        doc = ezdxf.new(version)
        msp = doc.modelspace()
        msp.add_line((0, 0), (10, 5))
        msp.add_circle((3, 3), 2)
        msp.add_text("Grüße", dxfattribs={"layer": "TEXT"})
        if version != "R12":
            msp.add_lwpolyline([(0, 0), (1, 1), (2, 0)])
        doc.saveas(os.path.join(folder, f"seed-{version.lower()}-binary.dxf"), fmt="bin")
        if version == "R12":
            doc.saveas(os.path.join(folder, "seed-r12-ascii.dxf"))


if __name__ == "__main__":
    for name, make in (("raster", rasters), ("dxfload", drawings)):
        folder = os.path.join(HERE, "corpus", name)
        os.makedirs(folder, exist_ok=True)
        make(folder)
