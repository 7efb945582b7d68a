/*
 * Exercises the free functions that work on a Screen: composing an attribute, clearing from the
 * cursor to the end, reading and restoring the cursor shape, and writing cells directly. The
 * clearing tests start from MarkedScreen, whose distinct attributes reveal which cells were
 * blanked and where the blank's attribute came from.
 */
#include "console/screen_primitives.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbis {
namespace {

struct AttributeCase {
  int foreground;
  int background;
  int attribute;
};

// Foreground 16 and up sets the blink bit, so 17 on 1 is 1 | 128 | 16 = 145. Background 8 reaches
// the same bit, which is why 31 on 15 has to be 255: adding the parts would overflow a byte.
TEST(MakeAttribute, ComposesColourBitsByOr) {
  const AttributeCase cases[] = {
      {15, 0, 15},  {17, 1, 145},  {14, 8, 142}, {7, 0, 7},    {0, 7, 112},
      {16, 0, 128}, {31, 15, 255}, {13, 0, 13},  {36, 18, 36}, {11, 4, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeAttribute(c.foreground, c.background), c.attribute)
        << c.foreground << " on " << c.background;
  }
}

// A screen of 'x' in attribute 0x1E with a distinct attribute under (row, column).
Screen MarkedScreen(int row, int column) {
  Screen screen;
  for (int r = 1; r <= 25; ++r) screen.WriteDirect(std::string(80, 'x'), r, 1, 0x1E);
  screen.WriteDirect("x", row, column, 0x4F);
  // The current attribute differs from both attributes on the screen, so a clear that used it
  // instead of the one under the cursor would leave no 0x4F blanks to count.
  screen.SetAttribute(0x07);
  screen.Locate(row, column);
  return screen;
}

int CountBlankCellsIn(const Screen& screen, uint8_t attribute) {
  int count = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) count += screen.At(r, c) == Cell{' ', attribute};
  }
  return count;
}

TEST(ClearToEndOfScreen, FromRow21BlanksFiveRowsInAttributeUnderCursor) {
  // The member and the free function must give the same result.
  for (bool member : {false, true}) {
    Screen screen = MarkedScreen(21, 1);
    if (member) {
      screen.ClearToEndOfScreen();
    } else {
      ClearToEndOfScreen(screen);
    }
    EXPECT_EQ(CountBlankCellsIn(screen, 0x4F), 400);
    for (int r = 1; r <= 20; ++r) EXPECT_EQ(screen.RowText(r), std::string(80, 'x'));
    EXPECT_EQ(screen.At(20, 80).attribute, 0x1E);
    EXPECT_EQ(screen.row(), 21);
    EXPECT_EQ(screen.column(), 1);
  }
}

TEST(ClearToEndOfScreen, AtLastCellBlanksExactlyOne) {
  Screen screen = MarkedScreen(25, 80);
  ClearToEndOfScreen(screen);
  EXPECT_EQ(CountBlankCellsIn(screen, 0x4F), 1);
  EXPECT_EQ(screen.At(25, 80), (Cell{' ', 0x4F}));
  EXPECT_EQ(screen.At(25, 79), (Cell{'x', 0x1E}));
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 80);
}

TEST(ClearToEndOfScreen, MidRowBlanksRestOfRowAndRowsBelow) {
  Screen screen = MarkedScreen(24, 41);
  ClearToEndOfScreen(screen);
  // Columns 41 to 80 of row 24 are 40 cells, and row 25 adds 80.
  EXPECT_EQ(CountBlankCellsIn(screen, 0x4F), 40 + 80);
  EXPECT_EQ(screen.At(24, 40), (Cell{'x', 0x1E}));
}

TEST(CursorShape, ReadBackAndRestoreKeepsHiddenCursorHidden) {
  Screen screen;
  screen.SetCursorShape(CursorShape{false, 6, 7});
  const CursorState read = GetCursorShape(screen);
  EXPECT_FALSE(read.shape.visible);
  EXPECT_EQ(read.shape.startLine, 6);
  EXPECT_EQ(read.shape.endLine, 7);
  EXPECT_EQ(read.cellBottom, 7);

  // A different, visible shape goes in between, so the restore has something to undo.
  screen.SetCursorShape(CursorShape{true, 0, 7});
  SetCursorShape(screen, read.shape);
  EXPECT_EQ(screen.cursorShape(), (CursorShape{false, 6, 7}));
}

TEST(CursorShape, EndLineBelowCellRaisesCellBottom) {
  Screen screen;
  screen.SetCursorShape(CursorShape{true, 11, 12});
  const CursorState read = GetCursorShape(screen);
  EXPECT_TRUE(read.shape.visible);
  EXPECT_EQ(read.cellBottom, 12);
}

TEST(WriteDirectFree, StoresCellsWithoutMovingTheCursor) {
  Screen a;
  WriteDirect(a, "field", 23, 40, 15);
  // Columns count from 1 and string offsets from 0, hence 39 for column 40.
  EXPECT_EQ(a.RowText(23).substr(39, 5), "field");
  EXPECT_EQ(a.At(23, 44), (Cell{'d', 15}));
  EXPECT_EQ(a.At(23, 45), Cell{});
  EXPECT_EQ(a.row(), 1);
  EXPECT_EQ(a.column(), 1);
}

}  // namespace
}  // namespace quorbis
