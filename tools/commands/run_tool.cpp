#include "tools/commands/run_tool.h"

#include <string>

#include "support/error_text.h"
#include "support/file_ops.h"
#include "support/standard_streams.h"
#include "tools/commands/commands.h"
#include "tools/commands/tool_help.h"

namespace quorbis {

int RunTool(ToolCommand command, std::span<const std::string_view> arguments,
            ToolContext& context) {
  const CommandSyntax& syntax = SyntaxOf(command);
  const std::string name(syntax.name);
  const Result<ToolArguments> parsed = ParseToolArguments(command, arguments);
  if (!parsed) {
    context.err.Write("quorbis " + name + ": " + parsed.error().what +
                      "\nUsage: " + UsageLine(syntax) + "\nTry 'quorbis " + name + " --help'.\n");
    return ToolCannotRead;
  }
  const ToolArguments& given = *parsed;
  int status = ToolSuccess;
  if (given.help) {
    context.out.Write(HelpText(command));
  } else if (given.version) {
    context.out.Write("quorbis " + std::string(context.version) + "\n");
  } else {
    switch (command) {
      case ToolCommand::Check: status = RunCheck(given, context); break;
      case ToolCommand::Export: status = RunExport(given, context); break;
      case ToolCommand::Import: status = RunImport(given, context); break;
      case ToolCommand::Set: status = RunSet(given, context); break;
      case ToolCommand::Diff: status = RunDiff(given, context); break;
      case ToolCommand::Restore: status = RunRestore(given, context); break;
      case ToolCommand::Fields: status = RunFields(given, context); break;
    }
  }
  // Output that never arrived is no success, nor a finding or a difference:
  // a full disk behind a redirection, or a reader that went away, must not
  // pass for an export or a report.
  if (const Result<void> flushed = context.out.Flush(); !flushed) {
    context.err.Write("quorbis " + name + ": cannot write to standard output: " +
                      SystemErrorText(flushed.code()) + "\n");
    status = ToolCannotRead;
  }
  // An error stream that cannot be written has nowhere to say so.
  static_cast<void>(context.err.Flush());
  return status;
}

int RunToolInProcess(ToolCommand command, std::span<const std::string_view> arguments, int backups,
                     std::string_view version) {
  // A reader that goes away (quorbis export | head) is a failed write, said
  // and given status 2, not a death by signal.
  IgnoreBrokenPipes();
  // A standard descriptor started closed (quorbis export >&-) is held by
  // /dev/null read-only: no file a command opens can take its number and
  // receive the command's text, and a write to it fails (EBADF) as it should.
  // Where /dev/null cannot be opened the command runs all the same.
  static_cast<void>(HoldClosedStandardDescriptors());
  StreamSink out(stdout);
  StreamSink err(stderr);
  ToolContext context{ProgramDirectory(ProgramPath()).value_or("."),
                      DriveMap::FromEnvironment(),
                      out,
                      err,
                      0,
                      backups,
                      version};
  return RunTool(command, arguments, context);
}

}  // namespace quorbis
