// The signals that end a process unless it handles them (the default action
// of every one is to terminate, with a core dump or without), and how the
// real terminal tells those another process sent from those the program
// brought on itself.
#pragma once

#include <signal.h>

#include <vector>

namespace quorbis {

// Every catchable signal whose default action ends the process, ascending,
// the real-time ones included. SIGKILL and SIGSTOP cannot be caught; the
// stop, continue and ignored-by-default signals do not end a process.
std::vector<int> EndingSignals();

// A signal the processor raises for a fault of the program itself, or that
// abort raises: when the program brought it on itself it cannot go on.
bool IsFaultSignal(int signo);

// Sent by another process (kill, sigqueue, a timer), not brought on by the
// program itself: a fault, its own abort, or a write to a pipe nobody reads.
bool SentFromOutside(const siginfo_t& info);

}  // namespace quorbis
