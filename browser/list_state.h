// The state of the page loop that the forum list and the command line share,
// the result by which a command tells the list what to show next, and the
// editor entry point they call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "browser/forum_name_table.h"
#include "editor/change_history.h"
#include "editor/forum_session.h"

namespace quorbis {

// What a command asks of the list once it is carried out.
enum class ListMove {
  Same,      // the page shown, drawn again (also after an edit)
  Next,      // the following page; after the last, the first
  Previous,  // the page before; before the first, the last
  ToFound,   // the page holding the forum a search found, its number highlighted
  Quit,      // end the list
};

struct CommandResult {
  ListMove move = ListMove::Same;
  int32_t found = 0;  // ToFound: the forum found
  bool operator==(const CommandResult&) const = default;
};

struct ListState {
  // The forum count is the session's (ForumSession::ForumCount); the list
  // is given it where it pages.
  explicit ListState(int32_t forumCount) : ForumNames(forumCount) {}

  static constexpr int32_t PageSize = 10;

  // Pages hold forums 10k+1 to 10k+10; the last page the 1 to 10 left over.
  static int32_t FirstOfPageHolding(int32_t forum) { return forum - (forum - 1) % PageSize; }
  int32_t LastOnPage(int32_t forumCount) const {
    return std::min(firstOnPage + PageSize - 1, forumCount);
  }

  // Moves to the page the command chose, of `forumCount` forums, and sets or
  // ends the highlight. Quit leaves the page as it is.
  void Apply(const CommandResult& result, int32_t forumCount) {
    switch (result.move) {
      case ListMove::Same:
      case ListMove::Quit: break;
      case ListMove::Next:
        firstOnPage = LastOnPage(forumCount) == forumCount ? 1 : firstOnPage + PageSize;
        break;
      case ListMove::Previous:
        firstOnPage = firstOnPage == 1 ? FirstOfPageHolding(forumCount) : firstOnPage - PageSize;
        break;
      case ListMove::ToFound: firstOnPage = FirstOfPageHolding(result.found); break;
    }
    highlighted = result.move == ListMove::ToFound ? result.found : 0;
  }

  int32_t firstOnPage = 1;  // the first forum of the page shown
  int32_t highlighted = 0;  // the forum whose number the page shows highlighted; 0: none
  // Shown under the command line of the next page, then dropped.
  std::string notice;
  ForumNameTable ForumNames;
  // The last search's text, and the forum it found (0: none), which a
  // repeated search starts after.
  std::string searchText;
  int32_t lastFound = 0;
  // The changes of the run, for U and =; the field update records into it
  // while the list runs.
  ChangeHistory history;
};

// The edit dialog as the command line calls it: (forum number, its name,
// selection text). Tests put a spy in its place.
using EditForumHook =
    std::function<void(ForumSession&, int32_t, std::string_view, std::string_view)>;

}  // namespace quorbis
