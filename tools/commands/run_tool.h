// The entry to the command-line tools: `quorbis COMMAND ...` read, run, and
// its text and exit status given back.
#pragma once

#include <span>
#include <string_view>

#include "tools/board/tool_context.h"
#include "tools/commands/tool_arguments.h"

namespace quorbis {

// Runs `command` on the arguments after the command's name. A faulty command
// line is said with the usage line (exit status 2); --help prints the
// command's help.
int RunTool(ToolCommand command, std::span<const std::string_view> arguments, ToolContext& context);

// The same for the process: the program's own directory from its path,
// the drives from the environment, standard input, output and error, and
// `backups` numbered backups kept by each save (main reads QUORBIS_BACKUPS).
int RunToolInProcess(ToolCommand command, std::span<const std::string_view> arguments, int backups,
                     std::string_view version);

}  // namespace quorbis
