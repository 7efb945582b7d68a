// quorbis restore [N]: backup N of the forum data file put back with the
// editor's safe save, which keeps a backup of the file it replaces.
#include <cstring>
#include <string>

#include "tools/backup_files.h"
#include "tools/commands.h"
#include "tools/message_text.h"
#include "tools/tool_board.h"

namespace quorbis {

int RunRestore(const ToolArguments& arguments, ToolContext& context) {
  int number = 1;
  if (!arguments.operands.empty()) {
    const std::string& given = arguments.operands[0];
    if (given.size() != 1 || given[0] < '1' || given[0] > '0' + MostBackups) {
      context.err.Write("quorbis restore: " + Quoted(given) +
                        " is no backup number; backups are numbered 1 (the newest) to " +
                        std::to_string(MostBackups) + "\n");
      return ToolCannotRead;
    }
    number = given[0] - '0';
  }
  std::optional<ToolBoard> board = ToolBoard::Locate(arguments, context);
  if (!board) return ToolCannotRead;
  if (!board->Lock()) return ToolRefused;
  if (!board->Resolve()) return ToolCannotRead;

  const std::string name = Printable(BackupName(board->target().name(), number));
  int error = 0;
  FileDescriptor backup = OpenBackup(board->target(), number, error);
  if (!backup.ok()) {
    context.err.Write("quorbis restore: there is no backup " + std::to_string(number) + " of " +
                      board->ForumDataName() + " (" + name + ": " +
                      (error == ENODEV ? std::string("not a regular file") : std::strerror(error)) +
                      "); nothing was written\n");
    return ToolRefused;
  }
  const int status = board->SaveFrom(backup.get());
  if (status == ToolSuccess) {
    context.out.Write(board->ForumDataName() + " restored from " + name + "\n");
  }
  return status;
}

}  // namespace quorbis
