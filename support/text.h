// Small routines on the program's texts: byte strings in the PC character
// set. Positions count from 1 at every interface here.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace quorbis {

// Where a token lies in its text: 1-based start and length.
struct TokenSpan {
  int start = 1;
  int length = 0;
  bool operator==(const TokenSpan&) const = default;
};

// The n-th token (counted from 1) of `text` split by `delimiter`; two
// delimiters in a row enclose an empty token. Length 0: the n-th token is
// empty, or the text has fewer tokens and start is that of the last one.
// Nothing for an empty delimiter or n < 1.
std::optional<TokenSpan> FindToken(std::string_view text, std::string_view delimiter, int n);

// Position of the last occurrence of `find` in `text`, 0 when there is none;
// an empty `find` is found just after the end of a text that is not empty.
int FindLast(std::string_view text, std::string_view find);

void ReverseText(std::string& text);

// Code 0..255 of the i-th byte, or -1 when i (as unsigned 16-bit) is past the end.
int CharCodeAt(std::string_view text, int i);

std::string IntToText(int16_t value);
std::string LongToText(int32_t value);

// The decimal number the text begins with; blanks, tabs and line feeds are
// skipped anywhere. No number gives 0.
double TextToNumber(std::string_view text);

// Round to the nearest integer, halves to even; nothing when the result does
// not fit the target type (or the value is not a number).
std::optional<int16_t> RoundToInt16(double value);
std::optional<int32_t> RoundToInt32(double value);

// Remove blanks (0x20 only) from both ends, or from the end only.
std::string_view TrimBlanks(std::string_view text);
std::string_view TrimTrailingBlanks(std::string_view text);
// Remove blanks and NUL bytes, in any mix, from the end: what is left of a
// record's text field once its padding is gone. Inline, as a check of the
// largest board trims hundreds of thousands of fields.
inline std::string_view TrimTrailingPadding(std::string_view text) {
  // Eight bytes at a time while they are all blanks or NULs (0x20 or 0x00:
  // no bit but 0x20 set in any of them), as most fields of a board are.
  constexpr uint64_t OnlyBlankBits = 0x2020202020202020ULL;
  while (text.size() >= 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + text.size() - 8, 8);
    if ((word & ~OnlyBlankBits) != 0) break;
    text.remove_suffix(8);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

}  // namespace quorbis
