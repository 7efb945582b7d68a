#include "support/atomic_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quorbis {

namespace {

constexpr std::string_view PartMark = ".part-";

// ".NAME.part-XXXXXX" for any NAME, the suffix as UniqueSuffix draws it.
bool IsPartName(std::string_view entry) {
  const size_t end = entry.size();
  if (end < 1 + 1 + PartMark.size() + UniqueSuffixLength || entry[0] != '.') return false;
  const size_t mark = end - UniqueSuffixLength - PartMark.size();
  return entry.substr(mark, PartMark.size()) == PartMark &&
         entry.substr(mark + PartMark.size()).find_first_not_of(UniqueSuffixLetters) ==
             std::string_view::npos;
}

// Takes the lock of an output's file without waiting. Fails with
// EWOULDBLOCK while another holds it, or with the errno of a file system
// that has no such locks.
Result<void> LockWithoutWaiting(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return Error::FromErrno("lock the new file");
  }
  return {};
}

// Whether `name` in `directory` is still the open file `fd`.
bool StillNamed(int directory, const std::string& name, int fd) {
  struct stat named {};
  struct stat held {};
  return ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &held) == 0 && SameFile(named, held);
}

// A new file ".NAME.part-XXXXXX" in `directory`, made exclusively with
// `mode` and locked, and its name. One that a cleaner removed between its
// making and its lock is made again.
Result<NamedFile> CreateLockedPart(int directory, const std::string& name, mode_t mode) {
  const std::string prefix = "." + name + std::string(PartMark);
  for (int attempt = 0; attempt < 100; ++attempt) {
    Result<NamedFile> made = CreateUniqueFile(directory, prefix, O_RDWR, mode);
    if (!made) return made;
    const Result<void> locked = LockWithoutWaiting(made->file.get());
    // A file system without locks: no cleaner can take it for dead either.
    if (!locked && locked.code() != EWOULDBLOCK) return made;
    if (locked && StillNamed(directory, made->name, made->file.get())) return made;
  }
  return Error{EEXIST, "create " + prefix};
}

#ifdef O_TMPFILE
// Gives the unnamed open file `fd` the name `name` in `directory`: through
// /proc, which any user may, else by the descriptor itself, which needs a
// privilege. Fails with EEXIST when the name is taken.
Result<void> LinkUnnamed(int fd, int directory, const std::string& name) {
  const std::string what = "link " + name;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
  if (errno == EEXIST) return Error{EEXIST, what};
  if (::linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH) == 0) return {};
  return Error::FromErrno(what);
}
#endif

// Gives a file that replaces `like` its owner and group (root only; another
// user can at most give it a group of its own) and then its permission bits,
// which a change of owner would clear.
void TakeOwnerAndMode(int fd, const struct stat& like) {
  const uid_t owner = ::geteuid() == 0 ? like.st_uid : static_cast<uid_t>(-1);
  if (::fchown(fd, owner, like.st_gid) != 0) {
    // A group the user is not in: the file keeps the user's.
  }
  ::fchmod(fd, like.st_mode & 07777);
}

}  // namespace

int RemoveDeadOutputs(int directory) {
  const Result<std::vector<std::string>> names = EntryNames(directory, IsPartName);
  if (!names) return 0;
  int removed = 0;
  for (const std::string& name : *names) {
    // Only a regular file is opened (a device is not, whatever its open
    // would do), and never through a link, nor waiting for a pipe, nor
    // taking a terminal, should the name be swapped meanwhile.
    struct stat info {};
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    const Result<FileDescriptor> file = OpenAtRetrying(
        directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (!file || ::fstat(file->get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // Held by the lock from here on: no running output can be writing it.
    if (!LockWithoutWaiting(file->get())) continue;
    if (StillNamed(directory, name, file->get()) && ::unlinkat(directory, name.c_str(), 0) == 0) {
      ++removed;
    }
  }
  return removed;
}

Result<AtomicOutput> AtomicOutput::Create(const std::string& target, mode_t allowed) {
  const std::string what = "write " + target;
  AtomicOutput output;
  output.done_ = true;  // nothing to remove until the new file is made
  output.name_ = NameOf(target);
  if (output.name_.empty() || output.name_ == "." || output.name_ == "..") {
    return Error{EISDIR, what};
  }
  Result<FileDescriptor> opened =
      OpenRetrying(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!opened) return Error{opened.code(), what};
  output.directory_ = std::move(*opened);
  const int directory = output.directory_.get();
  struct stat& info = output.targetInfo_;
  if (::fstatat(directory, output.name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    output.existed_ = true;
    if (S_ISDIR(info.st_mode)) return Error{EISDIR, what};
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return Error{ENODEV, what};
  } else if (errno != ENOENT) {
    return Error::FromErrno(what);
  }
  RemoveDeadOutputs(directory);

  const bool replacesFile = output.existed_ && S_ISREG(info.st_mode);
  const mode_t mode = replacesFile ? info.st_mode & 0777 : 0666 & allowed;  // less the umask
#ifdef O_TMPFILE
  if (Result<FileDescriptor> unnamed =
          OpenAtRetrying(directory, ".", O_TMPFILE | O_RDWR | O_NOCTTY | O_CLOEXEC, mode)) {
    output.file_ = std::move(*unnamed);
  }
  // Nobody else can reach it yet, so this lock is free; it holds once the
  // file has a name.
  if (output.file_.ok()) static_cast<void>(LockWithoutWaiting(output.file_.get()));
#endif
  if (!output.file_.ok()) {
    Result<NamedFile> part = CreateLockedPart(directory, output.name_, mode);
    if (!part) return Error{part.code(), what};
    output.file_ = std::move(part->file);
    output.temporary_ = std::move(part->name);
  }
  output.done_ = false;
  // An existing file's owner, group and bits whatever the umask.
  if (replacesFile) TakeOwnerAndMode(output.file_.get(), info);
  return output;
}

AtomicOutput::~AtomicOutput() { Discard(); }

void AtomicOutput::Discard() {
  if (done_) return;
  done_ = true;
  if (!temporary_.empty()) ::unlinkat(directory_.get(), temporary_.c_str(), 0);
  file_.Reset();
}

Result<void> AtomicOutput::Write(std::string_view bytes) {
  if (done_) return Error{EBADF, "write"};
  return WriteAll(file_.get(), bytes.data(), bytes.size());
}

// Gives the complete new file its temporary name, unless it has one: by a
// link where it has none, else (no /proc, no privilege) by a copy into a new
// named file.
Result<void> AtomicOutput::Name() {
  if (!temporary_.empty()) return {};
#ifdef O_TMPFILE
  const std::string prefix = "." + name_ + std::string(PartMark);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + UniqueSuffix();
    const Result<void> linked = LinkUnnamed(file_.get(), directory_.get(), name);
    if (linked) {
      temporary_ = name;
      return {};
    }
    if (linked.code() != EEXIST) break;
  }
#endif
  struct stat info {};
  if (::fstat(file_.get(), &info) != 0) return Error::FromErrno("name the new file");
  Result<NamedFile> part = CreateLockedPart(directory_.get(), name_, info.st_mode & 0777);
  if (!part) return Error{part.code(), "name the new file"};
  FileDescriptor copy = std::move(part->file);
  temporary_ = std::move(part->name);
  if (existed_ && S_ISREG(targetInfo_.st_mode)) TakeOwnerAndMode(copy.get(), targetInfo_);
  std::vector<char> buffer(64 * 1024);
  Result<void> copied = CopyFrom(file_.get(), 0, copy.get(), buffer);
  if (copied) copied = FlushToDisk(copy.get());
  file_ = std::move(copy);
  if (!copied) return Error{copied.code(), "name the new file"};
  return {};
}

Result<void> AtomicOutput::Commit() {
  if (done_) return Error{EBADF, "commit"};
  if (const Result<void> flushed = FlushToDisk(file_.get()); !flushed) {
    Discard();
    return Error{flushed.code(), "flush the new file"};
  }
  const int directory = directory_.get();
#ifdef O_TMPFILE
  // A new target needs no temporary name: the link itself puts the file in
  // place. What has appeared under the name meanwhile (EEXIST) is replaced
  // below by a rename, as a target found at the start is, though the new
  // file keeps its own bits. The rename takes over the name only: nothing
  // is written into what appeared, so a board file linked there keeps its
  // content.
  if (!existed_ && temporary_.empty() && LinkUnnamed(file_.get(), directory, name_)) {
    done_ = true;
    file_.Reset();
    ::fsync(directory);
    return {};
  }
#endif
  Result<void> named = Name();
  if (named && ::renameat(directory, temporary_.c_str(), directory, name_.c_str()) != 0) {
    named = Error::FromErrno("rename the new file");
  }
  if (!named) {
    Discard();
    return named;
  }
  done_ = true;
  // Closed, and so unlocked, only once it has the target's name.
  file_.Reset();
  ::fsync(directory);
  return {};
}

}  // namespace quorbis
