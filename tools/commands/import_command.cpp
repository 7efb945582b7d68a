// quorbis import FILE: the values of a CSV or JSON file in the export's
// shape, each through the field's rule, all or nothing, saved with the
// editor's safe save.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "record/field_views.h"
#include "record/value_pass.h"
#include "support/error_text.h"
#include "support/file_reading.h"
#include "support/text.h"
#include "tools/board/field_edit.h"
#include "tools/board/tool_board.h"
#include "tools/commands/added_findings.h"
#include "tools/commands/commands.h"
#include "tools/commands/name_suggestions.h"
#include "tools/formats/change_lines.h"
#include "tools/formats/change_output.h"
#include "tools/formats/csv_reader.h"
#include "tools/formats/export_columns.h"
#include "tools/formats/export_rows.h"
#include "tools/formats/json_rows.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

constexpr size_t ReadSize = 64 * 1024;

// A value without the blanks around it; inline, as the values of a row are
// many and almost none has a blank at either end.
inline std::string_view Trimmed(std::string_view value) {
  if (value.empty() || (value.front() != ' ' && value.back() != ' ')) return value;
  return TrimBlanks(value);
}

// The first name of a header line cut at each semicolon that is none of the
// export's columns (blanks or quotes around a name allowed, and an empty last
// one), or nothing when they all are: the line of a spreadsheet in a locale
// that separates by semicolons.
std::optional<std::string_view> NameNotAColumn(std::string_view line) {
  for (size_t start = 0;;) {
    const size_t end = std::min(line.find(';', start), line.size());
    std::string_view name = TrimBlanks(line.substr(start, end - start));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
      name = name.substr(1, name.size() - 2);
    }
    const bool lastEmpty = start == end && end == line.size() && start > 0;
    if (!lastEmpty && ColumnNamed(name) == NoColumn) return name;
    if (end == line.size()) return std::nullopt;
    start = end + 1;
  }
}

// The separator of a CSV file: a semicolon when its first line, cut at each
// one, names only the export's columns (any of them); else a comma. `held`
// is the file's first bytes.
char CsvSeparatorOf(std::string_view held) {
  if (held.starts_with(Utf8ByteOrderMark)) held.remove_prefix(Utf8ByteOrderMark.size());
  std::string_view line = held.substr(0, held.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.find(';') == std::string_view::npos || NameNotAColumn(line)) return ',';
  return ';';
}

// The hint for a header name that is no field: the separator it seems to
// hold, when the header has no other column; else the names it may mean.
std::string SeparatorHint(std::string_view name, size_t columns) {
  constexpr std::pair<char, std::string_view> separators[] = {
      {';', "semicolons"}, {'\t', "tabs"}, {'|', "'|'"}, {':', "colons"}};
  for (const auto& [separator, called] : separators) {
    if (columns != 1 || name.find(separator) == std::string_view::npos) continue;
    std::string hint = "; its names seem separated by " + std::string(called) + ", but ";
    if (separator == ';') {
      const std::string_view wrong = NameNotAColumn(name).value_or(name);
      return hint + Quoted(wrong) + " is none of the export's columns, which a file separated by " +
             "semicolons must name" + FieldNameHint(wrong, true);
    }
    return hint + "columns are separated by commas (or semicolons)";
  }
  return FieldNameHint(TrimBlanks(name), true);
}

// One value of a row, whichever format it came in. A JSON value knows only
// its offset (line 0) until a message needs its line and column.
struct RowValue {
  int column;  // index into ForumFields
  std::string_view text;
  TextPosition position;
};

class Importer {
 public:
  Importer(ToolBoard& board, ToolContext& context, bool dryRun)
      : board_(board),
        context_(context),
        dryRun_(dryRun),
        firstAt_(static_cast<size_t>(board.data().forumCount()) + 1, NotGiven) {}

  // The JSON text the places of its rows are offsets into.
  void SetJsonText(std::string_view text) { positions_.emplace(text); }

  bool stopped() const { return stopped_; }
  int64_t faults() const { return faults_; }
  int64_t changes() const { return changes_; }
  int64_t forumsChanged() const { return forumsChanged_; }
  // check's findings of the data as read, once a change was made.
  const std::optional<CheckBaseline>& baseline() const { return baseline_; }

  // A fault of the file itself, at a place.
  void Fault(const TextPosition& at, const std::string& message) {
    Fault(InputError{Where(at), message}.Describe());
  }
  // The same said already with its line and column; it ends the reading.
  void Fault(const std::string& described) {
    ++faults_;
    context_.err.Write(described + "\n");
  }

  // The header of a CSV file; false, with the fault said, when it names no
  // field or no forum number, after which nothing more is read.
  bool TakeCsvHeader(const CsvRecord& header) {
    headerTaken_ = true;
    std::vector<bool> named(std::size(ForumFields), false);
    for (size_t i = 0; i < header.fields.size(); ++i) {
      const CsvField& name = header.fields[i];
      const int column = ColumnNamed(name.value);
      if (column == NoColumn) {
        return Stop(name.position, "the header names " + Quoted(name.value) +
                                       ", which is no field of a forum record" +
                                       SeparatorHint(name.value, header.fields.size()));
      }
      if (column == NumberColumn) {
        if (numberColumn_ >= 0) return Stop(name.position, "the header names Number twice");
        numberColumn_ = static_cast<int>(i);
        continue;
      }
      if (named[static_cast<size_t>(column)]) {
        return Stop(name.position,
                    "the header names " + std::string(ForumFields[column].name) + " twice");
      }
      named[static_cast<size_t>(column)] = true;
      csvColumns_.push_back({column, i});
    }
    if (numberColumn_ < 0) {
      return Stop(header.position,
                  "the header has no Number column, which says the forum of each row");
    }
    // Applied and shown in the order of the record.
    std::sort(csvColumns_.begin(), csvColumns_.end());
    // The export's own header: Number, then every field in the record's order.
    exportHeader_ = numberColumn_ == 0 && csvColumns_.size() == std::size(ForumFields);
    for (size_t i = 0; exportHeader_ && i < csvColumns_.size(); ++i) {
      exportHeader_ = csvColumns_[i].second == i + 1;
    }
    return true;
  }

  // A line of a file with the export's header that is, byte for byte, its
  // forum's row as the export writes it (values needing no quotes) changes
  // nothing: its values are the stored ones, and are not checked. Such a
  // line is taken whole; any other (false) is read as a record.
  bool TakeCsvLine(std::string_view line, const TextPosition& at) {
    if (!exportHeader_ || stopped_) return false;
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) return false;
    const std::optional<int64_t> number = ForumNumberOf(line.substr(0, comma));
    if (!number || *number < 1 || *number > board_.data().forumCount()) return false;
    TextPosition& first = firstAt_[static_cast<size_t>(*number)];
    if (first != NotGiven) return false;
    views_.Make(board_.data().Record(*number, scratch_));
    if (line.substr(comma + 1) != views_.Joined()) return false;
    first = at;
    return true;
  }

  void TakeCsvRecord(const CsvRecord& record) {
    // A row of empty cells is a spreadsheet's, no forum's (its Number is
    // looked at first: a forum's row has one).
    const auto empty = [](const CsvField& field) { return Trimmed(field.value).empty(); };
    if (empty(record.fields[static_cast<size_t>(numberColumn_)]) &&
        std::all_of(record.fields.begin(), record.fields.end(), empty)) {
      return;
    }
    const CsvField& number = record.fields[static_cast<size_t>(numberColumn_)];
    const std::optional<int64_t> forum = ForumOf(number.value, number.position, record.position);
    if (!forum) return;
    ReadRecord(*forum);
    // Only the values that differ from the stored ones are kept: an
    // export's rows are many, and most of their values are the stored ones.
    values_.clear();
    for (const auto& [column, index] : csvColumns_) {
      const CsvField& field = record.fields[index];
      const std::string_view text = Trimmed(field.value);
      if (SameAsStored(views_[static_cast<size_t>(column)], text)) continue;
      values_.push_back({column, text, field.position});
    }
    ApplyRow(*forum);
  }
  bool headerTaken() const { return headerTaken_; }

  void TakeJsonRow(const JsonRow& row) {
    values_.clear();
    std::optional<std::string_view> number;
    TextPosition numberPosition;
    std::array<bool, std::size(ForumFields)> named{};
    for (size_t i = 0; i < row.members.size(); ++i) {
      const JsonMember& member = row.members[i];
      const int column = JsonColumn(i, member.name);
      const TextPosition namePosition = Unresolved(member.nameOffset);
      if (column == NoColumn) {
        Fault(namePosition, Quoted(member.name) + " is no field of a forum record" +
                                FieldNameHint(TrimBlanks(member.name), true));
        return;
      }
      if (column == NumberColumn ? number.has_value() : named[static_cast<size_t>(column)]) {
        Fault(namePosition, Quoted(member.name) + " is given twice in this object");
        return;
      }
      if (column == NumberColumn) {
        number = member.value;
        numberPosition = Unresolved(member.offset);
      } else {
        named[static_cast<size_t>(column)] = true;
        // Made in its place, as JsonMember is (json_rows.cpp).
        RowValue& value = values_.emplace_back();
        value.column = column;
        value.text = Trimmed(member.value);
        value.position = Unresolved(member.offset);
      }
    }
    // Applied in the order of the record, in which an export names them.
    const auto before = [](const RowValue& a, const RowValue& b) { return a.column < b.column; };
    if (!std::is_sorted(values_.begin(), values_.end(), before)) {
      std::sort(values_.begin(), values_.end(), before);
    }
    const std::optional<int64_t> forum = ForumOf(number, numberPosition, Unresolved(row.offset));
    if (!forum) return;
    ReadRecord(*forum);
    ApplyRow(*forum);
  }

  // The changes of a dry run, one line per field, in the order of the rows.
  void ShowChanges(bool json) {
    ChangeOutput shown(context_.out, json);
    for (size_t i = 0; i < changedForums_.size(); ++i) {
      const std::string_view before =
          std::string_view(changedBefore_).substr(i * RecordSize, RecordSize);
      shown.Records(changedForums_[i], before, board_.data().Record(changedForums_[i], scratch_));
    }
    shown.Finish();
  }

 private:
  bool Stop(const TextPosition& at, const std::string& message) {
    Fault(at, message);
    stopped_ = true;
    return false;
  }

  // A refusal of one value, named by its line and field.
  void Refuse(const TextPosition& at, const ForumField& field, const std::string& message) {
    ++faults_;
    context_.err.Write("line " + std::to_string(Where(at).line) + ", " + std::string(field.name) +
                       ": " + message + "\n");
  }

  // A JSON place of which only the offset is known yet.
  static TextPosition Unresolved(uint64_t offset) { return {offset, 0, 0}; }
  TextPosition Where(const TextPosition& at) {
    return at.line == 0 && positions_ ? positions_->At(at.offset) : at;
  }

  // The rows of an export name their members in one order: the previous
  // row's names are tried first.
  int JsonColumn(size_t i, std::string_view name) {
    if (i < jsonNames_.size() && jsonNames_[i].first == name) return jsonNames_[i].second;
    const int column = ColumnNamed(name);
    if (i >= jsonNames_.size()) jsonNames_.resize(i + 1);
    jsonNames_[i] = {std::string(name), column};
    return column;
  }

  // The value as the export wrote it is no change, and is not checked;
  // blanks around the stored value (its view: `view`) are no part of it
  // either, as they are none of the value read. Inline, as almost every
  // value of an export is one or two bytes equal to the view.
  static bool SameAsStored(std::string_view view, std::string_view value) {
    if (view.size() == value.size()) {
      return view.empty() ||
             (view[0] == value[0] && std::memcmp(view.data(), value.data(), view.size()) == 0);
    }
    return view.starts_with(' ') && TrimBlanks(view) == value;
  }

  // The forum a row's Number names, which no row before named; nothing,
  // with the fault said, when there is none.
  std::optional<int64_t> ForumOf(std::optional<std::string_view> numberText,
                                 const TextPosition& numberPosition,
                                 const TextPosition& rowPosition) {
    if (!numberText) {
      Fault(rowPosition, "this row has no Number, which says its forum");
      return std::nullopt;
    }
    const std::optional<int64_t> number = ForumNumberOf(*numberText);
    const int64_t count = board_.data().forumCount();
    if (!number) {
      Fault(numberPosition, Quoted(*numberText) + " is no forum number");
      return std::nullopt;
    }
    if (*number < 1 || *number > count) {
      Fault(numberPosition, "there is no forum " + std::to_string(*number) +
                                "; the board's forums are 1 to " + std::to_string(count));
      return std::nullopt;
    }
    TextPosition& first = firstAt_[static_cast<size_t>(*number)];
    if (first != NotGiven) {
      Fault(numberPosition, "forum " + std::to_string(*number) + " is given twice, first on line " +
                                std::to_string(Where(first).line));
      return std::nullopt;
    }
    first = numberPosition;
    return number;
  }

  // The forum's record as it is, and the views of its values.
  void ReadRecord(int64_t forum) {
    before_.assign(board_.data().Record(forum, scratch_));
    views_.Make(before_);
  }

  // The row's values (values_) applied to the forum, whose record ReadRecord read.
  void ApplyRow(int64_t forum) {
    BoardData& data = board_.data();
    const std::string& before = before_;
    bool changed = false;
    for (const RowValue& value : values_) {
      const ForumField& field = ForumFields[value.column];
      if (SameAsStored(views_[static_cast<size_t>(value.column)], value.text)) continue;
      if (!field.changeable) {
        Refuse(value.position, field,
               Quoted(value.text) + " differs from the stored " + Quoted(ValueView(field, before)) +
                   ", and this field cannot be changed");
        continue;
      }
      const Result<std::string> result = EncodeToolValue(field, value.text, board_.files());
      if (!result) {
        Refuse(value.position, field, result.error().what);
        continue;
      }
      if (!ChangesStored(field, *result, FieldBytes(field, before))) continue;
      if (!baseline_) baseline_.emplace(board_);
      data.WriteField(forum, field, *result);
      ++changes_;
      changed = true;
    }
    if (!changed) return;
    ++forumsChanged_;
    // Shown only once the whole file is accepted: a dry run that ends in a
    // refusal prints no changes. Each forum is given once, so its record
    // now is what the row made of it.
    if (dryRun_) {
      changedForums_.push_back(forum);
      changedBefore_ += before;
    }
  }

  ToolBoard& board_;
  ToolContext& context_;
  bool dryRun_;
  bool stopped_ = false;
  bool headerTaken_ = false;
  int64_t faults_ = 0;
  int64_t changes_ = 0;
  int64_t forumsChanged_ = 0;
  static constexpr TextPosition NotGiven{UINT64_MAX, 0, 0};
  std::vector<TextPosition> firstAt_;       // by forum: where it was given
  std::optional<TextPositions> positions_;  // of a JSON text
  std::vector<int64_t> changedForums_;      // a dry run's changed forums, in the order given
  std::string changedBefore_;               // their records before the change, one after another
  int numberColumn_ = -1;
  bool exportHeader_ = false;                       // the CSV header is the export's own
  std::vector<std::pair<int, size_t>> csvColumns_;  // field, then the CSV column
  std::vector<std::pair<std::string, int>> jsonNames_;
  std::vector<RowValue> values_;
  std::string scratch_;
  std::string before_;  // the row's record as it was
  std::optional<CheckBaseline> baseline_;
  RecordValueViews views_;
};

// Whether a JSON text is, byte for byte, the export's rows of forums of the
// board (in any order, some or all), each forum once: such a text changes
// nothing, as its values are the stored ones, and it is not parsed. Each row
// is compared with the row the export writes for the forum it names; the
// text may come in pieces.
class JsonExportMatch {
 public:
  explicit JsonExportMatch(const BoardData& data)
      : data_(data), given_(static_cast<size_t>(data.forumCount()) + 1, false), row_(8192) {}

  // Compares the whole rows at the start of `text`: all of them where the
  // text `ended`, else those followed by at least a row's room of it (the
  // rest waits for more). The bytes compared, or nothing at the first
  // difference.
  std::optional<size_t> Take(std::string_view text, bool ended) {
    size_t at = 0;
    if (!begun_) {
      if (text.empty()) return ended ? std::nullopt : std::optional<size_t>(0);
      if (text[0] != '[') return std::nullopt;
      begun_ = true;
      at = 1;
    }
    while (ended ? text.size() - at > rows_.EndText().size()
                 : text.size() - at >= 2 * rows_.rowRoom()) {
      const std::optional<size_t> row = Row(text.substr(at));
      if (!row) return std::nullopt;
      at += *row;
    }
    return at;
  }
  // After the last row: what ends the array.
  bool Ends(std::string_view rest) const { return begun_ && rest == rows_.EndText(); }

 private:
  // The size of the row at the start of `text`, when it is the export's row
  // of a forum not given before.
  std::optional<size_t> Row(std::string_view text) {
    const size_t comma = rows_.rows() > 0 ? 1 : 0;
    if ((comma == 1 && !text.starts_with(',')) ||
        !text.substr(comma).starts_with(rows_.RowOpen())) {
      return std::nullopt;
    }
    const char* digits = text.data() + comma + rows_.RowOpen().size();
    int64_t forum = 0;
    if (std::from_chars(digits, text.data() + text.size(), forum).ec != std::errc() || forum < 1 ||
        forum >= static_cast<int64_t>(given_.size()) || given_[static_cast<size_t>(forum)]) {
      return std::nullopt;
    }
    given_[static_cast<size_t>(forum)] = true;
    row_.Clear();
    rows_.Row(row_, forum, data_.Record(forum, scratch_));
    if (!text.starts_with(row_.text())) return std::nullopt;
    return row_.size();
  }

  const BoardData& data_;
  JsonRows rows_;
  std::vector<bool> given_;  // by forum
  TextChunk row_;
  std::string scratch_;
  bool begun_ = false;  // the '[' was there
};

// Reads the input through the reader its first character calls for: '['
// begins JSON, and so does '{', an object where the array should be, which
// the JSON reader then refuses in its own words; anything else is CSV. CSV
// is read as it comes, one record at a time; JSON whole, up to MaxJsonBytes.
class InputReader {
 public:
  // `named`: the input is a regular file the command opened, read by
  // position from its start where it is read again.
  InputReader(Importer& importer, const BoardData& data, int input, bool named)
      : importer_(importer), data_(data), input_(input), named_(named) {}

  // Fails when the input cannot be read (the errno) or is too large (code
  // 0, what says so after its name); the faults of its text are the
  // importer's, which stops at the first that ends the reading.
  Result<void> Read() {
    std::vector<char> buffer(ReadSize);
    std::string held;  // the first bytes, until the format is known
    std::optional<ExportFormat> format;
    bool ended = false;
    while (!format) {
      Result<size_t> got = ReadSome(input_, buffer);
      if (!got) return got.error();
      ended = *got == 0;
      held.append(buffer.data(), *got);
      format = FormatOf(held, ended);
    }
    if (*format == ExportFormat::Json) return ReadJson(held, ended);

    CsvReader csv(RowLimits{}, CsvSeparatorOf(held));
    csv.SetLineTaker([this](std::string_view line, const TextPosition& at) {
      return importer_.TakeCsvLine(line, at);
    });
    const CsvReader::RecordHandler onRecord = [&](const CsvRecord& record) {
      if (importer_.stopped()) return;
      if (!importer_.headerTaken() && !importer_.TakeCsvHeader(csv.header())) return;
      importer_.TakeCsvRecord(record);
    };
    if (!Take(csv.Feed(held, onRecord))) return {};
    while (!ended) {
      Result<size_t> got = ReadSome(input_, buffer);
      if (!got) return got.error();
      ended = *got == 0;
      if (!ended && !Take(csv.Feed(std::string_view(buffer.data(), *got), onRecord))) return {};
    }
    if (!Take(csv.Finish(onRecord))) return {};
    // A CSV file of only a header is checked all the same.
    if (!importer_.headerTaken()) importer_.TakeCsvHeader(csv.header());
    return {};
  }

 private:
  // The format once the first character other than a byte order mark or
  // white space is there (or the input has ended).
  static std::optional<ExportFormat> FormatOf(std::string_view held, bool ended) {
    constexpr std::string_view mark = Utf8ByteOrderMark;
    if (!ended && held.size() < mark.size() && mark.starts_with(held)) return std::nullopt;
    const size_t at = held.find_first_not_of(" \t\r\n", held.starts_with(mark) ? mark.size() : 0);
    if (at == std::string_view::npos && !ended) return std::nullopt;
    const bool json = at != std::string_view::npos && (held[at] == '[' || held[at] == '{');
    return json ? ExportFormat::Json : ExportFormat::Csv;
  }

  // A named file is first compared with the export as it is read, a block
  // at a time, so that the unchanged export is never held; where it is not
  // the export, it is read whole from its start again and parsed. Any other
  // input is read whole first.
  Result<void> ReadJson(std::string_view held, bool ended) {
    JsonText text;
    if (named_) {
      const Result<bool> same = MatchesExport();
      if (!same) return same.error();
      if (*same) return {};
      if (Result<void> read = ReadJsonFile(input_, text); !read) return read;
    } else {
      if (Result<void> read = ReadJsonText(input_, held, ended, text); !read) return read;
      JsonExportMatch match(data_);
      const std::optional<size_t> rows = match.Take(text.text(), true);
      if (rows && match.Ends(text.text().substr(*rows))) return {};
    }
    importer_.SetJsonText(text.text());
    Take(ReadJsonRows(text, [this](const JsonRow& row) {
      if (!importer_.stopped()) importer_.TakeJsonRow(row);
    }));
    return {};
  }

  // Whether the named file, read by position from its start, is the export.
  Result<bool> MatchesExport() {
    JsonExportMatch match(data_);
    std::vector<char> buffer(JsonBlock);
    size_t held = 0;  // bytes at the buffer's start not yet compared
    for (int64_t offset = 0;;) {
      const std::span<char> room(buffer.data() + held, buffer.size() - held);
      const Result<size_t> got = ReadAt(input_, offset, room);
      if (!got) return got.error();
      offset += static_cast<int64_t>(*got);
      held += *got;
      const bool ended = *got < room.size();
      const std::string_view text(buffer.data(), held);
      const std::optional<size_t> taken = match.Take(text, ended);
      if (!taken) return false;
      if (ended) return match.Ends(text.substr(*taken));
      std::memmove(buffer.data(), buffer.data() + *taken, held - *taken);
      held -= *taken;
    }
  }

  // A fault of the text, found by its reader, is the importer's; false when
  // the reading ends.
  bool Take(const Result<void>& read) {
    if (!read) importer_.Fault(read.error().what);
    return read && !importer_.stopped();
  }

  // The block a named JSON file is compared in: many rows, and room for the
  // rows that wait for the rest of them.
  static constexpr size_t JsonBlock = 512 * 1024;

  Importer& importer_;
  const BoardData& data_;
  int input_;
  bool named_;
};

}  // namespace

int RunImport(const ToolArguments& arguments, ToolContext& context) {
  std::optional<ToolBoard> board = ToolBoard::Locate(BoardRequestOf(arguments), context);
  if (!board) return ToolCannotRead;
  if (!arguments.dryRun && !board->Lock()) return ToolRefused;
  if (!board->Read(!arguments.dryRun)) return ToolCannotRead;

  const std::string& path = arguments.operands.at(0);
  const bool standardInput = path == "-";
  const std::string shown = standardInput ? "standard input" : Printable(path);
  FileDescriptor opened;
  if (!standardInput) {
    // The file the sysop named is read with the sysop's rights.
    const Result<ActingAs::CallerScope> asCaller =
        ActingAs::CallerScope::Enter(board->account().acting());
    Result<OpenedFile> file = asCaller ? OpenRegularFile(path) : asCaller.error();
    if (!file) {
      const int error = file.code();
      context.err.Write("quorbis import: cannot read " + shown + ": " +
                        (error == ENODEV ? std::string("not a regular file (give - to read a pipe)")
                                         : SystemErrorText(error)) +
                        "\n");
      return ToolRefused;
    }
    opened = std::move(file->file);
  }
  const int input = standardInput ? context.input : opened.get();

  Importer importer(*board, context, arguments.dryRun);
  const Result<void> read = InputReader(importer, board->data(), input, !standardInput).Read();
  if (!read) {
    context.err.Write("quorbis import: " +
                      (read.code() != 0
                           ? "cannot read " + shown + ": " + SystemErrorText(read.code())
                           : shown + " holds " + read.error().what) +
                      "; nothing was written\n");
    if (importer.faults() == 0) return ToolRefused;
  }
  if (importer.faults() > 0) {
    context.err.Write("quorbis import: " + Counted(importer.faults(), "problem", "problems") +
                      " in " + shown + "; nothing was written\n");
    return ToolRefused;
  }

  if (arguments.dryRun) importer.ShowChanges(arguments.json);
  if (importer.baseline() &&
      !WarnOfAddedFindings(*importer.baseline(), *board, arguments, context.err)) {
    return ToolRefused;
  }
  if (arguments.json) {
    return FinishJsonDryRun(importer.changes(), importer.forumsChanged(), context.err);
  }
  return board->FinishEdit(importer.changes(), importer.forumsChanged(), arguments.dryRun);
}

}  // namespace quorbis
