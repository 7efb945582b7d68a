"""The real program on a board shared with other accounts and other runs:
board files that are not files, two runs on one board, a program installed
once and started in the board directory, a board whose name is not ASCII,
and a save the forum data file's write protection refuses."""
import os
import socket
import unittest

from journeys import (main, PROMPT, SAVE_QUESTION, ForumScreen, Run, Workspace, config, read,
                      record, write)
from tmux_harness import descendants_named

WORK = "TMPFORUM.DAT"
KEPT = "TMPFORUM.SAV"


def board(ws, *parts, records=3):
    """A board of `records` forums in ws/parts/C/ORV; its directory."""
    directory = ws.path(*parts, "C", "ORV")
    write(os.path.join(directory, "VIVEDI.CNF"), config("C:\\ORV", records))
    write(os.path.join(directory, "FORUM.DAT"), b"".join(record(n) for n in range(1, records + 1)))
    return directory


def screen_text(run):
    return "\n".join(run.rows())


class SharedBoard(unittest.TestCase):
    def test_board_files_that_are_not_files_are_refused_at_once(self):
        def fifo(path):
            os.remove(path)
            os.mkfifo(path)

        def device(path):
            os.remove(path)
            os.symlink("/dev/null", path)

        def bound_socket(path):
            os.remove(path)
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self.addCleanup(listener.close)
            listener.bind(path)

        cases = [
            # (what, file, make it odd, text on the screen)
            ("configuration a pipe", "VIVEDI.CNF", fifo, "(Configuration) File!"),
            ("forum data a pipe", "FORUM.DAT", fifo, "Cannot Find C:\\ORV\\FORUM.DAT (Forum Data) File!"),
            ("forum data a device", "FORUM.DAT", device,
             "Cannot Find C:\\ORV\\FORUM.DAT (Forum Data) File!"),
            ("forum data a socket", "FORUM.DAT", bound_socket,
             "Cannot Find C:\\ORV\\FORUM.DAT (Forum Data) File!"),
        ]
        ws = Workspace(self)
        for n, (what, name, make_odd, text) in enumerate(cases):
            with self.subTest(what):
                directory = board(ws, str(n))
                make_odd(os.path.join(directory, name))
                run = Run(self, ws, ws.program(), [directory])
                # Waiting on a pipe or reading a device without end would
                # time the wait for the exit status out.
                self.assertEqual(run.exit_status(), 2, screen_text(run))
                self.assertIn(text, "".join(run.rows()))
                self.assertFalse(os.path.exists(os.path.join(directory, WORK)))
                run.close()

    def test_a_second_run_on_the_board_names_the_first(self):
        ws = Workspace(self)
        directory = board(ws)
        first = Run(self, ws, ws.program(), [directory])
        first.wait_row(21, PROMPT)
        holders = descendants_named(first.session.pane_pid(), "quorbis")
        self.assertEqual(len(holders), 1)

        # Another copy of the program, elsewhere, on the same board.
        second = Run(self, ws, ws.program("elsewhere"), [directory])
        self.assertEqual(second.exit_status(), 2)
        rows = second.rows()
        message = "Cannot Delete %s (Temporary Forum Data) File!" % os.path.join(directory, WORK)
        start = next(n for n, row in enumerate(rows) if row.startswith("Cannot Delete"))
        shown = rows[start] + (rows[start + 1] if len(rows[start]) == 80 else "")
        self.assertEqual(shown, message)
        self.assertIn("Another Quorbis Is Editing This Board (Process %d)." % holders[0], rows)

        first.type("Q")
        first.send("Enter")
        self.assertEqual(first.exit_status(), 0)
        self.assertEqual(read(os.path.join(directory, ".quorbis.lock")), b"%d\n" % holders[0])

    def test_an_installed_program_started_in_the_board_directory_works_there(self):
        ws = Workspace(self)
        directory = board(ws)
        run = Run(self, ws, ws.program("usr", "bin"), cwd=directory)
        screen = ForumScreen(run)
        screen.edit("2", "B", "Y")
        self.assertEqual(screen.quit("Y"), 0)
        self.assertEqual(sorted(os.listdir(ws.path("usr", "bin"))), ["quorbis"])
        self.assertEqual(read(os.path.join(directory, WORK)),
                         read(os.path.join(directory, "FORUM.DAT")))
        self.assertEqual(read(os.path.join(directory, "FORUM.DAT"))[213 + 116:213 + 118], b"Y\0")

    def test_a_refused_save_says_why_and_where_the_changes_are_in_the_names_own_letters(self):
        ws = Workspace(self)
        directory = board(ws, "J\u00fcrgen")
        forum_data = os.path.join(directory, "FORUM.DAT")
        before = read(forum_data)
        os.chmod(forum_data, 0o444)
        run = Run(self, ws, ws.program(), [directory])
        screen = ForumScreen(run)
        screen.edit("3", "B", "Y")
        run.type("Q")
        run.send("Enter")
        run.wait_row(21, SAVE_QUESTION)
        run.type("Y")
        run.send("Enter")
        self.assertEqual(run.exit_status(), 3)
        rows = run.rows()
        start = rows.index("Saving Changes...Cannot Delete C:\\ORV\\FORUM.DAT (Original Forum Data) File!")
        self.assertEqual(rows[start + 1], "File is write-protected")
        kept = os.path.join(directory, KEPT)
        self.assertEqual(rows[start + 2], "Your Changes Are Kept In " + kept)
        self.assertEqual(read(forum_data), before)
        self.assertEqual(read(kept)[2 * 213 + 116:2 * 213 + 118], b"Y\0")
        self.assertEqual(os.stat(kept).st_mode & 0o777, os.stat(forum_data).st_mode & 0o777)
        # The next run makes its working copy afresh and leaves the kept copy.
        run = Run(self, ws, ws.program(), [directory])
        self.assertEqual(ForumScreen(run).quit(), 0)
        self.assertEqual(read(kept)[2 * 213 + 116:2 * 213 + 118], b"Y\0")


if __name__ == "__main__":
    main()
