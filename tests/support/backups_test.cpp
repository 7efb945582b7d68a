/*
 * Saves new versions over a data file in a temporary board directory and checks which numbered
 * backups of the replaced file are left beside it. Most cases go from a working copy through
 * ReplaceByPath, then compare the result's backup outcome, the data file and a map of every other
 * name in the directory, so that a stray temporary fails a case as surely as a wrong backup. Every
 * version has its own text and time stamp, which lets a check tell which save a backup came from.
 * Faults, odd files and a full file system are put in the way to show that a failed backup does
 * not stop the save. The later cases call the single steps directly: keeping the file, clearing
 * leftovers, listing, opening and restoring.
 */
#include "support/backups.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "common/board_fixture.h"
#include "common/fault_injection.h"
#include "support/file_status.h"
#include "support/replace_by_path.h"
#include "support/safe_replace.h"
#include "support/unprivileged.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::OutcomeOf;
using testing::ReadWholeFile;
using testing::ReplaceByPath;
using testing::ReplaceOutcome;
using testing::SetModificationTime;
using testing::StatusOf;
using testing::TempDir;
using testing::WriteWholeFile;

// Version n of the forum data file: its content, also under its own time.
std::string Version(int n) { return "version " + std::to_string(n) + std::string(5000, 'v'); }
// The times lie one second apart, so that st_mtim.tv_sec alone tells the version: version 2
// carries 900000002.
time_t TimeOf(int n) { return 900'000'000 + n; }

// The board's directory with forum.dat and a working copy elsewhere, saved
// over it as the editor's save does.
class BackupsTest : public ::testing::Test {
 protected:
  // Tests with several cases call this again after remove_all(data()), so it must build the whole
  // starting state by itself: the directory, then forum.dat with version 0 and its time. The time
  // is set last, since writing the file would change it.
  void SetUp() override {
    fs::create_directory(data());
    WriteWholeFile(target(), Version(0));
    SetModificationTime(target(), TimeOf(0));
  }

  std::string data() const { return work / "data"; }
  std::string target() const { return data() + "/forum.dat"; }
  // The path goes through BackupName, the function under test; BackupNameTest checks the names
  // themselves against literals.
  std::string backup(int n) const { return data() + "/" + BackupName("forum.dat", n); }

  ReplaceTarget Resolved() const { return testing::Resolved(target()); }

  // Saves `content`, its time stamp `time` (0: one of its own), keeping `count` backups.
  Result<Replaced> Save(const std::string& content, int count, time_t time = 0) {
    // The working copy lies outside data(), so Others() does not see it and it outlives a rebuild
    // of the board between cases.
    const std::string source = work / "TMPFORUM.DAT";
    WriteWholeFile(source, content);
    SetModificationTime(source, time != 0 ? time : 1'000'000'000);
    return ReplaceByPath(source, target(), count);
  }
  Result<Replaced> SaveVersion(int n, int count) { return Save(Version(n), count, TimeOf(n)); }

  // Every name beside forum.dat, with the content of the regular files.
  std::map<std::string, std::string> Others() const {
    // One comparison with this map checks names and contents together, so an unexpected extra file
    // fails a test just as a missing backup does.
    std::map<std::string, std::string> others;
    for (const auto& entry : fs::directory_iterator(data())) {
      const std::string name = entry.path().filename().string();
      if (name == "forum.dat") continue;
      // is_regular_file() on a directory entry follows links, so the is_symlink() test is what
      // keeps a link to a regular file from being taken for a backup. A pipe gets the placeholder
      // as well; opening it to read would wait for a writer.
      others[name] = entry.is_regular_file() && !entry.is_symlink()
                         ? ReadWholeFile(entry.path().string())
                         : "(not a regular file)";
    }
    return others;
  }

  // A file of root's outside the board, which no save may ever write.
  std::string Secret() {
    WriteWholeFile(work / "secret", "root's private file");
    ::chmod((work / "secret").c_str(), 0600);
    return work / "secret";
  }

  TempDir work;
};

// Only the last extension is replaced, and a leading dot does not start one: forum.dat.old gives
// forum.dat.b01, .forum gives .forum.b01. The case of the B follows the extension and not the
// stem, as FORUM.dat gives b03. Without an extension the stem decides, and an extension without
// letters, as in forum.123, gives a capital B.
TEST(BackupNameTest, TheExtensionB0nInTheCaseOfTheDataFilesName) {
  const struct {
    const char* data;
    int number;
    const char* backup;
  } cases[] = {
      {"FORUM.DAT", 1, "FORUM.B01"}, {"forum.dat", 1, "forum.b01"},
      {"forum.dat", 9, "forum.b09"}, {"Forum.Dat", 2, "Forum.B02"},
      {"forum.DAT", 3, "forum.B03"}, {"FORUM.dat", 3, "FORUM.b03"},
      {"forum", 1, "forum.b01"},     {"FORUM", 1, "FORUM.B01"},
      {"forum.123", 1, "forum.B01"}, {"forum.dat.old", 1, "forum.dat.b01"},
      {".forum", 1, ".forum.b01"},   {"board.f", 4, "board.b04"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BackupName(c.data, c.number), c.backup) << c.data << " " << c.number;
  }
}

// Unset and empty both mean the default of 3 and give no warning. Anything else that is not
// exactly one digit also gives 3, but with a warning; that includes forms a number parser might
// accept, such as "03", "+3" or " 3".
TEST(BackupSettingTest, OneDigitOrTheDefaultWithAWarning) {
  const struct {
    const char* value;  // nullptr: unset
    int count;
    bool invalid;
  } cases[] = {
      {nullptr, 3, false}, {"", 3, false},  {"0", 0, false},   {"1", 1, false},
      {"3", 3, false},     {"9", 9, false}, {"10", 3, true},   {"-1", 3, true},
      {" 3", 3, true},     {"3 ", 3, true}, {"03", 3, true},   {"+3", 3, true},
      {"three", 3, true},  {"3x", 3, true}, {"\xD9", 3, true}, {"\x1b[2J", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    std::string asked;
    // The lookup is passed in as a function, so the test sets no variable of its own process and
    // can record which name was asked for.
    const BackupSetting setting = BackupSetting::FromEnvironment([&](const char* name) {
      asked = name;
      return c.value;
    });
    EXPECT_EQ(asked, "QUORBIS_BACKUPS");
    EXPECT_EQ(setting.count, c.count);
    EXPECT_EQ(setting.invalid, c.invalid);
    EXPECT_EQ(setting.Warning().empty(), !c.invalid);
  }

  auto warning = [](const char* value) {
    return BackupSetting::FromEnvironment([value](const char*) { return value; }).Warning();
  };
  EXPECT_EQ(warning("12"),
            "QUORBIS_BACKUPS=\"12\" is not a number from 0 to 9; 3 backups are kept");
  // What the terminal would take for a command is not shown as it is.
  EXPECT_EQ(warning("\x1b[2J"),
            "QUORBIS_BACKUPS=\"?[2J\" is not a number from 0 to 9; 3 backups are kept");
  // A long value is cut for the message: of these 30 digits the first 20 are shown, followed by
  // three dots.
  EXPECT_EQ(warning("123456789012345678901234567890"),
            "QUORBIS_BACKUPS=\"12345678901234567890...\" is not a number from 0 to 9; 3 backups "
            "are kept");
}

TEST_F(BackupsTest, EachSaveShiftsTheBackupsAndKeepsTheCountNewestFirst) {
  for (const int count : {0, 1, 3, 9}) {
    SCOPED_TRACE("count " + std::to_string(count));
    fs::remove_all(data());
    SetUp();
    // Twelve saves go past the highest count, so the oldest backup is dropped at every count above
    // 0. After the last save with a count of 9, the backups hold versions 11 down to 3.
    for (int save = 1; save <= 12; ++save) {
      SCOPED_TRACE("save " + std::to_string(save));
      const Result<Replaced> result = SaveVersion(save, count);
      ASSERT_EQ(OutcomeOf(result), ReplaceOutcome::Replaced);
      EXPECT_EQ(result->backup.outcome,
                count == 0 ? BackupResult::Outcome::NotKept : BackupResult::Outcome::Linked);
      EXPECT_EQ(result->backup.name, count == 0 ? "" : "forum.b01");
      EXPECT_EQ(ReadWholeFile(target()), Version(save));

      // Backup n holds the version n saves back, with that version's time.
      std::map<std::string, std::string> expected;
      // The second condition covers the first saves, when fewer versions exist than the count
      // allows: after save 2 with a count of 3, B01 is version 1, B02 is version 0, and no B03 is
      // expected.
      for (int n = 1; n <= count && save - n >= 0; ++n) {
        expected[BackupName("forum.dat", n)] = Version(save - n);
        EXPECT_EQ(StatusOf(backup(n)).st_mtim.tv_sec, TimeOf(save - n));
      }
      ASSERT_EQ(Others(), expected);  // nothing past the count, no temporary left
    }
  }
}

TEST_F(BackupsTest, BackupsPastALowerCountAreLeftAloneAndNoneAreTouchedWithoutBackups) {
  // B04 to B09 stand for backups made under a higher count. Two saves with a count of 3 fill only
  // B01 and B02, so these six must keep both their names and their content.
  for (int n = 4; n <= 9; ++n) WriteWholeFile(backup(n), "from a count of 9");
  std::map<std::string, std::string> expected = Others();
  ASSERT_TRUE(SaveVersion(1, 3));
  ASSERT_TRUE(SaveVersion(2, 3));
  expected["forum.b01"] = Version(1);
  expected["forum.b02"] = Version(0);
  EXPECT_EQ(Others(), expected);

  // With a count of 0 the backups are not shifted either. B01 still holds version 1 although the
  // data file goes from version 2 to 3, and version 2 is kept nowhere.
  EXPECT_EQ(SaveVersion(3, 0)->backup.outcome, BackupResult::Outcome::NotKept);
  EXPECT_EQ(Others(), expected);
  EXPECT_EQ(ReadWholeFile(target()), Version(3));
}

TEST_F(BackupsTest, TheNewestBackupIsTheReplacedFileItselfWithItsOwnerModeAndTime) {
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(target().c_str(), 65534, 65534), 0);
  }
  // The set-group-ID bit makes the comparison of st_mode below cover more than the read and write
  // bits. The status is read back after this call, so the test compares with the mode the system
  // really gave.
  ASSERT_EQ(::chmod(target().c_str(), 02640), 0);
  const struct stat old = StatusOf(target());

  ASSERT_EQ(SaveVersion(1, 3)->backup.outcome, BackupResult::Outcome::Linked);

  // A hard link: the very file, not a copy of it.
  const struct stat kept = StatusOf(backup(1));
  EXPECT_EQ(kept.st_ino, old.st_ino);
  // One link means that the backup name is the only one left for the old file: the data file's
  // name has moved to a new file, and no temporary name still points at the old one.
  EXPECT_EQ(kept.st_nlink, 1u);
  EXPECT_EQ(kept.st_mode, old.st_mode);
  EXPECT_EQ(kept.st_uid, old.st_uid);
  EXPECT_EQ(kept.st_gid, old.st_gid);
  EXPECT_EQ(kept.st_mtim.tv_sec, TimeOf(0));
  EXPECT_NE(StatusOf(target()).st_ino, old.st_ino);
  if (root) {
    EXPECT_EQ(StatusOf(target()).st_uid, 65534u);
  }
}

TEST_F(BackupsTest, WhereTheFileSystemCannotLinkTheBackupIsACopyWithTheSameOwnerModeAndTime) {
  const bool root = ::geteuid() == 0;
  for (const int error : {EPERM, EMLINK, EXDEV, ENOTSUP}) {
    SCOPED_TRACE(std::strerror(error));
    fs::remove_all(data());
    SetUp();
    if (root) {
      ASSERT_EQ(::chown(target().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(target().c_str(), 0640), 0);
    // The first save makes a copy where no backup exists yet, the second has to shift that copy to
    // B02 first. Together they leave version 1 in B01 and version 0 in B02.
    for (int save = 1; save <= 2; ++save) {
      const struct stat old = StatusOf(target());
      // The result is declared outside the inner block because the fault must end there, before
      // the checks, while the result is still needed after it.
      std::optional<Result<Replaced>> result;
      {
        const testing::InjectedFault fault(testing::FaultyCall::Linkat, error);
        result = SaveVersion(save, 3);
        // Without this check the test could pass without a link ever being tried and refused.
        EXPECT_GT(fault.failures(), 0);
      }
      ASSERT_EQ(OutcomeOf(*result), ReplaceOutcome::Replaced);
      EXPECT_EQ((*result)->backup.outcome, BackupResult::Outcome::Copied);
      const struct stat kept = StatusOf(backup(1));
      EXPECT_NE(kept.st_ino, old.st_ino);
      EXPECT_EQ(kept.st_mode, old.st_mode);
      EXPECT_EQ(kept.st_uid, old.st_uid);
      EXPECT_EQ(kept.st_gid, old.st_gid);
      EXPECT_EQ(kept.st_mtim.tv_sec, TimeOf(save - 1));
    }
    std::map<std::string, std::string> expected{{"forum.b01", Version(1)},
                                                {"forum.b02", Version(0)}};
    EXPECT_EQ(Others(), expected);
    EXPECT_EQ(ReadWholeFile(target()), Version(2));
  }
}

TEST_F(BackupsTest, ABackupThatCannotBeMadeDoesNotStopTheSaveAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string cause;
  };
  // Shared by the cases and armed only by the one whose preparation fills it. It has to be reset
  // right after the save, or the fault would reach into the next case.
  std::optional<testing::InjectedFault> fault;
  const Case cases[] = {
      {"no space for the link", [&] { fault.emplace(testing::FaultyCall::Linkat, ENOSPC); },
       "No space left on device"},
      {"a directory under B01", [&] { fs::create_directory(backup(1)); }, "Is a directory"},
      {"a directory under B03, older backups present",
       [&] {
         WriteWholeFile(backup(1), "older");
         WriteWholeFile(backup(2), "oldest");
         // A regular file cannot be renamed over a directory, so the shift already fails at its
         // oldest step, B02 over B03. The cause then names forum.b03, while the result's name
         // stays forum.b01, the backup that was wanted.
         fs::create_directory(backup(3));
       },
       "forum.b03: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data());
    SetUp();
    c.prepare();
    const std::map<std::string, std::string> before = Others();

    const Result<Replaced> result = SaveVersion(1, 3);
    fault.reset();

    ASSERT_EQ(OutcomeOf(result), ReplaceOutcome::Replaced);
    EXPECT_EQ(result->backup.outcome, BackupResult::Outcome::Failed);
    EXPECT_EQ(result->backup.name, "forum.b01");
    EXPECT_EQ(result->backup.Cause(), c.cause);
    EXPECT_EQ(ReadWholeFile(target()), Version(1));
    // A failed backup leaves the names beside the data file as they were: in the last case "older"
    // is still in B01 and "oldest" in B02, with nothing shifted halfway and no temporary left.
    EXPECT_EQ(Others(), before);
  }
}

TEST_F(BackupsTest, ADataFileNamedLikeItsBackupsGetsNone) {
  // The name is the very one that backup 2 of this file would get, so a rotation would move B01
  // over the data file itself. With such a name no backup is made and the existing B01 is not
  // moved, even though the count is 3.
  const std::string odd = data() + "/FORUM.B02";
  WriteWholeFile(odd, "data");
  WriteWholeFile(data() + "/FORUM.B01", "an older file");
  const Result<Replaced> result = ReplaceByPath(target(), odd, 3);

  ASSERT_EQ(OutcomeOf(result), ReplaceOutcome::Replaced);
  EXPECT_EQ(result->backup.refusal, BackupResult::Refusal::DataFileHasABackupName);
  EXPECT_EQ(ReadWholeFile(odd), Version(0));
  EXPECT_EQ(ReadWholeFile(data() + "/FORUM.B01"), "an older file");
  EXPECT_FALSE(fs::exists(data() + "/FORUM.B03"));
}

TEST_F(BackupsTest, AsAnotherUserThatMayNotReadTheFileTheBackupFailsAndTheSaveGoesOn) {
  // Root's file that the board's account may write but not read: the kernel
  // refuses it a hard link (protected hard links), and it cannot copy it.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another account";
  std::ifstream setting("/proc/sys/fs/protected_hardlinks");
  int protectedLinks = 0;
  if (!(setting >> protectedLinks) || protectedLinks != 1) {
    GTEST_SKIP() << "hard links are not protected on this system";
  }
  // The save creates its new file in the data file's directory and renames it there, so the other
  // account needs write access to that directory, not just to forum.dat.
  for (const std::string& dir : {work.path(), data()}) ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(target().c_str(), 0602), 0);
  const std::string source = work / "TMPFORUM.DAT";
  WriteWholeFile(source, Version(1));
  ASSERT_EQ(::chmod(source.c_str(), 0644), 0);

  // The child gives back a single bool, so its checks are joined into one expression, and the
  // files are looked at afterwards from here. An empty optional means that the child could not be
  // run, which skips the test and does not fail it.
  const std::optional<bool> reported = testing::RunUnprivileged([&] {
    const Result<Replaced> result = ReplaceByPath(source, target(), 3);
    return OutcomeOf(result) == ReplaceOutcome::Replaced &&
           result->backup.outcome == BackupResult::Outcome::Failed &&
           result->backup.Cause() ==
               "forum.dat: Access denied (file access conflict or 'read only')";
  });
  if (!reported) GTEST_SKIP() << "cannot run a child process without root's privileges";
  EXPECT_TRUE(*reported);
  EXPECT_EQ(ReadWholeFile(target()), Version(1));
  EXPECT_EQ(Others(), (std::map<std::string, std::string>{}));
}

TEST_F(BackupsTest, InAFullDirectoryTheBackupFailsAndTheSaveGoesOn) {
  // A RAM file system with room for one more file: the save's copy takes
  // it, and the backup's link, which needs one more, finds none.
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const std::string disk = work / "disk";
  fs::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "nr_inodes=16,mode=0755") !=
      0) {
    GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
  }
  // The guard unmounts on every way out, a failed ASSERT included, and does so before the
  // fixture's temporary directory goes. MNT_DETACH lets that work even if something on the disk is
  // still open.
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string forum = disk + "/forum.dat";
  WriteWholeFile(forum, Version(0));
  int fillers = 0;
  // Each call takes one inode and no data block, until the limit of the mount is reached. The
  // number is counted at run time, so the test does not depend on how many the file system uses
  // for itself.
  while (::mknod((disk + "/filler" + std::to_string(fillers)).c_str(), S_IFREG | 0600, 0) == 0) {
    ++fillers;
  }
  ASSERT_EQ(errno, ENOSPC);
  // Frees exactly one inode. Filling up first and then removing one file gives the same room
  // whatever the limit was.
  ASSERT_EQ(::unlink((disk + "/filler0").c_str()), 0);
  const Result<Replaced> result = ReplaceByPath(target(), forum, 3);

  ASSERT_EQ(OutcomeOf(result), ReplaceOutcome::Replaced);
  EXPECT_EQ(result->backup.outcome, BackupResult::Outcome::Failed);
  EXPECT_EQ(result->backup.Cause(), "No space left on device");
  EXPECT_EQ(ReadWholeFile(forum), Version(0));  // the content of the working copy here
  EXPECT_FALSE(fs::exists(disk + "/forum.b01"));
}

TEST_F(BackupsTest, LinksAndOddFilesUnderBackupNamesAreNeverWrittenThrough) {
  const std::string secret = Secret();
  struct Case {
    const char* what;
    int count;
    int number;  // the backup name planted
    bool pipe;   // a pipe there, else a link to the private file
  };
  const Case cases[] = {
      {"link under B01, one backup", 1, 1, false},
      {"link under B01", 3, 1, false},
      {"link under B02", 3, 2, false},
      {"link under the oldest", 3, 3, false},
      {"link past the count", 3, 4, false},
      {"pipe under B01", 3, 1, true},
      {"pipe under B02, one backup", 1, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data());
    SetUp();
    if (c.pipe) {
      ASSERT_EQ(::mkfifo(backup(c.number).c_str(), 0600), 0);
    } else {
      fs::create_symlink(secret, backup(c.number));
    }
    for (int save = 1; save <= 3; ++save) {
      ASSERT_EQ(SaveVersion(save, c.count)->backup.outcome, BackupResult::Outcome::Linked);
      // The backups present are regular files after every save.
      for (int n = 1; n <= c.count; ++n) {
        // symlink_status() looks at the name itself. With status() a link to the private file
        // would pass for a regular file, and a planted link that was merely shifted to the next
        // number would go unnoticed.
        const fs::file_status status = fs::symlink_status(backup(n));
        EXPECT_TRUE(!fs::exists(status) || fs::is_regular_file(status)) << n;
      }
    }

    EXPECT_EQ(ReadWholeFile(secret), "root's private file");
    EXPECT_EQ(StatusOf(secret).st_size, 19);
    // The backups are whole regular files; what was planted past the count
    // is no concern of the save and stays.
    for (int n = 1; n <= c.count; ++n) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(backup(n)))) << n;
      // After three saves the data file is version 3, so B01 is version 2, B02 version 1 and B03
      // version 0. With a count of 1 only B01 is looked at.
      EXPECT_EQ(ReadWholeFile(backup(n)), Version(3 - n)) << n;
    }
    if (c.number > c.count) {
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(backup(c.number))));
    }
  }
}

TEST_F(BackupsTest, ADataFileSwappedForALinkIsNeverKeptAsABackup) {
  const std::string secret = Secret();
  fs::remove(target());
  fs::create_symlink(secret, target());
  for (const bool canLink : {true, false}) {
    SCOPED_TRACE(canLink ? "link" : "copy");
    std::optional<testing::InjectedFault> fault;
    // A refused link sends the keeping down its copying path, which must turn the link away as
    // well: copying through it would put the private content into a backup.
    if (!canLink) fault.emplace(testing::FaultyCall::Linkat, EPERM);
    const FileDescriptor directory(::open(data().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The step is called by itself, with the link already under the data file's name. The empty
    // name in the result says that no kept file was left for a later step to turn into B01.
    const KeptFile kept = KeepReplacedFile(directory.get(), "forum.dat", 3);

    EXPECT_EQ(kept.backup.outcome, BackupResult::Outcome::Failed);
    EXPECT_EQ(kept.name, "");
    EXPECT_EQ(kept.backup.Cause(), "forum.dat is not a regular file");
    EXPECT_FALSE(fs::exists(fs::symlink_status(backup(1))));
    EXPECT_EQ(ReadWholeFile(secret), "root's private file");
    EXPECT_EQ(Others(), (std::map<std::string, std::string>{}));
  }
}

TEST_F(BackupsTest, AKeptFileLeftByAKilledSaveIsRemovedOrMadeTheNewestBackup) {
  // Three backups of versions 2, 1, 0 beside forum.dat, and what a save of
  // forum.dat killed between keeping it and naming B01 left.
  const std::string kept = data() + "/.forum.dat.old-AbCdEf";
  struct Case {
    const char* what;
    int count;
    std::function<void()> leave;
    std::map<std::string, std::string> backups;  // afterwards
  };
  const std::map<std::string, std::string> unchanged{
      {"forum.b01", Version(2)}, {"forum.b02", Version(1)}, {"forum.b03", Version(0)}};
  const Case cases[] = {
      {"killed before the rename: a link of the data file", 3,
       [&] { fs::create_hard_link(target(), kept); }, unchanged},
      {"killed before the rename: a copy of the data file", 3,
       [&] { WriteWholeFile(kept, ReadWholeFile(target())); }, unchanged},
      {"killed after the rename, before the shift",
       3,
       [&] { WriteWholeFile(kept, Version(3)); },
       {{"forum.b01", Version(3)}, {"forum.b02", Version(2)}, {"forum.b03", Version(1)}}},
      {"killed in the shift, B02 over B03 done",
       3,
       [&] {
         // This leaves version 2 in B01, nothing in B02 and version 1 in B03. Finishing the job
         // must move only B01 into the gap: if B03 were replaced too, version 1 would be lost.
         WriteWholeFile(kept, Version(3));
         fs::rename(backup(2), backup(3));
       },
       {{"forum.b01", Version(3)}, {"forum.b02", Version(2)}, {"forum.b03", Version(1)}}},
      {"killed in the shift, B01 over B02 done",
       3,
       [&] {
         // Here the gap is at B01 itself, with versions 2 and 1 already in B02 and B03, so the
         // kept file takes the free name and nothing else may move.
         WriteWholeFile(kept, Version(3));
         fs::rename(backup(2), backup(3));
         fs::rename(backup(1), backup(2));
       },
       {{"forum.b01", Version(3)}, {"forum.b02", Version(2)}, {"forum.b03", Version(1)}}},
      {"no backups kept now", 0, [&] { WriteWholeFile(kept, Version(3)); }, unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data());
    SetUp();
    // Versions 3 and 4 have the same length, so size alone cannot tell a kept older version from a
    // copy of the present data file. The first kind becomes B01, the second is only removed.
    WriteWholeFile(target(), Version(4));
    for (int n = 1; n <= 3; ++n) WriteWholeFile(backup(n), Version(3 - n));
    c.leave();

    // The leftover counts as one whether it was deleted or became the newest backup.
    EXPECT_EQ(Resolved().RemoveLeftovers(c.count), 1);

    EXPECT_EQ(Others(), c.backups);
    EXPECT_EQ(ReadWholeFile(target()), Version(4));
  }
}

TEST_F(BackupsTest, TwoNamesOfOneFileLeaveNoTemporaryBehind) {
  // A save that failed after its backup leaves B01 a name of the data file.
  for (const int count : {1, 2}) {
    SCOPED_TRACE("count " + std::to_string(count));
    fs::remove_all(data());
    SetUp();
    // rename() between two names of the same file succeeds but does nothing and leaves both names.
    // Moving the kept file onto such a B01 would therefore leave the temporary name behind unless
    // it is removed separately; with a count of 2 the shift of B01 over B02 meets the same rule.
    for (int n = 1; n <= count; ++n) fs::create_hard_link(target(), backup(n));

    ASSERT_EQ(SaveVersion(1, count)->backup.outcome, BackupResult::Outcome::Linked);

    std::map<std::string, std::string> expected;
    for (int n = 1; n <= count; ++n) expected[BackupName("forum.dat", n)] = Version(0);
    EXPECT_EQ(Others(), expected);
  }
}

TEST_F(BackupsTest, TheBackupsPresentAreListedNewestFirstRegularFilesOnly) {
  for (int save = 1; save <= 3; ++save) ASSERT_TRUE(SaveVersion(save, 3));
  fs::create_symlink(target(), backup(4));
  fs::create_directory(backup(5));
  // Listing takes no count, so B07 must appear although the saves here keep only three. The gap
  // from B04 to B06 does not end the list, and the link, the directory and the pipe are passed
  // over.
  WriteWholeFile(backup(7), "from a larger count");
  ASSERT_EQ(::mkfifo(backup(8).c_str(), 0600), 0);

  const std::vector<BackupEntry> listed = ListBackups(Resolved());

  ASSERT_EQ(listed.size(), 4u);
  const int numbers[] = {1, 2, 3, 7};
  for (size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(i);
    const struct stat info = StatusOf(backup(numbers[i]));
    EXPECT_EQ(listed[i].number, numbers[i]);
    EXPECT_EQ(listed[i].name, BackupName("forum.dat", numbers[i]));
    // The listed path is the resolved one, so the expected directory is made canonical too;
    // otherwise a temporary directory reached through a link would not match.
    EXPECT_EQ(listed[i].path, fs::canonical(data()).string() + "/" + listed[i].name);
    EXPECT_EQ(listed[i].size, info.st_size);
    EXPECT_EQ(listed[i].modified.tv_sec, info.st_mtim.tv_sec);
    EXPECT_EQ(listed[i].modified.tv_nsec, info.st_mtim.tv_nsec);
  }
  EXPECT_EQ(listed[0].modified.tv_sec, TimeOf(2));
  EXPECT_EQ(listed[2].modified.tv_sec, TimeOf(0));
}

TEST_F(BackupsTest, OnlyARegularBackupIsOpenedAndNothingWaits) {
  ASSERT_TRUE(SaveVersion(1, 3));
  fs::create_symlink(target(), backup(4));
  fs::create_directory(backup(5));
  // An ordinary open of a pipe for reading waits until someone writes, so a wrong way of opening
  // would hang the test here. The expected answer is ENODEV at once.
  ASSERT_EQ(::mkfifo(backup(6).c_str(), 0600), 0);
  const struct {
    int number;
    int error;
  } cases[] = {{0, EINVAL}, {10, EINVAL}, {-1, EINVAL}, {2, ENOENT},
               {4, ELOOP},  {5, EISDIR},  {6, ENODEV},  {1, 0}};
  const ReplaceTarget resolved = Resolved();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const Result<OpenedFile> file = OpenBackup(resolved, c.number);
    EXPECT_EQ(file.ok(), c.error == 0);
    EXPECT_EQ(file.code(), c.error);
    if (file.ok()) {
      EXPECT_EQ(file->info.st_size, static_cast<off_t>(Version(0).size()));
      // The buffer is one byte longer than the version, so reading exactly 5009 bytes into 5010
      // also shows that the file ends there.
      std::string bytes(Version(0).size() + 1, '\0');
      EXPECT_EQ(::pread(file->file.get(), bytes.data(), bytes.size(), 0),
                static_cast<ssize_t>(Version(0).size()));
    }
  }
}

// A restore as the tools make it: the backup opened, then the save of it,
// which keeps a backup of what it replaces and stamps the time of the
// restore.
TEST_F(BackupsTest, ARestoreGoesThroughTheSaveAndKeepsWhatItReplaces) {
  for (int save = 1; save <= 3; ++save) ASSERT_TRUE(SaveVersion(save, 3));
  // forum.dat version 3; B01, B02, B03 versions 2, 1, 0.
  struct Step {
    int number;
    int restored;    // the version that becomes the data file
    int backups[3];  // then B01..B03
  };
  const Step steps[] = {
      {1, 2, {3, 2, 1}},
      // The oldest: its name goes in the rotation while its descriptor is read.
      {3, 1, {2, 3, 2}},
      {2, 3, {1, 2, 3}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE("restore " + std::to_string(step.number));
    const ReplaceTarget resolved = Resolved();
    // The descriptor has to stay open until the save is over. When B03 is restored, the rotation
    // replaces that name, and version 1 can then be read only through this descriptor.
    const Result<OpenedFile> backup = OpenBackup(resolved, step.number);
    ASSERT_TRUE(backup) << std::strerror(backup.code());
    const Result<Replaced> result =
        ReplaceFromDescriptor(backup->file.get(), resolved, {}, 3, TimeStamp::Now);
    ASSERT_EQ(OutcomeOf(result), ReplaceOutcome::Replaced);
    EXPECT_EQ(result->backup.outcome, BackupResult::Outcome::Linked);
    EXPECT_EQ(ReadWholeFile(target()), Version(step.restored));
    std::map<std::string, std::string> expected;
    // Traced from data file 3 with backups 2, 1, 0: restoring B01 gives data 2 and backups 3, 2,
    // 1; restoring B03 then gives data 1 and backups 2, 3, 2; restoring B02 gives data 3 and
    // backups 1, 2, 3. A restored version can thus be in a backup as well as in the data file.
    for (int n = 1; n <= 3; ++n)
      expected[BackupName("forum.dat", n)] = Version(step.backups[n - 1]);
    EXPECT_EQ(Others(), expected);
  }
}

}  // namespace
}  // namespace quorbis
