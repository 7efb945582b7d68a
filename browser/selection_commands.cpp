#include "browser/selection_commands.h"

#include <optional>
#include <string>

#include "console/pc_palette.h"
#include "editor/input_fields.h"
#include "editor/prompt_lines.h"
#include "support/text.h"

namespace quorbis {

namespace {

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

}  // namespace

void SelectionCommands::HandlePageCommand() {
  Screen& screen = session_.console.screen();
  ClearDialogueArea(screen);
  PrintPrompt(session_.console,
              " Enter Forum Number(s) [#] or [#,#] or [#-#] [P]rev Pg [Q]uit [Enter] = Next Pg",
              PromptScheme::Yellow);
  screen.LineEnd();
  screen.SetColour(Yellow, Black);
  screen.Print(">");

  const EditResult command =
      session_.lineEditor.Edit("", CommandLineField, session_.InputAttribute);
  std::string commandText(command.content());
  if (command.exit == EditExit::Tab) {
    // What was typed before TAB is dropped; "X" draws the same page again.
    session_.FieldDisplay = static_cast<int16_t>(session_.FieldDisplay + 1);
    if (session_.FieldDisplay > 5) session_.FieldDisplay = 0;
    commandText.assign(1, 'X');
  }

  const bool comma = Contains(commandText, ',');
  const bool dash = Contains(commandText, '-');
  if (comma && dash) {
    DispatchSelection("");
  } else if (comma) {
    ListCommand(commandText);
  } else if (dash) {
    RangeCommand(commandText);
  } else {
    DispatchSelection(commandText);
  }
}

void SelectionCommands::DispatchSelection(std::string_view token) {
  state_.QuitRequested = false;
  const double v = TextToNumber(token);
  if (v == 0) {
    if (token == "P") {
      MovePage(PageMove::Previous);
    } else if (token == "Q") {
      state_.QuitRequested = true;
    } else if (token.empty()) {
      MovePage(PageMove::Next);
    } else {
      MovePage(PageMove::Same);
    }
    return;
  }
  // The comparison is made on the value as typed, before rounding, so 0.5
  // and 25.2 (of 25 forums) name no forum.
  if (v >= 1 && v <= session_.ForumCount) {
    if (const auto n = RoundToInt32(v)) {
      editForum_(session_, *n, state_.ForumNames.at(static_cast<size_t>(*n)), "");
    }
  }
  MovePage(PageMove::Same);
}

void SelectionCommands::ListCommand(std::string_view commandText) {
  ClearMarks();
  int selectionCount = 0;
  for (int i = 1; i <= static_cast<int>(commandText.size()); ++i) {
    const std::optional<TokenSpan> item = FindToken(commandText, ",", i);
    if (!item || item->length <= 0) break;  // an empty item ends the list
    const double v = TextToNumber(commandText.substr(static_cast<size_t>(item->start - 1),
                                                     static_cast<size_t>(item->length)));
    if (v >= 1 && v <= session_.ForumCount) {
      if (const auto n = RoundToInt32(v)) {
        session_.SelectionMarks.at(static_cast<size_t>(*n)) = 1;
        ++selectionCount;
      }
    }
  }
  if (selectionCount > 0) editForum_(session_, 1, "", commandText);
  MovePage(PageMove::Same);
}

void SelectionCommands::RangeCommand(std::string_view commandText) {
  ClearMarks();
  const size_t dash = commandText.find('-');
  if (dash != 0 && dash != std::string_view::npos) {
    // An end too large for a 32-bit integer gives nothing: the range is invalid.
    const auto a = RoundToInt32(TextToNumber(commandText.substr(0, dash)));
    const auto b = RoundToInt32(TextToNumber(commandText.substr(dash + 1)));
    const int32_t count = session_.ForumCount;
    if (a && b && *a >= 0 && *a <= count && *b >= 0 && *b <= count && *a < *b) {
      for (int32_t i = *a; i <= *b; ++i) {
        if (i != 0) session_.SelectionMarks.at(static_cast<size_t>(i)) = 1;
      }
      editForum_(session_, 1, "", commandText);
    }
  }
  MovePage(PageMove::Same);
}

void SelectionCommands::MovePage(PageMove move) {
  const int32_t r = state_.RowsOnPage % ListState::PageSize;
  switch (move) {
    case PageMove::Same:
      state_.ListPosition -= r > 0 ? r : ListState::PageSize;
      break;
    case PageMove::Previous:
      state_.ListPosition -= r > 0 ? r + ListState::PageSize : 2 * ListState::PageSize;
      break;
    case PageMove::Next:
      if (state_.ListPosition == session_.ForumCount) state_.ListPosition = 0;
      break;
  }
}

void SelectionCommands::ClearMarks() {
  session_.SelectionMarks.assign(static_cast<size_t>(session_.ForumCount) + 1, 0);
}

}  // namespace quorbis
