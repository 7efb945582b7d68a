// The differential screen writer of the real terminal: it remembers what the
// terminal shows (cells, cursor, video attributes, cursor mode) and turns the
// next Screen into the bytes that bring the terminal there, sending only the
// cells that changed, the cheapest cursor moves and only the attribute changes
// each run needs. It never writes to the terminal itself, so it can be tested
// with any terminal's control strings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_colours.h"
#include "console/screen.h"

namespace quorbis {

// The control strings of one terminal, as its description gives them (an
// empty string or an empty function: the terminal has no such control).
// Rows and columns are 0-based, colours are the terminal's numbers.
struct TerminalControls {
  std::function<std::string(int row, int column)> cursorAddress;  // cup, required
  std::function<std::string(int column)> columnAddress;           // hpa
  std::function<std::string(int row)> rowAddress;                 // vpa
  std::function<std::string(int count)> cursorRight;              // cuf
  std::function<std::string(int count)> cursorLeft;               // cub
  std::function<std::string(int count)> cursorDown;               // cud
  std::function<std::string(int count)> cursorUp;                 // cuu
  std::string cursorRightOne;                                     // cuf1
  std::string cursorLeftOne;                                      // cub1
  std::string cursorDownOne;                                      // cud1
  std::string cursorUpOne;                                        // cuu1
  std::string carriageReturn;                                     // cr
  std::string clearScreen;                                        // clear
  std::string clearToLineEnd;                                     // el
  std::function<std::string(int count)> eraseCharacters;          // ech

  std::function<std::string(int colour)> foreground;  // setaf
  std::function<std::string(int colour)> background;  // setab
  int colours = 0;                                    // colors
  int pairs = 0;                                      // pairs
  std::string bold, blink, reverse;                   // bold, blink, rev
  std::string attributesOff;                          // sgr0

  std::string cursorInvisible;                        // civis
  std::string cursorNormal;                           // cnorm
  std::string cursorVeryVisible;                      // cvvis
  std::function<std::string(int style)> cursorStyle;  // Ss (DECSCUSR)

  bool autoMargins = false;      // am: writing the last column wraps
  bool eatNewline = false;       // xenl: ... only with the next character
  bool backgroundErase = false;  // bce: clears take the current background
};

// The bytes each of the 256 character bytes is shown as: its glyph in UTF-8
// where `utf8` and `singleWidth` says the glyph takes one cell, otherwise its
// ASCII stand-in. None of them holds a control character.
std::array<std::string, 256> GlyphBytes(bool utf8,
                                        const std::function<bool(char32_t)>& singleWidth);

class FrameWriter {
 public:
  FrameWriter(TerminalControls controls, std::array<std::string, 256> glyphs, int rows,
              int columns);

  PcColours::Mode colourMode() const { return colours_.mode(); }

  // The bytes that make the terminal show `screen` at its top-left, with the
  // cursor placed, shown or hidden and shaped as the screen says.
  std::string Update(const Screen& screen);

  // The terminal now has `rows` x `columns` and its contents are unknown.
  void Resize(int rows, int columns);
  // Something else wrote to the terminal: the next Update draws everything.
  void Forget();

  // The bytes that show `text` alone on the top row (nothing else, no
  // cursor): for a terminal too small for the screen.
  std::string Notice(std::string_view text);

  // Whether a cursor style was ever sent (and so has to be put back).
  bool styleChanged() const { return shown_.styleChanged; }

 private:
  // The video state of the terminal: the terminal's colour numbers, or
  // kDefault after an attributes-off, or kUnknown.
  struct Video {
    int foreground;
    int background;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Video&) const = default;
  };
  enum class CursorMode { Unknown, Hidden, Normal, VeryVisible };

  Video VideoOf(uint8_t attribute) const;
  void SetVideo(const Video& wanted, std::string& out);
  void MoveTo(int row, int column, const Screen& screen, std::string& out);
  // The cheapest way along the current row from column `from` to `to`, or
  // false where there is none.
  bool Along(int row, int from, int to, const Screen& screen, std::string& best) const;
  // A plan: the cells row by row, or one look after the other.
  std::string Draw(const Screen& screen, bool byLooks);
  void DrawCell(const Screen& screen, int row, int column, std::string& out);
  // Clears from the cell to the end of its row where that is cheaper and
  // shows the same; false where it does not.
  bool ClearRestOfRow(const Screen& screen, int row, int column, std::string& out);
  void Put(const Screen& screen, int row, int column, std::string& out);
  bool Unchanged(const Screen& screen, int row, int column) const;
  bool LastCellScrolls(int row, int column) const;
  void SetCursorMode(const Screen& screen, std::string& out);

  TerminalControls controls_;
  std::array<std::string, 256> glyphs_;
  PcColours colours_;
  int rows_;
  int columns_;

  // What the terminal shows, as far as it is known.
  struct Shown {
    std::array<Cell, Screen::Rows * Screen::Columns> cells{};
    std::array<bool, Screen::Rows * Screen::Columns> known{};
    bool cursorKnown = false;
    int cursorRow = 0;
    int cursorColumn = 0;
    bool videoKnown = false;
    Video video{};
    CursorMode cursorMode = CursorMode::Unknown;
    int style = -1;  // the cursor style last sent, -1 unknown
    bool styleChanged = false;
    bool cleared = false;  // the terminal was cleared since it became unknown
  };
  Shown shown_;
};

}  // namespace quorbis
