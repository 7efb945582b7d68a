// quorbis restore [N | --file PATH] [--dry-run]: backup N of the forum data
// file, or a file the sysop names (a copy of edits the editor kept, or any
// forum data file), put in its place with the editor's safe save, which
// keeps a backup of the file it replaces; or made the forum data file again
// when it is gone. With --dry-run the changes are listed as diff lists
// them, and nothing is written; --list lists the backups.
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "record/forum_record.h"
#include "support/backups.h"
#include "support/error_text.h"
#include "support/file_info.h"
#include "support/file_reading.h"
#include "tools/board/file_changes.h"
#include "tools/board/tool_board.h"
#include "tools/commands/commands.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

// The file to put in place, opened, and how the messages name it.
struct Source {
  FileDescriptor file;
  struct stat info {};
  std::string name;
};

// Backup `number` of the board, opened without following a link and without
// waiting on a pipe; only a regular file. Not open, with the reason said,
// when it cannot be; `status` is then the exit status.
Source OpenNumbered(const ToolBoard& board, int number, ToolContext& context, int& status) {
  Source source;
  source.name = Printable(BackupName(board.target().name(), number));
  Result<OpenedFile> opened = OpenBackup(board.target(), number);
  if (opened) {
    source.file = std::move(opened->file);
    source.info = opened->info;
    return source;
  }
  const int error = opened.code();
  const auto refuse = [&](const std::string& why) {
    context.err.Write("quorbis restore: " + why + "; nothing was written\n");
  };
  if (error == ENOENT) {
    std::string numbers;
    for (const BackupEntry& entry : ListBackups(board.target())) {
      numbers += (numbers.empty() ? "" : ", ") + std::to_string(entry.number);
    }
    refuse(
        "there is no backup " + std::to_string(number) + " of " + board.ForumDataName() + " (" +
        source.name + ")" +
        (numbers.empty() ? std::string(", nor any other") : "; the backups there are " + numbers));
    status = ToolRefused;
    return source;
  }
  refuse(error == ELOOP ? source.name + " is a symbolic link, which is refused as a backup"
         : error == ENODEV || error == EISDIR
             ? source.name + " is not a regular file"
             : "cannot read " + source.name + ": " + SystemErrorText(error));
  status = ToolCannotRead;
  return source;
}

// The file the running user named with --file: any regular file it may
// read, its links followed as for any file named on the command line, and
// read with the running user's rights (as root acting as the board's
// account, too).
Source OpenNamed(const ToolBoard& board, const std::string& path, ToolContext& context,
                 int& status) {
  Source source;
  source.name = Printable(path);
  int error = 0;
  {
    const Result<ActingAs::CallerScope> asCaller =
        ActingAs::CallerScope::Enter(board.account().acting());
    Result<OpenedFile> opened = asCaller ? OpenRegularFile(path) : asCaller.error();
    if (opened) {
      source.file = std::move(opened->file);
      source.info = opened->info;
    } else {
      error = opened.code();
    }
  }
  if (!source.file.ok()) {
    context.err.Write(
        "quorbis restore: cannot read " + source.name + ": " +
        (error == ENODEV ? std::string("not a regular file") : SystemErrorText(error)) +
        "; nothing was written\n");
    status = ToolCannotRead;
  }
  return source;
}

// Takes the text it is given and drops it: a comparison whose count alone
// is wanted.
class DiscardingSink : public TextSink {
 public:
  bool Write(std::string_view) override { return true; }
};

// restore --list: each backup, newest first, with its number, time, size
// and how many forums it differs from the forum data file in. Reads only,
// so it takes no lock and runs while the board is edited.
int ListBackupsOf(ToolBoard& board, ToolContext& context) {
  if (!board.ResolveForRestore(1)) return ToolCannotRead;
  const std::vector<BackupEntry> backups = ListBackups(board.target());
  const std::string dataName = board.ForumDataName();
  const Result<OpenedFile> current = board.target().OpenForReading();
  if (!current && current.code() != ENOENT) {
    board.CannotRead(current.error());
    return ToolCannotRead;
  }
  if (backups.empty()) {
    context.out.Write("there are no backups of " + dataName + "\n");
    return ToolSuccess;
  }
  std::string lines;
  if (!current) lines += dataName + " is missing; restore makes it again from a backup\n";
  int status = ToolSuccess;
  for (const BackupEntry& backup : backups) {
    lines += std::to_string(backup.number) + "  " + Printable(backup.name) + "  " +
             LocalTime(backup.modified) + "  " +
             Counted(static_cast<int64_t>(backup.size), "byte", "bytes");
    const Result<OpenedFile> file = OpenBackup(board.target(), backup.number);
    if (!file) {
      lines += "  cannot be read: " + SystemErrorText(file.code()) + "\n";
      status = ToolCannotRead;
      continue;
    }
    if (!current) {
      lines += "\n";
      continue;
    }
    DiscardingSink discard;
    ChangeOutput changes(discard, false);
    const Result<FileChanges> found = WriteFileChanges(
        current->file.get(), dataName, file->file.get(), Printable(backup.name), changes);
    if (!found) {
      lines += "  cannot be read: " + SystemErrorText(found.error().code) + "\n";
      status = ToolCannotRead;
    } else if (found->forums > 0) {
      lines += "  " + Counted(found->forums, "forum differs", "forums differ") + "\n";
    } else if (found->differ) {
      lines += "  only the bytes after the last whole record differ\n";
    } else {
      lines += "  the same as " + dataName + "\n";
    }
  }
  context.out.Write(lines);
  return status;
}

// What a forum data file made again takes its owner, group and mode from:
// the backup it is made from; for a file named with --file, which may be
// anybody's and open to all, the newest backup there is, else nothing (it
// is then made as the running user makes a new file). Gives `info` filled,
// or null.
const struct stat* OwnerAndModeFor(const ToolBoard& board, const ToolArguments& arguments,
                                   const Source& source, struct stat& info) {
  if (!arguments.file) return &source.info;
  for (const BackupEntry& backup : ListBackups(board.target())) {
    const Result<struct stat> status = StatusOfEntry(board.target().directory(), backup.name);
    if (status && S_ISREG(status->st_mode)) {
      info = *status;
      return &info;
    }
  }
  return nullptr;
}

}  // namespace

int RunRestore(const ToolArguments& arguments, ToolContext& context) {
  if (arguments.list) {
    if (!arguments.operands.empty() || arguments.file || arguments.dryRun) {
      context.err.Write("quorbis restore: --list takes no backup number, --file or --dry-run\n");
      return ToolCannotRead;
    }
    std::optional<ToolBoard> board = ToolBoard::Locate(BoardRequestOf(arguments), context);
    return board ? ListBackupsOf(*board, context) : ToolCannotRead;
  }
  int number = 1;
  if (!arguments.operands.empty()) {
    const std::string& given = arguments.operands[0];
    if (arguments.file) {
      context.err.Write("quorbis restore: give a backup number or --file PATH, not both\n");
      return ToolCannotRead;
    }
    if (given.size() != 1 || given[0] < '1' || given[0] > '0' + MaxBackupCount) {
      context.err.Write("quorbis restore: " + Quoted(given) +
                        " is no backup number; backups are numbered 1 (the newest) to " +
                        std::to_string(MaxBackupCount) + "\n");
      return ToolCannotRead;
    }
    number = given[0] - '0';
  }
  std::optional<ToolBoard> board = ToolBoard::Locate(BoardRequestOf(arguments), context);
  if (!board) return ToolCannotRead;
  // A dry run writes nothing, not even the lock file, and so sweeps nothing.
  if (!arguments.dryRun && !board->Lock()) return ToolRefused;
  if (!board->ResolveForRestore(number)) return ToolCannotRead;

  int status = ToolSuccess;
  const Source source = arguments.file ? OpenNamed(*board, *arguments.file, context, status)
                                       : OpenNumbered(*board, number, context, status);
  if (!source.file.ok()) return status;
  const std::string& name = source.name;
  // Anything else than whole records is no forum data file the board wrote.
  if (source.info.st_size == 0 || source.info.st_size % RecordSize != 0) {
    context.err.Write("quorbis restore: " + name +
                      (source.info.st_size == 0
                           ? std::string(" is empty")
                           : " holds " + std::to_string(source.info.st_size) +
                                 " bytes, which is not a whole number of " +
                                 std::to_string(RecordSize) + "-byte records") +
                      "; nothing was written\n");
    return ToolCannotRead;
  }
  const std::string dryRun = arguments.dryRun ? " (a dry run: nothing was written)" : "";

  const Result<struct stat> entry =
      StatusOfEntry(board->target().directory(), board->target().name());
  if (!entry && entry.code() == ENOENT) {
    if (arguments.dryRun) {
      context.out.Write(board->ForumDataName() + " is missing; it would be made again from " +
                        name + dryRun + "\n");
      return ToolSuccess;
    }
    struct stat like {};
    status = board->Recreate(source.file.get(), OwnerAndModeFor(*board, arguments, source, like));
    if (status == ToolSuccess) {
      context.out.Write(board->ForumDataName() + ", which was missing, made again from " + name +
                        "\n");
    }
    return status;
  }
  // The same content again would only shift the backups by one.
  const Result<OpenedFile> current = board->target().OpenForReading();
  if (current && SameContent(source.file.get(), source.info, current->file.get(), current->info)) {
    context.out.Write(board->ForumDataName() + " is already the same as " + name +
                      "; nothing was written\n");
    return ToolSuccess;
  }
  if (arguments.dryRun) {
    if (!current) {
      board->CannotRead(current.error());
      return ToolCannotRead;
    }
    ChangeOutput shown(context.out, false);
    const Result<FileChanges> changes = WriteFileChanges(
        current->file.get(), board->ForumDataName(), source.file.get(), name, shown);
    shown.Finish();
    if (!changes) {
      // The Error names the file that could not be read.
      if (changes.error().what == board->ForumDataName()) {
        board->CannotRead(changes.error());
      } else {
        context.err.Write("quorbis restore: cannot read " + name + ": " +
                          SystemErrorText(changes.error().code) + "\n");
      }
      return ToolCannotRead;
    }
    context.out.Write(board->ForumDataName() + " would be restored from " + name + dryRun + "\n");
    return ToolSuccess;
  }
  status = board->Restore(source.file.get());
  if (status == ToolSuccess) {
    const BackupResult& kept = board->lastBackup();
    context.out.Write(board->ForumDataName() + " restored from " + name +
                      (kept.made() ? "; the file it replaced is now " + Printable(kept.name) : "") +
                      "\n");
  }
  return status;
}

}  // namespace quorbis
