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
    Result<FileDescriptor> held = OpenRetrying("/dev/null", O_RDONLY);
    if (!held) {
      if (result) result = held.error();
    } else if (held->get() == fd) {
      held->Release();  // kept open for good under the standard number
    }
  }
  return result;
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace quorbis
