/*
 * Turns a field's stored bytes into text. ListView cuts them out of the record itself, while the
 * value views all run through WriteValueView, which checks the record and leaves the conversion to
 * value_pass; appending and comparing go through a buffer on the stack.
 */
#include "record/field_views.h"

#include <algorithm>

#include "record/encoding.h"
#include "record/value_pass.h"
#include "support/text.h"

namespace quorbis {

namespace {

constexpr size_t IntegerColumns = 3;
// The room of the widest field's view, for a view made on the stack.
constexpr size_t MostValueViewRoom = [] {
  // Worked out at compile time: the paths, 30 bytes wide, need the most, 3 * 30 + 1 = 91 bytes.
  size_t most = 0;
  for (const ForumField& field : ForumFields) most = std::max(most, ValueViewRoom(field));
  return most;
}();

// The cast brings the sign back: stored 0xFFFF comes out as -1.
int16_t StoredInteger(const ForumField& field, std::string_view record) {
  return static_cast<int16_t>(ReadUint16(FieldBytes(field, record), 0));
}

// The significant bytes: a text without its NUL, a flag without its NUL.
std::string_view StoredText(const ForumField& field, std::string_view record) {
  return FieldBytes(field, record).substr(0, static_cast<size_t>(field.width));
}

}  // namespace

std::string ListView(const ForumField& field, std::string_view record) {
  if (field.kind != FieldKind::Integer) return std::string(StoredText(field, record));
  // Three blanks in front of at least one digit keep the subtraction below from wrapping: 7 gives
  // two blanks and 7, -12 fills the columns, and -1000 loses its sign and shows as 000.
  const std::string padded =
      std::string(IntegerColumns, ' ') + std::to_string(StoredInteger(field, record));
  return padded.substr(padded.size() - IntegerColumns);
}

std::string ValueView(const ForumField& field, std::string_view record) {
  std::string view;
  AppendValueView(view, field, record);
  return view;
}

void AppendValueView(std::string& out, const ForumField& field, std::string_view record) {
  char view[MostValueViewRoom];
  out.append(view, WriteValueView(view, field, record));
}

char* WriteValueView(char* out, const ForumField& field, std::string_view record) {
  // Only a bare pointer goes on from here, so the length has to be checked first.
  RequireWholeRecord(record);
  return value_pass::WriteView(out, field, record.data());
}

bool EqualsValueView(const ForumField& field, std::string_view record, std::string_view value) {
  char view[MostValueViewRoom];
  const char* end = WriteValueView(view, field, record);
  return value == std::string_view(view, static_cast<size_t>(end - view));
}

}  // namespace quorbis
