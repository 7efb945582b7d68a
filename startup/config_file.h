// Reading the three fields of the board's configuration file by its host path.
#pragma once

#include <string>

#include "record/config_file.h"

namespace quorbis {

// Opens the host file and reads its fields into `config`, which is left as
// it was unless the result is Read. Anything but a regular file (a pipe, a
// device, a socket) is Unreadable.
ConfigReadResult ReadConfigFile(const std::string& hostPath, ForumConfig& config);

}  // namespace quorbis
