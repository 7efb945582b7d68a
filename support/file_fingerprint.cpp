#include "support/file_fingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorbis {

namespace {

constexpr uint64_t FnvPrime = 0x100000001b3ULL;

uint64_t Mix(uint64_t value, uint64_t word) { return (value ^ word) * FnvPrime; }

uint64_t WordAt(const unsigned char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

void ContentChecksum::Add(const char* data, size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  while (size > 0 && (pendingCount_ > 0 || size < 8)) {
    pending_[pendingCount_++] = *bytes++;
    --size;
    if (pendingCount_ == 8) {
      value_ = Mix(value_, WordAt(pending_));
      pendingCount_ = 0;
    }
  }
  // The loop of the 14 MB, written out so that even an unoptimised build
  // keeps up with the disk.
  uint64_t value = value_;
  for (; size >= 8; size -= 8, bytes += 8) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    value = (value ^ word) * FnvPrime;
  }
  value_ = value;
  for (; size > 0; --size) pending_[pendingCount_++] = *bytes++;
}

uint64_t ContentChecksum::value() const {
  uint64_t value = value_;
  for (size_t i = 0; i < pendingCount_; ++i) value = Mix(value, pending_[i]);
  return value;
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
