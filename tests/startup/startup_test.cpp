/*
 * Runs the program on a temporary board and checks how start-up ends: with the command line help,
 * with a refusal, or at the forum list. A test hands arguments and scripted keys to Run, then
 * reads the recorded terminal and the files left on disk. Tests that loop over cases put a new
 * RecordingTerminal in place before each run, so that rows, bells and keys belong to that run
 * alone. Refused starts and quits without a change must also leave the forum data file with its
 * original stamp.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "startup/program_fixture.h"
#include "support/board_lock.h"

namespace quorbis::testing {
namespace {

// Expected on rows 2 to 6, one entry a row; an empty entry demands a blank row.
const char* const InvalidBlock[] = {
    "Invalid Command Line!", "", "Example : quorbis c:\\orv", "",
    "Path To VIVEDI.CNF Must Be On Command Line Or Run Program From ORV Directory."};

// The arguments are joined with one blank between them, then the blanks in front are cut. The pair
// "  /srv/b " and "" shows both: the joining blank follows the trailing one, so two blanks remain
// at the end. An argument of blanks alone is all leading blanks and gives an empty tail.
TEST(CommandTail, JoinsArgumentsDropsLeadingBlanksKeepsCaseAndTrailingBlanks) {
  EXPECT_EQ(CommandTail({}), "");
  EXPECT_EQ(CommandTail({"/srv/Board"}), "/srv/Board");
  EXPECT_EQ(CommandTail({"/srv/My", "Board"}), "/srv/My Board");
  EXPECT_EQ(CommandTail({"  /srv/b ", ""}), "/srv/b  ");
  EXPECT_EQ(CommandTail({"   "}), "");
}

class StartupTest : public ProgramTest {};

TEST_F(StartupTest, WithoutABoardDirectoryShowsTheCommandLineHelpAndTouchesNothing) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>()> arguments;
  };
  // The order counts: the last case leaves a VIVEDI.CNF beside the program, which the first case
  // must not find. The arguments are functions so that this copying happens only when its case is
  // reached. An argument that names a directory settles the search, even if only the program's
  // directory has a configuration.
  const Case cases[] = {
      {"no argument, no configuration beside the program",
       [] { return std::vector<std::string>{}; }},
      {"argument not a directory", [&] { return std::vector<std::string>{root_ / "nowhere"}; }},
      {"argument a directory without configuration, one beside the program",
       [&] {
         std::filesystem::create_directory(root_ / "empty");
         std::filesystem::copy_file(boardDir_ + "/VIVEDI.CNF", programDir_ + "/VIVEDI.CNF");
         return std::vector<std::string>{root_ / "empty"};
       }},
  };
  // Without an argument the current directory is tried too: one without a board.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    EXPECT_EQ(Run(c.arguments(), ""), ExitInvalidCommandLine);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(2 + i), InvalidBlock[i]);
    EXPECT_EQ(int{terminal_.shown().At(2, 1).attribute}, 0x0D);
    EXPECT_EQ(terminal_.bells(), 1);
    EXPECT_EQ(terminal_.keysWaited(), 0);
    EXPECT_EQ(Stamp(forumData_), original_);
    EXPECT_EQ(Listing(programDir_).count("TMPFORUM.DAT"), 0u);
    EXPECT_EQ(Listing(boardDir_), (std::set<std::string>{"VIVEDI.CNF", "forum.dat"}));
  }
  // The current directory belongs to the whole process. The loop holds only EXPECT checks, which
  // do not leave the test, so a failed check still gets here.
  std::filesystem::current_path(before);
}

TEST_F(StartupTest, RefusalsShowTheirMessageAndLeaveTheForumDataFileAlone) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string message;  // row 2
    std::string second;   // row 4, under a message of one or two rows
    bool workCopyMade;    // a working copy may exist after the refusal
  };
  // Declared outside the cases so that a lock taken in prepare is still held during the run.
  BoardLock otherRun;
  const std::string config = boardDir_ + "/VIVEDI.CNF";
  const std::string work = boardDir_ + "/TMPFORUM.DAT";
  const std::string cannotDelete = "Cannot Delete " + work + " (Temporary Forum Data) File!";
  const Case cases[] = {
      {"configuration ends before the forum count",
       [&] { WriteConfig(MakeConfig("C:\\ORV", "FORUM", 3).substr(0, 614)); },
       "Incomplete " + config + " (Configuration) File!", "", false},
      {"no forums", [&] { WriteConfig(MakeConfig("C:\\ORV", "FORUM", 0)); },
       "No Forums Configured In " + config + "!", "", false},
      {"forum data file missing", [&] { WriteConfig(MakeConfig("C:\\ORV", "FORUMS", 3)); },
       "Cannot Find C:\\ORV\\FORUMS.DAT (Forum Data) File!", "", false},
      {"forum data directory missing", [&] { WriteConfig(MakeConfig("C:\\BBS", "FORUM", 3)); },
       "Cannot Find C:\\BBS\\FORUM.DAT (Forum Data) File!", "", false},
      {"board in use by another run",
       [&] {
         WriteWholeFile(work, "another run's edits");
         otherRun = BoardLock::Take(boardDir_);
       },
       cannotDelete,
       "Another Quorbis Is Editing This Board (Process " + std::to_string(::getpid()) + ").", true},
      {"working copy cannot be made", [&] { std::filesystem::create_directory(work); },
       "Cannot Create " + work + " (Temporary Forum Data) File!", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    // Earlier cases leave their own configuration and working copy, so both are reset before
    // prepare. Without the removal, the file of the locked case would be in the way of the
    // directory that the last case creates.
    WriteConfig(MakeConfig("C:\\ORV", "FORUM", 3));
    std::filesystem::remove_all(work);
    c.prepare();

    EXPECT_EQ(Run(""), ExitStartupRefused);

    EXPECT_EQ(ShownFrom(2, 3), c.message);
    EXPECT_EQ(int{terminal_.shown().At(2, 1).attribute}, 0x0D);
    EXPECT_EQ(Shown(4), c.second);
    EXPECT_EQ(Shown(5), "");
    EXPECT_EQ(terminal_.bells(), 1);
    EXPECT_EQ(terminal_.keysWaited(), 0);
    EXPECT_EQ(Stamp(forumData_), original_);
    if (!c.workCopyMade) {
      EXPECT_FALSE(std::filesystem::exists(work));
    }
    if (otherRun.held()) {
      // The other run's working copy was not touched.
      EXPECT_EQ(ReadWholeFile(work), "another run's edits");
      // Let go before the next case, which would otherwise be refused for the lock and not for its
      // own cause.
      otherRun.Release();
    }
  }
}

TEST_F(StartupTest, TheBoardDirectoryComesFromTheArgumentsOrTheProgramsDirectory) {
  const std::string spaced = root_ / "My Board";
  std::filesystem::create_directories(spaced);
  // Its configuration names the forum data by another path: drive C: then
  // maps to the temporary root.
  WriteWholeFile(spaced + "/vivedi.cnf", MakeConfig("C:\\C\\ORV", "FORUM", 3));
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string programPath;
  };
  // A directory named by the arguments is taken first; when the argument is no directory, the
  // program's own directory is tried. The arguments ending in "My" and "Board" must become one
  // path with a blank in it.
  const Case cases[] = {
      {"argument", {boardDir_}, ""},
      {"leading blanks", {"  " + boardDir_}, ""},
      {"name with a blank, configuration in lower case", {root_ / "My", "Board"}, ""},
      {"no argument, program in the board directory", {}, boardDir_ + "/quorbis"},
      {"argument not a directory, program in the board directory",
       {root_ / "none"},
       boardDir_ + "/quorbis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    EXPECT_EQ(Run(c.arguments, "Q\r", c.programPath), ExitNormal);
    const std::vector<Screen> pages = terminal_.CommandScreens();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].RowText(3).substr(29, 21), "Configured Forums : 3");
    EXPECT_EQ(pages[0].RowText(12).substr(0, 16), "      3  Forum 3");
    EXPECT_EQ(terminal_.bells(), 0);
  }
}

TEST_F(StartupTest, QuittingWithoutAChangeAsksNothingAndKeepsTheWorkingCopy) {
  EXPECT_EQ(Run("\rP\rQ\r"), ExitNormal);

  EXPECT_EQ(terminal_.keysLeft(), 0u);
  EXPECT_EQ(Shown(21).substr(0, 22), " Enter Forum Number(s)");
  EXPECT_EQ(Stamp(forumData_), original_);
  // The working copy keeps the forum data file's time stamp.
  EXPECT_EQ(Stamp(workCopy_).bytes, original_.bytes);
  EXPECT_EQ(Stamp(workCopy_).seconds, original_.seconds);
  EXPECT_TRUE(BoardUnlocked());
}

// A file under the working copy's name does not stop a start by itself; in the refusal case above
// it is the held lock that does.
TEST_F(StartupTest, AWorkingCopyLeftByAnEarlierRunIsReplaced) {
  WriteWholeFile(workCopy_, "left over");
  EXPECT_EQ(Run("Q\r"), ExitNormal);
  EXPECT_EQ(ReadWholeFile(workCopy_), original_.bytes);
}

}  // namespace
}  // namespace quorbis::testing
