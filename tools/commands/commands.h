// The product's command-line tools, one function per command. Each takes
// the arguments ParseToolArguments read and gives the exit status
// (ToolExit); its text goes to the context's sinks.
#pragma once

#include "tools/board/tool_context.h"
#include "tools/commands/tool_arguments.h"

namespace quorbis {

int RunCheck(const ToolArguments& arguments, ToolContext& context);
int RunExport(const ToolArguments& arguments, ToolContext& context);
int RunImport(const ToolArguments& arguments, ToolContext& context);
int RunSet(const ToolArguments& arguments, ToolContext& context);
int RunDiff(const ToolArguments& arguments, ToolContext& context);
int RunRestore(const ToolArguments& arguments, ToolContext& context);
int RunFields(const ToolArguments& arguments, ToolContext& context);

}  // namespace quorbis
