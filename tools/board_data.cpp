/*
 * Reads and overwrites forum records by offset in the file's bytes: a read past the end is padded
 * in the caller's buffer and leaves the data as it is, while a write there makes the data grow.
 */
#include "tools/board_data.h"

namespace quorbis {

std::string_view BoardData::Record(int64_t forum, std::string& scratch) const {
  const auto start = static_cast<size_t>(RecordOffset(static_cast<int32_t>(forum)));
  if (HasRecord(forum)) return std::string_view(bytes_).substr(start, RecordSize);
  scratch.assign(RecordSize, '\0');
  if (start < bytes_.size()) scratch.replace(0, bytes_.size() - start, bytes_, start);
  return scratch;
}

void BoardData::WriteField(int64_t forum, const ForumField& field, std::string_view fieldBytes) {
  const auto offset = static_cast<size_t>(RecordOffset(static_cast<int32_t>(forum))) +
                      static_cast<size_t>(field.offset);
  const size_t end = offset + fieldBytes.size();
  if (end > bytes_.size()) {
    // Rounds up to whole records: an end of 500 gives 712 / 213 = 3, so 639 bytes.
    const size_t whole = (end + RecordSize - 1) / RecordSize * RecordSize;
    bytes_.resize(whole, '\0');
  }
  bytes_.replace(offset, fieldBytes.size(), fieldBytes);
}

}  // namespace quorbis
