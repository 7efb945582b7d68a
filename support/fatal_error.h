// The program's run-time failures: one exception type carrying the run-time
// error (57 device I/O, 61 disk full, 70 permission denied, ...). The error
// trap catches it once and reports the number and its name.
#pragma once

#include <stdexcept>
#include <string_view>

namespace quorbis {

// The run-time errors, by the numbers the error trap reports.
enum class RuntimeError : int {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  OutOfStringSpace = 14,
  DeviceIoError = 57,
  DiskFull = 61,
  TooManyFiles = 67,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  AdvancedFeatureUnavailable = 73,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

class FatalError : public std::runtime_error {
 public:
  explicit FatalError(RuntimeError error);
  RuntimeError error() const { return error_; }

 private:
  RuntimeError error_;
};

// The run-time error for a failed system call's errno (EIO 57, ENOSPC 61,
// EMFILE 67, EACCES 70, ENOENT 76 ...).
RuntimeError RuntimeErrorFromErrno(int err);

// The error's name in the trap's report ("Disk full").
std::string_view RuntimeErrorName(RuntimeError error);

}  // namespace quorbis
