// The working copy against another account that can write the board
// directory (a sysop often runs the program as root there): where it lies,
// how it is made and held, the board's lock, and what start-up clears away.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "startup/program_fixture.h"

namespace quorbis::testing {
namespace {

namespace fs = std::filesystem;

class WorkingCopyTest : public ProgramTest {
 protected:
  std::string secret_ = PrivateFile();
};

TEST_F(WorkingCopyTest, ALinkRenamedOntoTheNameWhileStartingIsNeverWrittenThrough) {
  // Another account renames a link to a private file onto the working
  // copy's name, again and again, while the program starts and saves.
  std::atomic<bool> stop{false};
  std::thread attacker([&] {
    const std::string planted = boardDir_ + "/planted";
    while (!stop) {
      if (::symlink(secret_.c_str(), planted.c_str()) != 0) {
        // Still there from a rename that failed: renamed below all the same.
      }
      ::rename(planted.c_str(), workCopy_.c_str());
    }
  });
  int refused = 0;
  for (int run = 0; run < 300; ++run) {
    terminal_ = RecordingTerminal();
    WriteWholeFile(forumData_, original_.bytes);
    const int status = RunInBoard(SaveKeys);
    if (status != ExitNormal) ++refused;
    if (ReadWholeFile(secret_) != std::string(PrivateContent)) {
      ADD_FAILURE() << "run " << run << " wrote the private file: " << ShownFrom(2, 3);
      break;
    }
    ASSERT_TRUE(status == ExitNormal || status == ExitStartupRefused) << ShownFrom(2, 3);
    if (status == ExitNormal) {
      EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
    }
  }
  stop = true;
  attacker.join();
  std::printf("%d of 300 runs refused to start while the name was contested\n", refused);
}

TEST_F(WorkingCopyTest, WhateverIsPlantedUnderTheNameAtAnyStepIsNeverFollowed) {
  // At every step of start-up, a link to a private file takes the working
  // copy's name (replacing whatever had it): the run either refuses to start
  // or saves its edit, and never touches the private file.
  int asks = 0;
  for (int ask = 0; ask <= asks + 1; ++ask) {
    SCOPED_TRACE("link planted at ask " + std::to_string(ask));
    terminal_ = RecordingTerminal();
    WriteWholeFile(forumData_, original_.bytes);
    fs::remove(workCopy_);
    terminal_.AtSignalAsk(ask, [&] {
      fs::remove(boardDir_ + "/planted");
      fs::create_symlink(secret_, boardDir_ + "/planted");
      fs::rename(boardDir_ + "/planted", workCopy_);
    });

    const int status = RunInBoard(SaveKeys);
    if (ask == 0) asks = terminal_.signalAsks();

    EXPECT_EQ(ReadWholeFile(secret_), std::string(PrivateContent));
    if (status == ExitNormal) {
      EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
    } else {
      EXPECT_EQ(status, ExitStartupRefused);
      EXPECT_EQ(Stamp(forumData_).bytes, original_.bytes);
    }
  }
}

TEST_F(WorkingCopyTest, ThingsLeftUnderTheNameAreRemovedNotFollowed) {
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a link to a private file", [&] { fs::create_symlink(secret_, workCopy_); }},
      {"a link to a file not yet there",
       [&] { fs::create_symlink(root_ / "private/new", workCopy_); }},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(workCopy_.c_str(), 0600), 0); }},
      // A regular file, whose blocks are freed only once the list is shown.
      {"a second name of a private file", [&] { fs::create_hard_link(secret_, workCopy_); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    fs::remove(workCopy_);
    c.plant();
    // Any open of the private file, for reading or writing, would show here.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(
        ::inotify_add_watch(watch, secret_.c_str(), IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CLOSE), 0);

    EXPECT_EQ(RunInBoard(SaveKeys), ExitNormal);

    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the private file was opened";
    ::close(watch);
    EXPECT_EQ(ReadWholeFile(secret_), std::string(PrivateContent));
    EXPECT_EQ(fs::hard_link_count(secret_), 1u);
    EXPECT_FALSE(fs::exists(root_ / "private/new"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(workCopy_)));
    EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
    WriteWholeFile(forumData_, original_.bytes);
  }
}

// The descriptors of this process that hold a removed file once named `path`.
int HeldRemoved(const std::string& path) {
  int held = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code failed;
    const fs::path target = fs::read_symlink(entry.path(), failed);
    if (!failed && target.string() == path + " (deleted)") ++held;
  }
  return held;
}

TEST_F(WorkingCopyTest, TheLastRunsCopyIsFreedOnlyOnceTheFirstListIsShown) {
  for (const std::string& keys : {std::string("Q\r"), SaveKeys}) {
    SCOPED_TRACE(keys);
    terminal_ = RecordingTerminal();
    WriteWholeFile(workCopy_, std::string(RecordSize * 2, 'L'));
    int heldAtTheFirstFrame = -1;
    bool newCopyNamed = false;
    terminal_.AtShow(0, [&] {
      heldAtTheFirstFrame = HeldRemoved(workCopy_);
      newCopyNamed = ReadWholeFile(workCopy_) == original_.bytes;
    });

    EXPECT_EQ(Run(keys), ExitNormal);

    // The old copy's name gone and the new copy under it before the list
    // shows; the old blocks still held then, and let go by the end.
    EXPECT_TRUE(newCopyNamed);
    EXPECT_EQ(heldAtTheFirstFrame, 1);
    EXPECT_EQ(HeldRemoved(workCopy_), 0);
  }
  EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
}

TEST_F(WorkingCopyTest, ARunKilledBeforeItsFirstKeyLeavesTheBoardAsItWasOrWithItsNewCopy) {
  // The steps of start-up up to the first key, the last run's working copy
  // freed and the new one read back after the first frame included.
  int asks = 0;
  terminal_.At(0, [&] { asks = terminal_.signalAsks(); });
  ASSERT_EQ(RunInBoard("Q\r"), ExitNormal);
  ASSERT_GT(asks, 5);

  const std::string leftover(RecordSize * 2, 'L');  // the last run's copy
  int old = 0, none = 0, copied = 0;                // kills that left each kind of working copy
  for (int ask = 0; ask <= asks; ++ask) {
    SCOPED_TRACE("killed at ask " + std::to_string(ask));
    terminal_ = RecordingTerminal();
    WriteWholeFile(workCopy_, leftover);
    terminal_.AtSignalAsk(ask, [] { ::kill(::getpid(), SIGKILL); });

    const ChildRun run = RunInChild({boardDir_}, SaveKeys, boardDir_ + "/quorbis");

    EXPECT_FALSE(run.ended);
    // What a kill at any step left before: the forum data file untouched,
    // the working copy the old one, none, or a new one as far as copied,
    // the board free, and nothing else beside them.
    EXPECT_EQ(Stamp(forumData_), original_);
    EXPECT_TRUE(BoardUnlocked());
    for (const std::string& name : Listing(boardDir_)) {
      EXPECT_EQ(boardFiles_.count(name), 1u) << name;
    }
    if (fs::exists(fs::symlink_status(workCopy_))) {
      ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(workCopy_)));
      const std::string left = ReadWholeFile(workCopy_);
      EXPECT_TRUE(left == leftover || original_.bytes.starts_with(left)) << left.size();
      ++(left == leftover ? old : copied);
    } else {
      ++none;
    }

    // And the next run starts and saves as ever.
    terminal_ = RecordingTerminal();
    EXPECT_EQ(RunInBoard(SaveKeys), ExitNormal);
    EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
    WriteWholeFile(forumData_, original_.bytes);
    const struct timespec times[2] = {{800'000'000, 0}, {800'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, forumData_.c_str(), times, 0), 0);
    RemoveBackups();
  }
  EXPECT_GT(old, 0);
  EXPECT_GT(none, 0);
  EXPECT_GT(copied, 0);
}

TEST_F(WorkingCopyTest, TheWorkingCopyIsAsPrivateAsTheForumDataFile) {
  struct Case {
    mode_t umask, mode;
  };
  const Case cases[] = {{0, 0600}, {022, 0600}, {0, 0640}, {077, 0644}, {022, 0660}};
  for (const Case& c : cases) {
    SCOPED_TRACE("umask " + std::to_string(c.umask) + " mode " + std::to_string(c.mode));
    terminal_ = RecordingTerminal();
    ASSERT_EQ(::chmod(forumData_.c_str(), c.mode), 0);
    const mode_t previous = ::umask(c.umask);
    const int status = RunInBoard("Q\r");
    ::umask(previous);
    ASSERT_EQ(status, ExitNormal);
    struct stat info {};
    ASSERT_EQ(::stat(workCopy_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
  }
}

TEST_F(WorkingCopyTest, AsRootTheWorkingCopyBelongsToTheForumDataFilesOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  ASSERT_EQ(::chown(forumData_.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(forumData_.c_str(), 0600), 0);
  ASSERT_EQ(RunInBoard("Q\r"), ExitNormal);
  struct stat info {};
  ASSERT_EQ(::stat(workCopy_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(WorkingCopyTest, TheWorkingCopyLiesInTheBoardDirectoryNotBesideTheProgram) {
  // An installed program in a directory that is not the sysop's to write.
  ASSERT_EQ(::chmod(programDir_.c_str(), 0555), 0);

  EXPECT_EQ(Run(SaveKeys), ExitNormal);

  EXPECT_EQ(Listing(programDir_), std::set<std::string>{});
  EXPECT_EQ(Listing(boardDir_), BoardFiles(1));
  EXPECT_EQ(ReadWholeFile(workCopy_), Edited(original_.bytes));
  EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
}

TEST_F(WorkingCopyTest, WithoutAnArgumentTheProgramsOwnBoardComesFirstThenTheCurrentDirectory) {
  const fs::path before = fs::current_path();
  // A second board beside the program, with one forum.
  const std::string ownBoard = root_ / "own";
  fs::create_directories(ownBoard);
  WriteWholeFile(ownBoard + "/VIVEDI.CNF", MakeConfig("C:\\OWN", "FORUM", 1));
  WriteWholeFile(ownBoard + "/FORUM.DAT", MakeForumData(1));
  struct Case {
    const char* what;
    std::string current, program;
    int forums;  // shown on the first page; 0: the command line help
  };
  const Case cases[] = {
      {"program elsewhere, started in the board", boardDir_, programDir_ + "/quorbis", 3},
      {"program beside another board, started in this one", boardDir_, ownBoard + "/quorbis", 1},
      {"program elsewhere, started elsewhere", root_.path(), programDir_ + "/quorbis", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    fs::current_path(c.current);
    const int status = Run({}, "Q\r", c.program);
    fs::current_path(before);
    if (c.forums == 0) {
      EXPECT_EQ(status, ExitInvalidCommandLine);
      EXPECT_EQ(Shown(2), "Invalid Command Line!");
      continue;
    }
    EXPECT_EQ(status, ExitNormal);
    const std::vector<Screen> pages = terminal_.CommandScreens();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].RowText(3).substr(29, 21),
              "Configured Forums : " + std::to_string(c.forums));
  }
  EXPECT_TRUE(fs::exists(ownBoard + "/TMPFORUM.DAT"));
  EXPECT_TRUE(fs::exists(workCopy_));
  EXPECT_EQ(Listing(programDir_), std::set<std::string>{});
}

TEST_F(WorkingCopyTest, TheBoardsLockIsNeverDeletedAndNamesItsHolder) {
  std::string inRun;
  terminal_.At(0, [&] { inRun = ReadWholeFile(boardDir_ + "/.quorbis.lock"); });
  EXPECT_EQ(Run("Q\r"), ExitNormal);
  EXPECT_EQ(inRun, std::to_string(::getpid()) + "\n");
  EXPECT_TRUE(fs::exists(boardDir_ + "/.quorbis.lock"));
  EXPECT_TRUE(BoardUnlocked());

  // A second start finds the file there and takes it again.
  terminal_ = RecordingTerminal();
  EXPECT_EQ(Run("Q\r"), ExitNormal);
  EXPECT_EQ(Listing(boardDir_), boardFiles_);
}

TEST_F(WorkingCopyTest, OfTwoRunsStartedTogetherOneEditsAndTheOtherSaysWho) {
  constexpr int Rounds = 20;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Both wait for `go`; the one that gets the board waits at its list for
    // `release`, which comes once the other has reported.
    int go[2], release[2], reports[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(release), 0);
    ASSERT_EQ(::pipe(reports), 0);
    pid_t runs[2];
    for (pid_t& run : runs) {
      run = ::fork();
      ASSERT_GE(run, 0);
      if (run != 0) continue;
      ::close(go[1]);
      ::close(release[1]);
      ::close(reports[0]);
      char byte;
      if (::read(go[0], &byte, 1) < 0) _exit(100);
      terminal_.At(0, [&] {
        const char holding = 'h';
        if (::write(reports[1], &holding, 1) != 1) _exit(101);
        if (::read(release[0], &byte, 1) < 0) _exit(102);
      });
      int status = 103;
      try {
        status = Run("Q\r");
      } catch (...) {
      }
      // One write, so that the other run's byte cannot come in between.
      std::string shown = "d";
      for (int row = 2; row <= 4; ++row) shown += terminal_.shown().RowText(row);
      if (::write(reports[1], shown.data(), shown.size()) != static_cast<ssize_t>(shown.size())) {
        _exit(104);
      }
      _exit(status);
    }
    ::close(go[0]);
    ::close(release[0]);
    ::close(reports[1]);
    ::close(go[1]);  // both start at once

    // The holder's 'h', and the refused run's 'd' with its rows 2-4, in
    // either order; a run that neither holds nor is refused ends the round.
    std::string refusedRows;
    bool holding = false;
    while (!(holding && !refusedRows.empty())) {
      pollfd ready{reports[0], POLLIN, 0};
      char byte = 0;
      if (::poll(&ready, 1, 10'000) <= 0 || ::read(reports[0], &byte, 1) != 1) break;
      if (byte == 'h') holding = true;
      if (byte == 'd') {
        refusedRows.assign(240, ' ');
        size_t got = 0;
        while (got < refusedRows.size()) {
          const ssize_t more =
              ::read(reports[0], refusedRows.data() + got, refusedRows.size() - got);
          if (more <= 0) break;
          got += static_cast<size_t>(more);
        }
      }
    }
    if (!(holding && !refusedRows.empty())) {
      for (const pid_t run : runs) ::kill(run, SIGKILL);
      ADD_FAILURE() << "not one run holding the board and one refused";
    }
    ::close(release[1]);
    int statuses[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
      int status = 0;
      ASSERT_EQ(::waitpid(runs[i], &status, 0), runs[i]);
      statuses[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(reports[0]);
    const int holder = statuses[0] == ExitNormal ? 0 : 1;
    EXPECT_EQ(statuses[holder], ExitNormal);
    EXPECT_EQ(statuses[1 - holder], ExitStartupRefused);
    auto trimmed = [](std::string row) {
      while (!row.empty() && row.back() == ' ') row.pop_back();
      return row;
    };
    EXPECT_EQ(trimmed(refusedRows.substr(0, 160)),
              "Cannot Delete " + workCopy_ + " (Temporary Forum Data) File!");
    EXPECT_EQ(trimmed(refusedRows.substr(160)), "Another Quorbis Is Editing This Board (Process " +
                                                    std::to_string(runs[holder]) + ").");
    if (HasFailure()) break;
  }
}

TEST_F(WorkingCopyTest, LeftoversOfAKilledSaveAreRemovedOnlyBesideTheForumDataFile) {
  fs::create_directory(boardDir_ + "/.forum.dat.new-DIR000");
  WriteWholeFile(boardDir_ + "/.forum.dat.new-Ab12Cd", "a save killed before its rename");
  WriteWholeFile(boardDir_ + "/.forum.dat.new-x", "not the pattern");
  WriteWholeFile(boardDir_ + "/.other.dat.new-ABCDEF", "another file's");
  fs::create_symlink(secret_, boardDir_ + "/.forum.dat.new-link00");
  WriteWholeFile(programDir_ + "/.forum.dat.new-ABCDEF", "not beside the forum data file");

  EXPECT_EQ(Run("Q\r"), ExitNormal);

  std::set<std::string> expected = boardFiles_;
  expected.insert({".forum.dat.new-DIR000", ".forum.dat.new-x", ".other.dat.new-ABCDEF",
                   ".forum.dat.new-link00"});
  EXPECT_EQ(Listing(boardDir_), expected);
  EXPECT_TRUE(fs::exists(programDir_ + "/.forum.dat.new-ABCDEF"));
  EXPECT_EQ(ReadWholeFile(secret_), std::string(PrivateContent));
}

TEST_F(WorkingCopyTest, AnEditPastTheEndOfAShortFileMakesItsRecordsWhole) {
  // Three records and 100 bytes of a fourth; six forums configured.
  const std::string shortData = original_.bytes + RecordBuilder(4).bytes().substr(0, 100);
  WriteConfig(MakeConfig("C:\\ORV", "FORUM", 6));
  struct Case {
    const char* what;
    std::string keys;
    int forum;
    int64_t size;
  };
  const Case cases[] = {
      {"in the part record, past its end", "4\rb\ry\rQ\rY\r", 4, 4 * RecordSize},
      {"a record beyond", "6\rb\ry\rQ\rY\r", 6, 6 * RecordSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    WriteWholeFile(forumData_, shortData);

    EXPECT_EQ(Run(c.keys), ExitNormal);

    std::string expected = shortData;
    expected.resize(static_cast<size_t>(c.size), '\0');
    expected.replace(static_cast<size_t>(RecordOffset(c.forum) + 116), 2, std::string("Y\0", 2));
    EXPECT_EQ(ReadWholeFile(forumData_), expected);
  }
}

}  // namespace
}  // namespace quorbis::testing
