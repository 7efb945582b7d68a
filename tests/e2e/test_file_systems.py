"""One short journey on each kind of file system a board lives on: the
editor's start, an edit and a save with backups, then the tools' set,
import, export and restore. On each the backups hold what the README says and
nothing is lost, or the program says in words what the file system could not
do (a read-only mount: the start refused, naming the read-only file system).

Mounting needs root, loop devices and /dev/fuse, and happens only when
QUORBIS_TEST_MOUNTS=1 asks for it, so that `make test` as root on a sysop's
machine never mounts anything; otherwise the test is skipped, saying why.
Everything runs in a mount namespace of its own (unshare), so that even a
killed run leaves no mount behind on the host; every mount is also undone,
and every loop device freed, on the way out of each case, failed or not, and
on SIGTERM, SIGINT and SIGHUP.

At the end a table says, per file system, what held and what the program
said, and how long the case took.
"""
import contextlib
import csv
import ctypes
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from journeys import (PROGRAM, RECORD, ForumScreen, Run, Workspace, config, main, read, record,
                      write)

ENABLED = os.environ.get("QUORBIS_TEST_MOUNTS") == "1"
NAMESPACE_MARK = "QUORBIS_TEST_MOUNT_NAMESPACE"
FLAG_PROMPT = "Set Flag To [Y] or [N], [Enter] = No Change :"
READ_ONLY = "Disk is write-protected"
# What the board directory may hold after the journey: nothing else is left.
BOARD_FILES = {"VIVEDI.CNF", "FORUM.DAT", "FORUM.B01", "FORUM.B02", "FORUM.B03",
               "TMPFORUM.DAT", ".quorbis.lock", "EDITS.CSV", "EXPORT.CSV"}

MODE = 0o640  # the forum data file's mode, which every save keeps
OLD_TIME = 800_000_000 * 10**9  # its time stamp, which its backup keeps
RESULTS = []  # (file system, outcome, what the program said, seconds)
SIGNALLED = []  # the signal that ends the run


def run(*command, check=True):
    result = subprocess.run(command, capture_output=True, timeout=60)
    if check and result.returncode != 0:
        raise AssertionError("%s failed (%d): %s" % (" ".join(command), result.returncode,
                                                     result.stderr.decode(errors="replace")))
    return result


def quorbis(*args):
    """A tool's run without a terminal: (status, stdout, stderr)."""
    result = subprocess.run([PROGRAM, *args], capture_output=True, timeout=60,
                            stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def mounted(directory):
    with open("/proc/self/mounts") as f:
        return any(line.split()[1] == directory for line in f)


def unmount(directory):
    """Unmounts, lazily when something still holds the mount."""
    if mounted(directory) and run("umount", directory, check=False).returncode != 0:
        run("umount", "-l", directory, check=False)


def free_loop_devices(image):
    """Detaches every loop device still backed by `image` (a mount with -o loop
    frees its own on unmount; this is for one that failed half-way)."""
    listing = run("losetup", "-j", image, check=False).stdout.decode()
    for line in listing.splitlines():
        run("losetup", "-d", line.split(":", 1)[0], check=False)


def die_with_parent():
    """In the child, before exec: end when the test process ends."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


# Offsets of the flags the journey sets, in each 213-byte record.
FLAGS = {"KeepUploadsInForum": 116, "AutoReJoin": 118, "NetForum": 135}


def with_flag(data, forum, name, letter):
    start = (forum - 1) * RECORD + FLAGS[name]
    return data[:start] + letter.encode() + b"\0" + data[start + 2:]


def fusefat_faults(directory):
    """What fusefat's experimental read-write mode gets wrong: of what the
    editor's working copy needs (a file written, read back and written at an
    offset through one descriptor), and of a backup's time stamp. Gives the
    two descriptions, None for each where nothing is wrong."""
    path = os.path.join(directory, "PROBE.BIN")
    data = bytes(range(256)) * 3
    fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o600)
    try:
        os.write(fd, data)
        read_back = os.pread(fd, len(data), 0)
        os.pwrite(fd, b"YZ", 542)
    finally:
        os.close(fd)
    stored = read(path)
    os.remove(path)
    expected = data[:542] + b"YZ" + data[544:]
    faults, time_fault = [], None
    if read_back != data:
        faults.append("bytes written through a descriptor read back through it as %s"
                      % ("zeros" if not any(read_back) else "other bytes"))
    if stored != expected:
        wrong = [i for i in range(min(len(stored), len(expected))) if stored[i] != expected[i]]
        faults.append("2 bytes written at offset 542 through a descriptor that wrote before "
                      "land elsewhere (the first wrong byte is at offset %s)"
                      % (wrong[0] if wrong else "?"))
    # A backup copied where there are no hard links gets the replaced file's
    # time, then is renamed into place.
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    try:
        os.write(fd, data)
        os.utime(fd, ns=(OLD_TIME, OLD_TIME))
    finally:
        os.close(fd)
    renamed = os.path.join(directory, "PROBE.BAK")
    os.rename(path, renamed)
    if os.stat(renamed).st_mtime_ns != OLD_TIME:
        time_fault = ("fusefat fault: a time set on a file just written is lost when the file "
                      "is renamed right after it is closed")
    os.remove(renamed)
    return ("fusefat fault: " + "; ".join(faults) if faults else None), time_fault


def board_files(root):
    """A board of three forums under root/C/ORV; gives its directory and the data."""
    board = os.path.join(root, "C", "ORV")
    data = b"".join(record(n) for n in (1, 2, 3))
    write(os.path.join(board, "VIVEDI.CNF"), config("C:\\ORV", 3))
    write(os.path.join(board, "FORUM.DAT"), data)
    # A mode and a time other than a new file's, to see them kept.
    os.utime(os.path.join(board, "FORUM.DAT"), ns=(OLD_TIME, OLD_TIME))
    try:
        os.chmod(os.path.join(board, "FORUM.DAT"), MODE)
    except OSError:
        pass  # a file system without modes (FAT through FUSE)
    return board, data


class FileSystems(unittest.TestCase):
    """One case per file system; each mounts in a temporary directory of its own."""

    def setUp(self):
        self.ws = Workspace(self)
        self.said = []  # what the program said beyond its usual lines
        self.editors = []
        self.started = time.monotonic()
        # Set by a mount that makes the board itself, before or as it mounts.
        self.board = self.original = self.used = None
        # fusefat's own faults, found by a probe of the mount.
        self.fault = self.time_fault = None

    def record(self, outcome):
        RESULTS.append((self.name, outcome, self.said, time.monotonic() - self.started))

    def case(self, name, mount, journey=None):
        """Mounts with `mount(stack, directory)`, which gives the directory the
        board's root lies in, and runs the journey there; `stack` undoes the
        mount on every way out."""
        self.name = name
        journey = journey or self.journey
        try:
            with contextlib.ExitStack() as stack:
                root = mount(stack, self.ws.path("mnt"))
                # The editor's sessions end before their mount goes.
                stack.callback(self.close_editors)
                journey(root)
        except unittest.SkipTest as skipped:
            self.record("skipped: %s" % skipped)
            raise
        except KeyboardInterrupt:
            self.record("stopped by signal %d" % SIGNALLED[0] if SIGNALLED else "interrupted")
            self.doCleanups()  # unittest does not once the run stops; the mounts are gone
            raise
        except BaseException as failure:
            self.record("FAILED: %s" % str(failure).splitlines()[0] if str(failure) else
                        "FAILED: %s" % type(failure).__name__)
            raise
        self.record("held")

    def editor(self, board, **session):
        run = Run(self, self.ws, PROGRAM, [board], **session)
        self.editors.append(run)
        return run

    def close_editors(self):
        for run in self.editors:
            run.close()

    def need(self, *programs):
        for program in programs:
            if shutil.which(program) is None:
                raise unittest.SkipTest("%s is not installed" % program)

    # -- the mounts -------------------------------------------------------

    def loop_mount(self, kind, size, mkfs):
        def mount(stack, directory):
            self.need(mkfs[0])
            image = self.ws.path(kind + ".img")
            with open(image, "wb") as f:
                f.truncate(size)
            run(*mkfs, image)
            os.makedirs(directory)
            stack.callback(free_loop_devices, image)
            stack.callback(unmount, directory)
            self.mount("-o", "loop", "-t", kind, image, directory)
            return directory
        return mount

    def mount(self, *arguments):
        result = run("mount", *arguments, check=False)
        if result.returncode != 0:
            said = result.stderr.decode(errors="replace").strip()
            # What the machine does not allow is no fault of the program.
            if "unknown filesystem type" in said or "failed to setup loop device" in said:
                raise unittest.SkipTest("the machine cannot mount this: " + said)
            raise AssertionError("mount %s: %s" % (" ".join(arguments), said))

    def tmpfs(self, stack, directory):
        os.makedirs(directory, exist_ok=True)
        stack.callback(unmount, directory)
        self.mount("-t", "tmpfs", "-o", "size=16m,mode=0755", "tmpfs", directory)
        return directory

    def overlay(self, stack, directory):
        # As in a container: the board lies in the lower layer, and the save
        # writes to the upper one. Both on a tmpfs of their own, since an
        # upper layer cannot lie on every file system the host may have.
        layers = self.tmpfs(stack, self.ws.path("layers"))
        for part in ("lower", "upper", "work"):
            os.makedirs(os.path.join(layers, part))
        self.board, self.original = board_files(os.path.join(layers, "lower"))
        os.makedirs(directory)
        stack.callback(unmount, directory)
        self.mount("-t", "overlay", "overlay", "-o",
                   "lowerdir=%s/lower,upperdir=%s/upper,workdir=%s/work" % (layers, layers, layers),
                   directory)
        self.board = os.path.join(directory, "C", "ORV")
        return directory

    def fat(self, stack, directory):
        # FAT through FUSE, as a DOS disk image is: no hard links, no owners,
        # times to 2 seconds, inode numbers of the FUSE layer's own.
        self.need("mkfs.vfat", "fusefat")
        if not os.path.exists("/dev/fuse"):
            raise unittest.SkipTest("there is no /dev/fuse")
        image = self.ws.path("fat.img")
        with open(image, "wb") as f:
            f.truncate(16 * 1024 * 1024)
        run("mkfs.vfat", image)
        os.makedirs(directory)
        log = open(self.ws.path("fusefat.log"), "wb")
        stack.callback(log.close)
        daemon = subprocess.Popen(["fusefat", "-f", "-o", "rw+", image, directory],
                                  stdout=log, stderr=subprocess.STDOUT,
                                  preexec_fn=die_with_parent)

        def stop():
            unmount(directory)
            try:
                daemon.wait(timeout=10)
            except subprocess.TimeoutExpired:
                daemon.kill()
                daemon.wait()
        stack.callback(stop)
        deadline = time.monotonic() + 10
        while not mounted(directory):
            if daemon.poll() is not None or time.monotonic() > deadline:
                log.flush()
                raise unittest.SkipTest("fusefat could not mount here: %s"
                                        % read(log.name).decode(errors="replace").strip())
            time.sleep(0.02)
        self.fault, self.time_fault = fusefat_faults(directory)
        return directory

    def read_only(self, stack, directory):
        self.tmpfs(stack, directory)
        self.board, self.original = board_files(directory)
        # A board used before: its lock file and an old working copy stay.
        self.used, _ = board_files(os.path.join(directory, "used"))
        write(os.path.join(self.used, ".quorbis.lock"), b"1\n")
        write(os.path.join(self.used, "TMPFORUM.DAT"), self.original)
        self.mount("-o", "remount,ro", directory)
        return directory

    # -- the journey ------------------------------------------------------

    def note(self, text):
        text = text.strip()
        if text and text not in self.said:
            self.said.append(text)

    def tool(self, *args):
        status, out, err = quorbis(*args, "--board", self.board)
        for line in err.splitlines():
            self.note("%s: %s" % (args[0], line))
        return status, out, err

    def backups(self):
        return sorted(name for name in os.listdir(self.board) if name.startswith("FORUM.B"))

    def time_of(self, name):
        return os.stat(os.path.join(self.board, name)).st_mtime_ns

    def saved(self, history, replaced_time):
        """The forum data file holds history[0] and each backup the one before
        it, FORUM.B01 the newest, as many as the count keeps; FORUM.B01 has
        the time stamp of the file it was."""
        forum_data = os.path.join(self.board, "FORUM.DAT")
        if self.time_fault is None:
            self.assertEqual(self.time_of("FORUM.B01"), replaced_time, "the time of FORUM.B01")
        elif self.time_of("FORUM.B01") != replaced_time:
            self.note("backups: the time of FORUM.B01 is not kept (" + self.time_fault + ")")
        self.assertEqual(read(forum_data), history[0])
        for number, content in enumerate(history[1:4], start=1):
            self.assertEqual(read(os.path.join(self.board, "FORUM.B%02d" % number)), content,
                             "FORUM.B%02d" % number)
        # The mode is kept, or the program said it could not be.
        if not any("could not be kept" in line.lower() for line in self.said):
            for name in ("FORUM.DAT", "FORUM.B01"):
                mode = os.stat(os.path.join(self.board, name)).st_mode & 0o7777
                self.assertEqual(mode, MODE, "the mode of %s: %o" % (name, mode))

    def journey(self, root):
        if self.board is None:
            self.board, self.original = board_files(root)
        history = [self.original]  # newest first
        fault = self.fault
        if fault is None:
            replaced = self.time_of("FORUM.DAT")
            history.insert(0, self.editor_save(history[0]))
            self.saved(history, replaced)

        # set, import and restore save with the same safe save and backups.
        replaced = self.time_of("FORUM.DAT")
        status, out, err = self.tool("set", "1", "NetForum=Y")
        self.assertEqual(status, 0, err)
        history.insert(0, with_flag(history[0], 1, "NetForum", "Y"))
        self.saved(history, replaced)

        edits = os.path.join(self.board, "EDITS.CSV")
        write(edits, b"Number,AutoReJoin\r\n2,Y\r\n")
        replaced = self.time_of("FORUM.DAT")
        status, out, err = self.tool("import", edits)
        self.assertEqual(status, 0, err)
        self.assertTrue(out.startswith("1 change in 1 forum saved"), out)
        history.insert(0, with_flag(history[0], 2, "AutoReJoin", "Y"))
        self.saved(history, replaced)

        exported = os.path.join(self.board, "EXPORT.CSV")
        status, out, err = self.tool("export", "--output", exported)
        self.assertEqual((status, out), (0, ""), err)
        self.assertEqual(read(exported), quorbis("export", "--board", self.board)[1].encode())
        rows = list(csv.DictReader(io.StringIO(read(exported).decode(), newline="")))
        self.assertEqual([(r["NetForum"], r["AutoReJoin"]) for r in rows],
                         [("Y", "N"), ("N", "Y"), ("N", "N")])

        # The backup's content back; what it replaced becomes the newest backup.
        replaced = self.time_of("FORUM.DAT")
        status, out, err = self.tool("restore", "2")
        self.assertEqual(status, 0, err)
        self.assertIn("restored from FORUM.B02; the file it replaced is now FORUM.B01", out)
        history.insert(0, history[2])
        self.saved(history[:3], replaced)
        self.assertEqual(self.backups(), ["FORUM.B01", "FORUM.B02", "FORUM.B03"])
        self.assertLessEqual(set(os.listdir(self.board)), BOARD_FILES)
        # The faults of the file system itself are said, not worked around.
        time_fault = self.time_fault
        faults = ([] if fault is None else ["the editor's journey: " + fault]) + (
            [] if time_fault is None else ["backup times: " + time_fault])
        if faults:
            raise unittest.SkipTest("; ".join(faults))

    def editor_save(self, base):
        """The editor: start, set forum 3's flag B, save; gives what it saved.
        A FUSE file system's new inode numbers must not make the save ask
        whether another program changed the file: quit() waits for the end."""
        editor = self.editor(self.board, env={"QUORBIS_BACKUPS": "3"})
        screen = ForumScreen(editor)
        screen.edit("3", "B", "Y", prompt=FLAG_PROMPT)
        self.assertEqual(screen.quit("Y"), 0, "\n".join(editor.rows()))
        for row in editor.rows()[22:]:
            if row and row != "Saving Changes...":
                self.note("editor: " + row)
        editor.close()
        return with_flag(base, 3, "KeepUploadsInForum", "Y")

    def read_only_journey(self, root):
        """Nothing can be written: the start is refused with the working copy's
        message and the file system named; the tools that write are refused
        the same way; export to standard output still works."""
        for board in (self.board, self.used):
            before = {name: read(os.path.join(board, name)) for name in os.listdir(board)
                      if os.path.isfile(os.path.join(board, name))}
            editor = self.editor(board)
            status = editor.exit_status()
            rows = [row for row in editor.rows() if row]
            editor.close()
            self.assertEqual(status, 2, "\n".join(rows))
            # The lines wrap at 80 columns.
            shown = "".join(row.ljust(80) for row in rows)
            self.assertIn("Cannot Delete %s/TMPFORUM.DAT (Temporary Forum Data) File!" % board,
                          shown)
            self.assertIn("Cannot Lock The Board (.quorbis.lock: %s)." % READ_ONLY, shown)
            for message in re.findall(r"Cannot .*?(?:File!|\)\.)", shown):
                self.note("editor: " + message.replace(board, "<board>"))
            edits = self.ws.path("edits.csv")
            write(edits, b"Number,AutoReJoin\r\n2,Y\r\n")
            for args in (("set", "1", "NetForum=Y"), ("import", edits), ("restore",)):
                status, out, err = quorbis(*args, "--board", board)
                self.assertEqual((status, out), (1, ""), err)
                self.assertIn(READ_ONLY, err)
            for line in err.splitlines():
                self.note("tools: " + line.replace(board, "<board>"))
            status, out, _ = quorbis("export", "--board", board)
            self.assertEqual(status, 0)
            status, out, err = quorbis("export", "--board", board, "--output",
                                       os.path.join(board, "EXPORT.CSV"))
            self.assertEqual((status, out), (2, ""))
            self.assertIn(READ_ONLY, err)
            self.note("export --output: " + err.strip().replace(board, "<board>"))
            after = {name: read(os.path.join(board, name)) for name in os.listdir(board)
                     if os.path.isfile(os.path.join(board, name))}
            self.assertEqual(after, before)

    # -- the table of cases -------------------------------------------------

    def test_ext4(self):
        self.case("ext4", self.loop_mount("ext4", 16 << 20, ["mkfs.ext4", "-q", "-F"]))

    def test_xfs(self):
        # 300 MB is the least mkfs.xfs makes; the image is sparse.
        self.case("xfs", self.loop_mount("xfs", 300 << 20, ["mkfs.xfs", "-q", "-f"]))

    def test_btrfs(self):
        self.case("btrfs", self.loop_mount("btrfs", 120 << 20, ["mkfs.btrfs", "-q", "-f"]))

    def test_tmpfs(self):
        self.case("tmpfs", self.tmpfs)

    def test_overlay(self):
        self.case("overlay", self.overlay)

    def test_fat_through_fuse(self):
        self.case("FAT (fusefat)", self.fat)

    def test_read_only_mount(self):
        self.case("read-only", self.read_only, self.read_only_journey)


def print_table():
    if not RESULTS:
        return
    print("\n%-14s %6s  %s" % ("file system", "secs", "outcome / what the program said"))
    for name, outcome, said, seconds in RESULTS:
        print("%-14s %6.2f  %s" % (name, seconds, outcome))
        for line in said:
            print("%-14s %6s    %s" % ("", "", line))
    sys.stdout.flush()


def ending_signal(number, frame):
    # The one exception unittest does not take for a failed case: the run
    # stops, and every `with` on the way unwinds and unmounts.
    SIGNALLED.append(number)
    raise KeyboardInterrupt


def skip(reason):
    print("skipped: " + reason)
    sys.exit(77)


def enter_namespace():
    """Runs this file again in a mount namespace of its own, whose mounts
    vanish with it, however it ends."""
    if os.environ.get(NAMESPACE_MARK) == "1":
        return
    if run("unshare", "--mount", "--propagation", "private", "true", check=False).returncode:
        skip("no mount namespace can be made here (unshare --mount failed)")
    os.environ[NAMESPACE_MARK] = "1"
    os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", sys.executable,
                          os.path.abspath(__file__), *sys.argv[1:]])


if __name__ == "__main__":
    if not ENABLED:
        skip("file systems are mounted only when QUORBIS_TEST_MOUNTS=1 is set")
    if os.geteuid() != 0:
        skip("mounting needs root")
    if not os.path.exists("/dev/loop-control"):
        skip("there are no loop devices (/dev/loop-control)")
    for tool in ("mount", "umount", "losetup", "unshare"):
        if shutil.which(tool) is None:
            skip("%s is not installed" % tool)
    enter_namespace()
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, ending_signal)
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(128 + (SIGNALLED[0] if SIGNALLED else signal.SIGINT))
    finally:
        print_table()
