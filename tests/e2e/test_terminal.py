"""The real terminal, seen from outside: the terminal probe in tmux."""

import os
import re
import signal
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qemu_skips  # noqa: E402
import tmux_harness  # noqa: E402
from journeys import ProgramBoard, record  # noqa: E402
from tmux_harness import TmuxSession, built, descendants_named  # noqa: E402

PROBE = built("terminal_probe")
READY = "Press keys; F10 quits."

# terminal colour numbers as tmux reports them
BLACK, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8)
BRIGHT = 8

# Where the probe puts things (1-based rows and columns).
COLOUR_ROWS = {3: "Blue Green Cyan Red Magenta Brown LightGrey",
               4: "DarkGrey LightBlue LightGreen LightCyan LightRed LightMagenta Yellow White"}
GLYPH_ROW, NAME_ROW, KEYS_ROW, INSERT_ROW = 8, 17, 20, 21


def word_cell(cells, word):
    """The first cell of a colour name on the probe's colour rows."""
    for row, text in COLOUR_ROWS.items():
        names = text.split()
        if word in names:
            column = len(" ".join(names[: names.index(word)] + [""]))
            return cells[row - 1][column]
    raise KeyError(word)


def probe(**options):
    return TmuxSession([PROBE], **options)


@unittest.skipUnless(tmux_harness.tmux_available(), "tmux is not installed")
class RenderingTest(unittest.TestCase):
    def test_pc_colours_arrive_as_the_terminals_colours(self):
        # (PC colour name, terminal colour, bold) with 16 colours, then with 8.
        sixteen = [("Blue", BLUE, False), ("Brown", YELLOW, False), ("Red", RED, False),
                   ("Cyan", CYAN, False), ("LightGrey", WHITE, False),
                   ("LightCyan", CYAN + BRIGHT, False), ("DarkGrey", BLACK + BRIGHT, False),
                   ("Yellow", YELLOW + BRIGHT, False), ("White", WHITE + BRIGHT, False)]
        eight = [(name, colour & 7, colour >= BRIGHT) for name, colour, _ in sixteen]
        for term, expected in [("xterm-256color", sixteen), ("tmux-256color", sixteen),
                               ("xterm", eight), ("screen", eight), ("linux", eight)]:
            with self.subTest(term=term), probe(term=term) as tmux:
                tmux.wait_for(READY)
                cells = tmux.cells()
                for name, colour, bold in expected:
                    cell = word_cell(cells, name)
                    self.assertEqual((cell.fg, cell.bg, cell.bold), (colour, BLACK, bold), name)
                title = cells[0][5]
                white_on_blue = (WHITE + BRIGHT, BLUE, False) if expected is sixteen else (
                    WHITE, BLUE, True)
                self.assertEqual((title.fg, title.bg, title.bold), white_on_blue)
                backgrounds = [cells[4][1 + 5 * n].bg for n in range(8)]
                self.assertEqual(backgrounds, [BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, YELLOW,
                                               WHITE])
                self.assertTrue(cells[5][0].blink, "attribute bit 7 blinks")
                self.assertFalse(cells[3][0].blink)

    def test_terminal_without_colours_still_shows_the_text(self):
        with probe(term="vt100") as tmux:
            lines = tmux.wait_for(READY)
            self.assertEqual(lines[2], COLOUR_ROWS[3])
            cells = tmux.cells()
            self.assertEqual({(c.fg, c.bg) for row in cells for c in row}, {(None, None)})
            self.assertTrue(word_cell(cells, "LightCyan").bold)
            self.assertFalse(word_cell(cells, "Cyan").bold)
            self.assertTrue(cells[0][5].reverse, "a coloured background shows reversed")
            self.assertFalse(cells[2][0].reverse)

    def test_only_changes_are_sent(self):
        with probe(gate=True) as tmux:
            tmux.record()
            tmux.release()
            tmux.wait_for(READY)
            before = len(tmux.recorded_settled())
            tmux.send_keys("a")
            tmux.wait_for("Keys: C097")
            self.assertLess(len(tmux.recorded_settled()) - before, 60)
            self.assertGreater(before, 1000, "the first screen is sent whole")

    def test_bell(self):
        with probe(gate=True) as tmux:
            tmux.record()
            tmux.release()
            tmux.wait_for(READY)
            self.assertNotIn(b"\x07", tmux.recorded())
            tmux.send_keys("C-g")
            tmux.wait_for("Keys: C007")
            self.assertIn(b"\x07", tmux.recorded())

    def test_cp437_glyphs_show(self):
        with probe() as tmux:
            lines = tmux.wait_for(READY)
            glyphs = [lines[GLYPH_ROW - 1 + n].ljust(32) for n in range(8)]
            self.assertEqual(glyphs[0], " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")
            self.assertEqual(glyphs[1], bytes(range(32, 64)).decode("cp437"))
            self.assertEqual(glyphs[3], bytes(range(96, 127)).decode("cp437") + "⌂")
            for n in range(4, 8):
                # 0xFF is a no-break space
                expected = bytes(range(32 * n, 32 * n + 32)).decode("cp437").replace("\xa0", " ")
                self.assertEqual(glyphs[n].replace("\xa0", " "), expected, "row of 0x%02X" % (32 * n))

    def test_ascii_stand_ins_outside_utf8(self):
        with probe(locale="C") as tmux:
            lines = tmux.wait_for(READY)
            self.assertEqual(lines[GLYPH_ROW - 1][:32], " oo****.#o#oo!!*><|!PS_|^v><L-^v")
            self.assertEqual(lines[GLYPH_ROW + 4][16:21], ".:#|+", "0xB0-0xB4")
            self.assertEqual(lines[NAME_ROW - 1], "Name: <[2J end")
            self.assertTrue(all(ord(c) < 128 for line in lines for c in line))

    def test_escape_sequence_in_data_shows_as_glyphs(self):
        with probe(gate=True) as tmux:
            tmux.record()
            tmux.release()
            lines = tmux.wait_for(READY)
            self.assertEqual(lines[NAME_ROW - 1], "Name: ←[2J end")
            self.assertEqual(lines[0].strip(), "Quorbis terminal probe", "the screen was not cleared")
            self.assertIn("←[2J end".encode(), tmux.recorded())
            # No data byte below 32 reached the terminal as a control code:
            # the only ESC in the probe's data is shown as an arrow.
            self.assertNotIn(b"\x1b[2J end", tmux.recorded())

    def test_larger_terminal_shows_the_screen_at_the_top_left(self):
        with probe(width=100, height=30) as tmux:
            lines = tmux.wait_for(READY)
            self.assertTrue(lines[0].startswith(" Quorbis terminal probe"))
            self.assertEqual(tmux.cells()[0][0].bg, BLUE)
            self.assertTrue(all(len(line) <= 80 for line in lines), "nothing right of column 80")
            self.assertEqual(lines[22], READY)

    def test_smaller_terminal_shows_a_notice_keeps_state_and_drops_keys(self):
        with probe(gate=True) as tmux:
            tmux.record()
            tmux.release()
            tmux.wait_for(READY)
            tmux.send_keys("IC")
            tmux.wait_for("Insert: ON")
            tmux.resize(60, 20)
            tmux.wait_for("Please enlarge the terminal")
            bells = tmux.recorded().count(b"\x07")
            # Each key typed blind is dropped with a bell, Ctrl-C and Ins too.
            tmux.send_keys("a", "C-c", "IC", "Escape")
            tmux.wait_until(lambda: tmux.recorded().count(b"\x07") == bells + 4, "four bells")
            tmux.resize(80, 25)
            lines = tmux.wait_for(READY)
            self.assertEqual(lines[KEYS_ROW - 1], "Keys: E082")
            self.assertEqual(lines[INSERT_ROW - 1], "Insert: ON")
            self.assertTrue(lines[0].startswith(" Quorbis terminal probe"))
            self.assertEqual(lines[NAME_ROW - 1], "Name: ←[2J end")
            tmux.send_keys("b")
            tmux.wait_for("Keys: E082 C098")

    def test_the_notice_wraps_to_a_narrow_terminal(self):
        with probe() as tmux:
            tmux.wait_for(READY)
            for width, rows in [(40, ["Please enlarge the terminal to at least", "80x24"]),
                                (20, ["Please enlarge the", "terminal to at least", "80x24"])]:
                with self.subTest(width=width):
                    tmux.resize(width, 20)
                    # the whole notice, on rows of its own, and nothing below
                    tmux.wait_until(lambda: tmux.lines() == rows + [""] * (20 - len(rows)),
                                    "the notice in %d columns" % width)


@unittest.skipUnless(tmux_harness.tmux_available(), "tmux is not installed")
class KeysTest(unittest.TestCase):
    def test_keys_decode_into_pc_keys(self):
        keys = [("Left", "E075"), ("C-Left", "E115"), ("C-Right", "E116"), ("F1", "E059"),
                ("BSpace", "C008"), ("Enter", "C013"), ("C-End", "E117"), ("Home", "E071"),
                ("NPage", "E081"), ("C-s", "C019"), ("é", "C130"), ("M-a", None)]
        for term in ["xterm-256color", "screen", "screen-256color", "tmux-256color", "linux",
                     "vt100"]:
            with self.subTest(term=term), probe(term=term) as tmux:
                tmux.wait_for(READY)
                tmux.send_keys(*[name for name, _ in keys])
                tmux.send_keys("z")  # after the Alt key, which shows nothing
                expected = " ".join(code for _, code in keys if code) + " C122"
                lines = tmux.wait_for(expected.split()[-1])
                # only the last ten keys show
                self.assertEqual(lines[KEYS_ROW - 1], "Keys: " + " ".join(expected.split()[-10:]))

    def test_esc_then_a_letter_are_two_keys(self):
        with probe() as tmux:
            tmux.wait_for(READY)
            tmux.send_keys("Escape")
            tmux.wait_for("Keys: C027")
            tmux.send_keys("x")
            tmux.wait_for("Keys: C027 C120")

    def test_insert_switches_between_underline_and_block_cursor(self):
        with probe(gate=True) as tmux:
            tmux.record()
            tmux.release()
            tmux.wait_for(READY)
            self.assertEqual(tmux.cursor(), (23, 24, True))
            tmux.send_keys("IC")
            tmux.wait_for("Insert: ON")
            tmux.send_keys("IC")
            tmux.wait_for("Insert: OFF")
            tmux.send_keys("F10")
            tmux.wait_until(lambda: tmux.exit_status() == 0, "the probe to end")
            shapes = re.findall(rb"\x1b\[(\d+) q", tmux.recorded())
            # underline (3) at start, block (1) for insert, underline again,
            # the terminal's own shape (0) at the end
            self.assertEqual(shapes, [b"3", b"1", b"3", b"0"])

    def test_terminal_without_shape_control_gets_no_shape_sequences(self):
        # Insert mode then shows the terminal's "very visible" cursor.
        for term, very_visible in [("screen", b"\x1b[34l"), ("linux", b"\x1b[?25h\x1b[?8c")]:
            with self.subTest(term=term), probe(term=term, gate=True) as tmux:
                tmux.record()
                tmux.release()
                tmux.wait_for(READY)
                self.assertNotIn(very_visible, tmux.recorded())
                tmux.send_keys("IC")
                tmux.wait_for("Insert: ON")
                tmux.send_keys("F10")
                tmux.wait_until(lambda: tmux.exit_status() == 0, "the probe to end")
                output = tmux.recorded()
                self.assertNotRegex(output, rb"\x1b\[\d* q")
                self.assertIn(very_visible, output)


@unittest.skipUnless(tmux_harness.tmux_available(), "tmux is not installed")
class ExitTest(unittest.TestCase):
    # The probe runs from a shell that reports afterwards whether the terminal
    # modes are what they were before, and the probe's exit status.
    SCRIPT = ('before=$(stty -g); %s; status=$?; after=$(stty -g); '
              'if [ "$before" = "$after" ]; then same=MODES-SAME; else same=MODES-CHANGED; fi; '
              'modes=$(stty -a | tr " ;" "\\n\\n" | grep -x -e icanon -e -icanon -e echo -e -echo '
              '| tr "\\n" " "); echo "$same ${modes}STATUS=$status"' % PROBE)

    def test_signals_restore_the_terminal_and_leave_the_last_screen(self):
        # The four a terminal's user sends, and others whose default action
        # ends a process, a fault's among them.
        for signo in [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT,
                      signal.SIGUSR1, signal.SIGPIPE, signal.SIGALRM, signal.SIGXFSZ,
                      signal.SIGSEGV, signal.SIGRTMIN]:
            with self.subTest(signal=signo.name), TmuxSession(self.SCRIPT) as tmux:
                skipped = qemu_skips.reason("e2e.test_terminal", signo.name)
                if skipped:
                    self.skipTest(skipped)
                tmux.wait_for(READY)
                tmux.send_keys("IC", "q")
                tmux.wait_for("C113")
                probes = descendants_named(tmux.pane_pid(), "terminal_probe")
                self.assertEqual(len(probes), 1)
                os.kill(probes[0], signo)
                lines = tmux.wait_for("STATUS=")
                # the shell's line comes right below the last written row
                self.assertEqual(lines[23], "MODES-SAME icanon echo STATUS=%d" % (128 + signo))
                # the last screen is still there, above the shell's output
                self.assertTrue(lines[0].startswith(" Quorbis terminal probe"))
                self.assertEqual(lines[22], READY)
                # normal colours again for what follows
                after = tmux.cells()[23][0]
                self.assertEqual((after.fg, after.bg, after.bold), (None, None, False))

    def test_normal_end_puts_the_cursor_below_the_last_line(self):
        for term in ["xterm-256color", "vt100", "linux"]:
            with self.subTest(term=term), TmuxSession(self.SCRIPT, term=term) as tmux:
                tmux.wait_for(READY)
                tmux.send_keys("F10")
                lines = tmux.wait_for("STATUS=")
                # The shell's line ended on the bottom row and scrolled the screen.
                self.assertEqual(lines[22:25], ["Probe ended.", "MODES-SAME icanon echo STATUS=0", ""],
                                 "the shell goes on below the last line")

    def test_an_exception_nothing_catches_still_restores_the_terminal(self):
        with TmuxSession(self.SCRIPT) as tmux:
            tmux.wait_for(READY)
            tmux.send_keys("F9")
            lines = tmux.wait_for("STATUS=")
            self.assertIn("MODES-SAME icanon echo STATUS=%d" % (128 + signal.SIGABRT), lines)

    def test_an_abort_of_the_program_itself_restores_the_terminal(self):
        # No exception and no handler of the program's on the way: the abort
        # of a failed assertion.
        with TmuxSession("ulimit -c 0; " + self.SCRIPT) as tmux:
            tmux.wait_for(READY)
            tmux.send_keys("F7")
            lines = tmux.wait_for("STATUS=")
            self.assertIn("MODES-SAME icanon echo STATUS=%d" % (128 + signal.SIGABRT), lines)
            self.assertIn(READY, lines, "the last screen stays")

    def test_without_a_terminal_it_says_so(self):
        with TmuxSession("TERM=no-such-terminal %s; echo STATUS=$?" % PROBE, gate=True) as tmux:
            tmux.release()
            lines = tmux.wait_for("STATUS=")
            self.assertIn("terminal_probe: unknown terminal type 'no-such-terminal'", lines)
            self.assertIn("STATUS=2", lines)

    def test_the_program_names_a_terminal_type_to_try(self):
        program = built("quorbis")
        with TmuxSession("TERM=no-such-terminal %s; echo STATUS=$?" % program, gate=True) as tmux:
            tmux.release()
            lines = tmux.wait_for("STATUS=")
            start = lines.index("quorbis: unknown terminal type 'no-such-terminal'")
            self.assertEqual(lines[start + 1:start + 3], [
                "Try TERM=xterm-256color (or install the terminfo entry for no-such-terminal).",
                "STATUS=5"])

    def test_what_the_program_says_of_a_term_it_cannot_draw_on(self):
        # (how TERM is set in the shell, the lines said, in a pane wide enough
        # for each on one line). A TERM that names no terminal is escaped, cut
        # and never looked up; its escape sequence must not retitle the pane.
        tools = ("The editor needs a terminal that can; the command-line tools need none: "
                 "quorbis check, export, import, set, diff, restore.")
        not_a_name = "Try TERM=xterm-256color (a terminal type is 1 to 64 letters, digits and . _ + -)."
        cases = [
            ("TERM=$(printf 'x\\033]2;OWNED\\007')",
             ["quorbis: unknown terminal type 'x\\u001B]2;OWNED\\u0007'", not_a_name]),
            ("TERM=$(printf '%05000d' 7)",
             ["quorbis: unknown terminal type '%s...'" % ("0" * 64), not_a_name]),
            ("unset TERM;",
             ["quorbis: TERM is not set, so the type of this terminal is unknown",
              "Set TERM to the terminal's type: TERM=xterm-256color suits most terminal "
              "emulators, TERM=linux the Linux console."]),
            ("TERM=dumb", ["quorbis: terminal type 'dumb' cannot place the cursor", tools]),
        ]
        program = built("quorbis")
        for setting, said in cases:
            with self.subTest(setting=setting), TmuxSession(
                    "%s %s; echo STATUS=$?" % (setting, program), gate=True, width=160) as tmux:
                tmux.record()
                tmux.release()
                lines = tmux.wait_for("STATUS=")
                start = lines.index(said[0])
                self.assertEqual(lines[start + 1:start + 3], said[1:] + ["STATUS=5"])
                self.assertNotEqual(tmux.title(), "OWNED")
                self.assertNotIn(b"\x1b]", tmux.recorded())


@unittest.skipUnless(tmux_harness.tmux_available(), "tmux is not installed")
@unittest.skipUnless(os.access(built("quorbis"), os.X_OK), "the program is not built")
class TooSmallTest(unittest.TestCase):
    def test_keys_typed_blind_are_never_acted_on(self):
        # An edit, a quit and a save typed while the notice shows: nothing of
        # it happens, then or once the terminal is large enough again.
        with tempfile.TemporaryDirectory(prefix="quorbis-small-") as root:
            board = ProgramBoard(root, [record(n) for n in (1, 2, 3)])
            work_copy = board.work_copy
            with board.session(height=23, gate=True) as tmux:
                tmux.record()
                tmux.release()
                tmux.wait_for("Please enlarge the terminal to at least 80x24")
                tmux.wait_until(lambda: os.path.exists(work_copy), "the working copy")
                bells = tmux.recorded().count(b"\x07")
                keys = ["1", "Enter", "A", "Enter", "Y", "Enter", "q", "Enter", "Y", "Enter", "C-c"]
                tmux.send_keys(*keys)
                tmux.wait_until(lambda: tmux.recorded().count(b"\x07") == bells + len(keys),
                                "a bell for every key")
                tmux.resize(80, 25)
                tmux.wait_until(lambda: tmux.lines()[20].startswith(" Enter Forum"),
                                "the command line")
                lines = tmux.lines()
                self.assertEqual(lines[21], ">")
                self.assertEqual(lines[22:25], ["", "", ""])
                self.assertIsNone(tmux.exit_status())
                with open(work_copy, "rb") as f:
                    self.assertEqual(f.read(), board.before[0])
                tmux.send_text("Q")
                tmux.send_keys("Enter")
                tmux.wait_until(lambda: tmux.exit_status() is not None, "the program to end")
                self.assertEqual(tmux.exit_status(), 0)
                self.assertNotIn("Save New", tmux.screen_text())
            self.assertEqual(board.stamp(), board.before)


if __name__ == "__main__":
    if not tmux_harness.tmux_available():
        print("SKIPPED: tmux is not installed; the terminal end-to-end tests need it")
        sys.exit(77)
    unittest.main()
