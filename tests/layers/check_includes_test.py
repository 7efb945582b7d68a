"""Runs the include check on small trees: upward includes fail, the rest pass.

Usage: check_includes_test.py PATH_TO_CHECK_INCLUDES_PY
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = None

# Every tree holds one header per folder, so that includes name real files.
HEADERS = ["support/text.h", "record/forum_record.h", "console/screen.h", "editor/dialog.h",
           "browser/list.h", "startup/program.h", "tools/export.h", "tools/formats/csv.h",
           "tools/board/board.h", "tools/commands/set.h", "devtools/probe.h",
           "tests/common/fixture.h"]


def run_check(files):
    """Exit status and output of the check on a tree of HEADERS plus `files`."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in [(h, "#pragma once\n") for h in HEADERS] + list(files.items()):
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True,
                                timeout=30)
        return result.returncode, result.stdout


class IncludeCheckTest(unittest.TestCase):
    def assert_fails(self, files, *expected_lines):
        status, output = run_check(files)
        self.assertEqual(status, 1, output)
        for line in expected_lines:
            self.assertIn(line, output)

    def assert_passes(self, files):
        status, output = run_check(files)
        self.assertEqual(status, 0, output)
        self.assertIn("no upward includes", output)

    def test_each_layer_may_include_its_own_and_those_below(self):
        self.assert_passes({
            "record/codec.cpp": '#include "record/forum_record.h"\n#include "support/text.h"\n',
            "console/screen.cpp": '#include "console/screen.h"\n#include <vector>\n'
                                  '#include "support/text.h"\n',
            "editor/rules.cpp": '#include "record/forum_record.h"\n',
            "editor/dialog.cpp": '#include "console/screen.h"\n#include "dialog.h"\n',
            "browser/list.cpp": '#  include "editor/dialog.h"\n',
            "startup/main.cpp": '#include "browser/list.h"\n#include "tools/export.h"\n',
            "tools/export.cpp": '#include "record/forum_record.h"\n#include "support/text.h"\n',
        })

    def test_an_upward_include_fails_with_file_and_line(self):
        self.assert_fails(
            {"support/text.cpp": '#include "support/text.h"\n\n#include "record/forum_record.h"\n'},
            "support/text.cpp:3: includes record/forum_record.h from record/; "
            "support/ may include only support",
            "1 upward include(s) in 1 file(s)")
        self.assert_fails({"editor/rules.cpp": '#include "startup/program.h"\n'},
                          "editor/rules.cpp:1: includes startup/program.h from startup/")

    def test_relative_and_angle_includes_are_resolved(self):
        self.assert_fails({"editor/rules.cpp": '#include "../browser/list.h"\n'},
                          "editor/rules.cpp:1: includes ../browser/list.h from browser/")
        self.assert_fails({"console/keys.h": "#include <editor/dialog.h>\n"},
                          "console/keys.h:1: includes editor/dialog.h from editor/")
        self.assert_fails({"record/codec.h": '#include "browser/missing.h"\n'},
                          "record/codec.h:1: includes browser/missing.h from browser/")

    def test_console_knows_no_forum_record(self):
        self.assert_fails({"console/line_editor.h": '#include "record/forum_record.h"\n'},
                          "console/line_editor.h:1: includes record/forum_record.h from record/; "
                          "console/ may include only support, console")

    def test_tools_never_reach_the_screen(self):
        self.assert_fails({"tools/check.cpp": '#include "console/screen.h"\n'},
                          "tools/check.cpp:1: includes console/screen.h from console/; "
                          "tools/ may include only support, record, tools")
        self.assert_fails({"record/codec.cpp": '#include "tools/export.h"\n'},
                          "record/codec.cpp:1")

    def test_the_tools_folders_stand_in_order(self):
        self.assert_passes({
            "tools/commands/set.cpp": '#include "tools/board/board.h"\n#include "tools/formats/csv.h"\n',
            "tools/board/board.cpp": '#include "tools/formats/csv.h"\n#include "record/forum_record.h"\n',
            "startup/main.cpp": '#include "tools/commands/set.h"\n',
        })
        self.assert_fails({"tools/formats/csv.cpp": '#include "tools/board/board.h"\n',
                           "tools/board/board.cpp": '#include "tools/commands/set.h"\n'},
                          "tools/formats/csv.cpp:1: includes tools/board/board.h from tools/board/; "
                          "tools/formats/ may include only support, record, tools/formats",
                          "tools/board/board.cpp:1: includes tools/commands/set.h from "
                          "tools/commands/")

    def test_programs_that_are_not_the_product_tests_and_bench_are_free(self):
        self.assert_passes({
            "devtools/probe.cpp": '#include "startup/program.h"\n',
            "tests/editor/dialog_test.cpp": '#include "startup/program.h"\n',
            "bench/list_bench.cpp": '#include "startup/program.h"\n',
        })
        self.assert_fails({"console/screen.cpp": '#include "tests/common/fixture.h"\n'},
                          "console/screen.cpp:1: includes tests/common/fixture.h from tests/")


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
