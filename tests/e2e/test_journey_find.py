"""Journeys through the commands by name on the demo board: a search walked
through every match with its highlight, a search holding a dash, a search
that finds nothing, a mass edit by name saved to the forum data file, and the
help screen and back."""
import dataclasses
import os
import unittest

from journeys import (main, PROMPT, RECORD, ForumScreen, Run, Workspace, field, flag_field, page_rows,
                      read, with_field)

# Terminal colours as tmux reports them: cyan, light magenta.
CYAN, LIGHT_MAGENTA = 6, 13
# The demo board's forums whose names hold SYSOP.
SYSOP_FORUMS = [2, 35, 36, 37]


def visible(cells):
    """The cells of each row up to its last non-blank one: tmux leaves trailing
    blanks out of a capture, so their colours are not known. A blank shows
    only its background, so its foreground (and bold) are not compared: the
    terminal may have been sent it in any."""
    rows = []
    for row in cells:
        end = len(row)
        while end > 0 and row[end - 1].char == " ":
            end -= 1
        rows.append([dataclasses.replace(cell, fg=None, bold=False) if cell.char == " " else cell
                     for cell in row[:end]])
    return rows


class FindByName(unittest.TestCase):
    def start(self):
        ws = Workspace(self)
        self.board = ws.demo_board()
        self.forum_data = os.path.join(self.board, "FORUM.DAT")
        self.data = read(self.forum_data)
        return ForumScreen(Run(self, ws, ws.program(), [self.board]))

    def command(self, screen, text):
        screen.run.type(text)
        screen.run.send("Enter")

    def expect_found(self, screen, first, found, what):
        """The page of `first` with the number of forum `found` (or none) highlighted."""
        run = screen.run
        rows = page_rows(self.data, first, 0)

        def shown(rows_now):
            if not all(rows_now[n] == text for n, text in rows.items()):
                return False
            cells = run.cells()
            return all((cells[row][1].bg == CYAN) == (first + row - 10 == found)
                       for row in range(10, 20) if rows[row])

        run.wait(lambda rows_now: rows_now[21] == PROMPT and shown(rows_now), what)
        if found:
            cells = run.cells()
            row = 10 + found - first
            self.assertEqual([cells[row][c - 1].bg for c in range(2, 8)], [CYAN] * 6)
            self.assertEqual(cells[row][6].fg, 0)
            self.assertNotEqual(cells[row][8].bg, CYAN)

    def test_a_search_walks_through_every_match_and_wraps(self):
        screen = self.start()
        self.command(screen, "/sysop")
        self.expect_found(screen, 1, 2, "forum 2 found on the first page")
        for first, found in [(31, 35), (31, 36), (31, 37), (1, 2)]:
            with self.subTest(found=found):
                self.command(screen, "/")
                self.expect_found(screen, first, found, "forum %d found" % found)
        screen.run.send("Enter")
        self.expect_found(screen, 11, None, "the next page without a highlight")
        self.assertEqual(screen.quit(), 0)

    def test_a_dash_is_searched_for_and_a_failed_search_says_so(self):
        screen = self.start()
        self.command(screen, "/SCI-FI")
        self.expect_found(screen, 11, 17, "Sci-Fi & Fantasy found")
        self.command(screen, "/NOSUCH")
        message = "No Forum Name Holds NOSUCH"
        screen.run.wait(lambda rows: rows[23] == message and rows[22] == ">"
                        and rows[10:20] == [page_rows(self.data, 11, 0)[r] for r in range(10, 20)],
                        "the same page with the message")
        cells = screen.run.cells()
        self.assertEqual({cells[23][c].fg for c in range(len(message))}, {LIGHT_MAGENTA})
        self.assertEqual(cells[16][1].bg, cells[15][1].bg)  # the highlight is gone
        # The command line takes the next command as usual; the message goes.
        screen.run.send("Enter")
        screen.run.wait(lambda rows: rows[23] == "" and rows[10] == page_rows(self.data, 21, 0)[10],
                        "the next page")
        self.assertEqual(screen.quit(), 0)

    def test_a_mass_edit_by_name_changes_exactly_the_matching_forums(self):
        screen = self.start()
        screen.edit("*sysop", "h", "y", header="Editing Forums : [*SYSOP] - Field H - Comments To Main",
                    prompt="Set Flag To [Y] or [N]")
        expected = self.data
        for forum in SYSOP_FORUMS:
            expected = with_field(expected, forum, "CommentsToMain", flag_field("Y"))
        self.assertNotEqual(expected, self.data)
        screen.expect_page(expected)
        self.assertEqual(screen.quit("Y"), 0)
        saved = read(self.forum_data)
        self.assertEqual(saved, expected)
        self.assertEqual([n for n in range(1, 41) if field(saved, n, "CommentsToMain") == b"Y\0"
                          and field(self.data, n, "CommentsToMain") != b"Y\0"],
                         [n for n in SYSOP_FORUMS if field(self.data, n, "CommentsToMain") != b"Y\0"])

    def test_a_mass_edit_by_name_that_matches_nothing_edits_nothing(self):
        screen = self.start()
        self.command(screen, "*NOSUCH")
        screen.run.wait(lambda rows: rows[23] == "No Forum Name Holds NOSUCH" and rows[22] == ">",
                        "the message and the command line")
        self.assertEqual(screen.quit(), 0)  # nothing changed: no save question
        self.assertEqual(read(self.forum_data), self.data)

    def test_the_help_screen_names_the_files_and_returns_to_the_page_as_it_was(self):
        screen = self.start()
        screen.run.send("Enter")
        self.command(screen, "/PASCAL")
        self.expect_found(screen, 1, 8, "Pascal Corner found")
        before = screen.run.cells()
        self.command(screen, "?")
        rows = screen.run.wait(lambda rows: rows[22] == "Press [Any Key] To Continue", "the help screen")
        self.assertTrue(rows[3].startswith(" Commands") and rows[3].endswith("Editing Keys"), rows[3])
        self.assertTrue(rows[12].startswith(" /TEXT   Find a name holding TEXT"), rows[12])
        labels = {" Board Directory : ": self.board, " Forum Data File : ": self.forum_data,
                  " Working Copy    : ": None}
        for row, (label, path) in zip(rows[18:21], labels.items()):
            with self.subTest(label=label):
                self.assertTrue(row.startswith(label), row)
                shown = row[len(label):]
                self.assertTrue(os.path.exists(shown), shown)
                if path is not None:
                    self.assertTrue(os.path.samefile(shown, path), (shown, path))
                else:
                    self.assertEqual(os.path.basename(shown), "TMPFORUM.DAT")
        screen.run.type("x")
        screen.run.wait(lambda rows: visible(screen.run.cells()) == visible(before),
                        "every cell as before the help")
        self.assertEqual(screen.quit(), 0)


if __name__ == "__main__":
    main()
