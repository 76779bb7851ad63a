#!/usr/bin/python3
"""How the view's page draws hatch patterns and texts, in headless Chromium, on a small drawing
made here: a pattern's lines where its definition puts them and only inside its boundary, a
pattern too dense for the zoom as a light fill, texts in their style's font, width and slant,
MTEXT wrapped at its width and its codes read. Usage: page_drawing_in_browser.py CADHOST"""
import math
import os
import shutil
import sys
import tempfile
import unittest

import ezdxf
import numpy as np
from PIL import Image, ImageDraw, ImageFont

from browser_driver import PageTest

CADHOST = sys.argv[1]
FONTS = '/usr/share/fonts/truetype/liberation/'
SANS, SERIF, MONO = 'LiberationSans-Regular.ttf', 'LiberationSerif-Regular.ttf', 'LiberationMono-Regular.ttf'
SANS_BOLD = 'LiberationSans-Bold.ttf'

# Hatches: name, colour (ACI), outer square (x, y, side), hole, definition lines (angle, base,
# offset, dashes), pattern scale, and the block reference it is drawn through (insert, angle,
# scale) or None.
HATCHES = [
    ('lines at 30 degrees round a hole', 3, (0, 0, 20), (8, 8, 4), [[30, (0.3, 0.2), (-1 + 0.7, 1.732), []]], 1, None),
    ('dashes', 5, (30, 0, 20), None, [[0, (30, 0.5), (1, 2), [3, -1]]], 1, None),
    ('too dense for the zoom', 4, (60, 0, 20), None, None, 0.05, None),
    ('through a turned and scaled block', 6, (0, 0, 20), None, [[0, (0, 0.5), (0, 1.5), []]], 1, ((130, 0), 90, 2)),
]
COLOURS = {3: (0, 255, 0), 5: (0, 0, 255), 4: (0, 255, 255), 6: (255, 0, 255)}

# Texts in styles: name, style (font, width factor, oblique, TrueType family), text, font the
# page should draw with (a file of the fonts above).
TEXTS = [
    ('Arial', ('arial.ttf', 1, 0, None), 'Hamburgefonts', SANS),
    ('Times New Roman', ('times.ttf', 1, 0, None), 'Hamburgefonts', SERIF),
    ('Courier New', ('cour.ttf', 1, 0, None), 'Hamburgefonts', MONO),
    ('an SHX font', ('romans.shx', 1, 0, None), 'Hamburgefonts', SANS),
    ('a family named in the style, bold', ('', 1, 0, ('Arial', True)), 'Hamburgefonts', SANS_BOLD),
    ('half width', ('arial.ttf', 0.5, 0, None), 'IIIIIIII', SANS),
    ('slanted', ('arial.ttf', 1, 20, None), 'IIIIIIII', SANS),
]
TEXT_HEIGHT = 4

# MTEXT's codes: raw text, the lines the page shows (no wrapping: no width).
MTEXT_CODES = [
    (r'{\fArial|b1|i0|c0|p34;Hallo} Welt', ['Hallo Welt']),
    (r'Eins\PZwei\PDrei', ['Eins', 'Zwei', 'Drei']),
    (r'\H2.5x;gro\H1;klein\W0.8;er', ['grokleiner']),
    (r'{\C1;rot} und {\c16711680;blau}', ['rot und blau']),
    (r'50%%d 10%%p %%c8 100%%%', ['50\u00b0 10\u00b1 \u23008 100%']),
    (r'a\~b \\P \{c\}', ['a\u00a0b \\P {c}']),
    (r'\Lunter\l \Oüber\o \U+00B5m', ['unter über \u00b5m']),
]
# MTEXT wrapped at its width: text, width in text heights.
MTEXT_WRAPPED = [
    ('eins zwei drei vier fünf sechs sieben acht', 7.5),
    ('ein Wort\u00a0das\u00a0nicht\u00a0bricht und noch eins', 6),
]


def make_drawing(path):
    doc = ezdxf.new('R2010')
    msp = doc.modelspace()
    for name, colour, (x, y, side), hole, definition, scale, through in HATCHES:
        space = msp
        if through:
            space = doc.blocks.new(name='B' + str(colour))
        hatch = space.add_hatch(dxfattribs={'color': colour})
        if definition:
            hatch.set_pattern_fill('USER', color=colour, style=0, definition=definition)
        else:
            hatch.set_pattern_fill('ANSI31', color=colour, style=0, scale=scale)
        hatch.paths.add_polyline_path([(x, y), (x + side, y), (x + side, y + side), (x, y + side)], is_closed=True)
        if hole:
            hx, hy, hs = hole
            hatch.paths.add_polyline_path([(hx, hy), (hx + hs, hy), (hx + hs, hy + hs), (hx, hy + hs)], is_closed=True)
        if through:
            insert, angle, factor = through
            msp.add_blockref('B' + str(colour), insert, dxfattribs={'rotation': angle, 'xscale': factor, 'yscale': factor})
    for i, (name, (font, width, oblique, family), text, _) in enumerate(TEXTS):
        style = doc.styles.new('S%d' % i, dxfattribs={'font': font, 'width': width, 'oblique': oblique})
        if family:
            style.set_extended_font_data(family=family[0], bold=family[1], italic=False)
        msp.add_text(text, dxfattribs={'style': 'S%d' % i, 'height': TEXT_HEIGHT, 'insert': (0, 100 + 10 * i)})
    for i, (raw, _) in enumerate(MTEXT_CODES):
        msp.add_mtext(raw, dxfattribs={'char_height': 2, 'insert': (200, 100 + 10 * i)})
    for i, (text, width) in enumerate(MTEXT_WRAPPED):
        msp.add_mtext(text, dxfattribs={'char_height': 2, 'width': width * 2, 'insert': (300, 200 - 40 * i)})
    doc.saveas(path)
    return doc


def ink_width(font, text):
    """How wide a text's ink is, drawn in white on black by another renderer."""
    picture = Image.new('L', (2000, 300))
    ImageDraw.Draw(picture).text((50, 50), text, font=font, fill=255)
    columns = np.flatnonzero((np.asarray(picture) > 110).any(axis=0))
    return columns[-1] + 1 - columns[0]


def placed(through):
    """Block coordinates into the world, as the reference places them."""
    if not through:
        return lambda x, y: (x, y)
    (ix, iy), angle, factor = through
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    return lambda x, y: (ix + factor * (c * x - s * y), iy + factor * (s * x + c * y))


class PageDrawing(PageTest):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='page-drawing-test-')
        cls.doc = make_drawing(os.path.join(cls.folder, 'fixture.dxf'))
        cls.open_page(CADHOST, cls.folder, 'fixture.dxf')

    @classmethod
    def tearDownClass(cls):
        try:
            cls.close_page()
        finally:
            shutil.rmtree(cls.folder, ignore_errors=True)

    def pixel_world(self, shape):
        """The world point of every screen pixel's centre: two arrays of rows and columns."""
        cx, cy, scale, w, h = self.page('[v.cx, v.cy, v.scale, canvas.clientWidth, canvas.clientHeight]')
        rows, columns = np.mgrid[0:shape[0], 0:shape[1]]
        return cx + (columns + 0.5 - w / 2) / scale, cy - (rows + 0.5 - h / 2) / scale, scale

    def test_hatch_patterns(self):
        self.page('v.zoomTo(65, 20, 8)')
        self.settle()
        picture = self.shot()
        wx, wy, scale = self.pixel_world(picture.shape)
        margin = 3 / scale  # the boundary's antialiased edge is not judged
        for (name, colour, (x, y, side), hole, _, _, through), hatch in zip(HATCHES, self.hatches()):
            with self.subTest(name):
                to_world = placed(through)
                corners = [to_world(x, y), to_world(x + side, y + side)]
                x0, x1 = sorted(c[0] for c in corners)
                y0, y1 = sorted(c[1] for c in corners)
                inside = (wx > x0 + margin) & (wx < x1 - margin) & (wy > y0 + margin) & (wy < y1 - margin)
                outside = (wx < x0 - margin) | (wx > x1 + margin) | (wy < y0 - margin) | (wy > y1 + margin)
                if hole:
                    hx0, hy0 = to_world(hole[0], hole[1])
                    hx1, hy1 = to_world(hole[0] + hole[2], hole[1] + hole[2])
                    in_hole = (wx > hx0 + margin) & (wx < hx1 - margin) & (wy > hy0 + margin) & (wy < hy1 - margin)
                    inside &= ~((wx > hx0 - margin) & (wx < hx1 + margin) & (wy > hy0 - margin) & (wy < hy1 + margin))
                # The hatch's colour, at any strength that antialiasing leaves it.
                hue = np.array(COLOURS[colour]) > 0
                ink = (picture[:, :, hue].min(axis=2) > 70) & (picture[:, :, ~hue].max(axis=2, initial=0) < 40)
                near = (np.abs(wx - (x0 + x1) / 2) < (x1 - x0) / 2 + 10) & (np.abs(wy - (y0 + y1) / 2) < (y1 - y0) / 2 + 10)
                self.assertFalse((ink & near & outside).any(), 'drawn outside the boundary')
                if hole:
                    self.assertFalse((ink & in_hole).any(), 'drawn in the hole')
                if hatch is None:  # a light fill: the colour dimmed, the same everywhere inside
                    light = picture[inside]
                    self.assertTrue((np.abs(light - light[0]).max(axis=1) <= 2).all())
                    expected = np.array(COLOURS[colour]) * 0.35
                    self.assertLessEqual(np.abs(light[0] - expected).max(), 12, light[0])
                    continue
                on, off = self.expected_ink(hatch, wx, wy, scale)
                lit = picture.max(axis=2) > 60
                self.assertFalse((lit & off & inside).any(), 'drawn where no line of the pattern is')
                self.assertGreater((on & inside).sum(), 100)
                self.assertGreaterEqual((ink & on & inside).sum() / (on & inside).sum(), 0.9)

    def hatches(self):
        """Each hatch's definition lines in the world as ezdxf reads them back; None for a dense one."""
        out = []
        for (name, colour, _, _, definition, _, through) in HATCHES:
            space = self.doc.blocks.get('B' + str(colour)) if through else self.doc.modelspace()
            hatch = next(e for e in space if e.dxftype() == 'HATCH' and e.dxf.color == colour)
            if not definition:
                out.append(None)
                continue
            to_world, lines = placed(through), []
            for line in hatch.pattern.lines:
                a = math.radians(line.angle)
                base = to_world(line.base_point[0], line.base_point[1])
                ahead = to_world(line.base_point[0] + math.cos(a), line.base_point[1] + math.sin(a))
                moved = to_world(line.base_point[0] + line.offset[0], line.base_point[1] + line.offset[1])
                stretch = math.dist(base, ahead)
                direction = ((ahead[0] - base[0]) / stretch, (ahead[1] - base[1]) / stretch)
                lines.append((base, direction, (moved[0] - base[0], moved[1] - base[1]),
                              [d * stretch for d in line.dash_length_items]))
            out.append(lines)
        return out

    @staticmethod
    def expected_ink(lines, wx, wy, scale):
        """Pixels on a dash of the pattern (well inside it), and pixels far from any."""
        on = np.zeros(wx.shape, bool)
        near = np.zeros(wx.shape, bool)
        for (bx, by), (dx, dy), (ox, oy), dashes in lines:
            nx, ny = -dy, dx
            gap = ox * nx + oy * ny
            across = ((wx - bx) * nx + (wy - by) * ny) / gap
            k = np.round(across)
            distance = np.abs(across - k) * abs(gap) * scale  # screen pixels to the nearest copy
            along = (wx - bx) * dx + (wy - by) * dy - k * (ox * dx + oy * dy)
            drawn = np.ones(wx.shape, bool)
            if dashes:
                period = sum(abs(d) for d in dashes)
                phase, start = np.mod(along, period), 0.0
                drawn = np.zeros(wx.shape, bool)
                gaps = np.zeros(wx.shape, bool)
                for d in dashes:
                    inner = (phase > start + 2 / scale) & (phase < start + abs(d) - 2 / scale)
                    if d >= 0:
                        drawn |= inner
                    else:
                        gaps |= inner
                    start += abs(d)
                near |= (distance < 2.5) & ~gaps
            else:
                near |= distance < 2.5
            on |= (distance <= 0.5) & drawn  # the pixels that a line between two of them lights
        return on, ~near

    def ink_box(self, index, picture):
        """The box of what the page drew of a text, in screen pixels, and the ink inside it."""
        box = self.page('v.scene.texts[%d].box' % index)
        (x0, y1), (x1, y0) = self.screen(box[0], box[1]), self.screen(box[2], box[3])
        x0, y0, x1, y1 = int(x0) - 8, int(y0) - 8, int(x1) + 8, int(y1) + 8
        ink = picture[y0:y1, x0:x1].min(axis=2) > 110  # white on black
        columns, rows = np.flatnonzero(ink.any(axis=0)), np.flatnonzero(ink.any(axis=1))
        self.assertTrue(len(columns) and len(rows))
        return ink[rows[0]:rows[-1] + 1, columns[0]:columns[-1] + 1]

    def show_all(self):
        self.page('v.zoomExtents()')
        self.settle()

    def test_texts_in_their_style(self):
        self.show_all()
        texts = self.page('v.scene.texts.map(t => t.s)')
        for name, (font, width, oblique, _), text, expected_font in TEXTS:
            with self.subTest(name):
                index = texts.index(text, [i for i, row in enumerate(TEXTS) if row[0] == name][0])
                t = self.page('v.scene.texts[%d]' % index)
                self.page('v.zoomTo(%r, %r, 12)' % (t['p'][0] + 20, t['p'][1]))  # a text 48 pixels high
                ink = self.ink_box(self.text_index(t['p']), self.shot())
                self.show_all()
                size = TEXT_HEIGHT * 12
                upright = ink_width(ImageFont.truetype(FONTS + expected_font, size), text) * width
                slant = math.tan(math.radians(oblique)) * ink.shape[0]
                self.assertAlmostEqual(ink.shape[1], upright + slant, delta=0.03 * upright + 2)
                if oblique:
                    # The stems lean: their ink at the top lies right of their ink at the foot.
                    band = max(2, ink.shape[0] // 8)
                    top, foot = (np.flatnonzero(ink[:band].any(axis=0)).mean(),
                                 np.flatnonzero(ink[-band:].any(axis=0)).mean())
                    self.assertAlmostEqual(top - foot, math.tan(math.radians(oblique)) * (ink.shape[0] - band), delta=3)

    def test_mtext_codes(self):
        self.show_all()
        shown = self.page('v.scene.texts.map(t => [t.s, t.lines])')
        for (raw, expected), (_, lines) in zip(MTEXT_CODES, shown[len(TEXTS):]):
            with self.subTest(raw):
                self.assertEqual(lines, expected)

    def test_mtext_wraps_at_its_width(self):
        font = ImageFont.truetype(FONTS + SANS, 100)
        start = len(TEXTS) + len(MTEXT_CODES)
        for i, (text, width) in enumerate(MTEXT_WRAPPED):
            with self.subTest(text):
                self.show_all()
                # The lines a reader of the same font breaks it into, at its spaces.
                expected, line = [], None
                for word in text.split(' '):
                    longer = word if line is None else line + ' ' + word
                    if line is not None and font.getlength(longer) > width * 100:
                        expected.append(line)
                        longer = word
                    line = longer
                expected.append(line)
                self.assertGreater(len(expected), 1)
                t = self.page('v.scene.texts[%d]' % (start + i))
                self.assertEqual(t['lines'], expected)
                # On the screen: as many rows of ink as lines.
                self.page('v.zoomTo(%r, %r, 10)' % (t['p'][0] + width, t['p'][1] - len(expected) * 2))
                ink = self.ink_box(self.text_index(t['p']), self.shot())
                # Rows of ink apart by more than the gap under an i's dot.
                rows = np.flatnonzero(ink.any(axis=1))
                self.assertEqual(int((np.diff(rows) > 6).sum()) + 1, len(expected))
                # No wider than the width, but for a word that cannot break (2 units high, 10 pixels a unit).
                widest = max([width * 100] + [font.getlength(word) for word in text.split(' ')])
                self.assertLessEqual(ink.shape[1], widest / 100 * 2 * 10 + 2)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
