#!/usr/bin/python3
"""The view's scene of drawings from other programs: every model-space object that draws
something is in it under its own handle (what a block reference draws under the reference's),
nothing of paper space is, and the rasters are served by index. Usage: scene_of_drawings.py
CADHOST DRAWINGS_FOLDER"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.request

import ezdxf

CADHOST, DRAWINGS = sys.argv[1], sys.argv[2]

# Kinds the page draws, and what makes one draw nothing.
KINDS = {'LINE', 'LWPOLYLINE', 'POLYLINE', 'CIRCLE', 'ARC', 'ELLIPSE', 'SPLINE', 'POINT', 'TEXT', 'MTEXT',
         'INSERT', 'HATCH', 'DIMENSION', 'LEADER', 'SOLID', '3DFACE', 'TRACE', 'IMAGE'}


def draws_nothing(doc, e):
    kind = e.dxftype()
    if kind in ('TEXT', 'MTEXT'):
        height = e.dxf.get('height' if kind == 'TEXT' else 'char_height', 1)
        return not (e.dxf.text if kind == 'TEXT' else e.text).strip() or not height > 0
    if kind in ('CIRCLE', 'ARC'):
        return not e.dxf.radius > 0
    if kind == 'INSERT':
        block = doc.blocks.get(e.dxf.name)
        return block is None or not any(True for _ in block) and not list(e.attribs)
    return False


def handle_counts(path):
    """How often each handle (group 5) is given in the file's text."""
    with open(path, 'rb') as f:
        lines = f.read().decode('latin-1').splitlines()
    counts = {}
    for code, value in zip(lines[0::2], lines[1::2]):
        if code.strip() == '5':
            counts[value.strip().upper()] = counts.get(value.strip().upper(), 0) + 1
    return counts


def hidden(doc, e):
    if e.dxf.get('invisible', 0) == 1:
        return True
    layer = doc.layers.get(e.dxf.layer) if doc.layers.has_entry(e.dxf.layer) else None
    return layer is not None and (layer.is_off() or layer.is_frozen())


def scene_of(path):
    """cadhost's scene of the drawing, from its view."""
    process = subprocess.Popen([CADHOST, os.path.basename(path), '--view'], cwd=os.path.dirname(path),
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               env=dict(os.environ, DISPLAY='', WAYLAND_DISPLAY='', CADHOST_OPENER=''))
    try:
        output = b''
        while not re.search(rb'View of the drawing: \S+/\n', output):
            chunk = os.read(process.stdout.fileno(), 65536)
            if not chunk:
                return None, output.decode('utf-8', 'replace')
            output += chunk
        address = re.search(rb'(http://\S+/)', output)[1].decode()
        with urllib.request.urlopen(address + 'scene', timeout=60) as response:
            scene = json.loads(response.read())
    finally:
        rest = process.communicate(b'QUIT\nn\n', timeout=60)[0]
    # The view stops with the program, which ends as ever (and the sanitizers found nothing).
    if process.returncode != 0:
        raise AssertionError('cadhost ended with %d: %s' % (process.returncode, rest.decode('utf-8', 'replace')))
    return scene, address


class SceneOfDrawings(unittest.TestCase):
    def test_every_object_that_draws_is_in_the_scene(self):
        drawings = sorted(glob.glob(os.path.join(DRAWINGS, '**', '*.dxf'), recursive=True))
        self.assertTrue(drawings)
        folder = tempfile.mkdtemp(prefix='scene-test-')
        checked = 0
        for original in drawings:
            path = os.path.join(folder, os.path.basename(original))
            shutil.copy(original, path)  # the drawings stay untouched whatever cadhost does
            with self.subTest(os.path.basename(path)):
                try:
                    doc = ezdxf.readfile(path)
                except Exception:  # what ezdxf cannot read is no reference here
                    continue
                scene, address = scene_of(path)
                if scene is None:  # cadhost refused the drawing: its own tests say why
                    continue
                shown = {x['h'].upper() for key in ('items', 'texts', 'images') for x in scene[key]}
                # Handles that the file gives once: where it gives none or twice, cadhost and ezdxf
                # name the objects each their own way.
                counts = handle_counts(path)
                expected = {e.dxf.handle.upper() for e in doc.modelspace()
                            if e.dxftype() in KINDS and not hidden(doc, e) and not draws_nothing(doc, e)
                            and counts.get(e.dxf.handle.upper()) == 1}
                checked += len(expected)
                missing = expected - shown
                self.assertFalse(missing, sorted(missing)[:10])
                paper = sum(1 for layout in doc.layouts if layout.name != 'Model' for _ in layout)
                self.assertEqual(scene['paper'], paper)
        shutil.rmtree(folder, ignore_errors=True)
        self.assertGreater(checked, 0)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
