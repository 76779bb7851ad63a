#!/usr/bin/python3
"""The peers' figures for the benchmark table, on the drawings dxf_bench --make-drawing wrote:
`cat` of each drawing (the machine's limit for reading a file through read(2)), and ezdxf's load
and save of the drawing of 10^5 entities. Written as Google Benchmark's JSON, so that table.py
reads them as it reads ours."""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def median_ms(run, times):
    taken = []
    for _ in range(times):
        start = time.perf_counter()
        run()
        taken.append((time.perf_counter() - start) * 1e3)
    return statistics.median(taken)


def row(name, entities, ms):
    return {"name": f"{name}/{entities}", "run_name": f"{name}/{entities}", "run_type": "aggregate",
            "aggregate_name": "median", "real_time": ms, "time_unit": "ms"}


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: peers.py OUT.json ENTITIES=FILE...")
    out, drawings = sys.argv[1], dict(arg.split("=", 1) for arg in sys.argv[2:])
    rows = []
    for entities, path in sorted(drawings.items(), key=lambda item: int(item[0])):
        def cat():
            with open(os.devnull, "wb") as sink:
                subprocess.run(["cat", path], stdout=sink, check=True)
        rows.append(row("cat", entities, median_ms(cat, 5)))
    try:
        import ezdxf
    except ImportError:
        ezdxf = None
        print("ezdxf is missing: no ezdxf figures", file=sys.stderr)
    if ezdxf is not None and "100000" in drawings:
        path = drawings["100000"]
        rows.append(row("ezdxf_load", 100000, median_ms(lambda: ezdxf.readfile(path), 3)))
        doc = ezdxf.readfile(path)
        with tempfile.TemporaryDirectory() as folder:
            target = os.path.join(folder, "saved.dxf")
            rows.append(row("ezdxf_save", 100000, median_ms(lambda: doc.saveas(target), 3)))
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"context": {"build type": "peer"}, "benchmarks": rows}, f, indent=1)


if __name__ == "__main__":
    main()
