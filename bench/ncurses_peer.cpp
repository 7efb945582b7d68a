// quorbis_ncurses_peer SCREENS TERM [--show NAME]: the bytes a curses
// program sends for each transition of a screen dump, drawing the same cells
// in the same colours on terminal type TERM and letting curses work out the
// update. One line of JSON per transition: {"name": ..., "bytes": N}; with
// --show, the bytes of one transition made readable.
//
// Colours as the program shows them: foreground 8-15 bright where the
// terminal has 16 colours and bold where it has 8, bit 7 blink, no colours:
// bold and reverse. The output goes to a temporary file, whose growth over
// the second refresh is the figure.
#include <curses.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_tool.h"
#include "console/pc_colours.h"
#include "screen_dump.h"
#include "support/cp437.h"

namespace quorbis::bench {
namespace {

enum class Colours { Sixteen, Eight, None };

// A fresh curses screen on `term`, writing to its own file.
class CursesScreen {
 public:
  explicit CursesScreen(const std::string& term) {
    // The size of the screen, where there is no terminal to ask.
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    output_ = std::tmpfile();
    input_ = std::fopen("/dev/null", "r");
    if (output_ == nullptr || input_ == nullptr) throw std::runtime_error("no temporary file");
    screen_ = newterm(term.c_str(), output_, input_);
    if (screen_ == nullptr) throw std::runtime_error("curses does not know " + term);
    set_term(screen_);
    raw();
    noecho();
    nonl();
    colours_ = Colours::None;
    if (has_colors() && start_color() == OK) {
      if (COLORS >= 16 && COLOR_PAIRS >= 129) {
        colours_ = Colours::Sixteen;
        for (int background = 0; background < 8; ++background) {
          for (int foreground = 0; foreground < 16; ++foreground) {
            init_pair(static_cast<short>(1 + background * 16 + foreground),
                      static_cast<short>(TerminalColour(foreground)),
                      static_cast<short>(TerminalColour(background)));
          }
        }
      } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        // 64 pairs, pair 0 among them: pair 0 is made light grey on black
        // and black on black takes its place.
        colours_ = Colours::Eight;
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (int background = 0; background < 8; ++background) {
          for (int foreground = 0; foreground < 8; ++foreground) {
            int pair = PairOf(foreground, background);
            if (pair != 0) {
              init_pair(static_cast<short>(pair), static_cast<short>(TerminalColour(foreground)),
                        static_cast<short>(TerminalColour(background)));
            }
          }
        }
      }
    }
  }
  ~CursesScreen() {
    endwin();
    delscreen(screen_);
    std::fclose(output_);
    std::fclose(input_);
  }
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // The bytes written so far.
  long Written() const {
    std::fflush(output_);
    struct stat info {};
    fstat(fileno(output_), &info);
    return static_cast<long>(info.st_size);
  }
  // The bytes written from `offset` on.
  std::string WrittenSince(long offset) const {
    std::string bytes(static_cast<size_t>(Written() - offset), '\0');
    if (pread(fileno(output_), bytes.data(), bytes.size(), offset) < 0) bytes.clear();
    return bytes;
  }

  void Draw(const Screen& screen) {
    for (int row = 1; row <= Screen::Rows; ++row) {
      for (int column = 1; column <= Screen::Columns; ++column) {
        const Cell& cell = screen.At(row, column);
        wchar_t glyph[2] = {Glyph(cell.character), L'\0'};
        cchar_t shown;
        attr_t attributes = A_NORMAL;
        short pair = 0;
        Look(cell.attribute, attributes, pair);
        setcchar(&shown, glyph, attributes, pair, nullptr);
        mvadd_wch(row - 1, column - 1, &shown);
      }
    }
    const CursorShape& shape = screen.cursorShape();
    bool block = shape.endLine - shape.startLine >= 2;
    curs_set(!shape.visible ? 0 : block ? 2 : 1);
    leaveok(stdscr, shape.visible ? FALSE : TRUE);
    move(screen.row() - 1, screen.column() - 1);
    refresh();
  }

 private:
  static int PairOf(int foreground, int background) {
    int pair = background * 8 + foreground;
    if (pair == 7) return 0;
    if (pair == 0) return 7;
    return pair;
  }

  static wchar_t Glyph(uint8_t character) {
    char32_t glyph = cp437::ToUnicode(character);
    if (wcwidth(static_cast<wchar_t>(glyph)) != 1) glyph = cp437::AsciiStandIn(character);
    return static_cast<wchar_t>(glyph);
  }

  void Look(uint8_t attribute, attr_t& attributes, short& pair) const {
    int foreground = attribute & 15;
    int background = (attribute >> 4) & 7;
    if (attribute & 0x80) attributes |= A_BLINK;
    switch (colours_) {
      case Colours::Sixteen: pair = static_cast<short>(1 + background * 16 + foreground); break;
      case Colours::Eight:
        pair = static_cast<short>(PairOf(foreground & 7, background));
        if (foreground >= 8) attributes |= A_BOLD;
        break;
      case Colours::None:
        if (foreground >= 8) attributes |= A_BOLD;
        if (background != 0) attributes |= A_REVERSE;
        break;
    }
  }

  FILE* output_ = nullptr;
  FILE* input_ = nullptr;
  SCREEN* screen_ = nullptr;
  Colours colours_ = Colours::None;
};

int Main(int argc, char** argv) {
  const bool show = argc == 5 && std::string_view(argv[3]) == "--show";
  if (argc != 3 && !show) {
    std::fprintf(stderr, "usage: quorbis_ncurses_peer SCREENS TERM [--show NAME]\n");
    return 2;
  }
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) throw std::runtime_error("no C.UTF-8 locale");
  for (const ScreenTransition& transition : ReadTransitionsFile(argv[1])) {
    if (show && transition.name != argv[4]) continue;
    CursesScreen curses(argv[2]);
    // Its start (the alternate screen, modes, a clear) is not counted in the
    // first frame; only what it draws.
    if (transition.before) {
      curses.Draw(*transition.before);
    } else {
      refresh();
    }
    long start = curses.Written();
    curses.Draw(transition.after);
    if (show) {
      const std::string bytes = curses.WrittenSince(start);
      std::printf("curses (%zu bytes):\n%s\n", bytes.size(), Visible(bytes).c_str());
      continue;
    }
    std::printf("{\"name\": %s, \"bytes\": %ld}\n", JsonQuoted(transition.name).c_str(),
                curses.Written() - start);
  }
  return 0;
}

}  // namespace
}  // namespace quorbis::bench

int main(int argc, char** argv) {
  return quorbis::bench::RunTool("quorbis_ncurses_peer", quorbis::bench::Main, argc, argv);
}
