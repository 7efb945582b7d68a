// The forum data file in memory, as a command reads and changes it: its
// bytes exactly as read, and its records by forum number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "record/forum_record.h"

namespace quorbis {

class BoardData {
 public:
  BoardData() = default;
  BoardData(std::string bytes, int32_t forumCount)
      : bytes_(std::move(bytes)), forumCount_(forumCount) {}

  int32_t forumCount() const { return forumCount_; }  // from the configuration
  const std::string& bytes() const { return bytes_; }
  int64_t wholeRecords() const { return static_cast<int64_t>(bytes_.size()) / RecordSize; }
  // Bytes after the last whole record (0 when the size is a multiple of 213).
  int64_t partialBytes() const { return static_cast<int64_t>(bytes_.size()) % RecordSize; }
  bool HasRecord(int64_t forum) const { return forum >= 1 && forum <= wholeRecords(); }

  // The forum's record: its bytes in the file, or, where the file ends
  // before the record does, what the editor reads there (NUL bytes), built
  // in `scratch`. The view lasts until the data or `scratch` changes.
  std::string_view Record(int64_t forum, std::string& scratch) const;

  // Writes a field's bytes into the forum's record. A write past the end of
  // a short file makes every record up to this one whole, NUL-filled, as
  // the editor's working copy does.
  void WriteField(int64_t forum, const ForumField& field, std::string_view fieldBytes);

 private:
  std::string bytes_;
  int32_t forumCount_ = 0;
};

}  // namespace quorbis
