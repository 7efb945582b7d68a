#!/usr/bin/env python3
"""Runs every benchmark of Quorbis and prints its tables.

Usage: run_bench.py BUILD_DIR

The C++ benchmarks (quorbis_bench, Google Benchmark) measure the file copy,
the save and the mass edit against their kernel-level baselines; the real
binary runs in a pseudo-terminal on a board of 65,535 forums for what a
sysop's terminal receives, the CPU used while waiting and the peak memory, and
for start-up and the save beside a floor program (bench/startup_floor.cpp, the
least any program must do for them) and cp. The screen bytes come from the
screens of a scripted run over the demo board (quorbis_screens): for each
transition and terminal type, what the frame writer sends (quorbis_screen_bytes),
what a curses program drawing the same screens sends (quorbis_ncurses_peer), the
shortest encoding a search finds and a lower bound. Every figure is measured
beside its baseline in the same run and reported as a ratio.
"""

import json
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import tools_bench  # noqa: E402  (the command-line tools' rows, beside this file)

RECORD_SIZE = 213
FORUMS = 65535

# The terminal types of the screen-bytes table, and its targets: within this
# much of the best encoding found, and never above the curses peer.
SCREEN_TERMS = ("xterm-256color", "screen-256color", "linux", "putty-256color")
# The transitions shown at 80x24 as well: page moves, and the window of a
# 24-row terminal moving to rows 2-25 and back.
WINDOW_TERM = "xterm-256color"
WINDOW_TRANSITIONS = ("Enter: next page", "P Enter: previous page", "a line on row 25",
                      "row 25 blank again")
BEST_RATIO_TARGET = 1.10


def make_board(directory, forums=FORUMS):
    """VIVEDI.CNF and FORUM.DAT of `forums` default records in `directory`."""
    config = bytearray(b"x" * 1024)
    config[77:85] = b"FORUM   "
    config[232:257] = b".".ljust(25)  # the forum data file lies in the current directory
    config[613:615] = struct.pack("<H", forums)
    record = bytearray(RECORD_SIZE)
    for offset, width in ((21, 30), (52, 30), (83, 30), (126, 8), (137, 8), (178, 3)):
        record[offset:offset + width] = b" " * width
    for offset in (114, 116, 118, 120, 122, 124, 135, 146, 148, 150, 152, 154, 156, 158, 160, 199):
        record[offset] = ord("N")
    with open(os.path.join(directory, "FORUM.DAT"), "wb") as out:
        for n in range(1, forums + 1):
            name = ("Forum %d" % n).encode().ljust(20)
            record[0:20] = name
            out.write(record)
    return config


class PtyProgram:
    """The real binary in a pseudo-terminal of 80x25."""

    def __init__(self, argv, cwd):
        self.started = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(cwd)
            env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
            os.execve(argv[0], argv, env)
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.output = bytearray()

    def read_until_quiet(self, quiet=0.4, limit=30.0, until=None):
        """Reads output until nothing arrives for `quiet` seconds (and, when
        given, `until` has been seen). Returns the bytes read."""
        got = bytearray()
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                if until is None or until in got:
                    break
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
        self.output += got
        return bytes(got)

    def read_until(self, pattern, limit=30.0):
        """Reads output until `pattern` has arrived; returns at once then."""
        got = bytearray()
        deadline = time.monotonic() + limit
        while pattern not in got:
            if time.monotonic() > deadline:
                raise RuntimeError("%r never arrived" % pattern)
            ready, _, _ = select.select([self.fd], [], [], 0.5)
            if ready:
                got += os.read(self.fd, 65536)
        self.output += got
        return bytes(got)

    def send(self, data):
        os.write(self.fd, data)

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def peak_kib(self):
        """Peak resident memory so far (VmHWM). Read from /proc rather than
        from wait4, whose figure also counts the forked Python before exec."""
        with open("/proc/%d/status" % self.pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise RuntimeError("no VmHWM")

    def wait(self):
        """Reads the output to its end and waits for the program to end;
        returns the peak resident memory in KiB."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], 0.5)
            if not ready:
                continue
            try:
                if not os.read(self.fd, 65536):
                    break
            except OSError:  # the terminal's other side is gone: the program ended
                break
        else:
            os.kill(self.pid, signal.SIGKILL)
            raise RuntimeError("the program did not end")
        _, _, usage = os.wait4(self.pid, 0)
        os.close(self.fd)
        return usage.ru_maxrss


def changed_cells(quorbis, board, keys):
    """Cells that differ on screen before and after `keys`, seen through tmux."""
    try:
        import tmux_harness
    except ImportError:
        return None
    if not tmux_harness.tmux_available():
        return None
    import shlex
    command = "cd %s && exec %s %s" % (shlex.quote(board), shlex.quote(quorbis), shlex.quote(board))
    with tmux_harness.TmuxSession(command) as session:
        session.wait_for("Unchangeable")
        before = session.cells()
        session.send_keys(*keys)
        session.wait_until(lambda: session.cells() != before, "the screen to change")
        settled = session.cells()
        session.wait_until(lambda: session.cells() == settled, "the screen to settle")
        after = session.cells()
        session.send_keys("Q", "Enter")
    return sum(1 for row_a, row_b in zip(before, after) for a, b in zip(row_a, row_b) if a != b)


def pty_figures(quorbis, board):
    rows = []

    # The cells each update changes, seen through tmux (one program at a time:
    # they share the working copy beside the program).
    cells = {name: changed_cells(quorbis, board, [key]) for name, key in
             (("Enter", "Enter"), ("TAB", "Tab"))}

    # Output per update, and CPU while waiting at the command line.
    program = PtyProgram([quorbis, board], board)
    program.read_until_quiet(until=b"Unchangeable")
    for name, keys, label in (("Enter", b"\r", "Enter: next page"),
                              ("TAB", b"\t", "TAB: next display")):
        program.send(keys)
        sent = len(program.read_until_quiet())
        changed = cells[name]
        limit = None if changed is None else 2 * changed + 40
        rows.append(("bytes sent, %s (vs cells changed)" % label, sent, changed, limit, "bytes"))
    program.send(b"1")
    typed = len(program.read_until_quiet())
    rows.append(("bytes sent, one typed character", typed, None, 16, "bytes"))
    program.send(b"\x08")
    program.read_until_quiet()
    before = program.cpu_seconds()
    time.sleep(5)
    waited = program.cpu_seconds() - before
    rows.append(("CPU while waiting 5 s (s)", waited, 0.0, 0.0, "s"))
    program.send(b"Q\r")
    program.wait()

    # Peak memory while listing all 6,554 pages.
    program = PtyProgram([quorbis, board], board)
    program.read_until_quiet(until=b"Unchangeable")
    pages = (FORUMS + 9) // 10
    for sent in range(0, pages, 50):
        program.send(b"\r" * min(50, pages - sent))
        program.read_until_quiet(quiet=0.01, limit=2.0)
    program.read_until_quiet()
    peak_kib = program.peak_kib()
    program.send(b"Q\r")
    program.wait()
    rows.append(("peak RSS over %d pages (MiB)" % pages, peak_kib / 1024, None, 6, "MiB"))
    return rows


# The undo history's memory: a mass edit of the longest path the field takes
# (30 characters, 31 bytes written) over every forum keeps 31 bytes a forum.
HISTORY_TARGET_MIB = 4
HISTORY_PATH = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"


def history_rows(quorbis, board):
    """The peak memory the mass edit adds, with its history, over the peak
    before it; then what the review of its 65,535 changes adds over that.
    The undo takes it all back, so that Q ends the run without the save
    question and the board stays as it was made."""
    os.makedirs(os.path.join(board, HISTORY_PATH), exist_ok=True)
    program = PtyProgram([quorbis, board], board)
    program.read_until_quiet(until=b"Unchangeable")
    for _ in range(3):  # to the display of the forum directory path
        program.send(b"\t")
        program.read_until_quiet(quiet=0.1)
    before = program.peak_kib()
    program.send(b"1-%d\r" % FORUMS)
    program.read_until(b"Abort")
    program.send(b"A\r")
    program.read_until(b"No Change")
    program.send(HISTORY_PATH.encode() + b"\r")
    program.read_until(b"Forum Number", limit=120)
    edited = program.peak_kib()
    program.send(b"=\r")
    program.read_until(b"Unsaved Changes")
    program.read_until_quiet(quiet=0.1)
    reviewed = program.peak_kib()
    program.send(b"x")
    program.read_until_quiet(quiet=0.1)
    program.send(b"U\r")
    program.read_until(b"Undone", limit=120)
    program.send(b"Q\r")
    program.wait()
    os.rmdir(os.path.join(board, HISTORY_PATH))
    return [
        ("RSS added by a path mass edit, 65,535 forums (MiB)", (edited - before) / 1024, None,
         HISTORY_TARGET_MIB, "MiB"),
        ("RSS added by = over those changes (MiB)", (reviewed - edited) / 1024, None, None,
         "MiB"),
    ]


# Start-up and the save against the floor program (bench/startup_floor.cpp)
# and cp, each the median of interleaved runs in the pty.
STARTUP_RUNS = 15
STARTUP_FLOOR_TARGET = 1.25  # to the first page, over the floor program
SAVE_TARGET = 1.05           # Y to exit, over cp + fsync + rename
SAVE_QUESTION = b"Save New FORUM.DAT?"


def _first_page_and_quit(argv, board):
    """Milliseconds to the first page and to the end after Q."""
    program = PtyProgram(argv, board)
    program.read_until(b"Unchangeable")
    first = time.monotonic() - program.started
    program.send(b"Q\r")
    program.wait()
    return 1000 * first, 1000 * (time.monotonic() - program.started)


def _seconds_of(action):
    start = time.monotonic()
    action()
    return 1000 * (time.monotonic() - start)


def startup_and_save_rows(build, quorbis, board, work):
    """Rows for print_startup_and_save. Start-up: ours (a leftover working
    copy of the last run in place, as every run but the first finds it), the
    floor program (exec, the copy, ten records read, the bytes of our first
    frame), and cp of the forum data file. The save, from the Y of the save
    question to the end of the program: ours (keeping 3 numbered backups, the
    default), the floor program's copy + fsync + rename, and cp + fsync +
    rename by hand."""
    floor = os.path.join(build, "quorbis_startup_floor")
    forum_data = os.path.join(board, "FORUM.DAT")
    floor_copy = os.path.join(board, "FLOOR.DAT")
    frame_file = os.path.join(work, "first-frame.bin")
    floor_argv = [floor, forum_data, floor_copy, frame_file]

    # The floor sends the very bytes of our first frame.
    program = PtyProgram([quorbis, board], board)
    frame = program.read_until_quiet(until=b"Unchangeable")
    program.send(b"Q\r")
    program.wait()
    with open(frame_file, "wb") as out:
        out.write(frame)

    def floor_run(save):
        program = PtyProgram(floor_argv, board)
        program.read_until(b"Unchangeable")
        first = time.monotonic() - program.started
        if save:
            os.sync()
        start = time.monotonic()
        program.send(b"Y\r" if save else b"Q\r")
        program.wait()
        os.unlink(floor_copy)
        return 1000 * first, 1000 * (time.monotonic() - start), \
            1000 * (time.monotonic() - program.started)

    def cp():
        subprocess.run(["cp", forum_data, os.path.join(board, "CP.DAT")], check=True)

    first = {"ours": [], "floor": [], "cp": []}
    total = {"ours": [], "floor": []}
    for run in range(STARTUP_RUNS):
        order = ["ours", "floor", "cp"]
        for name in order[run % 3:] + order[:run % 3]:
            # Each from the same state: what the one before wrote is on the
            # disk (as the last run's working copy is when a sysop starts).
            os.sync()
            if name == "ours":
                ours_first, ours_total = _first_page_and_quit([quorbis, board], board)
                first["ours"].append(ours_first)
                total["ours"].append(ours_total)
            elif name == "floor":
                floor_first, _, floor_total = floor_run(save=False)
                first["floor"].append(floor_first)
                total["floor"].append(floor_total)
            else:
                first["cp"].append(_seconds_of(cp))
                os.unlink(os.path.join(board, "CP.DAT"))

    saves = []

    def ours_save():
        # Forum 3's item B, Y and N in turn, so that there is always a change.
        value = b"y" if len(saves) % 2 == 0 else b"n"
        saves.append(value)
        program = PtyProgram([quorbis, board], board)
        program.read_until(b"Unchangeable")
        program.send(b"3\rb\r" + value + b"\rQ\r")
        program.read_until(SAVE_QUESTION)
        # A session's working copy is on the disk by the time of its save.
        os.sync()
        start = time.monotonic()
        program.send(b"Y\r")
        program.wait()
        return 1000 * (time.monotonic() - start)

    def cp_fsync_rename():
        temporary = os.path.join(board, "CP.DAT")
        subprocess.run(["cp", os.path.join(board, "TMPFORUM.DAT"), temporary], check=True)
        fd = os.open(temporary, os.O_RDONLY)
        os.fsync(fd)
        os.close(fd)
        os.rename(temporary, forum_data)

    # Three saves first, so that every measured one drops its oldest backup.
    for _ in range(3):
        ours_save()
    save = {"ours": [], "floor": [], "cp": []}
    for run in range(STARTUP_RUNS):
        order = ["ours", "floor", "cp"]
        for name in order[run % 3:] + order[:run % 3]:
            if name == "ours":
                save["ours"].append(ours_save())
            elif name == "floor":
                save["floor"].append(floor_run(save=True)[1])
            else:
                os.sync()
                save["cp"].append(_seconds_of(cp_fsync_rename))

    # The board as it was made, for the figures that follow.
    for name in os.listdir(board):
        if name.startswith("FORUM.B0"):
            os.unlink(os.path.join(board, name))
    with open(os.path.join(board, "VIVEDI.CNF"), "wb") as config:
        config.write(make_board(board))

    median = statistics.median
    return [
        ("start to first page (ms)", median(first["ours"]), median(first["floor"]),
         median(first["cp"]), ("floor", STARTUP_FLOOR_TARGET)),
        ("start to first page and Q (ms)", median(total["ours"]), median(total["floor"]),
         median(first["cp"]), ("cp", 3.0)),
        ("save, Y to exit, 3 backups (ms); cp: cp + fsync + rename", median(save["ours"]),
         median(save["floor"]), median(save["cp"]), ("cp", SAVE_TARGET)),
    ]


def google_benchmarks(build):
    binary = os.path.join(build, "quorbis_bench")
    result = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=8",
                             "--benchmark_enable_random_interleaving=true",
                             "--benchmark_report_aggregates_only=true"],
                            check=True, capture_output=True, text=True)
    medians = {}
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            medians[entry["run_name"]] = entry["real_time"]  # milliseconds
    return medians


def screen_byte_rows(build):
    """(term, transition, ours, ncurses, best, floor, microseconds) for every
    transition of the scripted run on every terminal type of SCREEN_TERMS, and
    (transition, ours at 80x25, ours at 80x24, the window's first row) for
    WINDOW_TRANSITIONS on WINDOW_TERM."""
    rows = []
    window_rows = []
    with tempfile.TemporaryDirectory(prefix="quorbis-screens-") as work:
        subprocess.run([os.path.join(build, "make_demo_board"), work], check=True,
                       stdout=subprocess.DEVNULL)
        dump = os.path.join(work, "screens.txt")
        subprocess.run([os.path.join(build, "quorbis_screens"), os.path.join(work, "C", "ORV"),
                        dump], check=True)
        for term in SCREEN_TERMS:
            if subprocess.run(["infocmp", term], capture_output=True).returncode != 0:
                rows.append((term, "(terminal type not installed)", None, None, None, None, None))
                continue
            ours = subprocess.run([os.path.join(build, "quorbis_screen_bytes"), dump, term],
                                  capture_output=True, text=True)
            if ours.returncode != 0:
                sys.stderr.write(ours.stderr)
                raise RuntimeError("an encoding for %s does not show the screen" % term)
            peer = subprocess.run([os.path.join(build, "quorbis_ncurses_peer"), dump, term],
                                  check=True, capture_output=True, text=True)
            curses = {entry["name"]: entry["bytes"] for entry in map(json.loads,
                                                                     peer.stdout.splitlines())}
            for entry in map(json.loads, ours.stdout.splitlines()):
                rows.append((term, entry["name"], entry["bytes"], curses.get(entry["name"]),
                             entry["best"], entry["floor"], entry["us"]))
        by_rows = {}
        for height in (25, 24):
            result = subprocess.run([os.path.join(build, "quorbis_screen_bytes"), dump, WINDOW_TERM,
                                     "--rows", str(height)], capture_output=True, text=True)
            if result.returncode != 0:
                sys.stderr.write(result.stderr)
                raise RuntimeError("an encoding at %d rows does not show the screen" % height)
            by_rows[height] = {entry["name"]: entry for entry in map(json.loads,
                                                                     result.stdout.splitlines())}
        for name in WINDOW_TRANSITIONS:
            short = by_rows[24][name]
            window_rows.append((name, by_rows[25][name]["bytes"], short["bytes"],
                                short["first_row"]))
    return rows, window_rows


def print_window_bytes(rows):
    print()
    print("Screen bytes at 80x24 (demo board, UTF-8, TERM=%s): ours at 80x25 and at 80x24, and the"
          % WINDOW_TERM)
    print("screen's rows the 80x24 terminal shows afterwards")
    print("%-34s %8s %8s %8s" % ("transition", "80x25", "80x24", "rows"))
    for name, full, short, first in rows:
        print("%-34s %8d %8d %8s" % (name, full, short, "%d-%d" % (first, first + 23)))


def print_screen_bytes(rows):
    print()
    print("Screen bytes per transition (demo board, 80x25, UTF-8): ours, the curses peer (its start")
    print("not counted), the best encoding found, ours / best, a lower bound, and our CPU per update")
    print("(the first frame by a new writer, as at start-up)")
    print("%-16s %-34s %6s %7s %6s %7s %6s %8s %s" % ("TERM", "transition", "ours", "ncurses",
                                                   "best", "ratio", "floor", "us", "target"))
    missed = 0
    for term, name, ours, curses, best, floor, micros in rows:
        if ours is None:
            print("%-16s %s" % (term, name))
            continue
        ratio = ours / best if best else 1.0
        met = ratio <= BEST_RATIO_TARGET + 1e-9 and (curses is None or ours <= curses)
        missed += not met
        print("%-16s %-34s %6d %7s %6d %6.3fx %6d %8.1f %s" % (
            term, name, ours, "" if curses is None else curses, best, ratio, floor, micros,
            "ok" if met else "MISSED"))
    print("target: ours <= %.2fx best and <= ncurses on every row: %s" % (
        BEST_RATIO_TARGET, "ok" if missed == 0 else "%d MISSED" % missed))


def print_figures(title, rows):
    print()
    print(title)
    print("%-50s %10s %10s %10s %12s" % ("figure", "ours", "baseline", "ratio", "target"))
    for label, ours, baseline, target, unit in rows:
        ratio = ""
        if unit == "x" and baseline:
            ratio = "%.2fx" % (ours / baseline)
        elif unit == "bytes" and baseline:
            ratio = "%.2f/cell" % (ours / baseline)
        met = ""
        if target is not None:
            value = ours / baseline if unit == "x" and baseline else ours
            met = " ok" if value <= target + 1e-9 else " MISSED"
        target_text = "" if target is None else (
            ("<=%gx" % target if unit == "x" else "<=%g" % target) + met)
        baseline_text = "" if baseline is None else "%.3f" % baseline
        print("%-50s %10.3f %10s %10s %12s" % (label, ours, baseline_text, ratio, target_text))


def print_startup_and_save(rows):
    """Rows of (label, ours, floor, cp, (over, target) or None): start-up and
    the save against the floor program and cp; the target is a ratio of ours
    over the floor or over cp. A figure not measured prints as '-'."""
    print()
    print("Start-up and save (65,535 forums, pty; save in-process where so marked): ours, the")
    print("floor program, cp (for the save: cp + fsync + rename)")
    print("%-58s %8s %8s %8s %8s %8s %16s" % ("figure", "ours", "floor", "cp", "/floor", "/cp",
                                              "target"))
    missed = 0
    for label, ours, floor, copy, target in rows:
        def text(value):
            return "-" if value is None else "%.3f" % value

        def ratio(baseline):
            return "" if not baseline else "%.2fx" % (ours / baseline)
        target_text = ""
        if target is not None:
            over, limit = target
            baseline = floor if over == "floor" else copy
            if baseline:
                met = ours / baseline <= limit + 1e-9
                missed += not met
                target_text = "<=%gx %s %s" % (limit, over, "ok" if met else "MISSED")
        print("%-58s %8s %8s %8s %8s %8s %16s" % (label, text(ours), text(floor), text(copy),
                                                  ratio(floor), ratio(copy), target_text))
    print("targets: %s" % ("all met" if missed == 0 else "%d MISSED" % missed))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-bench")
    medians = google_benchmarks(build)
    rows = []

    def pair(label, ours, baseline, target):
        if ours in medians and baseline in medians:
            rows.append((label, medians[ours], medians[baseline], target, "x"))

    pair("mass edit of one flag, 65,535 forums (ms)", "BM_MassEditFlag",
         "BM_MassEditFlagBaseline", 1.3)
    pair("the same, kept in the undo history (ms)", "BM_MassEditFlagWithHistory",
         "BM_MassEditFlagBaseline", 1.3)
    pair("draw one full page (us)", "BM_DrawPage", "BM_DrawPageBaseline", None)
    if "BM_FindNameHeldByNone" in medians:
        rows.append(("search by name, 65,535 forums, none found (ms)", medians["BM_FindNameHeldByNone"],
                     medians.get("BM_FindNameBaseline"), 10, "ms"))

    with tempfile.TemporaryDirectory(prefix="quorbis-bench-") as work:
        # The program keeps its working copy beside itself: run a copy of it.
        board = os.path.join(work, "board")
        program_dir = os.path.join(work, "program")
        os.mkdir(board)
        os.mkdir(program_dir)
        quorbis = os.path.join(program_dir, "quorbis")
        shutil.copy2(os.path.join(build, "quorbis"), quorbis)
        with open(os.path.join(board, "VIVEDI.CNF"), "wb") as config:
            config.write(make_board(board))
        startup_and_save = startup_and_save_rows(build, quorbis, board, work)
        terminal = pty_figures(quorbis, board)
        terminal += history_rows(quorbis, board)
        tools = tools_bench.tool_rows(quorbis, board, medians)

    # The save in-process (Google Benchmark): ours against the same copy, one
    # fsync and one rename (the cp column).
    for name, label, target in (("BM_SafeReplace/0", "save, in-process, no backup (ms)", 1.2),
                                ("BM_SafeReplace/3", "save, in-process, 3 backups (ms)", 1.05)):
        if name in medians and "BM_SaveBaseline" in medians:
            startup_and_save.append((label, medians[name], None, medians["BM_SaveBaseline"],
                                     ("cp", target)))
    print_startup_and_save(startup_and_save)
    print_figures("Files and editing (65,535 forums)", rows)
    print_figures("The real terminal (65,535 forums, pty, TERM=xterm-256color)", terminal)
    print_figures("The command-line tools (65,535 forums)", tools)
    screen_bytes, window_bytes = screen_byte_rows(build)
    print_screen_bytes(screen_bytes)
    print_window_bytes(window_bytes)


if __name__ == "__main__":
    main()
