#!/usr/bin/python3
"""Fixture drawings for the drawing-utility tests, and a compact listing of a saved drawing.

make KIND OUT.dxf [COUNT]   writes a fixture drawing
list IN.dxf                 prints each entity of model and paper space in database order, then
                            the result of ezdxf's audit
"""
import sys

import ezdxf


def add_image(doc, msp):
    definition = doc.add_image_def(filename="plan.png", size_in_pixel=(200, 100))
    return msp.add_image(definition, insert=(10, 20), size_in_units=(40, 20), rotation=30)


def make(kind, path, count):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    if kind in ("image", "image0"):
        image = add_image(doc, msp)
        if kind == "image0":
            image.dxf.image_size = (0, 100)
        msp.add_line((0, 0), (5, 5))
    elif kind == "fit":
        # Control lines from three corners of the image to real-world positions.
        add_image(doc, msp)
        targets = [(1000.5, 2000.25), (1040.5, 2000.25), (1000.5, 2020.25)]
        sources = [(10, 20), (44.6410162, 40), (0, 37.3205081)]
        for source, target in zip(sources, targets):
            msp.add_line(source, target)
    elif kind == "order":
        # LINE i runs from (i, 0) to (i, 1): its start x tells it apart.
        doc.layers.add("locked").lock()
        for i in range(1, 6):
            msp.add_line((i, 0), (i, 1))
        msp.add_line((6, 0), (6, 1), dxfattribs={"layer": "locked"})
        doc.layouts.get("Layout1").add_line((7, 0), (7, 1))
        msp.add_line((8, 0), (8, 1))
        add_image(doc, msp)
    elif kind == "many":
        write_many_lines(doc, path, count)
        return
    elif kind == "manysorted":
        write_many_lines(doc, path, count, sorted_backwards=True)
        return
    else:
        raise SystemExit("unknown kind " + kind)
    doc.saveas(path)


def write_many_lines(doc, path, count, sorted_backwards=False):
    """COUNT lines written as text straight into an empty drawing: ezdxf's objects are too slow
    for a million entities. Sorted backwards, a SORTENTSTABLE of model space lists every line
    with the handle of its mirror in the order."""
    import io
    msp = doc.modelspace()
    owner = msp.block_record_handle
    if sorted_backwards:
        msp.set_redraw_order({})
    stream = io.StringIO()
    doc.write(stream)
    text = stream.getvalue()
    seed = int(doc.header["$HANDSEED"], 16)
    lines = []
    for i in range(count):
        handle = "%X" % (seed + i)
        lines.append("  0\nLINE\n  5\n%s\n330\n%s\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
                     " 10\n%d\n 20\n0.0\n 30\n0.0\n 11\n%d\n 21\n1.0\n 31\n0.0\n" % (handle, owner, i + 1, i + 1))
    marker = "  0\nSECTION\n  2\nENTITIES\n"
    at = text.index(marker) + len(marker)
    text = text[:at] + "".join(lines) + text[at:]
    if sorted_backwards:
        marker = "100\nAcDbSortentsTable\n330\n%s\n" % owner
        assert marker in text
        entries = "".join("331\n%X\n  5\n%X\n" % (seed + i, seed + count - 1 - i) for i in range(count))
        text = text.replace(marker, marker + entries, 1)
    old_seed = "$HANDSEED\n  5\n%s\n" % doc.header["$HANDSEED"]
    assert old_seed in text
    text = text.replace(old_seed, "$HANDSEED\n  5\n%X\n" % (seed + count), 1)
    with open(path, "w", newline="") as out:
        out.write(text)


def describe(entity):
    space = "paper" if entity.dxf.get("paperspace", 0) else "model"
    kind = entity.dxftype()
    layer = entity.dxf.layer
    if kind == "LINE":
        what = "%g" % entity.dxf.start.x
    elif kind == "IMAGE":
        d = entity.dxf
        what = "insert=%.6g,%.6g u=%.6g,%.6g,%.6g v=%.6g,%.6g,%.6g size=%g,%g" % (
            d.insert.x, d.insert.y, d.u_pixel.x, d.u_pixel.y, d.u_pixel.z,
            d.v_pixel.x, d.v_pixel.y, d.v_pixel.z, d.image_size.x, d.image_size.y)
    else:
        what = ""
    return " ".join(part for part in (space, kind, layer, what) if part)


def list_drawing(path):
    doc = ezdxf.readfile(path)
    # Each space lists its entities in database order (the order of the file).
    for layout in [doc.modelspace()] + [l for l in doc.layouts if l.name != "Model"]:
        for e in layout:
            print(describe(e))
    for definition in doc.objects.query("IMAGEDEF"):
        reactors = definition.reactors.get() if definition.reactors else []
        print("IMAGEDEF reactors=%d" % len(reactors))
    auditor = doc.audit()
    print("audit errors=%d" % len(auditor.errors))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 0)
    elif sys.argv[1] == "list":
        list_drawing(sys.argv[2])
