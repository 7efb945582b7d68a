// quorbis diff OLD NEW: two forum data files, or exports, or one of each,
// field by field.
#include <algorithm>
#include <array>

#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "record/field_views.h"
#include "support/ascii_case.h"
#include "support/error_text.h"
#include "support/file_reading.h"
#include "support/text.h"
#include "tools/board/file_changes.h"
#include "tools/board/record_reader.h"
#include "tools/commands/commands.h"
#include "tools/formats/change_lines.h"
#include "tools/formats/change_output.h"
#include "tools/formats/csv_reader.h"
#include "tools/formats/export_columns.h"
#include "tools/formats/json_rows.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

constexpr size_t FieldCount = std::size(ForumFields);
static_assert(FieldCount < 64, "a row's fields are a mask of 64 bits");
constexpr size_t SniffSize = 4096;  // bytes read to tell an export by its start
constexpr size_t ReadSize = 64 * 1024;
constexpr int64_t MostForums = 65535;

enum class Kind { Data, Csv, Json };

// One forum of an export, or of a forum data file read beside one: the
// value of each field it holds, as the export writes it.
struct Row {
  uint64_t present = 0;                           // bit i: it holds ForumFields[i]
  std::array<uint32_t, FieldCount + 1> bounds{};  // field i is text[bounds[i], bounds[i + 1])
  std::string text;

  bool Has(size_t field) const { return (present >> field) & 1; }
  std::string_view Value(size_t field) const {
    return std::string_view(text).substr(bounds[field], bounds[field + 1] - bounds[field]);
  }
};

// A row's values as read, each with its field, in any order.
using RowValues = std::vector<std::pair<size_t, std::string_view>>;

Row MakeRow(RowValues values) {
  std::sort(values.begin(), values.end());
  Row row;
  size_t next = 0;
  for (const auto& [field, value] : values) {
    while (next <= field) row.bounds[next++] = static_cast<uint32_t>(row.text.size());
    row.text += value;
    row.present |= uint64_t{1} << field;
  }
  while (next <= FieldCount) row.bounds[next++] = static_cast<uint32_t>(row.text.size());
  return row;
}

// A side held whole: its forums by number, and the fields any row holds.
struct Table {
  std::map<int64_t, Row> rows;
  uint64_t columns = 0;
  int64_t wholeRecords = 0;  // a forum data file's: its records, and the bytes after them
  std::string tail;
};

// One of the two files.
struct Side {
  std::string shown;  // the name as given, fit for a message
  FileDescriptor file;
  Kind kind = Kind::Data;
};

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         EqualsIgnoringCase(text.substr(text.size() - end.size()), end);
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The export's own header at the start of a file: "Number," and column names
// on the first line, or a JSON array whose first object begins with Number.
std::optional<Kind> KindOfStart(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  if (start.starts_with("Number,")) {
    const size_t lineEnd = start.find_first_of("\r\n");
    std::string_view line = start.substr(0, lineEnd);
    // A line longer than what was read: its last name may be cut.
    if (lineEnd == std::string_view::npos) line = line.substr(0, line.find_last_of(','));
    for (size_t from = 0; from <= line.size();) {
      const size_t comma = std::min(line.find(',', from), line.size());
      if (ColumnNamed(line.substr(from, comma - from)) == NoColumn) return std::nullopt;
      from = comma + 1;
    }
    return Kind::Csv;
  }
  const auto skip = [&start](std::string_view what) {
    start.remove_prefix(std::min(start.find_first_not_of(" \t\r\n"), start.size()));
    if (!start.starts_with(what)) return false;
    start.remove_prefix(what.size());
    return true;
  };
  if (skip("[") && skip("{") && skip("\"Number\"")) return Kind::Json;
  return std::nullopt;
}

// Forum `number` (as written) taken for a row of the table, or why it is not.
Result<void> AcceptNumber(const std::optional<int64_t>& number, std::string_view text,
                          const Table& table) {
  if (!number || *number < 1 || *number > MostForums) {
    return Error::Because(Quoted(text) + " is no forum number");
  }
  if (table.rows.contains(*number)) {
    return Error::Because("forum " + std::to_string(*number) + " is given twice");
  }
  return {};
}

class ExportLoader {
 public:
  explicit ExportLoader(Table& table) : table_(table) {}

  // A CSV export, read as it comes.
  bool Feed(std::string_view chunk) { return Report(csv_.Feed(chunk, OnRecord())); }
  bool Finish() { return Report(csv_.Finish(OnRecord())); }
  // A JSON export, held whole.
  bool ReadJson(const JsonText& text) {
    TextPositions positions(text.text());
    return Report(ReadJsonRows(
        text, [this, &positions](const JsonRow& row) { TakeJsonRow(row, positions); }));
  }
  // The first fault, with its line and column.
  const std::optional<std::string>& fault() const { return fault_; }

 private:
  void Fault(const TextPosition& at, std::string message) {
    if (!fault_) fault_ = InputError{at, std::move(message)}.Describe();
  }
  bool Report(const Result<void>& read) {
    if (!read && !fault_) fault_ = read.error().what;
    return read && !fault_;
  }

  bool TakeHeader(const CsvRecord& header) {
    headerTaken_ = true;
    uint64_t named = 0;  // bit i: the header names ForumFields[i]
    for (size_t i = 0; i < header.fields.size(); ++i) {
      const CsvField& name = header.fields[i];
      const int column = ColumnNamed(name.value);
      if (column == NoColumn) {
        Fault(name.position,
              "the header names " + Quoted(name.value) + ", which is no field of a forum record");
        return false;
      }
      const bool twice =
          column == NumberColumn ? numberColumn_.has_value() : ((named >> column) & 1) != 0;
      if (twice) {
        Fault(name.position,
              "the header names " +
                  std::string(column == NumberColumn ? NumberName : ForumFields[column].name) +
                  " twice");
        return false;
      }
      if (column == NumberColumn) {
        numberColumn_ = i;
      } else {
        named |= uint64_t{1} << column;
        columns_.push_back({static_cast<size_t>(column), i});
      }
    }
    if (!numberColumn_) {
      Fault(header.position, "the header has no Number column, which says the forum of each row");
      return false;
    }
    return true;
  }

  CsvReader::RecordHandler OnRecord() {
    return [this](const CsvRecord& record) {
      if (fault_ || (!headerTaken_ && !TakeHeader(csv_.header()))) return;
      RowValues values;
      for (const auto& [field, index] : columns_)
        values.push_back({field, record.fields[index].value});
      const CsvField& number = record.fields[*numberColumn_];
      Take(number.value, number.position, std::move(values));
    };
  }

  void TakeJsonRow(const JsonRow& row, TextPositions& positions) {
    if (fault_) return;
    RowValues values;
    const JsonMember* number = nullptr;
    for (const JsonMember& member : row.members) {
      const int column = ColumnNamed(member.name);
      if (column == NoColumn) {
        return Fault(positions.At(member.nameOffset),
                     Quoted(member.name) + " is no field of a forum record");
      }
      if (column == NumberColumn) {
        number = &member;
      } else {
        values.push_back({static_cast<size_t>(column), member.value});
      }
    }
    if (number == nullptr) {
      return Fault(positions.At(row.offset), "this row has no Number, which says its forum");
    }
    Take(number->value, positions.At(number->offset), std::move(values));
  }

  void Take(std::string_view numberText, const TextPosition& at, RowValues values) {
    const std::optional<int64_t> number = ForumNumberOf(numberText);
    if (const Result<void> accepted = AcceptNumber(number, numberText, table_); !accepted) {
      return Fault(at, accepted.error().what);
    }
    Row row = MakeRow(std::move(values));
    table_.columns |= row.present;
    table_.rows.emplace(*number, std::move(row));
  }

  Table& table_;
  CsvReader csv_;
  bool headerTaken_ = false;
  std::optional<size_t> numberColumn_;
  std::vector<std::pair<size_t, size_t>> columns_;  // field, then the CSV column
  std::optional<std::string> fault_;
};

// Why a side could not be read or compared, as the message says it: a read
// that failed names the file (`what`) and the system's reason; a fault of
// the file's content is its own sentence.
std::string Why(const Error& error) {
  if (error.code == 0) return error.what;
  return "cannot read " + error.what + ": " + SystemErrorText(error.code);
}

// The whole of a JSON export, up to MaxJsonBytes, or why it cannot be read
// (for Why).
Result<void> ReadWholeJson(const Side& side, JsonText& text) {
  const Result<void> read = ReadJsonText(side.file.get(), {}, false, text);
  if (read) return {};
  if (read.code() != 0) return Error{read.code(), side.shown};
  return Error::Because(side.shown + " holds " + read.error().what);
}

// "forum 3 (New Users)" from the name as the export writes it.
std::string LabelOfRow(int64_t forum, const Row* row) {
  std::string label = "forum " + std::to_string(forum);
  if (row == nullptr || !row->Has(0)) return label;
  const std::string_view name = TrimBlanks(row->Value(0));
  if (!name.empty()) label += " (" + Printable(name) + ")";
  return label;
}

// A forum only one side holds: a line, or in JSON each of its values
// against null.
void OnlyIn(int64_t forum, const Row& row, const Side& side, bool isOld, ChangeOutput& shown) {
  if (!shown.json()) {
    shown.Change(forum, std::nullopt, std::nullopt, std::nullopt,
                 LabelOfRow(forum, &row) + ": only in " + side.shown);
    return;
  }
  for (size_t i = 0; i < FieldCount; ++i) {
    if (!row.Has(i)) continue;
    const std::optional<std::string_view> value = row.Value(i);
    shown.Change(forum, ForumFields[i].name, isOld ? value : std::nullopt,
                 isOld ? std::nullopt : value, "");
  }
}

// A side held whole, by forum number: its records' value views, or the rows
// of an export; or why it cannot be read (for Why).
Result<void> LoadTable(const Side& side, Table& table) {
  if (side.kind == Kind::Data) {
    RecordReader records(side.file.get());
    std::string_view record;
    std::vector<std::string> views(FieldCount);
    for (int64_t forum = 1; records.Next(record); ++forum) {
      RowValues values;
      for (size_t f = 0; f < FieldCount; ++f) {
        views[f] = ValueView(ForumFields[f], record);
        values.push_back({f, views[f]});
      }
      Row row = MakeRow(std::move(values));
      table.columns |= row.present;
      table.rows.emplace(forum, std::move(row));
    }
    if (!records.status()) return Error{records.status().code(), side.shown};
    table.wholeRecords = records.wholeRecords();
    table.tail = records.tail();
    return {};
  }
  ExportLoader loader(table);
  if (side.kind == Kind::Json) {
    JsonText text;
    if (Result<void> read = ReadWholeJson(side, text); !read) return read;
    if (!loader.ReadJson(text)) return Error::Because(side.shown + ": " + *loader.fault());
    return {};
  }
  std::vector<char> buffer(ReadSize);
  for (;;) {
    const Result<size_t> read = ReadSome(side.file.get(), buffer);
    if (!read) return Error{read.code(), side.shown};
    const size_t got = *read;
    const bool good =
        got == 0 ? loader.Finish() : loader.Feed(std::string_view(buffer.data(), got));
    if (!good) {
      return Error::Because(side.shown + ": " + loader.fault().value_or("not an export"));
    }
    if (got == 0) return {};
  }
}

// Two sides held whole, forum by forum in the order of their numbers, then
// the bytes after a forum data file's last whole record.
void CompareTables(const Side (&sides)[2], const Table (&tables)[2], ToolContext& context,
                   ChangeOutput& shown) {
  const Side& old = sides[0];
  const Side& now = sides[1];
  // Fields one export has and the other has in no row are not compared, and
  // said; a forum data file holds every field.
  for (size_t i = 0; i < 2 && old.kind != Kind::Data && now.kind != Kind::Data; ++i) {
    const uint64_t only = tables[i].columns & ~tables[1 - i].columns;
    std::string names;
    for (size_t f = 0; f < FieldCount; ++f) {
      if (!((only >> f) & 1)) continue;
      if (!names.empty()) names += ", ";
      names += ForumFields[f].name;
    }
    if (!names.empty()) {
      context.err.Write("quorbis diff: not compared, as only " + sides[i].shown +
                        " has them: " + names + "\n");
    }
  }
  auto a = tables[0].rows.begin();
  auto b = tables[1].rows.begin();
  while (a != tables[0].rows.end() || b != tables[1].rows.end()) {
    const bool inOld =
        a != tables[0].rows.end() && (b == tables[1].rows.end() || a->first <= b->first);
    const bool inNew =
        b != tables[1].rows.end() && (a == tables[0].rows.end() || b->first <= a->first);
    if (inOld && inNew) {
      const int64_t forum = a->first;
      const Row& before = a->second;
      const Row& after = b->second;
      const std::string label = LabelOfRow(forum, after.Has(0) ? &after : &before);
      for (size_t f = 0; f < FieldCount; ++f) {
        if (!before.Has(f) || !after.Has(f) || before.Value(f) == after.Value(f)) continue;
        const ForumField& field = ForumFields[f];
        const std::string line = shown.json() ? std::string()
                                              : label + ": " + std::string(field.name) + " " +
                                                    ShownView(field, before.Value(f)) + " -> " +
                                                    ShownView(field, after.Value(f));
        shown.Change(forum, field.name, before.Value(f), after.Value(f), line);
      }
    } else {
      const auto& only = inOld ? *a : *b;
      OnlyIn(only.first, only.second, inOld ? old : now, inOld, shown);
    }
    if (inOld) ++a;
    if (inNew) ++b;
  }
  // The bytes after a forum data file's last whole record, which no export holds.
  for (size_t i = 0; i < 2; ++i) {
    const Table& table = tables[i];
    if (table.tail.empty()) continue;
    const std::string line = "the end of " + sides[i].shown + ": " +
                             Counted(static_cast<int64_t>(table.tail.size()), "byte", "bytes") +
                             " after its " +
                             Counted(table.wholeRecords, "whole record", "whole records");
    const std::string bytes = HexBytes(table.tail);
    shown.Change(std::nullopt, std::nullopt,
                 i == 0 ? std::optional<std::string_view>(bytes) : std::nullopt,
                 i == 1 ? std::optional<std::string_view>(bytes) : std::nullopt, line);
  }
}

}  // namespace

int RunDiff(const ToolArguments& arguments, ToolContext& context) {
  Side sides[2];
  const auto refuse = [&context](const std::string& message) {
    context.err.Write("quorbis diff: " + message + "\n");
    return ToolCannotRead;
  };
  for (size_t i = 0; i < 2; ++i) {
    Side& side = sides[i];
    const std::string& path = arguments.operands.at(i);
    side.shown = Printable(path);
    if (EqualsIgnoringCase(BaseName(path), "VIVEDI.CNF")) {
      return refuse(side.shown +
                    " is the board's configuration; diff compares forum data files and exports");
    }
    Result<OpenedFile> opened = OpenRegularFile(path);
    if (!opened) {
      const int error = opened.code();
      return refuse("cannot read " + side.shown + ": " +
                    (error == ENODEV ? std::string("not a regular file") : SystemErrorText(error)));
    }
    side.file = std::move(opened->file);
    const struct stat info = opened->info;
    if (EndsWithIgnoringCase(path, ".csv")) {
      side.kind = Kind::Csv;
    } else if (EndsWithIgnoringCase(path, ".json")) {
      side.kind = Kind::Json;
    } else {
      std::string start(SniffSize, '\0');
      const Result<size_t> got = ReadAt(side.file.get(), 0, start);
      if (!got) return refuse("cannot read " + side.shown + ": " + SystemErrorText(got.code()));
      start.resize(*got);
      side.kind = KindOfStart(start).value_or(Kind::Data);
      if (side.kind == Kind::Data && info.st_size < RecordSize) {
        return refuse(side.shown + " is shorter than one forum record (" +
                      Counted(static_cast<int64_t>(info.st_size), "byte", "bytes") + " of " +
                      std::to_string(RecordSize) + "), so it is no forum data file");
      }
    }
  }
  Side& old = sides[0];
  Side& now = sides[1];
  ChangeOutput shown(context.out, arguments.json);
  if (old.kind == Kind::Data && now.kind == Kind::Data) {
    const Result<FileChanges> changes =
        WriteFileChanges(old.file.get(), old.shown, now.file.get(), now.shown, shown);
    if (!changes) return refuse(Why(changes.error()));
    shown.Finish();
    return changes->differ ? ToolRefused : ToolSuccess;
  }

  // An export on either side: both are held whole, by forum number.
  Table tables[2];
  for (size_t i = 0; i < 2; ++i) {
    if (const Result<void> loaded = LoadTable(sides[i], tables[i]); !loaded) {
      return refuse(Why(loaded.error()));
    }
  }
  CompareTables(sides, tables, context, shown);
  shown.Finish();
  return shown.any() ? ToolRefused : ToolSuccess;
}

}  // namespace quorbis
