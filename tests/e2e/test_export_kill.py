"""An export killed at each of its steps, by strace's fault injection: the
output is its old content or the whole new one, never a part, and what the
killed export left beside it is gone after the next export into that
directory. Skipped, saying so, where strace is missing or cannot trace."""
import os
import shutil
import subprocess
import unittest

from journeys import PROGRAM, Workspace, read


# The leak check of a sanitized build cannot run under ptrace.
TRACED_ENV = dict(os.environ, ASAN_OPTIONS=":".join(
    filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"])))


def strace_works():
    if shutil.which("strace") is None:
        return False
    probe = subprocess.run(["strace", "-o", os.devnull, "true"], capture_output=True, timeout=30)
    return probe.returncode == 0


@unittest.skipUnless(strace_works(), "strace is missing or cannot trace here")
class ExportKilled(unittest.TestCase):
    def setUp(self):
        # A demo board, an empty directory for the output, and the export it must hold.
        ws = Workspace(self)
        self.board = ws.demo_board()
        self.out = ws.path("out")
        os.makedirs(self.out)
        self.target = os.path.join(self.out, "forums.csv")
        self.expected = subprocess.run([PROGRAM, "export", "--board", self.board],
                                       capture_output=True, check=True, timeout=60).stdout

    def test_a_kill_at_any_step_leaves_the_old_output_and_nothing_for_good(self):
        board, out, target, expected = self.board, self.out, self.target, self.expected
        # The steps: the text written, the flush, the naming link, and, where
        # an output is replaced, the rename (a new one is put in place by the
        # link itself).
        steps = ["write", "fsync", "linkat", "rename,renameat,renameat2"]
        for existed in (True, False):
            for step in steps if existed else steps[:3]:
                with self.subTest(step=step, existed=existed):
                    if existed:
                        with open(target, "wb") as f:
                            f.write(b"the old export\n")
                    elif os.path.exists(target):
                        os.remove(target)
                    killed = subprocess.run(
                        ["strace", "-f", "-o", os.devnull, "-e", "inject=%s:signal=KILL" % step,
                         PROGRAM, "export", "--board", board, "--output", target],
                        capture_output=True, timeout=60, env=TRACED_ENV)
                    self.assertNotEqual(killed.returncode, 0, killed.stderr)
                    if existed:
                        self.assertEqual(read(target), b"the old export\n")
                    else:
                        self.assertFalse(os.path.exists(target))
                    # At most the named new file, whole, that the rename was to take.
                    left = [name for name in os.listdir(out) if name != "forums.csv"]
                    self.assertLessEqual(len(left), 1, left)
                    for name in left:
                        self.assertTrue(name.startswith(".forums.csv.part-"), name)
                        self.assertEqual(read(os.path.join(out, name)), expected)
                    done = subprocess.run([PROGRAM, "export", "--board", board, "--output",
                                           target], capture_output=True, timeout=60)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(os.listdir(out), ["forums.csv"])
                    self.assertEqual(read(target), expected)

    def test_where_the_unnamed_file_cannot_be_linked_it_is_copied_to_a_named_one(self):
        board, out, target, expected = self.board, self.out, self.target, self.expected
        for existed in (False, True):
            with self.subTest(existed=existed):
                run = subprocess.run(
                    ["strace", "-f", "-o", os.devnull, "-e", "inject=linkat:error=EPERM",
                     PROGRAM, "export", "--board", board, "--output", target],
                    capture_output=True, timeout=60, env=TRACED_ENV)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(read(target), expected)
                self.assertEqual(os.listdir(out), ["forums.csv"])


if __name__ == "__main__":
    unittest.main()
