// The write rule of a field: a value turned into exactly the bytes the field
// stores, or refused with the reason. Pure: no screen and no file; whether a
// directory exists is asked of the caller.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "record/forum_record.h"

namespace quorbis {

enum class RefusalReason {
  NotChangeable,    // the name and the two fields the board does not use
  Empty,            // nothing left once the blanks around it are removed
  TooLong,          // more characters than the value field holds
  Untypable,        // a character the value field does not let a sysop type
  NotYesNo,         // a flag other than Y or N
  OutOfRange,       // not a number from 0 to the field's bound (16-bit at least)
  InvalidDate,      // not mm/dd/yy, or no such day
  NoSuchDirectory,  // a path whose directory does not exist
};

struct Refusal {
  RefusalReason reason;
  std::string message;  // one plain sentence in UTF-8: "X" is not Y or N
};

// Accepted bytes or a refusal.
class RuleResult {
 public:
  static RuleResult Accepted(std::string bytes) { return RuleResult(std::move(bytes)); }
  static RuleResult Refused(RefusalReason reason, std::string message) {
    return RuleResult(Refusal{reason, std::move(message)});
  }

  bool accepted() const { return std::holds_alternative<std::string>(outcome_); }
  // Accepted: the field's `size` bytes, to be written at its offset.
  const std::string& bytes() const { return std::get<std::string>(outcome_); }
  // Refused: why.
  const Refusal& refusal() const { return std::get<Refusal>(outcome_); }

 private:
  explicit RuleResult(std::variant<std::string, Refusal> outcome) : outcome_(std::move(outcome)) {}
  std::variant<std::string, Refusal> outcome_;
};

// Whether the directory a DOS name names exists, by the file operations'
// rules for a typed path.
using DirExistsCheck = std::function<bool(std::string_view dosName)>;

// The rule for a value as the edit dialog delivers it (blanks around it
// removed, letters upper-cased, only characters its value field lets a sysop
// type): a flag must be Y or N; an integer, read as a number with blanks
// between digits ignored and rounded half to even, must lie from 0 to the
// field's bound; a date must be a valid mm/dd/yy date; a path's directory, the
// value exactly as given, must exist (`dirExists`, asked only for paths, must
// then be set).
// A text is padded with blanks (or cut) to the field's width and ends in NUL.
RuleResult EncodeValue(const ForumField& field, std::string_view value,
                       const DirExistsCheck& dirExists);

// The rule for a text as a sysop would type it, in PC bytes (a tool's input):
// the blanks around it are removed and its letters upper-cased, as the dialog
// does; it is refused when it is longer than the value field or holds a
// character the field's class mask does not let a sysop type (blanks inside
// it are allowed: the value field starts full of them); then EncodeValue.
RuleResult EncodeTypedText(const ForumField& field, std::string_view text,
                           const DirExistsCheck& dirExists);

// mm/dd/yy: the first slash the third character, the next one the sixth, and
// a day that exists (two-digit years are 1900 to 1999).
bool IsValidDate(std::string_view value);

// True when writing `accepted` over the field's `stored` bytes changes them.
// Only the significant bytes count: a text's or a flag's NUL is not compared.
bool ChangesStored(const ForumField& field, std::string_view accepted, std::string_view stored);

}  // namespace quorbis
