#include "record/field_views.h"

#include "record/encoding.h"
#include "support/cp437.h"
#include "support/text.h"

namespace quorbis {

namespace {

constexpr size_t IntegerColumns = 3;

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
  const std::string padded = std::string(IntegerColumns, ' ') + IntToText(StoredInteger(field, record));
  return padded.substr(padded.size() - IntegerColumns);
}

std::string ValueView(const ForumField& field, std::string_view record) {
  if (field.kind == FieldKind::Integer) return IntToText(StoredInteger(field, record));
  std::string_view text = StoredText(field, record);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return cp437::ToUtf8(text);
}

bool EqualsValueView(const ForumField& field, std::string_view record, std::string_view value) {
  return ValueView(field, record) == value;
}

}  // namespace quorbis
