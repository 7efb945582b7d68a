/*
 * Turns the text of a column name or a forum number into a value, with a result of its own for
 * text that is neither.
 */
#include "tools/formats/export_columns.h"

#include <iterator>

#include "record/forum_record.h"
#include "support/ascii_case.h"
#include "support/text.h"

namespace quorbis {

int ColumnNamed(std::string_view name) {
  name = TrimBlanks(name);
  if (EqualsIgnoringCase(name, NumberName)) return NumberColumn;
  for (size_t i = 0; i < std::size(ForumFields); ++i) {
    if (EqualsIgnoringCase(name, ForumFields[i].name)) return static_cast<int>(i);
  }
  return NoColumn;
}

std::optional<int64_t> ForumNumberOf(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, last - first + 1);
  // Ten digits give at most 9999999999, so the sum below cannot overflow; leading zeros count
  // towards the ten.
  if (text.size() > 10) return std::nullopt;
  int64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace quorbis
