// The program's run-time failures: one exception type carrying the run-time
// error number (57 device I/O, 61 disk full, 70 permission denied, ...). The
// error trap catches it once and reports the number and its name.
#pragma once

#include <stdexcept>
#include <string_view>

namespace quorbis {

class FatalError : public std::runtime_error {
 public:
  explicit FatalError(int number);
  int number() const { return number_; }

 private:
  int number_;
};

// Run-time error number for a failed system call's errno (EIO 57, ENOSPC 61,
// EMFILE 67, EACCES 70, ENOENT 76 / 53 ...).
int RuntimeErrorFromErrno(int err);

// The run-time error table's name for a number ("Disk full"); a number
// without an entry gives "Unprintable error".
std::string_view RuntimeErrorName(int number);

}  // namespace quorbis
