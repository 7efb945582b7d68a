// The reading and rounding of typed numbers on arbitrary bytes. Input: three
// bytes, the third of which mod 4 says how many more to skip (the layout of
// the corpus), then the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "invariant.h"
#include "support/text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void CheckRounding(double value) {
  if (const auto r = quorbis::RoundHalfEvenToInt16(value)) {
    const double error = std::fabs(*r - value);
    FUZZ_REQUIRE(error < 0.5 || (error == 0.5 && *r % 2 == 0));
  } else {
    FUZZ_REQUIRE(!std::isfinite(value) || value < -32768.5 || value >= 32767.5);
  }
  if (const auto r = quorbis::RoundHalfEvenToInt32(value)) {
    const double error = std::fabs(*r - value);
    FUZZ_REQUIRE(error < 0.5 || (error == 0.5 && *r % 2 == 0));
  } else {
    FUZZ_REQUIRE(!std::isfinite(value) || value < -2147483648.5 || value >= 2147483647.5);
  }
}

void CheckLeadingNumber(std::string_view text) {
  const double value = quorbis::LeadingNumberSkippingBlanks(text);
  FUZZ_REQUIRE(!std::isnan(value));

  // Blanks, tabs and line feeds are skipped anywhere: without them the value is the same.
  std::string bare;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') bare += c;
  }
  FUZZ_REQUIRE(quorbis::LeadingNumberSkippingBlanks(bare) == value);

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto byte = [&](size_t k) { return k < input.size() ? static_cast<uint8_t>(input[k]) : 0; };
  const size_t skippedLength = byte(2) % 4;
  const std::string_view rest = input.substr(std::min<size_t>(3, input.size()));
  const std::string_view text = rest.substr(std::min(skippedLength, rest.size()));

  CheckLeadingNumber(text);
  return 0;
}
