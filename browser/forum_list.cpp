#include "browser/forum_list.h"

#include <string>

#include "browser/forum_row.h"
#include "browser/list_header.h"
#include "browser/selection_commands.h"

namespace quorbis {

void ForumList::ShowListHeader() {
  quorbis::ShowListHeader(session_.console.screen(), session_.FieldDisplay, session_.ForumCount);
}

void ForumList::RunPageLoop() {
  Screen& screen = session_.console.screen();
  SelectionCommands commands(session_, state_, editForum_);
  std::string record(RecordSize, '\0');
  for (;;) {
    session_.workFile.ReadAt(RecordOffset(state_.ListPosition), record.data(), record.size());
    ++state_.RowsOnPage;
    DrawForumRow(screen, state_.ListPosition, record, session_.FieldDisplay);
    state_.ForumNames.at(static_cast<size_t>(state_.ListPosition)) = record.substr(0, 20);

    if (state_.RowsOnPage % ListState::PageSize == 0 ||
        state_.ListPosition == session_.ForumCount) {
      ShowStatusLine(screen);
      commands.HandlePageCommand();
      if (state_.QuitRequested) return;
      ShowListHeader();
      state_.RowsOnPage = 0;
      if (state_.ListPosition < 0) {
        const int32_t count = session_.ForumCount;
        state_.ListPosition = count - 1 - ((count - 1) % ListState::PageSize);
      }
    }
    ++state_.ListPosition;
  }
}

}  // namespace quorbis
