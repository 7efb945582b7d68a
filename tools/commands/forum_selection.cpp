/*
 * A selection's text becomes a set of marks, one per forum. ParseSelection chooses the form by the
 * commas and dashes it finds and hands the text to AddOne, AddList or AddRange, which read each
 * number through ReadForum before marking it. These helpers return nothing on success and a Fault
 * otherwise, which ParseSelection turns into the caller's Error.
 */
#include "tools/commands/forum_selection.h"

#include <algorithm>
#include <optional>
#include <string>

#include "support/ascii_case.h"
#include "tools/formats/message_text.h"

namespace quorbis {

// One mark more than there are forums, so a forum's number is its index: 3 forums take 4 marks. A
// negative count is taken as 0, which keeps forumCount() from falling below 0.
ForumSelection::ForumSelection(int32_t forumCount)
    : marks_(static_cast<size_t>(forumCount < 0 ? 0 : forumCount) + 1, false) {}

void ForumSelection::Add(int32_t forum) {
  const auto at = static_cast<size_t>(forum);
  // at() throws for a number past the last forum. The count rises only for a new mark, so the list
  // 5,5 counts one forum.
  if (!marks_.at(at)) {
    marks_[at] = true;
    ++count_;
  }
}

void ForumSelection::AddRange(int32_t first, int32_t last) {
  for (int32_t forum = first; forum <= last; ++forum) Add(forum);
}

bool ForumSelection::Contains(int32_t forum) const {
  // The bounds are tested first, so a number outside the board gives false and never reaches the
  // marks.
  return forum >= 1 && forum <= forumCount() && marks_[static_cast<size_t>(forum)];
}

std::vector<int32_t> ForumSelection::Numbers() const {
  std::vector<int32_t> numbers;
  numbers.reserve(static_cast<size_t>(count_));
  // Walking the marks gives ascending order whatever the order of adding: 9,1,5 comes out as 1, 5,
  // 9.
  for (int32_t forum = 1; forum <= forumCount(); ++forum) {
    if (marks_[static_cast<size_t>(forum)]) numbers.push_back(forum);
  }
  return numbers;
}

namespace {

// Why a selection is refused; `notANumber` when a number is not written in
// digits alone.
struct Fault {
  std::string message;
  bool notANumber = false;
};
using MaybeFault = std::optional<Fault>;

// Nothing but blanks, tabs and line feeds, or nothing at all.
bool OnlySkipped(std::string_view text) {
  return text.find_first_not_of(" \t\n") == std::string_view::npos;
}

// A forum number written in digits alone, as a script writes it; nothing for
// a sign, a point, an exponent or a blank, which the list screen's command
// line would read but which here most likely mean a slip. Very long numbers
// are cut to a value past every forum.
std::optional<int64_t> DigitsValue(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // The cut at each digit keeps the next multiplication by ten far within 64 bits, and the loop
    // still sees a later character that is no digit. Leading zeros do no harm: 007 is 7.
    value = std::min<int64_t>(value * 10 + (c - '0'), int64_t{1} << 40);
  }
  return value;
}

Fault NoSuchForum(std::string_view item, int32_t forumCount) {
  // The item is shown as typed, so a very long number appears as written and not as the value it
  // was cut to.
  std::string message = "there is no forum " + Printable(item) + "; ";
  if (forumCount == 0) return {message + "the board has no forums"};
  if (forumCount == 1) return {message + "the board has only forum 1"};
  return {message + "the board's forums are 1 to " + std::to_string(forumCount)};
}

// One forum number of the selection: a list item, a range's end, or the
// whole selection when it has no separator.
MaybeFault ReadForum(std::string_view item, int32_t forumCount, int32_t& forum) {
  const std::optional<int64_t> value = DigitsValue(item);
  // The one fault that sets notANumber; a number in digits that is out of range does not.
  if (!value) return Fault{Quoted(item) + " is not a forum number; write it in digits", true};
  if (*value < 1 || *value > forumCount) return NoSuchForum(item, forumCount);
  // The range check above makes this narrowing exact, as the value is at most forumCount.
  forum = static_cast<int32_t>(*value);
  return std::nullopt;
}

MaybeFault AddOne(std::string_view item, ForumSelection& selection) {
  int32_t forum = 0;
  if (MaybeFault fault = ReadForum(item, selection.forumCount(), forum)) return fault;
  selection.Add(forum);
  return std::nullopt;
}

// Items are marked as they are read, so a fault in a later one leaves the earlier marks set;
// ParseSelection then returns the error and not the selection.
MaybeFault AddList(std::string_view text, ForumSelection& selection) {
  size_t itemNumber = 1;
  for (size_t from = 0;; ++itemNumber) {
    const size_t comma = text.find(',', from);
    const std::string_view item =
        text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    // Only a wholly blank item counts as empty. In "1, 4" the second item is " 4", which goes on
    // to ReadForum and is refused for its blank.
    if (OnlySkipped(item)) {
      return Fault{"item " + std::to_string(itemNumber) + " of the list " + Quoted(text) +
                   " is empty"};
    }
    if (MaybeFault fault = AddOne(item, selection)) return fault;
    if (comma == std::string_view::npos) return std::nullopt;
    // After a trailing comma this is the text's size, where substr gives an empty item: "1,5," is
    // refused for its item 3.
    from = comma + 1;
  }
}

// The text must hold a dash. Both ends are read and compared before any mark is set. A leading
// dash is no sign here: "-5" is a range without a first forum.
MaybeFault AddRange(std::string_view text, ForumSelection& selection) {
  const size_t dash = text.find('-');
  const std::string_view before = text.substr(0, dash);
  const std::string_view after = text.substr(dash + 1);
  const std::string range = "the range " + Quoted(text);
  if (after.find('-') != std::string_view::npos) return Fault{range + " has more than one dash"};
  if (OnlySkipped(before)) return Fault{range + " has no first forum"};
  if (OnlySkipped(after)) return Fault{range + " has no last forum"};
  int32_t first = 0, last = 0;
  if (MaybeFault fault = ReadForum(before, selection.forumCount(), first)) return fault;
  if (MaybeFault fault = ReadForum(after, selection.forumCount(), last)) return fault;
  if (first > last) {
    return Fault{range + " runs backwards; write " + std::to_string(last) + "-" +
                 std::to_string(first)};
  }
  selection.AddRange(first, last);
  return std::nullopt;
}

}  // namespace

Result<ForumSelection> ParseSelection(std::string_view text, int32_t forumCount) {
  bool notANumber = false;
  return ParseSelection(text, forumCount, notANumber);
}

Result<ForumSelection> ParseSelection(std::string_view text, int32_t forumCount, bool& notANumber) {
  // Cleared first, so a value left from the caller's earlier use cannot outlast a success or
  // another kind of refusal.
  notANumber = false;
  ForumSelection selection(forumCount);
  if (EqualsIgnoringCase(text, "all")) {
    // On a board without forums, "all" succeeds with an empty selection.
    if (forumCount > 0) selection.AddRange(1, forumCount);
    return selection;
  }
  // Tested before the number forms, so a blank text gets this sentence and leaves notANumber
  // false.
  if (OnlySkipped(text)) {
    return Error::Because(
        "the selection is empty; give a forum number (7), a list (1,5,9), a "
        "range (3-12) or all");
  }
  const bool comma = text.find(',') != std::string_view::npos;
  const bool dash = text.find('-') != std::string_view::npos;
  MaybeFault error;
  // A mix such as 1,3-5 is refused before any of its numbers is read.
  if (comma && dash) {
    error = Fault{Quoted(text) + " is both a list and a range; give one or the other"};
  } else if (comma) {
    error = AddList(text, selection);
  } else if (dash) {
    error = AddRange(text, selection);
  } else {
    error = AddOne(text, selection);
  }
  if (error) {
    notANumber = error->notANumber;
    return Error::Because(std::move(error->message));
  }
  return selection;
}

}  // namespace quorbis
