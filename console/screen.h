// The virtual PC colour text screen: 80x25 cells of (character byte,
// attribute byte), a cursor with the PC console's pending-wrap rule, the
// current colour and the cursor shape. It is the program's only output
// surface; a Terminal shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorbis {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

struct CursorShape {
  bool visible = true;
  int startLine = 6;
  int endLine = 7;
  bool operator==(const CursorShape&) const = default;
};

class Screen {
 public:
  static constexpr int Rows = 25;
  static constexpr int Columns = 80;
  static constexpr int CellBottom = 7;  // bottom scan line of an 8-line character cell

  Screen();

  // Console output at the cursor. Print advances the cursor; after column 80
  // the cursor waits (pending wrap), so 80 characters and a line end take one
  // row. A wrap or line end on row 25 scrolls the screen up by one row.
  void Print(std::string_view text);
  void LineEnd();
  void Locate(int row, int column);  // 1-based; clears a pending wrap
  void ClearScreen();                // blanks in the current attribute, cursor to (1,1)

  // Colour for Print: foreground 0-31 (16-31 blinking), background 0-15.
  void SetColour(int foreground, int background);
  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }
  uint8_t attribute() const { return attribute_; }

  // Cells changed without moving the cursor. WriteDirect continues on the next
  // row past column 80 and stops at the last cell of the screen.
  void WriteDirect(std::string_view text, int row, int column, uint8_t attribute);
  // Blanks from the cursor to the end of the screen in the attribute of the
  // cell under the cursor.
  void ClearToEndOfScreen();

  int row() const { return row_; }        // 1..25
  int column() const { return column_; }  // 1..80
  bool pendingWrap() const { return pendingWrap_; }

  const CursorShape& cursorShape() const { return shape_; }
  void SetCursorShape(const CursorShape& shape) { shape_ = shape; }

  const Cell& At(int row, int column) const;  // 1-based
  std::string RowText(int row) const;         // the 80 character bytes of a row

 private:
  void Scroll();
  void Advance();

  std::array<Cell, Rows * Columns> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;
  uint8_t attribute_ = 0x07;
  CursorShape shape_{};
};

}  // namespace quorbis
