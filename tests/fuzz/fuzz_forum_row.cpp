// One forum's row of the list drawn from arbitrary record bytes. Input: the
// field display (byte mod 6), the forum number (2 bytes, little-endian, 1 to
// 65535), the row (byte mod 10, rows 10-19), then the record; missing bytes
// are NUL, bytes past one record are ignored.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "browser/forum_row.h"
#include "console/screen.h"
#include "invariant.h"
#include "record/forum_record.h"

namespace {

using namespace quorbis;

constexpr size_t HeaderSize = 4;
constexpr uint8_t PatternCharacter = 0xB2;
constexpr uint8_t PatternAttribute = 0x4E;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto byte = [&](size_t k) -> unsigned { return k < size ? data[k] : 0; };
  const int display = static_cast<int>(byte(0) % 6);
  int32_t number = static_cast<int32_t>(byte(1) | byte(2) << 8);
  if (number == 0) number = 1;
  const int row = 10 + static_cast<int>(byte(3) % 10);
  std::string record(RecordSize, '\0');
  for (size_t k = HeaderSize; k < size && k - HeaderSize < record.size(); ++k) {
    record[k - HeaderSize] = static_cast<char>(data[k]);
  }

  Screen screen;
  for (int r = 1; r <= Screen::Rows; ++r) {
    screen.WriteDirect(std::string(Screen::Columns, static_cast<char>(PatternCharacter)), r, 1,
                       PatternAttribute);
  }
  const Screen before = screen;
  screen.Locate(row, 1);
  DrawForumRow(screen, number, record, display);

  // The row is one screen row: the rest of the screen is untouched and the
  // line end leaves the cursor at the start of the next row.
  for (int r = 1; r <= Screen::Rows; ++r) {
    if (r == row) continue;
    for (int c = 1; c <= Screen::Columns; ++c) FUZZ_REQUIRE(screen.At(r, c) == before.At(r, c));
  }
  FUZZ_REQUIRE(screen.row() == row + 1 && screen.column() == 1 && !screen.pendingWrap());

  // The number right-aligned in columns 2-7, then the name's bytes as
  // stored without its trailing blanks, then dots up to column 32.
  const std::string text = screen.RowText(row);
  const std::string digits = std::to_string(number);
  FUZZ_REQUIRE(text.substr(1, 6) == std::string(6 - digits.size(), ' ') + digits);
  std::string_view name = std::string_view(record).substr(0, 20);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  FUZZ_REQUIRE(text.substr(9, name.size()) == name);
  FUZZ_REQUIRE(text.substr(9 + name.size(), 23 - name.size()) ==
               std::string(23 - name.size(), '.'));
  return 0;
}
