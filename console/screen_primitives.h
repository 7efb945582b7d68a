// The PC screen operations the program uses beside plain console output.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen.h"

namespace quorbis {

// (foreground AND 15) OR 16 x (background AND 15) OR (128 when foreground
// AND 16): 15 on 0 gives 15, 17 on 1 gives 145, 14 on 8 gives 142.
uint8_t MakeAttribute(int foreground, int background);

// Blanks from the cursor to the end of the screen in the attribute found
// under the cursor; the cursor stays.
void ClearToEndOfScreen(Screen& screen);

// The cursor's shape and the bottom scan line of its character cell: 7, or
// the shape's end line when that lies lower. The line editor builds its
// cursor shapes on that line.
struct CursorState {
  CursorShape shape;
  int cellBottom = Screen::CellBottom;
};
CursorState GetCursorShape(const Screen& screen);
// Sets a shape, for instance one read with GetCursorShape.
void SetCursorShape(Screen& screen, const CursorShape& shape);

// Stores the text in the screen's cells from (row, column) on without moving
// the cursor.
void WriteDirect(Screen& screen, std::string_view text, int row, int column, uint8_t attribute);

}  // namespace quorbis
