// quorbis_screen_bytes SCREENS TERM [SECONDS]: for each transition of a
// screen dump on terminal type TERM (its terminfo entry, a UTF-8 locale,
// 80x25): the bytes the frame writer sends, the shortest encoding the search
// finds from where the writer left the terminal, a lower bound, and the CPU
// time of the writer's update. Every encoding is checked on an emulated
// terminal. One line of JSON per transition.
//
// quorbis_screen_bytes SCREENS TERM --show NAME: the writer's bytes and the
// best found for one transition, made readable.
//
// quorbis_screen_bytes SCREENS TERM --rows N: the writer's bytes alone for
// each transition on a terminal of N rows (24: a window of the screen), and
// for two more made from the second page of the list: a line put on row 25,
// which moves the window of a 24-row terminal to rows 2-25, and taken away.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_tool.h"
#include "best_encoding.h"
#include "common/terminal_emulator.h"
#include "console/frame_writer.h"
#include "console/terminal_looks.h"
#include "console/terminfo_controls.h"
#include "screen_dump.h"
#include "support/utf8.h"

namespace quorbis::bench {
namespace {

using testing::TerminalEmulator;

// The cells where the emulated terminal does not show `screen` from its row
// `first` on as the writer means it: the glyph, and the look (on a blank
// only what shows on one; the cell under a visible cursor exactly), and the
// cursor's place.
int Mismatches(const TerminalEmulator& terminal, const Screen& screen,
               const TerminalControls& controls, const std::array<std::string, 256>& glyphs,
               int first = 1) {
  const TerminalLooks looks(controls);
  int wrong = 0;
  const bool visible = screen.cursorShape().visible;
  const int rows = std::min(terminal.rows(), Screen::Rows + 1 - first);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < Screen::Columns; ++column) {
      const Cell& cell = screen.At(first + row, column + 1);
      const Look& look = looks.LookOf(cell.attribute);
      const TerminalEmulator::Cell& shown = terminal.At(row, column);
      const std::string& bytes = glyphs[cell.character];
      char32_t glyph = 0;
      DecodeUtf8(bytes, 0, glyph);  // each glyph is one character
      const bool underCursor =
          visible && row == screen.row() - first && column == screen.column() - 1;
      bool same = shown.glyph == glyph && shown.background == look.background &&
                  shown.blink == look.blink && shown.reverse == look.reverse;
      if ((bytes != " " || underCursor || look.reverse) &&
          (shown.foreground != look.foreground || shown.bold != look.bold)) {
        same = false;
      }
      wrong += !same;
    }
  }
  if (visible &&
      (terminal.row() != screen.row() - first || terminal.column() != screen.column() - 1)) {
    ++wrong;
  }
  return wrong + static_cast<int>(terminal.errors().size()) + terminal.scrolls();
}

// The writer's bytes on a terminal of `rows` rows, each encoding checked on
// an emulated terminal of that size.
int WindowMain(const std::vector<ScreenTransition>& scripted, const TerminalControls& controls,
               const std::array<std::string, 256>& glyphs, const TerminalEmulator::Options& options,
               int rows) {
  std::vector<ScreenTransition> transitions = scripted;
  auto page = std::find_if(scripted.begin(), scripted.end(),
                           [](const ScreenTransition& t) { return t.name == "Enter: next page"; });
  if (page == scripted.end()) throw std::runtime_error("no transition \"Enter: next page\"");
  Screen bottomLine = page->after;
  bottomLine.WriteDirect("Press [Any Key] To Continue ", Screen::Rows, 1, 0x0E);
  bottomLine.Locate(Screen::Rows, 29);
  transitions.push_back({"a line on row 25", page->after, bottomLine});
  transitions.push_back({"row 25 blank again", bottomLine, page->after});

  bool allRight = true;
  for (const ScreenTransition& transition : transitions) {
    FrameWriter writer(controls, glyphs, rows, Screen::Columns);
    TerminalEmulator terminal(rows, Screen::Columns, options);
    if (transition.before) terminal.Feed(writer.Update(*transition.before));
    const std::string sent = writer.Update(transition.after);
    terminal.Feed(sent);
    const int wrong = Mismatches(terminal, transition.after, controls, glyphs, writer.firstRow());
    allRight = allRight && wrong == 0;
    std::printf("{\"name\": %s, \"bytes\": %zu, \"first_row\": %d, \"wrong\": %d}\n",
                JsonQuoted(transition.name).c_str(), sent.size(), writer.firstRow(), wrong);
  }
  return allRight ? 0 : 1;
}

int Main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr,
                 "usage: quorbis_screen_bytes SCREENS TERM [SECONDS | --show NAME | --rows N]\n");
    return 2;
  }
  const bool show = argc == 5 && std::strcmp(argv[3], "--show") == 0;
  const bool window = argc == 5 && std::strcmp(argv[3], "--rows") == 0;
  const double seconds = argc == 4 ? std::stod(argv[3]) : 0.3;
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) throw std::runtime_error("no C.UTF-8 locale");
  std::optional<TerminalControls> controls = ControlsOfTerminalType(argv[2]);
  if (!controls) throw std::runtime_error(std::string("unknown terminal type ") + argv[2]);
  auto singleWidth = [](char32_t glyph) { return wcwidth(static_cast<wchar_t>(glyph)) == 1; };
  const std::array<std::string, 256> glyphs = GlyphBytes(true, singleWidth);
  const TerminalEmulator::Options options{controls->autoMargins, controls->eatNewline,
                                          controls->backgroundErase};
  const std::vector<ScreenTransition> transitions = ReadTransitionsFile(argv[1]);
  if (window) {
    const int rows = std::stoi(argv[4]);
    if (rows < Screen::Rows - 1) throw std::runtime_error("a terminal of fewer than 24 rows");
    return WindowMain(transitions, *controls, glyphs, options, rows);
  }

  // One writer that has drawn every screen once, for the times: what it
  // formats on first use is formatted then, as in a run.
  FrameWriter warm(*controls, glyphs, Screen::Rows, Screen::Columns);
  for (const ScreenTransition& transition : transitions) warm.Update(transition.after);

  bool allRight = true;
  for (const ScreenTransition& transition : transitions) {
    if (show && transition.name != argv[4]) continue;
    // The writer from the screen before, on an emulated terminal.
    FrameWriter writer(*controls, glyphs, Screen::Rows, Screen::Columns);
    TerminalEmulator terminal(Screen::Rows, Screen::Columns, options);
    if (transition.before) terminal.Feed(writer.Update(*transition.before));
    const TerminalEmulator before = terminal;
    const std::string sent = writer.Update(transition.after);
    terminal.Feed(sent);
    const int oursWrong = Mismatches(terminal, transition.after, *controls, glyphs);

    const SearchResult best = SearchBestEncoding(
        *controls, glyphs, transition.before ? &before : nullptr,
        transition.before ? &*transition.before : nullptr, transition.after, seconds);
    TerminalEmulator searched = before;
    if (!transition.before) searched = TerminalEmulator(Screen::Rows, Screen::Columns, options);
    searched.Feed(best.bytes);
    const int bestWrong = Mismatches(searched, transition.after, *controls, glyphs);

    if (show) {
      std::printf("ours (%zu bytes):\n%s\n\nbest found (%zu bytes):\n%s\n", sent.size(),
                  Visible(sent).c_str(), best.bytes.size(), Visible(best.bytes).c_str());
      continue;
    }

    // The time of one update: the median over many, each from the screen
    // before, on the warm writer; the first frame as at start-up, by a new
    // writer that formats every control it sends.
    constexpr int kRounds = 101;
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
      if (transition.before) warm.Update(*transition.before);
      auto start = std::chrono::steady_clock::now();
      if (transition.before) {
        warm.Update(transition.after);
      } else {
        FrameWriter cold(*controls, glyphs, Screen::Rows, Screen::Columns);
        cold.Update(transition.after);
      }
      auto end = std::chrono::steady_clock::now();
      times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::nth_element(times.begin(), times.begin() + kRounds / 2, times.end());

    allRight = allRight && oursWrong == 0 && bestWrong == 0;
    std::printf(
        "{\"name\": %s, \"bytes\": %zu, \"best\": %zu, \"floor\": %zu, \"plans\": %d, "
        "\"search\": %zu, \"us\": %.2f, \"wrong\": %d, \"best_wrong\": %d}\n",
        JsonQuoted(transition.name).c_str(), sent.size(), std::min(sent.size(), best.bytes.size()),
        best.lowerBound, best.plans, best.bytes.size(), times[kRounds / 2], oursWrong, bestWrong);
  }
  return allRight ? 0 : 1;
}

}  // namespace
}  // namespace quorbis::bench

int main(int argc, char** argv) {
  return quorbis::bench::RunTool("quorbis_screen_bytes", quorbis::bench::Main, argc, argv);
}
