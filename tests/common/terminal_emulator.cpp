/*
 * Plays a byte stream onto a grid of cells, so that tests can compare what a terminal would show.
 * Feed walks the bytes, sends glyphs to Print and hands escapes to Escape and ControlSequence,
 * which return the index where reading resumes. They share the cursor, the pending wrap and the
 * pen, which last from one Feed call to the next; a sequence or multi-byte glyph must arrive whole
 * in one call, since no partial input is kept. Input that is not understood is noted as an error
 * and reading goes on.
 */
#include "common/terminal_emulator.h"

#include <algorithm>

namespace quorbis::testing {

TerminalEmulator::TerminalEmulator(int rows, int columns, Options options)
    : rows_(rows),
      columns_(columns),
      options_(options),
      cells_(static_cast<size_t>(rows * columns)) {}

// Cells lie row by row: with 80 columns, row 2, column 5 is 2 * 80 + 5 = 165. Nothing is range
// checked, and a column equal to the width gives the exclusive end of the row.
size_t TerminalEmulator::Index(int row, int column) const {
  return static_cast<size_t>(row * columns_ + column);
}

const TerminalEmulator::Cell& TerminalEmulator::At(int row, int column) const {
  return cells_[Index(row, column)];
}

void TerminalEmulator::Error(std::string what) {
  // Later messages are dropped, so a stream that goes wrong early does not flood the list.
  if (errors_.size() < 20) errors_.push_back(std::move(what));
}

// Keeps the column. On the bottom row the cursor stays and the contents move up instead: the top
// row is lost and the scroll is counted.
void TerminalEmulator::Down() {
  if (row_ < rows_ - 1) {
    ++row_;
    return;
  }
  ++scrolls_;
  std::move(cells_.begin() + columns_, cells_.end(), cells_.begin());
  // The new row gets the default colours, not the pen's, whatever backgroundErase says.
  std::fill(cells_.end() - columns_, cells_.end(), Cell{});
}

void TerminalEmulator::Up() {
  if (row_ > 0) {
    --row_;
  } else {
    Error("reverse index at the top row");
  }
}

void TerminalEmulator::Print(char32_t glyph) {
  // A wrap held back in the last column is carried out only now, so filling the bottom right cell
  // scrolls nothing until another glyph follows.
  if (pending_) {
    column_ = 0;
    pending_ = false;
    Down();
  }
  Cell& cell = cells_[Index(row_, column_)];
  cell = pen_;
  cell.glyph = glyph;
  // In the last column the cursor waits with a pending wrap, wraps at once, or, without
  // autoMargins, stays so that the next glyph overwrites this one.
  if (column_ < columns_ - 1) {
    ++column_;
  } else if (options_.autoMargins && options_.eatNewline) {
    pending_ = true;
  } else if (options_.autoMargins) {
    column_ = 0;
    Down();
  }
}

// The range excludes `to`. Blanks may take the pen's colours but never its bold, blink or reverse.
void TerminalEmulator::Erase(int from, int to) {
  Cell blank;
  if (options_.backgroundErase) {
    blank.foreground = pen_.foreground;
    blank.background = pen_.background;
  }
  for (int index = from; index < to; ++index) cells_[static_cast<size_t>(index)] = blank;
}

void TerminalEmulator::Feed(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    switch (byte) {
      case 0x1b: i = Escape(bytes, i + 1); continue;
      case '\r':
        column_ = 0;
        pending_ = false;
        ++i;
        continue;
      case '\n':
        // The column is kept; the start of the next row takes a carriage return as well.
        pending_ = false;
        Down();
        ++i;
        continue;
      case '\b':
        column_ = std::max(0, column_ - 1);
        pending_ = false;
        ++i;
        continue;
      case 0x0f:  // shift in: the usual character set, which is the only one used
      case 0x07:  // bell
        ++i;
        continue;
      default: break;
    }
    if (byte < 0x20 || byte == 0x7f) {
      Error("control byte " + std::to_string(byte) + " at " + std::to_string(i));
      ++i;
      continue;
    }
    // The first byte gives the UTF-8 length, and the mask keeps its payload bits. For E2 94 80 the
    // length is 3 and the mask 0x0F leaves 2; two more bytes of six bits each make 0x2500.
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t glyph = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + static_cast<size_t>(k) < bytes.size(); ++k) {
      glyph = glyph << 6 | (static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]) & 0x3F);
    }
    i += static_cast<size_t>(length);
    if (glyph >= 0x80 && glyph < 0xA0) Error("C1 control " + std::to_string(glyph));
    Print(glyph);
  }
}

size_t TerminalEmulator::Escape(std::string_view bytes, size_t i) {
  if (i >= bytes.size()) {
    Error("escape at the end");
    return i;
  }
  const char next = bytes[i];
  if (next == '[') return ControlSequence(bytes, i + 1);
  if (next == '(' || next == ')') {
    // Character set designation: only the usual set for G0.
    if (i + 1 < bytes.size() && next == '(' && bytes[i + 1] != 'B') Error("another character set");
    // Skips the bracket and the set's letter. At the end of the input this may be one past the
    // size, which still ends Feed's loop.
    return i + 2;
  }
  if (next == 'D') {
    // The wrap is dropped here and for M, so the next glyph lands in the last column of the new
    // row.
    pending_ = false;
    Down();
  } else if (next == 'M') {
    pending_ = false;
    Up();
  } else {
    Error(std::string("unknown escape ") + next);
  }
  return i + 1;
}

// Starts just after the bracket and collects parameters, intermediates and one final byte that
// picks the action. In ?12;25h the numbers are 12 and 25 and the final byte is h.
size_t TerminalEmulator::ControlSequence(std::string_view bytes, size_t i) {
  std::string parameters, intermediates;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3f) parameters += bytes[i++];
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2f) intermediates += bytes[i++];
  if (i >= bytes.size()) {
    Error("control sequence at the end");
    return i;
  }
  const char final = bytes[i];
  const bool isPrivate = !parameters.empty() && parameters[0] == '?';
  std::vector<int> numbers;
  std::string digits;
  // The added semicolon closes the last number, so there is at least one entry and numbers[0]
  // exists; an empty parameter counts as 0.
  for (char c : parameters.substr(isPrivate ? 1 : 0) + ";") {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == ';') {
      numbers.push_back(digits.empty() ? 0 : std::stoi(digits));
      digits.clear();
    } else {
      Error(std::string("unknown parameter character ") + c);
    }
  }
  const int first = numbers[0];
  // Moves and line counts treat 0 or nothing as 1, while the erases need the raw value, where 0
  // has its own meaning.
  const int count = std::max(first, 1);
  if (!intermediates.empty()) {
    if (intermediates == " " && final == 'q') {
      style_ = first;
    } else {
      Error("unknown control " + intermediates + final);
    }
    return i + 1;
  }
  // A change of look keeps the pending wrap, so colours can change between the last column and the
  // glyph that wraps.
  if (final != 'm') pending_ = false;
  switch (final) {
    case 'H':
    case 'f':
      // Parameters count from 1 and are clamped: on 25 rows of 80 columns, 30;5 gives row 24,
      // column 4.
      row_ = std::min(rows_, count) - 1;
      column_ = numbers.size() > 1 ? std::min(columns_, std::max(numbers[1], 1)) - 1 : 0;
      break;
    case 'G': column_ = std::min(columns_, count) - 1; break;
    case 'd': row_ = std::min(rows_, count) - 1; break;
    case 'A': row_ = std::max(0, row_ - count); break;
    case 'B': row_ = std::min(rows_ - 1, row_ + count); break;
    case 'C': column_ = std::min(columns_ - 1, column_ + count); break;
    case 'D': column_ = std::max(0, column_ - count); break;
    case 'J':
      if (first == 2) {
        Erase(0, rows_ * columns_);
      } else if (first == 0) {
        Erase(static_cast<int>(Index(row_, column_)), rows_ * columns_);
      } else {
        Error("unknown erase in display " + std::to_string(first));
      }
      break;
    case 'K':
      if (first != 0) Error("unknown erase in line " + std::to_string(first));
      Erase(static_cast<int>(Index(row_, column_)), static_cast<int>(Index(row_, 0)) + columns_);
      break;
    case 'L':
    case 'M': {
      // Lines inserted or deleted at the cursor's row: the rows below move
      // down (off the bottom) or up, blank rows come in, and the cursor goes
      // to the first column, as on the VT100's successors.
      const int lines = std::min(count, rows_ - row_);
      const auto here = cells_.begin() + static_cast<long>(Index(row_, 0));
      const auto span = static_cast<long>(lines * columns_);
      if (final == 'L') {
        // The ranges can overlap with the destination further on, so the copy runs from the end;
        // the deletion below needs the forward order.
        std::move_backward(here, cells_.end() - span, cells_.end());
        Erase(row_ * columns_, row_ * columns_ + lines * columns_);
      } else {
        std::move(here + span, cells_.end(), here);
        Erase(rows_ * columns_ - lines * columns_, rows_ * columns_);
      }
      column_ = 0;
      break;
    }
    case 'X':
      Erase(static_cast<int>(Index(row_, column_)),
            static_cast<int>(Index(row_, std::min(columns_, column_ + count))));
      break;
    case 'm':
      if (isPrivate) Error("private rendition");
      SelectGraphicRendition(numbers);
      break;
    case 'h':
    case 'l':
      // Cursor modes: ?25 visibility, ?12 blinking, 34 (screen's very
      // visible cursor, off when set); nothing else is expected.
      for (int mode : numbers) {
        if (isPrivate && mode == 25) {
          cursorVisible_ = final == 'h';
        } else if (!(isPrivate && mode == 12) && !(!isPrivate && mode == 34)) {
          Error("unknown mode " + parameters + final);
        }
      }
      break;
    case 'c':
      // The Linux console's cursor size (?0c, ?1c, ?8c).
      if (!isPrivate) Error("device attributes request");
      break;
    default: Error(std::string("unknown control ") + final);
  }
  return i + 1;
}

// Numbers apply from left to right: 0;37;40 resets the pen and then sets colours 7 and 0, while a
// 0 at the end would undo them. A sequence without parameters arrives as a single 0.
void TerminalEmulator::SelectGraphicRendition(const std::vector<int>& numbers) {
  for (size_t k = 0; k < numbers.size(); ++k) {
    const int n = numbers[k];
    if (n == 0) {
      pen_ = Cell{};
    } else if (n == 1) {
      pen_.bold = true;
    } else if (n == 5) {
      pen_.blink = true;
    } else if (n == 7) {
      pen_.reverse = true;
    } else if (n >= 30 && n <= 37) {
      pen_.foreground = n - 30;
    } else if (n >= 40 && n <= 47) {
      pen_.background = n - 40;
    } else if (n >= 90 && n <= 97) {
      pen_.foreground = n - 90 + 8;
    } else if (n >= 100 && n <= 107) {
      pen_.background = n - 100 + 8;
    } else if ((n == 38 || n == 48) && k + 2 < numbers.size() && numbers[k + 1] == 5) {
      (n == 38 ? pen_.foreground : pen_.background) = numbers[k + 2];
      // Steps over the 5 and the colour, so that in 38;5;208 the 5 is not read as blink.
      k += 2;
    } else if (n == 10) {
      // The primary font, which is the only one used.
    } else if (n == 39) {
      pen_.foreground = -1;
    } else if (n == 49) {
      pen_.background = -1;
    } else {
      Error("unknown video attribute " + std::to_string(n));
    }
  }
}

}  // namespace quorbis::testing
