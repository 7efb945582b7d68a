"""Runs make_demo_board into fresh directories and checks the board it writes.

Usage: demo_board_test.py PATH_TO_MAKE_DEMO_BOARD
"""
import datetime
import os
import shlex
import struct
import subprocess
import sys
import tempfile
import unittest

TOOL = None
RECORD = 213

# The forum record's fields: (offset, width) of the texts, offsets of the
# flags, (offset, largest value the editor writes) of the integers.
PATHS = {"ForumDirPath": (21, 30), "GenDirPath": (52, 30), "UploadDirPath": (83, 30)}
TEXTS = {"ForumName": (0, 20), "SubscriptionDate": (126, 8), "MessageFileName": (137, 8),
         "QuoteCharacter": (178, 3), **PATHS}
FLAGS = [114, 116, 118, 120, 122, 124, 135, 146, 148, 150, 152, 154, 156, 158, 160, 199]
INTEGERS = {162: 999, 164: 999, 166: 999, 168: 999, 170: 999, 172: 999, 174: 800, 176: 9,
            201: 99, 203: 99, 205: 99, 207: 99, 209: 999, 211: 999}


def run_tool(*args, cwd=None):
    return subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=30, cwd=cwd)


def host_path(root, dos_path):
    """The host directory a C:\\ path names under root/C, letters matched in any case."""
    drive, _, rest = dos_path.partition(":")
    here = os.path.join(root, drive.upper())
    for part in filter(None, rest.split("\\")):
        names = {name.upper(): name for name in os.listdir(here)}
        if part.upper() not in names:
            return None
        here = os.path.join(here, names[part.upper()])
    return here


class DemoBoard(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = cls.tmp.name
        cls.result = run_tool(cls.root)
        board = os.path.join(cls.root, "C", "ORV")
        with open(os.path.join(board, "VIVEDI.CNF"), "rb") as f:
            cls.config = f.read()
        with open(os.path.join(board, "FORUM.DAT"), "rb") as f:
            cls.data = f.read()
        cls.records = [cls.data[i:i + RECORD] for i in range(0, len(cls.data), RECORD)]

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_configuration_points_at_the_forum_data_and_counts_its_records(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        self.assertGreaterEqual(len(self.config), 615)
        self.assertEqual(self.config[77:85], b"FORUM   ")
        self.assertEqual(self.config[232:257], b"C:\\ORV".ljust(25))
        count = struct.unpack_from("<H", self.config, 613)[0]
        self.assertEqual(len(self.data), count * RECORD)
        self.assertTrue(35 <= count <= 45, count)

    def test_every_text_is_padded_and_every_path_exists_in_the_tree(self):
        for number, record in enumerate(self.records, 1):
            for name, (offset, width) in TEXTS.items():
                with self.subTest(forum=number, field=name):
                    self.assertEqual(record[offset + width], 0)
                    value = record[offset:offset + width]
                    self.assertNotIn(0, value)
                    self.assertTrue(value.strip(), "empty")
            for name, (offset, width) in PATHS.items():
                path = record[offset:offset + width].decode("ascii").rstrip()
                with self.subTest(forum=number, field=name, path=path):
                    self.assertRegex(path, r"^[Cc]:\\[A-Za-z\\]+$")
                    found = host_path(self.root, path)
                    self.assertTrue(found and os.path.isdir(found))

    def test_dates_are_real_and_values_stay_within_the_editors_bounds(self):
        for number, record in enumerate(self.records, 1):
            with self.subTest(forum=number):
                datetime.datetime.strptime(record[126:134].decode("ascii"), "%m/%d/%y")
                for offset, bound in INTEGERS.items():
                    value = struct.unpack_from("<h", record, offset)[0]
                    if (number, offset) != (33, 174):
                        self.assertTrue(0 <= value <= bound, (offset, value))
                for offset in FLAGS:
                    self.assertEqual(record[offset + 1], 0)
                    if number != 33:
                        self.assertIn(record[offset:offset + 1], (b"Y", b"N"), offset)

    def test_the_odd_records_show_what_the_list_does_with_odd_bytes(self):
        imported = self.records[32]
        self.assertEqual(imported[0:20].rstrip(), b"Imported Forum")
        self.assertEqual(struct.unpack_from("<h", imported, 174)[0], 1000)
        odd_flags = [imported[o:o + 1] for o in FLAGS if imported[o:o + 1] not in (b"Y", b"N")]
        self.assertTrue(odd_flags)
        self.assertTrue(any(max(r[0:20]) >= 0x80 for r in self.records))
        self.assertTrue(any(r[21:51] != r[21:51].upper() for r in self.records))

    def test_flags_and_limits_vary_across_the_board(self):
        for offset in FLAGS:
            with self.subTest(flag=offset):
                self.assertEqual({r[offset:offset + 1] for r in self.records} & {b"Y", b"N"},
                                 {b"Y", b"N"})
        for offset in INTEGERS:
            with self.subTest(integer=offset):
                self.assertGreater(len({r[offset:offset + 2] for r in self.records}), 1)
        self.assertEqual(len({r[0:20] for r in self.records}), len(self.records))

    def test_the_board_is_the_same_on_every_run(self):
        with tempfile.TemporaryDirectory() as other:
            self.assertEqual(run_tool(other).returncode, 0)
            for name, mine in (("VIVEDI.CNF", self.config), ("FORUM.DAT", self.data)):
                with open(os.path.join(other, "C", "ORV", name), "rb") as f:
                    self.assertEqual(f.read(), mine, name)


class CommandLine(unittest.TestCase):
    def test_options_are_never_taken_for_a_directory(self):
        # (arguments, status, where the usage goes); nothing is written in
        # the current directory.
        cases = [(("--help",), 0, "stdout"), (("-h",), 2, "stderr"), (("--version",), 2, "stderr"),
                 (("-",), 2, "stderr"), (("--",), 2, "stderr"), (("--help", "demo"), 2, "stderr")]
        for args, status, where in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as cwd:
                result = run_tool(*args, cwd=cwd)
                self.assertEqual(result.returncode, status)
                shown, other = ((result.stdout, result.stderr) if where == "stdout"
                                else (result.stderr, result.stdout))
                self.assertTrue(shown.startswith("usage: make_demo_board DIR\n"), shown)
                self.assertEqual(other, "")
                self.assertEqual(os.listdir(cwd), [])

    def test_the_hint_is_a_command_the_shell_runs_as_it_stands(self):
        # A name that begins with "-" is written as ./-NAME; the trailing
        # slash of shell completion is no doubled slash in the hint.
        names = [("plain", "plain/C/ORV"), ("plain/", "plain/C/ORV"), ("./-dash", "./-dash/C/ORV"),
                 ("my board", "'my board/C/ORV'"), ("it's", "'it'\\''s/C/ORV'"),
                 ("$HOME;x", "'$HOME;x/C/ORV'")]
        for name, shown in names:
            with self.subTest(name=name), tempfile.TemporaryDirectory() as cwd:
                result = run_tool(name, cwd=cwd)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, "Demo board written; run: quorbis %s\n" % shown)
                command = shlex.split(result.stdout.partition("run: ")[2])
                self.assertEqual(len(command), 2)
                self.assertTrue(os.path.isfile(os.path.join(cwd, command[1], "VIVEDI.CNF")))


class Failures(unittest.TestCase):
    def test_bad_usage_and_write_errors_fail_with_a_message(self):
        with tempfile.TemporaryDirectory() as tmp:
            plain_file = os.path.join(tmp, "file")
            open(plain_file, "w").close()
            full = os.path.join(tmp, "full")
            os.makedirs(os.path.join(full, "C", "ORV"))
            os.symlink("/dev/full", os.path.join(full, "C", "ORV", "FORUM.DAT"))
            cases = [((), 2, "usage: make_demo_board DIR"),
                     ((tmp, tmp), 2, "usage: make_demo_board DIR"),
                     ((plain_file,), 1, "cannot create " + plain_file),
                     ((full,), 1, "FORUM.DAT: No space left on device")]
            for args, status, message in cases:
                with self.subTest(args=args):
                    result = run_tool(*args)
                    self.assertEqual(result.returncode, status)
                    self.assertIn(message, result.stderr)
                    self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
