// What a change of forums adds to check's report: the commands that change
// forums say it before they save, so that a change check would call an
// error is not first seen at the next check.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/board/board_check.h"
#include "tools/board/tool_board.h"
#include "tools/commands/tool_arguments.h"
#include "tools/formats/tool_output.h"

namespace quorbis {

// check's findings of the board's records in memory before a change, kept
// as what tells them apart (forum, kind, field and message; the forum's
// label is left out, so that a forum renamed keeps its findings). Taken at
// the first change, so that a command without one runs no check, and kept
// without a copy of the records.
class CheckBaseline {
 public:
  explicit CheckBaseline(const ToolBoard& board);

  // The findings of the board's records now that the baseline does not
  // have, in check's order: a finding given once before and twice now is
  // added once.
  std::vector<Finding> AddedBy(const ToolBoard& board) const;

 private:
  std::unordered_map<std::string, int64_t> counts_;
};

// Says on the error stream, as "warning:" lines, what the board's records
// in memory add to check's report against `before`. With --strict, a
// change that adds an error is refused (said as well): then false.
bool WarnOfAddedFindings(const CheckBaseline& before, const ToolBoard& board,
                         const ToolArguments& arguments, TextSink& err);

}  // namespace quorbis
