#!/usr/bin/env python3
"""Finds type names that stand for two different definitions in one program.

For every executable and DLL that the build links (the benchmarks too; one
that is not built fails the check), the check takes the
objects linked into it (its own and those of the static libraries it links;
a DLL it imports from is a program of its own), the source and header files
each object was compiled from (as the compiler reported them to Ninja), and
the classes, structs, unions and enums those files of the checkout define
with linkage (not in an unnamed namespace, not local to a function). A name
defined in two different files of one program is a clash: the linker keeps
one copy of the inline members and templates of both, so one of them runs
with the other's layout. Each clash is printed with the program and both
places; the exit status is 1 when there is any.

Usage: type-clash-check.py BUILD_DIR SOURCE_DIR [NINJA]
"""
import os
import re
import subprocess
import sys


def ninja_statements(path):
    """(outputs, rule, explicit inputs, variables) of each build statement."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read().replace("$\n", "")
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.startswith("build "):
            continue
        variables = {}
        while i < len(lines) and lines[i].startswith("  "):
            key, _, value = lines[i].strip().partition(" = ")
            variables[key] = value
            i += 1
        head = line[len("build "):]
        # "$:" and "$ " are escapes inside paths.
        head = head.replace("$:", "\0c").replace("$ ", "\0s")
        outs, _, rest = head.partition(":")
        words = rest.split()
        if not words:
            continue
        rule, inputs = words[0], []
        for w in words[1:]:
            if w in ("|", "||", "|@"):
                break
            inputs.append(w)
        unescape = lambda s: s.replace("\0c", ":").replace("\0s", " ")
        yield [unescape(o) for o in outs.split()], rule, [unescape(p) for p in inputs], variables


def ninja_deps(build, ninja):
    """object -> the files its compile read."""
    out = subprocess.run([ninja, "-C", build, "-t", "deps"], capture_output=True, text=True, check=True).stdout
    deps, current = {}, None
    for line in out.split("\n"):
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = line.split(": #deps")[0] if ": #deps" in line else None
            if current is not None:
                deps[current] = []
        elif current is not None:
            deps[current].append(line.strip())
    return deps


# Comments, literals and preprocessor lines are skipped whole; the rest
# that matters is the scope keywords, braces and semicolons.
TOKEN = re.compile(
    r"//[^\n]*|/\*.*?\*/|(?m:^[ \t]*#(?:[^\n]*\\\n)*[^\n]*)|"
    r"R\"([^(\s]*)\(.*?\)\1\"|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'|"
    r"\b(?:namespace|class|struct|union|enum)\b|\bextern\s*\"C\"|[{};]", re.S)
# After the keyword: attributes and export macros, the name, "final", a base
# clause or an enum's type, then "{".
CLASS_HEAD = re.compile(
    r"\s*((?:(?:class|struct)\s+)?)((?:\[\[[^\]]*\]\]\s*|alignas\s*\([^)]*\)\s*|__declspec\s*\([^)]*\)\s*|"
    r"__attribute__\s*\(\([^)]*\)\)\s*|[A-Z][A-Z0-9_]*\s+)*)((?!final\b)[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*)\s*(?:final\s*)?"
    r"(?::(?!:)[^;{}()]*)?\{")
NAMESPACE_HEAD = re.compile(r"\s*((?:inline\s+)?[A-Za-z_][\w:]*)?\s*\{")


def type_definitions(path):
    """[(qualified name, kind, line)] of the types the file defines with linkage."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return []
    found = []
    # The scope stack: ("ns", name) named namespace, ("anon", "") unnamed
    # namespace, ("type", name) class body, ("extern", "") linkage block,
    # ("other", "") function bodies, initialisers and the like.
    stack = []
    pending = []  # scopes that the next "{" opens
    pos = 0
    while True:
        m = TOKEN.search(text, pos)
        if not m:
            break
        token = m.group(0)
        pos = m.end()
        if token[0] in "\"'/#" or token.startswith('R"') or token[0].isspace():
            continue
        if token == "{":
            stack.append(pending.pop() if pending else ("other", ""))
            continue
        if token == "}":
            if stack:
                stack.pop()
            pending = []
            continue
        if token == ";":
            pending = []
            continue
        if token.startswith("extern"):
            if re.match(r"\s*\{", text[pos:]):
                pending = [("extern", "")]
            continue
        if token == "namespace":
            h = NAMESPACE_HEAD.match(text, pos)
            if h:
                name = (h.group(1) or "").replace("inline", "").strip()
                if not name:
                    pending = [("anon", "")]
                else:
                    pending = [("ns", name)]
            continue
        # class, struct, union or enum
        h = CLASS_HEAD.match(text, pos)
        if not h:
            continue
        name = re.sub(r"\s+", "", h.group(3))
        kind = token if token != "enum" else "enum " + h.group(1).strip() if h.group(1).strip() else token
        pending = [("type", name)]
        pos = h.end() - 1  # the "{" opens the body
        if any(k in ("anon", "other") for k, _ in stack):
            continue
        scope = [n for k, n in stack if k in ("ns", "type")]
        found.append(("::".join(scope + [name]), kind, text.count("\n", 0, h.start(3)) + 1))
    return found


def main():
    build, source = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    ninja = sys.argv[3] if len(sys.argv) > 3 else "ninja"
    statements = list(ninja_statements(os.path.join(build, "build.ninja")))
    static_objects = {}
    links = []
    for outs, rule, inputs, variables in statements:
        if "STATIC_LIBRARY_LINKER" in rule:
            static_objects[outs[0]] = [p for p in inputs if p.endswith((".obj", ".o"))]
        elif "EXECUTABLE_LINKER" in rule or "SHARED_LIBRARY_LINKER" in rule or "MODULE_LIBRARY_LINKER" in rule:
            links.append((outs[0], inputs, variables.get("LINK_LIBRARIES", "").split()))
    deps = ninja_deps(build, ninja)
    pch_deps = {obj: files for obj, files in deps.items() if obj.endswith(".gch")}
    third_party = os.path.join(source, "third_party") + os.sep
    file_types = {}

    def files_of(obj):
        out = set()
        for dep in deps.get(obj, []):
            if dep.endswith(".gch") or dep.endswith("cmake_pch.hxx"):
                gch = dep if dep.endswith(".gch") else dep + ".gch"
                for d in pch_deps.get(gch, []):
                    out.add(d)
            out.add(dep)
        return out

    object_files = {}

    def own_files_of(obj):
        """The files of the checkout (not third-party, not generated) the object was compiled from."""
        if obj in object_files:
            return object_files[obj]
        own = []
        for dep in files_of(obj):
            # Paths of the checkout are given relative to the build folder.
            if os.path.isabs(dep) and not dep.startswith(source + os.sep):
                continue
            path = os.path.realpath(os.path.join(build, dep))
            if not path.startswith(source + os.sep) or path.startswith(build + os.sep) or path.startswith(third_party):
                continue
            if path not in file_types:
                file_types[path] = type_definitions(path)
            own.append(path)
        object_files[obj] = own
        return own

    clashes = 0
    unknown = []
    missing = []
    checked = 0
    for program, inputs, libraries in sorted(links):
        # Every program and DLL the build declares is looked at, the
        # benchmarks too (the test's fixture builds them first): one not
        # built cannot be, and fails the check.
        if not os.path.exists(os.path.join(build, program)):
            missing.append(program)
            continue
        checked += 1
        objects = [p for p in inputs if p.endswith((".obj", ".o"))]
        for lib in libraries:
            objects += static_objects.get(lib, [])
        defined = {}  # name -> {file: (kind, line)}
        for obj in objects:
            if obj not in deps:
                unknown.append(obj)
                continue
            for path in own_files_of(obj):
                for name, kind, line in file_types[path]:
                    defined.setdefault(name, {}).setdefault(path, (kind, line))
        for name in sorted(defined):
            places = defined[name]
            if len(places) < 2:
                continue
            clashes += 1
            where = ", ".join("%s:%d (%s)" % (os.path.relpath(p, source), l, k) for p, (k, l) in sorted(places.items()))
            print("%s: type %s has %d definitions: %s" % (program, name, len(places), where))
    if unknown:
        print("type-clash-check: %d objects have no dependency record (build first): %s" % (len(unknown), unknown[0]))
        return 2
    if missing:
        print("type-clash-check: %d programs are not built, so not looked at (build them first, the benchmarks "
              "with the target vq_benchmarks): %s" % (len(missing), ", ".join(missing)))
        return 2
    if clashes:
        print("type-clash-check: %d clashes; give each library's types a prefix or a namespace of its own." % clashes)
        return 1
    print("type-clash-check: %d programs, no type defined twice." % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
