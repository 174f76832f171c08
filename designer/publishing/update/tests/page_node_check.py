#!/usr/bin/env python3
"""Has node check the update page's scripts.

usage: page_node_check.py WINE_RUN TEST_PROGRAM WORK_FOLDER

Runs TEST_PROGRAM under Wine with VQ_PAGE_OUT naming a fresh folder (as a
Wine path), so that it writes an update page and its script file there, then
runs `node --check` on the script file and on each script of the page (the
VBScript one and those loaded from a file left out). Every wait has a time-out.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path


def main():
    wine_run, program, work = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    out = Path(program).parent / "update_page_out"  # beside the test program
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    env = dict(os.environ, VQ_PAGE_OUT="Z:" + str(out).replace("/", "\\"))
    run = subprocess.run([wine_run, program, "--gtest_filter=UpdatePage.WritesThePageAndTheScriptBesideIt"],
                         cwd=work, env=env, timeout=120)
    if run.returncode != 0:
        return run.returncode
    page = (out / "update.html").read_text(encoding="utf-8")
    scripts = [out / "VqInstaller320.js"]
    for i, m in enumerate(re.finditer(r"<script([^>]*)>(.*?)</script>", page, re.S)):
        attrs, body = m.group(1), m.group(2)
        if "vbscript" in attrs or "src=" in attrs:
            continue
        part = out / ("page_script_%d.js" % i)
        part.write_text(body, encoding="utf-8")
        scripts.append(part)
    if len(scripts) < 5:
        print("page_node_check: expected the page's scripts, found %d" % (len(scripts) - 1))
        return 1
    for s in scripts:
        check = subprocess.run(["node", "--check", str(s)], timeout=60)
        if check.returncode != 0:
            print("page_node_check: node refused %s" % s)
            return 1
    print("page_node_check: %d scripts parse" % len(scripts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
