// quorbis set SELECTION FIELD=VALUE...: the edit dialog's mass edit from the
// shell, every value through the field's rule, all or nothing, saved with
// the editor's safe save.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "record/forum_record.h"
#include "tools/board/field_edit.h"
#include "tools/board/tool_board.h"
#include "tools/commands/added_findings.h"
#include "tools/commands/commands.h"
#include "tools/commands/field_assignment.h"
#include "tools/commands/forum_selection.h"
#include "tools/formats/change_lines.h"
#include "tools/formats/change_output.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

struct Edit {
  const ForumField* field;
  std::string bytes;  // as the rule accepted them
};

std::vector<std::string_view> FieldNames() {
  std::vector<std::string_view> names;
  for (const ForumField& field : ForumFields) names.push_back(field.name);
  return names;
}

}  // namespace

int RunSet(const ToolArguments& arguments, ToolContext& context) {
  std::optional<ToolBoard> board = ToolBoard::Locate(BoardRequestOf(arguments), context);
  if (!board) return ToolCannotRead;

  // Everything the command line says is checked, and every fault said,
  // before the board is locked or read.
  std::vector<std::string> faults;
  bool notANumber = false;
  const Result<ForumSelection> selection =
      ParseSelection(arguments.operands.at(0), board->location().config.forumCount, notANumber);
  if (!selection) faults.push_back(selection.error().what);
  const std::vector<std::string_view> names = FieldNames();
  const std::vector<std::string_view> given(arguments.operands.begin() + 1,
                                            arguments.operands.end());
  const Assignments assignments = ParseAssignments(given, names);
  faults.insert(faults.end(), assignments.errors.begin(), assignments.errors.end());
  std::vector<Edit> edits;
  for (const FieldAssignment& assignment : assignments.assignments) {
    const ForumField& field = ForumFields[assignment.field];
    const std::string name(field.name);
    if (!field.changeable) {
      faults.push_back(name + " cannot be changed");
      continue;
    }
    // Two forums given one message file in one directory would share one
    // message base: the editor, too, sets it one forum at a time.
    if (!field.massEditable && selection && selection->Count() > 1) {
      faults.push_back(name + " is set one forum at a time, as in the editor; " +
                       Quoted(arguments.operands[0]) + " selects " +
                       std::to_string(selection->Count()) + " forums");
      continue;
    }
    const Result<std::string> result = EncodeToolValue(field, assignment.value, board->files());
    if (!result) {
      faults.push_back(name + ": " + result.error().what);
      continue;
    }
    edits.push_back({&field, *result});
  }
  if (!faults.empty()) {
    for (const std::string& fault : faults) context.err.Write("quorbis set: " + fault + "\n");
    context.err.Write("quorbis set: nothing was written\n");
    // A selection not written as one is a faulty command line; one that
    // names forums the board does not have, or a refused value, is not.
    return notANumber ? ToolCannotRead : ToolRefused;
  }
  // Applied, and shown, in the order of the record.
  std::sort(edits.begin(), edits.end(),
            [](const Edit& a, const Edit& b) { return a.field->offset < b.field->offset; });

  if (!arguments.dryRun && !board->Lock()) return ToolRefused;
  if (!board->Read(!arguments.dryRun)) return ToolCannotRead;

  BoardData& data = board->data();
  std::optional<CheckBaseline> baseline;  // of the data as read, taken at the first change
  int64_t changes = 0;
  int64_t forums = 0;
  std::string scratch;
  ChangeOutput shown(context.out, arguments.json);
  for (const int32_t forum : selection->Numbers()) {
    const std::string before(data.Record(forum, scratch));
    bool changed = false;
    for (const Edit& edit : edits) {
      if (!ChangesStored(*edit.field, edit.bytes, FieldBytes(*edit.field, before))) continue;
      if (!baseline) baseline.emplace(*board);
      data.WriteField(forum, *edit.field, edit.bytes);
      ++changes;
      changed = true;
    }
    if (!changed) continue;
    ++forums;
    if (!arguments.dryRun) continue;
    shown.Records(forum, before, data.Record(forum, scratch));
  }
  if (arguments.dryRun) shown.Finish();

  if (baseline && !WarnOfAddedFindings(*baseline, *board, arguments, context.err)) {
    return ToolRefused;
  }
  return arguments.json ? FinishJsonDryRun(changes, forums, context.err)
                        : board->FinishEdit(changes, forums, arguments.dryRun);
}

}  // namespace quorbis
