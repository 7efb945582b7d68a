/*
 * Writes configuration files of different lengths into a temporary directory and checks each
 * read's result code and its effect on the caller's ForumConfig, with the limit at 615 bytes: 614
 * is too short, 615 and 4096 are read.
 */
#include "startup/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/board_fixture.h"

namespace quorbis::testing {
namespace {

TEST(ConfigFile, ReadsTheFieldsOrSaysWhyNot) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
    ConfigReadResult result;
  };
  const Case cases[] = {
      {"missing", "", ConfigReadResult::Unreadable},
      {"one byte short of the count", MakeConfig("C:\\ORV", "FORUM", 7).substr(0, 614),
       ConfigReadResult::TooShort},
      {"empty", std::string(), ConfigReadResult::TooShort},
      {"just long enough", MakeConfig("C:\\ORV", "FORUM", 7, 615), ConfigReadResult::Read},
      {"longer", MakeConfig("C:\\ORV", "FORUM", 7, 4096), ConfigReadResult::Read},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / ("VIVEDI" + std::to_string(n++) + ".CNF");
    // The expected result decides whether a file exists, so the empty case gets a file of zero
    // bytes while the missing case gets none, although both have empty bytes.
    if (c.result != ConfigReadResult::Unreadable) WriteWholeFile(path, c.bytes);
    ForumConfig config;
    config.forumCount = -1;
    EXPECT_EQ(ReadConfigFile(path, config), c.result);
    if (c.result == ConfigReadResult::Read) {
      EXPECT_EQ(config.forumCount, 7);
      EXPECT_EQ(BuildForumDataPath(config), "C:\\ORV\\FORUM.DAT");
    } else {
      EXPECT_EQ(config.forumCount, -1);  // left as it was
    }
  }
}

}  // namespace
}  // namespace quorbis::testing
