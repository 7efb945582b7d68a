"""Journeys of the numbered backups as the installed program keeps them:
QUORBIS_BACKUPS read from the environment, and an invalid value said once
the program has given the terminal back."""
import os
import unittest

from journeys import (main, ForumScreen, Run, Workspace, config, flag_field, read, record,
                      with_field, write)

WARNING = 'quorbis: QUORBIS_BACKUPS="12" is not a number from 0 to 9; 3 backups are kept'


class Backups(unittest.TestCase):
    def board(self):
        ws = Workspace(self)
        board = ws.path("C", "ORV")
        write(os.path.join(board, "VIVEDI.CNF"), config("C:\\ORV", 3))
        write(os.path.join(board, "FORUM.DAT"), b"".join(record(n) for n in (1, 2, 3)))
        return ws, board

    def save(self, ws, board, flag, backups):
        """One run that sets forum 3's flag B and saves, with QUORBIS_BACKUPS=backups."""
        run = Run(self, ws, ws.program(), [board], env={"QUORBIS_BACKUPS": backups})
        screen = ForumScreen(run)
        screen.edit("3", "B", flag, prompt="Set Flag To [Y] or [N], [Enter] = No Change :")
        self.assertEqual(screen.quit("Y"), 0)
        return run

    def backups(self, board):
        return sorted(name for name in os.listdir(board) if name.startswith("FORUM.B"))

    def test_the_count_comes_from_the_environment(self):
        ws, board = self.board()
        original = read(os.path.join(board, "FORUM.DAT"))
        for count, flags, kept in [("0", "Y", []), ("1", "NY", ["FORUM.B01"]),
                                   ("2", "N", ["FORUM.B01", "FORUM.B02"])]:
            with self.subTest(count=count):
                for flag in flags:
                    self.save(ws, board, flag, count).close()
                self.assertEqual(self.backups(board), kept)
        # The last save replaced the file with flag Y, the one before with N.
        self.assertEqual(read(os.path.join(board, "FORUM.B01")),
                         with_field(original, 3, "KeepUploadsInForum", flag_field("Y")))
        self.assertEqual(read(os.path.join(board, "FORUM.B02")),
                         with_field(original, 3, "KeepUploadsInForum", flag_field("N")))

    def test_an_invalid_count_is_said_after_the_run_and_the_default_kept(self):
        ws, board = self.board()
        run = self.save(ws, board, "Y", "12")
        rows = run.wait(lambda rows: any(WARNING in row for row in rows),
                        "the warning under the last screen")
        self.assertIn("Saving Changes...", rows)
        self.assertEqual(self.backups(board), ["FORUM.B01"])


if __name__ == "__main__":
    main()
