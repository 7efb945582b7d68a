#include "browser/help_screen.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "browser/help_text.h"
#include "browser/list_header.h"
#include "console/pc_palette.h"
#include "editor/prompt_lines.h"
#include "support/cp437.h"

namespace quorbis {

namespace {

// The headings stand on a bar, as the list's column headers do, with the
// entries right under it and a blank row above the files.
constexpr int HeadingRow = 3;
constexpr int FirstEntryRow = 4;
constexpr int EntryRows = 13;
constexpr int FirstPathRow = 18;
static_assert(FirstEntryRow + EntryRows < FirstPathRow, "a blank row above the files");
constexpr int AnyKeyRow = 22;
constexpr int CommandColumn = 2;
constexpr int EditingColumn = 40;
constexpr int PathLabelWidth = 16;
constexpr int PathColumn = CommandColumn + PathLabelWidth + 2;  // behind ": "

// Every entry fits its column, and each column the rows the screen gives it.
constexpr bool HelpFitsTheScreen() {
  int rows[2] = {0, 0};
  for (const HelpEntry& entry : HelpEntries) {
    const bool command = entry.section == HelpSection::Commands;
    // The keys must be shorter than their cell width so that a blank remains before the text,
    // while the text may fill its cells.
    if (entry.keys.size() >= (command ? CommandKeysWidth : EditingKeysWidth)) return false;
    if (entry.text.size() > (command ? CommandTextWidth : EditingTextWidth)) return false;
    ++rows[command ? 0 : 1];
  }
  return rows[0] <= EntryRows && rows[1] <= EntryRows &&
         CommandColumn + CommandKeysWidth + CommandTextWidth < EditingColumn &&
         EditingColumn + EditingKeysWidth + EditingTextWidth <= Screen::Columns + 1;
}
static_assert(HelpFitsTheScreen(), "the help table does not fit the help screen");

void PrintAt(Screen& screen, int row, int column, int colour, std::string_view text) {
  screen.Locate(row, column);
  screen.SetColour(colour, Black);
  screen.Print(text);
}

// The code point of the UTF-8 character at text[i], and i moved past it;
// nothing (and i past one byte) for a byte that starts no valid character.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& i) {
  const auto lead = static_cast<uint8_t>(text[i++]);
  if (lead < 0x80) return lead;
  // Leads 0x80 to 0xC1 are continuation bytes or overlong forms and give -1. A lead from 0xF8 up
  // gets 2 here, so the next line has to refuse it separately.
  const int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (extra < 0 || lead >= 0xF8 || i + static_cast<size_t>(extra) > text.size())
    return std::nullopt;
  // Keeps the payload bits of the lead: for C3 A9, extra is 1, the mask is 0x1F, and 3 << 6 | 0x29
  // gives 0xE9.
  char32_t code = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (next & 0x3F);
  }
  // Moved only after every continuation byte has passed, so after a bad sequence the next call
  // starts at the byte behind the lead.
  i += static_cast<size_t>(extra);
  return code;
}

}  // namespace

std::string PathForScreen(std::string_view hostPath, size_t width) {
  std::string path(hostPath);
  std::error_code error;
  if (!path.empty()) {
    // "quorbis ." names the board directory "."; the screen names it by its
    // absolute path, without "/.", "..", "//" or a trailing slash.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) path = absolute.lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
  }

  std::string shown;
  for (size_t i = 0; i < path.size();) {
    const std::optional<char32_t> code = NextCodePoint(path, i);
    const std::optional<uint8_t> byte =
        code && *code >= 0x20 && *code != 0x7F ? cp437::FromUnicode(*code) : std::nullopt;
    shown += static_cast<char>(byte.value_or('?'));
  }
  // Each character is one byte by now, so the cut cannot split one. At width 10, "/home/bbs/main"
  // becomes "...bs/main"; the width must be at least 3.
  if (shown.size() > width) shown = "..." + shown.substr(shown.size() - (width - 3));
  return shown;
}

void ShowHelpScreen(Console& console, const BoardPaths& paths) {
  Screen& screen = console.screen();
  ShowTitleBar(screen);
  screen.Locate(HeadingRow, 1);
  screen.SetColour(Black, LightGrey);
  std::string headings(Screen::Columns, ' ');
  headings.replace(CommandColumn - 1, 8, "Commands");
  headings.replace(EditingColumn - 1, 12, "Editing Keys");
  screen.Print(headings);
  int rows[2] = {FirstEntryRow, FirstEntryRow};
  for (const HelpEntry& entry : HelpEntries) {
    const bool command = entry.section == HelpSection::Commands;
    const int column = command ? CommandColumn : EditingColumn;
    int& row = rows[command ? 0 : 1];
    PrintAt(screen, row, column, Yellow, entry.keys);
    PrintAt(screen, row, column + static_cast<int>(command ? CommandKeysWidth : EditingKeysWidth),
            LightCyan, entry.text);
    ++row;
  }

  const std::pair<std::string_view, const std::string*> files[] = {
      {"Board Directory", &paths.boardDirectory},
      {"Forum Data File", &paths.forumData},
      {"Working Copy", &paths.workingCopy},
  };
  int row = FirstPathRow;
  for (const auto& [label, path] : files) {
    PrintAt(screen, row, CommandColumn, LightCyan, label);
    PrintAt(screen, row, CommandColumn + PathLabelWidth, LightGrey, ": ");
    PrintAt(screen, row, PathColumn, LightGreen,
            PathForScreen(*path, static_cast<size_t>(Screen::Columns - PathColumn + 1)));
    ++row;
  }

  screen.Locate(AnyKeyRow, 1);
  WaitAnyKey(console);
}

}  // namespace quorbis
