"""Run a program in a detached tmux session and look at its screen.

Each session has a tmux server of its own (its own socket, `tmux -L`), so
tests can run in parallel and never touch the user's tmux. The pane is 80x25
unless asked otherwise, its locale C.UTF-8 and TERM what the test chooses.
Waits poll the screen until a condition holds or a timeout passes; nothing
sleeps for a fixed time.

    with TmuxSession([probe]) as tmux:
        tmux.wait_for("F10 quits")
        tmux.send_keys("C-Left", "F1")
        tmux.wait_for("E115 E059")
        assert tmux.cells()[2][0].fg == 4        # row 3, column 1 is blue

Rows and columns given to and returned by the methods count from 1, as on
the program's screen; `lines()` and `cells()` are plain lists (index 0 is
row 1). After the command ends the pane keeps its last screen; the command's
exit status is `exit_status()`. With gate=True the command waits for
`release()`, so that `record()` (every byte the command writes) misses
nothing. `descendants_named(tmux.pane_pid(), "quorbis")` finds the program's
process, to send it a signal.

Only the Python standard library is used.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import uuid
from dataclasses import dataclass
from typing import Callable, List, Optional, Sequence, Union

TMUX = shutil.which("tmux")
BUILD_DIR = os.environ.get("QUORBIS_BUILD_DIR", os.path.join(os.getcwd(), "build"))


def tmux_available() -> bool:
    return TMUX is not None


def built(name: str) -> str:
    """Path of a program in the build directory (env QUORBIS_BUILD_DIR)."""
    return os.path.join(BUILD_DIR, name)


class Timeout(AssertionError):
    pass


@dataclass
class Cell:
    """One screen cell as tmux shows it. Colours are terminal colour numbers:
    0-7 the normal colours (1 red, 3 yellow, 4 blue, 6 cyan), 8-15 the bright
    ones, higher numbers the 256-colour palette; None is the default colour."""

    char: str = " "
    fg: Optional[int] = None
    bg: Optional[int] = None
    bold: bool = False
    blink: bool = False
    reverse: bool = False


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_cells(text: str, width: int, height: int) -> List[List[Cell]]:
    """The cells of `capture-pane -p -e` output. The SGR state runs on from
    one line to the next, as tmux writes it."""
    rows = []
    state = Cell()
    for line in text.split("\n")[:height]:
        row = []
        position = 0
        while position < len(line):
            match = _SGR.match(line, position)
            if match:
                state = _apply_sgr(state, match.group(1))
                position = match.end()
                continue
            if line[position] == "\x1b":  # another control sequence: skip it
                end = re.match(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|.)", line[position:])
                position += end.end() if end else 1
                continue
            row.append(Cell(line[position], state.fg, state.bg, state.bold, state.blink,
                            state.reverse))
            position += 1
        while len(row) < width:
            row.append(Cell(" ", None, None))
        rows.append(row[:width])
    while len(rows) < height:
        rows.append([Cell() for _ in range(width)])
    return rows


def _apply_sgr(state: Cell, parameters: str) -> Cell:
    codes = [int(code) if code else 0 for code in re.split("[;:]", parameters)] or [0]
    state = Cell(state.char, state.fg, state.bg, state.bold, state.blink, state.reverse)
    i = 0
    while i < len(codes):
        code = codes[i]
        if code == 0:
            state = Cell()
        elif code == 1:
            state.bold = True
        elif code == 22:
            state.bold = False
        elif code == 5:
            state.blink = True
        elif code == 25:
            state.blink = False
        elif code == 7:
            state.reverse = True
        elif code == 27:
            state.reverse = False
        elif 30 <= code <= 37:
            state.fg = code - 30
        elif code == 39:
            state.fg = None
        elif 40 <= code <= 47:
            state.bg = code - 40
        elif code == 49:
            state.bg = None
        elif 90 <= code <= 97:
            state.fg = code - 90 + 8
        elif 100 <= code <= 107:
            state.bg = code - 100 + 8
        elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            if code == 38:
                state.fg = codes[i + 2]
            else:
                state.bg = codes[i + 2]
            i += 2
        elif code in (38, 48) and i + 1 < len(codes) and codes[i + 1] == 2:
            i += 4  # true colour: not used by the program
        i += 1
    return state


class TmuxSession:
    """A command running in a pane of its own tmux server.

    command: argv list, or a shell command string (run with sh -c).
    term: TERM inside the pane; locale: LANG inside the pane (LC_ALL and
    LC_CTYPE are removed). gate=True holds the command until `release()`, so
    that `record()` can start before the command writes anything.
    """

    def __init__(self, command: Union[str, Sequence[str]], *, width: int = 80, height: int = 25,
                 term: str = "xterm-256color", locale: str = "C.UTF-8", gate: bool = False,
                 env: Optional[dict] = None):
        if not tmux_available():
            raise RuntimeError("tmux is not installed")
        self.width = width
        self.height = height
        self.socket = "quorbis-e2e-%d-%s" % (os.getpid(), uuid.uuid4().hex[:12])
        self.target = "e2e"
        self.workdir = tempfile.mkdtemp(prefix="quorbis-e2e-")
        shell_command = command if isinstance(command, str) else shlex.join(command)
        settings = " ".join("%s=%s" % (key, shlex.quote(value))
                            for key, value in (env or {}).items())
        self._status_file = os.path.join(self.workdir, "status")
        self._gate = os.path.join(self.workdir, "gate") if gate else None
        # The pane's shell runs the command, notes its exit status and then
        # stays, so the screen stays as the command left it.
        inner = "env -u LC_ALL -u LC_CTYPE TERM=%s LANG=%s %s sh -c %s; echo $? > %s; exec sleep 86400" % (
            shlex.quote(term), shlex.quote(locale), settings, shlex.quote(shell_command),
            shlex.quote(self._status_file))
        if gate:
            os.mkfifo(self._gate)
            inner = "read _ < %s; %s" % (shlex.quote(self._gate), inner)
        self._started = False
        self._tmux("-f", "/dev/null", "start-server", ";",
                   "set-option", "-g", "status", "off", ";",
                   "new-session", "-d", "-x", str(width), "-y", str(height),
                   "-s", self.target, "sh -c " + shlex.quote(inner))
        self._started = True

    # -- lifetime -------------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()

    def kill(self):
        """Stop the tmux server (and with it the pane's processes)."""
        if self._started:
            self._started = False
            subprocess.run([TMUX, "-L", self.socket, "kill-server"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.workdir, ignore_errors=True)

    def _tmux(self, *args: str) -> str:
        environment = dict(os.environ, LANG="C.UTF-8")
        environment.pop("TMUX", None)
        environment.pop("LC_ALL", None)
        result = subprocess.run([TMUX, "-L", self.socket] + list(args), env=environment,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if result.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), result.stderr.decode().strip()))
        return result.stdout.decode("utf-8", "replace")

    # -- input ----------------------------------------------------------

    def send_keys(self, *keys: str):
        """tmux key names: "Left", "C-Left", "F1", "BSpace", "Enter", "Escape",
        "IC" (Insert), "M-a" (Alt-a), or plain characters."""
        self._tmux("send-keys", "-t", self.target, *keys)

    def send_text(self, text: str):
        """Types the text literally (UTF-8)."""
        self._tmux("send-keys", "-t", self.target, "-l", text)

    def release(self, timeout: float = 5.0):
        """Lets a gated command start."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                gate = os.open(self._gate, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError:  # the pane's shell has not opened the gate yet
                if time.monotonic() > deadline:
                    raise Timeout("the pane's shell did not start")
                time.sleep(0.01)
        os.write(gate, b"\n")
        os.close(gate)

    def resize(self, width: int, height: int):
        self._tmux("resize-window", "-t", self.target, "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    # -- output ---------------------------------------------------------

    def record(self) -> str:
        """Starts saving every byte the pane's program writes; returns the
        file's path (read it with `recorded()`)."""
        path = os.path.join(self.workdir, "output.bin")
        self._tmux("pipe-pane", "-o", "-t", self.target, "cat >> " + shlex.quote(path))
        return path

    def recorded(self) -> bytes:
        path = os.path.join(self.workdir, "output.bin")
        try:
            with open(path, "rb") as stream:
                return stream.read()
        except FileNotFoundError:
            return b""

    def recorded_settled(self, quiet: float = 0.3, timeout: float = 10.0) -> bytes:
        """What `recorded()` holds once nothing more has arrived for `quiet`
        seconds: the pipe's reader may still be copying bytes the program wrote
        before the screen showed them, most of all on a loaded machine."""
        deadline = time.monotonic() + timeout
        output = self.recorded()
        while time.monotonic() < deadline:
            time.sleep(quiet)
            later = self.recorded()
            if later == output:
                break
            output = later
        return output

    def lines(self) -> List[str]:
        """The screen as text, one string per row, without trailing blanks."""
        text = self._tmux("capture-pane", "-p", "-t", self.target)
        rows = text.split("\n")[: self.height]
        return [row.rstrip() for row in rows] + [""] * (self.height - len(rows))

    def cells(self) -> List[List[Cell]]:
        return parse_cells(self._tmux("capture-pane", "-p", "-e", "-N", "-t", self.target),
                           self.width, self.height)

    def text_at(self, row: int, column: int, length: int) -> str:
        line = self.lines()[row - 1].ljust(column - 1 + length)
        return line[column - 1: column - 1 + length]

    def cursor(self):
        """(row, column, visible) of the pane's cursor."""
        x, y, flag = self._tmux("display-message", "-p", "-t", self.target,
                                "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(y) + 1, int(x) + 1, flag == "1"

    def title(self) -> str:
        """The pane's title, which a program sets with an OSC sequence."""
        return self._tmux("display-message", "-p", "-t", self.target, "#{pane_title}").strip()

    def pane_pid(self) -> int:
        return int(self._tmux("display-message", "-p", "-t", self.target, "#{pane_pid}"))

    def exit_status(self) -> Optional[int]:
        """The command's exit status once it has ended, else None."""
        try:
            with open(self._status_file) as status:
                text = status.read().strip()
        except FileNotFoundError:
            return None
        return int(text) if text else None

    # -- waiting --------------------------------------------------------

    def wait_until(self, condition: Callable[[], bool], what: str, timeout: float = 5.0):
        deadline = time.monotonic() + timeout
        while True:
            if condition():
                return
            if time.monotonic() > deadline:
                raise Timeout("timed out waiting for %s; screen:\n%s" % (what, self.screen_text()))
            time.sleep(0.02)

    def wait_for(self, text: str, timeout: float = 5.0) -> List[str]:
        """Waits until `text` shows somewhere on the screen; returns the lines."""
        found = []

        def shows():
            found[:] = self.lines()
            return any(text in line for line in found)

        self.wait_until(shows, repr(text), timeout)
        return found

    def screen_text(self) -> str:
        try:
            return "\n".join("%2d|%s" % (n + 1, line) for n, line in enumerate(self.lines()))
        except RuntimeError as error:
            return str(error)


def descendants_named(pid: int, name: str) -> List[int]:
    """Process ids of the processes below `pid` whose command name is `name`."""
    parents = {}
    names = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read()
        except OSError:
            continue
        names[int(entry)] = fields[fields.index("(") + 1: fields.rindex(")")]
        parents[int(entry)] = int(fields[fields.rindex(")") + 2:].split()[1])

    def below(process):
        while process in parents and process != pid:
            process = parents[process]
        return process == pid

    return [process for process, command in names.items()
            if command == name[:15] and process != pid and below(process)]
