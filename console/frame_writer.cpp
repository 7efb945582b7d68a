#include "console/frame_writer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "console/screen_window.h"
#include "support/cp437.h"
#include "support/utf8.h"

namespace quorbis {

namespace {

// Cursor styles of the DECSCUSR control: blinking block, blinking underline,
// like the PC's hardware cursor.
constexpr int kBlockStyle = 1;
constexpr int kUnderlineStyle = 3;

// A gap between changed blanks costs at most this much to pass, by a move.
constexpr size_t kGapCost = 4;

const Look kDefaultLook{};

// Code points a terminal acts on instead of showing: C0, DEL and C1.
bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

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

bool ChangeCursorMode(const TerminalControls& controls,
                      const std::function<const std::string&(int style)>& styleControl,
                      const CursorShape& shape, bool visible, CursorModeState& state,
                      std::string& out) {
  if (!visible) {
    if (state.mode != CursorMode::Hidden && !controls.cursorInvisible.empty()) {
      out += controls.cursorInvisible;
      state.mode = CursorMode::Hidden;
    }
    return false;
  }
  const bool block = shape.endLine - shape.startLine >= 2;
  if (controls.cursorStyle) {
    if (state.mode != CursorMode::Normal) {
      out += controls.cursorNormal;
      state.mode = CursorMode::Normal;
    }
    const int style = block ? kBlockStyle : kUnderlineStyle;
    if (style == state.style) return false;
    out += styleControl(style);
    state.style = style;
    return true;
  }
  // Without a style control insert mode shows the "very visible" cursor.
  const CursorMode wanted =
      block && !controls.cursorVeryVisible.empty() ? CursorMode::VeryVisible : CursorMode::Normal;
  if (wanted == state.mode) return false;
  if (wanted == CursorMode::Normal || state.mode != CursorMode::Normal) {
    out += controls.cursorNormal;  // some very-visible controls do not show a hidden cursor
  }
  if (wanted == CursorMode::VeryVisible) out += controls.cursorVeryVisible;
  state.mode = wanted;
  return false;
}

FrameWriter::FrameWriter(TerminalControls controls, std::array<std::string, 256> glyphs, int rows,
                         int columns)
    : controls_(std::move(controls)),
      glyphs_(std::move(glyphs)),
      looks_(controls_),
      rows_(rows),
      columns_(columns),
      lookChanges_(controls_),
      moves_(controls_, Screen::Rows, Screen::Columns) {
  std::map<std::string, uint8_t> firstOfGlyph;
  for (int character = 0; character < 256; ++character) {
    auto [entry, added] = firstOfGlyph.emplace(glyphs_[character], static_cast<uint8_t>(character));
    glyphClass_[character] = entry->second;
  }
  blankGlyph_ = glyphClass_[' '];
}

const Look* FrameWriter::PenLook(int pen) const {
  if (pen >= 0) return &looks_.LookOf(pen);
  return pen == PenDefault ? &kDefaultLook : nullptr;
}

void FrameWriter::AttributesWereReset() {
  shown_.pen = controls_.attributesOff.empty() ? PenUnknown : looks_.DefaultAttribute();
}

void FrameWriter::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  Forget();
}

void FrameWriter::Forget() {
  shown_.known.reset();
  shown_.cursorKnown = false;
  shown_.pen = PenUnknown;
  shown_.cleared = false;
}

bool FrameWriter::Blank(const Frame& frame, int index) const {
  const Cell& want = frame.At(index);
  return glyphClass_[want.character] == blankGlyph_ && index != frame.cursorIndex;
}

bool FrameWriter::ShowsIn(const Frame& frame, int index, int pen) const {
  if (pen < 0) return false;
  const Cell& want = frame.At(index);
  return Blank(frame, index) ? looks_.BlankClass(pen) == looks_.BlankClass(want.attribute)
                             : looks_.LookClass(pen) == looks_.LookClass(want.attribute);
}

bool FrameWriter::Unchanged(const Frame& frame, int index) const {
  if (!shown_.known[static_cast<size_t>(index)]) return false;
  const Cell& shown = shown_.cells[static_cast<size_t>(index)];
  const Cell& want = frame.At(index);
  return glyphClass_[shown.character] == glyphClass_[want.character] &&
         ShowsIn(frame, index, shown.attribute);
}

bool FrameWriter::LastCellScrolls(int row, int column) const {
  return row == rows_ - 1 && column == columns_ - 1 && controls_.autoMargins &&
         !controls_.eatNewline;
}

size_t FrameWriter::PenCost(int from, int to) {
  if (from >= 0 && looks_.LookClass(from) == looks_.LookClass(to)) return 0;
  return lookChanges_.Cost(PenLook(from), looks_.LookOf(to));
}

void FrameWriter::SetPen(int pen, std::string& out) {
  if (shown_.pen >= 0 && looks_.LookClass(shown_.pen) == looks_.LookClass(pen)) return;
  lookChanges_.Append(PenLook(shown_.pen), looks_.LookOf(pen), out);
  shown_.pen = pen;
}

CursorMoves::Move FrameWriter::BestMove(const Frame& frame, int row, int column, int pen) {
  // Passing over cells by writing them again, where they are what the
  // terminal shows and look the same in `pen`.
  auto rewrite = [&](int onRow, int from, int to, size_t limit) -> size_t {
    if (pen < 0) return CursorMoves::Impossible;
    size_t cost = 0;
    for (int passed = from; passed < to; ++passed) {
      const int index = onRow * Screen::Columns + passed;
      if (!Unchanged(frame, index) || !ShowsIn(frame, index, pen)) return CursorMoves::Impossible;
      cost += glyphs_[shown_.cells[static_cast<size_t>(index)].character].size();
      if (cost >= limit) return CursorMoves::Impossible;
    }
    return cost;
  };
  return moves_.Best(shown_.cursorKnown, shown_.cursorRow, shown_.cursorColumn, row, column,
                     rewrite);
}

void FrameWriter::ApplyMove(const CursorMoves::Move& move, std::string& out) {
  moves_.Append(move, out);
  if (!move.address && move.horizontal == CursorMoves::Move::Horizontal::Rewrite) {
    for (int column = CursorMoves::RewriteStart(move); column < move.toColumn; ++column) {
      Cell& cell = shown_.cells[static_cast<size_t>(move.toRow * Screen::Columns + column)];
      out += glyphs_[cell.character];
      cell.attribute = static_cast<uint8_t>(shown_.pen);
    }
  }
  shown_.cursorKnown = true;
  shown_.cursorRow = move.toRow;
  shown_.cursorColumn = move.toColumn;
}

void FrameWriter::MoveAndSetPen(const Frame& frame, int row, int column, int pen,
                                std::string& out) {
  // Moving first passes over cells in the current pen, setting the pen first
  // in the new one; either may rewrite cells the other cannot.
  const size_t change = PenCost(shown_.pen, pen);
  CursorMoves::Move before = BestMove(frame, row, column, shown_.pen);
  if (change > 0) {
    CursorMoves::Move after = BestMove(frame, row, column, pen);
    if (after.cost < before.cost) {
      SetPen(pen, out);
      ApplyMove(after, out);
      return;
    }
  }
  ApplyMove(before, out);
  SetPen(pen, out);
}

void FrameWriter::Put(const Frame& frame, int index, int pen, std::string& out) {
  const Cell& want = frame.At(index);
  out += glyphs_[want.character];
  shown_.cells[static_cast<size_t>(index)] = Cell{want.character, static_cast<uint8_t>(pen)};
  shown_.known[static_cast<size_t>(index)] = true;
  ++shown_.cursorColumn;
  // In the last column the cursor waits for a wrap, or wraps, or stays,
  // depending on the terminal: only an address is certain afterwards.
  if (shown_.cursorColumn >= columns_) shown_.cursorKnown = false;
}

int FrameWriter::PenForBlank(const Frame& frame, int index, int nextExact, bool erasing) {
  const uint8_t wanted = frame.At(index).attribute;
  auto fits = [&](int pen) {
    return pen >= 0 && looks_.BlankClass(pen) == looks_.BlankClass(wanted) &&
           (!erasing || looks_.Erasable(pen));
  };
  const int current = shown_.pen;
  if (fits(current)) return current;
  // The current foreground with the blank's background, the blank's own
  // attribute, or the look of the next cell that needs its own.
  const int candidates[] = {nextExact, current >= 0 ? (current & 0x0F) | (wanted & 0xF0) : -1,
                            wanted};
  int best = -1;
  size_t bestCost = CursorMoves::Impossible;
  for (int pen : candidates) {
    if (!fits(pen)) continue;
    size_t cost = PenCost(current, pen) + (nextExact >= 0 ? PenCost(pen, nextExact) : 0);
    if (cost < bestCost) {
      best = pen;
      bestCost = cost;
    }
  }
  return best;
}

bool FrameWriter::Erase(const Frame& frame, int index, int nextExact, int nextIndex,
                        std::string& out) {
  const int pen = PenForBlank(frame, index, nextExact, true);
  if (pen < 0) return false;
  const int row = index / Screen::Columns;
  const int column = index % Screen::Columns;
  // The blanks from here on that an erase in `pen` leaves as the screen
  // wants them, and what writing their changed cells would cost instead.
  int end = column;
  int lastChanged = column;
  size_t writing = 0;
  for (int at = column; at < Screen::Columns; ++at) {
    const int cell = row * Screen::Columns + at;
    const Cell& want = frame.At(cell);
    if (glyphClass_[want.character] != blankGlyph_) break;
    if (cell == frame.cursorIndex
            ? looks_.LookClass(looks_.Erased(pen)) != looks_.LookClass(want.attribute)
            : looks_.BlankClass(pen) != looks_.BlankClass(want.attribute)) {
      break;
    }
    end = at + 1;
    if (!Unchanged(frame, cell)) {
      writing += std::min<size_t>(static_cast<size_t>(at - lastChanged), kGapCost + 1);
      lastChanged = at;
    }
  }
  writing += 1;  // the first cell
  const bool toRowEnd = end == Screen::Columns && columns_ == Screen::Columns;
  const bool lastCellStuck = toRowEnd && LastCellScrolls(row, Screen::Columns - 1) &&
                             !Unchanged(frame, row * Screen::Columns + Screen::Columns - 1);

  // Each way with the move on to the next cell of the plan.
  auto onward = [&](bool known, int fromColumn) -> size_t {
    if (nextIndex < 0) return 0;
    return moves_
        .Best(known, row, fromColumn, nextIndex / Screen::Columns, nextIndex % Screen::Columns, {})
        .cost;
  };
  const size_t afterErase = onward(true, column);
  const size_t written = lastCellStuck
                             ? CursorMoves::Impossible
                             : writing + onward(lastChanged + 1 < columns_, lastChanged + 1);
  const int count = lastChanged - column + 1;
  const size_t byCharacters = controls_.eraseCharacters ? EraseCharacters(count).size() + afterErase
                                                        : CursorMoves::Impossible;
  const size_t toLineEnd = toRowEnd && !controls_.clearToLineEnd.empty()
                               ? controls_.clearToLineEnd.size() + afterErase
                               : CursorMoves::Impossible;
  if (std::min(byCharacters, toLineEnd) >= written) return false;

  MoveAndSetPen(frame, row, column, pen, out);
  const bool line = toLineEnd <= byCharacters;
  out += line ? controls_.clearToLineEnd : EraseCharacters(count);
  const int erased = line ? Screen::Columns : column + count;
  for (int at = column; at < erased; ++at) {
    const size_t cell = static_cast<size_t>(row * Screen::Columns + at);
    shown_.cells[cell] = Cell{' ', looks_.Erased(pen)};
    shown_.known[cell] = true;
  }
  return true;
}

void FrameWriter::DrawCell(const Frame& frame, int index, int nextExact, int nextIndex,
                           std::string& out) {
  if (Unchanged(frame, index)) return;
  const int row = index / Screen::Columns;
  const int column = index % Screen::Columns;
  const bool blank = Blank(frame, index);
  // An erase starts where a stretch of changed blanks of one look starts.
  const bool stretchStarts = column == 0 || !frame.changed[static_cast<size_t>(index - 1)] ||
                             !Blank(frame, index - 1) ||
                             looks_.BlankClass(frame.At(index - 1).attribute) !=
                                 looks_.BlankClass(frame.At(index).attribute);
  if (blank && looks_.canErase() && stretchStarts &&
      Erase(frame, index, nextExact, nextIndex, out)) {
    return;
  }
  // Writing there would scroll the whole terminal up by a row. The cell is
  // left as it is; only where a moved window brought another row's
  // character there is it blanked, in the background it should have.
  if (LastCellScrolls(row, column)) {
    const Cell& shown = shown_.cells[static_cast<size_t>(index)];
    if (shown_.known[static_cast<size_t>(index)] && glyphClass_[shown.character] != blankGlyph_ &&
        looks_.canErase()) {
      const int pen = PenForBlank(frame, index, nextExact, true);
      if (pen < 0) return;
      MoveAndSetPen(frame, row, column, pen, out);
      out += controls_.clearToLineEnd.empty() ? EraseCharacters(1) : controls_.clearToLineEnd;
      shown_.cells[static_cast<size_t>(index)] =
          Cell{' ', looks_.Erased(static_cast<uint8_t>(pen))};
    }
    return;
  }
  const int pen = blank ? PenForBlank(frame, index, nextExact, false) : frame.At(index).attribute;
  MoveAndSetPen(frame, row, column, pen, out);
  Put(frame, index, pen, out);
}

std::string FrameWriter::Plan(const Frame& frame, const std::vector<uint16_t>& order) {
  std::string out;
  if (!shown_.cleared) {
    // Clears with the terminal's own colours, so that what lies right of or
    // below the screen on a larger terminal looks like the terminal.
    out += controls_.attributesOff;
    AttributesWereReset();
    if (!controls_.clearScreen.empty()) {
      out += controls_.clearScreen;
      shown_.cursorKnown = true;  // a clear homes the cursor
      shown_.cursorRow = 0;
      shown_.cursorColumn = 0;
    }
    shown_.cleared = true;
  }

  // For each cell, the attribute of the next one in the plan that needs its
  // own look (a blank may be written in it already).
  std::vector<int16_t> nextExact(order.size());
  int next = -1;
  for (size_t i = order.size(); i-- > 0;) {
    nextExact[i] = static_cast<int16_t>(next);
    if (!Blank(frame, order[i])) {
      next = frame.At(order[i]).attribute;
    }
  }
  for (size_t i = 0; i < order.size(); ++i) {
    DrawCell(frame, order[i], nextExact[i], i + 1 < order.size() ? order[i + 1] : -1, out);
  }

  const bool cursorVisible = frame.cursorIndex >= 0;
  if (cursorVisible) {
    ApplyMove(BestMove(frame, frame.cursorRow, frame.cursorColumn, shown_.pen), out);
  }
  if (ChangeCursorMode(
          controls_, [this](int style) -> const std::string& { return CursorStyle(style); },
          frame.screen.cursorShape(), cursorVisible, shown_.cursor, out)) {
    shown_.styleChanged = true;
  }
  return out;
}

std::string FrameWriter::Update(const Screen& screen) {
  std::string out;
  ShiftWindow(FirstShownRow(screen, rows_), out);
  out += Changes(screen);
  return out;
}

void FrameWriter::ShiftWindow(int firstRow, std::string& out) {
  const int by = firstRow - shown_.firstRow;  // rows the terminal's content moves up
  shown_.firstRow = firstRow;
  if (by == 0 || !shown_.cleared) return;
  // One line deleted at the top moves every row up, one inserted there
  // every row down: a few bytes instead of every row that differs. The
  // other rows are then as the new window wants them, and the row that
  // comes into view is drawn whole. Without those controls the rows that
  // differ are drawn again.
  const std::string& control = by > 0 ? controls_.deleteLine : controls_.insertLine;
  const int rows = std::min(rows_, Screen::Rows);
  if (control.empty() || std::abs(by) >= rows) return;
  // The line the terminal adds is blanked in the current background where it
  // erases so, also right of the screen on a wider terminal, where nothing
  // is drawn afterwards: there it has to be the terminal's own.
  if (columns_ > Screen::Columns && shown_.pen != PenDefault &&
      !(shown_.pen >= 0 && looks_.LookOf(static_cast<uint8_t>(shown_.pen)) == kDefaultLook)) {
    if (controls_.attributesOff.empty()) return;
    out += controls_.attributesOff;
    AttributesWereReset();
  }
  ApplyMove(moves_.Best(shown_.cursorKnown, shown_.cursorRow, shown_.cursorColumn, 0, 0, {}), out);
  for (int step = 0; step < std::abs(by); ++step) out += control;

  const size_t shift = static_cast<size_t>(std::abs(by) * Screen::Columns);
  const size_t shown = static_cast<size_t>(rows * Screen::Columns);
  auto& cells = shown_.cells;
  if (by > 0) {
    std::copy(cells.begin() + static_cast<long>(shift), cells.begin() + static_cast<long>(shown),
              cells.begin());
    shown_.known >>= shift;
    for (size_t cell = shown - shift; cell < kCells; ++cell) shown_.known[cell] = false;
  } else {
    std::copy_backward(cells.begin(), cells.begin() + static_cast<long>(shown - shift),
                       cells.begin() + static_cast<long>(shown));
    shown_.known <<= shift;
    for (size_t cell = 0; cell < shift; ++cell) shown_.known[cell] = false;
    for (size_t cell = shown; cell < kCells; ++cell) shown_.known[cell] = false;
  }
}

std::string FrameWriter::Changes(const Screen& screen) {
  // The screen's rows from the window's first on, as many as the terminal has.
  const int first = shown_.firstRow;
  const int rows = std::min(rows_, Screen::Rows + 1 - first);
  Frame frame{screen, {}, screen.row() - first, screen.column() - 1, -1, {}};
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < Screen::Columns; ++column) {
      frame.cells[static_cast<size_t>(row * Screen::Columns + column)] =
          screen.At(first + row, column + 1);
    }
  }
  // A cursor outside the window is not shown (the window is chosen to hold
  // a visible one).
  if (screen.cursorShape().visible && frame.cursorRow >= 0 && frame.cursorRow < rows) {
    frame.cursorIndex = frame.cursorRow * Screen::Columns + frame.cursorColumn;
  }
  std::vector<uint16_t> changed;
  for (int index = 0; index < rows * Screen::Columns; ++index) {
    if (!Unchanged(frame, index)) {
      changed.push_back(static_cast<uint16_t>(index));
      frame.changed[static_cast<size_t>(index)] = true;
    }
  }

  // Plans: row by row, and one look after the other (fewer look changes
  // where a few looks alternate along the rows); the shortest is sent. A plan
  // that leaves the terminal in the look of the cell under the cursor, where
  // the next key most often types, is counted that much shorter.
  auto cost = [&](const std::string& plan) {
    if (frame.cursorIndex < 0) return plan.size();
    return plan.size() + PenCost(shown_.pen, frame.At(frame.cursorIndex).attribute);
  };
  const Shown before = shown_;
  std::string best = Plan(frame, changed);
  if (changed.size() < 2) return best;
  size_t bestCost = cost(best);
  Shown afterBest = shown_;
  auto consider = [&](const std::vector<uint16_t>& order) {
    shown_ = before;
    std::string other = Plan(frame, order);
    const size_t otherCost = cost(other);
    if (otherCost < bestCost) {
      best = std::move(other);
      bestCost = otherCost;
      afterBest = shown_;
    }
  };
  consider(ByLooks(frame, changed, before.pen));
  // Rows from the bottom up, for a cursor that stands below the changes or
  // a terminal whose steps up cost what steps down do: for changes on a few
  // rows, where the order of the rows is most of the plan.
  constexpr int kFewRows = 4;
  if (changed.back() / Screen::Columns - changed.front() / Screen::Columns >= kFewRows) {
    shown_ = afterBest;
    return best;
  }
  std::vector<uint16_t> upwards;
  upwards.reserve(changed.size());
  for (size_t end = changed.size(); end > 0;) {
    size_t start = end - 1;
    while (start > 0 &&
           changed[start - 1] / Screen::Columns == changed[end - 1] / Screen::Columns) {
      --start;
    }
    upwards.insert(upwards.end(), changed.begin() + static_cast<long>(start),
                   changed.begin() + static_cast<long>(end));
    end = start;
  }
  consider(upwards);
  shown_ = afterBest;
  return best;
}

std::vector<uint16_t> FrameWriter::ByLooks(const Frame& frame, const std::vector<uint16_t>& changed,
                                           int pen) {
  // The looks in the order they are drawn, the terminal's own first. A cell
  // that needs its own look is drawn with it; a blank with the nearest such
  // cell of its row that it shows the same in (so that runs stay whole),
  // else with the first look it shows the same in, else with its own.
  constexpr uint8_t kNone = 0xFF;
  std::vector<uint8_t> looks;
  auto groupOf = [&](uint8_t look) {
    auto found = std::find(looks.begin(), looks.end(), look);
    if (found == looks.end()) found = looks.insert(looks.end(), look);
    return static_cast<uint8_t>(found - looks.begin());
  };
  if (pen >= 0) groupOf(looks_.LookClass(pen));
  std::vector<uint8_t> group(changed.size(), kNone);
  for (size_t i = 0; i < changed.size(); ++i) {
    if (!Blank(frame, changed[i]))
      group[i] = groupOf(looks_.LookClass(frame.At(changed[i]).attribute));
  }
  // The nearest such cell on the left and on the right, in two sweeps over
  // each row; `last` holds, per blank look, the last one seen.
  std::vector<int> nearest(changed.size(), -1);
  std::array<int, 256> last;
  for (int sweep = 0; sweep < 2; ++sweep) {
    int row = -1;
    for (size_t k = 0; k < changed.size(); ++k) {
      const size_t i = sweep == 0 ? k : changed.size() - 1 - k;
      const int index = changed[i];
      if (index / Screen::Columns != row) {
        row = index / Screen::Columns;
        last.fill(-1);
      }
      const uint8_t blank = looks_.BlankClass(frame.At(index).attribute);
      if (!Blank(frame, index)) {
        last[looks_.BlankClass(looks[group[i]])] = static_cast<int>(i);
        continue;
      }
      const int found = last[blank];
      if (found < 0) continue;
      const auto distance = [&](int j) {
        return std::abs(changed[static_cast<size_t>(j)] - index);
      };
      if (nearest[i] < 0 || distance(found) < distance(nearest[i])) nearest[i] = found;
    }
  }
  for (size_t i = 0; i < changed.size(); ++i) {
    if (group[i] != kNone) continue;
    if (nearest[i] >= 0) {
      group[i] = group[static_cast<size_t>(nearest[i])];
      continue;
    }
    const uint8_t blank = looks_.BlankClass(frame.At(changed[i]).attribute);
    for (size_t g = 0; g < looks.size() && group[i] == kNone; ++g) {
      if (looks_.BlankClass(looks[g]) == blank) group[i] = static_cast<uint8_t>(g);
    }
    if (group[i] == kNone) group[i] = groupOf(looks_.LookClass(frame.At(changed[i]).attribute));
  }
  // The cells of each look in screen order, the looks in the order
  // LookOrder gives.
  const std::vector<uint8_t> rank =
      LookOrder(looks, pen, frame.cursorIndex >= 0 ? frame.At(frame.cursorIndex).attribute : -1);
  for (uint8_t& g : group) g = rank[g];
  std::vector<size_t> start(looks.size() + 1, 0);
  for (uint8_t g : group) ++start[g + 1];
  for (size_t g = 1; g < start.size(); ++g) start[g] += start[g - 1];
  std::vector<uint16_t> order(changed.size());
  for (size_t i = 0; i < changed.size(); ++i) order[start[group[i]]++] = changed[i];
  return order;
}

std::vector<uint8_t> FrameWriter::LookOrder(const std::vector<uint8_t>& looks, int pen, int end) {
  // The look of the cell under the cursor goes last, as the next key most
  // often types there; the others go from the pen the terminal holds, each
  // time the look cheapest to change to.
  const size_t n = looks.size();
  std::vector<bool> taken(n, false);
  size_t placed = 0;
  std::vector<uint8_t> rank(n);
  for (size_t g = 0; g < n && end >= 0; ++g) {
    if (PenCost(looks[g], end) == 0) {
      taken[g] = true;
      rank[g] = static_cast<uint8_t>(n - 1);
      ++placed;
      break;
    }
  }
  int from = pen;
  for (size_t k = 0; k + placed < n; ++k) {
    size_t next = n;
    for (size_t g = 0; g < n; ++g) {
      if (!taken[g] && (next == n || PenCost(from, looks[g]) < PenCost(from, looks[next]))) {
        next = g;
      }
    }
    taken[next] = true;
    rank[next] = static_cast<uint8_t>(k);
    from = looks[next];
  }
  return rank;
}

const std::string& FrameWriter::CursorStyle(int style) {
  auto found = styles_.find(style);
  if (found == styles_.end()) found = styles_.emplace(style, controls_.cursorStyle(style)).first;
  return found->second;
}

const std::string& FrameWriter::EraseCharacters(int count) {
  const size_t index = static_cast<size_t>(count);
  if (index >= erases_.size()) erases_.resize(index + 1);
  if (erases_[index].empty()) erases_[index] = controls_.eraseCharacters(count);
  return erases_[index];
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
  AttributesWereReset();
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
    shown_.cursor.mode = CursorMode::Hidden;
  }
  return out;
}

}  // namespace quorbis
