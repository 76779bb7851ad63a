#!/usr/bin/python3
"""One table from the JSON files the benchmarks wrote (--benchmark_out): for each build, benchmark
and size our median time, the peer's beside it where one exists, their ratio, and the slope of our
time over the sizes from 10^4 to 10^6 (1.0 is linear)."""
import json
import math
import sys

# Our benchmark's family and the peers measured on the same input, by family name.
PEERS = {
    "BM_Load": ["BM_DxflibParse", "ezdxf_load", "cat", "BM_MachineLimit"],
    "BM_Save": ["ezdxf_save"],
    "affine": ["gdal_affine_gcps"],
}
PEER_FAMILIES = {peer for peers in PEERS.values() for peer in peers}
TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def figures(paths):
    """{build: {program: {family: {size: ms}}}}, medians where the runs were repeated."""
    found = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        build = data.get("context", {}).get("build type", "?")
        program = data.get("context", {}).get("executable", path).rsplit("/", 1)[-1]
        runs = {}
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            parts = b.get("run_name", b["name"]).split("/")
            sizes = [p for p in parts[1:] if p.isdigit()]
            if not sizes or "real_time" not in b or b.get("time_unit") not in TO_MS:
                continue
            ms = b["real_time"] * TO_MS[b["time_unit"]]
            key = (parts[0], int(sizes[0]))
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    runs[key] = ("median", ms)
            elif runs.get(key, ("", 0))[0] != "median":
                runs.setdefault(key, ("run", []))[1].append(ms)
        for (family, size), (kind, value) in runs.items():
            ms = value if kind == "median" else sorted(value)[len(value) // 2]
            found.setdefault(build, {}).setdefault(program, {}).setdefault(family, {})[size] = ms
    return found


def slope(times):
    """The growth exponent between the smallest and the largest size in 10^4..10^6."""
    inside = sorted(n for n in times if 10**4 <= n <= 10**6)
    if len(inside) < 2 or times[inside[0]] <= 0:
        return None
    low, high = inside[0], inside[-1]
    return math.log(times[high] / times[low]) / math.log(high / low)


def cell(ms):
    if ms is None:
        return "-"
    return f"{ms:.0f}" if ms >= 100 else f"{ms:.2f}" if ms >= 1 else f"{ms:.5f}"


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: table.py RESULT.json...")
    found = figures(sys.argv[1:])
    peer = {}
    for programs in found.pop("peer", {}).values():
        for family, times in programs.items():
            peer.setdefault(family, {}).update(times)
    print(f"{'build':<15} {'benchmark':<34} {'size':>8} {'ours ms':>10} {'peer':<16} {'peer ms':>10} "
          f"{'ratio':>7} {'slope':>6}")
    for build in sorted(found):
        for program in sorted(found[build]):
            families = found[build][program]
            for family in sorted(families):
                if family in PEER_FAMILIES:
                    continue
                times = families[family]
                s = slope(times)
                for size in sorted(times):
                    rows = []
                    for name in PEERS.get(family, []):
                        theirs = families.get(name, {}).get(size, peer.get(name, {}).get(size))
                        if theirs is not None:
                            rows.append((name, theirs))
                    rows = rows or [(None, None)]
                    for i, (name, theirs) in enumerate(rows):
                        ratio = f"{times[size] / theirs:.2f}" if theirs else "-"
                        first = i == 0
                        print(f"{build if first else '':<15} {(program + ' ' + family) if first else '':<34} "
                              f"{size if first else '':>8} {cell(times[size]) if first else '':>10} "
                              f"{name or '-':<16} {cell(theirs):>10} {ratio:>7} "
                              f"{(f'{s:.2f}' if s is not None else '-') if first and size == max(times) else '':>6}")
    print("ratio: our time / the peer's (below 1 we are faster); slope: growth of our time over 10^4..10^6")


if __name__ == "__main__":
    main()
