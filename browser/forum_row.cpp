#include "browser/forum_row.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/pc_palette.h"
#include "support/text.h"

namespace quorbis {

namespace {

constexpr size_t NameColumns = 23;  // the name and its dots

// The last `width` characters of `text` after `width` blanks: right-aligned.
std::string RightAligned(const std::string& text, size_t width) {
  const std::string padded = std::string(width, ' ') + text;
  return padded.substr(padded.size() - width);
}

// A field's cells as the list shows them: a flag's one byte, an integer as
// its signed 16-bit value in 3 columns, a text's full width as stored.
std::string ColumnText(const FieldInfo& field, std::string_view record) {
  const std::string_view bytes = record.substr(static_cast<size_t>(field.offset));
  switch (field.kind) {
    case FieldKind::Integer: {
      const auto low = static_cast<uint8_t>(bytes[0]);
      const auto high = static_cast<uint8_t>(bytes[1]);
      const auto value = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
      return RightAligned(IntToText(value), 3);
    }
    case FieldKind::Flag:
    case FieldKind::Text:
    case FieldKind::Path: return std::string(bytes.substr(0, static_cast<size_t>(field.width)));
  }
  return {};
}

}  // namespace

const std::vector<const FieldInfo*>& DisplayColumns(int fieldDisplay) {
  // Worked out once from the field table: every row of every page needs them.
  static const std::array<std::vector<const FieldInfo*>, FieldDisplayCount> columns = [] {
    std::array<std::vector<const FieldInfo*>, FieldDisplayCount> all;
    for (const FieldInfo& field : ForumFields) {
      if (field.display >= 0 && field.item != 0) all[field.display].push_back(&field);
    }
    for (auto& display : all) {
      std::sort(display.begin(), display.end(),
                [](const FieldInfo* a, const FieldInfo* b) { return a->item < b->item; });
    }
    return all;
  }();
  return columns.at(static_cast<size_t>(fieldDisplay));
}

void DrawForumRow(Screen& screen, int32_t number, std::string_view record, int fieldDisplay,
                  bool highlighted) {
  screen.SetColour(White, Black);
  screen.Print(" ");
  if (highlighted) screen.SetColour(Black, Cyan);
  screen.Print(RightAligned(LongToText(number), 6));
  screen.SetColour(White, Black);
  screen.Print("  ");

  const std::string_view name = TrimTrailingBlanks(record.substr(0, 20));
  screen.SetColour(LightGreen, Black);
  screen.Print(name);
  screen.SetColour(LightGrey, Black);
  screen.Print(std::string(NameColumns - name.size(), '.'));

  bool first = true;
  for (const FieldInfo* field : DisplayColumns(fieldDisplay)) {
    if (!first) {
      screen.SetColour(LightCyan, Black);
      screen.Print("  ");
    }
    first = false;
    screen.SetColour(field->changeable ? LightCyan : Blue, Black);
    screen.Print(ColumnText(*field, record));
  }
  screen.LineEnd();
}

}  // namespace quorbis
