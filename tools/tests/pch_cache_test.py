#!/usr/bin/env python3
"""A precompiled header is made again from the headers' new text, also when
the machine's ccache already holds a .gch that another folder made from the
same old one: a small library built with the project's toolchain and ccache
settings, its header changed in two copies."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLCHAIN = os.path.normpath(os.path.join(HERE, "..", "..", "cmake", "toolchain-mingw64.cmake"))
CMAKE, NINJA, OBJDUMP = sys.argv[1:4]

LISTS = """cmake_minimum_required(VERSION 3.20)
project(p CXX)
add_library(a STATIC a.cpp)
target_include_directories(a PRIVATE inc)
target_precompile_headers(a PRIVATE <all.h>)
"""


def header(fields):
    return "#pragma once\nstruct S { %s };\n" % " ".join("int f%d;" % i for i in range(fields))


class PrecompiledHeader(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vq_pch_")
        self.env = dict(os.environ, CCACHE_DIR=os.path.join(self.root, "cache"), CCACHE_NOHASHDIR="1",
                        CCACHE_SLOPPINESS="time_macros,pch_defines,include_file_mtime,include_file_ctime")
        self.env.pop("CCACHE_DISABLE", None)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def tree(self, name, fields):
        src = os.path.join(self.root, name)
        os.makedirs(os.path.join(src, "inc"))
        for path, text in (("CMakeLists.txt", LISTS), ("inc/all.h", '#pragma once\n#include "one.h"\n'),
                           ("a.cpp", '#include "one.h"\nint size_of_s() { return sizeof(S); }\n')):
            with open(os.path.join(src, path), "w") as f:
                f.write(text)
        self.set_fields(src, fields)
        return src

    def set_fields(self, src, fields):
        with open(os.path.join(src, "inc", "one.h"), "w") as f:
            f.write(header(fields))

    def build(self, src):
        env = dict(self.env, CCACHE_BASEDIR=src)
        out = os.path.join(src, "b")
        if not os.path.exists(out):
            subprocess.run([CMAKE, "-S", src, "-B", out, "-G", "Ninja", "-DCMAKE_MAKE_PROGRAM=" + NINJA,
                            "-DCMAKE_TOOLCHAIN_FILE=" + TOOLCHAIN], env=env, check=True,
                           stdout=subprocess.DEVNULL, timeout=120)
        run = subprocess.run([CMAKE, "--build", out], env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        dump = subprocess.run([OBJDUMP, "-d", os.path.join(out, "CMakeFiles", "a.dir", "a.cpp.obj")],
                              capture_output=True, text=True, check=True, timeout=60).stdout
        return dump

    def test_changed_header_rebuilds_its_precompiled_header(self):
        first = self.tree("first", 1)
        self.build(first)
        self.set_fields(first, 2)
        self.build(first)
        second = self.tree("second", 1)
        self.build(second)
        self.set_fields(second, 5)
        self.assertIn("$0x14,%eax", self.build(second))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
