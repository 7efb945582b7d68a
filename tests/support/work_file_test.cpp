#include "support/work_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/board_fixture.h"
#include "support/fatal_error.h"
#include "support/unprivileged.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// The run-time number `action` fails with, or 0 when it does not throw.
int FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FatalError& error) {
    return error.number();
  }
  return 0;
}

class WorkFileTest : public ::testing::Test {
 protected:
  WorkFileTest() : path(dir / "TMPFORUM.DAT") { WriteWholeFile(path, "0123456789"); }
  TempDir dir;
  std::string path;
};

TEST_F(WorkFileTest, ReadsPastTheEndGiveNul) {
  WorkFile file = WorkFile::Open(path);
  const struct {
    int64_t offset;
    size_t size;
    std::string expected;
  } cases[] = {
      {0, 10, "0123456789"},
      {3, 4, "3456"},
      {6, 8, std::string("6789\0\0\0\0", 8)},
      {10, 3, std::string(3, '\0')},
      {5000, 5, std::string(5, '\0')},
  };
  for (const auto& c : cases) {
    std::string buffer(c.size, '\xAA');
    file.ReadAt(c.offset, buffer.data(), buffer.size());
    EXPECT_EQ(buffer, c.expected) << c.offset;
  }
}

TEST_F(WorkFileTest, WritesLandInPlaceAndAGapFillsWithNul) {
  {
    WorkFile file = WorkFile::Open(path);
    file.WriteAt(2, "ab", 2);
    file.WriteAt(14, "XY", 2);
    char back[2];
    file.ReadAt(14, back, 2);
    EXPECT_EQ(std::string(back, 2), "XY");
    file.Close();
    EXPECT_FALSE(file.isOpen());
    file.Close();  // a second close does nothing
  }
  EXPECT_EQ(ReadWholeFile(path), std::string("01ab456789\0\0\0\0XY", 16));
}

TEST_F(WorkFileTest, OpenFailuresAreRunTimeErrors) {
  fs::create_directories(dir / "folder");
  EXPECT_EQ(FailureOf([&] { WorkFile::Open(dir / "missing.dat"); }), 76);
  EXPECT_EQ(FailureOf([&] { WorkFile::Open(dir / "nodir/TMPFORUM.DAT"); }), 76);
  EXPECT_EQ(FailureOf([&] { WorkFile::Open(dir / "folder"); }), 75);
}

TEST_F(WorkFileTest, AReadOnlyFileIsPermissionDenied) {
  fs::permissions(path, fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(dir.path(), fs::perms::all);
  const std::optional<bool> denied =
      testing::RunUnprivileged([&] { return FailureOf([&] { WorkFile::Open(path); }) == 70; });
  if (!denied) GTEST_SKIP() << "cannot give up root, which ignores the read-only bit";
  EXPECT_TRUE(*denied);
}

TEST_F(WorkFileTest, TheLockKeepsASecondCopyOut) {
  EXPECT_FALSE(WorkFile::IsLockedByAnother(path));
  EXPECT_FALSE(WorkFile::IsLockedByAnother(dir / "missing.dat"));
  WorkFile first = WorkFile::Open(path);
  EXPECT_TRUE(WorkFile::IsLockedByAnother(path));
  EXPECT_EQ(FailureOf([&] { WorkFile::Open(path); }), 70);

  WorkFile moved = std::move(first);
  EXPECT_FALSE(first.isOpen());
  EXPECT_TRUE(moved.isOpen());
  EXPECT_TRUE(WorkFile::IsLockedByAnother(path));

  moved.Close();
  EXPECT_FALSE(WorkFile::IsLockedByAnother(path));
  EXPECT_NO_THROW(WorkFile::Open(path));
}

TEST_F(WorkFileTest, ALockHeldByAnotherProcessIsSeen) {
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(release[1]);
    WorkFile held = WorkFile::Open(path);
    char byte = 'r';
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    if (read(release[0], &byte, 1) < 0) _exit(1);  // until the parent closes its end
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_TRUE(WorkFile::IsLockedByAnother(path));
  EXPECT_EQ(FailureOf([&] { WorkFile::Open(path); }), 70);
  close(release[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(ready[0]);
  EXPECT_FALSE(WorkFile::IsLockedByAnother(path));
}

TEST(WorkFileDiskFullTest, AWriteToAFullDiskIsDiskFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full to fill";
  WorkFile file = WorkFile::Open("/dev/full");
  const std::string record(213, 'r');
  EXPECT_EQ(FailureOf([&] { file.WriteAt(0, record.data(), record.size()); }), 61);
}

}  // namespace
}  // namespace quorbis
