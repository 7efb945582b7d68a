#include "tools/board/record_reader.h"

#include "support/file_reading.h"

namespace quorbis {

RecordReader::RecordReader(std::string_view bytes) : fd_(-1), data_(bytes.data()) {
  // The whole file is one block, and the last.
  ended_ = true;
  got_ = bytes.size() / RecordSize * RecordSize;
  tail_ = bytes.substr(got_);
}

bool RecordReader::Fill() {
  if (ended_) return false;
  offset_ += static_cast<int64_t>(got_);
  next_ = 0;
  const Result<size_t> got = ReadAt(fd_, offset_, block_);
  if (!got) {
    status_ = Error{got.code(), {}};
    ended_ = true;
    got_ = 0;
    return false;
  }
  got_ = *got;
  if (got_ < block_.size()) {
    // A short block is the file's last: what follows its whole records is
    // no record.
    ended_ = true;
    const size_t records = got_ / RecordSize * RecordSize;
    tail_.assign(block_.data() + records, got_ - records);
    got_ = records;
  }
  return got_ > 0;
}

bool RecordReader::Next(std::string_view& record) {
  if (next_ + RecordSize > got_ && !Fill()) return false;
  record = std::string_view(data_ + next_, RecordSize);
  next_ += RecordSize;
  ++whole_;
  return true;
}

}  // namespace quorbis
