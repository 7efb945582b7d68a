/*
 * Searches, reverses, converts and trims byte strings, keeping no state between calls. FindToken
 * and FindLast both rest on FindFrom, whose positions count from 1 so that 0 can mean not found.
 * TextToNumber gathers a cleaned copy of the number before converting it, and both integer
 * roundings go through RoundTo, which refuses what does not fit.
 */
#include "support/text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quorbis {

namespace {

// 1-based position of `find` in `text` at or after `start`, 0 when none or
// when start lies beyond the end of the text.
int FindFrom(std::string_view text, std::string_view find, int start) {
  // A start just past the end is refused too; FindToken meets it after a trailing delimiter and
  // then gives a last token of length 0.
  if (start < 1 || static_cast<size_t>(start) > text.size()) return 0;
  const size_t at = text.find(find, static_cast<size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  // Exactly one half: 2.5 stays at its even floor 2, 3.5 goes up to 4, and -2.5, with floor -3,
  // goes up to -2.
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

template <typename Int>
std::optional<Int> RoundTo(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = RoundHalfEven(value);
  // Tested after rounding and before the cast, which is undefined out of range: for int16_t,
  // 32767.4 fits but 32767.5 becomes 32768 and gives nothing.
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
    return std::nullopt;
  }
  return static_cast<Int>(rounded);
}

}  // namespace

std::optional<TokenSpan> FindToken(std::string_view text, std::string_view delimiter, int n) {
  if (delimiter.empty() || n <= 0) return std::nullopt;
  TokenSpan token;
  for (int counter = n;;) {
    const int p = FindFrom(text, delimiter, token.start);
    if (--counter == 0) {
      // With no further delimiter the token runs to the end: the second one in "a,b" has start 3
      // and length 3 - 3 + 1 = 1.
      token.length = p != 0 ? p - token.start : static_cast<int>(text.size()) - token.start + 1;
      return token;
    }
    if (p == 0) return token;  // fewer than n tokens
    token.start = p + static_cast<int>(delimiter.size());
  }
}

// The first occurrence in the reversed text is the last one in the text.
int FindLast(std::string_view text, std::string_view find) {
  std::string reversedText(text);
  std::string reversedFind(find);
  ReverseText(reversedText);
  ReverseText(reversedFind);
  const int k = reversedText.empty() ? 0 : FindFrom(reversedText, reversedFind, 1);
  if (k == 0) return 0;
  // Turns the position in the reversed text back: for "bc" in "abcabc", k is 1 and the result 6 -
  // 2 - 1 + 2 = 5.
  return static_cast<int>(text.size()) - static_cast<int>(find.size()) - k + 2;
}

void ReverseText(std::string& text) {
  const size_t length = text.size();
  for (size_t j = 0; j < length / 2; ++j) std::swap(text[j], text[length - 1 - j]);
}

int CharCodeAt(std::string_view text, int i) {
  // Wraps to 16 bits: 65537 reads the first byte, and 65536 becomes 0, which gives -1.
  const auto position = static_cast<uint16_t>(i);
  if (position == 0 || position > text.size()) return -1;
  return static_cast<uint8_t>(text[position - 1]);
}

std::string IntToText(int16_t value) { return std::to_string(value); }
std::string LongToText(int32_t value) { return std::to_string(value); }

double TextToNumber(std::string_view text) {
  // Collect the number's characters without the skipped ones, then convert
  // (from_chars: independent of the locale's decimal point).
  std::string number;
  size_t i = 0;
  // Moves i past skipped characters, so that text[i] is the character just returned; the NUL given
  // at the end passes none of the tests below.
  auto peek = [&]() -> char {
    while (i < text.size() && IsSkipped(text[i])) ++i;
    return i < text.size() ? text[i] : '\0';
  };
  bool negative = false;
  if (const char c = peek(); c == '+' || c == '-') {
    // The sign stays out of `number`, as from_chars accepts no plus, and is applied at the return.
    negative = c == '-';
    ++i;
  }
  int integerDigits = 0;  // significant digits before the point
  bool anyDigit = false;
  while (IsDigit(peek())) {
    if (integerDigits > 0 || text[i] != '0') ++integerDigits;
    number += text[i++];
    anyDigit = true;
  }
  if (peek() == '.') {
    number += text[i++];
    while (IsDigit(peek())) {
      number += text[i++];
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0;
  long exponent = 0;
  if (const char c = peek(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    const size_t mark = i++;
    std::string digits;
    bool exponentNegative = false;
    if (const char s = peek(); s == '+' || s == '-') {
      exponentNegative = s == '-';
      ++i;
    }
    while (IsDigit(peek())) digits += text[i++];
    // A letter without digits adds nothing to `number`: "12E" reads as 12.
    if (digits.empty()) {
      i = mark;
    } else {
      number += 'e';
      number += exponentNegative ? '-' : '+';
      number += digits;
      // Capped so that stol cannot overflow; `number` still holds the digits in full.
      exponent = digits.size() > 6 ? 999999 : std::stol(digits);
      if (exponentNegative) exponent = -exponent;
    }
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too large becomes infinite, too small becomes zero.
    value = integerDigits + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

std::optional<int16_t> RoundToInt16(double value) { return RoundTo<int16_t>(value); }
std::optional<int32_t> RoundToInt32(double value) { return RoundTo<int32_t>(value); }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return TrimTrailingBlanks(text);
}

// The result points into the caller's bytes and is valid only as long as they are.
std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace quorbis
