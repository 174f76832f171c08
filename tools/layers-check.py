#!/usr/bin/env python3
"""Checks that the build's folders keep to their own sources and that the
designer's dependencies run downward.

Two rules:
- No folder compiles another folder's C or C++ sources: every source file a
  CMakeLists.txt names lies in that folder's own module (the folder, its
  sub-folders without a CMakeLists.txt of their own, and its tests, bench
  and demo folders). Third-party sources are compiled where they are used.
- In designer/ the floors are the project model (designer/model), the rooms
  (every other folder) and the program (designer/program): no include, and no
  link of a library, runs from a lower floor to a higher one. Above them
  stand the test helpers several folders' tests share (designer/testsupport)
  and then the tests, floor by floor as their libraries: the model's tests,
  the rooms' tests, the program's tests. No library includes a test helper,
  the shared helpers include nothing of a tests folder, and no tests folder
  reaches into the tests of a higher floor. Benchmarks and demos stand on top
  of everything and are not looked at.

Each breach is printed with its place; the exit status is 1 when there is
any.

Usage: layers-check.py SOURCE_DIR
"""
import os
import re
import sys

OWN_PARTS = ("tests", "bench", "demo")
TOP_PARTS = ("bench", "demo")
SOURCE = re.compile(r"[\w${}./+-]+\.(?:cpp|cc|cxx|c)\b")
SET_VAR = re.compile(r"^\s*set\(\s*(\w+)\s+([^\s)]+)\s*\)", re.M)
VAR = re.compile(r"\$\{(\w+)\}")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
TARGET = re.compile(r"\b(?:vq_module|vq_test|add_library|add_executable)\(\s*([\w.-]+)")
LINK = re.compile(r"\btarget_link_libraries\(\s*([\w.-]+)([^)]*)\)", re.S)
MODULE_LIBS = re.compile(r"\b(?:vq_module|vq_test)\(\s*([\w.-]+)[^)]*?\bLIBS\b([^)]*)\)", re.S)
FLOORS = {"designer/model": 0, "designer/program": 2, "designer/testsupport": 3}
TESTS_FLOOR = 4
FLOOR_NAMES = {0: "the project model", 1: "a room", 2: "the program", 3: "the shared test helpers",
               4: "the model's tests", 5: "a room's tests", 6: "the program's tests"}


def walk(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        first = rel.split(os.sep)[0]
        if rel != "." and (first == "third_party" or first.startswith("build") or first.startswith(".")):
            dirs[:] = []
            continue
        yield folder, dirs, files


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.split("\n"))


def module_of(root, folder):
    """The module folder (relative) a folder belongs to."""
    parts = os.path.relpath(folder, root).split(os.sep)
    for i, p in enumerate(parts):
        if p in OWN_PARTS:
            parts = parts[:i]
            break
    while parts and parts != ["."]:
        candidate = os.path.join(root, *parts)
        if os.path.exists(os.path.join(candidate, "CMakeLists.txt")):
            return "/".join(parts)
        parts = parts[:-1]
    return "."


def foreign_sources(root):
    breaches = []
    for folder, _, files in walk(root):
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(folder, "CMakeLists.txt")
        with open(path, encoding="utf-8", errors="replace") as f:
            text = strip_comments(f.read())
        variables = {"CMAKE_SOURCE_DIR": root, "CMAKE_CURRENT_SOURCE_DIR": folder,
                     "CMAKE_CURRENT_LIST_DIR": folder, "PROJECT_SOURCE_DIR": root}
        for name, value in SET_VAR.findall(text):
            variables.setdefault(name, VAR.sub(lambda m: variables.get(m.group(1), m.group(0)), value))
        own = module_of(root, folder)
        for token in SOURCE.findall(text):
            resolved = VAR.sub(lambda m: variables.get(m.group(1), m.group(0)), token)
            if "${" in resolved:
                continue
            file = os.path.normpath(resolved if os.path.isabs(resolved) else os.path.join(folder, resolved))
            if not os.path.exists(file):
                continue
            rel = os.path.relpath(file, root)
            if rel.startswith("third_party" + os.sep) or rel.startswith(".."):
                continue
            theirs = module_of(root, os.path.dirname(file))
            if theirs != own:
                breaches.append("%s compiles %s, a source of %s" % (os.path.relpath(path, root), rel, theirs))
    return breaches


def floor_of(rel):
    """The designer floor of a path relative to the checkout, None outside designer/ or on top."""
    parts = rel.replace(os.sep, "/").split("/")
    if parts[0] != "designer" or len(parts) < 3 or any(p in TOP_PARTS for p in parts):
        return None
    floor = FLOORS.get("/".join(parts[:2]), 1)
    if "tests" in parts[:-1]:
        return None if floor == FLOORS["designer/testsupport"] else TESTS_FLOOR + floor
    return floor


def designer_files(root):
    files = {}
    for folder, _, names in walk(os.path.join(root, "designer")):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), root)
            if floor_of(rel) is not None:
                files.setdefault(name.lower(), []).append(rel)
    return files


def upward_includes(root):
    breaches = []
    files = designer_files(root)
    for name, places in sorted(files.items()):
        for rel in places:
            if not rel.endswith((".cpp", ".h", ".rc", ".c")):
                continue
            mine = floor_of(rel)
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                beside = os.path.normpath(os.path.join(os.path.dirname(rel), included))
                if os.path.exists(os.path.join(root, beside)):
                    targets = [beside]
                else:
                    targets = files.get(os.path.basename(included).lower(), [])
                for target in targets:
                    theirs = floor_of(target)
                    if theirs is not None and theirs > mine:
                        breaches.append("%s (%s) includes %s (%s)" % (rel, FLOOR_NAMES[mine], target, FLOOR_NAMES[theirs]))
    return breaches


def upward_links(root):
    targets, links = {}, []
    for folder, _, files in walk(os.path.join(root, "designer")):
        if "CMakeLists.txt" not in files:
            continue
        rel = os.path.relpath(os.path.join(folder, "CMakeLists.txt"), root)
        floor = floor_of(rel)
        if floor is None:
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = strip_comments(f.read())
        for name in TARGET.findall(text):
            targets[name] = floor
        for name, rest in LINK.findall(text) + MODULE_LIBS.findall(text):
            links.append((rel, name, rest.split()))
    breaches = []
    for rel, name, linked in links:
        if name not in targets:
            continue
        for lib in linked:
            if lib in targets and targets[lib] > targets[name]:
                breaches.append("%s: %s (%s) links %s (%s)" % (rel, name, FLOOR_NAMES[targets[name]], lib,
                                                              FLOOR_NAMES[targets[lib]]))
    return sorted(set(breaches))


def main():
    root = os.path.realpath(sys.argv[1])
    breaches = foreign_sources(root) + upward_includes(root) + upward_links(root)
    for b in breaches:
        print(b)
    if breaches:
        print("layers-check: %d breaches; a shared source goes into a library of its own below its users, "
              "and a dependency runs downward only." % len(breaches))
        return 1
    print("layers-check: every folder compiles its own sources; the designer's dependencies run downward.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
