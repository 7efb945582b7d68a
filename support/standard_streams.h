// How a command-line run sets up its standard streams before it writes to
// them: a closed standard descriptor held, and a reader that goes away made
// a failed write instead of a signal.
#pragma once

#include "support/result.h"

namespace quorbis {

// Holds each standard descriptor (0, 1, 2) the process started with closed
// (quorbis export >&-) by /dev/null, read-only: no file opened later can
// take its number and receive what is written there, and a write to it
// fails (EBADF) as it should. The failure of the first that could not be
// held; the others are held all the same.
Result<void> HoldClosedStandardDescriptors();

// A write to a pipe whose reader went away (quorbis export | head) fails
// with EPIPE instead of ending the process by SIGPIPE.
void IgnoreBrokenPipes();

}  // namespace quorbis
