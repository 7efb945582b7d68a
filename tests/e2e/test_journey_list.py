"""Journeys through the forum list: paging across the wrap and the six field
displays, each row checked against the bytes on disk."""
import os
import unittest

from journeys import (main, LEGEND, PROMPT, STATUS_LINE, Run, Workspace, config, count_line, page_rows, read,
                      record, write)

HEAD = " Number  Forum Name             "

SECOND_LEGEND_ROW = {
    0: " B-Keep U/L In Forum F-All Mail Public   J-Carbon Copies     N-Public Forum",
    1: " B-Level To Join If Public  E-Level To Read Pvt Mail",
    2: " B-Number Of Bulletins      E-Extend Time By Factor",
    3: " B-Message Quote Character",
    4: " B-Messsage File Name",
    5: " B-Subscription Date",
}
FLAG_LEGEND_ROW_7 = " C-Auto Re-Join      G-Net Forum         K-Validate Msgs TO: O-Del Exp Members*"
COLUMN_HEADER = {
    0: HEAD + "A  B  C  D  E  F  G  H  I  J  K  L  M  N  O* P",
    1: HEAD + "  A*   B    C    D    E    F    G",
    2: HEAD + "  A    B    C    D    E    F    G",
    3: HEAD + "Forum Directory Path            Quote Character",
    4: HEAD + "Gen Directory Path              Msg File Name",
    5: HEAD + "Upload Directory Path           Sub Date",
}


# PC palette number -> the terminal colour tmux reports (16-colour terminal).
TERMINAL_COLOUR = {0: 0, 1: 4, 2: 2, 3: 6, 4: 1, 5: 5, 6: 3, 7: 7, 8: 8, 9: 12, 10: 10, 11: 14,
                   12: 9, 13: 13, 14: 11, 15: 15}
WHITE, RED, BLUE, BROWN, GREY, BLACK = 15, 4, 1, 6, 7, 0
LIGHT_GREEN, LIGHT_CYAN, LIGHT_RED, YELLOW = 10, 11, 12, 14

# (row, column, character, PC foreground, PC background) on the demo board's
# first page in the flags display. tmux leaves trailing blanks out of a
# capture, whatever their colour, so no cell here is one.
FIRST_PAGE_COLOURS = [
    (1, 5, " ", None, RED), (1, 13, "Q", WHITE, RED),
    (3, 30, "C", WHITE, BLACK), (3, 48, ":", GREY, BLACK), (3, 50, "4", LIGHT_RED, BLACK),
    (5, 2, "A", LIGHT_RED, BLUE), (5, 3, "-", GREY, BLUE), (5, 4, "K", LIGHT_CYAN, BLUE),
    (7, 79, "*", YELLOW, BLUE),
    (9, 2, "N", BLACK, GREY), (9, 33, "A", RED, GREY), (9, 76, "*", YELLOW, GREY),
    (9, 78, "P", RED, GREY),
    (10, 7, "1", WHITE, BLACK), (10, 10, "G", LIGHT_GREEN, BLACK), (10, 28, ".", GREY, BLACK),
    (10, 33, None, LIGHT_CYAN, BLACK), (10, 75, None, BLUE, BLACK), (10, 78, None, LIGHT_CYAN, BLACK),
    (20, 2, "U", WHITE, BROWN), (20, 6, "T", YELLOW, BROWN), (20, 42, "*", YELLOW, BROWN),
    (21, 2, "E", YELLOW, BLACK), (21, 24, "[", YELLOW, BLACK), (21, 25, "#", LIGHT_RED, BLACK),
    (22, 1, ">", YELLOW, BLACK),
]


class ForumList(unittest.TestCase):
    def test_enter_and_p_page_across_the_wrap(self):
        ws = Workspace(self)
        data = b"".join(record(n) for n in range(1, 26))
        write(ws.path("board", "VIVEDI.CNF"), config("C:\\", 25))
        write(ws.path("board", "FORUM.DAT"), data)
        run = Run(self, ws, ws.program(), [ws.path("board")])

        def expect_page(first):
            run.wait_rows({**page_rows(data, first, 0), 20: STATUS_LINE, 21: PROMPT, 22: ">"},
                          "the page of forum %d" % first)

        expect_page(1)
        for key, first in [("Enter", 11), ("Enter", 21), ("Enter", 1), ("P", 21), ("P", 11),
                           ("P", 1), ("P", 21), ("Enter", 1)]:
            with self.subTest(key=key, first=first):
                if key == "Enter":
                    run.send("Enter")
                else:
                    run.type(key.lower())
                    run.send("Enter")
                expect_page(first)
        run.type("Q")
        run.send("Enter")
        self.assertEqual(run.exit_status(), 0)

    def test_the_list_has_the_pc_colours(self):
        ws = Workspace(self)
        board = ws.demo_board()
        data = read(os.path.join(board, "FORUM.DAT"))
        run = Run(self, ws, ws.program(), [board])
        # Every character of a cell is sent after its colour: once the text is
        # all there, so are the colours.
        expected = {3: count_line(40), 5: LEGEND[0], 7: FLAG_LEGEND_ROW_7, 9: COLUMN_HEADER[0],
                    **page_rows(data, 1, 0), 20: STATUS_LINE, 21: PROMPT, 22: ">"}
        run.wait(lambda rows: "Quorbis v1.4" in rows[1] and all(rows[n] == text for n, text in expected.items()),
                 "the first page")
        cells = run.cells()
        for row, column, char, foreground, background in FIRST_PAGE_COLOURS:
            with self.subTest(row=row, column=column):
                cell = cells[row][column - 1]
                if char is not None:
                    self.assertEqual(cell.char, char)
                if foreground is not None:
                    self.assertEqual(cell.fg, TERMINAL_COLOUR[foreground])
                self.assertEqual(cell.bg, TERMINAL_COLOUR[background])
        # The unchangeable column of the levels display is blue, the others light cyan.
        run.send("Tab")
        run.wait_rows({5: LEGEND[1], **page_rows(data, 1, 1), 21: PROMPT}, "display 1")
        cells = run.cells()
        self.assertEqual([cells[10][c - 1].fg for c in (35, 40, 65)],
                         [TERMINAL_COLOUR[BLUE], TERMINAL_COLOUR[LIGHT_CYAN], TERMINAL_COLOUR[LIGHT_CYAN]])

    def test_tab_shows_the_same_page_in_each_display_and_wraps_to_the_flags(self):
        ws = Workspace(self)
        board = ws.demo_board()
        data = read(os.path.join(board, "FORUM.DAT"))
        run = Run(self, ws, ws.program(), [board])

        def expect(first, display):
            expected = {5: LEGEND[display], 6: SECOND_LEGEND_ROW[display], 9: COLUMN_HEADER[display],
                        **page_rows(data, first, display), 21: PROMPT}
            return run.wait_rows(expected, "page %d in display %d" % (first, display))

        expect(1, 0)
        for display in [1, 2, 3, 4, 5, 0]:
            run.send("Tab")
            expect(1, display)
        run.send("Enter")
        rows = expect(11, 0)
        self.assertTrue(rows[17].startswith("     18  Caf\u00e9 Soci\u00e9t\u00e9........"), rows[17])
        run.send("Enter")
        expect(21, 0)
        run.send("Enter")
        # Forum 33 holds a lower-case flag, a flag byte '?' and a line limit of 1000.
        rows = expect(31, 0)
        self.assertEqual(rows[12][32:51], "N  Y  Y  y  N  N  ?")
        run.send("Tab")
        rows = expect(31, 1)
        self.assertEqual(rows[12][62:65], "000")
        run.type("Q")
        run.send("Enter")
        self.assertEqual(run.exit_status(), 0)


if __name__ == "__main__":
    main()
