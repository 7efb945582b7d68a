// The two read views of a field: the cells the forum list shows, and the
// value as text that an export writes. Both read a whole record (RecordSize
// bytes) and throw std::out_of_range when it is shorter.
#pragma once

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

// True when `value` is the field's value view: such a value is no change.
bool EqualsValueView(const ForumField& field, std::string_view record, std::string_view value);

}  // namespace quorbis
