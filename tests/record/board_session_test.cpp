/*
 * Runs a board session through the steps the tools take: open the board, lock it, read the forum
 * data file, note its fingerprint, then compare or save. The fingerprint ties the later steps to
 * the earlier ones, since a change is judged against what was noted at reading. Sweeping leftovers
 * depends on the lock, which lasts as long as the session that holds it.
 */
#include "record/board_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/board_fixture.h"
#include "support/backups.h"

namespace quorbis::testing {
namespace {

class BoardSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(board_);
    WriteWholeFile(board_ + "/VIVEDI.CNF", MakeConfig("C:\\ORV", "FORUM", 3));
    WriteWholeFile(data_, MakeForumData(3));
  }

  // A session with the board found and locked and the forum data file read,
  // as the tools read it.
  void OpenAndRead(BoardSession& session) {
    ASSERT_TRUE(session.Open(board_).ok());
    ASSERT_TRUE(session.Lock());
    const Result<OpenedFile> file = session.OpenForReading();
    ASSERT_TRUE(file) << file.error().what;
    const struct stat& info = file->info;
    ContentChecksum checksum;
    const std::string bytes = ReadWholeFile(data_);
    checksum.Add(bytes.data(), bytes.size());
    // Joins the opened file's stat data with a checksum of its bytes; this must be set before
    // ChangedMeanwhile has anything to compare with.
    session.SetReadFingerprint(FingerprintOf(info, checksum.value()));
  }

  TempDir root_;
  std::string board_ = root_ / "C/ORV";
  std::string data_ = board_ + "/forum.dat";
};

TEST_F(BoardSessionTest, ASecondSessionIsRefusedTheLockUntilTheFirstHasGone) {
  // Held by pointer so that it can be destroyed halfway through the test.
  auto first = std::make_unique<BoardSession>(DriveMap{}, 2);
  ASSERT_TRUE(first->Open(board_).ok());
  ASSERT_TRUE(first->Lock());
  {
    BoardSession second(DriveMap{}, 2);
    ASSERT_TRUE(second.Open(board_).ok());
    // Both sessions live in one process, so the lock has to tell sessions apart and not merely
    // processes.
    EXPECT_FALSE(second.Lock());
    EXPECT_EQ(second.lock().outcome(), BoardLock::Outcome::HeldByAnother);
  }
  // Destroying the session is what gives the lock up; there is no separate call.
  first.reset();
  BoardSession third(DriveMap{}, 2);
  ASSERT_TRUE(third.Open(board_).ok());
  EXPECT_TRUE(third.Lock());
}

TEST_F(BoardSessionTest, OnlyTheHolderOfTheLockSweepsAKilledSavesLeftovers) {
  const std::string leftover = board_ + "/" + FreshTemporaryName("forum.dat");
  WriteWholeFile(leftover, "half a save");
  BoardSession session(DriveMap{}, 2);
  ASSERT_TRUE(session.Open(board_).ok());
  // Resolved before the first sweep, so that the missing lock alone accounts for the leftover
  // staying.
  ASSERT_TRUE(session.Resolve());
  session.SweepLeftovers();
  EXPECT_TRUE(std::filesystem::exists(leftover)) << "swept without the lock";
  ASSERT_TRUE(session.Lock());
  session.SweepLeftovers();
  EXPECT_FALSE(std::filesystem::exists(leftover));
}

TEST_F(BoardSessionTest, ChangedMeanwhileTellsAnotherContentAndAMissingFile) {
  struct Case {
    const char* what;
    void (*change)(const std::string& data);
    FileComparison expected;
  };
  const Case cases[] = {
      {"untouched", [](const std::string&) {}, FileComparison::Same},
      {"rewritten", [](const std::string& data) { WriteWholeFile(data, MakeForumData(4)); },
       FileComparison::Changed},
      {"removed", [](const std::string& data) { std::filesystem::remove(data); },
       FileComparison::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(data_, MakeForumData(3));
    // Made anew in each round, so the previous round's lock is gone before OpenAndRead takes it
    // again.
    BoardSession session(DriveMap{}, 2);
    OpenAndRead(session);
    c.change(data_);
    EXPECT_EQ(session.ChangedMeanwhile(), c.expected);
  }
}

TEST_F(BoardSessionTest, ASaveReplacesTheFileAndKeepsTheOldOneAsTheNewestBackup) {
  const std::string before = ReadWholeFile(data_);
  BoardSession session(DriveMap{}, 2);
  OpenAndRead(session);
  const std::string start = MakeForumData(1);
  // Opened before the save: the descriptor keeps leading to the old file after the name has passed
  // to the new one.
  const FileDescriptor rest(::open(data_.c_str(), O_RDONLY | O_CLOEXEC));
  const SaveOutcome outcome = session.SaveFrom(start, rest.get(), static_cast<off_t>(start.size()));
  ASSERT_TRUE(outcome.replaced()) << ReplaceCause(outcome.result.error());
  EXPECT_TRUE(outcome.notKept.empty());
  EXPECT_FALSE(outcome.backupFailed());
  // The new file is `start` followed by the old bytes from offset start.size() on, so only the
  // beginning differs.
  EXPECT_EQ(ReadWholeFile(data_), start + before.substr(start.size()));
  EXPECT_EQ(ReadWholeFile(board_ + "/" + BackupName("forum.dat", 1)), before);
}

}  // namespace
}  // namespace quorbis::testing
