"""The terminal of 80x24: it shows rows 1-24 of the program's 25, or rows 2-25
while row 25 holds something or the cursor stands there.

Each journey runs twice with the same keys, at 80x25 and at 80x24 (side by
side on boards of their own, or one after the other on one board); at every
step each row the short terminal shows must be, cell for cell, the row of the
80x25 run it stands for, and the cursor must stand where that run's does.
"""
import os
import subprocess
import unittest

from journeys import main, ITEM_PROMPT, PROMPT, SAVE_QUESTION, ForumScreen, Run, Workspace, read
from tmux_harness import TmuxSession, built

SHORT = 24
PROBE = built("terminal_probe")
PROBE_READY = "Press keys; F10 quits."
PROBE_BOTTOM = "Row 25: F8 takes this line away."
TIMEOUT = 10.0


def differences(full, short, first):
    """Where the short pane's cells and cursor differ from rows first..first+23
    of the full one's (both TmuxSessions); empty when they agree."""
    found = []
    full_cells = full.cells()[first - 1:first - 1 + SHORT]
    short_cells = short.cells()[:SHORT]
    for n, (want, got) in enumerate(zip(full_cells, short_cells)):
        if want != got:
            column = next(c for c in range(len(want)) if want[c] != got[c])
            found.append("row %d of the screen, column %d: %r on the short terminal, %r wanted"
                         % (first + n, column + 1, got[column], want[column]))
    row, column, visible = full.cursor()
    if short.cursor() != (row - first + 1, column, visible):
        found.append("cursor %r on the short terminal, %r on the full one"
                     % (short.cursor(), (row, column, visible)))
    return found


def expect_window(test, full, short, first):
    """Waits until the short pane shows the full one's rows from `first` on."""
    found = []

    def agree():
        found[:] = differences(full, short, first)
        return not found

    try:
        short.wait_until(agree, "rows %d-%d of the 80x25 run" % (first, first + SHORT - 1), TIMEOUT)
    except AssertionError:
        test.fail("\n".join(found[:5]) + "\n80x25:\n" + full.screen_text() + "\n80x24:\n"
                  + short.screen_text())


class Twins:
    """The program on the demo board, at 80x25 and at 80x24, driven alike."""

    def __init__(self, test):
        self.test = test
        self.full = ForumScreen(self._run(test, 25))
        self.short = ForumScreen(self._run(test, SHORT))

    @staticmethod
    def _run(test, height):
        workspace = Workspace(test)
        return Run(test, workspace, workspace.program(), [workspace.demo_board()], height=height)

    def type(self, text):
        for screen in (self.full, self.short):
            screen.run.type(text)

    def send(self, *keys):
        for screen in (self.full, self.short):
            screen.run.send(*keys)

    def expect(self, predicate, what, first=1):
        """Waits until the 80x25 run's rows satisfy `predicate`, then for the
        80x24 run to show its rows from `first` on."""
        rows = self.full.run.wait(predicate, what)
        if first == 1:
            self.test.assertEqual(rows[25], "", "row 25 is blank")
        expect_window(self.test, self.full.run.session, self.short.run.session, first)
        return rows


class ProgramAt80x24(unittest.TestCase):
    def test_the_list_and_the_edit_dialog_show_rows_1_to_24(self):
        twins = Twins(self)
        twins.expect(lambda rows: rows[21] == PROMPT and rows[22] == ">", "the list")
        twins.send("Enter")
        twins.expect(lambda rows: rows[10].startswith("     11  "), "the second page")
        twins.send("Tab")
        twins.expect(lambda rows: rows[5].startswith(" A-Days In Subscription"), "display 1")
        twins.type("12")
        twins.send("Enter")
        twins.expect(lambda rows: rows[23].startswith(ITEM_PROMPT[1]), "the item prompt")
        twins.type("B")
        twins.send("Enter")
        rows = twins.expect(lambda rows: "No Change :" in rows[23], "the value prompt")
        self.assertTrue(rows[21].startswith("Editing Forum #12 - "), rows[21])
        twins.type("50")
        twins.send("Enter")
        twins.expect(lambda rows: rows[21] == PROMPT and " 50 " in rows[11],
                     "the list with the new level")
        twins.type("Q")
        twins.send("Enter")
        twins.expect(lambda rows: rows[21].startswith(SAVE_QUESTION), "the save question")
        twins.send("Enter")
        for screen in (twins.full, twins.short):
            self.assertEqual(screen.run.exit_status(), 0)
        twins.expect(lambda rows: True, "the last screen")

    def test_the_longest_mass_edit_header_keeps_rows_1_to_24(self):
        # The command line holds 70 characters and takes them without Enter.
        # The header "Editing Forums : [<70>]" runs onto row 22, and so the
        # prompts stand on row 24 (not 23), which the short terminal shows.
        selection = ",".join(str(n) for n in range(1, 41))[:70]
        twins = Twins(self)
        twins.expect(lambda rows: rows[21] == PROMPT and rows[22] == ">", "the list")
        twins.type(selection)
        header = "Editing Forums : [%s]" % selection
        rows = twins.expect(lambda rows: rows[24].startswith(ITEM_PROMPT[0]),
                            "the item prompt on row 24")
        self.assertEqual(rows[21] + rows[22], header)
        self.assertEqual(rows[23], "")
        twins.type("H")
        twins.send("Enter")
        rows = twins.expect(lambda rows: rows[24].startswith("Set Flag To [Y] or [N]"),
                            "the value prompt on row 24")
        self.assertEqual(rows[21] + rows[22], header + " - Field H - Comments To Main")
        twins.type("Y")
        twins.send("Enter")
        twins.expect(lambda rows: rows[21] == PROMPT and rows[22] == ">" and rows[24] == "",
                     "the list again")

    def test_a_failed_save_ends_its_messages_as_on_80x25(self):
        # A read-only forum data file and a board under a long path: the last
        # message runs onto row 25 and ends with the cursor there, so the
        # short terminal shows rows 2-25; on the way out the shell's line
        # comes below the last message on both. The runs follow each other on
        # one board, so that the messages name the same working copy.
        workspace = Workspace(self)
        deep = workspace.path("a-board-under-a-long-directory-name-for-the-message",
                              "and-another-level")
        subprocess.run([built("make_demo_board"), deep], check=True, capture_output=True,
                       timeout=30)
        board = os.path.join(deep, "C", "ORV")
        forum_data = os.path.join(board, "FORUM.DAT")
        os.chmod(forum_data, 0o444)
        before = read(forum_data)
        sessions = []
        for height in (25, SHORT):
            run = Run(self, workspace, workspace.program(), [board], height=height)
            screen = ForumScreen(run)
            screen.edit("1", "H", "Y")
            self.assertEqual(screen.quit("Y"), 3)
            sessions.append(run.session)
            # The edits kept in TMPFORUM.SAV: the next run keeps its own there too.
            os.remove(os.path.join(board, "TMPFORUM.SAV"))
        full, short = sessions
        self.assertTrue(full.lines()[23].endswith("TMPFORUM.SAV"), full.screen_text())
        self.assertEqual(full.cursor()[0], 25)
        expect_window(self, full, short, 2)
        self.assertEqual(read(forum_data), before)


class ProbeAt80x24(unittest.TestCase):
    """The terminal probe, whose F8 puts a line on row 25 and takes it away."""

    def test_a_line_on_row_25_shows_rows_2_to_25_until_it_goes(self):
        with TmuxSession([PROBE]) as full, TmuxSession([PROBE], height=SHORT, gate=True) as short:
            short.record()
            short.release()
            full.wait_for(PROBE_READY)
            expect_window(self, full, short, 1)
            for first, keys in [(2, "E066"), (1, "E066 E066"), (2, "E066 E066 E066")]:
                with self.subTest(first=first):
                    before = len(short.recorded())
                    for session in (full, short):
                        session.send_keys("F8")
                    full.wait_for("Keys: " + keys)
                    self.assertEqual(PROBE_BOTTOM in full.lines()[24], first == 2)
                    expect_window(self, full, short, first)
                    # A line deleted or inserted at the top moves the rest:
                    # the row that comes into view and the keys' row are drawn.
                    self.assertLess(len(short.recorded()) - before, 250)
            self.assertEqual(short.lines()[23], PROBE_BOTTOM)
            self.assertTrue(short.lines()[1].startswith("Blue Green"), "row 1 is out of view")


if __name__ == "__main__":
    main()
