/*
 * Writes records as rows of a JSON array straight into reserved memory. The constructor prepares
 * the text that is the same in each row and adds up the most a row can take; Row reserves that
 * much once and then writes without further checks. WriteValueViews is given this object, whose
 * Before and After put the prepared text and the closing quotes around the values.
 */
#include "tools/formats/export_rows.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "record/field_views.h"
#include "record/value_pass.h"
#include "tools/formats/json_writer.h"

namespace quorbis {

namespace {

char* Copy(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

char* WriteNumber(char* out, int64_t number) {
  return std::to_chars(out, out + NumberRoom, number).ptr;
}

JsonRows::JsonRows() {
  // The 11 are the comma, line feed and four blanks (6), the name's quotes (2), the colon and
  // blank (2) and a text value's opening quote (1).
  static_assert(std::ranges::all_of(
      ForumFields, [](const ForumField& field) { return field.name.size() + 11 <= Slot; }));
  JsonWriter json(open_);
  json.BeginArray();
  json.BeginObject();
  json.Key("Number");
  open_.erase(0, 1);  // the array's '[', written once
  rowRoom_ = 1 + open_.size() + NumberRoom;
  for (const ForumField& field : ForumFields) {
    std::string before = ",\n    ";
    AppendJsonString(before, field.name);
    before += ": ";
    if (field.kind != FieldKind::Integer) before += '"';
    Lead& slot = before_[static_cast<size_t>(&field - ForumFields)];
    before.copy(slot.text, before.size());
    slot.size = before.size();
    rowRoom_ += Slot + JsonEscapedRoom(ValueViewRoom(field)) + 1;
  }
  rowRoom_ += RowEnd.size();
}

void JsonRows::Row(TextChunk& text, int64_t forum, std::string_view record) {
  char* out = text.Room(rowRoom_);
  if (rows_++ > 0) *out++ = ',';
  out = WriteNumber(Copy(out, open_), forum);
  text.Commit(Copy(WriteValueViews(out, record, *this), RowEnd));
}

char* JsonRows::Before(size_t field, char* out) const {
  // Copies the whole slot, a fixed size, but advances only by the part in use; what follows
  // overwrites the rest.
  std::memcpy(out, before_[field].text, Slot);
  return out + before_[field].size;
}

char* JsonRows::After(size_t field, char* view, char* end) {
  if (ForumFields[field].kind == FieldKind::Integer) return end;
  end = EscapeJsonInPlace(view, end);
  *end = '"';
  return end + 1;
}

}  // namespace quorbis
