/*
 * Replaces real files in a temporary directory and checks the content, time stamp, owner, mode and
 * backups that result, and what is left after a failure. A test resolves the target first and then
 * hands it to the replace, together with an open descriptor of the source or the new bytes. Many
 * tests end by listing the target's directory, where a forgotten temporary file would show.
 * Failures are provoked by permissions, by unusual file types, by injected errors and by swapping
 * files between the resolving and the replacing. Parts that need root are skipped without it.
 */
#include "support/safe_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "common/board_fixture.h"
#include "common/fault_injection.h"
#include "support/file_status.h"
#include "support/replace_by_path.h"
#include "support/unprivileged.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::Listing;
using testing::ModificationTime;
using testing::OutcomeOf;
using testing::ReadWholeFile;
using testing::ReplaceByPath;
using testing::ReplaceOutcome;
using testing::Resolved;
using testing::SetModificationTime;
using testing::TempDir;
using testing::WriteWholeFile;

// Each test starts with a source in prog and a target in data that differ in content, length and
// time stamp, so a check can tell whose properties the saved file has.
class SafeReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(work.path() + "/prog");
    fs::create_directory(work.path() + "/data");
    source = work.path() + "/prog/TMPFORUM.DAT";
    target = work.path() + "/data/forum.dat";
    WriteWholeFile(source, newContent);
    WriteWholeFile(target, oldContent);
    // The stamps come after the writes, since writing a file sets its modification time anew.
    SetModificationTime(source, 1'000'000'000, 123'456'789);
    SetModificationTime(target, 900'000'000, 0);
  }

  const std::string& target_path() const { return target; }

  TempDir work;
  std::string source, target;
  // The content is 70007 bytes, more than 64 KiB, and ends in a part with a zero byte and a byte
  // that is not valid UTF-8. The explicit length 7 is needed, as the string would otherwise stop
  // at the zero byte.
  std::string newContent = std::string(70000, 'n') + std::string("\0\xFF tail", 7);
  std::string oldContent = "old content";
};

TEST_F(SafeReplaceTest, GivesTheTargetTheNewContentTheSourceTimeAndItsOwnPermissions) {
  // Mode and time come from opposite sides: the mode must be that of the replaced file, the time
  // stamp that of the source.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

  const Result<Replaced> result = ReplaceByPath(source, target);

  EXPECT_EQ(OutcomeOf(result), ReplaceOutcome::Replaced);
  EXPECT_EQ(ReadWholeFile(target), newContent);
  const struct timespec mtime = ModificationTime(target);
  EXPECT_EQ(mtime.tv_sec, 1'000'000'000);
  EXPECT_EQ(mtime.tv_nsec, 123'456'789);
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The file keeps its lower-case name and no second file or temporary appears.
  EXPECT_EQ(Listing(work.path() + "/data"), std::set<std::string>{"forum.dat"});
  EXPECT_EQ(ReadWholeFile(source), newContent);
}

TEST_F(SafeReplaceTest, ReplacesTheRealFileBehindASymbolicLink) {
  const std::string link = work.path() + "/prog/FORUM.DAT";
  fs::create_symlink(target, link);

  EXPECT_EQ(OutcomeOf(ReplaceByPath(source, link)), ReplaceOutcome::Replaced);

  // A rename onto the link's own name would have put a regular file in prog and left the old
  // content in data.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(target), newContent);
  EXPECT_EQ(Listing(work.path() + "/data"), std::set<std::string>{"forum.dat"});
}

TEST_F(SafeReplaceTest, FailuresLeaveTheTargetAsItWasAndNoTemporaryBehind) {
  const std::string directory = work.path() + "/data/sub";
  fs::create_directory(directory);
  fs::create_symlink(work.path() + "/data/gone.dat", work.path() + "/data/link.dat");
  // Taken once the subdirectory and the dangling link exist, so the comparison shows a name that
  // was lost as well as one that was added.
  const std::set<std::string> before = Listing(work.path() + "/data");
  const auto unchanged = [&](const char* what) {
    EXPECT_EQ(ReadWholeFile(target), oldContent) << what;
    EXPECT_EQ(ModificationTime(target).tv_sec, 900'000'000) << what;
    EXPECT_EQ(Listing(work.path() + "/data"), before) << what;
  };

  // A path that leads to no file is refused when it is resolved.
  for (const std::string& missing :
       {work.path() + "/data/none.dat", work.path() + "/data/link.dat"}) {
    // The first path has no entry at all; the second is an existing link whose target is absent.
    // Resolving follows the link, so both fail alike.
    const Result<ReplaceTarget> resolved = ReplaceTarget::Resolve(missing);
    EXPECT_FALSE(resolved) << missing;
    EXPECT_NE(resolved.code(), 0) << missing;
    unchanged(missing.c_str());
  }

  struct Case {
    const char* what;
    std::string source, target;
    ReplaceOutcome outcome;
  };
  const Case cases[] = {
      {"target is a directory", source, directory, ReplaceOutcome::TargetRefused},
      // A directory opens but cannot be read: the failure comes after the
      // temporary file was made.
      {"unreadable source", work.path() + "/prog", target, ReplaceOutcome::CopyFailed},
  };
  for (const Case& c : cases) {
    // ReplaceByPath expects its target to resolve, so the directory row also shows that a
    // directory resolves and is turned down only by the replace itself.
    const Result<Replaced> result = ReplaceByPath(c.source, c.target);
    EXPECT_EQ(OutcomeOf(result), c.outcome) << c.what;
    EXPECT_NE(result.code(), 0) << c.what;
    unchanged(c.what);
  }
}

TEST_F(SafeReplaceTest, ADirectoryThatRefusesNewFilesRefusesTheReplace) {
  // Root ignores directory permissions: the replace runs as an ordinary user
  // that may read the working copy but not write beside the target.
  for (const std::string& path : {work.path(), work.path() + "/prog"}) {
    // The other account needs search permission on every directory down to the source, and read
    // permission on the source, or the replace would fail for the wrong reason.
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  }
  ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
  // With 0555 the directory can still be searched and the target resolved, but no new name can be
  // made in it.
  ASSERT_EQ(::chmod((work.path() + "/data").c_str(), 0555), 0);

  const std::optional<bool> refused = testing::RunUnprivileged(
      [&] { return OutcomeOf(ReplaceByPath(source, target)) == ReplaceOutcome::TargetRefused; });

  ::chmod((work.path() + "/data").c_str(), 0755);
  // The directory is writable again by now, so neither this skip nor a failed check leaves behind
  // entries that an ordinary user could not delete.
  if (!refused) GTEST_SKIP() << "cannot give up root, which ignores directory permissions";
  EXPECT_TRUE(*refused);
  EXPECT_EQ(ReadWholeFile(target), oldContent);
  EXPECT_EQ(Listing(work.path() + "/data"), std::set<std::string>{"forum.dat"});
}

// The target resolved once, and the working copy held open, as a save has them.
class HeldReplaceTest : public SafeReplaceTest {
 protected:
  // The base class has to run first, as it makes the file opened here. The descriptor stays with
  // that file even if its name is later removed or reused.
  void SetUp() override {
    SafeReplaceTest::SetUp();
    held = ::open(source.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
  }
  // GoogleTest calls this even when SetUp failed; held is then -1 and close just returns an error.
  void TearDown() override { ::close(held); }

  std::string data() const { return work.path() + "/data"; }

  int held = -1;
};

TEST_F(HeldReplaceTest, TheCopyIsOfTheHeldFileWhateverBecameOfItsName) {
  const ReplaceTarget resolved = Resolved(target_path());
  ::lseek(held, 1000, SEEK_SET);  // the descriptor's offset plays no part
  // The open descriptor keeps the removed file's content alive. A copy that went back to the path
  // would save the text written under the name next.
  std::filesystem::remove(source);
  WriteWholeFile(source, "another file under the working copy's name");

  EXPECT_EQ(OutcomeOf(ReplaceFromDescriptor(held, resolved)), ReplaceOutcome::Replaced);

  // The whole 70007 bytes are expected; a copy begun at the descriptor's offset would lack the
  // first 1000.
  EXPECT_EQ(ReadWholeFile(target_path()), newContent);
}

// A working copy's time stamp past 2038 (and past 32 bits of seconds) is
// given to the saved file whole, on 32-bit hosts as on 64-bit ones.
TEST_F(HeldReplaceTest, TheSourcesTimeStampPast2038IsKept) {
  // The first value is 2147483648, one more than a signed 32-bit number can hold, and the second
  // is larger still.
  for (const int64_t seconds : {int64_t{1} << 31, int64_t{4'102'444'800}}) {
    SCOPED_TRACE(seconds);
    // The stamp is set by name after the descriptor was opened. Both mean the same file, so the
    // save has to read the time when it runs, not rely on an earlier one.
    SetModificationTime(source, static_cast<time_t>(seconds), 5);
    ASSERT_EQ(OutcomeOf(ReplaceFromDescriptor(held, Resolved(target_path()))),
              ReplaceOutcome::Replaced);
    const struct timespec saved = ModificationTime(target_path());
    EXPECT_EQ(static_cast<int64_t>(saved.tv_sec), seconds);
    EXPECT_EQ(saved.tv_nsec, 5);
  }
}

TEST_F(HeldReplaceTest, OwnerGroupAndModeOfTheReplacedFileAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{02664}, mode_t{0604}}) {
    // The trace shows the mode in decimal: 0640 appears as 416.
    SCOPED_TRACE("mode " + std::to_string(mode));
    WriteWholeFile(target_path(), oldContent);
    // Owner first, mode second: chown may clear the set-group-ID bit that 02664 carries.
    ASSERT_EQ(::chown(target_path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(target_path().c_str(), mode), 0);
    // Under this mask a newly created file loses all rights of group and others, so 0640 would end
    // as 0600. The mode is kept only if the replace sets it explicitly.
    const mode_t previous = ::umask(077);
    const Result<Replaced> result = ReplaceFromDescriptor(held, Resolved(target_path()));
    ::umask(previous);

    ASSERT_EQ(OutcomeOf(result), ReplaceOutcome::Replaced);
    EXPECT_TRUE(result->ownerKept && result->groupKept && result->modeKept);
    struct stat info {};
    ASSERT_EQ(::stat(target_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    // The mask drops the file type but keeps the set-group-ID bit beside the nine permission bits.
    EXPECT_EQ(info.st_mode & 07777, mode);
    EXPECT_EQ(ReadWholeFile(target_path()), newContent);
  }
}

TEST_F(HeldReplaceTest, AnOwnerThatCannotBeKeptIsSaidAndDoesNotUndoTheSave) {
  // The forum data file is root's, group-writable for the board's group: the
  // board's account may replace it, but the new file is its own.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another account";
  // The account must be able to make the new file in the data directory and rename it over root's,
  // which depends on the directory's rights and not on the file's.
  for (const std::string& dir : {work.path(), work.path() + "/prog", data()}) {
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  }
  ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
  // The expected results rest on the unprivileged run belonging to group 65534: membership lets it
  // write to a 0664 file of root's and give its own new file that group. Only root could hand the
  // new file to root, hence ownerKept is false.
  ASSERT_EQ(::chown(target_path().c_str(), 0, 65534), 0);
  ASSERT_EQ(::chmod(target_path().c_str(), 0664), 0);
  const std::optional<bool> reported = testing::RunUnprivileged([&] {
    // The copy is opened inside the run, so the account reads the source by its own rights and not
    // through the descriptor the fixture opened.
    const int copy = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const Result<ReplaceTarget> resolved = ReplaceTarget::Resolve(target_path());
    const Result<Replaced> result = ReplaceFromDescriptor(copy, *resolved);
    return OutcomeOf(result) == ReplaceOutcome::Replaced && !result->ownerKept &&
           result->groupKept && result->modeKept;
  });
  if (!reported) GTEST_SKIP() << "cannot run a child process without root's privileges";
  EXPECT_TRUE(*reported);
  EXPECT_EQ(ReadWholeFile(target_path()), newContent);
  EXPECT_EQ(fs::status(target_path()).permissions(), fs::perms(0664));
}

TEST_F(HeldReplaceTest, AWriteProtectedFileIsNotReplaced) {
  struct Case {
    const char* what;
    mode_t mode;
    bool unprivileged;
  };
  // Permission bits do not stop root from writing, so when the tests run as root the 0444 row can
  // be refused only because the mode itself is looked at.
  const Case cases[] = {
      {"no write bit, as any user", 0444, false},
      {"no write bit but the group's", 0464, true},
      {"writable by its owner only", 0644, true},
  };
  // All three directories are open to everyone, which leaves the target's own mode as the reason
  // for a refusal.
  for (const std::string& dir : {work.path(), work.path() + "/prog", data()}) {
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  }
  ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chmod(target_path().c_str(), c.mode), 0);
    auto refused = [&] {
      const int copy = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
      const Result<ReplaceTarget> resolved = ReplaceTarget::Resolve(target_path());
      const Result<Replaced> result = ReplaceFromDescriptor(copy, *resolved);
      ::close(copy);
      // The outcome alone would not do, since a directory that takes no new files is reported as
      // TargetRefused too; the cause tells the two apart.
      return OutcomeOf(result) == ReplaceOutcome::TargetRefused &&
             ReplaceCause(result.error()) == "File is write-protected";
    };
    if (c.unprivileged) {
      // Root's file, and another account that tries to replace it.
      if (::geteuid() != 0) continue;
      const std::optional<bool> outcome = testing::RunUnprivileged(refused);
      // An empty outcome means that the run could not give up root. The row is then passed over,
      // not failed.
      if (!outcome) continue;
      EXPECT_TRUE(*outcome);
    } else {
      EXPECT_TRUE(refused());
    }
    EXPECT_EQ(ReadWholeFile(target_path()), oldContent);
    EXPECT_EQ(Listing(data()), std::set<std::string>{"forum.dat"});
  }
}

// Each row resolves a path, changes what the path leads to, and then replaces. In no row may the
// file the path was redirected to change.
TEST_F(HeldReplaceTest, TheFileReplacedIsTheFileResolvedAtTheStart) {
  const std::string outside = work.path() + "/outside.dat";
  const std::string link = work.path() + "/prog/FORUM.DAT";
  struct Case {
    const char* what;
    std::string path;            // as resolved at the start
    std::function<void()> swap;  // afterwards
    ReplaceOutcome outcome;
  };
  // In the first row the resolved name itself has become a link, which is refused. In the second
  // the link was followed before it was redirected, so the save goes to data. In the third the
  // save stays with the directory that was resolved, wherever it was renamed to.
  const Case cases[] = {
      {"the file swapped for a link to another", target_path(),
       [&] {
         fs::remove(target_path());
         fs::create_symlink(outside, target_path());
       },
       ReplaceOutcome::TargetRefused},
      {"a link pointed at another file", link,
       [&] {
         fs::remove(link);
         fs::create_symlink(outside, link);
       },
       ReplaceOutcome::Replaced},
      {"the directory swapped for a link to another", target_path(),
       [&] {
         fs::rename(data(), work.path() + "/data-moved");
         fs::create_directory(work.path() + "/elsewhere");
         // The decoy has the same file name, so a save that went through the directory's path
         // again would overwrite it and be noticed.
         fs::copy_file(outside, work.path() + "/elsewhere/forum.dat");
         fs::create_symlink(work.path() + "/elsewhere", data());
       },
       ReplaceOutcome::Replaced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"/data", "/data-moved", "/elsewhere", "/prog/FORUM.DAT"}) {
      // remove_all deletes a link and not what it points to, and takes an absent path as no error,
      // so the same list serves after each row.
      fs::remove_all(work.path() + name);
    }
    fs::create_directory(data());
    WriteWholeFile(target_path(), oldContent);
    fs::create_symlink(target_path(), link);
    WriteWholeFile(outside, "root's own file");
    // The order is the point of the test: resolve, swap, replace.
    const ReplaceTarget resolved = Resolved(c.path);
    c.swap();

    const Result<Replaced> result = ReplaceFromDescriptor(held, resolved);

    EXPECT_EQ(OutcomeOf(result), c.outcome);
    EXPECT_EQ(ReadWholeFile(outside), "root's own file");
    if (fs::exists(work.path() + "/elsewhere")) {
      EXPECT_EQ(ReadWholeFile(work.path() + "/elsewhere/forum.dat"), "root's own file");
    }
    if (c.outcome == ReplaceOutcome::Replaced) {
      // Only the third row makes data-moved; there the new content must be found in the moved
      // directory, otherwise under the original path.
      const std::string real = fs::exists(work.path() + "/data-moved")
                                   ? work.path() + "/data-moved/forum.dat"
                                   : target_path();
      EXPECT_EQ(ReadWholeFile(real), newContent);
    }
  }
}

TEST_F(HeldReplaceTest, ATimeStampOrAFlushTheFileSystemCannotDoIsNoFailure) {
  struct Case {
    const char* what;
    testing::FaultyCall call;
    int error;
    ReplaceOutcome outcome;
    std::string cause;
  };
  // EINVAL and ENOTSUP from a flush say that the file system offers none, and the save goes on.
  // EIO and ENOSPC mean that the data may not have reached the disk, so the old file must stay.
  const Case cases[] = {
      {"time stamp refused", testing::FaultyCall::Futimens, EPERM, ReplaceOutcome::Replaced, ""},
      {"no flush on this file system", testing::FaultyCall::Fsync, EINVAL, ReplaceOutcome::Replaced,
       ""},
      {"flush not supported", testing::FaultyCall::Fsync, ENOTSUP, ReplaceOutcome::Replaced, ""},
      {"flush fails", testing::FaultyCall::Fsync, EIO, ReplaceOutcome::CopyFailed,
       "General failure"},
      {"no space at the flush", testing::FaultyCall::Fsync, ENOSPC, ReplaceOutcome::CopyFailed,
       "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(target_path(), oldContent);
    // Declared outside the block so that the result can be checked after the injected fault has
    // gone out of scope.
    std::optional<Result<Replaced>> result;
    {
      const testing::InjectedFault fault(c.call, c.error);
      result = ReplaceFromDescriptor(held, Resolved(target_path()));
      // Proves that the faulty call was really made; otherwise the rows that expect success would
      // also pass if the replace never tried it.
      EXPECT_GT(fault.failures(), 0);
    }
    EXPECT_EQ(OutcomeOf(*result), c.outcome);
    EXPECT_EQ(ReadWholeFile(target_path()),
              c.outcome == ReplaceOutcome::Replaced ? newContent : oldContent);
    // An empty cause marks a row that succeeds, where there is no error to ask.
    if (!c.cause.empty()) {
      EXPECT_EQ(ReplaceCause(result->error()), c.cause);
    }
    EXPECT_EQ(Listing(data()), std::set<std::string>{"forum.dat"});
  }
}

// The tools' save hands the new content over as bytes: the file it makes is
// the file a copy of the same content makes, owner, mode and backup alike,
// and a flush that fails leaves the target as it was.
TEST_F(HeldReplaceTest, NewContentGivenAsBytesIsSavedAsItsCopyWouldBe) {
  const bool root = ::geteuid() == 0;
  const std::function<Result<Replaced>(int)> ways[] = {
      [&](int backups) {
        return ReplaceFromDescriptor(held, Resolved(target_path()), {}, backups);
      },
      [&](int backups) { return ReplaceFromBytes(newContent, Resolved(target_path()), backups); },
  };
  for (const auto& replace : ways) {
    // The loop variable must stay a reference, because its address is compared with that of the
    // first entry.
    SCOPED_TRACE(&replace == &ways[0] ? "from the descriptor" : "from bytes");
    // Emptying the directory removes the forum.b01 of the previous way, so each way makes its
    // first backup from the same start.
    fs::remove_all(data());
    fs::create_directory(data());
    WriteWholeFile(target_path(), oldContent);
    ASSERT_EQ(::chmod(target_path().c_str(), 0640), 0);
    if (root) {
      ASSERT_EQ(::chown(target_path().c_str(), 65534, 65534), 0);
    }

    // Up to three backups are allowed, but one save makes only the first: the old content as
    // forum.b01.
    const Result<Replaced> result = replace(3);
    ASSERT_EQ(OutcomeOf(result), ReplaceOutcome::Replaced);
    EXPECT_TRUE(result->ownerKept && result->groupKept && result->modeKept);
    EXPECT_EQ(ReadWholeFile(target_path()), newContent);
    EXPECT_EQ(ReadWholeFile(data() + "/forum.b01"), oldContent);
    struct stat info {};
    ASSERT_EQ(::stat(target_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
      EXPECT_EQ(info.st_uid, 65534u);
    }

    // The failing save starts from the old content again and keeps no backups, so the forum.b01
    // listed at the end is the one from the save above.
    WriteWholeFile(target_path(), oldContent);
    {
      const testing::InjectedFault fault(testing::FaultyCall::Fsync, EIO);
      EXPECT_EQ(OutcomeOf(replace(0)), ReplaceOutcome::CopyFailed);
    }
    EXPECT_EQ(ReadWholeFile(target_path()), oldContent);
    EXPECT_EQ(Listing(data()), (std::set<std::string>{"forum.b01", "forum.dat"}));
  }
}

TEST_F(HeldReplaceTest, AStoppedCopyLeavesTheTargetAndNothingElse) {
  // The callback asks to stop whenever it is called, so the copy cannot be completed.
  const Result<Replaced> result =
      ReplaceFromDescriptor(held, Resolved(target_path()), [] { return true; });
  EXPECT_EQ(OutcomeOf(result), ReplaceOutcome::Stopped);
  EXPECT_EQ(ReadWholeFile(target_path()), oldContent);
  EXPECT_EQ(Listing(data()), std::set<std::string>{"forum.dat"});
}

TEST_F(HeldReplaceTest, OnlyLeftoversOfItsOwnSavesAreRemoved) {
  const std::string other = work.path() + "/prog";
  fs::create_directory(data() + "/.forum.dat.new-QQQQQQ");
  // These two match the pattern: a dot, the target's name, .new- and exactly six letters or
  // digits. They are the 2 that RemoveLeftovers is expected to count.
  for (const char* name : {".forum.dat.new-Ab3xYz", ".forum.dat.new-000000"}) {
    WriteWholeFile(data() + "/" + std::string(name), "killed save");
  }
  // The set serves twice, as the list of names to create and as the exact listing expected after
  // the sweep.
  const std::set<std::string> kept = {
      ".forum.dat.new-QQQQQQ",   // a directory
      ".forum.dat.new-link00",   // a link
      ".forum.dat.new-ABCDEFG",  // one letter too many
      ".forum.dat.new-ABC.EF",   // not the pattern
      "forum.dat.new-ABCDEF",    // no dot in front
      ".other.dat.new-ABCDEF",   // another file's
      "forum.dat",
  };
  for (const std::string& name : kept) {
    // These three are not written here: forum.dat comes from the fixture, the directory was made
    // above, and the link follows after the loop.
    if (name != "forum.dat" && name != ".forum.dat.new-QQQQQQ" && name != ".forum.dat.new-link00") {
      WriteWholeFile(data() + "/" + name, "not ours");
    }
  }
  fs::create_symlink(target_path(), data() + "/.forum.dat.new-link00");
  WriteWholeFile(other + "/.forum.dat.new-ABCDEF", "beside another file");

  EXPECT_EQ(Resolved(target_path()).RemoveLeftovers(), 2);

  EXPECT_EQ(Listing(data()), kept);
  // The name would match, but it lies in another directory than the target, and the sweep must not
  // reach there.
  EXPECT_TRUE(fs::exists(other + "/.forum.dat.new-ABCDEF"));
  EXPECT_EQ(ReadWholeFile(target_path()), oldContent);
}

TEST_F(HeldReplaceTest, OnlyARegularFileIsOpenedForReadingAndNothingWaits) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    int error;
  };
  // Opening a pipe for reading normally blocks until a writer comes, so an OpenForReading that
  // waited would hang the first row.
  const Case cases[] = {
      {"a pipe without a writer",
       [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, ENODEV},
      {"a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, ENODEV},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, EISDIR},
      {"a regular file", [](const std::string& p) { WriteWholeFile(p, "data"); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = data() + "/odd.dat";
    // Clears the previous row's object, whatever its type; for the device only the link goes.
    fs::remove_all(path);
    c.make(path);
    // Every one of these types resolves. It is the opening that tells them apart.
    const ReplaceTarget resolved = Resolved(path);
    const Result<OpenedFile> file = resolved.OpenForReading();
    EXPECT_EQ(file.ok(), c.error == 0);
    EXPECT_EQ(file.code(), c.error);
  }
}

}  // namespace
}  // namespace quorbis
