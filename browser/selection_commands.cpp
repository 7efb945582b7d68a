/*
 * Reads one command per completed page, decides by its text what kind it is, and answers with the
 * move the list makes next. Exact words and prefixes are tested before separators, and what is
 * left goes to DispatchSelection. Edits run through the editForum_ hook: one forum is passed by
 * number and name, while a mass edit first replaces the session's marks and then passes forum 1,
 * an empty name and the typed text. Messages wait in state_.notice until the next call of
 * HandlePageCommand shows and clears them.
 */
#include "browser/selection_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "browser/change_review.h"
#include "browser/help_screen.h"
#include "browser/list_header.h"
#include "browser/name_search.h"
#include "console/pc_palette.h"
#include "editor/input_fields.h"
#include "editor/prompt_lines.h"
#include "support/text.h"

namespace quorbis {

namespace {

constexpr int CommandRow = 22;
constexpr int NoticeRow = 23;

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

}  // namespace

CommandResult SelectionCommands::HandlePageCommand() {
  Screen& screen = session_.console.screen();
  ClearDialogueArea(screen);
  PrintPrompt(session_.console,
              " Enter Forum Number(s) [#] or [#,#] or [#-#] [P]rev Pg [Q]uit [Enter] = Next Pg",
              PromptScheme::Yellow);
  screen.LineEnd();
  screen.SetColour(Yellow, Black);
  screen.Print(">");
  if (!state_.notice.empty()) {
    screen.Locate(NoticeRow, 1);
    ShowMessage(session_.console, state_.notice);
    state_.notice.clear();
    screen.SetColour(Yellow, Black);
    // Printing the notice moved the cursor, so it goes back behind the ">" where the input field
    // starts.
    screen.Locate(CommandRow, 2);
  }

  // The help screen and the review return to the page exactly as it
  // stands now.
  const Screen page = screen;
  std::string commandText = ReadCommand();
  for (;;) {
    if (commandText.starts_with('?')) {
      ShowHelpScreen(session_.console, session_.paths);
    } else if (commandText == "=") {
      const std::vector<UnsavedChange> changes = UnsavedChanges(state_.history, session_.workFile);
      if (changes.empty()) {
        // This returns rather than reading again because a notice is shown only when the next
        // page's command line is drawn.
        state_.notice = "No Unsaved Changes";
        return {ListMove::Same};
      }
      ShowChangeReview(session_.console, session_.workFile, changes);
    } else {
      break;
    }
    // The copy brings back the cursor position as well as the text, so the next input starts
    // behind the ">" again.
    screen = page;
    commandText = ReadCommand();
  }
  if (commandText == "U") return UndoCommand();

  // Searches and selections by name come before the separators, since a
  // name may hold a comma or a dash.
  if (commandText.starts_with('/')) return FindCommand(std::string_view(commandText).substr(1));
  if (commandText.starts_with('*')) return MassEditByName(commandText);
  const bool comma = Contains(commandText, ',');
  const bool dash = Contains(commandText, '-');
  // A mix such as "1,3-5" selects nothing; it is treated like an empty command and turns to the
  // next page.
  if (comma && dash) return DispatchSelection("");
  if (comma) return ListCommand(commandText);
  if (dash) return RangeCommand(commandText);
  return DispatchSelection(commandText);
}

std::string SelectionCommands::ReadCommand() {
  const EditResult command =
      session_.lineEditor.Edit("", CommandLineField, session_.InputAttribute);
  std::string commandText(command.content());
  if (command.exit == EditExit::Tab) {
    // What was typed before TAB is dropped; "X" draws the same page again.
    session_.FieldDisplay = static_cast<int16_t>(session_.FieldDisplay + 1);
    // The displays run from 0 to 5, so TAB at 5 goes back to 0.
    if (session_.FieldDisplay > 5) session_.FieldDisplay = 0;
    commandText.assign(1, 'X');
  }
  return commandText;
}

CommandResult SelectionCommands::DispatchSelection(std::string_view token) {
  const double v = LeadingNumberSkippingBlanks(token);
  // Zero stands for a typed 0 as well as for text without a leading number, so the letters are
  // looked at here; "0", "X" and unknown words draw the same page.
  if (v == 0) {
    if (token == "P") return {ListMove::Previous};
    if (token == "Q") return {ListMove::Quit};
    if (token.empty()) return {ListMove::Next};
    return {ListMove::Same};
  }
  // The comparison is made on the value as typed, before rounding, so 0.5
  // and 25.2 (of 25 forums) name no forum.
  if (v >= 1 && v <= session_.ForumCount) {
    // Rounding cannot leave the range, as both bounds are whole numbers: 2.5 opens forum 2 and 3.5
    // opens forum 4.
    if (const auto n = RoundHalfEvenToInt32(v)) {
      editForum_(session_, *n, state_.ForumNames[*n], "");
    }
  }
  return {ListMove::Same};
}

CommandResult SelectionCommands::ListCommand(std::string_view commandText) {
  session_.ClearMarks();
  int selectionCount = 0;
  for (size_t start = 0;;) {
    const size_t comma = commandText.find(',', start);
    // After the last comma the length is npos less start, which substr cuts to the rest of the
    // text.
    const std::string_view item = commandText.substr(start, comma - start);
    // "5,,7" therefore marks 5 alone, and the comma at the end of "5," does no harm.
    if (item.empty()) break;  // an empty item ends the list
    const double v = LeadingNumberSkippingBlanks(item);
    // Items out of range are passed over without ending the list: of 25 forums, "3,99,7" marks 3
    // and 7.
    if (v >= 1 && v <= session_.ForumCount) {
      if (const auto n = RoundHalfEvenToInt32(v)) {
        session_.Mark(*n);
        ++selectionCount;
      }
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // The count includes repeats, so "3,3" gives 2; it serves only to tell whether anything was
  // marked.
  if (selectionCount > 0) editForum_(session_, 1, "", commandText);
  return {ListMove::Same};
}

CommandResult SelectionCommands::RangeCommand(std::string_view commandText) {
  session_.ClearMarks();
  const size_t dash = commandText.find('-');
  // A leading dash leaves no start for the range, so "-5" edits nothing, though the old marks are
  // already gone.
  if (dash != 0 && dash != std::string_view::npos) {
    // An end too large for a 32-bit integer gives nothing: the range is invalid.
    const auto a = RoundHalfEvenToInt32(LeadingNumberSkippingBlanks(commandText.substr(0, dash)));
    const auto b = RoundHalfEvenToInt32(LeadingNumberSkippingBlanks(commandText.substr(dash + 1)));
    const int32_t count = session_.ForumCount;
    // The ends are checked after rounding, unlike a single number, and must ascend: "4-4" is
    // refused. A start of 0 is let through and skipped below, so "0-3" marks forums 1 to 3.
    if (a && b && *a >= 0 && *a <= count && *b >= 0 && *b <= count && *a < *b) {
      for (int32_t i = *a; i <= *b; ++i) {
        if (i != 0) session_.Mark(i);
      }
      editForum_(session_, 1, "", commandText);
    }
  }
  return {ListMove::Same};
}

CommandResult SelectionCommands::FindCommand(std::string_view text) {
  int32_t from = state_.firstOnPage;
  if (text.empty()) {
    if (state_.searchText.empty()) return {ListMove::Same};  // nothing to search again
    // The remainder wraps the start: of 25 forums, 7 leads to 8 and 25 leads to 1. The forum found
    // last is thus tried last, and a sole match is found again.
    if (state_.lastFound != 0) from = state_.lastFound % session_.ForumCount + 1;
  } else {
    state_.searchText = text;
  }
  const std::optional<int32_t> found =
      NameSearch(session_.workFile, session_.ForumCount).FindFrom(from, state_.searchText);
  // A failed search resets this to 0 but keeps the text, so "/" alone then tries again from the
  // page shown.
  state_.lastFound = found.value_or(0);
  if (!found) return NothingHolds(state_.searchText);
  return {ListMove::ToFound, *found};
}

CommandResult SelectionCommands::MassEditByName(std::string_view commandText) {
  const std::string_view text = commandText.substr(1);
  // Every name holds the empty text, so going on would mark all forums.
  if (text.empty()) return {ListMove::Same};  // names nothing
  session_.ClearMarks();
  const int32_t marked = NameSearch(session_.workFile, session_.ForumCount)
                             .ForEachHolding(text, [this](int32_t forum) { session_.Mark(forum); });
  if (marked == 0) return NothingHolds(text);
  editForum_(session_, 1, "", commandText);
  return {ListMove::Same};
}

CommandResult SelectionCommands::UndoCommand() {
  const std::optional<ChangeSummary> undone = state_.history.UndoLast(session_.workFile);
  if (!undone) {
    session_.console.Beep();
    state_.notice = "Nothing Left To Undo";
    return {ListMove::Same};
  }
  // The working copy holds what it held at the start again.
  if (state_.history.empty()) session_.ChangedFlag = false;
  std::string& notice = state_.notice;
  // With selection "3,7", item B and display 0, the notice reads "Undone: Forums 3,7, B-Keep U/L
  // In Forum".
  if (undone->selection.empty()) {
    notice = "Undone: Forum " + std::to_string(undone->firstForum);
  } else {
    notice = "Undone: Forums " + undone->selection;
  }
  notice += ", ";
  notice += undone->item;
  notice += '-';
  notice += LegendDescription(undone->display, undone->item);
  // lastFound is left alone, so a repeated search still goes on from the forum it found, not from
  // this one.
  return {ListMove::ToFound, undone->firstForum};
}

CommandResult SelectionCommands::NothingHolds(std::string_view text) {
  session_.console.Beep();
  state_.notice = "No Forum Name Holds ";
  state_.notice += text;
  return {ListMove::Same};
}

}  // namespace quorbis
