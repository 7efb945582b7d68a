// quorbis [BOARD-DIRECTORY]: edits the forum definitions of a board on the
// controlling terminal; quorbis COMMAND ...: one of the command-line tools.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/tty_terminal.h"
#include "record/board_location.h"
#include "startup/program.h"
#include "startup/version.h"
#include "support/backups.h"
#include "support/dos_names.h"
#include "support/file_ops.h"
#include "support/printable_text.h"
#include "tools/commands/run_tool.h"
#include "tools/commands/tool_help.h"

namespace {

// Exit statuses beside those of quorbis::Program::Run and 128 + a signal.
constexpr int ExitNoTerminal = 5;
constexpr int ExitUnexpected = 6;

// A line on standard error. Its texts may come from outside (TERM, a path,
// the environment): escaped, no control character reaches the terminal.
void Say(const std::string& text, const char* prefix = "quorbis: ") {
  std::fprintf(stderr, "%s%s\n", prefix, quorbis::Printable(text).c_str());
}

constexpr std::string_view Usage =
    "Usage: quorbis [BOARD-DIRECTORY | --board DIR]\n"
    "Edits the forum definitions of an ORV board on this terminal.\n"
    "\n"
    "BOARD-DIRECTORY is the directory that holds VIVEDI.CNF; without it the\n"
    "directory of the program itself is used when it holds one, else the\n"
    "current directory. The working copy TMPFORUM.DAT is made in the board\n"
    "directory. QUORBIS_DRIVE_C (and _D, ...) name the host directories that\n"
    "stand for the drives of the board's DOS paths.\n"
    "\n"
    "The first argument, when it begins with -, is an option (a directory whose\n"
    "name begins with - is given as ./-x):\n"
    "  --board DIR  the board directory, as DIR alone names it\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Commands (quorbis COMMAND --help tells more of each):\n";

// A refused command line: one line on stderr, the terminal untouched.
int RefuseCommandLine(const std::string& message) {
  std::fprintf(stderr, "quorbis: %s\n", message.c_str());
  return 1;
}

int Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The typo of a tool's name that the editor would otherwise take for a board
// directory, find none there nor beside the program, and answer with its
// invalid-command-line block: said on stderr instead, with the tool meant.
std::optional<std::string> MistypedTool(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const std::string& word = arguments[0];
  const std::string_view words[] = {word};
  if (quorbis::FindToolCommand(words)) return std::nullopt;  // the tool itself
  if (word.empty() || word.find_first_of("/\\") != std::string::npos) return std::nullopt;
  const std::optional<std::string_view> tool = quorbis::NearestToolName(word);
  if (!tool) return std::nullopt;
  const quorbis::FileOperations files(quorbis::DriveMap::FromEnvironment());
  const std::string program = quorbis::ProgramPath();
  const std::string programDir = program.substr(0, program.rfind('/'));
  if (files.DirExists(word) ||
      files.FileExists(programDir + "/" + std::string(quorbis::ConfigFileName))) {
    return std::nullopt;  // a board directory, or the program's own board
  }
  return "'" + quorbis::Printable(word) + "' is neither a board directory nor a command; did " +
         "you mean 'quorbis " + std::string(*tool) + "'?";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Only the first argument is examined: beginning with -, it is an option,
  // never a board directory.
  const bool option = !arguments.empty() && arguments[0].starts_with('-');
  if (option) {
    const std::string& given = arguments[0];
    if (given == "-h" || given == "--help") {
      return Print(std::string(Usage) + quorbis::CommandSummary());
    }
    if (given == "--version")
      return Print("quorbis " + std::string(quorbis::ProgramVersion) + "\n");
    if (given != "--board") {
      return RefuseCommandLine("unknown option '" + quorbis::Printable(given) +
                               "'; try 'quorbis --help'");
    }
    if (arguments.size() < 2) {
      return RefuseCommandLine("--board needs a directory; try 'quorbis --help'");
    }
    arguments.erase(arguments.begin());
  } else if (const std::optional<std::string> typo = MistypedTool(arguments)) {
    return RefuseCommandLine(*typo);
  }

  // Read once, here, for every save of the run. An invalid value is said on
  // the way out, under the last screen, where it stays to be read.
  const quorbis::BackupSetting backups = quorbis::BackupSetting::FromEnvironment();
  struct WarnOnExit {
    std::string text;
    ~WarnOnExit() {
      if (!text.empty()) Say(text);
    }
  } const backupWarning{backups.Warning()};
  WarnOnExit terminalNote;

  // The terminal lives inside the try block, so that it is given back before
  // anything is reported, on every way out.
  try {
    // The first argument names a tool only when it is exactly a tool's name.
    const std::vector<std::string_view> words(arguments.begin(), arguments.end());
    // After --board the words are the directory's, whatever they say.
    const std::optional<quorbis::ToolCommand> tool =
        option ? std::nullopt : quorbis::FindToolCommand(words);
    if (tool) {
      return quorbis::RunToolInProcess(*tool, std::span(words).subspan(1), backups.count,
                                       quorbis::ProgramVersion);
    }
    std::unique_ptr<quorbis::TtyTerminal> terminal = quorbis::TtyTerminal::Open();
    terminalNote.text = terminal->Note();
    quorbis::Program program(*terminal, quorbis::ProgramPath(), std::move(arguments),
                             quorbis::DriveMap::FromEnvironment(), backups.count);
    return program.Run();
  } catch (const quorbis::SignalExit& exit) {
    return 128 + exit.signal;
  } catch (const quorbis::TerminalUnavailable& error) {
    Say(error.what());
    if (!error.hint().empty()) Say(error.hint(), "");
    return ExitNoTerminal;
  } catch (const std::exception& error) {
    Say(error.what());
    return ExitUnexpected;
  } catch (...) {
    std::fprintf(stderr, "quorbis: unexpected failure\n");
    return ExitUnexpected;
  }
}
