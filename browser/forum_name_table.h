// ForumNames: each forum's 20-byte name field as last listed in the run, and
// the empty text for a forum not listed yet (the command line hands that to
// the editor as the forum's name). One flat table of 20 bytes per forum and a
// length per forum, so that a board of 65,535 forums costs no more than its
// names: a name's bytes are touched only once its forum has been listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quorbis {

class ForumNameTable {
 public:
  static constexpr size_t NameSize = 20;

  // Forums 1..forumCount, none listed yet.
  explicit ForumNameTable(int32_t forumCount);

  int32_t forumCount() const { return static_cast<int32_t>(lengths_.size()) - 1; }

  // Forum `forum`'s name as listed, at most NameSize bytes. Throws
  // std::out_of_range for a forum outside 1..forumCount, and
  // std::invalid_argument for a longer name.
  void Set(int32_t forum, std::string_view name);
  // The name last set, or the empty text. Throws std::out_of_range as Set does.
  std::string_view operator[](int32_t forum) const;

 private:
  size_t Index(int32_t forum) const;

  // Left uninitialised: bytes of a forum are read only after Set wrote them.
  std::unique_ptr<char[]> names_;
  // Element n: the length of forum n's name, 0 until it is listed; element 0 unused.
  std::vector<uint8_t> lengths_;
};

}  // namespace quorbis
