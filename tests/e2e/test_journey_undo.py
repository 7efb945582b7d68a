"""Journeys through undo and the review of the changes on the demo board, each
at 80x25 and, beside it with the same keys, at 80x24 (which must show rows 1-24
of the 80x25 run cell for cell): a mass edit typed on the wrong range taken
back with U, and the review of two changes over the whole screen and back to
the page. Every change is checked in the working copy; after the last undo Q
ends the run without the save question."""
import os
import unittest

from journeys import (main, PROMPT, ANY_KEY, RECORD, ForumScreen, Run, Workspace, field,
                      flag_field, read, text_field, with_field)
from test_journey_find import visible
from test_window import SHORT, expect_window

# Terminal colours as tmux reports them: cyan, light grey, light magenta.
CYAN, GREY, LIGHT_MAGENTA = 6, 7, 13
REVIEW_HEADER = " Number  Forum Name             Item                      Before -> Now"


def count_line(label, count):
    text = "%s : %d" % (label, count)
    return " " * ((80 - len(text)) // 2) + text


class Board:
    """One run on a demo board of its own."""

    def __init__(self, test, height):
        workspace = Workspace(test)
        board = workspace.demo_board()
        self.forum_data = os.path.join(board, "FORUM.DAT")
        self.work_copy = os.path.join(board, "TMPFORUM.DAT")
        self.original = read(self.forum_data)
        self.screen = ForumScreen(Run(test, workspace, workspace.program(), [board], height=height))
        self.run = self.screen.run


class UndoAndReview(unittest.TestCase):
    def setUp(self):
        self.full = Board(self, 25)
        self.short = Board(self, SHORT)
        self.boards = (self.full, self.short)

    def type_command(self, text):
        for board in self.boards:
            board.run.type(text)
            board.run.send("Enter")

    def expect(self, predicate, what):
        """Waits until the 80x25 run's rows satisfy `predicate`, then for the
        80x24 run to show its rows 1-24."""
        rows = self.full.run.wait(predicate, what)
        self.assertEqual(rows[25], "", "row 25 is blank")
        expect_window(self, self.full.run.session, self.short.run.session, 1)
        return rows

    def edit(self, command, item, value):
        for board in self.boards:
            board.screen.edit(command, item, value)

    def quit_without_question(self):
        for board in self.boards:
            self.assertEqual(board.screen.quit(), 0)
            self.assertEqual(read(board.forum_data), board.original)
            self.assertEqual(read(board.work_copy), board.original)

    def test_a_mass_edit_on_the_wrong_range_is_taken_back_at_once(self):
        self.edit("1-35", "H", "Y")
        for board in self.boards:
            data = board.original
            for forum in range(1, 36):
                data = with_field(data, forum, "CommentsToMain", flag_field("Y"))
            self.assertEqual(read(board.work_copy), data)
        written = [n for n in range(1, 36)
                   if field(self.full.original, n, "CommentsToMain") != flag_field("Y")]
        for board in self.boards:
            board.run.send("Enter")
            board.screen.ready("the second page")
        self.type_command("U")
        rows = self.expect(lambda rows: rows[23] == "Undone: Forums 1-35, H-Comments To Main"
                           and rows[10].startswith("      1  ") and rows[22] == ">",
                           "the first page and what was taken back")
        self.assertEqual(rows[21], PROMPT)
        for board in self.boards:
            self.assertEqual(read(board.work_copy), board.original)
            cells = board.run.cells()
            # The first forum the mass edit wrote is highlighted, as a found one is.
            for row in range(10, 20):
                self.assertEqual(cells[row][1].bg == CYAN, row - 9 == written[0], row)
            self.assertEqual(cells[23][0].fg, LIGHT_MAGENTA)
        self.type_command("U")
        self.expect(lambda rows: rows[23] == "Nothing Left To Undo" and rows[22] == ">",
                    "nothing left")
        self.quit_without_question()

    def test_the_review_shows_each_change_and_returns_to_the_page_as_it_was(self):
        name = lambda forum: self.full.original[(forum - 1) * RECORD:][:20].decode("cp437").rstrip()
        flag = "N" if field(self.full.original, 3, "KeepUploadsInForum")[:1] == b"Y" else "Y"
        self.edit("3", "B", flag)
        for board in self.boards:
            board.screen.show(3)
        self.edit("5", "A", "c:\\orv\\msgs")
        for board in self.boards:
            data = with_field(board.original, 3, "KeepUploadsInForum", flag_field(flag))
            data = with_field(data, 5, "ForumDirPath", text_field("C:\\ORV\\MSGS", 30))
            self.assertEqual(read(board.work_copy), data)
        before = [visible(board.run.cells()) for board in self.boards]

        self.type_command("=")
        rows = self.expect(lambda rows: rows[22] == ANY_KEY and rows[5] == REVIEW_HEADER,
                           "the review")
        old_flag = field(self.full.original, 3, "KeepUploadsInForum")[:1].decode()
        old_path = field(self.full.original, 5, "ForumDirPath")[:30].decode("cp437")

        def line(forum, item):
            return " %6d  %s%s%s" % (forum, name(forum), "." * (23 - len(name(forum))), item)

        self.assertEqual(rows[3], count_line("Unsaved Changes", 2))
        self.assertEqual(rows[6], line(3, "B-Keep U/L In Forum").ljust(58) + old_flag + " -> " + flag)
        self.assertEqual(rows[7], line(5, "A-Forum Directory Path"))
        self.assertEqual(rows[8], " " * 9 + old_path + " -> C:\\ORV\\MSGS")
        self.assertEqual(rows[9:22], [""] * 13)
        cells = self.full.run.cells()
        self.assertEqual({cell.bg for cell in cells[5][:len(REVIEW_HEADER)]}, {GREY},
                         "the header on light grey")

        for board in self.boards:
            board.run.type("x")
        for board, cells in zip(self.boards, before):
            board.run.wait(lambda rows, board=board, cells=cells: visible(board.run.cells()) == cells,
                           "every cell as before the review")
        expect_window(self, self.full.run.session, self.short.run.session, 1)

        # Both changes taken back: nothing left to review, no save question.
        self.type_command("U")
        self.type_command("U")
        self.expect(lambda rows: rows[23] == "Undone: Forum 3, B-Keep U/L In Forum"
                    and rows[22] == ">", "the first change taken back")
        self.type_command("=")
        self.expect(lambda rows: rows[23] == "No Unsaved Changes" and rows[22] == ">",
                    "no change left to review")
        self.quit_without_question()


if __name__ == "__main__":
    main()
