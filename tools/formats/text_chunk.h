// Text made in place and handed on a chunk at a time, for a writer of
// millions of short values (the export): the writer asks for room, writes
// straight into it and says where it stopped, so that no value is copied on
// the way and no byte is checked for room of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace quorbis {

class TextChunk {
 public:
  explicit TextChunk(size_t capacity)
      : bytes_(std::make_unique_for_overwrite<char[]>(capacity)), capacity_(capacity) {}

  // Room for at least `bytes` more after the text: write into it, then
  // Commit where the writing stopped. Valid until the next call of Room.
  char* Room(size_t bytes) {
    if (capacity_ - size_ < bytes) Grow(size_ + bytes);
    return bytes_.get() + size_;
  }
  // The text now ends at `end`, within the room Room gave.
  void Commit(const char* end) { size_ = static_cast<size_t>(end - bytes_.get()); }
  void Append(std::string_view text);

  std::string_view text() const { return {bytes_.get(), size_}; }
  size_t size() const { return size_; }
  void Clear() { size_ = 0; }

 private:
  void Grow(size_t needed);

  std::unique_ptr<char[]> bytes_;
  size_t capacity_;
  size_t size_ = 0;
};

}  // namespace quorbis
