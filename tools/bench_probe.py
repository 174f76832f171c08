#!/usr/bin/env python3
"""Times one fixed piece of work every two seconds while the benchmarks run
and appends its seconds to a file, one line each, until the process named
ends. A virtual machine's processors can run at part speed for spells the
load average does not show; the table counts the probes that ran slow.

    bench_probe.py OUTFILE PID
"""
import os
import sys
import time


def work():
    t = time.perf_counter()
    s = 0
    for i in range(150000):
        s += i * i & 255
    return time.perf_counter() - t


def main(argv):
    out, pid = argv[1], int(argv[2])
    while True:
        try:
            os.kill(pid, 0)
        except OSError:
            return 0
        with open(out, "a") as f:
            f.write("%.5f\n" % work())
        time.sleep(2)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
