// A small RAM file system mounted on a directory for one test, so that a
// test can run out of disk space at a chosen point. Mounting needs root's
// privileges (CI runs as root); where it is refused, error() says why and
// the test skips. Its root is 0755, as a board directory that every account
// could write would be refused to root.
#pragma once

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/board_fixture.h"

namespace quorbis::testing {

class SmallDisk {
 public:
  SmallDisk(const std::string& directory, size_t bytes) : directory_(directory) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      error_ = "cannot mount a small file system on " + directory + ": " + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(directory_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

  size_t FreeBytes() const {
    struct statvfs info {};
    if (::statvfs(directory_.c_str(), &info) != 0) return 0;
    return static_cast<size_t>(info.f_bavail) * info.f_frsize;
  }

  // A file "filler" that takes all the space but `bytes` (whole pages).
  void LeaveFree(size_t bytes) {
    const size_t free = FreeBytes();
    WriteWholeFile(directory_ + "/filler", std::string(free > bytes ? free - bytes : 0, 'f'));
  }

 private:
  std::string directory_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace quorbis::testing
