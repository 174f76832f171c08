"""Runs a peer's check over every file of a folder the tests wrote and
prints what failed; the exit code is 1 when any file failed or none was found."""
import sys
from pathlib import Path


def run_checks(pattern, what, check):
    folder = Path(sys.argv[1])
    files = sorted(folder.glob(pattern))
    if not files:
        print("no %s in %s" % (what, folder))
        return 1
    failed = 0
    for f in files:
        try:
            problem = check(f)
        except Exception as e:  # a read, decode or parse error is a failure of the writer
            problem = "%s: %s" % (type(e).__name__, e)
        if problem:
            failed += 1
            print("%s: %s" % (f.name, problem))
    print("%d passed, %d failed" % (len(files) - failed, failed))
    return 1 if failed else 0
