#!/usr/bin/python3
"""The part of the scene that the page asks for by region and pixel size, on the picking fixtures
and some drawings from other programs: what meets the region and is larger than a pixel is there
whole, what is smaller is a dot or left out, nothing lies far outside, and bad requests are
refused. Usage: scene_regions.py CADHOST FIXTURES_FOLDER DRAWINGS_FOLDER"""
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

CADHOST, FIXTURES, DRAWINGS = sys.argv[1], sys.argv[2], sys.argv[3]
DRAWING_NAMES = [os.path.join(FIXTURES, name) for name in ('rich.dxf', 'columns_r2010.dxf', 'r12.dxf', 'layers.dxf')]


def real_drawings():
    """A few drawings from other programs that hold block references."""
    found = []
    for root, _, files in os.walk(DRAWINGS):
        for name in sorted(files):
            path = os.path.join(root, name)
            if name.lower().endswith('.dxf') and os.path.getsize(path) < 2_000_000:
                with open(path, 'rb') as f:
                    if re.search(rb'\n\s*0\r?\nINSERT\r?\n', f.read()):
                        found.append(path)
    return sorted(found)[:4]


def box_of(entry):
    xs, ys = [], []

    def flat(values):
        xs.extend(values[0::2])
        ys.extend(values[1::2])
    for path in entry.get('p', []):
        flat(path)
    for area in entry.get('f', []) + entry.get('o', []):
        for loop in area:
            flat(loop)
    flat(entry.get('pt', []))
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def meets(a, b):
    return a[0] <= b[2] and b[0] <= a[2] and a[1] <= b[3] and b[1] <= a[3]


class View:
    def __init__(self, path):
        self.process = subprocess.Popen([CADHOST, os.path.basename(path), '--view'], cwd=os.path.dirname(path),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        env=dict(os.environ, DISPLAY='', WAYLAND_DISPLAY='', CADHOST_OPENER=''))
        output = b''
        while not re.search(rb'View of the drawing: \S+/\n', output):
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                raise AssertionError('cadhost ended: ' + output.decode('utf-8', 'replace'))
            output += chunk
        self.address = re.search(rb'(http://\S+/)', output)[1].decode()

    def get(self, path):
        """The status and the JSON (or the text) of the answer."""
        try:
            with urllib.request.urlopen(self.address + path, timeout=60) as response:
                return response.status, json.loads(response.read())
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode('utf-8', 'replace')

    def region(self, x0, y0, x1, y1, px):
        status, scene = self.get('scene?x0=%r&y0=%r&x1=%r&y1=%r&px=%r' % (x0, y0, x1, y1, px))
        assert status == 200, (status, scene)
        return scene

    def close(self):
        rest = self.process.communicate(b'QUIT\nn\n', timeout=60)[0]
        if self.process.returncode != 0:
            raise AssertionError('cadhost ended with %d: %s' % (self.process.returncode, rest.decode('utf-8', 'replace')))


class SceneRegions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='scene-regions-')

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def views(self):
        for original in DRAWING_NAMES + real_drawings():
            path = os.path.join(self.folder, os.path.basename(original))
            shutil.copy(original, path)
            view = View(path)
            try:
                status, whole = view.get('scene')
                self.assertEqual(status, 200)
                status, extents = view.get('extents')
                self.assertEqual(status, 200)
                if extents['extents']:
                    yield os.path.basename(path), view, whole, extents['extents']
            finally:
                view.close()

    def test_each_part_holds_what_meets_it_at_its_level_of_detail(self):
        checked = 0
        for name, view, whole, extents in self.views():
            size = max(extents[2] - extents[0], extents[3] - extents[1]) or 1
            boxes = [(e['h'], box_of(e)) for e in whole['items']]
            boxes = [(h, b) for h, b in boxes if b]
            x0, y0 = extents[0], extents[1]
            parts = [('all, fine', (x0 - 1, y0 - 1, extents[2] + 1, extents[3] + 1), size / 4000),
                     ('a quarter, fine', (x0, y0, x0 + size / 2, y0 + size / 2), size / 4000),
                     ('all, coarse', (x0 - 1, y0 - 1, extents[2] + 1, extents[3] + 1), size / 20)]
            for what, region, px in parts:
                with self.subTest(name, part=what):
                    scene = view.region(*region, px)
                    pixel = scene['dots']['grid'][2]
                    self.assertGreaterEqual(pixel, px)
                    shown = {e['h'] for key in ('items', 'texts', 'images') for e in scene[key]}
                    # Larger than a pixel and meeting the region: there whole, under its handle.
                    for handle, b in boxes:
                        if meets(b, region) and max(b[2] - b[0], b[3] - b[1]) >= 2 * pixel:
                            self.assertIn(handle, shown, (what, b))
                            checked += 1
                    # Drawn whole only what is larger than a pixel, and nothing far outside (what
                    # a block reference draws is all there, under the reference's handle).
                    reach = size * 0.03 + pixel
                    grown = (region[0] - reach, region[1] - reach, region[2] + reach, region[3] + reach)
                    united = {}
                    for entry in scene['items']:
                        b = box_of(entry)
                        if not b:
                            continue
                        self.assertGreaterEqual(max(b[2] - b[0], b[3] - b[1]), pixel * (1 - 1e-9), entry['h'])
                        u = united.get(entry['h'], b)
                        united[entry['h']] = (min(u[0], b[0]), min(u[1], b[1]), max(u[2], b[2]), max(u[3], b[3]))
                    for handle, b in united.items():
                        if not meets(b, grown):  # then only by a box that holds it whatever the reading
                            status, found = view.get('box?h=' + handle)
                            self.assertTrue(found['box'] is None or meets(found['box'], region), (handle, b, region))
                    columns, rows = scene['dots']['grid'][3:5]
                    for cells in scene['dots']['c'].values():
                        self.assertTrue(all(0 <= c < columns for c in cells[0::2]))
                        self.assertTrue(all(0 <= r < rows for r in cells[1::2]))
                        self.assertEqual(len(set(zip(cells[0::2], cells[1::2]))), len(cells) // 2)
                    self.assertEqual(scene['extents'], extents)
        self.assertGreater(checked, 0)

    def test_a_handle_gives_its_box_and_bad_requests_are_refused(self):
        path = os.path.join(self.folder, 'rich.dxf')
        shutil.copy(os.path.join(FIXTURES, 'rich.dxf'), path)
        view = View(path)
        try:
            status, whole = view.get('scene')
            line = next(e for e in whole['items'] if e.get('end') and len(e['end']) == 4)
            status, found = view.get('box?h=' + line['h'])
            self.assertEqual(status, 200)
            b = found['box']
            for x, y in zip(line['end'][0::2], line['end'][1::2]):
                self.assertTrue(b[0] <= x <= b[2] and b[1] <= y <= b[3], (b, line['end']))
            cases = [('box?h=FFFFFFF', 200, {'box': None}),
                     ('box?h=zz', 400, None), ('box?h=', 400, None),
                     ('scene?x0=1&y0=0&x1=0&y1=1&px=1', 400, None),
                     ('scene?x0=0&y0=0&x1=1&y1=1&px=0', 400, None),
                     ('scene?x0=nan&y0=0&x1=1&y1=1&px=1', 400, None),
                     ('scene?x0=0&y0=0&x1=1&y1=1', 400, None)]
            for query, expected, body in cases:
                with self.subTest(query):
                    status, answer = view.get(query)
                    self.assertEqual(status, expected, answer)
                    if body is not None:
                        self.assertEqual(answer, body)
        finally:
            view.close()


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
