#include "support/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "common/board_fixture.h"
#include "support/file_status.h"
#include "support/unprivileged.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::ModificationTime;
using testing::ReadWholeFile;
using testing::SetModificationTime;
using testing::TempDir;
using testing::WriteWholeFile;

size_t OpenDescriptorCount() {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Drive C: is a directory of the test holding ORV/ with one forum data file.
class FileOpsTest : public ::testing::Test {
 protected:
  FileOpsTest() : ops(Drives()) {
    fs::create_directories(dir / "c/orv");
    WriteWholeFile(dir / "c/orv/forum.dat", "forum data");
  }
  DriveMap Drives() const {
    DriveMap drives;
    drives.SetRoot('C', dir / "c");
    return drives;
  }

  TempDir dir;
  FileOperations ops;
};

TEST_F(FileOpsTest, CopyKeepsContentAndModificationTime) {
  for (const size_t size : {size_t{0}, size_t{1}, size_t{16384}, size_t{16385}, size_t{100000}}) {
    SCOPED_TRACE(size);
    const std::string content = Pattern(size);
    WriteWholeFile(dir / "c/orv/source.dat", content);
    SetModificationTime(dir / "c/orv/source.dat", 1'000'000'000 + static_cast<time_t>(size),
                        123'456'789);
    EXPECT_TRUE(ops.CopyFile("C:\\ORV\\SOURCE.DAT", "C:\\ORV\\TMPFORUM.DAT").ok());
    // The destination did not exist: it is created with the name as spelled.
    EXPECT_EQ(ReadWholeFile(dir / "c/orv/TMPFORUM.DAT"), content);
    const struct timespec source = ModificationTime(dir / "c/orv/source.dat");
    const struct timespec copy = ModificationTime(dir / "c/orv/TMPFORUM.DAT");
    EXPECT_EQ(copy.tv_sec, source.tv_sec);
    EXPECT_EQ(copy.tv_nsec, source.tv_nsec);
    fs::remove(dir / "c/orv/TMPFORUM.DAT");
  }
}

// Time stamps past January 2038, where a 32-bit time_t ends, are kept too.
TEST_F(FileOpsTest, CopyKeepsAModificationTimePast2038) {
  for (const int64_t seconds : {int64_t{1} << 31, int64_t{4'102'444'800}}) {
    SCOPED_TRACE(seconds);
    WriteWholeFile(dir / "c/orv/source.dat", "forum data");
    SetModificationTime(dir / "c/orv/source.dat", static_cast<time_t>(seconds), 5);
    EXPECT_TRUE(ops.CopyFile("C:\\ORV\\SOURCE.DAT", "C:\\ORV\\TMPFORUM.DAT").ok());
    const struct timespec copy = ModificationTime(dir / "c/orv/TMPFORUM.DAT");
    EXPECT_EQ(static_cast<int64_t>(copy.tv_sec), seconds);
    EXPECT_EQ(copy.tv_nsec, 5);
    fs::remove(dir / "c/orv/TMPFORUM.DAT");
  }
}

TEST_F(FileOpsTest, CopyReplacesAnExistingDestination) {
  WriteWholeFile(dir / "c/orv/tmpforum.dat", Pattern(40000));
  EXPECT_TRUE(ops.CopyFile("C:\\ORV\\FORUM.DAT", "C:\\ORV\\TMPFORUM.DAT").ok());
  EXPECT_EQ(ReadWholeFile(dir / "c/orv/tmpforum.dat"), "forum data");
  EXPECT_FALSE(fs::exists(dir / "c/orv/TMPFORUM.DAT"));  // the existing file was meant
}

// Every failure closes what the copy opened and never harms the source.
TEST_F(FileOpsTest, FailedCopiesGiveACodeAndCloseTheirFiles) {
  WriteWholeFile(dir / "c/orv/big.dat", Pattern(50000));
  const bool haveDevFull = fs::exists("/dev/full");
  const struct {
    const char* source;
    std::string destination;
    int16_t expected;  // 0: any nonzero code
  } cases[] = {
      {"C:\\ORV\\MISSING.DAT", "C:\\ORV\\OUT.DAT", 2},
      {"C:\\NODIR\\FORUM.DAT", "C:\\ORV\\OUT.DAT", 2},
      {"C:\\ORV\\FORUM.DAT", "C:\\NODIR\\OUT.DAT", 2},
      {"C:\\ORV\\FORUM.DAT\\X", "C:\\ORV\\OUT.DAT", 3},
      {"D:\\ORV\\FORUM.DAT", "C:\\ORV\\OUT.DAT", 3},
      {"C:\\ORV\\FORUM.DAT", "D:\\OUT.DAT", 3},
      {"C:\\ORV", "C:\\ORV\\OUT.DAT", 5},
      {"C:\\ORV\\FORUM.DAT", "C:\\ORV", 5},
      {"C:\\ORV\\FORUM.DAT", "c:\\orv\\forum.dat", 32},
      {"C:\\ORV\\BIG.DAT", haveDevFull ? "/dev/full" : "C:\\ORV\\FORUM.DAT\\X", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
    const size_t descriptors = OpenDescriptorCount();
    const FileResult result = ops.CopyFile(c.source, c.destination);
    const int16_t code = result.dosCode;
    EXPECT_FALSE(result.ok());
    if (c.expected != 0) {
      EXPECT_EQ(code, c.expected);
    } else {
      EXPECT_NE(code, 0);
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_FALSE(fs::exists(dir / "c/orv/OUT.DAT"));
    EXPECT_EQ(ReadWholeFile(dir / "c/orv/forum.dat"), "forum data");
  }
}

TEST_F(FileOpsTest, CopyToAFullDiskReportsAWriteFault) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full to fill";
  WriteWholeFile(dir / "c/orv/big.dat", Pattern(50000));
  EXPECT_EQ(ops.CopyFile("C:\\ORV\\BIG.DAT", "/dev/full").dosCode, 29);
  EXPECT_EQ(ReadWholeFile(dir / "c/orv/big.dat"), Pattern(50000));
}

TEST_F(FileOpsTest, CopyOntoAReadOnlyDestinationIsRefused) {
  WriteWholeFile(dir / "c/orv/tmpforum.dat", "old");
  fs::permissions(dir / "c/orv/tmpforum.dat",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(dir / "c", fs::perms::all);
  fs::permissions(dir / "c/orv", fs::perms::all);
  fs::permissions(dir / "c/orv/forum.dat", fs::perms::all);
  const std::optional<bool> refused = testing::RunUnprivileged([&] {
    const size_t descriptors = OpenDescriptorCount();
    return ops.CopyFile("C:\\ORV\\FORUM.DAT", "C:\\ORV\\TMPFORUM.DAT").dosCode == 5 &&
           OpenDescriptorCount() == descriptors;
  });
  if (!refused) GTEST_SKIP() << "cannot give up root, which ignores the read-only bit";
  EXPECT_TRUE(*refused);
  EXPECT_EQ(ReadWholeFile(dir / "c/orv/tmpforum.dat"), "old");
}

TEST_F(FileOpsTest, EmptyNamesTouchNothing) {
  const std::string startsWithNul("\0C:\\ORV\\FORUM.DAT", 17);
  const struct {
    std::string source;
    std::string destination;
  } cases[] = {
      {"", "C:\\ORV\\OUT.DAT"},
      {"C:\\ORV\\FORUM.DAT", ""},
      {"", ""},
      {startsWithNul, "C:\\ORV\\OUT.DAT"},
  };
  for (const auto& c : cases) EXPECT_EQ(ops.CopyFile(c.source, c.destination).dosCode, 2);
  EXPECT_EQ(ops.DeleteFile("").dosCode, 2);
  EXPECT_EQ(ops.DeleteFile(startsWithNul).dosCode, 2);
  EXPECT_FALSE(ops.FileExists(""));
  EXPECT_FALSE(ops.DirExists(""));
  EXPECT_EQ(ReadWholeFile(dir / "c/orv/forum.dat"), "forum data");
  EXPECT_FALSE(fs::exists(dir / "c/orv/OUT.DAT"));
}

TEST_F(FileOpsTest, DeleteRemovesOnlyTheNamedFile) {
  WriteWholeFile(dir / "c/orv/tmpforum.dat", "copy");
  EXPECT_TRUE(ops.DeleteFile("C:\\ORV\\TMPFORUM.DAT").ok());
  EXPECT_FALSE(fs::exists(dir / "c/orv/tmpforum.dat"));
  EXPECT_TRUE(fs::exists(dir / "c/orv/forum.dat"));

  const struct {
    const char* name;
    int16_t expected;
  } failures[] = {
      {"C:\\ORV\\TMPFORUM.DAT", 2},
      {"C:\\ORV\\FORUM.DAT\\X", 3},
      {"C:\\ORV", 5},
      {"D:\\ORV\\FORUM.DAT", 3},
  };
  for (const auto& f : failures) {
    EXPECT_EQ(ops.DeleteFile(f.name).dosCode, f.expected) << f.name;
  }
  EXPECT_TRUE(fs::is_directory(dir / "c/orv"));
}

TEST_F(FileOpsTest, FileExistsOnlyForReadableFiles) {
  const struct {
    const char* name;
    bool expected;
  } cases[] = {
      {"C:\\ORV\\FORUM.DAT", true},
      {"c:/orv/forum.dat", true},
      {"C:\\ORV\\MISSING.DAT", false},
      {"C:\\ORV", false},
      {"C:\\", false},
      {"D:\\ORV\\FORUM.DAT", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ops.FileExists(c.name), c.expected) << c.name;

  WriteWholeFile(dir / "c/orv/readonly.dat", "r");
  fs::permissions(dir / "c/orv/readonly.dat", fs::perms::owner_read | fs::perms::others_read);
  EXPECT_TRUE(ops.FileExists("C:\\ORV\\READONLY.DAT"));
}

TEST_F(FileOpsTest, FileExistsIsFalseForAFileThatCannotBeRead) {
  WriteWholeFile(dir / "c/orv/secret.dat", "s");
  fs::permissions(dir / "c/orv/secret.dat", fs::perms::none);
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(dir / "c", fs::perms::all);
  fs::permissions(dir / "c/orv", fs::perms::all);
  const std::optional<bool> hidden = testing::RunUnprivileged([&] {
    return !ops.FileExists("C:\\ORV\\SECRET.DAT") && ops.FileExists("C:\\ORV\\FORUM.DAT");
  });
  if (!hidden) GTEST_SKIP() << "cannot give up root, which reads any file";
  EXPECT_TRUE(*hidden);
}

TEST_F(FileOpsTest, DirExistsWithDriveC) {
  const std::string hostDirectory = dir / "c/orv";
  const struct {
    std::string name;
    bool expected;
  } cases[] = {
      {"\\", true},
      {"C:", true},
      {"c:\\", true},
      {"C:\\ORV", true},
      {"c:\\orv", true},
      {"C:\\ORV\\", true},
      {std::string("C:\\ORV\0\\FORUM.DAT", 16), true},
      {hostDirectory, true},
      {"C:\\ORV\\FORUM.DAT", false},
      {"C:\\NOPE", false},
      {"C:\\OR?", false},
      {"C:\\*", false},
      {"*", false},
      {"D:", false},
      {"d:\\", false},
      {"D:\\ORV", false},
      {"1:", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ops.DirExists(c.name), c.expected) << c.name;
}

TEST_F(FileOpsTest, DirExistsWithoutDriveC) {
  const FileOperations unmapped{DriveMap()};
  for (const char* name : {"C:", "c:\\", "C:\\ORV"}) EXPECT_FALSE(unmapped.DirExists(name)) << name;
  EXPECT_TRUE(unmapped.DirExists("\\"));

  DriveMap nowhere;
  nowhere.SetRoot('C', dir / "missing");
  const FileOperations missing{nowhere};
  EXPECT_FALSE(missing.DirExists("C:"));
  EXPECT_FALSE(missing.DirExists("C:\\"));

  DriveMap onAFile;
  onAFile.SetRoot('C', dir / "c/orv/forum.dat");
  EXPECT_FALSE(FileOperations(onAFile).DirExists("C:"));
}

// What the sysop types is tested as typed, on the board's drive C:.
TEST_F(FileOpsTest, TypedDirExistsTakesTheNameAsTyped) {
  fs::create_directories(dir / "c/orv/msgs/sub");
  DriveMap onDriveC = Drives();
  onDriveC.SetBoardDrive('C');
  const FileOperations typed(onDriveC);
  const std::string hostDirectory = dir / "c/orv";
  const struct {
    std::string name;
    bool expected;
  } cases[] = {
      {"C:", true},
      {"c:\\", true},
      {"C:/", true},
      {"C:\\ORV\\MSGS", true},
      {"c:/orv/msgs/sub", true},
      {"C:\\ORV/MSGS\\SUB", true},
      {"C:\\ORV\\..\\ORV", true},
      // A leading separator is the root of the board's drive, '..' stops there.
      {"\\", true},
      {"/", true},
      {"\\ORV\\MSGS", true},
      {"/ORV", true},
      {"\\..\\..\\ORV", true},
      {"\\ETC", false},
      {"/PROC", false},
      {"/ROOT", false},
      {hostDirectory, false},
      // Empty components name nothing.
      {"C:\\ORV\\MSGS\\", false},
      {"C:\\ORV\\\\MSGS", false},
      {"C:\\\\ORV", false},
      {"C:\\\\", false},
      {"C://", false},
      {"\\\\ORV", false},
      {"\\ORV\\", false},
      {"C:\\ORV/", false},
      // Nor do files, wildcards and unmapped drives.
      {"C:\\ORV\\FORUM.DAT", false},
      {"C:\\ORV\\MS?S", false},
      {"C:\\*", false},
      {"D:", false},
      {"D:\\", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(typed.TypedDirExists(c.name), c.expected) << c.name;

  // Without a board drive (a plain host path in the configuration) a leading
  // separator is the host's root; empty components still name nothing.
  EXPECT_TRUE(ops.TypedDirExists(hostDirectory));
  EXPECT_TRUE(ops.TypedDirExists("\\"));
  EXPECT_FALSE(ops.TypedDirExists(hostDirectory + "/"));
  EXPECT_FALSE(ops.TypedDirExists("\\ORV\\MSGS"));

  // The command-line argument stays lenient.
  EXPECT_TRUE(typed.DirExists(hostDirectory + "/"));
  EXPECT_TRUE(typed.DirExists(hostDirectory));
  EXPECT_TRUE(typed.DirExists("C:\\ORV\\"));
}

TEST_F(FileOpsTest, DrivesFromTheEnvironmentReachTheOperations) {
  const std::string root = dir / "c";
  FileOperations fromEnvironment(DriveMap::FromEnvironment([&](const char* name) -> const char* {
    return std::string_view(name) == "QUORBIS_DRIVE_c" ? root.c_str() : nullptr;
  }));
  EXPECT_TRUE(fromEnvironment.DirExists("C:"));
  EXPECT_TRUE(fromEnvironment.FileExists("C:\\ORV\\FORUM.DAT"));
  EXPECT_EQ(fromEnvironment.Resolve("C:\\ORV\\FORUM.DAT"), dir / "c/orv/forum.dat");
}

TEST(DosErrorFromErrnoTest, MapsTheHostsFailuresOntoDosCodes) {
  const struct {
    int err;
    int16_t code;
  } cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},  {EMFILE, 4}, {ENFILE, 4},
      {EACCES, 5},  {EPERM, 5},   {EROFS, 5},        {EISDIR, 5}, {EBADF, 6},  {ENOMEM, 8},
      {ENOSPC, 29}, {EDQUOT, 29}, {EFBIG, 29},       {EIO, 31},   {EBUSY, 32}, {ETXTBSY, 32},
      {EEXIST, 80}, {EINVAL, 87}, {ENXIO, 20},       {EXDEV, 17}, {0, 31},     {EPIPE, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err), c.code) << c.err;
}

TEST(ProgramPathTest, IsTheRunningExecutableInItsOwnCase) {
  const std::string path = ProgramPath();
  EXPECT_EQ(path.front(), '/');
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(fs::path(path).filename(), "support_tests");
}

}  // namespace
}  // namespace quorbis
