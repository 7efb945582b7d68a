#include "startup/config_file.h"

#include <fcntl.h>

#include "support/posix_files.h"

namespace quorbis {

ConfigReadResult ReadConfigFile(const std::string& hostPath, ForumConfig& config) {
  // Without waiting for a writer: a pipe or a device in its place is no
  // configuration to wait for; the reader refuses anything but a regular file.
  const FileDescriptor in(
      OpenRetrying(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!in.ok()) return ConfigReadResult::Unreadable;
  const ConfigRead read = ReadConfig(in.get());
  if (read.result == ConfigReadResult::Read) config = read.config;
  return read.result;
}

}  // namespace quorbis
