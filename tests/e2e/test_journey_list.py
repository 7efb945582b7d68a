"""Journeys through the forum list: paging across the wrap and the six field
displays, each row checked against the bytes on disk."""
import os
import unittest

from journeys import (LEGEND, PROMPT, RECORD, STATUS_LINE, Run, Workspace, config, forum_row,
                      need_tools, read, record, write)

HEAD = " Number  Forum Name             "

SECOND_LEGEND_ROW = {
    0: " B-Keep U/L In Forum F-All Mail Public   J-Carbon Copies     N-Public Forum",
    1: " B-Level To Join If Public  E-Level To Read Pvt Mail",
    2: " B-Number Of Bulletins      E-Extend Time By Factor",
    3: " B-Message Quote Character",
    4: " B-Messsage File Name",
    5: " B-Subscription Date",
}
COLUMN_HEADER = {
    0: HEAD + "A  B  C  D  E  F  G  H  I  J  K  L  M  N  O* P",
    1: HEAD + "  A*   B    C    D    E    F    G",
    2: HEAD + "  A    B    C    D    E    F    G",
    3: HEAD + "Forum Directory Path            Quote Character",
    4: HEAD + "Gen Directory Path              Msg File Name",
    5: HEAD + "Upload Directory Path           Sub Date",
}


def page_rows(data, first, display):
    """Rows 10-19 of the page that starts with forum `first`."""
    count = len(data) // RECORD
    rows = [forum_row(data[(n - 1) * RECORD:n * RECORD], n, display)
            for n in range(first, min(first + 9, count) + 1)]
    return rows + [""] * (10 - len(rows))


@need_tools
class ForumList(unittest.TestCase):
    def test_enter_and_p_page_across_the_wrap(self):
        ws = Workspace(self)
        data = b"".join(record(n) for n in range(1, 26))
        write(ws.path("board", "VIVEDI.CNF"), config("C:\\", 25))
        write(ws.path("board", "FORUM.DAT"), data)
        run = Run(self, ws, ws.program(), [ws.path("board")])

        def expect_page(first):
            rows = run.wait(lambda r: r[10].startswith(" %6d  " % first) and r[21] == PROMPT,
                            "the page of forum %d" % first)
            self.assertEqual(rows[10:20], page_rows(data, first, 0))
            self.assertEqual(rows[20], STATUS_LINE)
            self.assertEqual(rows[22], ">")

        expect_page(1)
        for key, first in [("Enter", 11), ("Enter", 21), ("Enter", 1), ("P", 21), ("P", 11),
                           ("P", 1), ("P", 21), ("Enter", 1)]:
            with self.subTest(key=key, first=first):
                if key == "Enter":
                    run.send("Enter")
                else:
                    run.type(key.lower())
                expect_page(first)
        run.type("Q")
        self.assertEqual(run.exit_status(), 0)

    def test_tab_shows_the_same_page_in_each_display_and_wraps_to_the_flags(self):
        ws = Workspace(self)
        board = ws.demo_board()
        data = read(os.path.join(board, "FORUM.DAT"))
        run = Run(self, ws, ws.program(), [board])

        def expect(first, display):
            rows = run.wait(lambda r: r[5] == LEGEND[display] and r[9] == COLUMN_HEADER[display]
                            and r[10].startswith(" %6d  " % first) and r[21] == PROMPT,
                            "page %d in display %d" % (first, display))
            with self.subTest(page=first, display=display):
                self.assertEqual(rows[6], SECOND_LEGEND_ROW[display])
                self.assertEqual(rows[10:20], page_rows(data, first, display))
            return rows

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
        self.assertEqual(run.exit_status(), 0)


if __name__ == "__main__":
    unittest.main()
