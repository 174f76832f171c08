#!/usr/bin/env python3
"""Reads the CSV files the class library wrote with Python's csv module.

Each NAME.csv is decoded with the codec named on the first line of
NAME.csvexpect; the records csv.reader finds must equal the fields listed
there (one per line, with \\r, \\n and \\\\ escaped, "--" after each record).
"""
import csv
import io
import sys
from peer_check_runner import run_checks
from pathlib import Path


def unescape(s):
    out, i = [], 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            out.append({"r": "\r", "n": "\n", "\\": "\\"}[s[i + 1]])
            i += 2
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


def expected(path):
    lines = path.read_text(encoding="utf-8").split("\n")
    if lines[-1] != "":
        raise ValueError("expectation does not end with a line break")
    codec, records, record = lines[0], [], []
    for line in lines[1:-1]:
        if line == "--":
            records.append(record)
            record = []
        else:
            record.append(unescape(line))
    if record:
        raise ValueError("expectation does not end with a record")
    return codec, records


def check(csv_path):
    codec, want = expected(csv_path.with_suffix(".csvexpect"))
    raw = csv_path.read_bytes()
    if raw.startswith(b"\xef\xbb\xbf") or raw.startswith(b"\xff\xfe"):
        return "written with a byte-order mark"
    got = list(csv.reader(io.StringIO(raw.decode(codec), newline=""), strict=True))
    if got != want:
        return "differs:\n  got      %r\n  expected %r" % (got, want)
    return None



if __name__ == "__main__":
    sys.exit(run_checks("*.csv", "CSV files", check))
