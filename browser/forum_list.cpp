/*
 * Runs the list as a loop: draw a page, take one command, redraw the header, apply the move.
 * Records are read afresh from the working copy on each pass, so an edit shows on the next page
 * drawn. DrawPage prints from wherever the cursor stands, so it depends on the header having just
 * left it on row 10.
 */
#include "browser/forum_list.h"

#include <string>

#include "browser/forum_row.h"
#include "browser/list_header.h"
#include "browser/selection_commands.h"

namespace quorbis {

void ForumList::ShowListHeader() {
  quorbis::ShowListHeader(session_.console.screen(), session_.FieldDisplay, session_.ForumCount);
}

void ForumList::DrawPage() {
  Screen& screen = session_.console.screen();
  std::string record(RecordSize, '\0');
  for (int32_t forum = state_.firstOnPage; forum <= state_.LastOnPage(session_.ForumCount);
       ++forum) {
    session_.workFile.ReadAt(RecordOffset(forum), record.data(), record.size());
    DrawForumRow(screen, forum, record, session_.FieldDisplay, forum == state_.highlighted);
    state_.ForumNames.Set(forum, std::string_view(record).substr(0, ForumNameTable::NameSize));
  }
  ShowStatusLine(screen);
}

void ForumList::RunPageLoop() {
  // Every write of the run's edits is kept in the list's history, and only
  // while the list runs: the session outlives it.
  struct HistoryInstalled {
    ForumSession& session;
    ChangeHistory* before;
    // Also runs when an exception leaves the loop; the history belongs to state_ and would
    // otherwise stay in the session after the list is gone.
    ~HistoryInstalled() { session.history = before; }
  } installed{session_, session_.history};
  session_.history = &state_.history;
  SelectionCommands commands(session_, state_, editForum_);
  for (;;) {
    DrawPage();
    const CommandResult result = commands.HandlePageCommand();
    if (result.move == ListMove::Quit) return;
    ShowListHeader();
    state_.Apply(result, session_.ForumCount);
  }
}

}  // namespace quorbis
