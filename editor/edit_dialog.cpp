#include "editor/edit_dialog.h"

#include <algorithm>
#include <string>

#include "console/pc_palette.h"
#include "editor/field_rules.h"
#include "editor/input_fields.h"
#include "editor/item_table.h"
#include "editor/prompt_lines.h"
#include "record/write_rule.h"
#include "support/text.h"

namespace quorbis {

namespace {

void PrintIn(Screen& screen, int colour, std::string_view text) {
  screen.SetColour(colour, Black);
  screen.Print(text);
}

// The range shown here is only text; EditForum checks the letter against LastItemLetter, so the
// two must agree for every display.
std::string_view ItemPrompt(int16_t display) {
  if (display == 0) return "Enter Flag To Edit [A-P]";
  if (display == 1 || display == 2) return "Enter Item To Edit [A-G]";
  return "Enter Item To Edit [A-B]";
}

// "Editing Forum #n - " for one forum, "Editing Forums : [selection]" for a
// mass edit; the name (or the field letter) is the caller's.
void PrintSingleHeaderStart(Screen& screen, int32_t forumNumber) {
  PrintIn(screen, LightCyan, "Editing Forum #");
  PrintIn(screen, LightRed, std::to_string(forumNumber));
  PrintIn(screen, LightGrey, " - ");
}

void PrintMassHeader(Console& console, std::string_view selectionText) {
  std::string header = "Editing Forums : [";
  header += selectionText;
  header += ']';
  PrintPrompt(console, header, PromptScheme::Cyan);
}

// The content of an input; the exit is not looked at: Esc ends an input
// like Enter.
std::string ReadEntry(ForumSession& session, std::string_view initial, const FieldOptions& field) {
  return std::string(session.lineEditor.Edit(initial, field, session.InputAttribute).content());
}

// Clears the dialogue area first, so the message replaces the question, and returns only after a
// key.
void ShowRefusal(Console& console, std::string_view message) {
  ClearDialogueArea(console.screen());
  ShowMessage(console, message);
  WaitAnyKey(console);
}

}  // namespace

void EditForum(ForumSession& session, int32_t forumNumber, std::string_view forumName,
               std::string_view selectionText) {
  Console& console = session.console;
  Screen& screen = console.screen();
  const bool massEdit = !selectionText.empty();
  const int16_t display = session.FieldDisplay;

  ClearDialogueArea(screen);
  if (massEdit) {
    PrintMassHeader(console, selectionText);
  } else {
    PrintSingleHeaderStart(screen, forumNumber);
    PrintIn(screen, LightGreen, forumName);
  }
  screen.LineEnd();
  screen.LineEnd();

  std::string prompt(ItemPrompt(display));
  prompt += ", [Enter] = Abort : ";
  PrintPrompt(console, prompt, PromptScheme::Yellow);
  const std::string entry = ReadEntry(session, " ", ItemLetterField);
  if (entry.size() != 1 || entry[0] < 'A' || entry[0] > LastItemLetter(display)) return;
  const char item = entry[0];
  const EditItem* edited = FindItem(display, item);
  if (edited == nullptr || !edited->field->changeable) return;
  const ForumField* field = edited->field;

  ClearDialogueArea(screen);
  if (massEdit && !field->massEditable) {
    ShowMessage(console, "You Cannot Mass Edit Message File Names...");
    WaitAnyKey(console);
    return;
  }

  if (massEdit) {
    PrintMassHeader(console, selectionText);
    PrintIn(screen, LightGrey, " - ");
    PrintIn(screen, LightCyan, "Field ");
    PrintIn(screen, LightRed, std::string_view(&item, 1));
  } else {
    PrintSingleHeaderStart(screen, forumNumber);
    PrintIn(screen, LightGreen, TrimTrailingBlanks(forumName.substr(0, 20)));
  }
  PrintIn(screen, LightGrey, " - ");
  PrintIn(screen, White, edited->label);
  screen.LineEnd();
  screen.LineEnd();

  PrintPrompt(console, edited->valuePrompt, PromptScheme::Yellow);
  const std::string typed =
      ReadEntry(session, std::string(static_cast<size_t>(field->inputWidth), ' '),
                ValueField(field->inputWidth, field->classMask));
  const std::string newValue(TrimBlanks(typed));
  if (newValue.empty()) return;

  // The one date check, before any forum of a mass edit is written.
  if (field->kind == FieldKind::Date && !IsValidDate(newValue)) {
    ShowRefusal(console, "Date Is Invalid...");
    return;
  }

  if (!massEdit) {
    const ChangeScope change(session.history, "", *field, 1);
    ApplyFieldChange(session, item, newValue, forumNumber);
    return;
  }
  // The marks may have been sized for another count: IsMarked never reads
  // past them, and no forum past the count is written.
  int32_t planned = 0;
  for (int32_t forum = 1; forum <= session.ForumCount; ++forum) {
    if (session.IsMarked(forum)) ++planned;
  }
  // The whole mass edit is one change, to be taken back at once.
  const ChangeScope change(session.history, selectionText, *field, planned);
  for (int32_t forum = 1; forum <= session.ForumCount; ++forum) {
    if (session.IsMarked(forum)) ApplyFieldChange(session, item, newValue, forum);
  }
}

}  // namespace quorbis
