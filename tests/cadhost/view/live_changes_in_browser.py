#!/usr/bin/python3
"""Changes shown live in headless Chromium: after a command the page merges what changed into the
part it holds, and then holds what a part asked for anew holds (items, texts, the dots of what is
smaller than a pixel); a change too big for that brings the part anew. And with cadhost reading
keys on a terminal for the transformation dialog, the page still zooms and gets its scenes.
Usage: live_changes_in_browser.py CADHOST EXAMPLES_FOLDER TARVELIN_ARX"""
import os
import shutil
import sys
import tempfile
import unittest

import ezdxf

from browser_driver import PageTest

CADHOST, EXAMPLES, TARVELIN = sys.argv[1], sys.argv[2], sys.argv[3]

# In the page: the part held against the same part asked for anew, as [what differs].
COMPARE = """const done = arguments[arguments.length - 1], v = window.tarvelinView, held = v.scene, a = held.asked;
(async () => {
  const query = new URLSearchParams({ x0: a.x0, y0: a.y0, x1: a.x1, y1: a.y1, px: a.px });
  const fresh = prepare(await (await fetch('scene?' + query.toString(), { cache: 'no-store' })).json());
  const drop = new Set(['box', 'raster']);
  const entries = (list) => list.map((e) => JSON.stringify(e, (k, value) => drop.has(k) ? undefined : value)).sort();
  const differ = [];
  for (const key of ['items', 'texts', 'images', 'temp']) {
    const mine = entries(held[key]), theirs = entries(fresh[key]);
    if (mine.length !== theirs.length || mine.some((e, i) => e !== theirs[i])) differ.push(key);
  }
  const pixels = (dots) => dots.picture ? dots.paint.getImageData(0, 0, dots.picture.width, dots.picture.height).data : [];
  const mine = pixels(held.dots), theirs = pixels(fresh.dots);
  let dots = 0;
  for (let i = 3; i < Math.max(mine.length, theirs.length); i += 4) if ((mine[i] > 0) !== (theirs[i] > 0)) ++dots;
  if (dots) differ.push(dots + ' dots');
  if (JSON.stringify(held.extents) !== JSON.stringify(fresh.extents)) differ.push('extents');
  done(differ);
})();"""


class ChangesMergedInBrowser(PageTest):
    """A grid of short lines, each far smaller than a pixel when all is in view, references of a
    block of tiny circles, and texts."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='view-changes-')
        doc = ezdxf.new('R2010')
        block = doc.blocks.new('DOTS')
        for k in range(5):
            block.add_circle((k * 0.5, (k % 2) * 0.5), 0.05, dxfattribs={'color': 0})
        msp = doc.modelspace()
        cls.dots = [msp.add_line((x * 10, y * 10), (x * 10 + 0.1, y * 10 + 0.05), dxfattribs={'color': 1 + (x + y) % 6})
                    for x in range(40) for y in range(30)]
        cls.inserts = [msp.add_blockref('DOTS', (5 + 40 * k, 5 + 25 * k), dxfattribs={'color': 3}) for k in range(8)]
        cls.texts = [msp.add_text('Feld %d' % k, height=4, dxfattribs={'insert': (20 + 45 * k, 100)}) for k in range(6)]
        doc.saveas(os.path.join(cls.folder, 'changes.dxf'))
        cls.open_page(CADHOST, cls.folder, 'changes.dxf')

    def run_command(self, *lines):
        """Types the lines; once cadhost waits for a command again and the page shows its newest
        revision, how many changes the page merged and how many parts it asked for meanwhile."""
        self.settle()
        revision, merged, parts = self.page('[v.revision, v.merged, v.parts]')
        self.cadhost.forget()
        self.cadhost.type(*lines)
        self.cadhost.wait_for('Command: $')
        self.until('v.revision > %d && v.shownRevision >= v.revision && loading === null' % revision)
        now = self.page('[v.merged, v.parts]')
        return now[0] - merged, now[1] - parts

    def test_a_change_is_merged_into_the_part_held_as_a_new_part_would_show_it(self):
        d, i, t = self.dots, self.inserts, self.texts
        cases = [  # the k-th time round
            ('a long line', lambda k: ['LINE', '1,%d' % (1 + k), '390,290', '']),
            ('a dot erased', lambda k: ['ERASE', '#' + d[45 + k].dxf.handle, '']),
            ('a reference copied', lambda k: ['COPY', '#' + i[2 + k].dxf.handle, '', '0,0', '3,7']),
            ('a reference erased', lambda k: ['ERASE', '#' + i[5 + k].dxf.handle, '']),
            ('a reference recoloured', lambda k: ['CHPROP', '#' + i[3 + k].dxf.handle, '', 'C', '5', '']),
            ('a dot recoloured', lambda k: ['CHPROP', '#' + d[600 + k].dxf.handle, '', 'C', '5', '']),
            ('a text and a dot erased', lambda k: ['ERASE', '#' + t[1 + k].dxf.handle, '#' + d[300 + k].dxf.handle, '']),
            ('the change undone', lambda k: ['U']),
        ]
        for k, zoom in enumerate(['v.zoomExtents()', 'v.zoomTo(100, 60, 6)']):
            self.page(zoom)
            for name, lines in cases:
                with self.subTest(zoom=zoom, change=name):
                    merged, parts = self.run_command(*lines(k))
                    self.assertEqual((merged >= 1, parts), (True, 0))
                    self.assertEqual(self.driver.execute_async_script(COMPARE), [])

    def test_a_change_of_everything_brings_the_part_anew(self):
        self.page('v.zoomExtents()')
        for lines in [['COPY', 'ALL', '', '0,0', '0.3,0.2'], ['U']]:
            merged, parts = self.run_command(*lines)
            self.assertEqual((merged, parts), (0, 1))
            self.assertEqual(self.driver.execute_async_script(COMPARE), [])


class PageWhileADialogReadsKeys(PageTest):
    """cadhost on a terminal, where the transformation dialog reads keys, not lines."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='view-dialog-')
        for name in ('scan.dxf', 'scan.tif'):
            shutil.copy(os.path.join(EXAMPLES, name), cls.folder)
        cls.lines = [e for e in ezdxf.readfile(os.path.join(cls.folder, 'scan.dxf')).modelspace() if e.dxftype() == 'LINE']
        cls.open_page(CADHOST, cls.folder, 'scan.dxf', '--load', TARVELIN, terminal=True)

    def test_the_page_zooms_and_gets_its_scene_while_the_dialog_waits_for_a_key(self):
        self.settle()
        self.cadhost.forget()
        self.cadhost.type('tarv')
        self.cadhost.wait_for('Durchf')
        line = self.lines[0]
        a, b = line.dxf.start, line.dxf.end
        # Far from the drawing, then to one line by its handle (its box asked of cadhost), then
        # to the extents: each time the part shown comes while the dialog holds the terminal.
        self.page('v.zoomTo(%r, %r, 0.001)' % (a[0] + 1e7, a[1] + 1e7))
        self.settle()
        self.assertEqual(self.page('v.scene.items.length'), 0)
        self.page('v.zoomToHandle(%r)' % line.dxf.handle)
        self.until('Math.abs(v.cx - %r) < 1e-6 * Math.abs(%r) + 1e-6' % ((a[0] + b[0]) / 2, (a[0] + b[0]) / 2))
        self.settle()
        self.assertIn(line.dxf.handle, self.page('v.scene.items.map((e) => e.h)'))
        self.assertNotIn('Command:', self.cadhost.transcript)
        self.cadhost.keys('\x1b')
        self.cadhost.wait_for('Command: $')


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
