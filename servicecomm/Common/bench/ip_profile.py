#!/usr/bin/env python3
"""Maps the sampler's counts (linkwire_profile.txt) to functions.

    ip_profile.py PROFILE FOLDER[:FOLDER...] [TOP]

Each line "thread module offset count" is mapped through the symbols of the
module found in the first folder that holds it (x86_64-w64-mingw32-nm,
demangled; e.g. the program folder, then Wine's x86_64-windows folder for the
system's modules); modules found in none are counted as a whole. Prints the top entries of all
threads together, then of each thread.
"""
import bisect
import collections
import os
import re
import subprocess
import sys


def image_base(path):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True).stdout
    m = re.search(r"^ImageBase\s+([0-9a-fA-F]+)", out, re.M)
    return int(m.group(1), 16) if m else 0


def symbols(path):
    base = image_base(path)
    out = subprocess.run(["x86_64-w64-mingw32-nm", "-C", "--defined-only", path], capture_output=True,
                         text=True).stdout
    table = []
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "tTwW":
            table.append((int(parts[0], 16) - base, parts[2]))
    table.sort()
    return [a for a, _ in table], [n for _, n in table]


def main():
    profile, folder = sys.argv[1], sys.argv[2]
    top = int(sys.argv[3]) if len(sys.argv) > 3 else 25
    cache = {}
    per_thread = collections.defaultdict(collections.Counter)
    total = collections.Counter()
    for line in open(profile):
        if line.startswith("#"):
            continue
        thread, module, offset, count = line.split()
        offset, count = int(offset, 16), int(count)
        if module not in cache:
            paths = [os.path.join(f, module) for f in folder.split(":")]
            found = [p for p in paths if os.path.exists(p)]
            cache[module] = symbols(found[0]) if found else None
        table = cache[module]
        name = module
        if table:
            i = bisect.bisect_right(table[0], offset) - 1
            if i >= 0:
                name = "%s!%s" % (module, table[1][i][:110])
        per_thread[thread][name] += count
        total[name] += count
    all_samples = sum(total.values())
    print("all threads, %d samples" % all_samples)
    for name, n in total.most_common(top):
        print("  %5.1f%%  %6d  %s" % (100.0 * n / all_samples, n, name))
    for thread, counter in sorted(per_thread.items()):
        s = sum(counter.values())
        print("thread %s, %d samples" % (thread, s))
        for name, n in counter.most_common(top):
            print("  %5.1f%%  %6d  %s" % (100.0 * n / s, n, name))


if __name__ == "__main__":
    main()
