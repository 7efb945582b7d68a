"""Journeys of the numbered backups as the installed program keeps them:
QUORBIS_BACKUPS read from the environment, an invalid value said once the
program has given the terminal back, and a restore of the oldest backup
killed on its way."""
import os
import shutil
import subprocess
import unittest

from journeys import (main, ForumScreen, PROGRAM, Run, Workspace, config, flag_field, read,
                      record, with_field, write)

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


    def test_a_restore_of_the_oldest_killed_at_a_link_or_a_rename_loses_no_backup(self):
        # The kill comes from the tracer, at the n-th call of the kind: the
        # program's own steps, with nothing of the test inside it.
        strace = shutil.which("strace")
        if strace is None:
            self.skipTest("strace is not installed")
        versions = [b"".join(record(n, ForumName="Forum %d v%d" % (n, lines)) for n in (1, 2, 3))
                    for lines in (100, 200, 300, 400)]
        for call, when in [("linkat", 1), ("linkat", 2), ("renameat", 1), ("renameat", 2),
                           ("renameat", 3), ("renameat", 4)]:
            with self.subTest(call=call, when=when):
                ws, board = self.board()
                # FORUM.DAT 400, the backups 300, 200 and 100.
                for n, version in enumerate(reversed(versions)):
                    write(os.path.join(board, "FORUM.DAT" if n == 0 else "FORUM.B0%d" % n),
                          version)
                result = subprocess.run(
                    [strace, "-f", "-o", os.devnull,
                     "-e", "inject=%s:signal=KILL:when=%d" % (call, when),
                     PROGRAM, "restore", "3", "--board", board],
                    capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
                if b"inject" in result.stderr and b"invalid" in result.stderr:
                    self.skipTest("this strace cannot inject signals")
                restored = read(os.path.join(board, "FORUM.DAT")) == versions[0]
                self.assertIn(read(os.path.join(board, "FORUM.DAT")), (versions[0], versions[3]))
                if not restored:
                    # Killed before the final rename: every backup as it was.
                    for n in (1, 2, 3):
                        self.assertEqual(read(os.path.join(board, "FORUM.B0%d" % n)),
                                         versions[3 - n], n)
                # The next command that writes finishes or removes what the kill
                # left, even one that changes nothing (a dry run takes no lock and
                # leaves it).
                result = subprocess.run([PROGRAM, "set", "1", "NetForum=N", "--board", board],
                                        capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
                self.assertEqual(result.returncode, 0, result.stderr)
                backups = [read(os.path.join(board, "FORUM.B0%d" % n)) for n in (1, 2, 3)]
                expected = [versions[3], versions[2], versions[1]] if restored else \
                    [versions[2], versions[1], versions[0]]
                self.assertEqual(backups, expected)
                self.assertEqual(sorted(name for name in os.listdir(board) if name.startswith(".")),
                                 [".quorbis.lock"])

if __name__ == "__main__":
    main()
