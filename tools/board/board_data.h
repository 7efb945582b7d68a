// The forum data file in memory, as a command reads and changes it: the
// records of the board's forums exactly as read, by forum number. The bytes
// past them (records beyond the forum count, a file grown large) are not
// held: the file stays open, so that a save can copy them from it byte for
// byte, and a command costs no more memory on a huge file than the 65,535
// records a board can have.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "record/forum_record.h"
#include "support/file_fingerprint.h"
#include "support/posix_files.h"
#include "support/result.h"

namespace quorbis {

class BoardData {
 public:
  BoardData() = default;
  // `bytes` as the whole file.
  BoardData(std::string bytes, int32_t forumCount)
      : bytes_(std::move(bytes)), forumCount_(forumCount), restFrom_(bytes_.size()) {}

  // Reads from the open forum data file `file` (from its start; its offset
  // is not used) the bytes up to the end of forum `forumCount`'s record, or
  // all of it where it ends before, and keeps the file for the rest. With
  // `checksum`, the checksum of the whole file as read is added to it (the
  // rest read a block at a time). Fails with the errno of a failed read (the
  // caller names the file).
  Result<void> Read(FileDescriptor file, int32_t forumCount, ContentChecksum* checksum);

  int32_t forumCount() const { return forumCount_; }  // from the configuration
  // The bytes held: the file up to the end of the last forum's record.
  const std::string& bytes() const { return bytes_; }
  // The file the bytes were read from (not open when they were given), and
  // where its bytes that are not held start.
  int source() const { return source_.get(); }
  int64_t restFrom() const { return static_cast<int64_t>(restFrom_); }

  int64_t wholeRecords() const { return static_cast<int64_t>(bytes_.size()) / RecordSize; }
  bool HasRecord(int64_t forum) const { return forum >= 1 && forum <= wholeRecords(); }

  // The forum's record: its bytes in the file, or, where the file ends
  // before the record does, what the editor reads there (NUL bytes), built
  // in `scratch`. The view lasts until the data or `scratch` changes.
  std::string_view Record(int64_t forum, std::string& scratch) const;

  // Writes a field's bytes into the record of a forum of the board (1 to the
  // forum count). A write past the end of a short file makes every record up
  // to this one whole, NUL-filled, as the editor's working copy does.
  void WriteField(int64_t forum, const ForumField& field, std::string_view fieldBytes);

 private:
  std::string bytes_;
  int32_t forumCount_ = 0;
  FileDescriptor source_;
  size_t restFrom_ = 0;
};

}  // namespace quorbis
