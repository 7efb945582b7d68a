// Running out of disk space while the working copy is made, while a field
// is written into it, and while the save copies it beside the forum data
// file: each ends with its message or the trap, and the forum data file
// keeps its old content.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/small_disk.h"
#include "startup/program_fixture.h"

namespace quorbis::testing {
namespace {

namespace fs = std::filesystem;

constexpr size_t Page = 4096;

class DiskFullTest : public ProgramTest {
 protected:
  // A small disk on the board directory, which holds the forum data file and
  // the working copy; the board files are written again onto it.
  bool Mount(size_t bytes, int records, int forumCount) {
    disk_ = std::make_unique<SmallDisk>(boardDir_, bytes);
    if (!disk_->mounted()) return false;
    WriteConfig(MakeConfig("C:\\ORV", "FORUM", static_cast<uint16_t>(forumCount)));
    WriteWholeFile(forumData_, MakeForumData(records));
    original_ = Stamp(forumData_);
    return true;
  }

  void ExpectTrap(const std::string& number, const std::string& name) {
    EXPECT_EQ(Shown(1), "Fatal Error #" + number);
    EXPECT_EQ(Shown(2), name);
    EXPECT_EQ(Shown(3), "Your Original FORUM.DAT File Is Unchanged.");
  }

  std::unique_ptr<SmallDisk> disk_;  // unmounted before the temporary root goes
};

TEST_F(DiskFullTest, TheWorkingCopyThatDoesNotFitRefusesTheRun) {
  // 400 records (85 KB) onto a disk with 0 to 60 KB left.
  if (!Mount(256 * 1024, 400, 400)) GTEST_SKIP() << disk_->error();
  const std::string message = "Cannot Create " + workCopy_ + " (Temporary Forum Data) File!";
  for (size_t free = 0; free <= 60 * 1024; free += Page) {
    SCOPED_TRACE("free " + std::to_string(free));
    terminal_ = RecordingTerminal();
    fs::remove(workCopy_);
    fs::remove(boardDir_ + "/filler");
    disk_->LeaveFree(free);

    EXPECT_EQ(Run("Q\r"), ExitStartupRefused);

    EXPECT_EQ(ShownFrom(2, 3), message);
    EXPECT_EQ(terminal_.bells(), 1);
    EXPECT_EQ(terminal_.keysWaited(), 0);
    EXPECT_EQ(Stamp(forumData_), original_);
    // The part that was written is nobody's edits and does not stay.
    EXPECT_FALSE(fs::exists(workCopy_));
  }
}

TEST_F(DiskFullTest, AFieldThatCannotBeWrittenEndsTheRunInTheTrap) {
  // Three records in the working copy's first page; the forums past them
  // need new pages that the full disk does not have.
  if (!Mount(64 * 1024, 3, 1000)) GTEST_SKIP() << disk_->error();
  struct Case {
    const char* what;
    std::string keys;
  };
  const Case cases[] = {
      {"flag", "500\rb\ry\r"},
      {"level", "\t500\rb\r10\r"},
      // Forum 20's directory path, bytes 4068-4098: the first page takes part of it.
      {"text across a page boundary", "\t\t\t20\ra\r\\\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    fs::remove(workCopy_);
    fs::remove(boardDir_ + "/filler");
    // Once the list is up, the disk fills; an edit in the first page still fits.
    terminal_.At(0, [&] { disk_->LeaveFree(0); });

    EXPECT_EQ(Run("3\rb\ry\r" + c.keys + "Q\rY\r"), ExitFatalError);

    ExpectTrap("61", "Disk full");
    EXPECT_EQ(ReadWholeFile(workCopy_).substr(RecordOffset(3) + 116, 2), std::string("Y\0", 2));
    EXPECT_EQ(Stamp(forumData_), original_);
  }
}

TEST_F(DiskFullTest, ASaveThatRunsOutOfSpaceKeepsTheOldFileAndLeavesNoTemporary) {
  // 100 records (6 pages) beside the configuration: once the working copy is
  // made, the copy of them fits only when 6 pages are free.
  if (!Mount(128 * 1024, 100, 100)) GTEST_SKIP() << disk_->error();
  const std::string message = "Cannot Copy " + workCopy_ + " (Temporary Forum Data) File!";
  const std::string keys = "3\rb\ry\rQ\rY\r";
  for (size_t pages = 0; pages <= 6; ++pages) {
    SCOPED_TRACE("free pages " + std::to_string(pages));
    terminal_ = RecordingTerminal();
    WriteWholeFile(forumData_, original_.bytes);
    // tv_nsec is a long: 32 bits wide on a 32-bit system.
    const long nanoseconds = static_cast<long>(original_.nanoseconds);
    const struct timespec times[2] = {{original_.seconds, nanoseconds},
                                      {original_.seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, forumData_.c_str(), times, 0);
    fs::remove(boardDir_ + "/filler");
    // The disk fills while the save question waits for its answer.
    terminal_.At(keys.size() - 2, [&] { disk_->LeaveFree(pages * Page); });

    const int status = Run(keys);

    std::set<std::string> files = boardFiles_;
    files.insert("filler");
    if (pages == 6) files.insert("forum.b01");  // the backup of the save that fitted
    EXPECT_EQ(Listing(boardDir_), files);
    if (pages < 6) {
      EXPECT_EQ(status, ExitSaveFailed);
      // The lines under the save question: a copy of the edits does not
      // fit either, so the working copy is named. The message of two rows
      // and those two lines scroll the screen up by two.
      EXPECT_EQ(ShownFrom(20, 21), "Saving Changes..." + message);
      EXPECT_EQ(Shown(22), "No space left on device");
      EXPECT_EQ(Shown(23), "Cannot Create TMPFORUM.SAV: No space left on device");
      EXPECT_EQ(Shown(24), "Your Changes Are Kept In " + workCopy_);
      EXPECT_EQ(terminal_.bells(), 1);
      EXPECT_EQ(Stamp(forumData_), original_);
    } else {
      EXPECT_EQ(status, ExitNormal);
      EXPECT_EQ(Stamp(forumData_), Stamp(workCopy_));
    }
  }
}

}  // namespace
}  // namespace quorbis::testing
