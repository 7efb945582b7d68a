// What a command runs with: where the program lies (its directory may be the
// board directory), the drives, standard input, and where its text goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/backups.h"
#include "support/dos_names.h"
#include "tools/formats/tool_output.h"

namespace quorbis {

// Which board a command asks for, and how long it waits for the board's lock.
struct BoardRequest {
  std::string_view command;              // the command's name, for its messages
  std::optional<std::string> directory;  // --board DIR; none: the editor's choice
  int waitSeconds = 0;                   // --wait SECONDS
};

struct ToolContext {
  std::string programDir;  // the running program's directory
  DriveMap drives;         // from QUORBIS_DRIVE_C and the like
  TextSink& out;
  TextSink& err;
  int input = 0;                     // the descriptor read for the file name "-"
  int backups = DefaultBackupCount;  // numbered backups each save keeps
  std::string_view version = "";     // the program's version, for --version
};

}  // namespace quorbis
