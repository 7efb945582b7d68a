/*
 * Checksums files in 8-byte words and decides whether a file still matches a fingerprint taken
 * earlier. ReadChecksum feeds the blocks of a file into one ContentChecksum, and FingerprintOf
 * joins such a sum to a file's status. CompareWithFingerprint goes from cheap to costly: the
 * status first, then the size, and the bytes only when neither settles it. Its host path form
 * opens the directory and hands over to the descriptor form.
 */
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
  // Copied rather than cast, because the bytes may start at an address that is not aligned for a
  // 64-bit read.
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

// Completes a pending word first, then takes whole words, then keeps the rest. Adding 5 bytes and
// then 12 leaves 5 pending, completes that word with 3, mixes 8 more and keeps 1, just as 17 bytes
// at once would give two words and 1 pending.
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
  // Bytes are left here only when nothing was pending, so at most 7 go into the 8-byte array.
  for (; size > 0; --size) pending_[pendingCount_++] = *bytes++;
}

// Mixes the pending bytes into a copy, so asking for the value midway does not disturb later calls
// of Add.
uint64_t ContentChecksum::value() const {
  uint64_t value = value_;
  for (size_t i = 0; i < pendingCount_; ++i) value = Mix(value, pending_[i]);
  return value;
}

Result<FileChecksum> ReadChecksum(int fd, const StopCheck& stop) {
  std::vector<char> buffer(64 * 1024);
  return ReadChecksum(fd, buffer, stop);
}

Result<FileChecksum> ReadChecksum(int fd, std::span<char> buffer, const StopCheck& stop) {
  ContentChecksum sum;
  int64_t total = 0;
  const Result<void> read = ReadFrom(
      fd, 0, buffer,
      [&](const char* data, size_t length) -> Result<void> {
        sum.Add(data, length);
        total += static_cast<int64_t>(length);
        return {};
      },
      stop);
  if (!read) return read.error();
  return FileChecksum{sum.value(), total};
}

FileFingerprint FingerprintOf(const struct stat& info, uint64_t checksum) {
  return {static_cast<uint64_t>(info.st_dev),
          static_cast<uint64_t>(info.st_ino),
          static_cast<int64_t>(info.st_size),
          info.st_mtim.tv_sec,
          info.st_mtim.tv_nsec,
          info.st_ctim.tv_sec,
          info.st_ctim.tv_nsec,
          checksum};
}

FileComparison CompareWithFingerprint(int directory, const std::string& name,
                                      const FileFingerprint& earlier, const StopCheck& stop) {
  struct stat info {};
  if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? FileComparison::Missing : FileComparison::Changed;
  }
  if (!S_ISREG(info.st_mode)) return FileComparison::Missing;
  // Borrowing the earlier checksum makes the comparison below turn on the status fields alone.
  const FileFingerprint now = FingerprintOf(info, earlier.checksum);
  if (now == earlier) return FileComparison::Same;
  if (now.size != earlier.size) return FileComparison::Changed;

  // Touched, written with bytes of the same length, replaced by another file
  // or given a new inode number by its file system (a FUSE file system may
  // hand out new ones at any time): only the bytes tell. What is read is the
  // regular file now under the name, whichever it is.
  const Result<FileDescriptor> file =
      OpenAtRetrying(directory, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // O_NOFOLLOW makes the open fail with ELOOP when the name has become a symbolic link, which
  // counts as Missing; O_NONBLOCK keeps a named pipe from holding up the open.
  if (!file) {
    const int error = file.code();
    return error == ENOENT || error == ENOTDIR || error == ELOOP ? FileComparison::Missing
                                                                 : FileComparison::Changed;
  }
  // The name may have passed to another file between the first status and the open, so the type is
  // checked again on the descriptor.
  struct stat opened {};
  if (::fstat(file->get(), &opened) != 0) return FileComparison::Changed;
  if (!S_ISREG(opened.st_mode)) return FileComparison::Missing;
  const Result<FileChecksum> read = ReadChecksum(file->get(), stop);
  if (!read) return FileComparison::Changed;
  return read->size == earlier.size && read->checksum == earlier.checksum ? FileComparison::Same
                                                                          : FileComparison::Changed;
}

FileComparison CompareWithFingerprint(const std::string& hostPath, const FileFingerprint& earlier) {
  const Result<FileDescriptor> directory =
      OpenRetrying(DirectoryOf(hostPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!directory) {
    return directory.code() == ENOENT || directory.code() == ENOTDIR ? FileComparison::Missing
                                                                     : FileComparison::Changed;
  }
  return CompareWithFingerprint(directory->get(), NameOf(hostPath), earlier);
}

}  // namespace quorbis
