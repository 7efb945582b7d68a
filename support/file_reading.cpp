#include "support/file_reading.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorbis {

FileDescriptor OpenRegularFile(const std::string& hostPath, struct stat& info, int& error) {
  return KeepIfRegular(
      FileDescriptor(OpenRetrying(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)),
      info, error);
}

FileDescriptor KeepIfRegular(FileDescriptor file, struct stat& info, int& error) {
  if (!file.ok()) {
    error = errno;
    return file;
  }
  if (::fstat(file.get(), &info) != 0) {
    error = errno;
    return FileDescriptor();
  }
  if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    return FileDescriptor();
  }
  return file;
}

int ReadAt(int fd, int64_t offset, std::span<char> buffer, size_t& got) {
  const ssize_t n = ReadAllAt(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
  got = n < 0 ? 0 : static_cast<size_t>(n);
  return n < 0 ? errno : 0;
}

int ReadSome(int fd, std::span<char> buffer, size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

bool SameContent(int a, const struct stat& aInfo, int b, const struct stat& bInfo) {
  if (aInfo.st_size != bInfo.st_size) return false;
  std::vector<char> left(64 * 1024);
  std::vector<char> right(left.size());
  for (off_t at = 0; at < aInfo.st_size;) {
    const ssize_t got = ReadAllAt(a, left.data(), left.size(), at);
    if (got <= 0 || ReadAllAt(b, right.data(), static_cast<size_t>(got), at) != got ||
        std::memcmp(left.data(), right.data(), static_cast<size_t>(got)) != 0) {
      return false;
    }
    at += got;
  }
  return true;
}

}  // namespace quorbis
