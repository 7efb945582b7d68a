// The value views of a whole record in one pass, for a writer of many
// records (the export): each field's view, the text AppendValueView gives,
// written straight into the writer's memory between what the writer puts
// around it. The pass is unrolled over the record's fields, so that each
// field's place, width and kind are constants where its view is made: a
// plain loop over ForumFields made the CSV export of the largest board a
// third slower (make bench: 12.5 ms against 9.5 ms, cat 3.6 ms).
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "record/field_views.h"
#include "record/forum_record.h"
#include "support/cp437.h"
#include "support/text.h"

namespace quorbis {

namespace value_pass {

// The glyphs of `size` PC bytes in UTF-8, at `out` (room: 3 * size + 1).
inline char* WriteGlyphs(char* out, const char* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const cp437::Utf8Glyph& glyph = cp437::Utf8Glyphs[static_cast<uint8_t>(bytes[i])];
    std::memcpy(out, glyph.bytes, sizeof glyph.bytes);
    out += glyph.length;
  }
  return out;
}

// A stored 16-bit integer in signed decimal (room: 6). Most are one digit.
inline char* WriteInteger(char* out, const char* stored) {
  const auto value =
      static_cast<int16_t>(static_cast<uint8_t>(stored[0]) | static_cast<uint8_t>(stored[1]) << 8);
  if (value >= 0 && value <= 9) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  return std::to_chars(out, out + 6, value).ptr;
}

// A text or flag of `width` stored bytes without its trailing blanks and
// NULs (room: 3 * width + 1).
inline char* WriteText(char* out, const char* stored, size_t width) {
  return WriteGlyphs(out, stored, TrimTrailingPadding(std::string_view(stored, width)).size());
}

// The view of the field, from its stored bytes in a whole record.
inline char* WriteView(char* out, const ForumField& field, const char* record) {
  const char* stored = record + field.offset;
  if (field.kind == FieldKind::Integer) return WriteInteger(out, stored);
  return WriteText(out, stored, static_cast<size_t>(field.width));
}

// The same for the field at index `Field` of ForumFields, its place, width
// and kind constants.
template <size_t Field>
inline char* WriteFieldView(char* out, const char* record) {
  constexpr ForumField field = ForumFields[Field];
  if constexpr (field.kind == FieldKind::Flag) {
    // One byte, most often a letter: no trim to run.
    const char* stored = record + field.offset;
    if (*stored == ' ' || *stored == '\0') return out;
    return WriteGlyphs(out, stored, 1);
  }
  return WriteView(out, field, record);
}

// Everything this calls is made part of it (flatten): the views and the
// frame's texts then cost no call each, and each field's branches are its
// own, which the processor learns field by field.
template <typename Frame, size_t... Fields>
[[gnu::flatten]] char* WriteAll(char* out, const char* record, Frame& frame,
                                std::index_sequence<Fields...>) {
  ((out = frame.Before(Fields, out),
    out = frame.After(Fields, out, WriteFieldView<Fields>(out, record))),
   ...);
  return out;
}

}  // namespace value_pass

// Writes the value view of every field of `record` (a whole record; else
// std::out_of_range), in the order of ForumFields, with what `frame` puts
// around each: for the field at index i of ForumFields,
//
//   out = frame.Before(i, out);             // where its view begins
//   end = (its view, written at out);       // ValueViewRoom(field) of room
//   out = frame.After(i, out, end);         // where the next text begins
//
// `out` has room for all of it. Returns the end of what was written.
template <typename Frame>
char* WriteValueViews(char* out, std::string_view record, Frame& frame) {
  RequireWholeRecord(record);
  return value_pass::WriteAll(out, record.data(), frame,
                              std::make_index_sequence<std::size(ForumFields)>());
}

// The value views of every field of a record, made in one pass and kept,
// for a reader that compares many of them (an import): views[i] is the
// view of the field at index i of ForumFields, until the next Make. The
// views are kept one after another with a comma between them, so that they
// are also the rest of the record's row in a CSV export after its number
// and comma, where none of them needs quotes.
class RecordValueViews {
 public:
  // Throws std::out_of_range when `record` is not a whole record.
  void Make(std::string_view record) {
    struct Frame {
      RecordValueViews& views;
      char* Before(size_t field, char* out) {
        if (field > 0) *out++ = ',';
        return out;
      }
      char* After(size_t field, char*, char* end) {
        views.ends_[field] = static_cast<uint16_t>(end - views.text_);
        return end;
      }
    } frame{*this};
    WriteValueViews(text_, record, frame);
  }
  std::string_view operator[](size_t field) const {
    const size_t start = field == 0 ? 0 : ends_[field - 1] + 1u;
    return std::string_view(text_ + start, ends_[field] - start);
  }
  // All of them, each after a comma but the first.
  std::string_view Joined() const { return std::string_view(text_, ends_[Count - 1]); }

 private:
  static constexpr size_t Count = std::size(ForumFields);
  static constexpr size_t Room = [] {
    size_t room = Count - 1;  // the commas
    for (const ForumField& field : ForumFields) room += ValueViewRoom(field);
    return room;
  }();
  char text_[Room];
  uint16_t ends_[Count] = {};
};

}  // namespace quorbis
