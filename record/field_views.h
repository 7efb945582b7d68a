// The two read views of a field: the cells the forum list shows, and the
// value as text that an export writes. Both read a whole record (RecordSize
// bytes) and throw std::out_of_range when it is shorter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "record/forum_record.h"

namespace quorbis {

// The field's cells in the list, as PC bytes: a flag's one byte and a text's
// full width exactly as stored (NULs and all); an integer as its signed value
// right-aligned in 3 columns, cut to its last 3 characters (1000 shows as 000).
std::string ListView(const ForumField& field, std::string_view record);

// The field's value as UTF-8 text: a text or flag decoded from code page 437
// with trailing blanks and NULs removed (a NUL inside it becomes a blank, as
// on the screen), an integer in full signed decimal.
std::string ValueView(const ForumField& field, std::string_view record);
// The same appended to `out`, for a caller that writes many.
void AppendValueView(std::string& out, const ForumField& field, std::string_view record);

// The most bytes WriteValueView writes for the field: a sign and five digits
// for an integer; for a text or a flag, three for each stored byte (its glyph
// in UTF-8) and one more, as each glyph is copied four bytes at a time.
constexpr size_t ValueViewRoom(const ForumField& field) {
  return field.kind == FieldKind::Integer ? 6 : 3 * static_cast<size_t>(field.width) + 1;
}

// The value view written straight into memory, for a writer of millions of
// values (the export): the text AppendValueView appends, at `out`, which has
// room for ValueViewRoom(field) bytes. Returns the end of the text; the
// bytes after it, within the room, are left undefined.
char* WriteValueView(char* out, const ForumField& field, std::string_view record);

// True when `value` is the field's value view: such a value is no change.
bool EqualsValueView(const ForumField& field, std::string_view record, std::string_view value);

}  // namespace quorbis
