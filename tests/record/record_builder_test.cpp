// The records the tests build are laid out as the record layer says.
#include <gtest/gtest.h>

#include "common/board_fixture.h"

namespace quorbis {
namespace {

TEST(RecordBuilder, ARecordBuiltFieldByFieldReadsBackAtTheTableOffsets) {
  const std::string bytes = testing::RecordBuilder(3)
                                .Text("ForumDirPath", "C:\\ORV\\MSGS")
                                .Flag("AutoReJoin", 'Y')
                                .Integer("MaxMessageLines", 800)
                                .Integer("LevelToJoin", -1)
                                .bytes();
  ASSERT_EQ(bytes.size(), static_cast<size_t>(RecordSize));
  const ForumField& dir = *FindFieldNamed("ForumDirPath");
  // Eleven characters and 19 blanks make the width of 30, and the NUL after them makes 31 bytes.
  EXPECT_EQ(bytes.substr(dir.offset, dir.size), "C:\\ORV\\MSGS" + std::string(19, ' ') + '\0');
  // The length of 2 keeps the NUL, which a plain literal would lose.
  EXPECT_EQ(bytes.substr(FindFieldNamed("AutoReJoin")->offset, 2), std::string("Y\0", 2));
  // 800 is 0x0320, stored low byte first as 20 03.
  EXPECT_EQ(bytes.substr(FindFieldNamed("MaxMessageLines")->offset, 2), "\x20\x03");
  EXPECT_EQ(bytes.substr(FindFieldNamed("LevelToJoin")->offset, 2), "\xFF\xFF");
  // No call sets the name: it comes from the 3 given to the constructor, 7 characters padded to
  // 20.
  EXPECT_EQ(bytes.substr(0, 21), "Forum 3" + std::string(13, ' ') + '\0');
}

}  // namespace
}  // namespace quorbis
