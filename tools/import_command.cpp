// quorbis import FILE: the values of a CSV or JSON file in the export's
// shape, each through the field's rule, all or nothing, saved with the
// editor's safe save.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "record/field_views.h"
#include "record/value_pass.h"
#include "support/ascii_case.h"
#include "support/file_reading.h"
#include "tools/added_findings.h"
#include "tools/change_lines.h"
#include "tools/commands.h"
#include "tools/csv_reader.h"
#include "tools/field_edit.h"
#include "tools/json_reader.h"
#include "tools/message_text.h"
#include "tools/tool_board.h"

namespace quorbis {

namespace {

constexpr size_t ReadSize = 64 * 1024;
constexpr int NumberColumn = -1;
constexpr int NoColumn = -2;
constexpr std::string_view NumberName = "Number";
// Values in a row from which on they are compared with the views of the
// whole record, made in one pass.
constexpr size_t ManyValues = 4;

// The column a name stands for, without regard to case: NumberColumn, the
// index of a field in ForumFields, or NoColumn.
int ColumnNamed(std::string_view name) {
  if (EqualsIgnoringCase(name, NumberName)) return NumberColumn;
  for (size_t i = 0; i < std::size(ForumFields); ++i) {
    if (EqualsIgnoringCase(name, ForumFields[i].name)) return static_cast<int>(i);
  }
  return NoColumn;
}

// A forum number as a file writes it: digits, blanks around them allowed.
std::optional<int64_t> ForumNumberOf(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, last - first + 1);
  if (text.size() > 10) return std::nullopt;
  int64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

// One value of a row, whichever format it came in.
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
        firstLine_(static_cast<size_t>(board.data().forumCount()) + 1, 0) {}

  bool stopped() const { return stopped_; }
  int64_t faults() const { return faults_; }
  int64_t changes() const { return changes_; }
  int64_t forumsChanged() const { return forumsChanged_; }
  // check's findings of the data as read, once a change was made.
  const std::optional<CheckBaseline>& baseline() const { return baseline_; }

  // A fault of the file itself, at a place.
  void Fault(const TextPosition& at, const std::string& message) {
    ++faults_;
    context_.err.Write(InputError{at, message}.Describe() + "\n");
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
                                       ", which is no field of a forum record");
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
    values_.clear();
    for (const auto& [column, index] : csvColumns_) {
      const CsvField& field = record.fields[index];
      values_.push_back({column, field.value, field.position});
    }
    const CsvField& number = record.fields[static_cast<size_t>(numberColumn_)];
    TakeRow(&number.value, number.position, record.position);
  }
  bool headerTaken() const { return headerTaken_; }

  void TakeJsonRow(const JsonRow& row) {
    values_.clear();
    const std::string* number = nullptr;
    TextPosition numberPosition;
    std::array<bool, std::size(ForumFields)> named{};
    for (size_t i = 0; i < row.members.size(); ++i) {
      const JsonMember& member = row.members[i];
      const int column = JsonColumn(i, member.name);
      if (column == NoColumn) {
        Fault(member.namePosition, Quoted(member.name) + " is no field of a forum record");
        return;
      }
      if (column == NumberColumn ? number != nullptr : named[static_cast<size_t>(column)]) {
        Fault(member.namePosition, Quoted(member.name) + " is given twice in this object");
        return;
      }
      if (column == NumberColumn) {
        number = &member.value;
        numberPosition = member.position;
      } else {
        named[static_cast<size_t>(column)] = true;
        values_.push_back({column, member.value, member.position});
      }
    }
    std::sort(values_.begin(), values_.end(),
              [](const RowValue& a, const RowValue& b) { return a.column < b.column; });
    TakeRow(number, numberPosition, row.position);
  }

  // The changes of a dry run, one line per field, in the order of the rows.
  void ShowChanges() {
    std::string lines;
    for (size_t i = 0; i < changedForums_.size(); ++i) {
      const std::string_view before =
          std::string_view(changedBefore_).substr(i * RecordSize, RecordSize);
      AppendRecordChanges(changedForums_[i], before,
                          board_.data().Record(changedForums_[i], scratch_), lines);
      if (lines.size() > 64 * 1024) {
        context_.out.Write(lines);
        lines.clear();
      }
    }
    context_.out.Write(lines);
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
    context_.err.Write("line " + std::to_string(at.line) + ", " + std::string(field.name) + ": " +
                       message + "\n");
  }

  // The rows of an export name their members in one order: the previous
  // row's names are tried first.
  int JsonColumn(size_t i, const std::string& name) {
    if (i < jsonNames_.size() && jsonNames_[i].first == name) return jsonNames_[i].second;
    const int column = ColumnNamed(name);
    if (i >= jsonNames_.size()) jsonNames_.resize(i + 1);
    jsonNames_[i] = {name, column};
    return column;
  }

  void TakeRow(const std::string* numberText, const TextPosition& numberPosition,
               const TextPosition& rowPosition) {
    if (numberText == nullptr) {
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
    int64_t& first = firstLine_[static_cast<size_t>(forum)];
    if (first != 0) {
      Fault(numberPosition, "forum " + std::to_string(forum) + " is given twice, first on line " +
                                std::to_string(first));
      return;
    }
    first = numberPosition.line;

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
      if (many ? views_[static_cast<size_t>(value.column)] == value.text
               : EqualsValueView(field, before, value.text)) {
        continue;
      }
      if (!field.changeable) {
        Refuse(value.position, field,
               Quoted(value.text) + " differs from the stored " + Quoted(ValueView(field, before)) +
                   ", and this field cannot be changed");
        continue;
      }
      const RuleResult result = EncodeToolValue(field, value.text, board_.files());
      if (!result.accepted()) {
        Refuse(value.position, field, result.refusal().message);
        continue;
      }
      if (!ChangesStored(field, result.bytes(), FieldBytes(field, before))) continue;
      if (!baseline_) baseline_.emplace(board_);
      data.WriteField(forum, field, result.bytes());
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
  std::vector<int64_t> firstLine_;      // by forum: the line it was given on
  std::vector<int64_t> changedForums_;  // a dry run's changed forums, in the order given
  std::string changedBefore_;           // their records before the change, one after another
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
// the JSON reader then refuses in its own words; anything else is CSV. False when the file is bad,
// with the fault said; a read failure gives `error`.
class InputFeeder {
 public:
  explicit InputFeeder(Importer& importer) : importer_(importer) {}

  bool Feed(std::string_view chunk) {
    if (format_) return FeedReader(chunk);
    held_.append(chunk);
    if (!Decide(false)) return true;
    const bool fed = FeedReader(held_);
    held_.clear();
    return fed;
  }

  bool Finish() {
    if (!format_) {
      Decide(true);
      const bool fed = FeedReader(held_);
      held_.clear();
      if (!fed) return false;
    }
    const bool finished =
        *format_ == ExportFormat::Json ? json_.Finish(OnRow()) : csv_.Finish(OnRecord());
    if (!Report(finished) || importer_.stopped()) return false;
    // A CSV file of only a header is checked all the same.
    if (*format_ == ExportFormat::Csv && !importer_.headerTaken()) {
      importer_.TakeCsvHeader(csv_.header());
    }
    return !importer_.stopped();
  }

 private:
  // Decides the format once the first character other than a byte order
  // mark or white space is there (or the input has ended).
  bool Decide(bool ended) {
    size_t at = held_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    if (!ended && held_.size() < 3 && std::string_view("\xEF\xBB\xBF").starts_with(held_)) {
      return false;
    }
    at = held_.find_first_not_of(" \t\r\n", at);
    if (at == std::string::npos && !ended) return false;
    const bool json = at != std::string::npos && (held_[at] == '[' || held_[at] == '{');
    format_ = json ? ExportFormat::Json : ExportFormat::Csv;
    return true;
  }

  bool FeedReader(std::string_view chunk) {
    const bool fed =
        *format_ == ExportFormat::Json ? json_.Feed(chunk, OnRow()) : csv_.Feed(chunk, OnRecord());
    return Report(fed) && !importer_.stopped();
  }

  CsvReader::RecordHandler OnRecord() {
    return [this](const CsvRecord& record) {
      if (importer_.stopped()) return;
      if (!importer_.headerTaken() && !importer_.TakeCsvHeader(csv_.header())) return;
      importer_.TakeCsvRecord(record);
    };
  }
  JsonReader::RowHandler OnRow() {
    return [this](const JsonRow& row) {
      if (!importer_.stopped()) importer_.TakeJsonRow(row);
    };
  }

  bool Report(bool good) {
    if (good) return true;
    const std::optional<InputError>& error =
        *format_ == ExportFormat::Json ? json_.error() : csv_.error();
    if (error) importer_.Fault(error->position, error->message);
    return false;
  }

  Importer& importer_;
  std::optional<ExportFormat> format_;
  std::string held_;
  CsvReader csv_;
  JsonReader json_;
};

}  // namespace

int RunImport(const ToolArguments& arguments, ToolContext& context) {
  std::optional<ToolBoard> board = ToolBoard::Locate(arguments, context);
  if (!board) return ToolCannotRead;
  if (!arguments.dryRun && !board->Lock()) return ToolRefused;
  if (!board->Read(!arguments.dryRun)) return ToolCannotRead;

  const std::string& path = arguments.operands.at(0);
  const bool standardInput = path == "-";
  const std::string shown = standardInput ? "standard input" : Printable(path);
  FileDescriptor opened;
  int error = 0;
  if (!standardInput) {
    struct stat info {};
    // The file the sysop named is read with the sysop's rights.
    const ActingAs::CallerScope asCaller(board->account().acting());
    opened = asCaller.error() != 0 ? FileDescriptor() : OpenRegularFile(path, info, error);
    if (asCaller.error() != 0) error = asCaller.error();
    if (!opened.ok()) {
      context.err.Write("quorbis import: cannot read " + shown + ": " +
                        (error == ENODEV ? std::string("not a regular file (give - to read a pipe)")
                                         : std::strerror(error)) +
                        "\n");
      return ToolRefused;
    }
  }
  const int input = standardInput ? context.input : opened.get();

  Importer importer(*board, context, arguments.dryRun);
  InputFeeder feeder(importer);
  std::vector<char> buffer(ReadSize);
  bool good = true;
  for (;;) {
    size_t got = 0;
    if ((error = ReadSome(input, buffer, got)) != 0) break;
    if (got == 0) {
      good = feeder.Finish();
      break;
    }
    if (!(good = feeder.Feed(std::string_view(buffer.data(), got)))) break;
  }
  if (error != 0) {
    context.err.Write("quorbis import: cannot read " + shown + ": " + std::strerror(error) +
                      "; nothing was written\n");
    return ToolRefused;
  }
  if (!good || importer.faults() > 0) {
    const int64_t faults = std::max<int64_t>(importer.faults(), 1);
    context.err.Write("quorbis import: " + Counted(faults, "problem", "problems") + " in " + shown +
                      "; nothing was written\n");
    return ToolRefused;
  }

  if (arguments.dryRun) importer.ShowChanges();
  if (importer.baseline() &&
      !WarnOfAddedFindings(*importer.baseline(), *board, arguments, context.err)) {
    return ToolRefused;
  }
  return board->FinishEdit(importer.changes(), importer.forumsChanged(), arguments.dryRun);
}

}  // namespace quorbis
