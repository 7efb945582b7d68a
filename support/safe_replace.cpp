#include "support/safe_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/error_text.h"
#include "support/file_info.h"
#include "support/file_reading.h"

namespace quorbis {

namespace {

constexpr std::string_view TemporaryMark = ".new-";

// The `what` of a failed replace's Error: the step that failed, or a target
// refused though no call failed, in the words its cause is given in.
constexpr std::string_view TargetStep = "replace the file";
constexpr std::string_view CopyStep = "write its new content";
constexpr std::string_view WriteProtected = "File is write-protected";
constexpr std::string_view NotRegularFile = "Not a regular file";

Error Refused(int error, std::string_view what = TargetStep) { return {error, std::string(what)}; }

Error CopyFailure(int error) { return {error, std::string(CopyStep)}; }

// ".forum.dat.new-" for the target "forum.dat".
std::string TemporaryPrefix(const std::string& name) {
  return "." + name + std::string(TemporaryMark);
}

bool IsTemporaryName(std::string_view entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + UniqueSuffixLength ||
      entry.substr(0, prefix.size()) != prefix) {
    return false;
  }
  return entry.substr(prefix.size()).find_first_not_of(UniqueSuffixLetters) ==
         std::string_view::npos;
}

// Refuses a target that is not a regular file or that is write-protected:
// no write bit at all (the read-only attribute of DOS), or not writable by
// the running user. The target's status in `old`.
Result<void> RefusalOf(const ReplaceTarget& target, struct stat& old) {
  if (::fstatat(target.directory(), target.name().c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
    return Refused(errno);
  }
  if (!S_ISREG(old.st_mode)) return Refused(S_ISDIR(old.st_mode) ? EISDIR : ENODEV, NotRegularFile);
  if ((old.st_mode & 0222) == 0) return Refused(EACCES, WriteProtected);
  if (::faccessat(target.directory(), target.name().c_str(), W_OK, AT_EACCESS) != 0) {
    return Refused(errno, errno == EACCES || errno == EPERM ? WriteProtected : TargetStep);
  }
  return {};
}

// Gives the new file `out` the owner, group and mode of the replaced file,
// as far as the running user may; what could not be kept is noted.
void TakeOwnerAndMode(int out, const struct stat& old, Replaced& result) {
  struct stat made {};
  if (::fstat(out, &made) != 0) made = old;
  if (::geteuid() == 0) {
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(out, old.st_uid, old.st_gid) != 0) {
      result.ownerKept = result.groupKept = false;
    }
  } else {
    result.ownerKept = old.st_uid == made.st_uid;
    if (made.st_gid != old.st_gid && ::fchown(out, static_cast<uid_t>(-1), old.st_gid) != 0) {
      result.groupKept = false;
    }
  }
  // After the owner, whose change clears the set-ID bits. The system drops
  // set-group-ID silently for a group the user is not in: look again.
  const mode_t mode = old.st_mode & 07777;
  struct stat given {};
  if (::fchmod(out, mode) != 0 || ::fstat(out, &given) != 0 || (given.st_mode & 07777) != mode) {
    result.modeKept = false;
  }
}

// Writes the new content into the new file `out` (at its start) and gives
// it its time stamp.
using ContentWriter = std::function<Result<void>(int out)>;

// The content of the open file `source`, read from its start, with its time
// stamp unless `stamp` says Now. As on DOS, a time stamp that cannot be set is no reason to fail a
// save. The writer keeps its own copy of `stop`, as it may outlive the
// argument.
ContentWriter CopyOf(int source, const StopCheck& stop, TimeStamp stamp) {
  return [source, stop, stamp](int out) -> Result<void> {
    const Result<struct stat> sourceInfo = StatusOfOpen(source);
    if (!sourceInfo) return sourceInfo.error();
    std::vector<char> buffer(64 * 1024);
    if (Result<void> copied = CopyFrom(source, 0, out, buffer, stop); !copied) return copied;
    if (stamp == TimeStamp::OfSource) {
      const struct timespec times[2] = {sourceInfo->st_atim, sourceInfo->st_mtim};
      ::futimens(out, times);
    }
    return {};
  };
}

// The new file `out` given the old file's owner, group and mode (none: it
// stays as it was made), then its content, and flushed to disk; a failure
// is a CopyFailure.
Result<void> WriteNewFile(int out, const struct stat* old, Replaced& result,
                          const ContentWriter& content) {
  if (old != nullptr) TakeOwnerAndMode(out, *old, result);
  if (const Result<void> written = content(out); !written) return CopyFailure(written.code());
  // A flush that fails on a file system that can flush (EIO, ENOSPC) fails
  // the save.
  if (const Result<void> flushed = FlushToDisk(out); !flushed) return CopyFailure(flushed.code());
  return {};
}

// A new file made exclusively beside the target with the owner, group and
// mode of `like` (none: the running user's, 0666 less the umask), given its
// content, flushed and closed: its name. On a failure the file is removed
// again.
Result<std::string> WriteNamedTemporary(const ReplaceTarget& target, const struct stat* like,
                                        Replaced& result, const ContentWriter& content) {
  Result<NamedFile> made = CreateTemporaryBeside(target.directory(), target.name(), O_RDWR,
                                                 like != nullptr ? like->st_mode & 0777 : 0666);
  if (!made) return Refused(made.code());
  Result<void> written = WriteNewFile(made->file.get(), like, result, content);
  if (written) {
    const Result<void> closed = made->file.Close();
    if (closed) return std::move(made->name);
    written = CopyFailure(closed.code());
  }
  ::unlinkat(target.directory(), made->name.c_str(), 0);
  return written.error();
}

// Renames the complete copy over the target and flushes the directory; the
// copy, and the replaced file's kept name, are removed again when the rename
// fails. Once it has succeeded the backups are shifted and the kept name
// becomes B01; a failure from then on is reported beside the replace.
Result<Replaced> RenameOver(const ReplaceTarget& target, const std::string& temporary,
                            const std::string& kept, int backups, Replaced result) {
  const int directory = target.directory();
  if (::renameat(directory, temporary.c_str(), directory, target.name().c_str()) != 0) {
    const int error = errno;
    ::unlinkat(directory, temporary.c_str(), 0);
    if (!kept.empty()) ::unlinkat(directory, kept.c_str(), 0);
    return Refused(error);
  }
  // Make the rename itself durable. The target already holds the new content
  // whatever this gives, so a failure here is not a failure of the replace.
  result.flushError = FlushToDisk(directory).code();
  if (!kept.empty()) {
    result.backup = NameNewestBackup(directory, target.name(), kept, backups, result.backup);
    if (const int error = FlushToDisk(directory).code(); result.flushError == 0) {
      result.flushError = error;
    }
  }
  return result;
}

#ifdef O_TMPFILE
// Gives the unnamed file `fd` a free temporary name beside the target: the
// name. Fails when it cannot (no /proc, or the file system refuses).
Result<std::string> NameUnnamedFile(int fd, const ReplaceTarget& target) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const std::string prefix = TemporaryPrefix(target.name());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = prefix + UniqueSuffix();
    if (::linkat(AT_FDCWD, self.c_str(), target.directory(), temporary.c_str(),
                 AT_SYMLINK_FOLLOW) == 0) {
      return temporary;
    }
    if (errno != EEXIST) return Error::FromErrno("name the new file");
  }
  return Error{EEXIST, "name the new file"};
}
#endif

}  // namespace

Result<ReplaceTarget> ReplaceTarget::Resolve(const std::string& hostPath, bool mayBeMissing) {
  const std::string what = "resolve " + hostPath;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(hostPath.c_str(), nullptr),
                                                   &std::free);
  ReplaceTarget target;
  if (real) {
    target.path_ = real.get();
  } else {
    const Error unresolved = Error::FromErrno(what);
    struct stat entry {};
    if (!mayBeMissing || unresolved.code != ENOENT || ::lstat(hostPath.c_str(), &entry) == 0) {
      return unresolved;  // a link that leads nowhere is not made through
    }
    real.reset(::realpath(DirectoryOf(hostPath).c_str(), nullptr));
    if (!real) return Error::FromErrno(what);
    const std::string directory = real.get();
    target.path_ = (directory == "/" ? "" : directory) + "/" + NameOf(hostPath);
  }
  target.name_ = NameOf(target.path_);
  Result<FileDescriptor> directory =
      OpenRetrying(DirectoryOf(target.path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!directory) return Error{directory.code(), what};
  target.directory_ = std::move(*directory);
  if (target.name_.empty()) return Error{EISDIR, what};
  return target;
}

Result<OpenedFile> ReplaceTarget::OpenForReading() const { return OpenBesideForReading(name_); }

Result<OpenedFile> ReplaceTarget::OpenBesideForReading(const std::string& name) const {
  Result<OpenedFile> opened = KeepIfRegular(OpenAtRetrying(
      directory(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!opened) return Error{opened.code(), "open " + name};
  return opened;
}

int ReplaceTarget::RemoveLeftovers(int backups) const {
  const int fd = ::fcntl(directory(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return 0;
  struct CloseDirectory {
    void operator()(DIR* entries) const { ::closedir(entries); }
  };
  std::unique_ptr<DIR, CloseDirectory> entries(::fdopendir(fd));
  if (!entries) {
    ::close(fd);
    return 0;
  }
  ::rewinddir(entries.get());
  const std::string prefix = TemporaryPrefix(name_);
  int removed = 0;
  std::vector<std::string> kept;
  while (const dirent* entry = ::readdir(entries.get())) {
    if (IsKeptFileName(entry->d_name, name_)) {
      kept.emplace_back(entry->d_name);
      continue;
    }
    if (!IsTemporaryName(entry->d_name, prefix)) continue;
    struct stat info {};
    if (::fstatat(directory(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && ::unlinkat(directory(), entry->d_name, 0) == 0) {
      ++removed;
    }
  }
  // After the scan, as finishing one renames names in this directory.
  for (const std::string& name : kept) {
    if (FinishKeptFile(directory(), name_, name, backups)) ++removed;
  }
  return removed;
}

ReplaceFailure ReplaceFailureOf(const Error& error) {
  if (error.what != CopyStep) return ReplaceFailure::TargetRefused;
  return error.code == EINTR ? ReplaceFailure::Stopped : ReplaceFailure::CopyFailed;
}

std::string ReplaceCause(const Error& error) {
  if (error.what == WriteProtected || error.what == NotRegularFile) return error.what;
  return SystemErrorText(error.code);
}

namespace {

Result<Replaced> ReplaceWith(const ContentWriter& content, const ReplaceTarget& target,
                             int backups) {
  struct stat old {};
  if (Result<void> allowed = RefusalOf(target, old); !allowed) return allowed.error();

  // The file replaced is kept under a name of its own once the copy is
  // complete, just before the rename, so that a kill finds it named no
  // longer than needed; the backups are shifted after the rename.
  Replaced result;
  std::string temporary;
  auto keepAndRename = [&] {
    KeptFile kept = KeepReplacedFile(target.directory(), target.name(), backups);
    result.backup = std::move(kept.backup);
    return RenameOver(target, temporary, kept.name, backups, result);
  };
#ifdef O_TMPFILE
  {
    Result<FileDescriptor> unnamed =
        OpenAtRetrying(target.directory(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, old.st_mode & 0777);
    if (unnamed) {
      if (Result<void> written = WriteNewFile(unnamed->get(), &old, result, content); !written) {
        return written.error();
      }
      if (Result<std::string> named = NameUnnamedFile(unnamed->get(), target)) {
        temporary = std::move(*named);
        if (const Result<void> closed = unnamed->Close(); !closed) {
          ::unlinkat(target.directory(), temporary.c_str(), 0);
          return CopyFailure(closed.code());
        }
        return keepAndRename();
      }
      result = Replaced();  // cannot be named: copy again into a named file
    }
  }
#endif

  Result<std::string> written = WriteNamedTemporary(target, &old, result, content);
  if (!written) return written.error();
  temporary = std::move(*written);
  return keepAndRename();
}

}  // namespace

Result<Replaced> ReplaceFromDescriptor(int source, const ReplaceTarget& target,
                                       const StopCheck& stop, int backups, TimeStamp stamp) {
  return ReplaceWith(CopyOf(source, stop, stamp), target, backups);
}

Result<Replaced> ReplaceFromBytes(std::string_view bytes, const ReplaceTarget& target,
                                  int backups) {
  return ReplaceWith([bytes](int out) { return WriteAll(out, bytes); }, target, backups);
}

Result<Replaced> ReplaceFromBytesAndRest(std::string_view bytes, int source, off_t from,
                                         const ReplaceTarget& target, int backups) {
  return ReplaceWith(
      [bytes, source, from](int out) {
        if (Result<void> written = WriteAll(out, bytes); !written) return written;
        std::vector<char> buffer(64 * 1024);
        return CopyFrom(source, from, out, buffer);
      },
      target, backups);
}

Result<Replaced> CreateFromDescriptor(int source, const ReplaceTarget& target,
                                      const struct stat* like, TimeStamp stamp) {
  const int directory = target.directory();
  Replaced result;
  const Result<std::string> written =
      WriteNamedTemporary(target, like, result, CopyOf(source, {}, stamp));
  if (!written) return written.error();
  const std::string& temporary = *written;
  // A link, unlike a rename, never replaces what another program may have
  // put under the name since it was found missing.
  if (::linkat(directory, temporary.c_str(), directory, target.name().c_str(), 0) != 0) {
    const int error = errno;
    ::unlinkat(directory, temporary.c_str(), 0);
    return Refused(error);
  }
  ::unlinkat(directory, temporary.c_str(), 0);
  ::fsync(directory);
  return result;
}

std::string FreshTemporaryName(const std::string& name) {
  return TemporaryPrefix(name) + UniqueSuffix();
}

Result<NamedFile> CreateTemporaryBeside(int directory, const std::string& name, int access,
                                        mode_t mode) {
  return CreateUniqueFile(directory, TemporaryPrefix(name), access, mode);
}

}  // namespace quorbis
