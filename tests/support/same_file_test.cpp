#include <gtest/gtest.h>

#include <filesystem>

#include "common/board_fixture.h"
#include "support/file_ops.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteWholeFile;

// Whether deleting the first name would delete the second name's content.
TEST(SameFile, OnlyTheVeryFileOrAHardLinkToItCounts) {
  TempDir dir;
  DriveMap drives;
  drives.SetRoot('C', dir.path());
  FileOperations ops(drives);
  fs::create_directory(dir / "ORV");
  WriteWholeFile(dir / "ORV/forum.dat", "forum data");
  WriteWholeFile(dir / "ORV/other.dat", "forum data");
  fs::create_hard_link(dir / "ORV/forum.dat", dir / "ORV/hard.dat");
  fs::create_symlink(dir / "ORV/forum.dat", dir / "ORV/link.dat");

  struct Case {
    const char* name;
    bool same;
  };
  const Case cases[] = {
      {"C:\\ORV\\FORUM.DAT", true},  // the same name in other letters
      {"C:\\ORV\\..\\ORV\\forum.dat", true},
      {"C:\\ORV\\HARD.DAT", true},    // deleting one link keeps the other, but both are the data
      {"C:\\ORV\\LINK.DAT", false},   // deleting the link leaves the file
      {"C:\\ORV\\OTHER.DAT", false},  // equal content, another file
      {"C:\\ORV\\NONE.DAT", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ops.IsSameFile(c.name, "C:\\ORV\\FORUM.DAT"), c.same);
  }
  EXPECT_FALSE(ops.IsSameFile("C:\\ORV\\FORUM.DAT", "C:\\ORV\\NONE.DAT"));
}

}  // namespace
}  // namespace quorbis
