#!/usr/bin/python3
"""Writes examples/sample.dxf: a small plan with a few lines, a circle and a label."""
import pathlib

import ezdxf

doc = ezdxf.new("R2000")
doc.header["$HANDSEED"] = "100"
doc.layers.add("Plan", color=7)
doc.layers.add("Beschriftung", color=3)
msp = doc.modelspace()
for start, end in [((0, 0), (100, 0)), ((100, 0), (100, 60)), ((100, 60), (0, 60)), ((0, 60), (0, 0))]:
    msp.add_line(start, end, dxfattribs={"layer": "Plan"})
msp.add_circle((50, 30), 10, dxfattribs={"layer": "Plan"})
msp.add_text("Lageplan", dxfattribs={"layer": "Beschriftung", "height": 2.5, "insert": (5, 65)})
doc.saveas(pathlib.Path(__file__).with_name("sample.dxf"))
