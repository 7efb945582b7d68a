/*
 * Packs two colour numbers into one attribute byte; the other functions pass their work to the
 * Screen they are given and keep no state.
 */
#include "console/screen_primitives.h"

namespace quorbis {

uint8_t MakeAttribute(int foreground, int background) {
  // OR, not addition: a background of 8-15 sets the blink bit as well.
  int attribute = (foreground & 15) | (16 * (background & 15));
  // The mask above drops this foreground bit, so it is carried to bit 7 here: 20 on 1 gives 4 + 16
  // + 128 = 148.
  if (foreground & 16) attribute |= 128;
  return static_cast<uint8_t>(attribute);
}

void ClearToEndOfScreen(Screen& screen) { screen.ClearToEndOfScreen(); }

CursorState GetCursorShape(const Screen& screen) {
  CursorState state{screen.cursorShape(), Screen::CellBottom};
  if (state.shape.endLine > state.cellBottom) state.cellBottom = state.shape.endLine;
  return state;
}

void SetCursorShape(Screen& screen, const CursorShape& shape) { screen.SetCursorShape(shape); }

void WriteDirect(Screen& screen, std::string_view text, int row, int column, uint8_t attribute) {
  screen.WriteDirect(text, row, column, attribute);
}

}  // namespace quorbis
