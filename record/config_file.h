// The board's configuration file VIVEDI.CNF: the three fields that say where
// the forum data file lies, what it is called and how many forums it holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace quorbis {

inline constexpr int ConfigNameOffset = 77;
inline constexpr int ConfigNameSize = 8;
inline constexpr int ConfigDirOffset = 232;
inline constexpr int ConfigDirSize = 25;
inline constexpr int ConfigCountOffset = 613;
inline constexpr int ConfigMinimumSize = ConfigCountOffset + 2;  // 615

// The three fields of the configuration that the program reads.
struct ForumConfig {
  std::string name;        // 8 bytes as stored (blank-padded)
  std::string directory;   // 25 bytes as stored
  int32_t forumCount = 0;  // unsigned 16-bit as stored: 0xFFFF is 65535
};

// The configuration's fields; when the bytes are too few to hold them, an
// Error of the input (code 0): the configuration is incomplete.
Result<ForumConfig> ParseConfig(std::string_view bytes);

// Directory field and name field, trailing blanks removed, joined by a
// backslash, ".DAT" appended: C:\ORV\FORUM.DAT. Only blanks are removed; a NUL
// inside ends the name where it reaches the file system.
std::string BuildForumDataPath(const ForumConfig& config);

// Reads the configuration from the start of the open file `fd`, whatever its
// offset. The caller opens it read-only with O_NONBLOCK, so that a FIFO or a
// device put in the file's place cannot stall the open. Fails with the errno
// when it cannot be read (EISDIR: it is a directory; ENODEV: a pipe,
// device or socket), or as
// ParseConfig (code 0) when it ends before the forum count. The descriptor
// stays open.
Result<ForumConfig> ReadConfig(int fd);

}  // namespace quorbis
