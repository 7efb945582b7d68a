"""The program ended by a signal from another process: the terminal's modes
are back (echo and canonical input, as stty in the pane reports them), the
forum data file is as it was, and the exit status is 128 + the signal.
SIGTERM, SIGHUP, SIGINT and SIGQUIT end it at the command line, in the edit
dialog and at the save question; every other signal whose default action
ends a process (those of faults and of abort too, when another process sends
them) ends it so at the command line.

Every case runs in a tmux server of its own, several at once.
"""

import os
import signal
import sys
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qemu_skips  # noqa: E402
import tmux_harness  # noqa: E402
from journeys import ProgramBoard, record  # noqa: E402
from tmux_harness import built, descendants_named  # noqa: E402

PROGRAM = built("quorbis")
COMMAND_LINE = " Enter Forum Number(s) [#] or [#,#] or [#-#] [P]rev Pg [Q]uit [Enter] = Next Pg"
SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT]
# Every other signal that ends a process unless it is handled.
OTHER_SIGNALS = [getattr(signal, name) for name in (
    "SIGUSR1", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGVTALRM", "SIGPROF", "SIGXCPU", "SIGXFSZ",
    "SIGIO", "SIGPWR", "SIGSTKFLT", "SIGSEGV", "SIGBUS", "SIGILL", "SIGFPE", "SIGTRAP",
    "SIGSYS", "SIGABRT", "SIGRTMIN", "SIGRTMAX") if hasattr(signal, name)]


def to_command_line(tmux):
    tmux.wait_until(lambda: tmux.lines()[20] == COMMAND_LINE, "the command line")


def to_edit_dialog(tmux):
    to_command_line(tmux)
    tmux.send_text("3")
    tmux.send_keys("Enter")
    tmux.wait_for("Enter Flag To Edit [A-P]")


def to_save_question(tmux):
    to_command_line(tmux)
    for keys in ("3", "b", "y"):
        tmux.send_text(keys)
        tmux.send_keys("Enter")
    tmux.wait_until(lambda: tmux.lines()[11][35:36] == "Y", "the edit in the list")
    tmux.send_text("Q")
    tmux.send_keys("Enter")
    tmux.wait_for("Save New FORUM.DAT? [Y/N]")


PLACES = {"command line": to_command_line, "edit dialog": to_edit_dialog,
          "save question": to_save_question}


def run_case(root, place, signo):
    """One run ended by `signo` at `place`; what the test checks, as a dict."""
    board = ProgramBoard(root, [record(n) for n in (1, 2, 3)])
    before = board.stamp()
    with board.session() as tmux:
        PLACES[place](tmux)
        processes = descendants_named(tmux.pane_pid(), "quorbis")
        if len(processes) != 1:
            return {"error": "program processes: %r" % processes}
        os.kill(processes[0], signo)
        deadline = time.monotonic() + 5
        while tmux.exit_status() is None and time.monotonic() < deadline:
            time.sleep(0.02)
        return {"status": tmux.exit_status(), "modes": board.modes(),
                "unchanged": board.stamp() == before, "screen": tmux.screen_text()}


@unittest.skipUnless(tmux_harness.tmux_available(), "tmux is not installed")
@unittest.skipUnless(os.access(PROGRAM, os.X_OK), "the program is not built")
class SignalTest(unittest.TestCase):
    def test_a_signal_restores_the_terminal_and_leaves_the_forum_data_alone(self):
        skipped = {signo: qemu_skips.reason("e2e.test_signals", signal.Signals(signo).name)
                   for signo in SIGNALS + OTHER_SIGNALS}
        cases = [(place, signo) for place in PLACES for signo in SIGNALS if not skipped[signo]]
        cases += [("command line", signo) for signo in OTHER_SIGNALS if not skipped[signo]]
        for signo, reason in skipped.items():
            if reason:
                with self.subTest(signal=signal.Signals(signo).name):
                    self.skipTest(reason)
        with tempfile.TemporaryDirectory(prefix="quorbis-signals-") as root:
            with ThreadPoolExecutor(max_workers=12) as pool:
                futures = {case: pool.submit(run_case, os.path.join(root, "%d" % n), *case)
                           for n, case in enumerate(cases)}
            for (place, signo), future in futures.items():
                with self.subTest(place=place, signal=signal.Signals(signo).name):
                    result = future.result()
                    self.assertNotIn("error", result)
                    self.assertEqual(result["status"], 128 + signo, result["screen"])
                    for mode in ("echo", "icanon", "isig", "icrnl", "opost", "MODES-SAME"):
                        self.assertIn(mode, result["modes"])
                    self.assertTrue(result["unchanged"], "forum data file changed")


if __name__ == "__main__":
    unittest.main()
