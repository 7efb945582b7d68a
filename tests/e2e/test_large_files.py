"""The tools on a forum data file far larger than the board: the records of
65,535 forums (the most a configuration counts) and a sparse rest up to ten
times their size. Each tool's peak memory stays within what those
records take, and a save keeps the bytes past them as they were."""
import os
import subprocess
import unittest

from journeys import PROGRAM, RECORD, Workspace, config, read, record, write

FORUMS = 65535
RECORDS = 630_000  # 134 MB, ten times the records: a whole number, so that restore takes it
TAIL = b"the last bytes of the file"
# What the board's records take, twice over (the read and a copy), above
# what the program takes to say its usage; a tool that read the whole file
# would take ten times as much.
RECORDS_KB = (2 * FORUMS * RECORD) // 1024


def peak_kb(*args):
    """One run of the program: (status, stderr, its peak resident memory in KiB).
    The peak counts the pages the child shared with this process before it
    started the program, so the tests keep this process small."""
    process = subprocess.Popen([PROGRAM, *args], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    with process.stderr:
        err = process.stderr.read().decode("utf-8")
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, err, usage.ru_maxrss


class LargeFiles(unittest.TestCase):
    def setUp(self):
        ws = Workspace(self)
        self.board = ws.path("C", "ORV")
        self.data = os.path.join(self.board, "FORUM.DAT")
        write(os.path.join(self.board, "VIVEDI.CNF"), config("C:\\ORV", FORUMS))
        os.makedirs(os.path.join(self.board, "MSGS"))
        # Every forum a plain record, so that check has nothing to say of them.
        with open(self.data, "wb") as f:
            for forum in range(1, FORUMS + 1):
                f.write(record(forum))
        with open(self.data, "r+b") as f:
            f.truncate(RECORDS * RECORD)
            f.seek(RECORDS * RECORD - len(TAIL))
            f.write(TAIL)
        self.baseline = peak_kb("check", "--help")[2]
        self.csv = ws.path("forums.csv")
        self.copy = ws.path("copy.dat")
        write(self.csv, b"Number,MaxMessageLines\r\n2,77\r\n")

    def assertBounded(self, *args, status=0):
        code, err, kb = peak_kb(*args)
        self.assertEqual(code, status, err)
        self.assertLess(kb, self.baseline + RECORDS_KB,
                        "%s took %d KiB, the usage %d KiB" % (args[0], kb, self.baseline))

    def test_every_tool_takes_what_the_boards_records_need_and_a_save_keeps_the_rest(self):
        board = ("--board", self.board)
        os.link(self.data, self.copy)
        self.assertBounded("check", *board)
        self.assertBounded("export", *board, "--output", os.devnull)
        self.assertBounded("diff", self.data, self.copy)
        self.assertBounded("set", "1", "MaxMessageLines=123", *board, "--dry-run")
        self.assertBounded("import", self.csv, *board, "--dry-run")
        self.assertBounded("set", "1", "MaxMessageLines=123", *board)
        self.assertBounded("import", self.csv, *board)
        with open(self.data, "rb") as f:
            self.assertEqual(os.fstat(f.fileno()).st_size, RECORDS * RECORD)
            start = f.read(2 * RECORD)
            f.seek(-len(TAIL), os.SEEK_END)
            self.assertEqual(f.read(), TAIL)
        self.assertEqual(start[174:176], (123).to_bytes(2, "little"))
        self.assertEqual(start[RECORD + 174:RECORD + 176], (77).to_bytes(2, "little"))
        self.assertBounded("restore", "2", *board)
        self.assertEqual(read(self.data)[:2 * RECORD], read(self.copy)[:2 * RECORD])


if __name__ == "__main__":
    unittest.main()
