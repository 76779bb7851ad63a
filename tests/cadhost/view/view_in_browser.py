#!/usr/bin/python3
"""The live view of cadhost in headless Chromium: where the page puts the scan, what a click and
a drag answer at cadhost's prompts, the pan and zoom gestures, the pixel readout, that a change
shows without a reload, the module's dialog picking in the page, what the server refuses, and a
large scan shown from the tiles of its pyramid.
Usage: view_in_browser.py CADHOST EXAMPLES_FOLDER TARVELIN_ARX"""
import http.client
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

import ezdxf
import numpy as np
from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.mouse_button import MouseButton
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from browser_driver import PageTest

CADHOST, EXAMPLES, TARVELIN = sys.argv[1], sys.argv[2], sys.argv[3]


def image_of(path):
    doc = ezdxf.readfile(path)
    image = next(e for e in doc.modelspace() if e.dxftype() == 'IMAGE')
    return image, [e for e in doc.modelspace() if e.dxftype() == 'LINE']


def pixel_centre(image, column, row):
    """The drawing coordinates of a pixel's centre, column and row from the top-left."""
    o, u, v = image.dxf.insert, image.dxf.u_pixel, image.dxf.v_pixel
    a, b = column + 0.5, image.dxf.image_size[1] - 1 - row + 0.5
    return o[0] + a * u[0] + b * v[0], o[1] + a * u[1] + b * v[1]


def distance_to_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy or 1)))
    return ((p[0] - a[0] - t * dx) ** 2 + (p[1] - a[1] - t * dy) ** 2) ** 0.5


class ViewInBrowser(PageTest):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='view-test-')
        shutil.copy(os.path.join(EXAMPLES, 'scan.tif'), cls.folder)
        # The first control line goes: its cross is clicked with nothing but the scan under it.
        doc = ezdxf.readfile(os.path.join(EXAMPLES, 'scan.dxf'))
        cls.clicked_start = next(e for e in doc.modelspace() if e.dxftype() == 'LINE').dxf.start
        doc.modelspace().delete_entity(next(e for e in doc.modelspace() if e.dxftype() == 'LINE'))
        cls.drawing = os.path.join(cls.folder, 'scan.dxf')
        doc.saveas(cls.drawing)
        cls.image, cls.lines = image_of(cls.drawing)
        cls.open_page(CADHOST, cls.folder, 'scan.dxf', '--load', TARVELIN,
                      ready="v.scene && v.rastersShown()")

    def test_scan_lands_where_its_placement_puts_it(self):
        self.page('v.zoomExtents()')
        self.until('v.rastersShown()')
        shot = self.shot()
        o, u, v = self.image.dxf.insert, self.image.dxf.u_pixel, self.image.dxf.v_pixel
        w, h = self.image.dxf.image_size[0], self.image.dxf.image_size[1]
        corners = [self.screen(o[0] + a * u[0] + b * v[0], o[1] + a * u[1] + b * v[1])
                   for a, b in [(0, 0), (w, 0), (w, h), (0, h)]]
        xs, ys = [c[0] for c in corners], [c[1] for c in corners]
        # The scan's paper is light; the page's ground is black, the lines red. Across the middle
        # of the expected rectangle, where the scale bar is not.
        paper = shot.min(axis=2) > 100
        row, column = int((min(ys) + max(ys)) / 2), int((min(xs) + max(xs)) / 2)
        across, down = np.flatnonzero(paper[row]), np.flatnonzero(paper[:, column])
        for found, expected in [(across[0], min(xs)), (across[-1] + 1, max(xs)),
                                (down[0], min(ys)), (down[-1] + 1, max(ys))]:
            self.assertLessEqual(abs(found - expected), 1, (found, expected))

    def test_click_on_a_cross_with_the_pixel_snap_gives_its_pixel_centre(self):
        scan = np.asarray(Image.open(os.path.join(self.folder, 'scan.tif')).convert('L')).astype(int)
        o, u, v = self.image.dxf.insert, self.image.dxf.u_pixel, self.image.dxf.v_pixel
        h = self.image.dxf.image_size[1]
        near_column = int((self.clicked_start[0] - o[0]) / u[0])
        near_row = int(h - 1 - (self.clicked_start[1] - o[1]) / v[1])
        # The cross's centre: the darkest pixel near where the control line started.
        window = scan[near_row - 3:near_row + 4, near_column - 3:near_column + 4]
        dr, dc = np.unravel_index(np.argmin(window), window.shape)
        row, column = near_row - 3 + dr, near_column - 3 + dc
        x, y = pixel_centre(self.image, column, row)
        self.cadhost.forget()
        self.cadhost.type('LINE')
        self.cadhost.wait_for('Specify first point: ')
        self.until("v.prompt.wants === 'point' && !v.prompt.answered")
        self.page('v.zoomTo(%r, %r, 30)' % (x + 0.11, y - 0.07))  # a scan pixel is 15 screen pixels
        sx, sy = self.screen(x + 0.1, y + 0.1)  # off the centre, inside the pixel
        self.move_to(sx, sy)
        self.until("v.snap && v.snap.kind === 'pixel'")
        ActionChains(self.driver).click().perform()
        transcript = self.cadhost.wait_for(r'Specify first point: \S+\n')
        answered = re.findall(r'Specify first point: (\S+),(\S+)\n', transcript)[-1]
        self.assertLessEqual(abs(float(answered[0]) - x), 1e-9)
        self.assertLessEqual(abs(float(answered[1]) - y), 1e-9)
        # Escape in the page cancels the next prompt as at the terminal.
        self.until("v.prompt.wants === 'point' && !v.prompt.answered")
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
        self.cadhost.wait_for(r'Specify next point or \[Undo\]: \^C\n\*Cancel\*')

    def test_a_drag_selects_the_objects_of_its_window(self):
        # Round one control line, over a part of the scan.
        a, b = self.lines[1].dxf.start, self.lines[1].dxf.end
        box = (min(a[0], b[0]) - 5, min(a[1], b[1]) - 5, max(a[0], b[0]) + 5, max(a[1], b[1]) + 5)

        def inside(p):
            return box[0] <= p[0] <= box[2] and box[1] <= p[1] <= box[3]

        def crosses(line):
            a, b = line.dxf.start, line.dxf.end
            if inside(a) or inside(b):
                return True
            for t in np.linspace(0, 1, 2001):  # fine enough for lines of this size
                if inside((a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]))):
                    return True
            return False

        cases = [
            ('window', False, {l.dxf.handle for l in self.lines if inside(l.dxf.start) and inside(l.dxf.end)}),
            ('crossing', True, {l.dxf.handle for l in self.lines if crosses(l)} | {self.image.dxf.handle}),
        ]
        self.page('v.zoomExtents()')
        for name, right_to_left, expected in cases:
            with self.subTest(name):
                self.assertTrue(expected)
                self.cadhost.forget()
                self.cadhost.type('LIST')
                self.cadhost.wait_for('Select objects: ')
                self.until("v.prompt.wants === 'objects' && !v.prompt.answered")
                start, end = self.screen(box[0], box[3]), self.screen(box[2], box[1])
                if right_to_left:
                    start, end = [end[0], start[1]], [start[0], end[1]]
                self.move_to(*start)
                ActionChains(self.driver).click_and_hold().perform()
                self.move_to((start[0] + end[0]) / 2, (start[1] + end[1]) / 2)
                self.move_to(*end)
                ActionChains(self.driver).release().perform()
                self.cadhost.wait_for(r'\d+ found')
                self.cadhost.type('')
                transcript = self.cadhost.wait_for(r'Command: $')
                self.assertIn('Select objects: ' + ('C ' if right_to_left else 'W '), transcript)
                listed = set(re.findall(r'(?:LINE|IMAGE)  handle (\w+)', transcript))
                self.assertEqual(listed, expected)

    def test_a_copy_shows_without_a_reload(self):
        self.page('window.notReloaded = true')
        before = self.page('v.shownRevision')
        handle = self.lines[-1].dxf.handle
        self.cadhost.type('COPY', '#' + handle, '', '0,0', '10,10')
        sent = time.time()
        self.until('v.shownRevision > %d && v.scene.items.length > %d' % (before, len(self.lines)))
        print('the copy showed %.0f ms after its last answer was typed' % ((time.time() - sent) * 1000))
        self.assertTrue(self.page('window.notReloaded === true'))
        copied = self.page('v.scene.items[v.scene.items.length - 1].end')
        original = next(l for l in self.lines if l.dxf.handle == handle)
        self.assertEqual(copied, [original.dxf.start[0] + 10, original.dxf.start[1] + 10,
                                  original.dxf.end[0] + 10, original.dxf.end[1] + 10])

    def assertSameWorldPoint(self, found, expected):
        tolerance = 1e-9 * max(1.0, *map(abs, expected))
        for f, e in zip(found, expected):
            self.assertLessEqual(abs(f - e), tolerance, (found, expected))

    def test_the_wheel_zooms_about_the_cursor(self):
        cases = [('in', -240, True), ('out', 360, False), ('in near a corner', -120, True)]
        self.page('v.zoomExtents()')
        for name, delta, closer in cases:
            with self.subTest(name):
                sx, sy = (80, 90) if 'corner' in name else (420, 300)
                self.move_to(sx, sy)
                cursor = self.page('v.mouse')  # where the page has the cursor
                scale, under = self.page('v.scale'), self.world(*cursor)
                ActionChains(self.driver).scroll_from_origin(
                    ScrollOrigin.from_element(self.canvas, *self.offset(sx, sy)), 0, delta).perform()
                self.until('v.scale !== %r' % scale)
                self.assertEqual(self.page('v.scale') > scale, closer)
                self.assertSameWorldPoint(self.world(*cursor), under)

    def middle_button_drag(self, start, end):
        action = ActionBuilder(self.driver)
        action.pointer_action.move_to(self.canvas, *self.offset(*start))
        action.pointer_action.pointer_down(MouseButton.MIDDLE)
        action.pointer_action.move_to(self.canvas, *self.offset((start[0] + end[0]) / 2, (start[1] + end[1]) / 2))
        action.pointer_action.move_to(self.canvas, *self.offset(*end))
        action.pointer_action.pointer_up(MouseButton.MIDDLE)
        action.perform()

    def space_drag(self, start, end):
        self.move_to(*start)
        ActionChains(self.driver).key_down(Keys.SPACE).click_and_hold().perform()
        self.move_to((start[0] + end[0]) / 2, (start[1] + end[1]) / 2)
        self.move_to(*end)
        ActionChains(self.driver).release().key_up(Keys.SPACE).perform()

    def test_a_drag_with_the_middle_button_or_space_held_pans_and_answers_nothing(self):
        # While a point is asked for: a pan is no click.
        self.cadhost.forget()
        self.cadhost.type('LINE')
        self.cadhost.wait_for('Specify first point: ')
        self.until("v.prompt.wants === 'point' && !v.prompt.answered")
        self.page('v.zoomExtents()')
        answers = self.page('v.answers.length')
        cases = [('middle button', self.middle_button_drag, (300, 200), (520, 430)),
                 ('space held', self.space_drag, (600, 500), (380, 260))]
        for name, drag, start, end in cases:
            with self.subTest(name):
                self.move_to(*start)
                pressed = self.page('v.mouse')
                scale, under = self.page('v.scale'), self.world(*pressed)
                drag(start, end)
                released = self.page('v.mouse')
                self.assertNotEqual(pressed, released)
                self.assertEqual(self.page('v.scale'), scale)
                self.assertSameWorldPoint(self.world(*released), under)
                self.assertEqual(self.page('v.answers.length'), answers)
                self.assertTrue(self.page('!v.prompt.answered && v.panFrom === null && !v.spaceHeld'))
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
        transcript = self.cadhost.wait_for(r'\*Cancel\*')
        self.assertRegex(transcript, r'Specify first point: \^C\n')

    def test_zoom_to_a_handle(self):
        line = self.lines[2]
        a, b = line.dxf.start, line.dxf.end
        middle = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        image = self.image_corners()
        image_middle = (sum(c[0] for c in image) / 4, sum(c[1] for c in image) / 4)
        cases = [  # name, what is typed, how it is asked for, where the view looks then (None: unchanged)
            ('a line, Enter', line.dxf.handle, 'enter', middle),
            ('the image, with a #, by the button', '#' + self.image.dxf.handle.lower(), 'button', image_middle),
            ('no such handle', 'FFFFFF', 'enter', None),
        ]
        field = self.driver.find_element(By.ID, 'handle')
        for name, typed, how, centre in cases:
            with self.subTest(name):
                self.page('v.zoomTo(0, 0, 1e-3)')
                field.clear()
                field.send_keys(typed + (Keys.ENTER if how == 'enter' else ''))
                if how == 'button':
                    self.driver.find_element(By.ID, 'zoomHandle').click()
                time.sleep(0.1)
                if centre is None:
                    self.assertEqual(self.page('[v.cx, v.cy, v.scale]'), [0, 0, 1e-3])
                    continue
                # Far from the part the page holds, the box comes from the spatial index, which
                # rounds outwards to single precision.
                shown_centre = self.page('[v.cx, v.cy]')
                for found, expected in zip(shown_centre, centre):
                    self.assertLessEqual(abs(found - expected), 2 ** -22 * max(1.0, abs(expected)), (shown_centre, centre))
                # The object fills most of the page and all of it is on it.
                size = self.canvas.size
                ends = [self.screen(p[0], p[1]) for p in ([a, b] if typed == line.dxf.handle else image)]
                for x, y in ends:
                    self.assertTrue(0 <= x <= size['width'] and 0 <= y <= size['height'], (x, y))
                spread = max(max(e[0] for e in ends) - min(e[0] for e in ends),
                             max(e[1] for e in ends) - min(e[1] for e in ends))
                self.assertGreater(spread, 0.5 * min(size['width'], size['height']))

    def image_corners(self):
        o, u, v = self.image.dxf.insert, self.image.dxf.u_pixel, self.image.dxf.v_pixel
        w, h = self.image.dxf.image_size[0], self.image.dxf.image_size[1]
        return [(o[0] + a * u[0] + b * v[0], o[1] + a * u[1] + b * v[1]) for a, b in [(0, 0), (w, 0), (w, h), (0, h)]]

    def test_the_readout_names_the_pixel_under_the_cursor(self):
        w, h = int(self.image.dxf.image_size[0]), int(self.image.dxf.image_size[1])
        u = self.image.dxf.u_pixel
        cases = [  # column, row (from the top-left), what the readout says
            (0, 0, 'pixel 0, 0'),
            (w - 1, h - 1, 'pixel %d, %d' % (w - 1, h - 1)),
            (w - 1, 0, 'pixel %d, 0' % (w - 1)),
            (37, h - 12, 'pixel 37, %d' % (h - 12)),
            (-2, 5, ''),  # left of the scan
            (4, h + 1, ''),  # below it
        ]
        for column, row, expected in cases:
            with self.subTest(column=column, row=row):
                x, y = pixel_centre(self.image, column, row)
                self.page('v.zoomTo(%r, %r, %r)' % (x + 0.3 * u[0], y, 12 / abs(u[0])))  # a pixel is 12 screen pixels
                self.move_to(*self.screen(x, y))
                self.assertEqual(self.driver.find_element(By.ID, 'pixel').text, expected)
                shown = [float(c) for c in self.driver.find_element(By.ID, 'coords').text.split(',')]
                self.assertLessEqual(max(abs(shown[0] - x), abs(shown[1] - y)), abs(u[0]) / 12)

    def test_the_dialog_picks_its_image_by_a_click_and_shows_a_pair_s_line(self):
        self.cadhost.forget()
        self.cadhost.type('tarv')
        self.cadhost.wait_for('Transformationstyp: Helmert')
        self.cadhost.type('b')
        self.cadhost.wait_for('Bild wählen:')
        self.until("v.prompt.wants === 'object' && !v.prompt.answered")
        self.page('v.zoomExtents()')
        # A place on the scan far from every control line.
        corners = self.image_corners()

        def clearance(p):
            return min(distance_to_segment(p, l.dxf.start, l.dxf.end) for l in self.lines)

        inside = [(corners[0][0] + (corners[2][0] - corners[0][0]) * i / 8,
                   corners[0][1] + (corners[2][1] - corners[0][1]) * j / 8) for i in range(1, 8) for j in range(1, 8)]
        self.move_to(*self.screen(*max(inside, key=clearance)))
        ActionChains(self.driver).click().perform()
        self.cadhost.wait_for('Bild scan.tif')
        self.cadhost.type('l')
        self.cadhost.wait_for('Select objects: $')
        self.cadhost.type('ALL', '')
        self.cadhost.wait_for(r'\d+ Punktpaare')
        # A double click on a pair: its control line drawn red and highlighted until Return.
        self.cadhost.type('dblclick 1005 1')
        self.cadhost.wait_for('Zurück mit Return')
        self.until('v.scene.temp.length > 0')
        temp = self.page('v.scene.temp')
        self.assertEqual(len(temp), 1)
        self.assertTrue(temp[0]['hl'])
        self.assertEqual(temp[0]['c'], '#ff0000')
        shown = [l for l in self.lines if temp[0]['p'] == [l.dxf.start[0], l.dxf.start[1], l.dxf.end[0], l.dxf.end[1]]]
        self.assertEqual(len(shown), 1, temp)
        # On the screen the highlighted vector is broader than the line itself: more red round its
        # middle while it is shown than once Return took it away.
        self.page('v.zoomExtents()')
        (x0, y0), (x1, y1) = self.screen(*temp[0]['p'][:2]), self.screen(*temp[0]['p'][2:])

        def red_round_the_middle():
            picture, count = self.shot(), 0
            for t in np.linspace(0.3, 0.7, 41):
                x, y = int(round(x0 + t * (x1 - x0))), int(round(y0 + t * (y1 - y0)))
                patch = picture[y - 4:y + 5, x - 4:x + 5]
                count += int(((patch[:, :, 0] > 180) & (patch[:, :, 1] < 80) & (patch[:, :, 2] < 80)).sum())
            return count

        shown_red = red_round_the_middle()
        self.cadhost.type('')
        self.until('v.scene.temp.length === 0')
        self.assertGreater(shown_red, 1.5 * red_round_the_middle())
        self.cadhost.type('{esc}')
        self.cadhost.wait_for('Command: $')

    def test_the_page_asks_for_the_part_it_comes_to_show(self):
        # Far away from the drawing and close up, then back to one line: the line is there.
        line = self.lines[0]
        a, b = line.dxf.start, line.dxf.end
        for x, y, scale in [(a[0] + 1e6, a[1] + 1e6, 0.001), ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 50)]:
            self.page('v.zoomTo(%r, %r, %r)' % (x, y, scale))
            self.settle()
        self.assertIn(line.dxf.handle, self.page('v.scene.items.map((e) => e.h)'))
        self.page('v.zoomExtents()')
        self.settle()

    def test_the_server_refuses_what_is_not_its_page(self):
        port = int(re.search(r':(\d+)/', self.cadhost.address)[1])
        token = re.search(r'/(\w+)/$', self.cadhost.address)[1]
        loopback = '127.0.0.1:%d' % port
        cases = [
            ('GET', '/%s/' % token, loopback, 200),
            ('GET', '/%s/raster/0' % token, 'localhost:%d' % port, 200),
            ('GET', '/', loopback, 403),
            ('GET', '/%s/' % ('0' * 32), loopback, 403),
            ('GET', '/%s' % token, loopback, 403),
            ('GET', '/%s/' % token, 'attacker.example:%d' % port, 403),
            ('GET', '/%s/' % token, '127.0.0.1:%d' % (port + 1), 403),
            ('GET', '/%s/raster/7' % token, loopback, 404),
            ('GET', '/%s/raster/0/info' % token, loopback, 200),
            ('GET', '/%s/raster/0/0/0/0' % token, loopback, 200),
            ('GET', '/%s/raster/0/0/99/0' % token, loopback, 404),
            ('GET', '/%s/raster/0/40/0/0' % token, loopback, 404),
            ('GET', '/%s/raster/7/0/0/0' % token, loopback, 404),
            ('GET', '/%s/scan.tif' % token, loopback, 404),
            ('GET', '/%s/raster/..%%2fscan.dxf' % token, loopback, 404),
            # At the command prompt nothing from the page is taken: it cannot run commands.
            ('POST', '/%s/answer?kind=point&prompt=0&x1=1&y1=2' % token, loopback, 409),
            ('POST', '/%s/answer?kind=command&prompt=0' % token, loopback, 400),
        ]
        self.cadhost.forget()
        for method, path, host, status in cases:
            with self.subTest(path=path, host=host):
                connection = http.client.HTTPConnection('127.0.0.1', port, timeout=10)
                connection.putrequest(method, path, skip_host=True)
                connection.putheader('Host', host)
                connection.putheader('Content-Length', '0')
                connection.endheaders()
                self.assertEqual(connection.getresponse().status, status)
                connection.close()



class LargeRasterInBrowser(PageTest):
    """A scan of 20000 x 20000 pixels, one band: 8 x 8 blocks of one grey each, and a patch where
    every pixel has a grey of its own. The page shows it from the tiles of its pyramid."""
    SIDE, BLOCK = 20000, 2500
    PATCH = (9800, 10300)  # columns and rows of the patch: across tile edges at every level
    ORIGIN, PIXEL = (1000.0, 2000.0), 0.5

    @staticmethod
    def grey(column, row):
        lo, hi = LargeRasterInBrowser.PATCH
        if lo <= column < hi and lo <= row < hi:
            return (column * 7 + row * 13) % 200 + 40
        b = LargeRasterInBrowser.BLOCK
        return 20 + 28 * (column // b) + 3 * (row // b)

    @classmethod
    def setUpClass(cls):
        from osgeo import gdal
        cls.folder = tempfile.mkdtemp(prefix='view-large-')
        side, block = cls.SIDE, cls.BLOCK
        tiff = gdal.GetDriverByName('GTiff').Create(os.path.join(cls.folder, 'big.tif'), side, side, 1, gdal.GDT_Byte)
        columns = (20 + 28 * (np.arange(side) // block)).astype(np.uint8)
        lo, hi = cls.PATCH
        for top in range(0, side, block):  # a band of rows at a time: the whole would be 400 MB
            rows = np.arange(top, top + block)
            band = np.add(columns[None, :], (3 * (rows // block)).astype(np.uint8)[:, None], dtype=np.uint8)
            inside = rows[(rows >= lo) & (rows < hi)]
            if len(inside):
                c = np.arange(lo, hi)
                band[inside - top, lo:hi] = (c[None, :] * 7 + inside[:, None] * 13) % 200 + 40
            tiff.GetRasterBand(1).WriteArray(band, 0, top)
        tiff = None
        doc = ezdxf.new('R2010')
        definition = doc.add_image_def(filename='big.tif', size_in_pixel=(side, side))
        doc.modelspace().add_image(definition, insert=cls.ORIGIN, size_in_units=(side * cls.PIXEL, side * cls.PIXEL))
        doc.saveas(os.path.join(cls.folder, 'big.dxf'))
        asked = time.time()
        cls.open_page(CADHOST, cls.folder, 'big.dxf')
        cls.until('v.rastersShown()', 30)
        print('the %d^2 scan showed %.0f ms after the page was asked for' % (side, (time.time() - asked) * 1000))

    def pixel_world(self, column, row):
        """The drawing point of a pixel's centre, column and row from the top-left."""
        return (self.ORIGIN[0] + (column + 0.5) * self.PIXEL, self.ORIGIN[1] + (self.SIDE - row - 0.5) * self.PIXEL)

    def shown_greys(self, pixels):
        """The screen's colour at the centres of these pixels, and the level the page drew."""
        self.until('v.rastersShown()', 30)
        shot = self.shot()
        found = []
        for column, row in pixels:
            sx, sy = self.page('v.toScreen(%r, %r)' % self.pixel_world(column, row))
            found.append(tuple(shot[int(sy), int(sx)]))
        return found, self.page('v.scene.images[0].raster.level')

    def test_the_blocks_show_when_the_whole_scan_is_in_view(self):
        self.page('v.zoomExtents()')
        b = self.BLOCK
        centres = [(b * i + b // 2, b * j + b // 2) for i in range(8) for j in range(8) if (i, j) not in [(3, 3), (4, 4)]]
        found, level = self.shown_greys(centres)
        self.assertGreaterEqual(level, 4)  # a few thousand pixels of the pyramid, not the file's
        for pixel, colour in zip(centres, found):
            self.assertEqual(colour, (self.grey(*pixel),) * 3, pixel)

    def test_each_pixel_shows_when_zoomed_in(self):
        lo, hi = self.PATCH
        cases = [('inside one tile', 9900, 9900), ('across tile edges', 10240, 10240), ('the patch edge', lo, lo)]
        for name, column, row in cases:
            with self.subTest(name):
                # Eight screen pixels a scan pixel, round the named one.
                self.page('v.zoomTo(%r, %r, %r)' % (*self.pixel_world(column, row), 8 / self.PIXEL))
                pixels = [(column + dc, row + dr) for dc in range(-20, 21, 3) for dr in range(-20, 21, 3)]
                found, level = self.shown_greys(pixels)
                self.assertEqual(level, 0)
                for pixel, colour in zip(pixels, found):
                    self.assertEqual(colour, (self.grey(*pixel),) * 3, pixel)

if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
