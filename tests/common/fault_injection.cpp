#include "common/fault_injection.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace quorbis::testing {

namespace {

struct Fault {
  std::atomic<bool> armed{false};
  std::atomic<int> error{0};  // 0: the call goes to the system
  std::atomic<int> when{0};   // 0: every call, else only this one
  std::atomic<bool> kill{false};
  std::atomic<int> calls{0};
  std::atomic<int> failures{0};
};

Fault faults[4];

Fault& FaultOf(FaultyCall call) { return faults[static_cast<int>(call)]; }

// The failure to give instead of calling the system, or 0.
int Injected(FaultyCall call) {
  Fault& fault = FaultOf(call);
  if (!fault.armed.load()) return 0;
  const int number = ++fault.calls;
  const int when = fault.when.load();
  if (when != 0 && number != when) return 0;
  if (fault.kill.load()) ::kill(::getpid(), SIGKILL);
  const int error = fault.error.load();
  if (error != 0) ++fault.failures;
  return error;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// With 64-bit time stamps on a 32-bit system the C library's futimens is
// __futimens64: its headers rename every call, and the definition below, to
// that; the plain futimens there takes 32-bit time stamps.
#if defined(__USE_TIME_BITS64) && __TIMESIZE == 32
constexpr const char* SystemFutimens = "__futimens64";
#else
constexpr const char* SystemFutimens = "futimens";
#endif

}  // namespace

InjectedFault::InjectedFault(FaultyCall call, int error) : InjectedFault(call, error, 0) {
  // Every call: a `when` of 0 with an error fails them all.
}

InjectedFault::InjectedFault(FaultyCall call, int error, int when, FaultAction action)
    : call_(call) {
  Fault& fault = FaultOf(call);
  fault.failures = 0;
  fault.calls = 0;
  fault.error = error;
  fault.when = when;
  fault.kill = action == FaultAction::Kill;
  fault.armed = true;
}

InjectedFault::~InjectedFault() {
  FaultOf(call_).armed = false;
  FaultOf(call_).error = 0;
}

int InjectedFault::failures() const { return FaultOf(call_).failures.load(); }

int InjectedFault::calls() const { return FaultOf(call_).calls.load(); }

}  // namespace quorbis::testing

using quorbis::testing::FaultyCall;

extern "C" int fsync(int fd) {
  static const auto system = quorbis::testing::Next<int (*)(int)>("fsync");
  if (const int error = quorbis::testing::Injected(FaultyCall::Fsync)) {
    errno = error;
    return -1;
  }
  return system(fd);
}

extern "C" int futimens(int fd, const struct timespec times[2]) noexcept {
  static const auto system = quorbis::testing::Next<int (*)(int, const struct timespec*)>(
      quorbis::testing::SystemFutimens);
  if (const int error = quorbis::testing::Injected(FaultyCall::Futimens)) {
    errno = error;
    return -1;
  }
  return system(fd, times);
}

extern "C" int linkat(int fromDirectory, const char* from, int toDirectory, const char* to,
                      int flags) noexcept {
  static const auto system =
      quorbis::testing::Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  if (const int error = quorbis::testing::Injected(FaultyCall::Linkat)) {
    errno = error;
    return -1;
  }
  return system(fromDirectory, from, toDirectory, to, flags);
}

extern "C" int renameat(int fromDirectory, const char* from, int toDirectory,
                        const char* to) noexcept {
  static const auto system =
      quorbis::testing::Next<int (*)(int, const char*, int, const char*)>("renameat");
  if (const int error = quorbis::testing::Injected(FaultyCall::Renameat)) {
    errno = error;
    return -1;
  }
  return system(fromDirectory, from, toDirectory, to);
}
