#include "support/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace quorbis {

namespace {

// Blocks of the kernel's copy: small enough that a stop is noticed within a
// fraction of a second, large enough that a board of 14 MB takes one.
constexpr size_t KernelChunk = size_t{16} << 20;

bool Stopped(const StopCheck& stop) { return stop && stop(); }

// What a copy or read that `stop` ended gives.
Error Stop() { return {EINTR, "stopped"}; }

// Lets the kernel copy the rest of `in` from `offset` on to `out`, without a
// trip through user space; `offset` follows what was copied. 0 when it is
// done or cannot copy between these two files (the buffered loop then
// carries on from `offset`).
Result<void> CopyInKernel(int in, off_t& offset, int out, const StopCheck& stop) {
  while (true) {
    if (Stopped(stop)) return Stop();
    const ssize_t copied = ::copy_file_range(in, &offset, out, nullptr, KernelChunk, 0);
    if (copied > 0) continue;
    if (copied == 0) return {};
    switch (errno) {
      case EINTR: continue;
      case EXDEV:
      case EINVAL:
      case ENOSYS:
      case EOPNOTSUPP:
      case EBADF: return {};
      default: return Error::FromErrno("copy");
    }
  }
}

// Writes all `size` bytes with `write(bytes, count, written so far)`, a
// write(2) or pwrite(2) that may store fewer (ENOSPC for a write that
// stores nothing).
template <typename Write>
Result<void> WriteEvery(const char* data, size_t size, const Write& write) {
  off_t written = 0;
  while (size > 0) {
    const ssize_t stored = write(data, size, written);
    if (stored < 0) {
      if (errno == EINTR) continue;
      return Error::FromErrno("write");
    }
    if (stored == 0) return Error{ENOSPC, "write"};
    data += stored;
    size -= static_cast<size_t>(stored);
    written += stored;
  }
  return {};
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> FileDescriptor::Close() {
  const int fd = Release();
  if (fd < 0) return {};
  if (::close(fd) != 0 && errno != EINTR) return Error::FromErrno("close");
  return {};
}

void FileDescriptor::Reset() {
  if (const int fd = Release(); fd >= 0) ::close(fd);
}

int FileDescriptor::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

Result<FileDescriptor> OpenRetrying(const char* path, int flags, mode_t mode) {
  return OpenAtRetrying(AT_FDCWD, path, flags, mode);
}

Result<FileDescriptor> OpenAtRetrying(int directory, const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::openat(directory, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Error::FromErrno(std::string("open ") + name);
  return FileDescriptor(fd);
}

Result<void> WriteAll(int fd, const char* data, size_t size) {
  return WriteEvery(data, size, [fd](const char* bytes, size_t count, off_t) {
    return ::write(fd, bytes, count);
  });
}

Result<void> WriteAllAt(int fd, const void* data, size_t size, off_t offset) {
  return WriteEvery(static_cast<const char*>(data), size,
                    [fd, offset](const char* bytes, size_t count, off_t written) {
                      return ::pwrite(fd, bytes, count, offset + written);
                    });
}

Result<void> FlushToDisk(int fd) {
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EOPNOTSUPP) {
    return Error::FromErrno("flush");
  }
  return {};
}

Result<size_t> ReadAllAt(int fd, void* buffer, size_t size, off_t offset) {
  auto* bytes = static_cast<char*>(buffer);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, bytes + got, size - got, offset + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error::FromErrno("read");
    }
    if (n == 0) break;  // the end of the file
    got += static_cast<size_t>(n);
  }
  return got;
}

Result<void> CopyFrom(int in, off_t from, int out, std::span<char> buffer, const StopCheck& stop) {
  off_t offset = from;
  if (Result<void> copied = CopyInKernel(in, offset, out, stop); !copied) return copied;
  // The buffered loop also reads the source's end once more, should the
  // kernel have stopped early.
  return ReadFrom(
      in, offset, buffer,
      [out](const char* data, size_t size) { return WriteAll(out, data, size); }, stop);
}

Result<void> ReadFrom(int in, off_t from, std::span<char> buffer,
                      const std::function<Result<void>(const char*, size_t)>& take,
                      const StopCheck& stop) {
  for (off_t offset = from;;) {
    if (Stopped(stop)) return Stop();
    const ssize_t got = ::pread(in, buffer.data(), buffer.size(), offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Error::FromErrno("read");
    }
    if (got == 0) return {};
    if (Result<void> taken = take(buffer.data(), static_cast<size_t>(got)); !taken) return taken;
    offset += got;
  }
}

std::string UniqueSuffix() {
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, UniqueSuffixLetters.size() - 1);
  std::string suffix(UniqueSuffixLength, ' ');
  for (char& letter : suffix) letter = UniqueSuffixLetters[pick(random)];
  return suffix;
}

Result<NamedFile> CreateUniqueFile(int directory, const std::string& prefix, int access,
                                   mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + UniqueSuffix();
    Result<FileDescriptor> file = OpenAtRetrying(
        directory, name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (file) return NamedFile{std::move(*file), std::move(name)};
    if (file.code() != EEXIST) return file.error();
  }
  return Error{EEXIST, "create " + prefix};
}

Result<std::vector<std::string>> EntryNames(int directory,
                                            const std::function<bool(std::string_view)>& keep) {
  const int fd = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Error::FromErrno("list directory");
  DIR* entries = ::fdopendir(fd);
  if (entries == nullptr) {
    Error failed = Error::FromErrno("list directory");
    ::close(fd);
    return failed;
  }
  std::vector<std::string> names;
  ::rewinddir(entries);
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != ".." && keep(name)) names.emplace_back(name);
  }
  ::closedir(entries);
  return names;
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

}  // namespace quorbis
