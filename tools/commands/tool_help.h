// What `quorbis COMMAND --help` prints, and the list of commands for the
// program's own --help.
#pragma once

#include <string>

#include "tools/commands/tool_arguments.h"

namespace quorbis {

std::string HelpText(ToolCommand command);

// One line per command: its usage and what it does.
std::string CommandSummary();

}  // namespace quorbis
