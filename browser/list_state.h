// The page-loop state that the forum list and the command line share, and
// the editor entry point they call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/forum_session.h"

namespace quorbis {

struct ListState {
  explicit ListState(int32_t forumCount)
      : ForumNames(static_cast<size_t>(forumCount < 0 ? 0 : forumCount) + 1) {}

  static constexpr int16_t PageSize = 10;

  // Forum of the row being drawn; at the end of a page, of its last row. A
  // command leaves it at the forum before the next page's first forum
  // (negative: back past the first page, to the last page).
  int32_t ListPosition = 1;
  int16_t RowsOnPage = 0;  // rows drawn on the current page so far
  bool QuitRequested = false;
  // Element n (1..ForumCount): forum n's 20-byte name as last listed, empty
  // until then. Element 0 is unused.
  std::vector<std::string> ForumNames;
};

// The edit dialog as the command line calls it: (forum number, its name,
// selection text). Tests put a spy in its place.
using EditForumHook =
    std::function<void(ForumSession&, int32_t, std::string_view, std::string_view)>;

}  // namespace quorbis
