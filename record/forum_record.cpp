/*
 * Reads and overwrites single fields of a record in memory, the three typed store functions
 * encoding the value and Store checking and placing it.
 */
#include "record/forum_record.h"

#include <stdexcept>

#include "record/encoding.h"

namespace quorbis {

namespace {

// Both checks come before the write, so a throw leaves the record as it was.
void Store(std::string& record, const ForumField& field, bool kindFits, std::string_view bytes) {
  if (!kindFits)
    throw std::invalid_argument("a value of another kind for " + std::string(field.name));
  RequireWholeRecord(record);
  // As many bytes go out as come in, so the record keeps its length: a date's 8 + 1 bytes fill 126
  // to 134, and NetForum at 135 stays put.
  record.replace(static_cast<size_t>(field.offset), bytes.size(), bytes);
}

}  // namespace

std::string_view FieldBytes(const ForumField& field, std::string_view record) {
  RequireWholeRecord(record);
  // The result points into the caller's record and is valid only as long as those bytes are.
  return record.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.size));
}

void StoreText(std::string& record, const ForumField& field, std::string_view value) {
  Store(record, field, IsTextKind(field.kind),
        TextFieldBytes(value, static_cast<size_t>(field.width)));
}

void StoreFlag(std::string& record, const ForumField& field, char letter) {
  Store(record, field, field.kind == FieldKind::Flag, FlagBytes(letter));
}

void StoreInteger(std::string& record, const ForumField& field, uint16_t value) {
  Store(record, field, field.kind == FieldKind::Integer, Uint16Bytes(value));
}

}  // namespace quorbis
