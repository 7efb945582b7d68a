// Small pieces of POSIX file handling shared by the file operations, the
// working copy, the board lock and the safe replace: a descriptor that is
// closed exactly once, calls that survive signals and short transfers, and
// a whole-file copy that can be stopped between its blocks.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

// File sizes and offsets, and time stamps, are 64 bits wide on 32-bit
// systems too (the build defines _FILE_OFFSET_BITS=64 and _TIME_BITS=64).
static_assert(sizeof(off_t) == 8, "off_t must be 64 bits: build with _FILE_OFFSET_BITS=64");
static_assert(sizeof(time_t) == 8, "time_t must be 64 bits: build with _TIME_BITS=64");

namespace quorbis {

// Closes a descriptor exactly once; a close that fails after writes is
// reported by the caller that asks for it.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now; fails with the errno of a failed close (a deferred write
  // error). Closing what is not open does nothing.
  Result<void> Close();
  // Closes now where nothing was written that a failed close could lose.
  void Reset();
  // Gives the descriptor up without closing it.
  int Release();

 private:
  int fd_ = -1;
};

// Asked between the blocks of a long copy or read: true ends it early, as a
// signal that ends the program does. An empty check never stops.
using StopCheck = std::function<bool()>;

// open(2) and openat(2), retried when a signal interrupts them.
Result<FileDescriptor> OpenRetrying(const char* path, int flags, mode_t mode = 0);
Result<FileDescriptor> OpenAtRetrying(int directory, const char* name, int flags, mode_t mode = 0);

// Writes all `size` bytes; fails with ENOSPC too when the file system takes
// no more bytes without saying why.
Result<void> WriteAll(int fd, const char* data, size_t size);
inline Result<void> WriteAll(int fd, std::string_view bytes) {
  return WriteAll(fd, bytes.data(), bytes.size());
}

// The same at `offset`, without using or moving the descriptor's offset.
Result<void> WriteAllAt(int fd, const void* data, size_t size, off_t offset);

// fsync(2). A file system that cannot flush at all says so with EINVAL or
// ENOTSUP, which is no failure.
Result<void> FlushToDisk(int fd);

// Reads `size` bytes at `offset` (the descriptor's offset is not used),
// fewer only where the file ends: the count.
Result<size_t> ReadAllAt(int fd, void* buffer, size_t size, off_t offset);

// Copies `in` from byte `from` to its end, to the current offset of `out`:
// by the kernel where it can copy between the two files, through `buffer`
// for the rest. The offset of `in` is neither used nor moved, so that a
// descriptor shared with positioned reads and writes can be copied. Fails
// with EINTR when `stop` ended the copy.
Result<void> CopyFrom(int in, off_t from, int out, std::span<char> buffer,
                      const StopCheck& stop = {});

// Reads `in` from byte `from` to its end through `buffer` (its offset is
// not used), giving each block to `take`, whose failure ends it with that
// failure. Fails with EINTR when `stop` ended it.
Result<void> ReadFrom(int in, off_t from, std::span<char> buffer,
                      const std::function<Result<void>(const char*, size_t)>& take,
                      const StopCheck& stop = {});

// The end of a name made to be unique: six letters or digits drawn at random.
inline constexpr std::string_view UniqueSuffixLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr size_t UniqueSuffixLength = 6;
std::string UniqueSuffix();

// A file made under a name of its own, and that name.
struct NamedFile {
  FileDescriptor file;
  std::string name;
};

// A new file `prefix` + UniqueSuffix() in the open directory `directory`,
// made exclusively and never through a link, opened with `access` (O_RDWR
// or O_WRONLY) and made with `mode`; a name that is taken is drawn again.
Result<NamedFile> CreateUniqueFile(int directory, const std::string& prefix, int access,
                                   mode_t mode);

// The names in the open directory `directory` ("." and ".." left out) that
// `keep` accepts, read through a descriptor of its own (the directory's
// offset is not moved).
Result<std::vector<std::string>> EntryNames(int directory,
                                            const std::function<bool(std::string_view)>& keep);

// The directory part and the last component of a host path ("." and the
// path itself when it has no slash; "/" for a name in the root).
std::string DirectoryOf(const std::string& path);
std::string NameOf(const std::string& path);

// The same file: device and inode equal.
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace quorbis
