// Failures of system calls that a test cannot bring about on the file
// systems it has (a time stamp refused, a flush that a file system cannot
// do, a hard link it cannot make, a rename refused), and kills at a chosen
// call: while an InjectedFault lives, the call fails with its errno, or
// only its n-th call does, or the process is killed at that call. The test
// programs define the calls themselves, passing through to the system's
// otherwise.
#pragma once

namespace quorbis::testing {

enum class FaultyCall { Fsync, Futimens, Linkat, Renameat };

// What happens at the call chosen: it fails, or the process gets SIGKILL
// before the call is made (as a kill at that moment would find it).
enum class FaultAction { Fail, Kill };

class InjectedFault {
 public:
  // Every call fails with `error`.
  InjectedFault(FaultyCall call, int error);
  // Only call number `when` (1 for the first after this is made) fails with
  // `error` or is killed; the others go to the system. With `when` 0 no
  // call is touched, and calls() counts them.
  InjectedFault(FaultyCall call, int error, int when, FaultAction action = FaultAction::Fail);
  ~InjectedFault();
  InjectedFault(const InjectedFault&) = delete;
  InjectedFault& operator=(const InjectedFault&) = delete;

  // How many calls failed so far.
  int failures() const;
  // How many calls were made while this lives (the failed ones included).
  int calls() const;

 private:
  FaultyCall call_;
};

}  // namespace quorbis::testing
