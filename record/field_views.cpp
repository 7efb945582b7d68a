#include "record/field_views.h"

#include <charconv>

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

// A text's bytes without the trailing blanks and NULs.
std::string_view TrimmedText(const ForumField& field, std::string_view record) {
  return TrimTrailingPadding(StoredText(field, record));
}

}  // namespace

std::string ListView(const ForumField& field, std::string_view record) {
  if (field.kind != FieldKind::Integer) return std::string(StoredText(field, record));
  const std::string padded =
      std::string(IntegerColumns, ' ') + IntToText(StoredInteger(field, record));
  return padded.substr(padded.size() - IntegerColumns);
}

std::string ValueView(const ForumField& field, std::string_view record) {
  std::string view;
  AppendValueView(view, field, record);
  return view;
}

void AppendValueView(std::string& out, const ForumField& field, std::string_view record) {
  if (field.kind == FieldKind::Integer) {
    char digits[8];
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof digits, StoredInteger(field, record));
    out.append(digits, end.ptr);
  } else {
    cp437::AppendAsUtf8(out, TrimmedText(field, record));
  }
}

// Compared glyph by glyph, without making the view: an import compares
// every value of a file.
bool EqualsValueView(const ForumField& field, std::string_view record, std::string_view value) {
  if (field.kind == FieldKind::Integer) return IntToText(StoredInteger(field, record)) == value;
  size_t at = 0;
  std::string glyph;
  for (const char byte : TrimmedText(field, record)) {
    if (byte >= 0x20 && byte < 0x7F) {
      if (at >= value.size() || value[at] != byte) return false;
      ++at;
      continue;
    }
    glyph.clear();
    cp437::AppendUtf8Glyph(glyph, static_cast<uint8_t>(byte));
    if (value.substr(at, glyph.size()) != glyph) return false;
    at += glyph.size();
  }
  return at == value.size();
}

}  // namespace quorbis
