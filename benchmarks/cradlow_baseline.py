#!/usr/bin/env python3
"""The database worker benchmark's baseline: the same statements through
Python's sqlite3 on the same database file, before the worker runs on it.

    cradlow_baseline.py DBFILE ROWS OUT

Creates the table, inserts ROWS rows with bound parameters in one
transaction, selects them all back, best of 3 rounds each, and writes
"insert SECONDS" and "select SECONDS" to OUT. The table is left empty for the
worker.
"""
import sqlite3
import sys
import time


def rows(n):
    return [(i, "name %d" % i, i * 0.25) for i in range(n)]


def main():
    path, n, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    data = rows(n)
    db = sqlite3.connect(path)
    best_insert = best_select = float("inf")
    for _ in range(3):
        db.execute("DROP TABLE IF EXISTS t")
        db.execute("CREATE TABLE t(n INTEGER, s VARCHAR(40), d REAL)")
        db.commit()
        start = time.perf_counter()
        db.execute("BEGIN")
        db.executemany("INSERT INTO t(n, s, d) VALUES (:n, :s, :d)",
                       ({"n": a, "s": b, "d": c} for a, b, c in data))
        db.commit()
        best_insert = min(best_insert, time.perf_counter() - start)
        start = time.perf_counter()
        got = db.execute("SELECT n, s, d FROM t").fetchall()
        best_select = min(best_select, time.perf_counter() - start)
        assert len(got) == n
    db.execute("DELETE FROM t")
    db.commit()
    db.close()
    with open(out, "w") as f:
        f.write("insert %.6f\nselect %.6f\n" % (best_insert, best_select))


if __name__ == "__main__":
    main()
