#include "support/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/posix_files.h"

namespace quorbis {

namespace {

ReplaceResult Failure(ReplaceOutcome outcome, int error) { return {outcome, error}; }

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Renames the complete copy over the target and flushes the directory; the
// copy is removed again when the rename fails.
ReplaceResult RenameOver(const std::string& temporary, const std::string& target,
                         const std::string& directory) {
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Failure(ReplaceOutcome::TargetRefused, error);
  }
  // Make the rename itself durable. The target already holds the new content
  // whatever this gives, so a failure here is not a failure of the replace.
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

// The copy of `in` written to `out`, given the target's permission bits and
// the source's times and flushed to disk; false with errno set on failure.
bool WriteCopy(int in, int out, mode_t mode, const struct stat& sourceInfo) {
  if (::lseek(in, 0, SEEK_SET) != 0) return false;
  std::vector<char> buffer(64 * 1024);
  if (const int error = CopyRest(in, out, buffer)) {
    errno = error;
    return false;
  }
  if (::fchmod(out, mode & 07777) != 0) return false;
  const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
  if (::futimens(out, times) != 0) return false;
  return ::fsync(out) == 0;
}

// Gives the unnamed file `fd` the name `pattern` with its XXXXXX made unique.
// False with errno set when it cannot (no /proc, or the file system refuses).
bool NameUnnamedFile(int fd, std::string& pattern) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const std::string base = pattern;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // mkstemp only to draw a free name; the name is taken by the link below.
    pattern = base;
    const int reserved = ::mkstemp(pattern.data());
    if (reserved < 0) return false;
    ::close(reserved);
    ::unlink(pattern.c_str());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, pattern.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

ReplaceResult ReplaceFileSafely(const std::string& source, const std::string& target) {
  // The real file behind the name: a symbolic link stays a link to the new content.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(target.c_str(), nullptr), &std::free);
  if (!real) return Failure(ReplaceOutcome::TargetRefused, errno);
  const std::string realTarget(real.get());

  struct stat targetInfo {};
  if (::stat(realTarget.c_str(), &targetInfo) != 0) {
    return Failure(ReplaceOutcome::TargetRefused, errno);
  }
  if (!S_ISREG(targetInfo.st_mode)) return Failure(ReplaceOutcome::TargetRefused, EISDIR);

  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Failure(ReplaceOutcome::CopyFailed, errno);
  struct stat sourceInfo {};
  if (::fstat(in.get(), &sourceInfo) != 0) return Failure(ReplaceOutcome::CopyFailed, errno);

  const std::string directory = DirectoryOf(realTarget);
  const std::string pattern = directory + "/." + NameOf(realTarget) + ".new-XXXXXX";
  std::string temporary = pattern;

  // The copy goes first into a file without a name where the file system
  // offers one, so that a run killed while it copies leaves nothing behind;
  // the file is named only when it is complete.
#ifdef O_TMPFILE
  {
    FileDescriptor unnamed(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (unnamed.get() >= 0) {
      if (!WriteCopy(in.get(), unnamed.get(), targetInfo.st_mode, sourceInfo)) {
        return Failure(ReplaceOutcome::CopyFailed, errno);
      }
      if (NameUnnamedFile(unnamed.get(), temporary)) {
        if (const int error = unnamed.Close()) {
          ::unlink(temporary.c_str());
          return Failure(ReplaceOutcome::CopyFailed, error);
        }
        return RenameOver(temporary, realTarget, directory);
      }
      temporary = pattern;  // cannot be named: copy again into a named file
    }
  }
#endif

  FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) return Failure(ReplaceOutcome::TargetRefused, errno);
  int error = WriteCopy(in.get(), out.get(), targetInfo.st_mode, sourceInfo) ? 0 : errno;
  if (error == 0) error = out.Close();
  if (error != 0) {
    ::unlink(temporary.c_str());
    return Failure(ReplaceOutcome::CopyFailed, error);
  }
  return RenameOver(temporary, realTarget, directory);
}

}  // namespace quorbis
