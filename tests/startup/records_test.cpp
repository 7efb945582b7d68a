/*
 * Checks the table of forum record fields against itself and against bytes built from it, then the
 * parsing of the configuration. The table tests walk ForumFields to show that offsets, item
 * letters and input bounds agree, so an entry changed on its own is likely to fail here. The
 * Config tests follow bytes through ParseConfig, which keeps the blank padding, into
 * BuildForumDataPath, which drops it.
 */
#include "startup/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "common/board_fixture.h"

namespace quorbis {
namespace {

TEST(ForumRecord, FieldsAndReservedBytesTileTheRecordWithoutOverlap) {
  // One counter per byte of the record: a final 0 means a gap between fields, 2 or more an
  // overlap.
  std::vector<int> owner(RecordSize, 0);
  for (const FieldInfo& field : ForumFields) {
    for (int i = field.offset; i < field.offset + field.size; ++i) ++owner[i];
    switch (field.kind) {
      case FieldKind::Text:
      // The byte beyond the width holds the closing NUL.
      case FieldKind::Path: EXPECT_EQ(field.size, field.width + 1) << field.name; break;
      case FieldKind::Flag: EXPECT_EQ(field.size, 2) << field.name; break;
      case FieldKind::Integer: EXPECT_EQ(field.size, 2) << field.name; break;
    }
  }
  for (int i = ReservedOffset; i < ReservedOffset + ReservedSize; ++i) ++owner[i];
  for (int i = 0; i < RecordSize; ++i) EXPECT_EQ(owner[i], 1) << "byte " << i;
}

TEST(ForumRecord, EveryDisplayHasConsecutiveItemLettersFromA) {
  const char last[FieldDisplayCount] = {'P', 'G', 'G', 'B', 'B', 'B'};
  for (int display = 0; display < FieldDisplayCount; ++display) {
    EXPECT_EQ(LastItemLetter(display), last[display]);
    for (char item = 'A'; item <= last[display]; ++item) {
      EXPECT_NE(FindField(display, item), nullptr) << display << item;
    }
    EXPECT_EQ(FindField(display, last[display] + 1), nullptr);
  }
  EXPECT_FALSE(FindField(0, 'O')->changeable);
  EXPECT_FALSE(FindField(1, 'A')->changeable);
  int changeable = 0;
  for (const FieldInfo& field : ForumFields) changeable += field.changeable;
  // The letters above give 16+7+7+2+2+2 = 36 items; less the two fixed ones, 34 remain.
  EXPECT_EQ(changeable, 34);
}

TEST(ForumRecord, IntegerBoundsFitTheirInputWidths) {
  for (const FieldInfo& field : ForumFields) {
    if (field.kind != FieldKind::Integer || !field.changeable) continue;
    // An input width of 3 gives 1000 here, so the bound may be at most 999; a larger one could
    // never be typed.
    int largestTyped = 1;
    for (int i = 0; i < field.inputWidth; ++i) largestTyped *= 10;
    EXPECT_LE(field.bound, largestTyped - 1) << field.name;
    EXPECT_EQ(field.classMask, 2) << field.name;
  }
}

TEST(ForumRecord, ARecordBuiltFieldByFieldReadsBackAtTheTableOffsets) {
  const std::string bytes = testing::RecordBuilder(3)
                                .Text("ForumDirPath", "C:\\ORV\\MSGS")
                                .Flag("AutoReJoin", 'Y')
                                .Integer("MaxMessageLines", 800)
                                .Integer("LevelToJoin", -1)
                                .bytes();
  ASSERT_EQ(bytes.size(), static_cast<size_t>(RecordSize));
  const FieldInfo& dir = *FindFieldNamed("ForumDirPath");
  // 11 characters, 19 blanks and the NUL fill the 31 bytes of the field.
  EXPECT_EQ(bytes.substr(dir.offset, dir.size), "C:\\ORV\\MSGS" + std::string(19, ' ') + '\0');
  EXPECT_EQ(bytes.substr(FindFieldNamed("AutoReJoin")->offset, 2), std::string("Y\0", 2));
  // Integers are stored low byte first: 800 is 0x0320, so 20 comes before 03.
  EXPECT_EQ(bytes.substr(FindFieldNamed("MaxMessageLines")->offset, 2), "\x20\x03");
  EXPECT_EQ(bytes.substr(FindFieldNamed("LevelToJoin")->offset, 2), "\xFF\xFF");
  EXPECT_EQ(bytes.substr(0, 21), "Forum 3" + std::string(13, ' ') + '\0');
}

TEST(Config, ReadsTheThreeFieldsAndTheCountAsUnsigned) {
  const auto config = ParseConfig(testing::MakeConfig("C:\\ORV", "FORUM", 0xFFFF));
  ASSERT_TRUE(config);
  // Read as a signed 16-bit number, this count would come out as -1.
  EXPECT_EQ(config->forumCount, 65535);
  EXPECT_EQ(config->name, "FORUM   ");
  EXPECT_EQ(config->directory, "C:\\ORV" + std::string(19, ' '));
  EXPECT_EQ(BuildForumDataPath(*config), "C:\\ORV\\FORUM.DAT");
  EXPECT_EQ(ParseConfig(testing::MakeConfig("D:\\X", "F", 25))->forumCount, 25);
}

TEST(Config, TooShortToHoldTheFieldsGivesNothing) {
  const std::string full = testing::MakeConfig("C:\\ORV", "FORUM", 3, ConfigMinimumSize);
  EXPECT_TRUE(ParseConfig(full));
  EXPECT_FALSE(ParseConfig(std::string_view(full).substr(0, ConfigMinimumSize - 1)));
  EXPECT_FALSE(ParseConfig(""));
}

TEST(Config, OnlyBlanksAreTrimmedFromThePath) {
  ForumConfig config{"FOR\0UM  ", "C:\\ORV   ", 1};
  // The explicit length of 8 carries the NUL into the string; a plain literal would end at FOR.
  // The NUL and the M after it must then survive into the path, and just the three trailing blanks
  // go.
  config.name = std::string("FOR\0M   ", 8);
  EXPECT_EQ(BuildForumDataPath(config), std::string("C:\\ORV\\FOR\0M.DAT", 16));
}

}  // namespace
}  // namespace quorbis
