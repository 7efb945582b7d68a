#include "console/frame_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/terminal_emulator.h"
#include "console/screen_window.h"
#include "console/terminfo_controls.h"
#include "support/cp437.h"

namespace quorbis {
namespace {

std::string Csi(const std::string& body) { return "\x1b[" + body; }

// The control strings of a 256-colour xterm.
TerminalControls Xterm() {
  TerminalControls c;
  c.cursorAddress = [](int row, int column) {
    return Csi(std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
  };
  c.columnAddress = [](int column) { return Csi(std::to_string(column + 1) + "G"); };
  c.cursorRight = [](int count) { return Csi(std::to_string(count) + "C"); };
  c.cursorRightOne = Csi("C");
  c.cursorLeftOne = "\b";
  c.carriageReturn = "\r";
  c.cursorDownOne = "\n";
  c.clearScreen = Csi("H") + Csi("2J");
  c.clearToLineEnd = Csi("K");
  c.insertLine = Csi("L");
  c.deleteLine = Csi("M");
  c.foreground = [](int n) {
    return Csi(n < 8 ? "3" + std::to_string(n) + "m" : "9" + std::to_string(n - 8) + "m");
  };
  c.background = [](int n) {
    return Csi(n < 8 ? "4" + std::to_string(n) + "m" : "10" + std::to_string(n - 8) + "m");
  };
  c.colours = 256;
  c.pairs = 65536;
  c.bold = Csi("1m");
  c.blink = Csi("5m");
  c.reverse = Csi("7m");
  c.attributesOff = "\x1b(B" + Csi("m");
  c.cursorInvisible = Csi("?25l");
  c.cursorNormal = Csi("?12l") + Csi("?25h");
  c.cursorVeryVisible = Csi("?12;25h");
  c.cursorStyle = [](int style) { return Csi(std::to_string(style) + " q"); };
  c.autoMargins = c.eatNewline = c.backgroundErase = true;
  return c;
}

TerminalControls EightColourXterm() {
  TerminalControls c = Xterm();
  c.colours = 8;
  c.pairs = 64;
  return c;
}

// Wraps as soon as the last column is written (no pending wrap).
TerminalControls WrappingXterm() {
  TerminalControls c = Xterm();
  c.eatNewline = false;
  return c;
}

// Without lines to insert or delete: a window that moves is drawn again.
TerminalControls XtermWithoutLines() {
  TerminalControls c = Xterm();
  c.insertLine.clear();
  c.deleteLine.clear();
  return c;
}

TerminalControls WrappingXtermWithoutLines() {
  TerminalControls c = WrappingXterm();
  c.insertLine.clear();
  c.deleteLine.clear();
  return c;
}

// A terminal that can place the cursor, and nothing else; its cursor stays
// in the last column.
TerminalControls Dumb() {
  TerminalControls c;
  c.cursorAddress = Xterm().cursorAddress;
  return c;
}

// Like an old screen program: video attributes, no colours, no cursor
// styles, a very visible cursor.
TerminalControls Monochrome() {
  TerminalControls c = Xterm();
  c.foreground = c.background = nullptr;
  c.colours = c.pairs = 0;
  c.cursorStyle = nullptr;
  c.backgroundErase = false;
  return c;
}

std::array<std::string, 256> Utf8Glyphs() {
  return GlyphBytes(true, [](char32_t) { return true; });
}
std::array<std::string, 256> AsciiGlyphs() {
  return GlyphBytes(false, [](char32_t) { return true; });
}

using Emulator = testing::TerminalEmulator;

Emulator EmulatorFor(const TerminalControls& controls, int rows, int columns) {
  return Emulator(rows, columns,
                  {controls.autoMargins, controls.eatNewline, controls.backgroundErase});
}

// How a cell of `screen` must look on a terminal in `mode` (`attributes`
// false: the terminal cannot show bold, blink and reverse at all).
Emulator::Cell Expected(const Cell& cell, PcColours::Mode mode, bool attributes) {
  const int colours = mode == PcColours::Mode::Sixteen ? 256
                      : mode == PcColours::Mode::Eight ? 8
                                                       : 0;
  const Look look = PcColours(colours, colours == 256 ? 65536 : 64).LookOf(cell.attribute);
  Emulator::Cell shown;
  shown.glyph = cp437::ToUnicode(cell.character);
  shown.foreground = look.foreground;
  shown.background = look.background;
  shown.bold = look.bold && attributes;
  shown.blink = look.blink && attributes;
  shown.reverse = look.reverse && attributes;
  return shown;
}

// Checks every cell of `screen` that the emulated terminal shows, from row
// `first` of the screen on its top row, and the cursor. A blank may show in
// any foreground, bold or not, since neither shows on it; but not under the
// cursor, which takes its cell's colour, nor reversed. `lastCellStuck`: the
// terminal's bottom right cell cannot be written without scrolling (am
// without xenl), so it is not checked.
void ExpectShowsFrom(const Emulator& terminal, const Screen& screen, int first,
                     PcColours::Mode mode, bool attributes = true, bool lastCellStuck = false) {
  for (const std::string& error : terminal.errors()) ADD_FAILURE() << error;
  int wrong = 0;
  const bool visible = screen.cursorShape().visible;
  const int last = std::min(Screen::Rows, first + terminal.rows() - 1);
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Emulator::Cell want = Expected(screen.At(row, column), mode, attributes);
      const Emulator::Cell& got = terminal.At(row - first, column - 1);
      if (lastCellStuck && row - first == terminal.rows() - 1 && column == terminal.columns()) {
        continue;
      }
      const bool underCursor = visible && row == screen.row() && column == screen.column();
      const bool anyForeground = want.glyph == ' ' && !want.reverse && !underCursor;
      const bool same =
          want.glyph == got.glyph && want.background == got.background && want.blink == got.blink &&
          want.reverse == got.reverse &&
          (anyForeground || (want.foreground == got.foreground && want.bold == got.bold));
      if (!same && ++wrong <= 3) {
        ADD_FAILURE() << "cell " << row << "," << column << ": glyph " << int(got.glyph) << " want "
                      << int(want.glyph) << ", colours " << got.foreground << "/" << got.background
                      << " want " << want.foreground << "/" << want.background << ", bold "
                      << got.bold << " blink " << got.blink << " reverse " << got.reverse;
      }
    }
  }
  if (visible) {
    EXPECT_EQ(terminal.row(), screen.row() - first);
    EXPECT_EQ(terminal.column(), screen.column() - 1);
  }
  EXPECT_EQ(terminal.scrolls(), 0);
}

void ExpectShows(const Emulator& terminal, const Screen& screen, PcColours::Mode mode,
                 bool attributes = true) {
  ExpectShowsFrom(terminal, screen, 1, mode, attributes);
}

// A screen with a title bar, a blue body and a few texts: the usual look.
Screen SampleScreen() {
  Screen screen;
  screen.SetAttribute(0x17);
  screen.ClearScreen();
  screen.WriteDirect(std::string(80, ' '), 1, 1, 0x4F);
  screen.WriteDirect(" Forums", 1, 1, 0x4F);
  screen.WriteDirect("Name: \x1b[2J \xc4\xc4\xb3", 5, 3, 0x1E);
  screen.WriteDirect("Blinking", 7, 3, 0x9A);
  screen.WriteDirect("Command:", 24, 1, 0x0F);
  screen.Locate(24, 10);
  return screen;
}

// A kind of terminal: control strings of our own making, or a terminal type
// of the terminfo database (the test skips where it is not installed).
struct Kind {
  const char* name;
  TerminalControls (*controls)();
  PcColours::Mode mode;
  int rows, columns;
  bool attributes = true;
  const char* term = nullptr;
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class FrameWriterKinds : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    const Kind& kind = GetParam();
    if (kind.term == nullptr) {
      controls_ = kind.controls();
      return;
    }
    std::optional<TerminalControls> described = ControlsOfTerminalType(kind.term);
    if (!described) GTEST_SKIP() << "terminal type " << kind.term << " is not installed";
    controls_ = *described;
  }
  TerminalControls controls_;
};

// Random edits of every kind a program makes, each update checked on the
// emulated terminal: whatever the writer chooses, the terminal shows the
// screen, or on 24 rows the window of it that the writer chose; row 25 is
// blanked now and then, so that the window moves both ways.
TEST_P(FrameWriterKinds, TheTerminalAlwaysShowsTheScreen) {
  const Kind& kind = GetParam();
  FrameWriter writer(controls_, Utf8Glyphs(), kind.rows, kind.columns);
  ASSERT_EQ(writer.colourMode(), kind.mode);
  Emulator terminal = EmulatorFor(controls_, kind.rows, kind.columns);
  Screen screen = SampleScreen();
  terminal.Feed(writer.Update(screen));
  ExpectShowsFrom(terminal, screen, writer.firstRow(), kind.mode, kind.attributes);
  int shifts = 0;
  const bool stuck = controls_.autoMargins && !controls_.eatNewline && kind.rows < Screen::Rows &&
                     kind.columns == Screen::Columns;

  std::mt19937 random(7);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // Looks that share a background (blanks may show in either), blinking
  // and bright ones, and light grey on black.
  const uint8_t looks[] = {0x17, 0x1E, 0x4F, 0x07, 0x0F, 0x9A, 0x70, 0x8C, 0x1F, 0x08};
  for (int step = 0; step < 300 && !HasFailure(); ++step) {
    for (int edit = pick(1, 6); edit > 0; --edit) {
      std::string text(static_cast<size_t>(pick(1, 12)), ' ');
      for (char& c : text) {
        const int choice = pick(0, 5);
        c = static_cast<char>(choice == 0 ? pick(0, 255) : choice <= 2 ? ' ' : pick('a', 'e'));
      }
      screen.WriteDirect(text, pick(1, 25), pick(1, 80), looks[pick(0, 9)]);
    }
    if (pick(0, 3) == 0) screen.WriteDirect(std::string(80, ' '), 25, 1, 0x07);
    screen.Locate(pick(1, 25), pick(1, 80));
    screen.SetCursorShape({pick(0, 4) != 0, pick(0, 1) == 0 ? 6 : 4, 7});
    const int before = writer.firstRow();
    terminal.Feed(writer.Update(screen));
    shifts += writer.firstRow() != before;
    ExpectShowsFrom(terminal, screen, writer.firstRow(), kind.mode, kind.attributes, stuck);
  }
  if (kind.rows == Screen::Rows - 1) {
    EXPECT_GT(shifts, 30) << "the window moved both ways, often";
  } else {
    EXPECT_EQ(shifts, 0);
  }
}

TEST_P(FrameWriterKinds, AFrameLikeTheLastSendsNothing) {
  const Kind& kind = GetParam();
  FrameWriter writer(controls_, Utf8Glyphs(), kind.rows, kind.columns);
  Screen screen = SampleScreen();
  EXPECT_NE(writer.Update(screen), "");
  EXPECT_EQ(writer.Update(screen), "");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, FrameWriterKinds,
    ::testing::Values(
        Kind{"Xterm", Xterm, PcColours::Mode::Sixteen, 25, 80},
        Kind{"LargerXterm", Xterm, PcColours::Mode::Sixteen, 40, 132},
        Kind{"WrapsAtOnce", WrappingXterm, PcColours::Mode::Sixteen, 26, 80},
        Kind{"EightColours", EightColourXterm, PcColours::Mode::Eight, 25, 80},
        Kind{"Monochrome", Monochrome, PcColours::Mode::None, 25, 80},
        Kind{"Dumb", Dumb, PcColours::Mode::None, 25, 80, false},
        Kind{"Xterm256", nullptr, PcColours::Mode::Sixteen, 25, 80, true, "xterm-256color"},
        Kind{"Screen256", nullptr, PcColours::Mode::Sixteen, 25, 80, true, "screen-256color"},
        Kind{"LinuxConsole", nullptr, PcColours::Mode::Eight, 25, 80, true, "linux"},
        Kind{"Putty256", nullptr, PcColours::Mode::Sixteen, 25, 80, true, "putty-256color"},
        Kind{"Vt100", nullptr, PcColours::Mode::None, 25, 80, true, "vt100"},
        // 24 rows: a window of the screen's rows.
        Kind{"Xterm24", Xterm, PcColours::Mode::Sixteen, 24, 80},
        Kind{"WiderXterm24", Xterm, PcColours::Mode::Sixteen, 24, 100},
        Kind{"WrapsAtOnce24", WrappingXterm, PcColours::Mode::Sixteen, 24, 80},
        Kind{"WithoutLines24", XtermWithoutLines, PcColours::Mode::Sixteen, 24, 80},
        Kind{"WrapsAtOnceWithoutLines24", WrappingXtermWithoutLines, PcColours::Mode::Sixteen, 24,
             80},
        Kind{"Monochrome24", Monochrome, PcColours::Mode::None, 24, 80},
        Kind{"Dumb24", Dumb, PcColours::Mode::None, 24, 80, false},
        Kind{"Xterm256x24", nullptr, PcColours::Mode::Sixteen, 24, 80, true, "xterm-256color"},
        Kind{"Screen256x24", nullptr, PcColours::Mode::Sixteen, 24, 80, true, "screen-256color"},
        Kind{"LinuxConsole24", nullptr, PcColours::Mode::Eight, 24, 80, true, "linux"},
        Kind{"Vt100x24", nullptr, PcColours::Mode::None, 24, 80, true, "vt100"}),
    [](const ::testing::TestParamInfo<Kind>& kind) { return kind.param.name; });

// A writer that has drawn `screen` with a hidden cursor, so that the next
// update sends only the cells.
struct Drawn {
  explicit Drawn(Screen start, TerminalControls controls = Xterm())
      : screen(std::move(start)), writer(std::move(controls), Utf8Glyphs(), 25, 80) {
    screen.SetCursorShape({false, 6, 7});
    writer.Update(screen);
  }
  Screen screen;
  FrameWriter writer;
};

Screen Blank(uint8_t attribute) {
  Screen screen;
  screen.SetAttribute(attribute);
  screen.ClearScreen();
  return screen;
}

TEST(FrameWriterTest, ATypedCharacterSendsTheGlyphAndLittleElse) {
  // The cursor stands where the character goes and moves on with it; the
  // worst case changes both colours.
  for (uint8_t attribute : {0x07, 0x0F, 0x1F, 0x4E}) {
    SCOPED_TRACE(int(attribute));
    Screen screen = SampleScreen();
    FrameWriter writer(Xterm(), Utf8Glyphs(), 25, 80);
    Emulator terminal(25, 80);
    terminal.Feed(writer.Update(screen));
    screen.WriteDirect("\xc4", 24, 10, attribute);
    screen.Locate(24, 11);
    std::string sent = writer.Update(screen);
    EXPECT_LE(sent.size(), 16u) << sent;
    terminal.Feed(sent);
    ExpectShows(terminal, screen, PcColours::Mode::Sixteen);
  }
}

TEST(FrameWriterTest, OnlyAMoveWhenOnlyTheCursorMoves) {
  Screen screen = Blank(0x17);
  screen.WriteDirect("Command:", 24, 1, 0x0F);
  FrameWriter writer(Xterm(), Utf8Glyphs(), 25, 80);
  writer.Update(screen);
  screen.Locate(3, 40);
  EXPECT_EQ(writer.Update(screen), Csi("3;40H"));
  // One cell to the right: the blank passed over is written again (it is in
  // the look the terminal is set to) or a short move is sent.
  screen.Locate(3, 41);
  std::string sent = writer.Update(screen);
  EXPECT_LE(sent.size(), 3u);
  screen.SetCursorShape({false, 6, 7});
  EXPECT_EQ(writer.Update(screen), Csi("?25l")) << "a hidden cursor is not moved";
}

TEST(FrameWriterTest, TheCheapestWayToTheNextRunOnARow) {
  // After an X in column 10 of a blank row, the next X lies `gap` cells on.
  struct Case {
    int gap;
    uint8_t gapLook;
    std::string between;
  };
  const Case cases[] = {
      {1, 0x17, " "},          // the blank in between is written again
      {3, 0x17, "   "},        // still shorter than a move
      {4, 0x17, Csi("4C")},    // a move is as short: no rewrite
      {2, 0x4F, Csi("2C")},    // other look: never rewritten
      {30, 0x17, Csi("41G")},  // a column address is as short as the relative move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    Screen start = Blank(0x17);
    start.WriteDirect(std::string(static_cast<size_t>(c.gap), ' '), 6, 11, c.gapLook);
    Drawn drawn(start);
    drawn.screen.WriteDirect("X", 6, 10, 0x17);
    drawn.screen.WriteDirect("X", 6, 11 + c.gap, 0x17);
    EXPECT_EQ(drawn.writer.Update(drawn.screen), Csi("6;10H") + "X" + c.between + "X");
  }
}

TEST(FrameWriterTest, RunsOnTheFollowingRowsUseLineMoves) {
  Drawn drawn(Blank(0x17));
  drawn.screen.WriteDirect("ab", 6, 10, 0x17);
  drawn.screen.WriteDirect("c", 7, 12, 0x17);  // straight below the cursor
  drawn.screen.WriteDirect("d", 8, 1, 0x17);   // start of the next row
  drawn.screen.WriteDirect("e", 9, 30, 0x17);
  EXPECT_EQ(drawn.writer.Update(drawn.screen),
            Csi("6;10H") + "ab" + "\nc" + "\n\rd" + "\n" + Csi("30G") + "e");
}

// Each change of look is one sequence with the parameters of what changes;
// attributes are turned off by a reset, which comes first in it.
TEST(FrameWriterTest, OnlyTheLookThatChangesIsSentInOneSequence) {
  const std::string charset = "\x1b(B";  // what the xterm's attributes-off sends besides
  struct Case {
    TerminalControls (*controls)();
    uint8_t from, to;
    std::string sent;
  };
  const Case cases[] = {
      {Xterm, 0x07, 0x0F, Csi("97m")},
      {Xterm, 0x07, 0x17, Csi("44m")},
      {Xterm, 0x07, 0x1F, Csi("97;44m")},
      {Xterm, 0x07, 0x87, Csi("5m")},
      {Xterm, 0x87, 0x07, charset + Csi("0;37;40m")},  // blink can only be turned off by a reset
      {Xterm, 0x06, 0x70, Csi("30;47m")},              // black is a colour, not the default
      {EightColourXterm, 0x07, 0x0F, Csi("1m")},       // bright is bold
      {EightColourXterm, 0x01, 0x0E, Csi("1;33m")},
      {EightColourXterm, 0x0F, 0x07, charset + Csi("0;37;40m")},
      {Monochrome, 0x07, 0x0F, Csi("1m")},
      {Monochrome, 0x07, 0x17, Csi("7m")},  // a coloured background shows reversed
      {Monochrome, 0x07, 0x01, ""},         // colours alone are not shown
      {Monochrome, 0x1F, 0x07, charset + Csi("m")},
      {Dumb, 0x07, 0x9F, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.from) << " to " << int(c.to));
    Drawn drawn(Blank(c.from), c.controls());
    drawn.screen.WriteDirect("x", 1, 1, c.to);
    EXPECT_EQ(drawn.writer.Update(drawn.screen), Csi("1;1H") + c.sent + "x");
  }
}

// A blank shows only its background (and blinking, and reverse where that
// is on): it is left alone when only its foreground changes, and written in
// any foreground, except under the cursor, which takes its cell's colour.
TEST(FrameWriterTest, BlanksAreComparedByTheirBackgroundExceptUnderTheCursor) {
  Screen screen = Blank(0x17);
  screen.SetCursorShape({false, 6, 7});
  FrameWriter writer(Xterm(), Utf8Glyphs(), 25, 80);
  Emulator terminal(25, 80);
  terminal.Feed(writer.Update(screen));
  screen.WriteDirect(std::string(10, ' '), 5, 11, 0x1E);
  EXPECT_EQ(writer.Update(screen), "") << "yellow on blue blanks look as grey ones";

  // Blanks between two words of another foreground are written over in it.
  screen.WriteDirect("ab", 6, 11, 0x1E);
  screen.WriteDirect("cd", 6, 15, 0x1E);
  std::string sent = writer.Update(screen);
  EXPECT_EQ(sent, Csi("6;11H") + Csi("93m") + "ab  cd");
  terminal.Feed(sent);

  // Under a visible cursor the blank is written in its own look.
  screen.Locate(5, 12);
  screen.SetCursorShape({true, 6, 7});
  sent = writer.Update(screen);
  terminal.Feed(sent);
  ExpectShows(terminal, screen, PcColours::Mode::Sixteen);
  EXPECT_EQ(terminal.At(4, 11).foreground, TerminalColour(0x0E));
  EXPECT_LE(sent.size(), 7u + 5u + 2u + 13u)
      << "the move, the look, the blank, a step back, the cursor";
}

// Page after page of a list: the number column and the name column change
// on every row, each in its own colour. One look after the other saves the
// colour changes on every row.
TEST(FrameWriterTest, LooksThatAlternateAlongTheRowsAreSentOneAfterTheOther) {
  Screen start = Blank(0x07);
  for (int row = 10; row <= 19; ++row) {
    start.WriteDirect(std::to_string(row - 9), row, 5, 0x0F);
    start.WriteDirect("Forum " + std::to_string(row - 9), row, 10, 0x0A);
  }
  start.SetCursorShape({false, 6, 7});
  FrameWriter writer(Xterm(), Utf8Glyphs(), 25, 80);
  Emulator terminal(25, 80);
  terminal.Feed(writer.Update(start));
  Screen next = start;
  int changed = 0;
  for (int row = 10; row <= 19; ++row) {
    std::string before = next.RowText(row);
    next.WriteDirect(std::to_string(row + 1), row, 5, 0x0F);
    next.WriteDirect("Forum " + std::to_string(row + 1), row, 10, 0x0A);
    std::string after = next.RowText(row);
    for (size_t i = 0; i < after.size(); ++i) changed += before[i] != after[i];
  }
  std::string sent = writer.Update(next);
  terminal.Feed(sent);
  ExpectShows(terminal, next, PcColours::Mode::Sixteen);
  EXPECT_LE(std::count(sent.begin(), sent.end(), 'm'), 2) << "one colour change per look";
  EXPECT_LE(sent.size(), static_cast<size_t>(2 * changed + 40)) << changed << " cells changed";
}

TEST(FrameWriterTest, BlanksToTheEndOfARowAreClearedWhereTheTerminalFillsTheBackground) {
  // In the middle of a row an erase of characters, at its end an erase of
  // the line, in any foreground with the background.
  Drawn drawn(SampleScreen());
  drawn.screen.WriteDirect(std::string(60, ' '), 3, 21, 0x4F);
  const std::string toEnd = drawn.writer.Update(drawn.screen);
  EXPECT_EQ(toEnd.substr(0, 7), Csi("3;21H"));
  EXPECT_EQ(toEnd.substr(toEnd.size() - 3), Csi("K"));
  EXPECT_LE(toEnd.size(), 7u + 8u + 3u) << "one look change";
  TerminalControls erasing = Xterm();
  erasing.eraseCharacters = [](int count) { return Csi(std::to_string(count) + "X"); };
  Drawn middle(Blank(0x17), erasing);
  middle.screen.WriteDirect(std::string(30, ' '), 7, 11, 0x4F);
  EXPECT_EQ(middle.writer.Update(middle.screen), Csi("7;11H") + Csi("41m") + Csi("30X"));

  TerminalControls noFill = Xterm();
  noFill.backgroundErase = false;
  Drawn plain(SampleScreen(), noFill);
  plain.screen.WriteDirect(std::string(60, ' '), 3, 21, 0x4F);
  EXPECT_EQ(plain.writer.Update(plain.screen).find(Csi("K")), std::string::npos);
}

// The controls are formatted once for each number they are asked for, not
// for every frame: the same updates again format nothing.
TEST(FrameWriterTest, ControlsAreFormattedOnlyOnFirstUse) {
  int calls = 0;
  TerminalControls counted = Xterm();
  auto counting = [&calls](auto control) {
    return [control, &calls](auto... numbers) {
      ++calls;
      return control(numbers...);
    };
  };
  counted.cursorAddress = counting(counted.cursorAddress);
  counted.columnAddress = counting(counted.columnAddress);
  counted.cursorRight = counting(counted.cursorRight);
  counted.foreground = counting(counted.foreground);
  counted.background = counting(counted.background);
  counted.cursorStyle = counting(counted.cursorStyle);
  counted.eraseCharacters = counting([](int n) { return Csi(std::to_string(n) + "X"); });

  Screen first = SampleScreen();
  Screen second = first;
  for (int row = 10; row <= 19; ++row) {
    second.WriteDirect("Forum " + std::to_string(row * 7), row, 10, 0x1A);
    second.WriteDirect(std::string(5, ' '), row, 40, 0x4F);
  }
  second.Locate(12, 30);
  FrameWriter writer(counted, Utf8Glyphs(), 25, 80);
  writer.Update(first);
  writer.Update(second);
  writer.Update(first);
  const int afterFirstRound = calls;
  EXPECT_GT(afterFirstRound, 0);
  for (int round = 0; round < 5; ++round) {
    writer.Update(second);
    writer.Update(first);
  }
  EXPECT_EQ(calls, afterFirstRound);
}

TEST(FrameWriterTest, GlyphsAreTheCharacterSetsOrStandIns) {
  std::array<std::string, 256> utf8 = Utf8Glyphs();
  EXPECT_EQ(utf8[0x00], " ");
  EXPECT_EQ(utf8['A'], "A");
  EXPECT_EQ(utf8[0x01], "\u263A");
  EXPECT_EQ(utf8[0x1B], "\u2190");
  EXPECT_EQ(utf8[0xC4], "\u2500");
  EXPECT_EQ(utf8[0xE1], "\u00DF");
  std::array<std::string, 256> ascii = AsciiGlyphs();
  EXPECT_EQ(ascii[0x01], "o");
  EXPECT_EQ(ascii[0xC4], "-");
  // A glyph the terminal would show wider than a cell becomes its stand-in.
  std::array<std::string, 256> narrow =
      GlyphBytes(true, [](char32_t glyph) { return glyph != 0x263A; });
  EXPECT_EQ(narrow[0x01], "o");
  EXPECT_EQ(narrow[0x02], "\u263B");
}

// No byte of the screen ever reaches the terminal as a control: with control
// strings that are all printable, every byte below 32 (and DEL, and every C1
// code) in the output would be data.
TEST(FrameWriterTest, NoCellByteReachesTheTerminalAsAControl) {
  TerminalControls marked;
  marked.cursorAddress = [](int row, int column) {
    return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  marked.carriageReturn = "<cr>";
  marked.foreground = [](int n) { return "<f" + std::to_string(n) + ">"; };
  marked.background = [](int n) { return "<b" + std::to_string(n) + ">"; };
  marked.colours = 16;
  marked.pairs = 256;
  for (bool utf8 : {true, false}) {
    FrameWriter writer(marked, utf8 ? Utf8Glyphs() : AsciiGlyphs(), 25, 80);
    for (int byte = 0; byte < 256; ++byte) {
      Screen screen;
      for (int row = 1; row <= Screen::Rows; ++row) {
        screen.WriteDirect(std::string(80, static_cast<char>(byte)), row, 1,
                           static_cast<uint8_t>(row * 11));
      }
      std::string sent = writer.Update(screen);
      for (size_t i = 0; i < sent.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(sent[i]);
        ASSERT_TRUE(c >= 0x20 && c != 0x7f) << "byte " << byte << " sent " << int(c);
        if (!utf8) {
          ASSERT_LT(c, 0x80) << "byte " << byte;
        } else if (c == 0xC2) {
          ASSERT_GE(static_cast<unsigned char>(sent[i + 1]), 0xA0) << "C1 control for " << byte;
        }
      }
    }
  }
}

TEST(FrameWriterTest, TheLastCellOfAScrollingTerminalIsNeverWritten) {
  // Wraps at once in the last column (no pending wrap): writing the
  // bottom-right cell would scroll everything up a row.
  TerminalControls scrolling = Xterm();
  scrolling.eatNewline = false;
  Screen screen = SampleScreen();
  screen.WriteDirect("xyz", 25, 78, 0x1E);
  FrameWriter writer(scrolling, Utf8Glyphs(), 25, 80);
  Emulator terminal(25, 80, {true, false, true});
  terminal.Feed(writer.Update(screen));
  EXPECT_EQ(terminal.scrolls(), 0);
  EXPECT_EQ(terminal.At(24, 78).glyph, U'y');
  EXPECT_EQ(terminal.At(24, 79).glyph, U' ') << "left as it was";
  EXPECT_EQ(writer.Update(screen), "") << "and not tried again";

  // A blank there is cleared instead, which does not scroll.
  screen.WriteDirect("  ", 25, 79, 0x1E);
  terminal.Feed(writer.Update(screen));
  EXPECT_EQ(terminal.scrolls(), 0);
  EXPECT_EQ(terminal.At(24, 79).background, 4) << "blue";

  // With a pending wrap, or with a row below, the cell is written.
  for (auto [rows, eatNewline] : {std::pair{25, true}, std::pair{26, false}}) {
    TerminalControls controls = Xterm();
    controls.eatNewline = eatNewline;
    Screen full = SampleScreen();
    full.WriteDirect("xyz", 25, 78, 0x1E);
    FrameWriter other(controls, Utf8Glyphs(), rows, 80);
    Emulator shown(rows, 80, {true, eatNewline, true});
    shown.Feed(other.Update(full));
    ExpectShows(shown, full, PcColours::Mode::Sixteen);
  }
}

TEST(FrameWriterTest, CursorShapeAndVisibilityAreSentWhenTheyChange) {
  const CursorShape underline{true, 6, 7}, block{true, 4, 7}, hidden{false, 6, 7};
  const std::string normal = Csi("?12l") + Csi("?25h");
  const std::string veryVisible = Csi("?12;25h");
  struct Step {
    CursorShape shape;
    std::string styled;  // with a style control
    std::string plain;   // without one
  };
  const Step steps[] = {
      {underline, Csi("24;10H") + normal + Csi("3 q"), Csi("24;10H") + normal},
      {underline, "", ""},
      {block, Csi("1 q"), veryVisible},
      {hidden, Csi("?25l"), Csi("?25l")},
      {block, normal, normal + veryVisible},  // a hidden cursor is shown first
      {underline, Csi("3 q"), normal},
  };
  TerminalControls noStyle = Xterm();
  noStyle.cursorStyle = nullptr;
  // Something other than a blank under the cursor, which is the same in any
  // look it was drawn in.
  Screen screen = SampleScreen();
  screen.WriteDirect("x", 24, 10, 0x0F);
  Drawn styled(screen);
  Drawn plain(screen, noStyle);
  EXPECT_FALSE(styled.writer.styleChanged()) << "a hidden cursor needs no style";
  for (const Step& step : steps) {
    SCOPED_TRACE(&step - steps);
    styled.screen.SetCursorShape(step.shape);
    plain.screen.SetCursorShape(step.shape);
    EXPECT_EQ(styled.writer.Update(styled.screen), step.styled);
    EXPECT_EQ(plain.writer.Update(plain.screen), step.plain);
  }
  EXPECT_TRUE(styled.writer.styleChanged());
  EXPECT_FALSE(plain.writer.styleChanged());
}

TEST(FrameWriterTest, AfterAResizeOrANoticeEverythingIsDrawnAgain) {
  Screen screen = SampleScreen();
  FrameWriter writer(Xterm(), Utf8Glyphs(), 25, 80);
  writer.Update(screen);

  writer.Resize(20, 60);
  Emulator small(20, 60);
  small.Feed(writer.Notice("Please enlarge the terminal to at least 80x24"));
  EXPECT_EQ(small.At(0, 0).glyph, U'P');
  EXPECT_EQ(small.At(1, 0).glyph, U' ');
  EXPECT_FALSE(small.cursorVisible());

  writer.Resize(30, 100);
  Emulator large(30, 100);
  large.Feed(Csi("41m") + Csi("2J"));  // what was there before is cleared away
  std::string sent = writer.Update(screen);
  large.Feed(sent);
  ExpectShows(large, screen, PcColours::Mode::Sixteen);
  EXPECT_EQ(large.At(29, 99).background, -1);
  EXPECT_EQ(large.At(0, 80).background, -1);
  EXPECT_TRUE(large.cursorVisible());
}

TEST(FrameWriterTest, ANoticeWrapsToTheTerminalsWidth) {
  const std::string notice = "Please enlarge the terminal to at least 80x24";
  const struct {
    int rows;
    int columns;
    bool eatNewline;
    std::vector<std::u32string> expected;  // the rows from the top
  } cases[] = {
      {24, 79, true, {U"Please enlarge the terminal to at least 80x24"}},
      {24, 40, true, {U"Please enlarge the terminal to at least", U"80x24"}},
      {10, 20, true, {U"Please enlarge the", U"terminal to at least", U"80x24"}},
      {10, 12, true, {U"Please", U"enlarge the", U"terminal to", U"at least", U"80x24"}},
      // A word wider than the terminal is broken; rows beyond the last are left off.
      {5, 6, true, {U"Please", U"enlarg", U"e the", U"termin", U"al to"}},
      // The bottom right cell is left blank where writing it would scroll.
      {2, 20, false, {U"Please enlarge the", U"terminal to at leas"}},
      {2, 20, true, {U"Please enlarge the", U"terminal to at least"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    TerminalControls controls = Xterm();
    controls.eatNewline = c.eatNewline;
    FrameWriter writer(controls, Utf8Glyphs(), c.rows, c.columns);
    Emulator terminal(c.rows, c.columns, {true, c.eatNewline, true});
    terminal.Feed(writer.Notice(notice));
    for (int row = 0; row < c.rows; ++row) {
      std::u32string shown;
      for (int column = 0; column < c.columns; ++column) shown += terminal.At(row, column).glyph;
      while (!shown.empty() && shown.back() == U' ') shown.pop_back();
      const std::u32string expected =
          row < static_cast<int>(c.expected.size()) ? c.expected[static_cast<size_t>(row)] : U"";
      EXPECT_TRUE(shown == expected) << "row " << row;
    }
    EXPECT_EQ(terminal.scrolls(), 0);
    EXPECT_FALSE(terminal.cursorVisible());
  }
}

// Like the list: a title bar, text on most rows in a few looks, the command
// line, the cursor in it.
Screen ListLikeScreen() {
  Screen screen;
  screen.SetColour(7, 0);
  screen.ClearScreen();
  screen.WriteDirect(std::string(80, ' '), 1, 1, 0x1F);
  screen.WriteDirect("Forum Editor", 1, 30, 0x1F);
  const char* const names[] = {"General", "Sysop News",  "New Users", "Support",  "Hardware",
                               "Modems",  "Programming", "Pascal",    "Assembly", "Shareware"};
  for (int row = 3; row <= 19; ++row) {
    std::string name = names[row % 10];
    name.resize(23, '.');
    std::string flags;
    for (int flag = 0; flag < 16; ++flag) flags += (row * 7 + flag * 3) % 5 < 2 ? "Y  " : "N  ";
    screen.WriteDirect(std::to_string(row * 37), row, 4, 0x0F);
    screen.WriteDirect(name + flags, row, 10, 0x0A);
  }
  screen.WriteDirect(std::string(80, ' '), 20, 1, 0x30);
  screen.WriteDirect(" Use TAB Key To Change Field Display", 20, 1, 0x3F);
  screen.WriteDirect(" Enter Forum Number(s) [#]", 21, 1, 0x0E);
  screen.WriteDirect(">", 22, 1, 0x0E);
  screen.Locate(22, 2);
  return screen;
}

// A terminal of 24 rows shows rows 1 to 24 of the screen, or rows 2 to 25
// while row 25 holds something to see or the visible cursor stands there;
// the visible cursor on row 1 keeps rows 1 to 24. A blank on a coloured
// background is something to see (a coloured bar); in another foreground,
// or blinking, it is not.
TEST(FrameWriterWindowTest, TwentyFourRowsShowRowsOneTo24UnlessRow25HoldsSomething) {
  struct Case {
    const char* what;
    std::string text;  // written on row 25 from column 1
    uint8_t attribute;
    int cursorRow;
    bool cursorVisible;
    int rows;  // of the terminal
    int first;
  };
  const Case cases[] = {
      {"row 25 blank", "", 0x07, 22, true, 24, 1},
      {"a character", "    x", 0x07, 22, true, 24, 2},
      {"blanks in another foreground", std::string(80, ' '), 0x0E, 22, true, 24, 1},
      {"NUL and 255", std::string("\0\xff\0", 3), 0x0F, 22, true, 24, 1},
      {"blinking blanks", std::string(80, ' '), 0x87, 22, true, 24, 1},
      {"a coloured bar", std::string(80, ' '), 0x4F, 22, true, 24, 2},
      {"the cursor there", "", 0x07, 25, true, 24, 2},
      {"a hidden cursor there", "", 0x07, 25, false, 24, 1},
      {"a character, the cursor on row 1", "x", 0x07, 1, true, 24, 1},
      {"a character, a hidden cursor on row 1", "x", 0x07, 1, false, 24, 2},
      {"a character, 25 rows", "x", 0x07, 25, true, 25, 1},
      {"a character, 30 rows", "x", 0x07, 25, true, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen = ListLikeScreen();
    screen.WriteDirect(c.text, 25, 1, c.attribute);
    screen.Locate(c.cursorRow, 5);
    screen.SetCursorShape({c.cursorVisible, 6, 7});
    FrameWriter writer(Xterm(), Utf8Glyphs(), c.rows, 80);
    Emulator terminal(c.rows, 80);
    terminal.Feed(writer.Update(screen));
    EXPECT_EQ(writer.firstRow(), c.first);
    ExpectShowsFrom(terminal, screen, c.first, PcColours::Mode::Sixteen);
  }
}

// When the window moves, a line deleted at the top (or inserted there)
// moves what the terminal shows along, and only the row that comes into
// view is drawn; without those controls every row that differs is drawn
// again. The cursor is shown on its row in the window.
TEST(FrameWriterWindowTest, AMovingWindowMovesTheLinesAndDrawsTheRowThatComesIntoView) {
  struct Way {
    const char* name;
    TerminalControls (*controls)();
    int columns;
    size_t down, up;  // at most this many bytes for the move to rows 2-25 and back
  };
  const Way ways[] = {
      {"lines", Xterm, 80, 60, 80},
      {"lines, wider terminal", Xterm, 100, 130, 120},
      {"drawn again", XtermWithoutLines, 80, 2000, 2000},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const TerminalControls controls = way.controls();
    FrameWriter writer(controls, Utf8Glyphs(), 24, way.columns);
    Emulator terminal(24, way.columns);
    Screen screen = ListLikeScreen();
    terminal.Feed(writer.Update(screen));
    ExpectShowsFrom(terminal, screen, 1, PcColours::Mode::Sixteen);

    // One move of the window, its bytes checked: with the controls, the one
    // that moves the lines the right way.
    auto move = [&](int first, size_t atMost, const std::string& used, const std::string& unused) {
      const std::string sent = writer.Update(screen);
      terminal.Feed(sent);
      EXPECT_EQ(writer.firstRow(), first);
      ExpectShowsFrom(terminal, screen, first, PcColours::Mode::Sixteen);
      EXPECT_LE(sent.size(), atMost) << sent;
      EXPECT_EQ(sent.find(unused), std::string::npos);
      EXPECT_EQ(sent.find(used) != std::string::npos, !controls.deleteLine.empty());
      return sent.size();
    };
    screen.WriteDirect("Press [Any Key] To Continue", 25, 1, 0x0E);
    screen.Locate(25, 29);
    const size_t down = move(2, way.down, Csi("M"), Csi("L"));

    // The window stays while row 25 holds something; the cursor moves in it.
    screen.Locate(24, 5);
    const std::string within = writer.Update(screen);
    terminal.Feed(within);
    EXPECT_EQ(terminal.row(), 22);
    EXPECT_LE(within.size(), 12u) << within;

    screen.WriteDirect(std::string(80, ' '), 25, 1, 0x07);
    screen.Locate(22, 2);
    const size_t up = move(1, way.up, Csi("L"), Csi("M"));
    if (!controls.deleteLine.empty()) continue;
    EXPECT_GT(down, 700u) << "every row that differs is drawn again";
    EXPECT_GT(up, 700u);
  }
  // Right of the screen a wider terminal keeps its own colours, also on the
  // line it added.
  FrameWriter writer(Xterm(), Utf8Glyphs(), 24, 100);
  Emulator terminal(24, 100);
  Screen screen = ListLikeScreen();
  terminal.Feed(writer.Update(screen));
  for (int step = 0; step < 2; ++step) {
    screen.WriteDirect(std::string(80, ' '), 25, 1, step == 0 ? 0x4F : 0x07);
    screen.WriteDirect("x", 2, 1, 0x4F);  // the pen is red when the window moves
    terminal.Feed(writer.Update(screen));
    ExpectShowsFrom(terminal, screen, writer.firstRow(), PcColours::Mode::Sixteen);
    for (int row = 0; row < 24; ++row) EXPECT_EQ(terminal.At(row, 90).background, -1) << row;
  }
}

// On a 24-row terminal that wraps at once in the last column, the bottom
// right cell is never written, whichever row of the screen is there; a
// character another row left there when the window moved is blanked.
TEST(FrameWriterWindowTest, TheLastCellOfA24RowScrollingTerminalIsNeverWritten) {
  for (TerminalControls (*controls)() : {WrappingXterm, WrappingXtermWithoutLines}) {
    const bool lines = !controls().deleteLine.empty();
    SCOPED_TRACE(lines ? "lines" : "drawn again");
    Screen screen = ListLikeScreen();
    screen.WriteDirect("xyz", 24, 78, 0x0E);
    FrameWriter writer(controls(), Utf8Glyphs(), 24, 80);
    Emulator terminal(24, 80, {true, false, true});
    terminal.Feed(writer.Update(screen));
    EXPECT_EQ(terminal.At(23, 78).glyph, U'y');
    EXPECT_EQ(terminal.At(23, 79).glyph, U' ') << "left as it was";

    // Rows 2-25: the screen's row 24 is no longer the last, and its last cell
    // is written; row 25's is not.
    screen.WriteDirect("abc", 25, 78, 0x0E);
    terminal.Feed(writer.Update(screen));
    EXPECT_EQ(writer.firstRow(), 2);
    EXPECT_EQ(terminal.At(22, 79).glyph, U'z');
    EXPECT_EQ(terminal.At(23, 78).glyph, U'b');
    EXPECT_EQ(terminal.At(23, 79).glyph, U' ');
    EXPECT_EQ(writer.Update(screen), "") << "and not tried again";

    // Back to rows 1-24: the line moved down shows row 24 whole; drawn
    // again, its last cell would show row 25's c, and is blanked instead.
    screen.WriteDirect("   ", 25, 78, 0x07);
    terminal.Feed(writer.Update(screen));
    EXPECT_EQ(writer.firstRow(), 1);
    EXPECT_EQ(terminal.At(23, 78).glyph, U'y');
    EXPECT_EQ(terminal.At(23, 79).glyph, lines ? U'z' : U' ');
    EXPECT_EQ(terminal.scrolls(), 0);
    for (const std::string& error : terminal.errors()) ADD_FAILURE() << error;
  }
}

}  // namespace
}  // namespace quorbis
