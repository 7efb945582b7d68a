#include "support/file_fingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quorbis {

void ContentChecksum::Add(const char* data, size_t size) {
  constexpr uint64_t Prime = 0x100000001b3ULL;
  uint64_t value = value_;
  for (size_t i = 0; i < size; ++i) {
    value ^= static_cast<uint8_t>(data[i]);
    value *= Prime;
  }
  value_ = value;
}

FileComparison CompareWithFingerprint(const std::string& hostPath, const FileFingerprint& earlier) {
  int fd;
  do {
    fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return errno == ENOENT || errno == ENOTDIR ? FileComparison::Missing : FileComparison::Changed;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return FileComparison::Changed;
  if (!S_ISREG(info.st_mode)) return FileComparison::Missing;
  if (info.st_size != earlier.size || info.st_mtim.tv_sec != earlier.modifiedSeconds ||
      info.st_mtim.tv_nsec != earlier.modifiedNanoseconds) {
    return FileComparison::Changed;
  }

  ContentChecksum checksum;
  std::vector<char> buffer(64 * 1024);
  int64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return FileComparison::Changed;
    }
    if (got == 0) break;
    checksum.Add(buffer.data(), static_cast<size_t>(got));
    total += got;
  }
  return total == earlier.size && checksum.value() == earlier.checksum ? FileComparison::Same
                                                                        : FileComparison::Changed;
}

}  // namespace quorbis
