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

    def send(self, data):
        os.write(self.fd, data)

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait(self):
        """Waits for the end; returns the peak resident memory in KiB."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                return usage.ru_maxrss
            self.read_until_quiet(quiet=0.05, limit=0.2)
        os.kill(self.pid, signal.SIGKILL)
        raise RuntimeError("the program did not end")


def changed_cells(quorbis, board, keys):
    """Cells that differ on screen before and after `keys`, seen through tmux."""
    try:
        import tmux_harness
    except ImportError:
        return None
    if shutil.which("tmux") is None:
        return None
    try:
        with tmux_harness.TmuxSession([quorbis, board]) as session:
            session.wait_for("Unchangeable")
            before = session.cells()
            session.send_keys(*keys)
            session.wait_for_change(before)
            after = session.cells()
    except Exception as error:  # the harness's own failure is no figure
        print("  (cell count unavailable: %s)" % error, file=sys.stderr)
        return None
    return sum(1 for a, b in zip(before, after) if a != b)


def pty_figures(build, board):
    quorbis = os.path.join(build, "quorbis")
    rows = []

    # Start-up to the first page, then Q, against cp of the same file.
    start = time.monotonic()
    program = PtyProgram([quorbis, board], board)
    program.read_until_quiet(until=b"Unchangeable", quiet=0.02)
    first_page = time.monotonic() - start
    program.send(b"Q")
    program.wait()
    ours = time.monotonic() - start
    cp_start = time.monotonic()
    subprocess.run(["cp", os.path.join(board, "FORUM.DAT"), os.path.join(board, "CP.DAT")],
                   check=True)
    cp_time = time.monotonic() - cp_start
    os.unlink(os.path.join(board, "CP.DAT"))
    rows.append(("start to first page and Q (s)", ours, cp_time, 3.0, "x"))
    rows.append(("  of which to the first page (s)", first_page, None, None, ""))

    # Output per update, and CPU while waiting at the command line.
    program = PtyProgram([quorbis, board], board)
    program.read_until_quiet(until=b"Unchangeable")
    for label, keys, tmux_keys in (("Enter: next page", b"\r", ["Enter"]),
                                   ("TAB: next display", b"\t", ["Tab"])):
        program.send(keys)
        sent = len(program.read_until_quiet())
        cells = changed_cells(quorbis, board, tmux_keys)
        limit = None if cells is None else 2 * cells + 40
        rows.append(("bytes sent, %s" % label, sent, cells, limit, "cells"))
    program.send(b"1")
    typed = len(program.read_until_quiet())
    rows.append(("bytes sent, one typed character", typed, None, 16, "bytes"))
    program.send(b"\x08")
    program.read_until_quiet()
    before = program.cpu_seconds()
    time.sleep(5)
    waited = program.cpu_seconds() - before
    rows.append(("CPU while waiting 5 s (s)", waited, 0.0, 0.0, "s"))
    program.send(b"Q")
    program.wait()

    # Peak memory while listing all 6,554 pages.
    program = PtyProgram([quorbis, board], board)
    program.read_until_quiet(until=b"Unchangeable")
    pages = (FORUMS + 9) // 10
    for _ in range(pages):
        program.send(b"\r")
        program.read_until_quiet(quiet=0.0005, limit=0.05)
    program.read_until_quiet()
    program.send(b"Q")
    peak_kib = program.wait()
    rows.append(("peak RSS over %d pages (MiB)" % pages, peak_kib / 1024, None, 16, "MiB"))
    return rows


def google_benchmarks(build):
    binary = os.path.join(build, "quorbis_bench")
    result = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=5",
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
    pair("save (safe replace) (ms)", "BM_SafeReplace", "BM_SaveBaseline", 1.2)
    pair("mass edit of one flag, 65,535 forums (ms)", "BM_MassEditFlag",
         "BM_MassEditFlagBaseline", 1.3)
    pair("draw one full page (ms)", "BM_DrawPage", "BM_DrawPageBaseline", None)

    with tempfile.TemporaryDirectory(prefix="quorbis-bench-") as board:
        with open(os.path.join(board, "VIVEDI.CNF"), "wb") as config:
            config.write(make_board(board))
        rows += pty_figures(build, board)

    print()
    print("%-44s %12s %12s %8s %8s" % ("figure", "ours", "baseline", "ratio", "target"))
    for label, ours, baseline, target, unit in rows:
        ratio = ""
        if unit == "x" and baseline:
            ratio = "%.2fx" % (ours / baseline)
        target_text = "" if target is None else (
            "<=%.1fx" % target if unit == "x" else "<=%g" % target)
        baseline_text = "" if baseline is None else "%.3f" % baseline
        print("%-44s %12.3f %12s %8s %8s" % (label, ours, baseline_text, ratio, target_text))


if __name__ == "__main__":
    main()
