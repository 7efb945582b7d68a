// The help screen of the list: the commands, the editing keys and where the
// run's files lie, over the whole screen until a key is pressed.
#pragma once

#include <string>
#include <string_view>

#include "console/terminal.h"
#include "editor/forum_session.h"

namespace quorbis {

// Draws the help screen over rows 1-25 and waits for one key, which is
// discarded. The caller puts back what the screen showed before.
void ShowHelpScreen(Console& console, const BoardPaths& paths);

// A host path as the screen shows it in `width` cells: made absolute and
// lexically normal (no ".", "..", doubled or trailing slash), its UTF-8
// characters as the PC characters of the same look ('?' where there is none,
// and for control characters), and cut at the front behind "..." when it is
// longer.
std::string PathForScreen(std::string_view hostPath, size_t width);

}  // namespace quorbis
