#!/usr/bin/python3
"""What a user waits for with large scans, in whole cadhost processes, medians of the runs:
PLOT of a drawing with one scan of 2000^2, 8000^2 and 16000^2 RGB pixels, downsampled (the
default) and with PLOTQUALITY 1 (every pixel): time, peak memory, size of the SVG; and the view
of a 20000^2 one-band scan: the time from the address being printed to the first tile and to
the last of the first picture (zoomed to extents on an 1100 x 800 canvas), served to six
connections at a time as a browser asks (no browser runs), and the tiles of a view at full
resolution in the middle of the scan after that (the first of them too), and the peak memory.

Usage: rasters.py CADHOST [--old OLD_CADHOST] [--runs N] [--sizes 2000,8000,16000]
OLD_CADHOST, a build from before the pyramid, is measured on the same PLOT beside."""
import argparse
import concurrent.futures
import http.client
import json
import math
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time

import ezdxf
import numpy as np
from osgeo import gdal

# The same PLOT on the same scans with the build before the pyramid (2 January 2027, three runs
# each), printed beside when no OLD_CADHOST is given: seconds, peak MB, SVG MB. A TIFF of more
# than 2^26 pixels was plotted, and shown in the view, as its frame only.
BEFORE = {2000: (0.95, 94, 17.7), 8000: (16.05, 1138, 283.8), 16000: (0.02, 18, 0.0)}
ENV = dict(os.environ, DISPLAY='', WAYLAND_DISPLAY='', CADHOST_OPENER='')
CANVAS = (1100, 800)


def make_scan(path, side, bands):
    """A scan-like raster: paper with a slow shading, a grid line every 500 pixels, some noise."""
    rng = np.random.default_rng(1)
    tiff = gdal.GetDriverByName('GTiff').Create(path, side, side, bands, gdal.GDT_Byte, ['INTERLEAVE=PIXEL'])
    paper = [235, 228, 212][:bands]
    columns = np.arange(side)
    for top in range(0, side, 1000):
        rows = np.arange(top, min(side, top + 1000))
        shade = 12 * np.sin(rows[:, None] / 3000.0) * np.cos(columns[None, :] / 2500.0)
        grid = ((rows[:, None] % 500) < 3) | ((columns[None, :] % 500) < 3)
        for b in range(bands):
            value = paper[b] + shade + rng.normal(0, 5, (len(rows), side))
            value[grid] = 60
            tiff.GetRasterBand(b + 1).WriteArray(np.clip(value, 0, 255).astype(np.uint8), 0, top)
    tiff = None


def make_drawing(folder, scan, side):
    doc = ezdxf.new('R2010')
    definition = doc.add_image_def(filename=scan, size_in_pixel=(side, side))
    doc.modelspace().add_image(definition, insert=(0, 0), size_in_units=(side / 10, side / 10))
    doc.saveas(os.path.join(folder, 'scan.dxf'))


def run_cadhost(program, folder, script):
    """Wall time in seconds and peak resident memory in MB of one cadhost process (measured by
    time(1): a child of this process would count the pages it shared with it before exec)."""
    peak_file = os.path.join(folder, 'peak')
    start = time.perf_counter()
    subprocess.run(['/usr/bin/time', '-f', '%M', '-o', peak_file, program, 'scan.dxf'], cwd=folder,
                   input=script.encode(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=ENV, check=True)
    elapsed = time.perf_counter() - start
    with open(peak_file) as f:
        return elapsed, int(f.read().split()[-1]) / 1024


def plot_figures(program, folder, full, runs):
    script = ('SETVAR\nPLOTQUALITY\n1\n' if full else '') + 'PLOT\nplot.svg\nQUIT\n'
    times, peaks = [], []
    for _ in range(runs):
        seconds, peak = run_cadhost(program, folder, script)
        times.append(seconds)
        peaks.append(peak)
    return statistics.median(times), statistics.median(peaks), os.path.getsize(os.path.join(folder, 'plot.svg')) / 1e6


def get(port, host, path):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=60)
    connection.request('GET', path, headers={'Host': host})
    response = connection.getresponse()
    body = response.read()
    connection.close()
    if response.status != 200:
        raise RuntimeError('%s: %d' % (path, response.status))
    return body


def tiles_for(info, level, area):
    """The tiles of a level over an area given in the file's pixels (x0, y0, x1, y1)."""
    lw, lh = info['levels'][level]
    fx, fy, t = info['w'] / lw, info['h'] / lh, info['tile']
    return [(level, c, r)
            for r in range(max(0, int(area[1] / fy // t)), min(math.ceil(lh / t), math.ceil(area[3] / fy / t)))
            for c in range(max(0, int(area[0] / fx // t)), min(math.ceil(lw / t), math.ceil(area[2] / fx / t)))]


def view_figures(program, folder, side):
    """Seconds from the address to the first tile and to the last of the first picture, and for
    the tiles of a full-resolution view in the middle."""
    process = subprocess.Popen([program, 'scan.dxf', '--view'], cwd=folder, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=ENV)
    try:
        line = b''
        while b'View of the drawing: ' not in line:
            line = process.stdout.readline()
            if not line:
                raise RuntimeError('cadhost printed no address')
        shown = time.perf_counter()
        address = re.search(rb'http://127\.0\.0\.1:(\d+)(/\w+/)', line)
        port, prefix = int(address[1]), address[2].decode()
        host = '127.0.0.1:%d' % port
        scene = json.loads(get(port, host, prefix + 'scene'))
        image = scene['images'][0]
        info = json.loads(get(port, host, prefix + 'raster/%d/info' % image['i']))
        # Zoomed to extents as the page does, at a device pixel a CSS pixel.
        unit = math.hypot(*image['u']) * image['w'] / info['w']
        scale = min(CANVAS[0] / (side * unit), CANVAS[1] / (side * unit)) * 0.95
        level = max(0, min(len(info['levels']) - 1, math.floor(math.log2(1 / (unit * scale)))))
        first = tiles_for(info, level, (0, 0, info['w'], info['h']))
        middle = tiles_for(info, 0, (side / 2 - CANVAS[0] / 2, side / 2 - CANVAS[1] / 2,
                                     side / 2 + CANVAS[0] / 2, side / 2 + CANVAS[1] / 2))
        arrived = []
        with concurrent.futures.ThreadPoolExecutor(6) as pool:
            def fetch(tile):
                get(port, host, prefix + 'raster/%d/%d/%d/%d' % ((image['i'],) + tile))
                arrived.append(time.perf_counter())
            list(pool.map(fetch, first))
            whole = time.perf_counter() - shown
            first_tile = min(arrived) - shown
            start = time.perf_counter()
            arrived.clear()
            list(pool.map(fetch, middle))
            zoomed = time.perf_counter() - start
            first_full = min(arrived) - start
        with open('/proc/%d/status' % process.pid) as f:
            peak = int(re.search(r'VmHWM:\s+(\d+)', f.read())[1]) / 1024
        return first_tile, whole, zoomed, len(first), len(middle), first_full, peak
    finally:
        process.stdin.write(b'QUIT\n')
        process.stdin.close()
        process.wait(timeout=60)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('cadhost')
    parser.add_argument('--old')
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--sizes', default='2000,8000,16000')
    args = parser.parse_args()
    args.cadhost = os.path.abspath(args.cadhost)
    args.old = args.old and os.path.abspath(args.old)
    folder = tempfile.mkdtemp(prefix='bench-rasters-')
    try:
        print('PLOT of one RGB scan, median of %d cadhost processes' % args.runs)
        print('%-8s %-12s %10s %10s %10s' % ('scan', 'rasters', 'seconds', 'peak MB', 'SVG MB'))
        for side in [int(s) for s in args.sizes.split(',')]:
            make_scan(os.path.join(folder, 'scan.tif'), side, 3)
            make_drawing(folder, 'scan.tif', side)
            rows = [('downsampled', args.cadhost, False), ('full', args.cadhost, True)]
            if args.old:
                rows.append(('before', args.old, False))
            for name, program, full in rows:
                seconds, peak, size = plot_figures(program, folder, full, args.runs)
                print('%-8s %-12s %10.2f %10.0f %10.1f' % ('%d^2' % side, name, seconds, peak, size), flush=True)
            if not args.old and side in BEFORE:
                print('%-8s %-12s %10.2f %10.0f %10.1f' % (('%d^2' % side, 'before*') + BEFORE[side]))
        side = 20000
        make_scan(os.path.join(folder, 'scan.tif'), side, 1)
        make_drawing(folder, 'scan.tif', side)
        figures = [view_figures(args.cadhost, folder, side) for _ in range(args.runs)]
        print('\nThe view of a %d^2 one-band scan, tiles served (no browser), median of %d processes' % (side, args.runs))
        print('first tile after the address      %6.3f s' % statistics.median(f[0] for f in figures))
        print('all %3d tiles of the first picture %6.3f s' % (figures[0][3], statistics.median(f[1] for f in figures)))
        print('then %3d tiles at full resolution  %6.3f s' % (figures[0][4], statistics.median(f[2] for f in figures)))
        print('the first of them                  %6.3f s' % statistics.median(f[5] for f in figures))
        print('peak memory of cadhost             %6.0f MB' % statistics.median(f[6] for f in figures))
        print('before: the raster was served whole; one of more than 2^26 pixels not at all (its frame only)')
        if not args.old:
            print('* measured on the build before the pyramid, on the same scans')
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    main()
