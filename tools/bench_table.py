#!/usr/bin/env python3
"""Reads the saved output of the benchmark programs and prints one table:
benchmark, figure, baseline, ratio, goal.

    bench_table.py FOLDER [NAME...]

FOLDER holds NAME.txt (what the program printed) and NAME.rc (its exit code)
for each benchmark run, loadavg.txt: lines of /proc/loadavg sampled
during the run, of which the table prints the 1-minute load average, and
cpustat.txt: the "cpu" lines of /proc/stat sampled with them, of which it
prints the share of CPU time the host took (steal), and probe.txt: the
seconds of one fixed piece of work timed every 2 s, of which it prints the
share that took half as long again as the fastest. Rows come from lines of the agreed form

    name: figure baseline ratio [goal]

(three numbers after the colon; an optional goal such as "<=1.1" or ">=0.5"
applies to the ratio). A program that prints no such line is read by the rules
for its own output below; what no rule finds is left out, so a changed output
costs rows, never the table.
"""
import math
import os
import re
import sys

NUM = r"[-+]?\d+(?:\.\d+)?"
AGREED = re.compile(r"^\s*(?P<name>[^:]*\S)\s*:\s+(?P<fig>%s)\s+(?P<base>%s)\s+(?P<ratio>%s)"
                    r"(?:\s+(?P<goal>[<>]=?\s*%s))?\s*$" % (NUM, NUM, NUM, NUM))
# "label   figure   baseline   ratio" without a colon (column tables).
COLUMNS = re.compile(r"^\s*(?P<name>\S.*?\S)\s{2,}(?P<fig>%s)\s+(?P<base>%s)\s+(?P<ratio>%s)\s*$" % (NUM, NUM, NUM))

# The goals of the suite: (benchmark, row pattern, what is compared, operator,
# value, text). "ratio" compares the ratio column, "figure" the figure.
GOALS = [
    ("scite_bench", r"^load", "ratio", "<=", 1.5, "<= 1.5 x component"),
    ("sci_bench", r"^paint", "ratio", "<=", 1.1, "<= 1.1 x unchanged"),
    ("qzxml_bench", r"^LoadXML .* vs ", "ratio", ">=", 0.5, ">= 0.5 x fast parser"),
    ("qzxml_bench", r"LoadXML \(bytes\)", None, None, None, ">= 2 x before"),
    ("qzxml_bench", r"SaveXML", None, None, None, ">= 1.5 x before"),
    ("qzdata_bench", r"QzXmlStream(Save|Load)", "figure", ">=", 100.0, ">= 100 MB/s"),
    ("qzdata_bench", r"^\d+ QzBinStream(Save|Load),", "figure", ">=", 600.0, ">= 600 MB/s"),
    ("linkwire_bench", r"(?i)(adaptor|request).*(XML|BIN)", "ratio", "<=", 1.25, "<= 1.25 x (stream work + echo)"),
    ("qzxml_roundtrip_bench", r"changed|failures|refusals", "figure", "<=", 0.0, "0"),
    ("qzscript_bench", r"^memory", "figure", "<=", 2.0, "<= 2 MB growth"),
]


NO_GOAL = "-"


def num(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


class Row:
    def __init__(self, name, figure, baseline=None, ratio=None, unit="", goal=None):
        self.name, self.figure, self.baseline, self.unit = name, figure, baseline, unit
        if ratio is None and figure is not None and baseline:
            ratio = figure / baseline
        self.ratio, self.goal = ratio, goal


def agreed_rows(lines):
    rows = []
    for line in lines:
        m = AGREED.match(line)
        if m:
            rows.append(Row(m["name"], num(m["fig"]), num(m["base"]), num(m["ratio"]), goal=m["goal"]))
    return rows


def column_rows(lines):
    rows, section = [], ""
    for line in lines:
        m = COLUMNS.match(line)
        if m:
            rows.append(Row((section + " " + m["name"]).strip(), num(m["fig"]), num(m["base"]), num(m["ratio"])))
        elif line.strip() and not line.startswith(" "):
            section = re.sub(r"\s*\(.*$", "", line.strip())
    return rows


def find(lines, pattern, group=1):
    for line in lines:
        m = re.search(pattern, line)
        if m:
            return num(m.group(group))
    return None


def qzxml_rows(lines):
    rows, sections, current = [], {}, None
    for line in lines:
        m = re.match(r"^(\S[^:]*): [\d.]+ MB \(", line)
        if m:
            current = sections.setdefault(m.group(1), [])
        elif current is not None:
            current.append(line)
    for label, body in sections.items():
        load = find(body, r"Qz_XmlDOM::LoadXML \(bytes\)\s+[\d.]+ s\s+(%s) MB/s" % NUM)
        msxml = find(body, r"MSXML load \(same bytes\)\s+[\d.]+ s\s+(%s) MB/s" % NUM)
        save = find(body, r"Qz_XmlDOM::SaveXML \(\s*\d+\)\s+[\d.]+ s\s+(%s) MB/s" % NUM)
        if load is not None:
            rows.append(Row("%s LoadXML (bytes), MB/s vs MSXML" % label, load, msxml, unit="MB/s"))
        if save is not None:
            rows.append(Row("%s SaveXML, MB/s" % label, save, unit="MB/s"))
    return rows


def qzdata_rows(lines):
    rows, page = [], ""
    for line in lines:
        m = re.search(r"code page (\d+):", line)
        if m:
            page = m.group(1)
        m = re.match(r"^\s+(QzXmlStream\w+|QzBinStream\w+|[\w ]+\+ [\w(), -]+?)\s{2,}[\d.]+ s\s+(%s) MB/s" % NUM, line)
        if m:
            rows.append(Row("%s %s, MB/s" % (page, m.group(1).strip()), num(m.group(2)), unit="MB/s"))
    return rows


def linkwire_rows(lines):
    per = {}
    for line in lines:
        m = re.match(r"^(TCP adaptor|raw echo), (XML|BIN)( bytes)?\s+(\d+)/\d+ ok\s+(%s) s" % NUM, line)
        if m and int(m.group(4)) > 0:
            per[(m.group(1), m.group(2))] = 1000.0 * num(m.group(5)) / int(m.group(4))
    rows = []
    for kind in ("XML", "BIN"):
        a, e = per.get(("TCP adaptor", kind)), per.get(("raw echo", kind))
        if a is not None:
            # Not the goal's measure (that needs the stream work), so not judged.
            rows.append(Row("TCP adaptor %s, ms per request vs raw echo" % kind, a, e, unit="ms", goal=NO_GOAL))
    return rows


def ratio_section_rows(lines):
    """Sections of two timed rows and a "ratio: x" line (the first row against the second)."""
    rows, header, timed = [], "", []
    for line in lines:
        if line.strip() and not line.startswith(" "):
            header = re.sub(r"\s*\([^)]*\)|,? best of \d+", "", line.strip()).rstrip(":, ")
            timed = []
            continue
        m = re.match(r"^\s+(.*?\S)\s{2,}(%s) s\b" % NUM, line)
        if m:
            timed.append((m.group(1), num(m.group(2))))
        m = re.match(r"^\s+ratio:\s*(%s)" % NUM, line)
        if m and len(timed) >= 2:
            rows.append(Row("%s: %s, s" % (header, timed[0][0]), timed[0][1], timed[1][1], num(m.group(1))))
    return rows


def times_x_rows(lines, lead):
    """A summary line of ratios such as "a / b: load 2.5x, save 1.2x; c / d: 3.0x"."""
    rows = []
    for line in lines:
        if not line.startswith(lead):
            continue
        for part in line.split(";"):
            m = re.match(r"\s*(.*?):\s*(.*)$", part)
            if not m:
                continue
            for name, value in re.findall(r"([A-Za-z ]*?)\s*(%s)x" % NUM, m.group(2)):
                rows.append(Row(("%s %s" % (m.group(1), name.strip())).strip() + ", ratio", None, None, num(value)))
    return rows


def scm_runner_rows(lines):
    runner = find(lines, r"CommandPipeRunner.*?:\s+(%s) s" % NUM)
    plain = find(lines, r"plain blocking read.*?:\s+(%s) s" % NUM)
    ratio = find(lines, r"runner time / baseline time:\s+(%s)" % NUM)
    return [Row("command runner read, s vs plain read", runner, plain, ratio, unit="s")] if runner else []


def tkgrid_rows(lines):
    rows, base = [], find(lines, r"^list box \(baseline\)\s+fill\s+(%s) ms" % NUM)
    for line in lines:
        m = re.match(r"^(grid.*?|list box, drawing off.*?)\s+fill\s+(%s) ms" % NUM, line)
        if m:
            rows.append(Row("%s: fill, ms vs list box" % m.group(1).strip(), num(m.group(2)), base, unit="ms"))
    return rows


def growth_rows(lines):
    """Rows "label  refused/read (...); grew N MB working set (x x)": the growth against the message size."""
    rows, size = [], find(lines, r"messages of about (%s) MB" % NUM)
    for line in lines:
        m = re.match(r"^\s+(.*?\S)\s{2,}\w+ \(0x[0-9A-Fa-f]+\); grew\s+(%s) MB working set \((%s) x\)" % (NUM, NUM), line)
        if m:
            rows.append(Row("%s: growth, MB vs message" % m.group(1), num(m.group(2)), size, num(m.group(3))))
    return rows


def plain_ms_rows(lines):
    rows, seen = [], set()
    for line in lines:
        m = re.match(r"^(\w[\w -]*?)\s{2,}(%s) ms\b" % NUM, line)
        if m and m.group(1) not in seen:
            seen.add(m.group(1))
            rows.append(Row("%s, ms" % m.group(1), num(m.group(2)), unit="ms"))
    return rows


def roundtrip_rows(lines):
    changed = find(lines, r"(\d+) changed")
    failures = find(lines, r"(\d+) reload failures")
    refusals = find(lines, r"(\d+) binary refusals")
    rows = []
    if changed is not None:
        rows.append(Row("changed trees", changed))
    if failures is not None:
        rows.append(Row("reload failures", failures))
    if refusals is not None:
        rows.append(Row("binary forms refused or changed", refusals))
    return rows


RULES = {
    "qzxml_bench": qzxml_rows,
    "qzdata_bench": qzdata_rows,
    "linkwire_bench": linkwire_rows,
    "qzxml_limits_bench": ratio_section_rows,
    "qzstream_names_bench": ratio_section_rows,
    "qzform_bench": lambda lines: times_x_rows(lines, "model / plain time:"),
    "qzglobal_bench": lambda lines: times_x_rows(lines, "global / "),
    "scm_runner_bench": scm_runner_rows,
    "linkwire_limits_bench": growth_rows,
    "tkgrid_bench": tkgrid_rows,
    "treelist_bench": plain_ms_rows,
    "qzxml_roundtrip_bench": roundtrip_rows,
}


def rows_of(bench, lines):
    rows = agreed_rows(lines)
    rule = RULES.get(bench)
    if rule:
        # The agreed lines first; the rule adds what they do not name.
        names = {r.name for r in rows}
        rows += [r for r in rule(lines) if r.name not in names]
    if not rows:
        rows = column_rows(lines)
    return rows


def goal_of(bench, row):
    """The goal text and whether it is met (None: not judged here)."""
    if row.goal == NO_GOAL:
        return "", None
    if row.goal:
        m = re.match(r"([<>]=?)\s*(%s)" % NUM, row.goal)
        return row.goal, judge(row.ratio, m.group(1), float(m.group(2)))
    for gb, pattern, what, op, value, text in GOALS:
        if gb == bench and re.search(pattern, row.name):
            if what is None:
                return text, None
            return text, judge(row.ratio if what == "ratio" else row.figure, op, value)
    return "", None


def judge(value, op, limit):
    if value is None or math.isnan(value):
        return None
    return {"<=": value <= limit, "<": value < limit, ">=": value >= limit, ">": value > limit}[op]


def text(value):
    if value is None:
        return "-"
    if value != 0 and abs(value) < 0.01:
        return "%.4f" % value
    if abs(value) < 1:
        return "%.3f" % value
    return "%.2f" % value if abs(value) < 100 else "%.1f" % value


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder, wanted = argv[1], argv[2:]
    names = wanted or sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".txt"))
    table, missed = [], 0
    for bench in names:
        path = os.path.join(folder, bench + ".txt")
        rc_path = os.path.join(folder, bench + ".rc")
        rc = open(rc_path).read().strip() if os.path.exists(rc_path) else "?"
        lines = open(path, errors="replace").read().splitlines() if os.path.exists(path) else []
        rows = rows_of(bench, lines)
        if rc != "0":
            table.append((bench, "exit code %s" % rc, "-", "-", "see %s" % path))
        if not rows and rc == "0":
            table.append((bench, "(no figures)", "-", "-", "see %s" % path))
        for row in rows:
            goal, met = goal_of(bench, row)
            if met is not None:
                goal += " (met)" if met else " (NOT met)"
                missed += 0 if met else 1
            table.append(("%s: %s" % (bench, row.name), text(row.figure), text(row.baseline), text(row.ratio), goal))
    head = ("benchmark", "figure", "baseline", "ratio", "goal")
    widths = [max(len(r[i]) for r in table + [head]) for i in range(5)]
    fmt = "%-{0}s  %{1}s  %{2}s  %{3}s  %-{4}s".format(*widths)
    print(fmt % head)
    print(fmt % tuple("-" * w for w in widths))
    for r in table:
        print((fmt % r).rstrip())
    load = load_line(folder)
    if load:
        print("\n" + load)
    steal = steal_line(folder)
    if steal:
        print(steal)
    probe = probe_line(folder)
    if probe:
        print(probe)
    if missed:
        print("\n%d goal(s) not met in this run" % missed)
    return 0


def load_line(folder):
    """The 1-minute load average over the run's samples of /proc/loadavg."""
    path = os.path.join(folder, "loadavg.txt")
    if not os.path.exists(path):
        return ""
    values = [num(line.split()[0]) for line in open(path, errors="replace") if line.split()]
    values = [v for v in values if v is not None]
    if not values:
        return ""
    return "load average (1 min) during the run: mean %.2f, lowest %.2f, highest %.2f (%d samples)" % (
        sum(values) / len(values), min(values), max(values), len(values))


def steal_line(folder):
    """The share of CPU time the virtual machine's host took ("steal" of
    /proc/stat) over the run, and its highest share between two samples."""
    path = os.path.join(folder, "cpustat.txt")
    if not os.path.exists(path):
        return ""
    rows = []
    for line in open(path, errors="replace"):
        fields = line.split()
        if len(fields) > 8 and fields[0] == "cpu":
            times = [int(f) for f in fields[1:9]]  # user .. steal
            rows.append((times[7], sum(times)))
    if len(rows) < 2 or rows[-1][1] <= rows[0][1]:
        return ""
    share = lambda a, b: 100.0 * (b[0] - a[0]) / (b[1] - a[1]) if b[1] > a[1] else 0.0
    highest = max(share(a, b) for a, b in zip(rows, rows[1:]))
    return "CPU time taken by the host (steal) during the run: %.1f %%, highest %.1f %% over 5 s" % (
        share(rows[0], rows[-1]), highest)


def probe_line(folder):
    """How many of the probe's timings of one fixed piece of work took 1.5
    times the fastest or more: the processors' slow spells during the run."""
    path = os.path.join(folder, "probe.txt")
    if not os.path.exists(path):
        return ""
    times = [v for v in (num(line.strip()) for line in open(path, errors="replace")) if v]
    if len(times) < 2:
        return ""
    fastest = min(times)
    slow = sum(1 for v in times if v >= 1.5 * fastest)
    return "fixed work timed every 2 s: %d of %d timings at 1.5 x the fastest (%.1f ms) or slower" % (
        slow, len(times), fastest * 1e3)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
