// The files of the command-line tools: read by name, written whole or not
// at all, and held in memory for the save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "common/board_fixture.h"
#include "support/atomic_output.h"
#include "support/file_reading.h"
#include "support/file_status.h"

namespace quorbis::testing {
namespace {

TEST(AtomicOutput, TheTargetIsItsOldContentUntilTheCommitAndTheWholeNewOneAfter) {
  TempDir dir;
  const std::string target = dir / "out.csv";
  WriteWholeFile(target, "old");
  ::chmod(target.c_str(), 0604);
  int error = 0;
  {
    std::optional<AtomicOutput> output = AtomicOutput::Create(target, error);
    ASSERT_TRUE(output) << error;
    EXPECT_TRUE(output->targetExisted());
    EXPECT_EQ(output->Write("new "), 0);
    EXPECT_EQ(output->Write("content"), 0);
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(Listing(dir.path()).size(), 2u);  // the target and the new file beside it
    EXPECT_EQ(output->Commit(), 0);
  }
  EXPECT_EQ(ReadWholeFile(target), "new content");
  struct stat info {};
  ::stat(target.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
  EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"out.csv"}));

  // Given up before the commit: the target as it was, nothing left beside it.
  {
    std::optional<AtomicOutput> output = AtomicOutput::Create(target, error);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->Write("half"), 0);
  }
  EXPECT_EQ(ReadWholeFile(target), "new content");
  EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"out.csv"}));
}

TEST(AtomicOutput, ADirectoryOrAPipeIsNoTarget) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  ::mkfifo((dir / "pipe").c_str(), 0644);
  int error = 0;
  EXPECT_FALSE(AtomicOutput::Create(dir / "sub", error));
  EXPECT_EQ(error, EISDIR);
  EXPECT_FALSE(AtomicOutput::Create(dir / "pipe", error));
  EXPECT_EQ(error, ENODEV);
  EXPECT_FALSE(AtomicOutput::Create(dir / "none/out", error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"pipe", "sub"}));
}

TEST(FileReading, OnlyARegularFileIsOpenedAndNoneWaitsForAWriter) {
  TempDir dir;
  WriteWholeFile(dir / "file", "abcdef");
  std::filesystem::create_directory(dir / "sub");
  ::mkfifo((dir / "pipe").c_str(), 0644);
  struct stat info {};
  int error = 0;
  FileDescriptor file = OpenRegularFile(dir / "file", info, error);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(info.st_size, 6);
  char buffer[4];
  size_t got = 0;
  EXPECT_EQ(ReadAt(file.get(), 4, buffer, got), 0);
  EXPECT_EQ(std::string(buffer, got), "ef");  // short at the end of the file
  EXPECT_FALSE(OpenRegularFile(dir / "sub", info, error).ok());
  EXPECT_EQ(error, EISDIR);
  EXPECT_FALSE(OpenRegularFile(dir / "pipe", info, error).ok());
  EXPECT_EQ(error, ENODEV);
  EXPECT_FALSE(OpenRegularFile(dir / "none", info, error).ok());
  EXPECT_EQ(error, ENOENT);
}

TEST(FileReading, AFileLongerThanItsStatusSaidIsReadWhole) {
  TempDir dir;
  const std::string path = dir / "grows";
  WriteWholeFile(path, "");
  const int fd = ::open(path.c_str(), O_RDWR);
  // The status says empty; then the file grows past the first guess.
  const std::string bytes(200'000, 'x');
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  std::string read;
  EXPECT_EQ(ReadFileInto(fd, read), 0);
  EXPECT_EQ(read, bytes);
  ::close(fd);
}

}  // namespace
}  // namespace quorbis::testing
