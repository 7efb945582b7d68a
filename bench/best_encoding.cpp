/*
 * Searches for a short byte sequence that takes a terminal to a wanted screen, and computes a
 * lower bound to set beside it. The Search constructor works out the wanted cells, the starting
 * state and the runs of changed cells. Run then assigns each run a pass number, and Encode prices
 * such a plan by sending its rows, pass by pass, through EncodeRow. Partial encodings are chains
 * of steps in a shared arena, which BytesOf turns into bytes only when a plan beats the best so
 * far. Encode empties that arena on entry, so step indices hold within one call only.
 */
#include "best_encoding.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "console/cursor_moves.h"
#include "console/look_changes.h"
#include "console/pc_colours.h"
#include "console/terminal_looks.h"
#include "support/utf8.h"

namespace quorbis::bench {
namespace {

constexpr int kRows = Screen::Rows;
constexpr int kColumns = Screen::Columns;
constexpr int kCells = kRows * kColumns;
constexpr size_t kImpossible = CursorMoves::Impossible;
// How many states survive from one row to the next. A larger value finds more but makes every plan
// slower to price.
constexpr size_t kBeam = 12;
const Look kDefaultLook{};

using Correct = std::bitset<kCells>;
using Emulated = testing::TerminalEmulator::Cell;

// A run of changed cells on one row in one look (blanks join any), drawn in
// one pass of a plan.
struct Unit {
  int row;
  int first, last;  // columns, inclusive
  int look;         // the look class of its non-blank cells, -1 for blanks only
};

// Holds references to the caller's controls, glyphs and wanted screen, so all three must outlive
// it. The best bytes and their cost accumulate over all calls to Encode.
class Search {
 public:
  Search(const TerminalControls& controls, const std::array<std::string, 256>& glyphs,
         const testing::TerminalEmulator* before, const Screen* previous, const Screen& after);
  SearchResult Run(double seconds);

 private:
  // A state between rows: where the cursor is, the pen, the cost so far and
  // the bytes that led there (a node of the arena).
  struct State {
    int row = 0, column = 0;
    // False when the cursor's real position is uncertain, as after a write in the last column,
    // where a wrap may be pending.
    bool known = false;
    // An attribute from 0 to 255, or a negative constant for the default or an unknown pen.
    int pen = PenUnknown;
    size_t cost = 0;
    int node = -1;
  };
  // One step of an encoding, replayed into bytes only for the best plan.
  struct Node {
    enum class Kind : uint8_t { Prefix, Write, EraseCharacters, EraseLine };
    // Index of the step before this one; -1 ends the chain.
    int parent;
    Kind kind;
    // Whether the pen change goes out before the move. It matters because cells rewritten by the
    // move appear in whichever pen is then active.
    bool penFirst;
    int penFrom, penTo;
    int cell;
    int count;  // cells erased
    CursorMoves::Move move;
  };

  // A null result stands for a pen whose look is unknown, so callers must pass it on rather than
  // dereference it.
  const Look* PenLook(int pen) const {
    if (pen >= 0) return &looks_.LookOf(pen);
    return pen == PenDefault ? &kDefaultLook : nullptr;
  }
  // Attributes of the same look class need no change and cost 0. AppendPen makes the same test,
  // and the two must stay in step or the costs would no longer equal the bytes produced.
  size_t PenCost(int from, int to) {
    if (from >= 0 && looks_.LookClass(from) == looks_.LookClass(to)) return 0;
    return lookChanges_.Cost(PenLook(from), looks_.LookOf(to));
  }
  void AppendPen(int from, int to, std::string& out) {
    if (from >= 0 && looks_.LookClass(from) == looks_.LookClass(to)) return;
    lookChanges_.Append(PenLook(from), looks_.LookOf(to), out);
  }
  // A space under the visible cursor does not count as blank, so its whole look has to match and
  // not just its blank class.
  bool Blank(int cell) const { return wantGlyph_[cell] == U' ' && cell != cursorIndex_; }
  bool ShowsIn(int cell, int pen) const {
    if (pen < 0) return false;
    return Blank(cell) ? looks_.BlankClass(pen) == looks_.BlankClass(want_[cell])
                       : looks_.LookClass(pen) == looks_.LookClass(want_[cell]);
  }
  bool Matches(const Emulated& shown, int cell) const;
  void IndexUnits();

  int AddNode(const Node& node) {
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size()) - 1;
  }
  std::string BytesOf(int node);

  // Moves to (row, column) in `pen` from `state`, cheapest including rewrites
  // of correct cells.
  CursorMoves::Move Move(const State& state, int row, int column, int pen, const Correct& correct);
  void AppendMove(const CursorMoves::Move& move, std::string& out);
  // Remembers the length of each erase control by cell count, growing the table on demand; 0 marks
  // a length not measured yet.
  size_t EraseCost(int count) {
    if (static_cast<size_t>(count) >= eraseCosts_.size()) eraseCosts_.resize(count + 1, 0);
    size_t& cost = eraseCosts_[static_cast<size_t>(count)];
    if (cost == 0) cost = controls_.eraseCharacters(count).size();
    return cost;
  }
  std::vector<State> EncodeRow(int row, const std::vector<int>& columns, std::vector<State> beam,
                               Correct& correct);
  // The cost of a plan (`passOf` for each unit) and, where it is the best
  // so far, its bytes.
  size_t Encode(const std::vector<int>& passOf, unsigned upward);
  size_t LowerBound();

  const TerminalControls& controls_;
  const std::array<std::string, 256>& glyphs_;
  TerminalLooks looks_;
  LookChanges lookChanges_;
  CursorMoves moves_;
  int defaultPen_ = PenDefault;

  std::array<char32_t, kCells> wantGlyph_{};
  std::array<uint8_t, kCells> want_{};
  std::array<std::string, kCells> wantBytes_;
  int cursorIndex_ = -1;
  const Screen& after_;

  std::string prefix_, suffix_;
  State start_;
  Correct initial_;
  std::vector<Unit> units_;
  std::array<size_t, kRows + 1> rowUnits_{};  // the units of row r: [rowUnits_[r], rowUnits_[r+1])
  std::vector<Node> nodes_;
  std::vector<size_t> eraseCosts_;
  size_t bestCost_ = kImpossible;
  std::string bestBytes_;
};

Search::Search(const TerminalControls& controls, const std::array<std::string, 256>& glyphs,
               const testing::TerminalEmulator* before, const Screen* previous, const Screen& after)
    : controls_(controls),
      glyphs_(glyphs),
      looks_(controls),
      lookChanges_(controls),
      moves_(controls, kRows, kColumns),
      after_(after) {
  defaultPen_ = looks_.DefaultAttribute();
  // Screen positions start at 1 and cell indices at 0: with 80 columns, row 3, column 5 gives 2 *
  // 80 + 4 = 164. The index stays -1 for a hidden cursor and so matches no cell.
  if (after.cursorShape().visible) cursorIndex_ = (after.row() - 1) * kColumns + after.column() - 1;
  for (int cell = 0; cell < kCells; ++cell) {
    const Cell& wanted = after.At(cell / kColumns + 1, cell % kColumns + 1);
    want_[cell] = wanted.attribute;
    wantBytes_[cell] = glyphs[wanted.character];
    DecodeUtf8(wantBytes_[cell], 0, wantGlyph_[cell]);  // each glyph is one character
  }

  // Where the terminal stands: as the writer left it, or cleared the way the
  // writer clears an unknown terminal.
  std::optional<testing::TerminalEmulator> cleared;
  if (before == nullptr) {
    prefix_ = controls.attributesOff + controls.clearScreen;
    cleared.emplace(kRows, kColumns,
                    testing::TerminalEmulator::Options{controls.autoMargins, controls.eatNewline,
                                                       controls.backgroundErase});
    // Feeding the clearing bytes to an emulator yields the starting cells, cursor and pen by the
    // same route as a known terminal. The emulator is declared outside this block because `before`
    // points at it from here on.
    cleared->Feed(prefix_);
    before = &*cleared;
  }
  for (int cell = 0; cell < kCells; ++cell) {
    initial_[static_cast<size_t>(cell)] =
        Matches(before->At(cell / kColumns, cell % kColumns), cell);
  }
  start_.row = before->row();
  start_.column = before->column();
  start_.known = !before->pendingWrap();
  const Emulated& pen = before->pen();
  Look penLook{pen.foreground, pen.background, pen.bold, pen.blink, pen.reverse};
  start_.pen = penLook == kDefaultLook ? defaultPen_ : PenUnknown;
  // The first attribute with the terminal's current look becomes the starting pen. If none has it,
  // the pen stays negative and the first look change is priced from there.
  for (int attribute = 0; attribute < 256 && start_.pen < 0; ++attribute) {
    if (looks_.LookOf(attribute) == penLook) start_.pen = attribute;
  }

  // The cursor mode's controls are not planned: every encoding sends the
  // writer's alike.
  std::string style;
  const auto styleControl = [&](int number) -> const std::string& {
    // Every call overwrites the one string whose reference is returned, so a result lasts only
    // until the next call.
    return style = controls.cursorStyle(number);
  };
  CursorModeState cursor;
  std::string ignored;
  if (previous != nullptr) {
    const CursorShape& shape = previous->cursorShape();
    // Replaying the previous screen's cursor mode brings `cursor` to the state the terminal is in;
    // those bytes are thrown away. The second call then puts only the change from that state into
    // the suffix.
    ChangeCursorMode(controls, styleControl, shape, shape.visible, cursor, ignored);
  }
  suffix_.clear();
  ChangeCursorMode(controls, styleControl, after.cursorShape(), after.cursorShape().visible, cursor,
                   suffix_);

  // The runs of changed cells.
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int cell = row * kColumns + column;
      if (initial_[static_cast<size_t>(cell)]) continue;
      const int look = Blank(cell) ? -1 : looks_.LookClass(want_[cell]);
      Unit* last = units_.empty() ? nullptr : &units_.back();
      // A run grows while cells adjoin and their looks agree, and takes its look from its first
      // non-blank cell. Blank, red, blank, red, blue gives one red run of four cells and a blue
      // run of one. A cell that is already correct ends the run.
      if (last != nullptr && last->row == row && last->last == column - 1 &&
          (look < 0 || last->look < 0 || last->look == look)) {
        last->last = column;
        if (last->look < 0) last->look = look;
      } else {
        units_.push_back({row, column, column, look});
      }
    }
  }
  IndexUnits();
}

// Relies on the units being in row order, as the constructor's scan leaves them. Units on rows 0,
// 0 and 2 give 0, 2, 2, 3, 3 and so on, so row 1 has the empty range [2, 2). The extra entry at
// the end closes the last row.
void Search::IndexUnits() {
  size_t unit = 0;
  for (int row = 0; row <= kRows; ++row) {
    while (unit < units_.size() && units_[unit].row < row) ++unit;
    rowUnits_[static_cast<size_t>(row)] = unit;
  }
}

bool Search::Matches(const Emulated& shown, int cell) const {
  if (shown.glyph != wantGlyph_[cell]) return false;
  const Look& look = looks_.LookOf(want_[cell]);
  if (shown.background != look.background || shown.blink != look.blink ||
      shown.reverse != look.reverse) {
    return false;
  }
  // Foreground and bold do not show on a blank, except in reverse, where the foreground fills the
  // cell.
  if (Blank(cell) && !look.reverse) return true;
  return shown.foreground == look.foreground && shown.bold == look.bold;
}

// Follows the parent links from the last step to the first, then emits them in reverse. Each step
// must come out in the order in which EncodeRow priced it: pen and move as penFirst says, then the
// glyph or erase.
std::string Search::BytesOf(int node) {
  std::vector<int> steps;
  for (; node >= 0; node = nodes_[static_cast<size_t>(node)].parent) steps.push_back(node);
  std::string out;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const Node& step = nodes_[static_cast<size_t>(*it)];
    if (step.kind == Node::Kind::Prefix) {
      out += prefix_;
      continue;
    }
    if (step.penFirst) {
      AppendPen(step.penFrom, step.penTo, out);
      AppendMove(step.move, out);
    } else {
      AppendMove(step.move, out);
      AppendPen(step.penFrom, step.penTo, out);
    }
    switch (step.kind) {
      case Node::Kind::Write: out += wantBytes_[step.cell]; break;
      case Node::Kind::EraseCharacters: out += controls_.eraseCharacters(step.count); break;
      case Node::Kind::EraseLine: out += controls_.clearToLineEnd; break;
      case Node::Kind::Prefix: break;
    }
  }
  return out;
}

CursorMoves::Move Search::Move(const State& state, int row, int column, int pen,
                               const Correct& correct) {
  // Prices moving right by sending again the cells passed over. That is allowed only where each
  // cell is already correct and looks the same in the current pen; otherwise the move would spoil
  // it. It gives up once the cost reaches the limit, as it can no longer win.
  auto rewrite = [&](int onRow, int from, int to, size_t limit) -> size_t {
    size_t cost = 0;
    for (int at = from; at < to; ++at) {
      const int cell = onRow * kColumns + at;
      if (!correct[static_cast<size_t>(cell)] || !ShowsIn(cell, pen)) return kImpossible;
      cost += wantBytes_[cell].size();
      if (cost >= limit) return kImpossible;
    }
    return cost;
  };
  return moves_.Best(state.known, state.row, state.column, row, column, rewrite);
}

void Search::AppendMove(const CursorMoves::Move& move, std::string& out) {
  moves_.Append(move, out);
  // CursorMoves knows only the span to be rewritten, so the glyphs of that span are added here.
  if (!move.address && move.horizontal == CursorMoves::Move::Horizontal::Rewrite) {
    for (int at = CursorMoves::RewriteStart(move); at < move.toColumn; ++at) {
      out += wantBytes_[move.toRow * kColumns + at];
    }
  }
}

// Finds the cheapest ways to draw the given columns of a row by dynamic programming: each write or
// erase takes a state from one layer to a later one. The columns must be in ascending order. The
// cells drawn are marked in `correct`, so later moves may rewrite them.
std::vector<Search::State> Search::EncodeRow(int row, const std::vector<int>& columns,
                                             std::vector<State> beam, Correct& correct) {
  const size_t count = columns.size();
  // layers[j]: the states with the first j cells of the row done.
  std::vector<std::vector<State>> layers(count + 1);
  layers[0] = std::move(beam);
  auto offer = [&](size_t layer, int column, bool known, int pen, size_t cost, const Node& step) {
    std::vector<State>& states = layers[layer];
    for (State& state : states) {
      // States alike in column, certainty and pen have the same future, so only the cheaper is
      // kept. The row needs no test, since every offered state is on this one.
      if (state.column == column && state.known == known && state.pen == pen) {
        if (cost < state.cost) {
          state.cost = cost;
          state.node = AddNode(step);
        }
        return;
      }
    }
    states.push_back({row, column, known, pen, cost, AddNode(step)});
  };
  // Such a terminal scrolls as soon as its bottom right cell is written. That cell can then only
  // be erased; if it needs a glyph, the layer stays empty and Encode reports the plan as
  // impossible.
  const bool lastCellScrolls = row == kRows - 1 && controls_.autoMargins && !controls_.eatNewline;

  for (size_t j = 0; j < count; ++j) {
    const int column = columns[j];
    const int cell = row * kColumns + column;
    const bool blank = Blank(cell);
    // The pens the cell can be written in.
    int pens[16];
    int penCount = 0;
    auto addPen = [&](int pen) {
      if (penCount == 16 || pen < 0 || !ShowsIn(cell, pen)) return;
      if (std::find(pens, pens + penCount, pen) == pens + penCount) pens[penCount++] = pen;
    };
    addPen(want_[cell]);
    if (blank) {
      for (const State& state : layers[j]) {
        addPen(state.pen);
        // Combines the pen's low four bits with the wanted high four, which may show the same
        // blank for a cheaper change: pen 0x1E and wanted 0x47 give 0x4E. addPen drops it if the
        // blank would look different.
        if (state.pen >= 0) addPen((state.pen & 0x0F) | (want_[cell] & 0xF0));
      }
      // Writing a blank in the look of a later cell can save a pen change when that cell is
      // reached.
      for (size_t other = j + 1; other < count; ++other)
        addPen(want_[row * kColumns + columns[other]]);
    }

    // Offers go only to layers after j, so the vector being walked here never grows.
    for (const State& state : layers[j]) {
      const CursorMoves::Move first = Move(state, row, column, state.pen, correct);
      for (int p = 0; p < penCount; ++p) {
        const int pen = pens[p];
        const size_t change = PenCost(state.pen, pen);
        Node step{state.node, Node::Kind::Write, false, state.pen, pen, cell, 0, first};
        if (change > 0) {
          // With the pen changed first, the move may rewrite cells that show correctly in the new
          // pen but not in the old one. The change costs the same either way, so only the moves
          // are compared, and a tie leaves the move first.
          CursorMoves::Move second = Move(state, row, column, pen, correct);
          if (second.cost < first.cost) {
            step.penFirst = true;
            step.move = second;
          }
        }
        const size_t base = state.cost + change + step.move.cost;
        // Write the cell (unless that would scroll the terminal).
        if (!(lastCellScrolls && column == kColumns - 1)) {
          // After the last column the position is marked unknown, because the terminal may hold
          // back the wrap until the next character.
          offer(j + 1, column + 1, column + 1 < kColumns, pen, base + wantBytes_[cell].size(),
                step);
        }
        // Or erase from it on, in a pen whose erase shows it.
        if (!blank || !looks_.canErase() || !looks_.Erasable(pen)) continue;
        // How far the erase may reach: the row's cells of this pass and
        // correct cells, all blanks that show the same in `pen`.
        int reach = column;
        size_t through = j;  // the last cell of the pass within reach
        for (int at = column; at < kColumns; ++at) {
          const int other = row * kColumns + at;
          if (wantGlyph_[other] != U' ') break;
          const bool inPass = through + 1 < count && columns[through + 1] == at;
          if (at != column && !inPass && !correct[static_cast<size_t>(other)]) break;
          // The cursor's cell must match in its full look after the erase; for other cells the
          // blank class is enough.
          const bool shows =
              other == cursorIndex_
                  ? looks_.LookClass(looks_.Erased(pen)) == looks_.LookClass(want_[other])
                  : looks_.BlankClass(pen) == looks_.BlankClass(want_[other]);
          if (!shows) break;
          if (inPass) ++through;
          reach = at + 1;
        }
        if (controls_.eraseCharacters) {
          // Offers an erase ending at each cell of the pass within reach. For columns 10, 11 and
          // 14, with correct blanks at 12 and 13, the counts are 1, 2 and 5. An erase leaves the
          // cursor where it is, so the new state keeps `column`.
          for (size_t m = j; m <= through; ++m) {
            const int erased = columns[m] - column + 1;
            Node erase = step;
            erase.kind = Node::Kind::EraseCharacters;
            erase.count = erased;
            offer(m + 1, column, true, pen, base + EraseCost(erased), erase);
          }
        }
        // Clearing to the end of the line finishes the row at once, so it must cover every
        // remaining cell of the pass and only cells that may become blank.
        if (reach == kColumns && through + 1 == count && !controls_.clearToLineEnd.empty()) {
          Node erase = step;
          erase.kind = Node::Kind::EraseLine;
          offer(count, column, true, pen, base + controls_.clearToLineEnd.size(), erase);
        }
      }
    }
    // Every state in the next layer has this cell done, so one shared set of correct cells serves
    // them all.
    correct[static_cast<size_t>(cell)] = true;
  }

  std::vector<State>& done = layers[count];
  std::sort(done.begin(), done.end(),
            [](const State& a, const State& b) { return a.cost < b.cost; });
  // Only the finished layer is trimmed; within the row all distinct states are kept.
  if (done.size() > kBeam) done.resize(kBeam);
  return done;
}

// Bit p of `upward` makes pass p run from the bottom row to the top: 0xAAAAAAAA sends pass 0 down,
// pass 1 up and pass 2 down. An empty plan costs just the prefix, the cursor's final move and its
// mode.
size_t Search::Encode(const std::vector<int>& passOf, unsigned upward) {
  nodes_.clear();
  State start = start_;
  start.node = AddNode({-1, Node::Kind::Prefix, false, 0, 0, 0, 0, {}});
  start.cost = prefix_.size();
  std::vector<State> beam{start};
  Correct correct = initial_;
  const int passes = passOf.empty() ? 0 : *std::max_element(passOf.begin(), passOf.end()) + 1;
  for (int pass = 0; pass < passes; ++pass) {
    const bool up = (upward >> pass & 1) != 0;
    for (int step = 0; step < kRows; ++step) {
      const int row = up ? kRows - 1 - step : step;
      std::vector<int> columns;
      for (size_t unit = rowUnits_[row]; unit < rowUnits_[row + 1]; ++unit) {
        if (passOf[unit] != pass) continue;
        for (int column = units_[unit].first; column <= units_[unit].last; ++column) {
          columns.push_back(column);
        }
      }
      if (!columns.empty()) beam = EncodeRow(row, columns, std::move(beam), correct);
      if (beam.empty()) return kImpossible;
    }
  }

  // The cursor to its place, then its mode.
  size_t best = kImpossible;
  std::string bestEnd;
  int bestNode = -1;
  for (const State& state : beam) {
    std::string end;
    if (after_.cursorShape().visible) {
      AppendMove(Move(state, after_.row() - 1, after_.column() - 1, state.pen, correct), end);
    }
    end += suffix_;
    // The final move is part of the comparison, so a state that drew the cells for more bytes can
    // still win by ending nearer the cursor's place.
    if (state.cost + end.size() < best) {
      best = state.cost + end.size();
      bestEnd = std::move(end);
      bestNode = state.node;
    }
  }
  if (best < bestCost_) {
    bestCost_ = best;
    // The bytes have to be built now, because the next call clears the steps they come from.
    bestBytes_ = BytesOf(bestNode) + bestEnd;
  }
  return best;
}

size_t Search::LowerBound() {
  // Parts every encoding has, each counted once: the glyph of every changed
  // cell that is not blank; for each stretch of blanks on a row, its changed
  // blanks written or one erase; a byte at least to reach each run of changed
  // cells holding a glyph, but one (an erase does not move the cursor, so
  // only blanks can be reached without); one look change into each look a
  // glyph or a blank needs, from whatever look is cheapest to come from.
  size_t bound = prefix_.size() + suffix_.size();
  // Without a usable erase this stays at kImpossible, and the minimum taken below is then the
  // number of blanks.
  size_t eraseLeast = kImpossible;
  if (looks_.canErase()) {
    if (!controls_.clearToLineEnd.empty()) eraseLeast = controls_.clearToLineEnd.size();
    if (controls_.eraseCharacters) {
      eraseLeast = std::min(eraseLeast, controls_.eraseCharacters(1).size());
    }
  }
  std::vector<int> looks, blankLooks;
  auto note = [](std::vector<int>& list, int look) {
    if (std::find(list.begin(), list.end(), look) == list.end()) list.push_back(look);
  };
  size_t runsWithGlyphs = 0;
  for (int row = 0; row < kRows; ++row) {
    size_t blanks = 0;
    bool inRun = false, runHasGlyph = false;
    // One step past the last column closes a stretch or run that reaches the edge. The cell index
    // is not used on that step, as both tests check the column first.
    for (int column = 0; column <= kColumns; ++column) {
      const int cell = row * kColumns + column;
      const bool changed = column < kColumns && !initial_[static_cast<size_t>(cell)];
      const bool blankGlyph = column < kColumns && wantGlyph_[cell] == U' ';
      if (!blankGlyph) {
        // With a shortest erase of 3 bytes, 2 changed blanks add 2 and 10 add 3. Unchanged blanks
        // neither count nor end the stretch, since one erase can span them.
        bound += std::min(blanks, eraseLeast);
        blanks = 0;
      }
      if (!changed) {
        if (inRun && runHasGlyph) ++runsWithGlyphs;
        inRun = runHasGlyph = false;
        continue;
      }
      inRun = true;
      if (blankGlyph) {
        ++blanks;
        note(blankLooks, looks_.BlankClass(want_[cell]));
      } else {
        runHasGlyph = true;
        bound += wantBytes_[cell].size();
        note(looks, looks_.LookClass(want_[cell]));
      }
    }
  }
  // The test keeps 0 - 1 from wrapping round to a huge unsigned number.
  if (runsWithGlyphs > 0) bound += runsWithGlyphs - 1;

  // The cheapest change into any accepted attribute, from the starting pen or from any attribute
  // of another look class. It is 0 if the starting pen already has an accepted attribute's look.
  auto leastInto = [&](auto&& accepts) {
    size_t least = kImpossible;
    for (int to = 0; to < 256; ++to) {
      if (!accepts(to)) continue;
      if (start_.pen >= 0 && looks_.LookClass(start_.pen) == looks_.LookClass(to)) return size_t{0};
      least = std::min(least, lookChanges_.Cost(PenLook(start_.pen), looks_.LookOf(to)));
      for (int from = 0; from < 256; ++from) {
        if (looks_.LookClass(from) != looks_.LookClass(to)) {
          least = std::min(least, lookChanges_.Cost(&looks_.LookOf(from), looks_.LookOf(to)));
        }
      }
    }
    return least;
  };
  for (int look : looks) bound += leastInto([&](int to) { return looks_.LookClass(to) == look; });
  for (int blank : blankLooks) {
    // A blank look adds nothing when the starting pen or a look needed by some glyph can show it,
    // since no separate change is then certain.
    bool covered = start_.pen >= 0 && looks_.BlankClass(start_.pen) == blank;
    for (int look : looks) covered = covered || looks_.BlankClass(look) == blank;
    if (!covered) bound += leastInto([&](int to) { return looks_.BlankClass(to) == blank; });
  }
  return bound;
}

// Tries the single-pass plan first, then passes by look, then moves of single runs. The deadline
// is checked only between plans, so the first plan is tried whatever `seconds` is, and the run may
// end a little late.
SearchResult Search::Run(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  SearchResult result;
  result.lowerBound = LowerBound();
  // With no cell to change, the encoding is only the prefix, the cursor's move and its mode.
  if (units_.empty()) {
    Encode({}, 0);
    result.bytes = bestBytes_;
    result.plans = 1;
    return result;
  }
  std::vector<int> passOf(units_.size(), 0);
  std::vector<int> best = passOf;
  unsigned bestUpward = 0;
  size_t bestCost = kImpossible;
  // A plan tried; true where it is the best so far.
  auto attempt = [&](const std::vector<int>& plan, unsigned upward) {
    ++result.plans;
    const size_t cost = Encode(plan, upward);
    if (cost >= bestCost) return false;
    bestCost = cost;
    best = plan;
    bestUpward = upward;
    return true;
  };
  // A plan with its passes down the screen, or up, or alternating.
  auto tryPlan = [&](const std::vector<int>& plan) {
    const int passes = *std::max_element(plan.begin(), plan.end()) + 1;
    for (unsigned upward : {0u, ~0u, 0xAAAAAAAAu, 0x55555555u}) {
      // For a single pass only bit 0 counts, so the alternating masks would repeat the downward
      // and upward plans.
      if (passes > 1 || upward == 0 || upward == ~0u) attempt(plan, upward);
    }
  };
  tryPlan(passOf);

  // Look by look: the looks in many orders; runs of blanks go with the
  // nearest run of their row.
  std::vector<int> looks;
  std::map<int, int> count;
  for (const Unit& unit : units_) {
    if (unit.look < 0) continue;
    if (count[unit.look]++ == 0) looks.push_back(unit.look);
  }
  // A run's pass is the position of its look in the order: with order {7, 4}, a run of look 4 goes
  // in pass 1. Blank runs are placed in a second loop because they copy a pass already set; a row
  // holding only blanks gets pass 0.
  auto planOf = [&](const std::vector<int>& order) {
    std::vector<int> plan(units_.size(), 0);
    for (size_t u = 0; u < units_.size(); ++u) {
      if (units_[u].look >= 0) {
        plan[u] =
            static_cast<int>(std::find(order.begin(), order.end(), units_[u].look) - order.begin());
      }
    }
    for (size_t u = 0; u < units_.size(); ++u) {
      if (units_[u].look >= 0) continue;
      int nearest = -1, distance = kColumns;
      for (size_t v = 0; v < units_.size(); ++v) {
        if (units_[v].row != units_[u].row || units_[v].look < 0) continue;
        int d = std::abs(units_[v].first - units_[u].first);
        if (d < distance) distance = d, nearest = static_cast<int>(v);
      }
      plan[u] = nearest >= 0 ? plan[static_cast<size_t>(nearest)] : 0;
    }
    return plan;
  };
  std::vector<std::vector<int>> orders;
  // Five looks give 120 orders. Beyond that only rotations and the orders by number of runs are
  // tried. next_permutation reaches every order only from a sorted start.
  if (looks.size() <= 5) {
    std::vector<int> order = looks;
    std::sort(order.begin(), order.end());
    do {
      orders.push_back(order);
    } while (std::next_permutation(order.begin(), order.end()));
  } else {
    for (size_t r = 0; r < looks.size(); ++r) {
      std::vector<int> order = looks;
      std::rotate(order.begin(), order.begin() + static_cast<long>(r), order.end());
      orders.push_back(order);
    }
    std::vector<int> order = looks;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return count[a] > count[b]; });
    orders.push_back(order);
    std::reverse(order.begin(), order.end());
    orders.push_back(order);
  }
  // And the order whose look changes cost least, found exactly.
  if (looks.size() <= 12) {
    // An entry at set * n + k is the least cost of visiting the looks in the bit set `set` and
    // ending on look k. With n = 3, looks 0 and 2 are set 5, and ending on look 2 is entry 17.
    // Twelve looks need 4,096 * 12 = 49,152 entries.
    const size_t n = looks.size(), subsets = size_t{1} << n;
    std::vector<size_t> least(subsets * n, kImpossible);
    std::vector<int> previous(subsets * n, 0);
    for (size_t k = 0; k < n; ++k) least[(size_t{1} << k) * n + k] = PenCost(start_.pen, looks[k]);
    // Adding a look always gives a larger set number, so counting upward finishes each set before
    // it is extended.
    for (size_t set = 1; set < subsets; ++set) {
      for (size_t k = 0; k < n; ++k) {
        if (!(set >> k & 1) || least[set * n + k] == kImpossible) continue;
        for (size_t next = 0; next < n; ++next) {
          if (set >> next & 1) continue;
          const size_t to = (set | size_t{1} << next) * n + next;
          const size_t total = least[set * n + k] + PenCost(looks[k], looks[next]);
          if (total < least[to]) least[to] = total, previous[to] = static_cast<int>(k);
        }
      }
    }
    size_t set = subsets - 1, last = 0;
    for (size_t k = 1; k < n; ++k) {
      if (least[set * n + k] < least[set * n + last]) last = k;
    }
    std::vector<int> order;
    for (size_t k = 0; k < n; ++k) {
      order.push_back(looks[last]);
      // The predecessor is stored under the set that still includes this look, so it must be read
      // before the bit is cleared.
      const size_t before = static_cast<size_t>(previous[set * n + last]);
      set &= ~(size_t{1} << last);
      last = before;
    }
    std::reverse(order.begin(), order.end());
    // Placed first so that it is tried before the deadline can cut the list short.
    orders.insert(orders.begin(), order);
  }
  for (const std::vector<int>& order : orders) {
    if (std::chrono::steady_clock::now() > deadline) break;
    tryPlan(planOf(order));
  }

  // Single runs moved to another pass, while that helps and time remains.
  std::mt19937 random(1);
  bool improved = true;
  // Each round offers every run each other pass, and stops the search if nothing improved. A
  // success updates `best` inside attempt, so the runs that follow build on it.
  while (improved && std::chrono::steady_clock::now() < deadline) {
    improved = false;
    std::vector<size_t> unitsInTurn(units_.size());
    std::iota(unitsInTurn.begin(), unitsInTurn.end(), 0);
    std::shuffle(unitsInTurn.begin(), unitsInTurn.end(), random);
    const int passes = *std::max_element(best.begin(), best.end()) + 1;
    for (size_t u : unitsInTurn) {
      if (std::chrono::steady_clock::now() > deadline) break;
      // The upper limit is inclusive: pass number `passes` is a new one after all those in use, so
      // a run can be split off on its own.
      for (int pass = 0; pass <= passes; ++pass) {
        if (pass == best[u]) continue;
        std::vector<int> plan = best;
        plan[u] = pass;
        if (attempt(plan, bestUpward)) {
          improved = true;
          break;
        }
      }
    }
  }
  result.bytes = bestBytes_;
  return result;
}

}  // namespace

SearchResult SearchBestEncoding(const TerminalControls& controls,
                                const std::array<std::string, 256>& glyphs,
                                const testing::TerminalEmulator* before, const Screen* previous,
                                const Screen& after, double seconds) {
  Search search(controls, glyphs, before, previous, after);
  return search.Run(seconds);
}

}  // namespace quorbis::bench
