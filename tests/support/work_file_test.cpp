/*
 * Runs WorkFile on real files in temporary directories and checks the outcome through the file
 * system, not just through the object. The first fixture has a ready copy of ten bytes for plain
 * reads, writes and shrinks. The second follows the path of a start-up: a leftover is removed, a
 * copy is created after the status of forum.dat, filled from it, perhaps finished in the
 * background, then edited and at need kept under another name. The create is exclusive, so a test
 * that makes several copies has to clear the name before each one.
 */
#include "support/work_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "common/board_fixture.h"
#include "common/small_disk.h"
#include "common/work_copy.h"
#include "support/fatal_error.h"
#include "support/file_fingerprint.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WorkCopyHolding;
using testing::WriteWholeFile;

// The run-time number `action` fails with, or 0 when it does not throw.
int FailureOf(const std::function<void()>& action) {
  // Only a FatalError is turned into a number; an exception of another type passes through and
  // fails the test.
  try {
    action();
  } catch (const FatalError& error) {
    return static_cast<int>(error.error());
  }
  return 0;
}

// A working copy of ten bytes, of records of one byte.
class WorkFileTest : public ::testing::Test {
 protected:
  // With records of one byte no write is rounded up to a whole record, so the lengths the tests
  // expect are exactly those of the bytes written.
  WorkFile Made() { return WorkCopyHolding(dir.path(), "TMPFORUM.DAT", "0123456789", 1); }
  TempDir dir;
  // Has to stay below dir, whose path its initializer uses.
  std::string path = dir / "TMPFORUM.DAT";
};

TEST_F(WorkFileTest, ReadsPastTheEndGiveNul) {
  WorkFile file = Made();
  const struct {
    int64_t offset;
    size_t size;
    std::string expected;
  } cases[] = {
      {0, 10, "0123456789"},
      {3, 4, "3456"},
      {6, 8, std::string("6789\0\0\0\0", 8)},
      {10, 3, std::string(3, '\0')},
      {5000, 5, std::string(5, '\0')},
  };
  for (const auto& c : cases) {
    // Filled with a byte other than NUL, so that the NULs expected past the end must come from
    // ReadAt. At offset 6, for example, four of the eight bytes are in the file and four have to
    // be cleared.
    std::string buffer(c.size, '\xAA');
    file.ReadAt(c.offset, buffer.data(), buffer.size());
    EXPECT_EQ(buffer, c.expected) << c.offset;
  }
}

TEST_F(WorkFileTest, WritesLandInPlaceAndAGapFillsWithNul) {
  {
    WorkFile file = Made();
    file.WriteAt(2, "ab", 2);
    // Four bytes past the end of the ten: bytes 10 to 13 become the gap and the file grows to 16.
    file.WriteAt(14, "XY", 2);
    char back[2];
    // Reads through the same open file, before the close, so a write has to be visible to later
    // reads at once.
    file.ReadAt(14, back, 2);
    EXPECT_EQ(std::string(back, 2), "XY");
    file.Close();
    EXPECT_FALSE(file.isOpen());
    file.Close();  // a second close does nothing
  }
  EXPECT_EQ(ReadWholeFile(path), std::string("01ab456789\0\0\0\0XY", 16));
}

TEST_F(WorkFileTest, AShrinkCutsTheFileBackAndNeverMakesItLonger) {
  WorkFile file = Made();
  EXPECT_EQ(file.size(), 10);
  // Leaves a gap and two bytes after the first ten, and the shrink to 10 below has to take both
  // away.
  file.WriteAt(14, "XY", 2);
  EXPECT_EQ(file.size(), 16);
  file.ShrinkTo(20);  // longer than it is: nothing
  EXPECT_EQ(file.size(), 16);
  EXPECT_EQ(ReadWholeFile(path).size(), 16u);
  file.ShrinkTo(10);
  EXPECT_EQ(file.size(), 10);
  EXPECT_EQ(ReadWholeFile(path), "0123456789");
}

// A working copy made the way start-up makes it, in a directory of its own.
class MadeWorkFileTest : public ::testing::Test {
 protected:
  MadeWorkFileTest() : directory(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    WriteWholeFile(dir / "forum.dat", std::string(3 * 213 + 100, 'f'));
  }
  // The body runs before the members are destroyed, so the descriptor is closed while dir still
  // exists.
  ~MadeWorkFileTest() override { ::close(directory); }

  struct stat ForumData() const {
    struct stat info {};
    EXPECT_EQ(::stat((dir / "forum.dat").c_str(), &info), 0);
    return info;
  }
  // The status is a parameter so that a test can look at the failed result itself; the overload
  // below expects success.
  Result<WorkFile> Make(const struct stat& like) {
    return WorkFile::Create(directory, "TMPFORUM.DAT", like, 213);
  }
  // Uses EXPECT and returns nothing on failure, because an ASSERT can't be used in a function that
  // returns a value. A caller that goes on to use the copy should therefore check it first.
  std::optional<WorkFile> Make() {
    Result<WorkFile> made = Make(ForumData());
    EXPECT_TRUE(made) << std::strerror(made.code());
    if (!made) return std::nullopt;
    return std::move(*made);
  }
  std::string work() const { return dir / "TMPFORUM.DAT"; }

  // A working copy made and filled from forum.dat, which holds `content`;
  // `expected` the fingerprint it must give.
  std::optional<WorkFile> MakeFilled(const std::string& content, FileFingerprint& expected) {
    WriteWholeFile(dir / "forum.dat", content);
    ContentChecksum checksum;
    checksum.Add(content.data(), content.size());
    // The status is taken after the write above, which changes the size and time it reports. The
    // checksum comes from the bytes in memory, so the expected value owes nothing to the copying
    // under test.
    expected = FingerprintOf(ForumData(), checksum.value());
    // Create refuses a name that is taken, so the copy of an earlier round has to go first.
    fs::remove_all(work());
    std::optional<WorkFile> made = Make();
    // Closed as soon as the fill returns, so what follows, the background work included, has to
    // manage without this descriptor.
    const int source = ::open((dir / "forum.dat").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_TRUE(made->FillFrom(source, ForumData()).ok());
    ::close(source);
    return made;
  }

  // Has to stay above directory: members are built in the order of declaration, and the
  // constructor opens this path to set directory.
  TempDir dir;
  int directory;
};

TEST_F(MadeWorkFileTest, WhatIsLeftUnderTheNameIsRemovedAndNeverFollowed) {
  const std::string secret = dir / "secret";
  struct Case {
    const char* what;
    std::function<void()> plant;
    int removal;  // what RemoveLeftover gives
    bool held;    // a reference to the old file is handed back
  };
  const Case cases[] = {
      {"nothing", [] {}, 0, false},
      {"an old working copy", [&] { WriteWholeFile(work(), "old"); }, 0, true},
      {"a link to a private file", [&] { fs::create_symlink(secret, work()); }, 0, false},
      {"a dangling link", [&] { fs::create_symlink(dir / "none", work()); }, 0, false},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(work().c_str(), 0600), 0); }, 0, false},
      {"a directory", [&] { fs::create_directory(work()); }, EISDIR, false},
  };
  // The same table serves both calls: RemoveLeftover, which gives only a result, and TakeLeftover,
  // which can also hand back a descriptor.
  for (const bool holding : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (holding ? ", held" : ""));
      fs::remove_all(work());
      WriteWholeFile(secret, "private");
      c.plant();
      // Every open of the private file, for whatever purpose, would show here.
      const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      // The watch starts after the secret is written and the leftover planted, so only the removal
      // itself can raise an event.
      ASSERT_GE(::inotify_add_watch(watch, secret.c_str(), IN_ALL_EVENTS), 0);

      FileDescriptor held;
      if (holding) {
        Result<FileDescriptor> taken = WorkFile::TakeLeftover(directory, "TMPFORUM.DAT");
        EXPECT_EQ(taken.code(), c.removal);
        if (taken) held = std::move(*taken);
      } else {
        EXPECT_EQ(WorkFile::RemoveLeftover(directory, "TMPFORUM.DAT").code(), c.removal);
      }

      char event[4096];
      // The watch does not block: with no event waiting the read fails, and that is the wanted
      // outcome.
      EXPECT_LT(::read(watch, event, sizeof event), 0) << "the private file was opened";
      ::close(watch);
      // Comes after the watch is closed, since this read opens the file too.
      EXPECT_EQ(ReadWholeFile(secret), "private");
      if (c.removal == 0) {
        // Looks at the name itself. A plain exists() follows links and would call a dangling link
        // gone while it was still there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(work())));
      }
      // A link, a pipe or an empty name is a success that carries no descriptor; only an old
      // regular file gives one to hold.
      EXPECT_EQ(held.ok(), holding && c.held);
      if (held.ok()) {
        // The old copy itself, its name gone, kept until the reference is closed.
        struct stat old {};
        ASSERT_EQ(::fstat(held.get(), &old), 0);
        EXPECT_TRUE(S_ISREG(old.st_mode));
        EXPECT_EQ(old.st_nlink, 0u);
        EXPECT_EQ(old.st_size, 3);
        // Nothing can be read or written through it.
        char byte = 'x';
        EXPECT_LT(::read(held.get(), &byte, 1), 0);
        EXPECT_LT(::write(held.get(), &byte, 1), 0);
        EXPECT_TRUE(held.Close().ok());
      }
    }
  }
}

TEST_F(MadeWorkFileTest, TheCreateIsExclusiveAndGoesThroughNoLink) {
  const std::string secret = dir / "secret";
  WriteWholeFile(secret, "private");
  struct Case {
    const char* what;
    std::function<void()> plant;  // in the moment between removal and create
  };
  const Case cases[] = {
      {"a link to a private file", [&] { fs::create_symlink(secret, work()); }},
      {"a dangling link", [&] { fs::create_symlink(dir / "new-file", work()); }},
      {"a file", [&] { WriteWholeFile(work(), "planted"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(work());
    c.plant();
    // Nothing is removed beforehand, so the planted name is still there at the create, as if it
    // had appeared just after the removal.
    const Result<WorkFile> made = Make(ForumData());
    EXPECT_FALSE(made);
    EXPECT_EQ(made.code(), EEXIST);
    EXPECT_EQ(ReadWholeFile(secret), "private");
    // An open that created through the dangling link would have made this file.
    EXPECT_FALSE(fs::exists(dir / "new-file"));
  }
}

TEST_F(MadeWorkFileTest, TheCopyTakesTheForumDataFilesModeWhateverTheUmask) {
  for (const mode_t umask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}, mode_t{0444}}) {
      SCOPED_TRACE("umask " + std::to_string(umask) + ", mode " + std::to_string(mode));
      fs::remove_all(work());
      ASSERT_EQ(::chmod((dir / "forum.dat").c_str(), mode), 0);
      // The umask belongs to the whole process, so it is put back right after the copy is made and
      // before an assertion can leave the test.
      const mode_t previous = ::umask(umask);
      const std::optional<WorkFile> made = Make();
      ::umask(previous);
      struct stat info {};
      ASSERT_EQ(::stat(work().c_str(), &info), 0);
      // The mode has to be set apart from the create: under umask 077 a file created with 0664
      // would come out as 0600. With 0444 the copy is made for writing although its mode lets
      // nobody write.
      EXPECT_EQ(info.st_mode & 07777, mode);
    }
  }
}

TEST_F(MadeWorkFileTest, AsRootTheCopyBelongsToTheForumDataFilesOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  ASSERT_EQ(::chown((dir / "forum.dat").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod((dir / "forum.dat").c_str(), 0640), 0);
  const std::optional<WorkFile> made = Make();
  struct stat info {};
  ASSERT_EQ(::stat(work().c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // a change of owner clears no bit we set

  // The edits kept from it are as private as it is, and as root's as it is.
  const Result<std::string> kept = made->KeepCopy();
  ASSERT_TRUE(kept) << std::strerror(kept.code());
  ASSERT_EQ(::stat((dir / *kept).c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(MadeWorkFileTest, TheFillCopiesTheBytesAndFingerprintsThem) {
  // 70,005 bytes with a NUL and \xFF near the end, so a fill that stopped at a NUL or after 64 KiB
  // would lose the tail. The literal is in two parts because a hex escape takes in all hex digits
  // that follow, and the e of "end" is one.
  const std::string content = std::string(70000, 'c') + std::string(
                                                            "\0\xFF"
                                                            "end",
                                                            5);
  WriteWholeFile(dir / "forum.dat", content);
  // A time long past, with odd nanoseconds, can't be mistaken for the moment of copying, and shows
  // whether the copy keeps the time to the nanosecond.
  const struct timespec times[2] = {{900'000'000, 5}, {900'000'000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "forum.dat").c_str(), times, 0), 0);
  std::optional<WorkFile> made = Make();
  ASSERT_TRUE(made);
  const int source = ::open((dir / "forum.dat").c_str(), O_RDONLY | O_CLOEXEC);
  const struct stat info = ForumData();

  ASSERT_TRUE(made->FillFrom(source, info).ok());
  ::close(source);

  EXPECT_EQ(ReadWholeFile(work()), content);
  ContentChecksum checksum;
  checksum.Add(content.data(), content.size());
  const Result<FileFingerprint> seen = made->CopiedFingerprint();
  ASSERT_TRUE(seen.ok());
  EXPECT_EQ(*seen, FingerprintOf(info, checksum.value()));
  struct stat copied {};
  ASSERT_EQ(::stat(work().c_str(), &copied), 0);
  EXPECT_EQ(copied.st_mtim.tv_sec, 900'000'000);
  EXPECT_EQ(copied.st_mtim.tv_nsec, 5);

  // A stop asked for ends the fill with EINTR.
  fs::remove(work());
  // The old name is gone by now, so the exclusive create succeeds although the first copy is still
  // open in made.
  made = Make();
  const int again = ::open((dir / "forum.dat").c_str(), O_RDONLY | O_CLOEXEC);
  // The callback asks for a stop from its first call on.
  EXPECT_EQ(made->FillFrom(again, info, [] { return true; }).code(), EINTR);
  ::close(again);
}

TEST_F(MadeWorkFileTest, TheFingerprintIsOfTheBytesCopiedWhenAskedForAfterAnEdit) {
  const std::string content(300 * 213, 'c');
  struct Case {
    const char* what;
    std::function<void(WorkFile&)> before;  // done between the fill and the question
    // Tells whether the working copy should differ from the content afterwards; the fingerprint
    // should be the same in either case.
    bool edited;
  };
  const Case cases[] = {
      {"nothing", [](WorkFile&) {}, false},
      {"a field written", [](WorkFile& file) { file.WriteAt(213 + 116, "Y", 2); }, true},
      {"a record added past the end", [](WorkFile& file) { file.WriteAt(700 * 213, "Z", 1); },
       true},
      {"asked, then written",
       [](WorkFile& file) {
         // A failed ASSERT leaves only this lambda, and the test goes on after it. The write that
         // follows must not change the answer already given, which is asked for again below.
         ASSERT_TRUE(file.CopiedFingerprint().ok());
         file.WriteAt(0, "X", 1);
       },
       true},
      {"read back in the background twice",
       [](WorkFile& file) { file.FinishInBackground(FileDescriptor()); }, false},
  };
  // With the background on, the edits may land while the copy is still being read back, and the
  // last case starts that work a second time.
  for (const bool background : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (background ? ", read back in the background" : ""));
      FileFingerprint expected;
      std::optional<WorkFile> made = MakeFilled(content, expected);
      ASSERT_TRUE(made);
      if (background) made->FinishInBackground(FileDescriptor());

      c.before(*made);

      const Result<FileFingerprint> seen = made->CopiedFingerprint();
      ASSERT_TRUE(seen.ok());
      EXPECT_EQ(*seen, expected);
      // Checks the table itself: a case meant to edit has to have changed the file, or the
      // fingerprint above would prove nothing.
      EXPECT_EQ(ReadWholeFile(work()) != content, c.edited);
    }
  }
  // Asked for before anything was copied.
  fs::remove_all(work());
  EXPECT_EQ(Make()->CopiedFingerprint().code(), EINVAL);
}

TEST_F(MadeWorkFileTest, TheBackgroundClosesTheLastRunsCopyAndStopsWhenTheCopyCloses) {
  const std::string content(300 * 213, 'c');
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "given up");
    WriteWholeFile(dir / "old", "the last run's copy");
    const int old = ::open((dir / "old").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    // Without its name the file has a link count of 0 while it stays open, and the check at the
    // end knows it by that.
    fs::remove(dir / "old");
    FileFingerprint expected;
    std::optional<WorkFile> made = MakeFilled(content, expected);
    ASSERT_TRUE(made);

    // The descriptor now belongs to the copy, so the test does not close it.
    made->FinishInBackground(FileDescriptor(old));
    // While the thread may still read: it stops, and nothing is left running.
    if (close) made->Close();
    // In the round without Close, destroying the copy has to stop the work by itself.
    made.reset();

    // The old copy was closed by then (its number may serve another file since).
    struct stat info {};
    // Fails only if the number still leads to the nameless file. A number that is closed, or
    // reused for a file with a name, passes.
    EXPECT_TRUE(::fstat(old, &info) != 0 || info.st_nlink != 0);
  }
}

TEST_F(MadeWorkFileTest, AWritePastTheEndMakesTheRecordsWhole) {
  const std::string start(3 * 213 + 100, 'f');  // three records and a part
  struct Case {
    const char* what;
    int64_t offset;
    size_t size;
    int64_t length;  // of the file afterwards
  };
  // A write that ends inside the 739 bytes leaves the length alone. One at 3 * 213 + 116 ends at
  // 757, so the file grows to 852, four whole records. The last case ends exactly at 7 * 213, and
  // no further record is added.
  const Case cases[] = {
      {"inside the file", 213 + 116, 2, 3 * 213 + 100},
      {"inside the part record", 3 * 213 + 20, 2, 3 * 213 + 100},
      {"past the end of the part record", 3 * 213 + 116, 2, 4 * 213},
      {"a record beyond", 9 * 213 + 5, 2, 10 * 213},
      {"the last bytes of a record", 6 * 213 + 211, 2, 7 * 213},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(work());
    std::optional<WorkFile> made = Make();
    ASSERT_TRUE(made);
    const int source = ::open((dir / "forum.dat").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(made->FillFrom(source, ForumData()).ok());
    ::close(source);

    made->WriteAt(c.offset, "Y", c.size);

    std::string expected = start;
    expected.resize(static_cast<size_t>(c.length), '\0');
    // A size of 2 takes in the NUL that ends the literal "Y", so that NUL is written too and
    // belongs in the expected bytes.
    expected.replace(static_cast<size_t>(c.offset), c.size, std::string("Y\0", c.size));
    EXPECT_EQ(ReadWholeFile(work()), expected);
  }
}

TEST_F(MadeWorkFileTest, EditsAreKeptInANewCopyWhateverBecameOfTheWorkingCopysName) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    std::string kept;  // the name that holds the edits afterwards
  };
  const Case cases[] = {
      // The working copy is made afresh by the next start-up: the edits
      // are copied even while its name leads to it.
      {"name as it was", [] {}, "TMPFORUM.SAV"},
      {"removed", [&] { fs::remove(work()); }, "TMPFORUM.SAV"},
      {"renamed", [&] { fs::rename(work(), dir / "elsewhere"); }, "TMPFORUM.SAV"},
      {"replaced by another file",
       [&] {
         fs::remove(work());
         WriteWholeFile(work(), "other");
       },
       "TMPFORUM.SAV"},
      {"replaced by a link",
       [&] {
         fs::remove(work());
         fs::create_symlink(dir / "forum.dat", work());
       },
       "TMPFORUM.SAV"},
      {"removed, TMPFORUM.SAV taken",
       [&] {
         fs::remove(work());
         WriteWholeFile(dir / "TMPFORUM.SAV", "an earlier rescue");
       },
       "TMPFORUM.S01"},
      {"removed, TMPFORUM.SAV and .S01 taken",
       [&] {
         fs::remove(work());
         WriteWholeFile(dir / "TMPFORUM.SAV", "an earlier rescue");
         fs::create_symlink(dir / "secret", dir / "TMPFORUM.S01");
       },
       "TMPFORUM.S02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name :
         {"TMPFORUM.DAT", "TMPFORUM.SAV", "TMPFORUM.S01", "TMPFORUM.S02", "elsewhere", "secret"}) {
      // Removes a link itself and not what it leads to, so forum.dat outlives the case that links
      // to it.
      fs::remove_all(dir / name);
    }
    std::optional<WorkFile> made = Make();
    ASSERT_TRUE(made);
    // The copy was never filled, so these five bytes make its first record: "edits" and 208 NULs,
    // which is what the kept file must hold.
    made->WriteAt(0, "edits", 5);
    c.meanwhile();

    // By now the name may be gone or lead to another file, so the bytes have to come from the open
    // copy and not from its path.
    const Result<std::string> kept = made->KeepCopy();

    ASSERT_TRUE(kept) << std::strerror(kept.code());
    EXPECT_EQ(*kept, c.kept);
    EXPECT_EQ(ReadWholeFile(dir / *kept), std::string("edits") + std::string(213 - 5, '\0'));
    EXPECT_FALSE(fs::is_symlink(dir / *kept));
    // As private as the working copy, which has the forum data file's mode.
    EXPECT_EQ(fs::status(dir / *kept).permissions(), fs::status(dir / "forum.dat").permissions());
    // In the last case TMPFORUM.S01 is a link to this missing file. It counts as taken, and a
    // create that followed it would have made the file.
    EXPECT_FALSE(fs::exists(dir / "secret"));
  }
}

TEST_F(MadeWorkFileTest, WhenEveryKeptNameIsTakenNoneIsReplacedAndListingShowsThem) {
  std::optional<WorkFile> made = Make();
  ASSERT_TRUE(made);
  WriteWholeFile(dir / "TMPFORUM.SAV", "rescue 0");
  // Together with TMPFORUM.SAV this takes 100 names; numbers below 10 have a leading zero.
  for (int n = 1; n <= 99; ++n) {
    WriteWholeFile(dir / ((n < 10 ? "TMPFORUM.S0" : "TMPFORUM.S") + std::to_string(n)),
                   "rescue " + std::to_string(n));
  }
  const Result<std::string> kept = made->KeepCopy();
  EXPECT_FALSE(kept);
  EXPECT_EQ(kept.code(), EEXIST);
  EXPECT_EQ(ReadWholeFile(dir / "TMPFORUM.S99"), "rescue 99");

  fs::remove(dir / "TMPFORUM.S07");
  fs::remove(dir / "TMPFORUM.S08");
  // A link under a kept name is not listed, even when it leads to a regular file.
  fs::create_symlink(dir / "forum.dat", dir / "TMPFORUM.S08");
  const std::vector<KeptCopyEntry> listed = ListKeptCopies(directory, "TMPFORUM.DAT");
  // Of the 100 names, S07 is gone and S08 is a link. Entry 0 is SAV and 1 to 6 are S01 to S06, so
  // entry 7 is S09.
  ASSERT_EQ(listed.size(), 98u);
  EXPECT_EQ(listed[0].name, "TMPFORUM.SAV");
  EXPECT_EQ(listed[7].name, "TMPFORUM.S09");
  EXPECT_EQ(listed[0].size, 8);
  // Case makes no difference to the match, but the number needs both its digits.
  EXPECT_TRUE(IsKeptCopyName("tmpforum.s42", "TMPFORUM.DAT"));
  EXPECT_FALSE(IsKeptCopyName("TMPFORUM.S4", "TMPFORUM.DAT"));
}

TEST(WorkFileDiskFullTest, AWriteToAFullDiskIsDiskFull) {
  TempDir dir;
  const testing::SmallDisk disk(dir.path(), 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.error();
  // Made after the disk is mounted, so that the copy lies on it. It is also destroyed before the
  // disk, as locals go in reverse order.
  WorkFile file = WorkCopyHolding(dir.path(), "TMPFORUM.DAT", "", 213);
  const std::string records(1024 * 1024, 'r');
  // One MiB can't fit on a disk of 64 KiB, so the write has to throw. A result of 0 would mean
  // that the failure went unreported.
  EXPECT_EQ(FailureOf([&] { file.WriteAt(0, records.data(), records.size()); }), 61);
}

}  // namespace
}  // namespace quorbis
