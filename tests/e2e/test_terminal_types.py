"""The program under each terminal type sysops reach their host with.

For every TERM of the table: the colours of a list row, and an edit of a path
with the editing keys sent as that terminal's terminfo entry says it sends them
(tmux's own form where the entry names no such key), saved and checked on
disk; the terminal probe shows the same keys arriving as the right PC keys.
Then NO_COLOR and ESCDELAY. A TERM whose entry is not installed is skipped,
naming the package that holds it.
"""
import os
import subprocess
import sys
import time
import unittest

from journeys import (main, ForumScreen, Run, Workspace, page_rows, read, text_field, with_field)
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


def capability(term, name):
    """The bytes of a string capability of the entry, None when it has none."""
    result = subprocess.run(["tput", "-T", term, name], capture_output=True)
    return result.stdout if result.returncode == 0 and result.stdout else None


def colours(term):
    result = subprocess.run(["tput", "-T", term, "colors"], capture_output=True, text=True)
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

    def __init__(self, session, term):
        self.session = session
        self.keys = {}
        for name, cap, _ in KEYS:
            sequence = capability(term, cap)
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

    def edit_and_save(self, term, env=None):
        """The journey of one TERM; gives the Run."""
        ws = Workspace(self)
        board = ws.demo_board()
        forum_data = os.path.join(board, "FORUM.DAT")
        data = read(forum_data)
        run = Run(self, ws, ws.program(), [board], term=term, env=env)
        screen = ForumScreen(run)
        screen.expect_page(data)
        self.check_list_row(run, 0 if env and env.get("NO_COLOR") else colours(term))

        keyboard = Keyboard(run.session, term)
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
        self.assertEqual(screen.quit("Y"), 0)
        self.assertEqual(read(forum_data), data)
        return run

    def test_colours_and_editing_keys_under_each_terminal_type(self):
        for term in TERMS:
            with self.subTest(term=term):
                skip_unless_installed(self, term)
                self.edit_and_save(term)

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
