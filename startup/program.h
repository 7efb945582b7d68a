// The program: start-up, the forum list, the save at the end and the error
// trap. One object per run; main makes it with the real terminal, tests with
// an in-memory one and temporary directories.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "console/terminal.h"
#include "editor/forum_session.h"
#include "record/board_session.h"
#include "startup/after_first_frame.h"
#include "support/backups.h"
#include "support/dos_names.h"
#include "support/fatal_error.h"
#include "support/posix_files.h"
#include "support/work_file.h"

namespace quorbis {

// Exit statuses of Run.
enum ExitStatus : int {
  ExitNormal = 0,              // quit, with or without a save
  ExitInvalidCommandLine = 1,  // no board directory with a configuration file
  ExitStartupRefused = 2,      // configuration unusable, working copy not made
  ExitSaveFailed = 3,          // the forum data file could not be replaced
  ExitFatalError = 4,          // a run-time failure ended the program
};

class Program {
 public:
  // `programPath`: the running program's file (its directory is the board
  // directory when no argument names one and it holds the configuration);
  // `arguments`: the command line after the program's name; `backups`: how
  // many numbered backups the save keeps (main reads QUORBIS_BACKUPS).
  Program(Terminal& terminal, std::string programPath, std::vector<std::string> arguments,
          DriveMap drives, int backups = DefaultBackupCount);

  // Runs start-up, the list and the shutdown; returns the exit status. The
  // last screen has been shown when it returns. A signal that ends the run
  // comes out as SignalExit, at any step, with the forum data file unchanged.
  int Run();

 private:
  int StartAndBrowse();
  // Finds the board in `directory` and reads its configuration; the exit
  // status when the board is refused.
  std::optional<int> FindBoard(const std::string& directory);
  // The board directory held open and its lock taken; the exit status when
  // that is refused.
  std::optional<int> LockBoard();
  // Start-up's removal of an old working copy, the opening of the forum data
  // file and its copy into the new working copy; the exit status when that
  // is refused.
  std::optional<int> MakeWorkingCopy(const std::string& forumDataPath);
  // Start-up's work once the first list is shown, in the background: the
  // last run's working copy is let go and the new one read back for its
  // fingerprint.
  void FinishStart();
  // The fingerprint of the forum data file as it was copied, into the board
  // session; a failed read of the copy is a run-time failure.
  void TakeCopiedFingerprint();
  int Refuse(int status, const std::vector<std::string>& lines);
  int InvalidCommandLine();
  int Shutdown(bool changed, const std::string& forumDataPath);
  // The save itself, once the sysop said Y (and Y to replace a changed file).
  int Save(const std::string& forumDataPath);
  int SaveFailed(const std::string& message, const SaveOutcome& outcome);
  void ShowNotesAfterSave(const SaveOutcome& outcome, const std::string& forumDataPath);
  void ShowWhereChangesAreKept();
  bool AskYesNo();  // the save question's answer field: true for Y
  bool ReplaceAnywayIfChanged();
  int FatalErrorHandler(RuntimeError error);
  StopCheck StopOnSignal() const;

  // First, so that the caller's IDs come back only after every file of the
  // board has been closed, and so that the board's lock is given up only
  // after the working copy.
  BoardSession board_;
  AfterFirstFrame terminal_;
  Console console_;
  std::string programPath_;
  std::vector<std::string> arguments_;
  LineEditor lineEditor_{console_};
  WorkFile workFile_;
  // The last run's working copy, its name removed: the kernel frees its
  // blocks when this is closed, after the first list is shown.
  FileDescriptor oldWorkingCopy_;
  // What the list and the editor share, made once the working copy is.
  std::optional<ForumSession> forums_;
  bool saved_ = false;  // the forum data file was replaced
};

// The command tail: the arguments joined by single blanks, leading blanks
// removed, case and trailing blanks kept.
std::string CommandTail(const std::vector<std::string>& arguments);

}  // namespace quorbis
