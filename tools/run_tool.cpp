/*
 * Runs one subcommand, from its arguments to its exit status. RunToolInProcess builds the context
 * from the process's own streams, environment and program path and passes it to RunTool. That
 * parses the arguments, prints the help or calls the command's function, then flushes both
 * outputs. The status is settled only after standard output is flushed, since a failed write can
 * still change it.
 */
#include "tools/run_tool.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "support/file_ops.h"
#include "tools/commands.h"
#include "tools/tool_help.h"

namespace quorbis {

int RunTool(ToolCommand command, std::span<const std::string_view> arguments,
            ToolContext& context) {
  const CommandSyntax& syntax = SyntaxOf(command);
  const std::string name(syntax.name);
  const Parsed<ToolArguments> parsed = ParseToolArguments(command, arguments);
  // Bad arguments end here, before any command's function is called.
  if (!parsed) {
    context.err.Write("quorbis " + name + ": " + parsed.error + "\nUsage: " + UsageLine(syntax) +
                      "\nTry 'quorbis " + name + " --help'.\n");
    return ToolCannotRead;
  }
  const ToolArguments& given = *parsed.value;
  int status = ToolSuccess;
  // Help needs no board: no command runs, and the status stays ToolSuccess unless the flush fails.
  if (given.help) {
    context.out.Write(HelpText(command));
  } else {
    switch (command) {
      case ToolCommand::Check: status = RunCheck(given, context); break;
      case ToolCommand::Export: status = RunExport(given, context); break;
      case ToolCommand::Import: status = RunImport(given, context); break;
      case ToolCommand::Set: status = RunSet(given, context); break;
      case ToolCommand::Diff: status = RunDiff(given, context); break;
      case ToolCommand::Restore: status = RunRestore(given, context); break;
    }
  }
  // Output that never arrived is no success: a full disk behind a
  // redirection must not pass for an export.
  if (!context.out.Flush()) {
    context.err.Write("quorbis " + name +
                      ": cannot write to standard output: " + std::strerror(errno) + "\n");
    // A command that already failed keeps its own status.
    if (status == ToolSuccess) status = ToolRefused;
  }
  context.err.Flush();
  return status;
}

int RunToolInProcess(ToolCommand command, std::span<const std::string_view> arguments,
                     int backups) {
  const std::string program = ProgramPath();
  // "/opt/board/quorbis" gives "/opt/board"; a path without a slash gives ".".
  const size_t slash = program.rfind('/');
  StreamSink out(stdout);
  StreamSink err(stderr);
  ToolContext context{slash == std::string::npos ? std::string(".") : program.substr(0, slash),
                      DriveMap::FromEnvironment(),
                      out,
                      err,
                      0,
                      backups};
  return RunTool(command, arguments, context);
}

}  // namespace quorbis
