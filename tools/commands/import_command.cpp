// quorbis import FILE: the values of a CSV or JSON file in the export's
// shape, each through the field's rule, all or nothing, saved with the
// editor's safe save.
#include <algorithm>
#include <array>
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
#include "tools/formats/json_rows.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

constexpr size_t ReadSize = 64 * 1024;
// Values in a row from which on they are compared with the views of the
// whole record, made in one pass.
constexpr size_t ManyValues = 4;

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
  if (held.starts_with("\xEF\xBB\xBF")) held.remove_prefix(3);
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
    ++faults_;
    context_.err.Write(InputError{Where(at), message}.Describe() + "\n");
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
    values_.clear();
    for (const auto& [column, index] : csvColumns_) {
      const CsvField& field = record.fields[index];
      values_.push_back({column, Trimmed(field.value), field.position});
    }
    const CsvField& number = record.fields[static_cast<size_t>(numberColumn_)];
    TakeRow(number.value, number.position, record.position);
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
        values_.push_back({column, Trimmed(member.value), Unresolved(member.offset)});
      }
    }
    // Applied in the order of the record, in which an export names them.
    const auto before = [](const RowValue& a, const RowValue& b) { return a.column < b.column; };
    if (!std::is_sorted(values_.begin(), values_.end(), before)) {
      std::sort(values_.begin(), values_.end(), before);
    }
    TakeRow(number, numberPosition, Unresolved(row.offset));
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
  // blanks around the stored value are no part of it either, as they are
  // none of the value read. `many`: the row's views are made.
  bool SameAsStored(bool many, const RowValue& value, std::string_view before) const {
    const ForumField& field = ForumFields[value.column];
    if (many) {
      const std::string_view view = views_[static_cast<size_t>(value.column)];
      return view == value.text || (view.starts_with(' ') && TrimBlanks(view) == value.text);
    }
    if (EqualsValueView(field, before, value.text)) return true;
    return IsTextKind(field.kind) && FieldBytes(field, before).starts_with(' ') &&
           TrimBlanks(ValueView(field, before)) == value.text;
  }

  void TakeRow(std::optional<std::string_view> numberText, const TextPosition& numberPosition,
               const TextPosition& rowPosition) {
    if (!numberText) {
      Fault(rowPosition, "this row has no Number, which says its forum");
      return;
    }
    const std::optional<int64_t> number = ForumNumberOf(*numberText);
    const int64_t count = board_.data().forumCount();
    if (!number) {
      Fault(numberPosition, Quoted(*numberText) + " is no forum number");
      return;
    }
    if (*number < 1 || *number > count) {
      Fault(numberPosition, "there is no forum " + std::to_string(*number) +
                                "; the board's forums are 1 to " + std::to_string(count));
      return;
    }
    const int64_t forum = *number;
    TextPosition& first = firstAt_[static_cast<size_t>(forum)];
    if (first != NotGiven) {
      Fault(numberPosition, "forum " + std::to_string(forum) + " is given twice, first on line " +
                                std::to_string(Where(first).line));
      return;
    }
    first = numberPosition;

    BoardData& data = board_.data();
    before_.assign(data.Record(forum, scratch_));
    const std::string& before = before_;
    // A row of many values is compared with the views of the whole record.
    const bool many = values_.size() >= ManyValues;
    if (many) views_.Make(before);
    bool changed = false;
    for (const RowValue& value : values_) {
      const ForumField& field = ForumFields[value.column];
      // The value as the export wrote it is no change, and is not checked.
      if (SameAsStored(many, value, before)) continue;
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
  std::vector<std::pair<int, size_t>> csvColumns_;  // field, then the CSV column
  std::vector<std::pair<std::string, int>> jsonNames_;
  std::vector<RowValue> values_;
  std::string scratch_;
  std::string before_;  // the row's record as it was
  std::optional<CheckBaseline> baseline_;
  RecordValueViews views_;
};

// Reads the input through the reader its first character calls for: '['
// begins JSON, and so does '{', an object where the array should be, which
// the JSON reader then refuses in its own words; anything else is CSV. CSV
// is read as it comes, one record at a time; JSON whole, up to MaxJsonBytes.
class InputReader {
 public:
  InputReader(Importer& importer, ToolContext& context, int input, std::string shown)
      : importer_(importer), context_(context), input_(input), shown_(std::move(shown)) {}

  // False when the file is bad or cannot be read, with that said.
  bool Read() {
    std::vector<char> buffer(ReadSize);
    std::string held;  // the first bytes, until the format is known
    std::optional<ExportFormat> format;
    bool ended = false;
    while (!format) {
      size_t got = 0;
      if (!ReadInto(buffer, got)) return false;
      ended = got == 0;
      held.append(buffer.data(), got);
      format = FormatOf(held, ended);
    }
    if (*format == ExportFormat::Json) return ReadJson(std::move(held), ended);

    csv_.emplace(RowLimits{}, CsvSeparatorOf(held));
    if (!FeedCsv(held)) return false;
    while (!ended) {
      size_t got = 0;
      if (!ReadInto(buffer, got)) return false;
      ended = got == 0;
      if (!ended && !FeedCsv(std::string_view(buffer.data(), got))) return false;
    }
    if (!Report(csv_->Finish(OnRecord())) || importer_.stopped()) return false;
    // A CSV file of only a header is checked all the same.
    if (!importer_.headerTaken()) importer_.TakeCsvHeader(csv_->header());
    return !importer_.stopped();
  }

 private:
  // The format once the first character other than a byte order mark or
  // white space is there (or the input has ended).
  static std::optional<ExportFormat> FormatOf(std::string_view held, bool ended) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (!ended && held.size() < mark.size() && mark.starts_with(held)) return std::nullopt;
    const size_t at = held.find_first_not_of(" \t\r\n", held.starts_with(mark) ? mark.size() : 0);
    if (at == std::string_view::npos && !ended) return std::nullopt;
    const bool json = at != std::string_view::npos && (held[at] == '[' || held[at] == '{');
    return json ? ExportFormat::Json : ExportFormat::Csv;
  }

  bool ReadInto(std::span<char> buffer, size_t& got) {
    const Result<size_t> read = ReadSome(input_, buffer);
    if (!read) {
      got = 0;
      context_.err.Write("quorbis import: cannot read " + shown_ + ": " +
                         SystemErrorText(read.code()) + "; nothing was written\n");
      return false;
    }
    got = *read;
    return true;
  }

  bool ReadJson(std::string held, bool ended) {
    JsonText text;
    const JsonReading reading = ReadJsonText(input_, held, ended, text);
    if (reading.error != 0) {
      context_.err.Write("quorbis import: cannot read " + shown_ + ": " +
                         SystemErrorText(reading.error) + "; nothing was written\n");
      return false;
    }
    if (!reading.tooLarge.empty()) return TooLarge(reading.tooLarge);
    importer_.SetJsonText(text.text());
    const std::optional<InputError> error = ReadJsonRows(text, [this](const JsonRow& row) {
      if (!importer_.stopped()) importer_.TakeJsonRow(row);
    });
    if (error) importer_.Fault(error->position, error->message);
    return !error && !importer_.stopped();
  }

  bool TooLarge(const std::string& size) {
    context_.err.Write("quorbis import: " + shown_ + " holds " + size +
                       " of JSON; a JSON file is read whole, up to 256 MiB (" +
                       std::to_string(MaxJsonBytes) + " bytes); nothing was written\n");
    return false;
  }

  bool FeedCsv(std::string_view chunk) {
    return Report(csv_->Feed(chunk, OnRecord())) && !importer_.stopped();
  }

  CsvReader::RecordHandler OnRecord() {
    return [this](const CsvRecord& record) {
      if (importer_.stopped()) return;
      if (!importer_.headerTaken() && !importer_.TakeCsvHeader(csv_->header())) return;
      importer_.TakeCsvRecord(record);
    };
  }

  bool Report(bool good) {
    if (good) return true;
    if (const std::optional<InputError>& error = csv_->error()) {
      importer_.Fault(error->position, error->message);
    }
    return false;
  }

  Importer& importer_;
  ToolContext& context_;
  int input_;
  std::string shown_;
  std::optional<CsvReader> csv_;  // once the format is known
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
  InputReader reader(importer, context, input, shown);
  const bool good = reader.Read();
  if (!good && importer.faults() == 0) return ToolRefused;  // said by the reader
  if (!good || importer.faults() > 0) {
    const int64_t faults = std::max<int64_t>(importer.faults(), 1);
    context.err.Write("quorbis import: " + Counted(faults, "problem", "problems") + " in " + shown +
                      "; nothing was written\n");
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
