// What a command runs with: where the program lies (its directory may be the
// board directory), the drives, standard input, and where its text goes.
#pragma once

#include <string>
#include <string_view>

#include "support/backups.h"
#include "support/dos_names.h"
#include "tools/tool_output.h"

namespace quorbis {

struct ToolContext {
  std::string programDir;  // the running program's directory
  DriveMap drives;         // from QUORBIS_DRIVE_C and the like
  TextSink& out;
  TextSink& err;
  int input = 0;                     // the descriptor read for the file name "-"
  int backups = DefaultBackupCount;  // numbered backups each save keeps
  std::string_view version = "";     // the program's version, for --version
};

// Exit statuses of the commands.
enum ToolExit : int {
  ToolSuccess = 0,  // done; check: no errors; diff: the files are equal
  ToolRefused = 1,  // nothing written; check: errors found; diff: the files differ
  // The board or a file could not be read, the output could not be written,
  // or the command line is wrong.
  ToolCannotRead = 2,
};

}  // namespace quorbis
