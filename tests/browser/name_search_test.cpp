/*
 * Checks the lookup of forums by a piece of their name in three steps. Single names come first, to
 * pin which bytes count as equal. The search then runs over a working copy of 600 generated
 * records, built anew for each test, whose lower case "needle" must be found by an upper case
 * text. The table of listed names is tested last, with no file behind it.
 */
#include "browser/name_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/forum_name_table.h"
#include "common/board_fixture.h"
#include "common/work_copy.h"
#include "support/work_file.h"

namespace quorbis::testing {
namespace {

// Brings a name to the table's full width, cutting a longer one; the fill tells blank padding from
// NULs.
std::string Field(std::string name, char fill = ' ') {
  name.resize(ForumNameTable::NameSize, fill);
  return name;
}

TEST(NameHolds, LettersAToZMatchInEitherCaseEveryOtherByteOnlyItself) {
  struct Case {
    std::string name;
    std::string text;
    bool holds;
  };
  // { and [ are 0x7B and 0x5B, which differ by 0x20 just as a and A do, so masking that bit
  // without checking for a letter would make them equal.
  const Case cases[] = {
      {Field("Pascal Corner"), "PASCAL", true},
      {Field("PASCAL CORNER"), "pascal", true},
      {Field("Pascal Corner"), "LCO", false},  // the blank is part of the name
      {Field("Sci-Fi, Fantasy"), "SCI-FI", true},
      {Field("Sci-Fi, Fantasy"), "FI,", true},
      {Field("Sci-Fi, Fantasy"), ",", true},
      {Field("Caf\x82 Soci\x82t\x82"), "CAF\x82", true},
      {Field("Caf\x82 Soci\x82t\x82"), "CAF\x90", false},  // no folding beyond A-Z
      // Bytes that differ from letters by the case bit are not letters.
      {Field("{Sysop}"), "[SYSOP]", false},
      {Field("@Home"), "`HOME", false},
      {Field("ABCDEFGHIJKLMNOPQRST"), "abcdefghijklmnopqrst", true},
      {Field("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOPQRSTU", false},
      {Field(""), "A", false},
      {Field("", '\0'), "A", false},
      {Field("", '\0'), "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameHolds(c.name, c.text), c.holds) << "'" << c.name << "' holds '" << c.text << "'";
  }
}

// 600 records named "Forum n", NEEDLE in a few of them around the edges of
// the reads, ONLYFIVE in forum 5; the board may configure more forums than
// the file holds.
class NameSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string data;
    for (int n = 1; n <= 600; ++n) {
      RecordBuilder record(n);
      if (n == 5) record.Text("ForumName", "OnlyFive Needle");
      // 256 and 257 lie on both sides of a multiple of 256, 513 is the first after 512, and 600 is
      // the last record of the file.
      if (n == 256 || n == 257 || n == 513 || n == 600) {
        record.Text("ForumName", "needle " + std::to_string(n));
      }
      data += record.bytes();
    }
    workFile_ = WorkCopyHolding(dir_.path(), "TMPFORUM.DAT", data, RecordSize);
  }

  TempDir dir_;
  WorkFile workFile_;
};

TEST_F(NameSearchTest, FindsFromTheForumGivenOnAndWrapsPastTheLast) {
  const NameSearch search(workFile_, 600);
  struct Case {
    int32_t from;
    std::string text;
    std::optional<int32_t> found;
  };
  // The starting forum itself counts, so 257 finds 257, and asking for the match after it takes
  // 258. From 300, ONLYFIVE runs on to 600 and wraps to 5.
  const Case cases[] = {
      {1, "NEEDLE", 5},      {6, "NEEDLE", 256},           {257, "NEEDLE", 257},
      {258, "NEEDLE", 513},  {514, "NEEDLE", 600},         {600, "NEEDLE", 600},
      {300, "ONLYFIVE", 5},  {5, "ONLYFIVE", 5},           {6, "ONLYFIVE", 5},
      {1, "FORUM 599", 599}, {1, "NOWHERE", std::nullopt}, {0, "NEEDLE", 5},
      {601, "NEEDLE", 5},  // outside the board: from the first forum
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search.FindFrom(c.from, c.text), c.found) << c.text << " from " << c.from;
  }
}

TEST_F(NameSearchTest, ForumsPastTheEndOfTheWorkingCopyHaveEmptyNames) {
  const NameSearch search(workFile_, 1000);
  EXPECT_EQ(search.FindFrom(700, "NEEDLE"), 5);
  // Forums 601 to 1000 have no record and so not even a default name; FORUM passes over them and
  // wraps to 1.
  EXPECT_EQ(search.FindFrom(601, "FORUM"), 1);
  std::vector<int32_t> found;
  EXPECT_EQ(search.ForEachHolding("NEEDLE", [&](int32_t forum) { found.push_back(forum); }), 5);
  EXPECT_EQ(found, (std::vector<int32_t>{5, 256, 257, 513, 600}));
  EXPECT_EQ(search.ForEachHolding("NOWHERE", [](int32_t) { FAIL(); }), 0);
}

TEST(ForumNameTable, ANameIsEmptyUntilItsForumIsListed) {
  ForumNameTable names(65535);
  EXPECT_EQ(names.forumCount(), 65535);
  EXPECT_EQ(names[1], "");
  EXPECT_EQ(names[65535], "");
  names.Set(65535, Field("Last"));
  // A name of NULs is kept as given and differs from the empty string of a forum not yet listed.
  names.Set(7, Field("", '\0'));
  EXPECT_EQ(names[65535], Field("Last"));
  EXPECT_EQ(names[7], Field("", '\0'));
  EXPECT_EQ(names[6], "");
  names.Set(65535, Field("Listed Again"));
  EXPECT_EQ(names[65535], Field("Listed Again"));
  EXPECT_THROW(names[0], std::out_of_range);
  EXPECT_THROW(names.Set(65536, "X"), std::out_of_range);
  // A name one byte too long is refused, not cut.
  EXPECT_THROW(names.Set(1, Field("") + "X"), std::invalid_argument);
}

}  // namespace
}  // namespace quorbis::testing
