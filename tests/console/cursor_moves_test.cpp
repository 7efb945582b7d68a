/*
 * Checks which control strings CursorMoves picks for a move and that the cost it reports equals
 * the bytes sent. Moves supplies xterm-like controls; the Move helper asks for the best move,
 * appends its strings and adds any rewritten cells, so that the tests compare whole outputs.
 * Positions count from 0 in the calls and from 1 in the sequences.
 */
#include "console/cursor_moves.h"

#include <gtest/gtest.h>

#include <string>

#include "console/frame_writer.h"

namespace quorbis {
namespace {

std::string Csi(const std::string& body) { return "\x1b[" + body; }

// The moves of an xterm; `down` and `up` are its line feed and cursor up.
TerminalControls Moves(std::string down = "\n", std::string up = Csi("A")) {
  TerminalControls c;
  c.cursorAddress = [](int row, int column) {
    return Csi(std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
  };
  c.columnAddress = [](int column) { return Csi(std::to_string(column + 1) + "G"); };
  c.rowAddress = [](int row) { return Csi(std::to_string(row + 1) + "d"); };
  c.cursorRight = [](int n) { return Csi(std::to_string(n) + "C"); };
  c.cursorLeft = [](int n) { return Csi(std::to_string(n) + "D"); };
  c.cursorDown = [](int n) { return Csi(std::to_string(n) + "B"); };
  c.cursorUp = [](int n) { return Csi(std::to_string(n) + "A"); };
  c.cursorRightOne = Csi("C");
  c.cursorLeftOne = "\b";
  c.cursorDownOne = std::move(down);
  c.cursorUpOne = std::move(up);
  c.carriageReturn = "\r";
  return c;
}

std::string Move(CursorMoves& moves, bool known, int fromRow, int fromColumn, int toRow,
                 int toColumn, const CursorMoves::RewriteCost& rewrite = {}) {
  CursorMoves::Move move = moves.Best(known, fromRow, fromColumn, toRow, toColumn, rewrite);
  std::string out;
  moves.Append(move, out);
  // Append leaves the rewritten cells to its caller. They are written here as one = for each
  // column up to the target, without which the cost check below would not add up.
  if (!move.address && move.horizontal == CursorMoves::Move::Horizontal::Rewrite) {
    out += std::string(static_cast<size_t>(toColumn - CursorMoves::RewriteStart(move)), '=');
  }
  EXPECT_EQ(move.cost, out.size()) << "the cost is what is sent";
  return out;
}

TEST(CursorMovesTest, TheCheapestControlsForEachMove) {
  const TerminalControls controls = Moves();
  CursorMoves moves(controls, 25, 80);
  struct Case {
    int fromRow, fromColumn, toRow, toColumn;
    std::string sent;
  };
  // Each expected string is the shortest, or the one preferred in a tie. From column 10 to 4, 5G
  // takes four bytes against six backspaces; to the top left corner, 5A and a carriage return take
  // five against the six of 1;1H.
  const Case cases[] = {
      {5, 10, 5, 10, ""},
      {5, 10, 5, 8, "\b\b"},
      {5, 10, 5, 4, Csi("5G")},  // shorter than six steps back, as short as 6D
      {5, 10, 5, 1, Csi("2G")},
      {5, 10, 5, 0, "\r"},
      {5, 10, 5, 11, Csi("C")},
      {5, 10, 5, 40, Csi("41G")},  // as short as the relative move, and first
      {5, 10, 6, 10, "\n"},
      {5, 10, 7, 9, "\n\n\b"},
      {5, 10, 6, 0, "\n\r"},
      {5, 10, 4, 10, Csi("A")},
      {5, 10, 20, 10, Csi("15B")},
      {5, 10, 20, 70, Csi("21;71H")},
      {5, 10, 0, 0, Csi("5A") + "\r"},  // shorter than an address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.fromRow << "," << c.fromColumn << " to " << c.toRow << "," << c.toColumn);
    EXPECT_EQ(Move(moves, true, c.fromRow, c.fromColumn, c.toRow, c.toColumn), c.sent);
  }
  EXPECT_EQ(Move(moves, false, 5, 10, 5, 11), Csi("6;12H")) << "from nowhere only an address";
}

TEST(CursorMovesTest, StepsUpCostWhatTheTerminalSays) {
  // A terminal whose line moves are escape sequences (index, reverse index).
  const TerminalControls controls = Moves(
      "\x1b"
      "D",
      "\x1b"
      "M");
  CursorMoves moves(controls, 25, 80);
  // Two steps of two bytes tie with 2A at four, and the steps are preferred. Three steps down
  // would take six bytes, so 3B wins with four.
  EXPECT_EQ(Move(moves, true, 8, 3, 6, 3), "\x1bM\x1bM");
  EXPECT_EQ(Move(moves, true, 8, 3, 11, 3), Csi("3B"));
}

TEST(CursorMovesTest, CellsAreWrittenAgainWhereThatIsShorter) {
  const TerminalControls controls = Moves();
  CursorMoves moves(controls, 25, 80);
  // Prices a rewrite at one byte a cell and answers Impossible once that reaches the limit, so a
  // rewrite is offered only when strictly cheaper.
  auto cells = [](int, int from, int to, size_t limit) -> size_t {
    const size_t cost = static_cast<size_t>(to - from);
    return cost < limit ? cost : CursorMoves::Impossible;
  };
  // Three cells take three bytes, one less than 3C; with four cells the two are equal.
  EXPECT_EQ(Move(moves, true, 5, 10, 5, 13, cells), "===");
  EXPECT_EQ(Move(moves, true, 5, 10, 5, 14, cells), Csi("4C")) << "a control wins a tie";
  // The row changes first, and then columns 10 and 11 are written again on the target row.
  EXPECT_EQ(Move(moves, true, 5, 10, 6, 12, cells), "\n==");
  // With every rewrite refused, the same three columns need the control.
  auto none = [](int, int, int, size_t) { return CursorMoves::Impossible; };
  EXPECT_EQ(Move(moves, true, 5, 10, 5, 13, none), Csi("3C"));
}

}  // namespace
}  // namespace quorbis
