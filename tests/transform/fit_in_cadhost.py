"""End to end: a fit of the image of a DXF drawing inside cadhost, and ezdxf reads the saved drawing:
the IMAGE's new insertion point and pixel vectors, the control lines followed, erased or left, one
label per target.

  fit_in_cadhost.py engine TOOL        the engine alone, driven by a test command (ENGINEFIT)
  fit_in_cadhost.py tarv CADHOST ARX   the real module's command "tarv" and its dialog
"""
import os
import subprocess
import sys
import tempfile

import ezdxf

PAIRS = [((0, 0), (100, 200)), ((10, 0), (110, 200)), ((0, 10), (100, 210)), ((10, 10), (110, 211))]
# kind, line mode, expected placement (insert, u, v), expected labels
CASES = [
    ("helmert, lines followed", 0, 0, ((100, 200), (1.025, 0.025), (-0.025, 1.025)),
     ["0.00", "0.35", "0.35", "0.50"]),
    ("parallelogram, lines erased", 2, 1, ((100, 199.75), (1, 0.05), (0, 1.05)),
     ["0.25", "0.25", "0.25", "0.25"]),
    ("helmert, lines left", 0, 2, ((100, 200), (1.025, 0.025), (-0.025, 1.025)),
     ["0.00", "0.35", "0.35", "0.50"]),
]
RESIDUALS = [(0, 0), (-0.25, -0.25), (0.25, -0.25), (0, 0.5)]  # of the Helmert fit


def make_drawing(path):
    doc = ezdxf.new("R2000")
    doc.header["$TEXTSIZE"] = 1.5
    msp = doc.modelspace()
    definition = doc.add_image_def(filename="plan.tif", size_in_pixel=(200, 100))
    image = msp.add_image(definition, insert=(0, 0), size_in_units=(200, 100))
    lines = [msp.add_line(start, end) for start, end in PAIRS]
    doc.saveas(path)
    return image.dxf.handle, [line.dxf.handle for line in lines]


def close(a, b, tolerance=1e-9):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


KIND_KEYS = ["e", "x", "p"]               # H&elmert, &XY-Skaliert, &Parallelogramm
MODE_KEYS = ["f", "\u00f6", None]          # nach&f\u00fchren, l&\u00f6schen, nicht \u00e4ndern (the default)
LABEL_CHECK_BOX = 1019
PAIR_LIST = 1005


def engine_run(tool, source, saved, script, kind, mode, image, lines):
    with open(script, "w") as f:
        f.write("enginefit\n#%s\n%s\n\n\n" % (image, "\n".join("#" + h for h in lines)))
    return [tool, str(kind), str(mode), source, "--script", script, "--save-as", saved]


def tarv_run(cadhost, arx, source, saved, script, kind, mode, image, lines):
    steps = ["tarv", "b", "#" + image, "l", *("#" + h for h in lines), "",
             f"dblclick {PAIR_LIST} 1", "", KIND_KEYS[kind]]
    if MODE_KEYS[mode]:
        steps.append(MODE_KEYS[mode])
    steps += [f"click {LABEL_CHECK_BOX}", "d"]
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(steps) + "\n")
    return [cadhost, source, "--load", arx, "--script", script, "--save-as", saved]


def run_case(driver, folder, name, kind, mode, placement, labels):
    source = os.path.join(folder, "in.dxf")
    saved = os.path.join(folder, "out.dxf")
    image, lines = make_drawing(source)
    script = os.path.join(folder, "script.txt")
    command = driver(source, saved, script, kind, mode, image, lines)
    run = subprocess.run(command, capture_output=True, text=True, cwd=folder)
    problems = []
    if run.returncode != 0:
        return [f"cadhost ended with {run.returncode}: {run.stderr}"]
    doc = ezdxf.readfile(saved)
    msp = doc.modelspace()
    img = msp.query("IMAGE")[0]
    insert, u, v = placement
    if not (close(img.dxf.insert, insert) and close(img.dxf.u_pixel, u) and close(img.dxf.v_pixel, v)):
        problems.append(f"image at {img.dxf.insert} {img.dxf.u_pixel} {img.dxf.v_pixel}")
    texts = sorted(((t.dxf.insert.x, t.dxf.insert.y), t.dxf.text, t.dxf.height) for t in msp.query("TEXT"))
    want = sorted((end, label.ljust(12), 1.5) for (_, end), label in zip(PAIRS, labels))
    if [(p, t, h) for p, t, h in texts] != [(tuple(map(float, p)), t, h) for p, t, h in want]:
        problems.append(f"labels {texts}")
    found = {line.dxf.handle: line for line in msp.query("LINE")}
    if mode == 1 and found:
        problems.append(f"lines left: {sorted(found)}")
    for handle, (start, end), residual in zip(lines, PAIRS, RESIDUALS):
        if mode == 1:
            break
        line = found.get(handle)
        if line is None:
            problems.append(f"line {handle} missing")
            continue
        want_start = (end[0] - residual[0], end[1] - residual[1]) if mode == 0 else start
        if not close(line.dxf.start, (*want_start, 0)) or not close(line.dxf.end, (*end, 0)):
            problems.append(f"line {handle} runs {line.dxf.start} to {line.dxf.end}")
    if "Gew\u00e4hlte Linie wird angezeigt:" not in run.stdout:
        problems.append("no line shown")
    auditor = doc.audit()
    if auditor.has_errors:
        problems.append(f"audit: {[str(e) for e in auditor.errors]}")
    return problems


def main():
    if sys.argv[1] == "engine":
        driver = lambda *a: engine_run(sys.argv[2], *a)
    else:
        driver = lambda *a: tarv_run(sys.argv[2], sys.argv[3], *a)
    failures = 0
    for name, kind, mode, placement, labels in CASES:
        with tempfile.TemporaryDirectory() as folder:
            problems = run_case(driver, folder, name, kind, mode, placement, labels)
        if problems:
            failures += 1
            print(f"{name}: " + "; ".join(problems))
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
