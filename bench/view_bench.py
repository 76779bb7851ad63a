#!/usr/bin/python3
"""view_bench.py CADHOST [COUNT ...]: the live view in headless Chromium (Selenium) on drawings of
10^4, 10^5 and 10^6 mixed entities (lines, light polylines with a bulge, arcs, texts, inserts of a
block of 20 entities, solid hatches; one a cell of a square grid), in the default build. Times what
the user waits for: from typing VIEW until the page shows the drawing (first_picture_ms), and each
frame of a pan and of a zoom at four zooms (the whole drawing; one drawing unit a pixel, where an
entity is about a pixel; three pixels a unit, where what the blocks hold is drawn whole; 20 pixels
a unit), as the time the page takes to draw it
(frame_ms), and until the part newly shown is drawn in full (refill_ms); medians. page_MB is the
most that the page's renderer process held. "before" beside them, up to 10^5: the page as it was,
which fetched the whole drawing as one JSON scene (made on the main thread after each change) and
drew all of it each frame, timed in the same page from the same server (without the compression
that made it slower still).
"changes": with the whole drawing in view, from the last line typed of a command that changes
one entity (LINE, ERASE of one, COPY of one) until the page shows it (shown_ms), and the time of
the page's request for it (answer_ms, which the main thread spends mostly), medians; "after" as
the page does it, merging what changed into the part it holds, "before" as it was, asking for
the whole part anew."""
import io
import json
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import ezdxf

# The same headless Chromium as the browser tests drive.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'cadhost', 'view'))
from browser_driver import browser  # noqa: E402

CELL = 10.0
BEFORE_UP_TO = 100_000  # the whole scene of 10^6 takes minutes and gigabytes: not measured


def write_checked(path, text):
    """The file through a temporary one beside it and a rename; a failure names the file."""
    temporary = path + '.part'
    try:
        with open(temporary, 'w', encoding='latin-1') as out:
            out.write(text)
        os.replace(temporary, path)
    except OSError as error:
        raise SystemExit('%s cannot be written: %s' % (path, error))


def mixed_drawing(path, count):
    """The drawing of picking_bench's BM_Session: an empty one from ezdxf, the rest written as text
    (ezdxf's objects are too slow for many)."""
    stream = io.StringIO()
    ezdxf.new('R2010').write(stream)
    text = stream.getvalue()
    rnd = random.Random(count)
    n = int(count ** 0.5 + 0.999999)
    handle = [0x1000]

    def head(kind, subclass):
        h = '%X' % handle[0]
        handle[0] += 1
        return '  0\n%s\n  5\n%s\n100\nAcDbEntity\n  8\n0\n100\n%s\n' % (kind, h, subclass)

    block = []
    for k in range(20):
        a = k * 0.05
        if k % 2 == 0:
            block.append(head('LINE', 'AcDbLine') + ' 10\n%f\n 20\n0.0\n 30\n0.0\n 11\n%f\n 21\n0.8\n 31\n0.0\n' % (a, a + 0.3))
        else:
            block.append(head('ARC', 'AcDbCircle') + ' 10\n%f\n 20\n0.4\n 30\n0.0\n 40\n0.2\n100\nAcDbArc\n 50\n0.0\n 51\n180.0\n' % a)
    entities = []
    for i in range(count):
        x = (i % n) * CELL + rnd.uniform(1, 8)
        y = (i // n) * CELL + rnd.uniform(1, 8)
        kind = i % 6
        if kind == 0:
            entities.append(head('LINE', 'AcDbLine') + ' 10\n%f\n 20\n%f\n 30\n0.0\n 11\n%f\n 21\n%f\n 31\n0.0\n' % (x, y, x + 0.8, y + 0.6))
        elif kind == 1:
            entities.append(head('LWPOLYLINE', 'AcDbPolyline') + ' 90\n3\n 70\n0\n 10\n%f\n 20\n%f\n 42\n0.4\n 10\n%f\n 20\n%f\n 10\n%f\n 20\n%f\n' % (x, y, x + 0.9, y, x + 0.9, y + 0.7))
        elif kind == 2:
            entities.append(head('ARC', 'AcDbCircle') + ' 10\n%f\n 20\n%f\n 30\n0.0\n 40\n0.7\n100\nAcDbArc\n 50\n30.0\n 51\n250.0\n' % (x, y))
        elif kind == 3:
            entities.append(head('TEXT', 'AcDbText') + ' 10\n%f\n 20\n%f\n 30\n0.0\n 40\n0.25\n  1\nLabel %d\n100\nAcDbText\n' % (x, y, i))
        elif kind == 4:
            entities.append(head('INSERT', 'AcDbBlockReference') + '  2\nCELL\n 10\n%f\n 20\n%f\n 30\n0.0\n 50\n20.0\n' % (x, y))
        else:
            entities.append(head('HATCH', 'AcDbHatch') + ' 10\n0.0\n 20\n0.0\n 30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n  2\nSOLID\n 70\n1\n 71\n0\n 91\n1\n'
                            ' 92\n3\n 72\n1\n 73\n1\n 93\n3\n 10\n%f\n 20\n%f\n 42\n0.5\n 10\n%f\n 20\n%f\n 42\n0.0\n 10\n%f\n 20\n%f\n'
                            ' 42\n0.0\n 97\n0\n 75\n0\n 76\n1\n 98\n0\n' % (x, y, x + 0.8, y, x + 0.4, y + 0.7))
    blocks_end = text.index('  0\nENDSEC', text.index('BLOCKS\n'))
    text = text[:blocks_end] + ('  0\nBLOCK\n  5\nF00\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\nCELL\n 70\n0\n'
                                ' 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nCELL\n  1\n\n' + ''.join(block) +
                                '  0\nENDBLK\n  5\nF01\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n') + text[blocks_end:]
    entities_end = text.index('  0\nENDSEC', text.index('ENTITIES\n'))
    text = text[:entities_end] + ''.join(entities) + text[entities_end:]
    write_checked(path, text)
    return n * CELL


class Cadhost:
    def __init__(self, cadhost, folder, drawing):
        self.process = subprocess.Popen([cadhost, drawing], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL,
                                        env=dict(os.environ, DISPLAY='', WAYLAND_DISPLAY='', CADHOST_OPENER=''))
        self.seen = b''
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for chunk in iter(lambda: os.read(self.process.stdout.fileno(), 65536), b''):
            with self.lock:
                self.seen += chunk
                self.lock.notify_all()

    def wait_for(self, pattern, seconds=120):
        end = time.time() + seconds
        with self.lock:
            while not re.search(pattern, self.seen):
                if not self.lock.wait(timeout=max(0.01, end - time.time())) and time.time() > end:
                    raise SystemExit('cadhost never said %r' % pattern)
            return self.seen

    def type(self, line):
        self.process.stdin.write((line + '\n').encode())
        self.process.stdin.flush()

    def close(self):
        try:
            self.type('QUIT')
            self.type('n')
            self.process.wait(timeout=60)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def renderer_bytes(profile):
    """The resident memory of the renderer processes of the browser with this profile."""
    most = 0
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            command = open('/proc/%s/cmdline' % pid, 'rb').read().decode('utf-8', 'replace')
            if '--type=renderer' not in command or profile not in command:
                continue
            for line in open('/proc/%s/status' % pid):
                if line.startswith('VmRSS:'):
                    most = max(most, int(line.split()[1]) * 1024)
        except OSError:
            continue
    return most


# In the page: settled once the scene held serves the view and none is on its way.
SETTLED = "const v = window.tarvelinView; return !!(v.scene && v.scene.region && !loading && !sceneIsStale() && v.shownRevision >= v.revision);"
# One frame after moving the view by (dx, dy) canvas widths and heights, or scaling it: its time.
FRAME = """const v = window.tarvelinView, [dx, dy, by] = arguments;
const t = performance.now();
v.cx += dx * width() / v.scale; v.cy += dy * height() / v.scale; v.scale *= by;
draw();
return performance.now() - t;"""


# The page as it was: the whole scene fetched and prepared, then frames that walk all of it, at the
# drawing's extents and at one unit a pixel. Its times: the scene, and each frame.
BEFORE = """const done = arguments[arguments.length - 1], v = window.tarvelinView, size = arguments[0];
(async () => {
  const keep = v.scene, t0 = performance.now();
  const whole = prepare(await (await fetch('scene')).json());
  const got = performance.now() - t0;
  v.scene = whole;
  const frames = [];
  for (const [cx, cy, scale] of [[null, null, null], [size / 2, size / 2, 1]]) {
    if (cx === null) fitView(whole.extents); else { v.cx = cx; v.cy = cy; v.scale = scale; }
    const t = performance.now();
    draw();
    frames.push(performance.now() - t);
  }
  v.scene = keep;
  done([got, frames[0], frames[1]]);
})();"""


def settle(driver, seconds=60):
    end = time.time() + seconds
    while not driver.execute_script(SETTLED):
        if time.time() > end:
            raise SystemExit('the page never settled')
        time.sleep(0.005)


# Before a command: the page forgets that the part it holds has a revision, so that it asks for
# the whole part anew after the change, as it did before it merged changes.
FORGET_REVISION = "const v = window.tarvelinView; v.shownRevision = -1;"
CHANGE_REPEATS = 5


def changes(driver, cadhost, count, size):
    """Each command that changes one entity, timed until the page shows it, merged or asked anew."""
    driver.execute_script('window.tarvelinView.zoomExtents()')
    settle(driver)
    handles = iter(range(0x1000 + 3 * count // 4, 0x1000 + count))  # drawn entities, none erased yet
    commands = {
        'LINE': lambda k: ['LINE', '%f,%f' % (size * 0.1, size * (0.1 + 0.01 * k)), '%f,%f' % (size * 0.9, size * 0.5), ''],
        'ERASE': lambda k: ['ERASE', '#%X' % next(handles), ''],
        'COPY': lambda k: ['COPY', '#%X' % next(handles), '', '0,0', '%f,%f' % (CELL / 3, CELL / 4)],
    }
    result = {}
    for mode in ('after', 'before'):
        for name, lines in commands.items():
            shown, answered = [], []
            for k in range(CHANGE_REPEATS):
                settle(driver)
                revision = driver.execute_script('return window.tarvelinView.revision;')
                if mode == 'before':
                    driver.execute_script(FORGET_REVISION)
                typed = lines(k)
                for line in typed[:-1]:
                    cadhost.type(line)
                start = time.time()
                cadhost.type(typed[-1])
                end = time.time() + 60
                while not driver.execute_script(
                        'const v = window.tarvelinView; return v.revision > %d && %s' % (revision, SETTLED[len('const v = window.tarvelinView; return '):])):
                    if time.time() > end:
                        raise SystemExit('the page never showed ' + name)
                    time.sleep(0.002)
                shown.append((time.time() - start) * 1000)
                answered.append(driver.execute_script('return window.tarvelinView.lastAnswerMs;'))
            result.setdefault(mode, {})[name] = {'shown_ms': round(statistics.median(shown), 1),
                                                 'answer_ms': round(statistics.median(answered), 1)}
    return result


def measure(cadhost_program, count, folder):
    drawing = os.path.join(folder, 'mixed-%d.dxf' % count)
    size = mixed_drawing(drawing, count)
    cadhost = Cadhost(cadhost_program, folder, os.path.basename(drawing))
    profile = os.path.join(folder, 'profile-%d' % count)
    driver = None
    try:
        cadhost.wait_for(rb'Command: $')
        # The browser is open already, as a user's would be.
        driver = browser(profile)
        driver.set_script_timeout(60)
        driver.get('about:blank')
        start = time.time()
        cadhost.type('VIEW')
        address = re.search(rb'View of the drawing: (http://\S+/)', cadhost.wait_for(rb'View of the drawing: \S+/\n'))[1].decode()
        driver.get(address)
        settle(driver)
        first = (time.time() - start) * 1000
        result = {'count': count, 'first_picture_ms': round(first, 1)}
        zooms = {'whole': None, 'unit_pixel': 1.0, 'three_pixels': 3.0, 'close': 20.0}
        for name, scale in zooms.items():
            if scale is None:
                driver.execute_script('window.tarvelinView.zoomExtents()')
            else:
                driver.execute_script('window.tarvelinView.zoomTo(%r, %r, %r)' % (size / 2, size / 2, scale))
            settle(driver)
            frames, refills = [], []
            for step in range(12):
                move = [(0.3, 0, 1), (0, 0.3, 1), (-0.3, 0, 1), (0, -0.3, 1)][step % 4]
                if step >= 8:  # zooms in and out round the centre
                    move = (0, 0, 1.25 if step % 2 == 0 else 0.8)
                t = time.time()
                frames.append(driver.execute_script(FRAME, *move))
                settle(driver)
                refills.append((time.time() - t) * 1000)
            held = driver.execute_script('const s = window.tarvelinView.scene; return [s.items.length, s.texts.length];')
            result[name] = {'frame_ms': round(statistics.median(frames), 1), 'worst_frame_ms': round(max(frames), 1),
                            'refill_ms': round(statistics.median(refills), 1), 'items_held': held[0], 'texts_held': held[1]}
        result['page_MB'] = round(renderer_bytes(profile) / 1e6, 1)
        result['changes'] = changes(driver, cadhost, count, size)
        if count <= BEFORE_UP_TO:
            got, whole_frame, unit_frame = driver.execute_async_script(BEFORE, size)
            result['before'] = {'first_picture_ms': round(got + whole_frame, 1), 'whole_frame_ms': round(whole_frame, 1),
                                'unit_pixel_frame_ms': round(unit_frame, 1)}
        return result
    finally:
        if driver:
            driver.quit()
        cadhost.close()
        os.remove(drawing)


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    counts = [int(c) for c in sys.argv[2:]] or [10_000, 100_000, 1_000_000]
    with tempfile.TemporaryDirectory(prefix='view-bench-') as folder:
        for count in counts:
            print(json.dumps(measure(sys.argv[1], count, folder)), flush=True)


if __name__ == '__main__':
    main()
