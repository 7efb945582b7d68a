// Text helpers on arbitrary bytes. Input: n (2 bytes, little-endian, signed),
// a byte whose value mod 4 is the delimiter's length, the delimiter, then the
// text. The delimiter is also the text FindLast looks for.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invariant.h"
#include "support/text.h"

namespace {

using quorbis::FindLast;
using quorbis::FindToken;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Token starts (1-based) and lengths of `text` split by `delimiter`, scanning
// left to right; a delimiter at the end leaves an empty last token.
struct Token {
  int start, length;
};
std::vector<Token> SplitModel(std::string_view text, std::string_view delimiter) {
  std::vector<Token> tokens;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(delimiter, from);
    if (at == std::string_view::npos || from >= text.size()) {
      tokens.push_back({static_cast<int>(from) + 1, static_cast<int>(text.size() - from)});
      return tokens;
    }
    tokens.push_back({static_cast<int>(from) + 1, static_cast<int>(at - from)});
    from = at + delimiter.size();
  }
}

void CheckFindToken(std::string_view text, std::string_view delimiter, int n) {
  const std::optional<quorbis::TokenSpan> token = FindToken(text, delimiter, n);
  if (delimiter.empty() || n <= 0) {
    FUZZ_REQUIRE(!token);
    return;
  }
  FUZZ_REQUIRE(token.has_value());
  const int start = token->start, length = token->length;
  const int size = static_cast<int>(text.size());
  FUZZ_REQUIRE(start >= 1 && start <= size + 1);
  FUZZ_REQUIRE(length >= 0 && start + length - 1 <= size);
  FUZZ_REQUIRE(text.substr(start - 1, length).find(delimiter) == std::string_view::npos);
  // Past the last token: length 0 and start at the beginning of the last one.
  const std::vector<Token> tokens = SplitModel(text, delimiter);
  const Token expected =
      static_cast<size_t>(n) <= tokens.size() ? tokens[n - 1] : Token{tokens.back().start, 0};
  FUZZ_REQUIRE(start == expected.start && length == expected.length);
}

void CheckFindLast(std::string_view text, std::string_view find) {
  const int position = FindLast(text, find);
  if (text.empty()) {
    FUZZ_REQUIRE(position == 0);
    return;
  }
  if (position == 0) {
    FUZZ_REQUIRE(text.find(find) == std::string_view::npos);
    return;
  }
  FUZZ_REQUIRE(position >= 1 && static_cast<size_t>(position) <= text.size() + 1);
  FUZZ_REQUIRE(text.substr(position - 1, find.size()) == find);
  // No occurrence starts after it.
  FUZZ_REQUIRE(text.find(find, static_cast<size_t>(position)) == std::string_view::npos);
}

void CheckRounding(double value) {
  if (const auto r = quorbis::RoundToInt16(value)) {
    const double error = std::fabs(*r - value);
    FUZZ_REQUIRE(error < 0.5 || (error == 0.5 && *r % 2 == 0));
  } else {
    FUZZ_REQUIRE(!std::isfinite(value) || value < -32768.5 || value >= 32767.5);
  }
  if (const auto r = quorbis::RoundToInt32(value)) {
    const double error = std::fabs(*r - value);
    FUZZ_REQUIRE(error < 0.5 || (error == 0.5 && *r % 2 == 0));
  } else {
    FUZZ_REQUIRE(!std::isfinite(value) || value < -2147483648.5 || value >= 2147483647.5);
  }
}

void CheckTextToNumber(std::string_view text) {
  const double value = quorbis::TextToNumber(text);
  FUZZ_REQUIRE(!std::isnan(value));

  // Blanks, tabs and line feeds are skipped anywhere: without them the value is the same.
  std::string bare;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') bare += c;
  }
  FUZZ_REQUIRE(quorbis::TextToNumber(bare) == value);

  size_t i = bare.empty() || (bare[0] != '+' && bare[0] != '-') ? 0 : 1;
  const bool negative = i == 1 && bare[0] == '-';
  const bool begins =
      i < bare.size() &&
      (IsDigit(bare[i]) || (bare[i] == '.' && i + 1 < bare.size() && IsDigit(bare[i + 1])));
  if (!begins) {
    FUZZ_REQUIRE(value == 0);
    return;
  }
  // A plain integer of up to 15 digits is read exactly.
  int64_t integer = 0;
  size_t digits = 0;
  for (; i < bare.size() && IsDigit(bare[i]) && digits < 16; ++i, ++digits) {
    integer = integer * 10 + (bare[i] - '0');
  }
  const bool plain = i == bare.size() ||
                     std::string_view(".0123456789eEdD").find(bare[i]) == std::string_view::npos;
  if (digits >= 1 && digits <= 15 && plain) {
    FUZZ_REQUIRE(value == static_cast<double>(negative ? -integer : integer));
  }
  CheckRounding(value);
}

void CheckCharCodeAt(std::string_view text, int16_t i) {
  const int code = quorbis::CharCodeAt(text, i);
  const auto position = static_cast<uint16_t>(i);
  if (position > text.size()) {
    FUZZ_REQUIRE(code == -1);
  } else if (position >= 1) {
    FUZZ_REQUIRE(code == static_cast<uint8_t>(text[position - 1]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto byte = [&](size_t k) { return k < input.size() ? static_cast<uint8_t>(input[k]) : 0; };
  const auto n = static_cast<int16_t>(byte(0) | (byte(1) << 8));
  const size_t delimiterLength = byte(2) % 4;
  const std::string_view rest = input.substr(std::min<size_t>(3, input.size()));
  const std::string_view delimiter = rest.substr(0, delimiterLength);
  const std::string_view text = rest.substr(delimiter.size());

  CheckFindToken(text, delimiter, n);
  CheckFindLast(text, delimiter);
  CheckTextToNumber(text);
  CheckCharCodeAt(text, n);
  return 0;
}
