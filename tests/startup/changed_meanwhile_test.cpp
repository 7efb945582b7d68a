// The forum data file rewritten by another program while the sysop edits the
// working copy: the save asks before it replaces that change, and only then.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "startup/program_fixture.h"
#include "support/file_fingerprint.h"

namespace quorbis::testing {
namespace {

const std::string ReplaceQuestion =
    "FORUM.DAT Was Changed By Another Program! Replace It? [Y/N], [Enter] = No : ";

void SetTime(const std::string& path, time_t seconds, long nanoseconds) {
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class ChangedMeanwhileTest : public ProgramTest {
 protected:
  // A new run's terminal, the forum data file as the fixture made it, no backups.
  void Reset() {
    terminal_ = RecordingTerminal();
    WriteWholeFile(forumData_, original_.bytes);
    SetTime(forumData_, 800'000'000, 0);
    RemoveBackups();
  }
};

TEST_F(ChangedMeanwhileTest, TheSaveAsksBeforeItReplacesAnotherProgramsChange) {
  const std::string other = MakeForumData(3).replace(40, 5, "OTHER");  // same size
  struct Case {
    const char* what;
    std::function<void()> meanwhile;  // while the save question waits
    std::string answer;               // to the replace question, if asked
    bool replaces;
  };
  const Case cases[] = {
      {"nothing changed", [] {}, "", true},
      // A time stamp alone is no change: nothing of another program's is lost.
      {"touched, content the same", [&] { SetTime(forumData_, 900'000'000, 0); }, "", true},
      {"mode changed, content the same",
       [&] { std::filesystem::permissions(forumData_, std::filesystem::perms(0640)); }, "", true},
      {"rewritten with the same bytes", [&] { WriteWholeFile(forumData_, original_.bytes); }, "",
       true},
      // Nor is another identity (as a FUSE file system hands out new inode
      // numbers): only the content tells.
      {"replaced by a file of the same bytes",
       [&] {
         WriteWholeFile(boardDir_ + "/new.dat", original_.bytes);
         std::filesystem::rename(boardDir_ + "/new.dat", forumData_);
       },
       "", true},
      {"replaced by a file of other bytes, same size, answer N",
       [&] {
         WriteWholeFile(boardDir_ + "/new.dat", other);
         std::filesystem::rename(boardDir_ + "/new.dat", forumData_);
       },
       "N\r", false},
      {"content changed, size and time kept",
       [&] {
         WriteWholeFile(forumData_, other);
         SetTime(forumData_, 800'000'000, 0);
       },
       "N\r", false},
      {"content changed, answer Enter",
       [&] {
         WriteWholeFile(forumData_, other);
         SetTime(forumData_, 800'000'000, 0);
       },
       "\r", false},
      {"grown by a forum, answer Y", [&] { WriteWholeFile(forumData_, MakeForumData(4)); }, "Y\r",
       true},
      {"grown by a forum, answer N", [&] { WriteWholeFile(forumData_, MakeForumData(4)); }, "n\r",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    RemoveKeptCopies();
    terminal_.At(EditThird.size() + 2, c.meanwhile);

    EXPECT_EQ(Run(EditThird + "Q\rY\r" + c.answer), ExitNormal);

    EXPECT_EQ(terminal_.keysLeft(), 0u);
    const bool asked = !c.answer.empty();
    if (asked) {
      EXPECT_EQ(Shown(21).substr(0, ReplaceQuestion.size()), ReplaceQuestion);
      EXPECT_EQ(int{terminal_.shown().At(21, 1).attribute}, 0x0E);
    } else {
      EXPECT_EQ(Shown(21), "Save New FORUM.DAT? [Y/N], [Enter] = No : Y");
    }
    // The question fits row 21 with its answer field, as the save question does.
    const int nextRow = 22;
    const FileStamp work = Stamp(workCopy_);
    EXPECT_EQ(work.bytes, Edited(original_.bytes));
    if (c.replaces) {
      EXPECT_EQ(Stamp(forumData_), work);
      EXPECT_EQ(Shown(nextRow), "Saving Changes...");
    } else {
      // Both kept: the other program's file as it left it, the edits in a
      // copy of their own.
      const FileStamp kept = Stamp(forumData_);
      EXPECT_NE(kept.bytes, original_.bytes);
      EXPECT_NE(kept.bytes, work.bytes);
      EXPECT_EQ(ShownFrom(nextRow, 25), "Your Changes Are Kept In " + KeptCopy());
      EXPECT_EQ(ReadWholeFile(KeptCopy()), work.bytes);
      EXPECT_EQ(int{terminal_.shown().At(nextRow, 1).attribute}, 0x0D);
    }
    std::set<std::string> files = BoardFiles(c.replaces ? 1 : 0);
    if (!c.replaces) files.insert("TMPFORUM.SAV");
    EXPECT_EQ(Listing(boardDir_), files);
    EXPECT_EQ(terminal_.bells(), 0);
  }
}

TEST_F(ChangedMeanwhileTest, TheFingerprintTakenOnceTheListIsShownIsOfWhatWasCopied) {
  // The checksum of the copy is read only after the first frame: a rewrite
  // of the forum data file between the copy and that moment is still a
  // change, and one undone by then is none.
  const std::string other = MakeForumData(3).replace(40, 5, "OTHER");  // same size
  // Only the change time tells the rewrite (all else is kept), so it must
  // move even where the file system's clock is coarse.
  auto rewrite = [&](const std::string& bytes) {
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(forumData_.c_str(), &before), 0);
    WriteWholeFile(forumData_, bytes);
    SetTime(forumData_, 800'000'000, 0);
    for (;;) {
      ASSERT_EQ(::stat(forumData_.c_str(), &after), 0);
      if (after.st_ctim.tv_sec != before.st_ctim.tv_sec ||
          after.st_ctim.tv_nsec != before.st_ctim.tv_nsec) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_EQ(::chmod(forumData_.c_str(), after.st_mode & 07777), 0);
    }
  };
  struct Case {
    const char* what;
    std::function<void()> beforeTheFingerprint;  // once the first frame is out
    std::string answer;                          // to the replace question, if asked
    bool replaces;
  };
  const Case cases[] = {
      {"nothing", [] {}, "", true},
      {"rewritten, size and time kept", [&] { rewrite(other); }, "N\r", false},
      {"rewritten, answer Y", [&] { rewrite(other); }, "Y\r", true},
      {"rewritten and back",
       [&] {
         rewrite(other);
         rewrite(original_.bytes);
       },
       "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    RemoveKeptCopies();
    terminal_.AtShow(0, c.beforeTheFingerprint);

    EXPECT_EQ(Run(EditThird + "Q\rY\r" + c.answer), ExitNormal);

    EXPECT_EQ(terminal_.keysLeft(), 0u);
    if (!c.answer.empty()) {
      EXPECT_EQ(Shown(21).substr(0, ReplaceQuestion.size()), ReplaceQuestion);
    }
    const std::string work = ReadWholeFile(workCopy_);
    EXPECT_EQ(work, Edited(original_.bytes));
    EXPECT_EQ(ReadWholeFile(forumData_), c.replaces ? work : other);
  }
}

TEST_F(ChangedMeanwhileTest, APlainSaveOpensNothingOfTheForumDataFileItsBackupIncluded) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;  // while the save question waits
    bool read;                        // the rule must read the file to tell
  };
  const Case cases[] = {
      {"nothing changed", [] {}, false},
      {"touched", [&] { SetTime(forumData_, 900'000'000, 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    RemoveKeptCopies();
    // Every open and read of the file copied, which becomes the backup.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, forumData_.c_str(), IN_OPEN | IN_ACCESS), 0);
    terminal_.At(EditThird.size() + 2, [&] {
      c.meanwhile();
      char drained[4096];
      while (::read(watch, drained, sizeof drained) > 0) {
      }
    });

    EXPECT_EQ(Run(EditThird + "Q\rY\r"), ExitNormal);

    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    EXPECT_EQ(got > 0, c.read);
    EXPECT_EQ(ReadWholeFile(forumData_), Edited(original_.bytes));
    EXPECT_EQ(ReadWholeFile(boardDir_ + "/forum.b01"), original_.bytes);
  }
}

TEST_F(ChangedMeanwhileTest, TheFingerprintOfTheCopyTellsEveryRewriteOfTheFile) {
  // The fingerprint is of the bytes copied, so a rewrite between the copy
  // and a later look cannot hide behind an unchanged size and time.
  struct stat copied {};
  ASSERT_EQ(::stat(forumData_.c_str(), &copied), 0);
  ContentChecksum checksum;
  checksum.Add(original_.bytes.data(), original_.bytes.size());
  const FileFingerprint seen = FingerprintOf(copied, checksum.value());
  EXPECT_EQ(CompareWithFingerprint(forumData_, seen), FileComparison::Same);

  struct Case {
    const char* what;
    std::function<void()> change;
    FileComparison expected;
  };
  const Case cases[] = {
      {"one byte, time kept",
       [&] {
         std::string bytes = original_.bytes;
         bytes[RecordSize + 7] ^= 1;
         WriteWholeFile(forumData_, bytes);
         SetTime(forumData_, original_.seconds, original_.nanoseconds);
       },
       FileComparison::Changed},
      {"time a nanosecond later", [&] { SetTime(forumData_, original_.seconds, 1); },
       FileComparison::Same},
      {"cut short, time kept",
       [&] {
         WriteWholeFile(forumData_, original_.bytes.substr(0, 2 * RecordSize));
         SetTime(forumData_, original_.seconds, original_.nanoseconds);
       },
       FileComparison::Changed},
      {"removed", [&] { std::filesystem::remove(forumData_); }, FileComparison::Missing},
      {"a directory now",
       [&] {
         std::filesystem::remove(forumData_);
         std::filesystem::create_directory(forumData_);
       },
       FileComparison::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewritten in place: the file copied, as another program leaves it.
    WriteWholeFile(forumData_, original_.bytes);
    SetTime(forumData_, original_.seconds, original_.nanoseconds);
    c.change();
    EXPECT_EQ(CompareWithFingerprint(forumData_, seen), c.expected);
  }
}

}  // namespace
}  // namespace quorbis::testing
