/*
 * Compares check's findings on the forum data before and after a change, warns of the new ones and
 * decides whether --strict refuses the change. Both sides are checked with the same forum count
 * and file operations, so a difference comes from the data. Findings are matched by a text key and
 * counted, not just looked up.
 */
#include "tools/added_findings.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "tools/message_text.h"
#include "tools/record_reader.h"

namespace quorbis {

namespace {

std::vector<Finding> FindingsOf(std::string_view bytes, int32_t forumCount,
                                const FileOperations& files) {
  RecordReader records(bytes);
  return CheckBoard(records, forumCount, files);
}

// What tells two findings apart, the forum's label left out.
std::string KeyOf(const Finding& finding) {
  // The number's raw bytes have a fixed width and the texts are parted by NULs, so that "ab" with
  // "c" and "a" with "bc" give different keys.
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

std::vector<Finding> AddedFindings(std::string_view before, std::string_view after,
                                   int32_t forumCount, const FileOperations& files) {
  std::unordered_map<std::string, int64_t> known;
  for (const Finding& finding : FindingsOf(before, forumCount, files)) ++known[KeyOf(finding)];
  std::vector<Finding> added;
  for (Finding& finding : FindingsOf(after, forumCount, files)) {
    const auto found = known.find(KeyOf(finding));
    if (found != known.end() && found->second > 0) {
      // Each match uses up one earlier finding: a count of 2 falls to 0 after two matches, and a
      // third is added.
      --found->second;
      continue;
    }
    added.push_back(std::move(finding));
  }
  return added;
}

bool WarnOfAddedFindings(std::string_view before, const ToolBoard& board,
                         const ToolArguments& arguments, TextSink& err) {
  const std::vector<Finding> added =
      AddedFindings(before, board.data().bytes(), board.forumCount(), board.files());
  const std::string fileName = board.ForumDataName();
  int64_t errors = 0;
  std::string text;
  for (const Finding& finding : added) {
    errors += finding.severity == Severity::Error;
    text += "warning: the change adds to check's report: " + FindingLine(finding, fileName) + "\n";
  }
  // Written before the strict test, so a refused change still shows its reasons.
  err.Write(text);
  // Warnings alone do not refuse a change, even with --strict.
  if (!arguments.strict || errors == 0) return true;
  err.Write("quorbis " + std::string(SyntaxOf(arguments.command).name) + ": the change adds " +
            Counted(errors, "error", "errors") +
            " to check's report, which --strict refuses; nothing was written\n");
  // Nothing is saved or undone here; the caller must stop on false for the message to hold.
  return false;
}

}  // namespace quorbis
