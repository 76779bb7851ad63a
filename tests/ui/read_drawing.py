#!/usr/bin/python3
"""Prints what the dialog tests check in a saved drawing, one entity of model space a line:

IMAGE insert-x insert-y u-x u-y v-x v-y
LINE start-x start-y end-x end-y
TEXT x y height text
AUDIT number-of-errors
"""
import sys

import ezdxf


def main(path):
    doc = ezdxf.readfile(path)
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "IMAGE":
            i, u, v = e.dxf.insert, e.dxf.u_pixel, e.dxf.v_pixel
            print("IMAGE %.6f %.6f %.9f %.9f %.9f %.9f" % (i.x, i.y, u.x, u.y, v.x, v.y))
        elif kind == "LINE":
            s, t = e.dxf.start, e.dxf.end
            print("LINE %.6f %.6f %.6f %.6f" % (s.x, s.y, t.x, t.y))
        elif kind == "TEXT":
            p = e.dxf.insert
            print("TEXT %.6f %.6f %.6f %s" % (p.x, p.y, e.dxf.height, e.dxf.text))
    auditor = doc.audit()
    print("AUDIT %d" % len(auditor.errors))


if __name__ == "__main__":
    main(sys.argv[1])
