#!/usr/bin/python3
"""make many OUT.dxf COUNT: COUNT images sharing one definition, written as text (ezdxf's objects
are too slow for many): one IMAGE and its IMAGEDEF_REACTOR each, the reactors in the
definition's list."""
import io
import sys

import ezdxf


def make(path, count):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    definition = doc.add_image_def(filename="plan.png", size_in_pixel=(200, 100))
    msp.add_image(definition, insert=(0, 0), size_in_units=(1, 0.5))
    stream = io.StringIO()
    doc.write(stream)
    text = stream.getvalue()
    image = msp[0]
    template_image = text[text.index("  0\nIMAGE\n"):text.index("  0\nENDSEC\n", text.index("  0\nIMAGE\n"))]
    reactor_at = text.index("  0\nIMAGEDEF_REACTOR\n")
    template_reactor = text[reactor_at:text.index("  0\n", reactor_at + 4)]
    seed = int(doc.header["$HANDSEED"], 16)
    image_handle, reactor_handle = image.dxf.handle, image.dxf.image_def_reactor_handle
    images, reactors, listed = [], [], []
    for i in range(1, count):
        h_image, h_reactor = "%X" % (seed + 2 * i), "%X" % (seed + 2 * i + 1)
        images.append(template_image.replace("\n%s\n" % image_handle, "\n%s\n" % h_image)
                      .replace("\n%s\n" % reactor_handle, "\n%s\n" % h_reactor)
                      .replace(" 10\n0.0\n 20\n0.0\n", " 10\n%d.0\n 20\n0.0\n" % i, 1))
        reactors.append(template_reactor.replace("\n%s\n" % image_handle, "\n%s\n" % h_image)
                        .replace("\n%s\n" % reactor_handle, "\n%s\n" % h_reactor))
        listed.append("330\n%s\n" % h_reactor)
    at = text.index("  0\nENDSEC\n", text.index("  0\nIMAGE\n"))
    text = text[:at] + "".join(images) + text[at:]
    at = text.index("  0\nIMAGEDEF_REACTOR\n")
    text = text[:at] + "".join(reactors) + text[at:]
    marker = "330\n%s\n102\n}\n" % reactor_handle
    assert marker in text
    text = text.replace(marker, "330\n%s\n" % reactor_handle + "".join(listed) + "102\n}\n", 1)
    old_seed = "$HANDSEED\n  5\n%s\n" % doc.header["$HANDSEED"]
    text = text.replace(old_seed, "$HANDSEED\n  5\n%X\n" % (seed + 2 * count + 2), 1)
    with open(path, "w", newline="") as out:
        out.write(text)


if __name__ == "__main__":
    make(sys.argv[3], int(sys.argv[4]))
