#!/usr/bin/python3
"""Writes the seed inputs of the fit corpus (corpus/fit beside this script): fit.dxf's image and
lines, and some of the ways to go wrong. The layout is the one fit_fuzz.cpp reads: numbers as a
kind byte and its bytes, the count of lines, a start byte, pairs of action bytes, the last kind."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def real(value):
    return b"\x02" + struct.pack("<d", value)


def huge(units_of_1e9):
    return b"\x03" + struct.pack("<h", units_of_1e9)


def fixture_lines():
    angle = math.radians(10)
    noise = [(0.02, -0.01), (-0.03, 0.02), (0.01, 0.03), (0.0, -0.04)]
    lines = []
    for (px, py), (nx, ny) in zip([(20, 10), (180, 10), (180, 90), (20, 90)], noise):
        sx, sy = 10 + 0.2 * px, 20 + 0.2 * py
        tx = 1000 + 2 * (math.cos(angle) * sx - math.sin(angle) * sy) + nx
        ty = 2000 + 2 * (math.sin(angle) * sx + math.cos(angle) * sy) + ny
        lines.append((sx, sy, tx, ty))
    return lines


def seed(lines, actions=(), last_kind=0, start=0, image=(10, 20, 0.2, 0, 0, 0.2, 200, 100)):
    data = b"".join(real(v) for v in image)
    data += bytes([len(lines)])
    for line in lines:
        data += b"".join(v if isinstance(v, bytes) else real(v) for v in line)
    data += bytes([start])
    for action, detail in actions:
        data += bytes([action, detail])
    return data + bytes([last_kind])


def main():
    folder = os.path.join(HERE, "corpus", "fit")
    os.makedirs(folder, exist_ok=True)
    lines = fixture_lines()
    far = [(huge(30000), huge(-30000), huge(32767), huge(1))] * 4
    seeds = {
        "seed-helmert": seed(lines),
        "seed-two-pairs": seed(lines[:2], last_kind=1),
        "seed-follow-labels-look": seed(lines, [(1, 0), (2, 0), (5, 1)], last_kind=2),
        "seed-delete-repick": seed(lines, [(1, 2), (4, 0x8F), (3, 1), (3, 0)]),
        "seed-eight-far": seed(lines + far, [(0, 2), (7, 31)], last_kind=2),
        "seed-nothing-picked": seed(lines, [(6, 0), (3, 2)], start=3),
        "seed-flat-image": seed(lines, image=(0, 0, 0, 0, 0, 0, 0, 0)),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
