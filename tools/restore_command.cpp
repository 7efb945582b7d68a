// quorbis restore [N]: backup N of the forum data file put back with the
// editor's safe save, which keeps a backup of the file it replaces, or made
// the forum data file again when it is gone.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "record/forum_record.h"
#include "support/backups.h"
#include "support/file_reading.h"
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
  if (!board->ResolveForRestore(number)) return ToolCannotRead;

  const std::string name = Printable(BackupName(board->target().name(), number));
  const auto refuse = [&](const std::string& why) {
    context.err.Write("quorbis restore: " + why + "; nothing was written\n");
  };
  // Opened without following a link and without waiting on a pipe, and
  // only a regular file; it is read from this descriptor alone.
  struct stat info {};
  int error = 0;
  const FileDescriptor backup = OpenBackup(board->target(), number, info, error);
  if (!backup.ok()) {
    if (error == ENOENT) {
      std::string numbers;
      for (const BackupEntry& entry : ListBackups(board->target())) {
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(entry.number);
      }
      refuse("there is no backup " + std::to_string(number) + " of " + board->ForumDataName() +
             " (" + name + ")" +
             (numbers.empty() ? std::string(", nor any other")
                              : "; the backups there are " + numbers));
      return ToolRefused;
    }
    refuse(error == ELOOP ? name + " is a symbolic link, which is refused as a backup"
           : error == ENODEV || error == EISDIR
               ? name + " is not a regular file"
               : "cannot read " + name + ": " + std::strerror(error));
    return ToolCannotRead;
  }
  // Anything else than whole records is no forum data file the board wrote.
  if (info.st_size == 0 || info.st_size % RecordSize != 0) {
    refuse(name + (info.st_size == 0 ? std::string(" is empty")
                                     : " holds " + std::to_string(info.st_size) +
                                           " bytes, which is not a whole number of " +
                                           std::to_string(RecordSize) + "-byte records"));
    return ToolCannotRead;
  }

  struct stat entry {};
  if (::fstatat(board->target().directory(), board->target().name().c_str(), &entry,
                AT_SYMLINK_NOFOLLOW) != 0 &&
      errno == ENOENT) {
    const int status = board->Recreate(backup.get(), info);
    if (status == ToolSuccess) {
      context.out.Write(board->ForumDataName() + ", which was missing, made again from " + name +
                        "\n");
    }
    return status;
  }
  // The same content again would only shift the backups by one.
  struct stat currentInfo {};
  const FileDescriptor current = board->target().OpenForReading(currentInfo, error);
  if (current.ok() && SameContent(backup.get(), info, current.get(), currentInfo)) {
    context.out.Write(board->ForumDataName() + " is already the same as " + name +
                      "; nothing was written\n");
    return ToolSuccess;
  }
  const int status = board->Restore(backup.get());
  if (status == ToolSuccess) {
    context.out.Write(board->ForumDataName() + " restored from " + name + board->BackupNote() +
                      "\n");
  }
  return status;
}

}  // namespace quorbis
