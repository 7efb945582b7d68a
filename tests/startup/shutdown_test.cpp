/*
 * Runs the whole program on a recording terminal with scripted keys and checks what quitting
 * leaves on screen and on disk. A run makes an edit, quits and answers the save question; then its
 * exit status, the screens and the board's files are compared with what is expected. Callbacks
 * hung on the terminal act in mid-run, at a key position or a screen update, to damage the forum
 * data file, read it or start a second program. Cases in a loop share one fixture, so each must
 * first reset the terminal and the files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "startup/program_fixture.h"

namespace quorbis::testing {
namespace {

class ShutdownTest : public ProgramTest {};

TEST_F(ShutdownTest, AnEditShowsAtOnceAndQuitAsksTheSaveQuestion) {
  EXPECT_EQ(Run(EditThird + "Q\rN\r"), ExitNormal);

  const std::vector<Screen> pages = terminal_.CommandScreens();
  // One command screen before the edit and one after it; index 35 of row 12 holds the edited flag
  // of the third forum.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].RowText(12)[35], 'N');
  EXPECT_EQ(pages[1].RowText(12)[35], 'Y');  // read again from the working copy
  EXPECT_EQ(Shown(21), "Save New FORUM.DAT? [Y/N], [Enter] = No : N");
  EXPECT_EQ(int{terminal_.shown().At(21, 1).attribute}, 0x0E);
  EXPECT_EQ(int{terminal_.shown().At(21, 22).attribute}, 0x0C);  // the Y key
}

TEST_F(ShutdownTest, OnlyYesReplacesTheForumDataFile) {
  struct Case {
    const char* answer;
    bool saves;
  };
  // Y saves in either case; Enter alone, Esc and another letter count as No.
  const Case cases[] = {{"Y\r", true}, {"y\r", true},   {"N\r", false},
                        {"\r", false}, {"\x1b", false}, {"X\r", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer ") + c.answer);
    terminal_ = RecordingTerminal();
    WriteWholeFile(forumData_, original_.bytes);
    // Rewriting the file gave it the present time. The fixed old stamp is put back so that the
    // file can equal original_ again when nothing is saved.
    const struct timespec times[2] = {{800'000'000, 0}, {800'000'000, 0}};
    ::utimensat(AT_FDCWD, forumData_.c_str(), times, 0);
    // A backup left by an earlier case would upset the directory listing checked below.
    RemoveBackups();

    EXPECT_EQ(Run(EditThird + "Q\r" + c.answer), ExitNormal);

    EXPECT_EQ(terminal_.keysLeft(), 0u);
    const FileStamp work = Stamp(workCopy_);
    // The working copy holds the edit after the run whatever the answer was.
    EXPECT_EQ(work.bytes, Edited(original_.bytes));
    if (c.saves) {
      // The working copy's content and time stamp, in the very file that was there.
      EXPECT_EQ(Stamp(forumData_), work);
      EXPECT_EQ(Shown(22), "Saving Changes...");
    } else {
      EXPECT_EQ(Stamp(forumData_), original_);
      EXPECT_EQ(Shown(22), "");
    }
    EXPECT_EQ(Listing(boardDir_), BoardFiles(c.saves ? 1 : 0));
    EXPECT_EQ(terminal_.bells(), 0);
  }
}

TEST_F(ShutdownTest, TheSaveShowsThatItIsUnderWayBeforeItReplacesTheFile) {
  // On a slow disk the flush takes a while: "Saving Changes..." must reach
  // the terminal before the forum data file is replaced, not after.
  std::optional<std::string> whileSaving;
  // Hooks the first 64 screen updates, as the one that brings the message is not known beforehand.
  // Only the first match is kept: a later reading could find the file already replaced.
  for (size_t show = 0; show < 64; ++show) {
    terminal_.AtShow(show, [&] {
      if (!whileSaving && Shown(22) == "Saving Changes...") whileSaving = ReadWholeFile(forumData_);
    });
  }

  EXPECT_EQ(Run(EditThird + "Q\rY\r"), ExitNormal);

  ASSERT_TRUE(whileSaving.has_value());
  EXPECT_EQ(*whileSaving, original_.bytes);
  EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
}

TEST_F(ShutdownTest, ASaveThatCannotBeDoneSaysWhyAndWhereTheChangesAreAndLeavesNoTemporary) {
  struct Case {
    const char* what;
    std::function<void()> duringRun;
    std::string message, cause;
    bool forumDataLeft;
  };
  const Case cases[] = {
      {"forum data file gone", [&] { std::filesystem::remove(forumData_); },
       "Cannot Delete C:\\ORV\\FORUM.DAT (Original Forum Data) File!", "File not found", false},
      {"forum data file write-protected",
       [&] { std::filesystem::permissions(forumData_, std::filesystem::perms(0444)); },
       "Cannot Delete C:\\ORV\\FORUM.DAT (Original Forum Data) File!", "File is write-protected",
       true},
      {"forum data file now a directory",
       [&] {
         std::filesystem::remove(forumData_);
         std::filesystem::create_directory(forumData_);
       },
       "Cannot Delete C:\\ORV\\FORUM.DAT (Original Forum Data) File!", "Not a regular file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    // With TMPFORUM.SAV still there, the next rescue would go under another name.
    RemoveKeptCopies();
    // An earlier case may leave nothing, or a directory, under this name; remove_all copes with
    // both.
    std::filesystem::remove_all(forumData_);
    WriteWholeFile(forumData_, original_.bytes);
    const struct timespec times[2] = {{800'000'000, 0}, {800'000'000, 0}};
    ::utimensat(AT_FDCWD, forumData_.c_str(), times, 0);
    // While the save question waits for its answer.
    terminal_.At(EditThird.size() + 2, c.duringRun);

    EXPECT_EQ(Run(EditThird + "Q\rY\r"), ExitSaveFailed);

    EXPECT_EQ(Shown(22), "Saving Changes..." + c.message);
    EXPECT_EQ(Shown(23), c.cause);
    EXPECT_EQ(Shown(24), "Your Changes Are Kept In " + KeptCopy());
    for (int row = 22; row <= 24; ++row) {
      EXPECT_EQ(int{terminal_.shown().At(row, 1).attribute}, 0x0D) << row;
    }
    EXPECT_EQ(terminal_.bells(), 1);
    EXPECT_EQ(ReadWholeFile(KeptCopy()), Edited(original_.bytes));
    // The rescue adds TMPFORUM.SAV. The entry forum.dat goes when the file was removed, but stays
    // when a directory took its name.
    std::set<std::string> files = boardFiles_;
    files.insert("TMPFORUM.SAV");
    if (!std::filesystem::is_regular_file(forumData_)) files.erase("forum.dat");
    if (std::filesystem::is_directory(forumData_)) files.insert("forum.dat");
    EXPECT_EQ(Listing(boardDir_), files);
    if (c.forumDataLeft) {
      std::filesystem::permissions(forumData_, std::filesystem::perms(0644));
      EXPECT_EQ(Stamp(forumData_), original_);
    }
  }
}

TEST_F(ShutdownTest, MassEditsFromTheCommandLineReachTheSavedFileAndNothingElseChanges) {
  EXPECT_EQ(Run("1,3\ra\ry\r2-3\rb\ry\rQ\rY\r"), ExitNormal);

  std::string expected = original_.bytes;
  for (int forum : {1, 3}) {
    // The length is given because the field is two bytes, Y and a NUL, and a plain literal would
    // end before the NUL.
    expected.replace(static_cast<size_t>(RecordOffset(forum) + 114), 2, std::string("Y\0", 2));
  }
  for (int forum : {2, 3}) {
    expected.replace(static_cast<size_t>(RecordOffset(forum) + 116), 2, std::string("Y\0", 2));
  }
  EXPECT_EQ(ReadWholeFile(forumData_), expected);
  const Screen last = terminal_.CommandScreens().back();
  // Index 32 shows item a and index 35 item b. Forum 3 is in both selections, 1,3 and 2-3, so it
  // alone shows Y twice.
  EXPECT_EQ(last.RowText(10).substr(32, 4), "Y  N");
  EXPECT_EQ(last.RowText(11).substr(32, 4), "N  Y");
  EXPECT_EQ(last.RowText(12).substr(32, 4), "Y  Y");
}

TEST_F(ShutdownTest, ASecondRunOnTheSameBoardIsRefusedAndTheFirstSavesItsEdit) {
  // Stays -1 if the callback never runs, which fails the status check below.
  int secondStatus = -1;
  std::string secondMessage, secondHolder;
  // Started while the first run waits at its command line with the edit made.
  terminal_.At(EditThird.size(), [&] {
    RecordingTerminal second;
    Program program(second, programDir_ + "/quorbis", {boardDir_}, DriveMap{});
    secondStatus = program.Run();
    // The message runs over two rows, joined here; the padding at its end is cut off before
    // comparing.
    secondMessage = second.shown().RowText(2) + second.shown().RowText(3);
    secondHolder = second.shown().RowText(4);
    EXPECT_EQ(second.keysWaited(), 0);
  });

  EXPECT_EQ(Run(EditThird + "Q\rY\r"), ExitNormal);

  EXPECT_EQ(secondStatus, ExitStartupRefused);
  EXPECT_EQ(secondMessage.substr(0, secondMessage.find_last_not_of(' ') + 1),
            "Cannot Delete " + workCopy_ + " (Temporary Forum Data) File!");
  // Both programs run inside this test process, so the holder named is our own process number.
  EXPECT_EQ(secondHolder.substr(0, secondHolder.find_last_not_of(' ') + 1),
            "Another Quorbis Is Editing This Board (Process " + std::to_string(::getpid()) + ").");
  EXPECT_EQ(Stamp(forumData_).bytes, Edited(original_.bytes));
}

}  // namespace
}  // namespace quorbis::testing
