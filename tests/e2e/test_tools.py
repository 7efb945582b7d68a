"""The command-line tools as the installed program runs them: exit statuses,
standard output and error, and the files they leave, on the demo board and
on boards with odd bytes. Most run without a terminal; the journeys that need
one (the editor holding the board's lock, a board directory named like a
tool, the terminal's modes) run in tmux."""
import csv
import io
import json
import os
import shlex
import shutil
import subprocess
import unittest

from journeys import PROGRAM, PROMPT, Run, Workspace, config, read, record, write
from tmux_harness import TmuxSession, descendants_named, tmux_available

FIELD_NAMES = [
    "ForumName", "ForumDirPath", "GenDirPath", "UploadDirPath", "KeepUploadsPrivate",
    "KeepUploadsInForum", "AutoReJoin", "AllowHandles", "AllMailPrivate", "AllMailPublic",
    "SubscriptionDate", "NetForum", "MessageFileName", "CommentsToMain", "ShowNewsIfNew",
    "CarbonCopies", "ValidateMsgsTo", "AllowEscCodes", "AllowMsgKill", "IsForumPublic",
    "DelExpMembers", "DaysInSubscription", "LevelToJoin", "LevelPublicUploads",
    "LevelPrivateUploads", "LevelReadPrivateMail", "LevelReadComments", "MaxMessageLines",
    "ExtendTimeFactor", "QuoteCharacter", "MainBoardFiles", "NumberOfBulletins",
    "NumberOfDirectories", "AdditionalSecurity", "AdditionalTime", "ForumSysopLevel",
    "AssistantSysopLevel",
]


def quorbis(*args, cwd=None, program=PROGRAM, stdin=None):
    """One run of the program without a terminal: (status, stdout, stderr)."""
    result = subprocess.run([program, *args], cwd=cwd, input=stdin, capture_output=True,
                            timeout=60, stdin=None if stdin is not None else subprocess.DEVNULL)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def stamp(path):
    return read(path), os.stat(path).st_mtime_ns


def odd_board(directory):
    """Three forums whose bytes no editor would write: CP437 names, NULs
    inside and after texts, flags that are no letters, numbers beyond bounds."""
    first = bytearray(record(1, ForumDirPath="c:\\orv\\msgs"))
    first[0:21] = b"J\x81rgen \xc4\xc4\0X".ljust(20) + b"\0"
    first[52:61] = b"C:\\ORV\0\0\0"
    first[114:116] = b"x\0"
    first[116:118] = b"\0\0"
    first[118:120] = b"\xff\0"
    first[174:176] = (1000).to_bytes(2, "little")
    first[164:166] = (65535).to_bytes(2, "little")
    first[178:182] = b"\x1b[\0\0"
    write(os.path.join(directory, "VIVEDI.CNF"), config("C:\\ORV", 3))
    write(os.path.join(directory, "FORUM.DAT"), bytes(first) + record(2) + record(3) + b"tail")
    os.makedirs(os.path.join(directory, "MSGS"), exist_ok=True)
    os.utime(os.path.join(directory, "FORUM.DAT"), ns=(800_000_000 * 10**9,) * 2)
    return directory


class Tools(unittest.TestCase):
    def setUp(self):
        self.ws = Workspace(self)

    def test_export_then_import_of_the_unchanged_file_writes_nothing(self):
        boards = [("demo", self.ws.demo_board()),
                  ("odd bytes", odd_board(self.ws.path("odd", "C", "ORV")))]
        for what, board in boards:
            forum_data = os.path.join(board, "FORUM.DAT")
            before = stamp(forum_data)
            for form in ("csv", "json"):
                with self.subTest(what, format=form):
                    exported = self.ws.path("%s.%s" % (what.replace(" ", "-"), form))
                    self.assertEqual(quorbis("export", "--board", board, "--output", exported),
                                     (0, "", ""))
                    status, out, err = quorbis("import", exported, "--board", board)
                    self.assertEqual((status, out, err), (0, "0 changes\n", ""))
                    self.assertEqual(stamp(forum_data), before)
                    # The same through a pipe.
                    status, out, _ = quorbis("import", "-", "--board", board, stdin=read(exported))
                    self.assertEqual((status, out), (0, "0 changes\n"))
                    self.assertEqual(stamp(forum_data), before)

    def test_the_exports_open_as_csv_and_json_with_every_forum_and_field(self):
        board = self.ws.demo_board()
        status, text, _ = quorbis("export", "--board", board)
        self.assertEqual(status, 0)
        rows = list(csv.reader(io.StringIO(text, newline="")))
        self.assertEqual(rows[0], ["Number"] + FIELD_NAMES)
        self.assertEqual([row[0] for row in rows[1:]], [str(n) for n in range(1, 41)])
        status, text, _ = quorbis("export", "--format", "json", "--board", board)
        forums = json.loads(text)
        self.assertEqual(len(forums), 40)
        self.assertEqual(list(forums[0]), ["Number"] + FIELD_NAMES)
        self.assertEqual([forum["ForumName"] for forum in forums], [row[1] for row in rows[1:]])
        self.assertIsInstance(forums[0]["LevelToJoin"], int)

    def test_check_reports_each_finding_and_a_summary(self):
        board = odd_board(self.ws.path("odd", "C", "ORV"))
        status, out, err = quorbis("check", "--board", board)
        self.assertEqual(status, 1, err)
        lines = out.splitlines()
        self.assertEqual(lines[-1], "5 errors, 1 warning in 3 forums")
        self.assertIn('error: forum 1 (J\u00fcrgen \u2500\u2500 X): KeepUploadsPrivate holds "x", '
                      "which is neither Y nor N", lines)
        self.assertIn("error: forum 1 (J\u00fcrgen \u2500\u2500 X): MaxMessageLines is 1000, "
                      "outside 0 to 800", lines)
        self.assertTrue(lines[0].startswith("warning: C:\\ORV\\FORUM.DAT: the file's size"))
        status, out, _ = quorbis("check", "--json", "--board", board)
        report = json.loads(out)
        self.assertEqual((status, report["errors"], report["warnings"]), (1, 5, 1))
        self.assertEqual({f["severity"] for f in report["findings"]}, {"error", "warning"})
        # A board that cannot be read.
        status, out, err = quorbis("check", "--board", self.ws.path("nowhere"))
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err, "quorbis check: the board directory %s does not exist\n"
                         % self.ws.path("nowhere"))
        # With --json the reason is on standard output as well, for cron.
        status, out, _ = quorbis("check", "--json", "--board", self.ws.path("nowhere"))
        self.assertEqual((status, json.loads(out)),
                         (2, {"board": self.ws.path("nowhere"),
                              "error": "the board directory %s does not exist"
                                       % self.ws.path("nowhere")}))

    def test_set_saves_and_diff_names_what_changed(self):
        board = self.ws.demo_board()
        forum_data = os.path.join(board, "FORUM.DAT")
        kept = self.ws.path("kept.dat")
        shutil.copy2(forum_data, kept)
        self.assertEqual(quorbis("diff", kept, forum_data), (0, "", ""))
        # Options before and after the other arguments.
        status, out, err = quorbis("set", "--board", board, "1-3", "AutoReJoin=Y",
                                   "MaxMessageLines=400")
        self.assertEqual(status, 0, err)
        self.assertRegex(out, r"^\d+ changes in 3 forums saved to C:\\ORV\\FORUM.DAT "
                              r"\(the file it replaced is kept as FORUM.B01\)\n$")
        self.assertEqual(quorbis("diff", kept, os.path.join(board, "FORUM.B01"))[0], 0)
        status, diff, _ = quorbis("diff", kept, forum_data)
        self.assertEqual(status, 1)
        names = [json.loads(quorbis("export", "--format", "json", "--board", board)[1])[n]["ForumName"]
                 for n in range(3)]
        for line in diff.splitlines():
            self.assertRegex(line, r"^forum [123] \(.*\): (AutoReJoin N -> Y|MaxMessageLines \d+ -> 400)$")
        self.assertIn("forum 1 (%s): MaxMessageLines" % names[0], diff)
        # The dry run prints the same lines for the same change.
        shutil.copy2(kept, forum_data)
        status, dry, _ = quorbis("set", "1-3", "AutoReJoin=Y", "MaxMessageLines=400", "--dry-run",
                                 "--board", board)
        self.assertEqual(status, 0)
        self.assertEqual(dry.splitlines()[:-1], diff.splitlines())
        self.assertEqual(read(forum_data), read(kept))
        # A value the field refuses: nothing written, exit 1.
        status, out, err = quorbis("set", "all", "MaxMessageLines=900", "--board", board)
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, 'quorbis set: MaxMessageLines: "900" is not a number from 0 to 800\n'
                              "quorbis set: nothing was written\n")
        self.assertEqual(read(forum_data), read(kept))
        self.assertEqual(quorbis("diff", kept, self.ws.path("none"))[0], 2)

    def test_import_lists_every_refusal_and_writes_nothing(self):
        board = self.ws.demo_board()
        forum_data = os.path.join(board, "FORUM.DAT")
        before = stamp(forum_data)
        edits = self.ws.path("edits.csv")
        write(edits, b"Number,AllowHandles,LevelToJoin\r\n7,X,5\r\n8,Y,1000\r\n")
        status, out, err = quorbis("import", edits, "--board", board)
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, 'line 2, AllowHandles: "X" is not Y or N\n'
                              'line 3, LevelToJoin: "1000" is longer than 3 characters\n'
                              "quorbis import: 2 problems in %s; nothing was written\n" % edits)
        self.assertEqual(stamp(forum_data), before)

    def test_every_save_keeps_a_backup_and_restore_puts_it_back(self):
        board = self.ws.demo_board()
        forum_data = os.path.join(board, "FORUM.DAT")
        original = read(forum_data)
        self.assertEqual(quorbis("set", "1", "NetForum=Y", "--board", board)[0], 0)
        self.assertEqual(quorbis("set", "2", "NetForum=Y", "--board", board)[0], 0)
        self.assertEqual(read(os.path.join(board, "FORUM.B02")), original)
        status, out, err = quorbis("restore", "2", "--board", board)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out, "C:\\ORV\\FORUM.DAT restored from FORUM.B02; "
                              "the file it replaced is now FORUM.B01\n")
        self.assertEqual(read(forum_data), original)
        # The count of QUORBIS_BACKUPS holds for the tools too: with 1, the
        # newest backup is replaced and the older ones are left as they are.
        second = read(os.path.join(board, "FORUM.B02"))
        env = dict(os.environ, QUORBIS_BACKUPS="1")
        result = subprocess.run([PROGRAM, "set", "3", "NetForum=Y", "--board", board], env=env,
                                capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(read(os.path.join(board, "FORUM.B01")), original)
        self.assertEqual(read(os.path.join(board, "FORUM.B02")), second)
        env["QUORBIS_BACKUPS"] = "12"
        result = subprocess.run([PROGRAM, "check", "--board", board], env=env, capture_output=True,
                                timeout=60)
        self.assertIn(b'QUORBIS_BACKUPS="12" is not a number from 0 to 9', result.stderr)
        status, out, err = quorbis("restore", "5", "--board", board)
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "quorbis restore: there is no backup 5 of C:\\ORV\\FORUM.DAT "
                              "(FORUM.B05); the backups there are 1, 2, 3; nothing was written\n")
        # A pipe under a backup's name is refused at once, not waited on.
        os.mkfifo(os.path.join(board, "FORUM.B05"))
        self.assertEqual(quorbis("restore", "5", "--board", board),
                         (2, "", "quorbis restore: FORUM.B05 is not a regular file; "
                                 "nothing was written\n"))
        # A lost forum data file is made again from a backup.
        os.remove(forum_data)
        self.assertEqual(quorbis("restore", "2", "--board", board),
                         (0, "C:\\ORV\\FORUM.DAT, which was missing, made again from FORUM.B02\n",
                          ""))
        self.assertEqual(read(forum_data), read(os.path.join(board, "FORUM.B02")))

    def test_output_that_cannot_be_written_is_exit_status_two(self):
        board = self.ws.demo_board()

        def run(args, stdout, **options):
            result = subprocess.run([PROGRAM, *args, "--board", board], stdout=stdout,
                                    stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60,
                                    **options)
            return result.returncode, result.stderr.decode("utf-8")

        prefix = "quorbis %s: cannot write to standard output: "
        with open("/dev/full", "wb") as full:
            for args in (["export"], ["check"], ["check", "--json"]):
                with self.subTest(args, to="a full disk"):
                    self.assertEqual(run(args, full),
                                     (2, prefix % args[0] + "No space left on device\n"))
        # A reader that is gone: no death by SIGPIPE, the reason and status 2.
        reader, writer = os.pipe()
        os.close(reader)
        try:
            self.assertEqual(run(["export"], writer), (2, prefix % "export" + "Broken pipe\n"))
        finally:
            os.close(writer)
        # Standard output closed: the text lands in no file the command opens.
        self.assertEqual(run(["check"], None, preexec_fn=lambda: os.close(1)),
                         (2, prefix % "check" + "Invalid handle\n"))

    def test_the_readmes_import_example_prints_what_the_program_prints(self):
        board = self.ws.demo_board()
        exported = self.ws.path("forums.csv")
        self.assertEqual(quorbis("export", "--board", board, "--output", exported)[0], 0)
        with open(exported, newline="", encoding="utf-8") as text:
            rows = list(csv.reader(text))
        column = rows[0].index("KeepUploadsInForum")
        self.assertEqual((rows[3][1], rows[3][column]), ("New Users", "N"))
        rows[3][column] = "Y"
        with open(exported, "w", newline="", encoding="utf-8") as text:
            csv.writer(text).writerows(rows)
        readme = read(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                   "README.md")).decode("utf-8")
        for dry_run in (["--dry-run"], []):
            with self.subTest(dry_run):
                status, out, err = quorbis("import", exported, *dry_run, "--board", board)
                self.assertEqual((status, err), (0, ""))
                for line in out.splitlines():
                    self.assertIn("\n    %s\n" % line, readme)

    def test_the_board_is_found_as_the_editor_finds_it(self):
        board = self.ws.demo_board()
        # An installed program started in the board directory.
        self.assertEqual(quorbis("check", cwd=board)[1].splitlines()[-1][-12:], "in 40 forums")
        # A copy kept in the board directory, started from anywhere.
        copy = self.ws.program("demo", "C", "ORV")
        self.assertEqual(quorbis("export", program=copy, cwd=self.ws.root)[0], 0)
        # Neither: said in words, exit 2.
        status, out, err = quorbis("export", cwd=self.ws.root)
        self.assertEqual((status, out), (2, ""))
        self.assertIn("no board here", err)

    def test_the_editors_command_line_takes_options_and_names_a_mistyped_command(self):
        board = self.ws.demo_board()
        version = quorbis("--version")[1]
        self.assertRegex(version, r"^quorbis \d+\.\d+\.\d+\n$")
        usage = "Usage: quorbis [BOARD-DIRECTORY | --board DIR]\n"
        typo = "quorbis: '%s' is neither a board directory nor a command; did you mean 'quorbis %s'?\n"
        no_terminal = "quorbis: no terminal"
        os.makedirs(os.path.join(self.ws.root, "chek"), exist_ok=True)
        # (arguments, status, stdout begins, stderr begins); without a
        # terminal the editor ends at once, exit 5, saying so.
        cases = [
            (["-h"], 0, usage, ""),
            (["--help", "extra", "words"], 0, usage, ""),
            (["--version"], 0, version, ""),
            (["--hlep"], 1, "", "quorbis: unknown option '--hlep'; try 'quorbis --help'\n"),
            (["-x", board], 1, "", "quorbis: unknown option '-x'; try 'quorbis --help'\n"),
            (["--board"], 1, "", "quorbis: --board needs a directory; try 'quorbis --help'\n"),
            (["--board", board], 5, "", no_terminal),
            (["--board", "check"], 5, "", no_terminal),
            (["chekc"], 1, "", typo % ("chekc", "check")),
            (["expotr"], 1, "", typo % ("expotr", "export")),
            (["imprt"], 1, "", typo % ("imprt", "import")),
            (["resotre"], 1, "", typo % ("resotre", "restore")),
            (["dif"], 1, "", typo % ("dif", "diff")),
            (["ste"], 1, "", typo % ("ste", "set")),
            # Too far from any name, a path, a directory, two words: the editor.
            (["dffi"], 5, "", no_terminal),
            (["sxyt"], 5, "", no_terminal),
            (["./chekc"], 5, "", no_terminal),
            (["chek"], 5, "", no_terminal),
            (["chekc", "x"], 5, "", no_terminal),
            (["check", "-h"], 0, "Usage: quorbis check", ""),
            (["export", "--version"], 0, version, ""),
            (["restore", "--version", "--board", board], 0, version, ""),
        ]
        for args, status, out, err in cases:
            with self.subTest(args):
                got = quorbis(*args, cwd=self.ws.root)
                self.assertEqual(got[0], status, got)
                self.assertTrue(got[1].startswith(out), got)
                self.assertTrue(got[2].startswith(err), got)
                if status == 1:
                    self.assertEqual(got[2].count("\n"), 1, got)
        # A copy of the program kept in its board directory: a typo opens that
        # board, as before.
        copy = self.ws.program("demo", "C", "ORV")
        status, _, err = quorbis("chekc", program=copy, cwd=self.ws.root)
        self.assertEqual(status, 5)
        self.assertIn(no_terminal, err)

    def test_a_spreadsheets_csv_with_semicolons_imports_as_the_export(self):
        # tests/e2e/fixtures/spreadsheet.csv: as a spreadsheet in a locale that
        # separates by semicolons saves it (a byte order mark, CR LF, names in
        # quotes, a last column without a name, rows of empty cells).
        board = self.ws.demo_board()
        fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures",
                               "spreadsheet.csv")
        status, out, err = quorbis("import", fixture, "--dry-run", "--board", board)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out,
                         "forum 1 (General Discussion): AllowHandles Y -> N\n"
                         "forum 1 (General Discussion): MaxMessageLines 100 -> 400\n"
                         "forum 2 (Sysop Announcements): SubscriptionDate \"01/15/93\" -> \"12/31/99\"\n"
                         "forum 2 (Sysop Announcements): MaxMessageLines 120 -> 250\n"
                         "4 changes in 2 forums (a dry run: nothing was written)\n")

    def test_every_command_has_its_help(self):
        for command in ("check", "export", "import", "set", "diff", "restore", "fields"):
            with self.subTest(command):
                status, out, err = quorbis(command, "--help")
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(out.startswith("Usage: quorbis %s" % command), out)
        status, out, _ = quorbis("--help")
        self.assertIn("  -h, --help", out)
        self.assertIn("  quorbis fields [--json]\n", out)
        self.assertIn("  quorbis set SELECTION FIELD=VALUE... [--board DIR] [--json] [--dry-run]", out)
        status, _, err = quorbis("import")
        self.assertEqual(status, 2)
        self.assertIn("Usage: quorbis import FILE [--board DIR] [--json] [--dry-run]", err)


@unittest.skipUnless(tmux_available(), "tmux is not installed")
class ToolsOnATerminal(unittest.TestCase):
    def test_while_the_editor_holds_the_board_the_writing_tools_are_refused(self):
        ws = Workspace(self)
        board = ws.demo_board()
        forum_data = os.path.join(board, "FORUM.DAT")
        before = stamp(forum_data)
        editor = Run(self, ws, PROGRAM, [board])
        editor.wait_row(21, PROMPT)
        holder = descendants_named(editor.session.pane_pid(), "quorbis")[0]
        kept = ws.path("kept.csv")
        self.assertEqual(quorbis("export", "--output", kept, "--board", board)[0], 0)
        for args in (["set", "1", "NetForum=Y"], ["import", kept], ["restore"]):
            with self.subTest(args[0]):
                # In the command's own words, not the editor's two lines.
                line = ("quorbis %s: the board is being edited (process %d); "
                        "nothing was written\n" % (args[0], holder))
                self.assertEqual(quorbis(*args, "--board", board), (1, "", line))
        self.assertEqual(
            quorbis("set", "1", "NetForum=Y", "--wait", "1", "--board", board),
            (1, "", "quorbis set: the board is still being edited after 1 second (process %d); "
                    "nothing was written\n" % holder))
        # Reading goes on meanwhile.
        self.assertEqual(quorbis("check", "--board", board)[0], 1)
        self.assertEqual(quorbis("set", "1", "NetForum=Y", "--dry-run", "--board", board)[0], 0)
        # A command that waits saves once the editor has ended.
        waiting = subprocess.Popen([PROGRAM, "set", "1", "NetForum=Y", "--wait", "60",
                                    "--board", board],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(stamp(forum_data), before)
        editor.type("Q")
        editor.send("Enter")
        self.assertEqual(editor.exit_status(), 0)
        out, err = waiting.communicate(timeout=60)
        self.assertEqual((waiting.returncode, err), (0, ""))
        self.assertTrue(out.startswith("1 change in 1 forum saved to "), out)

    def test_a_board_directory_named_like_a_tool_opens_the_editor(self):
        ws = Workspace(self)
        named = ws.path("C", "check")
        write(os.path.join(named, "VIVEDI.CNF"), config("C:\\CHECK", 3))
        write(os.path.join(named, "FORUM.DAT"), record(1) + record(2) + record(3))
        editor = Run(self, ws, PROGRAM, ["./check"], cwd=ws.path("C"))
        editor.wait_row(21, PROMPT)
        editor.type("Q")
        editor.send("Enter")
        self.assertEqual(editor.exit_status(), 0)

    def test_the_tools_leave_the_terminals_modes_alone(self):
        ws = Workspace(self)
        board = ws.demo_board()
        stty = ws.path("stty")
        command = ('before=$(stty -g); %s check --board %s > /dev/null; %s set 1 NetForum=Y '
                   '--board %s > /dev/null; after=$(stty -g); [ "$before" = "$after" ] && '
                   'echo MODES-SAME > %s') % (shlex.quote(PROGRAM), shlex.quote(board),
                                                shlex.quote(PROGRAM), shlex.quote(board),
                                                shlex.quote(stty))
        with TmuxSession(command) as tmux:
            tmux.wait_until(lambda: tmux.exit_status() is not None, "the commands to end", 20)
        self.assertEqual(read(stty), b"MODES-SAME\n")
        self.assertEqual(read(os.path.join(board, "FORUM.DAT"))[135:137], b"Y\0")


if __name__ == "__main__":
    if not os.access(PROGRAM, os.X_OK):
        raise SystemExit("no built program at %s" % PROGRAM)
    unittest.main()
