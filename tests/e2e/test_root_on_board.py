"""The installed program run as root on the demo board given to the BBS
account (nobody, 65534): the tools and the editor reach only what that
account could reach itself. Skipped, saying so, when not run as root."""
import os
import subprocess
import unittest

from journeys import PROGRAM, Workspace, read, write

BBS = 65534


def quorbis(*args):
    result = subprocess.run([PROGRAM, *args], capture_output=True, timeout=60,
                            stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def give_to_bbs(top):
    os.lchown(top, BBS, BBS)
    for directory, names, files in os.walk(top):
        for name in names + files:
            os.lchown(os.path.join(directory, name), BBS, BBS)


@unittest.skipUnless(os.geteuid() == 0, "the rule is root's: run as root")
class RootOnBoard(unittest.TestCase):
    def setUp(self):
        self.ws = Workspace(self)
        os.chmod(self.ws.root, 0o755)
        self.board = self.ws.demo_board()
        give_to_bbs(self.board)
        self.private = self.ws.path("private")
        os.mkdir(self.private, 0o700)

    def test_a_planted_link_to_roots_file_is_neither_read_nor_written(self):
        victim = os.path.join(self.private, "victim")
        secret = b"ROOT PRIVATE " * 100
        write(victim, secret)
        os.chmod(victim, 0o600)
        forum_data = os.path.join(self.board, "FORUM.DAT")
        os.rename(forum_data, os.path.join(self.board, "REAL.DAT"))
        os.symlink(victim, forum_data)
        os.lchown(forum_data, BBS, BBS)
        for command in (["set", "1", "KeepUploadsPrivate=Y"], ["check"], ["export"]):
            with self.subTest(command[0]):
                status, out, err = quorbis(*command, "--board", self.board)
                self.assertEqual(status, 2, err)
                self.assertNotIn("ROOT PRIVATE", out + err)
                self.assertIn("Access denied (file access conflict or 'read only')", err)
                self.assertEqual(read(victim), secret)
                self.assertEqual(os.listdir(self.private), ["victim"])

    def test_a_board_every_account_can_write_is_refused_saying_so(self):
        os.chmod(self.board, 0o777)
        status, out, err = quorbis("set", "1", "KeepUploadsPrivate=Y", "--board", self.board)
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err, "quorbis set: refused as root: %s can be changed by every account;"
                              " fix the permissions or run the command as the board's account\n"
                         % self.board)

    def test_what_root_makes_beside_the_board_is_the_accounts_and_its_own_file_roots(self):
        status, _, err = quorbis("set", "1", "KeepUploadsPrivate=Y", "--board", self.board)
        self.assertEqual(status, 0, err)
        for name in ("FORUM.DAT", "FORUM.B01", ".quorbis.lock"):
            self.assertEqual(os.lstat(os.path.join(self.board, name)).st_uid, BBS, name)
        beside = os.path.join(self.board, "forums.csv")
        own = os.path.join(self.private, "forums.csv")
        for output, owner in ((beside, BBS), (own, 0)):
            with self.subTest(output):
                status, _, err = quorbis("export", "--board", self.board, "--output", output)
                self.assertEqual(status, 0, err)
                self.assertEqual(os.lstat(output).st_uid, owner)
        os.chmod(own, 0o600)
        self.assertEqual(quorbis("import", own, "--board", self.board), (0, "0 changes\n", ""))


if __name__ == "__main__":
    if not os.access(PROGRAM, os.X_OK):
        raise SystemExit("no built program at %s" % PROGRAM)
    unittest.main()
