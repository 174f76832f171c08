#!/usr/bin/env python3
"""Maps the samples a benchmark's BenchSampler wrote to functions.

    benchmarks/bench_profile.py PROFILE BINFOLDER [top]
    benchmarks/bench_profile.py --stacks STACKS BINFOLDER [top] [title]

Prints, for each title of the file, the functions the instruction pointer
was in (leaf) and the suite's functions that were nearest on the stack
(caller), with their share of the samples.

With --stacks (a file of whole stacks, VQ_BENCH_STACKS): the functions by
inclusive share (a sample counts once for every function on its stack), the
innermost system calls with the suite's function nearest above them, and the
suite's functions by the share spent inside them and below (self and system
time they caused). System modules are named through their exports (Wine's
own folder).
"""
import bisect
import collections
import os
import re
import subprocess
import sys

WINE = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"
_tables = {}


def table(folder, module):
    if module in _tables:
        return _tables[module]
    rows = []
    path = None
    for d in (folder, os.path.join(folder, "tests", "testcomp"), os.path.join(folder, "tests"), WINE):
        p = os.path.join(d, module)
        if os.path.exists(p):
            path = p
            break
    if path:
        head = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True).stdout
        m = re.search(r"ImageBase\s+([0-9a-fA-F]+)", head)
        base = int(m.group(1), 16) if m else 0
        if path.startswith(WINE):
            # The export address table ("[ i] +base[ n] RVA") and the
            # name table ("[ i] name") share their index.
            rvas, names, in_names = {}, {}, False
            for line in head.splitlines():
                e = re.match(r"\s*\[\s*(\d+)\]\s+\+base\[\s*\d+\]\s+([0-9a-fA-F]+)", line)
                if e:
                    rvas[int(e.group(1))] = int(e.group(2), 16)
                    continue
                if "[Ordinal/Name Pointer] Table" in line:
                    in_names = True
                    continue
                n = re.match(r"\s*\[\s*(\d+)\]\s+(\S+)\s*$", line)
                if in_names and n:
                    names[int(n.group(1))] = n.group(2)
                elif in_names and line.strip() == "":
                    in_names = False
            for i, rva in rvas.items():
                if i in names:
                    rows.append((rva, names[i]))
        else:
            out = subprocess.run(["x86_64-w64-mingw32-nm", "-C", "--defined-only", path], capture_output=True,
                                 text=True).stdout
            for line in out.splitlines():
                parts = line.split(" ", 2)
                if len(parts) == 3 and parts[1] in "tTwW":
                    rows.append((int(parts[0], 16) - base, parts[2]))
    rows.sort()
    _tables[module] = ([r[0] for r in rows], [r[1] for r in rows], path or "")
    return _tables[module]


def short_name(folder, place):
    module, _, offset = place.rpartition("+")
    if module == "?":
        return "?"
    t = table(folder, module)
    if not t[0]:
        return module
    i = bisect.bisect_right(t[0], int(offset, 16)) - 1
    fn = t[1][i] if i >= 0 else "?"
    fn = re.sub(r"\(.*", "", fn)
    return module.replace(".dll", "").replace(".exe", "") + ":" + fn


def ours(folder, place):
    module = place.rpartition("+")[0]
    t = table(folder, module)
    return bool(t[2]) and not t[2].startswith(WINE)


def name(folder, place):
    if place == "-":
        return "-"
    module, _, offset = place.rpartition("+")
    rows = table(folder, module) if module != "?" else None
    if not rows or not rows[0]:
        return module
    i = bisect.bisect_right(rows[0], int(offset, 16)) - 1
    return module + ":" + (rows[1][i] if i >= 0 else "?")


def stacks_main(args):
    path, folder = args[0], args[1]
    top = int(args[2]) if len(args) > 2 else 30
    only = args[3] if len(args) > 3 else None
    sections = collections.OrderedDict()
    current = None
    for line in open(path):
        if line.startswith("#"):
            current = line[1:].split(":")[0].strip()
            sections.setdefault(current, [])
            continue
        parts = line.split()
        if parts and current:
            sections[current].append((int(parts[0]), parts[1:]))
    for title, stacks in sections.items():
        if only and title != only:
            continue
        total = sum(n for n, _ in stacks) or 1
        inclusive = collections.Counter()
        leafcall = collections.Counter()
        ownself = collections.Counter()
        for n, frames in stacks:
            names = [short_name(folder, f) for f in frames]
            for fn in set(names):
                inclusive[fn] += n
            # The innermost system export and the suite's nearest caller.
            sysfn = next((nm for f, nm in zip(frames, names) if not ours(folder, f) and ":" in nm), names[0] if names else "?")
            own = next((nm for f, nm in zip(frames, names) if ours(folder, f)), "-")
            leafcall[(sysfn, own)] += n
            ownself[own] += n
        print("== %s: %d samples" % (title, total))
        print("-- inclusive")
        for fn, n in inclusive.most_common(top):
            print("%5.1f%% %6d  %s" % (100.0 * n / total, n, fn))
        print("-- innermost system export <- nearest own function")
        for (s, o), n in leafcall.most_common(top):
            print("%5.1f%% %6d  %s <- %s" % (100.0 * n / total, n, s, o))
        print("-- nearest own function (self and the system below it)")
        for o, n in ownself.most_common(top):
            print("%5.1f%% %6d  %s" % (100.0 * n / total, n, o))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--stacks":
        stacks_main(sys.argv[2:])
        return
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
