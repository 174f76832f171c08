#!/usr/bin/env python3
"""Reads the workbooks that the spreadsheet stand-in saved during the
designer's export to Excel (nxdshell_project_wizard_tests) with Debian's
openpyxl: each .xlsx must open, hold the sheets of the stand-in's own
record (<Book>.ini) in that order, the cells of its per-sheet CSV files,
bold exactly the cells the record names bold, and column widths of at
least 10 as recorded. Fails (never skips) when openpyxl is missing."""
import csv
import io
import sys
from pathlib import Path

import openpyxl  # python3-openpyxl; an ImportError fails the check
from openpyxl.utils import get_column_letter

folder = Path(sys.argv[1])
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def read_ini(path):
    sections, current = {}, None
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key] = value
    return sections


books = sorted(folder.glob("*/Book1.xlsx"))
check(sorted(b.parent.name for b in books) == ["combined", "plain"], "workbooks found: %s" % books)
for book in books:
    where = book.parent.name
    ini = read_ini(book.with_suffix(".ini"))
    count = int(ini["Book"]["Sheets"])
    expected_names = [ini["Book"]["Sheet%d" % (i + 1)] for i in range(count)]
    wb = openpyxl.load_workbook(book)
    check(wb.sheetnames == expected_names, "%s: sheets %s, recorded %s" % (where, wb.sheetnames, expected_names))
    for i, name in enumerate(expected_names):
        if name not in wb.sheetnames:
            continue
        ws = wb[name]
        record = ini["Sheet%d" % (i + 1)]
        rows = list(csv.reader(io.StringIO(
            (book.parent / ("Book1_%d.csv" % (i + 1))).read_bytes().decode("utf-8"), newline="")))
        check(len(rows) == int(record["Rows"]), "%s/%s: %d CSV rows" % (where, name, len(rows)))
        check(ws.max_row == len(rows), "%s/%s: %d rows, CSV %d" % (where, name, ws.max_row, len(rows)))
        for r, row in enumerate(rows, start=1):
            for c, text in enumerate(row, start=1):
                value = ws.cell(row=r, column=c).value
                check((value or "") == text, "%s/%s %s%d: %r, CSV %r" % (where, name, get_column_letter(c), r,
                                                                         value, text))
        bold = set(record.get("Bold", "").split())
        for line in ws.iter_rows():
            for cell in line:
                if cell.value is None:
                    continue
                check(bool(cell.font.b) == (cell.coordinate in bold),
                      "%s/%s %s: bold %s" % (where, name, cell.coordinate, cell.font.b))
        check(bold, "%s/%s: no bold cell" % (where, name))
        for key, width in record.items():
            if not key.startswith("Width"):
                continue
            letter = get_column_letter(int(key[5:]))
            got = ws.column_dimensions[letter].width
            check(got == float(width) and got >= 10, "%s/%s column %s: width %s, recorded %s" % (
                where, name, letter, got, width))
    # The header row of a plain sheet is bold and set in the export's face.
    if where == "plain":
        ws = wb["App. Group"]
        check(ws["A1"].value == "Prefix" and ws["A1"].font.b, "plain/App. Group A1: %r" % ws["A1"].value)
        check(ws["A2"].value == "Main" and not ws["A2"].font.b, "plain/App. Group A2: %r" % ws["A2"].value)
        check(ws["A1"].font.name == "\uad74\ub9bc\uccb4" and ws["A1"].font.sz == 9,
              "plain/App. Group A1 font %s %s" % (ws["A1"].font.name, ws["A1"].font.sz))

if failures:
    print("\n".join(failures[:60]))
    print("%d failures" % len(failures))
    sys.exit(1)
print("%d workbooks read back" % len(books))
