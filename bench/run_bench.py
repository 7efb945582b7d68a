#!/usr/bin/env python3
"""Runs every benchmark of Quorbis and prints one table.

Usage: run_bench.py BUILD_DIR

The C++ benchmarks (quorbis_bench, Google Benchmark) measure the file copy,
the save and the mass edit against their kernel-level baselines; the rest runs
the real binary in a pseudo-terminal on a board of 65,535 forums and measures
what a sysop's terminal receives, the CPU used while waiting, the peak memory
and the start-up time. Every figure is measured beside its baseline in the
same run and reported as a ratio.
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

RECORD_SIZE = 213
FORUMS = 65535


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

    # Start-up to the first page, then Q, against cp of the same file: the
    # median of five runs each.
    totals, first_pages, copies = [], [], []
    for _ in range(5):
        start = time.monotonic()
        program = PtyProgram([quorbis, board], board)
        program.read_until(b"Unchangeable")
        first_pages.append(time.monotonic() - start)
        program.send(b"Q\r")
        program.wait()
        totals.append(time.monotonic() - start)
        copy = os.path.join(board, "CP.DAT")
        start = time.monotonic()
        subprocess.run(["cp", os.path.join(board, "FORUM.DAT"), copy], check=True)
        copies.append(time.monotonic() - start)
        os.unlink(copy)
    rows.append(("start to first page and Q (s), cp as baseline", statistics.median(totals),
                 statistics.median(copies), 3.0, "x"))
    rows.append(("  of which to the first page (s)", statistics.median(first_pages), None, None, ""))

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
    rows.append(("peak RSS over %d pages (MiB)" % pages, peak_kib / 1024, None, 16, "MiB"))
    return rows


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


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-bench")
    medians = google_benchmarks(build)
    rows = []

    def pair(label, ours, baseline, target):
        if ours in medians and baseline in medians:
            rows.append((label, medians[ours], medians[baseline], target, "x"))

    pair("CopyFile, 65,535 forums (ms)", "BM_CopyFile", "BM_CopyFileRangeBaseline", 1.2)
    pair("save (safe replace) (ms)", "BM_SafeReplace/0", "BM_SaveBaseline", 1.2)
    pair("save keeping 3 backups (ms)", "BM_SafeReplace/3", "BM_SaveBaseline", 1.05)
    pair("mass edit of one flag, 65,535 forums (ms)", "BM_MassEditFlag",
         "BM_MassEditFlagBaseline", 1.3)
    pair("draw one full page (us)", "BM_DrawPage", "BM_DrawPageBaseline", None)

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
        rows += pty_figures(quorbis, board)

    print()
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


if __name__ == "__main__":
    main()
