/*
 * Opens by name first and judges the open descriptor afterwards, so the type checked is that of
 * the file that will be read, even if the name is replaced in between. A refused file is closed as
 * its owning object goes out of scope. Positioned reads leave the descriptor's offset alone;
 * ReadSome moves it, which lets it read pipes too.
 */
#include "support/file_reading.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorbis {

Result<OpenedFile> OpenRegularFile(const std::string& hostPath) {
  return KeepIfRegular(
      OpenRetrying(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

Result<OpenedFile> KeepIfRegular(Result<FileDescriptor> opened) {
  if (!opened) return opened.error();
  OpenedFile kept;
  kept.file = std::move(*opened);
  if (::fstat(kept.file.get(), &kept.info) != 0) return Error::FromErrno("status");
  if (!S_ISREG(kept.info.st_mode)) {
    return Error{S_ISDIR(kept.info.st_mode) ? EISDIR : ENODEV, "open as a regular file"};
  }
  return kept;
}

Result<size_t> ReadAt(int fd, int64_t offset, std::span<char> buffer) {
  return ReadAllAt(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
}

Result<size_t> ReadSome(int fd, std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) return Error::FromErrno("read");
  }
}

bool SameContent(int a, const struct stat& aInfo, int b, const struct stat& bInfo) {
  if (aInfo.st_size != bInfo.st_size) return false;
  std::vector<char> left(64 * 1024);
  std::vector<char> right(left.size());
  for (off_t at = 0; at < aInfo.st_size;) {
    const Result<size_t> got = ReadAllAt(a, left.data(), left.size(), at);
    if (!got || *got == 0) return false;
    // Asks for just the bytes the first file gave, so its shorter last block is matched by an
    // equal count. A file that has shrunk since its status was taken gives 0 or a lower count, and
    // so differs.
    const Result<size_t> other = ReadAllAt(b, right.data(), *got, at);
    if (!other || *other != *got || std::memcmp(left.data(), right.data(), *got) != 0) {
      return false;
    }
    at += static_cast<off_t>(*got);
  }
  return true;
}

}  // namespace quorbis
