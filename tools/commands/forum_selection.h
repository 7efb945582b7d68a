// The SELECTION of `quorbis set`: a forum number (7), a list (1,5,9), a range
// (3-12) or `all`, each number in digits alone. Unlike the list screen's
// command line, which drops them without a word, a selection that names a
// forum the board does not have, or is malformed in any way, is refused with
// a sentence saying why.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace quorbis {

// A set of forum numbers out of 1..forumCount.
class ForumSelection {
 public:
  explicit ForumSelection(int32_t forumCount);

  void Add(int32_t forum);                     // 1 <= forum <= forumCount
  void AddRange(int32_t first, int32_t last);  // 1 <= first <= last <= forumCount
  bool Contains(int32_t forum) const;
  int32_t Count() const { return count_; }
  int32_t forumCount() const { return static_cast<int32_t>(marks_.size()) - 1; }
  std::vector<int32_t> Numbers() const;  // ascending

 private:
  std::vector<bool> marks_;  // by forum number; element 0 unused
  int32_t count_ = 0;
};

// The forums `text` selects out of 1..forumCount. A range with equal ends
// (5-5) is that one forum. Refused: an empty selection, a number outside
// 1..forumCount, a number not written in digits alone (a sign, a point, an
// exponent or a blank, which the command line would read: 2.5, +3, 1e1, " 4"),
// an empty list item, a range empty at either end, reversed or with two
// dashes, and a list and a range in one. `all` (in any case) is every forum.
Result<ForumSelection> ParseSelection(std::string_view text, int32_t forumCount);
// The same; `notANumber` tells a refused number not written in digits, which
// makes the command line itself faulty, from the other refusals.
Result<ForumSelection> ParseSelection(std::string_view text, int32_t forumCount, bool& notANumber);

}  // namespace quorbis
