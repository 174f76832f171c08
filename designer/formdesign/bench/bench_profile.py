#!/usr/bin/env python3
"""Maps the samples of bench_sampler.h to functions and prints the top
entries: by the leaf function, by the first frame in the suite's own
modules, and inclusive for every function of those modules.
  bench_profile.py FILE.prof... [--top N]
Our modules are found in build/bin (the module's file name); Wine's in its
PE folder."""
import bisect
import collections
import os
import re
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BIN = os.path.join(REPO, "build", "bin")
WINE_DIRS = ["/usr/lib/x86_64-linux-gnu/wine/x86_64-windows", "/usr/lib/wine/x86_64-windows"]
_symbols = {}


def host_path(name):
    base = name.replace("\\", "/").split("/")[-1]
    for folder in [BIN, os.path.join(BIN, "tests"), os.path.join(BIN, "tests", "testcomp")] + WINE_DIRS:
        p = os.path.join(folder, base)
        if os.path.exists(p):
            return p, folder == BIN or folder.startswith(BIN)
    return None, False


def image_base(path):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True).stdout
    m = re.search(r"^ImageBase\s+([0-9a-fA-F]+)", out, re.M)
    return int(m.group(1), 16) if m else 0, out


def symbols(name):
    if name in _symbols:
        return _symbols[name]
    path, ours = host_path(name)
    table = ([], [], ours)
    if path:
        base, dump = image_base(path)
        nm = subprocess.run(["x86_64-w64-mingw32-nm", "-C", "--defined-only", path], capture_output=True,
                            text=True).stdout
        rows = []
        for line in nm.splitlines():
            parts = line.split(" ", 2)
            if len(parts) == 3 and parts[1] in "tTwW":
                rows.append((int(parts[0], 16) - base, parts[2]))
        if not rows:  # no symbol table: the exports
            for m in re.finditer(r"^\s*\[\s*\d+\]\s+\+?base\[\s*\d+\]\s+([0-9a-fA-F]+)\s+(\S+)", dump, re.M):
                rows.append((int(m.group(1), 16), m.group(2)))
        rows.sort()
        table = ([r[0] for r in rows], [r[1] for r in rows], ours)
    _symbols[name] = table
    return table


def function(modules, frame):
    idx, rva = frame.split("+")
    idx = int(idx)
    if idx < 0:
        return "?", False
    name = modules[idx]
    starts, names, ours = symbols(name)
    short = name.replace("\\", "/").split("/")[-1]
    i = bisect.bisect_right(starts, int(rva, 16)) - 1
    return (short + "!" + (names[i] if i >= 0 else "?"))[:140], ours


def main():
    args = sys.argv[1:]
    top = 25
    if "--top" in args:
        k = args.index("--top")
        top = int(args[k + 1])
        del args[k:k + 2]
    leaf, first_ours, inclusive = collections.Counter(), collections.Counter(), collections.Counter()
    total = 0
    for f in args:
        modules = []
        for line in open(f):
            if line.startswith("M "):
                modules.append(line.split(" ", 2)[2].strip())
            elif line.startswith("S"):
                frames = line.split()[1:]
                if not frames:
                    continue
                total += 1
                names = [function(modules, fr) for fr in frames]
                leaf[names[0][0]] += 1
                for n, ours in names:
                    if ours:
                        first_ours[n] += 1
                        break
                for n in set(n for n, ours in names if ours):
                    inclusive[n] += 1
    print("samples:", total)
    for title, counter in (("leaf", leaf), ("first frame of ours", first_ours), ("inclusive, ours", inclusive)):
        print("\n== %s" % title)
        for n, c in counter.most_common(top):
            print("%6.1f%%  %s" % (100.0 * c / max(total, 1), n))


main()
