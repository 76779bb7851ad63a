#!/usr/bin/python3
"""Reads a drawing that the database test changed and checks the changes with ezdxf.

Usage: readback_check.py CHANGED.dxf EXPECTATIONS.json
Prints what does not hold, and exits non-zero if anything does not hold or the audit finds an error.
"""
import json
import sys

import ezdxf


def main():
    doc = ezdxf.readfile(sys.argv[1])
    with open(sys.argv[2]) as f:
        want = json.load(f)
    problems = []
    db = doc.entitydb

    for handle, start in want.get('line_starts', {}).items():
        line = db.get(handle)
        if line is None or line.dxftype() != 'LINE':
            problems.append(f'no LINE {handle}')
        elif tuple(line.dxf.start) != tuple(start):
            problems.append(f'LINE {handle} starts at {tuple(line.dxf.start)}, not {tuple(start)}')

    for handle in want.get('erased', []):
        if handle in db and db[handle].is_alive:
            problems.append(f'{handle} ({db[handle].dxftype()}) is still there')

    msp = doc.modelspace()
    texts = [t.dxf.text for t in msp.query('TEXT')]
    for text in want.get('texts', []):
        if text not in texts:
            problems.append(f'no TEXT "{text}" among {texts}')

    lines = [(tuple(e.dxf.start), tuple(e.dxf.end)) for e in msp.query('LINE')]
    for start, end in want.get('new_lines', []):
        if (tuple(start), tuple(end)) not in lines:
            problems.append(f'no LINE from {start} to {end}')

    images = msp.query('IMAGE')
    if 'image_count' in want and len(images) != want['image_count']:
        problems.append(f'{len(images)} images, not {want["image_count"]}')
    for image in images:
        reactor = db.get(image.dxf.get('image_def_reactor_handle'))
        if reactor is None or reactor.dxftype() != 'IMAGEDEF_REACTOR':
            problems.append(f'IMAGE {image.dxf.handle} has no reactor')
            continue
        if reactor.dxf.image_handle != image.dxf.handle or reactor.dxf.owner != image.dxf.handle:
            problems.append(f'reactor {reactor.dxf.handle} does not name IMAGE {image.dxf.handle}')
        image_def = db.get(image.dxf.image_def_handle)
        if image_def is None or reactor.dxf.handle not in image_def.reactors:
            problems.append(f'reactor {reactor.dxf.handle} missing from its IMAGEDEF')
    for image_def in doc.objects.query('IMAGEDEF'):
        for handle in image_def.reactors:
            target = db.get(handle)
            if target is None or not target.is_alive:
                problems.append(f'IMAGEDEF {image_def.dxf.handle} lists gone reactor {handle}')

    auditor = doc.audit()
    for error in auditor.errors:
        problems.append(f'audit error: {error.message}')
    for fix in auditor.fixes:
        problems.append(f'audit fix: {fix.message}')

    for p in problems:
        print(p)
    print('checked', len(want), 'kinds of change,', len(problems), 'problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
