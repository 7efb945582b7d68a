/*
 * Finds the shortest control text that takes the cursor from one cell to another, and writes it
 * out. Best prices the mixes of a vertical move, an optional carriage return and a horizontal
 * move, then weighs the winner against an absolute address; Append spells out the Move it is
 * given. Both take their strings from the same caches, filled on first use, so the text written is
 * the text that was priced. The price of rewriting cells comes from the caller's callback.
 */
#include "console/cursor_moves.h"

#include <cstdlib>

#include "console/frame_writer.h"

namespace quorbis {

namespace {

// Counts beyond this are formatted afresh each time rather than kept.
constexpr int kMostKept = 512;

void AppendRepeated(const std::string& text, int count, std::string& out) {
  for (int i = 0; i < count; ++i) out += text;
}

// An empty string means the terminal lacks the control. Without this test it would cost 0 bytes
// and win over every real move.
size_t Times(const std::string& text, int count) {
  return text.empty() ? CursorMoves::Impossible : text.size() * static_cast<size_t>(count);
}

}  // namespace

// Reserves one address slot per cell, 2000 for 25 rows of 80, and formats none of them yet.
CursorMoves::CursorMoves(const TerminalControls& controls, int rows, int columns)
    : controls_(controls),
      rows_(rows),
      columns_(columns),
      addresses_(static_cast<size_t>(rows * columns)) {}

const std::string& CursorMoves::Address(int row, int column) {
  if (row >= 0 && row < rows_ && column >= 0 && column < columns_) {
    // Slots lie row by row, counted from 0: row 2, column 5 of 80 columns is slot 165. An empty
    // slot is one not formatted yet.
    std::string& kept = addresses_[static_cast<size_t>(row * columns_ + column)];
    if (kept.empty()) kept = controls_.cursorAddress(row, column);
    return kept;
  }
  // Formatted uses scratch_ too, so this reference holds only until the next text that is not
  // kept.
  scratch_ = controls_.cursorAddress(row, column);
  return scratch_;
}

// Returns a reference into the cache or to scratch_. Growing the cache can move its strings, so
// callers take the size or append the text at once and do not hold on to it.
const std::string& CursorMoves::Formatted(const std::function<std::string(int)>& control, int n,
                                          std::vector<std::string>& cache) {
  if (n < 0 || n >= kMostKept) {
    scratch_ = control(n);
    return scratch_;
  }
  size_t index = static_cast<size_t>(n);
  // The cache grows only to the largest count asked for; the entries skipped stay empty until they
  // are needed.
  if (index >= cache.size()) cache.resize(index + 1);
  if (cache[index].empty()) cache[index] = control(n);
  return cache[index];
}

size_t CursorMoves::VerticalCost(Move::Vertical kind, int from, int to) {
  const int distance = std::abs(to - from);
  switch (kind) {
    // Staying put is possible only within the row, and the other kinds refuse a distance of 0, so
    // a move within one row has a single vertical choice.
    case Move::Vertical::None: return from == to ? 0 : Impossible;
    case Move::Vertical::Steps:
      if (distance == 0) return Impossible;
      return Times(to > from ? controls_.cursorDownOne : controls_.cursorUpOne, distance);
    case Move::Vertical::Relative: {
      if (distance == 0) return Impossible;
      const auto& control = to > from ? controls_.cursorDown : controls_.cursorUp;
      if (!control) return Impossible;
      return Formatted(control, distance, to > from ? downs_ : ups_).size();
    }
    case Move::Vertical::RowAddress:
      if (distance == 0 || !controls_.rowAddress) return Impossible;
      return Formatted(controls_.rowAddress, to, rowAddresses_).size();
  }
  return Impossible;
}

size_t CursorMoves::HorizontalCost(Move::Horizontal kind, int row, int from, int to, size_t limit,
                                   const RewriteCost& rewrite) {
  const int distance = std::abs(to - from);
  switch (kind) {
    case Move::Horizontal::None: return from == to ? 0 : Impossible;
    case Move::Horizontal::ColumnAddress:
      if (distance == 0 || !controls_.columnAddress) return Impossible;
      return Formatted(controls_.columnAddress, to, columnAddresses_).size();
    case Move::Horizontal::Steps:
      if (distance == 0) return Impossible;
      return Times(to > from ? controls_.cursorRightOne : controls_.cursorLeftOne, distance);
    case Move::Horizontal::Relative: {
      if (distance == 0) return Impossible;
      const auto& control = to > from ? controls_.cursorRight : controls_.cursorLeft;
      if (!control) return Impossible;
      return Formatted(control, distance, to > from ? rights_ : lefts_).size();
    }
    case Move::Horizontal::Rewrite:
      // Writing cells moves the cursor to the right only. `limit` is the number of bytes the
      // rewrite has to stay below to be of use.
      if (to <= from || !rewrite) return Impossible;
      return rewrite(row, from, to, limit);
  }
  return Impossible;
}

CursorMoves::Move CursorMoves::Best(bool known, int fromRow, int fromColumn, int toRow,
                                    int toColumn, const RewriteCost& rewrite) {
  Move best;
  best.fromRow = fromRow;
  best.fromColumn = fromColumn;
  best.toRow = toRow;
  best.toColumn = toColumn;
  if (known && fromRow == toRow && fromColumn == toColumn) {
    best.cost = 0;
    return best;
  }
  if (known) {
    // The order settles ties here too, because a later candidate has to be strictly cheaper to
    // replace the best so far.
    constexpr Move::Vertical kVerticals[] = {Move::Vertical::None, Move::Vertical::Steps,
                                             Move::Vertical::Relative, Move::Vertical::RowAddress};
    // On a tie the earlier wins: a control before writing cells again.
    constexpr Move::Horizontal kHorizontals[] = {
        Move::Horizontal::None, Move::Horizontal::ColumnAddress, Move::Horizontal::Relative,
        Move::Horizontal::Steps, Move::Horizontal::Rewrite};
    for (Move::Vertical vertical : kVerticals) {
      const size_t verticalCost = VerticalCost(vertical, fromRow, toRow);
      if (verticalCost >= best.cost) continue;
      // After a carriage return the horizontal move starts at column 0. From column 70 to 2, one
      // byte plus two 3-byte steps right makes 7 bytes, against 68 steps left.
      for (bool carriageReturn : {false, true}) {
        if (carriageReturn && controls_.carriageReturn.empty()) continue;
        const size_t base = verticalCost + (carriageReturn ? controls_.carriageReturn.size() : 0);
        if (base >= best.cost) continue;
        const int start = carriageReturn ? 0 : fromColumn;
        for (Move::Horizontal horizontal : kHorizontals) {
          // The test above ensures that base is below best.cost, so the subtraction cannot wrap.
          // With a best of 8 and a base of 3, the horizontal part must take fewer than 5 bytes.
          const size_t limit = best.cost == Impossible ? Impossible : best.cost - base;
          // The row passed is the target row, since Append sends the vertical part first and a
          // rewrite then takes place there.
          const size_t cost = HorizontalCost(horizontal, toRow, start, toColumn, limit, rewrite);
          // Impossible is tested before the sum, which could otherwise wrap round to a small cost.
          if (cost == Impossible || base + cost >= best.cost) continue;
          best.vertical = vertical;
          best.carriageReturn = carriageReturn;
          best.horizontal = horizontal;
          best.cost = base + cost;
        }
      }
    }
  }
  // The address, where the moves found may be longer: an address of the
  // home cell is as short as addresses come, so a move no longer than that
  // needs none formatted. An address wins a tie.
  if (addressFloor_ == 0) addressFloor_ = Address(0, 0).size();
  // With an address floor of 6, a move of 6 bytes is kept without a look at the address, while one
  // of 8 gives way to an address of 8 or fewer. From an unknown position no other move has been
  // tried.
  if (best.cost > addressFloor_) {
    const size_t address = Address(toRow, toColumn).size();
    if (address <= best.cost) {
      best.address = true;
      best.cost = address;
    }
  }
  return best;
}

void CursorMoves::Append(const Move& move, std::string& out) {
  if (move.address) {
    out += Address(move.toRow, move.toColumn);
    return;
  }
  // The distances are worked out again from the ends stored in the move, so these must still be
  // the ones Best priced.
  const int rows = std::abs(move.toRow - move.fromRow);
  const bool down = move.toRow > move.fromRow;
  switch (move.vertical) {
    case Move::Vertical::None: break;
    case Move::Vertical::Steps:
      AppendRepeated(down ? controls_.cursorDownOne : controls_.cursorUpOne, rows, out);
      break;
    case Move::Vertical::Relative:
      out += down ? Formatted(controls_.cursorDown, rows, downs_)
                  : Formatted(controls_.cursorUp, rows, ups_);
      break;
    case Move::Vertical::RowAddress:
      out += Formatted(controls_.rowAddress, move.toRow, rowAddresses_);
      break;
  }
  if (move.carriageReturn) out += controls_.carriageReturn;
  // Has to be the column Best priced from: 0 after a carriage return, else the old column.
  const int start = RewriteStart(move);
  const int columns = std::abs(move.toColumn - start);
  const bool right = move.toColumn > start;
  switch (move.horizontal) {
    case Move::Horizontal::None:
    // A rewrite adds no bytes here: the cursor is left at the start column, and the cells up to
    // toColumn are still to be written.
    case Move::Horizontal::Rewrite: break;
    case Move::Horizontal::ColumnAddress:
      out += Formatted(controls_.columnAddress, move.toColumn, columnAddresses_);
      break;
    case Move::Horizontal::Steps:
      AppendRepeated(right ? controls_.cursorRightOne : controls_.cursorLeftOne, columns, out);
      break;
    case Move::Horizontal::Relative:
      out += right ? Formatted(controls_.cursorRight, columns, rights_)
                   : Formatted(controls_.cursorLeft, columns, lefts_);
      break;
  }
}

}  // namespace quorbis
