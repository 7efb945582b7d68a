#include "startup/program.h"

#include <new>

#include "browser/forum_list.h"
#include "browser/list_header.h"
#include "console/pc_palette.h"
#include "console/screen_primitives.h"
#include "editor/forum_session.h"
#include "editor/prompt_lines.h"
#include "startup/config_file.h"
#include "support/fatal_error.h"
#include "support/safe_replace.h"
#include "support/text.h"

namespace quorbis {

namespace {

constexpr int IllegalFunctionCall = 5;
constexpr int OutOfMemory = 7;
constexpr int PathNotFound = 76;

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
                 DriveMap drives)
    : console_(terminal),
      programPath_(std::move(programPath)),
      arguments_(std::move(arguments)),
      files_(std::move(drives)) {}

int Program::Run() {
  int status;
  try {
    status = StartAndBrowse();
  } catch (const FatalError& failure) {
    status = FatalErrorHandler(failure.number());
  } catch (const std::bad_alloc&) {
    status = FatalErrorHandler(OutOfMemory);
  }
  console_.Present();
  return status;
}

int Program::StartAndBrowse() {
  Screen& screen = console_.screen();

  const int slash = RINSTR(programPath_, "/");
  if (slash == 0) throw FatalError(IllegalFunctionCall);
  const std::string programDir = programPath_.substr(0, static_cast<size_t>(slash - 1));

  inputAttribute_ = MakeAttribute(White, Black);

  const std::string tail = CommandTail(arguments_);
  const std::string bbsDir = files_.DirExists(tail) ? tail : programDir;
  const std::string configPath = bbsDir + "/VIVEDI.CNF";

  lineEditor_.emplace(console_, DetectMultitasker() != 0);

  ShowTitleBar(screen);

  if (!files_.DirExists(bbsDir) || !files_.FileExists(configPath)) return InvalidCommandLine();

  ForumConfig config;
  const std::optional<std::string> hostConfig = files_.Resolve(configPath);
  switch (hostConfig ? ReadConfigFile(*hostConfig, config) : ConfigReadResult::Unreadable) {
    case ConfigReadResult::Read: break;
    case ConfigReadResult::Unreadable:
      return Refuse(ExitStartupRefused, "Cannot Read " + configPath + " (Configuration) File!");
    case ConfigReadResult::TooShort:
      return Refuse(ExitStartupRefused, "Incomplete " + configPath + " (Configuration) File!");
  }
  // The list always starts with forum 1, so a board without forums ends here.
  if (config.forumCount == 0) {
    return Refuse(ExitStartupRefused, "No Forums Configured In " + configPath + "!");
  }

  const std::string forumDataPath = BuildForumDataPath(config);
  const std::string workPath = programDir + "/TMPFORUM.DAT";
  files_.drives().InferFromBoard(files_.Resolve(bbsDir).value_or(bbsDir), config.directory);

  if (const std::optional<int> refused = MakeWorkingCopy(workPath, forumDataPath)) {
    return *refused;
  }

  ForumSession session(console_, *lineEditor_, files_, workFile_, config.forumCount);
  session.InputAttribute = inputAttribute_;
  ForumList list(session);
  list.ShowListHeader();

  const std::optional<std::string> hostWork = files_.Resolve(workPath);
  if (!hostWork) throw FatalError(PathNotFound);
  workFile_ = WorkFile::Open(*hostWork);
  // What the list's help screen shows of the run's files.
  session.paths = {files_.Resolve(bbsDir).value_or(bbsDir),
                   files_.Resolve(forumDataPath).value_or(forumDataPath), *hostWork};
  list.RunPageLoop();

  // The working copy stays open, and locked, until the save is over, so that
  // no other run can replace it in between.
  const int status = Shutdown(session.ChangedFlag, workPath, forumDataPath);
  try {
    workFile_.Close();
  } catch (const FatalError&) {
    // Once the forum data file holds the new content, a late failure of the
    // working copy no longer concerns it.
    if (!saved_) throw;
  }
  return status;
}

std::optional<int> Program::MakeWorkingCopy(const std::string& workPath,
                                            const std::string& forumDataPath) {
  // A working copy that another run of the program holds open is that run's
  // edits: it cannot be deleted, as on a system that keeps open files.
  int16_t fileErrorCode = 0;
  if (files_.FileExists(workPath)) {
    const std::optional<std::string> hostWork = files_.Resolve(workPath);
    const bool inUse = hostWork && WorkFile::IsLockedByAnother(*hostWork);
    // A configuration naming the working copy as the forum data file must
    // not have the forum data deleted as a left-over copy.
    const bool isForumData = files_.IsSameFile(workPath, forumDataPath);
    if (inUse || isForumData || files_.DeleteFile(workPath, fileErrorCode) != 0) {
      return Refuse(ExitStartupRefused,
                    "Cannot Delete " + workPath + " (Temporary Forum Data) File!");
    }
  }
  if (!files_.FileExists(forumDataPath)) {
    return Refuse(ExitStartupRefused, "Cannot Find " + forumDataPath + " (Forum Data) File!");
  }
  fileErrorCode = 0;
  if (files_.CopyFile(forumDataPath, workPath, fileErrorCode, &copiedForumData_) != 0) {
    return Refuse(ExitStartupRefused,
                  "Cannot Create " + workPath + " (Temporary Forum Data) File!");
  }
  return std::nullopt;
}

int Program::Shutdown(bool changed, const std::string& workPath,
                      const std::string& forumDataPath) {
  if (!changed) return ExitNormal;

  Screen& screen = console_.screen();
  screen.Locate(21, 1);
  ClearToEndOfScreen(screen);
  PrintPrompt(console_, "Save New FORUM.DAT? [Y/N], [Enter] = No : ", "Y");

  if (!AskYesNo()) return ExitNormal;

  const std::optional<std::string> hostWork = files_.Resolve(workPath);
  const std::optional<std::string> hostForumData = files_.Resolve(forumDataPath);
  if (hostForumData && !ReplaceAnywayIfChanged(*hostForumData)) {
    screen.LineEnd();
    ShowMessage(console_, "Your Changes Are Kept In " + workPath);
    return ExitNormal;
  }

  screen.SetColour(LightMagenta, Black);
  screen.LineEnd();
  screen.Print("Saving Changes...");

  // The working copy replaces the forum data file in one rename, so the file
  // is always either the old or the new content.
  ReplaceResult result{ReplaceOutcome::TargetRefused, 0};
  if (hostWork && hostForumData) result = ReplaceFileSafely(*hostWork, *hostForumData);
  switch (result.outcome) {
    case ReplaceOutcome::Replaced:
      saved_ = true;
      return ExitNormal;
    case ReplaceOutcome::TargetRefused:
      return Refuse(ExitSaveFailed,
                    "Cannot Delete " + forumDataPath + " (Original Forum Data) File!");
    case ReplaceOutcome::CopyFailed:
      return Refuse(ExitSaveFailed, "Cannot Copy " + workPath + " (Temporary Forum Data) File!");
  }
  return ExitSaveFailed;
}

bool Program::AskYesNo() {
  LineEditor& editor = *lineEditor_;
  editor.SetEditorStyle(" ", 0, 0, 0, 0);
  editor.SetEditorEntry(1, 1);
  editor.SetEditorKeys(1, 0);
  std::string answer = "N ";
  int16_t answerLength = 1;
  int16_t exitCode = 0;
  editor.Edit(answer, answerLength, ClassLetter, false, inputAttribute_, exitCode);
  return !answer.empty() && answer[0] == 'Y';
}

// Another node or a maintenance program may have rewritten the forum data
// file since it was copied; replacing it then would lose that change unless
// the sysop says so. A file that is gone is left to the replace to report.
bool Program::ReplaceAnywayIfChanged(const std::string& hostForumData) {
  if (CompareWithFingerprint(hostForumData, copiedForumData_) != FileComparison::Changed) {
    return true;
  }
  Screen& screen = console_.screen();
  screen.Locate(21, 1);
  ClearToEndOfScreen(screen);
  PrintPrompt(console_,
              "FORUM.DAT Was Changed By Another Program! Replace It? [Y/N], [Enter] = No : ",
              "Y");
  return AskYesNo();
}

int Program::Refuse(int status, const std::string& message) {
  console_.Beep();
  ShowMessage(console_, message);
  return status;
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

int Program::FatalErrorHandler(int number) {
  try {
    workFile_.Close();
  } catch (const FatalError&) {
    // The descriptor is released all the same; the failure being reported
    // is the one that brought us here.
  }
  Screen& screen = console_.screen();
  screen.SetColour(LightGrey, Black);
  screen.ClearScreen();
  ShowMessage(console_, "Fatal Error #" + IntToText(static_cast<int16_t>(number)));
  ShowMessage(console_, RuntimeErrorName(number));
  ShowMessage(console_, "Your Original FORUM.DAT File Is Unchanged.");
  ShowMessage(console_, "Exiting Program...");
  return ExitFatalError;
}

}  // namespace quorbis
