/*
 * Turns a typed selection (a number, a comma list, a range or all) into marks indexed by forum
 * number. ParseSelection picks the route by looking for commas and dashes, and the helpers return
 * nothing on success or the sentence that refuses the text. They fill a selection local to
 * ParseSelection, so a refusal halfway through a list discards the marks already made. Numbers
 * gives the forums in ascending order, each once, whatever order was typed.
 */
#include "tools/forum_selection.h"

#include <string>

#include "support/text.h"
#include "tools/ascii_case.h"
#include "tools/message_text.h"

namespace quorbis {

// One slot more than there are forums, so that a forum's number is its own index; Contains and
// Numbers pass over slot 0. A negative count is taken as none.
ForumSelection::ForumSelection(int32_t forumCount)
    : marks_(static_cast<size_t>(forumCount < 0 ? 0 : forumCount) + 1, false) {}

void ForumSelection::Add(int32_t forum) {
  const auto at = static_cast<size_t>(forum);
  // The checked access throws for a number outside the marks, a negative one included, since the
  // cast makes it huge. Counting only new marks keeps count_ right for a list such as 1,1.
  if (!marks_.at(at)) {
    marks_[at] = true;
    ++count_;
  }
}

void ForumSelection::AddRange(int32_t first, int32_t last) {
  for (int32_t forum = first; forum <= last; ++forum) Add(forum);
}

bool ForumSelection::Contains(int32_t forum) const {
  // The bounds come before the lookup, so 0, negative and too large numbers are simply not
  // contained.
  return forum >= 1 && forum <= forumCount() && marks_[static_cast<size_t>(forum)];
}

std::vector<int32_t> ForumSelection::Numbers() const {
  std::vector<int32_t> numbers;
  numbers.reserve(static_cast<size_t>(count_));
  for (int32_t forum = 1; forum <= forumCount(); ++forum) {
    if (marks_[static_cast<size_t>(forum)]) numbers.push_back(forum);
  }
  return numbers;
}

namespace {

using Result = Parsed<ForumSelection>;

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks inside the text go as well, so "1 2" becomes "12".
std::string WithoutSkipped(std::string_view text) {
  std::string bare;
  for (const char c : text) {
    if (!IsSkipped(c)) bare += c;
  }
  return bare;
}

// Whether the whole text is one number as TextToNumber reads it: blanks, tabs
// and line feeds anywhere, a sign, digits with at most one point, and an
// exponent (E or D) with digits. TextToNumber itself stops at the first
// character that does not fit; here such a character makes it no number.
bool IsWholeNumber(std::string_view text) {
  const std::string bare = WithoutSkipped(text);
  size_t i = 0;
  if (i < bare.size() && (bare[i] == '+' || bare[i] == '-')) ++i;
  size_t digits = 0;
  for (; i < bare.size() && IsDigit(bare[i]); ++i) ++digits;
  if (i < bare.size() && bare[i] == '.') {
    for (++i; i < bare.size() && IsDigit(bare[i]); ++i) ++digits;
  }
  // Digits on both sides of the point count together: "5." and ".5" pass, "." does not.
  if (digits == 0) return false;
  if (i < bare.size() && std::string_view("EeDd").find(bare[i]) != std::string_view::npos) {
    ++i;
    if (i < bare.size() && (bare[i] == '+' || bare[i] == '-')) ++i;
    size_t exponentDigits = 0;
    for (; i < bare.size() && IsDigit(bare[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == bare.size();
}

std::string Shown(std::string_view text) { return Printable(TrimBlanks(text)); }

std::string NoSuchForum(std::string_view item, int32_t forumCount) {
  std::string message = "there is no forum " + Shown(item) + "; ";
  if (forumCount == 0) return message + "the board has no forums";
  if (forumCount == 1) return message + "the board has only forum 1";
  return message + "the board's forums are 1 to " + std::to_string(forumCount);
}

std::string NotANumber(std::string_view item) { return Quoted(item) + " is not a forum number"; }

// One forum of a list, or the whole selection when it has no separator:
// in range before rounding, as the command line compares it.
std::optional<std::string> AddOne(std::string_view item, ForumSelection& selection) {
  if (!IsWholeNumber(item)) return NotANumber(item);
  const double value = TextToNumber(item);
  // Written as a negated test so that a NaN is refused too. On a board of 3 forums, 3.4 is refused
  // here, though as a range's end it would round to 3. A value within the bounds rounds to a whole
  // number within them, so the result below can be dereferenced.
  if (!(value >= 1 && value <= selection.forumCount())) {
    return NoSuchForum(item, selection.forumCount());
  }
  selection.Add(*RoundToInt32(value));
  return std::nullopt;
}

// Adds item by item and stops at the first bad one. A trailing comma leaves an empty last item:
// "1,5," is refused for item 3.
std::optional<std::string> AddList(std::string_view text, ForumSelection& selection) {
  size_t itemNumber = 1;
  for (size_t from = 0;; ++itemNumber) {
    const size_t comma = text.find(',', from);
    const std::string_view item =
        text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    if (WithoutSkipped(item).empty()) {
      return "item " + std::to_string(itemNumber) + " of the list " + Quoted(text) + " is empty";
    }
    if (auto error = AddOne(item, selection)) return error;
    if (comma == std::string_view::npos) return std::nullopt;
    from = comma + 1;
  }
}

// A range's end: rounded first, then compared, as the command line does.
std::optional<std::string> RangeEnd(std::string_view end, int32_t forumCount, int32_t& forum) {
  if (!IsWholeNumber(end)) return NotANumber(end);
  const auto rounded = RoundToInt32(TextToNumber(end));
  if (!rounded || *rounded < 1 || *rounded > forumCount) return NoSuchForum(end, forumCount);
  forum = *rounded;
  return std::nullopt;
}

// The text must hold a dash, which ParseSelection has checked; the first one splits it. A minus
// sign is a dash as well, so "-5" has no first forum and "1e-1-5" has more than one dash.
std::optional<std::string> AddRange(std::string_view text, ForumSelection& selection) {
  const size_t dash = text.find('-');
  const std::string_view before = text.substr(0, dash);
  const std::string_view after = text.substr(dash + 1);
  const std::string range = "the range " + Quoted(text);
  if (after.find('-') != std::string_view::npos) return range + " has more than one dash";
  if (WithoutSkipped(before).empty()) return range + " has no first forum";
  if (WithoutSkipped(after).empty()) return range + " has no last forum";
  int32_t first = 0, last = 0;
  if (auto error = RangeEnd(before, selection.forumCount(), first)) return error;
  if (auto error = RangeEnd(after, selection.forumCount(), last)) return error;
  // Compared after rounding, so the suggested text holds plain whole numbers: "12-3" suggests
  // 3-12. Equal ends are a range of one forum.
  if (first > last) {
    return range + " runs backwards; write " + std::to_string(last) + "-" + std::to_string(first);
  }
  selection.AddRange(first, last);
  return std::nullopt;
}

}  // namespace

Parsed<ForumSelection> ParseSelection(std::string_view text, int32_t forumCount) {
  ForumSelection selection(forumCount);
  // On a board without forums, all succeeds with an empty selection, whereas a number is refused
  // there.
  if (EqualsIgnoringCase(text, "all")) {
    if (forumCount > 0) selection.AddRange(1, forumCount);
    return Result::Ok(std::move(selection));
  }
  if (WithoutSkipped(text).empty()) {
    return Result::Fail(
        "the selection is empty; give a forum number (7), a list (1,5,9), a "
        "range (3-12) or all");
  }
  const bool comma = text.find(',') != std::string_view::npos;
  const bool dash = text.find('-') != std::string_view::npos;
  std::optional<std::string> error;
  // Mixed forms such as "1,3-5" stop here, so AddList never meets a dash.
  if (comma && dash) {
    error = Quoted(text) + " is both a list and a range; give one or the other";
  } else if (comma) {
    error = AddList(text, selection);
  } else if (dash) {
    error = AddRange(text, selection);
  } else {
    error = AddOne(text, selection);
  }
  if (error) return Result::Fail(std::move(*error));
  return Result::Ok(std::move(selection));
}

}  // namespace quorbis
