#include "tools/commands/name_suggestions.h"

#include <algorithm>
#include <vector>

#include "record/forum_record.h"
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
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    before.swap(last);
    last.swap(row);
  }
  return last[b.size()];
}

}  // namespace quorbis

namespace quorbis {

namespace {

// True when the letters of `typed` stand in `name` in their order, the first
// at its start.
bool Abbreviates(std::string_view typed, std::string_view name) {
  if (typed.empty() || name.empty() || LowerAscii(typed[0]) != LowerAscii(name[0])) return false;
  size_t at = 0;
  for (const char c : name) {
    if (at < typed.size() && LowerAscii(c) == LowerAscii(typed[at])) ++at;
  }
  return at == typed.size();
}

}  // namespace

std::vector<std::string_view> NearestNames(std::string_view typed,
                                           std::span<const std::string_view> names) {
  // (cost, place): an abbreviation costs less the more of the name it keeps;
  // a typo costs its edits. Ties keep the names' own order.
  std::vector<std::pair<double, size_t>> near;
  const size_t most = std::max<size_t>(2, typed.size() / 4);
  for (size_t i = 0; i < names.size(); ++i) {
    const size_t edits = EditDistance(typed, names[i]);
    if (edits == 0) continue;
    if (edits <= most) {
      near.push_back({static_cast<double>(edits), i});
    } else if (Abbreviates(typed, names[i])) {
      near.push_back({1.0 + static_cast<double>(names[i].size() - typed.size()) /
                                static_cast<double>(names[i].size()),
                      i});
    }
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string_view> nearest;
  for (size_t i = 0; i < near.size() && i < 3; ++i) nearest.push_back(names[near[i].second]);
  return nearest;
}

std::string FieldNameHint(std::string_view typed, bool number) {
  std::vector<std::string_view> names;
  if (number) names.push_back("Number");
  for (const ForumField& field : ForumFields) names.push_back(field.name);
  return DidYouMean(NearestNames(typed, names));
}

std::string DidYouMean(std::span<const std::string_view> names) {
  if (names.empty()) return "";
  std::string hint = "; did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) hint += i + 1 == names.size() ? " or " : ", ";
    hint += names[i];
  }
  return hint + "?";
}

}  // namespace quorbis
