"""Every example block of the README's section on the command-line tools, run
as written on a fresh demo board, block by block, with the output shown
checked line for line.

How a block is read:
- a line whose first word is `quorbis` (after any VAR=value words) is a
  command; the lines under it, up to the next command, are its output
  (standard output and standard error as they come). A line `...` in the
  output stands for any number of lines left out. A command shown with no
  output must succeed and may print anything (an export to a pipe);
- a line that begins with `#` is a step the reader does by hand. The block
  runs the shell command given before it as
  `<!-- example by hand: COMMAND -->` in its place;
- `<!-- example not run: REASON -->` before a block leaves it out;
- a block whose commands need a program that is not installed (jq) is left
  out, saying so.
`/srv/bbs` stands for the demo board's tree (`/srv/bbs/C/ORV` is its board
directory), in the commands and in the output; each block runs in an empty
current directory with the built program first on PATH.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
BUILD = os.path.abspath(os.environ.get("QUORBIS_BUILD_DIR") or os.path.join(SOURCE, "build"))
README = os.path.join(SOURCE, "README.md")
SECTION = "## The command-line tools"
BOARD_TREE = "/srv/bbs"
DIRECTIVE = re.compile(r"^<!--\s*example\s+(not run|by hand):\s*(.*?)\s*-->$")
# A tool's own message ("quorbis set: ...") is output, not a command.
COMMAND = re.compile(r"^(?:[A-Z_][A-Z0-9_]*=\S*\s+)*quorbis(?:$|\s(?!\S+:(?:\s|$)))")


class Block:
    def __init__(self, line, lines, skip=None, by_hand=None):
        self.line = line  # of the README, where the block starts
        self.lines = lines
        self.skip = skip
        self.by_hand = by_hand

    def steps(self):
        """(command, the output shown or None for a step by hand)."""
        steps = []
        for text in self.lines:
            if text.startswith("#"):
                steps.append((self.by_hand, None))
            elif COMMAND.match(text):
                steps.append((text, []))
            elif steps and steps[-1][1] is not None:
                steps[-1][1].append(text)
            else:
                raise AssertionError("README line %d: output before any command: %r"
                                     % (self.line, text))
        return steps


def section_blocks(text):
    """The code blocks of the tools' section: indented by four blanks or
    fenced, each with the directives of the comment lines before it."""
    lines = text.split("\n")
    start = lines.index(SECTION)
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")),
               len(lines))
    blocks = []
    directives = {}
    i = start + 1
    while i < end:
        line = lines[i]
        found = DIRECTIVE.match(line.strip())
        if found:
            directives[found.group(1)] = found.group(2)
            i += 1
        elif line.startswith("```"):
            j = next(j for j in range(i + 1, end) if lines[j].startswith("```"))
            blocks.append(Block(i + 1, lines[i + 1:j], directives.get("not run"),
                                directives.get("by hand")))
            directives = {}
            i = j + 1
        elif line.startswith("    ") and (i == 0 or lines[i - 1].strip() == ""):
            j = i
            while j < end and (lines[j].startswith("    ") or
                               (lines[j] == "" and j + 1 < end and
                                lines[j + 1].startswith("    "))):
                j += 1
            blocks.append(Block(i + 1, [l[4:] for l in lines[i:j]], directives.get("not run"),
                                directives.get("by hand")))
            directives = {}
            i = j
        else:
            if line.strip():
                directives = {}
            i += 1
    return blocks


def shows(printed, shown):
    """Whether `printed` is what `shown` shows, a line "..." in `shown`
    standing for any number of lines."""
    chunks = [[]]
    for line in shown:
        if line == "...":
            chunks.append([])
        else:
            chunks[-1].append(line)
    if len(chunks) == 1:
        return printed == shown
    first, *middle, last = chunks
    if printed[:len(first)] != first or len(printed) < len(first) + len(last):
        return False
    if last and printed[len(printed) - len(last):] != last:
        return False
    at, end = len(first), len(printed) - len(last)
    for chunk in middle:
        while at + len(chunk) <= end and printed[at:at + len(chunk)] != chunk:
            at += 1
        if at + len(chunk) > end:
            return False
        at += len(chunk)
    return True


def programs_named(command):
    """The first word of each simple command of a shell line."""
    lexer = shlex.shlex(command, posix=True, punctuation_chars=True)
    lexer.whitespace_split = True
    names = []
    first = True
    redirected = False
    for token in lexer:
        if token in ("|", "||", "&&", ";", "&"):
            first = True
        elif token in ("<", ">", ">>", "2>", "<<"):
            redirected = True
        elif redirected:
            redirected = False
        elif first and not re.match(r"^[A-Z_][A-Z0-9_]*=", token):
            names.append(token)
            first = False
    return names


class ReadmeExamples(unittest.TestCase):
    def test_lines_left_out(self):
        cases = [
            (["a", "b", "c"], ["a", "...", "c"], True),
            (["a", "b", "c"], ["...", "b", "..."], True),
            (["a", "c"], ["a", "...", "c"], True),
            (["a", "b", "c"], ["...", "c", "b", "..."], False),
            (["a", "b"], ["a", "...", "a"], False),
            (["a"], ["a", "...", "a"], False),
            (["b", "c"], ["a", "..."], False),
            (["a", "b"], ["a", "b"], True),
            (["a", "b"], ["a"], False),
        ]
        for printed, shown, expected in cases:
            self.assertEqual(shows(printed, shown), expected, (printed, shown))


    def test_every_example_of_the_tools_section(self):
        with open(README, encoding="utf-8") as readme:
            blocks = section_blocks(readme.read())
        self.assertGreaterEqual(len(blocks), 5, "the tools' section has its examples")
        ran = 0
        for block in blocks:
            with self.subTest(readme_line=block.line):
                if block.skip is not None:
                    print("README line %d not run: %s" % (block.line, block.skip))
                    continue
                steps = block.steps()
                missing = sorted({name for command, _ in steps if command
                                  for name in programs_named(command)
                                  if name != "quorbis" and shutil.which(name) is None})
                if missing:
                    print("README line %d not run: %s not installed" % (block.line,
                                                                        ", ".join(missing)))
                    continue
                self.run_block(block, steps)
                ran += 1
        self.assertGreater(ran, 0)

    def run_block(self, block, steps):
        with tempfile.TemporaryDirectory(prefix="quorbis-readme-") as tmp:
            tree = os.path.join(tmp, "bbs")
            subprocess.run([os.path.join(BUILD, "make_demo_board"), tree], check=True,
                           capture_output=True)
            cwd = os.path.join(tmp, "work")
            os.mkdir(cwd)
            env = dict(os.environ, PATH=BUILD + os.pathsep + os.environ.get("PATH", ""))
            for key in [k for k in env if k.startswith("QUORBIS_")]:
                del env[key]
            for command, shown in steps:
                self.assertIsNotNone(command, "README line %d: a step by hand without "
                                     "<!-- example by hand: COMMAND -->" % block.line)
                script = "set -o pipefail\n{ %s\n} 2>&1" % command.replace(BOARD_TREE, tree)
                result = subprocess.run(["bash", "-c", script], cwd=cwd, env=env,
                                        stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                        text=True, timeout=60)
                where = "README line %d: %s" % (block.line, command)
                if not shown:  # a step by hand, or a command shown without output
                    self.assertEqual(result.returncode, 0, where + "\n" + result.stdout)
                else:
                    printed = result.stdout.replace(tree, BOARD_TREE).splitlines()
                    if "..." in shown:
                        self.assertTrue(shows(printed, shown),
                                        "%s\nprinted:\n%s" % (where, "\n".join(printed)))
                    else:
                        self.assertEqual(printed, shown, where)


if __name__ == "__main__":
    if not os.access(os.path.join(BUILD, "quorbis"), os.X_OK):
        sys.exit("no built program in %s" % BUILD)
    unittest.main()
