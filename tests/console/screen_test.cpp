/*
 * Pins down the cell and cursor rules of Screen. Print writes at the cursor in the current
 * attribute, advances it and may scroll, while WriteDirect takes its own position and attribute
 * and leaves the cursor alone. Filling the last column only sets a pending wrap, which the next
 * byte, LineEnd, Locate or ClearScreen then resolves, and most of the scrolling cases follow from
 * that delay.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbis {
namespace {

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// Fills each row with a letter of its own, so a scroll shows which row went where.
void FillRowsWithLetters(Screen& screen) {
  // Row 1 holds 'A' and row 25 holds 'Y', so after one scroll row 1 reads 'B'. WriteDirect leaves
  // the cursor at its place, so callers position it themselves.
  for (int row = 1; row <= Screen::Rows; ++row) {
    screen.WriteDirect(Repeat(static_cast<char>('A' + row - 1), Screen::Columns), row, 1, 0x07);
  }
}

TEST(ScreenPrint, WritesAtCursorInCurrentAttributeAndAdvances) {
  Screen screen;
  screen.Locate(3, 10);
  screen.SetAttribute(0x1E);
  screen.Print("ab");
  EXPECT_EQ(screen.At(3, 10), (Cell{'a', 0x1E}));
  EXPECT_EQ(screen.At(3, 11), (Cell{'b', 0x1E}));
  EXPECT_EQ(screen.At(3, 12), Cell{});
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.column(), 12);
  EXPECT_FALSE(screen.pendingWrap());
}

// The cursor stays at column 80 with the wrap pending, and LineEnd uses up that wrap instead of
// adding a second row. Otherwise a full row followed by a line end would leave an empty row
// behind.
TEST(ScreenPrint, FullRowThenLineEndTakesOneRow) {
  Screen screen;
  screen.Print(Repeat('x', 80));
  EXPECT_TRUE(screen.pendingWrap());
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 80);
  screen.LineEnd();
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 1);
  screen.Print("y");
  EXPECT_EQ(screen.At(2, 1).character, 'y');
  EXPECT_EQ(screen.RowText(1), Repeat('x', 80));
}

// Here the byte 'y' carries out the wrap, so the later LineEnd is an ordinary one and moves from
// row 2 to row 3.
TEST(ScreenPrint, ByteAfterFullRowGoesToNextRow) {
  Screen screen;
  screen.Print(Repeat('x', 80) + "y");
  EXPECT_EQ(screen.At(2, 1).character, 'y');
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 2);
  screen.LineEnd();
  EXPECT_EQ(screen.row(), 3);
}

TEST(ScreenPrint, LocateClearsPendingWrapAndClampsToScreen) {
  Screen screen;
  screen.Print(Repeat('x', 80));
  screen.Locate(5, 7);
  EXPECT_FALSE(screen.pendingWrap());
  screen.Print("z");
  EXPECT_EQ(screen.At(5, 7).character, 'z');
  // Row and column are clamped separately: 0 becomes row 1 and 99 becomes column 80.
  screen.Locate(0, 99);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 80);
  screen.Locate(30, -4);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 1);
}

TEST(ScreenPrint, ControlBytesAreGlyphsNotControls) {
  Screen screen;
  screen.Locate(2, 1);
  // The explicit length keeps the NUL inside the string, which would otherwise end at it.
  const std::string bytes("\r\a\n\0\x1b\xff", 6);
  screen.Print(bytes);
  for (int i = 0; i < 6; ++i) {
    // The cast makes 0xff compare as 255 even where char is signed.
    EXPECT_EQ(screen.At(2, 1 + i).character, static_cast<uint8_t>(bytes[i])) << i;
  }
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 7);
}

TEST(ScreenScroll, LineEndOnLastRowScrollsOneRow) {
  Screen screen;
  FillRowsWithLetters(screen);
  screen.SetAttribute(0x4F);
  screen.Locate(25, 1);
  screen.LineEnd();
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.RowText(1), Repeat('B', 80));
  EXPECT_EQ(screen.RowText(24), Repeat('Y', 80));
  EXPECT_EQ(screen.RowText(25), Repeat(' ', 80));
  // The row scrolled in takes the current attribute, not the 0x07 of the rows above.
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(screen.At(25, column).attribute, 0x4F);
}

TEST(ScreenScroll, FullLastRowScrollsOnlyWhenTheNextByteComes) {
  Screen screen;
  FillRowsWithLetters(screen);
  screen.Locate(25, 1);
  screen.Print(Repeat('z', 80));
  EXPECT_EQ(screen.RowText(1), Repeat('A', 80));  // a status line on row 25 does not scroll
  screen.Print("!");
  EXPECT_EQ(screen.RowText(1), Repeat('B', 80));
  EXPECT_EQ(screen.RowText(24), Repeat('z', 80));
  EXPECT_EQ(screen.RowText(25), "!" + Repeat(' ', 79));
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 2);
}

// The pending wrap and the line end together scroll one row: 'X' from row 24 ends up on row 23,
// and the printed row on row 24.
TEST(ScreenScroll, FullLastRowAndLineEndScrollOnce) {
  Screen screen;
  FillRowsWithLetters(screen);
  screen.Locate(25, 1);
  screen.Print(Repeat('z', 80));
  screen.LineEnd();
  EXPECT_EQ(screen.RowText(23), Repeat('X', 80));
  EXPECT_EQ(screen.RowText(24), Repeat('z', 80));
  EXPECT_EQ(screen.RowText(25), Repeat(' ', 80));
}

TEST(ScreenClear, ClearScreenUsesCurrentAttributeAndHomesCursor) {
  Screen screen;
  FillRowsWithLetters(screen);
  // Leaves a wrap pending on row 1, so the clear is seen to drop it as well as homing the cursor.
  screen.Print(Repeat('x', 80));
  // Foreground 14 on background 1 gives 14 | 16 = 0x1E, the attribute expected in all cells below.
  screen.SetColour(14, 1);
  screen.ClearScreen();
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_FALSE(screen.pendingWrap());
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen.At(row, column), (Cell{' ', 0x1E})) << row << "," << column;
    }
  }
}

TEST(ScreenWriteDirect, ContinuesOnNextRowWithoutMovingCursor) {
  Screen screen;
  screen.Locate(4, 4);
  screen.WriteDirect("abcd", 2, 79, 0x2A);
  EXPECT_EQ(screen.At(2, 79), (Cell{'a', 0x2A}));
  EXPECT_EQ(screen.At(2, 80), (Cell{'b', 0x2A}));
  EXPECT_EQ(screen.At(3, 1), (Cell{'c', 0x2A}));
  EXPECT_EQ(screen.At(3, 2), (Cell{'d', 0x2A}));
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 4);
  EXPECT_EQ(screen.attribute(), 0x07);
}

TEST(ScreenWriteDirect, StopsAtLastCellAndNeverScrolls) {
  Screen screen;
  FillRowsWithLetters(screen);
  // Only columns 78 to 80 are left, so "abc" is stored and "def" is dropped rather than wrapped to
  // the top or scrolled in.
  screen.WriteDirect("abcdef", 25, 78, 0x70);
  EXPECT_EQ(screen.RowText(25), Repeat('Y', 77) + "abc");
  EXPECT_EQ(screen.RowText(1), Repeat('A', 80));
  EXPECT_EQ(screen.At(1, 1).attribute, 0x07);
}

TEST(ScreenWriteDirect, EmptyOrOffScreenTextTouchesNothing) {
  Screen screen;
  FillRowsWithLetters(screen);
  const Screen before = screen;
  screen.WriteDirect("", 1, 1, 0x70);
  screen.WriteDirect("abc", 26, 1, 0x70);
  screen.WriteDirect("abc", 100, 100, 0x70);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.RowText(row), before.RowText(row));
  // A start before the first cell drops only what lies before it.
  screen.WriteDirect("abc", 1, -1, 0x70);
  // The letters 'a' and 'b' fall on columns -1 and 0, so 'c' is the first to land on the screen.
  EXPECT_EQ(screen.RowText(1), "c" + Repeat('A', 79));
}

// Reading is strict where Locate clamps and WriteDirect drops: positions count from 1, and row 0,
// row 26 or column 81 throws.
TEST(ScreenCells, AccessOutsideScreenThrows) {
  Screen screen;
  EXPECT_THROW(screen.At(0, 1), std::out_of_range);
  EXPECT_THROW(screen.At(26, 1), std::out_of_range);
  EXPECT_THROW(screen.At(1, 81), std::out_of_range);
  EXPECT_THROW(screen.RowText(26), std::out_of_range);
}

}  // namespace
}  // namespace quorbis
