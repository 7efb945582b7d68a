#include "startup/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/posix_files.h"

namespace quorbis {

ConfigReadResult ReadConfigFile(const std::string& hostPath, ForumConfig& config) {
  // Without waiting for a writer, and only a regular file: a pipe or a
  // device in its place is no configuration to wait for or read without end.
  FileDescriptor in(OpenRetrying(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (!in.ok() || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return ConfigReadResult::Unreadable;
  }
  std::string bytes(static_cast<size_t>(ConfigMinimumSize), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t read =
        ::pread(in.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (read < 0) {
      if (errno == EINTR) continue;
      return ConfigReadResult::Unreadable;
    }
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  bytes.resize(got);
  const std::optional<ForumConfig> parsed = ParseConfig(bytes);
  if (!parsed) return ConfigReadResult::TooShort;
  config = *parsed;
  return ConfigReadResult::Read;
}

}  // namespace quorbis
