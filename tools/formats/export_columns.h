// The columns of an export, as the import and the diff read them back: a
// Number column for the forum, then fields by their stable names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorbis {

constexpr int NumberColumn = -1;
constexpr int NoColumn = -2;
constexpr std::string_view NumberName = "Number";

// The column a name stands for, without regard to case or blanks around
// it: NumberColumn, the
// index of a field in ForumFields, or NoColumn.
int ColumnNamed(std::string_view name);

// A forum number as a file writes it: digits, blanks around them allowed.
std::optional<int64_t> ForumNumberOf(std::string_view text);

}  // namespace quorbis
