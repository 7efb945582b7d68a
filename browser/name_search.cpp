/*
 * Looks for a fragment in the forum names of the working copy. Both public searches upper-case the
 * wanted text once and pass it to Scan, whose callback decides by its return value whether the
 * scan goes on. Nothing is kept between calls, so a new search reads the records afresh.
 */
#include "browser/name_search.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "browser/forum_name_table.h"
#include "record/forum_record.h"
#include "support/ascii_case.h"

namespace quorbis {

namespace {

// Records per read: 256 records are 53 KiB, so a board of 65,535 forums
// takes 256 reads.
constexpr int32_t BlockRecords = 256;

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
  return upper;
}

// `upperText` must be upper-cased already.
bool UpperNameHolds(std::string_view name, std::string_view upperText) {
  // Folding into a fixed array spares an allocation per record; a name longer than the field is
  // cut to its size first.
  std::array<char, ForumNameTable::NameSize> folded;
  const size_t size = std::min(name.size(), folded.size());
  std::transform(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(size), folded.begin(),
                 UpperAscii);
  return std::string_view(folded.data(), size).find(upperText) != std::string_view::npos;
}

}  // namespace

bool NameHolds(std::string_view name, std::string_view text) {
  return UpperNameHolds(name, UpperCased(text));
}

bool NameSearch::Scan(int32_t first, int32_t last, std::string_view upperText,
                      const std::function<bool(int32_t)>& found) const {
  std::vector<char> block(static_cast<size_t>(BlockRecords) * RecordSize);
  for (int32_t start = first; start <= last; start += BlockRecords) {
    // The last block is cut to what is left: for 1..600 the blocks start at 1, 257 and 513 and
    // hold 256, 256 and 88 records.
    const int32_t count = std::min(BlockRecords, last - start + 1);
    workFile_.ReadAt(RecordOffset(start), block.data(), static_cast<size_t>(count) * RecordSize);
    for (int32_t i = 0; i < count; ++i) {
      const std::string_view name(block.data() + static_cast<size_t>(i) * RecordSize,
                                  ForumNameTable::NameSize);
      if (UpperNameHolds(name, upperText) && !found(start + i)) return false;
    }
  }
  return true;
}

std::optional<int32_t> NameSearch::FindFrom(int32_t from, std::string_view text) const {
  const std::string upper = UpperCased(text);
  std::optional<int32_t> result;
  const auto first = [&](int32_t forum) {
    result = forum;
    return false;
  };
  if (from < 1 || from > forumCount_) from = 1;
  // Scan returns true when nothing stopped it, so the part before `from` is read only after a
  // miss. From 8 of 25 forums it takes 8..25, then 1..7; from 1 the second range is 1..0, which is
  // empty.
  if (Scan(from, forumCount_, upper, first)) Scan(1, from - 1, upper, first);
  return result;
}

int32_t NameSearch::ForEachHolding(std::string_view text,
                                   const std::function<void(int32_t)>& found) const {
  int32_t count = 0;
  Scan(1, forumCount_, UpperCased(text), [&](int32_t forum) {
    ++count;
    found(forum);
    return true;
  });
  return count;
}

}  // namespace quorbis
