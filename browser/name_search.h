// Finding forums by a fragment of their name. Names are read from the
// working copy's records, many records to a read, since the list knows only
// the names of the forums it has shown; the letters A-Z are compared without
// regard to case, every other byte exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "support/work_file.h"

namespace quorbis {

// True when the 20-byte name field `name` holds `text`. The empty text is
// held by every name.
bool NameHolds(std::string_view name, std::string_view text);

class NameSearch {
 public:
  NameSearch(const WorkFile& workFile, int32_t forumCount)
      : workFile_(workFile), forumCount_(forumCount) {}

  // The first forum from `from` on whose name holds `text`, going past the
  // last forum on to the first and stopping short of `from` again.
  std::optional<int32_t> FindFrom(int32_t from, std::string_view text) const;

  // Calls `found` for every forum whose name holds `text`, in ascending order;
  // returns how many there were.
  int32_t ForEachHolding(std::string_view text, const std::function<void(int32_t)>& found) const;

 private:
  // Calls `found` for each forum of first..last whose name holds the
  // upper-cased text, in order, until it returns false. False when it did.
  bool Scan(int32_t first, int32_t last, std::string_view upperText,
            const std::function<bool(int32_t)>& found) const;

  const WorkFile& workFile_;
  int32_t forumCount_;
};

}  // namespace quorbis
