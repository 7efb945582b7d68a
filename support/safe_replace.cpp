#include "support/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace quorbis {

namespace {

// Closes a descriptor when the scope ends, unless it was handed on.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the close's own failure (a deferred write error).
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

ReplaceResult Failure(ReplaceOutcome outcome, int error) { return {outcome, error}; }

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Copies everything from `from` to `to`; false with errno set on failure.
bool CopyContent(int from, int to) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<size_t>(got))) return false;
  }
}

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

  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Failure(ReplaceOutcome::CopyFailed, errno);
  struct stat sourceInfo {};
  if (::fstat(in.get(), &sourceInfo) != 0) return Failure(ReplaceOutcome::CopyFailed, errno);

  const std::string directory = DirectoryOf(realTarget);
  std::string temporary = directory + "/." + NameOf(realTarget) + ".new-XXXXXX";
  Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) return Failure(ReplaceOutcome::TargetRefused, errno);

  // From here on every failure removes the temporary file again.
  auto discard = [&](ReplaceOutcome outcome, int error) {
    ::unlink(temporary.c_str());
    return Failure(outcome, error);
  };

  if (!CopyContent(in.get(), out.get())) return discard(ReplaceOutcome::CopyFailed, errno);
  if (::fchmod(out.get(), targetInfo.st_mode & 07777) != 0) {
    return discard(ReplaceOutcome::CopyFailed, errno);
  }
  const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
  if (::futimens(out.get(), times) != 0) return discard(ReplaceOutcome::CopyFailed, errno);
  if (::fsync(out.get()) != 0) return discard(ReplaceOutcome::CopyFailed, errno);
  if (out.Close() != 0) return discard(ReplaceOutcome::CopyFailed, errno);

  if (::rename(temporary.c_str(), realTarget.c_str()) != 0) {
    return discard(ReplaceOutcome::TargetRefused, errno);
  }

  // Make the rename itself durable. The target already holds the new content
  // whatever this gives, so a failure here is not a failure of the replace.
  Descriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

}  // namespace quorbis
