#!/usr/bin/env python3
"""Reads the documents the class library saved, as an independent reader.

Each docN.xml is decoded with the codec its declaration names, parsed with
xml.etree and dumped one line per element; the dump must equal docN.expect,
written by the library from its own tree.
"""
import re
import sys
from peer_check_runner import run_checks
import xml.etree.ElementTree as ET
from pathlib import Path


def escape(s):
    return (s.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")
            .replace("\t", "\\t").replace("|", "\\p"))


def indentation(text):
    """A line break and tabs between elements, as an indented document has
    (the reader hands CR LF on as LF)."""
    return text is not None and text.startswith("\n") and text.strip("\n\t") == ""


def dump(elem, depth, out):
    line = "%d|%s" % (depth, escape(elem.tag))
    for name, value in elem.attrib.items():
        line += "|%s=%s" % (escape(name), escape(value))
    pieces = [elem.text] + [child.tail for child in elem]
    text = "".join(p or "" for p in pieces if not indentation(p))
    out.append(line + "|#" + escape(text))
    for child in elem:
        dump(child, depth + 1, out)


def check(xml_path):
    raw = xml_path.read_bytes()
    if raw.startswith(b"\xff\xfe") or raw.startswith(b"\xfe\xff"):
        head = raw.decode("utf-16")
    else:
        head = raw.decode("latin-1")
    decl = re.match(r'<\?xml[^>]*encoding="([^"]+)"[^>]*\?>', head)
    if not decl:
        return "no declared encoding"
    text = raw.decode(decl.group(1))
    text = text[decl.end():] if not text.startswith("\ufeff") else text[1 + decl.end():]
    root = ET.fromstring(text)
    out = []
    dump(root, 0, out)
    got = "\n".join(out) + "\n"
    expect = xml_path.with_suffix(".expect").read_text(encoding="utf-8")
    if got != expect:
        return "differs:\n--- got\n%s--- expected\n%s" % (got, expect)
    return None



if __name__ == "__main__":
    sys.exit(run_checks("doc*.xml", "documents", check))
