/*
 * Carries a command through its work on one board: finding it, locking it, reading its forum
 * records, and saving or restoring the forum data file. The session does the work on the files,
 * while the methods here order its calls and turn each failure into a sentence on the error stream
 * and a false, empty or exit status result. Read fills data_ and can leave a fingerprint in the
 * session, which Save has compared with the file before it writes. Save, Restore and Recreate hand
 * a finished save to Report, which records its backup for BackupNote.
 */
#include "tools/board/tool_board.h"

#include <sys/stat.h>

#include <cerrno>

#include "support/error_text.h"
#include "tools/formats/change_lines.h"
#include "tools/formats/message_text.h"

namespace quorbis {

std::optional<ToolBoard> ToolBoard::Locate(const BoardRequest& request, ToolContext& context) {
  ToolBoard board(context, request.command);
  board.waitSeconds_ = request.waitSeconds;
  const std::string directory =
      request.directory
          ? *request.directory
          : ChooseBoardDirectory(board.session_.files(), context.programDir, std::string());
  const std::string shownConfig = Printable(directory + "/" + std::string(ConfigFileName));
  const Result<void> opened = board.session_.Open(directory);
  if (opened) {
    // A configuration that reads well but counts no forums is refused as well, so a board returned
    // from here has at least one.
    if (board.forumCount() > 0) return board;
    board.Say("no forums are configured in " + shownConfig);
    return std::nullopt;
  }
  switch (opened.code()) {
    case EPERM: board.RefuseAsRoot(opened.error().what); break;
    case ENOENT:  // no board
      // ENOENT alone does not tell a mistyped directory from one without a configuration file, so
      // the directory given is looked up again to choose the sentence.
      if (request.directory && !board.files().DirExists(directory)) {
        board.Say("the board directory " + Printable(directory) + " does not exist");
      } else if (request.directory) {
        board.Say("there is no " + std::string(ConfigFileName) + " in " + Printable(directory) +
                  ", so it is no board directory");
      } else {
        board.Say("no board here: neither the program's directory (" +
                  Printable(context.programDir) + ") nor the current directory holds " +
                  std::string(ConfigFileName) + "; name the board directory with --board DIR");
      }
      break;
    // An error without an errno: there is no system text to show, so the sentence gives the cause
    // itself.
    case 0:
      board.Say("the configuration file " + shownConfig +
                " is incomplete: it ends before the forum count");
      break;
    default: board.Say("cannot read the configuration file " + shownConfig); break;
  }
  return std::nullopt;
}

// Writes the sentence as it stands, so names and causes from outside the program must go through
// Printable before they get here.
void ToolBoard::Say(const std::string& sentence) const {
  context_->err.Write("quorbis " + command_ + ": " + sentence + "\n");
}

void ToolBoard::RefuseAsRoot(const std::string& reason) const {
  Say("refused as root: " + Printable(reason) +
      "; fix the permissions or run the command as the board's account");
}

std::string ToolBoard::ForumDataName() const { return Printable(location().forumDataPath); }

bool ToolBoard::Lock() {
  if (session_.Lock(waitSeconds_)) return true;
  const BoardLock& lock = session_.lock();
  // In the command's own words: the editor's lines speak of its working copy.
  if (lock.outcome() == BoardLock::Outcome::HeldByAnother) {
    // A holder that is not above 0 is left out. After a wait of 5 seconds with holder 812 the line
    // reads "the board is still being edited after 5 seconds (process 812); nothing was written".
    const std::string holder =
        lock.holder() > 0 ? " (process " + std::to_string(lock.holder()) + ")" : "";
    Say((waitSeconds_ > 0
             ? "the board is still being edited after " + Counted(waitSeconds_, "second", "seconds")
             : std::string("the board is being edited")) +
        holder + "; nothing was written");
  } else {
    Say("cannot lock the board (" + Printable(lock.FailureCause()) + "); nothing was written");
  }
  return false;
}

void ToolBoard::CannotFind(const Error& error) const {
  const std::optional<std::string> host = files().Resolve(location().forumDataPath);
  std::string where = ForumDataName();
  // The host's path is added only where the name resolves to something spelled differently, so
  // that a wrong drive mapping or link shows in the message.
  if (host && *host != location().forumDataPath) where += " (" + Printable(*host) + ")";
  // A pipe, device or socket (ENODEV from the opening) is there, just not a file.
  if (error.code == ENODEV) {
    Say("the forum data file " + where + " is not a regular file");
  } else {
    Say("cannot find the forum data file " + where + ": " + SystemErrorText(error.code));
  }
}

bool ToolBoard::Resolve() {
  const Result<void> resolved = session_.Resolve();
  if (!resolved) CannotFind(resolved.error());
  return resolved.ok();
}

FileDescriptor ToolBoard::OpenData() {
  Result<OpenedFile> opened = session_.OpenForReading();
  if (!opened) {
    CannotFind(opened.error());
    return FileDescriptor();
  }
  // Set only once the file is open; after a failure it keeps its earlier value.
  dataInfo_ = opened->info;
  return std::move(opened->file);
}

void ToolBoard::CannotRead(const Error& error) const {
  Say("cannot read the forum data file " + ForumDataName() + ": " + SystemErrorText(error.code));
}

bool ToolBoard::Read(bool fingerprint) {
  FileDescriptor file = OpenData();
  if (!file.ok()) return false;
  // This status came with the opened file, before any record was read. Paired with the checksum of
  // the bytes read, it makes the fingerprint.
  const struct stat info = dataInfo_;
  ContentChecksum checksum;
  if (const Result<void> read =
          data_.Read(std::move(file), forumCount(), fingerprint ? &checksum : nullptr);
      !read) {
    CannotRead(read.error());
    return false;
  }
  session_.SweepLeftovers();
  // A command that goes on to Save must have read with `fingerprint` set, or the session gets
  // nothing from this read to compare the file with.
  if (fingerprint) session_.SetReadFingerprint(FingerprintOf(info, checksum.value()));
  return true;
}

int ToolBoard::Save(std::string_view bytes) {
  // Replacing a file changed since it was read would lose that change.
  switch (session_.ChangedMeanwhile()) {
    // Only this case leaves the switch and goes on to the save; the other two return with the file
    // untouched.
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
  return Report(session_.SaveFrom(bytes, data_.source(), data_.restFrom()), "the new forum data");
}

int ToolBoard::FinishEdit(int64_t changes, int64_t forums, bool dryRun) {
  const std::string summary = ChangeCount(changes, forums);
  // Tested before the dry run, so an edit without changes prints the bare count either way, and no
  // save or backup is made for it.
  if (changes == 0) {
    context_->out.Write(summary + "\n");
    return ToolSuccess;
  }
  if (dryRun) {
    context_->out.Write(summary + " (a dry run: nothing was written)\n");
    return ToolSuccess;
  }
  const int status = Save(data_.bytes());
  // The summary claims a save, so it waits for success; Save has already explained a failure.
  // BackupNote must also come after Save, which sets lastBackup_.
  if (status == ToolSuccess) {
    context_->out.Write(summary + " saved to " + ForumDataName() + BackupNote() + "\n");
  }
  return status;
}

bool ToolBoard::ResolveForRestore(int number) {
  if (const Result<void> resolved = session_.ResolveForRestore(number); !resolved) {
    CannotFind(resolved.error());
    return false;
  }
  // Left by a save killed on the way; swept only under the lock, which a
  // dry run does not take.
  session_.SweepLeftovers();
  return true;
}

int ToolBoard::Restore(int backup) {
  // A restore is a save: the file takes the time of the restore.
  return Report(session_.SaveFrom(backup, {}, TimeStamp::Now), "the backup");
}

int ToolBoard::Recreate(int source, const struct stat* like) {
  // Cleared here because the failure below returns without reaching Report, and BackupNote would
  // otherwise name the backup of an earlier save.
  lastBackup_ = BackupResult();
  const SaveOutcome outcome = session_.Recreate(source, like, TimeStamp::Now);
  // Handled apart from Report, whose failure sentences end in "it is unchanged": here there was no
  // file to leave unchanged.
  if (!outcome.replaced()) {
    Say("cannot make " + ForumDataName() +
        " again: " + Printable(ReplaceCause(outcome.result.error())) + "; nothing was written");
    return ToolRefused;
  }
  return Report(outcome, "the backup");
}

std::string ToolBoard::BackupNote() const {
  if (!lastBackup_.made()) return {};
  return " (the file it replaced is kept as " + Printable(lastBackup_.name) + ")";
}

int ToolBoard::Report(const SaveOutcome& outcome, const std::string& what) {
  if (!outcome.replaced()) {
    lastBackup_ = BackupResult();
    const Error& error = outcome.result.error();
    const std::string cause = Printable(ReplaceCause(error));
    // A refusal by the target itself is told apart from a failure to write the new file beside it;
    // only the second sentence uses `what`.
    if (ReplaceFailureOf(error) == ReplaceFailure::TargetRefused) {
      Say("cannot replace " + ForumDataName() + ": " + cause + "; it is unchanged");
    } else {
      Say("cannot write " + what + " beside " + ForumDataName() + ": " + cause +
          "; it is unchanged");
    }
    return ToolRefused;
  }
  // The result may be dereferenced only because replaced() held above.
  const Replaced& result = *outcome.result;
  lastBackup_ = result.backup;
  if (!outcome.notKept.empty()) {
    // Indexed by the value of NotKept, so the words must stay in the order of its enumerators.
    static constexpr const char* Words[] = {"owner", "group", "mode"};
    std::string lost;
    for (const SaveOutcome::NotKept kept : outcome.notKept) {
      // The separator goes before every word but the first: owner and mode lost give "owner,
      // mode".
      lost += std::string(lost.empty() ? "" : ", ") + Words[static_cast<int>(kept)];
    }
    // From here on the new file is in place, so what went wrong is only told and the status stays
    // ToolSuccess.
    Say("saved, but the " + lost + " of " + ForumDataName() + " could not be kept");
  }
  // A backup that could not be made stops no save; the sysop is told.
  if (outcome.backupFailed()) {
    Say("saved, but the backup " + Printable(result.backup.name) +
        " could not be made: " + Printable(result.backup.Cause()));
  }
  if (outcome.flushError() != 0) {
    Say("saved, but the directory of " + ForumDataName() +
        " could not be flushed to disk: " + SystemErrorText(outcome.flushError()));
  }
  return ToolSuccess;
}

}  // namespace quorbis
