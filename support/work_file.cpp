#include "support/work_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/fatal_error.h"

namespace quorbis {

namespace {

constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;

[[noreturn]] void ThrowForErrno(int err) { throw FatalError(RuntimeErrorFromErrno(err)); }

int LockExclusiveNow(int fd) {
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result;
}

bool HeldByAnother(int err) { return err == EWOULDBLOCK || err == EAGAIN; }

}  // namespace

WorkFile::WorkFile(WorkFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

WorkFile& WorkFile::operator=(WorkFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

WorkFile::~WorkFile() {
  if (fd_ >= 0) ::close(fd_);
}

WorkFile WorkFile::Open(const std::string& hostPath) {
  int fd;
  do {
    fd = ::open(hostPath.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowForErrno(errno);
  if (LockExclusiveNow(fd) != 0) {
    const int err = errno;
    ::close(fd);
    if (HeldByAnother(err)) throw FatalError(PermissionDenied);
    ThrowForErrno(err);
  }
  return WorkFile(fd);
}

bool WorkFile::IsLockedByAnother(const std::string& hostPath) {
  int fd;
  do {
    fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  const bool locked = LockExclusiveNow(fd) != 0 && HeldByAnother(errno);
  ::close(fd);  // also gives up the lock taken for the test
  return locked;
}

void WorkFile::ReadAt(int64_t offset, void* buffer, size_t size) const {
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowForErrno(errno);
    }
    if (got == 0) {
      std::memset(bytes, 0, size);  // past the end of the file
      return;
    }
    bytes += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
}

void WorkFile::WriteAt(int64_t offset, const void* buffer, size_t size) {
  const auto* bytes = static_cast<const char*>(buffer);
  while (size > 0) {
    const ssize_t written = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowForErrno(errno);
    }
    if (written == 0) throw FatalError(DiskFull);  // the file system takes no more
    bytes += written;
    size -= static_cast<size_t>(written);
    offset += written;
  }
}

void WorkFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // A failed close can mean that written data never reached the file.
  if (::close(fd) != 0 && errno != EINTR) ThrowForErrno(errno);
}

}  // namespace quorbis
