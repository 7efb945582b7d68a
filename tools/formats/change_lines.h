// The lines that name forums and their changed fields, in the words the
// diff, and the dry runs of import and set, share (tools/change_output.h
// sends them):
//
//   forum 3 (New Users): KeepUploadsInForum N -> Y
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "record/forum_record.h"

namespace quorbis {

// "forum 3 (New Users)": the forum's number and its name as the export
// writes it, blanks around it removed; "forum 3" when the name is unset.
std::string ForumLabel(int64_t forum, std::string_view record);
// The same from the name field's bytes alone.
std::string ForumLabelOfName(int64_t forum, std::string_view storedName);

// A field's value as the lines show it: an integer as its number, a flag as
// its letter, a text in double quotes; a flag that is no letter, or empty,
// in quotes as well.
std::string ShownValue(const ForumField& field, std::string_view record);
// The same for a value view, or the text an export holds for the field.
std::string ShownView(const ForumField& field, std::string_view view);

// "KeepUploadsInForum N -> Y". Where the two values read the same but the
// stored bytes differ (NULs after a text instead of blanks), the bytes
// follow in hexadecimal, so that the line says what changed.
std::string FieldChange(const ForumField& field, std::string_view before, std::string_view after);

// The line for the reserved bytes of two records that differ there.
std::string ReservedChange();

// The bytes in hexadecimal, a blank between each two: "3E 00 20".
std::string HexBytes(std::string_view bytes);

// "3 changes in 2 forums", "1 change in 1 forum", "0 changes".
std::string ChangeCount(int64_t changes, int64_t forums);

}  // namespace quorbis
