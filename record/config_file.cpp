/*
 * Turns the first 615 bytes of an open configuration into a ForumConfig: ReadConfig fetches them
 * and ParseConfig cuts the fields out, while BuildForumDataPath joins two of them into a DOS name.
 */
#include "record/config_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "record/encoding.h"
#include "support/file_info.h"
#include "support/posix_files.h"
#include "support/text.h"

namespace quorbis {

Result<ForumConfig> ParseConfig(std::string_view bytes) {
  // The count is the last field, at bytes 613 and 614, so this one test covers the name and the
  // directory too.
  if (bytes.size() < static_cast<size_t>(ConfigMinimumSize)) {
    return Error::Because("the configuration ends before the forum count");
  }
  ForumConfig config;
  config.name = std::string(bytes.substr(ConfigNameOffset, ConfigNameSize));
  config.directory = std::string(bytes.substr(ConfigDirOffset, ConfigDirSize));
  config.forumCount = ReadUint16(bytes, ConfigCountOffset);
  return config;
}

std::string BuildForumDataPath(const ForumConfig& config) {
  std::string path(TrimTrailingBlanks(config.directory));
  path += '\\';
  path += TrimTrailingBlanks(config.name);
  path += ".DAT";
  return path;
}

Result<ForumConfig> ReadConfig(int fd) {
  const Result<struct stat> info = StatusOfOpen(fd);
  if (!info) return info.error();
  if (!S_ISREG(info->st_mode)) {
    return Error{S_ISDIR(info->st_mode) ? EISDIR : ENODEV, "read the configuration"};
  }
  std::string bytes(static_cast<size_t>(ConfigMinimumSize), '\0');
  const Result<size_t> got = ReadAllAt(fd, bytes.data(), bytes.size(), 0);
  if (!got) return Error{got.code(), "read the configuration"};
  // Cut to what was read: otherwise the zero filling behind a short file would pass the size test
  // and could read as a count of 0.
  bytes.resize(*got);
  return ParseConfig(bytes);
}

}  // namespace quorbis
