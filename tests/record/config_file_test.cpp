/*
 * Checks the configuration reader at two levels: parsing bytes already in memory, and reading them
 * through a descriptor. Parsing needs at least ConfigMinimumSize bytes and keeps the fields'
 * padding, which is trimmed only when the forum data path is built. Reading separates a file that
 * is too short, code 0, from one that cannot be read, which carries an errno; anything but a
 * regular file counts as the latter.
 */
#include "record/config_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/board_fixture.h"

namespace quorbis {
namespace {

using namespace std::string_view_literals;

using testing::MakeConfig;

TEST(ConfigReader, ParsesTheThreeFieldsAndTheCountAsUnsigned) {
  const Result<ForumConfig> config = ParseConfig(MakeConfig("C:\\ORV", "FORUM", 0xFFFF));
  ASSERT_TRUE(config);
  // As a signed 16-bit number 0xFFFF would be -1.
  EXPECT_EQ(config->forumCount, 65535);
  EXPECT_EQ(config->name, "FORUM   ");
  // Six characters and 19 blanks: the directory comes back at its full 25 bytes, padding included.
  EXPECT_EQ(config->directory, "C:\\ORV" + std::string(19, ' '));
  EXPECT_EQ(BuildForumDataPath(*config), "C:\\ORV\\FORUM.DAT");
  EXPECT_EQ(ParseConfig(MakeConfig("D:\\X", "F", 25, ConfigMinimumSize))->forumCount, 25);
  EXPECT_FALSE(ParseConfig(MakeConfig("D:\\X", "F", 25, ConfigMinimumSize - 1)));
  EXPECT_FALSE(ParseConfig(""));
}

TEST(ConfigReader, OnlyBlanksAreTrimmedFromThePath) {
  // The length 8 is given because a plain C string would end at the NUL. Trimming drops the blanks
  // at each end but stops at the tab, which also keeps the blank before it; the NUL inside the
  // name stays.
  const ForumConfig config{std::string("FOR\0M   ", 8), "C:\\ORV \t  ", 1};
  EXPECT_EQ(BuildForumDataPath(config), "C:\\ORV \t\\FOR\0M.DAT"sv);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// What a read gave: the configuration, a file too short (code 0), or one
// that cannot be read (its errno).
enum class ConfigReadResult { Read, Unreadable, TooShort };
ConfigReadResult ResultOf(const Result<ForumConfig>& read) {
  // Success is asked first, as the code has a meaning here only for a failure.
  if (read) return ConfigReadResult::Read;
  return read.code() == 0 ? ConfigReadResult::TooShort : ConfigReadResult::Unreadable;
}

TEST(ConfigReader, ReadsARegularFileFromItsStartOrSaysWhyNot) {
  struct Case {
    const char* what;
    std::string bytes;
    ConfigReadResult result;
  };
  const Case cases[] = {
      {"empty", "", ConfigReadResult::TooShort},
      {"one byte short of the count", MakeConfig("C:\\ORV", "FORUM", 7, ConfigMinimumSize - 1),
       ConfigReadResult::TooShort},
      {"just long enough", MakeConfig("C:\\ORV", "FORUM", 7, ConfigMinimumSize),
       ConfigReadResult::Read},
      {"longer", MakeConfig("C:\\ORV", "FORUM", 7, 4096), ConfigReadResult::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    ASSERT_TRUE(file);
    // The descriptor still belongs to the stream, which closes it. Writing to it directly passes
    // by the stream's buffer, so the bytes are in the file without a flush.
    const int fd = fileno(file.get());
    ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    // The descriptor's offset is at the end now: the reader reads from the start anyway.
    const Result<ForumConfig> read = ReadConfig(fd);
    EXPECT_EQ(ResultOf(read), c.result);
    if (c.result == ConfigReadResult::Read) {
      EXPECT_EQ(read->forumCount, 7);
      EXPECT_EQ(BuildForumDataPath(*read), "C:\\ORV\\FORUM.DAT");
    }
  }
}

TEST(ConfigReader, ARegularFileThatCannotBeReadIsUnreadable) {
  std::string name = (std::filesystem::temp_directory_path() / "quorbis-config-XXXXXX").string();
  const int created = mkstemp(name.data());
  ASSERT_GE(created, 0);
  const std::string config = MakeConfig("C:\\ORV", "FORUM", 7);
  ASSERT_EQ(write(created, config.data(), config.size()), static_cast<ssize_t>(config.size()));
  // The access mode makes reading fail even for root, whom file permissions would not stop.
  const int writeOnly = open(name.c_str(), O_WRONLY | O_CLOEXEC);
  // The file lives on while a descriptor is open, and nothing is left behind if a later check
  // fails.
  unlink(name.c_str());
  close(created);
  ASSERT_GE(writeOnly, 0);
  EXPECT_EQ(ResultOf(ReadConfig(writeOnly)), ConfigReadResult::Unreadable);
  close(writeOnly);
}

TEST(ConfigReader, AnythingButARegularFileIsUnreadable) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string config = MakeConfig("C:\\ORV", "FORUM", 7);
  // The pipe has bytes waiting, so a refusal comes from its kind and not from its being empty.
  ASSERT_EQ(write(pipeEnds[1], config.data(), 1000), 1000);
  const int directory = open("/", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // This device never runs out of bytes, so it cannot be taken for a file too short.
  const int device = open("/dev/zero", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  ASSERT_GE(device, 0);

  EXPECT_EQ(ResultOf(ReadConfig(pipeEnds[0])), ConfigReadResult::Unreadable) << "a FIFO";
  EXPECT_EQ(ResultOf(ReadConfig(directory)), ConfigReadResult::Unreadable) << "a directory";
  EXPECT_EQ(ResultOf(ReadConfig(device)), ConfigReadResult::Unreadable) << "a device";
  EXPECT_EQ(ResultOf(ReadConfig(-1)), ConfigReadResult::Unreadable) << "no descriptor";
  for (const int fd : {pipeEnds[0], pipeEnds[1], directory, device}) close(fd);
}

}  // namespace
}  // namespace quorbis
