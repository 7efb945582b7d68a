"""The program under each terminal type sysops reach their host with.

For every TERM of the table: the colours of a list row, and an edit of a path
with the editing keys sent as that terminal's terminfo entry says it sends them
(tmux's own form where the entry names no such key), saved and checked on
disk; the terminal probe shows the same keys arriving as the right PC keys.
Then NO_COLOR and ESCDELAY. A TERM whose entry is not installed is skipped,
naming the package that holds it.

Then the terminals whose entry the host lacks: an emulator that speaks
xterm's controls is drawn with the built-in description of xterm-256color
(byte for byte what the installed xterm-256color entry gives) and reads the
keys it sends, and says so on the way out; any other TERM is refused with the
package that holds its entry. The entries are made absent by covering the
system's terminfo directories with an empty one in a mount namespace of the
run's own (as root), or else only names absent from this host are tried.
Last, kitty's and foot's own entries, unpacked from their Debian packages into
the build tree (tests/e2e/fetch_terminfo_packages.sh) and given as TERMINFO.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from journeys import (BUILD, SAVE_QUESTION, main, ForumScreen, Run, Workspace, page_rows, read,
                      text_field, with_field)
from tmux_harness import TmuxSession, built

TERMS = ["xterm", "xterm-256color", "putty", "putty-256color", "screen", "screen-256color",
         "tmux-256color", "linux", "rxvt-unicode-256color", "konsole-256color", "st-256color",
         "alacritty"]

# tmux's name of each key, its terminfo capability, and the PC key the probe shows.
KEYS = [("Left", "kcub1", "E075"), ("Right", "kcuf1", "E077"), ("Home", "khome", "E071"),
        ("End", "kend", "E079"), ("DC", "kdch1", "E083"), ("BSpace", "kbs", "C008"),
        ("IC", "kich1", "E082"), ("C-Left", "kLFT5", "E115"), ("C-Right", "kRIT5", "E116"),
        ("F1", "kf1", "E059"), ("NPage", "knp", "E081")]

PC_TO_TERMINAL = [0, 4, 2, 6, 1, 5, 3, 7]  # PC colour 0-7 -> terminal colour
BLACK, GREY, LIGHT_GREEN, LIGHT_CYAN, WHITE = 0, 7, 10, 11, 15
# (row, column, character, PC foreground, PC background) on the demo board's
# first page: the row of forum 1, and the column header above the list.
LIST_ROW_LOOKS = [(10, 7, "1", WHITE, BLACK), (10, 10, "G", LIGHT_GREEN, BLACK),
                  (10, 28, ".", GREY, BLACK), (10, 33, "N", LIGHT_CYAN, BLACK),
                  (9, 2, "N", BLACK, GREY)]

PATH_PROMPT = "Enter Path [30 Chars], [Enter] = No Change :"
FIELD_COLUMN = len(PATH_PROMPT) + 2  # after the prompt and its blank
NEW_PATH = "C:\\ORV\\MSGS\\SPARE"

# The edit of forum 1's path, from a field of 30 blanks in overwrite mode:
# (keys, field text afterwards, cursor position in the field). A string
# starting with "=" is typed as text, anything else is a key of KEYS.
EDIT_STEPS = [
    (["=c:\\orv\\msgs"], "C:\\ORV\\MSGS", 12),
    (["Right"], "C:\\ORV\\MSGS", 13),
    (["=sparx"], "C:\\ORV\\MSGS SPARX", 18),
    # Ignored here; read as Esc or as letters they would end the input or
    # change the text.
    (["F1", "NPage"], "C:\\ORV\\MSGS SPARX", 18),
    (["BSpace"], "C:\\ORV\\MSGS SPAR", 17),
    (["Home"], "C:\\ORV\\MSGS SPAR", 1),
    (["C-Right"], "C:\\ORV\\MSGS SPAR", 13),
    (["End"], "C:\\ORV\\MSGS SPAR", 30),  # after the blanks the field started with
    (["C-Left"], "C:\\ORV\\MSGS SPAR", 13),
    (["Left"], "C:\\ORV\\MSGS SPAR", 12),
    (["DC"], "C:\\ORV\\MSGSSPAR", 12),
    (["IC", "=\\"], "C:\\ORV\\MSGS\\SPAR", 13),  # inserted, not typed over the S
    (["Right"] * 4 + ["=e"], NEW_PATH, 18),
]

PROBE = built("terminal_probe")
PROBE_READY = "Press keys; F10 quits."

# kitty's and foot's entries unpacked from their packages, as TERMINFO.
PACKAGED_ENTRIES = os.path.join(BUILD, "terminfo-packages")
PACKAGED_TERMS = {"xterm-kitty": "kitty-terminfo", "foot": "foot-terminfo"}

# Covers the directories ncurses always searches with the empty directory $0
# (inside a mount namespace of the command's own), then runs the command
# without the variables that name other places.
HIDE_ENTRIES = ('for d in /etc/terminfo /lib/terminfo /usr/share/terminfo; do '
                'if [ -d "$d" ]; then mount --bind "$0" "$d" || exit 97; fi; done; '
                'exec env -u TERMINFO -u TERMINFO_DIRS HOME="$0" "$@"')
_can_hide = None


def hiding_entries(ws, command):
    """The arguments of unshare that run `command` with no terminfo entry in sight."""
    empty = ws.path("no-terminfo")
    os.makedirs(empty, exist_ok=True)
    return ["-m", "--", "sh", "-c", HIDE_ENTRIES, empty] + command


def can_hide_entries():
    """Whether the system's entries can be hidden from a run (root, mount namespaces)."""
    global _can_hide
    if _can_hide is None:
        _can_hide = False
        if os.geteuid() == 0 and shutil.which("unshare"):
            with tempfile.TemporaryDirectory(prefix="quorbis-e2e-") as root:
                empty = os.path.join(root, "no-terminfo")
                os.makedirs(empty)
                probe = ["unshare", "-m", "--", "sh", "-c", HIDE_ENTRIES, empty,
                         "sh", "-c", "! tput -T xterm-256color longname"]
                _can_hide = subprocess.run(probe, capture_output=True).returncode == 0
    return _can_hide


def packaged_entries():
    """The directory of the unpacked entries, or None where they were not fetched."""
    found = all(os.path.isfile(os.path.join(PACKAGED_ENTRIES, term[0], term))
                for term in PACKAGED_TERMS)
    return PACKAGED_ENTRIES if found else None


def first_difference(expected, got):
    """Where two byte strings part, for a failure message."""
    at = next((i for i, (a, b) in enumerate(zip(expected, got)) if a != b),
              min(len(expected), len(got)))
    return "they part at byte %d of %d/%d: expected %r, got %r" % (
        at, len(expected), len(got), expected[at:at + 40], got[at:at + 40])


def tput(term, name, entries=None, text=False):
    """tput's answer for the entry, from the directory `entries` where given."""
    env = dict(os.environ, TERMINFO=entries) if entries else None
    return subprocess.run(["tput", "-T", term, name], capture_output=True, text=text, env=env)


def capability(term, name, entries=None):
    """The bytes of a string capability of the entry, None when it has none."""
    result = tput(term, name, entries)
    return result.stdout if result.returncode == 0 and result.stdout else None


def colours(term, entries=None):
    result = tput(term, "colors", entries, text=True)
    return int(result.stdout) if result.returncode == 0 else 0


def entry_installed(term):
    return subprocess.run(["tput", "-T", term, "longname"], capture_output=True).returncode == 0


def skip_unless_installed(test, term):
    if not entry_installed(term):
        message = "no terminfo entry for %s on this host; Debian's ncurses-term package holds it" % term
        print("skipped %s: %s" % (test.id(), message), file=sys.stderr)
        test.skipTest(message)


class Keyboard:
    """Sends keys to a session as the terminal type sends them: the bytes of
    its entry, or tmux's own sequence where the entry has none."""

    def __init__(self, session, term, entries=None):
        self.session = session
        self.keys = {}
        for name, cap, _ in KEYS:
            sequence = capability(term, cap, entries)
            self.keys[name] = ["-H"] + ["%02x" % byte for byte in sequence] if sequence else [name]

    def press(self, *keys):
        for key in keys:
            if key.startswith("="):
                self.session.send_text(key[1:])
            else:
                self.session.send_keys(*self.keys[key])


def look(foreground, background, colour_count):
    """(fg, bg, bold, reverse) of a PC colour pair as tmux reports it."""
    if colour_count >= 16:
        fg = PC_TO_TERMINAL[foreground & 7] + (8 if foreground >= 8 else 0)
        return fg, PC_TO_TERMINAL[background], False, False
    if colour_count >= 8:
        return PC_TO_TERMINAL[foreground & 7], PC_TO_TERMINAL[background], foreground >= 8, False
    # Without colours: bright is bold, a coloured background shows reversed.
    return None, None, foreground >= 8, background != BLACK


class TerminalTypes(unittest.TestCase):
    def check_list_row(self, run, colour_count):
        cells = run.cells()
        for row, column, char, foreground, background in LIST_ROW_LOOKS:
            cell = cells[row][column - 1]
            self.assertEqual(cell.char, char, (row, column))
            self.assertEqual((cell.fg, cell.bg, cell.bold, cell.reverse),
                             look(foreground, background, colour_count), (row, column))

    def edit_and_save(self, term, env=None, entries=None, keys=None, colour_count=None,
                      hidden=False):
        """The journey of one TERM; gives the Run, every byte it wrote recorded.

        entries: a directory of terminfo entries, given to the program as
        TERMINFO; keys: (terminal type, entries) of the entry that gives the
        keys' bytes (term's); colour_count: the colours the list is drawn in
        (the entry's); hidden: the system's entries are hidden from the program.
        """
        ws = Workspace(self)
        board = ws.demo_board()
        forum_data = os.path.join(board, "FORUM.DAT")
        data = read(forum_data)
        if entries:
            env = dict(env or {}, TERMINFO=entries)
        if hidden:
            run = Run(self, ws, "unshare", hiding_entries(ws, [ws.program(), board]), term=term,
                      env=env, gate=True)
        else:
            run = Run(self, ws, ws.program(), [board], term=term, env=env, gate=True)
        run.session.record()
        run.session.release()
        screen = ForumScreen(run)
        screen.expect_page(data)
        if colour_count is None:
            colour_count = 0 if env and env.get("NO_COLOR") else colours(term, entries)
        self.check_list_row(run, colour_count)

        keyboard = Keyboard(run.session, *(keys or (term, entries)))
        screen.show(3)
        run.type("1")
        run.send("Enter")
        run.wait(lambda rows: rows[23].startswith("Enter Item To Edit [A-B]"), "the item prompt")
        run.type("A")
        run.send("Enter")
        run.wait(lambda rows: rows[23].startswith(PATH_PROMPT), "the path prompt")
        for keys, text, position in EDIT_STEPS:
            keyboard.press(*keys)

            def shows():
                row = run.session.lines()[22]
                cursor = run.session.cursor()
                return (row[FIELD_COLUMN - 1:].rstrip() == text
                        and cursor[:2] == (23, FIELD_COLUMN + position - 1))

            run.session.wait_until(shows, "%s: %r, cursor at %d" % (keys, text, position), 10.0)
        run.send("Enter")
        data = with_field(data, 1, "ForumDirPath", text_field(NEW_PATH, 30))
        screen.ready("the list after the edit")
        screen.expect_page(data)
        # The answer's one character fills its field and ends it: no Enter
        # after it, which would reach the shell's terminal (and its echo the
        # recording) once the program has ended.
        run.type("Q")
        run.send("Enter")
        run.wait(lambda rows: rows[21].startswith(SAVE_QUESTION), "the save question")
        run.type("Y")
        self.assertEqual(run.exit_status(), 0)
        self.assertEqual(read(forum_data), data)
        return run

    def test_colours_and_editing_keys_under_each_terminal_type(self):
        for term in TERMS:
            with self.subTest(term=term):
                skip_unless_installed(self, term)
                self.edit_and_save(term)

    def entries_absent(self, term):
        """Whether the run can hide the system's entries; where it cannot, skips
        unless this host has no entry for `term`."""
        if can_hide_entries():
            return True
        if entry_installed(term):
            message = ("this host has an entry for %s and cannot hide it (that takes root and "
                       "mount namespaces)" % term)
            print("skipped %s: %s" % (self.id(), message), file=sys.stderr)
            self.skipTest(message)
        return False

    def check_drawn_as_xterm(self, term, how):
        """The journey under `term` without its entry sends what it sends under
        xterm-256color's, reads the keys of `term`'s own entry (where it was
        fetched; they are xterm's), and then says how it drew."""
        hidden = self.entries_absent(term)
        reference = self.edit_and_save("xterm-256color")
        keys = (term, packaged_entries()) if packaged_entries() else ("xterm-256color", None)
        run = self.edit_and_save(term, keys=keys, colour_count=256, hidden=hidden)
        note = ("quorbis: no terminfo entry for %s here; drawn as xterm-256color (%s)\r\n"
                % (term, how)).encode()
        run.session.wait_until(lambda: run.session.recorded().endswith(note), repr(note))
        drawn = run.session.recorded()[:-len(note)]
        try:
            reference.session.wait_until(lambda: reference.session.recorded() == drawn,
                                         "the same bytes")
        except AssertionError:
            self.fail(first_difference(reference.session.recorded(), drawn))

    def test_an_xterm_name_without_its_entry_is_drawn_as_xterm_256color(self):
        self.check_drawn_as_xterm("xterm-kitty", "install kitty-terminfo for the exact entry")

    def test_an_emulator_of_the_table_without_its_entry_is_drawn_as_xterm_256color(self):
        self.check_drawn_as_xterm("foot", "install foot-terminfo for the exact entry")

    def test_a_terminal_without_entry_or_fallback_is_refused_naming_its_package(self):
        hidden = self.entries_absent("putty")
        ws = Workspace(self)
        board = ws.demo_board()
        forum_data = os.path.join(board, "FORUM.DAT")
        before = read(forum_data)
        # Wide enough for the hint on one line.
        if hidden:
            run = Run(self, ws, "unshare", hiding_entries(ws, [ws.program(), board]), term="putty",
                      width=120)
        else:
            run = Run(self, ws, ws.program(), [board], term="putty", width=120)
        self.assertEqual(run.exit_status(), 5)
        rows = run.rows()
        start = rows.index("quorbis: unknown terminal type 'putty'")
        self.assertEqual(rows[start + 1], "Try TERM=xterm-256color (or install ncurses-term, which "
                         "holds the terminfo entry for putty).")
        self.assertEqual(read(forum_data), before)
        self.assertFalse(os.path.exists(os.path.join(board, "TMPFORUM.DAT")))

    def test_kitty_and_foot_under_their_own_entries(self):
        entries = packaged_entries()
        if entries is None:
            message = ("the entries of %s are not in %s (tests/e2e/fetch_terminfo_packages.sh "
                       "unpacks them there)" % (" and ".join(PACKAGED_TERMS.values()),
                                                PACKAGED_ENTRIES))
            print("skipped %s: %s" % (self.id(), message), file=sys.stderr)
            self.skipTest(message)
        for term in PACKAGED_TERMS:
            with self.subTest(term=term):
                run = self.edit_and_save(term, entries=entries)
                self.assertNotIn(b"no terminfo entry", run.session.recorded())

    def test_each_key_arrives_as_its_pc_key(self):
        codes = [code for _, _, code in KEYS]
        for term in TERMS:
            with self.subTest(term=term):
                skip_unless_installed(self, term)
                with TmuxSession([PROBE], term=term) as tmux:
                    tmux.wait_for(PROBE_READY)
                    keyboard = Keyboard(tmux, term)
                    keyboard.press(*[name for name, _, _ in KEYS[:6]])
                    tmux.wait_for("Keys: " + " ".join(codes[:6]))
                    keyboard.press(*[name for name, _, _ in KEYS[6:]])
                    # only the last ten keys show
                    tmux.wait_for("Keys: " + " ".join(codes[-10:]))

    def test_no_color_draws_with_the_text_attributes_only(self):
        run = self.edit_and_save("xterm-256color", env={"NO_COLOR": "1"})
        cells = run.cells()
        self.assertEqual({(cell.fg, cell.bg) for row in cells for cell in row}, {(None, None)})

    def test_an_empty_no_color_keeps_the_colours(self):
        ws = Workspace(self)
        board = ws.demo_board()
        run = Run(self, ws, ws.program(), [board], term="xterm-256color", env={"NO_COLOR": ""})
        ForumScreen(run).expect_page(read(os.path.join(board, "FORUM.DAT")))
        self.check_list_row(run, 256)

    def test_escdelay_lets_a_sequence_arrive_late(self):
        # ESC and the rest of the Up key sent 0.3 s apart, as over a slow
        # link: after the default delay of 25 ms that is Esc, [ and A; within
        # ESCDELAY=3000 it is still Up.
        for env, keys in [({}, "C027 C091 C065"), ({"ESCDELAY": "3000"}, "E072")]:
            with self.subTest(env=env), TmuxSession([PROBE], env=env) as tmux:
                tmux.wait_for(PROBE_READY)
                tmux.send_keys("-H", "1b")
                time.sleep(0.3)
                tmux.send_keys("-H", "5b", "41")
                tmux.wait_for("Keys: " + keys)


if __name__ == "__main__":
    main()
