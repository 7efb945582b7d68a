#include "tools/formats/text_chunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorbis {
namespace {

// Room asked past the capacity keeps the text and gives the room all the
// same; what was written in it counts only up to where it was committed.
TEST(TextChunk, KeepsItsTextWhileItGrowsAndCountsOnlyWhatIsCommitted) {
  TextChunk text(4);
  text.Append("ab");
  std::string expected = "ab";
  for (int n = 0; n < 100; ++n) {
    const std::string piece = std::to_string(n) + ",";
    char* room = text.Room(piece.size() + 16);
    std::memset(room, '?', piece.size() + 16);
    piece.copy(room, piece.size());
    text.Commit(room + piece.size());
    expected += piece;
    ASSERT_EQ(text.text(), expected);
  }
  text.Append("");
  EXPECT_EQ(text.size(), expected.size());
  text.Clear();
  EXPECT_EQ(text.text(), "");
  text.Append("cd");
  EXPECT_EQ(text.text(), "cd");
}

}  // namespace
}  // namespace quorbis
