// The fixed parts of the list screen: the title bar (row 1), the header with
// the forum count, the legend of the field display and the column header
// (rows 2-9), and the status line (row 20).
#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen.h"

namespace quorbis {

// Clears the screen and draws row 1; the cursor ends at row 2, colour black
// on black.
void ShowTitleBar(Screen& screen);

// Rows 1-9 for `fieldDisplay` (0..5) and `forumCount`; the cursor ends at
// column 1 of row 10.
void ShowListHeader(Screen& screen, int fieldDisplay, int32_t forumCount);

// Row 20; the cursor ends at row 21.
void ShowStatusLine(Screen& screen);

// "label : count" centred at the cursor's row, as row 3 of the list shows
// the forum count, and a line end.
void ShowCountLine(Screen& screen, std::string_view label, int32_t count);

// The legend's description of `item` in `fieldDisplay` ("Keep U/L In Forum"
// for B in display 0), without the blanks that align it; empty for a letter
// the legend does not hold.
std::string_view LegendDescription(int fieldDisplay, char item);

}  // namespace quorbis
