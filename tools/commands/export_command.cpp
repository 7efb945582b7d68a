// quorbis export: every forum, every field, one row per forum, as CSV or
// JSON, to standard output or, whole or not at all, to a file.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

#include "record/field_views.h"
#include "record/value_pass.h"
#include "support/ascii_case.h"
#include "support/atomic_output.h"
#include "support/error_text.h"
#include "support/file_info.h"
#include "tools/board/board_files.h"
#include "tools/board/record_reader.h"
#include "tools/board/tool_board.h"
#include "tools/commands/commands.h"
#include "tools/formats/csv_writer.h"
#include "tools/formats/export_rows.h"
#include "tools/formats/json_writer.h"
#include "tools/formats/message_text.h"
#include "tools/formats/text_chunk.h"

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

// The forums the export writes and the records it leaves out, said on the
// error stream so that a script's output stays the data alone.
void NoteRecords(const ToolBoard& board, const RecordReader& records, TextSink& err) {
  const int64_t count = board.forumCount();
  const int64_t whole = records.wholeRecords();
  const std::string prefix = "quorbis export: note: ";
  if (whole < count) {
    const bool one = count - whole == 1;
    err.Write(prefix + NumberRange("forum", "forums", whole + 1, count) + (one ? " has" : " have") +
              " no record in " + board.ForumDataName() +
              (one ? "; it is written as the editor shows it"
                   : "; they are written as the editor shows them") +
              ", empty\n");
  } else if (whole > count) {
    const bool one = whole - count == 1;
    err.Write(prefix + NumberRange("record", "records", count + 1, whole) + " of " +
              board.ForumDataName() + (one ? " lies" : " lie") + " beyond the " +
              Counted(count, "forum", "forums") + " configured and " + (one ? "is" : "are") +
              " not written\n");
  }
}

// The most a CSV row takes: the number, then each field after its comma,
// quoted.
constexpr size_t CsvRowRoom = [] {
  size_t room = NumberRoom + 2;
  for (const ForumField& field : ForumFields) room += 1 + CsvQuotedRoom(ValueViewRoom(field));
  return room;
}();

// One row as CsvWriter writes it, each value view made straight into the
// text and quoted there where it must be (an integer never must).
void WriteCsvRow(TextChunk& text, int64_t forum, std::string_view record) {
  struct Frame {
    static char* Before(size_t, char* out) {
      *out = ',';
      return out + 1;
    }
    static char* After(size_t field, char* view, char* end) {
      if (ForumFields[field].kind == FieldKind::Integer) return end;
      return QuoteCsvFieldInPlace(view, end);
    }
  } frame;
  char* out = WriteValueViews(WriteNumber(text.Room(CsvRowRoom), forum), record, frame);
  *out++ = '\r';
  *out++ = '\n';
  text.Commit(out);
}

// Writes the rows of forums 1..count, a chunk at a time, through `send`;
// false when a chunk could not be sent. `records` is read to the end of the
// file. A forum without a whole record reads as the editor reads it: the
// bytes the file still holds, then NULs.
template <typename Send>
bool WriteRows(RecordReader& records, int64_t count, ExportFormat format, Send&& send) {
  TextChunk text(ChunkSize + 64 * 1024);
  JsonRows json;
  if (format == ExportFormat::Csv) {
    std::string header;
    CsvWriter csv(header);
    csv.Field("Number");
    for (const ForumField& field : ForumFields) csv.Field(field.name);
    csv.EndRecord();
    text.Append(header);
  } else {
    json.Begin(text);
  }
  std::string missing;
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
      WriteCsvRow(text, forum, record);
    } else {
      json.Row(text, forum, record);
    }
    if (text.size() >= ChunkSize) {
      if (!send(text.text())) return false;
      text.Clear();
    }
  }
  if (format == ExportFormat::Json) json.End(text);
  std::string_view beyond;
  while (!ended && records.Next(beyond)) {
  }
  return send(text.text());
}

// Opens a pipe, device or socket, or a symbolic link to one (a FIFO,
// /dev/null), for writing: there is no file to replace, so the text goes
// into it as a shell's redirection would send it. A descriptor not open
// when it is anything else (a regular file is replaced whole, a missing one
// made); the Error when it cannot be opened. A pipe that no program reads
// from fails at once (ENXIO) instead of waiting for a reader.
Result<FileDescriptor> OpenStream(const std::string& path) {
  const Result<struct stat> named = StatusOfPath(path);
  if (!named || S_ISREG(named->st_mode) || S_ISDIR(named->st_mode)) return FileDescriptor();
  // Neither created nor cut: a regular file swapped in meanwhile is left
  // as it is and replaced whole below.
  Result<FileDescriptor> opened =
      OpenRetrying(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (!opened) return Error{opened.code(), {}};
  FileDescriptor stream = std::move(*opened);
  const Result<struct stat> status = StatusOfOpen(stream.get());
  if (!status || S_ISREG(status->st_mode)) return FileDescriptor();
  // Written as a shell's redirection writes: waiting for a slow reader.
  if (Result<void> waiting = WaitOnWrites(stream.get()); !waiting) return waiting.error();
  return stream;
}

// A name that stands for one of the process's own descriptors, as a shell
// hands on /dev/stdout or /dev/fd/3. Such a name is written into, never
// replaced: replacing /dev/stdout would put a file of ours in place of the
// system's own link.
std::optional<int> DescriptorNamed(std::string_view path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(prefix)) continue;
    const std::string_view digits = path.substr(prefix.size());
    int fd = -1;
    const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (digits.empty() || problem != std::errc() || end != digits.data() + digits.size()) {
      return std::nullopt;
    }
    return fd;
  }
  return std::nullopt;
}

}  // namespace

int RunExport(const ToolArguments& arguments, ToolContext& context) {
  std::optional<ToolBoard> board = ToolBoard::Locate(BoardRequestOf(arguments), context);
  if (!board) return ToolCannotRead;
  const FileDescriptor file = board->OpenData();
  if (!file.ok()) return ToolCannotRead;
  RecordReader records(file.get());
  const ExportFormat format = FormatOf(arguments);
  // The rows through `send`: false, said, when the board could not be read
  // whole (which is no export); else `written` tells whether all were sent.
  bool written = false;
  const auto writeRows = [&](const auto& send) {
    written = WriteRows(records, board->forumCount(), format, send);
    if (records.status()) return true;
    board->CannotRead(records.status().error());
    return false;
  };

  const std::optional<int> descriptor =
      arguments.output ? DescriptorNamed(*arguments.output) : std::nullopt;
  // "-" is standard output, as for the import's input.
  if (!arguments.output || *arguments.output == "-" || descriptor == 1) {
    if (!writeRows([&](std::string_view text) { return context.out.Write(text); })) {
      return ToolCannotRead;
    }
    NoteRecords(*board, records, context.err);
    // Standard output that failed is said once it is flushed.
    return written ? ToolSuccess : ToolCannotRead;
  }

  const std::string& path = *arguments.output;
  const std::string shown = Printable(path);
  // As the board's account, an output where another account could lead it
  // is written with that account's rights; one only root can reach (in
  // root's home) is the sysop's own file.
  std::optional<Result<ActingAs::CallerScope>> asCaller;
  if (board->account().WritesAsCaller(path)) {
    asCaller.emplace(ActingAs::CallerScope::Enter(board->account().acting()));
  }
  if (asCaller && !*asCaller) {
    context.err.Write("quorbis export: cannot write " + shown + ": " +
                      SystemErrorText(asCaller->code()) + "\n");
    return ToolCannotRead;
  }
  if (IsBoardFile(path, *board)) {
    context.err.Write("quorbis export: " + shown +
                      " is a file of the board itself; nothing was written\n");
    return ToolCannotRead;
  }
  int error = 0;
  if (descriptor) {
    if (!OpenForWriting(*descriptor)) {
      context.err.Write("quorbis export: cannot write " + shown + ": " + SystemErrorText(EBADF) +
                        "\n");
      return ToolCannotRead;
    }
  }
  FileDescriptor stream;  // a pipe, device or socket to write into
  if (!descriptor) {
    Result<FileDescriptor> opened = OpenStream(path);
    if (!opened) {
      context.err.Write("quorbis export: cannot write " + shown + ": " +
                        (opened.code() == ENXIO ? std::string("no program reads from the pipe")
                                                : SystemErrorText(opened.code())) +
                        "; nothing was written\n");
      return ToolCannotRead;
    }
    stream = std::move(*opened);
  }
  const int target = descriptor ? *descriptor : stream.get();
  if (target >= 0) {
    if (!writeRows([&](std::string_view text) {
          error = WriteAll(target, text).code();
          return error == 0;
        })) {
      return ToolCannotRead;
    }
    NoteRecords(*board, records, context.err);
    if (written) return ToolSuccess;
    context.err.Write("quorbis export: cannot write " + shown + ": " + SystemErrorText(error) +
                      "\n");
    return ToolCannotRead;
  }

  // Else a new file that replaces the target whole, with no permission bit
  // that the forum data file lacks: the board's data is no more public in an
  // export.
  Result<AtomicOutput> output = AtomicOutput::Create(path, board->dataInfo().st_mode & 0777);
  if (!output) {
    error = output.code();
  } else {
    // A board that could not be read whole is no export: the new file goes.
    if (!writeRows([&](std::string_view text) {
          error = output->Write(text).code();
          return error == 0;
        })) {
      return ToolCannotRead;
    }
    if (written) error = output->Commit().code();
    NoteRecords(*board, records, context.err);
  }
  if (!output || error != 0) {
    context.err.Write("quorbis export: cannot write " + shown + ": " + SystemErrorText(error) +
                      "; it is unchanged\n");
    return ToolCannotRead;
  }
  return ToolSuccess;
}

}  // namespace quorbis
