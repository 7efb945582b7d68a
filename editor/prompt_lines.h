// The program's prompt and message lines.
#pragma once

#include <string_view>

#include "console/terminal.h"

namespace quorbis {

// Prints the text at the cursor, colouring bracketed keys, brackets and
// separators by the rules of scheme "Y" (yellow), "C" (light cyan) or "G"
// (light green). No line end.
void PrintPrompt(Console& console, std::string_view text, std::string_view scheme);

// Light magenta on black, then a line end.
void ShowMessage(Console& console, std::string_view text);

// "Press [Any Key] To Continue " at the cursor, then one key, discarded.
void WaitAnyKey(Console& console);

// "Subdirectory Does Not Exist." on row 21 and a wait for one key.
void ShowSubdirMissing(Console& console);

}  // namespace quorbis
