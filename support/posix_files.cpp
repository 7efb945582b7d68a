#include "support/posix_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorbis {

namespace {

// Lets the kernel copy the rest of `in` to `out` without a trip through user
// space. 0 when it is done or cannot copy between these two files (the
// buffered loop then carries on from the current offsets), else an errno.
int CopyInKernel(int in, int out) {
  constexpr size_t Chunk = size_t{1} << 30;
  while (true) {
    const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, Chunk, 0);
    if (copied > 0) continue;
    if (copied == 0) return 0;
    switch (errno) {
      case EINTR: continue;
      case EXDEV:
      case EINVAL:
      case ENOSYS:
      case EOPNOTSUPP:
      case EBADF: return 0;
      default: return errno;
    }
  }
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

int CopyRest(int in, int out, std::span<char> buffer) {
  if (const int error = CopyInKernel(in, out)) return error;
  // The buffered loop also reads the source's end once more, should the
  // kernel have stopped early.
  while (true) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (const int error = WriteAll(out, buffer.data(), static_cast<size_t>(got))) return error;
  }
}

}  // namespace quorbis
