#include "console/frame_writer.h"

#include <algorithm>
#include <utility>

#include "support/cp437.h"

namespace quorbis {

namespace {

constexpr int kDefault = -1;   // the terminal's own colour, after attributes-off
constexpr int kNoColour = -2;  // a terminal without colours

// Cursor styles of the DECSCUSR control: blinking block, blinking underline,
// like the PC's hardware cursor.
constexpr int kBlockStyle = 1;
constexpr int kUnderlineStyle = 3;

// Repeating a one-step move more often than this is never cheaper than an
// address.
constexpr int kMostSteps = 4;

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Code points a terminal acts on instead of showing: C0, DEL and C1.
bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

int Index(int row, int column) { return row * Screen::Columns + column; }

}  // namespace

std::array<std::string, 256> GlyphBytes(bool utf8,
                                        const std::function<bool(char32_t)>& singleWidth) {
  std::array<std::string, 256> glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    auto value = static_cast<uint8_t>(byte);
    char32_t glyph = cp437::ToUnicode(value);
    if (utf8 && !IsControl(glyph) && singleWidth(glyph)) {
      AppendUtf8(glyphs[byte], glyph);
    } else {
      char standIn = cp437::AsciiStandIn(value);
      glyphs[byte] = std::string(1, standIn >= 0x20 && standIn < 0x7F ? standIn : '?');
    }
  }
  return glyphs;
}

FrameWriter::FrameWriter(TerminalControls controls, std::array<std::string, 256> glyphs, int rows,
                         int columns)
    : controls_(std::move(controls)),
      glyphs_(std::move(glyphs)),
      colours_(controls_.foreground && controls_.background
                   ? PcColours(controls_.colours, controls_.pairs)
                   : PcColours(0, 0)),
      rows_(rows),
      columns_(columns) {}

void FrameWriter::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  Forget();
}

void FrameWriter::Forget() {
  shown_.known.fill(false);
  shown_.cursorKnown = false;
  shown_.videoKnown = false;
  shown_.cleared = false;
}

FrameWriter::Video FrameWriter::VideoOf(uint8_t attribute) const {
  CellLook look = colours_.Look(attribute);
  Video video{kNoColour, kNoColour};
  switch (colours_.mode()) {
    case PcColours::Mode::Sixteen:
      video.foreground = TerminalColour(attribute & 15);
      break;
    case PcColours::Mode::Eight:
      video.foreground = TerminalColour(attribute & 7);
      break;
    case PcColours::Mode::None:
      break;
  }
  if (colours_.mode() != PcColours::Mode::None) {
    video.background = TerminalColour((attribute >> 4) & 7);
  }
  // An attribute that cannot be turned off again is never turned on.
  bool canTurnOff = !controls_.attributesOff.empty();
  video.bold = look.bold && canTurnOff && !controls_.bold.empty();
  video.blink = look.blink && canTurnOff && !controls_.blink.empty();
  video.reverse = look.reverse && canTurnOff && !controls_.reverse.empty();
  return video;
}

void FrameWriter::SetVideo(const Video& wanted, std::string& out) {
  if (shown_.videoKnown && shown_.video == wanted) return;
  bool turnOff = !shown_.videoKnown || (shown_.video.bold && !wanted.bold) ||
                 (shown_.video.blink && !wanted.blink) || (shown_.video.reverse && !wanted.reverse);
  if (turnOff) {
    out += controls_.attributesOff;
    shown_.video = Video{kDefault, kDefault};
    shown_.videoKnown = true;
  }
  if (wanted.bold && !shown_.video.bold) out += controls_.bold;
  if (wanted.blink && !shown_.video.blink) out += controls_.blink;
  if (wanted.reverse && !shown_.video.reverse) out += controls_.reverse;
  if (wanted.foreground != kNoColour && wanted.foreground != shown_.video.foreground) {
    out += controls_.foreground(wanted.foreground);
  }
  if (wanted.background != kNoColour && wanted.background != shown_.video.background) {
    out += controls_.background(wanted.background);
  }
  shown_.video = wanted;
}

bool FrameWriter::Unchanged(const Screen& screen, int row, int column) const {
  int index = Index(row, column);
  return shown_.known[index] && shown_.cells[index] == screen.At(row + 1, column + 1);
}

bool FrameWriter::LastCellScrolls(int row, int column) const {
  return row == rows_ - 1 && column == columns_ - 1 && controls_.autoMargins &&
         !controls_.eatNewline;
}

bool FrameWriter::Along(int row, int from, int to, const Screen& screen, std::string& best) const {
  bool found = false;
  auto consider = [&](std::string candidate) {
    if (!found || candidate.size() < best.size()) best = std::move(candidate);
    found = true;
  };
  // Forward from `start` to `to` without an address.
  auto forward = [&](const std::string& prefix, int start) {
    int count = to - start;
    if (count == 0) {
      consider(prefix);
      return;
    }
    if (controls_.cursorRight) consider(prefix + controls_.cursorRight(count));
    if (!controls_.cursorRightOne.empty() && count <= kMostSteps) {
      consider(prefix + Repeat(controls_.cursorRightOne, count));
    }
    // Writing the cells in between again, when they are what the terminal
    // shows and in the look it is set to.
    if (!shown_.videoKnown || start >= Screen::Columns) return;
    std::string rewrite = prefix;
    for (int column = start; column < to; ++column) {
      if (!Unchanged(screen, row, column)) return;
      const Cell& cell = shown_.cells[Index(row, column)];
      if (!(VideoOf(cell.attribute) == shown_.video)) return;
      rewrite += glyphs_[cell.character];
      if (found && rewrite.size() >= best.size()) return;
    }
    consider(std::move(rewrite));
  };

  if (to == from) {
    best.clear();
    return true;
  }
  if (controls_.columnAddress) consider(controls_.columnAddress(to));
  if (to > from) forward("", from);
  if (to < from && from - to <= kMostSteps && !controls_.cursorLeftOne.empty()) {
    consider(Repeat(controls_.cursorLeftOne, from - to));
  }
  if (!controls_.carriageReturn.empty()) forward(controls_.carriageReturn, 0);
  return found;
}

void FrameWriter::MoveTo(int row, int column, const Screen& screen, std::string& out) {
  if (shown_.cursorKnown && row == shown_.cursorRow && column == shown_.cursorColumn) return;
  std::string best = controls_.cursorAddress(row, column);
  if (shown_.cursorKnown) {
    std::string along;
    if (row == shown_.cursorRow) {
      if (Along(row, shown_.cursorColumn, column, screen, along) && along.size() < best.size()) {
        best = std::move(along);
      }
    } else if (row > shown_.cursorRow && row - shown_.cursorRow <= kMostSteps &&
               !controls_.cursorDownOne.empty()) {
      std::string down = Repeat(controls_.cursorDownOne, row - shown_.cursorRow);
      if (down.size() < best.size() && Along(row, shown_.cursorColumn, column, screen, along) &&
          down.size() + along.size() < best.size()) {
        best = down + along;
      }
    }
  }
  out += best;
  shown_.cursorKnown = true;
  shown_.cursorRow = row;
  shown_.cursorColumn = column;
}

void FrameWriter::Put(const Screen& screen, int row, int column, std::string& out) {
  const Cell& cell = screen.At(row + 1, column + 1);
  SetVideo(VideoOf(cell.attribute), out);
  out += glyphs_[cell.character];
  shown_.cells[Index(row, column)] = cell;
  shown_.known[Index(row, column)] = true;
  ++shown_.cursorColumn;
  // In the last column the cursor waits for a wrap, or wraps, or stays,
  // depending on the terminal: only an address is certain afterwards.
  if (shown_.cursorColumn >= columns_) shown_.cursorKnown = false;
}

bool FrameWriter::ClearRestOfRow(const Screen& screen, int row, int column, std::string& out) {
  if (controls_.clearToLineEnd.empty() || columns_ != Screen::Columns ||
      !(controls_.backgroundErase || colours_.mode() == PcColours::Mode::None)) {
    return false;
  }
  const Cell& first = screen.At(row + 1, column + 1);
  Video look = VideoOf(first.attribute);
  if (look.reverse || look.blink) return false;
  int changed = 0;
  for (int rest = column; rest < Screen::Columns; ++rest) {
    const Cell& cell = screen.At(row + 1, rest + 1);
    if ((cell.character != ' ' && cell.character != 0) || cell.attribute != first.attribute) {
      return false;
    }
    if (!Unchanged(screen, row, rest)) ++changed;
  }
  // Clearing is also the one way to blank the last cell of a terminal that
  // would scroll when it is written.
  bool lastCell =
      LastCellScrolls(row, Screen::Columns - 1) && !Unchanged(screen, row, Screen::Columns - 1);
  if (controls_.clearToLineEnd.size() >= static_cast<size_t>(changed) && !lastCell) return false;
  MoveTo(row, column, screen, out);
  SetVideo(look, out);
  out += controls_.clearToLineEnd;
  for (int rest = column; rest < Screen::Columns; ++rest) {
    shown_.cells[Index(row, rest)] = screen.At(row + 1, rest + 1);
    shown_.known[Index(row, rest)] = true;
  }
  return true;
}

void FrameWriter::DrawCell(const Screen& screen, int row, int column, std::string& out) {
  if (Unchanged(screen, row, column)) return;
  if (ClearRestOfRow(screen, row, column, out)) return;
  // Writing there would scroll the whole terminal up by a row.
  if (LastCellScrolls(row, column)) return;
  MoveTo(row, column, screen, out);
  Put(screen, row, column, out);
}

std::string FrameWriter::Update(const Screen& screen) {
  // Two plans: row by row, and one look after the other (fewer attribute
  // changes where a few looks alternate along the rows); the shorter is sent.
  Shown before = shown_;
  std::string byRows = Draw(screen, false);
  Shown afterRows = shown_;
  shown_ = before;
  std::string byLooks = Draw(screen, true);
  if (byRows.size() <= byLooks.size()) {
    shown_ = afterRows;
    return byRows;
  }
  return byLooks;
}

std::string FrameWriter::Draw(const Screen& screen, bool byLooks) {
  std::string out;
  if (!shown_.cleared) {
    // Clears with the terminal's own colours, so that what lies right of or
    // below the screen on a larger terminal looks like the terminal.
    out += controls_.attributesOff;
    shown_.videoKnown = !controls_.attributesOff.empty();
    shown_.video = Video{kDefault, kDefault};
    if (!controls_.clearScreen.empty()) {
      out += controls_.clearScreen;
      shown_.cursorKnown = true;  // a clear homes the cursor
      shown_.cursorRow = 0;
      shown_.cursorColumn = 0;
    }
    shown_.cleared = true;
  }

  if (!byLooks) {
    for (int row = 0; row < Screen::Rows; ++row) {
      for (int column = 0; column < Screen::Columns; ++column) DrawCell(screen, row, column, out);
    }
  } else {
    // The looks of the changed cells, the one the terminal is set to first.
    constexpr uint16_t kUnchanged = 0xFFFF;
    std::vector<Video> looks;
    std::array<uint16_t, Screen::Rows * Screen::Columns> group;
    group.fill(kUnchanged);
    if (shown_.videoKnown) looks.push_back(shown_.video);
    for (int row = 0; row < Screen::Rows; ++row) {
      for (int column = 0; column < Screen::Columns; ++column) {
        if (Unchanged(screen, row, column)) continue;
        Video video = VideoOf(screen.At(row + 1, column + 1).attribute);
        auto found = std::find(looks.begin(), looks.end(), video);
        if (found == looks.end()) found = looks.insert(looks.end(), video);
        group[Index(row, column)] = static_cast<uint16_t>(found - looks.begin());
      }
    }
    for (size_t n = 0; n < looks.size(); ++n) {
      for (int row = 0; row < Screen::Rows; ++row) {
        for (int column = 0; column < Screen::Columns; ++column) {
          if (group[Index(row, column)] == n) DrawCell(screen, row, column, out);
        }
      }
    }
  }

  const CursorShape& shape = screen.cursorShape();
  if (shape.visible) MoveTo(screen.row() - 1, screen.column() - 1, screen, out);
  SetCursorMode(screen, out);
  return out;
}

void FrameWriter::SetCursorMode(const Screen& screen, std::string& out) {
  const CursorShape& shape = screen.cursorShape();
  if (!shape.visible) {
    if (shown_.cursorMode != CursorMode::Hidden && !controls_.cursorInvisible.empty()) {
      out += controls_.cursorInvisible;
      shown_.cursorMode = CursorMode::Hidden;
    }
    return;
  }
  bool block = shape.endLine - shape.startLine >= 2;
  if (controls_.cursorStyle) {
    if (shown_.cursorMode != CursorMode::Normal) {
      out += controls_.cursorNormal;
      shown_.cursorMode = CursorMode::Normal;
    }
    int style = block ? kBlockStyle : kUnderlineStyle;
    if (style != shown_.style) {
      out += controls_.cursorStyle(style);
      shown_.style = style;
      shown_.styleChanged = true;
    }
    return;
  }
  // Without a style control insert mode shows the "very visible" cursor.
  CursorMode wanted =
      block && !controls_.cursorVeryVisible.empty() ? CursorMode::VeryVisible : CursorMode::Normal;
  if (wanted == shown_.cursorMode) return;
  if (wanted == CursorMode::Normal || shown_.cursorMode != CursorMode::Normal) {
    out += controls_.cursorNormal;  // some very-visible controls do not show a hidden cursor
  }
  if (wanted == CursorMode::VeryVisible) out += controls_.cursorVeryVisible;
  shown_.cursorMode = wanted;
}

namespace {

// The printable ASCII of `text` in lines of at most `width` characters,
// broken at blanks; a word wider than a line is broken where the line ends.
std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::string word;
  auto endWord = [&] {
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(std::move(line));
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
      line.clear();
    }
    if (word.empty()) return;
    if (line.empty()) {
      line = std::move(word);
    } else if (line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
    } else {
      lines.push_back(std::move(line));
      line = std::move(word);
    }
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') {
      endWord();
    } else if (c > 0x20 && c < 0x7F) {
      word += c;
    }
  }
  endWord();
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

std::string FrameWriter::Notice(std::string_view text) {
  Forget();
  std::string out = controls_.attributesOff;
  shown_.videoKnown = !controls_.attributesOff.empty();
  shown_.video = Video{kDefault, kDefault};
  out += controls_.clearScreen.empty() ? controls_.cursorAddress(0, 0) : controls_.clearScreen;
  // Wrapped to the terminal's width, from the top row down as far as the
  // rows go.
  const std::vector<std::string> lines = WrapWords(text, static_cast<size_t>(columns_));
  int row = 0;
  int width = 0;
  for (; row < rows_ && row < static_cast<int>(lines.size()); ++row) {
    std::string_view line = lines[static_cast<size_t>(row)];
    if (LastCellScrolls(row, static_cast<int>(line.size()) - 1)) line.remove_suffix(1);
    if (row > 0) out += controls_.cursorAddress(row, 0);
    out += line;
    width = static_cast<int>(line.size());
  }
  shown_.cursorKnown = width < columns_;
  shown_.cursorRow = row > 0 ? row - 1 : 0;
  shown_.cursorColumn = width;
  if (!controls_.cursorInvisible.empty()) {
    out += controls_.cursorInvisible;
    shown_.cursorMode = CursorMode::Hidden;
  }
  return out;
}

}  // namespace quorbis
