// The cursor moves a terminal offers, formatted once on first use, and the
// cheapest of them from one cell to another: an address, a row or column
// address, relative moves, steps, a carriage return, line feeds, or writing
// the cells in between once more. Never a tab: the program cannot know where
// the terminal's tab stops are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace quorbis {

struct TerminalControls;

class CursorMoves {
 public:
  static constexpr size_t Impossible = static_cast<size_t>(-1);

  // Addresses are kept for the cells of a `rows` x `columns` area.
  CursorMoves(const TerminalControls& controls, int rows, int columns);

  // A way from one cell to another: an address, or a vertical part and then
  // a horizontal one (which may start with a carriage return and end by
  // writing cells again).
  struct Move {
    enum class Vertical : uint8_t { None, Steps, Relative, RowAddress };
    enum class Horizontal : uint8_t { None, ColumnAddress, Steps, Relative, Rewrite };
    bool address = false;
    Vertical vertical = Vertical::None;
    bool carriageReturn = false;
    Horizontal horizontal = Horizontal::None;
    int fromRow = 0, fromColumn = 0, toRow = 0, toColumn = 0;
    size_t cost = Impossible;
  };

  // Writing the cells [from, to) of `row` once more costs this many bytes,
  // or Impossible (also where it would cost `limit` or more). Refers to a
  // callable that must outlive it.
  class RewriteCost {
   public:
    RewriteCost() = default;
    template <typename F>
    requires(!std::is_same_v<F, RewriteCost>)
        RewriteCost(const F& cost)  // implicit, like a reference to a function
        : object_(&cost), call_([](const void* object, int row, int from, int to, size_t limit) {
            return (*static_cast<const F*>(object))(row, from, to, limit);
          }) {}
    explicit operator bool() const { return call_ != nullptr; }
    size_t operator()(int row, int from, int to, size_t limit) const {
      return call_(object_, row, from, to, limit);
    }

   private:
    const void* object_ = nullptr;
    size_t (*call_)(const void*, int, int, int, size_t) = nullptr;
  };

  // The cheapest move; from an unknown position (`known` false) only an
  // address.
  Move Best(bool known, int fromRow, int fromColumn, int toRow, int toColumn,
            const RewriteCost& rewrite);
  // Appends the controls of `move`; the cells of a Rewrite are left to the
  // caller, who writes columns [the column the controls leave the cursor in,
  // toColumn) after them.
  void Append(const Move& move, std::string& out);
  // The column a move's controls leave the cursor in on the target row
  // before any rewrite.
  static int RewriteStart(const Move& move) { return move.carriageReturn ? 0 : move.fromColumn; }

  const std::string& Address(int row, int column);

 private:
  // A cached control with one number; `cache` grows as needed.
  const std::string& Formatted(const std::function<std::string(int)>& control, int n,
                               std::vector<std::string>& cache);
  size_t VerticalCost(Move::Vertical kind, int from, int to);
  size_t HorizontalCost(Move::Horizontal kind, int row, int from, int to, size_t limit,
                        const RewriteCost& rewrite);

  const TerminalControls& controls_;
  int rows_, columns_;
  std::vector<std::string> addresses_;  // row * columns + column
  size_t addressFloor_ = 0;             // the length of the home cell's address
  std::vector<std::string> columnAddresses_, rowAddresses_;
  std::vector<std::string> rights_, lefts_, downs_, ups_;
  std::string scratch_;  // a control not kept, formatted for one use
};

}  // namespace quorbis
