// The editor's save keeps the numbered backups of the forum data file, as
// many as it is told, and says so on the message row when one cannot be made.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

#include "common/fault_injection.h"
#include "startup/program_fixture.h"

namespace quorbis::testing {
namespace {

namespace fs = std::filesystem;

const std::string SaveAgainKeys = "3\rb\rn\rQ\rY\r";  // SaveKeys' edit undone, saved

class SaveBackupsTest : public ProgramTest {
 protected:
  // One run that saves with `backups` kept, as main passes QUORBIS_BACKUPS.
  int RunKeeping(int backups, std::string_view keys) {
    terminal_ = RecordingTerminal();
    terminal_.Type(keys);
    Program program(terminal_, programDir_ + "/quorbis", {boardDir_}, DriveMap{}, backups);
    return program.Run();
  }

  std::string backup(int n) const { return boardDir_ + "/forum.b0" + std::to_string(n); }
};

TEST_F(SaveBackupsTest, EachSaveKeepsTheFileItReplacesAsTheNewestBackup) {
  // The board's tree in lower case keeps its backups in lower case.
  EXPECT_EQ(Run(SaveKeys), ExitNormal);
  const FileStamp first = Stamp(forumData_);
  EXPECT_EQ(Stamp(backup(1)), original_);
  EXPECT_EQ(Shown(22), "Saving Changes...");
  EXPECT_EQ(Shown(23), "");  // nothing to report

  terminal_ = RecordingTerminal();
  EXPECT_EQ(Run(SaveAgainKeys), ExitNormal);
  EXPECT_EQ(Stamp(backup(1)), first);
  EXPECT_EQ(Stamp(backup(2)), original_);
  EXPECT_EQ(ReadWholeFile(forumData_), original_.bytes);
  EXPECT_EQ(Listing(boardDir_), BoardFiles(2));
}

TEST_F(SaveBackupsTest, TheCountGivenIsKept) {
  for (const int count : {0, 1, 2}) {
    SCOPED_TRACE("count " + std::to_string(count));
    RemoveBackups();
    for (int save = 0; save < 3; ++save) {
      ASSERT_EQ(RunKeeping(count, save % 2 == 0 ? SaveKeys : SaveAgainKeys), ExitNormal);
    }
    EXPECT_EQ(Listing(boardDir_), BoardFiles(count));
  }
}

TEST_F(SaveBackupsTest, ABackupThatCannotBeMadeIsReportedAndTheSaveStands) {
  struct Case {
    const char* what;
    std::function<void()> prepare;  // while the save question waits
    std::string message;            // from row 23 on
  };
  std::optional<InjectedFault> fault;
  const Case cases[] = {
      {"a directory under the backup's name", [&] { fs::create_directory(backup(1)); },
       "Backup forum.b01 Could Not Be Made (Is a directory); C:\\ORV\\FORUM.DAT Was Saved."},
      {"no space for the link", [&] { fault.emplace(FaultyCall::Linkat, ENOSPC); },
       "Backup forum.b01 Could Not Be Made (No space left on device); C:\\ORV\\FORUM.DAT Was "
       "Saved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_ = RecordingTerminal();
    fs::remove_all(backup(1));
    WriteWholeFile(forumData_, original_.bytes);
    const struct timespec times[2] = {{original_.seconds, 0}, {original_.seconds, 0}};
    ::utimensat(AT_FDCWD, forumData_.c_str(), times, 0);
    terminal_.At(AtTheSaveQuestion, c.prepare);

    const int status = Run(SaveKeys);
    fault.reset();

    EXPECT_EQ(status, ExitNormal);
    EXPECT_EQ(Stamp(forumData_), Stamp(workCopy_));
    EXPECT_EQ(Shown(22), "Saving Changes...");
    EXPECT_EQ(ShownFrom(23, 24), c.message);
    EXPECT_EQ(int{terminal_.shown().At(23, 1).attribute}, 0x0D);
    EXPECT_EQ(terminal_.bells(), 0);
    EXPECT_FALSE(fs::is_regular_file(backup(1)));
  }
}

TEST_F(SaveBackupsTest, ASaveWhoseFinalRenameFailsLeavesEveryBackupAsItWas) {
  // The editor's save goes through the safe save's order: the backups are
  // shifted only after the rename, which fails here.
  for (int n = 1; n <= 3; ++n) WriteWholeFile(backup(n), "backup " + std::to_string(n));
  std::optional<InjectedFault> fault;
  terminal_.At(AtTheSaveQuestion, [&] { fault.emplace(FaultyCall::Renameat, EIO, 1); });

  const int status = Run(SaveKeys);
  const int failures = fault ? fault->failures() : 0;
  fault.reset();

  EXPECT_EQ(status, ExitSaveFailed);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(Shown(22),
            "Saving Changes...Cannot Delete C:\\ORV\\FORUM.DAT (Original Forum Data) File!");
  EXPECT_EQ(Shown(23), "General failure");
  EXPECT_EQ(Stamp(forumData_), original_);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(ReadWholeFile(backup(n)), "backup " + std::to_string(n));
  EXPECT_FALSE(fs::exists(backup(4)));
}

TEST_F(SaveBackupsTest, ADirectoryThatCannotBeFlushedAfterTheRenameIsAWarning) {
  // The first flush is the new file's, the second the directory's after the
  // rename: the save is done by then.
  std::optional<InjectedFault> fault;
  terminal_.At(AtTheSaveQuestion, [&] { fault.emplace(FaultyCall::Fsync, EIO, 2); });

  const int status = Run(SaveKeys);
  fault.reset();

  EXPECT_EQ(status, ExitNormal);
  EXPECT_EQ(Stamp(forumData_), Stamp(workCopy_));
  EXPECT_EQ(Stamp(backup(1)), original_);
  EXPECT_EQ(Shown(22), "Saving Changes...");
  EXPECT_EQ(ShownFrom(23, 24),
            "Saved, But The Directory Of C:\\ORV\\FORUM.DAT Could Not Be Flushed (General "
            "failure).");
}

}  // namespace
}  // namespace quorbis::testing
