#include "tools/formats/csv_reader.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "support/text.h"
#include "tools/formats/message_text.h"

namespace quorbis {

namespace {

// What a byte of a plain line is (see TakePlainLine).
enum ByteKind : unsigned char { Plain = 0, Separator = 1, Stop = 2 };

}  // namespace

CsvReader::CsvReader(RowLimits limits, char separator) : limits_(limits), separator_(separator) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool stop = byte >= 0x80 || byte == '"' || byte == '\r' || byte == '\n';
    byteKinds_[byte] = stop ? Stop : Plain;
  }
  byteKinds_[static_cast<unsigned char>(separator)] = Separator;
}

Result<void> CsvReader::Feed(std::string_view chunk, const RecordHandler& onRecord) {
  Result<void> fed = input_.Feed(
      chunk, [&](char byte, const TextPosition& at) { return Step(byte, at, onRecord); },
      [&](std::string_view ahead, const TextPosition& at) { return TakePlain(ahead, at); });
  // The piece is gone once this returns: a record it began keeps its fields.
  if (fed && fieldCount_ > 0) KeepFields();
  return fed;
}

void CsvReader::KeepFields() {
  for (size_t i = 0; i < fieldCount_; ++i) {
    if (owned_[i]) continue;
    texts_[i].assign(record_.fields[i].value);
    owned_[i] = 1;
  }
}

// What can be taken at once, as Step would take it byte by byte: a whole
// line of plain fields at the start of a record, or the rest of a field.
size_t CsvReader::TakePlain(std::string_view ahead, const TextPosition& at) {
  switch (state_) {
    case State::RecordStart: return TakePlainLine(ahead, at);
    case State::Unquoted:
    case State::Quoted: return TakePlainBytes(ahead);
    default: return 0;
  }
}

// A line after the header whose bytes are all ASCII, without a quote and
// without a CR before its end, and whose fields are no more than the
// header's and fit the row's limit: its fields are taken at once, each
// standing a column a byte from where the line does, and the line's end
// left for Step to end the record with (a field after a last comma
// included, which begins there). Any other line is read byte by byte, which
// also finds what is wrong with it.
size_t CsvReader::TakePlainLine(std::string_view ahead, const TextPosition& at) {
  const size_t columns = Columns();
  if (columns == 0) return 0;
  // The line's end must be there: else the rest of it comes in the next piece.
  const void* feed = std::memchr(ahead.data(), '\n', ahead.size());
  if (feed == nullptr) return 0;
  const size_t line = static_cast<size_t>(static_cast<const char*>(feed) - ahead.data());
  if (lineTaker_ && !unnamedLast_) {
    if (const size_t taken = TakeWholeLine(ahead.substr(0, line), at); taken > 0) return taken;
  }
  // Where each field begins: 0, then after each comma. A byte's kind is
  // looked up, and a comma counts a field without a branch of its own; the
  // plain part ends at the first byte that stops a plain line.
  fieldStarts_.resize(columns + 2);
  size_t* starts = fieldStarts_.data();
  starts[0] = 0;
  size_t fields = 1;
  size_t size = line;
  for (size_t i = 0; i < line && fields <= columns; ++i) {
    const unsigned char kind = byteKinds_[static_cast<unsigned char>(ahead[i])];
    if (kind == Stop) {
      size = i;
      break;
    }
    starts[fields] = i + 1;
    fields += kind;  // Separator is 1
  }
  if (size == 0 || (ahead[size] != '\n' && ahead[size] != '\r') || fields > columns ||
      size - (fields - 1) > limits_.maxRowBytes) {
    return 0;
  }

  recordOpen_ = true;
  record_.position = at;
  // A last comma leaves its field to begin at the line's end.
  const bool lastBegun = fieldStarts_[fields - 1] < size;
  const size_t taken = lastBegun ? fields : fields - 1;
  if (record_.fields.size() < taken) record_.fields.resize(taken);
  if (texts_.size() < taken) {
    texts_.resize(taken);
    owned_.resize(taken);
  }
  for (size_t i = 0; i < taken; ++i) {
    const size_t start = fieldStarts_[i];
    const size_t end = i + 1 < fields ? fieldStarts_[i + 1] - 1 : size;
    CsvField& field = record_.fields[i];
    field.value = ahead.substr(start, end - start);
    field.position.offset = at.offset + start;
    field.position.line = at.line;
    field.position.column = at.column + static_cast<int64_t>(start);
    owned_[i] = 0;
  }
  fieldCount_ = taken;
  state_ = lastBegun ? State::Unquoted : State::FieldStart;
  recordBytes_ = size - (fields - 1);
  return size;
}

// A line the line taker takes: the bytes before its line end, which Step
// then reads as the end of a blank line. It is offered only where its
// fields would be its bytes between commas: no quote, no CR but at its end,
// no character of more than one byte, within the row's limit.
size_t CsvReader::TakeWholeLine(std::string_view line, const TextPosition& at) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.empty() || line.size() > limits_.maxRowBytes) return 0;
  unsigned char bytes = 0;  // every byte or'ed: ASCII when below 0x80
  for (const char byte : line) bytes |= static_cast<unsigned char>(byte);
  if (bytes >= 0x80 || line.find('"') != std::string_view::npos ||
      line.find('\r') != std::string_view::npos) {
    return 0;
  }
  if (!lineTaker_(line, at)) return 0;
  ++record_.number;
  return line.size();
}

// Inside a field, the bytes up to the next that ends it or needs a look of
// its own are the field's as they are: ASCII but a comma, a quote, a CR or
// an LF outside quotes; ASCII but a quote or an LF (which counts a line)
// inside them. As many as the row's limit leaves room for: the byte past it
// is refused where it stands.
size_t CsvReader::TakePlainBytes(std::string_view ahead) {
  const bool quoted = state_ == State::Quoted;
  const size_t most = std::min(ahead.size(), limits_.maxRowBytes - recordBytes_);
  size_t size = 0;
  while (size < most) {
    const auto byte = static_cast<unsigned char>(ahead[size]);
    if (byte >= 0x80 || byte == '"' || byte == '\n') break;
    if (!quoted && (byte == separator_ || byte == '\r')) break;
    ++size;
  }
  if (size > 0) CurrentText().append(ahead.data(), size);
  recordBytes_ += size;
  return size;
}

// The next field of the record, beginning at `at`, in the place of an
// earlier record's where there is one, so that its text keeps its memory (a
// row's values are many, and most outgrow what a text holds by itself).
CsvField& CsvReader::NextField(const TextPosition& at) {
  if (fieldCount_ == record_.fields.size()) record_.fields.emplace_back();
  if (fieldCount_ == texts_.size()) {
    texts_.emplace_back();
    owned_.push_back(0);
  }
  texts_[fieldCount_].clear();
  owned_[fieldCount_] = 1;
  CsvField& field = record_.fields[fieldCount_++];
  field.value = {};
  field.position = at;
  return field;
}

Result<void> CsvReader::Finish(const RecordHandler& onRecord) {
  if (Result<void> finished = input_.Finish(
          [&](char byte, const TextPosition& at) { return Step(byte, at, onRecord); });
      !finished) {
    return finished;
  }
  End(onRecord);  // a fault is kept by input_
  return input_.Outcome();
}

bool CsvReader::End(const RecordHandler& onRecord) {
  const TextPosition end = input_.Next();
  switch (state_) {
    case State::Quoted:
      return input_.Fail(record_.fields[fieldCount_ - 1].position,
                         "the quoted field that begins here is never closed; a closing quote is "
                         "missing");
    case State::CarriageReturn:
      return input_.Fail(carriageReturn_,
                         "a carriage return outside quotes must be followed by a line feed");
    case State::RecordStart: break;
    case State::FieldStart:  // after a comma: an empty last field
      if (!BeginField(end)) return false;
      [[fallthrough]];
    default:
      if (!EndRecord(end, onRecord)) return false;
  }
  if (header_.fields.empty()) {
    return input_.Fail(end, "the file is empty; its first line must name the columns");
  }
  return true;
}

bool CsvReader::Step(char byte, const TextPosition& at, const RecordHandler& onRecord) {
  switch (state_) {
    case State::RecordStart:
      if (byte == '\n') return true;  // a blank line
      if (byte == '\r') break;
      recordOpen_ = true;
      record_.position = at;
      [[fallthrough]];
    case State::FieldStart:
      if (!BeginField(at)) return false;
      if (byte == '"') {
        state_ = State::Quoted;
        return true;
      }
      state_ = State::Unquoted;
      [[fallthrough]];
    case State::Unquoted:
      if (byte == '"') {
        return input_.Fail(at,
                           "a double quote inside a field that does not begin with one; put the "
                           "whole field in quotes and write this quote twice");
      }
      if (byte == separator_ || byte == '\r' || byte == '\n') break;
      return Append(byte, at);
    case State::Quoted:
      if (byte == '"') {
        state_ = State::QuoteInQuoted;
        return true;
      }
      return Append(byte, at);
    case State::QuoteInQuoted:
      if (byte == '"') {
        state_ = State::Quoted;
        return Append(byte, at);
      }
      if (byte == separator_ || byte == '\r' || byte == '\n') break;
      return input_.Fail(at,
                         "only a comma or the line's end may follow the quote that closes a field; "
                         "a quote inside a quoted field is written twice");
    case State::CarriageReturn:
      if (byte != '\n') {
        return input_.Fail(carriageReturn_,
                           "a carriage return outside quotes must be followed by a line feed");
      }
      if (!recordOpen_) {
        state_ = State::RecordStart;
        return true;
      }
      return EndRecord(carriageReturn_, onRecord);
  }
  // A separator outside quotes: a comma (or the file's own), a CR or an LF.
  if (byte == separator_) {
    state_ = State::FieldStart;
    return true;
  }
  if (byte == '\r') {
    carriageReturn_ = at;
    state_ = State::CarriageReturn;
    return true;
  }
  return EndRecord(at, onRecord);
}

bool CsvReader::BeginField(const TextPosition& at) {
  const size_t count = fieldCount_;
  if (!header_.fields.empty() && count == Columns()) {
    return input_.Fail(
        at, "this row has more fields than the header's " + std::to_string(count) + " columns");
  }
  if (count == limits_.maxValues) {
    return input_.Fail(at, "this row has more than " + std::to_string(count) + " fields");
  }
  NextField(at);
  return true;
}

bool CsvReader::Append(char byte, const TextPosition& at) {
  if (++recordBytes_ > limits_.maxRowBytes) {
    return input_.Fail(at,
                       "this row is longer than " + std::to_string(limits_.maxRowBytes) + " bytes");
  }
  CurrentText() += byte;
  return true;
}

// `at` is where the record ends: its line end, or the end of the file.
bool CsvReader::EndRecord(const TextPosition& at, const RecordHandler& onRecord) {
  state_ = State::RecordStart;
  record_.fields.resize(fieldCount_);
  for (size_t i = 0; i < fieldCount_; ++i) {
    if (owned_[i]) record_.fields[i].value = texts_[i];
  }
  if (header_.fields.empty()) {
    if (!TakeHeader()) return false;
  } else {
    if (record_.fields.size() < Columns()) {
      return input_.Fail(at, "this row has " + std::to_string(record_.fields.size()) +
                                 (record_.fields.size() == 1 ? " field" : " fields") +
                                 ", but the header has " + std::to_string(Columns()));
    }
    if (unnamedLast_) {
      const CsvField& last = record_.fields.back();
      if (!TrimBlanks(last.value).empty()) {
        return input_.Fail(last.position,
                           "this row has a value in the last column, which the header leaves "
                           "without a name");
      }
      record_.fields.pop_back();
    }
    ++record_.number;
    onRecord(record_);
  }
  fieldCount_ = 0;
  recordBytes_ = 0;
  recordOpen_ = false;
  return true;
}

bool CsvReader::TakeHeader() {
  // A last column without a name, as spreadsheets add, is left out while
  // its cells are empty (or blank).
  if (record_.fields.size() > 1 && record_.fields.back().value.empty()) {
    unnamedLast_ = true;
    record_.fields.pop_back();
  }
  std::set<std::string_view> names;
  for (const CsvField& field : record_.fields) {
    if (field.value.empty()) {
      return input_.Fail(field.position, "a column of the header has no name");
    }
    if (!names.insert(field.value).second) {
      return input_.Fail(field.position,
                         "the header names the column " + Quoted(field.value) + " twice");
    }
  }
  // The header's names outlive the record they came in.
  header_ = record_;
  headerNames_.clear();
  for (const CsvField& field : record_.fields) headerNames_.emplace_back(field.value);
  for (size_t i = 0; i < headerNames_.size(); ++i) header_.fields[i].value = headerNames_[i];
  return true;
}

}  // namespace quorbis
