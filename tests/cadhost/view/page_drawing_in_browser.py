#!/usr/bin/python3
"""How the view's page draws hatch patterns and texts, in headless Chromium, on a small drawing
made here: a pattern's lines where its definition puts them and only inside its boundary, a
pattern too dense for the zoom as a light fill, texts in their style's font, width and slant,
TEXT mirrored by its own or its style's generation flags, MTEXT wrapped at its width, its codes
read, its stacks drawn one part over the other and its columns side by side. Usage:
page_drawing_in_browser.py CADHOST"""
import math
import os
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

# TEXT's generation flags: name, the text's own (None: it has none), its style's, the kind of
# text. The text has no part that looks the same mirrored.
TEXT_FLAGS = [
    ('as written', None, 0, 'TEXT'),
    ('backward', 2, 0, 'TEXT'),
    ('upside down', 4, 0, 'TEXT'),
    ('backward and upside down', 6, 0, 'TEXT'),
    ('backward by its style', None, 2, 'TEXT'),
    ('its own flags before its style\'s', 4, 2, 'TEXT'),
    ('an attribute of a reference, backward', 2, 0, 'ATTRIB'),
    ('a definition of an attribute, upside down by its style', None, 4, 'ATTDEF'),
]
FLAGGED_TEXT = 'FRL'

# MTEXT's stacks: raw text, the upper and the lower part, the separator.
STACKS = [
    (r'\S12/34;', '12', '34', '/'),
    (r'\S+0.1^-0.25;', '+0.1', '-0.25', '^'),
    (r'\S3#4;', '3', '4', '#'),
]
STACK_HEIGHT = 4

# MTEXT in columns (DXF R2018): name, ezdxf's maker and its arguments, text; 2 units high.
COLUMNS = [
    ('static, broken by \\N', 'add_mtext_static_columns', dict(width=12, gutter_width=3, height=20),
     ['eins zwei', 'drei vier f\u00fcnf sechs']),
    ('dynamic, heights of their own', 'add_mtext_dynamic_manual_height_columns',
     dict(width=8, gutter_width=2, heights=[4, 8]), 'aa bb cc dd ee ff gg hh ii jj'),
    ('dynamic, one height', 'add_mtext_dynamic_auto_height_columns',
     dict(width=10, gutter_width=4, height=6, count=2), 'xx yy zz ww vv uu tt ss rr qq'),
]


def make_drawing(path):
    doc = ezdxf.new('R2018')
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
    doc.blocks.new(name='WITH_ATTRIBUTES')
    for i, (name, own, by_style, kind) in enumerate(TEXT_FLAGS):
        doc.styles.new('G%d' % i, dxfattribs={'font': 'arial.ttf', 'generation_flags': by_style})
        at = (450, 100 + 20 * i)
        attributes = {'style': 'G%d' % i, 'height': TEXT_HEIGHT}
        if own is not None:
            attributes['text_generation_flag'] = own
        if kind == 'TEXT':
            msp.add_text(FLAGGED_TEXT, dxfattribs=dict(attributes, insert=at))
        elif kind == 'ATTRIB':
            msp.add_blockref('WITH_ATTRIBUTES', (0, 0)).add_attrib('T', FLAGGED_TEXT, at, dxfattribs=attributes)
        else:
            msp.add_attdef(FLAGGED_TEXT, at, dxfattribs=attributes)
    for i, (raw, _, _, _) in enumerate(STACKS):
        msp.add_mtext('x ' + raw + ' x', dxfattribs={'char_height': STACK_HEIGHT, 'insert': (550, 200 - 20 * i)})
    for i, (name, maker, arguments, text) in enumerate(COLUMNS):
        getattr(msp, maker)(text, dxfattribs={'char_height': 2, 'insert': (650, 200 - 40 * i)}, **arguments)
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

    def text_at(self, x, y):
        """The scene's text placed at a point, after the view is zoomed round it."""
        return self.page('v.scene.texts[%d]' % self.text_index((x, y)))

    def test_text_generation_flags(self):
        font = ImageFont.truetype(FONTS + SANS, TEXT_HEIGHT * 12)
        upright = Image.new('L', (600, 200))
        ImageDraw.Draw(upright).text((50, 50), FLAGGED_TEXT, font=font, fill=255)
        upright = np.asarray(upright) > 110
        rows, columns = np.flatnonzero(upright.any(axis=1)), np.flatnonzero(upright.any(axis=0))
        upright = upright[rows[0]:rows[-1] + 1, columns[0]:columns[-1] + 1]
        read = ezdxf.readfile(os.path.join(self.folder, 'fixture.dxf'))
        texts = [e for e in read.modelspace().query('TEXT') if e.dxf.text == FLAGGED_TEXT]
        texts += [a for insert in read.modelspace().query('INSERT') for a in insert.attribs]
        texts += list(read.modelspace().query('ATTDEF'))
        for (name, _, _, _), e in zip(TEXT_FLAGS, texts):
            with self.subTest(name):
                # As ezdxf reads it: its own flags, else its style's.
                style_flags = read.styles.get(e.dxf.style).dxf.generation_flags
                backward, upside_down = (e.is_backward, e.is_upside_down) if e.dxf.hasattr('text_generation_flag') \
                    else (bool(style_flags & 2), bool(style_flags & 4))
                x, y = e.dxf.insert.x, e.dxf.insert.y
                self.page('v.zoomTo(%r, %r, 12)' % (x, y))
                picture = self.shot()
                t = self.text_at(x, y)
                ink = self.ink_box(self.text_index(t['p']), picture)
                # Beside the insertion point on the side the flags say: left of it backward,
                # below its baseline upside down.
                sx, sy = self.screen(x, y)
                lit = np.argwhere(picture.min(axis=2) > 110)
                near = lit[(np.abs(lit[:, 1] - sx) < 200) & (np.abs(lit[:, 0] - sy) < 100)]
                self.assertTrue((near[:, 1] < sx + 2).all() if backward else (near[:, 1] > sx - 2).all())
                self.assertTrue((near[:, 0] > sy - 2).all() if upside_down else (near[:, 0] < sy + 2).all())
                # The letters mirrored so: the other renderer's picture flipped the same way
                # matches best.
                def overlap(flipped):
                    shape = (min(ink.shape[0], flipped.shape[0]), min(ink.shape[1], flipped.shape[1]))
                    a, b = ink[:shape[0], :shape[1]], flipped[:shape[0], :shape[1]]
                    return (a & b).sum() / (a | b).sum()
                variants = {(h, v): upright[::-1 if v else 1, ::-1 if h else 1] for h in (False, True) for v in (False, True)}
                best = max(variants, key=lambda k: overlap(variants[k]))
                self.assertEqual(best, (backward, upside_down))
                self.assertGreater(overlap(variants[best]), 0.6)

    def test_mtext_stacks(self):
        font = ImageFont.truetype(FONTS + SANS, STACK_HEIGHT * 12)
        small = ImageFont.truetype(FONTS + SANS, round(STACK_HEIGHT * 12 * 0.7))
        for i, (raw, up, down, kind) in enumerate(STACKS):
            with self.subTest(raw):
                x, y = 550, 200 - 20 * i
                self.page('v.zoomTo(%r, %r, 12)' % (x + 10, y - STACK_HEIGHT))
                t = self.text_at(x, y)
                ink = self.ink_box(self.text_index(t['p']), self.shot())
                # The stack alone: between the two x's that stand round it.
                columns = np.flatnonzero(ink.any(axis=0))
                gaps = np.flatnonzero(np.diff(columns) > 4)
                left, right = columns[gaps[0] + 1], columns[gaps[-1]]
                stack = ink[:, left:right + 1]
                stack = stack[np.flatnonzero(stack.any(axis=1))[0]:np.flatnonzero(stack.any(axis=1))[-1] + 1]
                width = (small.getlength(up) + small.getlength(down) + font.getlength('/') if kind == '#'
                         else max(small.getlength(up), small.getlength(down)))
                self.assertAlmostEqual(stack.shape[1], width, delta=0.1 * width + 3)
                inked = stack.any(axis=1)
                full = stack.sum(axis=1) >= 0.9 * stack.shape[1]
                if kind == '#':  # the upper part raised: its top above the lower part's
                    third = stack.shape[1] // 3
                    top = lambda part: np.flatnonzero(part.any(axis=1))[0]
                    self.assertGreater(top(stack[:, -third:]) - top(stack[:, :third]), 0.25 * STACK_HEIGHT * 12 * 0.7)
                    continue
                # Two parts one above the other, with a bar between them for a fraction only.
                self.assertEqual(bool(full.any()), kind == '/')
                parts = inked & ~full
                bands = int((np.diff(np.flatnonzero(parts)) > 1).sum()) + 1
                self.assertEqual(bands, 2)
                if kind == '^':  # one over the other from the same left edge
                    rows = np.flatnonzero(parts)
                    split = rows[np.flatnonzero(np.diff(rows) > 1)[0]]
                    self.assertLessEqual(abs(np.flatnonzero(stack[:split + 1].any(axis=0))[0] -
                                             np.flatnonzero(stack[split + 1:].any(axis=0))[0]), 2)

    def test_mtext_columns(self):
        font = ImageFont.truetype(FONTS + SANS, 100)
        read = ezdxf.readfile(os.path.join(self.folder, 'fixture.dxf'))
        made = [e for e in read.modelspace().query('MTEXT') if e.has_columns]
        self.assertEqual(len(made), len(COLUMNS))
        for (name, _, _, _), e in zip(COLUMNS, made):
            with self.subTest(name):
                c = e.columns  # as ezdxf reads them
                x, y = e.dxf.insert.x, e.dxf.insert.y
                heights = c.heights or [c.defined_height]
                # Lines wrapped at the column's width, one column to a part of the text, each
                # column holding lines while they stay in its height (a line 5/3 of the text's
                # height below the one above); static columns stop at their count.
                expected = [[]]
                for k, part in enumerate(e.text.split('\\N')):
                    if k and (c.column_type != ezdxf.entities.mtext.ColumnType.STATIC or len(expected) < c.count):
                        expected.append([])
                    for line in self.wrapped(font, part, c.width / 2):
                        column = expected[-1]
                        fits = len(column) * 2 * 5 / 3 + 2 <= heights[min(len(expected) - 1, len(heights) - 1)] + 1e-9
                        if column and not fits and (c.column_type != ezdxf.entities.mtext.ColumnType.STATIC or
                                                    len(expected) < c.count):
                            expected.append(column := [])
                        column.append(line)
                self.assertGreater(len(expected), 1)
                self.page('v.zoomTo(%r, %r, 10)' % (x + len(expected) * (c.width + c.gutter_width) / 2, y - 5))
                t = self.text_at(x, y)
                self.assertEqual(t['columns'], expected)
                # On the screen: each column's lines as rows of ink between its edges, nothing in
                # the gutters.
                picture = self.shot()
                lit = picture.min(axis=2) > 110
                _, sy = self.screen(x, y)
                for k, lines in enumerate(expected + [[]]):
                    x0, _ = self.screen(x + k * (c.width + c.gutter_width), y)
                    x1, _ = self.screen(x + k * (c.width + c.gutter_width) + c.width, y)
                    gutter, _ = self.screen(x + k * (c.width + c.gutter_width) - c.gutter_width, y)
                    if k:
                        self.assertFalse(lit[int(sy) - 5:int(sy) + 200, int(gutter) + 2:int(x0) - 2].any(), 'ink in a gutter')
                    band = lit[int(sy) - 5:int(sy) + 200, int(x0) + 1:int(x1) - 1]
                    rows = np.flatnonzero(band.any(axis=1))
                    self.assertEqual(0 if not len(rows) else int((np.diff(rows) > 6).sum()) + 1, len(lines))

    @staticmethod
    def wrapped(font, text, width):
        """The lines a reader of the same font breaks a text into at its spaces, at a width in
        text heights."""
        lines, line = [], None
        for word in text.split(' '):
            longer = word if line is None else line + ' ' + word
            if line is not None and font.getlength(longer) > width * 100:
                lines.append(line)
                longer = word
            line = longer
        lines.append(line)
        return lines


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
