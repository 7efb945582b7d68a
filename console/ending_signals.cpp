#include "console/ending_signals.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>

namespace quorbis {

namespace {

constexpr int FaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

}  // namespace

std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
  // SIGRTMIN is not a constant: the C library keeps the first few for itself.
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) signals.push_back(signo);
  std::sort(signals.begin(), signals.end());
  signals.erase(std::unique(signals.begin(), signals.end()), signals.end());
  return signals;
}

bool IsFaultSignal(int signo) {
  return std::find(std::begin(FaultSignals), std::end(FaultSignals), signo) !=
         std::end(FaultSignals);
}

// The kernel's own signals (a fault, a full pipe's SIGPIPE) and raise or
// abort carry this process's id or a positive code; kill, sigqueue and
// timers carry a code of zero or below and the sender's id.
bool SentFromOutside(const siginfo_t& info) {
  return info.si_code <= 0 && info.si_pid != ::getpid();
}

}  // namespace quorbis
