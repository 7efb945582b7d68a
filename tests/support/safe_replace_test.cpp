#include "support/safe_replace.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "common/board_fixture.h"
#include "support/unprivileged.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

std::set<std::string> Listing(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct timespec ModificationTime(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mtim;
}

void SetModificationTime(const std::string& path, time_t seconds, long nanoseconds) {
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class SafeReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(work.path() + "/prog");
    fs::create_directory(work.path() + "/data");
    source = work.path() + "/prog/TMPFORUM.DAT";
    target = work.path() + "/data/forum.dat";
    WriteWholeFile(source, newContent);
    WriteWholeFile(target, oldContent);
    SetModificationTime(source, 1'000'000'000, 123'456'789);
    SetModificationTime(target, 900'000'000, 0);
  }

  TempDir work;
  std::string source, target;
  std::string newContent = std::string(70000, 'n') + std::string("\0\xFF tail", 7);
  std::string oldContent = "old content";
};

TEST_F(SafeReplaceTest, GivesTheTargetTheNewContentTheSourceTimeAndItsOwnPermissions) {
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

  const ReplaceResult result = ReplaceFileSafely(source, target);

  EXPECT_EQ(result.outcome, ReplaceOutcome::Replaced);
  EXPECT_EQ(ReadWholeFile(target), newContent);
  const struct timespec mtime = ModificationTime(target);
  EXPECT_EQ(mtime.tv_sec, 1'000'000'000);
  EXPECT_EQ(mtime.tv_nsec, 123'456'789);
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The file keeps its lower-case name and no second file or temporary appears.
  EXPECT_EQ(Listing(work.path() + "/data"), std::set<std::string>{"forum.dat"});
  EXPECT_EQ(ReadWholeFile(source), newContent);
}

TEST_F(SafeReplaceTest, ReplacesTheRealFileBehindASymbolicLink) {
  const std::string link = work.path() + "/prog/FORUM.DAT";
  fs::create_symlink(target, link);

  EXPECT_EQ(ReplaceFileSafely(source, link).outcome, ReplaceOutcome::Replaced);

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(target), newContent);
  EXPECT_EQ(Listing(work.path() + "/data"), std::set<std::string>{"forum.dat"});
}

TEST_F(SafeReplaceTest, FailuresLeaveTheTargetAsItWasAndNoTemporaryBehind) {
  const std::string directory = work.path() + "/data/sub";
  fs::create_directory(directory);
  struct Case {
    const char* what;
    std::string source, target;
    ReplaceOutcome outcome;
  };
  const Case cases[] = {
      {"missing target", source, work.path() + "/data/none.dat", ReplaceOutcome::TargetRefused},
      {"dangling link", source, work.path() + "/data/link.dat", ReplaceOutcome::TargetRefused},
      {"target is a directory", source, directory, ReplaceOutcome::TargetRefused},
      {"missing source", work.path() + "/prog/none.dat", target, ReplaceOutcome::CopyFailed},
      // A directory opens but cannot be read: the failure comes after the
      // temporary file was made.
      {"unreadable source", work.path() + "/prog", target, ReplaceOutcome::CopyFailed},
  };
  fs::create_symlink(work.path() + "/data/gone.dat", work.path() + "/data/link.dat");
  const std::set<std::string> before = Listing(work.path() + "/data");

  for (const Case& c : cases) {
    const ReplaceResult result = ReplaceFileSafely(c.source, c.target);
    EXPECT_EQ(result.outcome, c.outcome) << c.what;
    EXPECT_NE(result.error, 0) << c.what;
    EXPECT_EQ(ReadWholeFile(target), oldContent) << c.what;
    EXPECT_EQ(ModificationTime(target).tv_sec, 900'000'000) << c.what;
    EXPECT_EQ(Listing(work.path() + "/data"), before) << c.what;
  }
}

TEST_F(SafeReplaceTest, ADirectoryThatRefusesNewFilesRefusesTheReplace) {
  // Root ignores directory permissions: the replace runs as an ordinary user
  // that may read the working copy but not write beside the target.
  for (const std::string& path : {work.path(), work.path() + "/prog"}) {
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  }
  ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
  ASSERT_EQ(::chmod((work.path() + "/data").c_str(), 0555), 0);

  const std::optional<bool> refused = testing::RunUnprivileged(
      [&] { return ReplaceFileSafely(source, target).outcome == ReplaceOutcome::TargetRefused; });

  ::chmod((work.path() + "/data").c_str(), 0755);
  if (!refused) GTEST_SKIP() << "cannot give up root, which ignores directory permissions";
  EXPECT_TRUE(*refused);
  EXPECT_EQ(ReadWholeFile(target), oldContent);
  EXPECT_EQ(Listing(work.path() + "/data"), std::set<std::string>{"forum.dat"});
}

}  // namespace
}  // namespace quorbis
