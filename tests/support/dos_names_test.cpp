#include "support/dos_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "common/board_fixture.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A drive C: whose host directory holds orv/forum.dat and a few spellings of
// one name.
class DosNamesTest : public ::testing::Test {
 protected:
  DosNamesTest() {
    fs::create_directories(root() + "/orv/data");
    testing::WriteWholeFile(root() + "/orv/forum.dat", "x");
    for (const char* name : {"Data", "data", "DATA"}) fs::create_directories(root() + "/" + name);
    drives.SetRoot('C', root());
  }
  std::string root() const { return dir / "drive_c"; }

  TempDir dir;
  DriveMap drives;
};

TEST_F(DosNamesTest, DriveNamesFindHostFilesWhateverTheirCase) {
  const struct {
    std::string name;
    std::string expected;  // relative to the drive's root
  } cases[] = {
      {"C:\\ORV\\FORUM.DAT", "/orv/forum.dat"},
      {"c:\\orv\\forum.dat", "/orv/forum.dat"},
      {"C:/Orv//./Forum.Dat", "/orv/forum.dat"},
      {"C:\\ORV\\DATA", "/orv/data"},
      // Exact spellings are preferred; otherwise the first in byte order.
      {"C:\\Data", "/Data"},
      {"C:\\data", "/data"},
      {"C:\\dAtA", "/DATA"},
      // What matches nothing keeps its spelling, so that it can be created.
      {"C:\\ORV\\NEW.DAT", "/orv/NEW.DAT"},
      {"C:\\NOPE\\Sub\\FILE", "/NOPE/Sub/FILE"},
      // The name ends at its first NUL.
      {std::string("C:\\ORV\\FORUM.DAT\0\\..\\..\\X", 25), "/orv/forum.dat"},
      {"C:", ""},
      {"C:\\", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveDosName(c.name, drives), root() + c.expected) << c.name;
  }
}

// A tree copied from DOS disks may hold one folder under two spellings, the
// rest of a name under only one of them: every spelling is tried before the
// name counts as missing.
TEST_F(DosNamesTest, EverySpellingOfAFolderIsTriedBeforeTheNameIsMissing) {
  fs::create_directories(root() + "/mix/MSGS");
  testing::WriteWholeFile(root() + "/mix/MSGS/UPPER.DAT", "u");
  fs::create_directories(root() + "/mix/msgs/lower");
  testing::WriteWholeFile(root() + "/mix/Msgs", "a file, not a folder");
  fs::create_directories(root() + "/mix/A/b");
  fs::create_directories(root() + "/mix/a/B");
  testing::WriteWholeFile(root() + "/mix/a/B/c.dat", "c");
  const struct {
    const char* name;
    const char* expected;  // relative to the drive's root
  } cases[] = {
      {"C:\\MIX\\MSGS\\LOWER", "/mix/msgs/lower"},
      {"C:\\ORV\\..\\MIX\\MSGS\\LOWER", "/mix/msgs/lower"},
      {"C:\\MIX\\msgs\\UPPER.DAT", "/mix/MSGS/UPPER.DAT"},
      {"C:\\MIX\\MSGS\\UPPER.DAT", "/mix/MSGS/UPPER.DAT"},
      {"C:\\MIX\\A\\B\\C.DAT", "/mix/a/B/c.dat"},
      // Where no spelling holds the rest, the one that leads furthest wins.
      {"C:\\MIX\\MSGS\\LOWER\\NEW.DAT", "/mix/msgs/lower/NEW.DAT"},
      {"C:\\MIX\\A\\B\\NEW", "/mix/A/b/NEW"},
      // A tie keeps the exact spelling, else the first in byte order.
      {"C:\\MIX\\MSGS\\NEW.DAT", "/mix/MSGS/NEW.DAT"},
      {"C:\\MIX\\msgs\\NEW.DAT", "/mix/msgs/NEW.DAT"},
      {"C:\\MIX\\mSgS\\NEW.DAT", "/mix/MSGS/NEW.DAT"},
      {"C:\\MIX\\mSgS", "/mix/MSGS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveDosName(c.name, drives), root() + c.expected) << c.name;
  }
}

// Each level of this tree holds "d" and "D" (a link to it), so a name of 24
// levels has 2^24 spellings, none of which holds the last component: the
// search gives up in time and keeps the name as spelled below what it found.
TEST_F(DosNamesTest, ThePathologicalTreeIsSearchedWithinBounds) {
  std::string level = root() + "/deep";
  std::string name = "C:\\DEEP";
  std::string expected = root() + "/deep";
  for (int i = 0; i < 24; ++i) {
    fs::create_directories(level + "/d");
    fs::create_directory_symlink("d", level + "/D");
    level += "/d";
    name += "\\D";
    expected += "/D";
  }
  EXPECT_EQ(ResolveDosName(name + "\\MISSING", drives), expected + "/MISSING");
}

TEST_F(DosNamesTest, DotDotNeverLeavesTheDrive) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"C:\\..", ""},
      {"C:..\\..\\..", ""},
      {"C:\\..\\..\\ETC\\PASSWD", "/ETC/PASSWD"},
      {"C:\\ORV\\..\\..\\ORV\\FORUM.DAT", "/orv/forum.dat"},
      {"C:\\ORV\\DATA\\..\\FORUM.DAT", "/orv/forum.dat"},
      {"C:/orv/../../../x", "/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveDosName(c.name, drives), root() + c.expected) << c.name;
  }
}

TEST_F(DosNamesTest, UnmappedDriveResolvesToNothing) {
  EXPECT_EQ(ResolveDosName("D:\\ORV", drives), std::nullopt);
  EXPECT_EQ(ResolveDosName("d:", drives), std::nullopt);
  EXPECT_EQ(ResolveDosName("C:\\ORV", DriveMap()), std::nullopt);
}

// A host path that begins with a separator starts at the host's root; so
// does a DOS name while the board has no drive. On the board's drive a DOS
// name that begins with a separator starts at that drive's root, and '..'
// stops there.
TEST_F(DosNamesTest, LeadingSeparatorDependsOnTheKindOfName) {
  DriveMap onDriveC = drives;
  onDriveC.SetBoardDrive('c');
  DriveMap onDriveD = drives;
  onDriveD.SetBoardDrive('D');  // a drive that maps nowhere
  std::string hostName = root() + "/ORV/FORUM.DAT";
  std::string hostNameInBackslashes = hostName;
  std::replace(hostNameInBackslashes.begin(), hostNameInBackslashes.end(), '/', '\\');
  const std::string onC = root() + "/orv/forum.dat";
  const std::string unmatchedOnC = root() + hostName;  // the host path below C:'s root

  const struct {
    std::string name;
    std::optional<std::string> host;     // ResolveHostPath, whatever the board drive
    std::optional<std::string> noBoard;  // ResolveDosName without a board drive
    std::optional<std::string> boardC;   // ResolveDosName on drive C:
    std::optional<std::string> boardD;   // ResolveDosName on an unmapped drive D:
  } cases[] = {
      {hostName, onC, onC, unmatchedOnC, std::nullopt},
      {hostNameInBackslashes, onC, onC, unmatchedOnC, std::nullopt},
      {"\\ORV\\FORUM.DAT", "/ORV/FORUM.DAT", "/ORV/FORUM.DAT", onC, std::nullopt},
      {"/orv", "/orv", "/orv", root() + "/orv", std::nullopt},
      {"\\..\\..", "/", "/", root(), std::nullopt},
      {"\\..\\..\\ETC", "/etc", "/etc", root() + "/ETC", std::nullopt},
      {"\\", "/", "/", root(), std::nullopt},
      // A drive letter or a relative name means the same in both.
      {"C:\\ORV\\FORUM.DAT", onC, onC, onC, onC},
      {"D:\\ORV", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"ORV", "ORV", "ORV", "ORV", "ORV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResolveHostPath(c.name, drives), c.host);
    EXPECT_EQ(ResolveHostPath(c.name, onDriveC), c.host);
    EXPECT_EQ(ResolveDosName(c.name, drives), c.noBoard);
    EXPECT_EQ(ResolveDosName(c.name, onDriveC), c.boardC);
    EXPECT_EQ(ResolveDosName(c.name, onDriveD), c.boardD);
  }
}

TEST(TypedNamesTest, EmptyComponentsAreFoundWhereverTheyAre) {
  const struct {
    std::string name;
    bool empty;
  } cases[] = {
      // Drive roots and one leading separator hold no empty component.
      {"C:", false},
      {"c:\\", false},
      {"C:/", false},
      {"\\", false},
      {"/", false},
      {"\\ORV", false},
      {"C:\\ORV\\MSGS", false},
      {"C:ORV", false},
      {"MSGS/SUB", false},
      {"C:\\ORV\\..\\.", false},
      {std::string("C:\\ORV\0\\", 8), false},  // the name ends at its NUL
      // Doubled or trailing separators anywhere.
      {"C:\\ORV\\MSGS\\", true},
      {"C:\\ORV\\\\MSGS", true},
      {"C:\\\\ORV", true},
      {"C:\\\\", true},
      {"C://", true},
      {"\\\\", true},
      {"\\\\ORV", true},
      {"\\ORV\\", true},
      {"MSGS/", true},
      {"MSGS\\/SUB", true},
      {"C:ORV\\", true},
  };
  for (const auto& c : cases) EXPECT_EQ(HasEmptyComponent(c.name), c.empty) << c.name;
}

TEST_F(DosNamesTest, OtherNamesAreRelativeToTheCurrentDirectory) {
  const fs::path before = fs::current_path();
  fs::current_path(root());
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"ORV\\FORUM.DAT", "orv/forum.dat"},
      {".\\orv\\.\\Forum.dat", "orv/forum.dat"},
      {"ORV\\..\\..\\X", "../X"},
      {"..\\..", "../.."},
      {"ORV\\..", "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveDosName(c.name, drives), c.expected) << c.name;
  }
  fs::current_path(before);
}

TEST_F(DosNamesTest, LongNamesAreNotCut) {
  const std::string longName(120, 'L');
  fs::create_directories(root() + "/" + std::string(120, 'l'));
  EXPECT_EQ(ResolveDosName("C:\\" + longName + "\\" + longName, drives),
            root() + "/" + std::string(120, 'l') + "/" + longName);
}

TEST(DriveMapTest, RootsComeFromEitherCaseOfTheVariable) {
  const std::map<std::string, std::string> environment = {
      {"QUORBIS_DRIVE_C", "/host/c/"},
      {"QUORBIS_DRIVE_d", "/host/d"},
      {"QUORBIS_DRIVE_E", "/host/upper"},
      {"QUORBIS_DRIVE_e", "/host/lower"},
      {"QUORBIS_DRIVE_F", ""},
  };
  const DriveMap drives = DriveMap::FromEnvironment([&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
  EXPECT_EQ(drives.Root('C'), "/host/c");
  EXPECT_EQ(drives.Root('c'), "/host/c");
  EXPECT_EQ(drives.Root('D'), "/host/d");
  EXPECT_EQ(drives.Root('E'), "/host/upper");
  EXPECT_EQ(drives.Root('F'), std::nullopt);  // empty: not mapped
  EXPECT_EQ(drives.Root('Z'), std::nullopt);
  EXPECT_EQ(drives.Root('1'), std::nullopt);
}

// The board directory lies somewhere below the host directory of the drive
// that the configuration's directory field names.
TEST(DriveMapTest, InferenceFindsTheClosestAncestorHoldingTheDirectory) {
  TempDir dir;
  fs::create_directories(dir / "x/y/ORV/DATA");
  fs::create_directories(dir / "x/y/lower/orv");
  fs::create_directories(dir / "x/nested/ORV/ORV");
  const struct {
    std::string board;
    std::string configDirectory;
    std::optional<std::string> expected;
  } cases[] = {
      {dir / "x/y/ORV", "C:\\ORV", dir / "x/y"},
      {dir / "x/y/ORV", "C:\\ORV\\DATA", dir / "x/y"},
      {dir / "x/y/ORV/DATA", "c:\\orv\\data   ", dir / "x/y"},
      {dir / "x/y/lower/orv", "C:\\ORV", dir / "x/y/lower"},
      {dir / "x/y/ORV/", "C:\\", dir / "x/y/ORV"},
      {dir / "x/nested/ORV", "C:\\ORV", dir / "x/nested/ORV"},  // itself first
      {dir / "x/y/ORV", "C:\\QUORBIS_NO_SUCH_DIRECTORY_7", std::nullopt},
      {dir / "x/y/ORV", "\\ORV", std::nullopt},
      {dir / "x/y/ORV", "ORV", std::nullopt},
  };
  for (const auto& c : cases) {
    DriveMap drives;
    drives.InferFromBoard(c.board, c.configDirectory);
    EXPECT_EQ(drives.Root('C'), c.expected) << c.board << " " << c.configDirectory;
  }
}

TEST(DriveMapTest, InferenceKeepsARootAlreadyGiven) {
  TempDir dir;
  fs::create_directories(dir / "x/ORV");
  DriveMap drives;
  drives.SetRoot('c', dir / "elsewhere");
  drives.InferFromBoard(dir / "x/ORV", "C:\\ORV");
  EXPECT_EQ(drives.Root('C'), dir / "elsewhere");
}

// The board's drive is the drive of the configuration's directory field,
// found or not; a field without a drive letter leaves the board without one.
TEST(DriveMapTest, TheBoardsDriveIsThatOfTheDirectoryField) {
  TempDir dir;
  fs::create_directories(dir / "x/ORV");
  const struct {
    const char* configDirectory;
    char boardDrive;
  } cases[] = {
      {"C:\\ORV", 'C'}, {"d:\\orv  ", 'D'}, {"E:", 'E'}, {"\\ORV", 0}, {"ORV", 0}, {"", 0},
  };
  for (const auto& c : cases) {
    DriveMap drives;
    drives.SetBoardDrive('Z');
    drives.InferFromBoard(dir / "x/ORV", c.configDirectory);
    EXPECT_EQ(drives.BoardDrive(), c.boardDrive) << c.configDirectory;
  }
}

TEST(DriveMapTest, InferenceWorksFromARelativeBoardDirectory) {
  TempDir dir;
  fs::create_directories(dir / "x/y/ORV");
  const fs::path before = fs::current_path();
  fs::current_path(dir / "x");
  DriveMap drives;
  drives.InferFromBoard("y/ORV", "C:\\ORV");
  fs::current_path(before);
  ASSERT_TRUE(drives.Root('C'));
  EXPECT_EQ(fs::path(*drives.Root('C')), fs::canonical(dir / "x/y"));
}

}  // namespace
}  // namespace quorbis
