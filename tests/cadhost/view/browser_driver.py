"""What the browser tests of the view share: cadhost with its view on a drawing, headless
Chromium driven by Selenium, and a test case that reads the page's state and moves its mouse."""
import fcntl
import io
import os
import pty
import queue
import re
import shutil
import struct
import subprocess
import termios
import threading
import time
import unittest

import numpy as np
from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

WIDTH, HEIGHT = 1100, 800


class Cadhost:
    """cadhost on a drawing with the view, its input a pipe (or, with terminal, a terminal of
    120 x 40 that it reads keys from), its transcript read as it comes."""

    def __init__(self, cadhost, folder, drawing, *options, terminal=False):
        env = dict(os.environ, DISPLAY='', WAYLAND_DISPLAY='', CADHOST_OPENER='')
        if terminal:
            env['TERM'] = 'xterm'
            self.master, slave = pty.openpty()
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 40, 120, 0, 0))
            self.process = subprocess.Popen([cadhost, drawing, '--view', *options], cwd=folder, stdin=slave,
                                            stdout=slave, stderr=slave, env=env, start_new_session=True)
            os.close(slave)
            self.output, self.input = self.master, self.master
        else:
            self.master = None
            self.process = subprocess.Popen([cadhost, drawing, '--view', *options], cwd=folder, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
            self.output, self.input = self.process.stdout.fileno(), self.process.stdin.fileno()
        self.transcript = ''
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.address = re.search(r'View of the drawing: (http://\S+/)', self.wait_for(r'View of the drawing: \S+/\r?\n'))[1]

    def _read(self):
        # Chunks as they come: a prompt has no line end after it.
        while True:
            try:
                raw = os.read(self.output, 65536)
            except OSError:  # the terminal's other end went with the process
                return
            if not raw:
                return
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
        self.keys(''.join(line + '\n' for line in lines))

    def keys(self, text):
        """As typed, without a line end of its own."""
        os.write(self.input, text.encode())

    def close(self):
        self.type('QUIT', 'n')
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.master is not None:
            os.close(self.master)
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


class PageTest(unittest.TestCase):
    """A test case on one cadhost and one page; setUpClass of the test calls open_page."""

    @classmethod
    def open_page(cls, cadhost, folder, drawing, *options, ready='v.scene', terminal=False):
        cls.cadhost = Cadhost(cadhost, folder, drawing, *options, terminal=terminal)
        cls.driver = browser(os.path.join(folder, 'profile'))
        cls.driver.get(cls.cadhost.address)
        cls.until(ready)
        cls.canvas = cls.driver.find_element(By.ID, 'drawing')

    @classmethod
    def close_page(cls):
        cls.driver.quit()
        status = cls.cadhost.close()
        if status != 0:
            raise AssertionError('cadhost ended with %d:\n%s' % (status, cls.cadhost.transcript))

    @classmethod
    def tearDownClass(cls):
        """Closes the page and cadhost, and removes the test's folder."""
        try:
            cls.close_page()
        finally:
            shutil.rmtree(cls.folder, ignore_errors=True)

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

    # The page asks for the part of the drawing it shows: true once the scene it holds is the
    # newest, covers the whole view at its pixel size and no other is on its way.
    SCENE_COVERS_VIEW = ("v.scene && v.scene.region && v.shownRevision >= v.revision"
                         " && loading === null && !sceneIsStale()")

    def settle(self):
        """Waits until the page holds the scene of what it shows."""
        self.until(self.SCENE_COVERS_VIEW)

    def text_index(self, at):
        """The index in the scene held now of the text placed at this point."""
        self.settle()
        index = self.page('v.scene.texts.findIndex((t) => t.p[0] === %r && t.p[1] === %r)' % (at[0], at[1]))
        self.assertGreaterEqual(index, 0, at)
        return index

    def screen(self, x, y):
        return self.page('v.toScreen(%r, %r)' % (x, y))

    def world(self, sx, sy):
        return self.page('v.toWorld(%r, %r)' % (sx, sy))

    def offset(self, sx, sy):
        """Selenium's offsets from the canvas's centre for a point of the canvas."""
        size = self.canvas.size
        return int(round(sx - size['width'] / 2)), int(round(sy - size['height'] / 2))

    def move_to(self, sx, sy):
        ActionChains(self.driver).move_to_element_with_offset(self.canvas, *self.offset(sx, sy)).perform()

    def shot(self):
        """The canvas as the screen shows it: rows, columns, RGB."""
        return np.asarray(Image.open(io.BytesIO(self.canvas.screenshot_as_png)).convert('RGB')).astype(int)
