/*
 * Draws single forum rows from records built in memory and checks the characters that land in row
 * 10 of a blank screen. Most cases set raw bytes or flags in a record, pass it through a shared
 * drawing helper and cut the wanted cells out of the returned text, so positions here count from 0
 * while screen columns count from 1. The last test leaves drawing aside and pins the order of the
 * fields behind the item letters.
 */
#include "browser/forum_row.h"

#include <gtest/gtest.h>

#include <string>

#include "common/board_fixture.h"

namespace quorbis::testing {
namespace {

// Also checks that drawing leaves the cursor at the start of the next row, so rows can be drawn
// one after another.
std::string DrawnRow(int32_t number, const RecordBuilder& record, int display) {
  Screen screen;
  screen.Locate(10, 1);
  DrawForumRow(screen, number, record.bytes(), display);
  EXPECT_EQ(screen.row(), 11);
  EXPECT_EQ(screen.column(), 1);
  return screen.RowText(10);
}

TEST(ForumRow, IntegersAreSigned16BitInThreeColumns) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  // The low byte comes first: 00 02 is 0x0200, or 512. Strings with a NUL are given a length, as
  // the literal would otherwise end there.
  const Case cases[] = {
      {std::string("\x00\x02", 2), "512"},
      {"\x04\x01", "260"},
      {"\xFF\xFF", " -1"},
      {"\xE8\x03", "000"},  // 1000: only the last three characters fit
      {"\x9D\xFF", "-99"},
      {"\x9C\xFF", "100"},  // -100
      {std::string("\x07\x00", 2), "  7"},
      {std::string("\x00\x80", 2), "768"},  // -32768
  };
  for (const Case& c : cases) {
    RecordBuilder record;
    record.Raw(FindFieldNamed("LevelToJoin")->offset, c.bytes);
    // Number and name take 32 cells and the column before takes 5, hence index 37.
    EXPECT_EQ(DrawnRow(1, record, 1).substr(37, 3), c.shown) << c.shown;
  }
}

TEST(ForumRow, NameIsFollowedByDotsToTwentyThreeColumns) {
  struct Case {
    std::string name;  // as stored in the 20-byte field
    std::string shown;
  };
  // Only trailing blanks give way to dots. A NUL counts as part of the name, so 20 dots follow it.
  const Case cases[] = {
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST..."},
      {"Chess" + std::string(15, ' '), "Chess" + std::string(18, '.')},
      {std::string(20, ' '), std::string(23, '.')},
      {" Lead" + std::string(15, ' '), " Lead" + std::string(18, '.')},  // leading blanks stay
      {std::string("AB\0", 3) + std::string(17, ' '),
       std::string("AB\0", 3) + std::string(20, '.')},
  };
  for (const Case& c : cases) {
    RecordBuilder record;
    record.Raw(0, c.name);
    EXPECT_EQ(DrawnRow(1, record, 0).substr(9, 23), c.shown) << c.name;
  }
}

TEST(ForumRow, NumberIsRightAlignedInSixColumns) {
  const std::pair<int32_t, std::string> cases[] = {
      {1, "      1  "}, {25, "     25  "}, {65535, "  65535  "}, {1234567, " 234567  "}};
  for (const auto& [number, shown] : cases) {
    EXPECT_EQ(DrawnRow(number, RecordBuilder(), 0).substr(0, 9), shown) << number;
  }
}

TEST(ForumRow, FlagAndTextBytesAreShownAsStored) {
  RecordBuilder record;
  record.Flag("AllowHandles", '\x01')
      .Raw(FindFieldNamed("MessageFileName")->offset, std::string("AB\0\xB0    ", 8));
  // Flags stand 3 cells apart from index 32, so the fourth is at 41. In display 4 a 30-cell path
  // and 2 blanks put the file name at 64.
  EXPECT_EQ(DrawnRow(1, record, 0)[32 + 3 * 3], '\x01');
  EXPECT_EQ(DrawnRow(1, record, 4).substr(64, 8), std::string("AB\0\xB0    ", 8));
}

TEST(ForumRow, ColumnsFollowTheItemLettersOfEachDisplay) {
  const std::string expected[6] = {
      "KeepUploadsPrivate KeepUploadsInForum AutoReJoin AllowHandles AllMailPrivate "
      "AllMailPublic NetForum CommentsToMain ShowNewsIfNew CarbonCopies ValidateMsgsTo "
      "AllowEscCodes AllowMsgKill IsForumPublic DelExpMembers MainBoardFiles ",
      "DaysInSubscription LevelToJoin LevelPublicUploads LevelPrivateUploads "
      "LevelReadPrivateMail LevelReadComments MaxMessageLines ",
      "AdditionalTime NumberOfBulletins NumberOfDirectories AdditionalSecurity "
      "ExtendTimeFactor ForumSysopLevel AssistantSysopLevel ",
      "ForumDirPath QuoteCharacter ",
      "GenDirPath MessageFileName ",
      "UploadDirPath SubscriptionDate ",
  };
  for (int d = 0; d < 6; ++d) {
    std::string names;
    for (const ForumField* field : DisplayColumns(d)) names += std::string(field->name) + " ";
    EXPECT_EQ(names, expected[d]) << "display " << d;
  }
}

}  // namespace
}  // namespace quorbis::testing
