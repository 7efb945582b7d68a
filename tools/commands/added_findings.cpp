/*
 * Runs the board check before and after a change and finds what the second run adds. Each finding
 * becomes a string key; the baseline counts equal keys, and AddedBy gives back the findings beyond
 * those counts. The baseline must be built before the records change, as both runs read the
 * board's bytes in memory.
 */
#include "tools/commands/added_findings.h"

#include <cstring>

#include "tools/board/record_reader.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

std::vector<Finding> FindingsOf(const ToolBoard& board) {
  RecordReader records(board.data().bytes());
  return CheckBoard(records, board.forumCount(), board.files());
}

// The number's fixed width and the NULs keep the parts from running together: field "ab" with
// message "c" differs from "a" with "bc".
std::string KeyOf(const Finding& finding) {
  std::string key(sizeof finding.forum, '\0');
  std::memcpy(key.data(), &finding.forum, sizeof finding.forum);
  key += FindingKindName(finding.kind);
  key += '\0';
  key += finding.field;
  key += '\0';
  key += finding.message;
  return key;
}

}  // namespace

CheckBaseline::CheckBaseline(const ToolBoard& board) {
  for (const Finding& finding : FindingsOf(board)) ++counts_[KeyOf(finding)];
}

std::vector<Finding> CheckBaseline::AddedBy(const ToolBoard& board) const {
  std::unordered_map<std::string, int64_t> seen;
  std::vector<Finding> added;
  for (Finding& finding : FindingsOf(board)) {
    std::string key = KeyOf(finding);
    const auto known = counts_.find(key);
    // With a baseline count of 1, the first match counts 1 and is skipped; the second counts 2 and
    // is added.
    if (known != counts_.end() && ++seen[std::move(key)] <= known->second) continue;
    added.push_back(std::move(finding));
  }
  return added;
}

bool WarnOfAddedFindings(const CheckBaseline& before, const ToolBoard& board,
                         const ToolArguments& arguments, TextSink& err) {
  const std::string fileName = board.ForumDataName();
  int64_t errors = 0;
  std::string text;
  for (const Finding& finding : before.AddedBy(board)) {
    errors += finding.severity == Severity::Error;
    text += "warning: the change adds to check's report: " + FindingLine(finding, fileName) + "\n";
  }
  err.Write(text);
  if (!arguments.strict || errors == 0) return true;
  err.Write("quorbis " + std::string(SyntaxOf(arguments.command).name) + ": the change adds " +
            Counted(errors, "error", "errors") +
            " to check's report, which --strict refuses; nothing was written\n");
  return false;
}

}  // namespace quorbis
