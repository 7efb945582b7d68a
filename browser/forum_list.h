// The forum list: the program's main loop. Pages of ten forums, each row read
// from the working copy as it is drawn, and one command after every page.
#pragma once

#include <utility>

#include "browser/list_state.h"
#include "editor/edit_dialog.h"
#include "editor/forum_session.h"

namespace quorbis {

class ForumList {
 public:
  explicit ForumList(ForumSession& session, EditForumHook editForum = EditForum)
      : session_(session), state_(session.ForumCount), editForum_(std::move(editForum)) {}

  ListState& state() { return state_; }

  // Rows 1-9 for the session's field display and forum count.
  void ShowListHeader();

  // Shows pages from the state's first forum of the page on, one command
  // after each, until Q; the header must already be drawn. Needs at least one
  // forum.
  void RunPageLoop();

 private:
  // Rows 10-19 from the working copy, noting each forum's name, and the
  // status line.
  void DrawPage();

  ForumSession& session_;
  ListState state_;
  EditForumHook editForum_;
};

}  // namespace quorbis
