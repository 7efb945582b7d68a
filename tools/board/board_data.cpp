/*
 * Holds in memory the part of a forum data file that belongs to the board's forums, hands out
 * records as views and changes fields in place. Read fills the buffer and keeps the open file,
 * with the offset where the bytes not held begin. Record and WriteField then work on the buffer
 * alone, so a change here reaches no file.
 */
#include "tools/board/board_data.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <vector>

#include "support/file_info.h"
#include "support/memory_advice.h"

namespace quorbis {

Result<void> BoardData::Read(FileDescriptor file, int32_t forumCount, ContentChecksum* checksum) {
  // The room the status promises, grown while the file turns out longer,
  // up to the end of the last forum's record.
  const size_t used = static_cast<size_t>(RecordOffset(forumCount + 1));
  size_t room = 64 * 1024;
  const Result<struct stat> info = StatusOfOpen(file.get());
  if (info && info->st_size > 0) room = static_cast<size_t>(info->st_size);
  room = std::min(room, used);
  std::string bytes;
  bytes.reserve(room);
  AdviseHugePages(bytes.data(), room);
  size_t total = 0;
  for (;;) {
    bytes.resize(room);
    const Result<size_t> got =
        ReadAllAt(file.get(), bytes.data() + total, room - total, static_cast<off_t>(total));
    if (!got) return Error{got.code(), {}};
    total += *got;
    // A read that fills the room does not prove the end of the file, so the room doubles until a
    // read comes up short or the last forum's record is reached.
    if (total < room || room == used) break;
    room = std::min(room * 2, used);
  }
  bytes.resize(total);
  if (checksum != nullptr) {
    checksum->Add(bytes.data(), bytes.size());
    std::vector<char> buffer(64 * 1024);
    const Result<void> read = ReadFrom(file.get(), static_cast<off_t>(total), buffer,
                                       [&](const char* data, size_t size) -> Result<void> {
                                         checksum->Add(data, size);
                                         return {};
                                       });
    if (!read) return Error{read.code(), {}};
  }
  // The members change only once the reads have succeeded, so a failed Read leaves the data held
  // before.
  bytes_ = std::move(bytes);
  forumCount_ = forumCount;
  source_ = std::move(file);
  // Stored apart because WriteField can lengthen bytes_, while the bytes not held still start
  // where this read stopped.
  restFrom_ = bytes_.size();
  return {};
}

std::string_view BoardData::Record(int64_t forum, std::string& scratch) const {
  const auto start = static_cast<size_t>(RecordOffset(static_cast<int32_t>(forum)));
  if (HasRecord(forum)) return std::string_view(bytes_).substr(start, RecordSize);
  scratch.assign(RecordSize, '\0');
  // With 500 bytes held, forum 3 starts at 426: 74 bytes are copied and the other 139 stay NUL.
  if (start < bytes_.size()) scratch.replace(0, bytes_.size() - start, bytes_, start);
  return scratch;
}

void BoardData::WriteField(int64_t forum, const ForumField& field, std::string_view fieldBytes) {
  const auto offset = static_cast<size_t>(RecordOffset(static_cast<int32_t>(forum))) +
                      static_cast<size_t>(field.offset);
  const size_t end = offset + fieldBytes.size();
  if (end > bytes_.size()) {
    // Rounds up to the end of a record: a write ending at byte 450 gives (450 + 212) / 213 = 3
    // records, 639 bytes.
    const size_t whole = (end + RecordSize - 1) / RecordSize * RecordSize;
    bytes_.resize(whole, '\0');
  }
  bytes_.replace(offset, fieldBytes.size(), fieldBytes);
}

}  // namespace quorbis
