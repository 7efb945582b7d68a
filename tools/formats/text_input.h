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

#include "support/result.h"
#include "support/utf8.h"

namespace quorbis {

// What a UTF-8 text may begin with, and is no part of it.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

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

// Turns byte offsets of a UTF-8 text into lines and columns as TextInput
// counts them (a byte order mark at the start takes no column), for a
// reader that keeps only offsets while it reads. Cheap for offsets asked in
// increasing order; an earlier one counts from the start.
class TextPositions {
 public:
  explicit TextPositions(std::string_view text);
  TextPosition At(uint64_t offset);

 private:
  std::string_view text_;
  uint64_t start_ = 0;      // of the first line: after a byte order mark
  uint64_t counted_ = 0;    // line feeds are counted up to here
  int64_t line_ = 1;        // the line `counted_` stands on
  uint64_t lineStart_ = 0;  // where that line begins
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
  // Hands the chunk's bytes to `step(char byte, const TextPosition& at)`,
  // which returns false after calling Fail; but first, before each
  // character, `plain(std::string_view ahead, const TextPosition& at)` says
  // how many of the bytes ahead (the first standing at `at`) it has taken as
  // they are. They must be ASCII bytes other than a line feed, each a
  // character of its own, that it would have taken one by one through `step`
  // without a fault; they are counted as if it had. Fails once the input is
  // found bad, with the first fault, said with its line and column.
  template <typename Step, typename Plain>
  Result<void> Feed(std::string_view chunk, Step&& step, Plain&& plain);
  // The end of the text: a partial byte order mark is data after all, and a
  // character begun but not completed is a fault.
  template <typename Step>
  Result<void> Finish(Step&& step) {
    FinishBytes(step);
    return Outcome();
  }

  // Where the next character would stand; after the last byte, the end.
  TextPosition Next() const {
    if (afterLineFeed_) return {offset_, line_ + 1, 1};
    return {offset_, line_, column_ + 1};
  }

  // Records the fault and returns false, for `return input.Fail(...)`.
  bool Fail(const TextPosition& at, std::string message);
  // The first fault as a failure; done when there is none.
  Result<void> Outcome() const;

 private:
  template <typename Step>
  bool FeedBytes(std::string_view chunk, Step& step);
  template <typename Step>
  bool FinishBytes(Step& step);
  template <typename Step>
  bool Pass(char byte, Step& step);
  // Counts the `size` plain bytes that end with `last` as passed.
  void PassPlain(size_t size, char last);
  template <typename Step>
  bool DecideMark(Step& step);
  bool FailNotUtf8(const TextPosition& at, unsigned char byte);

  std::string held_;  // the first bytes, until it is known whether they are a mark
  bool markDecided_ = false;
  Utf8Validator validator_;
  uint64_t offset_ = 0;  // of the next byte
  int64_t line_ = 1;     // line and column of the last character begun
  int64_t column_ = 0;
  bool afterLineFeed_ = false;
  TextPosition characterStart_;      // where the last character begun stands
  unsigned char leadByte_ = 0;       // and its first byte
  std::optional<InputError> fault_;  // the first, which ends the reading
};

template <typename Step>
bool TextInput::FeedBytes(std::string_view chunk, Step& step) {
  if (fault_) return false;
  if (!markDecided_) {
    const size_t take = std::min(chunk.size(), Utf8ByteOrderMark.size() - held_.size());
    held_.append(chunk.substr(0, take));
    chunk.remove_prefix(take);
    if (held_.size() < Utf8ByteOrderMark.size()) return true;
    if (!DecideMark(step)) return false;
  }
  for (const char byte : chunk) {
    if (!Pass(byte, step)) return false;
  }
  return true;
}

template <typename Step, typename Plain>
Result<void> TextInput::Feed(std::string_view chunk, Step&& step, Plain&& plain) {
  if (fault_) return Outcome();
  if (!markDecided_) {
    // The first bytes, and those a byte order mark may still begin, one by one.
    const size_t take = std::min(chunk.size(), Utf8ByteOrderMark.size());
    if (!FeedBytes(chunk.substr(0, take), step)) return Outcome();
    chunk.remove_prefix(take);
  }
  for (size_t at = 0; at < chunk.size();) {
    if (!validator_.InsideCharacter()) {
      if (const size_t taken = plain(chunk.substr(at), Next()); taken > 0) {
        PassPlain(taken, chunk[at + taken - 1]);
        at += taken;
        continue;
      }
    }
    if (!Pass(chunk[at], step)) return Outcome();
    ++at;
  }
  return {};
}

template <typename Step>
bool TextInput::FinishBytes(Step& step) {
  if (fault_) return false;
  if (!markDecided_ && !DecideMark(step)) return false;
  if (validator_.InsideCharacter()) return FailNotUtf8(characterStart_, leadByte_);
  return true;
}

template <typename Step>
bool TextInput::DecideMark(Step& step) {
  markDecided_ = true;
  if (held_ == Utf8ByteOrderMark) {
    offset_ = Utf8ByteOrderMark.size();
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
  if (validator_.InsideCharacter()) {
    // A byte after the first of its character stands where the character does.
    if (validator_.Feed(code) == Utf8Validator::Step::Invalid) {
      return FailNotUtf8(characterStart_, leadByte_);
    }
    ++offset_;
    return step(byte, characterStart_);
  }
  // An ASCII byte is a character by itself; the validator is asked about
  // every other byte. The position is made in place, field by field: one
  // made elsewhere and copied whole would cost the processor a stall a byte
  // (a wide read of narrower writes just made).
  const int64_t line = afterLineFeed_ ? line_ + 1 : line_;
  const int64_t column = afterLineFeed_ ? 1 : column_ + 1;
  if (code >= 0x80 && validator_.Feed(code) == Utf8Validator::Step::Invalid) {
    return FailNotUtf8({offset_, line, column}, code);
  }
  line_ = line;
  column_ = column;
  afterLineFeed_ = code == '\n';
  characterStart_.offset = offset_;
  characterStart_.line = line;
  characterStart_.column = column;
  leadByte_ = code;
  ++offset_;
  return step(byte, characterStart_);
}

inline void TextInput::PassPlain(size_t size, char last) {
  // As Pass leaves it after the last of them, each one column on.
  const TextPosition first = Next();
  line_ = first.line;
  column_ = first.column + static_cast<int64_t>(size) - 1;
  afterLineFeed_ = false;
  characterStart_ = {offset_ + size - 1, line_, column_};
  leadByte_ = static_cast<unsigned char>(last);
  offset_ += size;
}

}  // namespace quorbis
