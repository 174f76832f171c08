#!/usr/bin/env python3
"""Maps the samples a benchmark's BenchSampler wrote to functions.

    benchmarks/bench_profile.py PROFILE BINFOLDER [top]

Prints, for each title of the file, the functions the instruction pointer
was in (leaf) and the suite's functions that were nearest on the stack
(caller), with their share of the samples.
"""
import bisect
import collections
import os
import re
import subprocess
import sys

_symbols = {}


def symbols(folder, module):
    if module in _symbols:
        return _symbols[module]
    path = os.path.join(folder, module)
    table = None
    if os.path.exists(path):
        head = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True).stdout
        m = re.search(r"ImageBase\s+([0-9a-fA-F]+)", head)
        base = int(m.group(1), 16) if m else 0
        out = subprocess.run(["x86_64-w64-mingw32-nm", "-C", "--defined-only", path], capture_output=True,
                             text=True).stdout
        rows = []
        for line in out.splitlines():
            parts = line.split(" ", 2)
            if len(parts) == 3 and parts[1] in "tTwW":
                rows.append((int(parts[0], 16) - base, parts[2]))
        rows.sort()
        table = ([r[0] for r in rows], [r[1] for r in rows])
    _symbols[module] = table
    return table


def name(folder, place):
    if place == "-":
        return "-"
    module, _, offset = place.rpartition("+")
    table = symbols(folder, module) if module != "?" else None
    if not table or not table[0]:
        return module
    i = bisect.bisect_right(table[0], int(offset, 16)) - 1
    return module + ":" + (table[1][i] if i >= 0 else "?")


def main():
    path, folder = sys.argv[1], sys.argv[2]
    top = int(sys.argv[3]) if len(sys.argv) > 3 else 25
    blocks = []
    for line in open(path):
        if line.startswith("#"):
            blocks.append((line[2:].strip(), []))
        elif blocks:
            count, leaf, caller = line.split()
            blocks[-1][1].append((int(count), leaf, caller))
    for title, rows in blocks:
        total = sum(r[0] for r in rows) or 1
        leaves, callers = collections.Counter(), collections.Counter()
        for count, leaf, caller in rows:
            leaves[name(folder, leaf)] += count
            callers[name(folder, caller)] += count
        print("==", title)
        print("-- leaf")
        for fn, count in leaves.most_common(top):
            print("%5.1f%% %6d  %s" % (100.0 * count / total, count, fn[:160]))
        print("-- nearest own caller")
        for fn, count in callers.most_common(top):
            print("%5.1f%% %6d  %s" % (100.0 * count / total, count, fn[:160]))


if __name__ == "__main__":
    main()
