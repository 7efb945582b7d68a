// The program: start-up, the forum list, the save at the end and the error
// trap. One object per run; main makes it with the real terminal, tests with
// an in-memory one and temporary directories.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "console/terminal.h"
#include "support/dos_names.h"
#include "support/file_ops.h"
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
  // `programPath`: the running program's file (its directory holds the
  // working copy); `arguments`: the command line after the program's name.
  Program(Terminal& terminal, std::string programPath, std::vector<std::string> arguments,
          DriveMap drives);

  // Runs start-up, the list and the shutdown; returns the exit status. The
  // last screen has been shown when it returns.
  int Run();

 private:
  int StartAndBrowse();
  // Start-up's deletion of an old working copy and the copy of the forum data
  // file; the exit status when that is refused.
  std::optional<int> MakeWorkingCopy(const std::string& workPath,
                                     const std::string& forumDataPath);
  int Refuse(int status, const std::string& message);
  int InvalidCommandLine();
  int Shutdown(bool changed, const std::string& workPath, const std::string& forumDataPath);
  int FatalErrorHandler(int number);

  Console console_;
  std::string programPath_;
  std::vector<std::string> arguments_;
  FileOperations files_;
  std::optional<LineEditor> lineEditor_;
  WorkFile workFile_;
  uint8_t inputAttribute_ = 15;
  bool saved_ = false;  // the forum data file was replaced
};

// The command tail: the arguments joined by single blanks, leading blanks
// removed, case and trailing blanks kept.
std::string CommandTail(const std::vector<std::string>& arguments);

}  // namespace quorbis
