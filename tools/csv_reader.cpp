/*
 * Splits CSV text into records with a state machine that takes one byte at a time. Feed and Finish
 * pass bytes through input_, which adds each one's position, to Step; Step opens fields with
 * BeginField, fills them with Append and closes the row with EndRecord. The first row closed
 * becomes the header and fixes the column count; later rows go to the handler. Finish must come
 * last, because a final row without a line end is delivered only there. A false return means the
 * input was refused.
 */
#include "tools/csv_reader.h"

#include <set>

#include "tools/message_text.h"

namespace quorbis {

// The parsing state lives in members, so a chunk may end inside a field or between a CR and its LF
// and the next one carries on from there.
bool CsvReader::Feed(std::string_view chunk, const RecordHandler& onRecord) {
  return input_.Feed(chunk,
                     [&](char byte, const TextPosition& at) { return Step(byte, at, onRecord); });
}

bool CsvReader::Finish(const RecordHandler& onRecord) {
  if (!input_.Finish([&](char byte, const TextPosition& at) { return Step(byte, at, onRecord); })) {
    return false;
  }
  const TextPosition end = input_.Next();
  switch (state_) {
    case State::Quoted:
      return input_.Fail(record_.fields.back().position,
                         "the quoted field that begins here is never closed; a closing quote is "
                         "missing");
    case State::CarriageReturn:
      return input_.Fail(carriageReturn_,
                         "a carriage return outside quotes must be followed by a line feed");
    case State::RecordStart: break;
    case State::FieldStart:  // after a comma: an empty last field
      // A file that ends in "a," gets its second, empty field here, as no further byte comes to
      // open it.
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
      // recordOpen_ stays false on this path, which is how the CarriageReturn state tells a blank
      // CR LF line from the end of a record.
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
      if (byte == ',' || byte == '\r' || byte == '\n') break;
      return Append(byte, at);
    case State::Quoted:
      if (byte == '"') {
        state_ = State::QuoteInQuoted;
        return true;
      }
      return Append(byte, at);
    // A quote in a quoted field is undecided until the next byte. In "a""b" the second quote leads
    // here, the third returns to Quoted and stores one quote, and the last waits for a separator,
    // giving a"b.
    case State::QuoteInQuoted:
      if (byte == '"') {
        state_ = State::Quoted;
        return Append(byte, at);
      }
      if (byte == ',' || byte == '\r' || byte == '\n') break;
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
  // A separator outside quotes: a comma, a CR or an LF.
  if (byte == ',') {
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
  const size_t count = record_.fields.size();
  // Checked before the field is stored: under a header of three columns, the fourth field is
  // refused at its own position. EndRecord therefore looks only for rows that are too short.
  if (!header_.fields.empty() && count == header_.fields.size()) {
    return input_.Fail(
        at, "this row has more fields than the header's " + std::to_string(count) + " columns");
  }
  if (count == limits_.maxValues) {
    return input_.Fail(at, "this row has more than " + std::to_string(count) + " fields");
  }
  record_.fields.push_back({{}, at});
  return true;
}

bool CsvReader::Append(char byte, const TextPosition& at) {
  // Counts stored bytes only: separators and enclosing quotes are left out, and a doubled quote
  // counts once. With a limit of 10, the eleventh byte fails.
  if (++recordBytes_ > limits_.maxRowBytes) {
    return input_.Fail(at,
                       "this row is longer than " + std::to_string(limits_.maxRowBytes) + " bytes");
  }
  record_.fields.back().value += byte;
  return true;
}

// `at` is where the record ends: its line end, or the end of the file.
bool CsvReader::EndRecord(const TextPosition& at, const RecordHandler& onRecord) {
  state_ = State::RecordStart;
  if (header_.fields.empty()) {
    if (!TakeHeader()) return false;
  } else {
    if (record_.fields.size() < header_.fields.size()) {
      return input_.Fail(at, "this row has " + std::to_string(record_.fields.size()) +
                                 (record_.fields.size() == 1 ? " field" : " fields") +
                                 ", but the header has " + std::to_string(header_.fields.size()));
    }
    ++record_.number;
    // The fields are cleared as soon as the handler returns, so it must copy what it wants to
    // keep.
    onRecord(record_);
  }
  record_.fields.clear();
  recordBytes_ = 0;
  recordOpen_ = false;
  return true;
}

bool CsvReader::TakeHeader() {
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
  // Reached only when all names have passed; an empty header_ is what tells the other methods that
  // no header has been read yet.
  header_ = record_;
  return true;
}

}  // namespace quorbis
