// What a file was when the program copied it: which file it was, its size,
// its two time stamps and a checksum of the bytes copied, so that a later
// look can tell whether another program has changed it since.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "support/posix_files.h"
#include "support/result.h"

namespace quorbis {

// 64-bit FNV-1a taken over 8-byte words in the machine's order (the last few
// bytes one by one), eight times faster than byte by byte on a 14 MB file.
// The value does not depend on how the bytes are split among the calls of
// Add; it is compared only on the machine that took it, and only together
// with the size.
class ContentChecksum {
 public:
  void Add(const char* data, size_t size);
  uint64_t value() const;

 private:
  uint64_t value_ = 0xcbf29ce484222325ULL;
  unsigned char pending_[8] = {};  // bytes of a word not yet complete
  size_t pendingCount_ = 0;
};

struct FileFingerprint {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  int64_t changedSeconds = 0;  // the inode's change time (ctime)
  int64_t changedNanoseconds = 0;
  uint64_t checksum = ContentChecksum().value();
  bool operator==(const FileFingerprint&) const = default;
};

// The checksum of a whole file and the number of its bytes.
struct FileChecksum {
  uint64_t checksum = ContentChecksum().value();
  int64_t size = 0;
};

// Reads the whole open file `fd` from its start for its checksum; fails
// with EINTR when `stop` ended it.
Result<FileChecksum> ReadChecksum(int fd, const StopCheck& stop = {});
// The same through the caller's `buffer` (no memory allocated).
Result<FileChecksum> ReadChecksum(int fd, std::span<char> buffer, const StopCheck& stop = {});

// The fingerprint of a file whose status was `info` when its bytes, whose
// checksum is `checksum`, were read.
FileFingerprint FingerprintOf(const struct stat& info, uint64_t checksum);

enum class FileComparison {
  Same,
  Changed,  // another file now, or other content, or it cannot be read to tell
  Missing,  // no regular file of that name any more
};

// Compares the file `name` in the open directory `directory` (a symbolic link
// there is not followed) with a fingerprint taken earlier. It is the same,
// without reading anything, when device, inode, size, modification and
// change time are all as they were; another size is a change without reading
// either; otherwise its content is read and compared with the checksum, so
// that neither a time stamp nor a new identity (a file replaced by one of the
// same bytes, a new inode number from the file system) alone is a change.
FileComparison CompareWithFingerprint(int directory, const std::string& name,
                                      const FileFingerprint& earlier, const StopCheck& stop = {});
// The same for a host path (its directory opened for the look).
FileComparison CompareWithFingerprint(const std::string& hostPath, const FileFingerprint& earlier);

}  // namespace quorbis
