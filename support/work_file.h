// The open working copy TMPFORUM.DAT: positioned reads and writes of records
// and fields. A failure the file system reports is a run-time failure and
// throws FatalError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorbis {

class WorkFile {
 public:
  WorkFile() = default;
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  WorkFile(WorkFile&& other) noexcept;
  WorkFile& operator=(WorkFile&& other) noexcept;
  ~WorkFile();

  // Opens a host path for reading and writing and takes an exclusive advisory
  // lock on it for as long as it stays open. Throws FatalError.
  static WorkFile Open(const std::string& hostPath);

  // True when another process holds the lock of that file (an open copy of
  // the program works on it).
  static bool IsLockedByAnother(const std::string& hostPath);

  bool isOpen() const { return fd_ >= 0; }

  // Reads `size` bytes at `offset`; bytes past the end of the file read as NUL.
  void ReadAt(int64_t offset, void* buffer, size_t size) const;
  // Writes exactly `size` bytes at `offset`; a gap past the end fills with NUL.
  void WriteAt(int64_t offset, const void* buffer, size_t size);

  // Releases the file and its lock; a failure the close reports (data that
  // never reached the file) throws FatalError. Closing twice does nothing.
  void Close();

 private:
  explicit WorkFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace quorbis
