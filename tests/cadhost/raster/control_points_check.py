"""Checks of control points exchanged with QGIS, read with ezdxf and QGIS's own GCP transformer.

imported DXF POINTS     the drawing's last LINEs against the points of a .points file: the start
                        where QGIS's pixel position lies on the drawing's first IMAGE, the end at
                        the map position, disabled points on a frozen layer. Prints
                        "worst D frozen F of N".
same-lines DXF COUNT    the drawing's last COUNT LINEs against the COUNT before them, in order.
                        Prints "worst D".
qgis POINTS KIND DXF    QGIS's Helmert (KIND e) or affine (KIND p) fit of the .points file against
                        the placement of the drawing's first IMAGE, at the image's corners and
                        inside it. Prints "worst D relative R".
"""
import csv
import sys

import ezdxf


def points_of(path):
    rows = [r for r in csv.reader(open(path)) if r and not r[0].startswith("#")]
    header, rows = rows[0], rows[1:]
    column = {name.strip(): i for i, name in enumerate(header)}
    sx = column.get("sourceX", column.get("pixelX"))
    sy = column.get("sourceY", column.get("pixelY"))
    return [(float(r[column["mapX"]]), float(r[column["mapY"]]), float(r[sx]), float(r[sy]),
             r[column["enable"]].strip() == "1" if "enable" in column else True) for r in rows]


def image_of(doc):
    image = doc.modelspace().query("IMAGE")[0]
    return image.dxf.insert, image.dxf.u_pixel, image.dxf.v_pixel, image.dxf.image_size


def on_image(image, px, py):
    insert, u, v, size = image
    return insert + u * px + v * (size.y + py)



def imported(dxf, points_file):
    doc = ezdxf.readfile(dxf)
    points = points_of(points_file)
    lines = [e for e in doc.modelspace() if e.dxftype() == "LINE"][-len(points):]
    image = image_of(doc)
    worst, frozen = 0.0, 0
    for line, (mx, my, px, py, enabled) in zip(lines, points):
        start = on_image(image, px, py)
        worst = max(worst, (line.dxf.start - start).magnitude, abs(line.dxf.end.x - mx), abs(line.dxf.end.y - my))
        layer = doc.layers.get(line.dxf.layer)
        if layer.is_frozen():
            frozen += 1
        if layer.is_frozen() == enabled:
            print(f"line {line.dxf.handle} on layer {line.dxf.layer} for a point enabled={enabled}")
    print(f"worst {worst!r} frozen {frozen} of {len(lines)}")


def same_lines(dxf, count):
    lines = [e for e in ezdxf.readfile(dxf).modelspace() if e.dxftype() == "LINE"]
    old, new = lines[-2 * count:-count], lines[-count:]
    worst = max(max((a.dxf.start - b.dxf.start).magnitude, (a.dxf.end - b.dxf.end).magnitude) for a, b in zip(old, new))
    print(f"worst {worst!r}")


def qgis(points_file, kind, dxf):
    from qgis.analysis import QgsGcpTransformerInterface as T
    from qgis.core import QgsPointXY

    points = [p for p in points_of(points_file) if p[4]]
    method = T.TransformMethod.Helmert if kind == "e" else T.TransformMethod.PolynomialOrder1
    transformer = T.create(method)
    if not transformer.updateParametersFromGcps([QgsPointXY(p[2], p[3]) for p in points],
                                                [QgsPointXY(p[0], p[1]) for p in points], False):
        print("QGIS cannot fit the points")
        return
    image = image_of(ezdxf.readfile(dxf))
    width, height = image[3].x, image[3].y
    worst, magnitude = 0.0, 0.0
    for px, py in ((0, 0), (width, 0), (0, -height), (width, -height), (width / 3, -height / 7)):
        ok, qx, qy = transformer.transform(px, py, False)
        ours = on_image(image, px, py)
        worst = max(worst, abs(ours.x - qx), abs(ours.y - qy))
        magnitude = max(magnitude, abs(qx), abs(qy))
    print(f"worst {worst!r} relative {worst / magnitude!r}")


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "imported":
        imported(sys.argv[2], sys.argv[3])
    elif what == "same-lines":
        same_lines(sys.argv[2], int(sys.argv[3]))
    else:
        qgis(sys.argv[2], sys.argv[3], sys.argv[4])
