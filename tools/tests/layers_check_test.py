#!/usr/bin/env python3
"""The layers check on small made-up checkouts: a clean one, and one with
each kind of breach (a folder compiling another's source, an include and a
link running upward in designer/, among the libraries, the shared test
helpers and the tests)."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "layers-check.py")


def write(root, path, text=""):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(textwrap.dedent(text))


def clean_tree(root):
    write(root, "CMakeLists.txt", "add_subdirectory(designer)\n")
    write(root, "designer/model/CMakeLists.txt", """\
        add_library(nxdmodel STATIC NxdProject.cpp)
        add_subdirectory(tests)
        """)
    write(root, "designer/model/NxdProject.h", "struct NxdProject {};\n")
    write(root, "designer/model/NxdProject.cpp", '#include "NxdProject.h"\n#include <windows.h>\n')
    write(root, "designer/model/tests/CMakeLists.txt", "vq_test(nxdmodel_tests SOURCES model_test.cpp ../NxdProject.cpp)\n")
    write(root, "designer/model/tests/model_test.cpp", '#include "MainFrm.h"\n')
    write(root, "designer/explorer/CMakeLists.txt", "vq_module(nxdexplorer STATIC SOURCES Bar.cpp LIBS nxdmodel)\n")
    write(root, "designer/explorer/Bar.h", "struct Bar {};\n")
    write(root, "designer/explorer/Bar.cpp", '#include "Bar.h"\n#include "NxdProject.h"\n')
    write(root, "designer/program/CMakeLists.txt", """\
        set(_here ${CMAKE_CURRENT_SOURCE_DIR})
        vq_module(Nxd320U GUI_EXE SOURCES ${_here}/MainFrm.cpp ${CMAKE_SOURCE_DIR}/third_party/x/x.cpp)
        target_link_libraries(Nxd320U PRIVATE nxdexplorer nxdmodel)
        """)
    write(root, "designer/program/MainFrm.h", '#include "Bar.h"\n')
    write(root, "designer/program/MainFrm.cpp", '#include "MainFrm.h"\n#include "NxdProject.h"\n')
    write(root, "designer/program/tests/CMakeLists.txt", "vq_test(nxdshell_frame_tests SOURCES frame_test.cpp)\n")
    write(root, "designer/program/tests/frame_test.cpp", '#include "frame_util.h"\n#include "bar_fixtures.h"\n')
    write(root, "designer/program/tests/frame_util.h", '#include "shell_test_util.h"\n')
    write(root, "designer/testsupport/shell_test_util.h", '#include "MainFrm.h"\n#include "NxdProject.h"\n')
    write(root, "designer/explorer/tests/CMakeLists.txt", "vq_test(nxdexplorer_tests SOURCES bar_test.cpp)\n")
    write(root, "designer/explorer/tests/bar_test.cpp", '#include "shell_test_util.h"\n#include "bar_fixtures.h"\n')
    write(root, "designer/explorer/tests/bar_fixtures.h", '#include "Bar.h"\n')
    write(root, "third_party/x/x.cpp")


class Verdict(unittest.TestCase):
    def run_check(self, spoil=None):
        with tempfile.TemporaryDirectory() as d:
            clean_tree(d)
            if spoil:
                spoil(d)
            run = subprocess.run([sys.executable, SCRIPT, d], capture_output=True, text=True)
            return run.returncode, run.stdout

    def test_a_clean_checkout_passes(self):
        code, out = self.run_check()
        self.assertEqual(0, code, out)

    def test_each_breach_fails_and_is_named(self):
        cases = [
            ("the model including the program",
             lambda d: write(d, "designer/model/NxdProject.h", '#include "MainFrm.h"\n'),
             "designer/model/NxdProject.h (the project model) includes designer/program/MainFrm.h (the program)"),
            ("a room including the program by a relative path",
             lambda d: write(d, "designer/explorer/Bar.cpp", '#include "../program/MainFrm.h"\n'),
             "designer/explorer/Bar.cpp (a room) includes designer/program/MainFrm.h (the program)"),
            ("the model including a room in a resource script",
             lambda d: write(d, "designer/model/Model.rc", '#include "Bar.h"\n'),
             "designer/model/Model.rc (the project model) includes designer/explorer/Bar.h (a room)"),
            ("a room linking the program",
             lambda d: write(d, "designer/explorer/CMakeLists.txt",
                             "vq_module(nxdexplorer STATIC SOURCES Bar.cpp LIBS nxdmodel)\n"
                             "target_link_libraries(nxdexplorer PUBLIC Nxd320U)\n"),
             "nxdexplorer (a room) links Nxd320U (the program)"),
            ("the model linking a room through its module's LIBS",
             lambda d: write(d, "designer/model/CMakeLists.txt",
                             "vq_module(nxdmodel STATIC SOURCES NxdProject.cpp LIBS nxdexplorer)\n"),
             "nxdmodel (the project model) links nxdexplorer (a room)"),
            ("a folder compiling another folder's source",
             lambda d: write(d, "designer/explorer/CMakeLists.txt",
                             "vq_module(nxdexplorer STATIC SOURCES Bar.cpp ${CMAKE_SOURCE_DIR}/designer/model/NxdProject.cpp)\n"),
             "designer/explorer/CMakeLists.txt compiles designer/model/NxdProject.cpp, a source of designer/model"),
            ("a folder compiling another folder's source named from its own list's folder",
             lambda d: write(d, "designer/explorer/CMakeLists.txt",
                             "vq_module(nxdexplorer STATIC SOURCES Bar.cpp)\n"
                             "target_sources(nxdexplorer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../model/NxdProject.cpp)\n"),
             "designer/explorer/CMakeLists.txt compiles designer/model/NxdProject.cpp, a source of designer/model"),
            ("a test folder compiling another module's test source",
             lambda d: write(d, "designer/explorer/tests/CMakeLists.txt",
                             "vq_test(t SOURCES ../../model/tests/model_test.cpp)\n"),
             "designer/explorer/tests/CMakeLists.txt compiles designer/model/tests/model_test.cpp"),
            ("a room including a shared test helper",
             lambda d: write(d, "designer/explorer/Bar.cpp", '#include "shell_test_util.h"\n'),
             "designer/explorer/Bar.cpp (a room) includes designer/testsupport/shell_test_util.h "
             "(the shared test helpers)"),
            ("a shared test helper including a tests folder's header",
             lambda d: write(d, "designer/testsupport/shell_test_util.h", '#include "bar_fixtures.h"\n'),
             "designer/testsupport/shell_test_util.h (the shared test helpers) includes "
             "designer/explorer/tests/bar_fixtures.h (a room's tests)"),
            ("a room's tests reaching into the program's tests",
             lambda d: write(d, "designer/explorer/tests/bar_test.cpp", '#include "../../program/tests/frame_util.h"\n'),
             "designer/explorer/tests/bar_test.cpp (a room's tests) includes designer/program/tests/frame_util.h "
             "(the program's tests)"),
            ("the model's tests reaching into a room's tests",
             lambda d: write(d, "designer/model/tests/model_test.cpp", '#include "bar_fixtures.h"\n'),
             "designer/model/tests/model_test.cpp (the model's tests) includes designer/explorer/tests/bar_fixtures.h "
             "(a room's tests)"),
            ("a room's test linking a library of the program's tests",
             lambda d: (write(d, "designer/program/tests/CMakeLists.txt",
                              "vq_test(nxdshell_frame_tests SOURCES frame_test.cpp)\n"
                              "vq_module(frame_probe DLL SOURCES frame_test.cpp)\n"),
                        write(d, "designer/explorer/tests/CMakeLists.txt",
                              "vq_test(nxdexplorer_tests SOURCES bar_test.cpp LIBS nxdexplorer frame_probe)\n")),
             "nxdexplorer_tests (a room's tests) links frame_probe (the program's tests)"),
        ]
        for what, spoil, expected in cases:
            code, out = self.run_check(spoil)
            self.assertEqual(1, code, what + "\n" + out)
            self.assertIn(expected, out, what)


if __name__ == "__main__":
    unittest.main()
