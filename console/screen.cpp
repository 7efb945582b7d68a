#include "console/screen.h"

#include <stdexcept>

#include "console/screen_primitives.h"

namespace quorbis {

namespace {

constexpr int CellCount = Screen::Rows * Screen::Columns;

int IndexOf(int row, int column) { return (row - 1) * Screen::Columns + (column - 1); }

}  // namespace

Screen::Screen() = default;

void Screen::Print(std::string_view text) {
  for (char byte : text) {
    // A wrap waits for the next byte, so a full row followed by a line end
    // still takes only one row.
    if (pendingWrap_) {
      pendingWrap_ = false;
      column_ = 1;
      Advance();
    }
    cells_[IndexOf(row_, column_)] = Cell{static_cast<uint8_t>(byte), attribute_};
    if (column_ == Columns) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }
}

void Screen::LineEnd() {
  pendingWrap_ = false;
  column_ = 1;
  Advance();
}

void Screen::Advance() {
  if (row_ == Rows) {
    Scroll();
  } else {
    ++row_;
  }
}

void Screen::Scroll() {
  for (int i = 0; i < CellCount - Columns; ++i) cells_[i] = cells_[i + Columns];
  for (int i = CellCount - Columns; i < CellCount; ++i) cells_[i] = Cell{' ', attribute_};
}

void Screen::Locate(int row, int column) {
  row_ = row < 1 ? 1 : (row > Rows ? Rows : row);
  column_ = column < 1 ? 1 : (column > Columns ? Columns : column);
  pendingWrap_ = false;
}

void Screen::ClearScreen() {
  cells_.fill(Cell{' ', attribute_});
  row_ = 1;
  column_ = 1;
  pendingWrap_ = false;
}

void Screen::SetColour(int foreground, int background) {
  attribute_ = MakeAttribute(foreground, background);
}

void Screen::WriteDirect(std::string_view text, int row, int column, uint8_t attribute) {
  // The cells are one run, row after row: a text past column 80 continues on
  // the next row, and whatever lies outside the screen is dropped.
  long index = static_cast<long>(row - 1) * Columns + (column - 1);
  for (char byte : text) {
    if (index >= CellCount) break;
    if (index >= 0) cells_[index] = Cell{static_cast<uint8_t>(byte), attribute};
    ++index;
  }
}

void Screen::ClearToEndOfScreen() {
  const int start = IndexOf(row_, column_);
  const uint8_t attribute = cells_[start].attribute;
  for (int i = start; i < CellCount; ++i) cells_[i] = Cell{' ', attribute};
}

const Cell& Screen::At(int row, int column) const {
  if (row < 1 || row > Rows || column < 1 || column > Columns) {
    throw std::out_of_range("screen cell outside 80x25");
  }
  return cells_[IndexOf(row, column)];
}

std::string Screen::RowText(int row) const {
  std::string text;
  text.reserve(Columns);
  for (int column = 1; column <= Columns; ++column) {
    text.push_back(static_cast<char>(At(row, column).character));
  }
  return text;
}

}  // namespace quorbis
