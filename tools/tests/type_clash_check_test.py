#!/usr/bin/env python3
"""The type-clash check: which definitions it reads from a file, and its
verdict on a small build of two programs (one with a clash, one without)."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "type-clash-check.py")
spec = importlib.util.spec_from_file_location("type_clash_check", SCRIPT)
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(textwrap.dedent(text))


class Definitions(unittest.TestCase):
    def test_names_with_linkage_only(self):
        cases = [
            ("struct A { int x; };", ["A"]),
            ("class QZ_API B final : public Base<int> { };", ["B"]),
            ("namespace n { namespace m { struct C {}; } }", ["n::m::C"]),
            ("namespace a::b { enum class E : int { k }; }", ["a::b::E"]),
            ("struct Outer { struct Inner {}; }; struct Outer::Later {};", ["Outer", "Outer::Inner", "Outer::Later"]),
            ("namespace { struct Hidden {}; } struct Seen {};", ["Seen"]),
            ("void f() { struct Local {}; } struct After {};", ["After"]),
            ('extern "C" { struct Plain {}; }', ["Plain"]),
            ("struct Fwd; struct Fwd* p; template <class T> struct Tpl { T t; };", ["Tpl"]),
            ('const char* s = "struct NotA {"; // struct NotB {\n/* struct NotC { */ struct D {};', ["D"]),
            ('auto r = R"(} struct NotE { )"; struct F {};', ["F"]),
            ("#define MAKE struct NotG {\nstruct H {};", ["H"]),
        ]
        with tempfile.TemporaryDirectory() as d:
            for text, names in cases:
                path = os.path.join(d, "x.h")
                write(path, text)
                self.assertEqual(names, [n for n, _, _ in check.type_definitions(path)], text)


FAKE_NINJA = """#!/bin/sh
cat "$(dirname "$0")/deps.txt"
"""


class Verdict(unittest.TestCase):
    def run_check(self, second_header, built=("prog.exe", "alone.exe")):
        with tempfile.TemporaryDirectory() as d:
            src, build = os.path.join(d, "src"), os.path.join(d, "build")
            write(os.path.join(src, "a", "menu.h"), "struct MenuEntry { int id; };\n")
            write(os.path.join(src, "b", "menu.h"), second_header)
            write(os.path.join(src, "a", "a.cpp"), '#include "menu.h"\n')
            write(os.path.join(src, "b", "b.cpp"), '#include "menu.h"\n')
            write(os.path.join(build, "build.ninja"), textwrap.dedent("""\
                build a.obj: CXX_COMPILER__x ../src/a/a.cpp
                build b.obj: CXX_COMPILER__x ../src/b/b.cpp
                build lib/libb.a: CXX_STATIC_LIBRARY_LINKER__b b.obj
                build bin/prog.exe: CXX_EXECUTABLE_LINKER__prog a.obj | lib/libb.a
                  LINK_LIBRARIES = lib/libb.a  -lkernel32
                build bin/alone.exe: CXX_EXECUTABLE_LINKER__alone a.obj
                """))
            write(os.path.join(build, "deps.txt"), textwrap.dedent("""\
                a.obj: #deps 2, deps mtime 1 (VALID)
                    ../src/a/a.cpp
                    ../src/a/menu.h

                b.obj: #deps 3, deps mtime 1 (VALID)
                    ../src/b/b.cpp
                    ../src/b/menu.h
                    /usr/include/stdio.h

                """))
            for program in built:
                write(os.path.join(build, "bin", program), "")
            ninja = os.path.join(build, "ninja")
            write(ninja, FAKE_NINJA)
            os.chmod(ninja, 0o755)
            return subprocess.run([sys.executable, SCRIPT, build, src, ninja], capture_output=True, text=True)

    def test_a_name_defined_in_two_files_of_one_program_fails(self):
        result = self.run_check("struct MenuEntry { const char* text; };\n")
        self.assertEqual(1, result.returncode, result.stdout)
        self.assertIn("bin/prog.exe: type MenuEntry has 2 definitions: a/menu.h:1 (struct), b/menu.h:1 (struct)",
                      result.stdout)
        self.assertNotIn("alone.exe", result.stdout.replace("2 programs", ""))

    def test_a_program_not_built_fails(self):
        result = self.run_check("namespace b { struct MenuEntry { const char* text; }; }\n", built=("prog.exe",))
        self.assertEqual(2, result.returncode, result.stdout)
        self.assertIn("1 programs are not built", result.stdout)
        self.assertIn("bin/alone.exe", result.stdout)

    def test_scoped_names_pass(self):
        result = self.run_check("namespace b { struct MenuEntry { const char* text; }; }\n")
        self.assertEqual(0, result.returncode, result.stdout)
        self.assertIn("2 programs, no type defined twice", result.stdout)


if __name__ == "__main__":
    unittest.main()
