"""Journeys of starting Quorbis: where it finds the board, how it names the
drives, and how it refuses to start."""
import os
import subprocess
import unittest

from journeys import (main, DEMO_FORUMS, PROGRAM, PROMPT, ForumScreen, Run, Workspace, config,
                      count_line, read, record, text_field, with_field, write)

INVALID_COMMAND_LINE = [
    "Invalid Command Line!",
    "",
    "Example : quorbis c:\\orv",
    "",
    "Path To VIVEDI.CNF Must Be On Command Line Or Run Program From ORV Directory.",
]


class StartUp(unittest.TestCase):
    def test_a_copy_in_the_board_directory_runs_without_an_argument(self):
        ws = Workspace(self)
        board = ws.demo_board()
        program = ws.program(board)
        os.makedirs(ws.path("elsewhere"))
        run = Run(self, ws, program, cwd=ws.path("elsewhere"))
        rows = run.wait_row(21, PROMPT)
        self.assertEqual(rows[3], count_line(DEMO_FORUMS))
        self.assertTrue(rows[10].startswith("      1  General Discussion....."), rows[10])
        self.assertEqual(read(os.path.join(board, "TMPFORUM.DAT")), read(os.path.join(board, "FORUM.DAT")))
        run.type("Q")
        run.send("Enter")
        self.assertEqual(run.exit_status(), 0)
        self.assertFalse(any("Save New" in row for row in run.rows()))

    def test_a_command_line_naming_no_board_shows_the_three_messages(self):
        ws = Workspace(self)
        program = ws.program()
        for argument in [ws.path("no-such-board"), ws.root]:
            with self.subTest(argument=argument):
                run = Run(self, ws, program, [argument])
                self.assertEqual(run.exit_status(), 1)
                rows = run.rows()
                start = rows.index(INVALID_COMMAND_LINE[0])
                self.assertEqual(rows[start:start + 5], INVALID_COMMAND_LINE)
                self.assertTrue(rows[1].strip().startswith("Quorbis v1.4"), rows[1])
                self.assertEqual([name for _, _, names in os.walk(ws.root) for name in names
                                  if name in ("TMPFORUM.DAT", ".quorbis.lock")], [])
                run.close()

    def test_a_missing_forum_data_file_is_named_in_dos_form(self):
        ws = Workspace(self)
        board = ws.demo_board()
        os.remove(os.path.join(board, "FORUM.DAT"))
        run = Run(self, ws, ws.program(), [board])
        self.assertEqual(run.exit_status(), 2)
        self.assertIn("Cannot Find C:\\ORV\\FORUM.DAT (Forum Data) File!", run.rows())

    def test_drive_c_given_by_the_environment_serves_data_and_paths(self):
        ws = Workspace(self)
        data = b"".join(record(n) for n in (1, 2, 3))
        write(ws.path("board", "VIVEDI.CNF"), config("C:\\ZQXDATA", 3))
        write(ws.path("disk", "ZQXDATA", "FORUM.DAT"), data)
        os.makedirs(ws.path("disk", "ZQXDATA", "MSGS"))
        program = ws.program()

        # No ancestor of the board holds ZQXDATA: drive C: maps nowhere.
        run = Run(self, ws, program, [ws.path("board")])
        self.assertEqual(run.exit_status(), 2)
        self.assertIn("Cannot Find C:\\ZQXDATA\\FORUM.DAT (Forum Data) File!", run.rows())
        run.close()

        run = Run(self, ws, program, [ws.path("board")], env={"QUORBIS_DRIVE_C": ws.path("disk")})
        self.assertEqual(run.wait_row(21, PROMPT)[3], count_line(3))
        self.assertEqual(set_path(run, 2, "C:\\ZQXDATA\\MSGS"), 0)
        self.assertEqual(read(ws.path("disk", "ZQXDATA", "FORUM.DAT")),
                         with_field(data, 2, "ForumDirPath", text_field("C:\\ZQXDATA\\MSGS", 30)))

    def test_lower_case_names_on_disk_are_found_and_kept(self):
        ws = Workspace(self)
        board = ws.path("c", "orv")
        data = b"".join(record(n) for n in (1, 2))
        write(os.path.join(board, "vivedi.cnf"), config("C:\\ORV", 2))
        write(os.path.join(board, "forum.dat"), data)
        os.makedirs(os.path.join(board, "msgs", "general"))
        run = Run(self, ws, ws.program(), [board])
        self.assertEqual(run.wait_row(21, PROMPT)[3], count_line(2))
        self.assertEqual(set_path(run, 1, "c:\\orv\\msgs\\general"), 0)
        self.assertEqual(sorted(os.listdir(board)),
                         [".quorbis.lock", "TMPFORUM.DAT", "forum.b01", "forum.dat", "msgs",
                          "vivedi.cnf"])
        # Typed letters are taken in capitals.
        self.assertEqual(read(os.path.join(board, "forum.dat")),
                         with_field(data, 1, "ForumDirPath", text_field("C:\\ORV\\MSGS\\GENERAL", 30)))


def set_path(run, forum, path):
    """Sets a forum's directory path in display 3, from the first page; then quits and saves."""
    screen = ForumScreen(run)
    screen.show(3)
    screen.edit(str(forum), "A", path, prompt="Enter Path [30 Chars], [Enter] = No Change :")
    screen.run.wait(lambda rows: rows[9 + forum][32:].startswith(path.upper()),
                    "the new path in forum %d's row" % forum)
    return screen.quit("Y")


class CommandLineOptions(unittest.TestCase):
    @unittest.skipUnless(os.access(PROGRAM, os.X_OK), "no program at %s" % PROGRAM)
    def test_help_and_version_print_and_leave_at_once(self):
        for option, expected in [("--help", "quorbis"), ("--version", "quorbis 1.4.0")]:
            with self.subTest(option=option):
                result = subprocess.run([PROGRAM, option], capture_output=True, text=True,
                                        stdin=subprocess.DEVNULL, timeout=10)
                self.assertEqual(result.returncode, 0)
                self.assertIn(expected, result.stdout)
                self.assertEqual(result.stderr, "")


if __name__ == "__main__":
    main()
