"""Board files the real program must survive on the real terminal: records
whose bytes a terminal would obey, and refusals at start-up. No data byte
reaches the terminal raw, and every way out gives the terminal back."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness  # noqa: E402
from journeys import ProgramBoard, config, record  # noqa: E402
from tmux_harness import built  # noqa: E402

PROGRAM = built("quorbis")
COMMAND_LINE = " Enter Forum Number(s) [#] or [#,#] or [#-#] [P]rev Pg [Q]uit [Enter] = Next Pg"
TITLE = "Quorbis v1.4 - Forum Definition Editor - For ORV Sysops"
LIGHT_GREEN = 10

# Names that would clear the screen, retitle the window, colour the text
# red, ring the bell or move the cursor if they reached the terminal.
HOSTILE_NAMES = [b"\x1b[2JMARK1", b"\x1b]0;MARK2\x07", b"\x1b[31mMARK3", b"\x07\x07\rMARK4",
                 b"\x9b" b"2JMARK5", b"\x1bP+q\x1b\\MARK6"]


def hostile_record(number, name):
    data = bytearray(record(number))
    data[0:20] = name.ljust(20, b".")
    return bytes(data)


def filled_record(byte):
    return bytes([byte]) * 213


@unittest.skipUnless(tmux_harness.tmux_available(), "tmux is not installed")
@unittest.skipUnless(os.access(PROGRAM, os.X_OK), "the program is not built")
class BadFilesTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quorbis-bad-files-")
        self.addCleanup(shutil.rmtree, self.root, True)

    def board(self, name, records, count=None):
        return ProgramBoard(os.path.join(self.root, name), records, count)

    def test_hostile_bytes_show_as_glyphs_and_never_reach_the_terminal(self):
        records = [hostile_record(n + 1, name) for n, name in enumerate(HOSTILE_NAMES)]
        records += [filled_record(b) for b in (0x1B, 0x9B, 0x07, 0x0D, 0x7F, 0xFF)]
        # (locale, how the name of forum 1 shows)
        for locale, first_name in [("C.UTF-8", "←[2JMARK1"), ("C", "<[2JMARK1")]:
            with self.subTest(locale=locale):
                board = self.board(locale, records)
                with board.session(locale=locale, gate=True) as tmux:
                    tmux.record()
                    tmux.release()
                    tmux.wait_until(lambda: tmux.lines()[20] == COMMAND_LINE, "the command line")
                    lines = tmux.lines()
                    self.assertEqual(lines[0].strip(), TITLE, "the screen was not cleared")
                    self.assertTrue(lines[9].startswith("      1  " + first_name), lines[9])
                    for row, marker in zip(range(9, 15), ("MARK%d" % n for n in range(1, 7))):
                        self.assertIn(marker, lines[row])
                    self.assertNotIn("MARK2", tmux.title())
                    red = tmux.cells()[11][9:29]  # forum 3's twenty name cells
                    self.assertEqual({cell.fg for cell in red}, {LIGHT_GREEN})
                    self.assertEqual(tmux.cursor()[:2], (22, 2), "the cursor stays in the field")

                    tmux.send_text("Q")
                    tmux.send_keys("Enter")
                    tmux.wait_until(lambda: tmux.exit_status() is not None, "the end")
                    output = tmux.recorded()
                    for name in HOSTILE_NAMES:
                        self.assertNotIn(name, output)
                    self.assertNotIn(b"\x07", output, "no bell rang")
                    if locale == "C":
                        self.assertTrue(all(byte < 0x80 for byte in output), "ASCII only")
                    self.assertEqual(tmux.exit_status(), 0)
                self.assertTrue(board.modes_restored())
                self.assertEqual(board.stamp(), board.before)

    def test_refusals_give_the_terminal_back_with_a_nonzero_status(self):
        cases = [
            # (what, prepare the board, status, text on the screen)
            ("configuration too short", lambda b: truncate(b.config, 614), 2,
             "Incomplete"),
            ("configuration a directory", lambda b: replace_by_directory(b.config), 1,
             "Invalid Command Line!"),
            ("no forums", lambda b: rewrite(b.config, config("C:\\ORV", 0)), 2,
             "No Forums Configured"),
            ("forum data file a directory", lambda b: replace_by_directory(b.forum_data), 2,
             "(Forum Data) File!"),
            ("working copy a directory", lambda b: os.mkdir(b.work_copy), 2, "Cannot Create"),
        ]
        for what, prepare, status, text in cases:
            with self.subTest(what):
                board = self.board(what.replace(" ", "-"), [record(n) for n in (1, 2, 3)])
                prepare(board)
                before = board.stamp() if os.path.isfile(board.forum_data) else None
                with board.session() as tmux:
                    tmux.wait_until(lambda: tmux.exit_status() is not None, "the end")
                    self.assertEqual(tmux.exit_status(), status, tmux.screen_text())
                    self.assertIn(text, "".join(tmux.lines()))
                self.assertTrue(board.modes_restored())
                if before is not None:
                    self.assertEqual(board.stamp(), before)


def truncate(path, size):
    with open(path, "r+b") as f:
        f.truncate(size)


def rewrite(path, data):
    with open(path, "wb") as f:
        f.write(data)


def replace_by_directory(path):
    os.remove(path)
    os.mkdir(path)


if __name__ == "__main__":
    unittest.main()
