// Reading the three fields of the board's configuration file.
#pragma once

#include <string>

#include "startup/records.h"

namespace quorbis {

enum class ConfigReadResult {
  Read,
  Unreadable,  // cannot be opened or read
  TooShort,    // ends before the forum count
};

// Reads the first ConfigMinimumSize bytes of the host file and parses them.
// Anything but a regular file (a pipe, a device, a socket) is Unreadable.
ConfigReadResult ReadConfigFile(const std::string& hostPath, ForumConfig& config);

}  // namespace quorbis
