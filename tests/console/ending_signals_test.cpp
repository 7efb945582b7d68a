/*
 * Checks the list of ending signals against what the system does with each one, and checks that a
 * received siginfo tells an outside sender from the program itself. The first test raises signals
 * in forked children and looks at how they ended. The second blocks a signal, has it sent and then
 * unblocks it, so the handler has filled g_received before the checks.
 */
#include "console/ending_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace quorbis {
namespace {

// Whether `signo` at its default action ends a child process (a stopped
// child is killed and counts as not ended). No core file is written.
bool EndsAProcess(int signo) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(signo, SIG_DFL);
    // A child inherits the signal mask. If the signal were blocked, raise would leave it pending
    // and the child would exit normally.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signo);
    // Reached when the signal did not end the child; _exit skips the exit handlers and output
    // buffers inherited from the parent.
    _exit(0);
  }
  // WUNTRACED also reports a stopped child; without it the wait would hang on a signal that stops.
  int status = 0;
  ::waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == signo;
}

TEST(EndingSignalsTest, AreExactlyTheCatchableSignalsThatEndAProcessByDefault) {
  std::vector<int> ending;
  for (int signo = 1; signo <= SIGRTMAX; ++signo) {
    if (signo == SIGKILL || signo == SIGSTOP) continue;
    if (signo > SIGSYS && signo < SIGRTMIN) continue;  // kept by the C library
    if (EndsAProcess(signo)) ending.push_back(signo);
  }
  // The list is built in ascending order, and the comparison covers order too.
  EXPECT_EQ(EndingSignals(), ending);
  for (const int signo : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS}) {
    EXPECT_TRUE(IsFaultSignal(signo)) << signo;
  }
  for (const int signo : {SIGTERM, SIGPIPE, SIGUSR1, SIGXFSZ, SIGRTMIN}) {
    EXPECT_FALSE(IsFaultSignal(signo)) << signo;
  }
}

siginfo_t g_received{};

void Record(int, siginfo_t* info, void*) { g_received = *info; }

TEST(EndingSignalsTest, TellASignalFromAnotherProcessFromOneTheProgramBroughtOn) {
  struct Case {
    const char* what;
    int signo;
    std::function<void()> send;
    bool fromOutside;
  };
  const pid_t self = ::getpid();
  const auto fromAChild = [self](int signo) {
    // Waiting for the child ensures the signal is already pending when send returns.
    return [self, signo] {
      const pid_t child = ::fork();
      if (child == 0) _exit(::kill(self, signo) == 0 ? 0 : 1);
      ::waitpid(child, nullptr, 0);
    };
  };
  const Case cases[] = {
      {"kill from another process", SIGUSR1, fromAChild(SIGUSR1), true},
      {"a fault's signal from another process", SIGSEGV, fromAChild(SIGSEGV), true},
      {"raised by the program", SIGSEGV, [] { ::raise(SIGSEGV); }, false},
      {"a write to a pipe nobody reads", SIGPIPE,
       [] {
         int ends[2];
         if (::pipe(ends) != 0) return;
         ::close(ends[0]);
         // The read end is closed and SIGPIPE is blocked, so the write fails with EPIPE while the
         // signal stays pending.
         const char byte = 0;
         EXPECT_EQ(::write(ends[1], &byte, 1), -1);
         EXPECT_EQ(errno, EPIPE);
         ::close(ends[1]);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_sigaction = Record;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(c.signo, &action, &previous), 0);
    // Cleared so that a signal left from the previous case cannot pass for this one.
    g_received = {};
    sigset_t only, before;
    sigemptyset(&only);
    sigaddset(&only, c.signo);
    ::sigprocmask(SIG_BLOCK, &only, &before);
    c.send();
    ::sigprocmask(SIG_SETMASK, &before, nullptr);  // delivered here
    ::sigaction(c.signo, &previous, nullptr);
    ASSERT_EQ(g_received.si_signo, c.signo);
    EXPECT_EQ(SentFromOutside(g_received), c.fromOutside);
  }
}

}  // namespace
}  // namespace quorbis
