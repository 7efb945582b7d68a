// The files of the command-line tools: read by name, written whole or not
// at all, and held in memory for the save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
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
  {
    Result<AtomicOutput> output = AtomicOutput::Create(target);
    ASSERT_TRUE(output) << output.code();
    EXPECT_TRUE(output->Write("new "));
    EXPECT_TRUE(output->Write("content"));
    EXPECT_EQ(ReadWholeFile(target), "old");
    // The new file has no name while it is written.
    EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"out.csv"}));
    EXPECT_TRUE(output->Commit());
  }
  EXPECT_EQ(ReadWholeFile(target), "new content");
  struct stat info {};
  ::stat(target.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
  EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"out.csv"}));

  // Given up before the commit: the target as it was, nothing left beside it.
  {
    Result<AtomicOutput> output = AtomicOutput::Create(target);
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->Write("half"));
  }
  EXPECT_EQ(ReadWholeFile(target), "new content");
  EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"out.csv"}));
}

// What appears under a new target's name while the output is written is
// replaced by the commit, as a target there from the start would be: only
// the name is taken over, so a file linked there (a board's own file, say)
// keeps its content, and so does the file a planted link leads to.
TEST(AtomicOutput, WhatAppearsUnderTheNameMeanwhileIsReplacedNotWrittenInto) {
  TempDir dir;
  const std::string target = dir / "out.csv";
  const std::string other = dir / "FORUM.DAT";
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a hard link", [&] { std::filesystem::create_hard_link(other, target); }},
      {"a symbolic link", [&] { std::filesystem::create_symlink(other, target); }},
      {"a file", [&] { WriteWholeFile(target, "theirs"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(target);
    WriteWholeFile(other, "board data");
    Result<AtomicOutput> output = AtomicOutput::Create(target);
    ASSERT_TRUE(output) << output.code();
    EXPECT_TRUE(output->Write("new"));
    c.plant();
    EXPECT_TRUE(output->Commit());
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(ReadWholeFile(target), "new");
    EXPECT_EQ(ReadWholeFile(other), "board data");
    EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"FORUM.DAT", "out.csv"}));
  }
}

// A new file gets no bit that the allowed bits lack, whatever the umask;
// one that replaces a file takes its owner, group and mode.
TEST(AtomicOutput, ANewFileIsNoMorePublicThanAllowedAndAReplacedOneKeepsOwnerGroupAndMode) {
  struct Case {
    mode_t umask;
    mode_t allowed;
    mode_t made;
  };
  const Case cases[] = {
      {0, 0600, 0600}, {022, 0600, 0600}, {0, 0640, 0640}, {022, 0664, 0644}, {077, 0644, 0600},
  };
  TempDir dir;
  const std::string target = dir / "new.csv";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.umask) + " " + std::to_string(c.allowed));
    std::filesystem::remove(target);
    const mode_t before = ::umask(c.umask);
    Result<AtomicOutput> output = AtomicOutput::Create(target, c.allowed);
    ::umask(before);
    ASSERT_TRUE(output) << output.code();
    EXPECT_TRUE(output->Write("rows"));
    EXPECT_TRUE(output->Commit());
    EXPECT_EQ(StatusOf(target).st_mode & 07777, c.made);
  }

  // Replaced: its own bits, not the allowed ones, and its owner and group
  // (which only root can give away).
  const std::string old = dir / "old.csv";
  WriteWholeFile(old, "old");
  ::chmod(old.c_str(), 0664);
  constexpr uid_t Nobody = 65534;
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(old.c_str(), Nobody, Nobody), 0);
  }
  const mode_t before = ::umask(077);
  Result<AtomicOutput> output = AtomicOutput::Create(old, 0600);
  ::umask(before);
  ASSERT_TRUE(output) << output.code();
  EXPECT_TRUE(output->Write("new"));
  EXPECT_TRUE(output->Commit());
  const struct stat info = StatusOf(old);
  EXPECT_EQ(ReadWholeFile(old), "new");
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  if (root) {
    EXPECT_EQ(info.st_uid, Nobody);
    EXPECT_EQ(info.st_gid, Nobody);
  }
}

// An output killed while it writes leaves no name behind; one killed after
// its file got a name leaves a file whose lock the next output can take, and
// that output removes it. A file some running output holds, and every name
// of another shape, stay.
TEST(AtomicOutput, WhatAKilledOutputLeavesIsRemovedByTheNextAndNothingElse) {
  TempDir dir;
  const std::string target = dir / "out.csv";
  WriteWholeFile(target, "old");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Result<AtomicOutput> output = AtomicOutput::Create(target);
    if (!output || !output->Write(std::string(100000, 'x'))) _exit(1);
    (void)!::write(ready[1], "w", 1);
    ::pause();
    _exit(0);
  }
  ::close(ready[1]);
  char got = 0;
  EXPECT_EQ(::read(ready[0], &got, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"out.csv"}));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"out.csv"}));
  EXPECT_EQ(ReadWholeFile(target), "old");

  // Left by outputs killed between the naming and the rename, to this name
  // or another: nobody holds their lock.
  const std::set<std::string> dead = {".out.csv.part-AbC123", ".forums.json.part-zZ0099"};
  for (const std::string& name : dead) WriteWholeFile(dir / name, "a whole export");
  // One that a running output holds.
  WriteWholeFile(dir / ".out.csv.part-LiVe01", "being written");
  const FileDescriptor live(::open((dir / ".out.csv.part-LiVe01").c_str(), O_RDONLY));
  ASSERT_EQ(::flock(live.get(), LOCK_EX), 0);
  // Names of another shape, and what is no regular file.
  std::set<std::string> kept = {"out.csv", ".out.csv.part-LiVe01"};
  for (const std::string name :
       {".out.csv.part-AbC12", "out.csv.part-AbC123", ".out.csv.part-AbC1234",
        ".out.csv.part-AbC12!", ".out.csv.part-AbC123.keep", ".out.csv.new-AbC123",
        ".part-AbC123"}) {
    WriteWholeFile(dir / name, "not ours");
    kept.insert(name);
  }
  std::filesystem::create_directory(dir / ".d.part-AAAAAA");
  std::filesystem::create_symlink(target, dir / ".l.part-BBBBBB");
  ::mkfifo((dir / ".f.part-CCCCCC").c_str(), 0600);
  kept.insert({".d.part-AAAAAA", ".l.part-BBBBBB", ".f.part-CCCCCC"});

  Result<AtomicOutput> output = AtomicOutput::Create(target);
  ASSERT_TRUE(output) << output.code();
  EXPECT_EQ(Listing(dir.path()), kept);
  EXPECT_TRUE(output->Write("new"));
  EXPECT_TRUE(output->Commit());
  EXPECT_EQ(ReadWholeFile(target), "new");
  EXPECT_EQ(ReadWholeFile(dir / ".l.part-BBBBBB"), "new");  // the link, not what it led to
  EXPECT_EQ(Listing(dir.path()), kept);
}

TEST(AtomicOutput, ADirectoryOrAPipeIsNoTarget) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  ::mkfifo((dir / "pipe").c_str(), 0644);
  EXPECT_EQ(AtomicOutput::Create(dir / "sub").code(), EISDIR);
  EXPECT_EQ(AtomicOutput::Create(dir / "pipe").code(), ENODEV);
  EXPECT_EQ(AtomicOutput::Create(dir / "none/out").code(), ENOENT);
  EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"pipe", "sub"}));
}

TEST(FileReading, OnlyARegularFileIsOpenedAndNoneWaitsForAWriter) {
  TempDir dir;
  WriteWholeFile(dir / "file", "abcdef");
  std::filesystem::create_directory(dir / "sub");
  ::mkfifo((dir / "pipe").c_str(), 0644);
  const Result<OpenedFile> file = OpenRegularFile(dir / "file");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->info.st_size, 6);
  char buffer[4];
  const Result<size_t> got = ReadAt(file->file.get(), 4, buffer);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(buffer, *got), "ef");  // short at the end of the file
  const Result<OpenedFile> directory = OpenRegularFile(dir / "sub");
  EXPECT_FALSE(directory.ok());
  EXPECT_EQ(directory.code(), EISDIR);
  const Result<OpenedFile> pipe = OpenRegularFile(dir / "pipe");
  EXPECT_FALSE(pipe.ok());
  EXPECT_EQ(pipe.code(), ENODEV);
  const Result<OpenedFile> none = OpenRegularFile(dir / "none");
  EXPECT_FALSE(none.ok());
  EXPECT_EQ(none.code(), ENOENT);
}

}  // namespace
}  // namespace quorbis::testing
