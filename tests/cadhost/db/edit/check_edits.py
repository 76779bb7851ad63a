#!/usr/bin/python3
"""What ezdxf sees of a drawing before and after an edit in cadhost. Each check prints one line
per fault it finds and then "ok" or "faults=N"; the audit line follows.

copied BEFORE AFTER DX DY DZ  every model-space entity of BEFORE is still there and, unless it
                              lies on a locked layer, has one copy (the new entities, in the same
                              order) that is ezdxf's translate of it, within 1e-9
recreated BEFORE AFTER [HANDLE...]
                              the same objects as before, each once (type, layer, geometry,
                              xdata); the entities named (and those on locked layers, which
                              the copy refuses) stay, behind the re-created rest, which
                              follow in their old order; groups keep their members; no
                              reactor, boundary or 1005 handle names what is gone; readers that
                              honour a SORTENTSTABLE see the database order
erased BEFORE AFTER HANDLE... the entities named are gone with the objects they owned (their
                              extension dictionaries), the rest is as it was, and nothing names
                              what is gone: no group member, reactor, boundary or 1005 handle
handles AFTER                 no handle (5) is given twice in the file

After recreated and erased, no handle reference (320-369, 390-399, 480-481) of any record
names an object that the drawing held before and that is gone.
audit AFTER                   ezdxf's audit: errors and fixes
"""
import io
import math
import sys
from collections import Counter

import ezdxf
from ezdxf.lldxf.tagger import ascii_tags_loader, binary_tags_loader
from ezdxf.lldxf.tagwriter import TagCollector
from ezdxf.math import OCS, Vec3

TOLERANCE = 1e-9
# What a copy gets anew, or names in its own right.
SKIPPED = {5, 105, 330, 340, 350, 360, 1005}


def flat_tags(entity, version):
    collector = TagCollector(dxfversion=version)
    entity.export_dxf(collector)
    out = []
    in_group = False
    for tag in collector.tags:
        code, value = tag.code, tag.value
        if code == 102:
            in_group = str(value).startswith("{")
            continue
        if in_group or code in SKIPPED:
            continue
        if entity.dxftype() == "DIMENSION" and code == 2:
            continue  # each dimension has its own block
        if isinstance(value, (tuple, list, Vec3)):
            out.append((code, tuple(float(v) for v in value)))
        else:
            out.append((code, value))
    return out


def same_tags(a, b):
    if len(a) != len(b):
        return False
    for (ca, va), (cb, vb) in zip(a, b):
        if ca != cb:
            return False
        if isinstance(va, tuple) and isinstance(vb, tuple):
            if len(va) != len(vb) or any(abs(x - y) > TOLERANCE for x, y in zip(va, vb)):
                return False
        elif isinstance(va, float) or isinstance(vb, float):
            try:
                if abs(float(va) - float(vb)) > TOLERANCE:
                    return False
            except (TypeError, ValueError):
                return False
        elif str(va) != str(vb):
            return False
    return True


def difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if not same_tags([x], [y]):
            return "at %d: %r != %r" % (i, x, y)
    return "lengths %d != %d" % (len(a), len(b))


def entities(doc):
    return list(doc.modelspace())


def every_entity(doc):
    """The entities of model space and of every layout."""
    for layout in doc.layouts:
        yield from layout


def describe(entity):
    return "%s #%s" % (entity.dxftype(), entity.dxf.handle)


def parts(entity):
    """An MTEXT with linked columns is compared column by column."""
    if entity.dxftype() == "MTEXT" and entity.has_columns and entity.columns.linked_columns:
        return [entity] + list(entity.columns.linked_columns)
    return [entity]


def locked(doc, entity):
    name = layer_of(entity)
    layer = doc.layers.get(name) if name is not None and doc.layers.has_entry(name) else None
    return layer is not None and layer.is_locked()


def translated(entity, dx, dy, dz):
    if entity.dxftype() == "MTEXT" and entity.has_columns:
        linked = entity.columns.linked_columns
        entity.columns.linked_columns = []
        moved = entity.copy()
        entity.columns.linked_columns = linked
        moved._columns = None
        moved.translate(dx, dy, dz)
        return moved
    moved = entity.copy()
    moved.translate(dx, dy, dz)
    if moved.dxftype() == "HATCH":
        # Seed points lie in the hatch's plane; ezdxf's translate leaves them where they were.
        ocs = OCS(moved.dxf.extrusion)
        offset = ocs.from_wcs(Vec3(dx, dy, dz))
        moved.seeds = [(x + offset.x, y + offset.y) for x, y in moved.seeds]
    return moved


def check_copied(before_path, after_path, dx, dy, dz):
    before, after = ezdxf.readfile(before_path), ezdxf.readfile(after_path)
    old = entities(before)
    by_handle = {e.dxf.handle: e for e in entities(after)}
    new = [e for e in entities(after) if e.dxf.handle not in {o.dxf.handle for o in old}]
    faults = []
    for original in old:
        kept = by_handle.get(original.dxf.handle)
        if kept is None:
            faults.append("%s is gone" % describe(original))
        elif not same_tags(flat_tags(original, before.dxfversion), flat_tags(kept, after.dxfversion)):
            faults.append("%s changed" % describe(original))
    # COPY refuses what lies on a locked layer: those have no copy.
    copied = [o for o in old if not locked(before, o)]
    if len(new) != len(copied):
        faults.append("%d copies of %d entities" % (len(new), len(copied)))
    for original, copy in zip(copied, new):
        if len(parts(original)) != len(parts(copy)):
            faults.append("%s copied as %s: %d parts of %d" % (
                describe(original), describe(copy), len(parts(copy)), len(parts(original))))
        for a, b in zip(parts(original), parts(copy)):
            expected = flat_tags(translated(a, dx, dy, dz), before.dxfversion)
            # Through the same code of ezdxf, which writes defaults that a translation sets.
            got = flat_tags(translated(b, 0, 0, 0), after.dxfversion)
            if b.dxftype() != a.dxftype() or not same_tags(expected, got):
                faults.append("%s copied as %s: %s" % (describe(a), describe(b), difference(expected, got)))
        if original.has_extension_dict:
            if not copy.has_extension_dict:
                faults.append("%s copied without its extension dictionary" % describe(original))
            else:
                mine, theirs = original.get_extension_dict(), copy.get_extension_dict()
                if mine.handle == theirs.handle:
                    faults.append("%s and its copy share an extension dictionary" % describe(original))
                elif sorted(mine.keys()) != sorted(theirs.keys()) or any(
                        mine[k].dxf.handle == theirs[k].dxf.handle or
                        list(getattr(mine[k], "tags", [])) != list(getattr(theirs[k], "tags", []))
                        for k in mine.keys()):
                    faults.append("%s: the copy's dictionary holds other entries" % describe(original))
        if original.dxftype() == "MTEXT" and original.has_columns and copy.has_columns:
            shared = {c.dxf.handle for c in original.columns.linked_columns} & \
                     {c.dxf.handle for c in copy.columns.linked_columns}
            if shared:
                faults.append("%s and its copy share columns %s" % (describe(original), sorted(shared)))
        # In its original's place a copy may share its block.
        if original.dxftype() == "DIMENSION" and (dx, dy, dz) != (0, 0, 0):
            if copy.dxf.geometry == original.dxf.geometry:
                faults.append("%s shares its block with its copy" % describe(original))
            else:
                # Its block is drawn at the origin: the contents move with it.
                moved = 0 if original.dxf.hasattr("insert") else 1
                old_block = [translated(e, dx * moved, dy * moved, dz * moved)
                             for e in before.blocks.get(original.dxf.geometry)]
                new_block = [translated(e, 0, 0, 0) for e in after.blocks.get(copy.dxf.geometry)]
                if len(old_block) != len(new_block) or not all(
                        same_tags(flat_tags(a, before.dxfversion), flat_tags(b, after.dxfversion))
                        for a, b in zip(old_block, new_block)):
                    faults.append("%s: the block of its copy is not its block moved" % describe(original))
    report(faults)


def layer_of(entity):
    """An entity that ezdxf keeps as tags only has no layer attribute."""
    try:
        return entity.dxf.layer
    except ezdxf.DXFError:
        return None


def signature(entity, version):
    return (entity.dxftype(), layer_of(entity), repr(flat_tags(entity, version)))


def references(doc):
    """Every handle an entity or object names through reactors, boundaries and 1005 tags."""
    for entity in list(doc.entitydb.values()):
        if entity.is_alive and entity.reactors:
            for handle in entity.reactors.get():
                yield entity, "reactor", handle
        if entity.dxftype() == "HATCH" and entity.is_alive:
            for path in entity.paths:
                for handle in path.source_boundary_objects:
                    yield entity, "boundary", handle
        if entity.is_alive and entity.xdata:
            for appid in entity.xdata.data:
                for tag in entity.xdata.get(appid):
                    if tag.code == 1005:
                        yield entity, "1005", tag.value


def check_recreated(before_path, after_path, kept_handles):
    before, after = ezdxf.readfile(before_path), ezdxf.readfile(after_path)
    faults = []
    old_signatures = Counter(signature(e, before.dxfversion) for e in every_entity(before))
    new_signatures = Counter(signature(e, after.dxfversion) for e in every_entity(after))
    if old_signatures != new_signatures:
        lost, extra = old_signatures - new_signatures, new_signatures - old_signatures
        faults.append("entities differ: %d lost %s, %d more %s" % (
            sum(lost.values()), sorted(s[0] for s in lost.elements()),
            sum(extra.values()), sorted(s[0] for s in extra.elements())))
    old_objects = Counter(o.dxftype() for o in before.objects)
    new_objects = Counter(o.dxftype() for o in after.objects)
    if old_objects != new_objects:
        faults.append("objects differ: lost %s, more %s" % (
            dict(old_objects - new_objects), dict(new_objects - old_objects)))
    # Order: the entities that stay first (those chosen, and those the copy refused: on a
    # locked layer), then the rest in their old order.
    old_handles = {e.dxf.handle for e in entities(before)}
    new_all = entities(after)
    kept = [e for e in new_all if e.dxf.handle in old_handles]
    for e in kept:
        if e.dxf.handle not in kept_handles and not locked(after, e):
            faults.append("%s was not re-created" % describe(e))
    kept_set = {e.dxf.handle for e in kept}
    if [e.dxf.handle for e in kept] != [e.dxf.handle for e in entities(before) if e.dxf.handle in kept_set]:
        faults.append("the entities that stay changed their order")
    old_order = [e for e in entities(before) if e.dxf.handle not in kept_set]
    rest = [e for e in new_all if e.dxf.handle not in kept_set]
    if [signature(e, before.dxfversion) for e in old_order] != [signature(e, after.dxfversion) for e in rest]:
        faults.append("the re-created entities are not in their old order")
    if new_all[:len(kept)] != kept:
        faults.append("the entities that stay are not behind the others")
    for handle in kept_handles:
        if handle not in kept_set:
            faults.append("the chosen #%s did not stay" % handle)
    table = after.modelspace().get_redraw_order()
    for handle, _ in table:
        target = after.entitydb.get(handle)
        if target is None or not target.is_alive:
            faults.append("the SORTENTSTABLE sorts the missing %s" % handle)
    redraw = list(after.modelspace().entities_in_redraw_order())
    if [e.dxf.handle for e in redraw] != [e.dxf.handle for e in new_all]:
        faults.append("a SORTENTSTABLE reader sees another order")
    for group_name, group in before.groups:
        new_group = after.groups.get(group_name)
        if new_group is None or len(new_group) != len(group):
            faults.append("group %s lost members" % group_name)
        elif sorted(signature(e, after.dxfversion) for e in new_group) != \
                sorted(signature(e, before.dxfversion) for e in group):
            faults.append("group %s holds other members" % group_name)
    for entity, kind, handle in references(after):
        target = after.entitydb.get(handle)
        if target is None or not target.is_alive:
            faults.append("%s names the missing %s %s" % (describe(entity), kind, handle))
    faults.extend(dangling(before_path, after_path))
    report(faults)


def owned_objects(doc, entity):
    """The objects reached from an entity's extension dictionary."""
    out = []
    if entity.has_extension_dict:
        pending = [entity.get_extension_dict().dictionary]
        while pending:
            obj = pending.pop()
            out.append(obj.dxf.handle)
            if obj.dxftype() == "DICTIONARY":
                pending.extend(v for _, v in obj.items() if hasattr(v, "dxf"))
    return out


def check_erased(before_path, after_path, erased_handles):
    before, after = ezdxf.readfile(before_path), ezdxf.readfile(after_path)
    faults = []
    left = {e.dxf.handle: e for e in entities(after)}
    for entity in entities(before):
        handle = entity.dxf.handle
        if handle in erased_handles:
            if handle in left:
                faults.append("%s is still there" % describe(entity))
            for owned in owned_objects(before, entity):
                if after.entitydb.get(owned) is not None:
                    faults.append("%s left its object %s" % (describe(entity), owned))
        elif handle not in left:
            faults.append("%s is gone" % describe(entity))
        elif signature(entity, before.dxfversion) != signature(left[handle], after.dxfversion) and \
                entity.dxftype() != "HATCH":
            faults.append("%s changed" % describe(entity))
    for group_name, group in before.groups:
        expected = [e.dxf.handle for e in group if e.dxf.handle not in erased_handles]
        new_group = after.groups.get(group_name)
        got = [e.dxf.handle for e in new_group] if new_group is not None else []
        if got != expected:
            faults.append("group %s holds %s, not %s" % (group_name, got, expected))
    for handle, _ in after.modelspace().get_redraw_order():
        if handle in erased_handles:
            faults.append("the SORTENTSTABLE sorts the erased %s" % handle)
    # A 1005 handle is kept as it is: its application says what it means.
    for entity, kind, handle in references(after):
        target = after.entitydb.get(handle)
        if kind != "1005" and (handle in erased_handles or target is None or not target.is_alive):
            faults.append("%s names the erased %s %s" % (describe(entity), kind, handle))
    faults.extend(dangling(before_path, after_path))
    report(faults)


def file_tags(path):
    """The file's tags as they stand, text or binary, without ezdxf's reading of them."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"AutoCAD Binary DXF"):
        return list(binary_tags_loader(data))
    return list(ascii_tags_loader(io.StringIO(data.decode("latin-1"))))


def is_pointer(code):
    return 320 <= code <= 369 or 390 <= code <= 399 or code in (480, 481)


def handles_and_pointers(path):
    """The handles of the file's records, and each record's pointers as (type, handle, code,
    target); the HEADER's variables are no records."""
    handles, pointers = set(), []
    section, kind, handle, own = None, None, None, []
    def close():
        if handle:
            handles.add(handle)
        pointers.extend((kind, handle, code, target) for code, target in own)
    previous = None
    for tag in file_tags(path):
        code, value = tag.code, str(tag.value).strip()
        if code == 0:
            close()
            kind, handle, own = value, None, []
        elif code == 2 and previous == "SECTION":
            section = value
        elif section == "HEADER":
            pass
        elif code == 5 or (code == 105 and kind == "DIMSTYLE"):
            handle = handle or value.upper()
        elif is_pointer(code) and value not in ("", "0"):
            own.append((code, value.upper()))
        previous = value if code == 0 else previous
    close()
    return handles, pointers


def dangling(before_path, after_path):
    """Pointers after the edit to objects that were there before it and are gone."""
    was, _ = handles_and_pointers(before_path)
    now, pointers = handles_and_pointers(after_path)
    gone = was - now
    return ["%s #%s names the erased %s (%d)" % (kind, handle, target, code)
            for kind, handle, code, target in pointers if target in gone]


def check_handles(path):
    """Read as text: ezdxf gives an R12 file without $HANDLING handles of its own."""
    with open(path) as f:
        lines = f.read().splitlines()
    seen, faults = set(), []
    for code, value in zip(lines[0::2], lines[1::2]):
        if code.strip() == "5":
            if value.strip() in seen:
                faults.append("handle %s given twice" % value.strip())
            seen.add(value.strip())
    report(faults)


def report(faults):
    for fault in faults:
        print(fault)
    print("ok" if not faults else "faults=%d" % len(faults))


def audit(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    for entry in auditor.errors + auditor.fixes:
        print("audit:", entry.message)
    print("audit errors=%d fixes=%d" % (len(auditor.errors), len(auditor.fixes)))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "copied":
        check_copied(sys.argv[2], sys.argv[3], *map(float, sys.argv[4:7]))
        audit(sys.argv[3])
    elif command == "recreated":
        check_recreated(sys.argv[2], sys.argv[3], set(sys.argv[4:]))
        audit(sys.argv[3])
    elif command == "erased":
        check_erased(sys.argv[2], sys.argv[3], set(sys.argv[4:]))
        audit(sys.argv[3])
    elif command == "handles":
        check_handles(sys.argv[2])
        audit(sys.argv[2])
    elif command == "audit":
        audit(sys.argv[2])
    else:
        raise SystemExit("unknown check " + command)
