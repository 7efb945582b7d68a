// quorbis export: every forum, every field, one row per forum, as CSV or
// JSON, to standard output or, whole or not at all, to a file.
#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <string>

#include "record/field_views.h"
#include "support/atomic_output.h"
#include "tools/ascii_case.h"
#include "tools/commands.h"
#include "tools/csv_writer.h"
#include "tools/json_writer.h"
#include "tools/message_text.h"
#include "tools/record_reader.h"
#include "tools/tool_board.h"

namespace quorbis {

namespace {

constexpr size_t ChunkSize = 256 * 1024;  // text handed on at a time

// The format asked for, else JSON for an output file named *.json, else CSV.
ExportFormat FormatOf(const ToolArguments& arguments) {
  if (arguments.format) return *arguments.format;
  if (!arguments.output) return ExportFormat::Csv;
  const std::string_view name = *arguments.output;
  if (name.size() >= 5 && EqualsIgnoringCase(name.substr(name.size() - 5), ".json")) {
    return ExportFormat::Json;
  }
  return ExportFormat::Csv;
}

std::string Range(int64_t first, int64_t last) {
  return first == last ? std::to_string(first)
                       : std::to_string(first) + " to " + std::to_string(last);
}

// The forums the export writes and the records it leaves out, said on the
// error stream so that a script's output stays the data alone.
void NoteRecords(const ToolBoard& board, const RecordReader& records, TextSink& err) {
  const int64_t count = board.forumCount();
  const int64_t whole = records.wholeRecords();
  const std::string prefix = "quorbis export: note: ";
  if (whole < count) {
    const bool one = count - whole == 1;
    err.Write(prefix + (one ? "forum " : "forums ") + Range(whole + 1, count) +
              (one ? " has" : " have") + " no record in " + board.ForumDataName() +
              (one ? "; it is" : "; they are") + " written as the editor shows them, empty\n");
  } else if (whole > count) {
    const bool one = whole - count == 1;
    err.Write(prefix + (one ? "record " : "records ") + Range(count + 1, whole) + " of " +
              board.ForumDataName() + (one ? " lies" : " lie") + " beyond the " +
              std::to_string(count) + " forums configured and " + (one ? "is" : "are") +
              " not written\n");
  }
}

void WriteCsvRow(CsvWriter& csv, int64_t forum, std::string_view record) {
  csv.Field(std::to_string(forum));
  for (const ForumField& field : ForumFields) {
    csv.FieldFrom([&](std::string& out) { AppendValueView(out, field, record); });
  }
  csv.EndRecord();
}

// `value` is room for one value at a time, kept from row to row.
void WriteJsonRow(JsonWriter& json, int64_t forum, std::string_view record, std::string& value) {
  json.BeginObject();
  json.Key("Number");
  json.Integer(forum);
  for (const ForumField& field : ForumFields) {
    json.Key(field.name);
    value.clear();
    AppendValueView(value, field, record);
    if (field.kind == FieldKind::Integer) {
      json.Number(value);
    } else {
      json.String(value);
    }
  }
  json.EndObject();
}

// Writes the rows of forums 1..count, a chunk at a time, through `send`;
// false when a chunk could not be sent. `records` is read to the end of the
// file. A forum without a whole record reads as the editor reads it: the
// bytes the file still holds, then NULs.
template <typename Send>
bool WriteRows(RecordReader& records, int64_t count, ExportFormat format, Send&& send) {
  std::string text;
  text.reserve(ChunkSize + 4096);
  CsvWriter csv(text);
  JsonWriter json(text);
  if (format == ExportFormat::Csv) {
    csv.Field("Number");
    for (const ForumField& field : ForumFields) csv.Field(field.name);
    csv.EndRecord();
  } else {
    json.BeginArray();
  }
  std::string missing;
  std::string value;
  bool ended = false;
  for (int64_t forum = 1; forum <= count; ++forum) {
    std::string_view record;
    if (ended || !records.Next(record)) {
      missing.assign(RecordSize, '\0');
      if (!ended) missing.replace(0, records.tail().size(), records.tail());
      ended = true;
      record = missing;
    }
    if (format == ExportFormat::Csv) {
      WriteCsvRow(csv, forum, record);
    } else {
      WriteJsonRow(json, forum, record, value);
    }
    if (text.size() >= ChunkSize) {
      if (!send(text)) return false;
      text.clear();
    }
  }
  if (format == ExportFormat::Json) json.EndArray();
  std::string_view beyond;
  while (!ended && records.Next(beyond)) {
  }
  return send(text);
}

// Refuses an output file that is the board's own forum data file or
// configuration, which a slip of the hand would otherwise overwrite.
bool IsBoardFile(const AtomicOutput& output, const ToolBoard& board) {
  if (!output.targetExisted() || !S_ISREG(output.targetInfo().st_mode)) return false;
  const struct stat& target = output.targetInfo();
  if (SameFile(target, board.dataInfo())) return true;
  struct stat config {};
  const std::optional<std::string> host = board.files().Resolve(board.location().configPath);
  return host && ::stat(host->c_str(), &config) == 0 && SameFile(target, config);
}

}  // namespace

int RunExport(const ToolArguments& arguments, ToolContext& context) {
  std::optional<ToolBoard> board = ToolBoard::Locate(arguments, context);
  if (!board) return ToolCannotRead;
  const FileDescriptor file = board->OpenData();
  if (!file.ok()) return ToolCannotRead;
  RecordReader records(file.get());
  const ExportFormat format = FormatOf(arguments);

  if (!arguments.output) {
    const bool written =
        WriteRows(records, board->forumCount(), format,
                  [&](const std::string& text) { return context.out.Write(text); });
    if (records.error() != 0) {
      board->CannotRead(records.error());
      return ToolCannotRead;
    }
    NoteRecords(*board, records, context.err);
    return written ? ToolSuccess : ToolRefused;
  }

  const std::string shown = Printable(*arguments.output);
  int error = 0;
  std::optional<AtomicOutput> output = AtomicOutput::Create(*arguments.output, error);
  if (output && IsBoardFile(*output, *board)) {
    context.err.Write("quorbis export: " + shown +
                      " is a file of the board itself; nothing was written\n");
    return ToolRefused;
  }
  if (output) {
    const bool written =
        WriteRows(records, board->forumCount(), format, [&](const std::string& text) {
          error = output->Write(text);
          return error == 0;
        });
    // A board that could not be read whole is no export: the new file goes.
    if (records.error() != 0) {
      board->CannotRead(records.error());
      return ToolCannotRead;
    }
    if (written) error = output->Commit();
    NoteRecords(*board, records, context.err);
  }
  if (!output || error != 0) {
    context.err.Write("quorbis export: cannot write " + shown + ": " + std::strerror(error) +
                      "; it is unchanged\n");
    return ToolRefused;
  }
  return ToolSuccess;
}

}  // namespace quorbis
