// What a file was when the program copied it: size, modification time and a
// checksum of its content, so that a later look can tell whether another
// program has rewritten it since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorbis {

// 64-bit FNV-1a over bytes added in any number of pieces.
class ContentChecksum {
 public:
  void Add(const char* data, size_t size);
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325ULL;
};

struct FileFingerprint {
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  uint64_t checksum = ContentChecksum().value();
  bool operator==(const FileFingerprint&) const = default;
};

enum class FileComparison {
  Same,
  Changed,  // other size, time or content, or it cannot be read to tell
  Missing,  // no such regular file any more
};

// Compares the host file with a fingerprint taken earlier. The content is
// read only when size and time still match.
FileComparison CompareWithFingerprint(const std::string& hostPath, const FileFingerprint& earlier);

}  // namespace quorbis
