// The dialog that changes one field of one forum or of every marked forum.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/forum_session.h"

namespace quorbis {

// An empty selection text is a single edit of `forumNumber`; any other text is
// a mass edit of the forums marked in session.SelectionMarks, the text (as the
// sysop typed it) serving only for the header.
void EditForum(ForumSession& session, int32_t forumNumber, std::string_view forumName,
               std::string_view selectionText);

}  // namespace quorbis
