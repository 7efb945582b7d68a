/*
 * Checks how ParseSelection turns a typed selection into forum numbers, bounded by the board's
 * forum count, and how it words a refusal. Accepted selections are compared through Numbers, Count
 * and Contains. Refused ones are judged by their message and by an optional third argument, which
 * tells text that is not digits from the other refusals.
 */
#include "tools/commands/forum_selection.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace quorbis {
namespace {

// Both ends are included, so 3 to 7 gives 7 - 3 + 1 = 5 numbers. The last must not lie below the
// first, since the size is computed before the cast to an unsigned type.
std::vector<int32_t> Span(int32_t first, int32_t last) {
  std::vector<int32_t> numbers(static_cast<size_t>(last - first + 1));
  std::iota(numbers.begin(), numbers.end(), first);
  return numbers;
}

TEST(ParseSelection, ReadsNumbersListsAndRanges) {
  // The result is a set in ascending order however it was typed: "5,1" gives 1 and 5, and "3,3"
  // gives 3 with a count of 1. Leading zeros are accepted, and the word all is read in either
  // case.
  const std::pair<std::string_view, std::vector<int32_t>> cases[] = {
      {"3", {3}},      {"25", {25}},         {"007", {7}},         {"1,3,5", {1, 3, 5}},
      {"5,1", {1, 5}}, {"3,3", {3}},         {"3-7", Span(3, 7)},  {"1-25", Span(1, 25)},
      {"5-5", {5}},    {"all", Span(1, 25)}, {"ALL", Span(1, 25)}, {"All", Span(1, 25)},
  };
  for (const auto& [text, numbers] : cases) {
    const auto parsed = ParseSelection(text, 25);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error().what;
    EXPECT_EQ(parsed->Numbers(), numbers) << text;
    EXPECT_EQ(parsed->Count(), static_cast<int32_t>(numbers.size())) << text;
  }
}

TEST(ParseSelection, RefusesWhatTheCommandLineWouldDropSilently) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"",
       "the selection is empty; give a forum number (7), a list (1,5,9), a range (3-12) or all"},
      {"  ",
       "the selection is empty; give a forum number (7), a list (1,5,9), a range (3-12) or all"},
      {"0", "there is no forum 0; the board's forums are 1 to 25"},
      {"26", "there is no forum 26; the board's forums are 1 to 25"},
      {"X", "\"X\" is not a forum number; write it in digits"},
      {"P5", "\"P5\" is not a forum number; write it in digits"},
      {"5P", "\"5P\" is not a forum number; write it in digits"},
      {"1E", "\"1E\" is not a forum number; write it in digits"},
      {".", "\".\" is not a forum number; write it in digits"},
      {"1..2", "\"1..2\" is not a forum number; write it in digits"},
      {"alle", "\"alle\" is not a forum number; write it in digits"},
      {"1,,3", "item 2 of the list \"1,,3\" is empty"},
      {",3", "item 1 of the list \",3\" is empty"},
      {"3,", "item 2 of the list \"3,\" is empty"},
      {"1, ,3", "item 2 of the list \"1, ,3\" is empty"},
      {",", "item 1 of the list \",\" is empty"},
      {"1,99", "there is no forum 99; the board's forums are 1 to 25"},
      {"1,x", "\"x\" is not a forum number; write it in digits"},
      {"7-3", "the range \"7-3\" runs backwards; write 3-7"},
      {"3-", "the range \"3-\" has no last forum"},
      {"-3", "the range \"-3\" has no first forum"},
      {"-", "the range \"-\" has no first forum"},
      {"1-5-9", "the range \"1-5-9\" has more than one dash"},
      {"20-30", "there is no forum 30; the board's forums are 1 to 25"},
      {"0-3", "there is no forum 0; the board's forums are 1 to 25"},
      {"A-3", "\"A\" is not a forum number; write it in digits"},
      {"1-99999999999", "there is no forum 99999999999; the board's forums are 1 to 25"},
      {"1,2-5", "\"1,2-5\" is both a list and a range; give one or the other"},
      {"\x1B[2J", "\"\\u001B[2J\" is not a forum number; write it in digits"},
  };
  for (const auto& [text, message] : cases) {
    // Starts as true, so the cases that expect false also show that the parser writes the flag on
    // a refusal.
    bool notANumber = true;
    const auto parsed = ParseSelection(text, 25, notANumber);
    EXPECT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error().what, message);
    EXPECT_EQ(notANumber, message.ends_with("in digits")) << text;
  }
}

// What the list screen's command line would read as a number (and round) is
// most likely a slip in a script: only digits make a forum number here.
TEST(ParseSelection, AForumNumberIsDigitsAlone) {
  for (const std::string_view text :
       {"1e1",      "1E1",     "1d1",   "2.5",     "3.5",     "5.",   ".9E1",  "+3",
        " 4",       "4 ",      " 7 ",   "1 2",     "0.5",     "25.2", "1e400", "1, 3",
        "1.5,24.5", " 3 - 7 ", "0.6-3", "20-25.4", "24.5-25", "0x3"}) {
    // Starts as false here, the opposite of the test above, so that true can only come from the
    // parser.
    bool notANumber = false;
    const auto parsed = ParseSelection(text, 25, notANumber);
    EXPECT_FALSE(parsed) << text;
    EXPECT_TRUE(notANumber) << text;
    EXPECT_TRUE(parsed.error().what.ends_with(" is not a forum number; write it in digits"))
        << text;
  }
  EXPECT_EQ(ParseSelection("1-+3", 25).error().what,
            "\"+3\" is not a forum number; write it in digits");
}

TEST(ParseSelection, TellsABoardOfNoneOrOneForumApart) {
  EXPECT_EQ(ParseSelection("1", 0).error().what, "there is no forum 1; the board has no forums");
  EXPECT_EQ(ParseSelection("2", 1).error().what, "there is no forum 2; the board has only forum 1");
  // On a board without forums, all is a valid selection that happens to be empty, whereas a number
  // is refused.
  const auto none = ParseSelection("all", 0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Count(), 0);
}

TEST(ForumSelection, HoldsTheLargestBoard) {
  const auto all = ParseSelection("all", 65535);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->Count(), 65535);
  EXPECT_EQ(all->Numbers(), Span(1, 65535));
  EXPECT_EQ(ParseSelection("1-65535", 65535)->Count(), 65535);
  EXPECT_FALSE(ParseSelection("65536", 65535));

  const auto some = ParseSelection("2,65535", 65535);
  ASSERT_TRUE(some);
  // The probes lie outside the board on both sides, at -1, 0 and 65536, and right beside the
  // chosen forums 2 and 65535. Numbers the board cannot have are simply answered with false.
  for (const int32_t forum : {-1, 0, 1, 3, 65534, 65536}) EXPECT_FALSE(some->Contains(forum));
  EXPECT_TRUE(some->Contains(2));
  EXPECT_TRUE(some->Contains(65535));
}

}  // namespace
}  // namespace quorbis
