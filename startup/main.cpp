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
#include "startup/program.h"
#include "startup/version.h"
#include "support/backups.h"
#include "support/dos_names.h"
#include "support/file_ops.h"
#include "support/printable_text.h"
#include "tools/run_tool.h"
#include "tools/tool_help.h"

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
    "Usage: quorbis [BOARD-DIRECTORY]\n"
    "Edits the forum definitions of an ORV board on this terminal.\n"
    "\n"
    "BOARD-DIRECTORY is the directory that holds VIVEDI.CNF; without it the\n"
    "directory of the program itself is used when it holds one, else the\n"
    "current directory. The working copy TMPFORUM.DAT is made in the board\n"
    "directory. QUORBIS_DRIVE_C (and _D, ...) name the host directories that\n"
    "stand for the drives of the board's DOS paths.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Commands (quorbis COMMAND --help tells more of each):\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
    const std::string text = arguments[0] == "--help"
                                 ? std::string(Usage) + quorbis::CommandSummary()
                                 : "quorbis " + std::string(quorbis::ProgramVersion) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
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
    if (const std::optional<quorbis::ToolCommand> tool = quorbis::FindToolCommand(words)) {
      return quorbis::RunToolInProcess(*tool, std::span(words).subspan(1), backups.count);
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
