// The front of the file readers: a UTF-8 text taken in pieces of any size,
// with the place of every character, so that each fault can be named by line
// and column as a text editor shows them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/utf8.h"

namespace quorbis {

// Where a character stands: the offset of its first byte in the file, its
// line (1 + the line feeds before it) and its column (1 + the characters
// between the line's start and it; a tab is one column). Every byte of a
// multi-byte character stands where the character does.
struct TextPosition {
  uint64_t offset = 0;
  int64_t line = 1;
  int64_t column = 1;

  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// A fault of an input file and where it stands.
struct InputError {
  TextPosition position;
  std::string message;  // a plain sentence without the position

  std::string Describe() const;  // "line 3, column 7: " and the message
};

// How much of a row a reader holds at once. A file of any length is read in
// one pass; only one row is kept, and these bound it.
struct RowLimits {
  size_t maxRowBytes = size_t{4} << 20;  // names and values of one row together
  size_t maxValues = 1024;               // values in one row (or names in the header)
};

// Takes the file's bytes in pieces, drops a UTF-8 byte order mark at its very
// start, refuses bytes that are not UTF-8 and hands every other byte, with the
// position of its character, to a reader's step. The first fault, found here or by the step
// (through Fail), ends the reading.
class TextInput {
 public:
  // `step(char byte, const TextPosition& at)` returns false after calling Fail.
  // Returns false once the input is found bad.
  template <typename Step>
  bool Feed(std::string_view chunk, Step&& step);
  // The end of the text: a partial byte order mark is data after all, and a
  // character begun but not completed is a fault.
  template <typename Step>
  bool Finish(Step&& step);

  // Where the next character would stand; after the last byte, the end.
  TextPosition Next() const {
    if (afterLineFeed_) return {offset_, line_ + 1, 1};
    return {offset_, line_, column_ + 1};
  }

  // Records the fault and returns false, for `return input.Fail(...)`.
  bool Fail(const TextPosition& at, std::string message);
  const std::optional<InputError>& error() const { return error_; }

 private:
  template <typename Step>
  bool Pass(char byte, Step& step);
  template <typename Step>
  bool DecideMark(Step& step);
  bool FailNotUtf8(const TextPosition& at, unsigned char byte);

  static constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

  std::string held_;  // the first bytes, until it is known whether they are a mark
  bool markDecided_ = false;
  Utf8Validator validator_;
  uint64_t offset_ = 0;  // of the next byte
  int64_t line_ = 1;     // line and column of the last character begun
  int64_t column_ = 0;
  bool afterLineFeed_ = false;
  TextPosition characterStart_;  // where the last character begun stands
  unsigned char leadByte_ = 0;   // and its first byte
  std::optional<InputError> error_;
};

template <typename Step>
bool TextInput::Feed(std::string_view chunk, Step&& step) {
  if (error_) return false;
  if (!markDecided_) {
    const size_t take = std::min(chunk.size(), ByteOrderMark.size() - held_.size());
    held_.append(chunk.substr(0, take));
    chunk.remove_prefix(take);
    if (held_.size() < ByteOrderMark.size()) return true;
    if (!DecideMark(step)) return false;
  }
  for (const char byte : chunk) {
    if (!Pass(byte, step)) return false;
  }
  return true;
}

template <typename Step>
bool TextInput::Finish(Step&& step) {
  if (error_) return false;
  if (!markDecided_ && !DecideMark(step)) return false;
  if (validator_.InsideCharacter()) return FailNotUtf8(characterStart_, leadByte_);
  return true;
}

template <typename Step>
bool TextInput::DecideMark(Step& step) {
  markDecided_ = true;
  if (held_ == ByteOrderMark) {
    offset_ = ByteOrderMark.size();
    return true;
  }
  for (const char byte : held_) {
    if (!Pass(byte, step)) return false;
  }
  return true;
}

template <typename Step>
bool TextInput::Pass(char byte, Step& step) {
  const auto code = static_cast<unsigned char>(byte);
  const bool begins = !validator_.InsideCharacter();
  // A byte after the first of its character stands where the character does.
  TextPosition at = characterStart_;
  if (begins) at = Next();
  // An ASCII byte that begins a character is one by itself; the validator
  // is asked about every other byte.
  if ((code >= 0x80 || !begins) && validator_.Feed(code) == Utf8Validator::Step::Invalid) {
    return FailNotUtf8(at, begins ? code : leadByte_);
  }
  if (begins) {
    line_ = at.line;
    column_ = at.column;
    afterLineFeed_ = code == '\n';
    characterStart_ = at;
    leadByte_ = code;
  }
  ++offset_;
  return step(byte, at);
}

}  // namespace quorbis
