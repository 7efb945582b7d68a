// The records of a forum data file read in order, a block at a time, for a
// command that looks at each once (check, export, diff): the file is never
// held whole, so that the largest board costs no more memory than a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record/forum_record.h"
#include "support/result.h"

namespace quorbis {

class RecordReader {
 public:
  static constexpr size_t BlockRecords = 512;  // about 100 KiB, as cat reads

  // Reads the open file `fd` from its start (its offset is not used).
  explicit RecordReader(int fd) : fd_(fd), block_(BlockRecords * RecordSize) {
    data_ = block_.data();
  }
  // Reads a file's bytes already in memory, which must outlive the reader.
  explicit RecordReader(std::string_view bytes);
  // A copy would read from the block of the original.
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // The next whole record of the file; false at the end of the file or when
  // a read fails (status() then says why).
  bool Next(std::string_view& record);

  // After the end: the whole records read, the bytes after the last of them,
  // and how the reading ended: done, or the Error of the read that failed
  // (its errno; the caller names the file).
  int64_t wholeRecords() const { return whole_; }
  const std::string& tail() const { return tail_; }
  int64_t bytes() const { return whole_ * RecordSize + static_cast<int64_t>(tail_.size()); }
  const Result<void>& status() const { return status_; }

 private:
  bool Fill();

  int fd_;
  std::vector<char> block_;
  const char* data_;    // the block, or the bytes in memory
  size_t got_ = 0;      // bytes in the block
  size_t next_ = 0;     // the next record's offset in it
  int64_t offset_ = 0;  // of the block in the file
  bool ended_ = false;
  int64_t whole_ = 0;
  std::string tail_;
  Result<void> status_;
};

}  // namespace quorbis
