// The differential screen writer of the real terminal: it remembers what the
// terminal shows (cells, cursor, look, cursor mode) and turns the next Screen
// into the bytes that bring the terminal there, sending only the cells that
// look different, the cheapest cursor moves and one look change per change
// of look. A terminal of 24 rows shows a window of 24 rows of the screen
// (FirstShownRow), which moves by a row as the screen asks. It never writes
// to the terminal itself, so it can be tested with any terminal's control
// strings.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/cursor_moves.h"
#include "console/look_changes.h"
#include "console/pc_colours.h"
#include "console/screen.h"
#include "console/terminal_looks.h"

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
  std::string insertLine;                                         // il1
  std::string deleteLine;                                         // dl1

  std::function<std::string(int colour)> foreground;  // setaf
  std::function<std::string(int colour)> background;  // setab
  int colours = 0;                                    // colors
  int pairs = 0;                                      // pairs
  std::string bold, blink, reverse;                   // bold, blink, rev
  std::string attributesOff;                          // sgr0
  std::string originalColours;                        // op: the terminal's own colours

  std::string cursorInvisible;                        // civis
  std::string cursorNormal;                           // cnorm
  std::string cursorVeryVisible;                      // cvvis
  std::function<std::string(int style)> cursorStyle;  // Ss (DECSCUSR)
  std::string alert;                                  // bel, else flash

  bool autoMargins = false;      // am: writing the last column wraps
  bool eatNewline = false;       // xenl: ... only with the next character
  bool backgroundErase = false;  // bce: erases take the current background
};

// The bytes each of the 256 character bytes is shown as: its glyph in UTF-8
// where `utf8` and `singleWidth` says the glyph takes one cell, otherwise its
// ASCII stand-in. None of them holds a control character.
std::array<std::string, 256> GlyphBytes(bool utf8,
                                        const std::function<bool(char32_t)>& singleWidth);

// The terminal's look as the writer tracks it: an attribute byte shown in
// it, or one of these.
inline constexpr int PenUnknown = -2;
inline constexpr int PenDefault = -1;  // the terminal's own look, after an attributes-off

// The cursor mode a terminal is in, as the writer tracks it.
enum class CursorMode { Unknown, Hidden, Normal, VeryVisible };
struct CursorModeState {
  CursorMode mode = CursorMode::Unknown;
  int style = -1;  // the cursor style last sent, -1 unknown
};

// Appends to `out` the controls that take the terminal's cursor from `state`
// to `shape` (hidden where not `visible`), and updates `state`: the insert
// mode's block through a cursor style where the terminal has one (its bytes
// from `styleControl`), else its "very visible" cursor. True when a cursor
// style was sent.
bool ChangeCursorMode(const TerminalControls& controls,
                      const std::function<const std::string&(int style)>& styleControl,
                      const CursorShape& shape, bool visible, CursorModeState& state,
                      std::string& out);

class FrameWriter {
 public:
  FrameWriter(TerminalControls controls, std::array<std::string, 256> glyphs, int rows,
              int columns);
  // It holds its controls' formatted forms by reference.
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  PcColours::Mode colourMode() const { return looks_.mode(); }

  // The bytes that make the terminal show `screen` at its top-left, with the
  // cursor placed, shown or hidden and shaped as the screen says. A terminal
  // of 24 rows shows the screen's rows from FirstShownRow on.
  std::string Update(const Screen& screen);
  // The row of the screen that the last Update put on the terminal's top row.
  int firstRow() const { return shown_.firstRow; }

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
  static constexpr int kCells = Screen::Rows * Screen::Columns;

  // What the terminal shows, as far as it is known. A cell's attribute is
  // the one it was written in, which for a blank may differ from the
  // screen's in what does not show on a blank.
  struct Shown {
    std::array<Cell, kCells> cells{};
    std::bitset<kCells> known;
    bool cursorKnown = false;
    int cursorRow = 0;
    int cursorColumn = 0;
    int pen = PenUnknown;
    CursorModeState cursor;
    bool styleChanged = false;
    bool cleared = false;  // the terminal was cleared since it became unknown
    int firstRow = 1;      // the screen's row on the terminal's top row
  };

  // The frame being planned, in the terminal's rows: the cells of the
  // screen's rows it shows in one array, the cursor's place there, the cell
  // under a visible cursor (or -1), and the cells that were changed when
  // planning began.
  struct Frame {
    const Screen& screen;
    std::array<Cell, kCells> cells;
    int cursorRow;
    int cursorColumn;
    int cursorIndex;
    std::bitset<kCells> changed;
    const Cell& At(int index) const { return cells[static_cast<size_t>(index)]; }
  };

  const Look* PenLook(int pen) const;
  void AttributesWereReset();

  bool Blank(const Frame& frame, int index) const;
  // The cell shows as the screen wants it.
  bool Unchanged(const Frame& frame, int index) const;
  // The cell, shown in `pen`, would look as the screen wants it.
  bool ShowsIn(const Frame& frame, int index, int pen) const;
  bool LastCellScrolls(int row, int column) const;

  std::string Plan(const Frame& frame, const std::vector<uint16_t>& order);
  // The changed cells one look after the other.
  std::vector<uint16_t> ByLooks(const Frame& frame, const std::vector<uint16_t>& changed, int pen);
  // The rank of each of `looks` in the order the writer goes through them:
  // from `pen`, each time the look cheapest to change to, and (where `end`
  // is an attribute) the look that shows `end` last.
  std::vector<uint8_t> LookOrder(const std::vector<uint8_t>& looks, int pen, int end);
  void DrawCell(const Frame& frame, int index, int nextExact, int nextIndex, std::string& out);
  // The pen a blank is written in: the current one where it shows the
  // blank, else the cheapest way to one that does, looking ahead to the next
  // cell that needs its exact look.
  int PenForBlank(const Frame& frame, int index, int nextExact, bool erasing);
  // Blanks the cells from `index` on by an erase where that is cheaper.
  bool Erase(const Frame& frame, int index, int nextExact, int nextIndex, std::string& out);
  // Moves to the cell and sets the pen, in the cheaper order.
  void MoveAndSetPen(const Frame& frame, int row, int column, int pen, std::string& out);
  CursorMoves::Move BestMove(const Frame& frame, int row, int column, int pen);
  void ApplyMove(const CursorMoves::Move& move, std::string& out);
  void SetPen(int pen, std::string& out);
  size_t PenCost(int from, int to);
  void Put(const Frame& frame, int index, int pen, std::string& out);
  // Moves what the terminal shows along with the window, where it can.
  void ShiftWindow(int firstRow, std::string& out);
  std::string Changes(const Screen& screen);
  const std::string& EraseCharacters(int count);
  const std::string& CursorStyle(int style);

  TerminalControls controls_;
  std::array<std::string, 256> glyphs_;
  TerminalLooks looks_;
  int rows_;
  int columns_;
  LookChanges lookChanges_;
  CursorMoves moves_;
  std::vector<std::string> erases_;    // ech, by count
  std::map<int, std::string> styles_;  // Ss, by style

  // Per character byte: the first character with the same glyph.
  std::array<uint8_t, 256> glyphClass_;
  uint8_t blankGlyph_ = ' ';

  Shown shown_;
};

}  // namespace quorbis
