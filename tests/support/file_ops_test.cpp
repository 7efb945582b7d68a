/*
 * Runs the file operations on DOS-style names against a real directory tree mapped as drive C:.
 * The fixture builds the tree and the operations; tests that need another mapping (no drive, a
 * missing root, a board drive, drives from the environment) construct their own. Two directory
 * checks are set against each other: the lenient DirExists, and TypedDirExists, which refuses
 * empty components. The last tests cover the path of the running program and how its directory is
 * cut off.
 */
#include "support/file_ops.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/board_fixture.h"
#include "support/unprivileged.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// Drive C: is a directory of the test holding ORV/ with one forum data file.
class FileOpsTest : public ::testing::Test {
 protected:
  FileOpsTest() : ops(Drives()) {
    // The host names are lower case while the tests mostly ask in upper case, so a hit also shows
    // that case is ignored.
    fs::create_directories(dir / "c/orv");
    WriteWholeFile(dir / "c/orv/forum.dat", "forum data");
  }
  DriveMap Drives() const {
    DriveMap drives;
    drives.SetRoot('C', dir / "c");
    return drives;
  }

  // Must stay declared before ops: members are initialised in this order, and the initialiser of
  // ops calls Drives(), which reads dir.
  TempDir dir;
  FileOperations ops;
};

TEST_F(FileOpsTest, EmptyNamesNameNothing) {
  // The explicit length of 17 keeps the bytes after the leading NUL; without it the string would
  // be empty and repeat the case above. The name ends at the NUL, so the valid path behind it must
  // not be found.
  const std::string startsWithNul("\0C:\\ORV\\FORUM.DAT", 17);
  EXPECT_FALSE(ops.FileExists(""));
  EXPECT_FALSE(ops.FileExists(startsWithNul));
  EXPECT_FALSE(ops.DirExists(""));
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
  // The account without privileges must be able to pass through the directories, so that the
  // file's own mode is what hides it.
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(dir / "c", fs::perms::all);
  fs::permissions(dir / "c/orv", fs::perms::all);
  // The second half guards against a false pass: if the tree could not be reached at all, the
  // secret file would seem hidden too.
  const std::optional<bool> hidden = testing::RunUnprivileged([&] {
    return !ops.FileExists("C:\\ORV\\SECRET.DAT") && ops.FileExists("C:\\ORV\\FORUM.DAT");
  });
  if (!hidden) GTEST_SKIP() << "cannot give up root, which reads any file";
  EXPECT_TRUE(*hidden);
}

// A name stops at a NUL, so the one with a NUL after C:\ORV is judged as C:\ORV. Host paths are
// accepted beside DOS names, and wildcards match nothing.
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
  // A lone separator needs no mapping: without a board drive it is the host's root.
  EXPECT_TRUE(unmapped.DirExists("\\"));

  DriveMap nowhere;
  nowhere.SetRoot('C', dir / "missing");
  const FileOperations missing{nowhere};
  EXPECT_FALSE(missing.DirExists("C:"));
  EXPECT_FALSE(missing.DirExists("C:\\"));

  // A drive root has to be a directory; that something exists there is not enough.
  DriveMap onAFile;
  onAFile.SetRoot('C', dir / "c/orv/forum.dat");
  EXPECT_FALSE(FileOperations(onAFile).DirExists("C:"));
}

// What the sysop types is tested as typed, on the board's drive C:.
TEST_F(FileOpsTest, TypedDirExistsTakesTheNameAsTyped) {
  fs::create_directories(dir / "c/orv/msgs/sub");
  DriveMap onDriveC = Drives();
  // With the board on C:, a leading separator starts at that drive's root. The absolute host path
  // is therefore sought below c/ and not found, and \..\..\ORV ends up at C:\ORV.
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
  // Now sought from the host's root, not from drive C:, where the same name was found above.
  EXPECT_FALSE(ops.TypedDirExists("\\ORV\\MSGS"));

  // The command-line argument stays lenient.
  EXPECT_TRUE(typed.DirExists(hostDirectory + "/"));
  EXPECT_TRUE(typed.DirExists(hostDirectory));
  EXPECT_TRUE(typed.DirExists("C:\\ORV\\"));
}

TEST_F(FileOpsTest, DrivesFromTheEnvironmentReachTheOperations) {
  const std::string root = dir / "c";
  // Answers to the lower-case drive letter alone, and the names below still use C:. The pointer
  // handed out belongs to root, which outlives the call.
  FileOperations fromEnvironment(DriveMap::FromEnvironment([&](const char* name) -> const char* {
    return std::string_view(name) == "QUORBIS_DRIVE_c" ? root.c_str() : nullptr;
  }));
  EXPECT_TRUE(fromEnvironment.DirExists("C:"));
  EXPECT_TRUE(fromEnvironment.FileExists("C:\\ORV\\FORUM.DAT"));
  EXPECT_EQ(fromEnvironment.Resolve("C:\\ORV\\FORUM.DAT"), dir / "c/orv/forum.dat");
}

TEST(ProgramPathTest, IsTheRunningExecutableInItsOwnCase) {
  const std::string path = ProgramPath();
  EXPECT_EQ(path.front(), '/');
  EXPECT_TRUE(fs::is_regular_file(path));
  // The name of the test binary itself; renaming that target breaks this line.
  EXPECT_EQ(fs::path(path).filename(), "support_tests");
}

// An empty directory and none at all are different answers: /quorbis gives "", to which "/" and a
// file name can still be appended, while a bare quorbis has no slash and gives nullopt.
TEST(ProgramDirectoryTest, IsWhatComesBeforeTheLastSlash) {
  const struct {
    std::string_view path;
    std::optional<std::string> directory;
  } cases[] = {
      {"/usr/local/bin/quorbis", "/usr/local/bin"},
      {"/quorbis", ""},
      {"bin/quorbis", "bin"},
      {"quorbis", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramDirectory(c.path), c.directory) << c.path;
}

}  // namespace
}  // namespace quorbis
