// The command line under the list: one command per completed page, a forum
// number, a comma list, a range, a page move, TAB, Q, a search or a mass edit
// by name, undo, the review of the changes, or the help screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "browser/list_state.h"
#include "editor/forum_session.h"

namespace quorbis {

class SelectionCommands {
 public:
  SelectionCommands(ForumSession& session, ListState& state, EditForumHook editForum)
      : session_(session), state_(state), editForum_(std::move(editForum)) {}

  // Shows the prompt on rows 21-22, reads one command and carries it out;
  // the result says which page the list shows next.
  CommandResult HandlePageCommand();

  // Carries out a command without separators: P, Q, empty (next page) or a
  // forum number.
  CommandResult DispatchSelection(std::string_view token);
  // A command with commas and no dash: marks each listed forum.
  CommandResult ListCommand(std::string_view commandText);
  // A command with a dash and no comma: marks the forums from a to b.
  CommandResult RangeCommand(std::string_view commandText);
  // "/TEXT": the page of the first forum from the page shown on whose name
  // holds TEXT; "/" alone: the next one after the forum found last.
  CommandResult FindCommand(std::string_view text);
  // "*TEXT": marks every forum whose name holds TEXT, for a mass edit.
  CommandResult MassEditByName(std::string_view commandText);
  // "U": takes back the last change of the run and shows the page of the
  // first forum it wrote, that forum highlighted; every change taken back
  // clears ChangedFlag. Nothing left: a beep and a line saying so.
  CommandResult UndoCommand();

 private:
  // One command as typed; "X" after TAB, which moves to the next display.
  std::string ReadCommand();
  // A beep, and the message for the next page's command line.
  CommandResult NothingHolds(std::string_view text);

  ForumSession& session_;
  ListState& state_;
  EditForumHook editForum_;
};

}  // namespace quorbis
