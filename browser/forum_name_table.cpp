/*
 * Stores names in 20-byte slots, so forum 3 starts at byte 60; Set and the lookup share one range
 * check before they touch a slot.
 */
#include "browser/forum_name_table.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace quorbis {

// A negative count becomes zero, leaving the unused slot 0 alone, so every lookup then throws.
ForumNameTable::ForumNameTable(int32_t forumCount)
    : lengths_(static_cast<size_t>(forumCount < 0 ? 0 : forumCount) + 1, 0) {
  names_ = std::make_unique_for_overwrite<char[]>(lengths_.size() * NameSize);
}

size_t ForumNameTable::Index(int32_t forum) const {
  if (forum < 1 || forum > forumCount()) {
    throw std::out_of_range("no forum " + std::to_string(forum) + " in the name table");
  }
  return static_cast<size_t>(forum);
}

void ForumNameTable::Set(int32_t forum, std::string_view name) {
  const size_t n = Index(forum);
  if (name.size() > NameSize) throw std::invalid_argument("a forum name has at most 20 bytes");
  std::memcpy(names_.get() + n * NameSize, name.data(), name.size());
  lengths_[n] = static_cast<uint8_t>(name.size());
}

std::string_view ForumNameTable::operator[](int32_t forum) const {
  const size_t n = Index(forum);
  // The view points into the table, so a later Set for this forum changes its bytes.
  return {names_.get() + n * NameSize, lengths_[n]};
}

}  // namespace quorbis
