#include "support/board_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

#include "common/board_fixture.h"
#include "support/unprivileged.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// First refusal line for the path /b/TMPFORUM.DAT, which the tests pass to RefusalLines as text;
// the line after it carries the cause and is what varies.
const std::string Refusal = "Cannot Delete /b/TMPFORUM.DAT (Temporary Forum Data) File!";

// GoogleTest builds a new fixture object per test, so no lock file carries over from one test to
// the next.
class BoardLockTest : public ::testing::Test {
 protected:
  std::string lockFile() const { return dir / ".quorbis.lock"; }
  TempDir dir;
};

TEST_F(BoardLockTest, OneHolderAtATimeAndTheFileStays) {
  {
    BoardLock first = BoardLock::Take(dir.path());
    ASSERT_TRUE(first.held()) << first.FailureCause();
    EXPECT_EQ(ReadWholeFile(lockFile()), std::to_string(::getpid()) + "\n");

    // A second open of the file is another holder, even in this process.
    const BoardLock second = BoardLock::Take(dir.path());
    EXPECT_EQ(second.outcome(), BoardLock::Outcome::HeldByAnother);
    EXPECT_EQ(second.holder(), ::getpid());
    EXPECT_EQ(second.RefusalLines("/b/TMPFORUM.DAT"),
              (std::vector<std::string>{Refusal, "Another Quorbis Is Editing This Board (Process " +
                                                     std::to_string(::getpid()) + ")."}));

    BoardLock moved = std::move(first);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(BoardLock::Take(dir.path()).held());
    moved.Release();
  }
  EXPECT_TRUE(fs::exists(lockFile()));  // never deleted
  EXPECT_TRUE(BoardLock::Take(dir.path()).held());
}

TEST_F(BoardLockTest, AWaitEndsWhenTheHolderGivesUpOrTheTimeIsUpAndLeavesNoAlarmBehind) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGALRM, nullptr, &before), 0);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGALRM);
  sigset_t mask;
  ::pthread_sigmask(SIG_BLOCK, &blocked, &mask);  // as a caller may have it
  {
    const BoardLock holder = BoardLock::Take(dir.path());
    ASSERT_TRUE(holder.held());
    const BoardLock late = BoardLock::Take(dir.path(), 1);
    EXPECT_EQ(late.outcome(), BoardLock::Outcome::HeldByAnother);
    EXPECT_EQ(late.holder(), ::getpid());
  }
  // The holder gives the lock up meanwhile: the waiting run takes it.
  std::optional<BoardLock> holder = BoardLock::Take(dir.path());
  ASSERT_TRUE(holder->held());
  std::thread giver([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holder->Release();
  });
  const BoardLock waited = BoardLock::Take(dir.path(), 60);
  giver.join();
  EXPECT_TRUE(waited.held()) << waited.FailureCause();

  // The signal's action and the thread's mask are as they were: an alarm
  // that came now would still do what it did before.
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGALRM, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  sigset_t now;
  ::pthread_sigmask(SIG_SETMASK, &mask, &now);
  EXPECT_EQ(sigismember(&now, SIGALRM), 1);
}

// The stale text is ten bytes long. Writing 4321 and a newline over it without truncating would
// leave "4321\n6789\n" in the file.
TEST_F(BoardLockTest, AHolderInAnotherProcessIsNamedByItsProcessId) {
  // An old, longer id in the file: the new holder's id replaces it.
  WriteWholeFile(lockFile(), "123456789\n");
  // Two pipes order the processes: ready tells the parent that the child has tried the lock, and
  // release keeps the child alive, still holding it, until the parent is done.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    const BoardLock held = BoardLock::Take(dir.path());
    // A failed expectation in the child would not reach the parent's test result, so the child
    // reports by one byte instead. It leaves by _exit, which skips the exit handlers and output
    // buffers inherited from the parent.
    char byte = held.held() ? 'r' : 'f';
    if (::write(ready[1], &byte, 1) != 1) _exit(1);
    // The read returns 0 at end of file. That needs every write end closed, which is why the child
    // closed its own copy of release[1] above.
    if (::read(release[0], &byte, 1) < 0) _exit(1);  // until the parent closes its end
    _exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char byte = 0;
  // Blocks until the child has tried the lock, so the refusal below does not depend on timing.
  // With ready[1] closed here, a child that dies early gives 0 and fails the assertion rather than
  // hanging.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'r');

  const BoardLock refused = BoardLock::Take(dir.path());
  EXPECT_EQ(refused.outcome(), BoardLock::Outcome::HeldByAnother);
  EXPECT_EQ(refused.holder(), child);

  ::close(release[1]);
  int status = 0;
  // The kernel drops the child's lock when its descriptors close at exit, so the last Take has to
  // come after this wait.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  EXPECT_TRUE(BoardLock::Take(dir.path()).held());
}

TEST_F(BoardLockTest, AHolderThatLeftNoProcessIdIsNotNamedByAnEarlierOne) {
  // A holder that could only read the file leaves the id of an earlier run
  // in it, a process that is gone: the refusal names no process then.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  // Until it is reaped, an exited child remains a zombie and its id still counts as an existing
  // process.
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  WriteWholeFile(lockFile(), std::to_string(gone) + "\n");
  const int reader = ::open(lockFile().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // Locks the file directly instead of through BoardLock, so the id of the dead process stays in
  // it.
  ASSERT_EQ(::flock(reader, LOCK_EX), 0);

  const BoardLock refused = BoardLock::Take(dir.path());

  EXPECT_EQ(refused.outcome(), BoardLock::Outcome::HeldByAnother);
  // Zero stands for an unknown holder, and the refusal then leaves out the part in parentheses.
  EXPECT_EQ(refused.holder(), 0);
  EXPECT_EQ(refused.RefusalLines("/b/TMPFORUM.DAT"),
            (std::vector<std::string>{Refusal, "Another Quorbis Is Editing This Board."}));
  ::close(reader);
}

TEST_F(BoardLockTest, ALockFileThatIsNoPlainFileOfItsOwnIsRefusedAndNotWritten) {
  const std::string secret = dir / "secret";
  struct Case {
    const char* what;
    // Returns void because ASSERT_EQ, used by the pipe case, leaves its function with a plain
    // return.
    std::function<void()> plant;
    std::string cause;
  };
  // The causes are compared in full, so each kind of obstacle needs its own wording. Opening a
  // pipe that has no other end can block, so that case also shows that Take comes back.
  const Case cases[] = {
      {"a link to a private file", [&] { fs::create_symlink(secret, lockFile()); },
       "Cannot Lock The Board (.quorbis.lock Is A Symbolic Link, Not A Lock File)."},
      {"a link to nowhere", [&] { fs::create_symlink(dir / "missing", lockFile()); },
       "Cannot Lock The Board (.quorbis.lock Is A Symbolic Link, Not A Lock File)."},
      {"a hard link to a private file", [&] { fs::create_hard_link(secret, lockFile()); },
       "Cannot Lock The Board (.quorbis.lock: a file with other names)."},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(lockFile().c_str(), 0600), 0); },
       "Cannot Lock The Board (.quorbis.lock: not a regular file)."},
      {"a directory", [&] { fs::create_directory(lockFile()); },
       "Cannot Lock The Board (.quorbis.lock: Is a directory)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes a link itself and not its target, and also copes with the directory case.
    fs::remove_all(lockFile());
    // Written anew each round, so damage done by one case cannot show up in the next.
    WriteWholeFile(secret, "private");
    c.plant();

    const BoardLock lock = BoardLock::Take(dir.path());

    EXPECT_EQ(lock.outcome(), BoardLock::Outcome::Failed);
    EXPECT_EQ(lock.RefusalLines("/b/TMPFORUM.DAT"), (std::vector<std::string>{Refusal, c.cause}));
    EXPECT_EQ(ReadWholeFile(secret), "private");
  }
}

// Owner, group and permission bits of a file.
struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool operator==(const Owner&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Owner& o) {
    // The octal setting sticks to a stream, so it is put back to decimal for later numbers. A
    // value prints like 65534:65534 0660.
    return out << o.uid << ':' << o.gid << " 0" << std::oct << o.mode << std::dec;
  }
};

Owner OwnerOf(const std::string& path) {
  struct stat info {};
  // A failed stat gives mode 0, which matches none of the modes expected in these tests.
  if (::stat(path.c_str(), &info) != 0) return {0, 0, 0};
  // The mask drops the file type bits: a regular file's 0100660 becomes 0660.
  return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

// The tests treat files of this id as belonging to the account RunUnprivileged runs as, so the two
// must agree.
constexpr id_t Nobody = 65534;

TEST_F(BoardLockTest, ANewLockFileCanBeOpenedByTheBoardsOwnerAndGroupOnly) {
  // Made by an ordinary user, whatever the umask.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(dir.path().c_str(), Nobody, Nobody), 0);
  }
  // Creation alone would give 0640 under 022 and 0600 under 077, so 0660 in all three rounds means
  // the mode does not depend on the umask.
  for (const mode_t mask : {00, 022, 077}) {
    SCOPED_TRACE(mask);
    // An existing file would keep its mode and hide the effect of the next umask.
    fs::remove(lockFile());
    const std::optional<bool> made = testing::RunUnprivileged([&] {
      ::umask(mask);
      const BoardLock lock = BoardLock::Take(dir.path());
      return lock.held() && OwnerOf(lockFile()).mode == 0660;
    });
    if (!made) GTEST_SKIP() << "cannot run a child process without root's privileges";
    EXPECT_TRUE(*made) << std::oct << OwnerOf(lockFile()).mode;
  }
  if (!root) return;

  // Made by root in the board of another account: that account's file.
  fs::remove(lockFile());
  // This umask belongs to the test process itself, so it is restored before an assertion can leave
  // the test.
  const mode_t previous = ::umask(022);
  const BoardLock lock = BoardLock::Take(dir.path());
  ::umask(previous);
  ASSERT_TRUE(lock.held());
  EXPECT_EQ(OwnerOf(lockFile()), (Owner{Nobody, Nobody, 0660}));
}

TEST_F(BoardLockTest, AnotherAccountCannotHoldTheLockOfARootsBoard) {
  // Root's board, readable by all: another account can neither open the
  // lock file to hold the lock (flock needs no write access) nor take it.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a board of another account";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  BoardLock::Take(dir.path()).Release();
  const std::optional<bool> shutOut = testing::RunUnprivileged([&] {
    errno = 0;
    const bool opened = ::open(lockFile().c_str(), O_RDONLY | O_CLOEXEC) >= 0;
    const BoardLock lock = BoardLock::Take(dir.path());
    return !opened && lock.outcome() == BoardLock::Outcome::Failed && lock.error().code == EACCES &&
           lock.RefusalLines("/b/TMPFORUM.DAT").back() ==
               "Cannot Lock The Board (.quorbis.lock: Access denied (file access conflict or 'read "
               "only')).";
  });
  if (!shutOut) GTEST_SKIP() << "cannot run a child process without root's privileges";
  EXPECT_TRUE(*shutOut) << std::oct << OwnerOf(lockFile()).mode;
  EXPECT_TRUE(BoardLock::Take(dir.path()).held());
}

TEST_F(BoardLockTest, ALockFileOthersMayOpenIsNarrowedByItsOwnerOrRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other accounts";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  struct Case {
    const char* what;
    uid_t owner;
    bool unprivileged;  // taken by an ordinary account rather than root
    mode_t before, after;
  };
  // Just the bits for others are dropped: 0644 becomes 0640 and 0606 becomes 0600, with owner and
  // group bits kept.
  const Case cases[] = {
      {"root, the board account's file", Nobody, false, 0644, 0640},
      {"root, root's own file", 0, false, 0666, 0660},
      {"root, a file of the right bits", Nobody, false, 0640, 0640},
      {"the account that owns it", Nobody, true, 0606, 0600},
      // Not ours to change: left alone, and it still locks.
      {"an account that does not own it", 0, true, 0644, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(lockFile());
    WriteWholeFile(lockFile(), "1\n");
    ASSERT_EQ(::chown(lockFile().c_str(), c.owner, c.owner), 0);
    // Set explicitly, since the mode at creation depends on the umask.
    ASSERT_EQ(::chmod(lockFile().c_str(), c.before), 0);
    const auto take = [&] { return BoardLock::Take(dir.path()).held(); };
    if (c.unprivileged) {
      const std::optional<bool> held = testing::RunUnprivileged(take);
      if (!held) GTEST_SKIP() << "cannot run a child process without root's privileges";
      EXPECT_TRUE(*held);
    } else {
      EXPECT_TRUE(take());
    }
    // Owner and group are compared too, so narrowing must not hand the file to another account.
    EXPECT_EQ(OwnerOf(lockFile()), (Owner{c.owner, c.owner, c.after}));
  }

  // Narrowed even while another run holds it, so that an account that may
  // not open it cannot open it next time.
  fs::remove(lockFile());
  const BoardLock first = BoardLock::Take(dir.path());
  ASSERT_EQ(::chmod(lockFile().c_str(), 0644), 0);
  EXPECT_EQ(BoardLock::Take(dir.path()).outcome(), BoardLock::Outcome::HeldByAnother);
  // The chmod above put 0644 in place, so 0640 can only come from the refused attempt.
  EXPECT_EQ(OwnerOf(lockFile()).mode, 0640u);
}

TEST_F(BoardLockTest, ALockFileOfAnotherAccountStillLocks) {
  // Made by root and not writable for the board's account: that account
  // takes the lock all the same, and a second holder is refused.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another account";
  WriteWholeFile(lockFile(), "1\n");
  ASSERT_EQ(::chmod(lockFile().c_str(), 0644), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::optional<bool> locked = testing::RunUnprivileged([&] {
    const BoardLock first = BoardLock::Take(dir.path());
    const BoardLock second = BoardLock::Take(dir.path());
    return first.held() && second.outcome() == BoardLock::Outcome::HeldByAnother;
  });
  if (!locked) GTEST_SKIP() << "cannot run a child process without root's privileges";
  EXPECT_TRUE(*locked);
  // The account could not write its id, so the old content stays although the lock was held.
  EXPECT_EQ(ReadWholeFile(lockFile()), "1\n");
}

TEST_F(BoardLockTest, ABoardThatCannotBeLockedSaysWhy) {
  const BoardLock lock = BoardLock::Take(dir / "missing");
  EXPECT_EQ(lock.outcome(), BoardLock::Outcome::Failed);
  EXPECT_EQ(lock.error().code, ENOENT);
  EXPECT_EQ(lock.RefusalLines("/b/TMPFORUM.DAT").back(),
            "Cannot Lock The Board (.quorbis.lock: File not found).");
}

}  // namespace
}  // namespace quorbis
