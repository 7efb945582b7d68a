#include "console/frame_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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

// A terminal that understands exactly the controls above, to check that what
// it shows after the writer's bytes is the screen.
class Emulator {
 public:
  struct Shown {
    char32_t glyph = ' ';
    int foreground = -1, background = -1;  // -1 the terminal's default
    bool bold = false, blink = false, reverse = false;
  };

  Emulator(int rows, int columns, bool autoMargins = true, bool eatNewline = true)
      : rows_(rows),
        columns_(columns),
        autoMargins_(autoMargins),
        eatNewline_(eatNewline),
        cells_(static_cast<size_t>(rows * columns)) {}

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b) {
        i = Escape(bytes, i + 1);
      } else if (byte == '\r') {
        column_ = 0, pending_ = false, ++i;
      } else if (byte == '\n') {
        Down(), ++i;
      } else if (byte == '\b') {
        column_ = std::max(0, column_ - 1), pending_ = false, ++i;
      } else {
        ASSERT_GE(byte, 0x20) << "control byte " << int(byte) << " at " << i;
        ASSERT_NE(byte, 0x7f);
        char32_t glyph = 0;
        int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        glyph = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) glyph = glyph << 6 | (bytes[i + k] & 0x3F);
        i += static_cast<size_t>(length);
        ASSERT_FALSE(glyph >= 0x80 && glyph < 0xA0) << "C1 control " << int(glyph);
        Print(glyph);
      }
    }
  }

  const Shown& At(int row, int column) const { return cells_[Index(row, column)]; }
  int row() const { return row_; }
  int column() const { return column_; }
  int scrolls() const { return scrolls_; }
  bool cursorVisible() const { return cursorVisible_; }
  int style() const { return style_; }

 private:
  size_t Index(int row, int column) const { return static_cast<size_t>(row * columns_ + column); }

  void Down() {
    if (row_ == rows_ - 1) {
      ++scrolls_;
    } else {
      ++row_;
    }
  }

  void Print(char32_t glyph) {
    if (pending_) column_ = 0, pending_ = false, Down();
    Shown& cell = cells_[Index(row_, column_)];
    cell = pen_;
    cell.glyph = glyph;
    if (column_ < columns_ - 1) {
      ++column_;
    } else if (autoMargins_ && eatNewline_) {
      pending_ = true;
    } else if (autoMargins_) {
      column_ = 0;
      Down();
    }
  }

  void Blank(int from, int to) {
    for (int index = from; index < to; ++index) {
      cells_[static_cast<size_t>(index)] = Shown{' ', pen_.foreground, pen_.background};
    }
  }

  size_t Escape(const std::string& bytes, size_t i) {
    if (bytes.compare(i, 2, "(B") == 0) return i + 2;
    EXPECT_EQ(bytes[i], '[') << "unknown escape";
    std::string parameters;
    for (++i; i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e); ++i) parameters += bytes[i];
    char final = bytes[i];
    std::vector<int> numbers;
    bool question = !parameters.empty() && parameters[0] == '?';
    std::string digits;
    for (char c : parameters.substr(question ? 1 : 0) + ";") {
      if (c >= '0' && c <= '9') {
        digits += c;
      } else if (c == ';') {
        numbers.push_back(digits.empty() ? 0 : std::stoi(digits));
        digits.clear();
      }
    }
    int first = numbers[0];
    pending_ = pending_ && final == 'm';
    switch (final) {
      case 'H':
        row_ = std::max(first, 1) - 1;
        column_ = numbers.size() > 1 ? std::max(numbers[1], 1) - 1 : 0;
        break;
      case 'G':
        column_ = std::max(first, 1) - 1;
        break;
      case 'C':
        column_ = std::min(columns_ - 1, column_ + std::max(first, 1));
        break;
      case 'J':
        EXPECT_EQ(first, 2);
        Blank(0, rows_ * columns_);
        break;
      case 'K':
        Blank(static_cast<int>(Index(row_, column_)), static_cast<int>(Index(row_, 0)) + columns_);
        break;
      case 'm':
        for (int n : numbers) {
          if (n == 0)
            pen_ = Shown{};
          else if (n == 1)
            pen_.bold = true;
          else if (n == 5)
            pen_.blink = true;
          else if (n == 7)
            pen_.reverse = true;
          else if (n >= 30 && n <= 37)
            pen_.foreground = n - 30;
          else if (n >= 40 && n <= 47)
            pen_.background = n - 40;
          else if (n >= 90 && n <= 97)
            pen_.foreground = n - 90 + 8;
          else if (n >= 100 && n <= 107)
            pen_.background = n - 100 + 8;
          else
            ADD_FAILURE() << "unknown video attribute " << n;
        }
        break;
      case 'h':
      case 'l':
        EXPECT_TRUE(question);
        if (numbers.back() == 25) cursorVisible_ = final == 'h';
        break;
      case 'q':
        style_ = first;
        break;
      default:
        ADD_FAILURE() << "unknown control " << final;
    }
    return i + 1;
  }

  int rows_, columns_;
  bool autoMargins_, eatNewline_;
  std::vector<Shown> cells_;
  int row_ = 0, column_ = 0;
  bool pending_ = false;
  Shown pen_;
  int scrolls_ = 0;
  bool cursorVisible_ = true;
  int style_ = -1;
};

// What a cell of `screen` must look like on a terminal in `mode`.
Emulator::Shown Expected(const Cell& cell, PcColours::Mode mode) {
  Emulator::Shown shown;
  shown.glyph = cp437::ToUnicode(cell.character);
  CellLook look = PcColours(mode == PcColours::Mode::Sixteen ? 256
                            : mode == PcColours::Mode::Eight ? 8
                                                             : 0,
                            mode == PcColours::Mode::Sixteen ? 65536 : 64)
                      .Look(cell.attribute);
  shown.bold = look.bold;
  shown.blink = look.blink;
  shown.reverse = look.reverse;
  if (mode != PcColours::Mode::None) {
    shown.foreground = TerminalColour(cell.attribute & (mode == PcColours::Mode::Sixteen ? 15 : 7));
    shown.background = TerminalColour((cell.attribute >> 4) & 7);
  }
  return shown;
}

// Checks every cell of `screen` on the emulated terminal, and the cursor
// (bold does not show on a blank); `attributes` says whether the terminal
// can show bold, blink and reverse at all.
void ExpectShows(const Emulator& terminal, const Screen& screen, PcColours::Mode mode,
                 bool attributes = true) {
  int wrong = 0;
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      Emulator::Shown want = Expected(screen.At(row, column), mode);
      if (!attributes) want.bold = want.blink = want.reverse = false;
      const Emulator::Shown& got = terminal.At(row - 1, column - 1);
      bool same = want.glyph == got.glyph && want.foreground == got.foreground &&
                  want.background == got.background && want.blink == got.blink &&
                  want.reverse == got.reverse && (want.glyph == ' ' || want.bold == got.bold);
      if (!same && ++wrong <= 3) {
        ADD_FAILURE() << "cell " << row << "," << column << ": glyph " << int(got.glyph) << " want "
                      << int(want.glyph) << ", colours " << got.foreground << "/" << got.background
                      << " want " << want.foreground << "/" << want.background << ", bold "
                      << got.bold << " blink " << got.blink << " reverse " << got.reverse;
      }
    }
  }
  if (screen.cursorShape().visible) {
    EXPECT_EQ(terminal.row(), screen.row() - 1);
    EXPECT_EQ(terminal.column(), screen.column() - 1);
  }
  EXPECT_EQ(terminal.scrolls(), 0);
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

struct Kind {
  const char* name;
  TerminalControls (*controls)();
  PcColours::Mode mode;
  int rows, columns;
  bool attributes = true;
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class FrameWriterKinds : public ::testing::TestWithParam<Kind> {};

// Random edits of every kind a program makes, each update checked on the
// emulated terminal: whatever the writer chooses, the terminal shows the
// screen.
TEST_P(FrameWriterKinds, TheTerminalAlwaysShowsTheScreen) {
  const Kind& kind = GetParam();
  FrameWriter writer(kind.controls(), Utf8Glyphs(), kind.rows, kind.columns);
  ASSERT_EQ(writer.colourMode(), kind.mode);
  TerminalControls controls = kind.controls();
  Emulator terminal(kind.rows, kind.columns, controls.autoMargins, controls.eatNewline);
  Screen screen = SampleScreen();
  terminal.Feed(writer.Update(screen));
  ExpectShows(terminal, screen, kind.mode, kind.attributes);

  std::mt19937 random(7);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const uint8_t looks[] = {0x17, 0x1E, 0x4F, 0x07, 0x0F, 0x9A, 0x70, 0x8C};
  for (int step = 0; step < 300 && !HasFailure(); ++step) {
    for (int edit = pick(1, 6); edit > 0; --edit) {
      std::string text(static_cast<size_t>(pick(1, 12)), ' ');
      for (char& c : text) c = static_cast<char>(pick(0, 3) == 0 ? pick(0, 255) : pick('a', 'e'));
      screen.WriteDirect(text, pick(1, 25), pick(1, 80), looks[pick(0, 7)]);
    }
    screen.Locate(pick(1, 25), pick(1, 80));
    screen.SetCursorShape({pick(0, 4) != 0, pick(0, 1) == 0 ? 6 : 4, 7});
    terminal.Feed(writer.Update(screen));
    ExpectShows(terminal, screen, kind.mode, kind.attributes);
  }
}

TEST_P(FrameWriterKinds, AFrameLikeTheLastSendsNothing) {
  const Kind& kind = GetParam();
  FrameWriter writer(kind.controls(), Utf8Glyphs(), kind.rows, kind.columns);
  Screen screen = SampleScreen();
  EXPECT_NE(writer.Update(screen), "");
  EXPECT_EQ(writer.Update(screen), "");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, FrameWriterKinds,
    ::testing::Values(Kind{"Xterm", Xterm, PcColours::Mode::Sixteen, 25, 80},
                      Kind{"LargerXterm", Xterm, PcColours::Mode::Sixteen, 40, 132},
                      Kind{"WrapsAtOnce", WrappingXterm, PcColours::Mode::Sixteen, 26, 80},
                      Kind{"EightColours", EightColourXterm, PcColours::Mode::Eight, 25, 80},
                      Kind{"Monochrome", Monochrome, PcColours::Mode::None, 25, 80},
                      Kind{"Dumb", Dumb, PcColours::Mode::None, 25, 80, false}),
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
  Screen screen = SampleScreen();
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

TEST(FrameWriterTest, OnlyTheVideoAttributesThatChangeAreSent) {
  const std::string off = "\x1b(B" + Csi("m");
  struct Case {
    TerminalControls (*controls)();
    uint8_t from, to;
    std::string sent;
  };
  const Case cases[] = {
      {Xterm, 0x07, 0x0F, Csi("97m")},
      {Xterm, 0x07, 0x17, Csi("44m")},
      {Xterm, 0x07, 0x1F, Csi("97m") + Csi("44m")},
      {Xterm, 0x07, 0x87, Csi("5m")},
      {Xterm, 0x87, 0x07,
       off + Csi("37m") + Csi("40m")},               // blink can only be turned off by a reset
      {Xterm, 0x06, 0x70, Csi("30m") + Csi("47m")},  // black is a colour, not the default
      {EightColourXterm, 0x07, 0x0F, Csi("1m")},     // bright is bold
      {EightColourXterm, 0x01, 0x0E, Csi("1m") + Csi("33m")},
      {EightColourXterm, 0x0F, 0x07, off + Csi("37m") + Csi("40m")},
      {Monochrome, 0x07, 0x0F, Csi("1m")},
      {Monochrome, 0x07, 0x17, Csi("7m")},  // a coloured background shows reversed
      {Monochrome, 0x07, 0x01, ""},         // colours alone are not shown
      {Dumb, 0x07, 0x9F, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.from) << " to " << int(c.to));
    Drawn drawn(Blank(c.from), c.controls());
    drawn.screen.WriteDirect("x", 1, 1, c.to);
    EXPECT_EQ(drawn.writer.Update(drawn.screen), Csi("1;1H") + c.sent + "x");
  }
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
  Drawn drawn(SampleScreen());
  drawn.screen.WriteDirect(std::string(60, ' '), 3, 21, 0x4F);
  EXPECT_EQ(drawn.writer.Update(drawn.screen), Csi("3;21H") + Csi("97m") + Csi("41m") + Csi("K"));

  TerminalControls noFill = Xterm();
  noFill.backgroundErase = false;
  Drawn plain(SampleScreen(), noFill);
  plain.screen.WriteDirect(std::string(60, ' '), 3, 21, 0x4F);
  EXPECT_EQ(plain.writer.Update(plain.screen).find(Csi("K")), std::string::npos);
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
  Emulator terminal(25, 80, true, false);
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
    Emulator shown(rows, 80, true, eatNewline);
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
  Drawn styled(SampleScreen());
  Drawn plain(SampleScreen(), noStyle);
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
  small.Feed(writer.Notice("Please enlarge the terminal to at least 80x25"));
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
  const std::string notice = "Please enlarge the terminal to at least 80x25";
  const struct {
    int rows;
    int columns;
    bool eatNewline;
    std::vector<std::u32string> expected;  // the rows from the top
  } cases[] = {
      {24, 79, true, {U"Please enlarge the terminal to at least 80x25"}},
      {24, 40, true, {U"Please enlarge the terminal to at least", U"80x25"}},
      {10, 20, true, {U"Please enlarge the", U"terminal to at least", U"80x25"}},
      {10, 12, true, {U"Please", U"enlarge the", U"terminal to", U"at least", U"80x25"}},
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
    Emulator terminal(c.rows, c.columns, true, c.eatNewline);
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

}  // namespace
}  // namespace quorbis
