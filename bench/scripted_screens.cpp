// quorbis_screens BOARD-DIRECTORY OUTPUT: runs the program on an in-memory
// terminal over a board (the demo board) through a fixed key script and
// writes the screens before and after each step of it, for the screen-bytes
// benchmarks (the writer, the curses peer and the encoding search).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>

#include "bench_tool.h"
#include "common/recording_terminal.h"
#include "screen_dump.h"
#include "startup/program.h"
#include "support/dos_names.h"

namespace quorbis::bench {
namespace {

struct Step {
  std::string_view name;  // empty: not a transition of the table
  std::string_view keys;
};

// From the first page of the list through every display, a typed command,
// the edit dialog and back. Each key is one key wait.
constexpr Step kScript[] = {
    {"Enter: next page", "\r"},
    {"Enter: next page again", "\r"},
    {"TAB: display 1 to 2", "\t"},
    {"TAB: display 2 to 3", "\t"},
    {"TAB: display 3 to 4", "\t"},
    {"TAB: display 4 to 5", "\t"},
    {"TAB: display 5 to 6", "\t"},
    {"TAB: display 6 to 1", "\t"},
    {"one typed character", "1"},
    {"Backspace", "\b"},
    {"", "P"},
    {"P Enter: previous page", "\r"},
    {"", "2"},
    {"edit dialog opens", "\r"},
    {"item letter typed", "A"},
    {"value prompt", "\r"},
    {"value typed", "Y"},
    {"value entered: back to the list", "\r"},
    {"", "Q"},
    {"Q Enter: the save question", "\r"},
};

int Main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorbis_screens BOARD-DIRECTORY OUTPUT\n");
    return 2;
  }
  const std::filesystem::path board = std::filesystem::absolute(argv[1]);
  // The working copy goes beside the program: a directory of our own.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quorbis-screens-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a directory");
  struct RemovedAtEnd {
    std::filesystem::path path;
    ~RemovedAtEnd() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } programDir{pattern};

  testing::RecordingTerminal terminal;  // keeps the screen of every key wait
  for (const Step& step : kScript) terminal.Type(step.keys);
  terminal.Type("N\r");  // the board is left as it was
  Program program(terminal, (programDir.path / "quorbis").string(), {board.string()}, DriveMap{});
  const int status = program.Run();
  if (status != 0) {
    std::fprintf(stderr, "quorbis_screens: the run ended with status %d\n", status);
    return 1;
  }

  const std::vector<Screen>& screens = terminal.screens();
  std::vector<ScreenTransition> transitions;
  transitions.push_back({"first frame", std::nullopt, screens.at(0)});
  size_t wait = 0;
  for (const Step& step : kScript) {
    size_t next = wait + step.keys.size();
    if (!step.name.empty()) {
      transitions.push_back({std::string(step.name), screens.at(wait), screens.at(next)});
    }
    wait = next;
  }
  std::ofstream out(argv[2]);
  WriteTransitions(out, transitions);
  out.close();
  if (!out) {
    std::fprintf(stderr, "quorbis_screens: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace quorbis::bench

int main(int argc, char** argv) {
  return quorbis::bench::RunTool("quorbis_screens", quorbis::bench::Main, argc, argv);
}
