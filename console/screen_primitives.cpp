#include "console/screen_primitives.h"

#include <thread>

namespace quorbis {

uint8_t MakeAttribute(int foreground, int background) {
  // OR, not addition: a background of 8-15 sets the blink bit as well.
  int attribute = (foreground & 15) | (16 * (background & 15));
  if (foreground & 16) attribute |= 128;
  return static_cast<uint8_t>(attribute);
}

void ClearToEndOfScreen(Screen& screen) { screen.ClearToEndOfScreen(); }

void GetCursorShape(const Screen& screen, int& visible, int& startLine, int& endLine,
                    int& cellBottom) {
  const CursorShape& shape = screen.cursorShape();
  visible = shape.visible ? 1 : 0;
  startLine = shape.startLine;
  endLine = shape.endLine;
  cellBottom = Screen::CellBottom;
  if (endLine > cellBottom) cellBottom = endLine;
}

void SetCursorShape(Screen& screen, int visible, int startLine, int endLine) {
  screen.SetCursorShape(CursorShape{visible != 0, startLine, endLine});
}

void GetVideoMode(int& mode, int& columns, int& page) {
  mode = 3;
  columns = Screen::Columns;
  page = 0;
}

void WriteDirect(Screen& screen, std::string_view text, int row, int column, uint8_t attribute,
                 int /*page*/, int /*fast*/) {
  screen.WriteDirect(text, row, column, attribute);
}

int DetectMultitasker() { return -1; }

void ReleaseTimeSlice() { std::this_thread::yield(); }

}  // namespace quorbis
