/*
 * Appends through the same Room and Commit steps a direct writer uses, growing the buffer when
 * needed.
 */
#include "tools/formats/text_chunk.h"

#include <algorithm>
#include <cstring>

namespace quorbis {

void TextChunk::Append(std::string_view text) {
  if (text.empty()) return;
  char* room = Room(text.size());
  std::memcpy(room, text.data(), text.size());
  Commit(room + text.size());
}

void TextChunk::Grow(size_t needed) {
  // Doubling keeps repeated copying rare; needed wins for one large request.
  const size_t capacity = std::max(needed, 2 * capacity_);
  std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(capacity);
  std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

}  // namespace quorbis
