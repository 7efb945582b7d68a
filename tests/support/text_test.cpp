/*
 * Holds the text helpers to tables of inputs and exact results. The first tests read a number from
 * the front of a string, the next rounds doubles into 16 and 32 bits, and the last ones trim
 * padding. The tests share no state, so they can run in any order.
 */
#include "support/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorbis {
namespace {

TEST(LeadingNumberSkippingBlanks, ReadsTheLeadingNumber) {
  // Blanks, tabs and line ends are skipped even between digits, so "1\t2\n3" reads as 123. E, e
  // and D start an exponent, but one without digits is left out: "1E+" gives 1. Text with no
  // number in front gives 0.
  const std::pair<std::string_view, double> cases[] = {
      {"12", 12},       {"1 2", 12},   {"5P", 5},    {"P5", 0},    {"", 0},       {"2.5", 2.5},
      {" -3", -3},      {"- 3", -3},   {"+4", 4},    {".5", 0.5},  {".", 0},      {"-", 0},
      {"1\t2\n3", 123}, {"1E2", 100},  {"1e2", 100}, {"1D2", 100}, {"2E-1", 0.2}, {"1E", 1},
      {"1E+", 1},       {"3-7", 3},    {"1,3", 1},   {"0x1F", 0},  {"&H10", 0},   {"1.2.3", 1.2},
      {"007", 7},       {"1e-400", 0},
  };
  for (auto [text, value] : cases)
    EXPECT_DOUBLE_EQ(LeadingNumberSkippingBlanks(text), value) << text;
}

TEST(LeadingNumberSkippingBlanks, NumbersBeyondADoubleAreInfinite) {
  EXPECT_EQ(LeadingNumberSkippingBlanks("1E400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(LeadingNumberSkippingBlanks("-9E999999999"), -std::numeric_limits<double>::infinity());
  // Here the 400 digits overflow by themselves, with no exponent.
  EXPECT_EQ(LeadingNumberSkippingBlanks(std::string(400, '9')),
            std::numeric_limits<double>::infinity());
}

TEST(Rounding, HalvesGoToEvenAndOutOfRangeIsReported) {
  EXPECT_EQ(RoundHalfEvenToInt16(2.5), 2);
  EXPECT_EQ(RoundHalfEvenToInt16(3.5), 4);
  EXPECT_EQ(RoundHalfEvenToInt16(-2.5), -2);
  EXPECT_EQ(RoundHalfEvenToInt16(2.4999), 2);
  // The range applies to the rounded value: 32767.4 becomes 32767 and fits, while the tie 32767.5
  // goes to the even 32768 and does not.
  EXPECT_EQ(RoundHalfEvenToInt16(32767.4), 32767);
  EXPECT_EQ(RoundHalfEvenToInt16(-32768.5), -32768);
  EXPECT_EQ(RoundHalfEvenToInt16(32767.5), std::nullopt);
  EXPECT_EQ(RoundHalfEvenToInt16(1e9), std::nullopt);
  EXPECT_EQ(RoundHalfEvenToInt32(2147483647.0), 2147483647);
  EXPECT_EQ(RoundHalfEvenToInt32(2147483648.0), std::nullopt);
  EXPECT_EQ(RoundHalfEvenToInt32(std::numeric_limits<double>::infinity()), std::nullopt);
  EXPECT_EQ(RoundHalfEvenToInt32(std::nan("")), std::nullopt);
}

TEST(Trim, RemovesBlanksOnly) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  // A tab is no blank here, though the number reader skips it.
  EXPECT_EQ(TrimBlanks("\ta "), "\ta");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimTrailingBlanks(" a "), " a");
}

TEST(Trim, PaddingIsBlanksAndNulsInAnyMixAtTheEnd) {
  using namespace std::string_literals;
  EXPECT_EQ(TrimTrailingPadding(""), "");
  EXPECT_EQ(TrimTrailingPadding(" \0 \0"s), "");
  EXPECT_EQ(TrimTrailingPadding("a\0b"s + std::string(17, ' ')), "a\0b"s);
  // Every length around the eight-byte steps, the text's last byte anywhere
  // and any byte that is not padding, even one with the blank's bit.
  for (const char last : {'x', '\x01', '\x21', '\x60', '\xA0', '\xFF'}) {
    for (size_t text = 0; text <= 20; ++text) {
      for (size_t padding = 0; padding <= 20; ++padding) {
        std::string field(text, 'x');
        if (text > 0) field.back() = last;
        // The padding runs NUL, blank, blank and over again, so it ends in either kind.
        for (size_t i = 0; i < padding; ++i) field += i % 3 == 0 ? '\0' : ' ';
        EXPECT_EQ(TrimTrailingPadding(field).size(), text) << text << " + " << padding;
      }
    }
  }
  // Bytes with the blank's bit and others are text, not padding.
  EXPECT_EQ(TrimTrailingPadding(std::string(9, '\x60')).size(), 9u);
  // The last eight bytes are one of text and seven blanks, so 9 of the 16 stay.
  EXPECT_EQ(TrimTrailingPadding("abcdefgh\x01       "s).size(), 9u);
}

}  // namespace
}  // namespace quorbis
