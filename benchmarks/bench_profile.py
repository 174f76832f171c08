#!/usr/bin/env python3
"""The samples a benchmark wrote with BenchSampler.h, as shares of functions.

    bench_profile.py SAMPLES BINDIR [TOP]

Each line of SAMPLES is "part module offset". Offsets into modules of BINDIR
are named by the module's symbols (x86_64-w64-mingw32-nm); others by their
module alone. Prints, for each part, the TOP functions (default 25).
"""
import bisect
import collections
import os
import re
import subprocess
import sys

PREFIX = "x86_64-w64-mingw32-"


def image_base(path):
    out = subprocess.run([PREFIX + "objdump", "-p", path], capture_output=True, text=True).stdout
    m = re.search(r"^ImageBase\s+([0-9a-fA-F]+)", out, re.M)
    return int(m.group(1), 16) if m else 0


def symbols(path):
    base = image_base(path)
    out = subprocess.run([PREFIX + "nm", "-C", "--defined-only", path], capture_output=True, text=True).stdout
    table = []
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "tT":
            table.append((int(parts[0], 16) - base, parts[2]))
    table.sort()
    return [a for a, _ in table], [n for _, n in table]


def main():
    samples, bindir = sys.argv[1], sys.argv[2]
    top = int(sys.argv[3]) if len(sys.argv) > 3 else 25
    tables = {}
    parts = collections.defaultdict(collections.Counter)
    with open(samples, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.split()
            if len(fields) < 3:
                continue
            part, module, offset = fields[0], " ".join(fields[1:-1]), int(fields[-1], 16)
            name = os.path.basename(module.replace("\\", "/"))
            local = os.path.join(bindir, name)
            if name not in tables:
                tables[name] = symbols(local) if os.path.exists(local) else None
            table = tables[name]
            where = name
            if table:
                i = bisect.bisect_right(table[0], offset) - 1
                if i >= 0:
                    where = name + " " + table[1][i]
            parts[part][where] += 1
    for part, counts in parts.items():
        total = sum(counts.values())
        print(f"== {part}: {total} samples")
        for where, n in counts.most_common(top):
            print(f"  {100.0 * n / total:5.1f} %  {where}")


if __name__ == "__main__":
    main()
