// Small routines on the program's texts: byte strings in the PC character
// set.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace quorbis {

// How the program reads a number a sysop typed: the decimal number the text
// begins with, blanks, tabs and line feeds skipped anywhere (so "1 2" is
// 12); an exponent may follow (E or D). No number gives 0.
double LeadingNumberSkippingBlanks(std::string_view text);

// Round to the nearest integer, halves to even; nothing when the result does
// not fit the target type (or the value is not a number).
std::optional<int16_t> RoundHalfEvenToInt16(double value);
std::optional<int32_t> RoundHalfEvenToInt32(double value);

// Remove blanks (0x20 only) from both ends, or from the end only.
std::string_view TrimBlanks(std::string_view text);
std::string_view TrimTrailingBlanks(std::string_view text);
// Remove blanks and NUL bytes, in any mix, from the end: what is left of a
// record's text field once its padding is gone. Inline, as a check of the
// largest board trims hundreds of thousands of fields.
inline std::string_view TrimTrailingPadding(std::string_view text) {
  // Eight bytes at a time from the end: a byte is padding when no bit but
  // 0x20 is set in it, and the last byte that is not lies where the word's
  // highest bit left over does (the last eight bytes of a text shorter than
  // a word's multiple overlap those already seen, which are padding).
  constexpr uint64_t Significant = ~0x2020202020202020ULL;
  if constexpr (std::endian::native == std::endian::little) {
    if (text.size() >= 8) {
      for (size_t end = text.size();;) {
        const size_t start = end >= 8 ? end - 8 : 0;
        uint64_t word = 0;
        std::memcpy(&word, text.data() + start, 8);
        if (const uint64_t kept = word & Significant; kept != 0) {
          return text.substr(0, start + 8 - static_cast<size_t>(std::countl_zero(kept)) / 8);
        }
        if (start == 0) return text.substr(0, 0);
        end = start;
      }
    }
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

}  // namespace quorbis
