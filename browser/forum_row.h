// One forum's row of the list: number, name and dots, and the columns of the
// current field display, taken from the record's bytes as stored.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "record/forum_record.h"

namespace quorbis {

// The fields a display lists, in the order of their item letters.
const std::vector<const ForumField*>& DisplayColumns(int fieldDisplay);

// Columns 1-32 of a forum's row at the cursor: its number and its name (the
// record's first 20 bytes) with dots. A highlighted number shows black on
// cyan.
void DrawForumNumberAndName(Screen& screen, int32_t number, std::string_view record,
                            bool highlighted = false);

// Draws the row of forum `number` at the cursor from its RecordSize bytes and
// ends it with a line end. A highlighted row (the forum a search found) shows
// its number black on cyan.
void DrawForumRow(Screen& screen, int32_t number, std::string_view record, int fieldDisplay,
                  bool highlighted = false);

}  // namespace quorbis
