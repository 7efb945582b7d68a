#include "support/work_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <optional>
#include <stop_token>
#include <system_error>
#include <vector>

#include "support/ascii_case.h"
#include "support/fatal_error.h"

namespace quorbis {

namespace {

constexpr size_t CopyBlock = 64 * 1024;
// The read back in the background: a smaller buffer, held while the list is
// paged, costs it only more calls.
constexpr size_t ChecksumBlock = 16 * 1024;
constexpr int KeptCopies = 100;  // TMPFORUM.SAV, then .S01 to .S99

[[noreturn]] void ThrowForErrno(int err) { throw FatalError(RuntimeErrorFromErrno(err)); }

// Gives a file this program has just made the owner and group of `like`
// (root only; another user can at most give it a group of its own) and
// then its permission bits, which a change of owner would clear.
void TakeOwnerAndMode(int fd, const struct stat& like) {
  struct stat made {};
  if (::fstat(fd, &made) == 0 && (made.st_uid != like.st_uid || made.st_gid != like.st_gid)) {
    const uid_t owner = ::geteuid() == 0 ? like.st_uid : static_cast<uid_t>(-1);
    if (::fchown(fd, owner, like.st_gid) != 0) {
      // Not allowed: the copy keeps our group, and the bits below still hold.
    }
  }
  ::fchmod(fd, like.st_mode & 0777);
}

// "TMPFORUM.SAV", then "TMPFORUM.S01" ... for the name "TMPFORUM.DAT".
std::string KeptName(const std::string& name, int number) {
  const std::string stem = name.substr(0, name.rfind('.'));
  if (number == 0) return stem + ".SAV";
  return stem + ".S" + (number < 10 ? "0" : "") + std::to_string(number);
}

// A reference to the regular file `name` in `directory` that keeps it in
// existence until it is closed, without opening it for reading or writing:
// a link is not followed, a device or pipe swapped in meanwhile is never
// opened, and nothing can be read or written through it. Not open where
// the system has no such references, or when the name is no regular file.
FileDescriptor ReferenceTo(int directory, const std::string& name) {
#ifdef O_PATH
  Result<FileDescriptor> reference =
      OpenAtRetrying(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (!reference || ::fstat(reference->get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return FileDescriptor();
  }
  return std::move(*reference);
#else
  (void)directory;
  (void)name;
  return FileDescriptor();  // the file is freed when its name goes
#endif
}

// Every signal blocked on the calling thread while it lives, so that a
// thread started meanwhile inherits the mask and never takes a signal.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// The calling thread yields to every other; only this thread of the process.
void LowestPriorityForThisThread() {
#ifdef __linux__
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19) != 0) {
    // Left at its priority: it still works, only sooner.
  }
#endif
}

}  // namespace

struct WorkFile::Background {
  std::stop_source stop;
  std::vector<char> buffer;                   // the thread's
  std::future<std::optional<uint64_t>> done;  // the copy's checksum, if it read one
  ~Background() {
    stop.request_stop();
    if (done.valid()) done.wait();
  }
};

WorkFile::WorkFile() = default;
WorkFile::WorkFile(WorkFile&& other) noexcept = default;
WorkFile& WorkFile::operator=(WorkFile&& other) noexcept = default;
// The thread first: it reads the file, which the members close.
WorkFile::~WorkFile() { background_.reset(); }

Result<void> WorkFile::RemoveLeftover(int directory, const std::string& name) {
  // The reference given back is closed at once: the blocks are freed now.
  if (const Result<FileDescriptor> taken = TakeLeftover(directory, name); !taken) {
    return taken.error();
  }
  return {};
}

Result<FileDescriptor> WorkFile::TakeLeftover(int directory, const std::string& name) {
  struct stat info {};
  if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return FileDescriptor();
    return Error::FromErrno("status " + name);
  }
  if (S_ISDIR(info.st_mode)) return Error{EISDIR, "remove " + name};
  FileDescriptor held = S_ISREG(info.st_mode) ? ReferenceTo(directory, name) : FileDescriptor();
  // unlink removes a symbolic link itself, never what it points at. What
  // the name leads to by now goes, whatever `held` refers to: that is only
  // ever closed.
  if (::unlinkat(directory, name.c_str(), 0) != 0 && errno != ENOENT) {
    return Error::FromErrno("remove " + name);
  }
  return held;
}

Result<WorkFile> WorkFile::Create(int directory, const std::string& name, const struct stat& like,
                                  int64_t recordSize) {
  WorkFile work;
  work.directory_ = FileDescriptor(::fcntl(directory, F_DUPFD_CLOEXEC, 0));
  if (!work.directory_.ok()) return Error::FromErrno("open the directory of " + name);
  // Private until it is given its owner and mode; an old file or a link of
  // that name makes the create fail instead of being written through.
  Result<FileDescriptor> made = OpenAtRetrying(
      directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (!made) return made.error();
  work.file_ = std::move(*made);
  TakeOwnerAndMode(work.file_.get(), like);
  work.name_ = name;
  work.recordSize_ = recordSize > 0 ? recordSize : 1;
  return work;
}

Result<void> WorkFile::FillFrom(int source, const struct stat& sourceInfo, const StopCheck& stop) {
  std::vector<char> buffer(CopyBlock);
  if (Result<void> copied = CopyFrom(source, 0, file_.get(), buffer, stop); !copied) return copied;
  struct stat copy {};
  if (::fstat(file_.get(), &copy) != 0) return Error::FromErrno("status " + name_);
  // A failure to set the time is ignored: the copy keeps the time of its writing.
  const struct timespec times[2] = {{0, UTIME_OMIT}, sourceInfo.st_mtim};
  ::futimens(file_.get(), times);
  size_ = copy.st_size;
  filled_ = checksumPending_ = true;
  copied_ = FingerprintOf(sourceInfo, ContentChecksum().value());
  return {};
}

Result<FileFingerprint> WorkFile::CopiedFingerprint(const StopCheck& stop) {
  TakeBackground();
  if (!filled_) return Error{EINVAL, "nothing copied"};
  if (checksumPending_) {
    // The checksum is of the copy itself, which holds exactly the bytes
    // read, even where the kernel did the copying.
    const Result<FileChecksum> read = ReadChecksum(file_.get(), stop);
    if (!read) return read.error();
    copied_.checksum = read->checksum;
    checksumPending_ = false;
  }
  return copied_;
}

void WorkFile::FinishInBackground(FileDescriptor release) {
  TakeBackground();
  const int reading = checksumPending_ ? file_.get() : -1;
  auto background = std::make_unique<Background>();
  // The thread neither allocates nor frees memory (the first time it did,
  // it would get a memory arena of its own), so the buffer is made here.
  background->buffer.resize(reading >= 0 ? ChecksumBlock : 0);
  auto finish = [reading](FileDescriptor old, std::span<char> blocks, std::stop_token stop) {
    LowestPriorityForThisThread();
    old.Reset();  // the kernel frees the last run's copy now
    std::optional<uint64_t> checksum;
    if (reading >= 0) {
      const Result<FileChecksum> read =
          ReadChecksum(reading, blocks, [&stop] { return stop.stop_requested(); });
      if (read) checksum = read->checksum;
    }
    return checksum;
  };
  try {
    const SignalsBlocked blocked;
    background->done =
        std::async(std::launch::async, finish, std::move(release),
                   std::span<char>(background->buffer), background->stop.get_token());
  } catch (const std::system_error&) {
    return;  // no thread: `release` went with the call, the checksum waits to be asked for
  }
  background_ = std::move(background);
}

void WorkFile::TakeBackground() {
  if (!background_) return;
  const std::unique_ptr<Background> finished = std::move(background_);
  const std::optional<uint64_t> checksum = finished->done.get();
  // A read that failed or was stopped is made again when the checksum is asked for.
  if (checksum && checksumPending_) {
    copied_.checksum = *checksum;
    checksumPending_ = false;
  }
}

void WorkFile::ReadAt(int64_t offset, void* buffer, size_t size) const {
  const Result<size_t> got = ReadAllAt(file_.get(), buffer, size, static_cast<off_t>(offset));
  if (!got) ThrowForErrno(got.code());
  const size_t read = *got;
  if (read < size) std::memset(static_cast<char*>(buffer) + read, 0, size - read);  // past the end
}

void WorkFile::TakeCopiedFingerprint() {
  TakeBackground();
  if (checksumPending_) {
    if (const Result<FileFingerprint> copied = CopiedFingerprint(); !copied) {
      ThrowForErrno(copied.code());
    }
  }
}

void WorkFile::WriteAt(int64_t offset, const void* buffer, size_t size) {
  TakeCopiedFingerprint();
  const int64_t end = offset + static_cast<int64_t>(size);
  // ENOSPC also when the file system takes no more without saying why: disk full.
  if (const Result<void> written =
          WriteAllAt(file_.get(), buffer, size, static_cast<off_t>(offset));
      !written) {
    ThrowForErrno(written.code());
  }
  if (end <= size_) return;
  // A field past the end of a short file: the record it belongs to, and
  // every record before it, become whole (the gap reads as NUL bytes).
  const int64_t whole = (end + recordSize_ - 1) / recordSize_ * recordSize_;
  struct stat info {};
  if (::fstat(file_.get(), &info) != 0) ThrowForErrno(errno);
  if (info.st_size < whole && ::ftruncate(file_.get(), static_cast<off_t>(whole)) != 0) {
    ThrowForErrno(errno);
  }
  size_ = std::max<int64_t>(whole, info.st_size);
}

void WorkFile::ShrinkTo(int64_t size) {
  if (size >= size_) return;
  TakeCopiedFingerprint();
  if (::ftruncate(file_.get(), static_cast<off_t>(size)) != 0) ThrowForErrno(errno);
  size_ = size;
}

bool WorkFile::NameLeadsHere() const {
  if (!directory_.ok()) return true;  // not made by Create: nothing to tell
  struct stat named {};
  struct stat held {};
  return ::fstatat(directory_.get(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(file_.get(), &held) == 0 && SameFile(named, held);
}

Result<std::string> WorkFile::KeepCopy() const {
  struct stat held {};
  if (::fstat(file_.get(), &held) != 0) return Error::FromErrno("status " + name_);
  for (int number = 0; number < KeptCopies; ++number) {
    const std::string kept = KeptName(name_, number);
    Result<FileDescriptor> out =
        OpenAtRetrying(directory_.get(), kept.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (!out) {
      if (out.code() == EEXIST) continue;
      return out.error();
    }
    TakeOwnerAndMode(out->get(), held);
    std::vector<char> buffer(CopyBlock);
    Result<void> done = CopyFrom(file_.get(), 0, out->get(), buffer);
    if (done) done = FlushToDisk(out->get());
    if (done) done = out->Close();
    if (done) {
      // The new name itself made durable; a directory that cannot flush is
      // no failure.
      static_cast<void>(FlushToDisk(directory_.get()));
      return kept;
    }
    ::unlinkat(directory_.get(), kept.c_str(), 0);
    return done.error();
  }
  return Error{EEXIST, "keep a copy of " + name_};
}

std::vector<KeptCopyEntry> ListKeptCopies(int directory, const std::string& workName) {
  std::vector<KeptCopyEntry> copies;
  for (int number = 0; number < KeptCopies; ++number) {
    const std::string name = KeptName(workName, number);
    struct stat info {};
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      copies.push_back({name, info.st_size, info.st_mtim});
    }
  }
  return copies;
}

bool IsKeptCopyName(std::string_view name, const std::string& workName) {
  for (int number = 0; number < KeptCopies; ++number) {
    if (EqualsIgnoringCase(name, KeptName(workName, number))) return true;
  }
  return false;
}

void WorkFile::Close() {
  if (background_) {
    background_->stop.request_stop();
    TakeBackground();
  }
  directory_.Reset();
  // A failed close can mean that written data never reached the file.
  if (const Result<void> closed = file_.Close(); !closed) ThrowForErrno(closed.code());
}

void WorkFile::Discard() noexcept {
  if (background_) {
    background_->stop.request_stop();
    TakeBackground();
  }
  if (directory_.ok() && file_.ok() && NameLeadsHere())
    ::unlinkat(directory_.get(), name_.c_str(), 0);
  directory_.Reset();
  file_.Reset();
}

}  // namespace quorbis
