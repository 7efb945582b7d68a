// What a change of forums adds to check's report: the commands that change
// forums say it before they save, so that a change check would call an
// error is not first seen at the next check.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/file_ops.h"
#include "tools/board_check.h"
#include "tools/tool_arguments.h"
#include "tools/tool_board.h"
#include "tools/tool_output.h"

namespace quorbis {

// The findings check gives the forum data `after` that it does not give
// `before`, in check's order. Two findings are one when forum, kind, field
// and message are (the forum's label is left out: a forum renamed keeps its
// findings); a finding given twice before and three times after is added
// once.
std::vector<Finding> AddedFindings(std::string_view before, std::string_view after,
                                   int32_t forumCount, const FileOperations& files);

// Says on the error stream, as "warning:" lines, what the board's data in
// memory adds to check's report against `before`, the data as it was read.
// With --strict, a change that adds an error is refused (said as well):
// then false.
bool WarnOfAddedFindings(std::string_view before, const ToolBoard& board,
                         const ToolArguments& arguments, TextSink& err);

}  // namespace quorbis
