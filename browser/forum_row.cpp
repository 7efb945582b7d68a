/*
 * Prints a list row from the cursor on, as coloured pieces that add up to fixed columns. The
 * number and name fill the first 32 cells and can be drawn alone; the row adds the fields of the
 * chosen display, in item table order, each formatted by ListView from the same record bytes.
 */
#include "browser/forum_row.h"

#include <array>
#include <string>

#include "console/pc_palette.h"
#include "editor/item_table.h"
#include "record/field_views.h"
#include "support/text.h"

namespace quorbis {

namespace {

constexpr size_t NameColumns = 23;  // the name and its dots

// The last `width` characters of `text` after `width` blanks: right-aligned.
std::string RightAligned(const std::string& text, size_t width) {
  const std::string padded = std::string(width, ' ') + text;
  // "42" in width 6: six blanks and the text make 8 characters, and the cut from 2 leaves four
  // blanks and "42". A text longer than the width loses its front.
  return padded.substr(padded.size() - width);
}

}  // namespace

const std::vector<const ForumField*>& DisplayColumns(int fieldDisplay) {
  // Worked out once from the item table: every row of every page needs them.
  static const std::array<std::vector<const ForumField*>, FieldDisplayCount> columns = [] {
    std::array<std::vector<const ForumField*>, FieldDisplayCount> all;
    for (const EditItem& item : EditItems) {
      all.at(static_cast<size_t>(item.display)).push_back(item.field);
    }
    return all;
  }();
  return columns.at(static_cast<size_t>(fieldDisplay));
}

void DrawForumNumberAndName(Screen& screen, int32_t number, std::string_view record,
                            bool highlighted) {
  screen.SetColour(White, Black);
  screen.Print(" ");
  if (highlighted) screen.SetColour(Black, Cyan);
  screen.Print(RightAligned(std::to_string(number), 6));
  screen.SetColour(White, Black);
  screen.Print("  ");

  const std::string_view name = TrimTrailingBlanks(record.substr(0, 20));
  screen.SetColour(LightGreen, Black);
  screen.Print(name);
  screen.SetColour(LightGrey, Black);
  // The cut to 20 bytes keeps at least 3 dots and the unsigned subtraction from wrapping. A 7-byte
  // name gets 16 dots; 1 + 6 + 2 + 23 makes the 32 cells.
  screen.Print(std::string(NameColumns - name.size(), '.'));
}

void DrawForumRow(Screen& screen, int32_t number, std::string_view record, int fieldDisplay,
                  bool highlighted) {
  DrawForumNumberAndName(screen, number, record, highlighted);
  bool first = true;
  for (const ForumField* field : DisplayColumns(fieldDisplay)) {
    if (!first) {
      screen.SetColour(LightCyan, Black);
      screen.Print("  ");
    }
    first = false;
    screen.SetColour(field->changeable ? LightCyan : Blue, Black);
    screen.Print(ListView(*field, record));
  }
  screen.LineEnd();
}

}  // namespace quorbis
