#include "startup/program.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <string_view>

#include "browser/forum_list.h"
#include "browser/list_header.h"
#include "console/host_text.h"
#include "console/pc_palette.h"
#include "console/screen_primitives.h"
#include "editor/forum_session.h"
#include "editor/input_fields.h"
#include "editor/prompt_lines.h"
#include "record/board_location.h"
#include "record/forum_record.h"
#include "support/error_text.h"
#include "support/fatal_error.h"
#include "support/file_info.h"
#include "support/safe_replace.h"
#include "support/text.h"

namespace quorbis {

namespace {

// A host text (a path, the system's words for an error) as the screen shows it.
std::string Shown(std::string_view hostText) { return HostTextOnScreen(hostText); }

// Why root will not work on a board, the paths in it shown as the screen shows them.
std::string RefusedAsRoot(const std::string& reason) {
  return "Refused As Root: " + Shown(reason) + ".";
}

}  // namespace

std::string CommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += arguments[i];
  }
  const size_t first = tail.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : tail.substr(first);
}

Program::Program(Terminal& terminal, std::string programPath, std::vector<std::string> arguments,
                 DriveMap drives, int backups)
    : board_(std::move(drives), backups),
      terminal_(terminal),
      console_(terminal_),
      programPath_(std::move(programPath)),
      arguments_(std::move(arguments)) {}

int Program::Run() {
  int status;
  try {
    status = StartAndBrowse();
  } catch (const FatalError& failure) {
    status = FatalErrorHandler(failure.error());
  } catch (const std::bad_alloc&) {
    status = FatalErrorHandler(RuntimeError::OutOfMemory);
  }
  console_.Present();
  return status;
}

int Program::StartAndBrowse() {
  Screen& screen = console_.screen();

  const std::optional<std::string> programDir = ProgramDirectory(programPath_);
  if (!programDir) throw FatalError(RuntimeError::IllegalFunctionCall);

  const std::string directory =
      ChooseBoardDirectory(board_.files(), *programDir, CommandTail(arguments_));

  ShowTitleBar(screen);
  console_.EndIfSignalled();

  if (const std::optional<int> refused = FindBoard(directory)) return *refused;
  const BoardLocation& location = board_.location();
  const std::string& forumDataPath = location.forumDataPath;
  console_.EndIfSignalled();

  if (const std::optional<int> refused = LockBoard()) return *refused;
  if (const std::optional<int> refused = MakeWorkingCopy(forumDataPath)) return *refused;
  terminal_.Then([this] { FinishStart(); });

  ForumSession& session =
      forums_.emplace(console_, lineEditor_, board_.files(), workFile_, location.config.forumCount);
  session.InputAttribute = MakeAttribute(White, Black);
  ForumList list(session);
  list.ShowListHeader();
  // What the list's help screen shows of the run's files.
  const FileOperations& files = board_.files();
  session.paths = {files.Resolve(location.directory).value_or(location.directory),
                   board_.resolved() ? board_.target().path() : forumDataPath,
                   files.Resolve(location.workPath).value_or(location.workPath)};
  list.RunPageLoop();

  // The working copy stays open until the save is over: the save copies
  // this very file, whatever has become of its name.
  const int status = Shutdown(session.ChangedFlag, forumDataPath);
  try {
    workFile_.Close();
  } catch (const FatalError&) {
    // Once the forum data file holds the new content, a late failure of the
    // working copy no longer concerns it.
    if (!saved_) throw;
  }
  return status;
}

std::optional<int> Program::FindBoard(const std::string& directory) {
  const Result<void> opened = board_.Open(directory);
  const BoardLocation& location = board_.location();
  const std::string cannotRead =
      "Cannot Read " + Shown(location.configPath) + " (Configuration) File!";
  if (opened) {
    // The list always starts with forum 1, so a board without forums ends here.
    if (location.config.forumCount > 0) return std::nullopt;
    return Refuse(ExitStartupRefused,
                  {"No Forums Configured In " + Shown(location.configPath) + "!"});
  }
  switch (opened.code()) {
    case EPERM: {
      // The root rule refuses the forum data file's way once the
      // configuration is read, before that the board directory's.
      const std::string& forumDataPath = location.forumDataPath;
      return Refuse(ExitStartupRefused,
                    {forumDataPath.empty() ? cannotRead
                                           : "Cannot Find " + forumDataPath + " (Forum Data) File!",
                     RefusedAsRoot(opened.error().what)});
    }
    case ENOENT: return InvalidCommandLine();  // no board
    case 0:
      return Refuse(ExitStartupRefused,
                    {"Incomplete " + Shown(location.configPath) + " (Configuration) File!"});
    default: return Refuse(ExitStartupRefused, {cannotRead});
  }
}

std::optional<int> Program::LockBoard() {
  const bool held = board_.Lock();
  console_.EndIfSignalled();
  if (held) return std::nullopt;
  std::vector<std::string> lines = board_.lock().RefusalLines(board_.location().workPath);
  for (std::string& line : lines) line = Shown(line);
  return Refuse(ExitStartupRefused, lines);
}

std::optional<int> Program::MakeWorkingCopy(const std::string& forumDataPath) {
  const std::string workName(WorkFileName);
  const std::string& workPath = board_.location().workPath;
  const int boardDirectory = board_.directory();

  // An old working copy, or whatever was planted under its name, goes; a
  // directory there is left for the create to fail on. The old copy's name
  // goes now, its blocks once the list is shown.
  const Result<struct stat> leftover = StatusOfEntry(boardDirectory, workName);
  if (leftover && !S_ISDIR(leftover->st_mode)) {
    const std::vector<std::string> cannotDelete{"Cannot Delete " + Shown(workPath) +
                                                " (Temporary Forum Data) File!"};
    // A configuration naming the working copy as the forum data file must
    // not have the forum data deleted as a left-over copy.
    if (board_.files().IsSameFile(workPath, forumDataPath)) {
      return Refuse(ExitStartupRefused, cannotDelete);
    }
    Result<FileDescriptor> old = WorkFile::TakeLeftover(boardDirectory, workName);
    if (!old) return Refuse(ExitStartupRefused, cannotDelete);
    oldWorkingCopy_ = std::move(*old);
  }
  console_.EndIfSignalled();

  // The forum data file is resolved once: the copy, the changed-meanwhile
  // test and the save all see the file found now.
  const std::vector<std::string> cannotFind{"Cannot Find " + forumDataPath + " (Forum Data) File!"};
  Result<OpenedFile> opened = board_.OpenForReading();
  if (!opened) return Refuse(ExitStartupRefused, cannotFind);
  const FileDescriptor source = std::move(opened->file);
  const struct stat sourceInfo = opened->info;
  board_.SweepLeftovers();
  console_.EndIfSignalled();

  const std::vector<std::string> cannotCreate{"Cannot Create " + Shown(workPath) +
                                              " (Temporary Forum Data) File!"};
  Result<WorkFile> made = WorkFile::Create(boardDirectory, workName, sourceInfo, RecordSize);
  if (!made) return Refuse(ExitStartupRefused, cannotCreate);
  workFile_ = std::move(*made);
  const Result<void> filled = workFile_.FillFrom(source.get(), sourceInfo, StopOnSignal());
  console_.EndIfSignalled();
  if (!filled) {
    // A partial copy is nobody's edits: it does not stay behind.
    workFile_.Discard();
    return Refuse(ExitStartupRefused, cannotCreate);
  }
  return std::nullopt;
}

void Program::FinishStart() { workFile_.FinishInBackground(std::move(oldWorkingCopy_)); }

void Program::TakeCopiedFingerprint() {
  const Result<FileFingerprint> copied = workFile_.CopiedFingerprint(StopOnSignal());
  console_.EndIfSignalled();
  if (!copied) throw FatalError(RuntimeErrorFromErrno(copied.code()));
  board_.SetReadFingerprint(*copied);
}

int Program::Shutdown(bool changed, const std::string& forumDataPath) {
  if (!changed) return ExitNormal;

  Screen& screen = console_.screen();
  ClearDialogueArea(screen);
  PrintPrompt(console_, "Save New FORUM.DAT? [Y/N], [Enter] = No : ", PromptScheme::Yellow);

  if (!AskYesNo()) return ExitNormal;

  // From the sysop's Y on, a signal that ends the run before the file is
  // replaced keeps the edits first.
  try {
    if (!ReplaceAnywayIfChanged()) {
      screen.LineEnd();
      ShowWhereChangesAreKept();
      return ExitNormal;
    }
    return Save(forumDataPath);
  } catch (const SignalExit&) {
    if (!saved_) ShowWhereChangesAreKept();
    throw;
  }
}

int Program::Save(const std::string& forumDataPath) {
  Screen& screen = console_.screen();
  screen.SetColour(LightMagenta, Black);
  screen.LineEnd();
  screen.Print("Saving Changes...");
  // Shown now, not at the next key wait: on a slow disk the flush takes a
  // while, and the sysop should see that the save is under way.
  console_.Present();

  // The held working copy replaces the forum data file in one rename, so the
  // file is always either the old or the new content.
  const SaveOutcome outcome = board_.SaveFrom(workFile_.descriptor(), StopOnSignal());
  if (outcome.replaced()) {
    saved_ = true;
    ShowNotesAfterSave(outcome, forumDataPath);
    return ExitNormal;
  }
  switch (ReplaceFailureOf(outcome.result.error())) {
    case ReplaceFailure::TargetRefused:
      return SaveFailed("Cannot Delete " + forumDataPath + " (Original Forum Data) File!", outcome);
    case ReplaceFailure::Stopped: console_.EndIfSignalled(); [[fallthrough]];
    case ReplaceFailure::CopyFailed: break;
  }
  return SaveFailed(
      "Cannot Copy " + Shown(board_.location().workPath) + " (Temporary Forum Data) File!",
      outcome);
}

// The step's message, the cause in words, and where the edits are.
int Program::SaveFailed(const std::string& message, const SaveOutcome& outcome) {
  console_.Beep();
  ShowMessage(console_, message);
  ShowMessage(console_, Shown(ReplaceCause(outcome.result.error())));
  ShowWhereChangesAreKept();
  return ExitSaveFailed;
}

void Program::ShowNotesAfterSave(const SaveOutcome& outcome, const std::string& forumDataPath) {
  Screen& screen = console_.screen();
  const Replaced& result = *outcome.result;
  const bool nameLost = !workFile_.NameLeadsHere();
  static constexpr const char* Words[] = {"Owner", "Group", "Mode"};
  std::vector<std::string> lost;
  for (const SaveOutcome::NotKept kept : outcome.notKept) {
    lost.emplace_back(Words[static_cast<int>(kept)]);
  }
  const bool noBackup = outcome.backupFailed();
  const bool notFlushed = outcome.flushError() != 0;
  if (!nameLost && lost.empty() && !noBackup && !notFlushed) return;
  screen.LineEnd();
  if (nameLost) {
    ShowMessage(console_, std::string(WorkFileName) +
                              " Was Removed Or Replaced; Your Changes Were Saved From Memory.");
  }
  if (!lost.empty()) {
    std::string what = lost[0];
    for (size_t i = 1; i < lost.size(); ++i) {
      what += (i + 1 == lost.size() ? " And " : ", ") + lost[i];
    }
    ShowMessage(console_,
                "Saved, But The " + what + " Of " + forumDataPath + " Could Not Be Kept.");
  }
  if (noBackup) {
    ShowMessage(console_, "Backup " + Shown(result.backup.name) + " Could Not Be Made (" +
                              Shown(result.backup.Cause()) + "); " + forumDataPath + " Was Saved.");
  }
  if (notFlushed) {
    ShowMessage(console_, "Saved, But The Directory Of " + forumDataPath +
                              " Could Not Be Flushed (" +
                              Shown(SystemErrorText(result.flushError)) + ").");
  }
}

// "Your Changes Are Kept In <path>": a copy of the held working copy made
// for good (TMPFORUM.SAV, ...), as the next start-up makes the working copy
// afresh. When every kept name is taken, or the copy cannot be made, a line
// says so and the working copy is named while its name still leads to it.
void Program::ShowWhereChangesAreKept() {
  const Result<std::string> kept = workFile_.KeepCopy();
  if (kept) {
    ShowMessage(console_,
                "Your Changes Are Kept In " + Shown(board_.location().directory + "/" + *kept));
    return;
  }
  const int error = kept.code();
  const std::string why = error == EEXIST ? std::string("TMPFORUM.SAV To TMPFORUM.S99 All Exist")
                                          : Shown(SystemErrorText(error));
  if (!workFile_.NameLeadsHere()) {
    ShowMessage(console_, "Your Changes Could Not Be Kept: " + why);
    return;
  }
  ShowMessage(console_, error == EEXIST ? why + "." : "Cannot Create TMPFORUM.SAV: " + why);
  ShowMessage(console_, "Your Changes Are Kept In " + Shown(board_.location().workPath));
}

bool Program::AskYesNo() {
  return lineEditor_.Edit("N", YesNoField, forums_->InputAttribute).text.starts_with('Y');
}

// Another node or a maintenance program may have rewritten the forum data
// file since it was copied; replacing it then would lose that change unless
// the sysop says so. A time stamp alone is no change, and a file that is gone
// is left to the replace to report.
bool Program::ReplaceAnywayIfChanged() {
  // Read once the list was shown, or before the first edit at the latest.
  TakeCopiedFingerprint();
  const FileComparison now = board_.ChangedMeanwhile(StopOnSignal());
  console_.EndIfSignalled();
  if (now != FileComparison::Changed) return true;
  Screen& screen = console_.screen();
  ClearDialogueArea(screen);
  PrintPrompt(console_,
              "FORUM.DAT Was Changed By Another Program! Replace It? [Y/N], [Enter] = No : ",
              PromptScheme::Yellow);
  return AskYesNo();
}

int Program::Refuse(int status, const std::vector<std::string>& lines) {
  console_.Beep();
  for (const std::string& line : lines) ShowMessage(console_, line);
  return status;
}

StopCheck Program::StopOnSignal() const {
  return [this] { return console_.SignalPending(); };
}

int Program::InvalidCommandLine() {
  console_.Beep();
  Screen& screen = console_.screen();
  ShowMessage(console_, "Invalid Command Line!");
  screen.LineEnd();
  ShowMessage(console_, "Example : quorbis c:\\orv");
  screen.LineEnd();
  ShowMessage(console_,
              "Path To VIVEDI.CNF Must Be On Command Line Or Run Program From ORV Directory.");
  return ExitInvalidCommandLine;
}

int Program::FatalErrorHandler(RuntimeError error) {
  try {
    workFile_.Close();
  } catch (const FatalError&) {
    // The descriptor is released all the same; the failure being reported
    // is the one that brought us here.
  }
  Screen& screen = console_.screen();
  screen.SetColour(LightGrey, Black);
  screen.ClearScreen();
  ShowMessage(console_, "Fatal Error #" + std::to_string(static_cast<int16_t>(error)));
  ShowMessage(console_, RuntimeErrorName(error));
  ShowMessage(console_, "Your Original FORUM.DAT File Is Unchanged.");
  ShowMessage(console_, "Exiting Program...");
  return ExitFatalError;
}

}  // namespace quorbis
