/*
 * Works out the window's top row afresh from the screen's present cells and cursor, so no scroll
 * position is kept; the cursor's row is weighed before the contents of the bottom row.
 */
#include "console/screen_window.h"

namespace quorbis {

namespace {

bool ShowsNothing(const Cell& cell) {
  const uint8_t character = cell.character;
  const bool blankCharacter = character == ' ' || character == 0 || character == 0xFF;
  // The mask takes bits 4 to 6 only: 0x87 counts as black, 0x17 does not.
  const bool blackBackground = (cell.attribute & 0x70) == 0;
  return blankCharacter && blackBackground;
}

}  // namespace

int FirstShownRow(const Screen& screen, int terminalRows) {
  if (terminalRows != Screen::Rows - 1) return 1;
  // The cursor the sysop types at must stay in sight.
  const bool cursorVisible = screen.cursorShape().visible;
  if (cursorVisible && screen.row() == 1) return 1;
  if (cursorVisible && screen.row() == Screen::Rows) return 2;
  for (int column = 1; column <= Screen::Columns; ++column) {
    if (!ShowsNothing(screen.At(Screen::Rows, column))) return 2;
  }
  return 1;
}

}  // namespace quorbis
