#!/usr/bin/python3
"""The live view of cadhost in headless Chromium: where the page puts the scan, what a click and
a drag answer at cadhost's prompts, that a change shows without a reload, and what the server
refuses. Usage: view_in_browser.py CADHOST EXAMPLES_FOLDER"""
import http.client
import io
import math
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import ezdxf
import numpy as np
from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

CADHOST, EXAMPLES = sys.argv[1], sys.argv[2]
WIDTH, HEIGHT = 1100, 800


class Cadhost:
    """cadhost on a drawing with the view, its input a pipe, its transcript read as it comes."""

    def __init__(self, folder, drawing):
        self.process = subprocess.Popen([CADHOST, drawing, '--view'], cwd=folder, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        env=dict(os.environ, DISPLAY='', WAYLAND_DISPLAY='', CADHOST_OPENER=''))
        self.transcript = ''
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.address = re.search(r'View of the drawing: (http://\S+)', self.wait_for(r'View of the drawing: \S+/\n'))[1]

    def _read(self):
        # Chunks as they come: a prompt has no line end after it.
        for raw in iter(lambda: os.read(self.process.stdout.fileno(), 65536), b''):
            self.lines.put(raw.decode('utf-8', 'replace'))

    def wait_for(self, pattern, seconds=15):
        end = time.time() + seconds
        while not re.search(pattern, self.transcript):
            try:
                self.transcript += self.lines.get(timeout=max(0.01, end - time.time()))
            except queue.Empty:
                raise AssertionError('no %r in the transcript:\n%s' % (pattern, self.transcript))
        return self.transcript

    def forget(self):
        """Starts the transcript afresh once cadhost waits for a command and has said all."""
        while True:
            self.wait_for('Command: $')
            try:
                self.transcript += self.lines.get(timeout=0.3)
            except queue.Empty:
                break
        self.transcript = ''

    def type(self, *lines):
        for line in lines:
            self.process.stdin.write((line + '\n').encode())
        self.process.stdin.flush()

    def close(self):
        self.type('QUIT', 'n')
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        # Once the page has gone, cadhost ends as ever (and the sanitizers found nothing).
        return self.process.returncode


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                 '--window-size=%d,%d' % (WIDTH, HEIGHT), '--force-device-scale-factor=1']:
        options.add_argument(flag)
    if os.getuid() == 0:
        options.add_argument('--no-sandbox')
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def image_of(path):
    doc = ezdxf.readfile(path)
    image = next(e for e in doc.modelspace() if e.dxftype() == 'IMAGE')
    return image, [e for e in doc.modelspace() if e.dxftype() == 'LINE']


def pixel_centre(image, column, row):
    """The drawing coordinates of a pixel's centre, column and row from the top-left."""
    o, u, v = image.dxf.insert, image.dxf.u_pixel, image.dxf.v_pixel
    a, b = column + 0.5, image.dxf.image_size[1] - 1 - row + 0.5
    return o[0] + a * u[0] + b * v[0], o[1] + a * u[1] + b * v[1]


class ViewInBrowser(unittest.TestCase):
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
        cls.cadhost = Cadhost(cls.folder, 'scan.dxf')
        cls.driver = browser(os.path.join(cls.folder, 'profile'))
        cls.driver.get(cls.cadhost.address)
        cls.until("v.scene && v.scene.images[0].picture.complete && v.scene.images[0].picture.naturalWidth > 0")
        cls.canvas = cls.driver.find_element(By.ID, 'drawing')

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        status = cls.cadhost.close()
        shutil.rmtree(cls.folder, ignore_errors=True)
        if status != 0:
            raise AssertionError('cadhost ended with %d:\n%s' % (status, cls.cadhost.transcript))

    @classmethod
    def page(cls, script):
        return cls.driver.execute_script('const v = window.tarvelinView; return ' + script)

    @classmethod
    def until(cls, condition, seconds=15):
        end = time.time() + seconds
        while not cls.page(condition):
            if time.time() > end:
                raise AssertionError('the page never had ' + condition)
            time.sleep(0.02)

    def screen(self, x, y):
        return self.page('v.toScreen(%r, %r)' % (x, y))

    def move_to(self, sx, sy):
        # Offsets from the canvas's centre.
        size = self.canvas.size
        ActionChains(self.driver).move_to_element_with_offset(
            self.canvas, int(round(sx - size['width'] / 2)), int(round(sy - size['height'] / 2))).perform()

    def test_scan_lands_where_its_placement_puts_it(self):
        self.page('v.zoomExtents()')
        shot = np.asarray(Image.open(io.BytesIO(self.canvas.screenshot_as_png)).convert('RGB')).astype(int)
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

    def test_the_page_asks_for_the_part_it_comes_to_show(self):
        # Far away from the drawing and close up, then back to one line: the line is there.
        line = self.lines[0]
        a, b = line.dxf.start, line.dxf.end
        covers = ("v.scene && v.scene.region && v.shownRevision >= v.revision && (() => {"
                  " const canvas = document.getElementById('drawing'), r = v.scene.region;"
                  " const [x0, y0] = v.toWorld(0, canvas.clientHeight), [x1, y1] = v.toWorld(canvas.clientWidth, 0);"
                  " return r[0] <= x0 && r[1] <= y0 && r[2] >= x1 && r[3] >= y1; })()")
        for x, y, scale in [(a[0] + 1e6, a[1] + 1e6, 0.001), ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 50)]:
            self.page('v.zoomTo(%r, %r, %r)' % (x, y, scale))
            self.until(covers)
        self.assertIn(line.dxf.handle, self.page('v.scene.items.map((e) => e.h)'))
        self.page('v.zoomExtents()')
        self.until(covers)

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


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
