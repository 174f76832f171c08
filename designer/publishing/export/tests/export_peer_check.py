#!/usr/bin/env python3
"""Reads the documentation export's files that nxdpublishing_export_tests
wrote (in UTF-8) with Python's csv module and its XML parser: every file
must read whole, and a few known tables must hold what the fixture project
gives."""
import csv
import io
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

folder = Path(sys.argv[1])
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def records(path):
    text = path.read_bytes().decode("utf-8")
    return list(csv.reader(io.StringIO(text, newline="")))


csv_files = sorted(folder.glob("csv_*/*.csv"))
xml_files = sorted(folder.glob("xml_*/*.xml"))
check(len(csv_files) == 16 + 6 + 1, "csv file count %d" % len(csv_files))
check(len(xml_files) == 18 + 6 + 1, "xml file count %d" % len(xml_files))
for f in csv_files:
    try:
        rows = records(f)
        check(rows, "%s: no records" % f.name)
    except Exception as e:
        failures.append("%s: %s" % (f.name, e))
for f in xml_files:
    try:
        ET.parse(f)
    except Exception as e:
        failures.append("%s: %s" % (f.name, e))

groups = records(folder / "csv_own" / "Fixture_AppGroup.csv")
check(groups[0][:3] == ["Prefix", "Type", "Base URL"], "AppGroup header %r" % groups[0])
check([r[0] for r in groups[1:]] == ["Main", "Web"], "AppGroup rows %r" % groups)
check(groups[1][-1] == "the main forms", "AppGroup description %r" % groups[1])
protocol = records(folder / "csv_own" / "Fixture_Protocol.csv")
check(protocol[1][0] == "http" and protocol[1][-1] == 'HTTP, with "quotes", commas', "Protocol %r" % protocol)
functions = records(folder / "csv_own" / "Fixture_FunctionList.csv")
rounds = [r for r in functions if len(r) > 2 and r[2] == "FormatAmount"]
check(not rounds, "a script group's folder has no FormatAmount: %r" % rounds)
start = records(folder / "csv_grouped" / "Fixture_StartXML.csv")
titles = [r[0] for i, r in enumerate(start) if i == 0 or not any(start[i - 1])]
check(titles[:3] == ["Start XML Base", "Protocol", "Data Group"], "Start XML blocks %r" % titles)

root = ET.parse(folder / "xml_all" / "Fixture_ItemInformation.xml").getroot()
check(root.tag == "ProejctExport", "root %s" % root.tag)
check(len(list(root)) == 18, "children %d" % len(list(root)))
check([c.tag for c in root][:3] == ["GeneralFile", "App.Group", "StartXMLBase"], "order %r" % [c.tag for c in root])
start_xml = ET.parse(folder / "xml_grouped" / "Fixture_StartXML.xml").getroot()
check(start_xml.tag == "StartXML" and len(list(start_xml)) == 10, "StartXML %s %d" % (start_xml.tag, len(list(start_xml))))
dataset = start_xml.find("Dataset")
check(dataset is not None and [c.tag for c in dataset] == ["DatasetList", "DatasetLayout"], "Dataset element")

for f in failures:
    print(f)
print("%d files read, %d failures" % (len(csv_files) + len(xml_files), len(failures)))
sys.exit(1 if failures else 0)
