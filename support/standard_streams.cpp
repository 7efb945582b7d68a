#include "support/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "support/posix_files.h"

namespace quorbis {

Result<void> HoldClosedStandardDescriptors() {
  Result<void> result;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // An open takes the lowest free number, which is this one.
    const int held = OpenRetrying("/dev/null", O_RDONLY);
    if (held < 0) {
      if (result) result = Error::FromErrno("open /dev/null");
    } else if (held != fd) {
      ::close(held);
    }
  }
  return result;
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace quorbis
