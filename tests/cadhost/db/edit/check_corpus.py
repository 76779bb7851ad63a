#!/usr/bin/python3
"""Checks edits made by cadhost on many real drawings in one run: ezdxf is loaded once.

check_corpus.py CHECK LIST

LIST names one drawing a line, as tab-separated fields: a name for the messages, the drawing
before, the drawing after, cadhost's transcript, then the check's own arguments. Each fault is
printed as "NAME: fault"; the last line is "ok" or "faults=N".

copied DX DY DZ   every model-space entity stays where it was; each one not on a locked or frozen
                  layer has one copy after them, in the same order, that is ezdxf's translate of
                  it within 1e-9 (without proxy graphics; a 1011 moved), or its kind is one that
                  cannot be moved and is reported as left out ("N objects cannot be moved and were
                  not copied: N KIND, ...") with none of that kind copied; a dimension or table
                  has a block of its own, its original's moved; handles are unique and below
                  $HANDSEED; no ezdxf audit error or fix that the drawing did not have (copies
                  of faulty entities at most double them).
                  What ezdxf cannot read, write or audit in the original is printed as "not
                  judged", not counted as a fault.
"""
import collections
import io
import os
import re
import sys

import ezdxf
from ezdxf import recover
from ezdxf.entities.factory import ENTITY_CLASSES
from ezdxf.lldxf.tagger import ascii_tags_loader, binary_tags_loader
from ezdxf.math import Vec3

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_edits  # noqa: E402

LEFT_OUT = re.compile(r"(\d+) objects? cannot be moved and (?:was|were) not copied: ([^.\n]*)\.")
# Kinds that a copy cannot move: ACIS bodies and proxies; kinds ezdxf does not know either.
MAY_BE_LEFT_OUT = {"3DSOLID", "REGION", "BODY", "SURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE", "REVOLVEDSURFACE",
                   "SWEPTSURFACE", "PLANESURFACE", "NURBSURFACE", "ACAD_PROXY_ENTITY"}
# Kinds whose blocks are their own: a copy moved away needs a block of its own.
OWN_BLOCK = {"DIMENSION", "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION", "ACAD_TABLE"}
# Kinds that ezdxf cannot copy or transform: the points that a translation moves, by code.
MOVED_POINTS = {"OLE2FRAME": (10, 11), "3DLINE": (10, 11), "ACAD_TABLE": (10,), "SHAPE": (10,), "PDFUNDERLAY": (10,),
                "DWFUNDERLAY": (10,), "DGNUNDERLAY": (10,)}


def read(path):
    """The drawing as ezdxf reads it; through recover where the plain reader refuses it."""
    try:
        return ezdxf.readfile(path)
    except Exception:  # noqa: BLE001 - any refusal of the strict reader
        doc, _ = recover.readfile(path)
        return doc


def raw_tags(path):
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"AutoCAD Binary DXF"):
        return list(binary_tags_loader(data))
    return list(ascii_tags_loader(io.StringIO(data.decode("latin-1"))))


def handle_faults(path):
    """Handles given twice, and handles at or above $HANDSEED."""
    tags = raw_tags(path)
    seed, seed_at = None, None
    seen, twice = set(), set()
    for i, tag in enumerate(tags):
        if tag.code == 9 and str(tag.value) == "$HANDSEED" and i + 1 < len(tags):
            seed, seed_at = int(str(tags[i + 1].value), 16), i + 1
        elif i != seed_at and (tag.code == 5 or (tag.code == 105 and str(tags[i - 1].value) == "DIMSTYLE")):
            text = str(tag.value).strip().upper()
            if text:
                (twice if text in seen else seen).add(text)
    above = {h for h in seen if seed is not None and int(h, 16) >= seed}
    return twice, above


def check_handles(before_path, after_path):
    """What is wrong with the handles after the edit and was not before it."""
    twice_before, above_before = handle_faults(before_path)
    twice, above = handle_faults(after_path)
    faults = ["handle %s given twice" % h for h in sorted(twice - twice_before)]
    if above - above_before:
        faults.append("%d handles at or above $HANDSEED, e.g. %s" % (len(above - above_before),
                                                                    sorted(above - above_before)[0]))
    return faults


def audit_kinds(doc):
    auditor = doc.audit()
    return collections.Counter(entry.code for entry in auditor.errors + auditor.fixes)


def left_out_kinds(transcript):
    with open(transcript, encoding="latin-1") as f:
        text = f.read()
    found = LEFT_OUT.search(text)
    kinds = {}
    if found:
        for part in found.group(2).split(","):
            count, kind = part.split()
            kinds[kind] = int(count)
    return kinds


def raw_moved(entity, offset, version):
    """The tags of an entity that ezdxf cannot transform, with its points moved."""
    moved_codes = MOVED_POINTS[entity.dxftype()]
    out = []
    tags = check_edits.flat_tags(entity, version)
    in_proxy = False
    for i, (code, value) in enumerate(tags):
        # Proxy graphics (their size, then 310 chunks) stay behind; an OLE frame's 310 data not.
        if code in (92, 160) and i + 1 < len(tags) and tags[i + 1][0] == 310:
            in_proxy = True
            continue
        in_proxy = in_proxy and code == 310
        if in_proxy:
            continue
        if code in moved_codes and isinstance(value, tuple):
            value = tuple((Vec3(value) + offset).xyz)[:len(value)]
        elif isinstance(value, float):
            # Written as single coordinates: x, y (code + 10) and z (code + 20).
            for axis, by in enumerate(offset.xyz):
                if code - 10 * axis in moved_codes:
                    value += by
        out.append((code, value))
    return out


def moved_xdata(tags, original_tags, offset):
    """A world position in extended data (1011, 1021, 1031) moves with its entity; ezdxf moves it
    for some kinds only, so it is taken from the original."""
    positions = [(c, v) for c, v in original_tags if c in (1011, 1021, 1031)]
    out = []
    for code, value in tags:
        if code in (1011, 1021, 1031) and positions:
            _, was = positions.pop(0)
            if isinstance(was, tuple):
                value = tuple((Vec3(was) + offset).xyz)[:len(was)]
            else:
                value = was + offset.xyz[(code - 1011) // 10]
        out.append((code, value))
    return out


def layer_frozen(doc, entity):
    try:
        layer = doc.layers.get(entity.dxf.layer) if doc.layers.has_entry(entity.dxf.layer) else None
    except ezdxf.DXFError:
        return False
    return layer is not None and layer.is_frozen()


def layer_locked(doc, entity):
    try:
        return check_edits.locked(doc, entity)
    except ezdxf.DXFError:  # a kind that ezdxf keeps as tags only has no layer attribute
        return False


def translated(entity, offset):
    """ezdxf's translate of a copy of the entity; its extension dictionary, which ezdxf cannot
    always copy, stays behind (it is no part of the tags compared)."""
    xdict = entity.extension_dict
    entity.extension_dict = None
    try:
        moved = check_edits.translated(entity, *offset.xyz)
    finally:
        entity.extension_dict = xdict
    moved.proxy_graphic = None  # ezdxf keeps it on some kinds; a moved copy has none
    return moved


def comparable(entity, version):
    tags = check_edits.flat_tags(entity, version)
    if entity.dxftype() in OWN_BLOCK:
        # Its block, by name (2) and for a table by its record (343), is its own: checked apart.
        tags = [(c, v) for c, v in tags if c not in (2, 343)]
    return tags


def record_of_table(entity):
    """The block record that a table names in 343."""
    for code, value in check_edits.flat_tags(entity, entity.doc.dxfversion):
        if code == 343:
            return value
    return None


def block_of(entity):
    """The name of the block that draws a dimension or table."""
    if entity.dxftype() == "ACAD_TABLE":
        return next((v for c, v in check_edits.flat_tags(entity, entity.doc.dxfversion) if c == 2), None)
    return entity.dxf.get("geometry")


def check_own_block(name, before, after, original, copy, offset):
    old_name, new_name = block_of(original), block_of(copy)
    if old_name is None:
        return []
    if new_name == old_name:
        return ["%s: %s shares its block with its copy" % (name, check_edits.describe(original))]
    old_block, new_block = before.blocks.get(old_name), after.blocks.get(new_name)
    if old_block is None or new_block is None:
        return ["%s: %s: block %s of its copy is missing" % (name, check_edits.describe(original), new_name)]
    if original.dxftype() == "ACAD_TABLE" and record_of_table(original) == old_block.block_record_handle and \
            record_of_table(copy) != new_block.block_record_handle:
        return ["%s: %s: its copy names the record %s, not its block's %s" % (
            name, check_edits.describe(original), record_of_table(copy), new_block.block_record_handle)]
    # A dimension's block is drawn at the origin unless the dimension gives where (12).
    moves = original.dxftype() != "ACAD_TABLE" and not original.dxf.hasattr("insert")
    by = offset if moves else Vec3()
    old = list(old_block)
    new = list(new_block)
    if len(old) != len(new):
        return ["%s: %s: the block of its copy holds %d of %d" % (
            name, check_edits.describe(original), len(new), len(old))]
    for a, b in zip(old, new):
        expected = check_edits.flat_tags(translated(a, by), before.dxfversion)
        got = check_edits.flat_tags(translated(b, Vec3()), after.dxfversion)
        if not check_edits.same_tags(expected, got):
            return ["%s: %s: the block of its copy is not its block moved: %s %s" % (
                name, check_edits.describe(original), check_edits.describe(b),
                check_edits.difference(expected, got))]
    return []


def check_copied(name, before_path, after_path, transcript, dx, dy, dz):
    offset = Vec3(float(dx), float(dy), float(dz))
    faults = ["%s: %s" % (name, f) for f in check_handles(before_path, after_path)]
    try:
        before = read(before_path)
    except Exception:  # noqa: BLE001 - what ezdxf cannot read it cannot judge
        print("%s: not judged: ezdxf cannot read the drawing" % name)
        return faults
    after = read(after_path)
    # The originals stay in their places; the copies follow them at the end of the space.
    old = list(before.modelspace())
    now = list(after.modelspace())
    # Each original's tags, written once: writing is the most of the check's time.
    tags_of = {}
    for original in old:
        try:
            tags_of[id(original)] = comparable(original, before.dxfversion)
        except Exception:  # noqa: BLE001 - an entity that ezdxf cannot write
            print("%s: not judged: ezdxf cannot write %s" % (name, check_edits.describe(original)))
    if len(tags_of) < len(old):
        return faults
    for original, kept in zip(old, now):
        if kept.dxftype() != original.dxftype() or \
                not check_edits.same_tags(tags_of[id(original)], comparable(kept, after.dxfversion)):
            faults.append("%s: %s changed or moved" % (name, check_edits.describe(original)))
            break
    new = now[len(old):]
    left_out = left_out_kinds(transcript)
    # ALL leaves out what lies on frozen layers, COPY what lies on locked ones.
    wanted = [o for o in old if not layer_locked(before, o) and not layer_frozen(before, o)]
    for kind in left_out:
        if kind not in MAY_BE_LEFT_OUT and kind in ENTITY_CLASSES:
            faults.append("%s: %s left out, which can be moved" % (name, kind))
    counted = collections.Counter(o.dxftype() for o in wanted if o.dxftype() in left_out)
    if counted != collections.Counter(left_out):
        faults.append("%s: reported as left out %s, there are %s" % (name, dict(left_out), dict(counted)))
    copied = [o for o in wanted if o.dxftype() not in left_out]
    if len(new) != len(copied):
        faults.append("%s: %d copies of %d entities" % (name, len(new), len(copied)))
    for original, copy in zip(copied, new):
        if copy.dxftype() != original.dxftype():
            faults.append("%s: %s copied as %s" % (name, check_edits.describe(original), check_edits.describe(copy)))
            continue
        if original.dxftype() in MOVED_POINTS:
            expected = [t for t in raw_moved(original, offset, before.dxfversion)
                        if not (original.dxftype() in OWN_BLOCK and t[0] in (2, 343))]
        else:
            expected = moved_xdata(comparable(translated(original, offset), before.dxfversion),
                                   tags_of[id(original)], offset)
        # ezdxf completes an MTEXT's column data the first time it writes it, as it did for the
        # original above: the copy is written once before too.
        if copy.dxftype() == "MTEXT":
            comparable(copy, after.dxfversion)
        got = comparable(copy if copy.dxftype() in MOVED_POINTS else translated(copy, Vec3()), after.dxfversion)
        if getattr(copy, "proxy_graphic", None) and offset != Vec3():
            faults.append("%s: %s copied with the proxy graphics of its original" % (
                name, check_edits.describe(original)))
        if not check_edits.same_tags(expected, got):
            faults.append("%s: %s copied as %s: %s" % (name, check_edits.describe(original),
                                                        check_edits.describe(copy),
                                                        check_edits.difference(expected, got)))
        elif original.dxftype() in OWN_BLOCK and offset != Vec3():
            faults.extend(check_own_block(name, before, after, original, copy, offset))
    try:
        was = audit_kinds(before)
    except Exception:  # noqa: BLE001 - an audit that breaks on the original judges nothing
        print("%s: not judged: ezdxf's audit fails on the drawing" % name)
        return faults
    now_audit = audit_kinds(after)
    # A copy of an entity that ezdxf finds fault with has the same fault: at most twice as many.
    fresh = sorted(code for code in now_audit if now_audit[code] > 2 * was.get(code, 0))
    if fresh:
        faults.append("%s: new audit errors or fixes %s, before %s" % (
            name, {code: now_audit[code] for code in fresh}, {code: was.get(code, 0) for code in fresh}))
    return faults


CHECKS = {"copied": check_copied}


def main():
    check, listing = CHECKS[sys.argv[1]], sys.argv[2]
    faults = []
    with open(listing, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 4:
                continue
            try:
                faults.extend(check(*fields))
            except Exception as error:  # noqa: BLE001 - a drawing that breaks the check is a fault
                faults.append("%s: the check failed: %r" % (fields[0], error))
    for fault in faults:
        print(fault)
    print("ok" if not faults else "faults=%d" % len(faults))


if __name__ == "__main__":
    main()
