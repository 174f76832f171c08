#!/usr/bin/env python3
"""Reads the workbook that the spreadsheet stand-in saved for the upload
history report (vqdeploy_history_report_tests) with Debian's openpyxl: its
two sheets in Excel's order, their header rows in bold, the history's rows
with the comment on the first file of an upload, column widths of at least
10, and no login or password anywhere. Fails (never skips) when openpyxl is
missing."""
import sys
from pathlib import Path

import openpyxl  # python3-openpyxl; an ImportError fails the check

book_path = Path(sys.argv[1]) / "Book1.xlsx"
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


book = openpyxl.load_workbook(book_path)
check(book.sheetnames == ["FTP Server List", "Deploy History List"], "sheets: %s" % book.sheetnames)
servers, history = book["FTP Server List"], book["Deploy History List"]
rows = [[c.value for c in row] for row in history.iter_rows()]
check(rows[0] == ["Project", "FTP", "Update Date", "File", "Original Path", "Relative Path", "Comment"],
      "history header: %s" % rows[0])
check(len(rows) == 5, "history rows: %d" % len(rows))
check(rows[1][:4] == ["Shop", "Backup", "2026-12-03 10:00:00", "start.xml"], "newest upload first: %s" % rows[1])
check(rows[1][6] == "two\nlines", "comment with LF: %r" % rows[1][6])
check(rows[2][6] == "first" and rows[3][6] in (None, ""), "comment on the first file only: %s" % rows[2:4])
check(rows[4][0] == "Admin", "second project last: %s" % rows[4])
srows = [[c.value for c in row] for row in servers.iter_rows()]
check(srows[0] == ["Profile", "Host", "Port", "Set Direcroty"], "server header: %s" % srows[0])
check([r[0] for r in srows[1:]] == ["Main", "Backup"], "profiles: %s" % srows[1:])
for sheet in (servers, history):
    for cell in next(sheet.iter_rows()):
        check(cell.font.b, "%s!%s is bold" % (sheet.title, cell.coordinate))
    for letter, dim in sheet.column_dimensions.items():
        check(dim.width is None or dim.width >= 10, "%s column %s width %s" % (sheet.title, letter, dim.width))
    for row in sheet.iter_rows():
        for cell in row:
            text = str(cell.value or "")
            check("deployer" not in text and "c2VjcmV0" not in text, "a login or password in %s" % cell.coordinate)
check(history.column_dimensions["F"].width == 80, "relative path width %s" % history.column_dimensions["F"].width)

for f in failures:
    print("FAIL:", f)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
