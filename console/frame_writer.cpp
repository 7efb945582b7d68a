#include "console/frame_writer.h"

#include <algorithm>
#include <utility>

#include "console/cp437.h"

namespace quorbis {

namespace {

constexpr int kDefault = -1;  // the terminal's own colour, after attributes-off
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

FrameWriter::FrameWriter(TerminalControls controls, std::array<std::string, 256> glyphs,
                         int rows, int columns)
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
  known_.fill(false);
  cursorKnown_ = false;
  videoKnown_ = false;
  cleared_ = false;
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
  if (videoKnown_ && video_ == wanted) return;
  bool turnOff = !videoKnown_ || (video_.bold && !wanted.bold) ||
                 (video_.blink && !wanted.blink) || (video_.reverse && !wanted.reverse);
  if (turnOff) {
    out += controls_.attributesOff;
    video_ = Video{kDefault, kDefault};
    videoKnown_ = true;
  }
  if (wanted.bold && !video_.bold) out += controls_.bold;
  if (wanted.blink && !video_.blink) out += controls_.blink;
  if (wanted.reverse && !video_.reverse) out += controls_.reverse;
  if (wanted.foreground != kNoColour && wanted.foreground != video_.foreground) {
    out += controls_.foreground(wanted.foreground);
  }
  if (wanted.background != kNoColour && wanted.background != video_.background) {
    out += controls_.background(wanted.background);
  }
  video_ = wanted;
}

bool FrameWriter::Unchanged(const Screen& screen, int row, int column) const {
  int index = Index(row, column);
  return known_[index] && shown_[index] == screen.At(row + 1, column + 1);
}

bool FrameWriter::LastCellScrolls(int row, int column) const {
  return row == rows_ - 1 && column == columns_ - 1 && controls_.autoMargins &&
         !controls_.eatNewline;
}

bool FrameWriter::Along(int row, int from, int to, const Screen& screen,
                        std::string& best) const {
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
    if (!videoKnown_ || start >= Screen::Columns) return;
    std::string rewrite = prefix;
    for (int column = start; column < to; ++column) {
      if (!Unchanged(screen, row, column)) return;
      const Cell& cell = shown_[Index(row, column)];
      if (!(VideoOf(cell.attribute) == video_)) return;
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
  if (!controls_.carriageReturn.empty()) forward(controls_.carriageReturn, 0);
  return found;
}

void FrameWriter::MoveTo(int row, int column, const Screen& screen, std::string& out) {
  if (cursorKnown_ && row == cursorRow_ && column == cursorColumn_) return;
  std::string best = controls_.cursorAddress(row, column);
  if (cursorKnown_) {
    std::string along;
    if (row == cursorRow_) {
      if (Along(row, cursorColumn_, column, screen, along) && along.size() < best.size()) {
        best = std::move(along);
      }
    } else if (row > cursorRow_ && row - cursorRow_ <= kMostSteps &&
               !controls_.cursorDownOne.empty()) {
      std::string down = Repeat(controls_.cursorDownOne, row - cursorRow_);
      if (down.size() < best.size() && Along(row, cursorColumn_, column, screen, along) &&
          down.size() + along.size() < best.size()) {
        best = down + along;
      }
    }
  }
  out += best;
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void FrameWriter::Put(const Screen& screen, int row, int column, std::string& out) {
  const Cell& cell = screen.At(row + 1, column + 1);
  SetVideo(VideoOf(cell.attribute), out);
  out += glyphs_[cell.character];
  shown_[Index(row, column)] = cell;
  known_[Index(row, column)] = true;
  ++cursorColumn_;
  // In the last column the cursor waits for a wrap, or wraps, or stays,
  // depending on the terminal: only an address is certain afterwards.
  if (cursorColumn_ >= columns_) cursorKnown_ = false;
}

std::string FrameWriter::Update(const Screen& screen) {
  std::string out;
  if (!cleared_) {
    // Clears with the terminal's own colours, so that what lies right of or
    // below the screen on a larger terminal looks like the terminal.
    out += controls_.attributesOff;
    videoKnown_ = !controls_.attributesOff.empty();
    video_ = Video{kDefault, kDefault};
    if (!controls_.clearScreen.empty()) {
      out += controls_.clearScreen;
      cursorKnown_ = true;  // a clear homes the cursor
      cursorRow_ = 0;
      cursorColumn_ = 0;
    }
    cleared_ = true;
  }

  bool lineEndClears = !controls_.clearToLineEnd.empty() && columns_ == Screen::Columns &&
                       (controls_.backgroundErase || colours_.mode() == PcColours::Mode::None);
  for (int row = 0; row < Screen::Rows; ++row) {
    for (int column = 0; column < Screen::Columns; ++column) {
      if (Unchanged(screen, row, column)) continue;
      if (lineEndClears) {
        // The rest of the row blank in one look: clear it instead, when that
        // sends less than writing its changed cells would.
        const Cell& first = screen.At(row + 1, column + 1);
        Video look = VideoOf(first.attribute);
        bool blank = !look.reverse;
        int changed = 0;
        for (int rest = column; rest < Screen::Columns && blank; ++rest) {
          const Cell& cell = screen.At(row + 1, rest + 1);
          blank = (cell.character == ' ' || cell.character == 0) &&
                  cell.attribute == first.attribute;
          if (!Unchanged(screen, row, rest)) ++changed;
        }
        // It is also the one way to blank the last cell of a terminal that
        // would scroll when it is written.
        if (blank && (controls_.clearToLineEnd.size() < static_cast<size_t>(changed) ||
                      (LastCellScrolls(row, Screen::Columns - 1) &&
                       !Unchanged(screen, row, Screen::Columns - 1)))) {
          MoveTo(row, column, screen, out);
          SetVideo(look, out);
          out += controls_.clearToLineEnd;
          for (int rest = column; rest < Screen::Columns; ++rest) {
            shown_[Index(row, rest)] = screen.At(row + 1, rest + 1);
            known_[Index(row, rest)] = true;
          }
          break;
        }
      }
      // Writing there would scroll the whole terminal up by a row.
      if (LastCellScrolls(row, column)) continue;
      MoveTo(row, column, screen, out);
      Put(screen, row, column, out);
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
    if (cursorMode_ != CursorMode::Hidden && !controls_.cursorInvisible.empty()) {
      out += controls_.cursorInvisible;
      cursorMode_ = CursorMode::Hidden;
    }
    return;
  }
  bool block = shape.endLine - shape.startLine >= 2;
  if (controls_.cursorStyle) {
    if (cursorMode_ != CursorMode::Normal) {
      out += controls_.cursorNormal;
      cursorMode_ = CursorMode::Normal;
    }
    int style = block ? kBlockStyle : kUnderlineStyle;
    if (style != style_) {
      out += controls_.cursorStyle(style);
      style_ = style;
      styleChanged_ = true;
    }
    return;
  }
  // Without a style control insert mode shows the "very visible" cursor.
  CursorMode wanted = block && !controls_.cursorVeryVisible.empty() ? CursorMode::VeryVisible
                                                                    : CursorMode::Normal;
  if (wanted == cursorMode_) return;
  if (wanted == CursorMode::Normal || cursorMode_ != CursorMode::Normal) {
    out += controls_.cursorNormal;  // some very-visible controls do not show a hidden cursor
  }
  if (wanted == CursorMode::VeryVisible) out += controls_.cursorVeryVisible;
  cursorMode_ = wanted;
}

std::string FrameWriter::Notice(std::string_view text) {
  Forget();
  std::string out = controls_.attributesOff;
  videoKnown_ = !controls_.attributesOff.empty();
  video_ = Video{kDefault, kDefault};
  out += controls_.clearScreen.empty() ? controls_.cursorAddress(0, 0) : controls_.clearScreen;
  int width = 0;
  for (char c : text) {
    if (width >= columns_) break;
    if (c < 0x20 || c >= 0x7F) continue;
    out += c;
    ++width;
  }
  cursorKnown_ = width < columns_;
  cursorRow_ = 0;
  cursorColumn_ = width;
  if (!controls_.cursorInvisible.empty()) {
    out += controls_.cursorInvisible;
    cursorMode_ = CursorMode::Hidden;
  }
  return out;
}

}  // namespace quorbis
