#include "support/board_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/error_text.h"

namespace quorbis {

namespace {

// Whoever can open the lock file can hold the lock, even on a descriptor
// opened only for reading: only the board's owner and group may open it.
constexpr mode_t LockMode = 0660;

// The lock file, opened, and whether it may be written.
struct LockFile {
  FileDescriptor file;
  bool writable = true;
};

Result<LockFile> OpenLockFile(int directory) {
  const char* name = BoardLock::FileName.data();
  constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Result<FileDescriptor> opened = OpenAtRetrying(directory, name, O_RDWR | Flags);
    if (opened.code() != ENOENT) {
      if (opened.code() == EACCES) {
        // Made by another account and not ours to write: it locks all the
        // same, without our process id in it.
        Result<FileDescriptor> readable = OpenAtRetrying(directory, name, O_RDONLY | Flags);
        if (!readable) return readable.error();
        return LockFile{std::move(*readable), false};
      }
      if (!opened) return opened.error();
      return LockFile{std::move(*opened)};
    }
    Result<FileDescriptor> made =
        OpenAtRetrying(directory, name, O_RDWR | O_CREAT | O_EXCL | Flags, LockMode);
    if (made) {
      const int fd = made->get();
      // Made by root in a board that belongs to the board's account: the
      // file is the board's, so that a later run as that account can use it.
      struct stat board {};
      if (::geteuid() == 0 && ::fstat(directory, &board) == 0) {
        if (::fchown(fd, board.st_uid, board.st_gid) != 0) {
          // Kept as root's: the board's account cannot open it then, and is
          // refused until it is given that account.
        }
      }
      if (::fchmod(fd, LockMode) != 0) {
        // Made with the umask's narrower bits: narrower is still safe.
      }
      return LockFile{std::move(*made)};
    }
    if (made.code() != EEXIST) return made.error();
    // Made by another run in between: open that one.
  }
  return Error{EEXIST, std::string("open ") + name};
}

// The status of the lock file opened as `fd`, when it may be used: a
// regular file of no other names.
Result<struct stat> UsableLockFile(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Error::FromErrno("status");
  if (!S_ISREG(info.st_mode)) return Error::Because("not a regular file");
  // A hard link to a file elsewhere: never written.
  if (info.st_nlink != 1) return Error::Because("a file with other names");
  return info;
}

// A lock file that others may open (made by an earlier version, or by hand)
// lets any account on the host hold the lock and keep the sysop out: its
// bits for others are taken away, on the descriptor already held, when it
// is ours to change. A file that is not ours stays as it is, unannounced:
// it still locks, and only its owner can narrow it.
void NarrowForOthers(int fd, const struct stat& info) {
  if ((info.st_mode & S_IRWXO) == 0) return;
  if (::geteuid() != 0 && ::geteuid() != info.st_uid) return;
  if (::fchmod(fd, info.st_mode & 07777 & ~S_IRWXO) != 0) {
    // A read-only file system: the lock works all the same.
  }
}

bool Alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The process id written in the lock file, 0 when there is none. A run that
// has just taken the lock may not have written its id over the one of an
// earlier holder yet: a moment is given for an id of a living process. An
// id that still names no living process is an earlier holder's, left by a
// holder that could not write the file: it would name the wrong process.
pid_t ReadHolder(int fd) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    char text[32];
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    pid_t pid = 0;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9' && pid < 100'000'000; ++i) {
      pid = pid * 10 + (text[i] - '0');
    }
    if (pid > 0 && Alive(pid)) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// The holder's id, written over the old one and cut to its length, so that
// the file never reads as empty in between.
void WriteHolder(int fd) {
  const std::string text = std::to_string(::getpid()) + "\n";
  if (::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
    if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0) {
      // A longer old id stays behind the new one's line end: still readable.
    }
  }
}

// The `what` of a lock that could not be taken.
constexpr const char* LockStep = "lock";

// One attempt at the lock, without waiting. Fails with EWOULDBLOCK while
// another holds it, which is no failure but the answer.
Result<void> LockNow(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return Error::FromErrno(LockStep);
  return {};
}

void IgnoreAlarm(int) {}

// The lock, waited for up to `seconds`: a blocking flock that a timer
// interrupts, so that nothing runs while the holder works. The timer sends
// SIGALRM to this thread alone, whose handler does nothing and is set
// without SA_RESTART: the flock then fails with EINTR. After its first
// expiry the timer fires every 10 ms, so that one that comes just before
// the flock starts to block is followed by one that interrupts it. The
// signal's action and the thread's mask are put back before the return.
// Fails with EWOULDBLOCK once the time is up.
Result<void> LockWithin(int fd, int seconds) {
  struct sigaction interrupt {};
  struct sigaction previous {};
  interrupt.sa_handler = IgnoreAlarm;
  sigemptyset(&interrupt.sa_mask);
  sigset_t alarm;
  sigset_t mask;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  if (::sigaction(SIGALRM, &interrupt, &previous) != 0) return LockNow(fd);
  ::pthread_sigmask(SIG_UNBLOCK, &alarm, &mask);
  struct sigevent event {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIGALRM;
  event._sigev_un._tid = ::gettid();
  timer_t timer{};
  Result<void> locked;
  if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
    locked = LockNow(fd);  // no timer to be had: the lock as without a wait
  } else {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    struct itimerspec times {};
    times.it_value.tv_sec = seconds;
    times.it_interval.tv_nsec = 10'000'000;
    if (::timer_settime(timer, 0, &times, nullptr) != 0) {
      locked = LockNow(fd);
    } else {
      while (::flock(fd, LOCK_EX) != 0) {
        // Another signal may interrupt it before the time is up.
        if (errno != EINTR) {
          locked = Error::FromErrno(LockStep);
          break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
          locked = Error{EWOULDBLOCK, LockStep};
          break;
        }
      }
    }
    ::timer_delete(timer);
  }
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(SIGALRM, &previous, nullptr);
  return locked;
}

}  // namespace

BoardLock BoardLock::Take(int boardDirectory, int waitSeconds) {
  BoardLock lock;
  Result<LockFile> opened = OpenLockFile(boardDirectory);
  if (!opened) {
    lock.error_ = opened.error();
    return lock;
  }
  lock.file_ = std::move(opened->file);
  const bool writable = opened->writable;
  const Result<struct stat> usable = UsableLockFile(lock.file_.get());
  if (!usable) {
    lock.error_ = usable.error();
    lock.file_.Reset();
    return lock;
  }
  NarrowForOthers(lock.file_.get(), *usable);

  const Result<void> locked =
      waitSeconds > 0 ? LockWithin(lock.file_.get(), waitSeconds) : LockNow(lock.file_.get());
  if (!locked) {
    if (locked.code() == EWOULDBLOCK || locked.code() == EAGAIN) {
      lock.outcome_ = Outcome::HeldByAnother;
      lock.holder_ = ReadHolder(lock.file_.get());
    } else {
      lock.error_ = locked.error();
    }
    lock.file_.Reset();
    return lock;
  }
  lock.outcome_ = Outcome::Held;
  if (writable) WriteHolder(lock.file_.get());
  return lock;
}

BoardLock BoardLock::Take(const std::string& boardDirectory, int waitSeconds) {
  const Result<FileDescriptor> directory =
      OpenRetrying(boardDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!directory) {
    BoardLock lock;
    lock.error_ = directory.error();
    return lock;
  }
  return Take(directory->get(), waitSeconds);
}

std::vector<std::string> BoardLock::RefusalLines(std::string_view workPath) const {
  std::vector<std::string> lines{"Cannot Delete " + std::string(workPath) +
                                 " (Temporary Forum Data) File!"};
  switch (outcome_) {
    case Outcome::Held: return {};
    case Outcome::HeldByAnother:
      lines.push_back(holder_ > 0 ? "Another Quorbis Is Editing This Board (Process " +
                                        std::to_string(holder_) + ")."
                                  : std::string("Another Quorbis Is Editing This Board."));
      break;
    case Outcome::Failed: {
      // The name is opened without following links: ELOOP is a link there.
      const std::string cause = error_.code == ELOOP ? " Is A Symbolic Link, Not A Lock File"
                                                     : FailureCause().substr(FileName.size());
      lines.push_back("Cannot Lock The Board (" + std::string(FileName) + cause + ").");
      break;
    }
  }
  return lines;
}

std::string BoardLock::FailureCause() const {
  // A lock file that opened and is still refused has a cause without an errno.
  const std::string cause = error_.code == ELOOP ? " is a symbolic link, not a lock file"
                            : error_.code == 0   ? ": " + error_.what
                                                 : ": " + SystemErrorText(error_.code);
  return std::string(FileName) + cause;
}

void BoardLock::Release() {
  file_.Reset();
  if (outcome_ == Outcome::Held) outcome_ = Outcome::Failed;
}

}  // namespace quorbis
