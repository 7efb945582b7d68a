"""The shell completion that the build writes into build/completions: bash's
completion function run on command lines (without bash-completion, and with
it where it is installed), fish's and zsh's where those shells are. The words
offered are held against what the program itself accepts: every option its
usage lines show, every option offered is taken, every field `set` can change
and no other."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from journeys import BUILD, DEMO_TOOL, PROGRAM

COMPLETIONS = os.path.join(BUILD, "completions")
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

def program_commands():
    """The commands as the program's own --help lists them."""
    result = subprocess.run([PROGRAM, "--help"], capture_output=True, text=True, timeout=60)
    return re.findall(r"^  quorbis ([a-z]+)", result.stdout, re.M)

UNCHANGEABLE = {"ForumName", "DelExpMembers", "DaysInSubscription"}


def bash_words(line):
    """COMP_WORDS as bash splits `line`: at blanks, with = and : words of their
    own (the default COMP_WORDBREAKS); a line that ends in a blank has an
    empty word last."""
    words = []
    for chunk in line.split(" "):
        words.extend(part for part in re.split(r"([=:])", chunk) if part != "")
    if line.endswith(" ") or line.endswith("=") or line.endswith(":"):
        words.append("")
    return words


def quoted(word):
    return "'" + word.replace("'", "'\\''") + "'"


class Completion(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.commands = program_commands()
        assert "restore" in cls.commands, cls.commands
        cls._tmp = tempfile.TemporaryDirectory(prefix="quorbis-completion-")
        cls.cwd = cls._tmp.name
        subprocess.run([DEMO_TOOL, os.path.join(cls.cwd, "demo")], check=True,
                       capture_output=True)
        cls.board = os.path.join(cls.cwd, "demo", "C", "ORV")
        os.mkdir(os.path.join(cls.cwd, "backups"))
        for name in ["FORUM.B01", "FORUM.B03", "NOTES.TXT"]:
            with open(os.path.join(cls.cwd, "backups", name), "w"):
                pass
        os.mkdir(os.path.join(cls.cwd, "backups", "FORUM.B02"))  # a directory is no backup
        with open(os.path.join(cls.cwd, "forums.csv"), "w"):
            pass

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def bash(self, lines, with_bash_completion=False):
        """The words bash's function offers for each line, in one bash."""
        script = ""
        if with_bash_completion:
            script += "source %s\n" % BASH_COMPLETION
        script += "source %s\n" % quoted(os.path.join(COMPLETIONS, "quorbis"))
        for line in lines:
            words = bash_words(line)
            script += ("COMP_WORDS=(%s); COMP_CWORD=%d; COMP_LINE=%s; COMP_POINT=%d; "
                       "COMPREPLY=(); _quorbis; printf '%%s\\n' \"${COMPREPLY[*]}\"\n"
                       % (" ".join(quoted(w) for w in words), len(words) - 1, quoted(line),
                          len(line)))
        result = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], cwd=self.cwd,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        answers = result.stdout.split("\n")[:-1]
        self.assertEqual(len(answers), len(lines), result.stdout + result.stderr)
        return {line: sorted(answer.split()) for line, answer in zip(lines, answers)}

    def documented_options(self, command):
        """The options of `quorbis COMMAND --help`: those of its usage line and
        those its list of options begins a line with ("  -h, --help  ...")."""
        result = subprocess.run([PROGRAM, command, "--help"], capture_output=True, text=True,
                                timeout=60)
        usage = re.search(r"^\s*quorbis %s\b.*$" % command, result.stdout, re.M).group(0)
        options = set(re.findall(r"\[(--[a-z-]+)", usage))
        for listed in re.findall(r"^  (-[-\w]*(?:, -[-\w]*)*)", result.stdout, re.M):
            options.update(listed.split(", "))
        return options

    def field_cases(self):
        fields = ["%s=" % name for name in self.export_header() if name not in UNCHANGEABLE]
        return fields

    def export_header(self):
        result = subprocess.run([PROGRAM, "export", "--board", self.board], capture_output=True,
                                text=True, timeout=60, check=True)
        return result.stdout.splitlines()[0].split(",")[1:]

    def expected(self):
        """Command lines and the words offered for them."""
        board = self.board
        return {
            "quorbis ": sorted(self.commands + ["backups", "demo"]),
            "quorbis re": ["restore"],
            "quorbis ./": ["./backups", "./demo"],  # a board directory
            "quorbis demo ": [],  # the editor takes one board directory
            "quorbis export --format ": ["csv", "json"],
            "quorbis export --format=j": ["json"],
            "quorbis export --output fo": ["forums.csv"],
            "quorbis export --output=fo": ["forums.csv"],
            "quorbis check --board ba": ["backups"],
            "quorbis check --board=ba": ["backups"],
            "quorbis import ": ["backups", "demo", "forums.csv"],
            "quorbis set ": ["all"],
            "quorbis set 3 KeepUploads": ["KeepUploadsInForum=", "KeepUploadsPrivate="],
            "quorbis set 3 NetForum=Y MaxMess": ["MaxMessageLines="],
            "quorbis set 3 --dry-run Level": sorted(f for f in self.field_cases()
                                                    if f.startswith("Level")),
            "quorbis set 3 ForumName": [],  # cannot be changed
            "quorbis restore --board backups ": ["1", "3"],
            "quorbis restore --board=backups ": ["1", "3"],
            "quorbis restore --board %s " % board: [],  # a fresh board has no backup
            "quorbis restore 1 ": [],
            "quorbis diff backups/FORUM.B0": ["backups/FORUM.B01", "backups/FORUM.B02",
                                              "backups/FORUM.B03"],
            "quorbis diff -- --": [],
        }

    def check_bash(self, with_bash_completion):
        expected = self.expected()
        got = self.bash(list(expected), with_bash_completion)
        for line, words in expected.items():
            self.assertEqual(got[line], words, line)

    def test_bash_offers_the_words_of_each_place(self):
        self.check_bash(with_bash_completion=False)

    def test_bash_with_bash_completion_loaded(self):
        if not os.path.exists(BASH_COMPLETION):
            self.skipTest("bash-completion is not installed")
        self.check_bash(with_bash_completion=True)

    def test_options_offered_are_those_the_program_takes(self):
        lines = ["quorbis %s -" % command for command in self.commands]
        got = self.bash(lines)
        for command, line in zip(self.commands, lines):
            offered = set(got[line])
            self.assertLessEqual(self.documented_options(command), offered, command)
            for option in offered:
                # With --help the arguments are not counted, but an option the
                # command does not take is still refused.
                result = subprocess.run([PROGRAM, command, "--help", option, "1"],
                                        capture_output=True, text=True, timeout=60,
                                        cwd=self.cwd, stdin=subprocess.DEVNULL)
                for refusal in ["does not take", "unknown option"]:
                    self.assertNotIn(refusal, result.stderr, (command, option))

    def test_fields_offered_are_those_set_can_change(self):
        offered = self.bash(["quorbis set 1 "])["quorbis set 1 "]
        self.assertEqual(offered, sorted(self.field_cases()))
        for name in self.export_header():
            result = subprocess.run([PROGRAM, "set", "1", name + "=", "--dry-run", "--board",
                                     self.board], capture_output=True, text=True, timeout=60)
            self.assertNotIn("no field named", result.stderr, name)
            self.assertEqual("cannot be changed" in result.stderr, name in UNCHANGEABLE, name)

    def test_fish(self):
        if shutil.which("fish") is None:
            self.skipTest("fish is not installed")
        cases = {
            "quorbis ch": ["check"],
            "quorbis export --format ": ["csv", "json"],
            "quorbis export --format=": ["--format=csv", "--format=json"],
            "quorbis set 3 KeepUploads": ["KeepUploadsInForum=", "KeepUploadsPrivate="],
            "quorbis restore --board backups ": ["1", "3"],
            "quorbis check -": sorted(self.bash(["quorbis check -"])["quorbis check -"]),
        }
        script = "source %s\n" % quoted(os.path.join(COMPLETIONS, "quorbis.fish"))
        for line in cases:
            script += "complete -C %s; echo ---\n" % quoted(line)
        result = subprocess.run(["fish", "--no-config", "-c", script], cwd=self.cwd,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        answers = result.stdout.split("---\n")[:-1]
        for (line, words), answer in zip(cases.items(), answers):
            self.assertEqual(sorted(w.split("\t")[0] for w in answer.splitlines()), words, line)

    def test_zsh(self):
        """zsh's function with the completion system's builtins stubbed: the
        words it hands to compadd (zsh itself keeps those that match)."""
        if shutil.which("zsh") is None:
            self.skipTest("zsh is not installed")
        fields = sorted(self.field_cases())
        cases = {
            "quorbis ": sorted(self.commands + ["<dirs>"]),
            "quorbis export --format ": ["csv", "json"],
            "quorbis export --format=j": ["csv", "json"],
            "quorbis set 3 A=Y ": fields,
            "quorbis restore --board backups ": ["1", "3"],
            "quorbis diff x ": ["<files>"],
            "quorbis check -": sorted(self.bash(["quorbis check -"])["quorbis check -"]),
        }
        script = ("compdef() { }\n"
                  "compadd() { local -a w; while (( $# )); do case $1 in -S) shift 2;;"
                  " -a) w+=(${(P)2}); shift 2;; *) w+=($1); shift;; esac; done;"
                  " print -l -- $w; }\n"
                  "_files() { [[ $1 == -/ ]] && print '<dirs>' || print '<files>'; }\n"
                  "compset() { }\n"
                  "source %s\n" % quoted(os.path.join(COMPLETIONS, "_quorbis")))
        for line in cases:
            words = line.split(" ")
            script += "words=(%s); CURRENT=%d; _quorbis; print -- ---\n" % (
                " ".join(quoted(w) for w in words), len(words))
        result = subprocess.run(["zsh", "-f", "-c", script], cwd=self.cwd, capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        answers = result.stdout.split("---\n")[:-1]
        for (line, words), answer in zip(cases.items(), answers):
            self.assertEqual(sorted(answer.split()), words, line)


if __name__ == "__main__":
    if not os.access(PROGRAM, os.X_OK) or not os.path.isdir(COMPLETIONS):
        sys.exit("no built program and completion in %s" % BUILD)
    unittest.main()
