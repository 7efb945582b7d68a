// Failures of system calls that a test cannot bring about on the file
// systems it has (a time stamp refused, a flush that a file system cannot
// do, a hard link it cannot make): while an InjectedFault lives, the call
// fails with its errno. The test programs define the calls themselves,
// passing through to the system's otherwise.
#pragma once

namespace quorbis::testing {

enum class FaultyCall { Fsync, Futimens, Linkat };

class InjectedFault {
 public:
  InjectedFault(FaultyCall call, int error);
  ~InjectedFault();
  InjectedFault(const InjectedFault&) = delete;
  InjectedFault& operator=(const InjectedFault&) = delete;

  // How many calls failed so far.
  int failures() const;

 private:
  FaultyCall call_;
};

}  // namespace quorbis::testing
