// Small pieces of POSIX file handling shared by the file operations and the
// safe replace: a descriptor that is closed exactly once, opens and writes
// that survive signals and short transfers, and a whole-file copy.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <span>

namespace quorbis {

// Closes a descriptor exactly once; a close that fails after writes is
// reported by the caller that asks for it.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now; the errno of a failed close (a deferred write error), else 0.
  int Close();

 private:
  int fd_;
};

// open(2), retried when a signal interrupts it.
int OpenRetrying(const char* path, int flags, mode_t mode = 0);

// Writes all `size` bytes; 0, or the errno of the failure (ENOSPC when the
// file system takes no more bytes without saying why).
int WriteAll(int fd, const char* data, size_t size);

// Copies everything from the current offset of `in` to the current offset of
// `out`: by the kernel where it can copy between the two files, through
// `buffer` for the rest. 0, or the errno of the failure.
int CopyRest(int in, int out, std::span<char> buffer);

}  // namespace quorbis
