/*
 * Wraps the status and descriptor flag calls, turning a failure into an Error built from errno,
 * except in OpenForWriting, which answers false.
 */
#include "support/file_info.h"

#include <fcntl.h>

namespace quorbis {

Result<struct stat> StatusOfOpen(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Error::FromErrno("status of an open file");
  return info;
}

Result<struct stat> StatusOfEntry(int directory, const std::string& name) {
  struct stat info {};
  if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return Error::FromErrno("status of " + name);
  }
  return info;
}

Result<struct stat> StatusOfPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Error::FromErrno("status of " + path);
  return info;
}

// The access mode is a field, not a single bit, and O_RDONLY is 0 on Linux, so it has to be masked
// out and compared.
bool OpenForWriting(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// F_SETFL replaces the status flags as a set, so the current ones are read first and only
// O_NONBLOCK is dropped.
Result<void> WaitOnWrites(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Error::FromErrno("make writes wait");
  }
  return {};
}

}  // namespace quorbis
