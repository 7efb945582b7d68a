// The lines that name forums and their changed fields, in the words the
// diff, and the dry runs of import and set, share:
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

// "KeepUploadsInForum N -> Y". Where the two values read the same but the
// stored bytes differ (NULs after a text instead of blanks), the bytes
// follow in hexadecimal, so that the line says what changed.
std::string FieldChange(const ForumField& field, std::string_view before, std::string_view after);

// Appends a line for each field in which two whole records of forum `forum`
// differ, in the order of the record, then one for the reserved bytes where
// they differ; the forum is labelled by `after`.
void AppendRecordChanges(int64_t forum, std::string_view before, std::string_view after,
                         std::string& lines);

// "3 changes in 2 forums", "1 change in 1 forum", "0 changes".
std::string ChangeCount(int64_t changes, int64_t forums);

}  // namespace quorbis
