"""The Debian package: built with CPack from the build tree, checked field by
field and file by file, unpacked into a temporary root, and its
/usr/bin/quorbis run on demo boards. The working copy lands in the board
directory; nothing is written under the install root.

Skipped, saying so, where dpkg-deb or dpkg-shlibdeps (Debian's dpkg and
dpkg-dev) are missing; the lintian check is skipped where lintian is.
"""
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from journeys import (BUILD, ForumScreen, Run, Workspace, flag_field, main, read, with_field)

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
DOC = "usr/share/doc/quorbis"


def project_version():
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache.read(), re.M).group(1)


def package_architecture():
    """The architecture a cross build names in its CPack settings; otherwise
    the build machine's own, which CPack asks dpkg for."""
    with open(os.path.join(BUILD, "CPackConfig.cmake")) as config:
        named = re.search(r'^set\(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "([^"]+)"\)$', config.read(), re.M)
    if named:
        return named.group(1)
    return subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()


def tree(root):
    """Every path under root with its type, size, mode and modification time."""
    found = {}
    for directory, directories, files in os.walk(root):
        for name in directories + files:
            path = os.path.join(directory, name)
            status = os.lstat(path)
            found[os.path.relpath(path, root)] = (status.st_mode, status.st_size, status.st_mtime_ns)
    return found


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory(prefix="quorbis-package-")
        output = os.path.join(cls._tmp.name, "out")
        result = subprocess.run([shutil.which("cpack") or "cpack", "--config",
                                 os.path.join(BUILD, "CPackConfig.cmake"), "-B", output],
                                capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        packages = glob.glob(os.path.join(output, "*.deb"))
        assert len(packages) == 1, packages
        cls.deb = packages[0]
        cls.root = os.path.join(cls._tmp.name, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        cls.program = os.path.join(cls.root, "usr", "bin", "quorbis")
        cls.installed = tree(cls.root)

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_name_version_and_control_fields(self):
        version = project_version()
        architecture = package_architecture()
        self.assertEqual(os.path.basename(self.deb), "quorbis_%s_%s.deb" % (version, architecture))
        self.assertEqual(self.field("Package"), "quorbis")
        self.assertEqual(self.field("Version"), version)
        self.assertEqual(self.field("Architecture"), architecture)
        self.assertEqual(self.field("Section"), "comm")
        self.assertEqual(self.field("Priority"), "optional")
        self.assertEqual(self.field("Recommends"), "ncurses-term")
        # Worked out from the program's libraries, with their versions.
        depends = [entry.split()[0] for entry in self.field("Depends").split(", ")]
        self.assertIn("libc6", depends)
        self.assertIn("libstdc++6", depends)
        self.assertTrue(any(name.startswith("libsimdjson") for name in depends), depends)
        self.assertTrue({"libtinfo6", "libncursesw6"} & set(depends), depends)
        # `apt search bbs forum` finds a package whose name or description
        # matches every word.
        description = self.field("Description")
        for word in ["bbs", "forum"]:
            self.assertRegex(description.lower(), word)
        self.assertTrue(all(len(line) <= 80 for line in description.splitlines()))
        self.assertEqual(subprocess.run([self.program, "--version"], capture_output=True,
                                        text=True).stdout, "quorbis %s\n" % version)

    def test_files(self):
        self.assertEqual(sorted(path for path, (mode, _, _) in self.installed.items()
                                if not os.path.isdir(os.path.join(self.root, path))),
                         ["usr/bin/quorbis", "usr/share/bash-completion/completions/quorbis",
                          DOC + "/README.md", DOC + "/changelog.gz",
                          DOC + "/copyright", "usr/share/fish/vendor_completions.d/quorbis.fish",
                          "usr/share/lintian/overrides/quorbis",
                          "usr/share/man/man1/quorbis.1.gz",
                          "usr/share/zsh/vendor-completions/_quorbis"])
        self.assertEqual(self.installed["usr/bin/quorbis"][0] & 0o7777, 0o755)
        for path, (mode, _, _) in self.installed.items():
            if os.path.isdir(os.path.join(self.root, path)):
                self.assertEqual(mode & 0o7777, 0o755, path)
            elif path != "usr/bin/quorbis":
                self.assertEqual(mode & 0o7777, 0o644, path)
        with gzip.open(os.path.join(self.root, "usr/share/man/man1/quorbis.1.gz")) as page:
            self.assertEqual(page.read(), read(os.path.join(SOURCE, "docs", "quorbis.1")))
        with gzip.open(os.path.join(self.root, DOC, "changelog.gz")) as changelog:
            self.assertTrue(changelog.readline().startswith(b"quorbis (%s) " %
                                                            project_version().encode()))
        self.assertEqual(read(os.path.join(self.root, DOC, "README.md")),
                         read(os.path.join(SOURCE, "README.md")))
        copyright_text = read(os.path.join(self.root, DOC, "copyright")).decode()
        self.assertIn("License: MIT", copyright_text)
        # Stripped: no symbol table is left (readelf comes with the compiler's binutils).
        sections = subprocess.run(["readelf", "-S", "-W", self.program], capture_output=True,
                                  text=True, check=True).stdout
        self.assertIn(".text", sections)
        self.assertNotIn(".symtab", sections)

    def test_lintian_finds_no_error_or_warning(self):
        if shutil.which("lintian") is None:
            self.skipTest("lintian is not installed (Debian's lintian package)")
        result = subprocess.run(["lintian", self.deb], capture_output=True, text=True, timeout=120)
        complaints = [line for line in result.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(complaints, [], result.stdout + result.stderr)

    def edit_and_save(self, args, in_board):
        """Edits forum 1 of a fresh demo board with the installed program;
        checks the forum data file, where the working copy is, and the root."""
        ws = Workspace(self)
        board = ws.demo_board()
        forum_data = os.path.join(board, "FORUM.DAT")
        data = read(forum_data)
        flag = "N" if data[116:117] == b"Y" else "Y"
        run = Run(self, ws, self.program, [board] if args else [], cwd=board if in_board else None)
        screen = ForumScreen(run)
        screen.edit("1", "B", flag)
        self.assertEqual(screen.quit("Y"), 0)
        data = with_field(data, 1, "KeepUploadsInForum", flag_field(flag))
        self.assertEqual(read(forum_data), data)
        after = tree(self.root)
        self.assertEqual(sorted(path for path in set(after) | set(self.installed)
                                if after.get(path) != self.installed.get(path)), [],
                         "nothing is written under the install root")
        self.assertEqual(read(os.path.join(board, "TMPFORUM.DAT")), data,
                         "the working copy is in the board directory")

    def test_a_board_given_as_argument(self):
        self.edit_and_save(args=True, in_board=False)

    def test_the_board_directory_as_current_directory_without_an_argument(self):
        self.edit_and_save(args=False, in_board=True)


if __name__ == "__main__":
    missing = [tool for tool, package in [("dpkg-deb", "dpkg"), ("dpkg-shlibdeps", "dpkg-dev")]
               if shutil.which(tool) is None]
    if missing:
        print("skipped: %s not installed (Debian's dpkg and dpkg-dev packages); the package "
              "test needs them" % " and ".join(missing))
        sys.exit(77)
    main()
