/*
 * Finds a board, locks it, reads its forum data and replaces that file, telling the user what went
 * wrong on the way. Locate makes the object. Saving an edit rests on Read with a fingerprint,
 * after which FinishEdit passes the bytes of data_ to Save; a restore goes through
 * ResolveForRestore and then Restore or Recreate. Both paths write to target_, so it must have
 * been resolved first. Report turns the result of a replacement into messages and a status, and
 * leaves lastBackup_ for BackupNote.
 */
#include "tools/tool_board.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "support/ascii_case.h"
#include "tools/change_lines.h"
#include "tools/message_text.h"

namespace quorbis {

std::optional<ToolBoard> ToolBoard::Locate(const ToolArguments& arguments, ToolContext& context) {
  ToolBoard board(context, SyntaxOf(arguments.command).name, context.drives);
  board.waitSeconds_ = arguments.waitSeconds.value_or(0);
  const std::string directory =
      arguments.board ? *arguments.board
                      : ChooseBoardDirectory(board.files_, context.programDir, std::string());
  // For messages only: the files are opened by the raw `directory`, since Printable may change the
  // spelling.
  const std::string shownConfig = Printable(directory + "/" + std::string(ConfigFileName));
  // As root, the board is read only once it is known whose it is.
  if (const std::optional<std::string> refused =
          board.account_.TakeBoardDirectory(board.files_, directory)) {
    board.RefuseAsRoot(*refused);
    return std::nullopt;
  }
  switch (OpenBoard(board.files_, directory, board.location_)) {
    case BoardOpening::Opened:
      // OpenBoard has just filled in location_, so this check cannot be made together with the one
      // on the directory. Both must pass before a board is returned.
      if (const std::optional<std::string> refused =
              board.account_.TakeForumData(board.files_, board.location_)) {
        board.RefuseAsRoot(*refused);
        return std::nullopt;
      }
      return board;
    case BoardOpening::NotABoard:
      // A directory given with --board is blamed by name; without one, the message names the
      // places that were searched.
      if (arguments.board && !board.files_.DirExists(directory)) {
        board.Say("the board directory " + Printable(directory) + " does not exist");
      } else if (arguments.board) {
        board.Say("there is no " + std::string(ConfigFileName) + " in " + Printable(directory) +
                  ", so it is no board directory");
      } else {
        board.Say("no board here: neither the program's directory (" +
                  Printable(context.programDir) + ") nor the current directory holds " +
                  std::string(ConfigFileName) + "; name the board directory with --board DIR");
      }
      break;
    case BoardOpening::ConfigUnreadable:
      board.Say("cannot read the configuration file " + shownConfig);
      break;
    case BoardOpening::ConfigIncomplete:
      board.Say("the configuration file " + shownConfig +
                " is incomplete: it ends before the forum count");
      break;
    case BoardOpening::NoForums: board.Say("no forums are configured in " + shownConfig); break;
  }
  return std::nullopt;
}

void ToolBoard::Say(const std::string& sentence) const {
  context_->err.Write("quorbis " + command_ + ": " + sentence + "\n");
}

void ToolBoard::RefuseAsRoot(const std::string& reason) const {
  Say("refused as root: " + Printable(reason) +
      "; fix the permissions or run the command as the board's account");
}

std::string ToolBoard::ForumDataName() const { return Printable(location_.forumDataPath); }

bool ToolBoard::Lock() {
  // The lock is taken on the open directory when there is one. Otherwise it goes by path: the
  // resolved one, or the configured one as it stands when it cannot be resolved.
  directory_ = OpenBoardDirectory(files_, location_);
  lock_ = directory_.ok()
              ? BoardLock::Take(directory_.get(), waitSeconds_)
              : BoardLock::Take(files_.Resolve(location_.directory).value_or(location_.directory),
                                waitSeconds_);
  if (lock_.held()) return true;
  // In the command's own words: the editor's lines speak of its working copy.
  if (lock_.outcome() == BoardLock::Outcome::HeldByAnother) {
    // A holder of 0 or less is not a process to name, so the message leaves it out.
    const std::string holder =
        lock_.holder() > 0 ? " (process " + std::to_string(lock_.holder()) + ")" : "";
    Say((waitSeconds_ > 0
             ? "the board is still being edited after " + Counted(waitSeconds_, "second", "seconds")
             : std::string("the board is being edited")) +
        holder + "; nothing was written");
  } else {
    Say("cannot lock the board (" + Printable(lock_.FailureCause()) + "); nothing was written");
  }
  return false;
}

void ToolBoard::CannotFind(int error) const {
  // The host's path is added in parentheses only where resolving changed it, so that the user sees
  // both the configured name and the place looked at.
  const std::optional<std::string> host = files_.Resolve(location_.forumDataPath);
  std::string where = ForumDataName();
  if (host && *host != location_.forumDataPath) where += " (" + Printable(*host) + ")";
  // A pipe, device or socket (ENODEV from the opening) is there, just not a file.
  if (error == ENODEV) {
    Say("the forum data file " + where + " is not a regular file");
  } else {
    Say("cannot find the forum data file " + where + ": " + std::strerror(error));
  }
}

bool ToolBoard::Resolve() {
  // The starting value makes a failure that sets no error read as a missing file.
  int error = ENOENT;
  target_ = ResolveForumData(files_, location_, error);
  if (!target_) CannotFind(error);
  return target_.has_value();
}

// A descriptor that is not ok means the failure has already been told; callers just return.
FileDescriptor ToolBoard::OpenData() {
  if (!Resolve()) return FileDescriptor();
  int error = 0;
  FileDescriptor file = target_->OpenForReading(dataInfo_, error);
  if (!file.ok()) CannotFind(error);
  return file;
}

void ToolBoard::CannotRead(int error) const {
  Say("cannot read the forum data file " + ForumDataName() + ": " + std::strerror(error));
}

// Save compares the file with read_, which is set only when `fingerprint` is true, so a caller
// that means to save must ask for it.
bool ToolBoard::Read(bool fingerprint) {
  FileDescriptor file = OpenData();
  if (!file.ok()) return false;
  // The status OpenData got on opening the file; the fingerprint joins it to the checksum of the
  // bytes read.
  const struct stat info = dataInfo_;
  ContentChecksum checksum;
  if (const int error = data_.Read(std::move(file), location_.config.forumCount,
                                   fingerprint ? &checksum : nullptr)) {
    CannotRead(error);
    return false;
  }
  // Left by a save killed on its way (removed, or finished into the
  // backups); only the holder of the lock may take them for left-overs.
  if (lock_.held()) target_->RemoveLeftovers(context_->backups);
  if (fingerprint) read_ = FingerprintOf(info, checksum.value());
  return true;
}

// Needs an earlier Read with a fingerprint: target_, read_ and data_ all come from there. Only an
// unchanged file gets past the switch.
int ToolBoard::Save(std::string_view bytes) {
  // Another node or a maintenance program may have rewritten the file since
  // it was read: replacing it now would lose that change. A time stamp
  // alone is no change.
  switch (CompareWithFingerprint(target_->directory(), target_->name(), read_)) {
    case FileComparison::Same: break;
    case FileComparison::Changed:
      Say(ForumDataName() +
          " was changed by another program since it was read; nothing was written");
      return ToolRefused;
    case FileComparison::Missing:
      Say(ForumDataName() + " was removed or replaced since it was read; nothing was written");
      return ToolRefused;
  }
  // The bytes past the board's records, as they were read.
  return Report(
      ReplaceFromBytesAndRest(bytes, data_.source(), data_.restFrom(), *target_, context_->backups),
      "the new forum data");
}

// No changes is tested first, so such an edit neither rewrites the file nor makes a backup, dry
// run or not.
int ToolBoard::FinishEdit(int64_t changes, int64_t forums, bool dryRun) {
  const std::string summary = ChangeCount(changes, forums);
  if (changes == 0) {
    context_->out.Write(summary + "\n");
    return ToolSuccess;
  }
  if (dryRun) {
    context_->out.Write(summary + " (a dry run: nothing was written)\n");
    return ToolSuccess;
  }
  // The summary is printed only once the save has succeeded; on failure Save has already said why.
  const int status = Save(data_.bytes());
  if (status == ToolSuccess) {
    context_->out.Write(summary + " saved to " + ForumDataName() + BackupNote() + "\n");
  }
  return status;
}

bool ToolBoard::ResolveForRestore(int number) {
  const std::optional<std::string> host = files_.Resolve(location_.forumDataPath);
  int error = ENOENT;
  if (host) target_ = ReplaceTarget::Resolve(*host, error, true);
  if (!target_) {
    CannotFind(error);
    return false;
  }
  struct stat entry {};
  const auto present = [&](const std::string& name) {
    // Links are not followed, so a symbolic link counts as present even when it leads nowhere.
    return ::fstatat(target_->directory(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
  };
  const std::string& name = target_->name();
  std::string lower = name;
  for (char& c : lower) c = LowerAscii(c);
  // Covers a missing file whose backup has its name in lower case. With FORUMS.DAT configured and
  // just the backup of forums.dat there, the target becomes forums.dat in the same directory. If
  // the file itself or a backup in the configured spelling exists, the name is kept.
  if (!present(name) && !present(BackupName(name, number)) && present(BackupName(lower, number))) {
    // `name` may refer into the target_ replaced here, so it must not be read after this; `lower`
    // is a copy.
    target_ = ReplaceTarget::Resolve(DirectoryOf(target_->path()) + "/" + lower, error, true);
    if (!target_) {
      CannotFind(error);
      return false;
    }
  }
  // Left by a save killed on the way; the caller holds the lock.
  target_->RemoveLeftovers(context_->backups);
  return true;
}

// `backup` is an open descriptor, not the backup's number that ResolveForRestore takes.
int ToolBoard::Restore(int backup) {
  return Report(ReplaceFromDescriptor(backup, *target_, {}, context_->backups), "the backup");
}

int ToolBoard::Recreate(int backup, const struct stat& info) {
  // The failure below returns before Report sets lastBackup_; cleared here, it cannot make
  // BackupNote name the backup of an earlier save.
  lastBackup_ = BackupResult();
  const ReplaceResult result = CreateFromDescriptor(backup, *target_, info);
  // Told here because Report would say the file "is unchanged", which does not fit one that is
  // missing. Report then sees a success only and adds its warnings.
  if (result.outcome != ReplaceOutcome::Replaced) {
    Say("cannot make " + ForumDataName() + " again: " + Printable(result.Cause()) +
        "; nothing was written");
    return ToolRefused;
  }
  return Report(result, "the backup");
}

// Empty when no backup was made, so that callers can append it without asking.
std::string ToolBoard::BackupNote() const {
  if (!lastBackup_.made()) return {};
  return " (the file it replaced is kept as " + Printable(lastBackup_.name) + ")";
}

int ToolBoard::Report(const ReplaceResult& result, const std::string& what) {
  lastBackup_ = result.backup;
  switch (result.outcome) {
    case ReplaceOutcome::Replaced: break;
    case ReplaceOutcome::TargetRefused:
      Say("cannot replace " + ForumDataName() + ": " + Printable(result.Cause()) +
          "; it is unchanged");
      return ToolRefused;
    case ReplaceOutcome::CopyFailed:
    case ReplaceOutcome::Stopped:
      Say("cannot write " + what + " beside " + ForumDataName() + ": " + Printable(result.Cause()) +
          "; it is unchanged");
      return ToolRefused;
  }
  // From here on the new file is in place. What follows are warnings, and the status stays
  // ToolSuccess.
  std::string lost;
  if (!result.ownerKept) lost = "owner";
  // The comma goes in only after an earlier entry: owner and mode lost give "owner, mode", mode
  // alone gives "mode".
  if (!result.groupKept) lost += std::string(lost.empty() ? "" : ", ") + "group";
  if (!result.modeKept) lost += std::string(lost.empty() ? "" : ", ") + "mode";
  if (!lost.empty()) {
    Say("saved, but the " + lost + " of " + ForumDataName() + " could not be kept");
  }
  // A backup that could not be made stops no save; the sysop is told.
  if (result.backup.outcome == BackupResult::Outcome::Failed) {
    Say("saved, but the backup " + Printable(result.backup.name) +
        " could not be made: " + Printable(result.backup.Cause()));
  }
  // The content is replaced, but until the directory is flushed a crash may undo the change of its
  // entry.
  if (result.flushError != 0) {
    Say("saved, but the directory of " + ForumDataName() +
        " could not be flushed to disk: " + std::strerror(result.flushError));
  }
  return ToolSuccess;
}

}  // namespace quorbis
