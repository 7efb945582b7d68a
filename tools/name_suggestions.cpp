/*
 * Fills an edit-distance table row by row, keeping three rows, to compare two names without regard
 * to ASCII case.
 */
#include "tools/name_suggestions.h"

#include <algorithm>
#include <vector>

#include "support/ascii_case.h"

namespace quorbis {

size_t EditDistance(std::string_view a, std::string_view b) {
  const auto same = [](char x, char y) { return LowerAscii(x) == LowerAscii(y); };
  // Three rows of the table: two back (for a swap), the last and this one.
  std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = same(a[i - 1], b[j - 1]) ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      // A swap builds on the cell two rows and two columns back: "ab" to "ba" costs before[0] + 1
      // = 1, not 2.
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // After both swaps `last` is the row just filled and `row` the oldest, free to be overwritten.
    before.swap(last);
    last.swap(row);
  }
  return last[b.size()];
}

}  // namespace quorbis
