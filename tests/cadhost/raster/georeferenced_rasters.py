"""Rasters placed by their own georeference, and where GDAL puts them.

make FOLDER         writes the rasters of the attach tests: plain ones beside world files, and
                    GeoTIFFs with a tie point (PixelIsArea and PixelIsPoint) or a transformation.
corners DXF RASTER  prints the largest distance between a corner of the drawing's last IMAGE
                    and the same corner in gdalinfo's report of the raster.
"""
import json
import os
import subprocess
import sys


def gdal(*args):
    subprocess.run(args, check=True, capture_output=True)


def make(folder):
    os.chdir(folder)
    gdal("gdal_create", "-q", "-of", "GTiff", "-outsize", "40", "20", "-bands", "1", "plain.tif")
    gdal("gdal_create", "-q", "-of", "PNG", "-outsize", "40", "20", "-bands", "1", "plain.png")
    for name in ("rotated.tif", "scan.png", "upper.png", "pngw.png", "damaged.png", "refused.png"):
        source = "plain.tif" if name.endswith(".tif") else "plain.png"
        with open(source, "rb") as i, open(name, "wb") as o:
            o.write(i.read())
    world = {
        "rotated.tfw": "0.4\n0.3\n0.3\n-0.4\n100\n200\n",
        "scan.pgw": "0.5 m\n0\n0\n-0.25\n1000.25\n2000.125\n",
        "upper.WLD": "2\n0\n0\n-2\n-50\n70\n",
        "pngw.pngw": "1\n0\n0\n-1\n5\n5\n",
        "damaged.pgw": "0.5\n0\nzero\n-0.5\n100\n200\n",
        "refused.pgw": "0.5\n0\n0\n-0.5\n100\n200\n",
    }
    for name, text in world.items():
        with open(name, "w") as f:
            f.write(text)
    gdal("gdal_translate", "-q", "-a_ullr", "500", "800", "520", "790", "plain.tif", "tiepoint.tif")
    gdal("gdal_translate", "-q", "-mo", "AREA_OR_POINT=POINT", "tiepoint.tif", "pixel_is_point.tif")
    gdal("gdal_translate", "-q", "rotated.tif", "transformation.tif")  # takes rotated.tfw into its tags
    for leftover in os.listdir("."):
        if leftover.endswith(".aux.xml"):
            os.remove(leftover)


def corners(dxf, raster):
    import ezdxf

    image = ezdxf.readfile(dxf).modelspace().query("IMAGE")[-1]
    insert, u, v = image.dxf.insert, image.dxf.u_pixel, image.dxf.v_pixel
    width, height = image.dxf.image_size.x, image.dxf.image_size.y
    ours = {
        "lowerLeft": insert,
        "lowerRight": insert + u * width,
        "upperLeft": insert + v * height,
        "upperRight": insert + u * width + v * height,
    }
    report = subprocess.run(["gdalinfo", "-json", raster], capture_output=True, text=True, check=True)
    theirs = json.loads(report.stdout)["cornerCoordinates"]
    worst = max(max(abs(ours[k].x - theirs[k][0]), abs(ours[k].y - theirs[k][1])) for k in ours)
    print(f"worst {worst!r}")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        corners(sys.argv[2], sys.argv[3])
