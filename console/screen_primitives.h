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

void GetCursorShape(const Screen& screen, int& visible, int& startLine, int& endLine,
                    int& cellBottom);
// Restores a shape read with GetCursorShape.
void SetCursorShape(Screen& screen, int visible, int startLine, int endLine);

// Always 80-column colour text mode 3, page 0.
void GetVideoMode(int& mode, int& columns, int& page);

// Stores the text in the screen's cells from (row, column) on without moving
// the cursor. Page and the fast flag have no effect on a terminal.
void WriteDirect(Screen& screen, std::string_view text, int row, int column, uint8_t attribute,
                 int page, int fast);

// The host always multitasks: -1.
int DetectMultitasker();
// Gives the rest of the time slice away; the key wait already blocks, so this
// costs nothing.
void ReleaseTimeSlice();

}  // namespace quorbis
