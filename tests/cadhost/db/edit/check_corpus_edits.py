#!/usr/bin/python3
"""LINE, ERASE, tarv-nv, tarv-nh and tarv-shear on many real drawings, planned and judged in one
run each: ezdxf is loaded once, each drawing before the edits is read once.

check_corpus_edits.py plan LIST     LIST names one drawing a line: a name for the messages and
                                    the drawing. Beside the drawing, a folder per edit gets the
                                    script of that edit ("script") and what the check needs to
                                    know ("plan"); an edit that does not apply (tarv-shear
                                    without an image) gets no folder.
check_corpus_edits.py check LIST    LIST names one edit a line: name, edit, the drawing before,
                                    the drawing after, cadhost's transcript, the edit's folder.
                                    Each fault is printed as "NAME EDIT: fault"; the last line
                                    is "ok" or "faults=N".

Every edit: handles unique and below $HANDSEED, no pointer to an object that was there before
and is gone, of no code more ezdxf audit errors or fixes than the drawing had, GDAL's features
as the edit leaves them. And for each edit:
line        one LINE more, nothing else changed
erase_*     the entities gone are model-space entities, the records left are as they were but
            for their links to what is gone, no object gone that none of them owned (an emptied
            GROUP may go), nothing added
nv, nh      the same entities and objects as before, each once; the entities that stay (chosen
            by tarv-nh, or refused by the copy) come first in their old order, the re-created
            follow in their old order
shear       only the image's pixel vectors changed, to the picked directions over its size
"""
import collections
import json
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_corpus  # noqa: E402
import check_edits  # noqa: E402

EDITS = ("line", "erase_window", "erase_crossing", "nv", "nh", "shear")
SUB_ENTITIES = {"VERTEX", "SEQEND", "ATTRIB"}
VECTOR_CODES = (11, 21, 31, 12, 22, 32)


class Record:
    __slots__ = ("section", "kind", "handle", "tags", "paper", "owner")

    def __init__(self, section, kind):
        self.section, self.kind, self.handle, self.tags, self.paper, self.owner = section, kind, None, [], False, None


def records(path):
    """The file's records (0 tag and what follows it) with their section, handle, owner and
    whether an entity lies in paper space."""
    out, section, current, in_group = [], None, None, False
    for tag in check_corpus.raw_tags(path):
        code, value = tag.code, str(tag.value).strip()
        if code == 0:
            in_group = False
            current = Record(section, value)
            out.append(current)
            if value == "ENDSEC":
                section = None
        elif current is None:
            continue
        else:
            current.tags.append((code, value))
            if code == 2 and current.kind == "SECTION":
                section = value
            elif current.handle is None and (code == 5 or (code == 105 and current.kind == "DIMSTYLE")):
                current.handle = value.upper()
            elif code == 102:
                in_group = value.startswith("{")
            elif code == 330 and current.owner is None and not in_group:
                current.owner = value.upper()
            elif code == 67 and value == "1":
                current.paper = True
    return [r for r in out if r.section not in (None, "HEADER", "CLASSES") and r.kind != "SECTION"]


def entities(recs):
    return [r for r in recs if r.section == "ENTITIES" and r.kind not in SUB_ENTITIES and r.kind != "ENDSEC"]


def objects(recs):
    return [r for r in recs if r.section == "OBJECTS" and r.kind != "ENDSEC"]


def header_points(path):
    points, name = {}, None
    for tag in check_corpus.raw_tags(path):
        if tag.code == 9:
            name = str(tag.value)
        elif tag.code in (10, 20) and name in ("$EXTMIN", "$EXTMAX"):
            points.setdefault(name, {})[tag.code] = float(tag.value)
        elif tag.code == 0 and str(tag.value) == "ENDSEC" and name is not None:
            break
    return points


def extents(path, recs):
    """The drawing's extents from its header where they are sane, else from the coordinates of
    its model-space entities."""
    points = header_points(path)
    try:
        x0, y0 = points["$EXTMIN"][10], points["$EXTMIN"][20]
        x1, y1 = points["$EXTMAX"][10], points["$EXTMAX"][20]
        if all(math.isfinite(v) and abs(v) < 1e15 for v in (x0, y0, x1, y1)) and x1 > x0 and y1 > y0:
            return x0, y0, x1, y1
    except KeyError:
        pass
    xs, ys = [], []
    for r in entities(recs):
        if r.paper:
            continue
        for code, value in r.tags:
            try:
                if code in (10, 11):
                    xs.append(float(value))
                elif code in (20, 21):
                    ys.append(float(value))
            except ValueError:
                pass
    xs = [v for v in xs if math.isfinite(v) and abs(v) < 1e15]
    ys = [v for v in ys if math.isfinite(v) and abs(v) < 1e15]
    if not xs or not ys or max(xs) <= min(xs) or max(ys) <= min(ys):
        return 0.0, 0.0, 10.0, 10.0
    return min(xs), min(ys), max(xs), max(ys)


def point(x, y):
    return "%.9f,%.9f" % (x, y)


def first_value(rec, code):
    for c, v in rec.tags:
        if c == code:
            return float(v)
    return None


def plan_drawing(name, path):
    recs = records(path)
    x0, y0, x1, y1 = extents(path, recs)
    w, h = x1 - x0, y1 - y0
    model = [r for r in entities(recs) if not r.paper and r.handle]
    images = [r for r in model if r.kind == "IMAGE"]
    chosen = [r.handle for r in images] or [r.handle for r in model[:1]]
    plans = {
        "line": ("line\n%s\n%s\n\n" % (point(x0 + w / 3, y0 + h / 3), point(x0 + w / 2, y0 + h / 2)), {}),
        "erase_window": ("erase\nW %s %s\n\n" % (point(x0 - w, y0 - h), point(x0 + w / 2, y1 + h)), {}),
        "erase_crossing": ("erase\nC %s %s\n\n" % (point(x0 + w / 4, y0 + h / 4), point(x0 + 3 * w / 4, y0 + 3 * h / 4)), {}),
        "nv": ("tarv-nv\nALL\n\n", {"kept": []}),
        "nh": ("tarv-nh\n%s\n\n\n" % "".join("#%s\n" % c for c in chosen), {"kept": chosen}),
    }
    if images:
        image = images[0]
        px, py = first_value(image, 10), first_value(image, 20)
        size = max(w, h) / 10
        x, y = (px + size, py + size / 5), (px + size / 4, py + size)
        script = "tarv-shear\n#%s\n%s\n%s\n" % (image.handle, point(*x), point(*y))
        # The points as the script gives them.
        x = tuple(float(v) for v in point(*x).split(","))
        y = tuple(float(v) for v in point(*y).split(","))
        plans["shear"] = (script, {"image": image.handle, "x": x, "y": y})
    for edit, (script, plan) in plans.items():
        folder = os.path.join(os.path.dirname(path), edit)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "script"), "w") as f:
            f.write(script)
        with open(os.path.join(folder, "plan"), "w") as f:
            json.dump(plan, f)
    return []


def gdal_features(path):
    """The EntityHandle of each feature GDAL reads, or None where GDAL cannot read the file."""
    run = subprocess.run(["ogrinfo", "-ro", "-al", "-q", "-geom=NO", path], capture_output=True, text=True,
                         errors="replace")
    if run.returncode != 0:
        return None
    marker = "EntityHandle (String) = "
    features = []
    for line in run.stdout.splitlines():
        if line.startswith("OGRFeature("):
            features.append(None)  # a feature without a handle has no such field
        elif marker in line and features:
            features[-1] = line.split(marker, 1)[1].strip().upper() or None
    return collections.Counter(features)


class Before:
    """What is known of a drawing before its edits, worked out once."""
    cache = {}

    def __init__(self, path):
        self.records = records(path)
        self.twice, _ = check_corpus.handle_faults(path)
        self.gdal = gdal_features(path)
        try:
            self.audit = check_corpus.audit_kinds(check_corpus.read(path))
        except Exception:  # noqa: BLE001 - a drawing ezdxf cannot read or audit is not judged by it
            self.audit = None

    @classmethod
    def of(cls, path):
        if path not in cls.cache:
            cls.cache = {path: cls(path)}  # one drawing at a time: the list goes drawing by drawing
        return cls.cache[path]


def kinds(recs):
    return collections.Counter(r.kind for r in recs)


def handles(recs):
    return {r.handle for r in recs if r.handle}


def check_line(before, after, plan):
    faults = []
    added = kinds(entities(after)) - kinds(entities(before))
    lost = kinds(entities(before)) - kinds(entities(after))
    if added != collections.Counter({"LINE": 1}) or lost:
        faults.append("entities: %s more, %s less, not one LINE more" % (dict(added), dict(lost)))
    if kinds(objects(after)) != kinds(objects(before)):
        faults.append("objects changed")
    return faults


def owned_by(gone, recs):
    """Whether each record's owner chain reaches one of the handles gone."""
    owner = {r.handle: r.owner for r in recs if r.handle}
    def reaches(handle):
        seen = set()
        while handle and handle not in seen:
            if handle in gone:
                return True
            seen.add(handle)
            handle = owner.get(handle)
        return False
    return reaches


# Records whose entries go with what they list.
LISTS = {"DICTIONARY", "GROUP", "SORTENTSTABLE", "FIELDLIST", "IMAGEDEF"}


def stable_tags(rec):
    """A record's tags less its links: a pointer to what is gone is taken out or set to null,
    and a hatch that loses a boundary counts one less (97) and may lose its associativity (71)."""
    out, in_group = [], False
    for code, value in rec.tags:
        if code == 102:
            in_group = value.startswith("{")
            continue
        if in_group or check_edits.is_pointer(code) or (rec.kind == "HATCH" and code in (71, 97)):
            continue
        out.append((code, value))
    return out


def check_erase(before, after, plan):
    if not handles(entities(before)):
        # Without handles nothing tells which entities went: only that none came.
        added = kinds(entities(after)) - kinds(entities(before))
        return ["entities were added: %s" % dict(added)] if added else []
    faults = []
    now = handles(entities(after))
    erased = [r for r in entities(before) if r.handle and r.handle not in now]
    for r in erased:
        if r.paper:
            faults.append("the paper-space %s #%s was erased" % (r.kind, r.handle))
    kept = {r.handle: r for r in entities(after) + objects(after)}
    for r in entities(before) + objects(before):
        other = kept.get(r.handle)
        if other is None or r.kind in LISTS:
            continue
        if r.kind != other.kind or stable_tags(r) != stable_tags(other):
            faults.append("%s #%s changed beyond its links to what is gone" % (r.kind, r.handle))
    if any(r.handle not in handles(entities(before)) for r in entities(after)):
        faults.append("entities were added")
    gone = {r.handle for r in erased}
    reaches = owned_by(gone, before)
    left = handles(objects(after))
    for r in objects(before):
        if r.handle and r.handle not in left and r.kind != "GROUP" and not reaches(r.handle):
            faults.append("the %s #%s went, which no erased entity owned" % (r.kind, r.handle))
    if handles(objects(after)) - handles(objects(before)):
        faults.append("objects were added")
    return faults


def check_recreated(before, after, plan):
    faults = []
    for part, pick in (("entities", entities), ("objects", objects)):
        was, now = kinds(pick(before)), kinds(pick(after))
        if was != now:
            faults.append("%s: lost %s, more %s" % (part, dict(was - now), dict(now - was)))
    old = entities(before)
    old_handles = handles(old)
    new = entities(after)
    stay = [r for r in new if r.handle in old_handles]
    made = [r for r in new if r.handle not in old_handles]
    if new[:len(stay)] != stay:
        faults.append("the entities that stay are not behind the re-created")
    stay_handles = {r.handle for r in stay}
    if [r.handle for r in stay] != [r.handle for r in old if r.handle in stay_handles]:
        faults.append("the entities that stay changed their order")
    if [r.kind for r in made] != [r.kind for r in old if r.handle not in stay_handles]:
        faults.append("the re-created are not in their old order")
    for handle in plan["kept"]:
        if handle not in stay_handles:
            faults.append("the chosen #%s did not stay" % handle)
    return faults


def check_shear(before, after, plan):
    faults = []
    image = plan["image"]
    was = [(r.kind, r.handle, r.tags) for r in before]
    now = [(r.kind, r.handle, r.tags) for r in after]
    if len(was) != len(now):
        return ["%d records, not %d" % (len(now), len(was))]
    for (kind, handle, old), (_, _, new) in zip(was, now):
        if handle != image:
            if old != new:
                faults.append("%s #%s changed" % (kind, handle))
            continue
        rest = lambda tags: [t for t in tags if t[0] not in VECTOR_CODES]  # noqa: E731
        if rest(old) != rest(new):
            faults.append("the image changed beyond its pixel vectors")
        value = {c: float(v) for c, v in new if c in VECTOR_CODES + (10, 20, 13, 23)}
        size_x, size_y = value[13], value[23]
        for code, target, size in ((11, plan["x"], size_x), (12, plan["y"], size_y)):
            expected = ((target[0] - value[10]) / size, (target[1] - value[20]) / size)
            got = (value[code], value[code + 10])
            if any(abs(a - b) > 1e-9 * max(1.0, abs(a)) for a, b in zip(expected, got)):
                faults.append("pixel vector %d is %s, not %s" % (code, got, expected))
    return faults


def in_entities(recs):
    """The handles of the ENTITIES section, sub-entities too (GDAL reads an ATTRIB alone)."""
    return {r.handle for r in recs if r.section == "ENTITIES" and r.handle}


def gdal_faults(edit, before, after_path, after):
    if not before.gdal or before.twice or None in before.gdal and edit.startswith("erase"):
        # GDAL reads nothing of it, or features that no handle ties to what an ERASE took, or
        # a handle given twice, of which what it reads is its own choice.
        return []
    now = gdal_features(after_path)
    if now is None:
        return ["GDAL cannot read the drawing after the edit"]
    was_count, now_count = sum(before.gdal.values()), sum(now.values())
    if edit == "line":
        expected = was_count + 1
    elif edit.startswith("erase"):
        kept, was = in_entities(after), in_entities(before.records)
        expected = sum(n for h, n in before.gdal.items() if h in kept or h not in was)
    else:
        expected = was_count
    return [] if now_count == expected else ["GDAL reads %d features, not %d" % (now_count, expected)]


CHECKS = {"line": check_line, "erase_window": check_erase, "erase_crossing": check_erase, "nv": check_recreated,
          "nh": check_recreated, "shear": check_shear}


def check(name, edit, before_path, after_path, transcript, folder):
    before = Before.of(before_path)
    after = records(after_path)
    with open(os.path.join(folder, "plan")) as f:
        plan = json.load(f)
    faults = check_corpus.check_handles(before_path, after_path)
    faults += check_edits.dangling(before_path, after_path)
    if before.twice:
        # Which entity a handle given twice names is anybody's guess: the edit is judged by
        # what holds whatever the answer.
        print("%s %s: handles given twice, entities not followed by handle" % (name, edit))
    else:
        faults += CHECKS[edit](before.records, after, plan)
    faults += gdal_faults(edit, before, after_path, after)
    if before.audit is not None:
        now = check_corpus.audit_kinds(check_corpus.read(after_path))
        more = {code: n for code, n in now.items() if n > before.audit.get(code, 0)}
        if more:
            faults.append("more audit errors or fixes, by code: %s" % more)
    return ["%s %s: %s" % (name, edit, f) for f in faults]


def main():
    command, listing = sys.argv[1], sys.argv[2]
    faults = []
    with open(listing, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            try:
                faults.extend(plan_drawing(*fields) if command == "plan" else check(*fields))
            except Exception as error:  # noqa: BLE001 - a drawing that breaks the check is a fault
                faults.append("%s: the %s failed: %r" % (fields[0], command, error))
    for fault in faults:
        print(fault)
    print("ok" if not faults else "faults=%d" % len(faults))


if __name__ == "__main__":
    main()
