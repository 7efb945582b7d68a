// A terminal in memory that understands the ECMA-48 and VT controls of the
// terminal types the program meets (xterm, screen, the Linux console, PuTTY
// and the tests' own descriptions), to check what a terminal shows after the
// bytes a writer sent. Anything it does not understand, a tab, and control
// bytes inside text are recorded as errors rather than guessed at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorbis::testing {

class TerminalEmulator {
 public:
  struct Cell {
    char32_t glyph = ' ';
    int foreground = -1, background = -1;  // -1: the terminal's default colour
    bool bold = false, blink = false, reverse = false;
    bool operator==(const Cell&) const = default;
  };
  struct Options {
    bool autoMargins = true;      // writing the last column wraps ...
    bool eatNewline = true;       // ... only with the next character
    bool backgroundErase = true;  // erased cells take the current colours
  };

  TerminalEmulator(int rows, int columns, Options options);
  TerminalEmulator(int rows, int columns) : TerminalEmulator(rows, columns, Options{}) {}

  void Feed(std::string_view bytes);

  const Cell& At(int row, int column) const;  // 0-based
  // The colours and attributes the next character is written in.
  const Cell& pen() const { return pen_; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool pendingWrap() const { return pending_; }
  int scrolls() const { return scrolls_; }
  bool cursorVisible() const { return cursorVisible_; }
  int style() const { return style_; }  // the last DECSCUSR style, -1 none
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  size_t Index(int row, int column) const;
  void Error(std::string what);
  void Down();
  void Up();
  void Print(char32_t glyph);
  void Erase(int from, int to);  // cell indexes
  size_t Escape(std::string_view bytes, size_t i);
  size_t ControlSequence(std::string_view bytes, size_t i);
  void SelectGraphicRendition(const std::vector<int>& numbers);

  int rows_, columns_;
  Options options_;
  std::vector<Cell> cells_;
  int row_ = 0, column_ = 0;
  bool pending_ = false;
  Cell pen_;
  int scrolls_ = 0;
  bool cursorVisible_ = true;
  int style_ = -1;
  std::vector<std::string> errors_;
};

}  // namespace quorbis::testing
