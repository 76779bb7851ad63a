#!/usr/bin/python3
"""Makes the bundled example: a scanned map sheet with grid crosses at known national-grid
coordinates (scan.tif), and a drawing (scan.dxf) with the scan attached roughly and one control
line from each cross to its true coordinates.

The scan is slightly rotated and scaled differently along its two axes, as a real scan is, and
its crosses carry a little drawing and picking noise. The numbers used are written to
scan-truth.txt so that a fit can be checked against them. Run it from anywhere; it writes beside
itself, and the scan and the lines come out the same every time."""
import math
import os

import ezdxf
import numpy as np
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))

# The scan: pixels, and where pixel (x, y) lands (y counted up from the bottom edge):
#   E = E0 + MX cos(PHI) x - MY sin(PHI) y,   N = N0 + MX sin(PHI) x + MY cos(PHI) y
WIDTH, HEIGHT = 1000, 800
E0, N0 = 3520030.0, 5800050.0
MX, MY = 0.5030, 0.4970          # metres per pixel along the scan's two axes
PHI = math.radians(0.85)        # the sheet lay a little askew on the scanner
GRID = 100.0                    # metres between grid crosses
CROSS_NOISE = 0.35              # pixels: how far a printed cross is off its true place
PICK_NOISE = 0.15               # pixels: how far a picked line start is off the printed cross

# The rough placement a user gives when attaching: a round origin, a nominal scale, no rotation.
ROUGH_ORIGIN = (3520000.0, 5800000.0)
ROUGH_SCALE = 0.5

SUPER = 4                       # drawn at four times the size, then averaged down: sub-pixel crosses


def world_to_pixel(e, n):
    """Inverse of the scan's mapping: continuous pixel position (x right, y up)."""
    de, dn = e - E0, n - N0
    c, s = math.cos(PHI), math.sin(PHI)
    return (c * de + s * dn) / MX, (-s * de + c * dn) / MY


def pixel_to_world(x, y):
    c, s = math.cos(PHI), math.sin(PHI)
    return E0 + MX * c * x - MY * s * y, N0 + MX * s * x + MY * c * y


def to_canvas(x, y):
    """Continuous pixel position into the coordinates of the large canvas (y down)."""
    return SUPER * x - 0.5, SUPER * (HEIGHT - y) - 0.5


def grid_crosses():
    crosses = []
    for e in np.arange(3520100.0, 3520500.0 + 1, GRID):
        for n in np.arange(5800100.0, 5800400.0 + 1, GRID):
            x, y = world_to_pixel(e, n)
            if 30 < x < WIDTH - 30 and 30 < y < HEIGHT - 30:
                crosses.append((float(e), float(n)))
    return crosses


def draw_map(rng, printed):
    canvas = Image.new("RGB", (WIDTH * SUPER, HEIGHT * SUPER), (246, 241, 226))
    draw = ImageDraw.Draw(canvas)

    def world_line(points, fill, width):
        draw.line([to_canvas(*world_to_pixel(e, n)) for e, n in points], fill=fill, width=width * SUPER,
                  joint="curve")

    # A river, a few roads, fields and houses: something to look at, in map colours.
    t = np.linspace(0, 1, 60)
    river = [(3520000 + 520 * v, 5800330 - 140 * v + 25 * math.sin(9 * v)) for v in t]
    world_line(river, (150, 190, 225), 9)
    world_line([(3520000, 5800180), (3520530, 5800230)], (205, 120, 70), 5)
    world_line([(3520260, 5800030), (3520300, 5800430)], (205, 120, 70), 4)
    world_line([(3520060, 5800060), (3520150, 5800150), (3520160, 5800300)], (160, 160, 160), 3)
    for _ in range(26):
        e = 3520040 + rng.uniform(0, 440)
        n = 5800070 + rng.uniform(0, 330)
        w, h = rng.uniform(8, 18), rng.uniform(8, 16)
        corners = [(e, n), (e + w, n), (e + w, n + h), (e, n + h)]
        draw.polygon([to_canvas(*world_to_pixel(*c)) for c in corners], fill=(180, 90, 80),
                     outline=(90, 40, 40))
    for k in range(9):  # contour lines
        pts = [(3520000 + 530 * v, 5800060 + 38 * k + 12 * math.sin(6 * v + k)) for v in t]
        world_line(pts, (190, 150, 110), 1)

    # The grid crosses with their labels, printed a little off their true places.
    font = ImageFont.load_default()
    arm = 9 * SUPER
    for (e, n), (x, y) in printed:
        cx, cy = to_canvas(x, y)
        draw.line([(cx - arm, cy), (cx + arm, cy)], fill=(0, 0, 0), width=SUPER)
        draw.line([(cx, cy - arm), (cx, cy + arm)], fill=(0, 0, 0), width=SUPER)
        label = "%d / %d" % (int(e) % 10000, int(n) % 10000)
        small = Image.new("L", (60, 12), 0)
        ImageDraw.Draw(small).text((0, 0), label, fill=255, font=font)
        big = small.resize((60 * SUPER, 12 * SUPER), Image.NEAREST)
        canvas.paste((20, 20, 20), (int(cx + 3 * SUPER), int(cy + 3 * SUPER)), big)

    scan = canvas.resize((WIDTH, HEIGHT), Image.BOX)
    # Paper grain and scanner noise.
    pixels = np.asarray(scan).astype(np.int16)
    pixels += rng.normal(0, 1.0, pixels.shape).round().astype(np.int16)
    return Image.fromarray(np.clip(pixels, 0, 255).astype(np.uint8), "RGB")


def main():
    rng = np.random.default_rng(20261218)
    crosses = grid_crosses()
    printed = []
    for e, n in crosses:
        x, y = world_to_pixel(e, n)
        printed.append(((e, n), (x + rng.normal(0, CROSS_NOISE), y + rng.normal(0, CROSS_NOISE))))

    draw_map(rng, printed).save(os.path.join(HERE, "scan.tif"), compression="tiff_adobe_deflate")

    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 6  # metres
    doc.layers.add("Passpunkte", color=1)
    msp = doc.modelspace()
    image_def = doc.add_image_def(filename="scan.tif", size_in_pixel=(WIDTH, HEIGHT))
    msp.add_image(image_def, insert=ROUGH_ORIGIN, size_in_units=(WIDTH * ROUGH_SCALE, HEIGHT * ROUGH_SCALE))
    for (e, n), (x, y) in printed:
        # The user clicks the printed cross in the roughly placed scan and draws to the true place.
        px, py = x + rng.normal(0, PICK_NOISE), y + rng.normal(0, PICK_NOISE)
        start = (ROUGH_ORIGIN[0] + ROUGH_SCALE * px, ROUGH_ORIGIN[1] + ROUGH_SCALE * py)
        msp.add_line(start, (e, n), dxfattribs={"layer": "Passpunkte"})
    doc.saveas(os.path.join(HERE, "scan.dxf"))

    with open(os.path.join(HERE, "scan-truth.txt"), "w") as f:
        f.write("# How scan.tif was made: pixel (x, y), y up from the bottom edge, lands on\n")
        f.write("# E = E0 + MX cos(PHI) x - MY sin(PHI) y, N = N0 + MX sin(PHI) x + MY cos(PHI) y\n")
        f.write("E0 %.4f\nN0 %.4f\nMX %.6f\nMY %.6f\nPHI_DEGREES %.6f\n" % (E0, N0, MX, MY, math.degrees(PHI)))
        f.write("CROSSES %d\nCROSS_NOISE_PIXELS %.2f\nPICK_NOISE_PIXELS %.2f\n" % (len(crosses), CROSS_NOISE,
                                                                                 PICK_NOISE))


if __name__ == "__main__":
    main()
