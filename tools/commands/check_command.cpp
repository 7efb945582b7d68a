// quorbis check: every finding, one line each, and a summary.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "support/work_file.h"
#include "tools/board/board_check.h"
#include "tools/board/record_reader.h"
#include "tools/board/tool_board.h"
#include "tools/commands/commands.h"
#include "tools/formats/json_writer.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

// A warning for each copy of edits kept beside the working copy: edits
// that a save never wrote, which only the sysop can decide about.
void AddKeptCopies(const ToolBoard& board, std::vector<Finding>& findings) {
  const std::string& where = board.location().directory;
  // A directory that does not resolve is shown as the board gives it, so the warning still names a
  // path.
  const std::string host = board.files().Resolve(where).value_or(where);
  for (const KeptCopyEntry& copy : board.session().KeptCopies()) {
    const std::string path = Printable(host + "/" + copy.name);
    // Forum 0 and the empty field mark a finding about no single forum: Report writes null for
    // both and starts the message with the data file's name.
    findings.push_back({Severity::Warning,
                        FindingKind::KeptChanges,
                        0,
                        {},
                        {},
                        "changes kept in " + path + " (" + LocalTime(copy.modified) +
                            ") were never saved: compare them with quorbis diff, save them "
                            "with quorbis restore --file " +
                            path});
  }
}

// The findings, one line each, and the summary unless `quiet`.
std::string Lines(const std::vector<Finding>& findings, const ToolBoard& board, int64_t errors,
                  int64_t warnings, bool quiet) {
  std::string text;
  const std::string fileName = board.ForumDataName();
  for (const Finding& finding : findings) text += FindingLine(finding, fileName) + "\n";
  // Quiet drops the summary alone, so a board without findings gives empty text.
  if (quiet) return text;
  text += Counted(errors, "error", "errors") + ", " + Counted(warnings, "warning", "warnings") +
          " in " + Counted(board.forumCount(), "forum", "forums") + "\n";
  return text;
}

// Builds one JSON object in `text`, through a writer that appends to it. The counts come from the
// caller, so they must be taken from the same `findings`.
std::string Report(const std::vector<Finding>& findings, const ToolBoard& board, int64_t errors,
                   int64_t warnings) {
  std::string text;
  JsonWriter json(text);
  json.BeginObject();
  json.Key("board");
  json.String(Printable(board.location().directory));
  json.Key("forumDataFile");
  json.String(board.ForumDataName());
  json.Key("forums");
  json.Integer(board.forumCount());
  json.Key("errors");
  json.Integer(errors);
  json.Key("warnings");
  json.Integer(warnings);
  json.Key("findings");
  json.BeginArray();
  for (const Finding& finding : findings) {
    json.BeginObject();
    json.Key("forum");
    if (finding.forum > 0) {
      json.Integer(finding.forum);
    } else {
      json.Null();
    }
    json.Key("field");
    if (finding.field.empty()) {
      json.Null();
    } else {
      json.String(finding.field);
    }
    json.Key("severity");
    json.String(SeverityName(finding.severity));
    json.Key("kind");
    json.String(FindingKindName(finding.kind));
    json.Key("message");
    // The label is put in front so that the message can be read without the other keys.
    json.String((finding.forum > 0 ? finding.forumLabel : board.ForumDataName()) + ": " +
                finding.message);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return text;
}

// The error stream, its text kept as well: --json says on standard output,
// too, why the board cannot be read, so that a script that keeps the report
// keeps the reason.
class KeptSink : public TextSink {
 public:
  explicit KeptSink(TextSink& next) : next_(next) {}
  bool Write(std::string_view text) override {
    // The text is kept before it is passed on, so the report has it even where the write to the
    // next sink fails.
    text_ += text;
    return next_.Write(text);
  }
  Result<void> Flush() override { return next_.Flush(); }
  const std::string& text() const { return text_; }

 private:
  // Held by reference: the sink passed in must outlive this one.
  TextSink& next_;
  std::string text_;
};

// {"board": ..., "error": "the sentences said on the error stream"}.
std::string ErrorReport(const std::optional<std::string>& directory, std::string_view said) {
  // Joins the lines into one string, without the command's prefix and without empty lines:
  // "quorbis check: a\nb\n" becomes "a b".
  std::string error;
  const std::string_view prefix = "quorbis check: ";
  for (size_t start = 0; start < said.size();) {
    size_t end = said.find('\n', start);
    // A last line without a newline runs to the end of the text; `start` then lands past the size
    // and ends the loop.
    if (end == std::string_view::npos) end = said.size();
    std::string_view line = said.substr(start, end - start);
    if (line.starts_with(prefix)) line.remove_prefix(prefix.size());
    if (!line.empty()) error += (error.empty() ? "" : " ") + std::string(line);
    start = end + 1;
  }
  std::string text;
  JsonWriter json(text);
  json.BeginObject();
  json.Key("board");
  if (directory) {
    json.String(Printable(*directory));
  } else {
    json.Null();
  }
  json.Key("error");
  json.String(error);
  json.EndObject();
  return text;
}

// The check itself; `directory` is set to the board directory once it is
// found.
int CheckAndReport(const ToolArguments& arguments, ToolContext& context,
                   std::optional<std::string>& directory) {
  std::optional<ToolBoard> board = ToolBoard::Locate(BoardRequestOf(arguments), context);
  if (!board) return ToolCannotRead;
  directory = board->location().directory;
  // The reader works on this descriptor, so `file` has to stay open until the check is done.
  const FileDescriptor file = board->OpenData();
  if (!file.ok()) return ToolCannotRead;
  RecordReader records(file.get());
  std::vector<Finding> findings = CheckBoard(records, board->forumCount(), board->files());
  AddKeptCopies(*board, findings);
  // A failed read shows in the reader's status, not in the findings, so the status is tested after
  // the check and before any output. On failure the findings gathered so far are dropped, as they
  // may rest on part of the file.
  if (!records.status()) {
    board->CannotRead(records.status().error());
    return ToolCannotRead;
  }
  int64_t errors = 0;
  for (const Finding& finding : findings) errors += finding.severity == Severity::Error;
  // Whatever is not an error counts as a warning, the kept copies included.
  const auto warnings = static_cast<int64_t>(findings.size()) - errors;
  context.out.Write(arguments.json ? Report(findings, *board, errors, warnings)
                                   : Lines(findings, *board, errors, warnings, arguments.quiet));
  // Warnings alone still give success; one error is enough for ToolRefused.
  return errors > 0 ? ToolRefused : ToolSuccess;
}

}  // namespace

int RunCheck(const ToolArguments& arguments, ToolContext& context) {
  // Starts as the board argument, so that an error report can name it even when Locate fails; with
  // no argument either, the report's board is null.
  std::optional<std::string> directory = arguments.board;
  if (!arguments.json) return CheckAndReport(arguments, context, directory);
  KeptSink err(context.err);
  // The same context with the error stream replaced: messages still reach the caller's stream as
  // they come, and `err` gathers them for the report.
  ToolContext kept{context.programDir, context.drives, context.out, err,
                   context.input,      context.backups};
  const int status = CheckAndReport(arguments, kept, directory);
  // CheckAndReport returns ToolCannotRead only before it writes to standard output, so a run with
  // --json writes either the report or this error object, not both.
  if (status == ToolCannotRead) context.out.Write(ErrorReport(directory, err.text()));
  return status;
}

}  // namespace quorbis
