/*
 * Reads a number out of loosely typed text, rounds doubles to integers and trims blanks. The
 * reader gathers the number's characters in one pass from left to right, converts them in one call
 * and applies the sign last. Both integer roundings go through one template. The trims return
 * views into the caller's text, which must outlive them.
 */
#include "support/text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quorbis {

namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  // An exact half: 2.5 has the even floor 2 and gives 2, -1.5 has the floor -2 and gives -2.
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

template <typename Int>
std::optional<Int> RoundTo(double value) {
  // A NaN would pass both range comparisons below, and its cast would be undefined.
  if (!std::isfinite(value)) return std::nullopt;
  // Rounded before the range test: for int16_t, 32767.5 becomes 32768 and is refused, while
  // -32768.5 becomes -32768 and fits.
  const double rounded = RoundHalfEven(value);
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
    return std::nullopt;
  }
  return static_cast<Int>(rounded);
}

}  // namespace

double LeadingNumberSkippingBlanks(std::string_view text) {
  // Collect the number's characters without the skipped ones, then convert
  // (from_chars: independent of the locale's decimal point).
  std::string number;
  size_t i = 0;
  // Moves i past the blanks, so that text[i] is the character just returned; the '\0' at the end
  // stops the digit loops.
  auto peek = [&]() -> char {
    while (i < text.size() && IsSkipped(text[i])) ++i;
    return i < text.size() ? text[i] : '\0';
  };
  bool negative = false;
  if (const char c = peek(); c == '+' || c == '-') {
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
    if (digits.empty()) {
      i = mark;
    } else {
      number += 'e';
      number += exponentNegative ? '-' : '+';
      number += digits;
      // Used only to tell overflow from underflow below; the cap keeps std::stol within range.
      exponent = digits.size() > 6 ? 999999 : std::stol(digits);
      if (exponentNegative) exponent = -exponent;
    }
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  // from_chars leaves the value unset here: 1e400 gives 1 + 400, so infinity; 0.1e-400 gives 0 -
  // 400, so zero.
  if (error == std::errc::result_out_of_range) {
    // Too large becomes infinite, too small becomes zero.
    value = integerDigits + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

std::optional<int16_t> RoundHalfEvenToInt16(double value) { return RoundTo<int16_t>(value); }
std::optional<int32_t> RoundHalfEvenToInt32(double value) { return RoundTo<int32_t>(value); }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return TrimTrailingBlanks(text);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace quorbis
