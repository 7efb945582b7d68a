// The program's prompt and message lines.
#pragma once

#include <string_view>

#include "console/terminal.h"

namespace quorbis {

// The dialogue area under the list: rows 21 to 25. Prompts, questions and
// messages start on its first row.
inline constexpr int DialogueRow = 21;

// The cursor to the dialogue area's first cell, and rows 21 to 25 blanked in
// the colour found there.
void ClearDialogueArea(Screen& screen);

// The colour a prompt starts in, and with it how its brackets and separators
// are drawn: Yellow for the questions, Cyan for the mass edit's header.
enum class PromptScheme { Yellow, Cyan, Green };

// Prints the text at the cursor, colouring bracketed keys, brackets and
// separators by the rules of the scheme. No line end.
void PrintPrompt(Console& console, std::string_view text, PromptScheme scheme);

// Light magenta on black, then a line end.
void ShowMessage(Console& console, std::string_view text);

// "Press [Any Key] To Continue " at the cursor, then one key, discarded.
void WaitAnyKey(Console& console);

// "Subdirectory Does Not Exist." on the dialogue area's first row and a wait
// for one key.
void ShowSubdirMissing(Console& console);

}  // namespace quorbis
