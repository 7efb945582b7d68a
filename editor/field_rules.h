// Writing one new value into one field of one forum in the working copy.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/forum_session.h"

namespace quorbis {

// The field is the one `itemLetter` names in session.FieldDisplay. The value
// is written only when the field's rule accepts it and it differs from the
// stored bytes; a write sets session.ChangedFlag.
void ApplyFieldChange(ForumSession& session, char itemLetter, std::string_view newValue,
                      int32_t forumNumber);

}  // namespace quorbis
