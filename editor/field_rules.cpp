#include "editor/field_rules.h"

#include <cstring>
#include <optional>

#include "editor/prompt_lines.h"
#include "startup/records.h"
#include "support/text.h"

namespace quorbis {

namespace {

// The widest text field the rules write: a path of 30 and its NUL.
constexpr int MaxTextWidth = 30;

constexpr bool TextWidthsFit() {
  for (const FieldInfo& field : ForumFields) {
    const bool text = field.kind == FieldKind::Text || field.kind == FieldKind::Path;
    if (text && field.width > MaxTextWidth) return false;
  }
  return true;
}
static_assert(TextWidthsFit(), "a text field is wider than the buffers below");

// Writes the bytes and notes that the working copy now differs from the
// forum data file.
void WriteField(ForumSession& session, int64_t position, const void* bytes, size_t size) {
  session.workFile.WriteAt(position, bytes, size);
  session.ChangedFlag = true;
}

void ApplyFlag(ForumSession& session, std::string_view newValue, int64_t position) {
  if (newValue != "Y" && newValue != "N") return;
  char stored = 0;
  session.workFile.ReadAt(position, &stored, 1);
  if (stored == newValue[0]) return;
  const char written[2] = {newValue[0], '\0'};
  WriteField(session, position, written, sizeof written);
}

void ApplyInteger(ForumSession& session, const FieldInfo& field, std::string_view newValue,
                  int64_t position) {
  unsigned char stored[2] = {0, 0};
  session.workFile.ReadAt(position, stored, sizeof stored);
  const auto storedValue = static_cast<int16_t>(stored[0] | (stored[1] << 8));
  // A value that does not fit 16 bits is refused like one beyond the bound.
  const std::optional<int16_t> value = RoundToInt16(TextToNumber(newValue));
  if (!value || *value < 0 || *value > field.bound || *value == storedValue) return;
  const auto bits = static_cast<uint16_t>(*value);
  const unsigned char written[2] = {static_cast<unsigned char>(bits & 0xFF),
                                    static_cast<unsigned char>(bits >> 8)};
  WriteField(session, position, written, sizeof written);
}

// Texts and paths: the value blank-padded (or cut) to the field's width, then
// its NUL, compared with the stored text bytes only.
void ApplyText(ForumSession& session, const FieldInfo& field, std::string_view newValue,
               int64_t position) {
  const auto width = static_cast<size_t>(field.width);
  char stored[MaxTextWidth];
  session.workFile.ReadAt(position, stored, width);

  char padded[MaxTextWidth + 1];
  const size_t used = newValue.size() < width ? newValue.size() : width;
  std::memcpy(padded, newValue.data(), used);
  std::memset(padded + used, ' ', width - used);
  padded[width] = '\0';

  if (field.kind == FieldKind::Path && !session.files.TypedDirExists(newValue)) {
    ShowSubdirMissing(session.console);
    return;
  }
  if (std::memcmp(stored, padded, width) == 0) return;
  WriteField(session, position, padded, width + 1);
}

}  // namespace

void ApplyFieldChange(ForumSession& session, char itemLetter, std::string_view newValue,
                      int32_t forumNumber) {
  const FieldInfo* field = FindField(session.FieldDisplay, itemLetter);
  if (field == nullptr || !field->changeable) return;
  const int64_t position = RecordOffset(forumNumber) + field->offset;
  switch (field->kind) {
    case FieldKind::Flag: ApplyFlag(session, newValue, position); break;
    case FieldKind::Integer: ApplyInteger(session, *field, newValue, position); break;
    case FieldKind::Text:
    case FieldKind::Path: ApplyText(session, *field, newValue, position); break;
  }
}

}  // namespace quorbis
