// Which rows of the 80x25 Screen a terminal of fewer rows shows. Rows 21 to
// 25 are the dialogue area and row 25 is blank in nearly every state, so a
// terminal of 24 rows shows rows 1 to 24, and rows 2 to 25 while row 25 holds
// something to see or the cursor stands there. The Screen itself is the same
// either way: only the window onto it moves.
#pragma once

#include "console/screen.h"

namespace quorbis {

// The first row (1-based) of `screen` that a terminal of `terminalRows` rows
// shows at its top: 1 where all 25 rows fit; on 24 rows, 2 when row 25 is
// not blank or the visible cursor stands on it, unless the visible cursor
// stands on row 1. (Fewer rows show no screen at all, but the answer is 1.)
// A blank (space, NUL or 255) on a black background, in any foreground and
// blinking or not, is nothing to see; a blank on a coloured background is a
// coloured bar, which is.
int FirstShownRow(const Screen& screen, int terminalRows);

}  // namespace quorbis
