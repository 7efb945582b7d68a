"""What the journey tests share: boards on disk, the program, the record
layout, and one program run in tmux.

Each journey has a board of its own, so that runs in parallel never share a
working copy or a lock (TMPFORUM.DAT and .quorbis.lock lie in the board
directory). They run build/quorbis where it is, as a program installed once
runs for several boards; a copy is made only where a journey needs the
program inside a board directory.
"""
import os
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from tmux_harness import TmuxSession, tmux_available

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.abspath(os.environ.get("QUORBIS_BUILD_DIR") or os.path.join(HERE, "..", "..", "build"))
PROGRAM = os.path.join(BUILD, "quorbis")
DEMO_TOOL = os.path.join(BUILD, "make_demo_board")
RECORD = 213
DEMO_FORUMS = 40
TIMEOUT = 10.0

# Offsets and sizes of the record fields the journeys touch.
FIELDS = {
    "ForumName": (0, 21), "ForumDirPath": (21, 31), "GenDirPath": (52, 31),
    "UploadDirPath": (83, 31), "KeepUploadsInForum": (116, 2), "SubscriptionDate": (126, 9),
    "MessageFileName": (137, 9), "CommentsToMain": (146, 2), "LevelToJoin": (164, 2),
    "LevelReadComments": (172, 2), "MaxMessageLines": (174, 2), "ExtendTimeFactor": (176, 2),
    "QuoteCharacter": (178, 4),
}

# The columns of each field display, as the list draws them.
FLAG_OFFSETS = [114, 116, 118, 120, 122, 124, 135, 146, 148, 150, 152, 154, 156, 158, 160, 199]
INTEGER_OFFSETS = {1: [162, 164, 166, 168, 170, 172, 174], 2: [207, 201, 203, 205, 176, 209, 211]}
TEXT_COLUMNS = {3: ((21, 30), (178, 3)), 4: ((52, 30), (137, 8)), 5: ((83, 30), (126, 8))}


# Screen texts.
PROMPT = " Enter Forum Number(s) [#] or [#,#] or [#-#] [P]rev Pg [Q]uit [Enter] = Next Pg"
STATUS_LINE = " Use TAB Key To Change Field Display     * Unchangeable - Not Being Used By ORV"
SAVE_QUESTION = "Save New FORUM.DAT? [Y/N], [Enter] = No :"
ANY_KEY = "Press [Any Key] To Continue"
ITEM_PROMPT = {0: "Enter Flag To Edit [A-P], [Enter] = Abort :",
               1: "Enter Item To Edit [A-G], [Enter] = Abort :",
               2: "Enter Item To Edit [A-G], [Enter] = Abort :",
               3: "Enter Item To Edit [A-B], [Enter] = Abort :",
               4: "Enter Item To Edit [A-B], [Enter] = Abort :",
               5: "Enter Item To Edit [A-B], [Enter] = Abort :"}
# The first legend row of each display, which tells them apart.
LEGEND = {
    0: " A-Keep U/L Private  E-All Mail Private  I-Show News If New  M-Allow Msg Kill",
    1: " A-Days In Subscription*    D-Level For Private U/L   G-Maximum Msg Lines",
    2: " A-Additional Time          D-Additional Security     G-Assistant Sysop Level",
    3: " A-Forum Directory Path",
    4: " A-Gen Directory Path",
    5: " A-Upload Directory Path",
}


def count_line(count):
    text = "Configured Forums : %d" % count
    return " " * ((80 - len(text)) // 2) + text


def main():
    """Runs the journeys of a test file; exit status 77 (skipped) without tmux."""
    if not tmux_available():
        print("skipped: tmux is not installed")
        sys.exit(77)
    if not os.access(PROGRAM, os.X_OK) or not os.access(DEMO_TOOL, os.X_OK):
        sys.exit("no built program in %s" % BUILD)
    unittest.main()


def glyphs(raw):
    """Printable bytes as the terminal shows them in a UTF-8 locale (CP437 glyphs), NUL blank."""
    return raw.replace(b"\0", b" ").decode("cp437")


def text_field(value, width):
    """A text field's bytes: the value blank-padded to width, then NUL."""
    return value.encode("cp437").ljust(width)[:width] + b"\0"


def flag_field(letter):
    return letter.encode("ascii") + b"\0"


def integer_field(value):
    return struct.pack("<H", value)


def field(data, forum, name):
    offset, size = FIELDS[name]
    start = (forum - 1) * RECORD + offset
    return data[start:start + size]


def with_field(data, forum, name, value):
    """The forum data with one field of one forum replaced by `value` (its bytes)."""
    offset, size = FIELDS[name]
    assert len(value) == size, (name, value)
    start = (forum - 1) * RECORD + offset
    return data[:start] + value + data[start + size:]


def forum_row(record, number, display):
    """The list row of one forum, trailing blanks dropped."""
    name = glyphs(record[0:20]).rstrip(" ")
    row = " " + str(number).rjust(6)[-6:] + "  " + name + "." * (23 - len(name))
    if display == 0:
        row += "  ".join(glyphs(record[o:o + 1]) for o in FLAG_OFFSETS)
    elif display in INTEGER_OFFSETS:
        values = [struct.unpack_from("<h", record, o)[0] for o in INTEGER_OFFSETS[display]]
        row += "  ".join(str(v).rjust(3)[-3:] for v in values)
    else:
        (first, first_width), (second, second_width) = TEXT_COLUMNS[display]
        row += glyphs(record[first:first + first_width]) + "  " + glyphs(record[second:second + second_width])
    return row.rstrip()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def config(directory, count, name="FORUM"):
    """A VIVEDI.CNF of 1024 bytes with the forum data's name, directory and count."""
    data = bytearray(b"\0" * 1024)
    data[77:85] = name.encode("ascii").ljust(8)
    data[232:257] = directory.encode("ascii").ljust(25)
    data[613:615] = struct.pack("<H", count)
    return bytes(data)


def record(number, **texts):
    """A plain forum record: flags N, integers 0, texts blank, fields given by name."""
    data = bytearray(RECORD)
    for offset in FLAG_OFFSETS:
        data[offset:offset + 2] = b"N\0"
    for name, (offset, size) in FIELDS.items():
        if size > 2:
            data[offset:offset + size] = text_field("", size - 1)
    data[0:21] = text_field("Forum %d" % number, 20)
    for name, value in texts.items():
        offset, size = FIELDS[name]
        data[offset:offset + size] = text_field(value, size - 1)
    return bytes(data)


class ProgramBoard:
    """A board in a directory of its own, C/ORV under `root`, with the forum
    data file's time set to a known value, so that cases in parallel never
    share a working copy or a lock."""

    def __init__(self, root, records, count=None):
        self.root = root
        self.board = os.path.join(root, "C", "ORV")
        os.makedirs(self.board)
        self.program = PROGRAM
        self.work_copy = os.path.join(self.board, "TMPFORUM.DAT")
        self.config = os.path.join(self.board, "VIVEDI.CNF")
        with open(self.config, "wb") as f:
            f.write(config("C:\\ORV", len(records) if count is None else count))
        self.forum_data = os.path.join(self.board, "FORUM.DAT")
        with open(self.forum_data, "wb") as f:
            f.write(b"".join(records))
        os.utime(self.forum_data, ns=(800_000_000 * 10**9, 800_000_000 * 10**9))
        self.before = self.stamp()
        self.stty = os.path.join(self.root, "stty")

    def stamp(self):
        """The forum data file's bytes and modification time."""
        with open(self.forum_data, "rb") as f:
            return f.read(), os.stat(self.forum_data).st_mtime_ns

    def session(self, **options):
        """The program in tmux; when it ends, the pane's terminal modes go to
        a file, with MODES-SAME when they are all as they were before it."""
        command = ('before=$(stty -g); %s %s; status=$?; after=$(stty -g); stty -a > %s; '
                   '[ "$before" = "$after" ] && echo MODES-SAME >> %s; exit $status') % (
            shlex.quote(self.program), shlex.quote(self.board), shlex.quote(self.stty),
            shlex.quote(self.stty))
        return TmuxSession(command, **options)

    def modes(self):
        """The words of the pane's terminal modes after the run."""
        try:
            with open(self.stty) as f:
                return f.read().replace(";", " ").split()
        except FileNotFoundError:
            return []

    def modes_restored(self):
        return "MODES-SAME" in self.modes()


class Workspace:
    """A temporary directory for one journey, removed at the end."""

    def __init__(self, test):
        self._tmp = tempfile.TemporaryDirectory(prefix="quorbis-e2e-")
        test.addCleanup(self._tmp.cleanup)
        self.root = self._tmp.name

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def demo_board(self):
        """The demo board under root/demo; returns its board directory (…/C/ORV)."""
        subprocess.run([DEMO_TOOL, self.path("demo")], check=True, capture_output=True, timeout=30)
        return self.path("demo", "C", "ORV")

    def program(self, *directory):
        """The program: the built one, or a copy of it in the given directory."""
        if not directory:
            return PROGRAM
        target = self.path(*directory)
        os.makedirs(target, exist_ok=True)
        copy = os.path.join(target, "quorbis")
        shutil.copy2(PROGRAM, copy)
        return copy


class Run:
    """One run of the program in a tmux session of its own, 80x25 and UTF-8
    unless `session`, the TmuxSession's options (env, height, term), says
    otherwise.

    Rows count from 1: rows()[1] is the title bar. The pane stays open after
    the program ends, so that its last screen can be read.
    """

    def __init__(self, test, workspace, program, args=(), cwd=None, **session):
        command = "cd %s && exec %s" % (shlex.quote(cwd or workspace.root),
                                        shlex.join([program, *args]))
        self.session = TmuxSession(command, **session)
        test.addCleanup(self.close)

    def close(self):
        self.session.kill()

    def rows(self):
        """The pane's rows as text, trailing blanks dropped, with a blank row 0."""
        return [""] + self.session.lines()

    def cells(self):
        """The cells of each row (harness Cells), with an empty row 0; column c is cells[r][c - 1]."""
        return [[]] + self.session.cells()

    def send(self, *keys):
        """tmux key names: Enter, Tab, Escape, BSpace, Left, ..."""
        self.session.send_keys(*keys)

    def type(self, text):
        self.session.send_text(text)

    def wait(self, predicate, what):
        """Polls the screen until predicate(rows) holds; fails with the screen after TIMEOUT."""
        found = []

        def holds():
            found[:] = self.rows()
            return predicate(found)

        self.session.wait_until(holds, what, TIMEOUT)
        return found

    def wait_rows(self, expected, what):
        """Waits until every row named in `expected` ({row: text}) shows exactly that text.

        Waiting for the whole of what a test checks, not for a sign that the
        screen is ready, keeps a half-sent screen from being judged.
        """
        return self.wait(lambda rows: all(rows[n] == text for n, text in expected.items()), what)

    def wait_row(self, number, text):
        """Waits until row `number` starts with `text`."""
        return self.wait(lambda rows: rows[number].startswith(text), "row %d: %r" % (number, text))

    def exit_status(self):
        """Waits for the program to end and gives its exit status."""
        self.session.wait_until(lambda: self.session.exit_status() is not None,
                                "the program to end", TIMEOUT)
        return self.session.exit_status()


def page_rows(data, first, display):
    """{row: text} of the list rows 10-19 of the page that starts with forum `first`."""
    count = len(data) // RECORD
    rows = {}
    for row in range(10, 20):
        number = first + row - 10
        rows[row] = (forum_row(data[(number - 1) * RECORD:number * RECORD], number, display)
                     if number <= count else "")
    return rows


class ForumScreen:
    """The list and the edit dialog of one run, driven key by key.

    Keeps track of the field display, so that show() can TAB to any of them.
    """

    def __init__(self, run):
        self.run = run
        self.display = 0
        run.wait(lambda rows: rows[21] == PROMPT, "the command line")

    def ready(self, what="the command line"):
        """Waits for the list to be drawn again with an empty command line."""
        return self.run.wait(lambda rows: rows[21] == PROMPT and rows[22] == ">" and rows[23] == ""
                             and rows[5] == LEGEND[self.display], what)

    def expect_page(self, data, first=1):
        """Waits until the list rows show `data`'s page of forum `first` in the current display."""
        return self.run.wait_rows(page_rows(data, first, self.display),
                                  "page %d in display %d as on disk" % (first, self.display))

    def show(self, display):
        while self.display != display:
            self.run.send("Tab")
            self.display = (self.display + 1) % 6
            self.ready("display %d" % self.display)

    def edit(self, command, item, value=None, header=None, prompt=None, message=None, keys=1,
             look=None):
        """Types a command, an item letter and a value, each ended with Enter.

        header and prompt: rows 21 and 23 expected while the value is asked for.
        message: the row-21 message expected instead of the edit, answered with
        `keys` key presses. look(cells): called with the screen's cells while the
        value is asked for. Gives the screen once the list is drawn again.
        """
        run = self.run
        run.type(command)
        run.send("Enter")
        run.wait(lambda rows: rows[23].startswith(ITEM_PROMPT[self.display]), "the item prompt")
        run.type(item)
        run.send("Enter")
        if value is not None:
            run.wait(lambda rows: rows[23].startswith(prompt or "") and "No Change :" in rows[23]
                     and (header is None or rows[21] == header),
                     "the value prompt %r under %r" % (prompt, header))
            if look is not None:
                look(run.cells())
            run.type(value)
            run.send("Enter")
        if message is not None:
            for _ in range(keys):
                run.wait(lambda rows: rows[21] == message and rows[22] == ANY_KEY, repr(message))
                run.type("x")
        return self.ready("the list after editing %s" % command)

    def quit(self, answer=None):
        """Q, and the answer to the save question (None: no question expected)."""
        run = self.run
        run.type("Q")
        run.send("Enter")
        if answer is not None:
            run.wait(lambda rows: rows[21].startswith(SAVE_QUESTION), "the save question")
            if answer:
                run.type(answer)
            run.send("Enter")
        return run.exit_status()
