#include "editor/field_rules.h"

#include <string>

#include "editor/item_table.h"
#include "editor/prompt_lines.h"
#include "record/write_rule.h"

namespace quorbis {

void ApplyFieldChange(ForumSession& session, char itemLetter, std::string_view newValue,
                      int32_t forumNumber) {
  const ForumField* field = FindField(session.FieldDisplay, itemLetter);
  if (field == nullptr || !field->changeable) return;
  const int64_t position = RecordOffset(forumNumber) + field->offset;
  // With a history the NUL after a text is read as well, in the same read:
  // the history keeps every byte a write replaces. Only the field's own
  // bytes are compared.
  std::string stored(static_cast<size_t>(session.history != nullptr ? field->size : field->width),
                     '\0');
  session.workFile.ReadAt(position, stored.data(), stored.size());
  const std::string_view compared =
      std::string_view(stored).substr(0, static_cast<size_t>(field->width));

  // A path's directory is tested before the comparison: a missing one is
  // reported even when it is what the field already holds. The rule asks
  // for the directory last, so a directory found missing is the refusal.
  bool directoryMissing = false;
  const Result<std::string> rule = EncodeValue(*field, newValue, [&](std::string_view name) {
    directoryMissing = !session.files.TypedDirExists(name);
    return !directoryMissing;
  });
  if (!rule) {
    if (directoryMissing) ShowSubdirMissing(session.console);
    return;
  }
  const std::string& bytes = *rule;
  if (!ChangesStored(*field, bytes, compared)) return;
  if (session.history != nullptr) {
    session.history->Record(session.FieldDisplay, itemLetter, *field, forumNumber, stored,
                            session.workFile.size());
  }
  session.workFile.WriteAt(position, bytes.data(), bytes.size());
  session.ChangedFlag = true;
}

}  // namespace quorbis
