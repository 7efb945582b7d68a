// quorbis restore [N]: backup N of the forum data file put back with the
// editor's safe save, which keeps a backup of the file it replaces.
#include <string>
#include <vector>

#include "support/backups.h"
#include "tools/commands.h"
#include "tools/message_text.h"
#include "tools/tool_board.h"

namespace quorbis {

int RunRestore(const ToolArguments& arguments, ToolContext& context) {
  int number = 1;
  if (!arguments.operands.empty()) {
    const std::string& given = arguments.operands[0];
    if (given.size() != 1 || given[0] < '1' || given[0] > '0' + MaxBackupCount) {
      context.err.Write("quorbis restore: " + Quoted(given) +
                        " is no backup number; backups are numbered 1 (the newest) to " +
                        std::to_string(MaxBackupCount) + "\n");
      return ToolCannotRead;
    }
    number = given[0] - '0';
  }
  std::optional<ToolBoard> board = ToolBoard::Locate(arguments, context);
  if (!board) return ToolCannotRead;
  if (!board->Lock()) return ToolRefused;
  if (!board->Resolve()) return ToolCannotRead;

  const std::vector<BackupEntry> present = ListBackups(board->target());
  const std::string name = Printable(BackupName(board->target().name(), number));
  bool found = false;
  std::string numbers;
  for (const BackupEntry& entry : present) {
    found = found || entry.number == number;
    numbers += (numbers.empty() ? "" : ", ") + std::to_string(entry.number);
  }
  if (!found) {
    context.err.Write(
        "quorbis restore: there is no backup " + std::to_string(number) + " of " +
        board->ForumDataName() + " (" + name + ")" +
        (present.empty() ? std::string(", nor any other") : "; the backups there are " + numbers) +
        "; nothing was written\n");
    return ToolRefused;
  }
  const int status = board->Restore(number);
  if (status == ToolSuccess) {
    context.out.Write(board->ForumDataName() + " restored from " + name + board->BackupNote() +
                      "\n");
  }
  return status;
}

}  // namespace quorbis
