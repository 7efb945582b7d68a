// The save against owners, write protection, links swapped in after
// start-up, file systems that cannot do everything, and a working copy whose
// name was lost: what is replaced, what it keeps, and what the sysop is told.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <functional>

#include "common/fault_injection.h"
#include "startup/program_fixture.h"
#include "support/unprivileged.h"

namespace quorbis::testing {
namespace {

namespace fs = std::filesystem;

// The program puts this text straight after "Saving Changes..." on row 22, with no space between,
// so the tests compare that row with the two strings joined. Row 23 tells the causes apart.
const std::string Protected = "Cannot Delete C:\\ORV\\FORUM.DAT (Original Forum Data) File!";

// Uses lstat, so a symbolic link is reported as itself and cannot pass with the owner and mode of
// its target. If the call fails, the expectation records it and the caller goes on with a zeroed
// result.
struct stat StatusOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

class SaveTest : public ProgramTest {
 protected:
  // The directories and files open to the board's account, which is not root.
  void OpenBoardToEveryone() {
    // Replacing a file by rename needs write permission on its directory, and reaching it needs
    // search permission on the directories above. A failed ASSERT here leaves only this helper;
    // the calling test goes on.
    for (const std::string& dir : {root_.path(), root_ / "C", boardDir_}) {
      ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    }
    ASSERT_EQ(::chmod((boardDir_ + "/VIVEDI.CNF").c_str(), 0644), 0);
    // The lock of an earlier run as root is the board account's, as it is
    // where that account owns the board: others may not open it.
    const std::string lock = boardDir_ + "/.quorbis.lock";
    // The owner test calls this before its first run and the write-protection test after one, so
    // the lock may or may not exist yet.
    if (fs::exists(lock)) {
      ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
    }
  }

  // The target of the links that tests swap in. Its content is compared after the run, because a
  // save that followed such a link would overwrite it.
  std::string secret_ = PrivateFile();
};

TEST_F(SaveTest, AsRootTheSavedFileKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  // 0640 and 0600 show whether the new file is opened to more readers than the old one; 02664 adds
  // the set-group-ID bit to what must be kept.
  for (const mode_t mode : {mode_t{0640}, mode_t{0600}, mode_t{02664}}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    terminal_ = RecordingTerminal();
    WriteWholeFile(forumData_, original_.bytes);
    ASSERT_EQ(::chown(forumData_.c_str(), 65534, 65534), 0);
    // The mode is set after the owner, because chown may clear the set-ID bits and 02664 would
    // then be tested as 0664.
    ASSERT_EQ(::chmod(forumData_.c_str(), mode), 0);

    EXPECT_EQ(RunInBoard(SaveKeys), ExitNormal);

    const struct stat info = StatusOf(forumData_);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    // The mask 07777 drops the file type but keeps the set-ID and sticky bits; with 0777 a lost
    // 02000 would go unnoticed.
    EXPECT_EQ(info.st_mode & 07777, mode);
    EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
    EXPECT_EQ(Shown(23), "");  // nothing to report
  }
}

TEST_F(SaveTest, AnOwnerThatCannotBeKeptIsReportedAfterTheSave) {
  // Root's file, writable by the board's group: the board's account may
  // replace it, but cannot give the new file to root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another account";
  OpenBoardToEveryone();
  ASSERT_EQ(::chown(forumData_.c_str(), 0, 65534), 0);
  ASSERT_EQ(::chmod(forumData_.c_str(), 0664), 0);
  // The run happens in a forked child, so its screen and any failed expectation stay in the
  // child's memory. The rows are therefore checked inside the lambda and boiled down to one bool;
  // the parent can only look at the files afterwards.
  const std::optional<bool> reported = RunUnprivileged([&] {
    try {
      return RunInBoard(SaveKeys) == ExitNormal && Shown(22) == "Saving Changes..." &&
             Shown(23) == "Saved, But The Owner Of C:\\ORV\\FORUM.DAT Could Not Be Kept.";
    } catch (...) {
      return false;  // never back into the test in the forked process
    }
  });
  if (!reported) GTEST_SKIP() << "cannot run a child process without root's privileges";
  EXPECT_TRUE(*reported);
  EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
  // The mode is still carried over in full, although the owner could not be.
  EXPECT_EQ(StatusOf(forumData_).st_mode & 07777, 0664u);
}

TEST_F(SaveTest, AWriteProtectedForumDataFileIsNotReplaced) {
  // As the read-only attribute protected it on DOS, though the directory
  // would let the rename through.
  ASSERT_EQ(::chmod(forumData_.c_str(), 0444), 0);

  EXPECT_EQ(RunInBoard(SaveKeys), ExitSaveFailed);

  EXPECT_EQ(Shown(22), "Saving Changes..." + Protected);
  EXPECT_EQ(Shown(23), "File is write-protected");
  EXPECT_EQ(Shown(24), "Your Changes Are Kept In " + KeptCopy());
  EXPECT_EQ(terminal_.bells(), 1);
  EXPECT_EQ(Stamp(forumData_), original_);
  // A copy of its own, with the forum data file's mode, which the next
  // start-up leaves alone.
  EXPECT_EQ(ReadWholeFile(KeptCopy()), Edited(original_.bytes));
  EXPECT_EQ(StatusOf(KeptCopy()).st_mode & 07777, StatusOf(workCopy_).st_mode & 07777);
  RemoveKeptCopies();

  // Root's file, not writable by the board's account that runs the program:
  // protected as well.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another account";
  ASSERT_EQ(::chmod(forumData_.c_str(), 0644), 0);
  OpenBoardToEveryone();
  const std::optional<bool> refused = RunUnprivileged([&] {
    try {
      terminal_ = RecordingTerminal();
      fs::remove(workCopy_);  // root's, from the run above
      return RunInBoard(SaveKeys) == ExitSaveFailed && Shown(22) == "Saving Changes..." + Protected;
    } catch (...) {
      return false;
    }
  });
  if (!refused) GTEST_SKIP() << "cannot run a child process without root's privileges";
  EXPECT_TRUE(*refused);
  EXPECT_EQ(Stamp(forumData_), original_);
}

TEST_F(SaveTest, TheFileReplacedIsTheOneResolvedAtStartUp) {
  const std::string real = root_ / "data/forum.dat";
  fs::create_directories(root_ / "data");
  struct Case {
    const char* what;
    bool linkAtStart;            // forum.dat a link to data/forum.dat when the run starts
    std::function<void()> swap;  // while the save question waits
    int status;
  };
  const Case cases[] = {
      {"a link pointed at a private file", true,
       [&] {
         fs::remove(forumData_);
         fs::create_symlink(secret_, forumData_);
       },
       ExitNormal},
      {"the file swapped for a link to a private file", false,
       [&] {
         fs::remove(forumData_);
         fs::create_symlink(secret_, forumData_);
       },
       ExitSaveFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    RemoveKeptCopies();
    fs::remove(forumData_);
    WriteWholeFile(c.linkAtStart ? real : forumData_, original_.bytes);
    if (c.linkAtStart) fs::create_symlink(real, forumData_);
    terminal_.At(AtTheSaveQuestion, c.swap);

    EXPECT_EQ(RunInBoard(SaveKeys), c.status);

    EXPECT_EQ(ReadWholeFile(secret_), std::string(PrivateContent));
    EXPECT_TRUE(fs::is_symlink(forumData_));
    if (c.linkAtStart) {
      EXPECT_EQ(ReadWholeFile(real), Edited(original_.bytes));
    } else {
      EXPECT_EQ(Shown(22), "Saving Changes..." + Protected);
      EXPECT_EQ(Shown(23), "Not a regular file");
      EXPECT_EQ(Shown(24), "Your Changes Are Kept In " + KeptCopy());
    }
  }
}

TEST_F(SaveTest, ATimeStampOrAFlushTheFileSystemCannotDoDoesNotFailTheSave) {
  struct Case {
    const char* what;
    FaultyCall call;
    int error;
  };
  // These errors say that the file system lacks the operation or refuses the time stamp, not that
  // data was lost, so the save carries on without a message. EIO from the same flush is a failure,
  // as the next test shows.
  const Case cases[] = {
      {"time stamp refused", FaultyCall::Futimens, EPERM},
      {"a file system without flush", FaultyCall::Fsync, EINVAL},
      {"flush not supported", FaultyCall::Fsync, ENOTSUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    WriteWholeFile(forumData_, original_.bytes);
    std::optional<InjectedFault> fault;
    // The fault starts only at the save question, so start-up and the edit run with working calls.
    terminal_.At(AtTheSaveQuestion, [&] { fault.emplace(c.call, c.error); });

    EXPECT_EQ(RunInBoard(SaveKeys), ExitNormal);

    // Shows that the save really reached the failing call; otherwise the case would pass without
    // testing anything.
    EXPECT_GT(fault->failures(), 0);
    // Ends the fault before the test reads files itself and before the next case writes them.
    fault.reset();
    EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
    EXPECT_EQ(Shown(22), "Saving Changes...");
    EXPECT_EQ(Shown(23), "");
  }
}

TEST_F(SaveTest, AFlushThatFailsFailsTheSaveWithItsThreeLines) {
  std::optional<InjectedFault> fault;
  terminal_.At(AtTheSaveQuestion, [&] { fault.emplace(FaultyCall::Fsync, EIO); });

  EXPECT_EQ(RunInBoard(SaveKeys), ExitSaveFailed);

  fault.reset();
  // Every flush fails, the kept copy's too: the working copy is named.
  // The message of two rows and the two lines of the working copy scroll
  // the screen by two.
  EXPECT_EQ(ShownFrom(20, 21),
            "Saving Changes...Cannot Copy " + workCopy_ + " (Temporary Forum Data) File!");
  EXPECT_EQ(Shown(22), "General failure");
  EXPECT_EQ(Shown(23), "Cannot Create TMPFORUM.SAV: General failure");
  EXPECT_EQ(Shown(24), "Your Changes Are Kept In " + workCopy_);
  EXPECT_EQ(Stamp(forumData_), original_);
  EXPECT_EQ(Listing(boardDir_), boardFiles_);
}

TEST_F(SaveTest, TheEditsAreSavedFromTheHeldWorkingCopyWhateverBecameOfItsName) {
  const std::string note =
      "TMPFORUM.DAT Was Removed Or Replaced; Your Changes Were Saved From Memory.";
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
  };
  // A save that opened the working copy by name again would find nothing in the first and last
  // cases, the private text in the second and another file's forums in the third.
  const Case cases[] = {
      {"removed by a clean-up", [&] { fs::remove(workCopy_); }},
      {"replaced by a link to a private file",
       [&] {
         fs::remove(workCopy_);
         fs::create_symlink(secret_, workCopy_);
       }},
      {"replaced by another file",
       [&] {
         fs::remove(workCopy_);
         // Five bytes replaced by five: the impostor has the size of a genuine three-forum file,
         // so a comparison of sizes could not tell it from the real one.
         WriteWholeFile(workCopy_, MakeForumData(3).replace(40, 5, "OTHER"));
       }},
      {"renamed", [&] { fs::rename(workCopy_, boardDir_ + "/renamed.dat"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    WriteWholeFile(forumData_, original_.bytes);
    fs::remove(boardDir_ + "/renamed.dat");
    terminal_.At(AtTheSaveQuestion, c.meanwhile);

    EXPECT_EQ(RunInBoard(SaveKeys), ExitNormal);

    EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
    EXPECT_EQ(Shown(22), "Saving Changes...");
    EXPECT_EQ(Shown(23), note);
    // The note has the same attribute as the lines of a failed save, although this run ends with
    // ExitNormal.
    EXPECT_EQ(int{terminal_.shown().At(23, 1).attribute}, 0x0D);
    EXPECT_EQ(ReadWholeFile(secret_), std::string(PrivateContent));
    EXPECT_EQ(fs::status(forumData_).permissions(), fs::perms(0644));
  }
}

TEST_F(SaveTest, ChangesWhoseWorkingCopyNameWasLostAreKeptInANewFileWhenNotSaved) {
  struct Case {
    const char* what;
    std::function<void()> refuse;  // the save's refusal, or another program's change
    std::string answer;            // to the replace question
    int status;
    std::string kept;
  };
  const Case cases[] = {
      {"write-protected", [&] { ::chmod(forumData_.c_str(), 0444); }, "", ExitSaveFailed,
       "TMPFORUM.SAV"},
      {"write-protected, TMPFORUM.SAV taken",
       [&] {
         ::chmod(forumData_.c_str(), 0444);
         // With the first name taken, the changes are expected under TMPFORUM.S01 instead of over
         // the earlier rescue.
         WriteWholeFile(boardDir_ + "/TMPFORUM.SAV", "an earlier rescue");
       },
       "", ExitSaveFailed, "TMPFORUM.S01"},
      {"changed by another program, answer N",
       [&] { WriteWholeFile(forumData_, MakeForumData(4)); }, "N\r", ExitNormal, "TMPFORUM.SAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    // Files rescued in earlier cases would take these names and push the next case on to a name it
    // does not expect.
    for (const char* name : {"/TMPFORUM.SAV", "/TMPFORUM.S01"}) fs::remove(boardDir_ + name);
    ::chmod(forumData_.c_str(), 0644);
    // Needs the mode set back first: after a write-protected case the file is 0444, and without
    // root's rights this write would fail.
    WriteWholeFile(forumData_, original_.bytes);
    // Both changes happen in one hook, before the save is answered, so the save meets the lost
    // name and the refusal together.
    terminal_.At(AtTheSaveQuestion, [&] {
      fs::remove(workCopy_);
      c.refuse();
    });

    // The write-protected cases add no keys, since they are refused without a question. The file
    // changed to four forums brings up the replace question, which takes the extra "N\r";
    // declining is a normal exit.
    EXPECT_EQ(RunInBoard(SaveKeys + c.answer), c.status);

    const std::string kept = boardDir_ + "/" + c.kept;
    EXPECT_EQ(ReadWholeFile(kept), Edited(original_.bytes));
    bool named = false;
    // The row of this line differs between a refusal and an answered question, so any row from 22
    // to 25 will do.
    for (int row = 22; row <= 25; ++row) named |= Shown(row) == "Your Changes Are Kept In " + kept;
    EXPECT_TRUE(named) << ShownFrom(21, 25);
    EXPECT_FALSE(fs::exists(workCopy_));
  }
}

TEST_F(SaveTest, WhenEveryKeptNameIsTakenTheMessageSaysSoAndNamesTheWorkingCopy) {
  WriteWholeFile(KeptCopy(), "an earlier rescue");
  for (int n = 1; n <= 99; ++n) {
    WriteWholeFile(boardDir_ + (n < 10 ? "/TMPFORUM.S0" : "/TMPFORUM.S") + std::to_string(n),
                   "an earlier rescue");
  }
  ASSERT_EQ(::chmod(forumData_.c_str(), 0444), 0);

  EXPECT_EQ(RunInBoard(SaveKeys), ExitSaveFailed);

  EXPECT_EQ(Shown(22), "File is write-protected");
  EXPECT_EQ(Shown(23), "TMPFORUM.SAV To TMPFORUM.S99 All Exist.");
  EXPECT_EQ(Shown(24), "Your Changes Are Kept In " + workCopy_);
  EXPECT_EQ(ReadWholeFile(workCopy_), Edited(original_.bytes));
  // None of the earlier ones was touched.
  EXPECT_EQ(ReadWholeFile(boardDir_ + "/TMPFORUM.S99"), "an earlier rescue");
  RemoveKeptCopies();
}

TEST_F(SaveTest, HostNamesInMessagesShowInThePcCharacterSet) {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  // The board in a directory whose name is UTF-8: "J\xC3\xBCrgen" is Juergen with u umlaut.
  const std::string board = root_ / "J\xC3\xBCrgen/C/ORV";
  fs::create_directories(board);
  fs::copy_file(boardDir_ + "/VIVEDI.CNF", board + "/VIVEDI.CNF");
  WriteWholeFile(board + "/FORUM.DAT", original_.bytes);
  const std::string shown = root_ / "J\x81rgen/C/ORV";
  ASSERT_EQ(::chmod((board + "/FORUM.DAT").c_str(), 0444), 0);

  const int status = Run({board}, SaveKeys);

  std::setlocale(LC_CTYPE, previous.c_str());
  EXPECT_EQ(status, ExitSaveFailed);
  EXPECT_EQ(Shown(24), "Your Changes Are Kept In " + shown + "/TMPFORUM.SAV");
}

}  // namespace
}  // namespace quorbis::testing
