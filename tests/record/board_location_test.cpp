/*
 * Pins down how a board is found on disk: first its directory is chosen, then its configuration is
 * read, then the DOS path in that configuration is led to a real file. The fixture lays the board
 * out under a temporary root whose directory C plays the drive, so `C:\ORV` stands for `C/ORV`.
 * Opening also records the inferred drive in the FileOperations it is given, and resolving the
 * forum data file afterwards depends on that.
 */
#include "record/board_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "common/board_fixture.h"

namespace quorbis::testing {
namespace {

class BoardLocationTest : public ::testing::Test {
 protected:
  // One test calls this again for each of its cases, so it must work on a tree that is partly
  // there as well as on none.
  void SetUp() override {
    std::filesystem::create_directories(board_);
    std::filesystem::create_directories(program_);
    WriteWholeFile(board_ + "/VIVEDI.CNF", MakeConfig("C:\\ORV", "FORUM", 3));
    WriteWholeFile(board_ + "/forum.dat", MakeForumData(3));
  }
  // Declared first because the paths below are built from it.
  TempDir root_;
  std::string board_ = root_ / "C/ORV";
  std::string program_ = root_ / "prog";
  FileOperations files_{DriveMap{}};
};

TEST_F(BoardLocationTest, TheBoardDirectoryIsTheOneAskedForElseTheProgramsElseTheCurrent) {
  // The current directory belongs to the whole process, so it is put back before the fixture's
  // root goes away.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root_.path());
  EXPECT_EQ(ChooseBoardDirectory(files_, program_, board_), board_);
  // Asked for one that is no directory: the program's, board or not.
  EXPECT_EQ(ChooseBoardDirectory(files_, program_, root_ / "nowhere"), program_);
  // Asked for none: the program's when it holds the configuration...
  EXPECT_EQ(ChooseBoardDirectory(files_, program_, ""), root_.path());
  WriteWholeFile(program_ + "/VIVEDI.CNF", MakeConfig("C:\\ORV", "FORUM", 3));
  EXPECT_EQ(ChooseBoardDirectory(files_, program_, ""), program_);
  std::filesystem::current_path(before);
}

TEST_F(BoardLocationTest, OpeningReadsTheConfigurationOrSaysWhyNot) {
  // How each opening ends: the board, or the failure's errno (ENOENT: no
  // board; 0: an incomplete configuration; any other: an unreadable one).
  enum class Opening { Opened, NotABoard, ConfigUnreadable, ConfigIncomplete, NoForums };
  const auto openingOf = [](const Result<BoardLocation>& opened) {
    // A count of zero is a successful opening; only the caller tells it from a usable board.
    if (opened) return opened->config.forumCount == 0 ? Opening::NoForums : Opening::Opened;
    if (opened.code() == ENOENT) return Opening::NotABoard;
    return opened.code() == 0 ? Opening::ConfigIncomplete : Opening::ConfigUnreadable;
  };
  struct Case {
    const char* what;
    std::function<void()> prepare;
    Opening opening;
  };
  const std::string config = board_ + "/VIVEDI.CNF";
  const Case cases[] = {
      {"a board", [] {}, Opening::Opened},
      {"no configuration", [&] { std::filesystem::remove(config); }, Opening::NotABoard},
      {"no directory", [&] { std::filesystem::remove_all(board_); }, Opening::NotABoard},
      {"a configuration one byte short",
       [&] { WriteWholeFile(config, MakeConfig("C:\\ORV", "FORUM", 3, ConfigMinimumSize - 1)); },
       Opening::ConfigIncomplete},
      {"a pipe as the configuration",
       [&] {
         // mkfifo fails with EEXIST while the regular file still has the name.
         std::filesystem::remove(config);
         ::mkfifo(config.c_str(), 0644);
       },
       Opening::ConfigUnreadable},
      {"no forums", [&] { WriteWholeFile(config, MakeConfig("C:\\ORV", "FORUM", 0)); },
       Opening::NoForums},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.prepare();
    FileOperations files{DriveMap{}};
    const Result<BoardLocation> opened = OpenBoard(files, board_);
    EXPECT_EQ(openingOf(opened), c.opening);
    // A failed opening carries no board, so the two paths below are then checked on the names made
    // without reading anything.
    const BoardLocation board = opened ? *opened : NameBoardFiles(board_);
    EXPECT_EQ(board.configPath, board_ + "/VIVEDI.CNF");
    EXPECT_EQ(board.workPath, board_ + "/TMPFORUM.DAT");
    if (c.opening == Opening::Opened) {
      EXPECT_EQ(board.config.forumCount, 3);
      EXPECT_EQ(board.forumDataPath, "C:\\ORV\\FORUM.DAT");
    }
    // Takes the pipe away too: the next SetUp would otherwise open it for writing and wait for a
    // reader.
    std::filesystem::remove_all(board_);
  }
}

TEST_F(BoardLocationTest, TheForumDataFileIsFoundOnTheInferredDriveWithoutRegardToCase) {
  Result<BoardLocation> board = OpenBoard(files_, board_);
  ASSERT_TRUE(board);
  // The configured `C:\ORV` matches the end of `C/ORV`, so C's root is the directory above ORV.
  EXPECT_EQ(files_.drives().BoardDrive(), 'C');
  EXPECT_EQ(files_.drives().Root('C'), root_ / "C");
  const Result<ReplaceTarget> target = ResolveForumData(files_, *board);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->name(), "forum.dat");
  EXPECT_TRUE(OpenBoardDirectory(files_, *board));

  // A drive named by the environment stays as named; one that maps nowhere
  // leads to no file.
  FileOperations elsewhere{DriveMap{}};
  elsewhere.drives().SetRoot('C', root_ / "nowhere");
  board = OpenBoard(elsewhere, board_);
  ASSERT_TRUE(board);
  EXPECT_FALSE(ResolveForumData(elsewhere, *board));
  // The board's path does not end in NOPE as it did in ORV; opening still succeeds, and only the
  // resolution fails.
  WriteWholeFile(board_ + "/VIVEDI.CNF", MakeConfig("Q:\\NOPE", "FORUM", 3));
  FileOperations noDrive{DriveMap{}};
  board = OpenBoard(noDrive, board_);
  ASSERT_TRUE(board);
  EXPECT_EQ(ResolveForumData(noDrive, *board).code(), ENOENT);
}

}  // namespace
}  // namespace quorbis::testing
