// The text of the list's help screen: the commands of the command line and
// the editing keys of every input field. The man page holds the same entries
// (a test compares them), so the two cannot drift apart.
#pragma once

#include <string_view>

namespace quorbis {

enum class HelpSection { Commands, EditingKeys };

struct HelpEntry {
  HelpSection section;
  std::string_view keys;  // as the sysop types them
  std::string_view text;  // what they do, in a few words
};

// The screen has two columns: a command in 8 cells and its text in 29, a
// key in 19 cells and its text in 21.
inline constexpr size_t CommandKeysWidth = 8;
inline constexpr size_t CommandTextWidth = 29;
inline constexpr size_t EditingKeysWidth = 19;
inline constexpr size_t EditingTextWidth = 21;

inline constexpr HelpEntry HelpEntries[] = {
    {HelpSection::Commands, "#", "Edit that forum"},
    {HelpSection::Commands, "#,#,...", "Edit the forums listed"},
    {HelpSection::Commands, "#-#", "Edit the forums from # to #"},
    {HelpSection::Commands, "Enter", "Next page"},
    {HelpSection::Commands, "P", "Previous page"},
    {HelpSection::Commands, "TAB", "Next field display"},
    {HelpSection::Commands, "Q", "Quit (asks to save changes)"},
    {HelpSection::Commands, "U", "Undo the last change"},
    {HelpSection::Commands, "/TEXT", "Find a name holding TEXT"},
    {HelpSection::Commands, "/", "Find the next such name"},
    {HelpSection::Commands, "*TEXT", "Edit the forums holding TEXT"},
    {HelpSection::Commands, "=", "Show the unsaved changes"},
    {HelpSection::Commands, "?", "This help"},
    {HelpSection::EditingKeys, "Left, Ctrl-S", "One character left"},
    {HelpSection::EditingKeys, "Right, Ctrl-D", "One character right"},
    {HelpSection::EditingKeys, "Home, Ctrl-Q S", "Start of the field"},
    {HelpSection::EditingKeys, "End, Ctrl-Q D", "End of the text"},
    {HelpSection::EditingKeys, "Ctrl-Left, Ctrl-A", "Word left"},
    {HelpSection::EditingKeys, "Ctrl-Right, Ctrl-F", "Word right"},
    {HelpSection::EditingKeys, "Backspace", "Delete before cursor"},
    {HelpSection::EditingKeys, "Del, Ctrl-G", "Delete at the cursor"},
    {HelpSection::EditingKeys, "Ctrl-T", "Delete rest of word"},
    {HelpSection::EditingKeys, "Ctrl-End, Ctrl-Q Y", "Delete to the end"},
    {HelpSection::EditingKeys, "Ins, Ctrl-V", "Insert or overwrite"},
    {HelpSection::EditingKeys, "Enter, Esc", "End the input"},
};

}  // namespace quorbis
